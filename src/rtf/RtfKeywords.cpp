/*
 * Turns the name of an RTF control word into the function that carries it out, and a destination
 * into the functions that take its text and its end. The keyword map is built once, on the first
 * lookup, from explicit rows, from lists of names that share a handler, and from the kept words. A
 * row joins a handler with a fixed argument and a set of destinations, so one handler can serve
 * many words. The destination array is a separate constant indexed by Dest. No word handler is run
 * here: a row only tells the caller what to call, with which argument and where.
 */
#include "RtfKeywords.h"

#include "RtfDocumentTables.h"
#include "RtfFields.h"
#include "RtfFormats.h"
#include "RtfLists.h"
#include "RtfParser.h"
#include "RtfPictures.h"
#include "RtfTableAssembly.h"

#include <array>
#include <string_view>
#include <unordered_map>

namespace rtf {
namespace {

using Map = std::unordered_map<std::string_view, KeywordInfo>;

// Rows of the table: a handler with its argument, acting in the given destinations.
KeywordInfo word(WordHandler handler, int arg = 0, Scope scope = formatting)
{
    // Without a scope the row gets `formatting`, so the word is ignored in places such as the font
    // table or a picture.
    return {handler, arg, scope};
}

// The scope comes first and has no default, so a row for a word with a special place has to name
// that place.
KeywordInfo in(Scope scope, WordHandler handler, int arg = 0)
{
    return {handler, arg, scope};
}

// A word that opens or changes a destination.
KeywordInfo destination(WordHandler handler)
{
    // A skipped group is left out of the scope, so a destination word nested in one cannot switch
    // reading on again.
    return {handler, 0, anyDestination};
}

// The kind travels as the row's plain integer argument, so a single opening handler can serve
// every kind of kept destination and cast it back.
KeywordInfo destination(WordHandler handler, KeptDestination kind)
{
    return {handler, int(kind), anyDestination};
}

// Takes enum and character arguments. Scoped enums do not convert to int by themselves, hence the
// cast below. A plain int argument still picks the overload above, because a non-template wins
// when both match exactly; '.' is a char, so it comes here and is stored as 46.
template <typename E> KeywordInfo word(WordHandler handler, E arg, Scope scope = formatting)
{
    return {handler, int(arg), scope};
}

// The same conversion for rows that name their scope, as for the picture kinds and the legacy list
// styles.
template <typename E> KeywordInfo in(Scope scope, WordHandler handler, E arg)
{
    return {handler, int(arg), scope};
}

// The keys are views, not copies, so the characters of every name must outlive the map. String
// literals do; the names from keptWordNames() have to as well. The explicit rows go in first and
// emplace() never replaces an entry, so a name repeated in a later loop keeps its earlier row.
Map makeMap()
{
    namespace d = documentWords;
    namespace f = formatWords;
    namespace l = listWords;
    namespace t = tableWords;
    namespace pw = pictureWords;
    namespace g = groupWords;
    using Flag = f::Flag;
    using Length = f::Length;
    using Kind = Pictures::Kind;
    using Size = Pictures::Size;
    using Cell = TableAssembly::CellProperty;
    // Each of these is a single bit, and rows join them with | when a word has a meaning in two
    // places, as \listid does in a list and in an override. Scope has 16 bits: a Dest value of 16
    // or more would give an empty scope, and its words would never act.
    constexpr Scope fontTable = scopeOf(Dest::FontTable);
    constexpr Scope colorTable = scopeOf(Dest::ColorTable);
    constexpr Scope list = scopeOf(Dest::List);
    constexpr Scope listLevel = scopeOf(Dest::ListLevel);
    constexpr Scope listOverride = scopeOf(Dest::ListOverride);
    constexpr Scope pict = scopeOf(Dest::Pict);
    constexpr Scope pn = scopeOf(Dest::LegacyPn);
    // An empty row, such as the one for \rtf, makes a word known without any effect.
    // \nesttableprops has a null handler for a similar reason: after \* its group is still read in
    // the current destination, so the \trowd and \nestrow inside it reach their handlers. Words
    // that differ in one value share a function: \super, \sub and \nosupersub pass 1, -1 and 0 to
    // f::vertical, and \cell and \nestcell pass 0 and 1 to t::cell.
    Map m = {
        // document
        {"rtf", {}},
        {"ansi", word(d::characterSet, 1252)},
        {"mac", word(d::characterSet, 10000)},
        {"pc", word(d::characterSet, 437)},
        {"pca", word(d::characterSet, 850)},
        {"ansicpg", word(d::ansiCodePage)},
        {"deff", word(d::defaultFont)},
        {"uc", word(g::unicodeSkip)},
        {"u", word(g::unicode)},
        {"upr", destination(g::unicodePair)},
        {"ud", in(evenSkipped, g::restore)},
        // destinations
        {"fonttbl", destination(d::fontTable)},
        {"colortbl", destination(d::colorTable)},
        {"stylesheet", destination(d::styleSheet)},
        {"listtable", destination(l::listTable)},
        {"listoverridetable", destination(l::overrideTable)},
        {"list", destination(l::list)},
        {"listlevel", destination(l::level)},
        {"listoverride", destination(l::listOverride)},
        {"pict", destination(pw::picture)},
        {"shppict", destination(pw::shapePicture)},
        {"nonshppict", destination(pw::fallbackPicture)},
        // \object is kept whole; a \result outside one is shown.
        {"result", in(evenSkipped, g::restore)},
        {"field", destination(fieldWords::field)},
        {"fldinst", destination(fieldWords::instruction)},
        {"fldrslt", destination(fieldWords::result)},
        {"pn", destination(l::legacy)},
        {"nesttableprops", destination(nullptr)},
        // font and colour tables, styles, lists
        {"fcharset", in(fontTable, d::fontCharset)},
        {"cpg", in(fontTable, d::fontCodePage)},
        {"red", in(colorTable, d::colorComponent, 0)},
        {"green", in(colorTable, d::colorComponent, 1)},
        {"blue", in(colorTable, d::colorComponent, 2)},
        {"s", word(d::paragraphStyle)},
        {"cs", word(d::otherStyle, 1)},
        {"ds", word(d::otherStyle)},
        {"ts", word(d::otherStyle)},
        {"listid", in(list | listOverride, l::listId)},
        {"levelnfc", in(listLevel, l::levelNumberFormat)},
        {"levelnfcn", in(listLevel, l::levelNumberFormat)},
        {"levelstartat", {}},
        // character formatting
        {"plain", word(f::plain)},
        {"f", in(formatting | fontTable, d::font)},
        {"fs", word(f::fontSize)},
        {"b", word(f::flag, Flag::Bold)},
        {"i", word(f::flag, Flag::Italic)},
        {"ul", word(f::flag, Flag::Underline)},
        {"ulnone", word(f::underlineNone)},
        {"strike", word(f::flag, Flag::Strike)},
        {"striked", word(f::flag, Flag::Strike)},
        {"super", word(f::vertical, 1)},
        {"sub", word(f::vertical, -1)},
        {"nosupersub", word(f::vertical, 0)},
        {"cf", word(f::foreground)},
        {"cb", word(f::background)},
        {"highlight", word(f::background)},
        {"chcbpat", word(f::background)},
        {"caps", word(f::flag, Flag::Caps)},
        {"scaps", word(f::flag, Flag::SmallCaps)},
        {"v", word(f::flag, Flag::Hidden)},
        {"up", word(f::raise, 1)},
        {"dn", word(f::raise, -1)},
        // paragraph formatting
        {"pard", word(f::pard)},
        {"ql", word(f::align, Align::Left)},
        {"qc", word(f::align, Align::Center)},
        {"qr", word(f::align, Align::Right)},
        {"qj", word(f::align, Align::Justify)},
        {"qd", word(f::align, Align::Justify)},
        {"li", word(f::length, Length::Left)},
        {"lin", word(f::length, Length::Left)},
        {"ri", word(f::length, Length::Right)},
        {"rin", word(f::length, Length::Right)},
        {"fi", word(f::length, Length::First)},
        {"sb", word(f::length, Length::Before)},
        {"sa", word(f::length, Length::After)},
        {"sl", word(f::length, Length::LineSpacing)},
        {"slmult", word(f::lineMultiple)},
        {"pagebb", word(f::pageBreakBefore)},
        {"tqr", word(f::tabKind, QTextOption::RightTab)},
        {"tqc", word(f::tabKind, QTextOption::CenterTab)},
        {"tqdec", word(f::tabKind, QTextOption::DelimiterTab)},
        {"tldot", word(f::tabLeader, '.')},
        {"tlhyph", word(f::tabLeader, '-')},
        {"tlul", word(f::tabLeader, '_')},
        {"tlth", word(f::tabLeader, 't')},
        {"tleq", word(f::tabLeader, '=')},
        {"tlmdot", word(f::tabLeader, 'm')},
        {"tx", word(f::tabPosition)},
        {"intbl", word(t::inTable)},
        {"itap", word(t::nesting)},
        {"ls", in(formatting | listOverride, l::listNumber)},
        {"ilvl", word(l::levelNumber)},
        // legacy lists
        {"pnlvlblt", in(pn, l::legacyStyle, QTextListFormat::ListDisc)},
        {"pnlvlbody", in(pn, l::legacyStyle, QTextListFormat::ListDecimal)},
        {"pnlvlcont", in(pn, l::legacyStyle, QTextListFormat::ListStyleUndefined)},
        {"pnlvl", in(pn, l::legacyStyle, QTextListFormat::ListDecimal)},
        {"pndec", in(pn, l::legacyStyle, QTextListFormat::ListDecimal)},
        {"pnucrm", in(pn, l::legacyStyle, QTextListFormat::ListUpperRoman)},
        {"pnlcrm", in(pn, l::legacyStyle, QTextListFormat::ListLowerRoman)},
        {"pnucltr", in(pn, l::legacyStyle, QTextListFormat::ListUpperAlpha)},
        {"pnlcltr", in(pn, l::legacyStyle, QTextListFormat::ListLowerAlpha)},
        // tables
        {"trowd", word(t::rowDefaults)},
        {"cellx", word(t::cellRight)},
        {"clmgf", word(t::cellProperty, Cell::MergeFirst)},
        {"clmrg", word(t::cellProperty, Cell::Merged)},
        {"clvmgf", word(t::cellProperty, Cell::VMergeFirst)},
        {"clvmrg", word(t::cellProperty, Cell::VMerged)},
        {"trqc", word(t::rowAlignment, Qt::AlignHCenter)},
        {"trqr", word(t::rowAlignment, Qt::AlignRight)},
        {"trql", word(t::rowAlignment, Qt::AlignLeft)},
        {"cell", word(t::cell)},
        {"row", word(t::row)},
        {"nestcell", word(t::cell, 1)},
        {"nestrow", word(t::row, 1)},
        // pictures
        {"pngblip", in(pict, pw::kind, Kind::Png)},
        {"jpegblip", in(pict, pw::kind, Kind::Jpeg)},
        {"emfblip", in(pict, pw::kind, Kind::Other)},
        {"wmetafile", in(pict, pw::kind, Kind::Other)},
        {"macpict", in(pict, pw::kind, Kind::Other)},
        {"dibitmap", in(pict, pw::kind, Kind::Other)},
        {"wbitmap", in(pict, pw::kind, Kind::Other)},
        {"pmmetafile", in(pict, pw::kind, Kind::Other)},
        {"picw", in(pict, pw::size, Size::Width)},
        {"pich", in(pict, pw::size, Size::Height)},
        {"picwgoal", in(pict, pw::size, Size::GoalWidth)},
        {"pichgoal", in(pict, pw::size, Size::GoalHeight)},
        {"picscalex", in(pict, pw::size, Size::ScaleX)},
        {"picscaley", in(pict, pw::size, Size::ScaleY)},
        // breaks and special characters
        {"par", word(g::paragraph)},
        {"sect", word(keptWords::sectionBreak)},
        {"column", word(g::paragraph)},
        {"line", word(g::character, 0x2028)},
        {"tab", word(g::character, '\t')},
        {"page", word(g::page)},
        {"emdash", word(g::character, 0x2014)},
        {"endash", word(g::character, 0x2013)},
        {"emspace", word(g::character, 0x2003)},
        {"enspace", word(g::character, 0x2002)},
        {"qmspace", word(g::character, 0x2005)},
        {"bullet", word(g::character, 0x2022)},
        {"lquote", word(g::character, 0x2018)},
        {"rquote", word(g::character, 0x2019)},
        {"ldblquote", word(g::character, 0x201C)},
        {"rdblquote", word(g::character, 0x201D)},
        {"zwj", word(g::character, 0x200D)},
        {"zwnj", word(g::character, 0x200C)},
        {"ltrmark", word(g::character, 0x200E)},
        {"rtlmark", word(g::character, 0x200F)},
    };
    // Destinations whose content must not run into the body text. Words such as \info and \header
    // are written without \*, so they need a row of their own to be recognised. keptDestination()
    // decides for each name: None makes the group skipped, any other kind goes to keptWords::open
    // as its argument. To keep a further destination, its name must be both in this list and known
    // to keptDestination().
    for (const char* name : {"info",         "header",       "headerl",
                             "headerr",      "headerf",      "footer",
                             "footerl",      "footerr",      "footerf",
                             "footnote",     "annotation",   "atnid",
                             "atnauthor",    "atntime",      "atnref",
                             "atnicn",       "atndate",      "atrfstart",
                             "atrfend",      "pntext",       "listtext",
                             "nonesttables", "bkmkstart",    "bkmkend",
                             "shp",          "shpinst",      "shprslt",
                             "shptxt",       "do",           "object",
                             "txe",          "xe",           "tc",
                             "tcn",          "private",      "revtbl",
                             "rsidtbl",      "generator",    "xmlnstbl",
                             "latentstyles", "themedata",    "colorschememapping",
                             "datastore",    "pgdsctbl",     "listname",
                             "leveltext",    "levelnumbers", "pntxta",
                             "pntxtb",       "objdata",      "objclass",
                             "objname",      "objalias",     "objsect",
                             "objitem",      "objtopic",     "objtime",
                             "datafield",    "formfield",    "template",
                             "docvar",       "userprops",    "filetbl",
                             "fchars",       "lchars",       "ftnsep",
                             "ftnsepc",      "ftncn",        "aftnsep",
                             "aftnsepc",     "aftncn",       "mmathPr",
                             "protusertbl",  "passwordhash", "wgrffmtfilter",
                             "xmlopen",      "xmlclose",     "fontemb",
                             "fontfile",     "falt",         "panose",
                             "keycode",      "picprop",      "blipuid",
                             "background",   "pnseclvl",     "listpicture",
                             "defchp",       "defpap",       "htmltag",
                             "mhtmltag",     "author",       "operator",
                             "title",        "subject",      "comment",
                             "keywords",     "doccomm"})
        m.emplace(name, keptDestination(name, false) == KeptDestination::None
                            ? destination(g::skip)
                            : destination(keptWords::open, keptDestination(name, false)));
    // All kept words share one handler, so the index in this list is the only thing that tells
    // them apart; the handler must read it against the same list in the same order. The scope is
    // the body alone, which leaves these words without effect in style sheet entries and field
    // instructions.
    const auto& kept = keptWordNames();
    for (size_t i = 0; i < kept.size(); ++i)
        m.emplace(kept[i].first, in(scopeOf(Dest::Body), keptWords::keptWord, int(i)));
    for (const char* name :
         {"uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth", "ulthd",
          "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave"})
        m.emplace(name, word(f::flag, Flag::Underline));
    return m;
}

} // namespace

// What each destination does with its text and its end; the others ignore their text.
constinit const std::array<DestinationInfo, size_t(Dest::Count)> destinations = [] {
    // Value initialisation leaves both pointers null for every destination not set below, so
    // callers must test a pointer before calling it. The whole lambda has to stay a constant
    // expression, because constinit demands that the array is ready before any code runs.
    std::array<DestinationInfo, size_t(Dest::Count)> d{};
    // Entries are set by enumerator rather than by position, so reordering Dest cannot attach a
    // function to the wrong destination.
    auto at = [&d](Dest dest) -> DestinationInfo& { return d[size_t(dest)]; };
    // The bytes are queued instead of decoded at once, so a multi-byte character whose bytes come
    // in separate calls can still be decoded as a whole.
    at(Dest::Body).text = [](Parser& p, QByteArrayView bytes) { p.queueText(bytes); };
    at(Dest::FieldInst).text = [](Parser& p, QByteArrayView bytes) { p.queueText(bytes); };
    // The braces fill text first and close second, in the order DestinationInfo declares them.
    at(Dest::FontTable) = {documentWords::fontTableText, documentWords::closeFontTable};
    at(Dest::ColorTable).text = documentWords::colorTableText;
    // Text in a style entry has no function and is dropped; the entry takes effect through its
    // words and when its group closes.
    at(Dest::StyleEntry).close = documentWords::closeStyleEntry;
    at(Dest::Pict) = {pictureWords::hexText, pictureWords::closePicture};
    // Lists and overrides are stored only on closing, when their number is known. A list level
    // needs no close function, since it is added to the list as soon as its group is entered.
    at(Dest::List).close = listWords::closeList;
    at(Dest::ListOverride).close = listWords::closeOverride;
    return d;
}();

// The map is never changed once built, so a returned pointer stays valid and may be kept. Names
// are matched with their case, as \v and \V would be different words.
const KeywordInfo* lookupKeyword(QByteArrayView name)
{
    // A local static is initialised on the first call, and the language makes that happen once
    // even if threads race for it.
    static const Map map = makeMap();
    // The length is passed along because the name is a piece of the input and need not end in a
    // null character.
    const auto it = map.find(std::string_view(name.data(), size_t(name.size())));
    // Null means an unknown word. A known word can still have a null handler, so both have to be
    // checked before a call.
    return it == map.end() ? nullptr : &it->second;
}

} // namespace rtf
