#include "RtfReader.h"

#include "CodePages.h"
#include "RtfHex.h"
#include "RtfKeywords.h"
#include "RtfListNumbers.h"
#include "RtfTokenizer.h"
#include "RtfUnits.h"

#include <QBrush>
#include <QCryptographicHash>
#include <QFont>
#include <QTextLength>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>

namespace rtf {
namespace {

constexpr int kMaxGroupDepth = 5000; // deeper groups share the state of the deepest one
constexpr int kMaxTableDepth = 16;
constexpr qsizetype kMaxGridCells = 2'000'000;
constexpr qsizetype kMaxInput = qsizetype(1) << 30;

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
};

struct CharState
{
    int font = -1;
    int size = 24;
    int foreground = 0;
    int background = 0;
    int link = -1;
    std::int8_t vertical = 0; // 1 superscript, -1 subscript
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool caps = false;
    bool smallCaps = false;
    bool hidden = false;

    bool operator==(const CharState&) const = default;
};

struct CharStateHash
{
    size_t operator()(const CharState& c) const
    {
        size_t h = size_t(c.font) * 1000003u ^ size_t(c.size) * 7919u;
        h ^= (size_t(c.foreground) << 20) ^ (size_t(c.background) << 8) ^ size_t(c.link) * 31u;
        const unsigned flags = (c.bold ? 1u : 0u) | (c.italic ? 2u : 0u) | (c.underline ? 4u : 0u) |
                               (c.strike ? 8u : 0u) | (c.caps ? 16u : 0u) |
                               (c.smallCaps ? 32u : 0u) | unsigned(c.vertical + 1) << 6;
        return h * 131u ^ flags;
    }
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

    bool operator==(const BlockState&) const = default;
};

struct BlockStateHash
{
    size_t operator()(const BlockState& b) const
    {
        size_t h = size_t(b.leftIndent) * 31u + size_t(b.rightIndent);
        h = h * 131u + size_t(b.firstIndent);
        h = h * 131u + size_t(b.spaceBefore) * 7u + size_t(b.spaceAfter);
        h = h * 131u + size_t(b.lineSpacing);
        return h * 8u + size_t(b.align) * 2u + (b.lineMultiple ? 1u : 0u) +
               (b.pageBreakBefore ? 16u : 0u);
    }
};

struct ParaState
{
    BlockState block;
    int itap = 0;
    int list = 0;
    int level = 0;
    QTextListFormat::Style legacyStyle = QTextListFormat::ListStyleUndefined;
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
};

struct FontInfo
{
    QString name;
    int codePage = 0;
};

struct Style
{
    CharState chars;
    BlockState block;
};

struct CellDef
{
    long long right = 0;
    bool mergeFirst = false;
    bool merged = false;
    bool vMergeFirst = false;
    bool vMerged = false;
};

struct RowDef
{
    std::vector<CellDef> cells;
    Qt::Alignment alignment = Qt::AlignLeft;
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

struct Picture
{
    enum class Kind : std::uint8_t { None, Png, Jpeg, Other } kind = Kind::None;
    int width = 0;
    int height = 0;
    int goalWidth = 0;
    int goalHeight = 0;
    int scaleX = 100;
    int scaleY = 100;
    QByteArray hex;
    QByteArray binary;
};

struct ListLevelInfo
{
    int nfc = 0;
};

bool toggleValue(const Token& t)
{
    return !t.hasParam || t.param != 0;
}

// Splits a field instruction into its words; quoted strings are one word, and a doubled
// backslash is one backslash, as in Word's field syntax.
std::vector<QString> fieldWords(const QString& inst)
{
    std::vector<QString> words;
    qsizetype i = 0;
    const qsizetype n = inst.size();
    while (i < n) {
        while (i < n && inst[i].isSpace())
            ++i;
        if (i >= n)
            break;
        QString word;
        const bool quoted = inst[i] == u'"';
        if (quoted)
            ++i;
        while (i < n && (quoted ? inst[i] != u'"' : !inst[i].isSpace())) {
            if (inst[i] == u'\\' && i + 1 < n && inst[i + 1] == u'\\')
                ++i;
            word += inst[i++];
        }
        if (quoted && i < n)
            ++i;
        words.push_back(word);
    }
    return words;
}

QString hyperlinkTarget(const QString& inst)
{
    const std::vector<QString> words = fieldWords(inst);
    if (words.empty() || words[0].compare(u"HYPERLINK", Qt::CaseInsensitive) != 0)
        return {};
    QString address;
    QString bookmark;
    for (size_t i = 1; i < words.size(); ++i) {
        const QString& w = words[i];
        if (w.size() == 2 && w[0] == u'\\') {
            const QChar s = w[1].toLower();
            if (s == u'l' && i + 1 < words.size())
                bookmark = words[++i];
            else if ((s == u'o' || s == u't') && i + 1 < words.size())
                ++i;
        } else if (address.isEmpty()) {
            address = w;
        }
    }
    if (!bookmark.isEmpty())
        address += u'#' + bookmark;
    return address;
}

class Parser
{
public:
    explicit Parser(QByteArrayView input) : tokenizer(input) {}

    model::Document run();

private:
    GroupState& top() { return stack.back(); }
    void pushGroup();
    void popGroup();
    void handleWord(const Token& t);
    void handleSymbol(unsigned char symbol);
    void handleText(QByteArrayView bytes);
    void handleHex(unsigned char byte);
    void handleBinary(QByteArrayView bytes);
    void finishFontName();
    bool handleDestination(Keyword k);

    void queueBytes(QByteArrayView bytes);
    void flush();
    void routeText(QStringView text, Dest dest);
    void appendBody(QStringView text);
    void appendUnit(char16_t unit);
    void appendUnicode(int value);
    void resolveSurrogate();
    int currentFormat();
    void ensureRun();
    void insertImage(const Picture& picture);

    void setFont(int number);
    int codePageFor(const CharState& chars) const;
    int charFormatIndex(const CharState& chars);
    int blockFormatIndex(const BlockState& block);

    int levelFor(int itap) const;
    model::Container& target(int level);
    void ensureLevel(int level);
    void ensureAtLeast(int level);
    void closeTable();
    void finishParagraph(int level);
    void endParagraph();
    void endCell(int level);
    void endRow(int level);
    std::unique_ptr<model::Table> buildTable(OpenTable& open);
    void flattenInto(OpenTable& open, model::Container& out);

    RtfTokenizer tokenizer;
    CodePages codePages;
    std::vector<GroupState> stack;
    int extraDepth = 0;
    bool ignorable = false;
    int ucSkip = 0;
    int documentCodePage = 1252;
    int defaultFont = -1;
    char16_t pendingHigh = 0;

    QByteArray pending;
    int pendingCodePage = 0;
    Dest pendingDest = Dest::Body;

    std::unordered_map<int, FontInfo> fonts;
    int currentFont = -1;
    QByteArray fontName;
    std::vector<QColor> colors;
    int red = -1, green = -1, blue = -1;
    std::unordered_map<int, Style> styles;
    std::vector<QString> fieldInstructions;
    std::vector<QString> links;
    std::unordered_map<int, std::vector<ListLevelInfo>> lists; // by \listid
    std::unordered_map<int, int> overrides;                    // \ls → \listid
    std::vector<ListLevelInfo> listScratch;
    int listIdScratch = 0;
    int overrideListId = 0;
    int overrideNumber = 0;
    Picture picture;
    bool shpPictHadImage = false;
    bool pageBreakPending = false;

    std::unordered_map<CharState, int, CharStateHash> charFormatIds;
    std::unordered_map<BlockState, int, BlockStateHash> blockFormatIds;
    std::unordered_map<QByteArray, int> imageIds;
    bool runDirty = true;
    int runFormat = 0;

    model::Document doc;
    model::Paragraph paragraph;
    std::vector<OpenTable> tables;
    int rowDefLevel = 1;
};

model::Document Parser::run()
{
    colors.push_back(QColor());
    for (;;) {
        const Token t = tokenizer.next();
        if (t.type == Token::Type::End)
            break;
        if (stack.empty()) {
            if (t.type == Token::Type::GroupStart)
                pushGroup();
            continue;
        }
        if (t.type == Token::Type::GroupStart || t.type == Token::Type::GroupEnd) {
            ucSkip = 0;
            flush();
            if (t.type == Token::Type::GroupStart)
                pushGroup();
            else if (stack.size() == 1 && extraDepth == 0)
                break; // the document's own group is closed: what follows is not RTF
            else
                popGroup();
            continue;
        }
        if (ucSkip > 0) {
            if (t.type == Token::Type::Text) {
                const qsizetype skipped = std::min<qsizetype>(ucSkip, t.data.size());
                ucSkip -= int(skipped);
                if (skipped < t.data.size())
                    handleText(t.data.sliced(skipped));
            } else {
                --ucSkip;
            }
            continue;
        }
        switch (t.type) {
        case Token::Type::Word:
            handleWord(t);
            break;
        case Token::Type::Symbol:
            handleSymbol(t.symbol);
            break;
        case Token::Type::Hex:
            handleHex(t.symbol);
            break;
        case Token::Type::Text:
            handleText(t.data);
            break;
        case Token::Type::Tab:
            handleSymbol('\t');
            break;
        case Token::Type::Binary:
            handleBinary(t.data);
            break;
        default:
            break;
        }
    }
    if (stack.empty())
        return std::move(doc);
    flush();
    extraDepth = 0;
    while (stack.size() > 1)
        popGroup();
    resolveSurrogate();
    if (!paragraph.text.isEmpty())
        finishParagraph(levelFor(top().para.itap));
    ensureLevel(0);
    return std::move(doc);
}

void Parser::pushGroup()
{
    if (stack.empty()) {
        stack.emplace_back();
        return;
    }
    if (int(stack.size()) >= kMaxGroupDepth) {
        ++extraDepth;
        return;
    }
    GroupState copy = top();
    copy.styleNumber = -1;
    if (copy.dest == Dest::StyleSheet) {
        copy = GroupState{};
        copy.dest = Dest::StyleEntry;
        copy.codePage = top().codePage;
    }
    stack.push_back(copy);
    runDirty = true;
}

void Parser::popGroup()
{
    if (extraDepth > 0) {
        --extraDepth;
        return;
    }
    GroupState popped = std::move(stack.back());
    stack.pop_back();
    runDirty = true;
    ignorable = false;
    switch (popped.dest) {
    case Dest::StyleEntry:
        if (popped.styleNumber >= 0)
            styles[popped.styleNumber] = Style{popped.chars, popped.para.block};
        break;
    case Dest::List:
        if (!stack.empty() && top().dest == Dest::ListTable)
            lists[listIdScratch] = std::move(listScratch);
        listScratch.clear();
        break;
    case Dest::ListOverride:
        if (!stack.empty() && top().dest == Dest::ListOverrideTable)
            overrides[overrideNumber] = overrideListId;
        break;
    case Dest::Pict:
        if (stack.empty() || top().dest != Dest::Pict) {
            if (!stack.empty() && top().dest == Dest::Body)
                insertImage(picture);
            picture = Picture{};
        }
        break;
    case Dest::FontTable:
        if (!fontName.isEmpty())
            finishFontName();
        if (!stack.empty() && top().dest != Dest::FontTable) {
            for (GroupState& s : stack)
                s.codePage = codePageFor(s.chars);
        }
        break;
    default:
        break;
    }
}

int Parser::codePageFor(const CharState& chars) const
{
    const int number = chars.font >= 0 ? chars.font : defaultFont;
    const auto it = fonts.find(number);
    if (it != fonts.end() && it->second.codePage > 0)
        return it->second.codePage;
    return documentCodePage;
}

void Parser::setFont(int number)
{
    top().chars.font = number;
    top().codePage = codePageFor(top().chars);
    runDirty = true;
}

bool Parser::handleDestination(Keyword k)
{
    GroupState& s = top();
    const bool inBody = s.dest == Dest::Body;
    switch (k) {
    case Keyword::FontTable:
        s.dest = Dest::FontTable;
        return true;
    case Keyword::ColorTable:
        s.dest = Dest::ColorTable;
        colors.clear();
        red = green = blue = -1;
        return true;
    case Keyword::StyleSheet:
        s.dest = Dest::StyleSheet;
        return true;
    case Keyword::ListTable:
        s.dest = Dest::ListTable;
        return true;
    case Keyword::ListOverrideTable:
        s.dest = Dest::ListOverrideTable;
        return true;
    case Keyword::List:
        if (s.dest == Dest::ListTable) {
            s.dest = Dest::List;
            listScratch.clear();
            listIdScratch = 0;
        }
        return true;
    case Keyword::ListLevel:
        if (s.dest == Dest::List) {
            s.dest = Dest::ListLevel;
            listScratch.push_back({});
        }
        return true;
    case Keyword::ListOverride:
        if (s.dest == Dest::ListOverrideTable) {
            s.dest = Dest::ListOverride;
            overrideListId = overrideNumber = 0;
        }
        return true;
    case Keyword::Pict:
        s.dest = inBody ? Dest::Pict : Dest::Skip;
        picture = Picture{};
        return true;
    case Keyword::ShpPict:
        shpPictHadImage = false;
        return true;
    case Keyword::NonShpPict:
        if (shpPictHadImage)
            s.dest = Dest::Skip;
        return true;
    case Keyword::Object:
        // Its data and class are skipped destinations of their own; \result is shown.
        return true;
    case Keyword::Upr:
        s.restore = s.dest;
        s.canRestore = true;
        s.dest = Dest::Skip;
        return true;
    case Keyword::Result:
    case Keyword::Ud:
        if (s.canRestore) {
            s.dest = s.restore;
            s.canRestore = false;
        }
        return true;
    case Keyword::Field:
        if (inBody) {
            fieldInstructions.emplace_back();
            s.field = int(fieldInstructions.size()) - 1;
        }
        return true;
    case Keyword::FieldInst:
        s.dest = inBody && s.field >= 0 ? Dest::FieldInst : Dest::Skip;
        return true;
    case Keyword::FieldResult:
        if (inBody && s.field >= 0) {
            const QString target = hyperlinkTarget(fieldInstructions[size_t(s.field)]);
            if (!target.isEmpty()) {
                links.push_back(target);
                s.chars.link = int(links.size()) - 1;
                runDirty = true;
            }
        }
        return true;
    case Keyword::Pn:
        s.dest = inBody ? Dest::LegacyPn : Dest::Skip;
        return true;
    case Keyword::NestTableProps:
        return true;
    case Keyword::SkipDestination:
        s.dest = Dest::Skip;
        return true;
    default:
        return false;
    }
}

void Parser::handleWord(const Token& t)
{
    const KeywordInfo info = lookupKeyword(t.name);
    const Keyword k = info.keyword;
    const bool wasIgnorable = ignorable;
    ignorable = false;
    flush();
    GroupState& s = top();
    if (s.dest == Dest::Skip) {
        if ((k == Keyword::Ud || k == Keyword::Result) && s.canRestore)
            handleDestination(k);
        return;
    }
    if (k == Keyword::Unknown) {
        if (wasIgnorable)
            s.dest = Dest::Skip;
        return;
    }
    if (handleDestination(k))
        return;
    const int p = t.param;
    CharState& c = s.chars;
    BlockState& b = s.para.block;
    switch (s.dest) {
    case Dest::FontTable:
        if (k == Keyword::Font) {
            currentFont = p;
            fontName.clear();
            fonts[p];
        } else if (k == Keyword::FontCharset && currentFont >= 0) {
            fonts[currentFont].codePage = codePageForCharset(p);
        } else if (k == Keyword::CodePage && currentFont >= 0 && p > 0) {
            fonts[currentFont].codePage = p;
        }
        return;
    case Dest::ColorTable:
        if (k == Keyword::Red)
            red = std::clamp(p, 0, 255);
        else if (k == Keyword::Green)
            green = std::clamp(p, 0, 255);
        else if (k == Keyword::Blue)
            blue = std::clamp(p, 0, 255);
        return;
    case Dest::ListLevel:
        if (k == Keyword::LevelNfc && !listScratch.empty())
            listScratch.back().nfc = p;
        return;
    case Dest::List:
        if (k == Keyword::ListId)
            listIdScratch = p;
        return;
    case Dest::ListOverride:
        if (k == Keyword::ListId)
            overrideListId = p;
        else if (k == Keyword::ListOverrideNumber)
            overrideNumber = p;
        return;
    case Dest::Pict:
        switch (k) {
        case Keyword::PngBlip:
            picture.kind = Picture::Kind::Png;
            break;
        case Keyword::JpegBlip:
            picture.kind = Picture::Kind::Jpeg;
            break;
        case Keyword::OtherBlip:
            picture.kind = Picture::Kind::Other;
            break;
        case Keyword::PicWidth:
            picture.width = p;
            break;
        case Keyword::PicHeight:
            picture.height = p;
            break;
        case Keyword::PicWidthGoal:
            picture.goalWidth = p;
            break;
        case Keyword::PicHeightGoal:
            picture.goalHeight = p;
            break;
        case Keyword::PicScaleX:
            picture.scaleX = p;
            break;
        case Keyword::PicScaleY:
            picture.scaleY = p;
            break;
        default:
            break;
        }
        return;
    case Dest::LegacyPn: {
        ParaState& para = stack.size() >= 2 ? stack[stack.size() - 2].para : s.para;
        switch (k) {
        case Keyword::PnLevelBullet:
            para.legacyStyle = QTextListFormat::ListDisc;
            break;
        case Keyword::PnLevelCont:
            para.legacyStyle = QTextListFormat::ListStyleUndefined;
            break;
        case Keyword::PnLevelBody:
        case Keyword::PnLevel:
        case Keyword::PnDecimal:
            para.legacyStyle = QTextListFormat::ListDecimal;
            break;
        case Keyword::PnUpperRoman:
            para.legacyStyle = QTextListFormat::ListUpperRoman;
            break;
        case Keyword::PnLowerRoman:
            para.legacyStyle = QTextListFormat::ListLowerRoman;
            break;
        case Keyword::PnUpperLetter:
            para.legacyStyle = QTextListFormat::ListUpperAlpha;
            break;
        case Keyword::PnLowerLetter:
            para.legacyStyle = QTextListFormat::ListLowerAlpha;
            break;
        default:
            break;
        }
        return;
    }
    default:
        break;
    }

    const bool body = s.dest == Dest::Body;
    switch (k) {
    case Keyword::Ansi:
    case Keyword::Mac:
    case Keyword::Pc:
    case Keyword::Pca:
    case Keyword::AnsiCpg:
        if (k == Keyword::AnsiCpg)
            documentCodePage = p > 0 ? p : documentCodePage;
        else
            documentCodePage = k == Keyword::Ansi  ? 1252
                               : k == Keyword::Mac ? 10000
                               : k == Keyword::Pc  ? 437
                                                   : 850;
        s.codePage = codePageFor(c);
        break;
    case Keyword::Deff:
        defaultFont = p;
        s.codePage = codePageFor(c);
        break;
    case Keyword::Uc:
        s.uc = std::max(0, p);
        break;
    case Keyword::U:
        appendUnicode(p);
        ucSkip = s.uc;
        break;
    case Keyword::ParaStyle:
        if (s.dest == Dest::StyleEntry) {
            s.styleNumber = p;
        } else if (const auto it = styles.find(p); it != styles.end()) {
            const bool pageBreak = b.pageBreakBefore;
            b = it->second.block;
            b.pageBreakBefore = b.pageBreakBefore || pageBreak;
            const int link = c.link;
            c = it->second.chars;
            c.link = link;
            s.codePage = codePageFor(c);
            runDirty = true;
        }
        break;
    case Keyword::CharStyle:
    case Keyword::OtherStyle:
        if (s.dest == Dest::StyleEntry)
            s.styleNumber = -1;
        break;
    case Keyword::Plain: {
        const int link = c.link;
        c = CharState{};
        c.link = link;
        s.codePage = codePageFor(c);
        runDirty = true;
        break;
    }
    case Keyword::Font:
        setFont(p);
        break;
    case Keyword::FontSize:
        c.size = p > 0 ? std::min(p, 3276) : 24;
        runDirty = true;
        break;
    case Keyword::Bold:
        c.bold = toggleValue(t);
        runDirty = true;
        break;
    case Keyword::Italic:
        c.italic = toggleValue(t);
        runDirty = true;
        break;
    case Keyword::Underline:
        c.underline = toggleValue(t);
        runDirty = true;
        break;
    case Keyword::UnderlineNone:
        c.underline = false;
        runDirty = true;
        break;
    case Keyword::Strike:
        c.strike = toggleValue(t);
        runDirty = true;
        break;
    case Keyword::Super:
        c.vertical = 1;
        runDirty = true;
        break;
    case Keyword::Sub:
        c.vertical = -1;
        runDirty = true;
        break;
    case Keyword::NoSuperSub:
        c.vertical = 0;
        runDirty = true;
        break;
    case Keyword::Foreground:
        c.foreground = std::max(0, p);
        runDirty = true;
        break;
    case Keyword::Background:
        c.background = std::max(0, p);
        runDirty = true;
        break;
    case Keyword::Caps:
        c.caps = toggleValue(t);
        runDirty = true;
        break;
    case Keyword::SmallCaps:
        c.smallCaps = toggleValue(t);
        runDirty = true;
        break;
    case Keyword::Hidden:
        c.hidden = toggleValue(t);
        runDirty = true;
        break;
    case Keyword::Pard:
        s.para = ParaState{};
        break;
    case Keyword::AlignLeft:
        b.align = Align::Left;
        break;
    case Keyword::AlignCenter:
        b.align = Align::Center;
        break;
    case Keyword::AlignRight:
        b.align = Align::Right;
        break;
    case Keyword::AlignJustify:
        b.align = Align::Justify;
        break;
    case Keyword::LeftIndent:
        b.leftIndent = p;
        break;
    case Keyword::RightIndent:
        b.rightIndent = p;
        break;
    case Keyword::FirstIndent:
        b.firstIndent = p;
        break;
    case Keyword::SpaceBefore:
        b.spaceBefore = p;
        break;
    case Keyword::SpaceAfter:
        b.spaceAfter = p;
        break;
    case Keyword::LineSpacing:
        b.lineSpacing = p;
        break;
    case Keyword::LineMultiple:
        b.lineMultiple = toggleValue(t);
        break;
    case Keyword::PageBreakBefore:
        b.pageBreakBefore = toggleValue(t);
        break;
    case Keyword::InTable:
        s.para.itap = std::max(s.para.itap, 1);
        break;
    case Keyword::Itap:
        s.para.itap = std::clamp(p, 0, kMaxTableDepth);
        break;
    case Keyword::ListOverrideNumber:
        s.para.list = p;
        break;
    case Keyword::ListLevelNumber:
        s.para.level = std::clamp(p, 0, 8);
        break;
    case Keyword::RowDefaults: {
        const int level = std::max(1, levelFor(s.para.itap));
        ensureAtLeast(level);
        rowDefLevel = level;
        tables[size_t(level - 1)].def = RowDef{};
        tables[size_t(level - 1)].pendingCell = CellDef{};
        break;
    }
    case Keyword::CellRight:
    case Keyword::CellMergeFirst:
    case Keyword::CellMerged:
    case Keyword::CellVMergeFirst:
    case Keyword::CellVMerged:
    case Keyword::RowCenter:
    case Keyword::RowRight:
    case Keyword::RowLeft: {
        if (rowDefLevel > int(tables.size()))
            break;
        OpenTable& table = tables[size_t(rowDefLevel - 1)];
        CellDef& cell = table.pendingCell;
        if (k == Keyword::CellRight) {
            cell.right = p;
            table.def.cells.push_back(cell);
            cell = CellDef{};
        } else if (k == Keyword::CellMergeFirst) {
            cell.mergeFirst = true;
        } else if (k == Keyword::CellMerged) {
            cell.merged = true;
        } else if (k == Keyword::CellVMergeFirst) {
            cell.vMergeFirst = true;
        } else if (k == Keyword::CellVMerged) {
            cell.vMerged = true;
        } else {
            table.def.alignment = k == Keyword::RowCenter  ? Qt::AlignHCenter
                                  : k == Keyword::RowRight ? Qt::AlignRight
                                                           : Qt::AlignLeft;
        }
        break;
    }
    case Keyword::Cell:
        if (body)
            endCell(levelFor(1));
        break;
    case Keyword::NestCell:
        if (body)
            endCell(levelFor(std::max(2, s.para.itap)));
        break;
    case Keyword::Row:
        if (body)
            endRow(levelFor(1));
        break;
    case Keyword::NestRow:
        if (body)
            endRow(levelFor(std::max(2, s.para.itap)));
        break;
    case Keyword::Par:
    case Keyword::Sect:
        if (body)
            endParagraph();
        break;
    case Keyword::Page:
        if (body) {
            if (!paragraph.text.isEmpty())
                endParagraph();
            pageBreakPending = true;
        }
        break;
    case Keyword::Line:
        appendUnicode(0x2028);
        break;
    case Keyword::Tab:
        appendUnicode('\t');
        break;
    case Keyword::Character:
        appendUnicode(info.character);
        break;
    default:
        break;
    }
}

void Parser::handleSymbol(unsigned char symbol)
{
    switch (symbol) {
    case '\\':
    case '{':
    case '}': {
        const char byte = char(symbol);
        handleText(QByteArrayView(&byte, 1));
        return;
    }
    default:
        break;
    }
    flush();
    ignorable = false;
    if (top().dest == Dest::Skip)
        return;
    switch (symbol) {
    case '*':
        ignorable = true;
        break;
    case '~':
        appendUnicode(0x00A0);
        break;
    case '-':
        appendUnicode(0x00AD);
        break;
    case '_':
        appendUnicode(0x2011);
        break;
    case '\t':
        appendUnicode('\t');
        break;
    case '\n':
        if (top().dest == Dest::Body)
            endParagraph();
        break;
    default:
        break;
    }
}

void Parser::handleText(QByteArrayView bytes)
{
    ignorable = false;
    GroupState& s = top();
    switch (s.dest) {
    case Dest::Body:
        if (s.chars.hidden)
            return;
        [[fallthrough]];
    case Dest::FieldInst:
        if (!pending.isEmpty() && (pendingCodePage != s.codePage || pendingDest != s.dest))
            flush();
        pendingCodePage = s.codePage;
        pendingDest = s.dest;
        pending.append(bytes);
        return;
    case Dest::FontTable:
        for (char ch : bytes) {
            if (ch != ';') {
                fontName.append(ch);
                continue;
            }
            finishFontName();
        }
        return;
    case Dest::ColorTable:
        for (char ch : bytes) {
            if (ch != ';')
                continue;
            if (red < 0 && green < 0 && blue < 0)
                colors.push_back(QColor());
            else
                colors.push_back(QColor(std::max(red, 0), std::max(green, 0), std::max(blue, 0)));
            red = green = blue = -1;
        }
        return;
    case Dest::Pict:
        picture.hex.append(bytes);
        return;
    default:
        return;
    }
}

void Parser::finishFontName()
{
    if (currentFont >= 0) {
        FontInfo& font = fonts[currentFont];
        const int cp = font.codePage > 0 ? font.codePage : documentCodePage;
        font.name = codePages.decode(cp, fontName).trimmed();
    }
    fontName.clear();
}

void Parser::handleHex(unsigned char byte)
{
    const char c = char(byte);
    handleText(QByteArrayView(&c, 1));
}

void Parser::handleBinary(QByteArrayView bytes)
{
    flush();
    ignorable = false;
    if (top().dest == Dest::Pict)
        picture.binary.append(bytes);
}

void Parser::flush()
{
    if (pending.isEmpty())
        return;
    bool ascii = true;
    for (char c : pending) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    const QString text =
        ascii ? QString::fromLatin1(pending) : codePages.decode(pendingCodePage, pending);
    pending.clear();
    routeText(text, pendingDest);
}

void Parser::routeText(QStringView text, Dest dest)
{
    if (dest == Dest::FieldInst) {
        const int field = top().field;
        if (field >= 0)
            fieldInstructions[size_t(field)] += text;
        return;
    }
    // Decoded text may still hold control characters from \'hh escapes: \'0d and \'0a each
    // end a paragraph, a tab stays, the rest are dropped.
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u >= 0x20 || u == '\t')
            continue;
        appendBody(text.sliced(start, i - start));
        if (u == '\r' || u == '\n') {
            if (top().dest == Dest::Body)
                endParagraph();
        }
        start = i + 1;
    }
    appendBody(text.sliced(start));
}

void Parser::resolveSurrogate()
{
    if (pendingHigh == 0)
        return;
    pendingHigh = 0;
    const char16_t replacement = 0xFFFD;
    appendBody(QStringView(&replacement, 1));
}

int Parser::currentFormat()
{
    if (runDirty) {
        runFormat = charFormatIndex(top().chars);
        runDirty = false;
    }
    return runFormat;
}

void Parser::ensureRun()
{
    const int format = currentFormat();
    if (paragraph.runs.empty() || paragraph.runs.back().format != format ||
        paragraph.runs.back().image >= 0)
        paragraph.runs.push_back({0, format, -1});
}

void Parser::appendBody(QStringView text)
{
    if (text.isEmpty())
        return;
    if (pendingHigh != 0)
        resolveSurrogate();
    if (top().chars.hidden)
        return;
    ensureRun();
    paragraph.text.append(text);
    paragraph.runs.back().length += int(text.size());
}

void Parser::appendUnit(char16_t unit)
{
    if (QChar::isHighSurrogate(unit)) {
        resolveSurrogate();
        pendingHigh = unit;
        return;
    }
    if (QChar::isLowSurrogate(unit)) {
        if (pendingHigh == 0) {
            const char16_t replacement = 0xFFFD;
            appendBody(QStringView(&replacement, 1));
            return;
        }
        const char16_t pair[2] = {pendingHigh, unit};
        pendingHigh = 0;
        appendBody(QStringView(pair, 2));
        return;
    }
    appendBody(QStringView(&unit, 1));
}

void Parser::appendUnicode(int value)
{
    const GroupState& s = top();
    if (value < 0 && value >= -32768)
        value += 65536;
    const char16_t unit = value >= 0 && value <= 0xFFFF ? char16_t(value) : char16_t(0xFFFD);
    if (s.dest == Dest::FieldInst) {
        if (s.field >= 0)
            fieldInstructions[size_t(s.field)] += QChar(unit);
        return;
    }
    if (s.dest != Dest::Body)
        return;
    appendUnit(unit);
}

void Parser::insertImage(const Picture& pict)
{
    if (pict.kind != Picture::Kind::Png && pict.kind != Picture::Kind::Jpeg)
        return;
    const QByteArray data = pict.binary.isEmpty() ? fromHexLenient(pict.hex) : pict.binary;
    int index = -1;
    if (const auto it = imageIds.find(data); it != imageIds.end()) {
        index = it->second;
    } else {
        QImage image;
        if (!image.loadFromData(data, pict.kind == Picture::Kind::Png ? "PNG" : "JPG") &&
            !image.loadFromData(data))
            return;
        model::Image img;
        img.image = image;
        img.name =
            QStringLiteral("rtfimage:") +
            QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
        index = int(doc.images.size());
        doc.images.push_back(img);
        imageIds.emplace(data, index);
    }
    const QImage& image = doc.images[size_t(index)].image;
    const double sx = pict.scaleX > 0 ? std::min(pict.scaleX, 10000) / 100.0 : 1.0;
    const double sy = pict.scaleY > 0 ? std::min(pict.scaleY, 10000) / 100.0 : 1.0;
    double w = pict.goalWidth > 0 ? pixelsFromTwips(pict.goalWidth) : image.width();
    double h = pict.goalHeight > 0 ? pixelsFromTwips(pict.goalHeight) : image.height();
    w *= sx;
    h *= sy;
    resolveSurrogate();
    model::Image placed = doc.images[size_t(index)];
    placed.width = w;
    placed.height = h;
    paragraph.runs.push_back({1, currentFormat(), int(doc.images.size())});
    doc.images.push_back(placed);
    paragraph.text.append(QChar::ObjectReplacementCharacter);
    shpPictHadImage = true;
}

int Parser::charFormatIndex(const CharState& c)
{
    const auto it = charFormatIds.find(c);
    if (it != charFormatIds.end())
        return it->second;
    QTextCharFormat f;
    if (c.bold)
        f.setFontWeight(QFont::Bold);
    if (c.italic)
        f.setFontItalic(true);
    if (c.underline)
        f.setFontUnderline(true);
    if (c.strike)
        f.setFontStrikeOut(true);
    if (c.vertical != 0)
        f.setVerticalAlignment(c.vertical > 0 ? QTextCharFormat::AlignSuperScript
                                              : QTextCharFormat::AlignSubScript);
    f.setFontPointSize(c.size / 2.0);
    const auto font = fonts.find(c.font >= 0 ? c.font : defaultFont);
    if (font != fonts.end() && !font->second.name.isEmpty()) {
        f.setFontFamilies(QStringList{font->second.name});
        // Qt's format table hashes a family list as nothing; the single-family property makes
        // formats of different fonts hash apart, or 100,000 fonts would compare all formats.
        f.setProperty(QTextFormat::OldFontFamily, font->second.name);
    }
    if (c.foreground > 0 && size_t(c.foreground) < colors.size() &&
        colors[size_t(c.foreground)].isValid())
        f.setForeground(QBrush(colors[size_t(c.foreground)]));
    if (c.background > 0 && size_t(c.background) < colors.size() &&
        colors[size_t(c.background)].isValid())
        f.setBackground(QBrush(colors[size_t(c.background)]));
    if (c.caps)
        f.setFontCapitalization(QFont::AllUppercase);
    else if (c.smallCaps)
        f.setFontCapitalization(QFont::SmallCaps);
    if (c.link >= 0) {
        f.setAnchor(true);
        f.setAnchorHref(links[size_t(c.link)]);
    }
    const int index = int(doc.charFormats.size());
    doc.charFormats.push_back(f);
    charFormatIds.emplace(c, index);
    return index;
}

int Parser::blockFormatIndex(const BlockState& b)
{
    const auto it = blockFormatIds.find(b);
    if (it != blockFormatIds.end())
        return it->second;
    QTextBlockFormat f;
    switch (b.align) {
    case Align::Left:
        f.setAlignment(Qt::AlignLeft);
        break;
    case Align::Center:
        f.setAlignment(Qt::AlignHCenter);
        break;
    case Align::Right:
        f.setAlignment(Qt::AlignRight);
        break;
    case Align::Justify:
        f.setAlignment(Qt::AlignJustify);
        break;
    }
    if (b.leftIndent != 0)
        f.setLeftMargin(pixelsFromTwips(b.leftIndent));
    if (b.rightIndent != 0)
        f.setRightMargin(pixelsFromTwips(b.rightIndent));
    if (b.firstIndent != 0)
        f.setTextIndent(pixelsFromTwips(b.firstIndent));
    if (b.spaceBefore != 0)
        f.setTopMargin(pixelsFromTwips(b.spaceBefore));
    if (b.spaceAfter != 0)
        f.setBottomMargin(pixelsFromTwips(b.spaceAfter));
    if (b.lineSpacing != 0 && b.lineSpacing != INT_MIN) {
        if (b.lineMultiple && b.lineSpacing > 0)
            f.setLineHeight(b.lineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (b.lineSpacing > 0)
            f.setLineHeight(pixelsFromTwips(b.lineSpacing), QTextBlockFormat::MinimumHeight);
        else
            f.setLineHeight(pixelsFromTwips(-double(b.lineSpacing)), QTextBlockFormat::FixedHeight);
    }
    if (b.pageBreakBefore)
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    const int index = int(doc.blockFormats.size());
    doc.blockFormats.push_back(f);
    blockFormatIds.emplace(b, index);
    return index;
}

int Parser::levelFor(int itap) const
{
    return std::min(itap, kMaxTableDepth);
}

model::Container& Parser::target(int level)
{
    return level == 0 ? doc.body : tables[size_t(level - 1)].cell;
}

void Parser::ensureAtLeast(int level)
{
    while (int(tables.size()) < level)
        tables.emplace_back();
}

void Parser::ensureLevel(int level)
{
    ensureAtLeast(level);
    while (int(tables.size()) > level)
        closeTable();
}

void Parser::finishParagraph(int level)
{
    resolveSurrogate();
    ensureLevel(level);
    const GroupState& s = top();
    BlockState block = s.para.block;
    if (pageBreakPending) {
        block.pageBreakBefore = true;
        pageBreakPending = false;
    }
    paragraph.blockFormat = blockFormatIndex(block);
    paragraph.charFormat = currentFormat();
    if (s.para.list > 0) {
        paragraph.hasListItem = true;
        paragraph.listItem.list = s.para.list;
        paragraph.listItem.level = s.para.level;
        const auto ov = overrides.find(s.para.list);
        const auto list = ov == overrides.end() ? lists.end() : lists.find(ov->second);
        if (list != lists.end() && size_t(s.para.level) < list->second.size())
            paragraph.listItem.style =
                listStyleForNumberFormat(list->second[size_t(s.para.level)].nfc);
        else if (s.para.legacyStyle != QTextListFormat::ListStyleUndefined)
            paragraph.listItem.style = s.para.legacyStyle;
    } else if (s.para.legacyStyle != QTextListFormat::ListStyleUndefined) {
        paragraph.hasListItem = true;
        paragraph.listItem.list = -100 + int(s.para.legacyStyle);
        paragraph.listItem.style = s.para.legacyStyle;
    }
    target(level).emplace_back(std::move(paragraph));
    paragraph = model::Paragraph{};
}

void Parser::endParagraph()
{
    flush();
    finishParagraph(levelFor(top().para.itap));
}

void Parser::endCell(int level)
{
    level = std::max(level, 1);
    finishParagraph(level);
    OpenTable& table = tables[size_t(level - 1)];
    table.cells.push_back(std::move(table.cell));
    table.cell = model::Container{};
}

void Parser::endRow(int level)
{
    level = std::max(level, 1);
    resolveSurrogate();
    ensureLevel(level);
    OpenTable& table = tables[size_t(level - 1)];
    if (!paragraph.text.isEmpty())
        endCell(level);
    if (table.cells.empty())
        return;
    table.rows.push_back(OpenRow{std::move(table.cells), table.def});
    table.cells.clear();
}

void Parser::closeTable()
{
    OpenTable open = std::move(tables.back());
    tables.pop_back();
    if (!open.cell.empty())
        open.cells.push_back(std::move(open.cell));
    if (!open.cells.empty())
        open.rows.push_back(OpenRow{std::move(open.cells), open.def});
    model::Container& out = target(int(tables.size()));
    if (open.rows.empty())
        return;
    if (auto table = buildTable(open))
        out.emplace_back(std::move(table));
    else
        flattenInto(open, out);
}

// Lays the rows on one grid: the union of all cell right edges makes the columns, so rows
// with different cell layouts keep their cells where they were, spanning as needed.
std::unique_ptr<model::Table> Parser::buildTable(OpenTable& open)
{
    std::vector<long long> edges;
    for (OpenRow& row : open.rows) {
        std::vector<CellDef>& defs = row.def.cells;
        const size_t given = defs.size();
        defs.resize(std::max(given, row.cells.size()));
        long long previous = LLONG_MIN;
        for (size_t i = 0; i < defs.size(); ++i) {
            long long& right = defs[i].right;
            const long long base = previous == LLONG_MIN ? 0 : previous;
            if (i >= given)
                right = base + 1440; // cells the row definition left out: an inch each
            if (previous != LLONG_MIN && right <= previous)
                right = previous + 1;
            previous = right;
        }
        defs.resize(row.cells.size());
        for (const CellDef& def : defs)
            edges.push_back(def.right);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    const qsizetype columns = qsizetype(edges.size());
    if (columns == 0 || columns * qsizetype(open.rows.size()) > kMaxGridCells)
        return nullptr;

    auto table = std::make_unique<model::Table>();
    table->rows = int(open.rows.size());
    table->columns = int(columns);
    table->alignment = open.rows.front().def.alignment;
    long long left = 0;
    for (long long edge : edges) {
        table->columnWidths.push_back(int(std::clamp(edge - left, 0LL, 1LL << 20)));
        left = edge;
    }
    // For each column, the cell that last started there and may continue down it.
    std::vector<int> owner(size_t(columns), -1);
    for (int r = 0; r < table->rows; ++r) {
        OpenRow& row = open.rows[size_t(r)];
        int column = 0;
        int lastCell = -1;
        for (size_t i = 0; i < row.cells.size(); ++i) {
            const CellDef& def = row.def.cells[i];
            const int end =
                int(std::lower_bound(edges.begin(), edges.end(), def.right) - edges.begin());
            const int span = std::max(1, end - column + 1);
            if (def.merged && lastCell >= 0) {
                table->cells[size_t(lastCell)].columnSpan += span;
                column += span;
                continue;
            }
            const int up = owner[size_t(column)];
            if (def.vMerged && up >= 0) {
                // The cell continues the one above when, with the cells merged into it from
                // the right, it covers the same columns.
                int fullSpan = span;
                size_t next = i + 1;
                for (; next < row.cells.size() && row.def.cells[next].merged; ++next) {
                    const int nextEnd = int(
                        std::lower_bound(edges.begin(), edges.end(), row.def.cells[next].right) -
                        edges.begin());
                    fullSpan = std::max(fullSpan, nextEnd - column + 1);
                }
                model::Cell& above = table->cells[size_t(up)];
                if (above.row + above.rowSpan == r && above.columnSpan == fullSpan) {
                    ++above.rowSpan;
                    column += fullSpan;
                    lastCell = -1;
                    i = next - 1;
                    continue;
                }
            }
            model::Cell cell;
            cell.row = r;
            cell.column = column;
            cell.columnSpan = span;
            cell.content = std::move(row.cells[i]);
            lastCell = int(table->cells.size());
            for (int c = column; c < column + span && c < columns; ++c)
                owner[size_t(c)] = lastCell;
            table->cells.push_back(std::move(cell));
            column += span;
        }
    }
    // A horizontal merge may have widened a cell after it became a column's owner.
    for (model::Cell& cell : table->cells)
        cell.columnSpan = std::min(cell.columnSpan, table->columns - cell.column);
    return table;
}

void Parser::flattenInto(OpenTable& open, model::Container& out)
{
    for (OpenRow& row : open.rows) {
        for (model::Container& cell : row.cells) {
            for (model::Item& item : cell)
                out.push_back(std::move(item));
        }
    }
}

} // namespace

RtfReader::Outcome RtfReader::read(QByteArrayView rtf)
{
    Outcome outcome;
    if (rtf.size() > kMaxInput) {
        outcome.error = ReadError::TooLarge;
        return outcome;
    }
    Parser parser(rtf);
    outcome.document = parser.run();
    return outcome;
}

} // namespace rtf
