#pragma once

#include "DocumentSetup.h"
#include "KeptParts.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <QTextCharFormat>

#include <cstdint>
#include <unordered_map>
#include <vector>

// The reader's part that keeps what the document cannot show: groups it does not show are cut
// from the input whole (the tokenizer finds their end, so \bin data and escaped braces stay
// inside), and land where they belong (KeptParts.h): the document, the section being read, a
// marker in the paragraph, or the controls of a paragraph or run.
namespace rtf {

class Parser;
struct BlockState;
struct GroupState;
struct Word;

enum class KeptDestination : std::uint8_t {
    None,     // not a kept destination: the reader reads it
    Table,    // font, colour, style and list tables: read, and kept as read
    Document, // document data: \info, themes, data stores, revision tables …
    Section,  // headers and footers of the section being read
    Note,     // \footnote (an endnote when it holds \ftnalt)
    Comment,  // \annotation, with the \atnid, \atnauthor … groups before it
    CommentPart,
    CommentStart, // \atrfstart
    CommentEnd,   // \atrfend
    BookmarkStart,
    BookmarkEnd,
    Shape,     // \shp and the older \do: a text box's text is shown, the rest kept
    Object,    // \object (OLE): a placeholder, kept whole with its data and result
    Generator, // \*\generator: the writer writes its own
    Other,     // any other destination the reader does not show
};

// A control word as kept pieces hold it: \word, or \wordN.
void appendWord(QByteArray& out, QByteArrayView word, bool hasParam, int param);

// What a destination word opening a group stands for; starred when \* came before it.
KeptDestination keptDestination(QByteArrayView word, bool starred);

// Control words the document cannot show that are kept with the section being read (\sectd,
// \pgwsxn, \sbknone …), the paragraph (borders, \keepn …) or the run (\lang, \expnd …): rows
// of the keyword table.
enum class KeptWordKind : std::uint8_t { Section, Paragraph, Character };
const std::vector<std::pair<const char*, KeptWordKind>>& keptWordNames();

class KeptCapture
{
public:
    explicit KeptCapture(QByteArrayView source) : input(source) {}

    QByteArrayView slice(qsizetype begin, qsizetype end) const
    {
        return input.sliced(begin, std::max<qsizetype>(0, end - begin));
    }

    // Document level.
    void keepDocumentPiece(QByteArrayView piece);
    void keepDocumentWord(QByteArrayView word, bool hasParam, int param);
    void keepTable(kept::Property table, QByteArrayView piece);
    void setCodePage(int codePage) { documentCodePage = codePage; }
    void setDefaultFont(int number) { defaultFont = number; }
    void noteSetting(QByteArrayView word, bool hasParam, int param);

    // The section being read; taken by the paragraph that starts it.
    void keepSectionPiece(QByteArrayView piece);
    void keepSectionWord(QByteArrayView word, bool hasParam, int param);
    // The section read since the last was taken, as a number for the paragraph's state; 0
    // when there is none.
    int takeSection();
    bool sectionPending() const { return !pendingSection.isEmpty(); }
    const QByteArray& section(int id) const { return sections[size_t(id - 1)]; }

    // Controls kept with paragraphs and runs, as small numbers the reader's states compare.
    int withWord(int extra, QByteArrayView word, bool hasParam, int param);
    int withPiece(int extra, QByteArrayView piece);
    // The same for a row of keptWordNames(), remembered: documents repeat them on every
    // paragraph and run.
    int withKeptWord(int extra, int word, bool hasParam, int param);
    int withoutCharacterStyle(int extra);
    static constexpr int styleWord = 0xFFFF;          // \sN, for withKeptWord
    static constexpr int characterStyleWord = 0xFFFE; // \csN
    const QByteArray& extraRtf(int extra) const { return extras[size_t(extra)]; }

    // The number an automatic note mark shows, counted as the document numbers its notes.
    QString nextNoteLabel(bool endnote);

    QTextCharFormat markerFormat(const QTextCharFormat& run, kept::MarkerKind kind,
                                 const QByteArray& piece, const QString& label = {},
                                 const QString& toolTip = {}) const;
    QString plainText(QByteArrayView piece) const;

    void warn(const QString& warning) { warningList.append(warning); }
    const QStringList& warnings() const { return warningList; }

    // The root frame's kept properties.
    QTextFormat documentFormat() const;
    // The tables as read, for reading a text box's text on its own.
    QByteArray tablesRtf() const;

private:
    QByteArrayView input;
    QByteArray documentParts;
    QByteArray documentWords;
    QByteArray pendingSection;
    std::vector<QByteArray> sections;
    int documentCodePage = 1252;
    int defaultFont = -1;
    std::unordered_map<int, QByteArray> tables;
    std::vector<QByteArray> extras{QByteArray()};
    std::unordered_map<QByteArray, int> extraIds;
    std::unordered_map<std::uint64_t, int> extraSteps;
    NoteSettings footnotes;
    NoteSettings endnotes{1, NumberFormat::LowerRoman, NoteRestart::Continuous};
    int footnoteCount = 0;
    int endnoteCount = 0;
    QStringList warningList;

public:
    // What the reader's kept words track between groups (RtfKeptCapture.cpp).
    struct BodyGroup
    {
        qsizetype start = -1;
        qsizetype end = -1;
        int textAt = 0;
        int textEnd = 0;
        int serial = -1;
        bool raised = false;
    };
    BodyGroup lastBodyGroup;
    qsizetype noteReference = -1; // where an automatic mark's \chftn (or its group) starts
    qsizetype noteStart = -1;     // of the open note with its mark
    int noteOpenGroups = 0;       // groups open around the note that opened after its start
    QString noteLabel;
    QByteArray paragraphPieces; // groups that came before the paragraph's text: kept with it
    qsizetype commentStart = -1;
    qsizetype commentEnd = -1;
    QString commentAuthor;
};

// The reader's hooks for the kept parts.
namespace keptWords {
void open(Parser& p, const Word& w); // a destination the reader does not show; arg: its kind
void unknown(Parser& p, QByteArrayView name, bool starred, const Word& w);
void closed(Parser& p, const GroupState& closed);
void textArrived(Parser& p);
void paragraphEnds(Parser& p, BlockState& block);
void endOfBody(Parser& p);
// \sect: ends the paragraph, unless nothing of one came since a table or text box ended
void sectionBreak(Parser& p, const Word& w);
void keptWord(Parser& p, const Word& w); // arg: the word's index in keptWordNames()
// A picture that cannot be drawn (a metafile, data that does not decode): kept as it stood,
// with the \shppict around it, and shown as a placeholder.
void unshownPicture(Parser& p, const GroupState& closed);
} // namespace keptWords

} // namespace rtf
