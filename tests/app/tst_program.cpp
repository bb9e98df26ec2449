// The real vantorel program, started as the desktop's launcher starts it.
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

namespace {
// The build defines VANTOREL_BIN_DIR as a string literal; the compiler joins it with the literal
// after it, so the tests start the built program by its full path and not one found on PATH.
const QString Program = QStringLiteral(VANTOREL_BIN_DIR "/vantorel");

// True when the file opened and the write took the full byte count. The QFile closes as it goes
// out of scope, so the bytes are on disk before a program started afterwards reads them.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
} // namespace

class TestProgram : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

    // Runs the program with the user's folders in the test's folder; the environment names
    // where it writes its windows before it quits.
    QProcess* run(const QStringList& arguments, const QString& dump = {})
    {
        // The test object is the parent and deletes the process at the end of the run, so callers
        // keep a plain pointer and delete nothing.
        auto* p = new QProcess(this);
        // setProcessEnvironment replaces the inherited environment as a whole, so the copy starts
        // from the system's and adds to it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (!dump.isEmpty())
            env.insert(QStringLiteral("VANTOREL_TEST_DUMP"), dump);
        p->setProcessEnvironment(env);
        // Relative file names in the arguments resolve here, which is why the tests can pass
        // "prima.vtl" and expect the path inside tmp as the caption.
        p->setWorkingDirectory(tmp.path());
        // start returns before the program has run. Callers wait with waitForFinished, which also
        // returns false when the program could not be started.
        p->start(Program, arguments);
        return p;
    }

    // A dump that is missing or is not a JSON array gives an empty array, so the caller's check of
    // the size fails before an element is looked at.
    static QJsonArray windowsIn(const QString& dump)
    {
        QFile f(dump);
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).array()
                                           : QJsonArray();
    }

private slots:
    void filesNamedOpenEachInItsWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("two files") << QStringList{"prima.vtl", "seconda.rtf"};
        // "Fusion" is the value of -style. Were it taken for a file name, the dump would not hold
        // exactly the two expected windows.
        QTest::newRow("with Qt's own options before them")
            << QStringList{"-style", "Fusion", "-reverse", "prima.vtl", "seconda.rtf"};
        QTest::newRow("after --") << QStringList{"--", "prima.vtl", "seconda.rtf"};
    }

    void filesNamedOpenEachInItsWindow()
    {
        QFETCH(QStringList, arguments);
        QVERIFY(writeFile(tmp.filePath(QStringLiteral("prima.vtl")),
                          "{\\rtf1\\ansi La {\\b prima} lettera.}"));
        QVERIFY(writeFile(tmp.filePath(QStringLiteral("seconda.rtf")),
                          "{\\rtf1\\ansi La seconda.\\par}"));
        const QString dump = tmp.filePath(QStringLiteral("windows.json"));
        // The rows share one dump name in one folder. Without the removal, a run that writes
        // nothing would be judged by the previous row's windows.
        QFile::remove(dump);

        QProcess* p = run(arguments, dump);
        QVERIFY(p->waitForFinished(60000));
        // Checked before the exit code, which has no meaning after a crash.
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);

        const QJsonArray windows = windowsIn(dump);
        QCOMPARE(windows.size(), 2);
        QCOMPARE(windows[0]["caption"].toString(), tmp.filePath(QStringLiteral("prima.vtl")));
        // Trimmed because a closing paragraph mark, such as the \par in seconda.rtf, can leave a
        // line break after the text.
        QCOMPARE(windows[0]["text"].toString().trimmed(), QStringLiteral("La prima lettera."));
        QCOMPARE(windows[1]["caption"].toString(), tmp.filePath(QStringLiteral("seconda.rtf")));
        QCOMPARE(windows[1]["text"].toString().trimmed(), QStringLiteral("La seconda."));
    }

    void withoutFilesTheFirstDocumentIsEmpty()
    {
        const QString dump = tmp.filePath(QStringLiteral("empty.json"));
        QProcess* p = run({}, dump);
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitCode(), 0);
        const QJsonArray windows = windowsIn(dump);
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows[0]["caption"].toString(), QStringLiteral("Document 1"));
        QCOMPARE(windows[0]["text"].toString(), QString());
    }

    void helpAndVersion_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("--help") << "--help"
                                << "Usage: vantorel [QT-OPTION...] [FILE...]";
        QTest::newRow("--version") << "--version"
                                   << "vantorel 2.5.0";
    }

    // They answer on standard output without a display.
    void helpAndVersion()
    {
        QFETCH(QString, option);
        QFETCH(QString, firstLine);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Also drops a platform inherited from the test's own environment. With these variables
        // gone, a program that had to open a display before answering would fail here; run() would
        // hide that, since it sets the offscreen platform.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        p.setProcessEnvironment(env);
        p.start(Program, {option});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        // Section 0 to 0 is the text before the first line break; further lines of the help are
        // not compared.
        QCOMPARE(out.section(u'\n', 0, 0), firstLine);
        QVERIFY(p.readAllStandardError().isEmpty());
    }

    void unknownOptionIsAUsageError()
    {
        QProcess* p = run({QStringLiteral("--no-such-option")});
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitCode(), 2);
        // Usage errors go to standard error, with a hint at the option that lists the usage.
        QVERIFY(p->readAllStandardError().contains("vantorel --help"));
    }
};

VANTOREL_TEST_MAIN(TestProgram)
#include "tst_program.moc"
