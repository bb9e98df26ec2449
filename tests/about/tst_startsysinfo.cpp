/*
 * Checks what System Info leads to, from the registry look-ups to the started program or the
 * message. branches() runs StartSysInfo() with a scripted registry, a recording starter and
 * recorded messages, but a real file search in a temporary folder. Two further tests take the file
 * search and the starter by themselves, and the last ones leave entries of the platform null, so
 * that the real parts do the work. Some tests change PATH, and cleanup() puts it back.
 */
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include "about/DiskFileSearch.h"
#include "about/QtProgramStarter.h"
#include "about/frmAbout.h"
#include "controls/ControlError.h"
#include "controls/QtMessageBox.h"
#include "support/RecordingMessageBox.h"
#include "support/RecordingProgramStarter.h"
#include "support/ScriptedRegistry.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

using namespace about;

namespace {
// The tool's own path is looked up first, as PATH under this key. Only when that value is missing
// is the folder read, as MSINFO under FolderKey.
const QByteArray PathKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const QByteArray FolderKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
const QString Unavailable = QStringLiteral("System Information Is Unavailable At This Time");
// Stands for the test's temporary folder in the rows' texts.
const QString Folder = QStringLiteral("<folder>");

struct Value
{
    int type = -1; // none
    QByteArray data;
};

// Adds the NUL as a real data byte, so 1024 characters become 1025 bytes and no longer fit the
// buffer. A row that needs data without a NUL builds its Value directly.
Value string(const QByteArray& text)
{
    return {int(REG_SZ), text + '\0'};
}

void writeFile(const QString& path, const QByteArray& content, bool executable)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    if (executable)
        QVERIFY(f.setPermissions(f.permissions() | QFile::ExeOwner));
}
} // namespace

Q_DECLARE_METATYPE(Value)

class tst_StartSysInfo : public QObject
{
    Q_OBJECT

private slots:
    // PATH is restored first, since a failing QCOMPARE returns at once. Doing it here also covers
    // tests that stopped early at a failed check.
    void cleanup()
    {
        qputenv("PATH", savedPath);
        QCOMPARE(testsupport::visibleTopLevels(), QStringList());
    }

    void branches_data();
    void branches();
    void dirFindsFiles_data();
    void dirFindsFiles();
    void realStarterRefuses_data();
    void realStarterRefuses();
    void startsToolFoundOnPath();
    void noToolOnPathShowsMessage();
    void messageIsModalOverTheBox();

private:
    QByteArray savedPath = qgetenv("PATH");
};

// Here refused is the path the starter turns down, starts lists the attempts including a refused
// one, message tells whether the user is told, and folderRead whether the second key is opened.
void tst_StartSysInfo::branches_data()
{
    QTest::addColumn<Value>("pathValue");
    QTest::addColumn<Value>("folderValue");
    QTest::addColumn<bool>("toolInFolder");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QStringList>("starts");
    QTest::addColumn<bool>("message");
    QTest::addColumn<bool>("folderRead");

    const QString inFolder = Folder + QStringLiteral("\\MSINFO32.EXE");
    QTest::newRow("path value started, folder not read")
        << string("/opt/sysinfo/tool") << string("<folder>") << true << ""
        << QStringList{"/opt/sysinfo/tool"} << false << false;
    // A failed start does not fall back to the folder: the attempt is recorded, the message
    // follows and FolderKey is not opened.
    QTest::newRow("path value started without testing that it exists; the start fails")
        << string("/nowhere/tool") << Value() << false << "/nowhere/tool"
        << QStringList{"/nowhere/tool"} << true << false;
    QTest::newRow("folder holding the tool")
        << Value() << string("<folder>") << true << "" << QStringList{inFolder} << false << true;
    QTest::newRow("folder ending with a backslash gives two in a row")
        << Value() << string("<folder>\\") << true << "" << QStringList{Folder + "\\\\MSINFO32.EXE"}
        << false << true;
    QTest::newRow("folder without the tool")
        << Value() << string("<folder>") << false << "" << QStringList() << true << true;
    QTest::newRow("both values missing")
        << Value() << Value() << false << "" << QStringList() << true << true;
    // The value counts as read although its type is not converted, so the folder is not consulted
    // and the still empty path goes to the starter.
    QTest::newRow("path value an expandable string: an empty path is started and fails")
        << Value{int(REG_EXPAND_SZ), "%ProgramFiles%\\tool\0"} << string("<folder>") << true << ""
        << QStringList{""} << true << false;
    QTest::newRow("path value longer than the buffer counts as missing")
        << string(QByteArray(1024, 'p')) << string("<folder>") << true << ""
        << QStringList{inFolder} << false << true;
    // Exactly 1024 bytes without a NUL raise an error in the look-up, unlike the 1025 bytes above,
    // which count as missing. The error ends the sequence with the message, without trying the
    // folder.
    QTest::newRow("path value filling the buffer without NUL ends the steps")
        << Value{int(REG_SZ), QByteArray(1024, 'p')} << string("<folder>") << true << ""
        << QStringList() << true << false;
    QTest::newRow("folder value filling the buffer without NUL ends the steps")
        << Value() << Value{int(REG_SZ), QByteArray(1024, 'f')} << true << "" << QStringList()
        << true << true;
}

void tst_StartSysInfo::branches()
{
    QFETCH(Value, pathValue);
    QFETCH(Value, folderValue);
    QFETCH(bool, toolInFolder);
    QFETCH(QString, refused);
    QFETCH(QStringList, starts);
    QFETCH(bool, message);
    QFETCH(bool, folderRead);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (toolInFolder)
        writeFile(dir.filePath(QStringLiteral("MSINFO32.EXE")), "MZ", false);
    // Puts the real folder in place of the placeholder. The rows are made before the temporary
    // folder exists, so they cannot contain its path; the loop over the starts swaps it back
    // before comparing.
    const auto place = [&](QByteArray data) {
        return data.replace(Folder.toLatin1(), QFile::encodeName(dir.path()));
    };

    ScriptedRegistry registry;
    if (pathValue.type >= 0)
        registry.setValue(HKEY_LOCAL_MACHINE, PathKey, "PATH", DWORD(pathValue.type),
                          place(pathValue.data));
    if (folderValue.type >= 0)
        registry.setValue(HKEY_LOCAL_MACHINE, FolderKey, "MSINFO", DWORD(folderValue.type),
                          place(folderValue.data));
    DiskFileSearch files;
    RecordingProgramStarter starter;
    starter.refuse(refused);
    RecordingMessageBox messages;
    frmAbout box(nullptr, {&registry, &files, &starter, &messages});

    box.StartSysInfo();

    QStringList started;
    for (const auto& s : starter.starts()) {
        started << QString(s.path).replace(dir.path(), Folder);
        QCOMPARE(s.windowStyle, 1);
    }
    QCOMPARE(started, starts);
    QCOMPARE(messages.messages().size(), message ? 1 : 0);
    if (message) {
        QCOMPARE(messages.messages().first().prompt, Unavailable);
        QCOMPARE(messages.messages().first().title, QStringLiteral("Vantorel"));
    }
    QCOMPARE(registry.log().first(), "open " + QString::fromLatin1(PathKey) + " 0x20019");
    QCOMPARE(registry.log().contains("open " + QString::fromLatin1(FolderKey) + " 0x20019"),
             folderRead);
    QCOMPARE(registry.openKeyCount(), 0);
}

// Dir() gives the bare file name when a normal file matches and an empty string otherwise. Under
// Linux a backslash may be part of a name, so both readings have to work: odd\name is found as
// written and returned whole.
void tst_StartSysInfo::dirFindsFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("found");

    QTest::newRow("path as written") << "<folder>/MSINFO32.EXE"
                                     << "MSINFO32.EXE";
    QTest::newRow("backslash read as a folder separator") << "<folder>\\MSINFO32.EXE"
                                                          << "MSINFO32.EXE";
    QTest::newRow("file whose name holds a backslash, as written") << "<folder>/odd\\name"
                                                                   << "odd\\name";
    QTest::newRow("no such file") << "<folder>\\msinfo32.exe"
                                  << "";
    QTest::newRow("a folder is no normal file") << "<folder>\\sub"
                                                << "";
    QTest::newRow("empty path") << ""
                                << "";
}

void tst_StartSysInfo::dirFindsFiles()
{
    QFETCH(QString, path);
    QFETCH(QString, found);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("MSINFO32.EXE")), "MZ", false);
    writeFile(dir.filePath(QStringLiteral("odd\\name")), "x", false);
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));

    QCOMPARE(DiskFileSearch().Dir(path.replace(Folder, dir.path())), found);
}

void tst_StartSysInfo::realStarterRefuses_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("empty path") << "";
    QTest::newRow("no such program") << "/nonexistent/vantorel-sysinfo";
    // The text is taken whole as a program name and not split at its spaces, so /bin/sh is not
    // run.
    QTest::newRow("a command line is no program") << "/bin/sh -c true";
}

void tst_StartSysInfo::realStarterRefuses()
{
    QFETCH(QString, path);
    try {
        QtProgramStarter().Shell(path, ProgramStarter::vbNormalFocus);
        QFAIL("started");
    } catch (const ControlError& e) {
        QCOMPARE(e.number(), ControlError::FileNotFound);
    }
}

// The whole way on this machine: the Linux registry finds the tool on PATH, the real starter
// starts it, and the tool leaves its mark.
void tst_StartSysInfo::startsToolFoundOnPath()
{
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    const QString marker = bin.filePath(QStringLiteral("started"));
    // The script runs with PATH reduced to this folder, so it relies only on what needs no
    // look-up: an interpreter with a full path and the shell's built-in echo.
    writeFile(bin.filePath(QStringLiteral("kinfocenter")),
              "#!/bin/sh\necho \"$#\" > '" + QFile::encodeName(marker) + "'\n", true);
    qputenv("PATH", QFile::encodeName(bin.path()));

    RecordingMessageBox messages;
    // The null entries make the box use its real registry, file search and starter. Only the
    // messages are recorded, so that a failure cannot block the test in a message box.
    frmAbout box(nullptr, {nullptr, nullptr, nullptr, &messages});
    box.StartSysInfo();

    // The tool writes the number of arguments it was given.
    const auto mark = [&marker] {
        QFile f(marker);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The tool runs as a process of its own, so the mark is polled until it appears; 0 means that
    // the tool was started without arguments.
    QTRY_COMPARE(mark(), QByteArray("0\n"));
    QCOMPARE(messages.messages().size(), 0);
}

void tst_StartSysInfo::noToolOnPathShowsMessage()
{
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    qputenv("PATH", QFile::encodeName(bin.path()));

    RecordingMessageBox messages;
    frmAbout box(nullptr, {nullptr, nullptr, nullptr, &messages});
    box.StartSysInfo();

    QCOMPARE(messages.messages().size(), 1);
    QCOMPARE(messages.messages().first().prompt, Unavailable);
    QCOMPARE(messages.messages().first().title, QStringLiteral("Vantorel"));
}

// The real message box: over the About box, the text, the caption and an OK button only; the
// About box stays open after it.
void tst_StartSysInfo::messageIsModalOverTheBox()
{
    ScriptedRegistry registry;
    RecordingProgramStarter starter;
    frmAbout box(nullptr, {&registry, nullptr, &starter, nullptr});

    struct Seen
    {
        QString text, title;
        QWidget* parent = nullptr;
        int buttons = 0;
        bool okOnly = false;
        bool boxStillOpen = false;
    } seen;
    modaldriver::onModal<frmAbout>([&seen](frmAbout* about) {
        // The inner driver must be queued before the click, which blocks until the message box
        // closes. While the About box is still the active modal widget, the cast to QMessageBox
        // fails and the driver tries again on the next turn of the loop.
        modaldriver::onModal<QMessageBox>([&seen](QMessageBox* m) {
            seen.text = m->text();
            seen.title = m->windowTitle();
            seen.parent = m->parentWidget();
            seen.buttons = int(m->buttons().size());
            seen.okOnly = m->standardButtons() == QMessageBox::Ok;
            m->button(QMessageBox::Ok)->click();
        });
        about->cmdSysInfo->click();
        // Reached only after the message box has closed.
        seen.boxStillOpen = about->isVisible();
        about->cmdOK->click();
    });
    box.exec();

    QCOMPARE(seen.text, Unavailable);
    QCOMPARE(seen.title, QStringLiteral("Vantorel"));
    QCOMPARE(seen.parent, &box);
    QCOMPARE(seen.buttons, 1);
    QVERIFY(seen.okOnly);
    QVERIFY(seen.boxStillOpen);
}

VANTOREL_TEST_MAIN(tst_StartSysInfo)
#include "tst_startsysinfo.moc"
