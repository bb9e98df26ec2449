#pragma once

#include "RtfModel.h"

#include <QTextCursor>

#include <map>
#include <utility>

class QTextList;

namespace rtf {

// Puts a model into a QTextDocument at a cursor: whole runs at a time, each table created at
// its final size and then filled. The caller owns the edit block and the undo state.
class RtfDocumentBuilder
{
public:
    RtfDocumentBuilder(const model::Document& document, QTextCursor cursor);

    // Fills the document; with applyFirstBlockFormat false the paragraph the cursor is in keeps
    // its own format (when inserting into existing text).
    void build(bool applyFirstBlockFormat);
    QTextCursor end() const { return cursor; }

private:
    void addContainer(const model::Container& items, bool applyFirstFormat);
    void addParagraph(const model::Paragraph& p, bool applyFormat);
    void addTable(const model::Table& table);
    void addFrame(const model::Frame& frame);
    void addToList(const model::ListItem& item);

    const model::Document& doc;
    QTextCursor cursor;
    bool blockUsed = false;
    std::map<std::pair<int, int>, QTextList*> lists;
};

} // namespace rtf
