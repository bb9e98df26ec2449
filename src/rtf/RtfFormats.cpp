/*
 * Turns the reader's character and paragraph states into Qt formats and holds the handlers of the
 * words that change those states. Handlers write to the state of the current group; when text or a
 * paragraph needs a format, FormatCache looks the state up and builds a format at its first use.
 * The index returned points into the document's own lists, so one cache belongs to one document.
 * Prologue remembers formatting words by their handler, so that they can be run again after a
 * style was applied.
 */
#include "RtfFormats.h"

#include "KeptParts.h"
#include "RtfDocumentTables.h"
#include "RtfFields.h"
#include "RtfKeptCapture.h"
#include "RtfKeywords.h"
#include "RtfParser.h"
#include "RtfUnits.h"

#include <QBrush>
#include <QFont>

#include <algorithm>
#include <climits>

namespace rtf {

// Equal states have to hash alike, so a field hashed here must also count in CharState's
// comparison. Collisions cost time, not correctness. Vertical is -1 to 1 and is moved to 0 to 2
// above the six flag bits.
size_t CharStateHash::operator()(const CharState& c) const
{
    size_t h = size_t(c.font) * 1000003u ^ size_t(c.size) * 7919u;
    h ^= (size_t(c.foreground) << 20) ^ (size_t(c.background) << 8) ^ size_t(c.link) * 31u;
    h ^= size_t(c.field) * 40503u ^ size_t(c.extra) * 2654435761u;
    const unsigned flags = (c.bold ? 1u : 0u) | (c.italic ? 2u : 0u) | (c.underline ? 4u : 0u) |
                           (c.strike ? 8u : 0u) | (c.caps ? 16u : 0u) | (c.smallCaps ? 32u : 0u) |
                           unsigned(c.vertical + 1) << 6;
    return (h * 131u ^ flags) * 31u + size_t(std::uint16_t(c.raise));
}

size_t BlockStateHash::operator()(const BlockState& b) const
{
    size_t h = size_t(b.leftIndent) * 31u + size_t(b.rightIndent);
    h = h * 131u + size_t(b.firstIndent);
    h = h * 131u + size_t(b.spaceBefore) * 7u + size_t(b.spaceAfter);
    h = h * 131u + size_t(b.lineSpacing);
    h = h * 131u + size_t(b.extra) * 7u + size_t(b.section);
    for (const TabStop& t : b.tabs)
        h = h * 131u + size_t(t.position) * 5u + size_t(t.type);
    return h * 8u + size_t(b.align) * 2u + (b.lineMultiple ? 1u : 0u) +
           (b.pageBreakBefore ? 16u : 0u);
}

// The state is the whole key: tables, fields and kept are read only when the format is first
// built, so what they say about this state must be settled before the first call with it.
int FormatCache::charFormat(const CharState& c, const DocumentTables& tables, const Fields& fields,
                            const KeptCapture& kept, model::Document& doc)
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
    // Both are half-points and Qt wants a percentage of the font size: 6 raised at size 24 gives
    // 25. The size must not be zero; fontSize stores at least 1.
    if (c.raise != 0)
        f.setBaselineOffset(c.raise * 100.0 / c.size);
    if (const QString* name = tables.fontName(c)) {
        f.setFontFamilies(QStringList{*name});
        // Qt's format table hashes a family list as nothing; the single-family property makes
        // formats of different fonts hash apart, or 100,000 fonts would compare all formats.
        f.setProperty(QTextFormat::OldFontFamily, *name);
    }
    if (const QColor color = tables.color(c.foreground); color.isValid())
        f.setForeground(QBrush(color));
    if (const QColor color = tables.color(c.background); color.isValid())
        f.setBackground(QBrush(color));
    if (c.caps)
        f.setFontCapitalization(QFont::AllUppercase);
    else if (c.smallCaps)
        f.setFontCapitalization(QFont::SmallCaps);
    if (c.link >= 0) {
        f.setAnchor(true);
        f.setAnchorHref(fields.link(c.link));
    }
    if (c.field >= 0) {
        f.setProperty(kept::FieldInstructionProperty, fields.instruction(c.field));
        // Counted from 1, because a format without the property reads as 0 and field 0 would look
        // like no field.
        f.setProperty(kept::FieldIdProperty, c.field + 1);
        if (!fields.controls(c.field).isEmpty())
            f.setProperty(kept::FieldRtfProperty, fields.controls(c.field));
        if (const QByteArray rtf = fields.instructionRtfOf(c.field); !rtf.isEmpty())
            f.setProperty(kept::FieldInstructionRtfProperty, rtf);
    }
    if (c.extra > 0)
        f.setProperty(kept::CharacterRtfProperty, kept.extraRtf(c.extra));
    const int index = int(doc.charFormats.size());
    doc.charFormats.push_back(f);
    charFormatIds.emplace(c, index);
    return index;
}

int FormatCache::blockFormat(const BlockState& b, const KeptCapture& kept, model::Document& doc)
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
    // With lineMultiple 240 is single spacing, so 360 gives 150 percent. Without it 360 is a
    // minimum height of 360 twips, and -360 is a fixed height of 360 twips. INT_MIN sets no line
    // height.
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
    if (b.extra > 0)
        f.setProperty(kept::ParagraphRtfProperty, kept.extraRtf(b.extra));
    if (b.section > 0)
        f.setProperty(kept::SectionProperty, kept.section(b.section));
    setTabStops(f, b.tabs);
    const int index = int(doc.blockFormats.size());
    doc.blockFormats.push_back(f);
    blockFormatIds.emplace(b, index);
    return index;
}

namespace {

// Words are told apart by their handler. A new character handler has to be added here, or note
// drops its words and a style applied later overrides them.
bool isCharacterWord(WordHandler h)
{
    using namespace formatWords;
    return h == flag || h == underlineNone || h == fontSize || h == vertical || h == foreground ||
           h == background || h == raise || h == documentWords::font;
}

bool isParagraphWord(WordHandler h)
{
    using namespace formatWords;
    return h == align || h == length || h == lineMultiple || h == pageBreakBefore || h == tabKind ||
           h == tabLeader || h == tabPosition;
}

} // namespace

void Prologue::note(WordHandler handler, const Word& word, std::size_t depth)
{
    if (isCharacterWord(handler) || isParagraphWord(handler))
        words.push_back({handler, word, depth});
}

void Prologue::forgetCharacterWords()
{
    std::erase_if(words, [](const Entry& e) { return isCharacterWord(e.handler); });
}

void Prologue::closeGroup(std::size_t depth)
{
    // What a group set ends with the group: when depth 2 is closed to, words noted at depth 3 go
    // and those at 2 stay.
    std::erase_if(words, [depth](const Entry& e) { return e.depth > depth; });
}

void Prologue::replay(Parser& p) const
{
    // Run in the order given, so that of two words for one property the later wins. Neither plain
    // nor pard passes note, and so no handler run here empties the list while it is being walked.
    for (const Entry& e : words)
        e.handler(p, e.word);
}

namespace formatWords {

void plain(Parser& p, const Word&)
{
    // Character words noted before \plain are cancelled by it. Left in the list, they would come
    // back when a style is applied and the prologue is replayed.
    p.prologue.forgetCharacterWords();
    CharState& c = p.state.changeChars();
    // Link and field come from the field around the run and not from formatting, so they outlast
    // the reset; otherwise \plain inside a link's result would cut the link off.
    const int link = c.link;
    const int field = c.field;
    c = CharState{};
    c.link = link;
    c.field = field;
    // The reset changes the font too, and the bytes that follow are decoded by the code page that
    // goes with it.
    p.refreshCodePage();
}

void flag(Parser& p, const Word& w)
{
    CharState& c = p.state.changeChars();
    const bool on = w.on();
    switch (Flag(w.arg)) {
    case Flag::Bold:
        c.bold = on;
        break;
    case Flag::Italic:
        c.italic = on;
        break;
    case Flag::Underline:
        c.underline = on;
        break;
    case Flag::Strike:
        c.strike = on;
        break;
    case Flag::Caps:
        c.caps = on;
        break;
    case Flag::SmallCaps:
        c.smallCaps = on;
        break;
    case Flag::Hidden:
        c.hidden = on;
        break;
    }
}

void underlineNone(Parser& p, const Word&)
{
    p.state.changeChars().underline = false;
}

void fontSize(Parser& p, const Word& w)
{
    // A missing, zero or negative size gives 24 half-points, which is 12 points. This keeps the
    // divisor in charFormat positive.
    p.state.changeChars().size = w.param > 0 ? std::min(w.param, 3276) : 24;
}

void vertical(Parser& p, const Word& w)
{
    p.state.changeChars().vertical = std::int8_t(w.arg);
}

void foreground(Parser& p, const Word& w)
{
    // A negative number is read as colour 0, so that no negative index reaches the colour table.
    p.state.changeChars().foreground = std::max(0, w.param);
}

void background(Parser& p, const Word& w)
{
    p.state.changeChars().background = std::max(0, w.param);
}

void raise(Parser& p, const Word& w)
{
    // Half-points; 6 when the word gives none.
    const int halfPoints = std::clamp(w.hasParam ? w.param : 6, 0, 3276);
    p.state.changeChars().raise = std::int16_t(w.arg * halfPoints);
}

void pard(Parser& p, const Word&)
{
    // A row definition still open ends here, since the words after \pard are for a paragraph. The
    // reset covers the tabs and the kept paragraph words, which live in the same state.
    p.layout.endRowDefinition();
    p.state.top().para = ParaState{};
    p.prologue.clear();
}

void align(Parser& p, const Word& w)
{
    p.state.top().para.block.align = Align(w.arg);
}

void length(Parser& p, const Word& w)
{
    BlockState& b = p.state.top().para.block;
    switch (Length(w.arg)) {
    case Length::Left:
        b.leftIndent = w.param;
        break;
    case Length::Right:
        b.rightIndent = w.param;
        break;
    case Length::First:
        b.firstIndent = w.param;
        break;
    case Length::Before:
        b.spaceBefore = w.param;
        break;
    case Length::After:
        b.spaceAfter = w.param;
        break;
    case Length::LineSpacing:
        b.lineSpacing = w.param;
        break;
    }
}

void lineMultiple(Parser& p, const Word& w)
{
    p.state.top().para.block.lineMultiple = w.on();
}

void pageBreakBefore(Parser& p, const Word& w)
{
    p.state.top().para.block.pageBreakBefore = w.on();
}

void tabKind(Parser& p, const Word& w)
{
    p.state.top().para.pendingTab.type = QTextOption::TabType(w.arg);
}

void tabLeader(Parser& p, const Word& w)
{
    p.state.top().para.pendingTab.leader = char16_t(w.arg);
}

void tabPosition(Parser& p, const Word& w)
{
    ParaState& para = p.state.top().para;
    para.pendingTab.position = w.param;
    addTabStop(para.block.tabs, para.pendingTab);
    // Kind and leader come before the position they belong to. Clearing them here keeps a right
    // tab's kind from passing on to the next \tx.
    para.pendingTab = TabStop{};
}

} // namespace formatWords

} // namespace rtf
