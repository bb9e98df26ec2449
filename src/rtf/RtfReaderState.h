#pragma once

#include "TabStops.h"

#include <QTextListFormat>

#include <cstdint>
#include <vector>

// The state the parts of the reader share: what a group has set, and the stack of groups.
// Everything else belongs to one part (RtfDocumentTables, RtfFormats, RtfTableAssembly,
// RtfPictures, RtfFields, RtfLists) and is reached through it.
namespace rtf {

// Where a group's text and control words go.
enum class Dest : std::uint8_t {
    Body,
    Skip,
    FontTable,
    ColorTable,
    StyleSheet,
    StyleEntry,
    FieldInst,
    Pict,
    ListTable,
    List,
    ListLevel,
    ListOverrideTable,
    ListOverride,
    LegacyPn,
    Kept, // a group the document cannot show, cut from the input whole when it closes
    Count
};

struct CharState
{
    int font = -1;
    int size = 24;
    int foreground = 0;
    int background = 0;
    int link = -1;
    int field = -1;           // the field whose result this is (not for HYPERLINK: that is link)
    int extra = 0;            // kept character controls (RtfKeptCapture)
    std::int8_t vertical = 0; // 1 superscript, -1 subscript
    std::int16_t raise = 0;   // \upN in half-points, \dnN negative
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool caps = false;
    bool smallCaps = false;
    bool hidden = false;

    bool operator==(const CharState&) const = default;
};

enum class Align : std::uint8_t { Left, Center, Right, Justify };

struct BlockState
{
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    int lineSpacing = 0;
    bool lineMultiple = false;
    bool pageBreakBefore = false;
    Align align = Align::Left;
    int extra = 0;   // kept paragraph controls (RtfKeptCapture)
    int section = 0; // the kept section this paragraph starts, if any
    std::vector<TabStop> tabs;

    bool operator==(const BlockState&) const = default;
};

struct ParaState
{
    BlockState block;
    int itap = 0;
    int list = 0;
    int level = 0;
    QTextListFormat::Style legacyStyle = QTextListFormat::ListStyleUndefined;
    TabStop pendingTab; // the kind and leader of the \tx to come
};

struct GroupState
{
    CharState chars;
    ParaState para;
    int uc = 1;
    int codePage = 1252;
    int field = -1;
    int styleNumber = -1; // in a style sheet entry: the \sN being defined
    Dest dest = Dest::Body;
    Dest restore = Dest::Body; // what \ud or \result turns a skipped \upr or \object into
    bool canRestore = false;
    // Where the group's opening brace stands in the input, and how much text the paragraph
    // held then: kept groups are cut from there, a note's explicit mark found by it.
    qsizetype start = 0;
    int textAt = 0;
    int serialAt = 0;      // the paragraph it opened in
    int keptKind = 0;      // the KeptDestination (or the kept table) this group opened
    bool keptRoot = false; // the group is a kept part's own, not a group inside one
    bool fieldRoot = false;
    bool hadGroup = false; // a group inside it has closed
};

// The open groups, innermost last. Groups nested deeper than the limit share the state of the
// deepest one, so that memory stays proportional to the input.
class ReaderState
{
public:
    bool empty() const { return groups.empty(); }
    bool atDocumentGroup() const { return groups.size() == 1 && extraDepth == 0; }
    GroupState& top() { return groups.back(); }
    const GroupState& top() const { return groups.back(); }
    // The group around the innermost one, or null.
    GroupState* parent() { return groups.size() >= 2 ? &groups[groups.size() - 2] : nullptr; }
    std::vector<GroupState>& all() { return groups; }

    void push()
    {
        if (groups.empty()) {
            groups.emplace_back();
            return;
        }
        if (int(groups.size()) >= maxGroupDepth) {
            ++extraDepth;
            return;
        }
        GroupState copy = top();
        copy.styleNumber = -1;
        if (copy.dest == Dest::StyleSheet) {
            // Each entry of the style sheet starts from the defaults.
            copy = GroupState{};
            copy.dest = Dest::StyleEntry;
            copy.codePage = top().codePage;
        }
        groups.push_back(copy);
        charsChanged = true;
    }

    // False when the group closed was one beyond the limit.
    bool pop(GroupState& popped)
    {
        if (extraDepth > 0) {
            --extraDepth;
            return false;
        }
        popped = std::move(groups.back());
        groups.pop_back();
        charsChanged = true;
        return true;
    }
    // Closes the groups beyond the limit at once, so that the next pop closes a real one.
    void forgetExtraDepth() { extraDepth = 0; }
    bool hasOpenGroups() const { return groups.size() > 1; }

    // The character state, for a change: the run's format is looked up again.
    CharState& changeChars()
    {
        charsChanged = true;
        return groups.back().chars;
    }
    // True once after the character state may have changed.
    bool takeCharsChanged()
    {
        const bool changed = charsChanged;
        charsChanged = false;
        return changed;
    }

private:
    static constexpr int maxGroupDepth = 5000;

    std::vector<GroupState> groups;
    int extraDepth = 0;
    bool charsChanged = true;
};

} // namespace rtf
