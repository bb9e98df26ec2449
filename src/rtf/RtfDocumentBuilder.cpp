#include "RtfDocumentBuilder.h"

#include "KeptParts.h"
#include "KeptRtf.h"
#include "RtfUnits.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <array>
#include <utility>

namespace rtf {

RtfDocumentBuilder::RtfDocumentBuilder(const model::Document& document, QTextCursor at)
    : doc(document), cursor(std::move(at))
{
}

void RtfDocumentBuilder::build(bool applyFirstBlockFormat)
{
    QTextDocument* target = cursor.document();
    for (const model::Image& image : doc.images) {
        target->addResource(QTextDocument::ImageResource, QUrl(image.name), image.image);
        if (!image.data.isEmpty())
            target->addResource(kept::pictureDataResource, kept::pictureDataName(image.name),
                                image.data);
    }
    blockUsed = false;
    addContainer(doc.body, applyFirstBlockFormat);
}

void RtfDocumentBuilder::addContainer(const model::Container& items, bool applyFirstFormat)
{
    bool first = true;
    for (const model::Item& item : items) {
        if (const auto* p = std::get_if<model::Paragraph>(&item))
            addParagraph(*p, !first || applyFirstFormat);
        else if (const auto* table = std::get_if<std::unique_ptr<model::Table>>(&item))
            addTable(**table);
        else
            addFrame(*std::get<std::unique_ptr<model::Frame>>(item));
        first = false;
    }
}

void RtfDocumentBuilder::addParagraph(const model::Paragraph& p, bool applyFormat)
{
    const QTextBlockFormat& blockFormat = doc.blockFormats[size_t(p.blockFormat)];
    const QTextCharFormat& markFormat = doc.charFormats[size_t(p.charFormat)];
    if (blockUsed) {
        cursor.insertBlock(blockFormat, markFormat);
    } else if (applyFormat) {
        cursor.setBlockFormat(blockFormat);
        cursor.setBlockCharFormat(markFormat);
    }
    blockUsed = true;
    if (p.hasListItem)
        addToList(p.listItem);
    qsizetype at = 0;
    for (const model::Run& run : p.runs) {
        if (run.image >= 0) {
            const model::Image& image = doc.images[size_t(run.image)];
            QTextImageFormat f;
            f.merge(doc.charFormats[size_t(run.format)]);
            f.setName(image.name);
            f.setWidth(image.width);
            f.setHeight(image.height);
            cursor.insertImage(f);
        } else if (run.length > 0) {
            cursor.insertText(p.text.mid(at, run.length), doc.charFormats[size_t(run.format)]);
        }
        at += run.length;
    }
}

void RtfDocumentBuilder::addToList(const model::ListItem& item)
{
    const auto key = std::make_pair(item.list, item.level);
    // A shallower item ends the deeper lists of the same list: their numbering restarts.
    for (auto it = lists.upper_bound(key); it != lists.end() && it->first.first == item.list;)
        it = lists.erase(it);
    const auto found = lists.find(key);
    if (found != lists.end()) {
        found->second->add(cursor.block());
        return;
    }
    QTextListFormat format;
    format.setStyle(item.style);
    format.setIndent(item.level + 1);
    // A number that no override names refers to nothing the writer could keep.
    if (item.list > 0 && item.listed)
        format.setProperty(kept::ListOverrideProperty, item.list);
    lists[key] = cursor.createList(format);
}

namespace {

// RTF draws no border that a row or cell does not give a style (\brdrs, \brdrdb …), so a
// table whose kept controls name none is drawn without one, as word processors show it.
bool namesBorders(const model::Table& table)
{
    bool found = false;
    const auto look = [&found](const QByteArray& piece) {
        if (found || !piece.contains("brdr"))
            return;
        keptrtf::forEachTopWord(piece, [&found](QByteArrayView name, bool, int) {
            static constexpr std::array<QByteArrayView, 6> notStyles = {
                "brdrw", "brdrcf", "brdrsp", "brdrnone", "brdrnil", "brdrtbl"};
            found =
                found || (name.startsWith("brdr") &&
                          std::find(notStyles.begin(), notStyles.end(), name) == notStyles.end());
        });
    };
    for (const QByteArray& row : table.rowRtf)
        look(row);
    for (const model::Cell& cell : table.cells)
        look(cell.rtf);
    return found;
}

} // namespace

void RtfDocumentBuilder::addTable(const model::Table& table)
{
    QTextTableFormat format;
    format.setAlignment(table.alignment);
    format.setCellPadding(2);
    format.setBorder(namesBorders(table) ? 1 : 0);
    format.setBorderCollapse(true);
    QList<QTextLength> widths;
    for (int w : table.columnWidths)
        widths.append(QTextLength(QTextLength::FixedLength, pixelsFromTwips(w)));
    format.setColumnWidthConstraints(widths);
    // Inserted at the end of the paragraph before it: Qt splits that block around the table, so
    // no empty paragraph comes between them.
    QTextTable* t = cursor.insertTable(table.rows, table.columns, format);
    const auto savedLists = std::move(lists);
    lists.clear();
    for (const model::Cell& cell : table.cells) {
        cursor = t->cellAt(cell.row, cell.column).firstCursorPosition();
        blockUsed = false;
        addContainer(cell.content, true);
    }
    lists = savedLists;
    // Kept controls go on their cell's format, a row's on its first cell's.
    int previousRow = -1;
    for (const model::Cell& cell : table.cells) {
        const bool firstOfRow = std::exchange(previousRow, cell.row) != cell.row;
        const QByteArray row = firstOfRow && size_t(cell.row) < table.rowRtf.size()
                                   ? table.rowRtf[size_t(cell.row)]
                                   : QByteArray();
        if (cell.rtf.isEmpty() && row.isEmpty())
            continue;
        QTextTableCell c = t->cellAt(cell.row, cell.column);
        QTextTableCellFormat f = c.format().toTableCellFormat();
        if (!cell.rtf.isEmpty())
            f.setProperty(kept::CellRtfProperty, cell.rtf);
        if (!row.isEmpty())
            f.setProperty(kept::RowRtfProperty, row);
        c.setFormat(f);
    }
    for (const model::Cell& cell : table.cells) {
        if (cell.rowSpan > 1 || cell.columnSpan > 1)
            t->mergeCells(cell.row, cell.column, cell.rowSpan, cell.columnSpan);
    }
    cursor = t->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextCharacter);
    blockUsed = false;
}

} // namespace rtf

namespace rtf {

void RtfDocumentBuilder::addFrame(const model::Frame& frame)
{
    QTextFrameFormat format;
    format.setBorder(1);
    format.setPadding(4);
    format.setProperty(kept::FrameRtfStartProperty, frame.rtfStart);
    format.setProperty(kept::FrameRtfEndProperty, frame.rtfEnd);
    QTextFrame* f = cursor.insertFrame(format);
    const auto savedLists = std::move(lists);
    lists.clear();
    blockUsed = false;
    addContainer(frame.content, true);
    lists = savedLists;
    cursor = f->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextCharacter);
    blockUsed = false;
}

} // namespace rtf
