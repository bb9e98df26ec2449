#pragma once

#include "RtfModel.h"
#include "RtfReaderState.h"

#include <functional>
#include <memory>
#include <vector>

namespace rtf {

class Parser;
struct Word;

// Tables as RTF gives them, row by row with the row's cell definitions, turned into model
// tables once they end. Level 0 is the body; level n the innermost cell of the n-th nested table.
class TableAssembly
{
public:
    static constexpr int maxDepth = 16;

    explicit TableAssembly(model::Container& documentBody) : body(documentBody) {}

    // The container paragraphs of the given level go into.
    model::Container& target(int level);
    // A table is still open at the top level (it ends at the next paragraph outside it).
    bool tableOpen() const { return !tables.empty(); }
    // Opens or closes tables until exactly `level` are open.
    void ensureLevel(int level);

    // \trowd: the row definition that follows is for the tables at `level`.
    void beginRowDefinition(int level);
    enum class CellProperty { MergeFirst, Merged, VMergeFirst, VMerged };
    void setCellProperty(CellProperty property);
    void endCellDefinition(int right); // \cellxN
    void setRowAlignment(Qt::Alignment alignment);
    // Row and cell controls the document cannot show (borders, shading, padding …), kept with
    // the definition being read: the row's own before its first cell control, then each
    // cell's before its \cellx. The definition is open from \trowd to the row's first text,
    // \pard or \intbl.
    bool definingRow() const { return rowDefinitionOpen; }
    void keepDefinitionWord(QByteArrayView word, bool hasParam, int param);
    void endRowDefinition() { rowDefinitionOpen = false; }

    // The cell at the level ends: its paragraphs are complete.
    void endCell(int level);
    // The row ends; false when it has no cell.
    void endRow(int level);
    // Adds to the end of the row's last cell (kept parts' markers that stood after it); false
    // when the row has no cell that ends in a paragraph.
    bool appendToLastCell(int level, model::Paragraph&& tail);

    // The paragraph that ends a cell left open after a nested table or frame: Qt puts one there
    // anyway, and one of ours has the format a written cell end reads back with.
    std::function<model::Paragraph()> cellEnd;

private:
    struct CellDef
    {
        long long right = 0;
        bool mergeFirst = false;
        bool merged = false;
        bool vMergeFirst = false;
        bool vMerged = false;
        QByteArray kept;
    };

    struct RowDef
    {
        std::vector<CellDef> cells;
        Qt::Alignment alignment = Qt::AlignLeft;
        QByteArray kept;
        bool inCell = false; // a cell's controls have begun
    };

    struct OpenRow
    {
        std::vector<model::Container> cells;
        RowDef def;
    };

    struct OpenTable
    {
        std::vector<OpenRow> rows;
        std::vector<model::Container> cells; // of the row being read
        model::Container cell;               // of the cell being read
        RowDef def;
        CellDef pendingCell;
    };

    void ensureAtLeast(int level);
    void closeTable();
    OpenTable* definedTable();
    static std::unique_ptr<model::Table> buildTable(OpenTable& open);
    static void flattenInto(OpenTable& open, model::Container& out);

    model::Container& body;
    std::vector<OpenTable> tables;
    int rowDefLevel = 1;
    bool rowDefinitionOpen = false;
};

namespace tableWords {
void inTable(Parser& p, const Word& w);
void nesting(Parser& p, const Word& w);
void rowDefaults(Parser& p, const Word& w);
void cellRight(Parser& p, const Word& w);
void cellProperty(Parser& p, const Word& w); // arg: a TableAssembly::CellProperty
void rowAlignment(Parser& p, const Word& w); // arg: a Qt::Alignment
void cell(Parser& p, const Word& w);         // arg: 1 for \nestcell
void row(Parser& p, const Word& w);          // arg: 1 for \nestrow
} // namespace tableWords

} // namespace rtf
