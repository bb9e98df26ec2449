// Documents that LibreOffice writes, and hand-written ones with the parts it does not write,
// opened and saved by Vantorel (through the editor's control and through the converter), then
// read by LibreOffice again next to the original: it must find every part in our copy that it
// finds in the original. And the words LibreOffice extracts are the words Vantorel shows.
#include "LibreOffice.h"
#include "OdtParts.h"
#include "support/TestSupport.h"

#include "controls/ControlError.h"
#include "controls/RichTextBox.h"
#include "rtf/DocumentSetup.h"
#include "rtf/KeptParts.h"
#include "rtf/Rtf.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace {

QString fixtures()
{
    return QStringLiteral(VANTOREL_TEST_DATA "/lossless");
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The words of a text: runs of letters and digits.
QStringList words(const QString& text)
{
    QStringList out;
    static const QRegularExpression word(QStringLiteral("\\w+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    for (auto it = word.globalMatch(text); it.hasNext();)
        out << it.next().captured();
    return out;
}

void subtract(QStringList& from, const QStringList& these)
{
    for (const QString& w : these)
        from.removeOne(w);
}

// What the editor shows of the document: its text, where a note's marker shows its mark, other
// markers and pictures show no word, and a field's result is left out (a value LibreOffice
// computes again).
QString shownText(const QTextDocument& doc)
{
    QString text;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            if (f.objectType() == rtf::kept::markerObjectType) {
                const auto kind =
                    rtf::kept::MarkerKind(f.intProperty(rtf::kept::MarkerKindProperty));
                if (kind == rtf::kept::MarkerKind::Footnote ||
                    kind == rtf::kept::MarkerKind::Endnote)
                    text += f.stringProperty(rtf::kept::MarkerLabelProperty)
                                .repeated(fragment.length());
                continue;
            }
            if (f.isImageFormat() || !rtf::fieldInstruction(f).isEmpty())
                continue;
            text += fragment.text();
        }
        text += u'\n';
    }
    return text;
}

// LibreOffice's plain text without the list numbers and bullets it puts before items.
QString withoutListLabels(QString text)
{
    static const QRegularExpression label(
        QStringLiteral("^[ \\t]+([0-9]+|[ivxlcdm]+|[a-z])[.)][ \\t]+|^[ \\t]*[•◦▪–][ \\t]+"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    return text.remove(label);
}

} // namespace

class TestRtfLossless : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void partsSurvive_data();
    void partsSurvive();
    void textSeen_data();
    void textSeen();

private:
    bool runOffice(const QString& format, const QStringList& inputs, const QString& outDir);

    QString soffice;
    QTemporaryDir dir;
    QStringList names; // fixtures, without .rtf
    QStringList routes{QStringLiteral("control"), QStringLiteral("converter")};
};

bool TestRtfLossless::runOffice(const QString& format, const QStringList& inputs,
                                const QString& outDir)
{
    QByteArray output;
    const bool ok = rtftest::convertWithOffice(soffice, dir.filePath(QStringLiteral("profile")),
                                               format, inputs, outDir, output);
    if (!ok)
        qWarning().noquote() << output;
    return ok;
}

void TestRtfLossless::initTestCase()
{
    soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("soffice (libreoffice-writer-nogui) is not installed");
    QVERIFY(dir.isValid());
    const QStringList files =
        QDir(fixtures()).entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    QVERIFY(!files.isEmpty());
    QStringList inputs;
    for (const QString& file : files) {
        const QString name = file.chopped(4);
        names << name;
        const QString original = QDir(fixtures()).filePath(file);
        inputs << original;

        // Through the editor's control: open, save.
        const QString viaControl = dir.filePath(name + QStringLiteral(".control.rtf"));
        try {
            RichTextBox box;
            box.LoadFile(original);
            box.SaveFile(viaControl);
        } catch (const ControlError& e) {
            QFAIL(qPrintable(file + QStringLiteral(": ") + e.text()));
        }
        inputs << viaControl;

        // Through the converter.
        const QString viaConverter = dir.filePath(name + QStringLiteral(".converter.rtf"));
        QProcess convert;
        convert.start(QStringLiteral(VANTOREL_BIN_DIR "/vantorel-convert"),
                      {QStringLiteral("--to"), QStringLiteral("rtf"), original, viaConverter});
        QVERIFY(convert.waitForFinished(60000));
        QVERIFY2(convert.exitCode() == 0, convert.readAllStandardError().constData());
        inputs << viaConverter;
    }
    QVERIFY(runOffice(QStringLiteral("fodt"), inputs, dir.filePath(QStringLiteral("fodt"))));
    QStringList originals;
    for (const QString& file : files)
        originals << QDir(fixtures()).filePath(file);
    QVERIFY(runOffice(QStringLiteral("txt:Text (encoded):UTF8,LF,,,"), originals,
                      dir.filePath(QStringLiteral("txt"))));
}

void TestRtfLossless::partsSurvive_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("part");
    for (const QString& name : std::as_const(names)) {
        for (const QString& route : std::as_const(routes)) {
            for (const char* part : rtftest::OdtParts::names)
                QTest::addRow("%s via %s: %s", qPrintable(name), qPrintable(route), part)
                    << name << route << QString::fromLatin1(part);
        }
    }
}

void TestRtfLossless::partsSurvive()
{
    QFETCH(QString, name);
    QFETCH(QString, route);
    QFETCH(QString, part);
    const rtftest::OdtParts original(
        readAll(dir.filePath(QStringLiteral("fodt/") + name + QStringLiteral(".fodt"))));
    const rtftest::OdtParts copy(readAll(
        dir.filePath(QStringLiteral("fodt/") + name + u'.' + route + QStringLiteral(".fodt"))));
    QVERIFY2(!original.failed, qPrintable(original.error));
    QVERIFY2(!copy.failed, qPrintable(copy.error));
    const QStringList expected = original.part(part);
    const QStringList actual = copy.part(part);
    if (actual != expected)
        qWarning().noquote() << "original:\n  " + expected.join(QLatin1String("\n  "))
                             << "\nour copy:\n  " + actual.join(QLatin1String("\n  "));
    QCOMPARE(actual, expected);
}

void TestRtfLossless::textSeen_data()
{
    QTest::addColumn<QString>("name");
    for (const QString& name : std::as_const(names))
        QTest::newRow(qPrintable(name)) << name;
}

void TestRtfLossless::textSeen()
{
    QFETCH(QString, name);
    const rtftest::OdtParts odt(
        readAll(dir.filePath(QStringLiteral("fodt/") + name + QStringLiteral(".fodt"))));
    QVERIFY(!odt.failed);
    // LibreOffice's plain text shows hidden text and leaves text boxes out; the editor hides
    // the one and shows the other. Field values are LibreOffice's own computation.
    QStringList expected = words(withoutListLabels(QString::fromUtf8(
        readAll(dir.filePath(QStringLiteral("txt/") + name + QStringLiteral(".txt"))))));
    subtract(expected, words(odt.hiddenTexts.join(u' ')));
    subtract(expected, words(odt.fieldValues.join(u' ')));
    expected += words(odt.frameTexts.join(u' '));

    QTextDocument doc;
    const rtf::Result read =
        rtf::readInto(doc, readAll(QDir(fixtures()).filePath(name + QStringLiteral(".rtf"))));
    QVERIFY(read.ok());
    QStringList actual = words(shownText(doc));

    QStringList missing = expected;
    subtract(missing, actual);
    QStringList extra = actual;
    subtract(extra, expected);
    QVERIFY2(missing.isEmpty() && extra.isEmpty(),
             qPrintable(QStringLiteral("not shown: [%1]; shown but not LibreOffice's: [%2]")
                            .arg(missing.join(u' '), extra.join(u' '))));
}

VANTOREL_TEST_MAIN(TestRtfLossless)
#include "tst_rtflossless.moc"
