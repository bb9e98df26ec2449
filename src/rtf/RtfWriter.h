#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QTextFormat>

#include <vector>

class QTextBlock;
class QTextDocument;
class QTextFrame;
class QTextImageFormat;
class QTextList;
class QTextTable;

namespace rtf {

// Writes a QTextDocument as RTF that Word, LibreOffice, TextEdit and WordPad read alike: ANSI
// code page 1252 with \uN for everything outside it, direct formatting on every paragraph and
// run, tables, PNG pictures, HYPERLINK fields and lists with a plain-text marker.
class RtfWriter final
{
public:
    // Images are looked up in resources (doc when null), so that a copy of a selection can be
    // written with the pictures of the document it came from.
    explicit RtfWriter(const QTextDocument& doc, const QTextDocument* resources = nullptr);

    QByteArray write();

private:
    // Every paragraph ends with \\par, the document's last one too, as word processors write it.
    enum class Ending { Paragraph, Cell, NestedCell };

    struct Run
    {
        bool ready = false;
        bool image = false;
        QByteArray controls; // ends with the delimiting space
        QString href;
    };

    struct Picture
    {
        QByteArray hex;
        int width = 0;
        int height = 0;
    };

    void writeFrame(const QTextFrame* frame, int depth);
    void writeTable(QTextTable* table, int depth, int totalWidth);
    void writeBlock(const QTextBlock& block, int depth, Ending ending);
    void writeListMarker(const QTextBlock& block, QTextList* list);
    void writeImage(const QTextImageFormat& format);
    void openLink(const QString& href);
    const Run& run(int formatIndex);
    const QByteArray& paragraphControls(int formatIndex);
    const Picture* picture(const QString& name);
    int fontIndex(const QString& family);
    int colourIndex(const QColor& colour);
    int listIndex(QTextList* list);
    QByteArray header() const;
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
    QStringList fonts;
    QHash<QString, int> fontIndexes;
    QList<QColor> colours;
    QHash<QRgb, int> colourIndexes;
    QList<QTextList*> lists;
    QHash<QTextList*, int> listIndexes;
    QHash<QString, Picture> pictures;
};

} // namespace rtf
