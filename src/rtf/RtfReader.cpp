/*
 * Drives a tokenizer over the input and builds the document model in one pass. Parser::run keeps a
 * stack of group states: braces push and pop, control words change the top state through their
 * handlers, and text goes where that state's destination sends it. Queued bytes are decoded by
 * flush, which has to run before the state changes so that text gets the format it was written
 * under. Decoded text gathers in one current paragraph, which finishParagraph hands to the table
 * layout. At the end of input, open groups are closed and a leftover paragraph is finished.
 */
#include "RtfReader.h"

#include "RtfKeywords.h"
#include "RtfParser.h"

#include <algorithm>

namespace rtf {
namespace {
constexpr qsizetype maxInput = qsizetype(1) << 30;
} // namespace

Parser::Parser(QByteArrayView input)
    : layout(doc.body), kept(input), tokenizer(input), inputSize(input.size())
{
    // A cell's closing paragraph takes default block settings but the character format in force
    // when the cell ends.
    layout.cellEnd = [this] {
        model::Paragraph end;
        end.blockFormat = formats.blockFormat(BlockState{}, kept, doc);
        end.charFormat = currentFormat();
        return end;
    };
}

model::Document Parser::run()
{
    for (;;) {
        tokenStart = tokenizer.position();
        const Token t = tokenizer.next();
        if (t.type == Token::Type::End)
            break;
        // Until the first opening brace there is no state to apply tokens to, so they are dropped.
        if (state.empty()) {
            if (t.type == Token::Type::GroupStart)
                openGroup();
            continue;
        }
        if (t.type == Token::Type::GroupStart || t.type == Token::Type::GroupEnd) {
            ucSkip = 0;
            flush();
            if (t.type == Token::Type::GroupStart)
                openGroup();
            else if (state.atDocumentGroup())
                break; // the document's own group is closed: what follows is not RTF
            else
                closeGroup();
            continue;
        }
        // Each text byte counts as one fallback character, and so does any other token whole. With
        // ucSkip at 1, the text "?abc" loses the "?" and "abc" is handled.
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
        case Token::Type::Hex: {
            const char c = char(t.symbol);
            handleText(QByteArrayView(&c, 1));
            break;
        }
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
    if (state.empty())
        return std::move(doc);
    flush();
    state.forgetExtraDepth();
    atEnd = true;
    // The document's own group stays open, because the steps below still read the top state.
    while (state.hasOpenGroups())
        closeGroup();
    resolveSurrogate();
    keptWords::endOfBody(*this);
    // A section with no text after it (a document that is only a header) still needs a
    // paragraph to start, or its page setup and headers would be lost.
    if (!paragraph.text.isEmpty() || !pendingFrames.empty() || kept.sectionPending())
        finishParagraph(tableLevel());
    layout.ensureLevel(0);
    kept.setCodePage(tables.codePage());
    doc.kept = kept.documentFormat();
    return std::move(doc);
}

void Parser::openGroup()
{
    state.push();
    if (state.empty())
        return;
    GroupState& s = state.top();
    // The tokenizer has just passed the brace, so its position is one beyond it.
    s.start = tokenizer.position() - 1;
    s.textAt = paragraphText();
    s.serialAt = serial;
    // The new state is a copy of the parent's, so marks that belong to the parent alone are
    // cleared here.
    s.keptRoot = false;
    s.fieldRoot = false;
    s.hadGroup = false;
    if (s.dest != Dest::Kept)
        s.keptKind = 0;
}

void Parser::closeGroup()
{
    GroupState closed;
    if (!state.pop(closed))
        return;
    if (!state.empty())
        state.top().hadGroup = true;
    prologue.closeGroup(state.all().size());
    ignorable = false;
    // The close handler runs after the pop: it gets the closed state as an argument and finds the
    // surrounding group on top.
    if (const auto close = destinationInfo(closed.dest).close)
        close(*this, closed);
    keptWords::closed(*this, closed);
}

void Parser::refreshCodePage()
{
    GroupState& s = state.top();
    s.codePage = tables.codePageFor(s.chars);
}

void Parser::handleWord(const Token& t)
{
    const KeywordInfo* info = lookupKeyword(t.name);
    // The \* mark applies to the very next word, so it is read and cleared before anything else.
    const bool wasIgnorable = ignorable;
    ignorable = false;
    flush();
    GroupState& s = state.top();
    if (!info) {
        unknownWord(t, wasIgnorable);
        return;
    }
    // The document's own controls end where its first paragraph or table row starts.
    if (s.dest == Dest::Body && (t.name == "pard" || t.name == "trowd"))
        started = true;
    // A known word that has no meaning in the current destination is ignored.
    if (info->handler && (info->scope & scopeOf(s.dest))) {
        const Word w{t.param, t.hasParam, info->arg};
        // The prologue ends with the paragraph's first character.
        if (s.dest == Dest::Body && paragraph.text.isEmpty())
            prologue.note(info->handler, w, state.all().size());
        info->handler(*this, w);
    }
}

void Parser::unknownWord(const Token& t, bool starred)
{
    GroupState& s = state.top();
    if (s.dest == Dest::Body) {
        keptWords::unknown(*this, t.name, starred, Word{t.param, t.hasParam, 0});
        return;
    }
    // An unknown word after \* names a destination to skip.
    if (starred && s.dest != Dest::Kept)
        s.dest = Dest::Skip;
}

void Parser::handleSymbol(unsigned char symbol)
{
    switch (symbol) {
    case '\\':
    case '{':
    case '}': {
        const char byte = char(symbol);
        // Escaped braces and backslashes are ordinary text, so they go on without the flush that
        // other symbols cause.
        handleText(QByteArrayView(&byte, 1));
        return;
    }
    default:
        break;
    }
    flush();
    ignorable = false;
    if (state.top().dest == Dest::Skip || state.top().dest == Dest::Kept)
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
        // A backslash before a line break acts as \par.
        if (state.top().dest == Dest::Body)
            endParagraph();
        break;
    default:
        break;
    }
}

void Parser::handleText(QByteArrayView bytes)
{
    ignorable = false;
    // A destination without a text handler drops its text.
    if (const auto text = destinationInfo(state.top().dest).text)
        text(*this, bytes);
}

// Bytes are gathered instead of decoded one by one, because a multi-byte character can arrive as
// several tokens: \'82\'a0 is two Hex tokens but one character in code page 932.
void Parser::queueText(QByteArrayView bytes)
{
    const GroupState& s = state.top();
    if (!pending.isEmpty() && (pendingCodePage != s.codePage || pendingDest != s.dest))
        flush();
    pendingCodePage = s.codePage;
    pendingDest = s.dest;
    pending.append(bytes);
}

void Parser::handleBinary(QByteArrayView bytes)
{
    flush();
    ignorable = false;
    if (state.top().dest == Dest::Pict)
        pictures.appendBinary(bytes);
}

void Parser::flush()
{
    if (pending.isEmpty())
        return;
    // Plain ASCII is the common case and needs no code page decoder.
    bool ascii = true;
    for (char c : pending) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    const QString text =
        ascii ? QString::fromLatin1(pending) : tables.decoders().decode(pendingCodePage, pending);
    // Emptied before routing, because routeText can reach endParagraph, which calls flush again.
    pending.clear();
    routeText(text, pendingDest);
}

void Parser::routeText(QStringView text, Dest dest)
{
    if (dest == Dest::FieldInst) {
        // Instruction text outside a known field has nowhere to go and is dropped.
        if (const int field = state.top().field; field >= 0)
            fields.appendInstruction(field, text);
        return;
    }
    // Decoded text may still hold control characters from \'hh escapes: \'0d and \'0a each
    // end a paragraph, a tab stays, the rest are dropped.
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (!isControl(u))
            continue;
        appendBody(text.sliced(start, i - start));
        if (u == '\r' || u == '\n') {
            if (state.top().dest == Dest::Body)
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
    // Cleared first: appendBody calls back here while a high surrogate is pending, and would
    // recurse without end.
    pendingHigh = 0;
    const char16_t replacement = 0xFFFD;
    appendBody(QStringView(&replacement, 1));
}

int Parser::currentFormat()
{
    // The format lookup is repeated only after the character state may have changed; otherwise the
    // last index still holds.
    if (state.takeCharsChanged())
        runFormatIndex = formats.charFormat(state.top().chars, tables, fields, kept, doc);
    return runFormatIndex;
}

void Parser::appendBody(QStringView text)
{
    if (text.isEmpty())
        return;
    if (pendingHigh != 0)
        resolveSurrogate();
    if (state.top().chars.hidden) {
        appendHidden(text);
        return;
    }
    started = true;
    hiddenFormat = -1;
    keptWords::textArrived(*this);
    const int format = currentFormat();
    // Text extends the last run when the format is the same and that run is not an image. Run
    // lengths must add up to the text length, which takeTextFrom relies on.
    if (paragraph.runs.empty() || paragraph.runs.back().format != format ||
        paragraph.runs.back().image >= 0)
        paragraph.runs.push_back({0, format, -1});
    paragraph.text.append(text);
    paragraph.runs.back().length += int(text.size());
}

void Parser::appendHidden(QStringView text)
{
    // Hidden text is one marker for as long as it lasts in the paragraph, holding its text.
    const int base = currentFormat();
    if (hiddenFormat >= 0 && hiddenBase == base && !paragraph.runs.empty() &&
        paragraph.runs.back().format == hiddenFormat) {
        // Editing the format in place affects this marker alone, since appendMarker gives each
        // marker its own entry.
        QTextCharFormat& marker = doc.charFormats[size_t(hiddenFormat)];
        marker.setProperty(kept::MarkerTextProperty,
                           marker.stringProperty(kept::MarkerTextProperty) + text.toString());
        return;
    }
    QTextCharFormat marker =
        kept.markerFormat(doc.charFormats[size_t(base)], kept::MarkerKind::Hidden, {});
    marker.clearProperty(kept::MarkerRtfProperty);
    marker.setProperty(kept::MarkerTextProperty, text.toString());
    appendMarker(marker);
    // Set after appendMarker, which resets hiddenFormat to -1.
    hiddenFormat = paragraph.runs.back().format;
    hiddenBase = base;
}

void Parser::appendMarker(const QTextCharFormat& format)
{
    resolveSurrogate();
    started = true;
    hiddenFormat = -1;
    const int index = int(doc.charFormats.size());
    doc.charFormats.push_back(format);
    // The run covers the single placeholder character that stands for the marker in the text.
    paragraph.runs.push_back({1, index, -1});
    paragraph.text.append(QChar::ObjectReplacementCharacter);
}

void Parser::addFrame(std::unique_ptr<model::Frame> frame)
{
    started = true;
    if (paragraph.text.isEmpty()) {
        layout.ensureLevel(0);
        layout.target(0).emplace_back(std::move(frame));
    } else {
        // A frame met in mid-paragraph waits until finishParagraph can put it after that
        // paragraph.
        pendingFrames.push_back(std::move(frame));
    }
}

bool Parser::onlyMarkers() const
{
    // An empty paragraph gives false, as all_of alone would accept it.
    return !paragraph.runs.empty() &&
           std::all_of(paragraph.runs.begin(), paragraph.runs.end(), [&](const model::Run& r) {
               return r.image < 0 &&
                      doc.charFormats[size_t(r.format)].objectType() == kept::markerObjectType;
           });
}

QString Parser::takeTextFrom(int at)
{
    if (at < 0 || at >= paragraph.text.size())
        return {};
    const QString taken = paragraph.text.mid(at);
    paragraph.text.truncate(at);
    int length = 0;
    for (size_t i = 0; i < paragraph.runs.size(); ++i) {
        // Finds the run that crosses the cut. With runs of 5 and 4, cutting at 7 shortens the
        // second to 2, while cutting at 5 leaves it empty and removes it.
        if (length + paragraph.runs[i].length > at) {
            paragraph.runs[i].length = at - length;
            paragraph.runs.resize(paragraph.runs[i].length > 0 ? i + 1 : i);
            break;
        }
        length += paragraph.runs[i].length;
    }
    return taken;
}

void Parser::appendUnit(char16_t unit)
{
    if (isControl(unit))
        return;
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
        // Cleared before appending, or appendBody would take the high half for a lone one and add
        // a replacement character.
        pendingHigh = 0;
        appendBody(QStringView(pair, 2));
        return;
    }
    appendBody(QStringView(&unit, 1));
}

void Parser::appendUnicode(int value)
{
    const GroupState& s = state.top();
    // RTF writes these values as signed 16-bit numbers: -10179 becomes 55357, which is 0xD83D, a
    // high surrogate. A following -8704 becomes 0xDE00 and completes U+1F600.
    if (value < 0 && value >= -32768)
        value += 65536;
    const char16_t unit = value >= 0 && value <= 0xFFFF ? char16_t(value) : char16_t(0xFFFD);
    if (s.dest == Dest::FieldInst) {
        if (s.field >= 0)
            fields.appendInstruction(s.field, QStringView(&unit, 1));
        return;
    }
    if (s.dest != Dest::Body)
        return;
    appendUnit(unit);
}

bool Parser::insertImage()
{
    // Placed before the paragraph is touched, so a failure leaves it unchanged and the caller can
    // keep the picture another way.
    const int image = pictures.place(doc);
    if (image < 0)
        return false;
    resolveSurrogate();
    started = true;
    hiddenFormat = -1;
    paragraph.runs.push_back({1, currentFormat(), image});
    paragraph.text.append(QChar::ObjectReplacementCharacter);
    return true;
}

int Parser::tableLevel() const
{
    // Caps the nesting depth the input asks for at what the table layout handles.
    return std::min(state.top().para.itap, TableAssembly::maxDepth);
}

void Parser::finishParagraph(int level)
{
    resolveSurrogate();
    layout.ensureLevel(level);
    const GroupState& s = state.top();
    // A copy, so that a page break or a change made by paragraphEnds does not carry over to later
    // paragraphs.
    BlockState block = s.para.block;
    if (pageBreakPending) {
        block.pageBreakBefore = true;
        pageBreakPending = false;
    }
    keptWords::paragraphEnds(*this, block);
    started = true;
    hiddenFormat = -1;
    // Groups record this number when they open, which tells later whether they began in the
    // current paragraph.
    ++serial;
    paragraph.blockFormat = formats.blockFormat(block, kept, doc);
    paragraph.charFormat = currentFormat();
    lists.describe(s.para, paragraph);
    layout.target(level).emplace_back(std::move(paragraph));
    // The moved-from paragraph is replaced with a fresh one before more text can arrive.
    paragraph = model::Paragraph{};
    for (std::unique_ptr<model::Frame>& frame : pendingFrames)
        layout.target(level).emplace_back(std::move(frame));
    pendingFrames.clear();
}

void Parser::endParagraph()
{
    // Queued text still belongs to this paragraph, so it goes in before the paragraph is finished.
    flush();
    finishParagraph(tableLevel());
    prologue.clear();
}

void Parser::breakPage()
{
    // Text before the break ends its own paragraph; the flag then marks the next one finished, or
    // the current one if it is still empty.
    if (!paragraph.text.isEmpty())
        endParagraph();
    pageBreakPending = true;
}

namespace groupWords {

void unicodeSkip(Parser& p, const Word& w)
{
    // A negative count is taken as 0, meaning no fallback characters.
    p.state.top().uc = std::max(0, w.param);
}

void unicode(Parser& p, const Word& w)
{
    p.appendUnicode(w.param);
    p.startUnicodeSkip();
}

void unicodePair(Parser& p, const Word&)
{
    GroupState& s = p.state.top();
    s.restore = s.dest;
    s.canRestore = true;
    s.dest = Dest::Skip;
}

void restore(Parser& p, const Word&)
{
    GroupState& s = p.state.top();
    // Without a remembered destination the word does nothing, and a remembered one is used once
    // per state.
    if (s.canRestore) {
        s.dest = s.restore;
        s.canRestore = false;
    }
}

void skip(Parser& p, const Word&)
{
    p.state.top().dest = Dest::Skip;
}

void paragraph(Parser& p, const Word&)
{
    if (p.state.top().dest == Dest::Body)
        p.endParagraph();
}

void page(Parser& p, const Word&)
{
    if (p.state.top().dest == Dest::Body)
        p.breakPage();
}

void character(Parser& p, const Word& w)
{
    // The code comes from the keyword table's argument, not from a number in the input.
    p.appendUnicode(w.arg);
}

} // namespace groupWords

RtfReader::Outcome RtfReader::read(QByteArrayView rtf)
{
    Outcome outcome;
    if (rtf.size() > maxInput) {
        outcome.error = ReadError::TooLarge;
        return outcome;
    }
    Parser parser(rtf);
    outcome.document = parser.run();
    // Taken after run, which is what fills them.
    outcome.warnings = parser.kept.warnings();
    return outcome;
}

} // namespace rtf
