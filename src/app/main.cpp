#include "Module1.h"
#include "QtTranslation.h"
#include "app/frmMain.h"
#include "controls/RichTextBox.h"
#include "document/frmDocument.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

const char usage[] =
    "Usage: vantorel [QT-OPTION...] [FILE...]\n"
    "Opens each FILE (an RTF document, .vtl or .rtf) in a document window of its own, in the\n"
    "order given; without FILE it starts with an empty \"Document 1\".\n"
    "\n"
    "Options:\n"
    "  --help       show this help\n"
    "  --version    show the version\n"
    "Qt's own options (-style NAME, -platform NAME, -reverse, ...) are also accepted.\n";

// --help and --version answer without a display, before Qt's application exists.
bool answeredAtOnce(int argc, char** argv, int& exitCode)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--") == 0)
            break;
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::fputs(usage, stdout);
            exitCode = 0;
            return true;
        }
        if (std::strcmp(arg, "--version") == 0) {
            std::printf("vantorel %s\n", VANTOREL_VERSION);
            exitCode = 0;
            return true;
        }
    }
    return false;
}

// For the tests of the real program: the captions and texts of the document windows, written
// as JSON to the file that VANTOREL_TEST_DUMP names once start-up is over; then the program
// quits.
void dumpWindows(const QString& path)
{
    QJsonArray windows;
    if (auto* main = dynamic_cast<frmMain*>(gMainForm)) {
        for (QMdiSubWindow* sub : main->mdiArea->subWindowList()) {
            if (auto* doc = qobject_cast<frmDocument*>(sub->widget()))
                windows.append(QJsonObject{{QStringLiteral("caption"), doc->Caption()},
                                           {QStringLiteral("text"), doc->rtfText->toPlainText()}});
        }
    }
    QFile out(path);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(QJsonDocument(windows).toJson());
}

} // namespace

int main(int argc, char** argv)
{
    int exitCode = 0;
    if (answeredAtOnce(argc, argv, exitCode))
        return exitCode;

    // Qt takes its own options out of the arguments here.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantorel"));
    QApplication::setApplicationVersion(QStringLiteral(VANTOREL_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vantorel.svg")));
    installQtTranslation(app);

    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("file"), QString(), QStringLiteral("[FILE...]"));
    if (!parser.parse(QApplication::arguments())) {
        std::fprintf(stderr, "vantorel: %s\nTry 'vantorel --help'.\n",
                     qPrintable(parser.errorText()));
        return 2;
    }
    // Captions carry full paths, as the Open dialog gives them.
    QStringList files;
    for (const QString& file : parser.positionalArguments())
        files << QFileInfo(file).absoluteFilePath();

    Module1::Main(nullptr, files);
    const QString dump = qEnvironmentVariable("VANTOREL_TEST_DUMP");
    if (!dump.isEmpty()) {
        QTimer::singleShot(0, &app, [dump] {
            dumpWindows(dump);
            QApplication::quit();
        });
    }
    return QApplication::exec();
}
