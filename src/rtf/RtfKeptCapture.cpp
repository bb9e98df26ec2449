/*
 * Holds on to RTF that is not turned into text or formats, so that it can go back where it stood.
 * Words and groups are collected for the document, the section or the paragraph, added to a
 * state's extra RTF, or put into the text as markers that carry their piece. For groups, openKept
 * marks the state at the opening and closed cuts the bytes from the input at the end, mostly
 * through closeKept. Section and paragraph pieces wait in KeptCapture until paragraphEnds hands
 * them to the paragraph's block state.
 */
#include "RtfKeptCapture.h"

#include "KeptRtf.h"
#include "RtfEscape.h"
#include "RtfKeywords.h"
#include "RtfParser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <string_view>
#include <utility>

namespace rtf {
namespace {

// Nothing is copied: the result points at the word's bytes and is good for a lookup while they
// last.
std::string_view view(QByteArrayView word)
{
    return {word.data(), size_t(word.size())};
}

QString roman(int n, bool upper)
{
    static const std::array<std::pair<int, const char*>, 13> parts = {{{1000, "m"},
                                                                       {900, "cm"},
                                                                       {500, "d"},
                                                                       {400, "cd"},
                                                                       {100, "c"},
                                                                       {90, "xc"},
                                                                       {50, "l"},
                                                                       {40, "xl"},
                                                                       {10, "x"},
                                                                       {9, "ix"},
                                                                       {5, "v"},
                                                                       {4, "iv"},
                                                                       {1, "i"}}};
    QString out;
    // Numbers outside 1 to 3999 are moved to the nearer end, so 0 gives i. The pairs with a
    // smaller letter in front are in the list, which lets plain subtraction work: 1994 takes m,
    // cm, xc and iv and gives mcmxciv.
    n = std::clamp(n, 1, 3999);
    for (const auto& [value, text] : parts) {
        while (n >= value) {
            out += QLatin1String(text);
            n -= value;
        }
    }
    return upper ? out.toUpper() : out;
}

QString letters(int n, bool upper)
{
    // a … z, then aa … zz, as word processors count notes.
    n = std::max(n, 1);
    // For 28, 27 % 26 picks b and 27 / 26 + 1 writes it twice, which gives bb.
    const QChar letter = QChar(char16_t((upper ? 'A' : 'a') + (n - 1) % 26));
    return QString((n - 1) / 26 + 1, letter);
}

QString formatted(int n, NumberFormat format)
{
    switch (format) {
    case NumberFormat::Decimal:
        return QString::number(n);
    case NumberFormat::UpperRoman:
        return roman(n, true);
    case NumberFormat::LowerRoman:
        return roman(n, false);
    case NumberFormat::UpperLetter:
        return letters(n, true);
    case NumberFormat::LowerLetter:
        return letters(n, false);
    case NumberFormat::Chicago: {
        static const char16_t symbols[] = {u'*', 0x2020, 0x2021, 0x00A7};
        // The four symbols are used singly, then doubled, and so on. For note 6, i is 5: 5 % 4
        // picks the second symbol and 5 / 4 + 1 writes it twice.
        const int i = std::max(n, 1) - 1;
        return QString(i / 4 + 1, QChar(symbols[i % 4]));
    }
    }
    return QString::number(n);
}

} // namespace

// No space is written after the word. What is appended next has to start with a backslash, a brace
// or another byte that ends a control word, or it would be read as part of the word or its number.
void appendWord(QByteArray& out, QByteArrayView word, bool hasParam, int param)
{
    out.append('\\').append(word);
    if (hasParam)
        appendNumber(out, param);
}

// Decides by name alone what becomes of a group. A name not in the list depends on the star: with
// \* the group is one that readers may ignore, so it is kept as Other; without it the answer is
// None, which openKept skips.
KeptDestination keptDestination(QByteArrayView word, bool starred)
{
    using K = KeptDestination;
    static const std::unordered_map<std::string_view, KeptDestination> known = {
        {"fonttbl", K::Table},
        {"colortbl", K::Table},
        {"stylesheet", K::Table},
        {"listtable", K::Table},
        {"listoverridetable", K::Table},
        {"info", K::Document},
        {"revtbl", K::Document},
        {"rsidtbl", K::Document},
        {"xmlnstbl", K::Document},
        {"latentstyles", K::Document},
        {"themedata", K::Document},
        {"colorschememapping", K::Document},
        {"datastore", K::Document},
        {"pgdsctbl", K::Document},
        {"docvar", K::Document},
        {"userprops", K::Document},
        {"filetbl", K::Document},
        {"fchars", K::Document},
        {"lchars", K::Document},
        {"ftnsep", K::Document},
        {"ftnsepc", K::Document},
        {"ftncn", K::Document},
        {"aftnsep", K::Document},
        {"aftnsepc", K::Document},
        {"aftncn", K::Document},
        {"mmathPr", K::Document},
        {"protusertbl", K::Document},
        {"passwordhash", K::Document},
        {"wgrffmtfilter", K::Document},
        {"template", K::Document},
        {"defchp", K::Document},
        {"defpap", K::Document},
        {"listpicture", K::Document},
        {"background", K::Document},
        {"private", K::Document},
        {"header", K::Section},
        {"headerl", K::Section},
        {"headerr", K::Section},
        {"headerf", K::Section},
        {"footer", K::Section},
        {"footerl", K::Section},
        {"footerr", K::Section},
        {"footerf", K::Section},
        {"pnseclvl", K::Section},
        {"footnote", K::Note},
        {"annotation", K::Comment},
        {"atnid", K::CommentPart},
        {"atnauthor", K::CommentPart},
        {"atntime", K::CommentPart},
        {"atnicn", K::CommentPart},
        {"atrfstart", K::CommentStart},
        {"atrfend", K::CommentEnd},
        {"bkmkstart", K::BookmarkStart},
        {"bkmkend", K::BookmarkEnd},
        {"shp", K::Shape},
        {"do", K::Shape},
        {"object", K::Object},
        {"generator", K::Generator},
        {"xe", K::Other},
        {"tc", K::Other},
        {"tcn", K::Other},
        {"txe", K::Other},
        {"xmlopen", K::Other},
        {"xmlclose", K::Other},
    };
    const auto it = known.find(view(word));
    if (it != known.end())
        return it->second;
    return starred ? K::Other : K::None;
}

// The place in this list is a word's number: keptWord gets it as arg and withKeptWord uses it to
// find the name again. The kind says where the word is stored: with the section, the paragraph or
// the run.
const std::vector<std::pair<const char*, KeptWordKind>>& keptWordNames()
{
    // What positions a frame's paragraphs (\\posx, \\absw …) stays with them: the text shows
    // where it stands, its frame goes back with it.
    static const std::vector<std::pair<const char*, KeptWordKind>> names = {
        {"sectd", KeptWordKind::Section},
        {"sbknone", KeptWordKind::Section},
        {"sbkcol", KeptWordKind::Section},
        {"sbkpage", KeptWordKind::Section},
        {"sbkeven", KeptWordKind::Section},
        {"sbkodd", KeptWordKind::Section},
        {"pgwsxn", KeptWordKind::Section},
        {"pghsxn", KeptWordKind::Section},
        {"marglsxn", KeptWordKind::Section},
        {"margrsxn", KeptWordKind::Section},
        {"margtsxn", KeptWordKind::Section},
        {"margbsxn", KeptWordKind::Section},
        {"guttersxn", KeptWordKind::Section},
        {"margmirsxn", KeptWordKind::Section},
        {"lndscpsxn", KeptWordKind::Section},
        {"titlepg", KeptWordKind::Section},
        {"headery", KeptWordKind::Section},
        {"footery", KeptWordKind::Section},
        {"cols", KeptWordKind::Section},
        {"colsx", KeptWordKind::Section},
        {"colno", KeptWordKind::Section},
        {"colsr", KeptWordKind::Section},
        {"colw", KeptWordKind::Section},
        {"linebetcol", KeptWordKind::Section},
        {"pgnstarts", KeptWordKind::Section},
        {"pgnrestart", KeptWordKind::Section},
        {"pgncont", KeptWordKind::Section},
        {"pgndec", KeptWordKind::Section},
        {"pgnucrm", KeptWordKind::Section},
        {"pgnlcrm", KeptWordKind::Section},
        {"pgnucltr", KeptWordKind::Section},
        {"pgnlcltr", KeptWordKind::Section},
        {"pgnchosung", KeptWordKind::Section},
        {"pgnx", KeptWordKind::Section},
        {"pgny", KeptWordKind::Section},
        {"pgnhn", KeptWordKind::Section},
        {"pgnhnsh", KeptWordKind::Section},
        {"pgnhnsp", KeptWordKind::Section},
        {"pgnhnsc", KeptWordKind::Section},
        {"pgnhnsm", KeptWordKind::Section},
        {"pgnhnsn", KeptWordKind::Section},
        {"linemod", KeptWordKind::Section},
        {"linex", KeptWordKind::Section},
        {"linestarts", KeptWordKind::Section},
        {"linerestart", KeptWordKind::Section},
        {"lineppage", KeptWordKind::Section},
        {"linecont", KeptWordKind::Section},
        {"vertalt", KeptWordKind::Section},
        {"vertalb", KeptWordKind::Section},
        {"vertalc", KeptWordKind::Section},
        {"vertalj", KeptWordKind::Section},
        {"endnhere", KeptWordKind::Section},
        {"sftnbj", KeptWordKind::Section},
        {"sftntj", KeptWordKind::Section},
        {"sftnstart", KeptWordKind::Section},
        {"sftnrstpg", KeptWordKind::Section},
        {"sftnrestart", KeptWordKind::Section},
        {"sftnrstcont", KeptWordKind::Section},
        {"sftnnar", KeptWordKind::Section},
        {"sftnnalc", KeptWordKind::Section},
        {"sftnnauc", KeptWordKind::Section},
        {"sftnnrlc", KeptWordKind::Section},
        {"sftnnruc", KeptWordKind::Section},
        {"sftnnchi", KeptWordKind::Section},
        {"saftnstart", KeptWordKind::Section},
        {"saftnrestart", KeptWordKind::Section},
        {"saftnrstcont", KeptWordKind::Section},
        {"saftnnar", KeptWordKind::Section},
        {"saftnnalc", KeptWordKind::Section},
        {"saftnnauc", KeptWordKind::Section},
        {"saftnnrlc", KeptWordKind::Section},
        {"saftnnruc", KeptWordKind::Section},
        {"saftnnchi", KeptWordKind::Section},
        {"ltrsect", KeptWordKind::Section},
        {"rtlsect", KeptWordKind::Section},
        {"stextflow", KeptWordKind::Section},
        {"sectunlocked", KeptWordKind::Section},
        {"sectlinegrid", KeptWordKind::Section},
        {"sectdefaultcl", KeptWordKind::Section},
        {"sectspecifycl", KeptWordKind::Section},
        {"sectspecifyl", KeptWordKind::Section},
        {"sectspecifygenN", KeptWordKind::Section},
        {"sectexpand", KeptWordKind::Section},
        {"sectrsid", KeptWordKind::Section},
        {"pgbrdrhead", KeptWordKind::Section},
        {"pgbrdrfoot", KeptWordKind::Section},
        {"pgbrdrt", KeptWordKind::Section},
        {"pgbrdrb", KeptWordKind::Section},
        {"pgbrdrl", KeptWordKind::Section},
        {"pgbrdrr", KeptWordKind::Section},
        {"pgbrdropt", KeptWordKind::Section},
        {"pgbrdrsnap", KeptWordKind::Section},
        {"keep", KeptWordKind::Paragraph},
        {"keepn", KeptWordKind::Paragraph},
        {"outlinelvl", KeptWordKind::Paragraph},
        {"shading", KeptWordKind::Paragraph},
        {"cbpat", KeptWordKind::Paragraph},
        {"cfpat", KeptWordKind::Paragraph},
        {"noline", KeptWordKind::Paragraph},
        {"hyphpar", KeptWordKind::Paragraph},
        {"contextualspace", KeptWordKind::Paragraph},
        {"widctlpar", KeptWordKind::Paragraph},
        {"nowidctlpar", KeptWordKind::Paragraph},
        {"sbauto", KeptWordKind::Paragraph},
        {"saauto", KeptWordKind::Paragraph},
        {"box", KeptWordKind::Paragraph},
        {"bgbdiag", KeptWordKind::Paragraph},
        {"bgcross", KeptWordKind::Paragraph},
        {"bgdcross", KeptWordKind::Paragraph},
        {"bgdkbdiag", KeptWordKind::Paragraph},
        {"bgdkcross", KeptWordKind::Paragraph},
        {"bgdkdcross", KeptWordKind::Paragraph},
        {"bgdkfdiag", KeptWordKind::Paragraph},
        {"bgdkhoriz", KeptWordKind::Paragraph},
        {"bgdkvert", KeptWordKind::Paragraph},
        {"bgfdiag", KeptWordKind::Paragraph},
        {"bghoriz", KeptWordKind::Paragraph},
        {"bgvert", KeptWordKind::Paragraph},
        {"brdrt", KeptWordKind::Paragraph},
        {"brdrb", KeptWordKind::Paragraph},
        {"brdrl", KeptWordKind::Paragraph},
        {"brdrr", KeptWordKind::Paragraph},
        {"brdrbox", KeptWordKind::Paragraph},
        {"brdrbar", KeptWordKind::Paragraph},
        {"brdrbtw", KeptWordKind::Paragraph},
        {"brdrs", KeptWordKind::Paragraph},
        {"brdrth", KeptWordKind::Paragraph},
        {"brdrsh", KeptWordKind::Paragraph},
        {"brdrdb", KeptWordKind::Paragraph},
        {"brdrdot", KeptWordKind::Paragraph},
        {"brdrdash", KeptWordKind::Paragraph},
        {"brdrhair", KeptWordKind::Paragraph},
        {"brdrinset", KeptWordKind::Paragraph},
        {"brdroutset", KeptWordKind::Paragraph},
        {"brdrtriple", KeptWordKind::Paragraph},
        {"brdrtnthsg", KeptWordKind::Paragraph},
        {"brdrthtnsg", KeptWordKind::Paragraph},
        {"brdrtnthtnsg", KeptWordKind::Paragraph},
        {"brdrtnthmg", KeptWordKind::Paragraph},
        {"brdrthtnmg", KeptWordKind::Paragraph},
        {"brdrtnthtnmg", KeptWordKind::Paragraph},
        {"brdrtnthlg", KeptWordKind::Paragraph},
        {"brdrthtnlg", KeptWordKind::Paragraph},
        {"brdrtnthtnlg", KeptWordKind::Paragraph},
        {"brdrwavy", KeptWordKind::Paragraph},
        {"brdrwavydb", KeptWordKind::Paragraph},
        {"brdrdashsm", KeptWordKind::Paragraph},
        {"brdrdashd", KeptWordKind::Paragraph},
        {"brdrdashdd", KeptWordKind::Paragraph},
        {"brdremboss", KeptWordKind::Paragraph},
        {"brdrengrave", KeptWordKind::Paragraph},
        {"brdrframe", KeptWordKind::Paragraph},
        {"brdrw", KeptWordKind::Paragraph},
        {"brdrcf", KeptWordKind::Paragraph},
        {"brdrnone", KeptWordKind::Paragraph},
        {"brdrnil", KeptWordKind::Paragraph},
        {"brsp", KeptWordKind::Paragraph},
        {"absw", KeptWordKind::Paragraph},
        {"absh", KeptWordKind::Paragraph},
        {"absnoovrlp", KeptWordKind::Paragraph},
        {"abslock", KeptWordKind::Paragraph},
        {"posx", KeptWordKind::Paragraph},
        {"posxc", KeptWordKind::Paragraph},
        {"posxi", KeptWordKind::Paragraph},
        {"posxo", KeptWordKind::Paragraph},
        {"posxl", KeptWordKind::Paragraph},
        {"posxr", KeptWordKind::Paragraph},
        {"posy", KeptWordKind::Paragraph},
        {"posyc", KeptWordKind::Paragraph},
        {"posyt", KeptWordKind::Paragraph},
        {"posyb", KeptWordKind::Paragraph},
        {"posyil", KeptWordKind::Paragraph},
        {"posyin", KeptWordKind::Paragraph},
        {"posyout", KeptWordKind::Paragraph},
        {"posnegx", KeptWordKind::Paragraph},
        {"posnegy", KeptWordKind::Paragraph},
        {"pvpara", KeptWordKind::Paragraph},
        {"pvmrg", KeptWordKind::Paragraph},
        {"pvpg", KeptWordKind::Paragraph},
        {"phmrg", KeptWordKind::Paragraph},
        {"phpg", KeptWordKind::Paragraph},
        {"phcol", KeptWordKind::Paragraph},
        {"dxfrtext", KeptWordKind::Paragraph},
        {"dfrmtxtx", KeptWordKind::Paragraph},
        {"dfrmtxty", KeptWordKind::Paragraph},
        {"wrapdefault", KeptWordKind::Paragraph},
        {"wraparound", KeptWordKind::Paragraph},
        {"wraptight", KeptWordKind::Paragraph},
        {"wrapthrough", KeptWordKind::Paragraph},
        {"nowrap", KeptWordKind::Paragraph},
        {"overlay", KeptWordKind::Paragraph},
        {"frmtxlrtb", KeptWordKind::Paragraph},
        {"frmtxtbrl", KeptWordKind::Paragraph},
        {"frmtxbtlr", KeptWordKind::Paragraph},
        {"frmtxlrtbv", KeptWordKind::Paragraph},
        {"frmtxtbrlv", KeptWordKind::Paragraph},
        {"dropcapli", KeptWordKind::Paragraph},
        {"dropcapt", KeptWordKind::Paragraph},
        {"lang", KeptWordKind::Character},
        {"langfe", KeptWordKind::Character},
        {"langnp", KeptWordKind::Character},
        {"langfenp", KeptWordKind::Character},
        {"noproof", KeptWordKind::Character},
        {"expnd", KeptWordKind::Character},
        {"expndtw", KeptWordKind::Character},
        {"kerning", KeptWordKind::Character},
        {"charscalex", KeptWordKind::Character},
        {"chshdng", KeptWordKind::Character},
        {"chcfpat", KeptWordKind::Character},
        {"outl", KeptWordKind::Character},
        {"shad", KeptWordKind::Character},
        {"embo", KeptWordKind::Character},
        {"impr", KeptWordKind::Character},
        {"ulc", KeptWordKind::Character},
        {"animtext", KeptWordKind::Character},
        {"chbrdr", KeptWordKind::Character},
        {"webhidden", KeptWordKind::Character},
    };
    return names;
}

void KeptCapture::keepDocumentPiece(QByteArrayView piece)
{
    // Groups are collected apart from the words of keepDocumentWord, because documentFormat puts
    // the words in front of the groups, in whatever order the two came.
    documentParts.append(piece);
}

void KeptCapture::keepDocumentWord(QByteArrayView word, bool hasParam, int param)
{
    appendWord(documentWords, word, hasParam, param);
    // The word is written back as it came, and the same word may also steer the numbering of notes
    // in this reading.
    noteSetting(word, hasParam, param);
}

void KeptCapture::noteSetting(QByteArrayView word, bool hasParam, int param)
{
    // Enough of the note settings to number automatic marks as the document does.
    const std::string_view name = view(word);
    // The endnote prefix has one letter more, and the rest is the same for both: \aftnnrlc leaves
    // nrlc and makes endnotes lower case roman, \ftnstart5 leaves start and makes footnotes begin
    // at 5.
    const bool endnote = name.starts_with("aftn");
    if (!endnote && !name.starts_with("ftn"))
        return;
    NoteSettings& notes = endnote ? endnotes : footnotes;
    const std::string_view rest = name.substr(endnote ? 4 : 3);
    static const std::unordered_map<std::string_view, NumberFormat> formats = {
        {"nar", NumberFormat::Decimal},      {"nruc", NumberFormat::UpperRoman},
        {"nrlc", NumberFormat::LowerRoman},  {"nauc", NumberFormat::UpperLetter},
        {"nalc", NumberFormat::LowerLetter}, {"nchi", NumberFormat::Chicago},
    };
    // A start without a number changes nothing, and neither does a rest that is in neither test,
    // such as that of \ftnrestart.
    if (rest == "start" && hasParam)
        notes.start = param;
    else if (const auto it = formats.find(rest); it != formats.end())
        notes.format = it->second;
}

void KeptCapture::keepTable(kept::Property table, QByteArrayView piece)
{
    // A second table of the same kind takes the place of the first.
    tables[table] = piece.toByteArray();
}

void KeptCapture::keepSectionPiece(QByteArrayView piece)
{
    // Section words and groups share one buffer in the order they came, so a header stays in its
    // place among the words around it.
    pendingSection.append(piece);
}

void KeptCapture::keepSectionWord(QByteArrayView word, bool hasParam, int param)
{
    appendWord(pendingSection, word, hasParam, param);
}

// Hands over what was collected since the last call and empties the buffer. The number counts from
// 1, so that 0 can mean that no section RTF was waiting; FormatCache::blockFormat tests for it.
int KeptCapture::takeSection()
{
    if (pendingSection.isEmpty())
        return 0;
    sections.push_back(std::exchange(pendingSection, QByteArray()));
    return int(sections.size());
}

int KeptCapture::withWord(int extra, QByteArrayView word, bool hasParam, int param)
{
    QByteArray piece;
    appendWord(piece, word, hasParam, param);
    return withPiece(extra, piece);
}

// Gives the id of the extra RTF that results when the word is added to the RTF with id extra.
// States hold just this id, so runs with the same kept words compare equal and share a format.
// Steps already taken are remembered in extraSteps, which spares building and looking up the text
// again for a word that recurs in many runs.
int KeptCapture::withKeptWord(int extra, int word, bool hasParam, int param)
{
    // A word without a number enters the key as INT_MIN, so that \noproof and \noproof0 are not
    // taken for the same step.
    const std::uint64_t key = std::uint64_t(std::uint32_t(extra)) << 32 ^
                              std::uint64_t(std::uint32_t(word)) << 48 ^
                              std::uint64_t(std::uint32_t(hasParam ? param : INT_MIN));
    const auto found = extraSteps.find(key);
    if (found != extraSteps.end())
        return found->second;
    // Paragraph and character styles are not in the list of names; they have numbers of their own,
    // which must be tested before the list is indexed.
    const char* name = word == styleWord            ? "s"
                       : word == characterStyleWord ? "cs"
                                                    : keptWordNames()[size_t(word)].first;
    // A run has one character style: a later \csN (a kept mark's group repeating its run's)
    // takes the place of the earlier one instead of piling up on every save.
    const int base = word == characterStyleWord ? withoutCharacterStyle(extra) : extra;
    const int id = withWord(base, name, hasParam, param);
    extraSteps.emplace(key, id);
    return id;
}

// Gives the id of the same RTF without its first \csN, or the same id when there is none. From
// \lang1033\cs5\kerning2 it makes \lang1033\kerning2. Adding the new \csN is left to withKeptWord.
int KeptCapture::withoutCharacterStyle(int extra)
{
    // This refers into extras, and push_back below may move the elements. The stripped text is
    // therefore finished before anything is added, and rtf must not be read after that.
    const QByteArray& rtf = extras[size_t(extra)];
    const auto isNumber = [&](qsizetype i) {
        return i < rtf.size() && (std::isdigit(uchar(rtf[i])) || rtf[i] == '-');
    };
    qsizetype at = rtf.indexOf("\\cs");
    // A digit or a minus sign has to follow, or a longer word that begins with the same letters
    // would be cut.
    while (at >= 0 && !isNumber(at + 3))
        at = rtf.indexOf("\\cs", at + 3);
    if (at < 0)
        return extra;
    // The byte at + 3 is known to be a digit or the minus sign, so the search for the number's end
    // starts one further on.
    qsizetype end = at + 4;
    while (end < rtf.size() && std::isdigit(uchar(rtf[end])))
        ++end;
    // One space after the number belongs to the control word and goes with it.
    if (end < rtf.size() && rtf[end] == ' ')
        ++end;
    QByteArray stripped = rtf.first(at) + rtf.sliced(end);
    // Text that was met before gets its old id. Two ids for the same RTF would make equal runs
    // differ and get separate formats.
    if (const auto found = extraIds.find(stripped); found != extraIds.end())
        return found->second;
    const int id = int(extras.size());
    extraIds.emplace(stripped, id);
    extras.push_back(std::move(stripped));
    return id;
}

// Adds RTF to the text with id extra and gives the id of the result, found again if the same text
// exists. The text with id extra stays unchanged, since other states may still refer to it.
int KeptCapture::withPiece(int extra, QByteArrayView piece)
{
    QByteArray rtf = extras[size_t(extra)];
    // A run of hostile input repeats a word without end: what is kept of it stays small.
    if (rtf.size() > 512 && piece.size() < 512)
        return extra;
    rtf.append(piece);
    const auto found = extraIds.find(rtf);
    if (found != extraIds.end())
        return found->second;
    const int id = int(extras.size());
    extraIds.emplace(rtf, id);
    extras.push_back(std::move(rtf));
    return id;
}

QString KeptCapture::nextNoteLabel(bool endnote)
{
    const NoteSettings& notes = endnote ? endnotes : footnotes;
    int& count = endnote ? endnoteCount : footnoteCount;
    // Footnotes and endnotes count separately, each from its own start: with start 5 the first is
    // 5 and the second 6. Each call uses up a number, so closeKept calls this only for a note
    // without an explicit mark.
    return formatted(notes.start + count++, notes.format);
}

// Begins with the format of the run, so that the marker has the font and size of the text it
// stands in. Label and tooltip are set only when there is one, so a reader of the format can test
// for the property.
QTextCharFormat KeptCapture::markerFormat(const QTextCharFormat& run, kept::MarkerKind kind,
                                          const QByteArray& piece, const QString& label,
                                          const QString& toolTip) const
{
    QTextCharFormat f = run;
    f.setObjectType(kept::markerObjectType);
    f.setProperty(kept::MarkerKindProperty, int(kind));
    kept::setMarkerRtf(f, piece);
    if (!label.isEmpty())
        f.setProperty(kept::MarkerLabelProperty, label);
    if (!toolTip.isEmpty())
        f.setProperty(kept::MarkerToolTipProperty, toolTip);
    // A marker is no part of a link or field around it; its piece says all it is.
    f.setAnchor(false);
    f.clearProperty(QTextFormat::AnchorHref);
    f.clearProperty(kept::FieldInstructionProperty);
    f.clearProperty(kept::FieldIdProperty);
    return f;
}

QString KeptCapture::plainText(QByteArrayView piece) const
{
    return keptrtf::plainText(piece, documentCodePage);
}

QByteArray KeptCapture::tablesRtf() const
{
    QByteArray rtf;
    // The order is fixed here and does not follow that of the tables member: fonts and colours
    // come before the styles that refer to them by number. A table the document does not have is
    // left out.
    for (const kept::Property p :
         {kept::FontTableProperty, kept::ColorTableProperty, kept::StyleSheetProperty,
          kept::ListTableProperty, kept::ListOverrideTableProperty}) {
        if (const auto it = tables.find(p); it != tables.end())
            rtf.append(it->second);
    }
    return rtf;
}

// Gathers for the whole document what has no place in the text. Properties are set only where they
// say something: a document without tables, in code page 1252 and without kept words or groups
// gets an empty format.
QTextFormat KeptCapture::documentFormat() const
{
    QTextFormat f;
    for (const auto& [property, table] : tables)
        f.setProperty(property, table);
    // 65001 is read, but is no code page to write RTF in (\'hh would be misread as single
    // bytes): the document keeps 1252, which the writer puts in its place.
    const int codePage = documentCodePage == 65001 ? 1252 : documentCodePage;
    if (!tables.empty() || codePage != 1252)
        f.setProperty(kept::CodePageProperty, codePage);
    // The default font is a number in the font table and would point at nothing without it.
    if (defaultFont >= 0 && tables.count(kept::FontTableProperty))
        f.setProperty(kept::DefaultFontProperty, defaultFont);
    QByteArray parts = documentWords;
    parts.append(documentParts);
    if (!parts.isEmpty())
        f.setProperty(kept::DocumentRtfProperty, parts);
    return f;
}

namespace keptWords {
namespace {

using K = KeptDestination;

// Text boxes in text boxes are read this deep; deeper ones are kept, not shown.
constexpr int maxTextBoxDepth = 4;
// A text box is read by a Parser of its own, which knows nothing of the one that made it, so the
// depth is counted outside of both. Being thread_local, it does not mix with documents read on
// other threads.
thread_local int textBoxDepth = 0;

// How far the numbers of a text box move when its formats and images are appended to the
// document's lists. With 10 character formats in the document, the box's format 2 becomes 12.
struct Offsets
{
    int chars = 0;
    int blocks = 0;
    int images = 0;
};

// Renumbers a box's content in place, down through table cells and frames. Frames inside were
// already moved to the box's numbers when their own text was read, so one further shift is right
// for them as well. It must run once per box.
void shift(model::Container& items, const Offsets& by)
{
    for (model::Item& item : items) {
        if (auto* p = std::get_if<model::Paragraph>(&item)) {
            p->blockFormat += by.blocks;
            p->charFormat += by.chars;
            for (model::Run& run : p->runs) {
                run.format += by.chars;
                // A negative number means that the run is no image and has to stay negative.
                if (run.image >= 0)
                    run.image += by.images;
            }
        } else if (auto* table = std::get_if<std::unique_ptr<model::Table>>(&item)) {
            for (model::Cell& cell : (*table)->cells)
                shift(cell.content, by);
        } else {
            shift(std::get<std::unique_ptr<model::Frame>>(item)->content, by);
        }
    }
}

// The text of a shape's text box, or of an old drawing object's.
std::optional<keptrtf::Group> textBoxText(const QByteArray& piece)
{
    // The first group's destination tells which form it is: the text of \do stands in dptxbxtext,
    // that of a shape in shptxt.
    const std::vector<keptrtf::Group> groups = keptrtf::topGroups(piece);
    const bool drawing = !groups.empty() && groups.front().destination == "do";
    return keptrtf::findGroup(piece, drawing ? "dptxbxtext" : "shptxt");
}

// A text box's paragraphs, read as a document of their own with the document's tables, put
// into the document being read.
bool showTextBox(Parser& p, const QByteArray& piece)
{
    const std::optional<keptrtf::Group> text = textBoxText(piece);
    // On false nothing has been added, and the caller puts an object marker for the shape instead.
    // This happens for a shape without text, for one inside a table and for boxes nested too deep.
    if (!text || p.tableLevel() > 0 || textBoxDepth >= maxTextBoxDepth)
        return false;
    const QByteArrayView content = keptrtf::groupContent(piece, *text);
    // content has to be a view into piece itself, because the distance between the two pointers is
    // the offset at which the piece is split below.
    const qsizetype contentStart = content.data() - piece.constData();
    // The document's code page and tables go in front, so that font, colour and style numbers in
    // the box mean what they mean in the document around it.
    QByteArray source = QByteArrayLiteral("{\\rtf1\\ansi\\ansicpg");
    source.append(QByteArray::number(p.tables.codePage())).append(p.kept.tablesRtf());
    // The line break ends the control word before it. Without tables, content that starts with a
    // digit would otherwise lengthen the number of \ansicpg.
    source.append('\n').append(content).append('}');
    ++textBoxDepth;
    model::Document box = Parser(source).run();
    --textBoxDepth;
    // Taken before the box's formats and images are appended: afterwards the sizes would include
    // them and the numbers would come out too high.
    const Offsets by{int(p.doc.charFormats.size()), int(p.doc.blockFormats.size()),
                     int(p.doc.images.size())};
    shift(box.body, by);
    p.doc.charFormats.insert(p.doc.charFormats.end(), box.charFormats.begin(),
                             box.charFormats.end());
    p.doc.blockFormats.insert(p.doc.blockFormats.end(), box.blockFormats.begin(),
                              box.blockFormats.end());
    p.doc.images.insert(p.doc.images.end(), box.images.begin(), box.images.end());
    auto frame = std::make_unique<model::Frame>();
    frame->content = std::move(box.body);
    // The RTF on both sides of the text is kept, so that rtfStart, the content and rtfEnd in this
    // order make up the whole piece again.
    frame->rtfStart = piece.first(contentStart);
    frame->rtfEnd = piece.sliced(contentStart + content.size());
    p.addFrame(std::move(frame));
    return true;
}

bool onlySpaceBetween(QByteArrayView between)
{
    // Nothing at all between the two counts as space too.
    return between.trimmed().isEmpty();
}

// The group just closed as a kept piece; closed too where the input ended inside it.
QByteArray closedPiece(const Parser& p, const GroupState& closed)
{
    const QByteArrayView piece = p.kept.slice(closed.start, p.position());
    return p.closingAtEnd() ? keptrtf::check(piece).rtf : piece.toByteArray();
}

void addMarker(Parser& p, kept::MarkerKind kind, QByteArrayView piece, const QString& label = {},
               const QString& toolTip = {})
{
    // The marker takes the format of the run at the current position. The piece is copied, so
    // callers may pass a view of the input.
    p.appendMarker(p.kept.markerFormat(p.runFormat(), kind, piece.toByteArray(), label, toolTip));
}

QByteArrayView contentOf(QByteArrayView piece)
{
    // The last group counts, so RTF standing before it is not taken for content. A piece without a
    // group is its own content. The result is a view, so the bytes behind piece have to outlive
    // it.
    const std::vector<keptrtf::Group> groups = keptrtf::topGroups(piece);
    return groups.empty() ? piece : keptrtf::groupContent(piece, groups.back());
}

// The invisible marker of a position: where a comment's range or a bookmark starts or ends.
kept::MarkerKind positionMarker(KeptDestination kind)
{
    switch (kind) {
    case K::CommentStart:
        return kept::MarkerKind::AnnotationStart;
    case K::CommentEnd:
        return kept::MarkerKind::AnnotationEnd;
    case K::BookmarkStart:
        return kept::MarkerKind::BookmarkStart;
    // Callers pass one of the four position kinds, so what is left here is a bookmark's end.
    default:
        return kept::MarkerKind::BookmarkEnd;
    }
}

// The text of an OLE object's part: its \objclass ("Equation.3"), which tells the user what
// it is, or its \result; empty when it has none or shows a picture there.
QString objectPartText(const KeptCapture& k, QByteArrayView piece, QByteArrayView part)
{
    const std::optional<keptrtf::Group> g = keptrtf::findGroup(piece, part);
    // simplified turns line breaks and runs of spaces into single spaces, which makes the text fit
    // for a one-line label.
    return g ? k.plainText(keptrtf::groupContent(piece, *g)).simplified() : QString();
}

// An object's marker: its result's text, cut to a label's length, as what the control draws,
// and its class as the tooltip.
void addObjectMarker(Parser& p, QByteArrayView piece)
{
    constexpr qsizetype longest = 40;
    QString label = objectPartText(p.kept, piece, "result");
    if (label.size() > longest)
        label = label.first(longest - 1) + QChar(0x2026);
    addMarker(p, kept::MarkerKind::Object, piece, label, objectPartText(p.kept, piece, "objclass"));
}

// Comment parts come before the comment and are held back for it. This is called when another kind
// of kept group opens, when a paragraph ends and at the end of the body, so that parts left alone
// become a marker before what follows them.
void flushComment(Parser& p)
{
    KeptCapture& k = p.kept;
    if (k.commentStart < 0)
        return;
    // Parts of a comment that no comment followed: kept as they stood.
    addMarker(p, kept::MarkerKind::Other, k.slice(k.commentStart, k.commentEnd));
    k.commentStart = k.commentEnd = -1;
    k.commentAuthor.clear();
}

// Takes the finished group to where its kind belongs. Its bytes run from the opening brace to the
// current position, so this has to be called right after the group's end was read. Document and
// section groups go to their buffers; most others become a marker at the current place in the
// text, so the order of the markers is that of the groups.
void closeKept(Parser& p, const GroupState& closed)
{
    KeptCapture& k = p.kept;
    const qsizetype end = p.position();
    QByteArray piece = k.slice(closed.start, end).toByteArray();
    if (p.closingAtEnd()) {
        // Cut off by the end of the input: closed here, so that what follows it when written
        // stays outside.
        piece = keptrtf::check(piece).rtf;
        k.warn(QStringLiteral("a kept group is not closed before the end of the document: "
                              "closed there"));
    }
    switch (K(closed.keptKind)) {
    case K::Document:
        k.keepDocumentPiece(piece);
        return;
    // It names the program that wrote the input, so it is not carried over to a file written anew.
    case K::Generator:
        return;
    case K::Section:
        k.keepSectionPiece(piece);
        return;
    case K::Note: {
        bool endnote = false;
        const QByteArrayView content = contentOf(piece);
        // Footnotes and endnotes share the destination, and \ftnalt makes the difference. Words in
        // inner groups do not count.
        keptrtf::forEachTopWord(content, [&](QByteArrayView name, bool, int) {
            endnote = endnote || name == "ftnalt";
        });
        // openKept may have found the mark of this note. The piece then starts at the mark, so
        // that both are written back together.
        const qsizetype start = k.noteStart >= 0 ? k.noteStart : closed.start;
        QByteArray whole = k.slice(start, closed.start).toByteArray() + piece;
        // From {\super a{\footnote x}} the part up to the end of the note has one group open, so
        // one brace is added and the piece is balanced.
        if (k.noteStart >= 0)
            whole.append(QByteArray(k.noteOpenGroups, '}'));
        // An explicit mark is shown as it was; any other note gets the next number. The note's
        // text becomes the tooltip.
        const QString label = k.noteLabel.isEmpty() ? k.nextNoteLabel(endnote) : k.noteLabel;
        addMarker(p, endnote ? kept::MarkerKind::Endnote : kept::MarkerKind::Footnote, whole, label,
                  k.plainText(content));
        // Left set, these would tie the next note to this one's mark.
        k.noteStart = -1;
        k.noteLabel.clear();
        return;
    }
    case K::CommentPart:
        // The first part fixes the start and each further one moves the end, so the stretch covers
        // all parts and what stands between them.
        if (k.commentStart < 0)
            k.commentStart = closed.start;
        k.commentEnd = end;
        if (piece.contains("atnauthor"))
            k.commentAuthor = k.plainText(contentOf(piece));
        return;
    case K::Comment: {
        // The piece goes from the first part to the end of the comment, so its id, author and date
        // stay with it. A comment without parts starts at its own group.
        const qsizetype start = k.commentStart >= 0 ? k.commentStart : closed.start;
        QString text = k.plainText(contentOf(piece));
        if (!k.commentAuthor.isEmpty())
            text = k.commentAuthor + QStringLiteral(": ") + text;
        addMarker(p, kept::MarkerKind::Annotation,
                  k.slice(start, closed.start).toByteArray() + piece, {}, text);
        k.commentStart = k.commentEnd = -1;
        k.commentAuthor.clear();
        return;
    }
    case K::CommentStart:
    case K::CommentEnd:
    case K::BookmarkStart:
    case K::BookmarkEnd:
        addMarker(p, positionMarker(K(closed.keptKind)), piece);
        return;
    case K::Shape:
        // A shape whose text can be read becomes a frame with editable content; any other stays in
        // the text as a marker that holds it whole.
        if (!showTextBox(p, piece))
            addMarker(p, kept::MarkerKind::Object, piece);
        return;
    case K::Object:
        addObjectMarker(p, piece);
        return;
    default:
        // Before the paragraph's text it is the paragraph's (\*\hyphen and the like).
        if (p.paragraphText() == 0)
            k.paragraphPieces.append(piece);
        else
            addMarker(p, kept::MarkerKind::Other, piece);
        return;
    }
}

// Decides at the start of a destination whether its group is kept. If so, the group's state gets
// the kind and the root mark by which closed recognises it; the bytes themselves are cut out only
// when the group ends.
void openKept(Parser& p, KeptDestination kind)
{
    GroupState& s = p.state.top();
    // A destination opens its group. One that comes after text or groups in it (which are
    // read already) cannot be kept from the group's start without keeping them twice: it is
    // skipped.
    const bool afterText =
        s.hadGroup || s.textAt != p.paragraphText() || s.serialAt != p.paragraphSerial();
    // Tables are kept by another way, in closed. Inside a kept group the outer piece will contain
    // these bytes anyway, so the inner one is just skipped.
    if (kind == K::None || kind == K::Table || s.dest != Dest::Body || afterText) {
        s.dest = Dest::Skip;
        return;
    }
    // The two states are the document's group and this one, so the group stands directly in the
    // document.
    const bool inDocumentGroup = p.state.all().size() == 2;
    // Before the body starts there is no text that a marker could stand in, so an unknown group
    // there goes with the document.
    if (kind == K::Other && !p.bodyStarted() && inDocumentGroup)
        kind = K::Document;
    s.dest = Dest::Kept;
    s.keptKind = int(kind);
    s.keptRoot = true;
    KeptCapture& k = p.kept;
    if (kind == K::Note) {
        // The mark before the note goes with it: \chftn for a number the document counts, or
        // a few characters of raised text for an explicit mark, in a group of their own or
        // in the group the note stands in.
        const KeptCapture::BodyGroup& last = k.lastBodyGroup;
        const GroupState* around = inDocumentGroup ? nullptr : p.state.parent();
        // From 1 to 8 characters count as a mark; longer raised text is taken for ordinary text
        // and stays in the paragraph.
        const auto shortMark = [&](int textAt) {
            return p.paragraphText() > textAt && p.paragraphText() - textAt <= 8;
        };
        // \chftn is tried first and leaves noteLabel empty, so that closeKept gives the note a
        // counted number.
        if (k.noteReference >= 0) {
            // The raised group must have been the last thing before the note: same paragraph, no
            // text added since its end, and at most white space between the two.
            k.noteStart = k.noteReference;
        } else if (last.raised && last.serial == p.paragraphSerial() &&
                   last.textEnd == p.paragraphText() && shortMark(last.textAt) &&
                   last.end <= s.start && onlySpaceBetween(k.slice(last.end, s.start))) {
            k.noteStart = last.start;
            // The mark is taken out of the paragraph, as the marker shows it as its label. Left
            // in, it would be seen twice and written twice.
            k.noteLabel = p.takeTextFrom(last.textAt);
        } else if (around && around->dest == Dest::Body && around->chars.vertical > 0 &&
                   around->serialAt == p.paragraphSerial() && shortMark(around->textAt) &&
                   !k.slice(around->start + 1, s.start).contains('{')) {
            k.noteStart = around->start;
            k.noteLabel = p.takeTextFrom(around->textAt);
        }
        k.noteReference = -1;
        // A mark whose group holds the note is closed with the note's part, so that the part
        // is whole; what follows the note in that group is read as text of its own.
        k.noteOpenGroups = 0;
        if (k.noteStart >= 0) {
            // Counts the groups still open that began at or after the mark, leaving out the note's
            // own. A mark in a group already closed, as in {\super\chftn}{\footnote x}, gives 0.
            for (const GroupState& g : p.state.all())
                k.noteOpenGroups += &g != &s && g.start >= k.noteStart ? 1 : 0;
        }
    }
    // Parts and the comment itself belong together and must not separate each other.
    if (kind != K::CommentPart && kind != K::Comment)
        flushComment(p);
}

} // namespace

// Runs after the picture's group was taken off the stack, so the top is the group around it.
// Directly inside a shape the picture is only noted, and closed makes one marker of the whole
// shape; elsewhere the picture gets a marker of its own.
void unshownPicture(Parser& p, const GroupState& closed)
{
    if (p.state.top().start == p.pictures.shapeGroup)
        p.pictures.shapeUnshown = true;
    else
        addMarker(p, kept::MarkerKind::Object, closedPiece(p, closed));
}

void open(Parser& p, const Word& w)
{
    openKept(p, KeptDestination(w.arg));
}

// Finds a place for words that have no handler. The tests go from the narrow to the wide: a
// starred group, an open row definition, a note's reference, a field's controls, then the
// document's settings. A word that fits none of them is dropped.
void unknown(Parser& p, QByteArrayView name, bool starred, const Word& w)
{
    GroupState& s = p.state.top();
    if (starred) {
        openKept(p, keptDestination(name, true));
        return;
    }
    if (p.layout.definingRow()) {
        p.layout.keepDefinitionWord(name, w.hasParam, w.param);
        return;
    }
    KeptCapture& k = p.kept;
    if (name == "chftn") {
        // When \chftn is the first thing shown in a group, the group's start is taken, so that the
        // \super before it goes with the note: in {\super\chftn} that is the brace. In the
        // document's own group or after text it is the word itself.
        k.noteReference = p.state.all().size() > 1 && s.textAt == p.paragraphText() &&
                                  s.serialAt == p.paragraphSerial()
                              ? s.start
                              : p.wordStart();
        return;
    }
    if (s.fieldRoot &&
        (name == "fldlock" || name == "flddirty" || name == "fldedit" || name == "fldpriv")) {
        p.fields.addControl(s.field, name, w.hasParam, w.param);
        return;
    }
    // Only words directly in the document's group and before the body are written back as
    // settings. Note settings that come elsewhere still change the numbering.
    if (!p.bodyStarted() && p.state.all().size() == 1)
        k.keepDocumentWord(name, w.hasParam, w.param);
    else if (name.startsWith("ftn") || name.startsWith("aftn"))
        k.noteSetting(name, w.hasParam, w.param);
}

// An object's \result is its last part, so the object ends with it: what a broken writer left
// after it inside the object's group is read as the text it is.
bool objectEndedByResult(Parser& p, const GroupState& closed)
{
    GroupState& object = p.state.top();
    if (closed.dest != Dest::Kept || !object.keptRoot || K(object.keptKind) != K::Object)
        return false;
    KeptCapture& k = p.kept;
    constexpr QByteArrayView result = "{\\result";
    const QByteArrayView own = k.slice(closed.start, p.position());
    // A letter after the name means a longer word that merely begins like \result, so the group is
    // not the object's result.
    if (!own.startsWith(result) || (own.size() > result.size() &&
                                    std::isalpha(static_cast<unsigned char>(own[result.size()]))))
        return false;
    // The object's own group is still open at this point, and the added brace closes it in the
    // piece.
    QByteArray piece = k.slice(object.start, p.position()).toByteArray() + '}';
    if (p.closingAtEnd())
        piece = keptrtf::check(piece).rtf;
    // The rest of the group becomes ordinary body text. With the root mark gone, its end no longer
    // leads to closeKept, which would make a second marker for the same object.
    object.dest = Dest::Body;
    object.keptRoot = false;
    object.keptKind = 0;
    addObjectMarker(p, piece);
    return true;
}

// Called when a group has ended and its state is off the stack, so that the top is the group
// around it. The order of the tests counts: kept groups are dealt with first, then an object's
// result, then the tables, and only groups of the body get as far as the shape, the empty field
// and the note's mark.
void closed(Parser& p, const GroupState& closed)
{
    // The document's own group was the one that ended, and there is nothing around it to keep a
    // piece for.
    if (p.state.empty())
        return;
    if (closed.keptRoot && closed.field >= 0 && p.state.top().fieldRoot) {
        // A part of a field beside its instruction and result (\fldtitle …) stays with it.
        p.fields.addControlRtf(closed.field, p.kept.slice(closed.start, p.position()));
        return;
    }
    if (closed.keptRoot) {
        closeKept(p, closed);
        return;
    }
    if (objectEndedByResult(p, closed))
        return;
    const Dest outer = p.state.top().dest;
    KeptCapture& k = p.kept;
    const auto table = [&](kept::Property property) {
        const QByteArrayView piece = k.slice(closed.start, p.position());
        if (!p.closingAtEnd()) {
            k.keepTable(property, piece);
            return;
        }
        // Cut off by the end of the input: closed, so that the written table ends where it
        // should and does not take in what the writer puts after it.
        k.keepTable(property, keptrtf::check(piece).rtf);
        k.warn(QStringLiteral("a table is not closed before the end of the document: "
                              "closed there"));
    };
    switch (closed.dest) {
    case Dest::FontTable:
        // Groups for single fonts inside the table have the same destination. Only the end of the
        // outermost one covers the whole table.
        if (outer != Dest::FontTable)
            table(kept::FontTableProperty);
        return;
    case Dest::ColorTable:
        table(kept::ColorTableProperty);
        return;
    case Dest::StyleSheet:
        table(kept::StyleSheetProperty);
        return;
    case Dest::ListTable:
        table(kept::ListTableProperty);
        return;
    case Dest::ListOverrideTable:
        table(kept::ListOverrideTableProperty);
        return;
    case Dest::FieldInst:
        // Groups within the instruction close with the same destination; storing those would
        // replace the whole by one of its parts.
        if (outer != Dest::FieldInst && closed.field >= 0)
            p.fields.setInstructionRtf(closed.field,
                                       contentOf(k.slice(closed.start, p.position())));
        return;
    case Dest::Body:
        break;
    default:
        return;
    }
    // The shape is recognised by the offset of its opening brace, which no other group shares. -1
    // stands for no shape open.
    if (closed.start == p.pictures.shapeGroup) {
        p.pictures.shapeGroup = -1;
        // The flag is read and cleared in one step, so a picture that could not be shown in this
        // shape does not mark the next one.
        if (std::exchange(p.pictures.shapeUnshown, false)) {
            addMarker(p, kept::MarkerKind::Object, closedPiece(p, closed));
            p.pictures.shapeKept = true;
        }
        return;
    }
    if (closed.fieldRoot && closed.serialAt == p.paragraphSerial() &&
        closed.textAt == p.paragraphText()) {
        // A field that shows nothing is kept whole where it stood.
        addMarker(p, kept::MarkerKind::Other, closedPiece(p, closed));
        return;
    }
    // A raised group may turn out to be the mark of a note that follows. openKept compares these
    // values with the current ones to see whether anything came between. Only the latest group is
    // remembered.
    k.lastBodyGroup = {closed.start,      p.position(),        closed.textAt,
                       p.paragraphText(), p.paragraphSerial(), closed.chars.vertical > 0};
}

void keptWord(Parser& p, const Word& w)
{
    const auto& [name, kind] = keptWordNames()[size_t(w.arg)];
    if (kind != KeptWordKind::Section && p.layout.definingRow()) {
        // A paragraph's border names its side first; the styles after a row's or cell's
        // border side are that border's.
        static constexpr std::array<std::string_view, 8> paragraphSides = {
            "brdrt", "brdrb", "brdrl", "brdrr", "brdrbox", "brdrbar", "brdrbtw", "box"};
        // In a row definition \brdrs goes to the row. \brdrt names a side of the paragraph, so it
        // ends the definition, and a \brdrs after it goes to the paragraph.
        if (std::find(paragraphSides.begin(), paragraphSides.end(), name) == paragraphSides.end()) {
            p.layout.keepDefinitionWord(name, w.hasParam, w.param);
            return;
        }
        p.layout.endRowDefinition();
    }
    KeptCapture& k = p.kept;
    GroupState& s = p.state.top();
    switch (kind) {
    case KeptWordKind::Section:
        k.keepSectionWord(name, w.hasParam, w.param);
        return;
    case KeptWordKind::Paragraph:
        // The state gets the id of the longer RTF. It belongs to the group, so the word stops
        // applying when the group ends.
        s.para.block.extra = k.withKeptWord(s.para.block.extra, w.arg, w.hasParam, w.param);
        return;
    case KeptWordKind::Character: {
        CharState& c = p.state.changeChars();
        c.extra = k.withKeptWord(c.extra, w.arg, w.hasParam, w.param);
        return;
    }
    }
}

// Text settles two things: a row definition cannot go on past it, and a \chftn before it is no
// longer directly in front of a note, so its position must not be used for one.
void textArrived(Parser& p)
{
    p.layout.endRowDefinition();
    p.kept.noteReference = -1;
}

// Adds to block what was collected for the paragraph. It has to run before the block's format is
// looked up, or the section and the kept pieces would be missing from it.
void paragraphEnds(Parser& p, BlockState& block)
{
    // This comes first because it may add a marker, which must land in the paragraph that is just
    // ending.
    flushComment(p);
    p.kept.noteReference = -1;
    // Section RTF goes to the first paragraph that ends after it; the paragraphs that follow get
    // none until new RTF has been collected.
    if (const int section = p.kept.takeSection())
        block.section = section;
    if (!p.kept.paragraphPieces.isEmpty()) {
        block.extra = p.kept.withPiece(block.extra, p.kept.paragraphPieces);
        p.kept.paragraphPieces.clear();
    }
}

void endOfBody(Parser& p)
{
    // Comment parts after the last paragraph have no later paragraph end to release them.
    flushComment(p);
}

// Ends the paragraph as a paragraph mark would, except where that would put an empty paragraph
// after a table or frame that was not in the input.
void sectionBreak(Parser& p, const Word&)
{
    // A break inside a kept or skipped group is part of that group's bytes and must not divide the
    // text.
    if (p.state.top().dest != Dest::Body)
        return;
    if (p.paragraphText() == 0 && p.layout.tableOpen()) {
        p.layout.ensureLevel(0);
        return;
    }
    // No text is waiting and the last item is a table or frame, so there is no paragraph to end.
    // After a paragraph, or at the very start, an empty one is made.
    if (p.paragraphText() == 0 && p.tableLevel() == 0) {
        const model::Container& items = p.layout.target(0);
        if (!items.empty() && !std::holds_alternative<model::Paragraph>(items.back()))
            return;
    }
    p.endParagraph();
}

} // namespace keptWords

} // namespace rtf
