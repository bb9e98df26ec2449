/*
 * Runs the open, save and print commands of a real main window from their menu entries and
 * buttons, and checks the dialog steps, the captions, the files on disk and the messages. A test
 * queues the answer of the scripted dialog, then runs the command, then reads the dialog's log.
 * Each data row works in a temporary folder and a main window of its own. Failures are real ones,
 * made with bad files, permissions, a folder in the way or a limit on file size, and those that
 * depend on permissions run as an ordinary user.
 */
#include "Commands.h"
#include "FilesFixture.h"
#include "support/TestSupport.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFileInfo>

#include <sys/resource.h>

#include <csignal>
#include <optional>

using namespace filetest;

namespace {
const QString OpenFilter = QStringLiteral("Filter=All Files (*.*)|*.*");
const QString SaveFilter = QStringLiteral("Filter=File Vantorel (*.vtl)|*.vtl");
// The label says (.vtl) without the star, unlike the one above, and the logs are compared letter
// for letter.
const QString SaveAsFilter = QStringLiteral("Filter=File Vantorel (.vtl)|*.vtl");

// The log of one dialog run in full: title, CancelError, filter, then the call that shows it.
// Comparing whole lists makes an added, missing or reordered step fail.
QStringList dialogSteps(const QString& title, const QString& filter, const char* show)
{
    return {QStringLiteral("DialogTitle=") + title, QStringLiteral("CancelError=false"), filter,
            QString::fromLatin1(show)};
}

// Files larger than a few bytes cannot be written while it lives: a real write failure, as a
// full disk gives, that holds for root too.
class FileSizeLimit
{
public:
    FileSizeLimit()
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with
        // an error the program can report, so it must be ignored before the limit is set.
        previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = saved;
        // Just the soft limit is lowered. The hard one stays, so the destructor may raise the soft
        // limit again even without root's rights.
        tiny.rlim_cur = 8;
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~FileSizeLimit()
    {
        // The limit goes first, so that the old signal action is never in force together with it.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }

private:
    rlimit saved{};
    void (*previous)(int) = nullptr;
};

// Relative paths resolve in the test's folder while it lives.
class CurrentFolder
{
public:
    // The current folder belongs to the whole process, so the old one is kept and put back for the
    // tests that follow.
    explicit CurrentFolder(const QString& path) : saved(QDir::currentPath())
    {
        QDir::setCurrent(path);
    }
    ~CurrentFolder() { QDir::setCurrent(saved); }

private:
    QString saved;
};
} // namespace

class FileCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openReplacesActiveDocument();
    void openWithoutChildMakesNumberedWindowFirst_data();
    void openWithoutChildMakesNumberedWindowFirst();
    void openWithBrowserActiveUsesNewWindow_data();
    void openWithBrowserActiveUsesNewWindow();
    void openRefusesBadFiles_data();
    void openRefusesBadFiles();

    void saveUnnamedTest_data();
    void saveUnnamedTest();
    void saveKeepsNumberedCaptionAndAsksAgain();
    void saveCancelledWritesNothing();
    void saveAsStepsSetCaptionToPath_data();
    void saveAsStepsSetCaptionToPath();
    void saveAsStepsCancelled_data();
    void saveAsStepsCancelled();
    void toolbarSaveAsksEvenWithPath();
    void typedNameGetsNoExtension();
    void nonAsciiPathWithSpacesRoundTrips();
    void exitAndSaveSavesOnlyActiveDocument();

    void commandsWithoutDocumentDoNothing_data();
    void commandsWithoutDocumentDoNothing();

    void failedSaveIsReportedAndKeepsCaption_data();
    void failedSaveIsReportedAndKeepsCaption();
    void failedSaveLeavesOldFileIntact_data();
    void failedSaveLeavesOldFileIntact();
    void readOnlyTargetIsRefused();
    void writableFileInReadOnlyFolder_data();
    void writableFileInReadOnlyFolder();
    void fileDialogKeepsFlagsOfEarlierPrint();

private:
    QString path(const QString& name) const { return tmp->filePath(name); }

    std::unique_ptr<QTemporaryDir> tmp;
    // Made after the folder and removed before it, so the window never outlives the files it works
    // on.
    std::unique_ptr<FilesFixture> f;
};

void FileCommandsTest::init()
{
    tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp->isValid());
    f = std::make_unique<FilesFixture>();
    QVERIFY(QTest::qWaitForWindowExposed(&f->main));
    // Later tests count on this: the first window is made at the start and takes number 1.
    QCOMPARE(f->document()->Caption(), QStringLiteral("Document 1"));
}

void FileCommandsTest::cleanup()
{
    f.reset();
    tmp.reset();
    QCOMPARE(testsupport::visibleTopLevels(), QStringList());
}

void FileCommandsTest::openReplacesActiveDocument()
{
    // No question about the unsaved text is expected: one dialog is shown and the text is
    // replaced.
    f->rtf().setPlainText(QStringLiteral("changed, never saved"));
    const QString file = path(QStringLiteral("letter.vtl"));
    QVERIFY(writeBytes(file, rtfWith("Dear reader")));
    f->dialog->choose(file);

    runCommand(f->main, QStringLiteral("Open"));

    QCOMPARE(f->dialog->log, dialogSteps(QStringLiteral("Open"), OpenFilter, "ShowOpen"));
    QCOMPARE(f->childCount(), 1);
    QCOMPARE(f->document()->Caption(), file);
    QCOMPARE(f->rtf().toPlainText().trimmed(), QStringLiteral("Dear reader"));
    QVERIFY(f->messages->messages().isEmpty());
}

void FileCommandsTest::openWithoutChildMakesNumberedWindowFirst_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("dialog cancelled: the new window stays, empty") << true;
    QTest::newRow("file chosen: it fills the new window") << false;
}

void FileCommandsTest::openWithoutChildMakesNumberedWindowFirst()
{
    QFETCH(bool, cancel);
    f->main.mdiArea->closeAllSubWindows();
    // Waits until the closing has gone through, since what the command does depends on the active
    // window.
    QTRY_VERIFY(!f->main.ActiveForm());
    const QString file = path(QStringLiteral("notes.vtl"));
    QVERIFY(writeBytes(file, rtfWith("Some notes")));
    if (cancel)
        f->dialog->cancel();
    else
        f->dialog->choose(file);

    runCommand(f->main, QStringLiteral("toolbar Open"));

    QCOMPARE(f->dialog->log, dialogSteps(QStringLiteral("Open"), OpenFilter, "ShowOpen"));
    QTRY_COMPARE(f->childCount(), 1);
    // The first window had number 1 and its number is not used again, so the new one is Document
    // 2. It is made before the dialog opens and so stays after a cancel.
    QCOMPARE(f->document()->Caption(), cancel ? QStringLiteral("Document 2") : file);
    QCOMPARE(f->rtf().toPlainText().trimmed(), cancel ? QString() : QStringLiteral("Some notes"));
}

void FileCommandsTest::openWithBrowserActiveUsesNewWindow_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("loads");
    QTest::newRow("document file") << rtfWith("From the web") << true;
    QTest::newRow("file not RTF: no window is left behind") << QByteArray("plain") << false;
}

void FileCommandsTest::openWithBrowserActiveUsesNewWindow()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, loads);
    QWidget* browser = f->addBrowserWindow();
    QCOMPARE(f->main.ActiveForm(), browser);
    const QString file = path(QStringLiteral("page.vtl"));
    QVERIFY(writeBytes(file, content));
    f->dialog->choose(file);

    runCommand(f->main, QStringLiteral("Open"));

    QCOMPARE(f->dialog->log, dialogSteps(QStringLiteral("Open"), OpenFilter, "ShowOpen"));
    QCOMPARE(browser->windowTitle(), QStringLiteral("Vantorel Home"));
    if (loads) {
        // The first document, the browser and the new window: the browser is active but cannot
        // take the text.
        QCOMPARE(f->childCount(), 3);
        QCOMPARE(f->document()->Caption(), file);
        QCOMPARE(f->rtf().toPlainText().trimmed(), QStringLiteral("From the web"));
        QVERIFY(f->messages->messages().isEmpty());
    } else {
        // The new window must go again, which leaves the first document and the browser.
        QTRY_COMPARE(f->childCount(), 2);
        QCOMPARE(f->main.ActiveForm(), browser);
        QCOMPARE(f->messages->messages().size(), 1);
    }
}

void FileCommandsTest::openRefusesBadFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("makeFolder");
    QTest::addColumn<bool>("unreadable");
    QTest::addColumn<QString>("command");
    const QByteArray binary = QByteArray::fromHex("7f454c4602010100000000ff00fe7b5c727466");
    QTest::newRow("missing file") << "gone.vtl" << QByteArray() << false << false << "Open";
    QTest::newRow("folder chosen as a file")
        << "folder.vtl" << QByteArray() << true << false << "Open";
    // An empty but non-null array: the test writes a file of 0 bytes for it, while a null one, as
    // in the rows above, means that no file is written.
    QTest::newRow("0-byte file") << "empty.vtl" << QByteArray("") << false << false << "Open";
    QTest::newRow("binary file renamed .vtl")
        << "program.vtl" << binary << false << false << "Open";
    QTest::newRow("plain text file")
        << "readme.txt" << QByteArray("hello\n") << false << false << "Open";
    QTest::newRow("missing file, from the toolbar")
        << "gone.vtl" << QByteArray() << false << false << "toolbar Open";
    QTest::newRow("unreadable file") << "secret.vtl" << rtfWith("x") << false << true << "Open";
}

void FileCommandsTest::openRefusesBadFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, makeFolder);
    QFETCH(bool, unreadable);
    QFETCH(QString, command);
    const QString file = path(name);
    if (makeFolder)
        QVERIFY(QDir().mkdir(file));
    else if (!content.isNull())
        QVERIFY(writeBytes(file, content));
    // The owner may write but not read, so opening it must fail.
    if (unreadable)
        QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
    f->rtf().setPlainText(QStringLiteral("keep me"));
    f->dialog->choose(file);

    const auto openAndCheck = [&] {
        runCommand(f->main, command);

        // A refused file must leave the window, its caption and its text as they were.
        QCOMPARE(f->childCount(), 1);
        QCOMPARE(f->document()->Caption(), QStringLiteral("Document 1"));
        QCOMPARE(f->rtf().toPlainText(), QStringLiteral("keep me"));
        QCOMPARE(f->messages->messages().size(), 1);
        // The message has two lines: which file, then why. The reason differs from one failure to
        // another, so it only has to be there.
        const QStringList lines = f->messages->messages().constFirst().prompt.split('\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("Impossibile aprire il file \"%1\".").arg(file));
        QVERIFY2(!lines[1].trimmed().isEmpty(), "the reason is given");
        QCOMPARE(f->messages->messages().constFirst().title, QStringLiteral("Vantorel"));
        QVERIFY(f->messages->messages().constFirst().icon == MessageBox::Icon::Warning);
    };
    // Root reads files whatever their permissions.
    if (unreadable)
        QVERIFY(testsupport::asOrdinaryUser({tmp->path(), file}, openAndCheck));
    else
        openAndCheck();
}

void FileCommandsTest::saveUnnamedTest_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QString>("written");
    // Save asks when the caption begins with "Document", in exactly that case: "Document 3" leads
    // to the dialog, while "document" and "Doc" are taken as paths.
    QTest::newRow("numbered caption") << "Document 3" << true << "chosen.vtl";
    QTest::newRow("exactly Document") << "Document" << true << "chosen.vtl";
    // A real file name beginning with those letters leads to the dialog as well.
    QTest::newRow("path starting with Document") << "Documentation.vtl" << true << "chosen.vtl";
    QTest::newRow("lower-case document is a path") << "document" << false << "document";
    QTest::newRow("shorter than 8 characters") << "Doc" << false << "Doc";
    // The @ stands for the temporary folder, whose name is not known until the test runs.
    QTest::newRow("a path") << "@/named.vtl" << false << "named.vtl";
}

void FileCommandsTest::saveUnnamedTest()
{
    QFETCH(QString, caption);
    QFETCH(bool, asks);
    QFETCH(QString, written);
    // The captions "document" and "Doc" are relative paths, so without this they would be written
    // to wherever the test was started.
    CurrentFolder here(tmp->path());
    caption.replace(QLatin1Char('@'), tmp->path());
    f->document()->setCaption(caption);
    f->rtf().setPlainText(QStringLiteral("saved words"));
    // Queued in every row; where Save does not ask, it stays unused and chosen.vtl must not
    // appear.
    f->dialog->choose(path(QStringLiteral("chosen.vtl")));

    runCommand(f->main, QStringLiteral("Save"));

    QCOMPARE(f->dialog->log,
             asks ? dialogSteps(QStringLiteral("Save"), SaveFilter, "ShowSave") : QStringList());
    QCOMPARE(QDir(tmp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{written});
    const QByteArray bytes = readBytes(path(written));
    QVERIFY(bytes.startsWith("{\\rtf"));
    QVERIFY(bytes.contains("saved words"));
    // Save writes the file but leaves the caption alone, even after asking for a path.
    QCOMPARE(f->document()->Caption(), caption);
}

void FileCommandsTest::saveKeepsNumberedCaptionAndAsksAgain()
{
    const QString first = path(QStringLiteral("first.vtl"));
    const QString second = path(QStringLiteral("second.vtl"));
    // Two answers are queued and used in order, one for each Save. The caption is still "Document
    // 1" after the first, so the second Save asks again.
    f->dialog->choose(first);
    f->dialog->choose(second);

    runCommand(f->main, QStringLiteral("Save"));
    QCOMPARE(f->document()->Caption(), QStringLiteral("Document 1"));
    runCommand(f->main, QStringLiteral("Save"));

    QCOMPARE(f->dialog->log.count(QStringLiteral("ShowSave")), 2);
    QCOMPARE(f->document()->Caption(), QStringLiteral("Document 1"));
    QVERIFY(QFileInfo::exists(first));
    QVERIFY(QFileInfo::exists(second));
}

void FileCommandsTest::saveCancelledWritesNothing()
{
    f->dialog->cancel();
    runCommand(f->main, QStringLiteral("Save"));
    QCOMPARE(f->dialog->log, dialogSteps(QStringLiteral("Save"), SaveFilter, "ShowSave"));
    QCOMPARE(f->document()->Caption(), QStringLiteral("Document 1"));
    QVERIFY(QDir(tmp->path()).isEmpty());
}

void FileCommandsTest::saveAsStepsSetCaptionToPath_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("quits");
    QTest::newRow("Save As") << "Save As" << false;
    QTest::newRow("toolbar Save") << "toolbar Save" << false;
    QTest::newRow("Esci e salva") << "Esci e salva" << true;
}

void FileCommandsTest::saveAsStepsSetCaptionToPath()
{
    QFETCH(QString, command);
    QFETCH(bool, quits);
    const QString file = path(QStringLiteral("story.vtl"));
    // An older file at the path, to show that it is replaced whole and not added to.
    QVERIFY(writeBytes(file, rtfWith("an older story")));
    f->rtf().setPlainText(QStringLiteral("a new story"));
    f->dialog->choose(file);
    frmDocument* doc = f->document();

    runCommand(f->main, command);

    QCOMPARE(f->dialog->log,
             dialogSteps(QStringLiteral("Salva come..."), SaveAsFilter, "ShowSave"));
    const QByteArray bytes = readBytes(file);
    QVERIFY(bytes.startsWith("{\\rtf"));
    QVERIFY(bytes.contains("a new story"));
    QVERIFY(!bytes.contains("older"));
    QCOMPARE(f->main.isVisible(), !quits);
    // After a quit the document may be gone, so its caption is read just when the window stays.
    if (!quits)
        QCOMPARE(doc->Caption(), file);
    QVERIFY(f->messages->messages().isEmpty());
}

void FileCommandsTest::saveAsStepsCancelled_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Save As") << "Save As";
    QTest::newRow("toolbar Save") << "toolbar Save";
    QTest::newRow("Esci e salva: the program keeps running") << "Esci e salva";
}

void FileCommandsTest::saveAsStepsCancelled()
{
    QFETCH(QString, command);
    f->dialog->cancel();
    runCommand(f->main, command);
    QCOMPARE(f->dialog->log.last(), QStringLiteral("ShowSave"));
    QCOMPARE(f->document()->Caption(), QStringLiteral("Document 1"));
    // For the command that quits, a cancelled dialog must stop the quit too.
    QVERIFY(f->main.isVisible());
    QVERIFY(QDir(tmp->path()).isEmpty());
}

void FileCommandsTest::toolbarSaveAsksEvenWithPath()
{
    const QString named = path(QStringLiteral("named.vtl"));
    const QString other = path(QStringLiteral("other.vtl"));
    // A caption that is a path lets the plain Save write without asking; the toolbar's button is
    // expected to ask all the same and to take the new path.
    f->document()->setCaption(named);
    f->dialog->choose(other);

    runCommand(f->main, QStringLiteral("toolbar Save"));

    QCOMPARE(f->dialog->log.last(), QStringLiteral("ShowSave"));
    QCOMPARE(f->document()->Caption(), other);
    QVERIFY(!QFileInfo::exists(named));
    QVERIFY(QFileInfo::exists(other));
}

void FileCommandsTest::typedNameGetsNoExtension()
{
    const QString typed = path(QStringLiteral("report"));
    // The dialog returns a name without .vtl, and neither the file nor the caption gets it added.
    f->dialog->choose(typed);
    runCommand(f->main, QStringLiteral("Save As"));
    QCOMPARE(QDir(tmp->path()).entryList(QDir::Files), QStringList{QStringLiteral("report")});
    QCOMPARE(f->document()->Caption(), typed);
}

void FileCommandsTest::nonAsciiPathWithSpacesRoundTrips()
{
    const QString folder = path(QStringLiteral("Città del sole"));
    QVERIFY(QDir().mkdir(folder));
    const QString file = folder + QStringLiteral("/perché è così.vtl");
    f->rtf().setPlainText(QStringLiteral("round trip"));
    f->dialog->choose(file);
    runCommand(f->main, QStringLiteral("Save As"));
    QCOMPARE(f->document()->Caption(), file);
    QVERIFY(QFileInfo::exists(file));

    // Opened in a second, empty window, so the text can come just from the file. That window is
    // active and is filled, so the count stays at 2.
    f->main.CreateDocumentWindow();
    f->dialog->choose(file);
    runCommand(f->main, QStringLiteral("Open"));
    QCOMPARE(f->childCount(), 2);
    QCOMPARE(f->document()->Caption(), file);
    QCOMPARE(f->rtf().toPlainText().trimmed(), QStringLiteral("round trip"));
    QVERIFY(f->messages->messages().isEmpty());
}

void FileCommandsTest::exitAndSaveSavesOnlyActiveDocument()
{
    f->rtf().setPlainText(QStringLiteral("first, unsaved"));
    // The new window becomes the active one, so the rtf() below is its text box and no longer the
    // first.
    f->main.CreateDocumentWindow();
    f->rtf().setPlainText(QStringLiteral("second, saved"));
    f->dialog->choose(path(QStringLiteral("second.vtl")));

    runCommand(f->main, QStringLiteral("Esci e salva"));

    QVERIFY(!f->main.isVisible());
    QTRY_COMPARE(f->childCount(), 0);
    QCOMPARE(QDir(tmp->path()).entryList(QDir::Files), QStringList{QStringLiteral("second.vtl")});
    QVERIFY(readBytes(path(QStringLiteral("second.vtl"))).contains("second, saved"));
}

void FileCommandsTest::commandsWithoutDocumentDoNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("browser");
    for (const char* command :
         {"Save", "Save As", "toolbar Save", "Esci e salva", "Print", "toolbar Print"}) {
        QTest::addRow("%s, no child window", command) << command << false;
        QTest::addRow("%s, browser window active", command) << command << true;
    }
}

void FileCommandsTest::commandsWithoutDocumentDoNothing()
{
    QFETCH(QString, command);
    QFETCH(bool, browser);
    f->main.mdiArea->closeAllSubWindows();
    QTRY_COMPARE(f->childCount(), 0);
    QWidget* child = browser ? f->addBrowserWindow() : nullptr;
    // An answer is ready, so a command that showed the dialog by mistake could go on to write a
    // file, which the empty folder below rules out.
    f->dialog->choose(path(QStringLiteral("anything.vtl")));

    runCommand(f->main, command);

    QCOMPARE(f->dialog->log, QStringList());
    // The command that saves and quits must not quit when there is nothing to save.
    QVERIFY(f->main.isVisible());
    QCOMPARE(f->childCount(), browser ? 1 : 0);
    if (child)
        QCOMPARE(child->windowTitle(), QStringLiteral("Vantorel Home"));
    QVERIFY(QDir(tmp->path()).isEmpty());
    QVERIFY(f->messages->messages().isEmpty());
}

void FileCommandsTest::failedSaveIsReportedAndKeepsCaption_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("named");
    QTest::addColumn<QStringList>("dialog");
    const QStringList save = dialogSteps(QStringLiteral("Save"), SaveFilter, "ShowSave");
    const QStringList saveAs =
        dialogSteps(QStringLiteral("Salva come..."), SaveAsFilter, "ShowSave");
    // A named document is saved to its caption without a dialog, so the expected log is empty.
    QTest::newRow("Save of a named document") << "Save" << true << QStringList();
    QTest::newRow("Save of an unnamed document") << "Save" << false << save;
    QTest::newRow("Save As") << "Save As" << false << saveAs;
    QTest::newRow("toolbar Save, which resumes past failures") << "toolbar Save" << false << saveAs;
    QTest::newRow("Esci e salva: the program keeps running") << "Esci e salva" << false << saveAs;
}

void FileCommandsTest::failedSaveIsReportedAndKeepsCaption()
{
    QFETCH(QString, command);
    QFETCH(bool, named);
    QFETCH(QStringList, dialog);
    // A folder in the way of the file.
    const QString target = path(QStringLiteral("in the way.vtl"));
    // A folder of that name makes the write fail for every user, root included.
    QVERIFY(QDir().mkdir(target));
    const QString caption = named ? target : QStringLiteral("Document 1");
    f->document()->setCaption(caption);
    f->dialog->choose(target);

    runCommand(f->main, command);

    QCOMPARE(f->dialog->log, dialog);
    QCOMPARE(f->document()->Caption(), caption);
    QVERIFY(f->main.isVisible());
    QVERIFY(QFileInfo(target).isDir());
    // One message, also for the toolbar's Save, which goes on after the failure: it must not
    // report twice.
    QCOMPARE(f->messages->messages().size(), 1);
    const QStringList lines = f->messages->messages().constFirst().prompt.split('\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("Impossibile salvare il file \"%1\".").arg(target));
    QVERIFY2(!lines[1].trimmed().isEmpty(), "the reason is given");
}

void FileCommandsTest::failedSaveLeavesOldFileIntact_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Save over the document's own file") << "Save";
    QTest::newRow("Save As over another file") << "Save As";
    QTest::newRow("toolbar Save over another file") << "toolbar Save";
}

void FileCommandsTest::failedSaveLeavesOldFileIntact()
{
    QFETCH(QString, command);
    const QString old = path(QStringLiteral("old.vtl"));
    // Contains an RTF hex escape. The comparison is on raw bytes, so a rewrite that keeps the text
    // but not the bytes fails too.
    const QByteArray oldBytes = rtfWith("the version on disk, \\'e8 kept");
    QVERIFY(writeBytes(old, oldBytes));
    // Save writes to the path in the caption, so the file must be the document's own; the other
    // two ask and get the path from the dialog.
    const QString caption = command == QLatin1String("Save") ? old : QStringLiteral("Document 1");
    f->document()->setCaption(caption);
    f->rtf().setPlainText(QStringLiteral("a much longer new version that cannot be written"));
    f->dialog->choose(old);

    {
        // The limit covers each regular file the process writes, a redirected test log included,
        // so just the command runs inside the block.
        FileSizeLimit full;
        runCommand(f->main, command);
    }

    QCOMPARE(readBytes(old), oldBytes);
    // Hidden entries are listed too, so a temporary file left by the failed save is found.
    QCOMPARE(QDir(tmp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("old.vtl")});
    QCOMPARE(f->document()->Caption(), caption);
    QCOMPARE(f->messages->messages().size(), 1);
    QVERIFY(f->messages->messages().constFirst().prompt.contains(old));
}

void FileCommandsTest::readOnlyTargetIsRefused()
{
    const QString old = path(QStringLiteral("locked.vtl"));
    const QByteArray oldBytes = rtfWith("locked");
    QVERIFY(writeBytes(old, oldBytes));
    // The folder stays writable, so a save that put a new file in place of the old would get
    // through; the file's own permission must stop it.
    QVERIFY(QFile::setPermissions(old, QFileDevice::ReadOwner));
    f->document()->setCaption(old);
    // Root writes over read-only files.
    QVERIFY(testsupport::asOrdinaryUser({tmp->path(), old}, [&] {
        runCommand(f->main, QStringLiteral("Save"));
        QCOMPARE(readBytes(old), oldBytes);
        QCOMPARE(f->messages->messages().size(), 1);
    }));
}

void FileCommandsTest::writableFileInReadOnlyFolder_data()
{
    QTest::addColumn<bool>("writeFails");
    QTest::newRow("written in place") << false;
    QTest::newRow("a failed write in place is reported") << true;
}

// The folder refuses the temporary file of an atomic save; the file itself may be written.
void FileCommandsTest::writableFileInReadOnlyFolder()
{
    QFETCH(bool, writeFails);
    const QString folder = path(QStringLiteral("shared"));
    QVERIFY(QDir().mkdir(folder));
    const QString file = folder + QStringLiteral("/minutes.vtl");
    QVERIFY(writeBytes(file, rtfWith("the old minutes")));
    // An ordinary owner may list and enter the folder but not create, rename or remove anything in
    // it.
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    QVERIFY(QFile::setPermissions(folder, readOnly));
    f->document()->setCaption(file);
    // Far longer than the 8 bytes the limit allows, so the write must fail in the second row.
    f->rtf().setPlainText(QStringLiteral("the new minutes, a good deal longer than the old"));

    // The outcome is kept and checked at the end. A check here would return on failure and skip
    // giving the folder its write permission back, which removing the temporary folder needs.
    const bool checked = testsupport::asOrdinaryUser({tmp->path(), folder, file}, [&] {
        {
            // Empty in the first row. In the second the limit holds until the block ends, before
            // the checks.
            std::optional<FileSizeLimit> full;
            if (writeFails)
                full.emplace();
            runCommand(f->main, QStringLiteral("Save"));
        }
        QCOMPARE(f->dialog->log, QStringList());
        QCOMPARE(f->document()->Caption(), file);
        // No second file, hidden or not: the text went into the old file itself.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("minutes.vtl")});
        if (writeFails) {
            QCOMPARE(f->messages->messages().size(), 1);
            QVERIFY(f->messages->messages().constFirst().prompt.contains(file));
        } else {
            QVERIFY(f->messages->messages().isEmpty());
            const QByteArray bytes = readBytes(file);
            QVERIFY(bytes.startsWith("{\\rtf"));
            QVERIFY(bytes.contains("the new minutes"));
        }
    });
    QVERIFY(QFile::setPermissions(folder, readOnly | QFileDevice::WriteOwner));
    QVERIFY(checked);
}

void FileCommandsTest::fileDialogKeepsFlagsOfEarlierPrint()
{
    f->rtf().setPlainText(QStringLiteral("print me"));
    f->rtf().selectAll();
    f->dialog->choose(path(QStringLiteral("out.pdf")));
    runCommand(f->main, QStringLiteral("Print"));
    f->dialog->log.clear();
    f->dialog->choose(path(QStringLiteral("after.vtl")));

    runCommand(f->main, QStringLiteral("Save As"));

    QCOMPARE(f->dialog->log,
             dialogSteps(QStringLiteral("Salva come..."), SaveAsFilter, "ShowSave"));
    // The steps compared above set no flags, so 265 was already there: both commands use the same
    // dialog component, and what the earlier one set stays in force for the next.
    QCOMPARE(f->dialog->shownFlags.last(), 265);
    QCOMPARE(f->dialog->Flags(), 265);
}

VANTOREL_TEST_MAIN(FileCommandsTest)
#include "tst_filecommands.moc"
