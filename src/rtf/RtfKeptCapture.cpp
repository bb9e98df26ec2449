#include "RtfKeptCapture.h"

#include "KeptRtf.h"
#include "RtfEscape.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace rtf {
namespace {

std::string_view view(QByteArrayView word)
{
    return {word.data(), size_t(word.size())};
}

bool startsWithAny(std::string_view name, std::initializer_list<std::string_view> prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](std::string_view p) { return name.starts_with(p); });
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
        const int i = std::max(n, 1) - 1;
        return QString(i / 4 + 1, QChar(symbols[i % 4]));
    }
    }
    return QString::number(n);
}

void appendWord(QByteArray& out, QByteArrayView word, bool hasParam, int param)
{
    out.append('\\').append(word);
    if (hasParam)
        appendNumber(out, param);
}

} // namespace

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

bool isSectionWord(QByteArrayView word)
{
    const std::string_view name = view(word);
    if (name == "sect")
        return false;
    static const std::unordered_set<std::string_view> words = {
        "titlepg", "headery", "footery", "endnhere", "ltrsect", "rtlsect",    "stextflow",
        "cols",    "colsx",   "colno",   "colsr",    "colw",    "linebetcol",
    };
    return words.count(name) || name.ends_with("sxn") ||
           startsWithAny(name,
                         {"sbk", "pgn", "sftn", "saftn", "sect", "vertal", "pgbrdr", "linemod",
                          "linex", "linestarts", "linerestart", "lineppage", "linecont"});
}

bool isKeptParagraphWord(QByteArrayView word)
{
    const std::string_view name = view(word);
    static const std::unordered_set<std::string_view> words = {
        "s",         "keep",      "keepn",      "outlinelvl",      "shading",   "cbpat",
        "cfpat",     "noline",    "hyphpar",    "contextualspace", "widctlpar", "nowidctlpar",
        "sbauto",    "saauto",    "box",        "bgbdiag",         "bgcross",   "bgdcross",
        "bgdkbdiag", "bgdkcross", "bgdkdcross", "bgdkfdiag",       "bgdkhoriz", "bgdkvert",
        "bgfdiag",   "bghoriz",   "bgvert",
    };
    return words.count(name) || name.starts_with("brdr") || name == "brsp";
}

bool isKeptCharacterWord(QByteArrayView word)
{
    const std::string_view name = view(word);
    static const std::unordered_set<std::string_view> words = {
        "cs",      "lang",    "langfe",     "langnp",   "langfenp", "noproof",   "expnd",
        "expndtw", "kerning", "charscalex", "chshdng",  "chcfpat",  "outl",      "shad",
        "embo",    "impr",    "ulc",        "animtext", "chbrdr",   "webhidden",
    };
    return words.count(name) > 0;
}

void KeptCapture::keepDocumentPiece(QByteArrayView piece)
{
    documentParts.append(piece);
}

void KeptCapture::keepDocumentWord(QByteArrayView word, bool hasParam, int param)
{
    appendWord(documentWords, word, hasParam, param);
    noteSetting(word, hasParam, param);
}

void KeptCapture::noteSetting(QByteArrayView word, bool hasParam, int param)
{
    // Enough of the note settings to number automatic marks as the document does.
    const std::string_view name = view(word);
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
    if (rest == "start" && hasParam)
        notes.start = param;
    else if (const auto it = formats.find(rest); it != formats.end())
        notes.format = it->second;
}

void KeptCapture::keepTable(kept::Property table, QByteArrayView piece)
{
    tables[table] = piece.toByteArray();
}

void KeptCapture::keepSectionPiece(QByteArrayView piece)
{
    section.append(piece);
}

void KeptCapture::keepSectionWord(QByteArrayView word, bool hasParam, int param)
{
    appendWord(section, word, hasParam, param);
}

QByteArray KeptCapture::takeSection()
{
    return std::exchange(section, QByteArray());
}

int KeptCapture::withWord(int extra, QByteArrayView word, bool hasParam, int param)
{
    QByteArray rtf = extras[size_t(extra)];
    // A run of hostile input repeats a word without end: what is kept of it stays small.
    if (rtf.size() > 512)
        return extra;
    appendWord(rtf, word, hasParam, param);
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
    return formatted(notes.start + count++, notes.format);
}

QTextCharFormat KeptCapture::markerFormat(const QTextCharFormat& run, kept::MarkerKind kind,
                                          const QByteArray& piece, const QString& label,
                                          const QString& toolTip) const
{
    QTextCharFormat f = run;
    f.setObjectType(kept::markerObjectType);
    f.setProperty(kept::MarkerKindProperty, int(kind));
    f.setProperty(kept::MarkerRtfProperty, piece);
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

QTextFormat KeptCapture::documentFormat() const
{
    QTextFormat f;
    for (const auto& [property, table] : tables)
        f.setProperty(property, table);
    if (!tables.empty() || documentCodePage != 1252)
        f.setProperty(kept::CodePageProperty, documentCodePage);
    QByteArray parts = documentWords;
    parts.append(documentParts);
    if (!parts.isEmpty())
        f.setProperty(kept::DocumentRtfProperty, parts);
    return f;
}

} // namespace rtf
