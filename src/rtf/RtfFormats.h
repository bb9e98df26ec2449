#pragma once

#include "RtfModel.h"
#include "RtfReaderState.h"

#include <unordered_map>

namespace rtf {

class DocumentTables;
class Fields;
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
                   model::Document& doc);
    int blockFormat(const BlockState& block, model::Document& doc);

private:
    std::unordered_map<CharState, int, CharStateHash> charFormatIds;
    std::unordered_map<BlockState, int, BlockStateHash> blockFormatIds;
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

enum class Length { Left, Right, First, Before, After, LineSpacing };
void pard(Parser& p, const Word& w);
void align(Parser& p, const Word& w);  // arg: an Align
void length(Parser& p, const Word& w); // arg: a Length
void lineMultiple(Parser& p, const Word& w);
void pageBreakBefore(Parser& p, const Word& w);
} // namespace formatWords

} // namespace rtf
