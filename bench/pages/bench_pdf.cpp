// PDF of the generator's word-processor documents at 1x, 2x and 4x size (the 4x one is the
// 15 MB big.rtf): time and peak memory of vantorel-convert, then for the same big file in the
// same run Qt's own QTextDocument::print and LibreOffice's --convert-to pdf. Pages are counted
// with pdfinfo.
//   bench_pdf [--no-libreoffice] [--keep DIR]
#include "RtfDocumentGenerator.h"
#include "rtf/Rtf.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

// The defaults describe a failed run, so runChild can return an empty Run when it could not fork
// or wait.
struct Run
{
    bool ok = false;
    double seconds = 0;
    double peakMiB = 0;
};

// Runs the program to its end, its own output silenced; wall time and its peak resident size.
Run runChild(const QString& program, const QStringList& arguments, const QString& directory)
{
    std::vector<QByteArray> args{program.toLocal8Bit()};
    for (const QString& a : arguments)
        args.push_back(a.toLocal8Bit());
    // execvp wants plain char pointers. These point into the byte arrays in args, which must
    // therefore stay alive and unchanged until the call.
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray dir = directory.toLocal8Bit();
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    // From here to execvp is the child. It leaves with _exit, not exit, so that output still
    // buffered from the parent is not written a second time; 127 is the shell's usual code for a
    // command that could not be run.
    if (pid == 0) {
        // Changing folder after the fork leaves the parent's own working directory alone.
        if (chdir(dir.constData()) != 0)
            _exit(127);
        if (FILE* null = std::fopen("/dev/null", "w")) {
            dup2(fileno(null), STDOUT_FILENO);
            dup2(fileno(null), STDERR_FILENO);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 is used because it reports the resources of this one child, where getrusage would give
    // the largest over all children waited for so far.
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return {};
    // A child ended by a signal or with a non-zero code has ok false but keeps its time and
    // memory. Linux gives ru_maxrss in KiB, so 204800 becomes 200 MiB.
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, clock.nsecsElapsed() / 1e9,
            usage.ru_maxrss / 1024.0};
}

// Takes the number from pdfinfo's "Pages:" line, so "Pages:   12" gives 12. Gives -1 when pdfinfo
// does not start, does not finish within a minute or prints no such line.
int pdfPages(const QString& path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    if (!info.waitForFinished(60000))
        return -1;
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                       .match(QString::fromUtf8(info.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A short write counts as failure. The file is closed on return, before a converter is started on
// it.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the application object, which picks its platform plugin while it is
    // constructed. A value set by the user wins, and the children inherit whichever applies.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList options = app.arguments();
    const bool withOffice = !options.contains(QStringLiteral("--no-libreoffice"));
    QTemporaryDir temporary;
    const qsizetype keepAt = options.indexOf(QStringLiteral("--keep"));
    // Index 0 is the program's own name and -1 means the option is absent, so only a position
    // above 0 counts. Without --keep the files go away with the temporary folder.
    const QString dir = keepAt > 0 ? options.value(keepAt + 1) : temporary.path();
    QDir().mkpath(dir);

    struct Size
    {
        const char* name;
        int paragraphs;
    };
    const Size sizes[] = {{"quarter.rtf", 5000}, {"half.rtf", 10000}, {"big.rtf", 20000}};
    std::printf("%-12s %9s %7s %9s %9s %10s\n", "document", "MB", "pages", "seconds", "pages/s",
                "peak MiB");
    double bigSeconds = 0;
    for (const Size& size : sizes) {
        const QByteArray rtf = benchdocs::wordProcessorDocument(size.paragraphs).rtf;
        const QString input = QDir(dir).filePath(QString::fromLatin1(size.name));
        if (!writeFile(input, rtf)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(input));
            return 1;
        }
        const QString output =
            QString(input).replace(QStringLiteral(".rtf"), QStringLiteral(".pdf"));
        const Run run = runChild(QStringLiteral(VANTOREL_CONVERT), {input, output}, dir);
        const int pages = pdfPages(output);
        std::printf("%-12s %9.1f %7d %9.2f %9.0f %10.0f%s\n", size.name, rtf.size() / 1e6, pages,
                    run.seconds, pages / run.seconds, run.peakMiB, run.ok ? "" : "  FAILED");
        // Overwritten on each pass, so the last row's time remains. big.rtf has to stay last in
        // the table for the comparison with LibreOffice to hold.
        bigSeconds = run.seconds;
    }
    {
        // Qt's own pagination of the same document: reading not counted, laying out and
        // painting are.
        QFile big(QDir(dir).filePath(QStringLiteral("big.rtf")));
        QTextDocument doc;
        // When the file cannot be opened or read as RTF, the Qt row is left out and the benchmark
        // goes on.
        if (big.open(QIODevice::ReadOnly) && rtf::readInto(doc, big.readAll()).ok()) {
            const QString output = QDir(dir).filePath(QStringLiteral("qt-print.pdf"));
            QElapsedTimer clock;
            clock.start();
            {
                // The writer is gone before the clock is read, so finishing and closing the file
                // is counted and pdfinfo finds a complete one.
                QPdfWriter writer(output);
                writer.setPageSize(QPageSize(QPageSize::Letter));
                doc.print(&writer);
            }
            const double seconds = clock.nsecsElapsed() / 1e9;
            const int pages = pdfPages(output);
            std::printf("%-12s %9s %7d %9.2f %9.0f %10s\n", "Qt print", "big", pages, seconds,
                        pages / seconds, "-");
        }
    }
    if (withOffice) {
        // With a profile of its own LibreOffice runs as a separate instance; sharing the user's
        // profile could hand the work to one already open, and the time would then not be that of
        // the conversion.
        const QString profile = QDir(dir).filePath(QStringLiteral("office-profile"));
        const QString officeDir = QDir(dir).filePath(QStringLiteral("office"));
        // A first start of LibreOffice makes its profile; that start is not what is measured.
        runChild(QStringLiteral("soffice"),
                 {QStringLiteral("-env:UserInstallation=file://") + profile,
                  QStringLiteral("--headless"), QStringLiteral("--terminate_after_init")},
                 dir);
        // LibreOffice names its result after the input, so big.pdf goes to a folder of its own and
        // does not replace the one vantorel-convert made.
        const Run office = runChild(QStringLiteral("soffice"),
                                    {QStringLiteral("-env:UserInstallation=file://") + profile,
                                     QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                     QStringLiteral("pdf"), QStringLiteral("--outdir"), officeDir,
                                     QDir(dir).filePath(QStringLiteral("big.rtf"))},
                                    dir);
        const int pages = pdfPages(QDir(officeDir).filePath(QStringLiteral("big.pdf")));
        std::printf("%-12s %9s %7d %9.2f %9.0f %10.0f%s\n", "LibreOffice", "big", pages,
                    office.seconds, pages / office.seconds, office.peakMiB,
                    office.ok ? "" : "  FAILED");
        // The quotient is LibreOffice's seconds over those of vantorel-convert: 30 s against 3 s
        // prints 10.0x.
        std::printf("vantorel-convert is %.1fx as fast as LibreOffice on big.rtf\n",
                    office.seconds / bigSeconds);
    }
    return 0;
}
