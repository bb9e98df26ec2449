#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QTextFormat>
#include <QTextFrame>

#include "Rtf.h"

#include <vector>

class QTextBlock;
class QTextDocument;
class QTextFragment;
class QTextImageFormat;
class QTextList;
class QTextTable;

namespace rtf {

// Writes a QTextDocument as RTF that Word, LibreOffice, TextEdit and WordPad read alike: ANSI
// code page 1252 with \uN for everything outside it, direct formatting on every paragraph and
// run, tables, PNG pictures, HYPERLINK fields and lists with a plain-text marker. What the
// document kept from the RTF it was read from (KeptParts.h) goes back where it stood, its own
// tables first so that kept references stay right.
class RtfWriter final
{
public:
    // Images and kept tables are looked up in resources (doc when null), so that a copy of a
    // selection can be written with the pictures and tables of the document it came from.
    explicit RtfWriter(const QTextDocument& doc, const QTextDocument* resources = nullptr);

    QByteArray write();
    const WriteReport& report() const { return outcome; }

private:
    // Every paragraph ends with \\par, the document's last one too, as word processors write it.
    enum class Ending { Paragraph, Section, Cell, NestedCell };

    struct Run
    {
        bool ready = false;
        bool image = false;
        bool marker = false;
        QByteArray controls; // ends with the delimiting space
        QString href;
        int fieldId = 0;
        QString field; // the instruction of the field the run is the result of
    };

    struct Font
    {
        int number = 0;
        QString name;
        QByteArray rtf; // the entry as read; empty for a font the writer added
    };

    struct Picture
    {
        const char* blip = "\\pngblip";
        QByteArray hex;
        int width = 0;
        int height = 0;
    };

    void writeFrame(const QTextFrame* frame, int depth);
    bool placesFrame(const QTextBlock& block, const QTextFrame::iterator& next) const;
    bool isPlaceholder(const QTextBlock& block) const;
    void writeShape(const QTextFrame* frame, int depth);
    void writeTable(QTextTable* table, int depth, int totalWidth);
    void writeBlock(const QTextBlock& block, int depth, Ending ending);
    void appendEnding(Ending ending);
    void writeListMarker(const QTextBlock& block, QTextList* list);
    void writeImage(const QTextImageFormat& format);
    void writeMarker(const QTextFragment& fragment, const Run& r);
    void writeSection(const QTextBlock& block, int depth);
    void openLink(const QString& href);
    void openField(const Run& r, const QTextCharFormat& format);
    void closeField();
    bool continuesField(const QTextBlock& next) const;
    // The kept piece, checked; empty (and counted as lost) when it cannot be written back.
    QByteArray keptPiece(const QByteArray& piece, WriteReport::Place place, int position,
                         int markerKind = 0);
    void readKeptTables();
    const Run& run(int formatIndex);
    const QByteArray& paragraphControls(int formatIndex);
    const Picture* picture(const QString& name);
    int fontIndex(const QString& family);
    int defaultFontIndex();
    int colourIndex(const QColor& colour);
    int listIndex(QTextList* list);
    QByteArray header();
    QByteArray listTables() const;

    const QTextDocument& doc;
    const QTextDocument& resources;
    QByteArray out;
    QList<QTextFormat> formats;
    QString defaultFamily;
    int defaultHalfPoints = 24;
    std::vector<Run> runs;
    std::vector<QByteArray> paragraphs;
    std::vector<bool> paragraphReady;
    std::vector<Font> fonts;
    QHash<QString, int> fontIndexes; // family → \fN
    int nextFont = 0;
    std::vector<QByteArray> colours; // entry i is \cf i; the first is the automatic colour
    QHash<QRgb, int> colourIndexes;
    QList<QTextList*> lists;
    QHash<QTextList*, int> listIndexes;
    QHash<QString, Picture> pictures;

    // Kept from the RTF the document was read from.
    bool unicodeOnly = false;
    int codePage = 1252;
    QByteArray keptListTable;
    QByteArray keptOverrideTable;
    int listNumberBase = 0;
    long long listIdBase = 0;
    QByteArray plainControls;  // a run's controls that say nothing but the reader's defaults
    QByteArray pendingSection; // a section that started inside a table: written after it
    bool firstBlock = true;
    int openFieldId = 0;
    QString openFieldInstruction;
    bool fieldOpen = false;
    QString openHref;
    WriteReport outcome;
};

} // namespace rtf
