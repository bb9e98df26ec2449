/*
 * Builds RTF documents for benchmarks as byte strings in memory, by appending control words and
 * text directly. The two large generators also collect the body's plain text, taking both
 * spellings of a word from one vocabulary entry so that the outputs stay in step. Their choices
 * come from a generator seeded by the caller, so the order of the draws is part of the result:
 * adding, dropping or moving one changes what is drawn after it. The four smaller generators use
 * no randomness and repeat one pattern as often as asked.
 */
#include "RtfDocumentGenerator.h"

#include <QRandomGenerator>

#include <array>

namespace benchdocs {
namespace {

struct Word
{
    const char* rtf;
    const char16_t* text;
};

// Words as a word processor writes them: plain ASCII, code page bytes, and \uN with a
// fallback character.
constexpr std::array<Word, 24> vocabulary = {{
    {"the", u"the"},
    {"document", u"document"},
    {"of", u"of"},
    {"paragraph", u"paragraph"},
    {"formatting", u"formatting"},
    {"and", u"and"},
    {"text", u"text"},
    {"caf\\'e9", u"caf\u00E9"},
    {"\\'fcber", u"\u00FCber"},
    {"\\'93quoted\\'94", u"\u201Cquoted\u201D"},
    {"\\'97", u"\u2014"},
    {"na\\'efve", u"na\u00EFve"},
    {"\\u1087\\'3f\\u1088\\'3f\\u1080\\'3f", u"\u043F\u0440\u0438"},
    {"\\u26085\\'3f\\u26412\\'3f", u"\u65E5\u672C"},
    {"\\u-1279\\'3fne", u"\uFB01ne"},
    {"rich", u"rich"},
    {"editor", u"editor"},
    {"benchmark", u"benchmark"},
    {"\\'a7 12", u"\u00A7 12"},
    {"\\{braced\\}", u"{braced}"},
    {"with", u"with"},
    {"several", u"several"},
    {"runs", u"runs"},
    {"stra\\'dfe", u"stra\u00DFe"},
}};

const char header[] =
    "{\\rtf1\\adeflang1025\\ansi\\ansicpg1252\\uc1\\adeff0\\deff0\\stshfdbch0\\stshfloch0"
    "\\stshfhich0\\stshfbi0\\deflang1033\\deflangfe1033\\themelang1033\n"
    "{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}"
    "{\\f1\\fswiss\\fcharset0\\fprq2{\\*\\panose 020b0604020202020204}Arial;}"
    "{\\f2\\fmodern\\fcharset0\\fprq1{\\*\\panose 02070309020205020404}Courier New;}"
    "{\\f3\\froman\\fcharset238\\fprq2 Times New Roman CE;}"
    "{\\f4\\froman\\fcharset204\\fprq2 Times New Roman Cyr;}}\n"
    "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red255\\green0\\blue0;"
    "\\red0\\green128\\blue0;}\n"
    "{\\stylesheet{\\ql \\li0\\ri0\\sa160\\sl259\\slmult1\\widctlpar\\wrapdefault\\aspalpha"
    "\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0 \\rtlch\\fcs1 \\af0\\afs22\\alang1025 "
    "\\ltrch\\fcs0 \\f0\\fs22\\lang1033\\langfe1033\\cgrid\\langnp1033\\langfenp1033 "
    "\\snext0 \\sqformat \\spriority0 Normal;}\n"
    "{\\s1\\ql \\li0\\ri0\\sb240\\sa60\\keepn\\widctlpar\\wrapdefault\\aspalpha\\aspnum\\faauto"
    "\\outlinelevel0\\adjustright\\rin0\\lin0\\itap0 \\rtlch\\fcs1 \\ab\\af1\\afs32 \\ltrch\\fcs0 "
    "\\b\\f1\\fs32\\kerning32 \\sbasedon0 \\snext0 \\slink15 \\sqformat heading 1;}\n"
    "{\\*\\cs10 \\additive \\ssemihidden \\sunhideused \\spriority1 Default Paragraph Font;}\n"
    "{\\*\\cs15 \\additive \\rtlch\\fcs1 \\ab\\af1 \\ltrch\\fcs0 \\b\\i\\f1 \\sbasedon10 "
    "\\slink1 Strong Emphasis;}}\n"
    "{\\*\\generator Vantorel benchmark generator;}{\\info{\\title Benchmark document}"
    "{\\author Vantorel}{\\creatim\\yr2024\\mo1\\dy1\\hr9\\min0}}\n"
    "\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440\\gutter0\\ltrsect\n"
    "\\widowctrl\\ftnbj\\aenddoc\\trackmoves0\\trackformatting1\\donotembedsysfont1\n"
    "\\sectd \\ltrsect\\linex0\\endnhere\\sectlinegrid360\\sectdefaultcl\\sftnbj\n";

constexpr std::array<const char*, 4> alignments = {"\\ql", "\\qc", "\\qr", "\\qj"};

} // namespace

GeneratedRtf wordProcessorDocument(int paragraphs, unsigned seed)
{
    QRandomGenerator random(seed);
    GeneratedRtf out;
    // Widening before the multiplication keeps large counts from overflowing int. The default
    // 20,000 paragraphs reserve 16,004,096 bytes up front.
    out.rtf.reserve(qsizetype(paragraphs) * 800 + 4096);
    out.text.reserve(qsizetype(paragraphs) * 260);
    out.rtf.append(header);
    for (int p = 0; p < paragraphs; ++p) {
        // The newline goes between paragraphs, so three paragraphs give two newlines, just as the
        // last paragraph below goes without \par.
        if (p > 0)
            out.text.append(u'\n');
        // Paragraphs 0, 50, 100 and so on are headings. They differ from the others only in style
        // number and in having a single run; the direct formatting is the same.
        const bool heading = p % 50 == 0;
        out.rtf.append("\\pard\\plain \\ltrpar");
        out.rtf.append(heading ? "\\s1" : "\\s0");
        out.rtf.append(alignments[random.bounded(4)]);
        out.rtf.append(" \\li0\\ri0\\sa160\\sl259\\slmult1\\widctlpar\\wrapdefault\\aspalpha"
                       "\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0\\pararsid");
        out.rtf.append(QByteArray::number(1000000 + random.bounded(9000000)));
        out.rtf.append(" \\rtlch\\fcs1 \\af0\\afs22\\alang1025 \\ltrch\\fcs0 \\f0\\fs22"
                       "\\lang1033\\langfe1033\\cgrid\\langnp1033\\langfenp1033 ");
        // Four to six runs. A heading makes no draw here, so moving the headings shifts the random
        // sequence for what follows.
        const int runs = heading ? 1 : 4 + int(random.bounded(3));
        for (int r = 0; r < runs; ++r) {
            out.rtf.append("{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 ");
            // Three bits select bold (1), italic (2) and underline (4): 5 gives bold and
            // underline, 0 plain text. Only 7, all three, also gets the character style. The run's
            // own group ends the formatting, so nothing has to be switched off.
            const quint32 style = random.bounded(8);
            if (style == 7)
                out.rtf.append("\\cs15");
            if (style & 1)
                out.rtf.append("\\b");
            if (style & 2)
                out.rtf.append("\\i");
            if (style & 4)
                out.rtf.append("\\ul");
            out.rtf.append("\\insrsid");
            out.rtf.append(QByteArray::number(1000000 + random.bounded(9000000)));
            out.rtf.append(' ');
            const int words = 4 + int(random.bounded(4));
            for (int w = 0; w < words; ++w) {
                const Word& word = vocabulary[random.bounded(int(vocabulary.size()))];
                out.rtf.append(word.rtf);
                out.text.append(QStringView(word.text));
                // This space is text, unlike the one ending \insrsid above, because no vocabulary
                // entry ends in a control word that would swallow it. So text gets one too.
                out.rtf.append(' ');
                out.text.append(u' ');
            }
            out.rtf.append("}");
        }
        out.rtf.append(p + 1 < paragraphs ? "\\par\n" : "\n");
    }
    out.rtf.append("}\n");
    return out;
}

GeneratedRtf notesBookmarksFields(int each, unsigned seed)
{
    QRandomGenerator random(seed);
    GeneratedRtf out;
    out.rtf.reserve(qsizetype(each) * 330 + 2048);
    out.rtf.append("{\\rtf1\\ansi\\ansicpg1252\\deff0\n"
                   "{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
                   "{\\f1\\fswiss\\fcharset0 Arial;}}\n"
                   "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;}\n"
                   "{\\info{\\title Notes, bookmarks and fields}{\\author Vantorel}}\n"
                   "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1417\\margb1417"
                   "\\ftnbj\\aenddoc\\sectd\n"
                   "{\\header\\pard\\plain\\qc\\f1\\fs18 Generated document\\par}\n"
                   "{\\footer\\pard\\plain\\qr\\f1\\fs18 Page {\\field{\\*\\fldinst PAGE }"
                   "{\\fldrslt 1}}\\par}\n");
    for (int p = 0; p < each; ++p) {
        if (p > 0)
            out.text.append(u'\n');
        const QByteArray n = QByteArray::number(p);
        const Word& word = vocabulary[random.bounded(int(vocabulary.size()))];
        out.rtf.append("\\pard\\plain\\f0\\fs24 Paragraph " + n + " with {\\*\\bkmkstart mark" + n +
                       "}");
        out.rtf.append(word.rtf);
        out.rtf.append("{\\*\\bkmkend mark" + n + "} and a note");
        // The first \chftn is the mark in the body, the second the one inside the note. Neither
        // the marks nor the note's wording goes into text.
        out.rtf.append("{\\super\\chftn{\\footnote\\pard\\plain\\fs20{\\super\\chftn} Note " + n +
                       " of the document.}}");
        out.text.append(QStringLiteral("Paragraph %1 with ").arg(p));
        out.text.append(QStringView(word.text));
        out.text.append(QStringLiteral(" and a note, then "));
        out.rtf.append(", then {\\field{\\*\\fldinst ");
        // Each case finishes the instruction, adds the result and closes both the result and the
        // field group; text gets the result alone.
        switch (p % 3) {
        case 0:
            out.rtf.append(" PAGE }{\\fldrslt 1}}");
            out.text.append(u'1');
            break;
        case 1:
            out.rtf.append(" DATE \\\\@ \"dd/MM/yyyy\" }{\\fldrslt 01/02/2024}}");
            out.text.append(QStringLiteral("01/02/2024"));
            break;
        // Reached only when p % 3 is 2, so p - 1 is at least 1 and its bookmark is already
        // written: paragraph 5 refers to mark4.
        default:
            out.rtf.append(" REF mark" + QByteArray::number(p - 1) +
                           " \\\\h }{\\fldrslt earlier}}");
            out.text.append(QStringLiteral("earlier"));
            break;
        }
        out.rtf.append(".\\par\n");
        out.text.append(u'.');
    }
    out.rtf.append("}\n");
    return out;
}

QByteArray alternatingBoldRuns(int runs)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard ";
    rtf.reserve(rtf.size() + qsizetype(runs) * 8 + 16);
    // Even runs turn bold on and odd ones turn it off, so three runs give \b ab\b0 ab\b ab, which
    // reads as ababab.
    for (int r = 0; r < runs; ++r)
        rtf.append(r % 2 ? "\\b0 ab" : "\\b ab");
    rtf.append("\\par}");
    return rtf;
}

QByteArray emptyParagraphs(int paragraphs)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard ";
    rtf.reserve(rtf.size() + qsizetype(paragraphs) * 5 + 16);
    for (int p = 0; p < paragraphs; ++p)
        rtf.append("\\par\n");
    rtf.append('}');
    return rtf;
}

QByteArray manyFonts(int fonts)
{
    QByteArray table = "{\\rtf1\\ansi\\deff0{\\fonttbl";
    QByteArray body = "\\pard ";
    for (int f = 0; f < fonts; ++f) {
        const QByteArray n = QByteArray::number(f);
        table.append("{\\f" + n + "\\fswiss\\fcharset0 Font " + n + ";}\n");
        body.append("{\\f" + n + " x}");
    }
    return table + "}\n" + body + "\\par}";
}

QByteArray tableCells(int cells)
{
    constexpr int columns = 4;
    QByteArray row = "\\trowd\\trgaph108\\trleft0";
    for (int c = 1; c <= columns; ++c)
        row.append("\\cellx" + QByteArray::number(c * 2000));
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n";
    for (int cell = 0; cell < cells; ++cell) {
        if (cell % columns == 0)
            rtf.append(row).append('\n');
        rtf.append("\\pard\\intbl cell " + QByteArray::number(cell) + "\\cell\n");
        // The last row is ended even when short: 6 cells give one row of four and one of two, both
        // under the four-column definition. No cells give no row.
        if (cell % columns == columns - 1 || cell + 1 == cells)
            rtf.append("\\row\n");
    }
    // \pard clears \intbl, so the closing paragraph lies outside the table.
    rtf.append("\\pard\\par}");
    return rtf;
}

} // namespace benchdocs
