#pragma once

#include "RtfModel.h"
#include "RtfReaderState.h"

#include <unordered_map>
#include <vector>

namespace rtf {

class Parser;
struct Word;

// The list table (\listid → the number format of each level), the override table (\lsN → list)
// and what they make of a paragraph's \ls, \ilvl and legacy \pn properties.
class Lists
{
public:
    void beginList();
    void setListId(int id) { listId = id; }
    void beginLevel() { levels.push_back({}); }
    void setLevelNumberFormat(int nfc);
    void endList(bool inListTable);

    void beginOverride() { overrideListId = overrideNumber = 0; }
    void setOverrideListId(int id) { overrideListId = id; }
    void setOverrideNumber(int number) { overrideNumber = number; }
    void endOverride(bool inOverrideTable);

    // Makes the paragraph a list item when its properties say so.
    void describe(const ParaState& para, model::Paragraph& paragraph) const;

private:
    struct Level
    {
        int nfc = 0;
    };
    std::unordered_map<int, std::vector<Level>> lists; // by \listid
    std::unordered_map<int, int> overrides;            // \ls → \listid
    std::vector<Level> levels;                         // of the list being read
    int listId = 0;
    int overrideListId = 0;
    int overrideNumber = 0;
};

namespace listWords {
void listTable(Parser& p, const Word& w);
void list(Parser& p, const Word& w);
void level(Parser& p, const Word& w);
void overrideTable(Parser& p, const Word& w);
void listOverride(Parser& p, const Word& w);
void listId(Parser& p, const Word& w);
void levelNumberFormat(Parser& p, const Word& w);
void listNumber(Parser& p, const Word& w); // \ls: an override's number, or the paragraph's list
void levelNumber(Parser& p, const Word& w);
void legacy(Parser& p, const Word& w);
void legacyStyle(Parser& p, const Word& w); // arg: a QTextListFormat::Style

void closeList(Parser& p, GroupState& closed);
void closeOverride(Parser& p, GroupState& closed);
} // namespace listWords

} // namespace rtf
