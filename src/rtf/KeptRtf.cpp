/*
 * Reads and edits pieces of RTF kept as raw bytes, without building a document from them.
 * Everything rests on the tokenizer: some functions pair its tokens with the exact bytes they came
 * from, so that what is not meant to change is copied through as read, while others just follow
 * group depth and collect words, text or table entries. The table readers strip the outer group
 * and return each entry with its own RTF; renumber then rewrites numbers in such entries and in
 * other pieces alike. Returned views point into the caller's bytes, which must outlive them.
 */
#include "KeptRtf.h"

#include "CodePages.h"
#include "RtfEscape.h"
#include "RtfTokenizer.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace rtf::keptrtf {
namespace {

// One token with the bytes it was read from (line ends before it included).
struct Spanned
{
    Token token;
    QByteArrayView bytes;
};

// Notes the position before and after each token, so the spans follow on from one another: joined
// in order they give back the piece byte for byte. It holds only a view, so the piece must outlive
// it.
class Scanner
{
public:
    explicit Scanner(QByteArrayView piece) : input(piece), tokenizer(piece) {}

    Spanned next()
    {
        const qsizetype start = tokenizer.position();
        Spanned s{tokenizer.next(), {}};
        s.bytes = input.sliced(start, tokenizer.position() - start);
        return s;
    }
    qsizetype position() const { return tokenizer.position(); }

private:
    QByteArrayView input;
    RtfTokenizer tokenizer;
};

// Symbols that put a character or a break on the page: \~, \- and \_ are a hard space, an optional
// hyphen and a hard hyphen, and a backslash before a line end acts as \par. Others, such as \*,
// only steer the reader.
bool isSymbolText(unsigned char symbol)
{
    return symbol == '\\' || symbol == '{' || symbol == '}' || symbol == '~' || symbol == '-' ||
           symbol == '_' || symbol == '\n' || symbol == '\t';
}

// Compares whole names, case included, so f does not match fs.
bool inList(QByteArrayView name, std::initializer_list<std::string_view> names)
{
    const std::string_view n(name.data(), size_t(name.size()));
    return std::find(names.begin(), names.end(), n) != names.end();
}

// Words that would end or break the paragraph, or stand for a character, where they stand.
bool isTextWord(QByteArrayView name)
{
    return inList(name, {"par",       "sect",      "line",     "tab",     "page",    "u",
                         "cell",      "row",       "nestcell", "nestrow", "emdash",  "endash",
                         "emspace",   "enspace",   "qmspace",  "bullet",  "lquote",  "rquote",
                         "ldblquote", "rdblquote", "zwj",      "zwnj",    "ltrmark", "rtlmark"});
}

// The character a word stands for in plain text, or 0.
char16_t characterOf(QByteArrayView name)
{
    static const std::array<std::pair<std::string_view, char16_t>, 12> characters = {{
        {"emdash", 0x2014},
        {"endash", 0x2013},
        {"emspace", 0x2003},
        {"enspace", 0x2002},
        {"qmspace", 0x2005},
        {"bullet", 0x2022},
        {"lquote", 0x2018},
        {"rquote", 0x2019},
        {"ldblquote", 0x201C},
        {"rdblquote", 0x201D},
        {"tab", u'\t'},
        {"line", u'\n'},
    }};
    const std::string_view n(name.data(), size_t(name.size()));
    for (const auto& [word, character] : characters) {
        if (word == n)
            return character;
    }
    // 0 can mean "no match" because no word in the table maps to it.
    return 0;
}

// Definitions and references share a map: the \s that numbers a style and the \sbasedon that
// points at it change together, as do \ls in the override table and in a paragraph. Null means the
// number is not such a reference, so \fs24 or \b0 passes unchanged.
const std::unordered_map<int, int>* mapFor(QByteArrayView name, const Renumbering& r)
{
    if (inList(name, {"f", "af"}))
        return &r.fonts;
    if (inList(name,
               {"cf", "cb", "highlight", "chcbpat", "chcfpat", "cbpat", "cfpat", "clcbpat",
                "clcfpat", "clcbpatraw", "clcfpatraw", "trcbpat", "trcfpat", "brdrcf", "ulc"}))
        return &r.colours;
    if (inList(name, {"s", "cs", "ds", "ts", "sbasedon", "snext", "slink"}))
        return &r.styles;
    if (name == "ls")
        return &r.lists;
    if (name == "listid")
        return &r.listIds;
    return nullptr;
}

// Destinations whose content is not text a reader of the piece would see.
bool isHiddenDestination(QByteArrayView name)
{
    return inList(name,
                  {"fonttbl",  "colortbl", "stylesheet", "info",      "pict",        "fldinst",
                   "listtext", "pntext",   "bkmkstart",  "bkmkend",   "atnid",       "atnauthor",
                   "atndate",  "atnref",   "atrfstart",  "atrfend",   "object",      "shpinst",
                   "sp",       "xmlnstbl", "themedata",  "datastore", "latentstyles"});
}

} // namespace

// Makes the piece fit to stand inside other RTF: braces balanced, binary lengths true, no final
// backslash to swallow what follows. For a}b{c the stray brace is dropped and the open group
// closed, giving ab{c}. hasText looks only at depth 0, outside every group.
Checked check(QByteArrayView piece)
{
    Checked result;
    Scanner scanner(piece);
    int depth = 0;
    // Copied as is until something needs mending; from then on token by token.
    bool copying = false;
    QByteArray out;
    // The first call starts the copy with everything before upTo, so it has to come before the
    // current token is written. Later calls only set the flag and ignore upTo.
    const auto mend = [&](qsizetype upTo) {
        if (!copying) {
            out = piece.first(upTo).toByteArray();
            copying = true;
        }
        result.repaired = true;
    };
    for (;;) {
        const qsizetype start = scanner.position();
        const Spanned s = scanner.next();
        const Token& t = s.token;
        if (t.type == Token::Type::End) {
            // A backslash at the very end stands for nothing: drop it.
            if (s.bytes.contains('\\'))
                mend(start);
            break;
        }
        bool keep = true;
        switch (t.type) {
        case Token::Type::GroupStart:
            ++depth;
            break;
        case Token::Type::GroupEnd:
            if (depth == 0) {
                mend(start);
                keep = false;
            } else {
                --depth;
            }
            break;
        case Token::Type::Text:
        case Token::Type::Hex:
        case Token::Type::Tab:
            if (depth == 0)
                result.hasText = true;
            break;
        case Token::Type::Symbol:
            if (depth == 0 && isSymbolText(t.symbol))
                result.hasText = true;
            break;
        case Token::Type::Word:
            if (depth == 0 && isTextWord(t.name))
                result.hasText = true;
            break;
        case Token::Type::Binary:
            // The count must equal the bytes that follow, or a reader would take RTF for data or
            // data for RTF. A count of 10 with only 4 bytes read is rewritten as \bin4 and those 4
            // bytes.
            if (!t.hasParam || t.param < 0 || t.param != t.data.size()) {
                mend(start);
                appendControl(out, "\\bin", t.data.size());
                out.append(' ').append(t.data);
                keep = false;
            }
            break;
        default:
            break;
        }
        if (copying && keep)
            out.append(s.bytes);
    }
    if (depth > 0) {
        mend(piece.size());
        out.append(QByteArray(depth, '}'));
    }
    result.rtf = copying ? std::move(out) : piece.toByteArray();
    return result;
}

namespace {

// Calls f for every group of the piece as it closes (a group the piece never closes ends with
// the piece), with its depth: 1 for a group at the top level.
void forEachGroup(QByteArrayView piece, const std::function<void(const Group&, size_t)>& f)
{
    // The stack's size is the depth of its innermost group. A closing brace with nothing open is
    // passed over.
    Scanner scanner(piece);
    std::vector<Group> open;
    bool wantName = false;
    for (;;) {
        const qsizetype start = scanner.position();
        const Spanned s = scanner.next();
        const Token& t = s.token;
        if (t.type == Token::Type::End)
            break;
        if (t.type == Token::Type::GroupStart) {
            // The token's bytes can begin with line ends, so the brace is searched for to get the
            // true start. The end is provisional and stands if the group never closes.
            open.push_back({start + s.bytes.indexOf('{'), piece.size(), {}});
            wantName = true;
            continue;
        }
        if (t.type == Token::Type::GroupEnd) {
            if (!open.empty()) {
                open.back().end = scanner.position();
                f(open.back(), open.size());
                open.pop_back();
            }
            wantName = false;
            continue;
        }
        // \* may come before the destination's word, so it does not end the wait for a name. Other
        // tokens do: a group that begins with text keeps an empty destination.
        if (wantName && t.type == Token::Type::Symbol && t.symbol == '*')
            continue;
        // open cannot be empty here: wantName is set only on a push and cleared at each closing
        // brace.
        if (wantName && t.type == Token::Type::Word)
            open.back().destination = t.name;
        wantName = false;
    }
    while (!open.empty()) {
        f(open.back(), open.size());
        open.pop_back();
    }
}

} // namespace

// Groups at the same level close in the order they start, so the result is in piece order.
std::vector<Group> topGroups(QByteArrayView piece)
{
    std::vector<Group> groups;
    forEachGroup(piece, [&](const Group& g, size_t depth) {
        if (depth == 1)
            groups.push_back(g);
    });
    return groups;
}

std::optional<Group> findGroup(QByteArrayView piece, QByteArrayView destination)
{
    // Groups close inner first: the first in the piece is the one that starts first.
    std::optional<Group> found;
    // For {\x{\x}} the inner group, at 3, is reported first, and the outer one, at 0, then
    // replaces it.
    forEachGroup(piece, [&](const Group& g, size_t) {
        if (g.destination == destination && (!found || g.begin < found->begin))
            found = g;
    });
    return found;
}

// Gives what is inside the group, without the word that names it: {\f12 Arial;} yields "Arial;"
// and {\*\bkmkstart here} yields "here". The group must come from this same piece, as its offsets
// are used directly. The closing brace is tested for because an unclosed group has none.
QByteArrayView groupContent(QByteArrayView piece, const Group& group)
{
    QByteArrayView inside = piece.sliced(group.begin + 1, group.end - group.begin - 1);
    if (inside.endsWith('}'))
        inside.chop(1);
    if (group.destination.isEmpty())
        return inside;
    // After the destination word and its parameter and delimiter.
    const qsizetype at = inside.indexOf(group.destination);
    if (at < 0)
        return inside;
    qsizetype i = at + group.destination.size();
    if (i < inside.size() && inside[i] == '-')
        ++i;
    while (i < inside.size() && inside[i] >= '0' && inside[i] <= '9')
        ++i;
    // One space at most: it ends the control word, and a second one is already content.
    if (i < inside.size() && inside[i] == ' ')
        ++i;
    return inside.sliced(i);
}

// Reports only words outside any group, so callers strip the outer braces first; with them on, the
// words would sit at depth 1 and be passed over. The clamp at 0 keeps a stray closing brace from
// upsetting the depth of what follows.
void forEachTopWord(QByteArrayView piece, const std::function<void(QByteArrayView, bool, int)>& f)
{
    RtfTokenizer tokenizer(piece);
    int depth = 0;
    for (Token t = tokenizer.next(); t.type != Token::Type::End; t = tokenizer.next()) {
        if (t.type == Token::Type::GroupStart)
            ++depth;
        else if (t.type == Token::Type::GroupEnd)
            depth = std::max(0, depth - 1);
        else if (t.type == Token::Type::Word && depth == 0)
            f(t.name, t.hasParam, t.param);
    }
}

QString plainText(QByteArrayView piece, int codePage)
{
    CodePages codePages;
    QString text;
    QByteArray bytes;
    // Bytes gather across text and hex tokens and are decoded together, since one character of a
    // multi-byte code page can be spread over two \'hh.
    const auto flush = [&] {
        if (!bytes.isEmpty())
            text += codePages.decode(codePage, bytes);
        bytes.clear();
    };
    struct Level
    {
        bool hidden = false;
        int uc = 1;
    };
    // The base level serves text outside groups and is never popped, so back() is valid even after
    // stray closing braces.
    std::vector<Level> levels(1);
    bool first = false; // at the first token of a group
    bool starred = false;
    int skip = 0;
    RtfTokenizer tokenizer(piece);
    for (Token t = tokenizer.next(); t.type != Token::Type::End; t = tokenizer.next()) {
        const bool atStart = first;
        first = false;
        if (t.type == Token::Type::GroupStart) {
            levels.push_back(levels.back());
            first = true;
            starred = false;
            skip = 0;
            continue;
        }
        if (t.type == Token::Type::GroupEnd) {
            if (levels.size() > 1)
                levels.pop_back();
            skip = 0;
            continue;
        }
        Level& level = levels.back();
        // The word after \* still counts as the group's first. Whatever it is, it hides the group,
        // since \* marks a destination that readers may skip.
        if (t.type == Token::Type::Symbol && t.symbol == '*' && atStart) {
            starred = true;
            first = true;
            continue;
        }
        if (t.type == Token::Type::Word && (atStart || starred)) {
            if (starred || isHiddenDestination(t.name))
                level.hidden = true;
            starred = false;
        }
        if (level.hidden)
            continue;
        if (skip > 0 && t.type != Token::Type::Word) {
            if (t.type == Token::Type::Text && t.data.size() > skip) {
                bytes.append(t.data.sliced(skip));
                skip = 0;
            } else {
                skip -= t.type == Token::Type::Text ? int(t.data.size()) : 1;
            }
            continue;
        }
        switch (t.type) {
        case Token::Type::Text:
            bytes.append(t.data);
            break;
        case Token::Type::Hex:
            bytes.append(char(t.symbol));
            break;
        case Token::Type::Tab:
            flush();
            text += u'\t';
            break;
        case Token::Type::Symbol:
            flush();
            if (t.symbol == '\\' || t.symbol == '{' || t.symbol == '}')
                text += QChar(t.symbol);
            else if (t.symbol == '~')
                text += QChar(0x00A0);
            else if (t.symbol == '\n')
                text += u'\n';
            break;
        case Token::Type::Word: {
            flush();
            if (t.name == "uc") {
                level.uc = std::max(0, t.param);
            } else if (t.name == "u") {
                text += QChar(char16_t(t.param < 0 ? t.param + 65536 : t.param));
                skip = level.uc;
            } else if (t.name == "par" || t.name == "sect") {
                text += u'\n';
            } else if (const char16_t c = characterOf(t.name)) {
                text += QChar(c);
            }
            break;
        }
        default:
            break;
        }
    }
    flush();
    // Breaks and spaces at both ends go, so a final \par leaves no empty line.
    return text.trimmed();
}

// Kept tables are a single group, which this unwraps. Without any group the view is empty, and the
// table readers then find no entries.
QByteArrayView firstGroupContent(QByteArrayView piece)
{
    const std::vector<Group> groups = topGroups(piece);
    return groups.empty() ? QByteArrayView() : groupContent(piece, groups.front());
}

// Accepts both forms of a font table: a group for each font, or bare fonts one after another. A
// font's own words and name sit at depth 1 in the first form and 0 in the second. Deeper text,
// such as the alternative name in {\*\falt ...}, stays in the entry's RTF but out of its name.
std::vector<FontEntry> fontEntries(QByteArrayView fontTable, int codePage)
{
    std::vector<FontEntry> entries;
    const QByteArrayView table = firstGroupContent(fontTable);
    CodePages codePages;
    Scanner scanner(table);
    int depth = 0;
    // -1 while no entry is open, which makes finish do nothing.
    qsizetype entryStart = -1;
    bool grouped = false;
    FontEntry entry;
    QByteArray name;
    int entryCodePage = 0;
    const auto finish = [&](qsizetype end) {
        if (entryStart < 0)
            return;
        QByteArray raw = table.sliced(entryStart, end - entryStart).toByteArray().trimmed();
        // Bare fonts gain braces so that entries share one form and a merged table needs no
        // separators: \f2\froman Times; becomes {\f2\froman Times;}.
        if (!grouped)
            raw = '{' + raw + '}';
        entry.rtf = std::move(raw);
        // The font's own code page, from \fcharset or \cpg, goes before the one passed in; 0 or
        // less means it gave none.
        entry.name = codePages.decode(entryCodePage > 0 ? entryCodePage : codePage, name).trimmed();
        entries.push_back(std::move(entry));
        entry = FontEntry{};
        name.clear();
        entryCodePage = 0;
        entryStart = -1;
    };
    for (;;) {
        const qsizetype start = scanner.position();
        const Spanned s = scanner.next();
        const Token& t = s.token;
        if (t.type == Token::Type::End)
            break;
        const qsizetype at = start + (s.bytes.size() - s.bytes.trimmed().size());
        switch (t.type) {
        case Token::Type::GroupStart:
            if (depth == 0) {
                finish(start);
                entryStart = at;
                grouped = true;
            }
            ++depth;
            break;
        case Token::Type::GroupEnd:
            if (depth > 0 && --depth == 0 && grouped)
                finish(scanner.position());
            break;
        case Token::Type::Word:
            if (t.name == "f" && depth <= 1) {
                if (depth == 0) {
                    finish(start);
                    entryStart = at;
                    grouped = false;
                }
                entry.number = t.param;
            } else if (t.name == "fcharset" && depth <= 1) {
                entryCodePage = codePageForCharset(t.param);
            } else if (t.name == "cpg" && depth <= 1 && t.param > 0) {
                entryCodePage = t.param;
            }
            break;
        case Token::Type::Text:
        case Token::Type::Hex:
            if (depth <= 1 && entryStart >= 0) {
                const QByteArray bytes = t.type == Token::Type::Hex ? QByteArray(1, char(t.symbol))
                                                                    : t.data.toByteArray();
                const qsizetype semicolon = bytes.indexOf(';');
                name.append(semicolon < 0 ? bytes : bytes.first(semicolon));
                // Only a bare font ends at its semicolon. A grouped one runs on to its closing
                // brace, which belongs to its bytes.
                if (semicolon >= 0 && depth == 0)
                    finish(scanner.position());
            }
            break;
        default:
            break;
        }
    }
    // Finishes an entry that ran into the end of the table, such as a bare last font without its
    // semicolon.
    finish(table.size());
    return entries;
}

// An entry's index is its colour number, so each semicolon makes an entry even with nothing before
// it: ;\red255\green0\blue0; gives an empty entry 0 and red as entry 1. What follows the last
// semicolon makes none.
std::vector<ColourEntry> colourEntries(QByteArrayView colourTable)
{
    std::vector<ColourEntry> entries;
    const QByteArrayView table = firstGroupContent(colourTable);
    // -1 marks a component not given. A single one is enough for a colour, the rest counting as 0:
    // \green128 alone gives 0, 128, 0. With none, the entry's colour is not set.
    std::array<int, 3> rgb{-1, -1, -1};
    QByteArray raw;
    RtfTokenizer tokenizer(table);
    qsizetype last = 0;
    for (Token t = tokenizer.next(); t.type != Token::Type::End; t = tokenizer.next()) {
        const QByteArrayView bytes = table.sliced(last, tokenizer.position() - last);
        last = tokenizer.position();
        if (t.type == Token::Type::Word) {
            if (t.name == "red")
                rgb[0] = std::clamp(t.param, 0, 255);
            else if (t.name == "green")
                rgb[1] = std::clamp(t.param, 0, 255);
            else if (t.name == "blue")
                rgb[2] = std::clamp(t.param, 0, 255);
            // Spaces and line ends around the words are dropped, so the same colour written with
            // other spacing still matches when a merge compares the bytes.
            raw.append(bytes.trimmed());
            continue;
        }
        if (t.type != Token::Type::Text)
            continue;
        // One text token can hold several semicolons, as in ";;", and each ends an entry.
        for (char c : t.data) {
            if (c != ';')
                continue;
            ColourEntry entry;
            entry.rtf = std::move(raw);
            if (rgb[0] >= 0 || rgb[1] >= 0 || rgb[2] >= 0)
                entry.colour =
                    QColor(std::max(rgb[0], 0), std::max(rgb[1], 0), std::max(rgb[2], 0));
            entries.push_back(std::move(entry));
            raw.clear();
            rgb = {-1, -1, -1};
        }
    }
    return entries;
}

// Takes each group directly inside the sheet as one style. raw keeps its braces, so depth 1 is the
// style's own level, and nested groups add nothing to number or name. {\s1\b heading 1;} gives
// number 1 and the name "heading 1".
std::vector<StyleEntry> styleEntries(QByteArrayView styleSheet, int codePage)
{
    std::vector<StyleEntry> entries;
    const QByteArrayView sheet = firstGroupContent(styleSheet);
    CodePages codePages;
    for (const Group& group : topGroups(sheet)) {
        StyleEntry entry;
        const QByteArrayView raw = sheet.sliced(group.begin, group.end - group.begin);
        entry.rtf = raw.toByteArray();
        QByteArray name;
        int depth = 0;
        bool numbered = false;
        RtfTokenizer tokenizer(raw);
        for (Token t = tokenizer.next(); t.type != Token::Type::End; t = tokenizer.next()) {
            if (t.type == Token::Type::GroupStart) {
                ++depth;
            } else if (t.type == Token::Type::GroupEnd) {
                --depth;
            } else if (depth == 1 && t.type == Token::Type::Word && !numbered &&
                       inList(t.name, {"s", "cs", "ds", "ts"})) {
                // The first of these words numbers the style; later ones are passed over.
                entry.number = t.param;
                numbered = true;
            } else if (depth == 1 && (t.type == Token::Type::Text || t.type == Token::Type::Hex)) {
                name.append(t.type == Token::Type::Hex ? QByteArray(1, char(t.symbol))
                                                       : t.data.toByteArray());
            }
        }
        // Cut and decoded once all the bytes are in, so that a character split over several \'hh
        // is whole.
        const qsizetype semicolon = name.indexOf(';');
        entry.name =
            codePages.decode(codePage, semicolon < 0 ? name : name.first(semicolon)).trimmed();
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Looks at every depth, as each \ls sits inside its override's group. Without any it returns 0, so
// numbers added above it start at 1.
int highestOverride(QByteArrayView overrideTable)
{
    int highest = 0;
    RtfTokenizer tokenizer(overrideTable);
    for (Token t = tokenizer.next(); t.type != Token::Type::End; t = tokenizer.next()) {
        if (t.type == Token::Type::Word && t.name == "ls")
            highest = std::max(highest, t.param);
    }
    return highest;
}

// Template ids count too, so an id above the result meets neither kind. If all are negative the
// result is 0.
long long highestListId(QByteArrayView listTable)
{
    long long highest = 0;
    RtfTokenizer tokenizer(listTable);
    for (Token t = tokenizer.next(); t.type != Token::Type::End; t = tokenizer.next()) {
        if (t.type == Token::Type::Word && (t.name == "listid" || t.name == "listtemplateid"))
            highest = std::max<long long>(highest, t.param);
    }
    return highest;
}

// Changes only numbers found in the maps and copies the rest as read. Binary data is a single
// token, so bytes in it that look like \cf1 stay as they are. Each number is looked up once, by
// its old value, so a map that swaps 1 and 2 works.
QByteArray renumber(QByteArrayView piece, const Renumbering& renumbering)
{
    if (renumbering.empty())
        return piece.toByteArray();
    QByteArray out;
    out.reserve(piece.size() + 16);
    Scanner scanner(piece);
    for (;;) {
        const Spanned s = scanner.next();
        const Token& t = s.token;
        if (t.type == Token::Type::End) {
            out.append(s.bytes);
            break;
        }
        const std::unordered_map<int, int>* map =
            t.type == Token::Type::Word && t.hasParam ? mapFor(t.name, renumbering) : nullptr;
        // The empty iterator is never compared, because !map is tested first below.
        const auto found =
            map ? map->find(t.param) : std::unordered_map<int, int>::const_iterator{};
        if (!map || found == map->end()) {
            out.append(s.bytes);
            continue;
        }
        // What precedes the backslash is line ends read along with the word; they are kept.
        const qsizetype slash = s.bytes.indexOf('\\');
        out.append(s.bytes.first(slash));
        out.append('\\').append(t.name);
        appendNumber(out, found->second);
        // The delimiter has to survive: with 1 mapped to 2, "\cf1 3 apples" would otherwise become
        // "\cf23 apples". Where there was no space, the next byte cannot be a digit, so the new
        // number ends by itself.
        if (s.bytes.endsWith(' '))
            out.append(' ');
    }
    return out;
}

} // namespace rtf::keptrtf
