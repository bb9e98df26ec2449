#pragma once

#include "RtfKeywords.h"
#include "RtfModel.h"
#include "RtfReaderState.h"

#include <unordered_map>
#include <vector>

namespace rtf {

class DocumentTables;
class Fields;
class KeptCapture;
class Parser;
struct Word;

struct CharStateHash
{
    size_t operator()(const CharState& c) const;
};

struct BlockStateHash
{
    size_t operator()(const BlockState& b) const;
};

// The document's character and paragraph formats, one for each state met: a state seen again
// gets the index of the format made for it the first time.
class FormatCache
{
public:
    int charFormat(const CharState& chars, const DocumentTables& tables, const Fields& fields,
                   const KeptCapture& kept, model::Document& doc);
    int blockFormat(const BlockState& block, const KeptCapture& kept, model::Document& doc);

private:
    std::unordered_map<CharState, int, CharStateHash> charFormatIds;
    std::unordered_map<BlockState, int, BlockStateHash> blockFormatIds;
};

// The formatting words a paragraph gives before its \sN, with the depth of the group each was
// given in: the style's properties are applied, then these again, so that the paragraph's own
// win wherever they stand in its prologue.
class Prologue
{
public:
    // Keeps the word if it sets a character's or a paragraph's own property.
    void note(WordHandler handler, const Word& word, std::size_t depth);
    void clear() { words.clear(); }
    void forgetCharacterWords(); // \plain
    void closeGroup(std::size_t depth);
    void replay(Parser& p) const;

private:
    struct Entry
    {
        WordHandler handler;
        Word word;
        std::size_t depth;
    };
    std::vector<Entry> words;
};

// Character and paragraph formatting words.
namespace formatWords {
enum class Flag { Bold, Italic, Underline, Strike, Caps, SmallCaps, Hidden };
void plain(Parser& p, const Word& w);
void flag(Parser& p, const Word& w); // arg: a Flag, set as the toggle says
void underlineNone(Parser& p, const Word& w);
void fontSize(Parser& p, const Word& w);
void vertical(Parser& p, const Word& w); // arg: 1 super, -1 sub, 0 neither
void foreground(Parser& p, const Word& w);
void background(Parser& p, const Word& w);
void raise(Parser& p, const Word& w); // arg: 1 \up, -1 \dn

enum class Length { Left, Right, First, Before, After, LineSpacing };
void pard(Parser& p, const Word& w);
void align(Parser& p, const Word& w);  // arg: an Align
void length(Parser& p, const Word& w); // arg: a Length
void lineMultiple(Parser& p, const Word& w);
void pageBreakBefore(Parser& p, const Word& w);
void tabKind(Parser& p, const Word& w);     // arg: a QTextOption::TabType
void tabLeader(Parser& p, const Word& w);   // arg: the leader's code (TabStops.h)
void tabPosition(Parser& p, const Word& w); // \tx
} // namespace formatWords

} // namespace rtf
