#pragma once

#include <QTextFormat>
#include <QUrl>

// Where a QTextDocument keeps what an RTF file holds that the document cannot show itself, so
// that the writer puts it back where it stood. The reader fills these properties, the writer
// drains them, and the editor's control draws the inline markers; nothing here changes how the
// visible text reads, wraps or formats.
namespace rtf::kept {

// A picture's bytes as the file had them (its PNG or JPEG data) are a document resource of
// their own, of this type and named after the picture: the writer writes them back instead
// of encoding the image anew, so that a JPEG stays a JPEG. (A document keeps one resource per
// name, whatever its type, hence a name of their own.)
constexpr int pictureDataResource = 101; // QTextDocument::UserResource + 1
inline QUrl pictureDataName(const QString& picture)
{
    return QUrl(picture + QStringLiteral("#bytes"));
}

// An inline marker is one U+FFFC character whose QTextCharFormat has this object type. It is
// selected, copied, cut and deleted like a character, and carries its part with it.
constexpr int markerObjectType = QTextFormat::UserObject + 1;

enum class MarkerKind {
    Footnote,      // drawn as its superscript number or explicit mark
    Endnote,       // likewise
    Annotation,    // a comment: drawn as a small comment sign
    Object,        // a picture, shape or object the document cannot show: a placeholder
    BookmarkStart, // invisible, no width
    BookmarkEnd,
    AnnotationStart, // the start and end of the range a comment covers: invisible
    AnnotationEnd,
    Hidden, // hidden text: invisible, no width
    Other,  // any other kept group that stood inside a paragraph: invisible, no width
};

enum Property {
    // On a marker's char format.
    MarkerKindProperty = QTextFormat::UserProperty + 0x100, // int, a MarkerKind
    MarkerRtfProperty,     // QByteArray: the part as RTF, written back verbatim at its place
    MarkerLabelProperty,   // QString: what the control draws (a note's number or mark)
    MarkerToolTipProperty, // QString: the note's or comment's text, as plain text
    MarkerTextProperty,    // QString: the characters of hidden text

    // On the char format of a field's shown result (HYPERLINK fields stay anchors).
    FieldInstructionProperty, // QString: the field's instruction, as written
    FieldIdProperty,          // int: tells adjacent fields with the same instruction apart
    FieldRtfProperty,         // QByteArray: the field's own controls (\fldlock …), if any

    // On the block format of a paragraph.
    SectionProperty,      // QByteArray: the section that starts at this paragraph, as RTF
    ParagraphRtfProperty, // QByteArray: paragraph controls the document cannot show (borders,
                          // shading, style number, tab leaders …), written back verbatim

    // On the root frame's format.
    DocumentRtfProperty, // QByteArray: the document's kept groups and controls, as RTF
    // The tables that kept parts refer to by number, as read ({\fonttbl …} and so on). The
    // writer starts its own tables from them, so that every \fN, \cfN, \sN and \lsN kept
    // elsewhere still names what it named.
    FontTableProperty,
    ColorTableProperty,
    StyleSheetProperty,
    ListTableProperty,
    ListOverrideTableProperty,
    CodePageProperty, // int: the document's \ansicpg, which kept \'hh bytes are in

    // On a QTextListFormat: the \lsN the list was read from.
    ListOverrideProperty,

    // On the format of a frame that shows a text box's or shape's paragraphs: the shape's RTF
    // before and after its text, so that the text is written back inside its shape.
    FrameRtfStartProperty,
    FrameRtfEndProperty,

    // On a run's char format: character controls the document cannot show (\csN, \lang,
    // \expnd …), written back verbatim after the run's own.
    CharacterRtfProperty,

    // On the char format of a field's shown result: the field's instruction as read, with any
    // groups in it (nested fields, form field data), written back in place of the plain one.
    FieldInstructionRtfProperty,

    // On the root frame's format: the document's \deffN as read. \plain in a kept part falls
    // back to it, so the writer keeps that number for the document's default font.
    DefaultFontProperty,

    // On a marker's char format: a hash of its piece. Qt hashes a QByteArray property by its
    // type alone, so without it the markers of a kind would all fall into one bucket of the
    // document's format table and each new one be compared with all before it.
    MarkerHashProperty,

    // On a table cell's format: the cell's controls the document cannot show (borders,
    // shading, padding, vertical alignment …), written before its \cellx.
    CellRtfProperty,
    // On the format of a row's first cell: the row's own controls (\trgaph, \trleft, borders,
    // padding …), written after its \trowd.
    RowRtfProperty,
};

// What the writer puts after \trowd for a row that keeps no controls of its own; read back, a
// row with just these keeps none.
inline constexpr char defaultRowControls[] = "\\trgaph108\\trleft0";

// Sets a marker's piece, with the hash that keeps its format apart from other markers'.
inline void setMarkerRtf(QTextFormat& format, const QByteArray& piece)
{
    format.setProperty(MarkerRtfProperty, piece);
    format.setProperty(MarkerHashProperty, int(qHash(piece)));
}

} // namespace rtf::kept
