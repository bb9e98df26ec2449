/*
 * Rebuilds page setup and notes from RTF pieces that a QTextDocument keeps as format properties:
 * on its root frame, on the blocks that carry a section's piece, and on marker characters.
 * documentSetup() first gathers the document's defaults, then walks the blocks and derives each
 * section from the one before it. notes() walks the fragments and collects footnotes and endnotes.
 * Header, footer and note texts leave as complete RTF documents, built by StandaloneDocument from
 * the shared tables.
 */
#include "DocumentSetup.h"

#include "KeptParts.h"
#include "KeptRtf.h"

#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFrame>

#include <cctype>
#include <string_view>
#include <unordered_map>

namespace rtf {
namespace {

using Words = std::unordered_map<std::string_view, int>;

// Nothing is copied: the view is valid only as long as the bytes behind name.
std::string_view view(QByteArrayView name)
{
    return {name.data(), size_t(name.size())};
}

// Page number words and note words spell the same formats differently, so one table holds both:
// pgnlcrm arrives as lcrm, ftnnrlc as rlc, and both give LowerRoman. Callers pass the current
// format as otherwise, so an unknown suffix changes nothing.
NumberFormat numberFormatOf(std::string_view suffix, NumberFormat otherwise)
{
    static const std::unordered_map<std::string_view, NumberFormat> formats = {
        {"dec", NumberFormat::Decimal},       {"ar", NumberFormat::Decimal},
        {"ucrm", NumberFormat::UpperRoman},   {"ruc", NumberFormat::UpperRoman},
        {"lcrm", NumberFormat::LowerRoman},   {"rlc", NumberFormat::LowerRoman},
        {"ucltr", NumberFormat::UpperLetter}, {"auc", NumberFormat::UpperLetter},
        {"lcltr", NumberFormat::LowerLetter}, {"alc", NumberFormat::LowerLetter},
        {"chi", NumberFormat::Chicago},
    };
    const auto it = formats.find(suffix);
    return it == formats.end() ? otherwise : it->second;
}

// Applies one control word of a section, or of the document's defaults for its sections.
// True when the word is one of page setup.
bool applyPageWord(std::string_view name, bool hasParam, int param, PageGeometry& page)
{
    // The document's word and the section's word for a length share one member, so the same
    // function fills the defaults and a section. Which one changes depends only on the page passed
    // in.
    static const std::unordered_map<std::string_view, int PageGeometry::*> lengths = {
        {"paperw", &PageGeometry::paperWidth},      {"pgwsxn", &PageGeometry::paperWidth},
        {"paperh", &PageGeometry::paperHeight},     {"pghsxn", &PageGeometry::paperHeight},
        {"margl", &PageGeometry::marginLeft},       {"marglsxn", &PageGeometry::marginLeft},
        {"margr", &PageGeometry::marginRight},      {"margrsxn", &PageGeometry::marginRight},
        {"margt", &PageGeometry::marginTop},        {"margtsxn", &PageGeometry::marginTop},
        {"margb", &PageGeometry::marginBottom},     {"margbsxn", &PageGeometry::marginBottom},
        {"gutter", &PageGeometry::gutter},          {"guttersxn", &PageGeometry::gutter},
        {"headery", &PageGeometry::headerDistance}, {"footery", &PageGeometry::footerDistance},
        {"cols", &PageGeometry::columns},
    };
    // A bare word switches landscape on, and a parameter of 0 switches it off.
    if (name == "landscape" || name == "lndscpsxn") {
        page.landscape = !hasParam || param != 0;
        return true;
    }
    const auto it = lengths.find(name);
    // A length word without a number is reported as not handled, and the caller goes on to its
    // other words.
    if (it == lengths.end() || !hasParam)
        return false;
    // Negative lengths become 0, and cols0 becomes one column, so there is never a column count
    // below 1.
    page.*(it->second) = name == "cols" ? std::max(1, param) : std::max(0, param);
    return true;
}

struct NoteWord
{
    bool endnote = false;
    // Points into the name that was split, so it must not outlive that name.
    std::string_view rest;
};

// \ftnnar, \aftnrstcont …: which notes a word is about, and what it says of them.
bool splitNoteWord(std::string_view name, NoteWord& word)
{
    if (name.starts_with("aftn")) {
        word = {true, name.substr(4)};
        return true;
    }
    if (name.starts_with("ftn")) {
        word = {false, name.substr(3)};
        return true;
    }
    return false;
}

// Note settings belong to the whole document. Words in a section's piece land in the same
// DocumentSetup, and the last one read wins.
void applyNoteWord(std::string_view name, bool hasParam, int param, DocumentSetup& setup)
{
    if (name == "facingp") {
        setup.facingPages = true;
        return;
    }
    if (name == "aendnotes" || name == "aenddoc") {
        setup.endnotesAtSectionEnd = name == "aendnotes";
        return;
    }
    NoteWord word;
    if (!splitNoteWord(name, word))
        return;
    NoteSettings& notes = word.endnote ? setup.endnotes : setup.footnotes;
    // The whole words are compared before the prefix n, which introduces a number format: aftnnar
    // leaves nar here, then ar, and makes endnotes Decimal. Other words, such as ftnsep, match no
    // branch and are ignored.
    if (word.rest == "start" && hasParam)
        notes.start = param;
    else if (word.rest == "rstcont")
        notes.restart = NoteRestart::Continuous;
    else if (word.rest == "restart")
        notes.restart = NoteRestart::EachSection;
    else if (word.rest == "rstpg")
        notes.restart = NoteRestart::EachPage;
    else if (word.rest.starts_with("n"))
        notes.format = numberFormatOf(word.rest.substr(1), notes.format);
}

// The result indexes Section::headersFooters; -1 marks a group that is neither header nor footer.
int headerFooterIndex(QByteArrayView destination)
{
    static const std::unordered_map<std::string_view, HeaderFooterKind> kinds = {
        {"header", HeaderFooterKind::Header},       {"headerl", HeaderFooterKind::HeaderLeft},
        {"headerr", HeaderFooterKind::HeaderRight}, {"headerf", HeaderFooterKind::HeaderFirst},
        {"footer", HeaderFooterKind::Footer},       {"footerl", HeaderFooterKind::FooterLeft},
        {"footerr", HeaderFooterKind::FooterRight}, {"footerf", HeaderFooterKind::FooterFirst},
    };
    const auto it = kinds.find(view(destination));
    return it == kinds.end() ? -1 : int(it->second);
}

// A kept piece of the body (a header's or a note's text) as an RTF document of its own, with
// the tables its references name.
class StandaloneDocument
{
public:
    // The header and tables are the same for every piece, so they are assembled once here and
    // reused by of(). A missing code page reads as 0 and becomes 1252; a missing table adds no
    // content of its own.
    explicit StandaloneDocument(const QTextDocument& doc)
    {
        const QTextFrameFormat root = doc.rootFrame()->frameFormat();
        prefix = QByteArrayLiteral("{\\rtf1\\ansi");
        const int codePage = root.intProperty(kept::CodePageProperty);
        prefix.append("\\ansicpg").append(QByteArray::number(codePage > 0 ? codePage : 1252));
        prefix.append('\n');
        for (const kept::Property p :
             {kept::FontTableProperty, kept::ColorTableProperty, kept::StyleSheetProperty,
              kept::ListTableProperty, kept::ListOverrideTableProperty})
            prefix.append(keptrtf::check(root.property(p).toByteArray()).rtf);
        prefix.append('\n');
    }

    QByteArray of(QByteArrayView content) const
    {
        return prefix + keptrtf::check(content).rtf + "\n}";
    }

private:
    // Holds one group still open, the {\rtf1 one; of() closes it after the content.
    QByteArray prefix;
};

// Words are applied first, in their order, then the header and footer groups. The caller fills
// section beforehand, and whatever the piece does not mention keeps that value.
void applySectionPiece(QByteArrayView piece, const PageGeometry& defaults, Section& section,
                       DocumentSetup& setup, const StandaloneDocument& standalone)
{
    // Collected during the walk and judged after it, because the restart word and the start number
    // may come in either order.
    bool restart = false;
    int start = 0;
    keptrtf::forEachTopWord(piece, [&](QByteArrayView word, bool hasParam, int param) {
        const std::string_view name = view(word);
        // Resets layout to the document's defaults but not the headers, footers or page number
        // start. Words before sectd in the same piece therefore lose their effect on the reset
        // values.
        if (name == "sectd") {
            section.page = defaults;
            section.breakBefore = SectionBreak::Page;
            section.titlePage = false;
            section.pageNumberFormat = NumberFormat::Decimal;
            return;
        }
        if (applyPageWord(name, hasParam, param, section.page)) {
            setup.hasPageSetup = true;
            return;
        }
        // The exact pgnrestart and pgnstarts must be tested before the pgn prefix, or they would
        // be taken for number formats and the restart would be lost. A suffix that names no
        // format, as in pgncont, keeps the current one.
        if (name == "sbknone")
            section.breakBefore = SectionBreak::Continuous;
        else if (name == "sbkcol")
            section.breakBefore = SectionBreak::Column;
        else if (name == "sbkpage")
            section.breakBefore = SectionBreak::Page;
        else if (name == "sbkeven")
            section.breakBefore = SectionBreak::EvenPage;
        else if (name == "sbkodd")
            section.breakBefore = SectionBreak::OddPage;
        else if (name == "titlepg")
            section.titlePage = !hasParam || param != 0;
        else if (name == "pgnrestart")
            restart = true;
        else if (name == "pgnstarts" && hasParam)
            start = param;
        else if (name.starts_with("pgn"))
            section.pageNumberFormat = numberFormatOf(name.substr(3), section.pageNumberFormat);
        else
            applyNoteWord(name, hasParam, param, setup);
    });
    // A bare pgnrestart gives 1. With pgnstarts5 alone, a section at block 0 starts at 5, while a
    // later section keeps the value its caller set.
    if (restart || (section.firstBlock == 0 && start > 0))
        section.pageNumberStart = start > 0 ? start : 1;
    for (const keptrtf::Group& group : keptrtf::topGroups(piece)) {
        // If a piece holds the same kind twice, the later group replaces the earlier.
        const int kind = headerFooterIndex(group.destination);
        if (kind >= 0)
            section.headersFooters[size_t(kind)] =
                standalone.of(keptrtf::groupContent(piece, group));
    }
}

} // namespace

DocumentSetup documentSetup(const QTextDocument& doc)
{
    DocumentSetup setup;
    const StandaloneDocument standalone(doc);
    const QByteArray documentRtf =
        doc.rootFrame()->frameFormat().property(kept::DocumentRtfProperty).toByteArray();
    PageGeometry defaults;
    // This pass must finish before any section is built, since sectd falls back on the complete
    // defaults. The same RTF is read again below for what belongs to a section, such as titlepg;
    // repeating the note words sets the same values.
    keptrtf::forEachTopWord(documentRtf, [&](QByteArrayView word, bool hasParam, int param) {
        const std::string_view name = view(word);
        if (applyPageWord(name, hasParam, param, defaults))
            setup.hasPageSetup = true;
        else
            applyNoteWord(name, hasParam, param, setup);
    });
    Section first;
    first.page = defaults;
    // Headers and footers that came before any section belong to the first.
    applySectionPiece(documentRtf, defaults, first, setup, standalone);
    // Guarantees that sections is never empty, which the back() in the loop relies on.
    setup.sections.push_back(first);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QByteArray piece = block.blockFormat().property(kept::SectionProperty).toByteArray();
        if (piece.isEmpty())
            continue;
        // Without sectd a section continues the previous one's layout. The page number start and
        // the headers and footers are cleared instead, so they hold only what the section's own
        // piece says.
        Section section = setup.sections.back();
        section.firstBlock = block.blockNumber();
        section.pageNumberStart = 0;
        section.headersFooters = {};
        // A piece on the very first block refines the initial section instead of following it, and
        // keeps the headers found at document level. Pieces at blocks 0 and 12 thus give two
        // sections; a piece at block 12 alone also gives two.
        if (section.firstBlock == 0) {
            section = first;
            setup.sections.clear();
        }
        applySectionPiece(piece, defaults, section, setup, standalone);
        setup.sections.push_back(std::move(section));
    }
    return setup;
}

// Notes come out in document order, footnotes and endnotes mixed, with endnote telling them apart.
std::vector<Note> notes(const QTextDocument& doc)
{
    std::vector<Note> found;
    const StandaloneDocument standalone(doc);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.objectType() != kept::markerObjectType)
                continue;
            const auto kind = kept::MarkerKind(format.intProperty(kept::MarkerKindProperty));
            if (kind != kept::MarkerKind::Footnote && kind != kept::MarkerKind::Endnote)
                continue;
            const QByteArray piece = format.property(kept::MarkerRtfProperty).toByteArray();
            Note note;
            note.endnote = kind == kept::MarkerKind::Endnote;
            // Without a footnote group the whole piece counts as the reference and the content is
            // left unset.
            qsizetype noteStart = piece.size();
            // The note's group stands inside the reference's own ({\super \chftn{\*\footnote
            // …}}), not necessarily at the piece's top.
            if (const auto group = keptrtf::findGroup(piece, "footnote")) {
                noteStart = group->begin;
                note.content = standalone.of(keptrtf::groupContent(piece, *group));
            }
            // A mark the document numbers is \chftn; any other mark is the note's own.
            const QByteArrayView reference = QByteArrayView(piece).first(noteStart);
            bool automatic = false;
            for (qsizetype at = reference.indexOf("\\chftn"); at >= 0 && !automatic;
                 at = reference.indexOf("\\chftn", at + 1)) {
                // Six is the length of \chftn. A letter after it means a longer word, such as
                // \chftnsep, and the search goes on. The uchar cast keeps isalpha defined for
                // bytes above 127.
                const qsizetype after = at + 6;
                automatic = after >= reference.size() || !std::isalpha(uchar(reference[after]));
            }
            if (!automatic)
                note.mark = format.stringProperty(kept::MarkerLabelProperty);
            // Neighbouring characters with equal formats form one fragment, so each character is a
            // note of its own: a fragment of length 2 at position 40 gives notes at 40 and 41.
            for (int i = 0; i < fragment.length(); ++i) {
                note.position = fragment.position() + i;
                found.push_back(note);
            }
        }
    }
    return found;
}

// The default lookup in PrintOptions; a format without the property gives an empty string.
QString fieldInstruction(const QTextCharFormat& format)
{
    return format.stringProperty(kept::FieldInstructionProperty);
}

// The default hidden test in PrintOptions. Footnote and endnote markers give false here, like
// ordinary text.
bool isHidden(const QTextCharFormat& format)
{
    // Hidden text and comments are kept as markers, so no visible run is ever hidden; the
    // markers of both print nothing.
    if (format.objectType() != kept::markerObjectType)
        return false;
    const auto kind = kept::MarkerKind(format.intProperty(kept::MarkerKindProperty));
    return kind == kept::MarkerKind::Hidden || kind == kept::MarkerKind::Annotation ||
           kind == kept::MarkerKind::AnnotationStart || kind == kept::MarkerKind::AnnotationEnd;
}

} // namespace rtf
