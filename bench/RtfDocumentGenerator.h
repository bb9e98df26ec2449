#pragma once

#include <QByteArray>
#include <QString>

// Large RTF documents for benchmarks, made the way word processors write them.
namespace benchdocs {

struct GeneratedRtf
{
    QByteArray rtf;
    QString text; // the document's text, paragraphs joined by "\n"
};

// A document like a word processor's: a font table, colour table and style sheet with
// paragraph and character styles, then `paragraphs` paragraphs cycling through the four
// alignments, each of mixed bold, italic and underlined runs with non-ASCII text written as
// \'hh and \uN. 20,000 paragraphs give about 15 MB. The same seed gives the same document.
GeneratedRtf wordProcessorDocument(int paragraphs = 20000, unsigned seed = 1);

// A document of `each` paragraphs, each holding a footnote (automatic mark), a bookmark around
// a word and a field (PAGE, DATE or a REF to an earlier bookmark, with its result), after a
// header, a footer and page setup: 20,000 gives 20,000 of each kind.
GeneratedRtf notesBookmarksFields(int each = 20000, unsigned seed = 1);

// Inputs that are quadratic for a naive reader.
QByteArray alternatingBoldRuns(int runs);   // one paragraph of runs that toggle \b
QByteArray emptyParagraphs(int paragraphs); // \par after \par
QByteArray manyFonts(int fonts);            // a font table of that many fonts, each used once
QByteArray tableCells(int cells);           // a four-column table of that many cells

} // namespace benchdocs
