#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QString>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

// Pieces of RTF that the reader kept and the writer puts back: checking that a piece is sound
// to write inside a document, finding the groups and controls it holds, reading the tables
// that kept pieces refer to, and renumbering those references.
namespace rtf::keptrtf {

struct Checked
{
    QByteArray rtf;        // what may be written: balanced, every \bin as long as its data
    bool repaired = false; // groups had to be closed, stray braces or a cut \bin mended
    bool hasText = false;  // text or breaks outside any group of the piece
};

// Never grows a group past the piece: an unclosed group is closed at the piece's end, a stray
// closing brace is dropped, a \bin that claims more than the piece holds gets its true length.
// A sound piece comes back byte for byte.
Checked check(QByteArrayView piece);

struct Group
{
    qsizetype begin = 0;        // at its opening brace
    qsizetype end = 0;          // after its closing brace
    QByteArrayView destination; // its first control word, after \* if any
};

// The groups at the top level of a piece, in order.
std::vector<Group> topGroups(QByteArrayView piece);

// The first group anywhere in the piece whose destination is the one given.
std::optional<Group> findGroup(QByteArrayView piece, QByteArrayView destination);

// What a group holds after its destination word, without the closing brace.
QByteArrayView groupContent(QByteArrayView piece, const Group& group);
// The content of the piece's first group ({\\fonttbl …}: its entries); empty when it has none.
QByteArrayView firstGroupContent(QByteArrayView piece);

// Calls f for each control word outside the groups of the piece.
void forEachTopWord(QByteArrayView piece,
                    const std::function<void(QByteArrayView name, bool hasParam, int param)>& f);

// The plain text of a piece, groups that are not text (destinations after \*, tables, pictures)
// left out; \par and \line as line breaks. For tooltips and the like.
QString plainText(QByteArrayView piece, int codePage);

struct FontEntry
{
    int number = 0;
    QString name;
    QByteArray rtf; // the whole entry as one group, "{\f1\fswiss\fcharset0 Arial;}"
};

// The entries of a {\fonttbl …} group, grouped or not, in order.
std::vector<FontEntry> fontEntries(QByteArrayView fontTable, int codePage);

struct ColourEntry
{
    QByteArray rtf; // the entry's controls without the semicolon, empty for the automatic one
    QColor colour;  // invalid for the automatic colour
};

// The entries of a {\colortbl …} group, in order: entry i is \cf i.
std::vector<ColourEntry> colourEntries(QByteArrayView colourTable);

struct StyleEntry
{
    int number = 0; // its \sN, \csN, \dsN or \tsN; 0 for an entry that names none
    QString name;
    QByteArray rtf; // the whole entry, "{\s1\ql … heading 1;}"
};

// The entries of a {\stylesheet …} group, in order.
std::vector<StyleEntry> styleEntries(QByteArrayView styleSheet, int codePage);

// The highest \lsN defined by a {\*\listoverridetable …} group, and the highest \listid and
// \listtemplateid of a {\*\listtable …}, so that new entries take numbers above them.
int highestOverride(QByteArrayView overrideTable);
long long highestListId(QByteArrayView listTable);

// How references change when kept pieces move into a document with other tables. A number
// missing from a map stays as it is.
struct Renumbering
{
    std::unordered_map<int, int> fonts;   // \fN \afN \deffN
    std::unordered_map<int, int> colours; // \cfN \cbN \highlightN \chcbpatN \chcfpatN \cbpatN …
    std::unordered_map<int, int> styles;  // \sN \csN \dsN \tsN \sbasedonN \snextN \slinkN
    std::unordered_map<int, int> lists;   // \lsN
    std::unordered_map<int, int> listIds; // \listidN

    bool empty() const
    {
        return fonts.empty() && colours.empty() && styles.empty() && lists.empty() &&
               listIds.empty();
    }
};

QByteArray renumber(QByteArrayView piece, const Renumbering& renumbering);

} // namespace rtf::keptrtf
