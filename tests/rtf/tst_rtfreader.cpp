// The RTF reader: tokens, text and encodings, formatting, structure, and hostile input.
#include "RtfReadSupport.h"

#include "rtf/Rtf.h"
#include "rtf/RtfTokenizer.h"
#include "rtf/TabStops.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QTextList>
#include <QTextTable>
#include <QtTest>

#include <memory>

#include <sys/mman.h>

using rtftest::plainText;

namespace {

// Parses into a fresh document. A failed read is only logged, and the document is still returned,
// so the failure shows up in the caller's comparison. Tests that check the error code call
// readInto themselves.
std::unique_ptr<QTextDocument> read(const QByteArray& rtf)
{
    auto doc = std::make_unique<QTextDocument>();
    const rtf::Result result = rtf::readInto(*doc, rtf);
    if (!result.ok())
        qWarning("read failed: error %d", int(result.error));
    return doc;
}

// A document around body text, with a font and colour table as word processors write them.
QByteArray wrap(const QByteArray& body)
{
    // The lone semicolon after \colortbl is entry 0, the automatic colour, so \cf1 is red and
    // \highlight2 is blue. Style 1 is centred, bold and 20 pt, since \fs counts half-points. Tests
    // depend on these indexes and values, so a change here changes what they must expect.
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
           "{\\f1\\fswiss\\fcharset204 Arial Cyr;}{\\f2\\fnil\\fcharset128 MS Mincho;}}"
           "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
           "{\\stylesheet{\\s0 Normal;}{\\s1\\qc\\b\\fs40 heading 1;}{\\*\\cs5\\i Emphasis;}}" +
           body + "}";
}

// Writes the token stream as one line, tokens parted by spaces, until the tokenizer reports End.
// The notation keeps token kinds apart: a bare brace is a group, quotes enclose text, and sym:,
// hex: and bin: mark the rest.
QString dump(const QByteArray& rtf)
{
    rtf::RtfTokenizer tokenizer(rtf);
    QStringList parts;
    for (;;) {
        const rtf::Token t = tokenizer.next();
        using T = rtf::Token::Type;
        switch (t.type) {
        case T::End:
            return parts.join(u' ');
        case T::GroupStart:
            parts << QStringLiteral("{");
            break;
        case T::GroupEnd:
            parts << QStringLiteral("}");
            break;
        case T::Word:
            // The name is cut at 40 characters to keep a failure message short. The parameter is
            // printed only if the word had one, which tells \b from \b0.
            parts << u'\\' +
                         QString::fromLatin1(t.name.first(std::min<qsizetype>(t.name.size(), 40))) +
                         (t.hasParam ? QString::number(t.param) : QString());
            break;
        case T::Symbol:
            // The character code is printed instead of the character, so an escaped brace reads
            // sym:123 and cannot be taken for the start of a group.
            parts << QStringLiteral("sym:%1").arg(int(t.symbol));
            break;
        case T::Hex:
            // A value below 16 is padded with a space, not a zero, so \'05 would read "hex: 5".
            parts << QStringLiteral("hex:%1").arg(int(t.symbol), 2, 16);
            break;
        case T::Text:
            // The quotes make spaces visible: in "\b0  x" the second space belongs to the text and
            // shows as " x".
            parts << u'"' + QString::fromLatin1(t.data) + u'"';
            break;
        case T::Tab:
            parts << QStringLiteral("tab");
            break;
        case T::Binary:
            // Hex keeps braces inside the data apart from group tokens: the bytes a}b read
            // bin:617d62.
            parts << QStringLiteral("bin:") + QString::fromLatin1(t.data.toByteArray().toHex());
            break;
        }
    }
}

// Encodes a plain red image with Qt's own PNG writer, so pictures() knows the exact pixel size it
// has to find again and needs no image on disk.
QByteArray pngBytes(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// Like pngBytes, but JPEG, which goes into the document as raw \bin data. It needs Qt's JPEG
// plugin, both to write the image here and to decode it in the reader.
QByteArray jpegBytes(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return data;
}

// Finds only the tables directly inside the frame and passes over frames of other kinds. A table
// is itself a frame, so nestedTables() calls this again on the outer table to reach the inner one.
std::vector<QTextTable*> tablesOf(QTextFrame* frame)
{
    std::vector<QTextTable*> out;
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* t = qobject_cast<QTextTable*>(child))
            out.push_back(t);
    }
    return out;
}

} // namespace

// A slot whose name ends in _data fills the rows for the slot of the same name, which Qt Test then
// runs once a row. Tests share no members; each builds its own documents, so they can run alone or
// in any order.
class TestRtfReader : public QObject
{
    Q_OBJECT

private slots:
    void tokens_data();
    void tokens();
    void text_data();
    void text();
    void encodings_data();
    void encodings();
    void characterFormats();
    void paragraphFormats();
    void styles();
    void explicitPropertiesBeatTheStyle_data();
    void explicitPropertiesBeatTheStyle();
    void raisedAndLoweredText();
    void tabStops_data();
    void tabStops();
    void tables();
    void mergedAndUnevenCells();
    void nestedTables();
    void lists();
    void pictures();
    void hyperlinks();
    void hostileInput_data();
    void hostileInput();
    void failedLoadLeavesDocument();
    void tooLargeIsRefused();
    void loadIsNotUndoableAndUnmodified();
    void insertAtCursor();
};

// The expected strings use the notation of dump(). These rows concern only the splitting into
// tokens; skipping fallbacks, decoding bytes and grouping paragraphs belong to the reader and are
// tested further down.
void TestRtfReader::tokens_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    // One space after a control word ends the word and is swallowed. The second one is text.
    QTest::newRow("toggle off keeps only its space")
        << QByteArray("\\b0  x") << QStringLiteral("\\b0 \" x\"");
    QTest::newRow("negative parameter, fallback not eaten")
        << QByteArray("\\u-3913?") << QStringLiteral("\\u-3913 \"?\"");
    QTest::newRow("hex escape") << QByteArray("\\'e9") << QStringLiteral("hex:e9");
    QTest::newRow("escaped brace") << QByteArray("\\{") << QStringLiteral("sym:123");
    // If names were cut at 32 letters, the last letter and the digit would turn into document
    // text.
    QTest::newRow("33-letter word is one word")
        << QByteArray("\\abcdefghijklmnopqrstuvwxyzabcdefg1")
        << QStringLiteral("\\abcdefghijklmnopqrstuvwxyzabcdefg1");
    // A backslash before a line feed is a symbol with code 10, while the plain line breaks in the
    // next row give no token at all.
    QTest::newRow("backslash before LF is a paragraph")
        << QByteArray("a\\\nb") << QStringLiteral("\"a\" sym:10 \"b\"");
    // The ignored line break still ends the run of text, so "a" and "b" arrive as two tokens.
    QTest::newRow("raw CR LF ignored, TAB kept")
        << QByteArray("a\r\nb\tc") << QStringLiteral("\"a\" \"b\" tab \"c\"");
    // Three bytes after the delimiting space belong to \bin, brace included; only the brace after
    // them closes a group.
    QTest::newRow("binary holds a brace")
        << QByteArray("\\bin3 a}b}") << QStringLiteral("bin:617d62 }");
    // The count asks for two billion bytes but two are left, so the token holds just 61 and 62.
    QTest::newRow("binary bounded by the input")
        << QByteArray("\\bin2000000000 ab") << QStringLiteral("bin:6162");
    // The value is clamped to the limits of a 32-bit integer. Wrapping around could turn a huge
    // positive number into a small or negative one.
    QTest::newRow("parameter beyond 32 bits saturates")
        << QByteArray("\\fs99999999999999 \\fs-99999999999999")
        << QStringLiteral("\\fs2147483647 \\fs-2147483648");
    QTest::newRow("truncated hex escape") << QByteArray("a\\'4") << QStringLiteral("\"a\"");
    // The length is passed explicitly because a QByteArray built from a plain literal ends at the
    // first NUL. Like a raw line break, the NUL splits the text into two tokens.
    QTest::newRow("NUL bytes are not text")
        << QByteArray("a\0b", 3) << QStringLiteral("\"a\" \"b\"");
    QTest::newRow("word ends at digits: rtf1foobar")
        << QByteArray("{\\rtf1foobar}") << QStringLiteral("{ \\rtf1 \"foobar\" }");
}

void TestRtfReader::tokens()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QCOMPARE(dump(rtf), expected);
}

void TestRtfReader::text_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    QTest::newRow("space after \\u fallback kept")
        << QByteArray("\\u1055? abc") << QStringLiteral("П abc");
    // Fallback is counted in characters: \'E8 is the first and "a" the second, so both go and only
    // ä, code 228, is left.
    QTest::newRow("fallback of two with \\uc2")
        << QByteArray("{\\uc2\\u228\\'E8a}b") << QStringLiteral("äb");
    QTest::newRow("\\uc0 has no fallback")
        << QByteArray("{\\uc0\\u1055 abc}") << QStringLiteral("Пabc");
    // Three characters are to be skipped but the group ends after one. The rest of the count must
    // lapse there, or "b" and "c" would be lost.
    QTest::newRow("closing brace ends skipping")
        << QByteArray("{\\uc3\\u1055 a}bc") << QStringLiteral("Пbc");
    QTest::newRow("a control word counts as one")
        << QByteArray("\\u1055\\emdash x") << QStringLiteral("Пx");
    QTest::newRow("\\uc scoped to its group")
        << QByteArray("{\\uc2 a}\\u1055?x") << QStringLiteral("aПx");
    // RTF writes code units above 32767 as negative 16-bit numbers: -3913 + 65536 = 61623, which
    // is 0xF0B7.
    QTest::newRow("negative \\u") << QByteArray("\\u-3913?") << QString(QChar(0xF0B7));
    QTest::newRow("\\u-32768") << QByteArray("\\u-32768?") << QString(QChar(0x8000));
    // Neither number fits a signed or unsigned 16-bit code unit as RTF writes them, so each gives
    // the replacement character. Their fallback question marks are still skipped.
    QTest::newRow("out of range \\u")
        << QByteArray("\\u70000?\\u-40000?") << QStringLiteral("\uFFFD\uFFFD");
    // The halves are -10179 + 65536 = 0xD83D and -9047 + 65536 = 0xDCA9. They have to be joined
    // across the skipped question mark between them.
    QTest::newRow("surrogate pair")
        << QByteArray("\\u-10179?\\u-9047?") << QStringLiteral("\U0001F4A9");
    // The first is a high half (0xD800) followed by a letter, the second a low half (0xDF32) with
    // nothing before it. Each becomes one replacement character and the letters around them stay.
    QTest::newRow("lone surrogates")
        << QByteArray("a\\u-10240?b\\u-8398?c") << QStringLiteral("a\uFFFDb\uFFFDc");
    QTest::newRow("specials") << QByteArray("\\emdash\\endash\\~\\-\\_\\bullet\\lquote\\rquote"
                                            "\\ldblquote\\rdblquote")
                              << QStringLiteral("—–\u00A0\u00AD\u2011•‘’“”");
    QTest::newRow("par, line, tab")
        << QByteArray("a\\par b\\line c\\tab d") << QStringLiteral("a\nb\nc\td");
    // \par ends a paragraph: the three between "a" and "b" leave two empty ones, and the last one
    // adds no empty paragraph at the end.
    QTest::newRow("empty paragraphs kept")
        << QByteArray("a\\par\\par\\par b\\par") << QStringLiteral("a\n\n\nb");
    // As hex escapes CR and LF count singly, so \'0d\'0a ends two paragraphs, unlike raw line
    // breaks, which the tokenizer drops.
    QTest::newRow("hex CR and LF end paragraphs")
        << QByteArray("a\\'0db\\'0ac\\'0d\\'0ad") << QStringLiteral("a\nb\nc\n\nd");
    // No text of a document: what is written back leaves them out too.
    QTest::newRow("control characters dropped")
        << QByteArray("a\x7f\\'01b\\u127?\\u133?c") << QStringLiteral("abc");
    QTest::newRow("escaped specials") << QByteArray("\\{a\\}\\\\") << QStringLiteral("{a}\\");
    // The \* mark permits a reader to drop a whole group it does not know. Without the mark, as in
    // the row after this one, only the unknown word goes and the text stays.
    QTest::newRow("unknown \\* destination skipped")
        << QByteArray("a{\\*\\unknownthing hidden}b") << QStringLiteral("ab");
    QTest::newRow("unknown plain word ignored")
        << QByteArray("a\\foobar b") << QStringLiteral("ab");
    QTest::newRow("info, header, footer, footnote, annotation out of the body")
        << QByteArray("{\\info{\\title T}}{\\header H}{\\footerr F}a{\\footnote N}"
                      "{\\*\\atnid X}{\\*\\annotation Y}b")
        << QStringLiteral("ab");
    // These groups hold the number or bullet as plain text for readers without lists. The list
    // format draws its own marker, so keeping them would show it twice.
    QTest::newRow("list markers dropped")
        << QByteArray("{\\listtext 1.\\tab}x{\\pntext *}y") << QStringLiteral("xy");
    QTest::newRow("\\upr takes \\ud")
        << QByteArray("{\\upr{a}{\\*\\ud{\\u1055?}}}") << QStringLiteral("П");
    QTest::newRow("field result shown")
        << QByteArray("{\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}") << QStringLiteral("7");
    // The four bytes are braces. Read as markup they would close the document early and lose "b".
    QTest::newRow("\\bin in body skipped") << QByteArray("a\\bin4 }}{{b") << QStringLiteral("ab");
    // Hiding ends with the group in the first case and with \v0 in the second.
    QTest::newRow("hidden text left out")
        << QByteArray("a{\\v secret}b\\v c\\v0 d") << QStringLiteral("abd");
    // This group is a substitute for readers that cannot nest tables. Showing it would repeat what
    // the nested table already says.
    QTest::newRow("nonesttables fallback dropped")
        << QByteArray("a{\\nonesttables fallback}b") << QStringLiteral("ab");
    // Kept whole and shown as a placeholder that draws its result's text.
    QTest::newRow("OLE object is no text of its own")
        << QByteArray("a{\\object{\\*\\objdata 0102}{\\result R}}b") << QStringLiteral("ab");
    QTest::newRow("what a broken object holds after its result is text")
        << QByteArray("a{\\object{\\*\\objdata 01}{\\result R}{\\tab b}}c")
        << QStringLiteral("a\tbc");
}

// Reads the body twice, once alone and once with text behind the closing brace, and expects the
// same words from both.
void TestRtfReader::text()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    const auto doc = read(wrap(body));
    QCOMPARE(plainText(*doc), expected);
    // Text after the document's closing brace is not part of it.
    const auto trailing = read(wrap(body) + "tail{\\b more}");
    QCOMPARE(plainText(*trailing), expected);
}

void TestRtfReader::encodings_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    // Builds a document without a font table, so the code page in the header alone decides how
    // bytes are decoded. The space after the number is its delimiter and does not reach the text.
    const auto cp = [](int page, const QByteArray& text) {
        return "{\\rtf1\\ansi\\ansicpg" + QByteArray::number(page) + " " + text + "}";
    };
    QTest::newRow("1250") << cp(1250, "\\'9e\\'b9") << QStringLiteral("žą");
    QTest::newRow("1251") << cp(1251, "\\'cf\\'f0\\'e8") << QStringLiteral("При");
    QTest::newRow("1252") << cp(1252, "\\'e9\\'80\\'85") << QStringLiteral("é€…");
    QTest::newRow("1253") << cp(1253, "\\'d9\\'e1") << QStringLiteral("Ωα");
    QTest::newRow("1254") << cp(1254, "\\'f0\\'fe") << QStringLiteral("ğş");
    QTest::newRow("1255") << cp(1255, "\\'e0") << QStringLiteral("א");
    QTest::newRow("1256") << cp(1256, "\\'c7") << QStringLiteral("ا");
    QTest::newRow("1257") << cp(1257, "\\'e0") << QStringLiteral("ą");
    QTest::newRow("1258") << cp(1258, "\\'f2") << QStringLiteral("\u0323");
    QTest::newRow("874") << cp(874, "\\'a1") << QStringLiteral("ก");
    // Lead byte 82 and trail byte b1 come in separate escapes. The lead byte has to wait for its
    // partner before anything is decoded.
    QTest::newRow("932 pair in two escapes")
        << cp(932, "\\'82\\'b1\\'82\\'f1") << QStringLiteral("こん");
    // The second byte of this character is 0x5C, the backslash, which a writer has to escape. It
    // reaches the reader as a symbol, not as a hex escape, and must still complete the pair.
    QTest::newRow("932 trail byte is an escaped backslash")
        << cp(932, "\\'95\\\\") << QStringLiteral("表");
    QTest::newRow("932 NEC extension") << cp(932, "\\'87\\'6f") << QStringLiteral("㎜");
    QTest::newRow("936") << cp(936, "\\'d6\\'d0\\'ce\\'c4") << QStringLiteral("中文");
    QTest::newRow("949") << cp(949, "\\'c7\\'d1") << QStringLiteral("한");
    QTest::newRow("950") << cp(950, "\\'a4\\'a4") << QStringLiteral("中");
    QTest::newRow("mac") << QByteArray("{\\rtf1\\mac \\'8e\\'a5}") << QStringLiteral("é•");
    QTest::newRow("pc") << QByteArray("{\\rtf1\\pc \\'f1\\'f2}") << QStringLiteral("±≥");
    QTest::newRow("pca") << QByteArray("{\\rtf1\\pca \\'9b}") << QStringLiteral("ø");
    QTest::newRow("raw 8-bit bytes in the document code page")
        << cp(1251, "\xcf\xf0\xe8") << QStringLiteral("При");
    // Charset 204 means code page 1251, in which cf is П. After the group closes, the document's
    // 1252 is back and e9 is é again.
    QTest::newRow("font charset overrides the document code page")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 A;}{\\f1\\fcharset204 B;}}"
                      "\\'e9{\\f1\\'cf}\\'e9}")
        << QStringLiteral("éПé");
    // \cpg names the code page directly, where \fcharset gives a charset number that has to be
    // mapped to one.
    QTest::newRow("\\cpg on a font") << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f3\\cpg1253 G;}}"
                                                   "\\f3\\'d9}")
                                     << QStringLiteral("Ω");
    // \deff1 stands before the font table, so it can only be resolved once the table is read.
    // Charset 238 (code page 1250) then applies although the text has no \f.
    QTest::newRow("default font's charset") << QByteArray("{\\rtf1\\ansi\\deff1{\\fonttbl"
                                                          "{\\f1\\fcharset238 CE;}}\\'9e}")
                                            << QStringLiteral("ž");
    QTest::newRow("unknown code page falls back to 1252")
        << cp(99999, "\\'e9") << QStringLiteral("é");
    QTest::newRow("negative code page ignored") << cp(-535, "\\'e9") << QStringLiteral("é");
    // The lead byte is still waiting for its partner when the group ends, and is dropped without a
    // replacement character.
    QTest::newRow("truncated double-byte character") << cp(932, "a\\'82") << QStringLiteral("a");
    // The control word breaks up the pair. The "b" that follows is text of its own and must not be
    // taken as the trail byte.
    QTest::newRow("lead byte cut off by a control word")
        << cp(932, "\\'82\\b b") << QStringLiteral("b");
}

void TestRtfReader::encodings()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QCOMPARE(plainText(*read(rtf)), expected);
}

// Each group holds one distinct word, by which the checks find its format. The groups start from
// \f0\fs24, Times New Roman at 12 pt, and what one sets must not reach the next.
void TestRtfReader::characterFormats()
{
    const auto doc = read(
        wrap("\\f0\\fs24 plain {\\b bold}{\\i italic}{\\ul under}{\\uldb double}{\\ul\\ulnone none}"
             "{\\strike struck}{\\super sup}{\\sub sub}{\\super\\nosupersub back}{\\f1 cyr}"
             "{\\fs40 big}{\\cf1 red}{\\cf9 nocolor}{\\highlight2 marked}{\\caps caps}"
             "{\\b\\i\\plain reset}{\\b\\b0 unbold}"));
    using namespace rtftest;
    const auto weight = [](const QTextCharFormat& f) { return isBold(f); };
    QCOMPARE(formatOf(*doc, "plain", weight), false);
    QCOMPARE(formatOf(*doc, "bold", weight), true);
    QCOMPARE(formatOf(*doc, "italic", [](auto f) { return f.fontItalic(); }), true);
    QCOMPARE(formatOf(*doc, "under", [](auto f) { return f.fontUnderline(); }), true);
    QCOMPARE(formatOf(*doc, "double", [](auto f) { return f.fontUnderline(); }), true);
    QCOMPARE(formatOf(*doc, "none", [](auto f) { return f.fontUnderline(); }), false);
    QCOMPARE(formatOf(*doc, "struck", [](auto f) { return f.fontStrikeOut(); }), true);
    const auto valign = [](const QTextCharFormat& f) { return int(f.verticalAlignment()); };
    QCOMPARE(formatOf(*doc, "sup", valign), int(QTextCharFormat::AlignSuperScript));
    QCOMPARE(formatOf(*doc, "sub", valign), int(QTextCharFormat::AlignSubScript));
    QCOMPARE(formatOf(*doc, "back", valign), int(QTextCharFormat::AlignNormal));
    QCOMPARE(formatOf(*doc, "cyr", [](auto f) { return f.fontFamilies().toStringList(); }),
             QStringList{"Arial Cyr"});
    QCOMPARE(formatOf(*doc, "plain", [](auto f) { return f.fontFamilies().toStringList(); }),
             QStringList{"Times New Roman"});
    // \fs counts half-points: 40 gives 20 pt, and the 24 in force around the groups gives 12 pt.
    QCOMPARE(formatOf(*doc, "big", [](auto f) { return f.fontPointSize(); }), 20.0);
    QCOMPARE(formatOf(*doc, "plain", [](auto f) { return f.fontPointSize(); }), 12.0);
    QCOMPARE(formatOf(*doc, "red", [](auto f) { return f.foreground().color(); }),
             QColor(255, 0, 0));
    // The colour table ends at index 2, so \cf9 names no colour. The property must be absent, not
    // black, so that the text keeps the default colour of the view.
    QCOMPARE(formatOf(*doc, "nocolor",
                      [](auto f) { return f.hasProperty(QTextFormat::ForegroundBrush); }),
             false);
    QCOMPARE(formatOf(*doc, "marked", [](auto f) { return f.background().color(); }),
             QColor(0, 0, 255));
    QCOMPARE(formatOf(*doc, "caps", [](auto f) { return int(f.fontCapitalization()); }),
             int(QFont::AllUppercase));
    // \plain clears bold and italic inside the group that set them, without waiting for its end.
    QCOMPARE(formatOf(*doc, "reset", weight), false);
    QCOMPARE(formatOf(*doc, "reset", [](auto f) { return f.fontItalic(); }), false);
    QCOMPARE(formatOf(*doc, "unbold", weight), false);
}

// RTF measures in twips, 1440 to the inch, and the document in pixels at 96 to the inch, so the
// lengths below are the RTF values divided by 15.
void TestRtfReader::paragraphFormats()
{
    const auto doc = read(wrap("\\pard\\qc centred\\par\\pard\\qr right\\par\\pard\\qj justified"
                               "\\par\\pard left\\par\\pard\\li1440\\ri720\\fi-360\\sb300\\sa150 "
                               "indented\\par\\pard\\sl-480 fixed\\par\\pard\\sl360\\slmult1 "
                               "multiple\\par before\\page after\\par"));
    using rtftest::alignmentOf;
    QCOMPARE(alignmentOf(*doc, "centred"), Qt::AlignHCenter);
    QCOMPARE(alignmentOf(*doc, "right"), Qt::AlignRight);
    QCOMPARE(alignmentOf(*doc, "justified"), Qt::AlignJustify);
    QCOMPARE(alignmentOf(*doc, "left"), Qt::AlignLeft);
    const QTextBlockFormat indented = doc->find("indented").block().blockFormat();
    // \li1440 / 15 = 96. In the same way 720 gives 48, -360 gives -24 (a hanging first line), 300
    // gives 20 and 150 gives 10.
    QCOMPARE(indented.leftMargin(), 96.0);
    QCOMPARE(indented.rightMargin(), 48.0);
    QCOMPARE(indented.textIndent(), -24.0);
    QCOMPARE(indented.topMargin(), 20.0);
    QCOMPARE(indented.bottomMargin(), 10.0);
    const QTextBlockFormat fixed = doc->find("fixed").block().blockFormat();
    // A negative \sl is an exact line height: 480 / 15 = 32 pixels.
    QCOMPARE(fixed.lineHeightType(), int(QTextBlockFormat::FixedHeight));
    QCOMPARE(fixed.lineHeight(), 32.0);
    const QTextBlockFormat multiple = doc->find("multiple").block().blockFormat();
    // With \slmult1 the value is a multiple of single spacing, which is 240: 360 / 240 = 1.5,
    // stored as 150 per cent.
    QCOMPARE(multiple.lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
    QCOMPARE(multiple.lineHeight(), 150.0);
    // \page splits the paragraph. The break belongs to the block that starts after it, and the
    // block before stays as it was.
    QCOMPARE(doc->find("after").block().blockFormat().pageBreakPolicy(),
             QTextFormat::PageBreak_AlwaysBefore);
    QCOMPARE(doc->find("before").block().blockFormat().pageBreakPolicy(),
             QTextFormat::PageBreak_Auto);
    // Properties in force at \par apply to the whole paragraph.
    const auto late = read(wrap("first\\line second\\qc\\par"));
    // The \line keeps both words in one paragraph, so \qc, read after all of its text, still
    // centres it from the start.
    QCOMPARE(alignmentOf(*late, "first"), Qt::AlignHCenter);
}

// Naming paragraph style 1 is enough to get its alignment, weight and size. Naming character style
// 5 is not: its italic is left off unless the text says \i itself. The last two checks see that
// names from the style sheet and the font table do not end up in the text.
void TestRtfReader::styles()
{
    const auto doc = read(wrap("\\pard\\s1 Heading\\par\\pard\\plain {\\cs5 styled}\\par"));
    using namespace rtftest;
    QCOMPARE(alignmentOf(*doc, "Heading"), Qt::AlignHCenter);
    QCOMPARE(formatOf(*doc, "Heading", isBold), true);
    QCOMPARE(formatOf(*doc, "Heading", [](auto f) { return f.fontPointSize(); }), 20.0);
    QCOMPARE(formatOf(*doc, "styled", [](auto f) { return f.fontItalic(); }), false);
    QVERIFY(!plainText(*doc).contains("Normal"));
    QVERIFY(!plainText(*doc).contains("Times"));
}

// Properties given since \pard or \plain win over the style's, whether they stand before or after
// \s1; those the paragraph does not give come from the style.
void TestRtfReader::explicitPropertiesBeatTheStyle_data()
{
    // Style 1 of wrap() is centred, bold and 20 pt.
    QTest::addColumn<QByteArray>("paragraph");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<double>("size");
    QTest::newRow("style alone") << QByteArray("\\pard\\plain\\s1 text") << int(Qt::AlignHCenter)
                                 << true << 20.0;
    QTest::newRow("alignment before the style")
        << QByteArray("\\pard\\plain\\ltrpar\\qr\\s1 text") << int(Qt::AlignRight) << true << 20.0;
    // \ql asks for what \pard has already set. It still wins over the centred style, so the reader
    // has to note that it was given; comparing the value with the default would miss it.
    QTest::newRow("default alignment before the style")
        << QByteArray("\\pard\\plain\\ql\\s1 text") << int(Qt::AlignLeft) << true << 20.0;
    QTest::newRow("alignment after the style")
        << QByteArray("\\pard\\plain\\s1\\qj text") << int(Qt::AlignJustify) << true << 20.0;
    // Switching bold off is as explicit as switching it on: \b0 beats the style's bold and \fs24
    // gives 12 pt in place of 20.
    QTest::newRow("character properties before the style")
        << QByteArray("\\pard\\plain\\b0\\fs24\\s1 text") << int(Qt::AlignHCenter) << false << 12.0;
    // Here \fs28 comes before \pard, so it is formatting carried in from outside and not a choice
    // made for this paragraph. The style's 20 pt wins over its 14.
    QTest::newRow("character properties before the paragraph give way")
        << QByteArray("{\\fs28\\pard\\s1 text\\par}") << int(Qt::AlignHCenter) << true << 20.0;
    // The record of what was given explicitly is scoped to the group, just like the values, so
    // nothing of \qr\b0 is left at \s1.
    QTest::newRow("properties of a closed group are not the paragraph's")
        << QByteArray("\\pard\\plain{\\qr\\b0}\\s1 text") << int(Qt::AlignHCenter) << true << 20.0;
    QTest::newRow("previous paragraph's alignment is not explicit")
        << QByteArray("\\pard\\qr before\\par\\pard\\plain\\s1 text") << int(Qt::AlignHCenter)
        << true << 20.0;
}

void TestRtfReader::explicitPropertiesBeatTheStyle()
{
    QFETCH(QByteArray, paragraph);
    QFETCH(int, alignment);
    QFETCH(bool, bold);
    QFETCH(double, size);
    const auto doc = read(wrap(paragraph + "\\par"));
    using namespace rtftest;
    QCOMPARE(alignmentOf(*doc, "text"), Qt::Alignment(alignment));
    QCOMPARE(formatOf(*doc, "text", isBold), bold);
    QCOMPARE(formatOf(*doc, "text", [](auto f) { return f.fontPointSize(); }), size);
}

void TestRtfReader::raisedAndLoweredText()
{
    // Half-points, shown as a baseline offset in per cent of the font's size; unlike \super
    // the text keeps its size.
    const auto doc = read(wrap("base {\\up6 raised}{\\dn4 lowered}{\\fs20\\up6 small}"
                               "{\\up6\\up0 level}{\\dn6\\super both}\\par"));
    using namespace rtftest;
    const auto offset = [](const QTextCharFormat& f) { return f.baselineOffset(); };
    const auto valign = [](const QTextCharFormat& f) { return int(f.verticalAlignment()); };
    QCOMPARE(formatOf(*doc, "base", offset), 0.0);
    QCOMPARE(formatOf(*doc, "raised", offset), 25.0);
    QCOMPARE(formatOf(*doc, "raised", valign), int(QTextCharFormat::AlignNormal));
    QCOMPARE(formatOf(*doc, "raised", [](auto f) { return f.fontPointSize(); }), 12.0);
    // \dn4 lowers by 2 pt: -2 / 12 is about -16.7 per cent. The factor 50 turns half-points into
    // points and the ratio into per cent at once.
    QCOMPARE(formatOf(*doc, "lowered", offset), -50.0 * 4 / 12);
    // The same 3 pt at \fs20, a 10 pt font, is 30 per cent, so the offset depends on the size in
    // force.
    QCOMPARE(formatOf(*doc, "small", offset), 30.0);
    QCOMPARE(formatOf(*doc, "level", offset), 0.0);
    QCOMPARE(formatOf(*doc, "level",
                      [](auto f) { return f.hasProperty(QTextFormat::TextBaselineOffset); }),
             false);
    // \super follows \dn6 in the same group, and the alignment it sets is the one that counts.
    QCOMPARE(formatOf(*doc, "both", valign), int(QTextCharFormat::AlignSuperScript));
}

// Positions are twips divided by 15, so \tx720 stands at 48 pixels. The leaders string has one
// character for each tab in the same order, a space for a tab without a leader, and is empty if no
// tab has one.
void TestRtfReader::tabStops_data()
{
    QTest::addColumn<QByteArray>("controls");
    QTest::addColumn<QList<QTextOption::Tab>>("tabs");
    QTest::addColumn<QString>("leaders");
    using T = QTextOption;
    QTest::newRow("left") << QByteArray("\\tx720") << QList<T::Tab>{T::Tab(48, T::LeftTab)}
                          << QString();
    // An alignment word applies only to the next \tx. Qt has no decimal tab as such; a delimiter
    // tab that lines up on the full stop takes its place.
    QTest::newRow("right, centre, decimal")
        << QByteArray("\\tqr\\tx1440\\tqc\\tx2880\\tqdec\\tx4320")
        << QList<T::Tab>{T::Tab(96, T::RightTab), T::Tab(192, T::CenterTab),
                         T::Tab(288, T::DelimiterTab, u'.')}
        << QString();
    // The second tab follows \tldot\tqr\tx1440 but is a plain left tab without a leader, since \tx
    // uses up the words before it. The third to sixth have leaders written as - _ t and =.
    QTest::newRow("leaders are kept")
        << QByteArray("\\tldot\\tqr\\tx1440\\tx2880\\tlhyph\\tx3000\\tlul\\tx4500\\tlth\\tx6000"
                      "\\tleq\\tx7500")
        << QList<T::Tab>{T::Tab(96, T::RightTab), T::Tab(192, T::LeftTab), T::Tab(200, T::LeftTab),
                         T::Tab(300, T::LeftTab), T::Tab(400, T::LeftTab), T::Tab(500, T::LeftTab)}
        << QStringLiteral(". -_t=");
    QTest::newRow("from the style sheet")
        << QByteArray("\\s2") << QList<T::Tab>{T::Tab(192, T::RightTab)} << QStringLiteral(".");
    // The paragraph adds to the style's tabs and does not replace them. They are ordered by
    // position, so the tab at 48 comes before the style's at 192, and the leaders follow that
    // order: none, then a dot.
    QTest::newRow("style's tabs and the paragraph's")
        << QByteArray("\\s2\\tqc\\tx720")
        << QList<T::Tab>{T::Tab(48, T::CenterTab), T::Tab(192, T::RightTab)}
        << QStringLiteral(" .");
}

void TestRtfReader::tabStops()
{
    QFETCH(QByteArray, controls);
    QFETCH(QList<QTextOption::Tab>, tabs);
    QFETCH(QString, leaders);
    // The test has its own style sheet because wrap() has no style with tabs. The controls stand
    // after \pard\plain, as a paragraph's own settings do.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}{\\stylesheet{\\s0 Normal;}"
        "{\\s2\\tldot\\tqr\\tx2880 Figures;}}\\pard\\plain" +
        controls + " a\\tab b\\par\\pard after\\par}";
    const auto doc = read(rtf);
    const QTextBlockFormat f = doc->begin().blockFormat();
    QCOMPARE(f.tabPositions(), tabs);
    QCOMPARE(f.stringProperty(rtf::tabLeadersProperty), leaders);
    // \pard must drop the tabs, those from the style as well as those set directly.
    QVERIFY(doc->begin().next().blockFormat().tabPositions().isEmpty());
}

// The second row has no \trowd of its own and takes over the cell edges of the first. Its last
// cell holds two paragraphs, which must stay in one cell.
void TestRtfReader::tables()
{
    const auto doc = read(wrap("before\\par\\trowd\\cellx2000\\cellx4000 \\intbl a\\cell b\\cell"
                               "\\row\\intbl c\\cell d\\par e\\cell\\row\\pard after\\par"));
    const auto tables = tablesOf(doc->rootFrame());
    QCOMPARE(tables.size(), size_t(1));
    QTextTable* t = tables[0];
    QCOMPARE(t->rows(), 2);
    QCOMPARE(t->columns(), 2);
    // Selects from the first to the last position of the cell. Qt joins paragraphs in a selection
    // with U+2029, which is turned into a bar so that "d|e" shows the break.
    const auto cellText = [t](int r, int c) {
        QTextCursor cursor = t->cellAt(r, c).firstCursorPosition();
        cursor.setPosition(t->cellAt(r, c).lastPosition(), QTextCursor::KeepAnchor);
        return cursor.selectedText().replace(QChar::ParagraphSeparator, u'|');
    };
    QCOMPARE(cellText(0, 0), QStringLiteral("a"));
    QCOMPARE(cellText(0, 1), QStringLiteral("b"));
    QCOMPARE(cellText(1, 0), QStringLiteral("c"));
    QCOMPARE(cellText(1, 1), QStringLiteral("d|e"));
    QCOMPARE(plainText(*doc), QStringLiteral("before\na\nb\nc\nd\ne\nafter"));
    const QList<QTextLength> widths = t->format().columnWidthConstraints();
    QCOMPARE(widths.size(), 2);
    // The cell edge at 2000 twips becomes a fixed width of 2000 / 15, about 133.3 pixels.
    QCOMPARE(widths[0].rawValue(), 2000 / 15.0);

    // A table that never ends: the cells read so far are kept.
    const auto open = read("{\\rtf1 \\trowd\\cellx1000 \\intbl x\\cell y");
    QCOMPARE(plainText(*open).simplified(), QStringLiteral("x y"));

    // RTF draws no border that a row or cell does not give a style: such a table shows none.
    QCOMPARE(t->format().border(), 0.0);
    // One side is enough, set on a cell in the first case and on the row in the second: the table
    // then gets a border of width 1.
    for (const char* bordered : {"\\clbrdrb\\brdrs\\brdrw10", "\\trbrdrt\\brdrdb"}) {
        const auto lines = read(wrap(QByteArray("\\trowd") + bordered +
                                     "\\cellx2000\\intbl a\\cell\\row\\pard b\\par"));
        QCOMPARE(tablesOf(lines->rootFrame()).at(0)->format().border(), 1.0);
    }
    // \brdrnone follows a named side, so naming a side does not count as a border by itself; it
    // takes a line style.
    const auto none = read(wrap("\\trowd\\clbrdrb\\brdrnone\\cellx2000\\intbl a\\cell\\row"));
    QCOMPARE(tablesOf(none->rootFrame()).at(0)->format().border(), 0.0);
}

// A cell merged into its neighbour keeps its edge in the row definition and its own \cell, which
// is why "wide" is followed by an empty one. The columns come from the edges of all rows together:
// 1000, 2000 and 3000.
void TestRtfReader::mergedAndUnevenCells()
{
    const auto doc = read(wrap(
        "\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\cellx3000\\intbl wide\\cell\\cell c\\cell"
        "\\row\\trowd\\clvmgf\\cellx1000\\cellx2000\\cellx3000\\intbl tall\\cell e\\cell "
        "f\\cell\\row"
        "\\trowd\\clvmrg\\cellx1000\\cellx3000\\intbl\\cell g\\cell\\row\\pard x\\par"));
    const auto tables = tablesOf(doc->rootFrame());
    QCOMPARE(tables.size(), size_t(1));
    QTextTable* t = tables[0];
    QCOMPARE(t->rows(), 3);
    QCOMPARE(t->columns(), 3);
    QCOMPARE(t->cellAt(0, 0).columnSpan(), 2);
    // \clvmgf starts the tall cell and \clvmrg in the next row continues it. Both cells end at
    // 1000, so they share a column.
    QCOMPARE(t->cellAt(1, 0).rowSpan(), 2);
    // The last row's second cell spans the two right columns of the grid.
    QCOMPARE(t->cellAt(2, 1).columnSpan(), 2);
    QCOMPARE(plainText(*doc).simplified(), QStringLiteral("wide c tall e f g x"));

    // A block merged both ways: the second row continues the first across both columns.
    const auto block = read(wrap(
        "\\trowd\\clmgf\\clvmgf\\cellx1000\\clmrg\\clvmgf\\cellx2000\\intbl big\\cell\\cell\\row"
        "\\trowd\\clmgf\\clvmrg\\cellx1000\\clmrg\\clvmrg\\cellx2000\\intbl\\cell\\cell\\row"
        "\\trowd\\cellx1000\\cellx2000\\intbl g\\cell h\\cell\\row\\pard x\\par"));
    // Both directions are marked at once: \clmgf with \clvmrg starts a horizontal merge in a row
    // that itself continues the one above. The result must be one cell of two by two, not two wide
    // cells.
    QTextTable* b = tablesOf(block->rootFrame()).at(0);
    QCOMPARE(b->rows(), 3);
    QCOMPARE(b->cellAt(0, 0).rowSpan(), 2);
    QCOMPARE(b->cellAt(0, 0).columnSpan(), 2);
    // Qt keeps an empty block in front of a table that opens the document.
    QCOMPARE(plainText(*block), QStringLiteral("\nbig\ng\nh\nx"));
}

// The inner row's definition comes after its cells, in \nesttableprops, so the reader has to hold
// "in1" and "in2" until \nestrow. \pard\intbl then returns to the outer cell, where "after"
// follows the inner table.
void TestRtfReader::nestedTables()
{
    const auto doc = read(wrap(
        "\\trowd\\cellx5000\\pard\\intbl outer\\par"
        "\\itap2 in1\\nestcell in2\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000"
        "\\nestrow}{\\nonesttables fallback\\par}\\pard\\intbl after\\cell\\row\\pard end\\par"));
    const auto tables = tablesOf(doc->rootFrame());
    QCOMPARE(tables.size(), size_t(1));
    QTextTable* outer = tables[0];
    QCOMPARE(outer->rows(), 1);
    // The inner table must lie inside the outer one, not beside it, so it is searched for from the
    // outer table.
    const auto inner = tablesOf(outer);
    QCOMPARE(inner.size(), size_t(1));
    QCOMPARE(inner[0]->columns(), 2);
    QCOMPARE(plainText(*doc).simplified(), QStringLiteral("outer in1 in2 after end"));
}

void TestRtfReader::lists()
{
    // A paragraph's \ls names an override, which names a list by its id: \ls1 leads to list 7 and
    // \ls2 to list 8. The \levelnfc numbers choose the marker: 0 is decimal, 4 small letters and
    // 23 a bullet.
    const QByteArray listTable =
        "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0{\\leveltext \\'02\\'00.;}}"
        "{\\listlevel\\levelnfc4{\\leveltext \\'02\\'01.;}}\\listid7}"
        "{\\list\\listtemplateid2{\\listlevel\\levelnfc23{\\leveltext \\'01\\u8226 ?;}}"
        "\\listid8}}{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}"
        "{\\listoverride\\listid8\\ls2}}";
    // "two" repeats no \ls because list membership carries on after \par until \pard. \ilvl1 moves
    // "sub" one level down in the same list, and \ls9 names an override that is not in the table.
    const auto doc =
        read(wrap(listTable + "\\pard\\ls1{\\listtext 1.\\tab}one\\par{\\listtext 2.\\tab}two\\par"
                              "\\ilvl1{\\listtext a.\\tab}sub\\par\\pard plain\\par"
                              "\\ls2{\\listtext \\u8226 ?\\tab}dot\\par\\pard\\ls9 lost\\par"));
    QCOMPARE(plainText(*doc), QStringLiteral("one\ntwo\nsub\nplain\ndot\nlost"));
    QTextList* numbered = doc->find("one").block().textList();
    QVERIFY(numbered);
    QCOMPARE(numbered->format().style(), QTextListFormat::ListDecimal);
    // Both items must belong to the same list object; in two lists the second item would be
    // numbered 1 again.
    QCOMPARE(doc->find("two").block().textList(), numbered);
    QTextList* sub = doc->find("sub").block().textList();
    QVERIFY(sub);
    QCOMPARE(sub->format().style(), QTextListFormat::ListLowerAlpha);
    // RTF counts levels from 0 and Qt indents from 1, so \ilvl1 gives indent 2.
    QCOMPARE(sub->format().indent(), 2);
    QVERIFY(!doc->find("plain").block().textList());
    QCOMPARE(doc->find("dot").block().textList()->format().style(), QTextListFormat::ListDisc);
    // An unknown list number still makes the paragraph a list item, and its text is kept.
    QVERIFY(doc->find("lost").block().textList());

    // The older form has no list table: each paragraph describes its own marker in \pn, with
    // \pndec for numbers and \pnlvlblt for a bullet.
    const auto legacy = read(wrap("{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec}A\\par"
                                  "\\pard{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt}B\\par"));
    QCOMPARE(plainText(*legacy), QStringLiteral("A\nB"));
    QCOMPARE(legacy->find("A").block().textList()->format().style(), QTextListFormat::ListDecimal);
    QCOMPARE(legacy->find("B").block().textList()->format().style(), QTextListFormat::ListDisc);
}

void TestRtfReader::pictures()
{
    const QByteArray png = pngBytes(32, 23);
    const QByteArray jpeg = jpegBytes(10, 10);
    // \shppict and \nonshppict hold the same picture in two formats, and only the first may be
    // shown. The PNG is written in hex and the JPEG as raw bytes, whose count must be exact or the
    // reader loses its place. The metafile and the broken PNG at the end leave nothing in the
    // text.
    const auto doc = read(wrap("a{\\*\\shppict{\\pict\\pngblip\\picw32\\pich23\\picwgoal2880"
                               "\\pichgoal1440 " +
                               png.toHex() +
                               "}}{\\nonshppict{\\pict"
                               "\\wmetafile8 0102}}b{\\pict\\jpegblip\\bin" +
                               QByteArray::number(jpeg.size()) + " " + jpeg +
                               "}c"
                               "{\\pict\\emfblip 0102}{\\pict\\pngblip 00ff}d"));
    QCOMPARE(plainText(*doc), QStringLiteral("a\uFFFCb\uFFFCcd"));
    QTextCursor c(doc.get());
    // A cursor's format is that of the character before it. The first picture is the second
    // character, so position 2 reads its format, and position 4 that of the other picture.
    c.setPosition(2);
    const QTextImageFormat first = c.charFormat().toImageFormat();
    QVERIFY(first.isValid());
    // The goal size decides how large the picture is shown: 2880 / 15 = 192 by 1440 / 15 = 96. The
    // stored image keeps its own 32 by 23 pixels.
    QCOMPARE(first.width(), 192.0);
    QCOMPARE(first.height(), 96.0);
    const QImage image =
        doc->resource(QTextDocument::ImageResource, QUrl(first.name())).value<QImage>();
    QCOMPARE(image.size(), QSize(32, 23));
    c.setPosition(4);
    const QTextImageFormat second = c.charFormat().toImageFormat();
    QVERIFY(second.isValid());
    // Without a goal size the picture is shown at its own width in pixels.
    QCOMPARE(second.width(), 10.0);
    QVERIFY(!doc->resource(QTextDocument::ImageResource, QUrl(second.name())).isNull());
}

void TestRtfReader::hyperlinks()
{
    // A backslash in a field instruction is escaped in RTF and again in C++, so four of them here
    // stand for one. The switch \o is a tooltip and does not become part of the address; \l is a
    // place inside the target.
    const auto doc = read(
        wrap("See {\\field{\\*\\fldinst{HYPERLINK \"http://example.com/a b\" \\\\o \"tip\"}}"
             "{\\fldrslt{\\ul\\cf2 the site}}} and {\\field{\\*\\fldinst HYPERLINK \\\\l \"mark\"}"
             "{\\fldrslt here}} or {\\field{\\*\\fldinst HYPERLINK \"x.doc\" \\\\l \"b\"}"
             "{\\fldrslt {\\field{\\*\\fldinst PAGEREF b}{\\fldrslt 42}}}} plain"));
    QCOMPARE(plainText(*doc), QStringLiteral("See the site and here or 42 plain"));
    using rtftest::formatOf;
    const auto href = [](const QTextCharFormat& f) { return f.isAnchor() ? f.anchorHref() : ""; };
    QCOMPARE(formatOf(*doc, "the site", href), QStringLiteral("http://example.com/a b"));
    QCOMPARE(formatOf(*doc, "the site", [](auto f) { return f.fontUnderline(); }), true);
    // With only \l the link points into the same document, so the address is just the fragment.
    QCOMPARE(formatOf(*doc, "here", href), QStringLiteral("#mark"));
    // The result of the link is itself a field. Its text still gets the outer link, made of the
    // file and the bookmark joined by #.
    QCOMPARE(formatOf(*doc, "42", href), QStringLiteral("x.doc#b"));
    QCOMPARE(formatOf(*doc, "plain", href), QString());
}

// Once the header is recognised, damaged or excessive markup is not an error: the reader must come
// to an end, report success and still hold the text given in the second column.
void TestRtfReader::hostileInput_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("mustContain");
    // The letters lie before, inside and after the nesting, so the text shows that the reader went
    // all the way down and came back.
    QTest::newRow("200,000 nested groups")
        << "{\\rtf1 a" + QByteArray(200000, '{') + "b" + QByteArray(200000, '}') + "c}"
        << QStringLiteral("abc");
    QTest::newRow("groups never closed")
        << "{\\rtf1 a{\\b b{\\i c" + QByteArray(1000, '{') << QStringLiteral("abc");
    // The first closing brace ends the document, so "b" is not expected.
    QTest::newRow("stray closing braces") << QByteArray("{\\rtf1 a}}}}b") << QStringLiteral("a");
    QTest::newRow("\\bin2000000000")
        << QByteArray("{\\rtf1 a\\bin2000000000 xyz}") << QStringLiteral("a");
    // The number of characters to skip is the largest 32-bit integer. Skipping must stop at the
    // closing brace and leave "d".
    QTest::newRow("\\uc2147483647")
        << QByteArray("{\\rtf1 {\\uc2147483647\\u1055 abc}d}") << QStringLiteral("Пd");
    QTest::newRow("\\u-32768 and beyond")
        << QByteArray("{\\rtf1 \\u-32768?\\u-99999999999?x}") << QStringLiteral("x");
    QTest::newRow("control word of a million letters")
        << "{\\rtf1 a\\" + QByteArray(1000000, 'x') + " b}" << QStringLiteral("ab");
    QTest::newRow("parameters beyond 32 bits")
        << QByteArray("{\\rtf1 \\fs99999999999999\\li-99999999999 \\sl-2147483648 "
                      "\\trowd\\cellx99999999999\\cellx-99999999999 \\intbl a\\cell\\cell\\row}")
        << QStringLiteral("a");
    // What was set before \s1 has to be remembered until the style is applied, and here that is
    // 200,000 repeats of tabs and formatting words.
    QTest::newRow("200,000 tab stops and formatting words before a style")
        << "{\\rtf1{\\stylesheet{\\s1\\qc h;}}\\pard" +
               QByteArray("\\tqr\\tx1\\b\\up3").repeated(200000) + "\\s1 a\\par}"
        << QStringLiteral("a");
    QTest::newRow("truncated \\'4") << QByteArray("{\\rtf1 a\\'4") << QStringLiteral("a");
    // The length of 12 takes in the NUL bytes, at which a literal without a length would end.
    QTest::newRow("NUL bytes") << QByteArray("{\\rtf1 a\0b\0}", 12) << QStringLiteral("ab");
    QTest::newRow("unknown \\ansicpg")
        << QByteArray("{\\rtf1\\ansi\\ansicpg-535 a\\'e9}") << QStringLiteral("aé");
    QTest::newRow("truncated double-byte character")
        << QByteArray("{\\rtf1\\ansicpg936 a\\'d6") << QStringLiteral("a");
    // A depth of over two billion must not open that many tables. Only the text before the first
    // nested cell end is checked.
    QTest::newRow("deep \\itap") << QByteArray("{\\rtf1\\intbl\\itap2147483647 a\\nestcell"
                                               "\\nestrow\\itap99 b\\cell\\row}")
                                 << QStringLiteral("a");
    // 3000 rows of one cell are followed by a row that defines one edge but ends 3000 cells, so
    // cells far outnumber the definitions.
    QTest::newRow("many columns") << "{\\rtf1 " +
                                         QByteArray("\\trowd\\cellx1 x\\cell\\row").repeated(3000) +
                                         QByteArray("\\trowd") +
                                         QByteArray("\\cellx5").repeated(1) +
                                         QByteArray("\\cell").repeated(3000) + "\\row}"
                                  << QStringLiteral("x");
    QByteArray random(100000, '\0');
    // The fixed seed gives the same input in each run, so a failure can be repeated. The word soup
    // below draws from the same generator, so changing the number of random bytes changes it too.
    QRandomGenerator rng(20240601);
    for (char& b : random)
        b = char(rng.bounded(256));
    QTest::newRow("random bytes after the header") << "{\\rtf1 " + random << QString();
    QByteArray soup;
    // The pieces are chosen to meet in wrong order: groups left open, cell ends without a row,
    // half a surrogate pair, half a hex escape and binary data that swallows what follows.
    const char* pieces[] = {"{",         "}",          "\\par ",    "\\cell ", "\\row ",
                            "\\trowd",   "\\cellx100", "\\intbl",   "\\itap3", "\\nestcell",
                            "\\nestrow", "\\u-10240 ", "\\'8",      "\\bin5 ", "{\\*\\x",
                            "\\pict",    "\\field",    "\\fldrslt", "\\ls1",   "{\\pntext",
                            "\\uc5",     "a",          "\\clvmrg",  "\\clmrg"};
    for (int i = 0; i < 50000; ++i)
        soup += pieces[rng.bounded(int(std::size(pieces)))];
    // No text can be foretold for random input, so this row, like the one with random bytes, only
    // checks that reading ends without an error.
    QTest::newRow("control word soup") << "{\\rtf1 " + soup << QString();
}

void TestRtfReader::hostileInput()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, mustContain);
    QTextDocument doc;
    const rtf::Result result = rtf::readInto(doc, rtf);
    QVERIFY(result.ok());
    const QString text = plainText(doc);
    // The message is cut to 200 characters because the text of some rows is very long.
    QVERIFY2(text.contains(mustContain), qPrintable(text.left(200)));
}

// The header must be checked before the old content is cleared. HTML is compared, not plain text,
// so that lost formatting would show too.
void TestRtfReader::failedLoadLeavesDocument()
{
    QTextDocument doc;
    rtf::readInto(doc, wrap("{\\b kept}\\par second"));
    // A successful load leaves the document unmodified, so the flag is set by hand to see that a
    // failed one does not reset it.
    doc.setModified(true);
    const QString before = doc.toHtml();
    // The three inputs are text without a header, no bytes at all, and a header cut off in the
    // middle.
    for (const QByteArray& bad : {QByteArray("plain text"), QByteArray(), QByteArray("{\\rt")}) {
        const rtf::Result result = rtf::readInto(doc, bad);
        QCOMPARE(result.error, rtf::ReadError::NotRtf);
        QCOMPARE(doc.toHtml(), before);
        QVERIFY(doc.isModified());
    }
    // Inserting has to fail in the same way, with neither the text nor the cursor moved.
    QTextCursor cursor(&doc);
    cursor.setPosition(2);
    QCOMPARE(rtf::insertAt(cursor, "not rtf").error, rtf::ReadError::NotRtf);
    QCOMPARE(doc.toHtml(), before);
    QCOMPARE(cursor.position(), 2);
}

void TestRtfReader::tooLargeIsRefused()
{
    // Just over a gigabyte of address space, reserved but never touched beyond its first page.
    const size_t size = (size_t(1) << 30) + 1;
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED)
        QSKIP("no gigabyte of address space to spare");
    // A failed QCOMPARE returns from the function at once, so the guard does the unmapping on that
    // way out as well.
    const auto unmap = qScopeGuard([&] { munmap(memory, size); });
    const QByteArray start = wrap("big");
    // A valid document stands at the start, followed by zero bytes. The refusal can then only be
    // due to the size, not to a missing header.
    memcpy(memory, start.constData(), size_t(start.size()));
    const QByteArrayView huge(static_cast<const char*>(memory), qsizetype(size));

    QTextDocument doc;
    doc.setPlainText(QStringLiteral("kept"));
    // The view passes the mapping without copying it, and the size has to be checked before the
    // content is read, or the untouched pages would be filled in after all.
    QCOMPARE(rtf::readInto(doc, huge).error, rtf::ReadError::TooLarge);
    QTextCursor cursor(&doc);
    QCOMPARE(rtf::insertAt(cursor, huge).error, rtf::ReadError::TooLarge);
    QCOMPARE(doc.toPlainText(), QStringLiteral("kept"));
}

void TestRtfReader::loadIsNotUndoableAndUnmodified()
{
    QTextDocument doc;
    doc.setPlainText("old");
    // setPlainText clears the undo history, so a separate edit is needed to have a step that the
    // load must remove.
    QTextCursor(&doc).insertText("edit");
    QVERIFY(doc.isUndoAvailable());
    QVERIFY(rtf::readInto(doc, wrap("new\\par text")).ok());
    QCOMPARE(plainText(doc), QStringLiteral("new\ntext"));
    // Undo has to be switched on again after the load, with an empty history: later edits can be
    // undone but the load itself cannot.
    QVERIFY(doc.isUndoRedoEnabled());
    QVERIFY(!doc.isUndoAvailable());
    QVERIFY(!doc.isModified());
    QCOMPARE(doc.blockCount(), 2);
}

void TestRtfReader::insertAtCursor()
{
    QTextDocument doc;
    doc.setPlainText("hello world");
    QTextCursor cursor(&doc);
    // Positions 6 to 11 select "world", which the inserted text replaces.
    cursor.setPosition(6);
    cursor.setPosition(11, QTextCursor::KeepAnchor);
    QVERIFY(rtf::insertAt(cursor, wrap("{\\b big}\\par new\\par")).ok());
    // The \par at the end of the inserted text opens no further empty paragraph.
    QCOMPARE(plainText(doc), QStringLiteral("hello big\nnew"));
    // The cursor ends up behind the inserted text. characterCount includes the separator of the
    // last block, so the end position is one less: 14 - 1 = 13.
    QCOMPARE(cursor.position(), doc.characterCount() - 1);
    QCOMPARE(rtftest::formatOf(doc, "big", rtftest::isBold), true);
    // One undo step must take back both the removal of "world" and the insertion, so the two have
    // to lie in one edit block.
    doc.undo();
    QCOMPARE(plainText(doc), QStringLiteral("hello world"));
}

QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
