// Every fact of the real-world corpus's expectations.tsv, checked against what the reader makes.
#include "RtfReadSupport.h"

#include "rtf/DocumentSetup.h"
#include "rtf/KeptRtf.h"
#include "rtf/Rtf.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>
#include <set>

using rtftest::plainText;

namespace {

using Check = std::function<QString(const QTextDocument&)>;

// Turns the escapes of a table field into characters: \n, \t and \r become newline, tab and
// carriage return, and another escaped character stands for itself, so two backslashes give one.
// The five characters a\nbc become four, with a newline after the a. corpus() applies it to the
// expected text of the text rows; format rows are looked up in their raw form.
QString unescape(const QString& s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A backslash that ends the string has nothing to escape and is copied as it is. The
        // length test also keeps the s[++i] below inside the string.
        if (s[i] != u'\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        // The escaped character is consumed here, so it can't start an escape of its own: two
        // backslashes followed by n give a backslash and the letter n, not a newline.
        const QChar c = s[++i];
        out += c == u'n' ? QChar(u'\n') : c == u't' ? QChar(u'\t') : c == u'r' ? QChar(u'\r') : c;
    }
    return out;
}

// The selection of sub inside the first paragraph whose text contains within.
QTextCursor findIn(const QTextDocument& doc, const QString& within, const QString& sub)
{
    // Paragraphs are searched one at a time, so a match can't span two of them. The comparison is
    // case-sensitive, unlike the default of QTextDocument::find(): "Bold" doesn't match "bold".
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const qsizetype at = b.text().indexOf(within);
        if (at < 0)
            continue;
        // The search for sub begins where within begins and runs to the end of the paragraph. Sub
        // may therefore lie past the end of within, which lets a check name a sentence's opening
        // words and then test words further on; text before within isn't considered. When sub is
        // missing, the search moves on to the next paragraph.
        const qsizetype off = b.text().indexOf(sub, at);
        if (off < 0)
            continue;
        // QTextCursor takes a non-const document, hence the cast; the cursor is used here to
        // select, not to edit.
        QTextCursor c(const_cast<QTextDocument*>(&doc));
        c.setPosition(b.position() + int(off));
        // KeepAnchor leaves the anchor at the start, so the selection covers sub exactly. With a
        // block at position 100, off 5 and a sub of 4 characters, it runs from 105 to 109.
        c.setPosition(b.position() + int(off + sub.size()), QTextCursor::KeepAnchor);
        return c;
    }
    // The null cursor means "not found". every() answers false for it and alignment() gives empty
    // flags, so a check on missing text fails.
    return {};
}

// Tests the format of the selected characters one by one and stops at the first that fails. A null
// or empty selection gives false, so missing text can't pass as "no character failed". For the
// same reason a negative property belongs inside the test, as in !bold(f): !every() would also be
// true for missing text.
bool every(const QTextCursor& span, const std::function<bool(const QTextCharFormat&)>& test)
{
    if (span.isNull() || !span.hasSelection())
        return false;
    for (int pos = span.selectionStart(); pos < span.selectionEnd(); ++pos) {
        QTextCursor c(span.document());
        // A cursor reports the format of the character before it, hence the +1: a selection from 5
        // to 8 is read at positions 6, 7 and 8, which gives the formats of characters 5, 6 and 7.
        c.setPosition(pos + 1);
        if (!test(c.charFormat()))
            return false;
    }
    return true;
}

// Compares with the exact Bold weight, so demi-bold or black text doesn't count as bold.
bool bold(const QTextCharFormat& f)
{
    return f.fontWeight() == QFont::Bold;
}
bool italic(const QTextCharFormat& f)
{
    return f.fontItalic();
}
bool underline(const QTextCharFormat& f)
{
    return f.fontUnderline();
}
// Covers these three properties alone: a size, a colour or a strikeout doesn't make text fail.
bool plain(const QTextCharFormat& f)
{
    return !bold(f) && !italic(f) && !underline(f);
}
// Makes a test that demands both properties at once: style(true, false) rejects bold italic text,
// where bold() accepts it. Underline is not looked at.
auto style(bool b, bool i)
{
    return [b, i](const QTextCharFormat& f) { return bold(f) == b && italic(f) == i; };
}
// Makes a test for a link to exactly this address, compared as a string with no URL normalisation.
// The target is captured by value because the returned test outlives the call.
auto href(const QString& target)
{
    return [target](const QTextCharFormat& f) { return f.isAnchor() && f.anchorHref() == target; };
}

// The horizontal alignment of the paragraph that holds the text; the mask drops vertical bits so
// the result can be compared with a single flag. Missing text gives empty flags, which equal none
// of the alignments the checks ask for. A paragraph that sets no alignment reads as AlignLeft.
Qt::Alignment alignment(const QTextDocument& doc, const QString& within)
{
    const QTextCursor c = findIn(doc, within, within);
    return c.isNull() ? Qt::Alignment()
                      : c.block().blockFormat().alignment() & Qt::AlignHorizontal_Mask;
}

// Matches whole paragraphs, so "one" doesn't find "one more", and looks no further than the first
// match. Qt keeps numbers and bullets out of the block's text, so the item is given without them.
// Null stands both for no such paragraph and for one outside a list.
QTextList* listOf(const QTextDocument& doc, const QString& item)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.text() == item)
            return b.textList();
    }
    return nullptr;
}

// Walks the frame tree with an explicit stack, so tables nested in cells or in other frames are
// found too. Taking from the back makes the order differ from the document's: of two sibling
// tables the later one comes first. Checks that use t[0] therefore test first that there is one
// table.
std::vector<QTextTable*> allTables(const QTextDocument& doc)
{
    std::vector<QTextTable*> out;
    std::vector<QTextFrame*> todo{doc.rootFrame()};
    while (!todo.empty()) {
        QTextFrame* f = todo.back();
        todo.pop_back();
        if (auto* t = qobject_cast<QTextTable*>(f))
            out.push_back(t);
        for (QTextFrame* child : f->childFrames())
            todo.push_back(child);
    }
    return out;
}

// A cell's text on one line: paragraph breaks become spaces, and runs of whitespace shrink to one,
// so a cell of two paragraphs "a" and "b" gives "a b". Row and column count from 0 and must lie
// inside the table. A merged cell gives its text for every position it spans.
QString cellText(QTextTable* t, int r, int c)
{
    QTextCursor cursor = t->cellAt(r, c).firstCursorPosition();
    cursor.setPosition(t->cellAt(r, c).lastPosition(), QTextCursor::KeepAnchor);
    return cursor.selectedText().replace(QChar::ParagraphSeparator, u' ').simplified();
}

// Picture formats in document order. A format carries the picture's name and its display size; the
// pixels are a document resource stored under that name, which the picture checks fetch
// separately.
std::vector<QTextImageFormat> images(const QTextDocument& doc)
{
    std::vector<QTextImageFormat> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFormat f = it.fragment().charFormat();
            if (f.isImageFormat())
                out.push_back(f.toImageFormat());
        }
    }
    return out;
}

// A part the document keeps as an RTF document of its own (a header, a footer, a note), read.
std::shared_ptr<QTextDocument> partDocument(const QByteArray& rtf)
{
    // QTextDocument can't be copied, so the part travels by shared pointer. Cursors and blocks
    // point into the document: a caller that goes on to use them must hold the pointer, as the
    // header checks do with h.
    auto d = std::make_shared<QTextDocument>();
    rtf::readInto(*d, rtf);
    return d;
}

// The first header or footer of these kinds whose text holds the given text.
std::shared_ptr<QTextDocument> headerFooterWith(const QTextDocument& doc,
                                                const std::vector<rtf::HeaderFooterKind>& kinds,
                                                const QString& text)
{
    // Sections come first and the given kinds second, so the result is the earliest section's
    // match, and within it the earliest in the order of kinds. An empty part means the section has
    // none of that kind. Null means no match, so callers test the pointer before they use it.
    for (const rtf::Section& s : rtf::documentSetup(doc).sections) {
        for (const rtf::HeaderFooterKind kind : kinds) {
            const QByteArray& part = s.headersFooters[size_t(kind)];
            if (part.isEmpty())
                continue;
            // The part is RTF, so it is read before the search; control words or escapes in the
            // raw bytes could otherwise split the text or match it by accident.
            auto d = partDocument(part);
            if (plainText(*d).contains(text))
                return d;
        }
    }
    return nullptr;
}

// For facts that don't say which header or footer holds the text. The cast relies on the kinds
// being numbered from 0 to headerFooterKinds - 1, the same numbers that index headersFooters.
std::vector<rtf::HeaderFooterKind> allHeadersFooters()
{
    std::vector<rtf::HeaderFooterKind> all;
    for (int k = 0; k < rtf::headerFooterKinds; ++k)
        all.push_back(rtf::HeaderFooterKind(k));
    return all;
}

// One entry for each note, read as a document and trimmed, so an empty paragraph at the end of a
// note doesn't matter. Checks that compare the whole list also fix the number and order of the
// notes.
QStringList noteTexts(const QTextDocument& doc)
{
    QStringList out;
    for (const rtf::Note& n : rtf::notes(doc))
        out << plainText(*partDocument(n.content)).trimmed();
    return out;
}

// Unlike plainText(), which leaves markers out, this puts a marker's label in its place, so a
// check can see where in the paragraph the mark stands. A, a marker labelled 1 and B give "A1B"
// here and "AB" there.
QString bodyWithMarks(const QTextBlock& block)
{
    QString out;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        out += f.objectType() == rtf::kept::markerObjectType
                   ? f.stringProperty(rtf::kept::MarkerLabelProperty)
                   : it.fragment().text();
    }
    return out;
}

// The text of the frames that show text boxes and shapes.
QStringList textBoxes(const QTextDocument& doc)
{
    QStringList out;
    for (QTextFrame* f : doc.rootFrame()->childFrames()) {
        // A table is a frame too and is passed over; of the rest, a frame counts when it carries
        // the property for its kept RTF. Only direct children of the root frame are looked at.
        if (qobject_cast<QTextTable*>(f) ||
            !f->frameFormat().hasProperty(rtf::kept::FrameRtfStartProperty))
            continue;
        QTextCursor c = f->firstCursorPosition();
        c.setPosition(f->lastPosition(), QTextCursor::KeepAnchor);
        // selectedText() separates paragraphs by U+2029. They become newlines here, not the spaces
        // cellText() uses, so the lines of a text box stay apart.
        out << c.selectedText().replace(QChar::ParagraphSeparator, u'\n').trimmed();
    }
    return out;
}

// The text between each comment's start and end marks.
QStringList commentedText(const QTextDocument& doc)
{
    using K = rtf::kept::MarkerKind;
    QStringList out;
    // Declared outside the paragraph loop, so a comment that runs over a paragraph end goes on
    // collecting. No separator is added there: "ab" and "cd" in two paragraphs give "abcd".
    bool inside = false;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const bool marker = f.objectType() == rtf::kept::markerObjectType;
            // The -1 marks a fragment that is no marker, so ordinary text falls through to the
            // last branch. This relies on no marker kind having that value.
            const int kind = marker ? f.intProperty(rtf::kept::MarkerKindProperty) : -1;
            if (kind == int(K::AnnotationStart)) {
                inside = true;
                // The entry is opened at the start mark, so a comment around no text still yields
                // an empty string, and out.back() below is valid whenever inside is true.
                out << QString();
            } else if (kind == int(K::AnnotationEnd)) {
                inside = false;
            } else if (inside && !marker) {
                // Other markers between the two marks are skipped, so they don't add their
                // placeholder characters to the text.
                out.back() += it.fragment().text();
            }
        }
    }
    return out;
}

// The text the document keeps beside its body: headers, footers, notes and comments.
QString keptText(const QTextDocument& doc)
{
    // Gathers everything into one string for corpus() to search. The newline between parts keeps a
    // one-line text from matching across the end of one part and the start of the next.
    QStringList parts;
    for (const rtf::Section& s : rtf::documentSetup(doc).sections) {
        for (const QByteArray& part : s.headersFooters) {
            if (!part.isEmpty())
                parts << plainText(*partDocument(part));
        }
    }
    parts << noteTexts(doc);
    // A comment's text is taken from its marker's tooltip, where the author's name comes before
    // it, so comments are searched with contains and not compared whole.
    for (const QTextCharFormat& f : rtftest::markersOf(doc, rtf::kept::MarkerKind::Annotation))
        parts << f.stringProperty(rtf::kept::MarkerToolTipProperty);
    return parts.join(u'\n');
}

// An entry of the kept document properties (\info), read in the document's code page; the
// Unicode form (\*\ud) where the document gives one as well.
QString infoEntry(const QTextDocument& doc, QByteArrayView name)
{
    const QTextFrameFormat root = doc.rootFrame()->frameFormat();
    // The properties are kept as RTF bytes on the root frame's format, so they have to be cut out
    // and read like any other RTF.
    const QByteArray kept = root.property(rtf::kept::DocumentRtfProperty).toByteArray();
    const int codePage = root.intProperty(rtf::kept::CodePageProperty);
    // Wraps the entry's content in a minimal document and sends it through the reader, which
    // decodes its escapes. The space after the code page ends that control word: without it, a
    // title "2024" would extend the number 1252 to 12522024. An unset code page reads as 0 and
    // becomes 1252. The entry must come with the bytes it was found in.
    const auto read = [&](QByteArrayView piece, const rtf::keptrtf::Group& entry) {
        return plainText(*partDocument(
            "{\\rtf1\\ansi\\ansicpg" + QByteArray::number(codePage ? codePage : 1252) + ' ' +
            rtf::keptrtf::groupContent(piece, entry).toByteArray() + "}"));
    };
    // The Unicode group is tried first. When it exists but lacks the wanted entry, the search
    // falls through to the plain entry below.
    if (const auto ud = rtf::keptrtf::findGroup(kept, "ud")) {
        const QByteArrayView unicode = rtf::keptrtf::groupContent(kept, *ud);
        if (const auto entry = rtf::keptrtf::findGroup(unicode, name))
            return read(unicode, *entry);
    }
    // A missing entry gives an empty string, which fails a comparison with the expected title or
    // author.
    const auto entry = rtf::keptrtf::findGroup(kept, name);
    return entry ? read(kept, *entry) : QString();
}

// Ends the enclosing function with the condition's source text, so it belongs directly in a
// function that returns QString, not in the small tests handed to every(). Since the first failure
// returns, later lines can rely on earlier ones, such as a size checked before an index. The
// do-while makes it a single statement, usable as a loop body without braces. Commas inside bare
// braces would split the macro's argument, so such lists need parentheses around them.
#define EXPECT(cond)                                                                               \
    do {                                                                                           \
        if (!(cond))                                                                               \
            return QStringLiteral("failed: " #cond);                                               \
    } while (false)

// Rows of kind "format", turned into checks; keyed by file and the start of the fact.
const std::map<QString, Check>& formatChecks()
{
    // Built on the first call and shared by all rows. A check returns an empty string for success
    // and otherwise the failed condition. A key's second half must match the start of the fact
    // letter for letter, because lookup() compares prefixes; a format row that finds no key fails
    // in corpus().
    static const std::map<QString, Check> checks = {
        {"tika_testRTFVarious.rtf|word 'Bold'",
         [](const QTextDocument& d) {
             EXPECT(every(findIn(d, "Bold italic", "Bold"), bold));
             return QString();
         }},
        {"tika_testRTFVarious.rtf|word 'italic'",
         [](const QTextDocument& d) {
             EXPECT(every(findIn(d, "Bold italic", "italic"), italic));
             return QString();
         }},
        {"tika_testRTFVarious.rtf|'This is the header",
         [](const QTextDocument& d) {
             // Kept out of the body, as the fact describes; a text box's text is shown.
             for (const char* s : {"header text", "footer text", "a footnote."})
                 EXPECT(!plainText(d).contains(QLatin1String(s)));
             using K = rtf::HeaderFooterKind;
             // Either kind will do: the fact is about where the text is kept, not about which
             // pages show it.
             EXPECT(headerFooterWith(d, {K::Header, K::HeaderRight}, "This is the header text."));
             EXPECT(headerFooterWith(d, {K::Footer, K::FooterRight}, "This is the footer text."));
             // On a string list, contains() compares whole entries, so the note must have exactly
             // this text once trimmed; on plainText() it looks for a substring.
             EXPECT(noteTexts(d).contains("This is a footnote."));
             EXPECT(textBoxes(d).contains("Here is a text box"));
             return QString();
         }},
        {"tika_testRTFVarious.rtf|Gothic letters",
         [](const QTextDocument& d) {
             // This letter lies outside the 16-bit range, so QString holds it as the pair D800
             // DF32. The match needs both halves, side by side and in that order.
             EXPECT(plainText(d).contains(QStringLiteral("\U00010332")));
             return QString();
         }},
        {"tika_testRTFBoldItalic.rtf|'bold' (first",
         [](const QTextDocument& d) {
             EXPECT(every(findIn(d, "bold", "bold"), style(true, false)));
             return QString();
         }},
        {"tika_testRTFBoldItalic.rtf|in 'bold italic'",
         [](const QTextDocument& d) {
             // The space belongs to the bold run, so the change of style has to fall exactly
             // before the i of "italic".
             EXPECT(every(findIn(d, "bold italic", "bold "), style(true, false)));
             EXPECT(every(findIn(d, "bold italic", "italic"), style(true, true)));
             return QString();
         }},
        {"tika_testRTFBoldItalic.rtf|in 'italic bold'",
         [](const QTextDocument& d) {
             EXPECT(every(findIn(d, "italic bold", "italic "), style(true, true)));
             EXPECT(every(findIn(d, "italic bold", "bold"), style(true, false)));
             return QString();
         }},
        {"tika_testRTFBoldItalic.rtf|a paragraph 'italic'",
         [](const QTextDocument& d) {
             // findIn() would stop at the first paragraph that merely contains "italic", so this
             // loop asks for a paragraph equal to it. The cursor begins without a selection, so
             // every() fails if none is found. The 6 is the length of the word.
             QTextCursor c(const_cast<QTextDocument*>(&d));
             for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
                 if (b.text() == "italic") {
                     c.setPosition(b.position());
                     c.setPosition(b.position() + 6, QTextCursor::KeepAnchor);
                 }
             }
             EXPECT(every(c, style(false, true)));
             return QString();
         }},
        {"tika_testRTFBoldItalic.rtf|'bold then '",
         [](const QTextDocument& d) {
             const QString p = "bold then italic then not bold";
             // The three pieces cover the 30-character sentence without a gap, 10 + 11 + 9, so
             // each space is tested too: the one before "not" already belongs to the italic run.
             EXPECT(every(findIn(d, p, "bold then "), style(true, false)));
             EXPECT(every(findIn(d, p, "italic then"), style(true, true)));
             EXPECT(every(findIn(d, p, " not bold"), style(false, true)));
             return QString();
         }},
        {"tika_testRTFBoldItalic.rtf|'italic then '",
         [](const QTextDocument& d) {
             const QString p = "italic then bold then not italic";
             EXPECT(every(findIn(d, p, "italic then "), style(false, true)));
             EXPECT(every(findIn(d, p, "bold then"), style(true, true)));
             EXPECT(every(findIn(d, p, " not italic"), style(true, false)));
             return QString();
         }},
        {"tika_testRTFHyperlink.rtf|'frequently asked",
         [](const QTextDocument& d) {
             EXPECT(every(findIn(d, "frequently asked questions", "frequently asked questions"),
                          href("http://r.office.microsoft.com/r/rlidwelcomeFAQ?clid=1033")));
             return QString();
         }},
        {"tika_testRTFHyperlinkAndStyles.rtf|'DIP' is",
         [](const QTextDocument& d) {
             EXPECT(every(findIn(d, "DIP: Dip", "DIP"), style(true, true)));
             // Only bold is asked of the rest of the paragraph, whereas style() above fixes italic
             // as well.
             EXPECT(every(findIn(d, "DIP: Dip", ": Dip, Caesar.doc"), bold));
             return QString();
         }},
        {"tika_testRTFHyperlinkAndStyles.rtf|'Dip, Caesar.doc' links",
         [](const QTextDocument& d) {
             // The target is a relative file path and has to stay one: backslashes and the space
             // are kept, not turned into URL form.
             EXPECT(every(findIn(d, "DIP: Dip", "Dip, Caesar.doc"),
                          href("..\\..\\SAUCES\\Dips\\Dip, Caesar.doc")));
             return QString();
         }},
        {"tika_testRTF_nestedHyperlinkPageRef.rtf|'42'",
         [](const QTextDocument& d) {
             // A link inside the document is written as # and the bookmark's name.
             EXPECT(every(findIn(d, "42", "42"), href("#target")));
             return QString();
         }},
        {"tika_testRTFTableCellSeparation.rtf|table of 4",
         [](const QTextDocument& d) {
             const auto t = allTables(d);
             // The size is tested first, so t[0] isn't touched when there is no table. Rows count
             // from 0, which makes row 3 below the last of the 4.
             EXPECT(t.size() == 1 && t[0]->rows() == 4 && t[0]->columns() == 2);
             EXPECT(cellText(t[0], 0, 0) == "a" && cellText(t[0], 0, 1) == "b");
             EXPECT(cellText(t[0], 3, 0) == "ö" && cellText(t[0], 3, 1) == "ü");
             return QString();
         }},
        {"tika_testRTFListMicrosoftWord.rtf|'one' is",
         [](const QTextDocument& d) {
             EXPECT(listOf(d, "one") &&
                    listOf(d, "one")->format().style() == QTextListFormat::ListDecimal);
             EXPECT(listOf(d, "one")->itemNumber(listOf(d, "one")->item(0)) == 0);
             return QString();
         }},
        {"tika_testRTFListMicrosoftWord.rtf|'first','second'",
         [](const QTextDocument& d) {
             for (const char* item : {"first", "second", "third"})
                 EXPECT(listOf(d, item) &&
                        listOf(d, item)->format().style() == QTextListFormat::ListDisc);
             return QString();
         }},
        {"tika_testRTFListLibreOffice.rtf|'one' is",
         [](const QTextDocument& d) {
             EXPECT(listOf(d, "one") &&
                    listOf(d, "one")->format().style() == QTextListFormat::ListDecimal);
             return QString();
         }},
        {"tika_testRTFListLibreOffice.rtf|'first' is",
         [](const QTextDocument& d) {
             EXPECT(listOf(d, "first") &&
                    listOf(d, "first")->format().style() == QTextListFormat::ListDisc);
             return QString();
         }},
        {"tika_testBinControlWord.rtf|one OLE object",
         [](const QTextDocument& d) {
             // The picture is a metafile: not shown, and its bytes are not text.
             EXPECT(images(d).empty());
             EXPECT(!plainText(d).contains(QChar(0xFF)));
             return QString();
         }},
        {"tika_testBinControlWord.rtf|after the object",
         [](const QTextDocument& d) {
             EXPECT(plainText(d).contains("\t\t\t"));
             return QString();
         }},
        {"tika_testRTF_annotation_spacing.rtf|annotation by",
         [](const QTextDocument& d) {
             EXPECT(plainText(d).contains("This is supercalifragilistic"));
             EXPECT(!plainText(d).contains("This is a comment"));
             const auto comments = rtftest::markersOf(d, rtf::kept::MarkerKind::Annotation);
             // This must come before the two uses of comments[0] below.
             EXPECT(comments.size() == 1);
             // The tooltip names the comment's author before its text.
             EXPECT(comments[0].stringProperty(rtf::kept::MarkerToolTipProperty) ==
                    "Allison, Timothy B.: This is a comment");
             // The comment's own control words have to survive in the kept RTF, not just the text
             // shown in the tooltip.
             EXPECT(comments[0]
                        .property(rtf::kept::MarkerRtfProperty)
                        .toByteArray()
                        .contains("\\atnid ATB"));
             // The comment covers three letters in the middle of "supercalifragilistic". Its marks
             // split the word into superc, ali and fragilistic, and the first test above requires
             // plainText() to join them again without a gap.
             EXPECT(commentedText(d) == QStringList{"ali"});
             return QString();
         }},
        {"pandoc_footnote.rtf|two footnotes",
         [](const QTextDocument& d) {
             EXPECT(!plainText(d).contains("See Sahlins"));
             EXPECT(!plainText(d).contains("A complete bibliography"));
             // The equality fixes the number and order of the notes. QStringList takes its braces
             // inside parentheses here because of the comma between the two strings.
             EXPECT(noteTexts(d) ==
                    QStringList({"See Sahlins, Bateson, and Geertz for a complete bibliography.",
                                 "A complete bibliography will be found at the end of this "
                                 "chapter."}));
             return QString();
         }},
        {"pandoc_formatting.rtf|word 'formatting'",
         [](const QTextDocument& d) {
             // Capitals are a display property: the stored text stays in lower case, which is how
             // the case-sensitive search finds it.
             EXPECT(every(findIn(d, "formatting", "formatting"), [](const QTextCharFormat& f) {
                 return f.fontCapitalization() == QFont::AllUppercase;
             }));
             return QString();
         }},
        {"pandoc_formatting.rtf|word 'secret'",
         [](const QTextDocument& d) {
             // The hidden word leaves nothing behind: the space before it and the full stop after
             // it end up side by side.
             EXPECT(plainText(d).contains("This is hidden: ."));
             EXPECT(!plainText(d).contains("secret"));
             return QString();
         }},
        {"pandoc_formatting.rtf|'Small Caps'",
         [](const QTextDocument& d) {
             EXPECT(every(findIn(d, "Small Caps", "Small Caps"), [](const QTextCharFormat& f) {
                 return f.fontCapitalization() == QFont::SmallCaps;
             }));
             return QString();
         }},
        {"pandoc_formatting.rtf|'bold' bold;",
         [](const QTextDocument& d) {
             EXPECT(every(findIn(d, "bold", "bold"), style(true, false)));
             EXPECT(every(findIn(d, "italics", "italics"), style(false, true)));
             EXPECT(every(findIn(d, "bold and italics", "bold "), style(true, false)));
             EXPECT(every(findIn(d, "bold and italics", "and italics"), style(true, true)));
             return QString();
         }},
        {"pandoc_formatting.rtf|'underlined' underlined",
         [](const QTextDocument& d) {
             EXPECT(every(findIn(d, "underlined", "underlined"), underline));
             EXPECT(every(findIn(d, "strikeout", "strikeout"),
                          [](const QTextCharFormat& f) { return f.fontStrikeOut(); }));
             return QString();
         }},
        {"pandoc_formatting.rtf|'superscript' is",
         [](const QTextDocument& d) {
             // The x sits directly before the raised word, so naming both finds the right
             // paragraph. Further down, the x itself is tested to show that the raising or
             // lowering doesn't reach back to its neighbour.
             EXPECT(every(findIn(d, "xsuperscript", "superscript"), [](const QTextCharFormat& f) {
                 return f.verticalAlignment() == QTextCharFormat::AlignSuperScript;
             }));
             EXPECT(every(findIn(d, "xsubscript", "subscript"), [](const QTextCharFormat& f) {
                 return f.verticalAlignment() == QTextCharFormat::AlignSubScript;
             }));
             EXPECT(every(findIn(d, "xsubscript", "x"), [](const QTextCharFormat& f) {
                 return f.verticalAlignment() == QTextCharFormat::AlignNormal;
             }));
             return QString();
         }},
        {"pandoc_image.rtf|one JPEG picture",
         [](const QTextDocument& d) {
             const auto all = images(d);
             EXPECT(all.size() == 1);
             EXPECT(all[0].width() == 192.0 && all[0].height() == 192.0);
             // The format is of use only if the picture is stored under the name it gives, so the
             // resource is looked up as well.
             EXPECT(!d.resource(QTextDocument::ImageResource, QUrl(all[0].name())).isNull());
             return QString();
         }},
        {"pandoc_list_complex.rtf|nested lists 6",
         [](const QTextDocument& d) {
             // A set, so a style used at several levels counts once and the final comparison also
             // rules out styles not named. The indent starts at 1 for a top-level list, which
             // makes 6 the sixth level; without lists deepest would stay 0 and fail.
             std::set<int> styles;
             int deepest = 0;
             for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
                 if (b.textList()) {
                     styles.insert(b.textList()->format().style());
                     deepest = std::max(deepest, b.textList()->format().indent());
                 }
             }
             EXPECT(deepest == 6);
             // The parentheses around the set keep its commas from splitting the macro's argument.
             EXPECT(styles ==
                    (std::set<int>{QTextListFormat::ListDecimal, QTextListFormat::ListLowerAlpha,
                                   QTextListFormat::ListLowerRoman, QTextListFormat::ListUpperAlpha,
                                   QTextListFormat::ListUpperRoman, QTextListFormat::ListDisc}));
             EXPECT(!listOf(d, "Out of list!"));
             return QString();
         }},
        {"pandoc_list_legacy.rtf|legacy Word",
         [](const QTextDocument& d) {
             EXPECT(listOf(d, "Numbered") &&
                    listOf(d, "Numbered")->format().style() == QTextListFormat::ListDecimal);
             EXPECT(listOf(d, "Bulleted") &&
                    listOf(d, "Bulleted")->format().style() == QTextListFormat::ListDisc);
             EXPECT(listOf(d, "Numbered") != listOf(d, "Bulleted"));
             return QString();
         }},
        {"pandoc_list_simple.rtf|'one','two' bullet",
         [](const QTextDocument& d) {
             // textList() gives the same object for paragraphs of one list, so comparing pointers
             // tells whether two items share a list. "new list" must have an object of its own,
             // even if it looks the same.
             EXPECT(listOf(d, "one") && listOf(d, "one") == listOf(d, "two"));
             EXPECT(listOf(d, "sub") && listOf(d, "sub")->format().indent() == 2);
             EXPECT(listOf(d, "new list") && listOf(d, "new list") != listOf(d, "one"));
             return QString();
         }},
        {"pandoc_list_simple.rtf|paragraph ends are",
         [](const QTextDocument& d) {
             EXPECT(plainText(d).contains("one\ntwo\nsub"));
             // The bullet must come from the list's format, not stand in the text as a character.
             EXPECT(!plainText(d).contains(QChar(0x2022)));
             return QString();
         }},
        {"pandoc_table_nested.rtf|three nesting levels",
         [](const QTextDocument& d) {
             const auto t = allTables(d);
             EXPECT(t.size() == 3);
             // The innermost table is recognised by its shape, two rows and no child frames, since
             // allTables() doesn't return document order. It stays null when no table fits, which
             // the next condition tests before using it.
             QTextTable* inner = nullptr;
             for (QTextTable* table : t)
                 if (table->childFrames().isEmpty() && table->rows() == 2)
                     inner = table;
             EXPECT(inner && inner->columns() == 2);
             EXPECT(cellText(inner, 0, 0) == "Deep A" && cellText(inner, 1, 1) == "Deep D");
             return QString();
         }},
        {"pandoc_table_nested_malformed_itap.rtf|malformed",
         [](const QTextDocument& d) {
             // A lower bound, because broken nesting allows more than one structure; what must
             // hold is that some tables come out and the text isn't lost.
             EXPECT(allTables(d).size() >= 2);
             EXPECT(plainText(d).contains("Child at skipped level"));
             return QString();
         }},
        {"lo_fdo62977.rtf|paragraph is right",
         [](const QTextDocument& d) {
             EXPECT(alignment(d, "年") == Qt::AlignRight);
             return QString();
         }},
        {"lo_tdf87034.rtf|'3' and '4'",
         [](const QTextDocument& d) {
             const auto sup = [](const QTextCharFormat& f) {
                 return f.verticalAlignment() == QTextCharFormat::AlignSuperScript;
             };
             EXPECT(every(findIn(d, "B3C4D", "3"), sup) && every(findIn(d, "B3C4D", "4"), sup));
             // Negating every() is sound here because the line above has already found the
             // paragraph, and C is a single character inside it.
             EXPECT(!every(findIn(d, "B3C4D", "C"), sup));
             EXPECT(noteTexts(d) == QStringList{"F"});
             return QString();
         }},
        {"lo_tdf87034.rtf|footnote reference",
         [](const QTextDocument& d) {
             const QTextCursor c = findIn(d, "B3C4D", "B3C4D");
             // With the marker's label in its place, the reference must fall between A and B;
             // plainText() would leave it out.
             EXPECT(!c.isNull() && bodyWithMarks(c.block()) == "A1B3C4D");
             return QString();
         }},
        {"tika_testRTFBoldPlain.rtf|'Hank' is",
         [](const QTextDocument& d) {
             const auto h = headerFooterWith(d, allHeadersFooters(), "Hank");
             EXPECT(h && every(findIn(*h, "Hank", "Hank"), bold));
             return QString();
         }},
        {"tika_testRTFBoldPlain.rtf|'Anna Smith' is",
         [](const QTextDocument& d) {
             const auto h = headerFooterWith(d, allHeadersFooters(), "Anna Smith");
             // The negation is inside the test and not before every(), so missing text fails
             // instead of passing.
             EXPECT(h && every(findIn(*h, "Anna Smith", "Anna Smith"),
                               [](const QTextCharFormat& f) { return !bold(f); }));
             return QString();
         }},
        {"tika_testRTFBoldPlain.rtf|'Animal Hospital'",
         [](const QTextDocument& d) {
             const auto h = headerFooterWith(d, {rtf::HeaderFooterKind::Header}, "Animal Hospital");
             EXPECT(h && every(findIn(*h, "Animal Hospital", "Animal Hospital"), bold));
             // The pointer can be used without a test here because the line above has returned
             // when it is null.
             EXPECT(alignment(*h, "Animal Hospital") == Qt::AlignHCenter);
             return QString();
         }},
        {"lo_footer-para.rtf|first-page footer",
         [](const QTextDocument& d) {
             const auto f =
                 headerFooterWith(d, {rtf::HeaderFooterKind::FooterFirst}, "All Rights Reserved.");
             EXPECT(f && alignment(*f, "All Rights Reserved.") == Qt::AlignHCenter);
             return QString();
         }},
        {"lo_fdo45182.rtf|footnote text",
         [](const QTextDocument& d) {
             EXPECT(noteTexts(d) == QStringList{QStringLiteral("živností")});
             return QString();
         }},
        {"tika_testRTF-ms932.rtf|document title",
         [](const QTextDocument& d) {
             EXPECT(infoEntry(d, "title") == QStringLiteral("タイトル"));
             return QString();
         }},
        {"tika_testRTFJapanese.rtf|\\info title",
         [](const QTextDocument& d) {
             // The expected title ends in an ideographic space, which works because infoEntry()
             // returns the text untrimmed.
             EXPECT(infoEntry(d, "title") == QStringLiteral("ゾルゲと尾崎、淡々と最期　"));
             EXPECT(infoEntry(d, "author") == "VMazel");
             EXPECT(infoEntry(d, "comment") == "StarWriter");
             return QString();
         }},
        {"pandoc_list_complex.rtf|\\info title",
         [](const QTextDocument& d) {
             EXPECT(infoEntry(d, "title") == "Text before list");
             EXPECT(infoEntry(d, "author") == "Cynthia Johnson");
             return QString();
         }},
        {"lo_fdo81892.rtf|paragraph 'Performance'",
         [](const QTextDocument& d) {
             EXPECT(alignment(d, "Performance") == Qt::AlignHCenter);
             return QString();
         }},
        {"lo_fdo81892.rtf|one-cell table",
         [](const QTextDocument& d) {
             const auto t = allTables(d);
             EXPECT(t.size() == 1 && cellText(t[0], 0, 0) == "13");
             // This is the alignment of the table itself, not of the paragraph in its cell.
             EXPECT(t[0]->format().alignment() == Qt::AlignHCenter);
             return QString();
         }},
        {"lo_fdo82078.rtf|'after' is NOT bold",
         [](const QTextDocument& d) {
             EXPECT(every(findIn(d, "after", "after"),
                          [](const QTextCharFormat& f) { return !bold(f); }));
             return QString();
         }},
        {"lo_cs-bold.rtf|'bold' is bold",
         [](const QTextDocument& d) {
             EXPECT(every(findIn(d, "bold", "bold"), bold));
             return QString();
         }},
        {"lo_fdo47326.rtf|'®' is superscript",
         [](const QTextDocument& d) {
             EXPECT(every(findIn(d, "®", "®"), [](const QTextCharFormat& f) {
                 return f.verticalAlignment() == QTextCharFormat::AlignSuperScript;
             }));
             return QString();
         }},
        {"rpk_testMultiByteHex.rtf|font f0 name",
         [](const QTextDocument& d) {
             // The letters of the font name are full-width, not ASCII, so the name has to be
             // decoded correctly and not just the text.
             EXPECT(every(findIn(d, "お元気", "お元気"), [](const QTextCharFormat& f) {
                 return f.fontFamilies().toStringList() ==
                        QStringList{QStringLiteral("ＭＳ Ｐゴシック")};
             }));
             return QString();
         }},
        {"rpk_test10001Encoding.rtf|text is bold",
         [](const QTextDocument& d) {
             const QTextCursor c = findIn(d, "お読み", "お読みください");
             EXPECT(every(
                 c, [](const QTextCharFormat& f) { return bold(f) && f.fontPointSize() == 25.0; }));
             EXPECT(c.block().textList());
             return QString();
         }},
        {"rpk_testUpr.rtf|the whole \\fonttbl",
         [](const QTextDocument& d) {
             EXPECT(!plainText(d).contains("Times New Roman"));
             EXPECT(plainText(d).contains("End User License Agreement"));
             return QString();
         }},
        {"striprtf_calcium_score.rtf|table cell texts",
         [](const QTextDocument& d) {
             const auto t = allTables(d);
             EXPECT(!t.empty());
             // Collects the non-empty cells of tables without child frames; an outer table would
             // repeat the text of those inside it. Cells go row by row, so a label and its value
             // stand next to each other, and the joined string must hold the whole expected run
             // without a break.
             QStringList cells;
             for (QTextTable* table : t)
                 for (int r = 0; table->childFrames().isEmpty() && r < table->rows(); ++r)
                     for (int c = 0; c < table->columns(); ++c)
                         if (!cellText(table, r, c).isEmpty())
                             cells << cellText(table, r, c);
             EXPECT(cells.join(u'|').contains("Coronararterie|Calcium-Score|RCA|0|LM|0|"
                                              "LAD/RIVA|0|CX|0|Gesamt Calcium-Score|0"));
             return QString();
         }},
        {"striprtf_mac_textedit_hyperlink.rtf|'github'",
         [](const QTextDocument& d) {
             EXPECT(every(findIn(d, "github (real)", "github"),
                          href("http://github.com/joshy/striprtf")));
             // An address without a scheme stays as written; nothing is put before it.
             EXPECT(every(findIn(d, "striprtf.dev (plain)", "striprtf.dev"), href("striprtf.dev")));
             return QString();
         }},
        {"rtfpipe_RtfParserTest_0.rtf|'Hello world' 16pt",
         [](const QTextDocument& d) {
             EXPECT(every(findIn(d, "Hello", "Hello world"), [](const QTextCharFormat& f) {
                 return f.fontPointSize() == 16.0 && !bold(f);
             }));
             EXPECT(every(findIn(d, "{RTF}", "{RTF}"), [](const QTextCharFormat& f) {
                 return bold(f) && f.fontPointSize() == 16.0 &&
                        f.fontFamilies().toStringList() == QStringList{"Courier New"};
             }));
             return QString();
         }},
        {"rtfpipe_Test01.rtf|'bold' bold, 'italic'",
         [](const QTextDocument& d) {
             const QString p = "and some bold";
             // The named words come later in the same paragraph: the search starts at the opening
             // words and runs to its end.
             EXPECT(every(findIn(d, p, "bold"), bold));
             EXPECT(every(findIn(d, p, "italic"), italic));
             EXPECT(every(findIn(d, p, "underlined"), underline));
             EXPECT(every(findIn(d, p, "strikethrough"),
                          [](const QTextCharFormat& f) { return f.fontStrikeOut(); }));
             return QString();
         }},
        {"rtfpipe_Test01.rtf|in 'some combined",
         [](const QTextDocument& d) {
             const QString p = "some combined styles";
             EXPECT(every(findIn(d, p, "bold+"), bold));
             EXPECT(every(findIn(d, p, "italic+"), style(true, true)));
             EXPECT(every(findIn(d, p, "underlined"), [](const QTextCharFormat& f) {
                 return bold(f) && italic(f) && underline(f);
             }));
             // After the piece with all three properties the text must be back to none of them,
             // which shows that the styles end with their groups.
             EXPECT(every(findIn(d, p, " vs. normal"), plain));
             return QString();
         }},
        {"rtfpipe_Test01.rtf|'abc' is in font Symbol",
         [](const QTextDocument& d) {
             // The text stays the letters abc with Symbol as its font; it is not translated into
             // the characters that font would show.
             EXPECT(every(findIn(d, "symbols", "abc"), [](const QTextCharFormat& f) {
                 return italic(f) && f.foreground().color() == QColor(255, 0, 0) &&
                        f.background().color() == QColor(0, 0, 255) &&
                        f.fontFamilies().toStringList() == QStringList{"Symbol"};
             }));
             return QString();
         }},
        {"rtfpipe_Test01.rtf|', normal' after",
         [](const QTextDocument& d) {
             EXPECT(every(findIn(d, "some nested styles", "normal"),
                          [](const QTextCharFormat& f) { return !bold(f); }));
             return QString();
         }},
        {"rtfpipe_rtf2xml_headers_footers.rtf|page breaks",
         [](const QTextDocument& d) {
             // The page break is a property of the paragraph that follows it, not a character.
             // Missing text gives a default block format, whose policy is automatic, so the
             // comparison fails.
             for (const char* p : {"Body Text page 2", "Body Text page 3"})
                 EXPECT(findIn(d, p, p).block().blockFormat().pageBreakPolicy() ==
                        QTextFormat::PageBreak_AlwaysBefore);
             return QString();
         }},
        {"rtfpipe_rtf2xml_headers_footers.rtf|header/footer texts",
         [](const QTextDocument& d) {
             // Compares the whole body, so stray header or footer text, or an extra paragraph
             // between these three, would fail.
             EXPECT(plainText(d).trimmed() == "Body Text\nBody Text page 2\nBody Text page 3");
             return QString();
         }},
        {"rtfpipe_rtf2xml_headers_footers.rtf|headers: left",
         [](const QTextDocument& d) {
             EXPECT(!plainText(d).contains("Header") && !plainText(d).contains("Footer"));
             return QString();
         }},
        {"rtfpipe_rtf2xml_Hyperlink.rtf|link targets",
         [](const QTextDocument& d) {
             EXPECT(every(findIn(d, "Include file ../", "../../Desktop/any_document.rtf"),
                          href("../../Desktop/any_document.rtf")));
             EXPECT(every(findIn(d, "Include www link http", "http://www.cnn.com/"),
                          href("http://www.cnn.com/")));
             // The address keeps the field's own percent-encoding.
             EXPECT(every(findIn(d, "Hyperlink with email", "mailto:"),
                          href("mailto:phthenry@earthlink.net?subject=subject%20line")));
             EXPECT(every(findIn(d, "within doc", "bookmark_1"), href("#bookmark_1")));
             return QString();
         }},
        {"rtfpipe_rtf2xml_italics_plain.rtf|paragraph 1 justified",
         [](const QTextDocument& d) {
             EXPECT(alignment(d, "This is a sample photo cutline.") == Qt::AlignJustify);
             EXPECT(alignment(d, "Joe Collins") == Qt::AlignRight);
             EXPECT(every(findIn(d, "Joe Collins", "Joe Collins THE LOCAL GAZETTE"), bold));
             EXPECT(every(findIn(d, "Lorems", "Lorems"), bold));
             EXPECT(alignment(d, "Lorems") == Qt::AlignJustify);
             EXPECT(every(findIn(d, "As an excuse", "The Local Gazette"), italic));
             return QString();
         }},
        {"rtfjs_paragraph-properties.rtf|'is' 22pt",
         [](const QTextDocument& d) {
             const QString p = "This is a simple";
             // Searching for "is" would hit the end of "This", at offset 2. "is a" is found at
             // offset 5, and the next two lines shrink the selection to its first two characters:
             // the first drops the anchor, the second selects again.
             QTextCursor is = findIn(d, p, "is a");
             is.setPosition(is.selectionStart());
             is.setPosition(is.position() + 2, QTextCursor::KeepAnchor);
             EXPECT(every(is, [](const QTextCharFormat& f) { return f.fontPointSize() == 22; }));
             EXPECT(every(findIn(d, p, "simple "), style(true, false)));
             EXPECT(every(findIn(d, p, "five "), [](const QTextCharFormat& f) {
                 return bold(f) && underline(f) && !italic(f);
             }));
             EXPECT(every(findIn(d, p, "paragraph "), [](const QTextCharFormat& f) {
                 return bold(f) && underline(f) && italic(f);
             }));
             EXPECT(every(findIn(d, p, "document"), style(false, true)));
             // The final full stop is tested too, so the italic run must end right before it.
             EXPECT(every(findIn(d, p, "."), plain));
             return QString();
         }},
        {"rtfjs_paragraph-properties.rtf|'second ' coloured",
         [](const QTextDocument& d) {
             EXPECT(every(findIn(d, "second paragraph", "second "), [](const QTextCharFormat& f) {
                 return f.foreground().color() == QColor(0, 77, 187);
             }));
             return QString();
         }},
        {"rtfjs_paragraph-properties.rtf|paragraph 4 right",
         [](const QTextDocument& d) {
             EXPECT(alignment(d, "fourth paragraph") == Qt::AlignRight);
             EXPECT(alignment(d, "left aligned again") == Qt::AlignLeft);
             return QString();
         }},
        {"rtfjs_paragraph-properties.rtf|paragraph 2 is centred",
         [](const QTextDocument& d) {
             EXPECT(alignment(d, "second paragraph") == Qt::AlignHCenter);
             return QString();
         }},
        {"rtfjs_superscript-subscript.rtf|'super' superscript",
         [](const QTextDocument& d) {
             const QString p = "Normalsupersub";
             const auto va = [](QTextCharFormat::VerticalAlignment v) {
                 return [v](const QTextCharFormat& f) { return f.verticalAlignment() == v; };
             };
             // The word is three runs without spaces: "Normal" takes 6 characters, so "super"
             // starts at offset 6 and "sub" at 11.
             EXPECT(every(findIn(d, p, "super"), va(QTextCharFormat::AlignSuperScript)));
             EXPECT(every(findIn(d, p, "sub"), va(QTextCharFormat::AlignSubScript)));
             EXPECT(
                 every(findIn(d, p, " and normal once again."), va(QTextCharFormat::AlignNormal)));
             return QString();
         }},
        {"rtfjs_simplepng.rtf|one PNG picture",
         [](const QTextDocument& d) {
             const auto all = images(d);
             EXPECT(all.size() == 1);
             // Checks the decoded pixels, not the display size in the format. A resource that is
             // absent or no image gives a null QImage of size 0 x 0, which fails the next line.
             const QImage image =
                 d.resource(QTextDocument::ImageResource, QUrl(all[0].name())).value<QImage>();
             EXPECT(image.size() == QSize(32, 23));
             // plainText() leaves out the markers of kept parts but not pictures, so the picture's
             // own replacement character is removed first. What remains must be blank: none of the
             // picture's data has come through as text.
             EXPECT(plainText(d).remove(QChar::ObjectReplacementCharacter).trimmed().isEmpty());
             return QString();
         }},
    };
    return checks;
}

// Rows this reader answers differently on purpose, with the reason.
const std::map<QString, QString>& reasons()
{
    // The value becomes the skip message. corpus() looks here after the file has been read
    // successfully, so a skipped row still proves that much. Keys follow the same prefix rule as
    // the checks.
    static const std::map<QString, QString> r = {
        {"pandoc_list_complex.rtf|list after 'Start with'",
         QStringLiteral("Qt 6.4's QTextListFormat has no start number")},
    };
    return r;
}

// Rows of kind "contains" whose text the document keeps beside its body (in a header, a
// footer, a note or a comment), and that the body must not show.
const std::map<QString, QString>& besideBody()
{
    // The value completes the message "not kept in ...", so it includes its article. It doesn't
    // restrict the search: keptText() looks through all kept parts.
    static const std::map<QString, QString> r = {
        {"tika_testRTFVarious.rtf|This is a footnote.", "a footnote"},
        {"tika_testRTFVarious.rtf|This is the header text.", "a header"},
        {"tika_testRTFVarious.rtf|This is the footer text.", "a footer"},
        {"tika_testRTFBoldPlain.rtf|Hank", "a header"},
        {"tika_testRTFBoldPlain.rtf|Anna Smith", "a header"},
        {"tika_testRTF_annotation_spacing.rtf|This is a comment", "a comment"},
        {"lo_footer-para.rtf|All Rights Reserved.", "a footer"},
    };
    return r;
}

// Finds the entry whose key names this file before its first bar and whose remainder begins the
// expected text. The key is a prefix of what is looked for, so the map's own find() can't be used
// and the entries are tried in turn. If two keys of a file fit, the shorter sorts first and wins.
// The result must be compared with the end of the same map, which holds for the static maps used
// here.
template <typename Map>
typename Map::const_iterator lookup(const Map& map, const QString& file, const QString& expected)
{
    for (auto it = map.begin(); it != map.end(); ++it) {
        const qsizetype bar = it->first.indexOf(u'|');
        if (it->first.left(bar) == file && expected.startsWith(it->first.mid(bar + 1)))
            return it;
    }
    return map.end();
}

} // namespace

// Qt Test pairs the two slots by name: corpus_data() builds the rows and corpus() runs once for
// each. Every run reads its file into a new document, so rows share no document state and a
// failing row doesn't stop the others.
class TestRtfConformance : public QObject
{
    Q_OBJECT

private slots:
    void corpus_data();
    void corpus();
};

void TestRtfConformance::corpus_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("note");
    // The macro has to expand to a string literal, since it is joined to the literal after it at
    // compile time.
    QFile tsv(QStringLiteral(VANTOREL_RTF_CORPUS "/expectations.tsv"));
    if (!tsv.open(QIODevice::ReadOnly)) {
        // A single row of empty strings, which corpus() recognises by the empty file name and
        // turns into a skip.
        QTest::newRow("corpus absent") << QString() << QString() << QString() << QString();
        return;
    }
    const QStringList lines = QString::fromUtf8(tsv.readAll()).split(u'\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(u'\t');
        if (f.size() < 7)
            continue;
        // The row's name begins with its line in the table, counted from 1 as editors do, so i = 1
        // gives 2. That leads straight from a failure to the fact and keeps names distinct when a
        // file has several facts of one kind.
        QTest::addRow("%d %s %s", i + 1, qPrintable(f[0]), qPrintable(f[4]))
            << f[0] << f[4] << f[5] << f[6];
    }
}

void TestRtfConformance::corpus()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    QFETCH(QString, note);
    // Has to come before the file is opened: with an empty name the path would be the directory
    // itself, and the row would fail instead of being skipped.
    if (file.isEmpty())
        QSKIP("the RTF corpus is not installed (VANTOREL_RTF_CORPUS)");
    QFile input(QStringLiteral(VANTOREL_RTF_CORPUS "/files/") + file);
    QVERIFY(input.open(QIODevice::ReadOnly));
    const QByteArray bytes = input.readAll();
    QTextDocument doc;
    const rtf::Result result = rtf::readInto(doc, bytes);
    // Handled before the general demand for success, because these rows may hold input that isn't
    // RTF. The reader must succeed exactly when isRtf() accepts the bytes: refusing real RTF fails
    // the row, and so does accepting anything else.
    if (kind == QLatin1String("robust")) {
        // Read without crashing or hanging; what the reader made of it must hold together.
        QCOMPARE(result.ok(), rtf::isRtf(bytes));
        // The row's note can ask for more: where it mentions this text, a successful read must
        // also have produced it.
        if (result.ok() && note.contains(QLatin1String("Hello world")))
            QVERIFY(plainText(doc).contains(QStringLiteral("Hello world in {RTF}")));
        return;
    }
    QVERIFY(result.ok());
    // Comes after the read has succeeded and before the kinds are told apart, so a reason can
    // excuse a row of any kind below, but not a failed read.
    if (const auto it = lookup(reasons(), file, expected); it != reasons().end())
        QSKIP(qPrintable(it->second));

    if (kind == QLatin1String("format")) {
        const auto it = lookup(formatChecks(), file, expected);
        // A format fact is prose and can't be checked by itself, so a row without an entry in
        // formatChecks() fails and can't go unnoticed when facts are added.
        QVERIFY2(it != formatChecks().end(), "format row without a check or a reason");
        const QString failure = it->second(doc);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    // From here on the row is about text: the read text and the unescaped expectation go through
    // the same normalisation before they are compared.
    QString text = plainText(doc);
    QString want = unescape(expected);
    // Matches ws as a whole word, so a note with "rows" in it doesn't loosen the comparison.
    static const QRegularExpression ws(QStringLiteral("\\bws\\b"));
    // The stronger form is tested first and wins if a note asks for both. Both sides are treated
    // alike: "a", two spaces and "b" become "ab" here and "a b" with simplified() below.
    if (note.contains(QLatin1String("all whitespace removed"))) {
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        want.remove(QRegularExpression(QStringLiteral("\\s")));
    } else if (note.contains(ws)) {
        text = text.simplified();
        want = want.simplified();
    }
    if (kind == QLatin1String("contains")) {
        // The lookup uses the raw expected text, as the keys do. Two things must hold for such a
        // row: the body doesn't show the text, and one of the kept parts does, so text that is
        // simply lost fails as well.
        if (const auto it = lookup(besideBody(), file, expected); it != besideBody().end()) {
            QVERIFY2(!text.contains(want), "shown in the body");
            QVERIFY2(keptText(doc).contains(want), qPrintable("not kept in " + it->second));
            return;
        }
        // Shows the start of what was read as the failure message, cut at 400 characters to keep
        // the log readable.
        QVERIFY2(text.contains(want), qPrintable(text.left(400)));
    } else if (kind == QLatin1String("absent")) {
        QVERIFY(!text.contains(want));
    } else if (kind == QLatin1String("equals")) {
        // Newlines at the end are dropped on both sides, so the number of empty last paragraphs
        // doesn't matter: "a", newline, "b" and two newlines equals "a", newline, "b". Empty
        // paragraphs elsewhere still count.
        while (text.endsWith(u'\n'))
            text.chop(1);
        while (want.endsWith(u'\n'))
            want.chop(1);
        QCOMPARE(text, want);
    } else {
        // A misspelt kind in the table fails here instead of passing without a check.
        QFAIL(qPrintable(QStringLiteral("unknown kind ") + kind));
    }
}

// Supplies main() with an application object, which fonts and images in the documents need. The
// moc output is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TestRtfConformance)
#include "tst_rtfconformance.moc"
