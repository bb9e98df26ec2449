/*
 * Checks that LibreOffice finds in the written RTF the same text, alignment, bold, italic and
 * underline as the QTextDocument it came from. Seeded random documents are written to a temporary
 * folder, converted to flat OpenDocument and reduced on both sides to one string per non-empty
 * paragraph. The document side is described from its blocks and fragments, the other by a small
 * XML reader, and both go through the same paragraph type so that the lists compare directly. The
 * seed ties the steps together: seed 3 is doc3.rtf, doc3.fodt and expected[2].
 */
#include "LibreOffice.h"
#include "RandomDocument.h"

#include "rtf/Rtf.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QXmlStreamReader>

namespace {

// What another reader must agree on: the text of each non-empty paragraph, its alignment and the
// bold, italic and underline state of every character but spaces, whose looks are moot.
struct Paragraph
{
    QString text;
    QString alignment;
    // Holds three characters for each UTF-16 unit of the text, so its length is three times the
    // text's: a bold underlined "a b" gives "b-u   b-u".
    QString flags;

    void append(const QString& more, bool bold, bool italic, bool underline)
    {
        text += more;
        const QString f =
            QString(bold ? u'b' : u'-') + (italic ? u'i' : u'-') + (underline ? u'u' : u'-');
        for (const QChar c : more)
            flags += c.isSpace() ? QStringLiteral("   ") : f;
    }

    QString toString() const
    {
        return text + QLatin1String(" | ") + alignment + QLatin1String(" | ") + flags;
    }
};

QStringList describe(const QTextDocument& doc)
{
    QStringList paragraphs;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // Both sides leave blank paragraphs out, so one added or dropped in the conversion does
        // not shift the paragraphs after it.
        if (b.text().trimmed().isEmpty())
            continue;
        Paragraph p;
        p.alignment = alignmentName(b.blockFormat().alignment());
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            p.append(it.fragment().text(), f.fontWeight() >= QFont::DemiBold, f.fontItalic(),
                     f.fontUnderline());
        }
        paragraphs << p.toString();
    }
    return paragraphs;
}

// The same from LibreOffice's flat OpenDocument text: automatic styles give the paragraph's
// alignment and the spans' bold, italic and underline.
class FlatOdt
{
public:
    explicit FlatOdt(const QByteArray& xml) : reader(xml) {}

    // A container is entered simply by not skipping it: the next call then finds its first child.
    // The automatic styles have to come before the body, as they do in flat OpenDocument, because
    // readParagraph() looks a style up while it reads.
    QStringList describe()
    {
        while (reader.readNextStartElement()) {
            if (reader.qualifiedName() == u"office:automatic-styles")
                readStyles();
            else if (reader.qualifiedName() == u"text:p" || reader.qualifiedName() == u"text:h")
                readParagraph();
            else if (!isContainer())
                reader.skipCurrentElement();
        }
        return paragraphs;
    }

    bool failed() const { return reader.hasError(); }

private:
    struct Style
    {
        QString align;
        bool bold = false;
        bool italic = false;
        bool underline = false;
    };

    bool isContainer() const
    {
        const QStringView n = reader.qualifiedName();
        return n == u"office:document" || n == u"office:body" || n == u"office:text" ||
               n == u"text:section" || n == u"text:list" || n == u"text:list-item";
    }

    void readStyles()
    {
        while (reader.readNextStartElement()) {
            if (reader.qualifiedName() != u"style:style") {
                reader.skipCurrentElement();
                continue;
            }
            const QString name = reader.attributes().value(QLatin1String("style:name")).toString();
            // The reference stays valid while the properties are read, since nothing is added to
            // the hash until the next style:style element.
            Style& style = styles[name];
            while (reader.readNextStartElement()) {
                const QXmlStreamAttributes a = reader.attributes();
                if (reader.qualifiedName() == u"style:paragraph-properties") {
                    style.align = a.value(QLatin1String("fo:text-align")).toString();
                } else if (reader.qualifiedName() == u"style:text-properties") {
                    style.bold = a.value(QLatin1String("fo:font-weight")) == u"bold";
                    style.italic = a.value(QLatin1String("fo:font-style")) == u"italic";
                    style.underline =
                        a.hasAttribute(QLatin1String("style:text-underline-style")) &&
                        a.value(QLatin1String("style:text-underline-style")) != u"none";
                }
                // Moves to the property element's end tag, so the inner loop sees direct children
                // of style:style and ends at that element's own end.
                reader.skipCurrentElement();
            }
        }
    }

    void readParagraph()
    {
        // A name that is not in the hash gives a default Style: no bold, italic or underline, and
        // an empty alignment that becomes "left" below.
        const Style paragraphStyle =
            styles.value(reader.attributes().value(QLatin1String("text:style-name")).toString());
        Paragraph p;
        const QString align = paragraphStyle.align;
        // These names have to equal what alignmentName() gives for the document side, because
        // describe() compares them as text.
        p.alignment = align == u"center"                     ? QStringLiteral("centre")
                      : align == u"end" || align == u"right" ? QStringLiteral("right")
                      : align == u"justify"                  ? QStringLiteral("justify")
                                                             : QStringLiteral("left");
        readContent(p, paragraphStyle);
        if (!p.text.trimmed().isEmpty())
            paragraphs << p.toString();
    }

    // Starts with the reader on a start element and returns on the matching end element. Spans and
    // links recurse and other elements are skipped whole, so the first end element met by a call
    // is its own.
    void readContent(Paragraph& p, const Style& style)
    {
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isEndElement())
                return;
            if (reader.isCharacters()) {
                p.append(reader.text().toString(), style.bold, style.italic, style.underline);
            } else if (reader.isStartElement()) {
                const QStringView n = reader.qualifiedName();
                if (n == u"text:span" || n == u"text:a") {
                    // A span or link whose style name is unknown keeps the look of the element
                    // around it.
                    readContent(
                        p,
                        styles.value(
                            reader.attributes().value(QLatin1String("text:style-name")).toString(),
                            style));
                } else {
                    // One text:s stands for text:c spaces, and for a single one without that
                    // attribute: toInt() then gives 0, which qMax() raises to 1. A line break
                    // becomes U+2028, the character QTextDocument holds for it.
                    if (n == u"text:s")
                        p.append(
                            QString(
                                qMax(1, reader.attributes().value(QLatin1String("text:c")).toInt()),
                                u' '),
                            false, false, false);
                    else if (n == u"text:tab")
                        p.append(QStringLiteral("\t"), false, false, false);
                    else if (n == u"text:line-break")
                        p.append(QString(QChar::LineSeparator), false, false, false);
                    reader.skipCurrentElement();
                }
            }
        }
    }

    QXmlStreamReader reader;
    QHash<QString, Style> styles;
    QStringList paragraphs;
};

} // namespace

class TestRtfInterop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void libreOfficeReadsWhatWeWrite();

private:
    QString soffice;
};

void TestRtfInterop::initTestCase()
{
    soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // A skip in initTestCase() skips the test functions of the class too, so they can count on
    // soffice being set.
    if (soffice.isEmpty())
        QSKIP("soffice (libreoffice-writer-nogui) is not installed");
}

void TestRtfInterop::libreOfficeReadsWhatWeWrite()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    RandomDocument::Options options;
    options.allFormatting = false;
    // With tables on, the two sides could not agree: describe() walks the blocks inside cells,
    // while FlatOdt skips a table whole, as it is none of its containers.
    options.tables = false;
    options.images = false;
    options.links = false;
    options.lists = false;
    options.controlCharacters = false;

    // One LibreOffice run converts every document: its start-up dominates the cost.
    constexpr quint32 documents = 12;
    QStringList inputs;
    std::vector<QStringList> expected;
    for (quint32 seed = 1; seed <= documents; ++seed) {
        QTextDocument doc;
        RandomDocument(seed, options).fill(doc);
        expected.push_back(describe(doc));
        const QString path = dir.filePath(QStringLiteral("doc%1.rtf").arg(seed));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(rtf::write(doc));
        inputs << path;
    }

    QByteArray output;
    QVERIFY2(rtftest::convertWithOffice(soffice, dir.filePath(QStringLiteral("profile")),
                                        QStringLiteral("fodt"), inputs,
                                        dir.filePath(QStringLiteral("out")), output),
             output.constData());

    for (quint32 seed = 1; seed <= documents; ++seed) {
        QFile converted(dir.filePath(QStringLiteral("out/doc%1.fodt").arg(seed)));
        QVERIFY2(converted.open(QIODevice::ReadOnly), qPrintable(converted.fileName()));
        FlatOdt odt(converted.readAll());
        const QStringList actual = odt.describe();
        // A parse error ends describe() early with the paragraphs found so far, so it has to be
        // ruled out before the lists are compared.
        QVERIFY(!odt.failed());
        // Reports the differing paragraphs both lists have; a difference in their number is left
        // to the QCOMPARE below.
        for (qsizetype i = 0; i < qMin(actual.size(), expected[seed - 1].size()); ++i) {
            const QString& e = expected[seed - 1][i];
            const QString& a = actual[i];
            if (a != e) {
                qsizetype at = 0;
                while (at < qMin(a.size(), e.size()) && a[at] == e[at])
                    ++at;
                // Near the start the negative position merely shortens the excerpt: at = 5 asks
                // for mid(-15, 60), which gives the first 45 characters.
                qWarning().noquote() << "document" << seed << "paragraph" << i << "differs at" << at
                                     << "\n  read:    " << a.mid(at - 20, 60)
                                     << "\n  written: " << e.mid(at - 20, 60);
            }
        }
        QCOMPARE(actual, expected[seed - 1]);
    }
}

QTEST_MAIN(TestRtfInterop)
#include "tst_rtfinterop.moc"
