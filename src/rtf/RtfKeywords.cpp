#include "RtfKeywords.h"

#include <string_view>
#include <unordered_map>

namespace rtf {
namespace {

using Map = std::unordered_map<std::string_view, KeywordInfo>;

Map makeMap()
{
    using K = Keyword;
    Map m = {
        {"rtf", {K::Rtf}}, {"ansi", {K::Ansi}}, {"mac", {K::Mac}}, {"pc", {K::Pc}},
        {"pca", {K::Pca}}, {"ansicpg", {K::AnsiCpg}}, {"deff", {K::Deff}}, {"uc", {K::Uc}},
        {"u", {K::U}}, {"upr", {K::Upr}}, {"ud", {K::Ud}},
        {"fonttbl", {K::FontTable}}, {"colortbl", {K::ColorTable}},
        {"stylesheet", {K::StyleSheet}}, {"listtable", {K::ListTable}},
        {"listoverridetable", {K::ListOverrideTable}}, {"list", {K::List}},
        {"listlevel", {K::ListLevel}}, {"listoverride", {K::ListOverride}},
        {"pict", {K::Pict}}, {"shppict", {K::ShpPict}}, {"nonshppict", {K::NonShpPict}},
        {"object", {K::Object}}, {"result", {K::Result}}, {"field", {K::Field}},
        {"fldinst", {K::FieldInst}}, {"fldrslt", {K::FieldResult}}, {"pn", {K::Pn}},
        {"nesttableprops", {K::NestTableProps}},
        {"fcharset", {K::FontCharset}}, {"cpg", {K::CodePage}}, {"red", {K::Red}},
        {"green", {K::Green}}, {"blue", {K::Blue}}, {"s", {K::ParaStyle}},
        {"cs", {K::CharStyle}}, {"ds", {K::OtherStyle}}, {"ts", {K::OtherStyle}},
        {"listid", {K::ListId}}, {"levelnfc", {K::LevelNfc}}, {"levelnfcn", {K::LevelNfc}},
        {"levelstartat", {K::LevelStartAt}},
        {"plain", {K::Plain}}, {"f", {K::Font}}, {"fs", {K::FontSize}}, {"b", {K::Bold}},
        {"i", {K::Italic}}, {"ul", {K::Underline}}, {"ulnone", {K::UnderlineNone}},
        {"strike", {K::Strike}}, {"striked", {K::Strike}}, {"super", {K::Super}},
        {"sub", {K::Sub}}, {"nosupersub", {K::NoSuperSub}}, {"cf", {K::Foreground}},
        {"cb", {K::Background}}, {"highlight", {K::Background}},
        {"chcbpat", {K::Background}}, {"caps", {K::Caps}}, {"scaps", {K::SmallCaps}},
        {"v", {K::Hidden}},
        {"pard", {K::Pard}}, {"ql", {K::AlignLeft}}, {"qc", {K::AlignCenter}},
        {"qr", {K::AlignRight}}, {"qj", {K::AlignJustify}}, {"qd", {K::AlignJustify}},
        {"li", {K::LeftIndent}}, {"lin", {K::LeftIndent}}, {"ri", {K::RightIndent}},
        {"rin", {K::RightIndent}}, {"fi", {K::FirstIndent}}, {"sb", {K::SpaceBefore}},
        {"sa", {K::SpaceAfter}}, {"sl", {K::LineSpacing}}, {"slmult", {K::LineMultiple}},
        {"pagebb", {K::PageBreakBefore}}, {"intbl", {K::InTable}}, {"itap", {K::Itap}},
        {"ls", {K::ListOverrideNumber}}, {"ilvl", {K::ListLevelNumber}},
        {"pnlvlblt", {K::PnLevelBullet}}, {"pnlvlbody", {K::PnLevelBody}},
        {"pnlvlcont", {K::PnLevelCont}}, {"pnlvl", {K::PnLevel}}, {"pndec", {K::PnDecimal}},
        {"pnucrm", {K::PnUpperRoman}}, {"pnlcrm", {K::PnLowerRoman}},
        {"pnucltr", {K::PnUpperLetter}}, {"pnlcltr", {K::PnLowerLetter}},
        {"trowd", {K::RowDefaults}}, {"cellx", {K::CellRight}}, {"clmgf", {K::CellMergeFirst}},
        {"clmrg", {K::CellMerged}}, {"clvmgf", {K::CellVMergeFirst}},
        {"clvmrg", {K::CellVMerged}}, {"trqc", {K::RowCenter}}, {"trqr", {K::RowRight}},
        {"trql", {K::RowLeft}}, {"cell", {K::Cell}}, {"row", {K::Row}},
        {"nestcell", {K::NestCell}}, {"nestrow", {K::NestRow}},
        {"pngblip", {K::PngBlip}}, {"jpegblip", {K::JpegBlip}}, {"emfblip", {K::OtherBlip}},
        {"wmetafile", {K::OtherBlip}}, {"macpict", {K::OtherBlip}},
        {"dibitmap", {K::OtherBlip}}, {"wbitmap", {K::OtherBlip}},
        {"pmmetafile", {K::OtherBlip}}, {"picw", {K::PicWidth}}, {"pich", {K::PicHeight}},
        {"picwgoal", {K::PicWidthGoal}}, {"pichgoal", {K::PicHeightGoal}},
        {"picscalex", {K::PicScaleX}}, {"picscaley", {K::PicScaleY}},
        {"par", {K::Par}}, {"sect", {K::Sect}}, {"column", {K::Sect}}, {"line", {K::Line}},
        {"tab", {K::Tab}}, {"page", {K::Page}},
        {"emdash", {K::Character, 0x2014}}, {"endash", {K::Character, 0x2013}},
        {"emspace", {K::Character, 0x2003}}, {"enspace", {K::Character, 0x2002}},
        {"qmspace", {K::Character, 0x2005}}, {"bullet", {K::Character, 0x2022}},
        {"lquote", {K::Character, 0x2018}}, {"rquote", {K::Character, 0x2019}},
        {"ldblquote", {K::Character, 0x201C}}, {"rdblquote", {K::Character, 0x201D}},
        {"zwj", {K::Character, 0x200D}}, {"zwnj", {K::Character, 0x200C}},
        {"ltrmark", {K::Character, 0x200E}}, {"rtlmark", {K::Character, 0x200F}},
    };
    // Destinations whose text is not body text: document data, page furniture, notes, markers
    // the reader rebuilds itself, and drawing objects.
    for (const char* name :
         {"info", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
          "footerf", "footnote", "annotation", "atnid", "atnauthor", "atntime", "atnref",
          "atnicn", "atndate", "atrfstart", "atrfend", "pntext", "listtext", "nonesttables",
          "bkmkstart", "bkmkend", "shp", "shpinst", "shprslt", "shptxt", "do", "txe", "xe",
          "tc", "tcn", "private", "revtbl", "rsidtbl", "generator", "xmlnstbl", "latentstyles",
          "themedata", "colorschememapping", "datastore", "pgdsctbl", "listname", "leveltext",
          "levelnumbers", "pntxta", "pntxtb", "objdata", "objclass", "objname", "objalias", "objsect",
          "objitem", "objtopic", "objtime", "datafield",
          "formfield", "template", "docvar", "userprops", "filetbl", "fchars", "lchars",
          "ftnsep", "ftnsepc", "ftncn", "aftnsep", "aftnsepc", "aftncn", "mmathPr",
          "protusertbl", "passwordhash", "wgrffmtfilter", "xmlopen", "xmlclose", "fontemb",
          "fontfile", "falt", "panose", "keycode", "picprop", "blipuid", "background",
          "pnseclvl", "listpicture", "defchp", "defpap", "htmltag", "mhtmltag", "author",
          "operator", "title", "subject", "comment", "keywords", "doccomm"})
        m.emplace(name, KeywordInfo{K::SkipDestination});
    for (const char* name :
         {"uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth", "ulthd",
          "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave"})
        m.emplace(name, KeywordInfo{K::Underline});
    return m;
}

} // namespace

KeywordInfo lookupKeyword(QByteArrayView name)
{
    static const Map map = makeMap();
    const auto it = map.find(std::string_view(name.data(), size_t(name.size())));
    return it == map.end() ? KeywordInfo{} : it->second;
}

} // namespace rtf
