/*
 * Folds the tables a paste refers to by number into those on the target's root frame, then
 * rewrites the paste's references to fit. The merges note in one shared Renumbering which numbers
 * moved, and that object then drives the pass over the paste's formats and body. Order matters:
 * fonts and colours go first because style entries name both. Run it once per paste, before
 * insertion: the pasted tables keep their old numbers, so a second run would map references that
 * had already moved.
 */
#include "KeptMerge.h"

#include "KeptParts.h"
#include "KeptRtf.h"

#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>

namespace rtf {
namespace {

using keptrtf::Renumbering;

// head opens the table's group, and the brace that closes it is added here. The separator follows
// every entry, the last too, since a colour table ends each colour with a semicolon.
QByteArray wrapped(const char* head, const std::vector<QByteArray>& entries, const char* separator)
{
    QByteArray table(head);
    for (const QByteArray& entry : entries)
        table.append(entry).append(separator);
    return table.append('}');
}

// Fonts and styles: an entry of the paste whose name the document has takes the document's
// number; any other is added under a new number.
template <typename Entry, typename Map>
QByteArray mergeNamed(const std::vector<Entry>& own, const std::vector<Entry>& theirs,
                      const char* head, Map Renumbering::*map, Renumbering& r)
{
    std::vector<QByteArray> entries;
    // New numbers start one above the document's highest rather than at the count, as numbers may
    // have gaps: fonts 0, 1 and 4 make the next one 5.
    int next = 0;
    for (const Entry& entry : own) {
        entries.push_back(entry.rtf);
        next = std::max(next, entry.number + 1);
    }
    std::vector<QByteArray> added;
    for (const Entry& entry : theirs) {
        const auto same = std::find_if(own.begin(), own.end(), [&](const Entry& e) {
            return e.name.compare(entry.name, Qt::CaseInsensitive) == 0;
        });
        const int number = same != own.end() ? same->number : next++;
        // An entry that keeps its number is not recorded, so r stays empty when nothing moves and
        // the caller can skip the rewriting.
        if (number != entry.number)
            (r.*map)[entry.number] = number;
        if (same == own.end())
            added.push_back(entry.rtf);
    }
    // Renumbered once every number is known: a style may be based on one that follows it.
    for (const QByteArray& entry : added)
        entries.push_back(keptrtf::renumber(entry, r));
    return wrapped(head, entries, "");
}

// A colour's number is its position, so entries are matched by their bytes and new ones go to the
// end. With own entries (empty, red) and pasted ones (empty, blue, red), blue moves from 1 to 2
// and red from 2 to 1.
QByteArray mergeColours(const QByteArray& target, const QByteArray& pasted, Renumbering& r)
{
    std::vector<QByteArray> entries;
    for (const keptrtf::ColourEntry& colour : keptrtf::colourEntries(target))
        entries.push_back(colour.rtf);
    // Slot 0 must exist: the search below starts at begin() + 1, and the first new colour has to
    // land at 1.
    if (entries.empty())
        entries.emplace_back();
    const std::vector<keptrtf::ColourEntry> theirs = keptrtf::colourEntries(pasted);
    // Slot 0 is left out on both sides: \cf0 in the paste stays 0 and takes the document's entry
    // there.
    for (size_t i = 1; i < theirs.size(); ++i) {
        const auto same = std::find(entries.begin() + 1, entries.end(), theirs[i].rtf);
        // Taken before push_back, which can invalidate the iterator. For a new colour it is the
        // slot the push is about to fill.
        const int index = int(same - entries.begin());
        if (same == entries.end())
            entries.push_back(theirs[i].rtf);
        if (index != int(i))
            r.colours[int(i)] = index;
    }
    return wrapped("{\\colortbl", entries, ";");
}

// Copies out each group directly inside the table's outer one. The offsets count from content, not
// from table. An empty table gives no groups.
std::vector<QByteArray> groupsOf(const QByteArray& table)
{
    std::vector<QByteArray> groups;
    const QByteArrayView content = keptrtf::firstGroupContent(table);
    for (const keptrtf::Group& g : keptrtf::topGroups(content))
        groups.push_back(content.sliced(g.begin, g.end - g.begin).toByteArray());
    return groups;
}

// Lists are never shared: the pasted ones follow the document's own, numbered above them.
void mergeLists(QByteArray& listTable, QByteArray& overrideTable, const QByteArray& pastedLists,
                const QByteArray& pastedOverrides, Renumbering& r)
{
    // Both bases are read before anything is appended. An empty override table gives 0, so the
    // first pasted override becomes 1.
    const long long idBase = keptrtf::highestListId(listTable);
    const int base = keptrtf::highestOverride(overrideTable);
    std::vector<QByteArray> lists = groupsOf(listTable);
    std::vector<QByteArray> overrides = groupsOf(overrideTable);
    int added = 0;
    // Kept apart from r: the new ids only tie overrides to their lists here, while r goes on to
    // the paragraphs, which name override numbers.
    Renumbering ids;
    for (const QByteArray& list : groupsOf(pastedLists)) {
        keptrtf::forEachTopWord(keptrtf::firstGroupContent(list),
                                [&](QByteArrayView name, bool, int param) {
                                    if (name == "listid")
                                        ids.listIds[param] = int(idBase) + ++added;
                                });
        lists.push_back(keptrtf::renumber(list, ids));
    }
    for (const QByteArray& entry : groupsOf(pastedOverrides)) {
        keptrtf::forEachTopWord(keptrtf::firstGroupContent(entry),
                                [&](QByteArrayView name, bool, int param) {
                                    // The right side is evaluated first, so size() does not count
                                    // the entry being made: above a highest of 3, the first
                                    // override gets 4 and the second 5.
                                    if (name == "ls")
                                        r.lists[param] = base + int(r.lists.size()) + 1;
                                });
        // An override names itself by \ls and its list by \listid, so it needs both maps in one
        // pass to keep pointing at its renumbered list.
        Renumbering both = ids;
        both.lists = r.lists;
        overrides.push_back(keptrtf::renumber(entry, both));
    }
    listTable = wrapped("{\\*\\listtable", lists, "\n");
    overrideTable = wrapped("{\\*\\listoverridetable", overrides, "\n");
}

// A format without the property is left alone, so it does not gain an empty one. Markers go
// through setMarkerRtf because their hash is computed from the piece and must change with it.
void renumberProperty(QTextFormat& format, int property, const Renumbering& r)
{
    if (!format.hasProperty(property))
        return;
    const QByteArray renumbered = keptrtf::renumber(format.property(property).toByteArray(), r);
    if (property == kept::MarkerRtfProperty)
        kept::setMarkerRtf(format, renumbered);
    else
        format.setProperty(property, renumbered);
}

// Recurses into cells and frames, which hold containers of their own. A paragraph gets only its
// list number changed here; its kept controls sit in the block formats, which the caller rewrites.
void renumberContainer(model::Container& items, const Renumbering& r)
{
    for (model::Item& item : items) {
        if (auto* p = std::get_if<model::Paragraph>(&item)) {
            if (p->hasListItem && r.lists.count(p->listItem.list))
                p->listItem.list = r.lists.at(p->listItem.list);
        } else if (auto* table = std::get_if<std::unique_ptr<model::Table>>(&item)) {
            for (QByteArray& row : (*table)->rowRtf)
                row = keptrtf::renumber(row, r);
            for (model::Cell& cell : (*table)->cells) {
                cell.rtf = keptrtf::renumber(cell.rtf, r);
                renumberContainer(cell.content, r);
            }
        } else {
            // std::get throws if the item is anything but a frame, so a new kind of item needs a
            // branch of its own above.
            model::Frame& frame = *std::get<std::unique_ptr<model::Frame>>(item);
            frame.rtfStart = keptrtf::renumber(frame.rtfStart, r);
            frame.rtfEnd = keptrtf::renumber(frame.rtfEnd, r);
            renumberContainer(frame.content, r);
        }
    }
}

} // namespace

void mergeKeptTables(model::Document& pasted, QTextDocument& target)
{
    using namespace kept;
    // A copy: changes reach the document only through setFrameFormat below.
    QTextFrameFormat root = target.rootFrame()->frameFormat();
    const QTextFormat& theirs = pasted.kept;
    const int codePage = root.hasProperty(CodePageProperty) ? root.intProperty(CodePageProperty)
                         : theirs.hasProperty(CodePageProperty)
                             ? theirs.intProperty(CodePageProperty)
                             : 1252;
    Renumbering r;
    // Where the document lacks a table it takes the paste's whole and how is not run, so that
    // table adds nothing to r.
    const auto merge = [&](int property, auto&& how) {
        if (!theirs.hasProperty(property))
            return;
        if (!root.hasProperty(property))
            root.setProperty(property, theirs.property(property));
        else
            root.setProperty(property, how(root.property(property).toByteArray(),
                                           theirs.property(property).toByteArray()));
    };
    merge(FontTableProperty, [&](const QByteArray& own, const QByteArray& other) {
        return mergeNamed(keptrtf::fontEntries(own, codePage),
                          keptrtf::fontEntries(other, codePage), "{\\fonttbl", &Renumbering::fonts,
                          r);
    });
    merge(ColorTableProperty, [&](const QByteArray& own, const QByteArray& other) {
        return mergeColours(own, other, r);
    });
    // mergeNamed passes added styles through r, which by now also holds the font and colour
    // numbers that changed.
    merge(StyleSheetProperty, [&](const QByteArray& own, const QByteArray& other) {
        return mergeNamed(keptrtf::styleEntries(own, codePage),
                          keptrtf::styleEntries(other, codePage), "{\\stylesheet",
                          &Renumbering::styles, r);
    });
    // The two list tables travel as a pair, decided by the override table, because overrides point
    // into the list table by id.
    if (theirs.hasProperty(ListOverrideTableProperty)) {
        if (!root.hasProperty(ListOverrideTableProperty)) {
            root.setProperty(ListTableProperty, theirs.property(ListTableProperty));
            root.setProperty(ListOverrideTableProperty, theirs.property(ListOverrideTableProperty));
        } else {
            QByteArray lists = root.property(ListTableProperty).toByteArray();
            QByteArray overrides = root.property(ListOverrideTableProperty).toByteArray();
            mergeLists(lists, overrides, theirs.property(ListTableProperty).toByteArray(),
                       theirs.property(ListOverrideTableProperty).toByteArray(), r);
            root.setProperty(ListTableProperty, lists);
            root.setProperty(ListOverrideTableProperty, overrides);
        }
    }
    for (const int p : {CodePageProperty, DefaultFontProperty}) {
        if (!root.hasProperty(p) && theirs.hasProperty(p))
            root.setProperty(p, theirs.property(p));
    }
    // Comes before the early return because tables can grow while no number moves: if the document
    // has fonts 0 and 1 and the paste adds a new one as 2, it keeps 2 and r stays empty.
    target.rootFrame()->setFrameFormat(root);
    if (r.empty())
        return;
    for (QTextCharFormat& format : pasted.charFormats) {
        for (const int p : {MarkerRtfProperty, FieldRtfProperty, CharacterRtfProperty,
                            FieldInstructionRtfProperty})
            renumberProperty(format, p, r);
    }
    for (QTextBlockFormat& format : pasted.blockFormats) {
        for (const int p : {ParagraphRtfProperty, SectionProperty})
            renumberProperty(format, p, r);
    }
    renumberContainer(pasted.body, r);
}

} // namespace rtf
