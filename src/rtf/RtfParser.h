#pragma once

#include "RtfDocumentTables.h"
#include "RtfFields.h"
#include "RtfFormats.h"
#include "RtfKeptCapture.h"
#include "RtfLists.h"
#include "RtfModel.h"
#include "RtfPictures.h"
#include "RtfReaderState.h"
#include "RtfTableAssembly.h"
#include "RtfTokenizer.h"

#include <QByteArray>

#include <utility>

namespace rtf {

// Reads tokens into a model document: groups and their state, text into paragraphs, and the
// control words through the keyword table to the handlers of the parts below.
struct Word;

// C0 and C1 control characters other than the tab, and DEL: no text of a document (the writer
// leaves them out too).
constexpr bool isControl(char16_t u)
{
    return (u < 0x20 && u != '\t') || (u >= 0x7F && u < 0xA0);
}

class Parser
{
public:
    explicit Parser(QByteArrayView input);

    model::Document run();

    // For the word handlers.
    model::Document doc;
    ReaderState state;
    DocumentTables tables;
    FormatCache formats;
    Fields fields;
    Lists lists;
    Pictures pictures;
    TableAssembly layout;
    KeptCapture kept;
    Prologue prologue;

    // The code page of the innermost group again, after its font or the tables changed.
    void refreshCodePage();
    void appendUnicode(int value);
    void endParagraph();
    // Ends the paragraph being read (if it has text) before a page break.
    void breakPage();
    bool insertImage(); // false when the picture cannot be drawn
    // The paragraph being read and the table level of the innermost group.
    const model::Paragraph& currentParagraph() const { return paragraph; }
    int tableLevel() const;
    void finishParagraph(int level);
    void resolveSurrogate();
    // The innermost group's text as it was queued, before a word or group changes the state.
    void flush();
    void startUnicodeSkip() { ucSkip = state.top().uc; }
    // Bytes of text for the body or a field instruction, decoded once the state changes.
    void queueText(QByteArrayView bytes);

    // For the kept parts: where the reader is in the input, and the paragraph being read.
    qsizetype position() const { return atEnd ? inputSize : tokenizer.position(); }
    qsizetype wordStart() const { return tokenStart; }
    bool closingAtEnd() const { return atEnd; }
    bool bodyStarted() const { return started; }
    int paragraphText() const { return int(paragraph.text.size()); }
    int paragraphSerial() const { return serial; }
    // A marker in the paragraph, with the character format given.
    void appendMarker(const QTextCharFormat& format);
    // Takes the paragraph's text from position at on back out (a note's explicit mark).
    QString takeTextFrom(int at);
    // True when the paragraph holds kept parts' markers and nothing else.
    bool onlyMarkers() const;
    // The paragraph being read, taken out of the reader.
    model::Paragraph takeParagraph() { return std::exchange(paragraph, model::Paragraph{}); }
    void restoreParagraph(model::Paragraph&& p) { paragraph = std::move(p); }
    // A text box's paragraphs, put before the paragraph being read when nothing of it came
    // yet, else after it: where a frame can stand next to its anchor.
    void addFrame(std::unique_ptr<model::Frame> frame);
    // The current run's character format, as the document will hold it.
    const QTextCharFormat& runFormat() { return doc.charFormats[size_t(currentFormat())]; }

private:
    void handleWord(const Token& t);
    void handleSymbol(unsigned char symbol);
    void handleText(QByteArrayView bytes);
    void handleBinary(QByteArrayView bytes);
    void openGroup();
    void closeGroup();

    void routeText(QStringView text, Dest dest);
    void appendBody(QStringView text);
    void appendUnit(char16_t unit);
    void appendHidden(QStringView text);
    void unknownWord(const Token& t, bool starred);
    int currentFormat();

    RtfTokenizer tokenizer;
    bool ignorable = false;
    int ucSkip = 0;
    char16_t pendingHigh = 0;
    QByteArray pending;
    int pendingCodePage = 0;
    Dest pendingDest = Dest::Body;
    int runFormatIndex = 0;
    model::Paragraph paragraph;
    bool pageBreakPending = false;
    qsizetype tokenStart = 0;
    qsizetype inputSize = 0;
    bool atEnd = false;
    bool started = false;
    int serial = 0;
    std::vector<std::unique_ptr<model::Frame>> pendingFrames;
    int hiddenFormat = -1; // the marker that hidden text goes on while it lasts
    int hiddenBase = -1;
};

// The words of groups, Unicode and breaks, handled by the parser itself.
namespace groupWords {
void unicodeSkip(Parser& p, const Word& w);
void unicode(Parser& p, const Word& w);
void unicodePair(Parser& p, const Word& w); // \upr: its first part is skipped, \ud is read
void restore(Parser& p, const Word& w);     // \ud, \result
void skip(Parser& p, const Word& w);
void paragraph(Parser& p, const Word& w);
void page(Parser& p, const Word& w);
void character(Parser& p, const Word& w); // arg: the character
} // namespace groupWords

} // namespace rtf
