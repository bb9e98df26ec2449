#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

class QTextCharFormat;
class QTextDocument;

// What a document says about its pages, beyond what QTextDocument shows: paper, margins,
// sections with their own setup, headers and footers, and how notes are numbered and placed.
// The reader keeps it with the document; printing lays pages out by it. Lengths are in twips.
namespace rtf {

struct PageGeometry
{
    int paperWidth = 12240; // US Letter, RTF's default
    int paperHeight = 15840;
    int marginLeft = 1800;
    int marginRight = 1800;
    int marginTop = 1440;
    int marginBottom = 1440;
    int gutter = 0;
    int headerDistance = 720; // from the paper's top edge to the header's top
    int footerDistance = 720; // from the paper's bottom edge to the footer's bottom
    bool landscape = false;
    int columns = 1;

    bool operator==(const PageGeometry&) const = default;
};

enum class HeaderFooterKind {
    Header,
    HeaderLeft,
    HeaderRight,
    HeaderFirst,
    Footer,
    FooterLeft,
    FooterRight,
    FooterFirst,
};
constexpr int headerFooterKinds = 8;

enum class SectionBreak { Page, Continuous, Column, EvenPage, OddPage };

enum class NumberFormat { Decimal, UpperRoman, LowerRoman, UpperLetter, LowerLetter, Chicago };

struct Section
{
    int firstBlock = 0; // number of the section's first paragraph in the document
    PageGeometry page;
    SectionBreak breakBefore = SectionBreak::Page;
    bool titlePage = false;
    int pageNumberStart = 0; // 0: numbering continues from the previous section
    NumberFormat pageNumberFormat = NumberFormat::Decimal;
    // Each kind as a complete RTF document of its own (empty: the section has none of that
    // kind and takes the previous section's).
    std::array<QByteArray, headerFooterKinds> headersFooters;
};

enum class NoteRestart { Continuous, EachSection, EachPage };

struct NoteSettings
{
    int start = 1;
    NumberFormat format = NumberFormat::Decimal;
    NoteRestart restart = NoteRestart::Continuous;
};

struct DocumentSetup
{
    bool hasPageSetup = false; // false: the printer's paper with 1-inch margins
    bool facingPages = false;
    NoteSettings footnotes;
    NoteSettings endnotes{1, NumberFormat::LowerRoman, NoteRestart::Continuous};
    bool endnotesAtSectionEnd = false; // else at the end of the document
    std::vector<Section> sections;     // at least one, in document order
};

struct Note
{
    int position = 0; // of its reference mark in the document
    bool endnote = false;
    QString mark;       // an explicit mark; empty for an automatic number
    QByteArray content; // the note's text as a complete RTF document
};

// Never fails: a document read from plain text or made in the editor has one section of the
// defaults and hasPageSetup false.
DocumentSetup documentSetup(const QTextDocument& doc);

// The document's footnotes and endnotes in the order of their reference marks.
std::vector<Note> notes(const QTextDocument& doc);

// The instruction of the field whose shown result holds text of this format (" PAGE ",
// " DATE \\@ \"dd/MM/yyyy\" "); empty outside fields.
QString fieldInstruction(const QTextCharFormat& format);

// True for text the document keeps but does not print: hidden text and comments.
bool isHidden(const QTextCharFormat& format);

} // namespace rtf
