// Replays the fuzzer's crash inputs and its seeds through the reader, so that every build (and
// the sanitizer build in particular) checks them again.

#include "rtf/Rtf.h"

#include <QDirIterator>
#include <QTextDocument>
#include <QtTest>

class TestRtfFuzzReplay : public QObject
{
    Q_OBJECT

private slots:
    void replay_data();
    void replay();
};

void TestRtfFuzzReplay::replay_data()
{
    QTest::addColumn<QString>("path");
    const QString folders[] = {QStringLiteral(VANTOREL_FUZZ_REGRESSIONS),
                               QStringLiteral(VANTOREL_TEST_DATA "/rtf"),
                               QStringLiteral(VANTOREL_TEST_DATA "/lossless"),
                               QStringLiteral(VANTOREL_RTF_CORPUS "/files")};
    int rows = 0;
    for (const QString& folder : folders) {
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The name keeps just the folder's last component and the bare file name; the path
            // column holds the full path.
            QTest::newRow(qPrintable(QDir(folder).dirName() + u'/' + it.fileName())) << path;
            ++rows;
        }
    }
    // The empty path is a signal that replay() turns into a skip, so a build whose input folders
    // hold no files does not fail.
    if (rows == 0)
        QTest::newRow("no inputs") << QString();
}

void TestRtfFuzzReplay::replay()
{
    QFETCH(QString, path);
    if (path.isEmpty())
        QSKIP("no fuzz inputs found");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QTextDocument doc;
    const rtf::Result result = rtf::readInto(doc, bytes);
    // The reader must succeed for exactly the inputs isRtf() recognises: damaged RTF still has to
    // read as ok, and anything else has to be refused.
    QCOMPARE(result.ok(), rtf::isRtf(bytes));
    (void)doc.toPlainText();
}

QTEST_MAIN(TestRtfFuzzReplay)
#include "tst_rtffuzzreplay.moc"
