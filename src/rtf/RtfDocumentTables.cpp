#include "RtfDocumentTables.h"

#include "RtfKeywords.h"
#include "RtfParser.h"

#include <algorithm>

namespace rtf {

int DocumentTables::codePageFor(const CharState& chars) const
{
    const int number = chars.font >= 0 ? chars.font : defaultFont;
    const auto it = fonts.find(number);
    if (it != fonts.end() && it->second.codePage > 0)
        return it->second.codePage;
    return documentCodePage;
}

const QString* DocumentTables::fontName(const CharState& chars) const
{
    const auto it = fonts.find(chars.font >= 0 ? chars.font : defaultFont);
    return it != fonts.end() && !it->second.name.isEmpty() ? &it->second.name : nullptr;
}

QColor DocumentTables::color(int n) const
{
    return n > 0 && size_t(n) < colors.size() ? colors[size_t(n)] : QColor();
}

const DocumentTables::Style* DocumentTables::style(int number) const
{
    const auto it = styles.find(number);
    return it == styles.end() ? nullptr : &it->second;
}

void DocumentTables::beginFont(int number)
{
    currentFont = number;
    pendingName.clear();
    fonts[number];
}

void DocumentTables::setFontCharset(int charset)
{
    if (currentFont >= 0)
        fonts[currentFont].codePage = codePageForCharset(charset);
}

void DocumentTables::setFontCodePage(int codePage)
{
    if (currentFont >= 0 && codePage > 0)
        fonts[currentFont].codePage = codePage;
}

void DocumentTables::fontText(QByteArrayView bytes)
{
    for (char ch : bytes) {
        if (ch != ';') {
            pendingName.append(ch);
            continue;
        }
        finishFontName();
    }
}

void DocumentTables::endFontTable()
{
    if (!pendingName.isEmpty())
        finishFontName();
}

void DocumentTables::finishFontName()
{
    if (currentFont >= 0) {
        Font& font = fonts[currentFont];
        const int cp = font.codePage > 0 ? font.codePage : documentCodePage;
        font.name = codePages.decode(cp, pendingName).trimmed();
    }
    pendingName.clear();
}

void DocumentTables::beginColorTable()
{
    colors.clear();
    std::fill(std::begin(components), std::end(components), -1);
}

void DocumentTables::setColorComponent(int which, int value)
{
    components[which] = std::clamp(value, 0, 255);
}

void DocumentTables::colorText(QByteArrayView bytes)
{
    int& red = components[0];
    int& green = components[1];
    int& blue = components[2];
    for (char ch : bytes) {
        if (ch != ';')
            continue;
        if (red < 0 && green < 0 && blue < 0)
            colors.push_back(QColor());
        else
            colors.push_back(QColor(std::max(red, 0), std::max(green, 0), std::max(blue, 0)));
        red = green = blue = -1;
    }
}

namespace documentWords {

void fontTable(Parser& p, const Word&)
{
    p.state.top().dest = Dest::FontTable;
}

void colorTable(Parser& p, const Word&)
{
    p.state.top().dest = Dest::ColorTable;
    p.tables.beginColorTable();
}

void styleSheet(Parser& p, const Word&)
{
    p.state.top().dest = Dest::StyleSheet;
}

void characterSet(Parser& p, const Word& w)
{
    p.tables.setDocumentCodePage(w.arg);
    p.refreshCodePage();
}

void ansiCodePage(Parser& p, const Word& w)
{
    if (w.param > 0)
        p.tables.setDocumentCodePage(w.param);
    p.refreshCodePage();
}

void defaultFont(Parser& p, const Word& w)
{
    p.tables.setDefaultFont(w.param);
    p.kept.setDefaultFont(w.param);
    p.refreshCodePage();
}

void font(Parser& p, const Word& w)
{
    if (p.state.top().dest == Dest::FontTable) {
        p.tables.beginFont(w.param);
        return;
    }
    p.state.changeChars().font = w.param;
    p.refreshCodePage();
}

void fontCharset(Parser& p, const Word& w)
{
    p.tables.setFontCharset(w.param);
}

void fontCodePage(Parser& p, const Word& w)
{
    p.tables.setFontCodePage(w.param);
}

void colorComponent(Parser& p, const Word& w)
{
    p.tables.setColorComponent(w.arg, w.param);
}

void paragraphStyle(Parser& p, const Word& w)
{
    GroupState& s = p.state.top();
    if (s.dest == Dest::StyleEntry) {
        s.styleNumber = w.param;
        return;
    }
    const DocumentTables::Style* style = p.tables.style(w.param);
    if (!style) {
        if (s.dest == Dest::Body)
            s.para.block.extra =
                p.kept.withKeptWord(s.para.block.extra, KeptCapture::styleWord, true, w.param);
        return;
    }
    BlockState& b = s.para.block;
    const bool pageBreak = b.pageBreakBefore;
    const int extra = b.extra;
    const int section = b.section;
    b = style->block;
    b.pageBreakBefore = b.pageBreakBefore || pageBreak;
    // The style's number is kept with the paragraph: the style sheet is written back as read.
    b.extra = s.dest == Dest::Body
                  ? p.kept.withKeptWord(extra, KeptCapture::styleWord, true, w.param)
                  : extra;
    b.section = section;
    CharState& c = p.state.changeChars();
    const int link = c.link;
    const int field = c.field;
    c = style->chars;
    c.link = link;
    c.field = field;
    p.refreshCodePage();
    if (s.dest == Dest::Body)
        p.prologue.replay(p);
}

void otherStyle(Parser& p, const Word& w)
{
    GroupState& s = p.state.top();
    // A character or table style sheet entry is not a paragraph style.
    if (s.dest == Dest::StyleEntry) {
        s.styleNumber = -1;
        return;
    }
    // A run's character style (arg 1: \csN) is kept with the run, so that it names its style
    // again when written back.
    if (w.arg == 1 && w.hasParam && s.dest == Dest::Body) {
        CharState& c = p.state.changeChars();
        c.extra = p.kept.withKeptWord(c.extra, KeptCapture::characterStyleWord, true, w.param);
    }
}

void fontTableText(Parser& p, QByteArrayView bytes)
{
    p.tables.fontText(bytes);
}

void colorTableText(Parser& p, QByteArrayView bytes)
{
    p.tables.colorText(bytes);
}

void closeFontTable(Parser& p, GroupState&)
{
    p.tables.endFontTable();
    // The groups opened before the fonts were known take their fonts' code pages now.
    if (!p.state.empty() && p.state.top().dest != Dest::FontTable) {
        for (GroupState& s : p.state.all())
            s.codePage = p.tables.codePageFor(s.chars);
    }
}

void closeStyleEntry(Parser& p, GroupState& closed)
{
    if (closed.styleNumber >= 0)
        p.tables.defineStyle(closed.styleNumber, {closed.chars, closed.para.block});
}

} // namespace documentWords

} // namespace rtf
