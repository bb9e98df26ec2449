/*
 * Collects table content while RTF is read and turns it into model tables. `tables` is a stack
 * whose entry n-1 serves level n: the handlers in tableWords fill the row definition of the table
 * at rowDefLevel, cell ends move finished content into the current row, and row ends store that
 * row. A table is built only when it closes, since its columns depend on the edges of all its
 * rows, and then goes into the cell around it or the body. endCell, endRow and appendToLastCell
 * index the stack directly, so that level must already be open.
 */
#include "RtfTableAssembly.h"

#include "KeptParts.h"
#include "RtfKeptCapture.h"
#include "RtfKeywords.h"
#include "RtfParser.h"

#include <algorithm>
#include <climits>

namespace rtf {
namespace {
// Rows times columns, above which a table is flattened. Every distinct edge adds a column to all
// rows, so the grid can grow quadratically: 2,000 one-cell rows with different edges would need
// 4,000,000 positions.
constexpr qsizetype maxGridCells = 2'000'000;
} // namespace

// Takes levels from 0 to the number of open tables. Above 0 the reference points into `tables`, so
// opening or closing a table can invalidate it.
model::Container& TableAssembly::target(int level)
{
    return level == 0 ? body : tables[size_t(level - 1)].cell;
}

void TableAssembly::ensureAtLeast(int level)
{
    while (int(tables.size()) < level)
        tables.emplace_back();
}

void TableAssembly::ensureLevel(int level)
{
    ensureAtLeast(level);
    while (int(tables.size()) > level)
        closeTable();
}

void TableAssembly::beginRowDefinition(int level)
{
    // Opens missing tables but closes none: a nested table deeper than `level` keeps its content.
    ensureAtLeast(level);
    rowDefLevel = level;
    rowDefinitionOpen = true;
    tables[size_t(level - 1)].def = RowDef{};
    tables[size_t(level - 1)].pendingCell = CellDef{};
}

void TableAssembly::keepDefinitionWord(QByteArrayView word, bool hasParam, int param)
{
    OpenTable* table = definedTable();
    if (!table)
        return;
    RowDef& def = table->def;
    // The first word starting with "cl" switches keeping from the row to the pending cell, and
    // later words follow it whatever their prefix, until endCellDefinition switches back.
    def.inCell = def.inCell || word.startsWith("cl");
    appendWord(def.inCell ? table->pendingCell.kept : def.kept, word, hasParam, param);
}

// Null when the table being defined has been closed or was never opened; callers then ignore the
// control word.
TableAssembly::OpenTable* TableAssembly::definedTable()
{
    return rowDefLevel > int(tables.size()) ? nullptr : &tables[size_t(rowDefLevel - 1)];
}

void TableAssembly::setCellProperty(CellProperty property)
{
    OpenTable* table = definedTable();
    if (!table)
        return;
    CellDef& cell = table->pendingCell;
    switch (property) {
    case CellProperty::MergeFirst:
        cell.mergeFirst = true;
        break;
    case CellProperty::Merged:
        cell.merged = true;
        break;
    case CellProperty::VMergeFirst:
        cell.vMergeFirst = true;
        break;
    case CellProperty::VMerged:
        cell.vMerged = true;
        break;
    }
}

void TableAssembly::endCellDefinition(int right)
{
    if (OpenTable* table = definedTable()) {
        table->pendingCell.right = right;
        // Stores the flags and kept words gathered since the previous edge, then starts afresh so
        // that none leak into the next cell.
        table->def.cells.push_back(table->pendingCell);
        table->pendingCell = CellDef{};
        table->def.inCell = false;
    }
}

void TableAssembly::setRowAlignment(Qt::Alignment alignment)
{
    if (OpenTable* table = definedTable())
        table->def.alignment = alignment;
}

void TableAssembly::endCell(int level)
{
    OpenTable& table = tables[size_t(level - 1)];
    table.cells.push_back(std::move(table.cell));
    table.cell = model::Container{};
}

void TableAssembly::endRow(int level)
{
    OpenTable& table = tables[size_t(level - 1)];
    if (table.cells.empty())
        return;
    // The definition is copied, not moved, so a following row without a definition of its own
    // reuses it.
    table.rows.push_back(OpenRow{std::move(table.cells), table.def});
    table.cells.clear();
}

// Only reads `tail`, so on false the caller still has the whole paragraph to put back.
bool TableAssembly::appendToLastCell(int level, model::Paragraph&& tail)
{
    OpenTable& table = tables[size_t(level - 1)];
    if (table.cells.empty() || table.cells.back().empty())
        return false;
    auto* last = std::get_if<model::Paragraph>(&table.cells.back().back());
    if (!last)
        return false;
    last->text.append(tail.text);
    last->runs.insert(last->runs.end(), tail.runs.begin(), tail.runs.end());
    return true;
}

void TableAssembly::closeTable()
{
    OpenTable open = std::move(tables.back());
    // Popped before target() is asked, so that the level found is the one around this table and
    // not its own cell.
    tables.pop_back();
    if (!open.cell.empty() && !std::holds_alternative<model::Paragraph>(open.cell.back()) &&
        cellEnd)
        open.cell.push_back(cellEnd());
    // Content left without a cell or row end still becomes a last cell and row, under the latest
    // definition.
    if (!open.cell.empty())
        open.cells.push_back(std::move(open.cell));
    if (!open.cells.empty())
        open.rows.push_back(OpenRow{std::move(open.cells), open.def});
    model::Container& out = target(int(tables.size()));
    if (open.rows.empty())
        return;
    // buildTable returns null before it moves any content, so flattenInto still finds every cell
    // filled.
    if (auto table = buildTable(open))
        out.emplace_back(std::move(table));
    else
        flattenInto(open, out);
}

// Lays the rows on one grid: the union of all cell right edges makes the columns, so rows
// with different cell layouts keep their cells where they were, spanning as needed.
std::unique_ptr<model::Table> TableAssembly::buildTable(OpenTable& open)
{
    std::vector<long long> edges;
    for (OpenRow& row : open.rows) {
        std::vector<CellDef>& defs = row.def.cells;
        const size_t given = defs.size();
        defs.resize(std::max(given, row.cells.size()));
        // LLONG_MIN marks the first cell, whose edge is taken as given, even zero or negative.
        // Later edges must rise strictly: after 3000, another 3000 becomes 3001. With one
        // definition at 2880 and three cells, the missing edges become 4320 and 5760.
        long long previous = LLONG_MIN;
        for (size_t i = 0; i < defs.size(); ++i) {
            long long& right = defs[i].right;
            const long long base = previous == LLONG_MIN ? 0 : previous;
            if (i >= given)
                right = base + 1440; // cells the row definition left out: an inch each
            if (previous != LLONG_MIN && right <= previous)
                right = previous + 1;
            previous = right;
        }
        // Definitions beyond the row's cells go before the edges are collected, so they add no
        // columns.
        defs.resize(row.cells.size());
        for (const CellDef& def : defs)
            edges.push_back(def.right);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    const qsizetype columns = qsizetype(edges.size());
    if (columns == 0 || columns * qsizetype(open.rows.size()) > maxGridCells)
        return nullptr;

    auto table = std::make_unique<model::Table>();
    table->rows = int(open.rows.size());
    table->columns = int(columns);
    table->alignment = open.rows.front().def.alignment;
    long long left = 0;
    for (long long edge : edges) {
        // The first edge can be negative, which gives width 0; the upper bound keeps the value
        // within int.
        table->columnWidths.push_back(int(std::clamp(edge - left, 0LL, 1LL << 20)));
        left = edge;
    }
    // For each column, the cell that last started there and may continue down it.
    std::vector<int> owner(size_t(columns), -1);
    for (int r = 0; r < table->rows; ++r) {
        OpenRow& row = open.rows[size_t(r)];
        // Default controls are stored as empty; RtfWriter puts the defaults back for a row that
        // has none.
        table->rowRtf.push_back(row.def.kept == kept::defaultRowControls ? QByteArray()
                                                                         : row.def.kept);
        int column = 0;
        int lastCell = -1;
        for (size_t i = 0; i < row.cells.size(); ++i) {
            const CellDef& def = row.def.cells[i];
            // Index of the column that ends at this cell's edge. With edges 1000, 2000 and 3000, a
            // row with cells ending at 1000 and 3000 gets spans 1 and 2. `column` is one past the
            // previous cell's end, and rising edges keep it a valid index into `owner`.
            const int end =
                int(std::lower_bound(edges.begin(), edges.end(), def.right) - edges.begin());
            const int span = std::max(1, end - column + 1);
            // A merged cell widens the one to its left; at the start of a row there is none, so it
            // goes on as a cell of its own.
            if (def.merged && lastCell >= 0) {
                table->cells[size_t(lastCell)].columnSpan += span;
                column += span;
                continue;
            }
            const int up = owner[size_t(column)];
            if (def.vMerged && up >= 0) {
                // The cell continues the one above when, with the cells merged into it from
                // the right, it covers the same columns.
                int fullSpan = span;
                size_t next = i + 1;
                for (; next < row.cells.size() && row.def.cells[next].merged; ++next) {
                    const int nextEnd = int(
                        std::lower_bound(edges.begin(), edges.end(), row.def.cells[next].right) -
                        edges.begin());
                    fullSpan = std::max(fullSpan, nextEnd - column + 1);
                }
                model::Cell& above = table->cells[size_t(up)];
                // The cell above must reach exactly to this row: one from row 0 with rowSpan 2 can
                // continue in row 2, but not in row 3.
                if (above.row + above.rowSpan == r && above.columnSpan == fullSpan) {
                    ++above.rowSpan;
                    column += fullSpan;
                    lastCell = -1;
                    // The cells merged from the right are already counted in fullSpan, so the
                    // loop's increment resumes after them.
                    i = next - 1;
                    continue;
                }
            }
            model::Cell cell;
            cell.row = r;
            cell.column = column;
            cell.columnSpan = span;
            cell.content = std::move(row.cells[i]);
            cell.rtf = def.kept;
            lastCell = int(table->cells.size());
            for (int c = column; c < column + span && c < columns; ++c)
                owner[size_t(c)] = lastCell;
            table->cells.push_back(std::move(cell));
            column += span;
        }
    }
    // A horizontal merge may have widened a cell after it became a column's owner.
    for (model::Cell& cell : table->cells)
        cell.columnSpan = std::min(cell.columnSpan, table->columns - cell.column);
    return table;
}

// Keeps the content of a table that gets no grid: items move out row by row, cell by cell, in
// reading order.
void TableAssembly::flattenInto(OpenTable& open, model::Container& out)
{
    for (OpenRow& row : open.rows) {
        for (model::Container& cell : row.cells) {
            for (model::Item& item : cell)
                out.push_back(std::move(item));
        }
    }
}

namespace tableWords {
namespace {

void endCellAt(Parser& p, int level)
{
    level = std::max(level, 1);
    // Must come before endCell, which moves the cell's content away and starts an empty one.
    p.finishParagraph(level);
    p.layout.endCell(level);
}

void endRowAt(Parser& p, int level)
{
    level = std::max(level, 1);
    p.resolveSurrogate();
    // Closes deeper tables into their cells and opens missing ones, so the calls below find this
    // level on top.
    p.layout.ensureLevel(level);
    // Markers after the last cell (a bookmark's or comment's end) end it: no cell of their own.
    if (p.onlyMarkers()) {
        model::Paragraph tail = p.takeParagraph();
        if (!p.layout.appendToLastCell(level, std::move(tail)))
            p.restoreParagraph(std::move(tail));
    }
    // Text after the last cell end becomes a cell too, as do markers that could not be appended.
    if (!p.currentParagraph().text.isEmpty())
        endCellAt(p, level);
    p.layout.endRow(level);
}

int nestedLevel(const Parser& p)
{
    // A nested cell or row is at least at level 2, even when the paragraph's itap says 0 or 1.
    return std::min(std::max(2, p.state.top().para.itap), TableAssembly::maxDepth);
}

} // namespace

void inTable(Parser& p, const Word&)
{
    p.layout.endRowDefinition();
    int& itap = p.state.top().para.itap;
    // Raises the level only from 0, so \intbl after \itap2 leaves it at 2.
    itap = std::max(itap, 1);
}

void nesting(Parser& p, const Word& w)
{
    // Bounds how many tables can be opened: \itap40 gives 16, a negative value 0.
    p.state.top().para.itap = std::clamp(w.param, 0, TableAssembly::maxDepth);
}

void rowDefaults(Parser& p, const Word&)
{
    // At least 1, because \trowd may stand before any \intbl and level 0 has no row definition.
    p.layout.beginRowDefinition(std::max(1, p.tableLevel()));
}

void cellRight(Parser& p, const Word& w)
{
    p.layout.endCellDefinition(w.param);
}

void cellProperty(Parser& p, const Word& w)
{
    p.layout.setCellProperty(TableAssembly::CellProperty(w.arg));
}

void rowAlignment(Parser& p, const Word& w)
{
    p.layout.setRowAlignment(Qt::Alignment(w.arg));
}

void cell(Parser& p, const Word& w)
{
    p.layout.endRowDefinition();
    // In other destinations the word still ends the row definition but leaves the tables alone.
    if (p.state.top().dest == Dest::Body)
        endCellAt(p, w.arg ? nestedLevel(p) : 1);
}

void row(Parser& p, const Word& w)
{
    p.layout.endRowDefinition();
    if (p.state.top().dest == Dest::Body)
        endRowAt(p, w.arg ? nestedLevel(p) : 1);
}

} // namespace tableWords

} // namespace rtf
