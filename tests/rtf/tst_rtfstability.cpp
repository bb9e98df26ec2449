// A round trip is stable: for every real-world file and every fixture, read → write → read gives
// the same document (text, every format property, the kept parts), and write → read → write
// gives the same bytes. The fuzz target fuzz_rtf_roundtrip checks the same on any input.
#include "DocumentDump.h"

#include "rtf/Rtf.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtTest>

namespace {

// The first line where two dumps differ, with the lines around it, for the failure message.
QString firstDifference(const QStringList& expected, const QStringList& actual)
{
    qsizetype i = 0;
    while (i < qMin(expected.size(), actual.size()) && expected[i] == actual[i])
        ++i;
    return QStringLiteral("line %1 of %2/%3\n  first read: %4\n  read again: %5")
        .arg(i)
        .arg(expected.size())
        .arg(actual.size())
        .arg(expected.value(i).left(600), actual.value(i).left(600));
}

QString firstByteDifference(const QByteArray& a, const QByteArray& b)
{
    qsizetype i = 0;
    while (i < qMin(a.size(), b.size()) && a[i] == b[i])
        ++i;
    const qsizetype from = qMax<qsizetype>(0, i - 60);
    return QStringLiteral("byte %1 of %2/%3\n  first write: %4\n  second write: %5")
        .arg(i)
        .arg(a.size())
        .arg(b.size())
        .arg(QString::fromLatin1(a.mid(from, 160)), QString::fromLatin1(b.mid(from, 160)));
}

} // namespace

class TestRtfStability : public QObject
{
    Q_OBJECT

private slots:
    void readWriteRead_data();
    void readWriteRead();
    void writeReadWrite_data();
    void writeReadWrite();

private:
    static void rows();
    static bool readTwice(const QString& path, QTextDocument& first, QTextDocument& second);
};

void TestRtfStability::rows()
{
    QTest::addColumn<QString>("path");
    const QString folders[] = {QStringLiteral(VANTOREL_TEST_DATA "/lossless"),
                               QStringLiteral(VANTOREL_TEST_DATA "/rtf"),
                               QStringLiteral(VANTOREL_RTF_CORPUS "/files")};
    for (const QString& folder : folders) {
        QDirIterator it(folder, {QStringLiteral("*.rtf")}, QDir::Files);
        QStringList paths;
        while (it.hasNext())
            paths << it.next();
        paths.sort();
        for (const QString& path : std::as_const(paths))
            QTest::newRow(qPrintable(QDir(folder).dirName() + u'/' + QFileInfo(path).fileName()))
                << path;
    }
    if (!QDir(QStringLiteral(VANTOREL_RTF_CORPUS "/files")).exists())
        qInfo("The real-world corpus is absent: only the fixtures are checked");
}

// The file read into first, and what the writer makes of first read into second. False when
// the reader refuses the file (the row is skipped: there is nothing to write) or a step failed.
bool TestRtfStability::readTwice(const QString& path, QTextDocument& first, QTextDocument& second)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QTest::qFail("cannot open the file", __FILE__, __LINE__);
        return false;
    }
    const rtf::Result result = rtf::readInto(first, file.readAll());
    if (!result.ok()) {
        QTest::qSkip(qPrintable(QStringLiteral("not readable: error %1").arg(int(result.error))),
                     __FILE__, __LINE__);
        return false;
    }
    const rtf::Result again = rtf::readInto(second, rtf::write(first));
    if (!again.ok())
        QTest::qFail(
            qPrintable(
                QStringLiteral("what we wrote is not readable: error %1").arg(int(again.error))),
            __FILE__, __LINE__);
    return again.ok();
}

void TestRtfStability::readWriteRead_data()
{
    rows();
}

void TestRtfStability::readWriteRead()
{
    QFETCH(QString, path);
    QTextDocument first;
    QTextDocument second;
    if (!readTwice(path, first, second))
        return;
    const QStringList expected = rtftest::dumpDocument(first);
    const QStringList actual =
        rtftest::withoutAddedTableEntries(expected, rtftest::dumpDocument(second));
    QVERIFY2(actual == expected, qPrintable(firstDifference(expected, actual)));
}

void TestRtfStability::writeReadWrite_data()
{
    rows();
}

void TestRtfStability::writeReadWrite()
{
    QFETCH(QString, path);
    QTextDocument first;
    QTextDocument second;
    if (!readTwice(path, first, second))
        return;
    const QByteArray written = rtf::write(first);
    const QByteArray rewritten = rtf::write(second);
    QVERIFY2(rewritten == written, qPrintable(firstByteDifference(written, rewritten)));
}

QTEST_MAIN(TestRtfStability)
#include "tst_rtfstability.moc"
