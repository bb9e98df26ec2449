/*
 * Collects list definitions while their groups are read and uses them to turn a paragraph's
 * properties into a list item. Word handlers move the innermost group into a list destination and
 * fill scratch members; the close functions then store the result under its number. describe()
 * only looks things up, so both tables must have been read before the paragraphs that use them.
 */
#include "RtfLists.h"

#include "RtfKeywords.h"
#include "RtfListNumbers.h"
#include "RtfParser.h"

#include <algorithm>

namespace rtf {

void Lists::beginList()
{
    levels.clear();
    listId = 0;
}

void Lists::setLevelNumberFormat(int nfc)
{
    if (!levels.empty())
        levels.back().nfc = nfc;
}

void Lists::endList(bool inListTable)
{
    // Stored only now because \listid may follow the levels. A repeated id replaces the earlier
    // list.
    if (inListTable)
        lists[listId] = std::move(levels);
    levels.clear();
}

void Lists::endOverride(bool inOverrideTable)
{
    if (inOverrideTable)
        overrides[overrideNumber] = overrideListId;
}

void Lists::describe(const ParaState& para, model::Paragraph& paragraph) const
{
    if (para.list > 0) {
        paragraph.hasListItem = true;
        paragraph.listItem.list = para.list;
        paragraph.listItem.level = para.level;
        const auto ov = overrides.find(para.list);
        paragraph.listItem.listed = ov != overrides.end();
        // With \ls2 mapped to list 1234, the level is looked up in lists[1234]. A missing
        // override, list or level falls back to the legacy style, or else to the default disc.
        const auto list = ov == overrides.end() ? lists.end() : lists.find(ov->second);
        if (list != lists.end() && size_t(para.level) < list->second.size())
            paragraph.listItem.style =
                listStyleForNumberFormat(list->second[size_t(para.level)].nfc);
        else if (para.legacyStyle != QTextListFormat::ListStyleUndefined)
            paragraph.listItem.style = para.legacyStyle;
    } else if (para.legacyStyle != QTextListFormat::ListStyleUndefined) {
        // Legacy lists have no number of their own: one list for each style.
        paragraph.hasListItem = true;
        // Qt's styles are negative, decimal being -4, so this gives -104 and cannot meet a real
        // \ls number, which is above 0.
        paragraph.listItem.list = -100 + int(para.legacyStyle);
        paragraph.listItem.style = para.legacyStyle;
    }
}

namespace listWords {
namespace {

// Lists and their levels and overrides are only read where they belong.
bool enter(Parser& p, Dest from, Dest to)
{
    GroupState& s = p.state.top();
    // A misplaced word leaves the destination alone, and the caller then starts nothing.
    if (s.dest != from)
        return false;
    s.dest = to;
    return true;
}

} // namespace

void listTable(Parser& p, const Word&)
{
    p.state.top().dest = Dest::ListTable;
}

void list(Parser& p, const Word&)
{
    if (enter(p, Dest::ListTable, Dest::List))
        p.lists.beginList();
}

void level(Parser& p, const Word&)
{
    if (enter(p, Dest::List, Dest::ListLevel))
        p.lists.beginLevel();
}

void overrideTable(Parser& p, const Word&)
{
    p.state.top().dest = Dest::ListOverrideTable;
}

void listOverride(Parser& p, const Word&)
{
    if (enter(p, Dest::ListOverrideTable, Dest::ListOverride))
        p.lists.beginOverride();
}

void listId(Parser& p, const Word& w)
{
    if (p.state.top().dest == Dest::List)
        p.lists.setListId(w.param);
    else
        p.lists.setOverrideListId(w.param);
}

void levelNumberFormat(Parser& p, const Word& w)
{
    p.lists.setLevelNumberFormat(w.param);
}

void listNumber(Parser& p, const Word& w)
{
    if (p.state.top().dest == Dest::ListOverride)
        p.lists.setOverrideNumber(w.param);
    else
        p.state.top().para.list = w.param;
}

void levelNumber(Parser& p, const Word& w)
{
    // RTF has nine levels; the lower bound also keeps describe() from using a negative index.
    p.state.top().para.level = std::clamp(w.param, 0, 8);
}

void legacy(Parser& p, const Word&)
{
    GroupState& s = p.state.top();
    s.dest = s.dest == Dest::Body ? Dest::LegacyPn : Dest::Skip;
}

void legacyStyle(Parser& p, const Word& w)
{
    // The properties are the paragraph's, outside the \pn group.
    GroupState* outer = p.state.parent();
    ParaState& para = outer ? outer->para : p.state.top().para;
    para.legacyStyle = QTextListFormat::Style(w.arg);
}

void closeList(Parser& p, GroupState&)
{
    // The closed group is already off the stack, so the top is the one around it. A list not
    // directly inside the table is dropped.
    p.lists.endList(!p.state.empty() && p.state.top().dest == Dest::ListTable);
}

void closeOverride(Parser& p, GroupState&)
{
    p.lists.endOverride(!p.state.empty() && p.state.top().dest == Dest::ListOverrideTable);
}

} // namespace listWords

} // namespace rtf
