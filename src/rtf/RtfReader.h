#pragma once

// RTF → QTextDocument. What the reader sets, and what a writer reads back:
//
// Characters (QTextCharFormat)
//   \b            fontWeight() == QFont::Bold (not bold: the property is left unset, Normal)
//   \i            fontItalic()
//   \ul and its variants (\uld \uldb \ulw \ulwave …)  fontUnderline(); \ulnone, \ul0 clear it
//   \strike \striked  fontStrikeOut()
//   \super \sub   verticalAlignment() AlignSuperScript / AlignSubScript; \nosupersub clears
//   \fN           fontFamilies() == {the font table's name}, when the table names one; the
//                 older single-family property (QTextFormat::OldFontFamily) holds the same name
//   \fsN          fontPointSize() == N / 2, always set (12 pt when the document gives none)
//   \cfN          foreground() a solid brush of colour table entry N; \cf0 or a missing entry
//                 leaves it unset (automatic colour)
//   \highlightN \cbN \chcbpatN  background(), likewise
//   \caps \scaps  fontCapitalization() AllUppercase / SmallCaps
//   \v            hidden text is not put in the document
//   HYPERLINK field  isAnchor() and anchorHref() (a \l bookmark as "#name", appended to the
//                 address when both are given); the result's own formatting is kept
//   \csN          a character style reference alone adds nothing: writers repeat the style's
//                 properties on the run, and readers such as Word show the run so
// Paragraphs (QTextBlockFormat); lengths: 15 twips = 1 pixel (96 dpi)
//   \ql \qc \qr \qj (\qd)  alignment() Qt::AlignLeft / AlignHCenter / AlignRight / AlignJustify
//   \liN \riN \fiN  leftMargin(), rightMargin(), textIndent()
//   \sbN \saN     topMargin(), bottomMargin()
//   \slN          N > 0: lineHeight(N/15, MinimumHeight); N < 0: (−N/15, FixedHeight);
//                 with \slmult1: (N × 100 / 240, ProportionalHeight)
//   \page \pagebb pageBreakPolicy() PageBreak_AlwaysBefore on the paragraph that follows
//   \sN           the style sheet's paragraph and character properties, then the paragraph's
//   \line         U+2028 inside the paragraph; \tab and a TAB byte are U+0009
// Lists: \lsN/\ilvlN (and legacy \pn) paragraphs become QTextList items: style from the list
//   table's \levelnfc (0 decimal, 1 upper roman, 2 lower roman, 3 upper letter, 4 lower letter,
//   otherwise a disc), indent() = level + 1. The \listtext/\pntext marker text is dropped.
// Tables: QTextTable created at its final size, merged cells (\clmgf/\clmrg, \clvmgf/\clvmrg)
//   merged, nested tables inside cells, column widths as fixed constraints, \trqc/\trqr as the
//   table's alignment.
// Pictures: PNG and JPEG become a QTextImageFormat named "rtfimage:<sha1 of the data>" whose
//   QImage is the document's ImageResource of that name; width()/height() in pixels from
//   \picwgoal/\pichgoal (× \picscalex/\picscaley), else the image's own size.
// Headers, footers, footnotes, annotations, text boxes and shapes are not read into the body.

#include "Rtf.h"
#include "RtfModel.h"

#include <QByteArrayView>
#include <QString>

namespace rtf {

// Reads a complete RTF document into a model; the input need not be well formed (open groups
// are closed at the end, text after the last group is ignored), and memory and time stay
// proportional to the input whatever it holds.
class RtfReader
{
public:
    struct Outcome
    {
        ReadError error = ReadError::None;
        model::Document document;

        bool ok() const { return error == ReadError::None; }
    };

    static Outcome read(QByteArrayView rtf);
};

} // namespace rtf
