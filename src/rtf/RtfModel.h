#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextListFormat>

#include <memory>
#include <variant>
#include <vector>

// What the reader makes of an RTF document before it touches a QTextDocument: paragraphs with
// runs, and tables complete with their cells. Building from it cannot fail, so a document is
// changed only once the whole input has been read.
namespace rtf::model {

struct Run
{
    int length = 0;
    int format = 0; // index into Document::charFormats
    int image = -1; // index into Document::images: the run is one U+FFFC showing it
};

struct ListItem
{
    int list = 0;        // the RTF list (\lsN), or a negative key for a legacy \pn list
    bool listed = false; // the override table has the list
    int level = 0;       // \ilvlN
    QTextListFormat::Style style = QTextListFormat::ListDisc;
};

struct Paragraph
{
    QString text;
    std::vector<Run> runs;
    int blockFormat = 0; // index into Document::blockFormats
    int charFormat = 0;  // the paragraph mark's format, for empty paragraphs
    bool hasListItem = false;
    ListItem listItem;
};

struct Table;
struct Frame;
using Item = std::variant<Paragraph, std::unique_ptr<Table>, std::unique_ptr<Frame>>;
using Container = std::vector<Item>;

// A text box's or shape's paragraphs, shown at its anchor and written back inside its shape.
struct Frame
{
    Container content;
    QByteArray rtfStart; // the shape's RTF before its text
    QByteArray rtfEnd;   // and after it
};

struct Cell
{
    Container content;
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    QByteArray rtf; // kept controls of its definition (kept::CellRtfProperty)
};

struct Table
{
    int rows = 0;
    int columns = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    std::vector<int> columnWidths;  // twips
    std::vector<Cell> cells;        // one per visible cell, in reading order
    std::vector<QByteArray> rowRtf; // each row's kept controls (kept::RowRtfProperty)
};

struct Image
{
    QImage image;
    QByteArray data; // as read (kept::pictureDataResource)
    QString name;
    double width = 0; // pixels at 96 dpi
    double height = 0;
};

struct Document
{
    Container body;
    std::vector<QTextCharFormat> charFormats;
    std::vector<QTextBlockFormat> blockFormats;
    std::vector<Image> images;
    // What goes on the root frame's format: the kept tables and document parts (KeptParts.h).
    QTextFormat kept;
};

} // namespace rtf::model
