// vantorel-convert: converts documents between RTF, plain text, HTML and Markdown, and writes
// them as PDF (laid out page by page as their page setup says) or ODT; several at once in
// parallel.
#include "Conversion.h"
#include "DocumentFormat.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHashFunctions>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

using convert::DocumentFormat;

namespace {

// Exit status for a failed conversion or output folder; 2 is kept for a command line that could
// not be used.
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;
constexpr qint64 quietMilliseconds = 1000; // work shorter than this shows no progress

const char usage[] =
    "Usage: vantorel-convert [--from FMT] [--to FMT] INPUT [OUTPUT]\n"
    "       vantorel-convert [--from FMT] --to FMT --outdir DIR [-j N] INPUT...\n"
    "Converts a document between rtf (also vtl), txt, html and md, or writes it as pdf\n"
    "(laid out by its page setup: paper, margins, headers, footers, notes) or odt.\n"
    "INPUT or OUTPUT '-' is standard input or output; without OUTPUT the result goes to\n"
    "standard output. The input format comes from --from, the input's extension or its\n"
    "content; the output format from --to or the output's extension.\n"
    "With --outdir every INPUT is converted into DIR, named after the input with the\n"
    "extension of --to; the files are converted in parallel, a failure of one does not stop\n"
    "the others, and the exit status is 1 when any failed. On a terminal, work that lasts\n"
    "longer than a second shows its progress on standard error.\n"
    "\n"
    "Options:\n"
    "  --from FMT     format of INPUT\n"
    "  --to FMT       format of OUTPUT: rtf, txt, html, md, pdf or odt\n"
    "  --outdir DIR   write each INPUT's result into DIR\n"
    "  -j N           convert N files at a time (default: one per processor core)\n"
    "  --help         show this help\n"
    "  --version      show the version\n";

// Qt's own warnings (a missing runtime folder and the like) would break the promise of one line
// on standard error; only critical messages get through.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "vantorel-convert: %s\n", qPrintable(message));
}

void printError(const QString& message)
{
    std::fprintf(stderr, "vantorel-convert: %s\n", qPrintable(message));
}

int usageError(const QString& message)
{
    printError(message);
    std::fputs("Try 'vantorel-convert --help'.\n", stderr);
    return exitUsage;
}

// "-j4" as "-j 4", which the parser reads.
QStringList splitJobsOption(QStringList arguments)
{
    // The parser takes the word after a single dash as a long option name, so -j4 would be an
    // unknown option "j4". Digits are required after the j, which leaves words such as -jobs
    // alone.
    static const QRegularExpression joined(QStringLiteral("^-j(\\d+)$"));
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QRegularExpressionMatch m = joined.match(arguments[i]);
        if (m.hasMatch()) {
            arguments[i] = QStringLiteral("-j");
            arguments.insert(i + 1, m.captured(1));
            ++i;
        }
    }
    return arguments;
}

// One line on standard error, rewritten in place: files done, and each running file's pages.
class ProgressLine
{
public:
    // The quiet time counts from construction, so the object has to be made when the work starts,
    // not when the line is first wanted.
    explicit ProgressLine(bool terminal) : onTerminal(terminal) { clock.start(); }

    // Both vectors share one index: progress[i] belongs to jobs[i]. The counters are atomics, so a
    // worker thread may change them while the line is made.
    void show(const std::vector<convert::Job>& jobs,
              const std::vector<std::unique_ptr<convert::JobProgress>>& progress)
    {
        if (!onTerminal || clock.elapsed() < quietMilliseconds)
            return;
        int done = 0;
        QStringList running;
        for (size_t i = 0; i < jobs.size(); ++i) {
            const convert::JobProgress& p = *progress[i];
            if (p.finished) {
                ++done;
            } else if (p.started) {
                const QString name = QFileInfo(jobs[i].input).fileName();
                running << (p.pages > 0 ? QStringLiteral("%1 %2/%3 pages")
                                              .arg(name)
                                              .arg(p.pagesDone.load())
                                              .arg(p.pages.load())
                                        : QStringLiteral("%1 reading").arg(name));
            }
        }
        // With five jobs the line can read "2/5 files; a.rtf 3/12 pages, b.rtf reading"; a single
        // job leaves out the file count.
        QString line =
            jobs.size() > 1 ? QStringLiteral("%1/%2 files").arg(done).arg(jobs.size()) : QString();
        if (!running.isEmpty())
            line += (line.isEmpty() ? QString() : QStringLiteral("; ")) + running.join(u", ");
        // The carriage return goes back to the start of the line and the escape sequence erases
        // from there to its end, so a shorter text leaves no remains of a longer one.
        std::fprintf(stderr, "\r\033[K%s", qPrintable(line.left(200)));
        std::fflush(stderr);
        shown = true;
    }

    void clear()
    {
        // Nothing is written when no line was shown, which keeps control sequences out of a
        // redirected standard error.
        if (shown)
            std::fputs("\r\033[K", stderr);
        shown = false;
    }

private:
    bool onTerminal;
    bool shown = false;
    QElapsedTimer clock;
};

void printOutcome(const convert::Job& job, const convert::Outcome& outcome)
{
    // Warnings get the input's name here; the error already carries a name from convert::run.
    for (const QString& warning : outcome.warnings)
        printError(QStringLiteral("%1: warning: %2").arg(convert::inputName(job.input), warning));
    if (!outcome.ok)
        printError(outcome.error);
}

// One conversion on a thread of its own while this one shows its progress: on a terminal as a
// progress line, or for a batch that runs it as a child as "done total" lines on stdout.
int runOne(const convert::Job& job, bool progressLines)
{
    std::vector<convert::Job> jobs{job};
    // Held by pointer because atomics can be neither copied nor moved, which a growing vector
    // would need of its elements.
    std::vector<std::unique_ptr<convert::JobProgress>> progress;
    progress.push_back(std::make_unique<convert::JobProgress>());
    convert::JobProgress& p = *progress.front();
    convert::Outcome outcome;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    // The thread works on this function's locals by reference, so the function must not return
    // before worker->wait().
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        p.started = true;
        outcome = convert::run(job, &p);
        p.finished = true;
        // Setting done under the mutex closes the gap between the waiting thread's test and its
        // wait, where a notification would be lost.
        const std::lock_guard lock(mutex);
        done = true;
        finished.notify_all();
    }));
    worker->start();
    // With progress lines on, standard error carries no progress display, because the parent
    // collects it as the file's messages.
    ProgressLine line(!progressLines && isatty(fileno(stderr)) != 0);
    std::pair<int, int> reported{-1, -1};
    {
        std::unique_lock lock(mutex);
        while (!done) {
            // The timeout sets the pace of the display and the notification ends the wait early.
            // The rest of the body still runs after that, so the last counts go out before the
            // loop ends.
            finished.wait_for(lock, std::chrono::milliseconds(progressLines ? 50 : 200));
            line.show(jobs, progress);
            // Braces evaluate left to right, so the count is loaded before the total, the reverse
            // of the order in which the PDF callback stores them. A new count therefore does not
            // come with a total of 0.
            const std::pair<int, int> now{p.pagesDone.load(), p.pages.load()};
            if (progressLines && now != reported) {
                std::printf("%d %d\n", now.first, now.second);
                // Output to a pipe is buffered in blocks; without the flush these lines could
                // reach the parent as late as the exit.
                std::fflush(stdout);
                reported = now;
            }
        }
    }
    // done is set shortly before the thread function returns, and a QThread must not be destroyed
    // while it runs. After this wait, outcome can be read without the lock.
    worker->wait();
    line.clear();
    printOutcome(job, outcome);
    return outcome.ok ? 0 : exitFailure;
}

// The converter itself again, for one file of a batch.
QStringList childArguments(const convert::Job& job)
{
    // For a PDF this gives "--progress-lines --to pdf -- in.rtf out/in.pdf". With no --outdir the
    // child goes through runOne. The names from extension() are ones that formatFromName reads
    // back as the same format.
    QStringList arguments{QStringLiteral("--progress-lines"), QStringLiteral("--to"),
                          convert::extension(job.to)};
    if (job.from)
        arguments << QStringLiteral("--from") << convert::extension(*job.from);
    // After "--" the parser takes names as they are, so an input called -x.rtf is not read as an
    // option.
    return arguments << QStringLiteral("--") << job.input << job.output;
}

// A batch, each file converted by a child process of its own, `parallel` at a time: Qt's font
// engines share locks between threads, so separate processes use the cores better. Messages
// come in the order of the inputs, whatever order the files finish in.
int runInChildren(const std::vector<convert::Job>& jobs, int parallel,
                  const std::vector<std::optional<QString>>& failures)
{
    std::vector<std::unique_ptr<convert::JobProgress>> progress;
    for (size_t i = 0; i < jobs.size(); ++i)
        progress.push_back(std::make_unique<convert::JobProgress>());
    std::vector<QByteArray> messages(jobs.size());
    std::vector<bool> failed(jobs.size(), false);
    // Processes are kept until the function returns, because a QProcess should not be deleted
    // inside a handler of its own signal.
    std::vector<std::unique_ptr<QProcess>> children(jobs.size());
    size_t next = 0;
    int running = 0;
    QEventLoop loop;
    ProgressLine line(isatty(fileno(stderr)) != 0);

    // Fills the free slots, and is called again when a child ends. With three jobs and parallel 2,
    // jobs 0 and 1 start; when one ends, running falls to 1 and job 2 starts. The locals captured
    // by reference stay valid because the event loop runs inside this function.
    std::function<void()> startMore = [&] {
        while (running < parallel && next < jobs.size()) {
            const size_t index = next++;
            convert::JobProgress& p = *progress[index];
            // A job that main has already ruled out takes no slot and starts no process; its
            // message waits in order with the rest.
            if (failures[index]) {
                messages[index] = "vantorel-convert: " + failures[index]->toLocal8Bit() + '\n';
                failed[index] = true;
                p.finished = true;
                continue;
            }
            auto& child = children[index];
            child = std::make_unique<QProcess>();
            QProcess* process = child.get();
            QObject::connect(process, &QProcess::readyReadStandardOutput, process, [process, &p] {
                const QList<QByteArray> lines = process->readAllStandardOutput().split('\n');
                // Several lines may arrive at once and the newest counts: "3 12" and "4 12", each
                // with its newline, split into those two and an empty piece. The search from the
                // end skips the empty piece and stops at 4 of 12.
                for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
                    const QList<QByteArray> numbers = it->split(' ');
                    if (numbers.size() == 2) {
                        p.pagesDone = numbers[0].toInt();
                        p.pages = numbers[1].toInt();
                        break;
                    }
                }
            });
            QObject::connect(process, &QProcess::finished, process,
                             [&, index, process](int code, QProcess::ExitStatus status) {
                                 messages[index] = process->readAllStandardError();
                                 // After a crash the exit code has no meaning, so the kind of exit
                                 // is tested too.
                                 failed[index] = status != QProcess::NormalExit || code != 0;
                                 // A child that crashed may have said nothing; the batch still has
                                 // to name the file that failed.
                                 if (failed[index] && messages[index].isEmpty()) {
                                     messages[index] =
                                         "vantorel-convert: " +
                                         QStringLiteral("%1: the conversion stopped unexpectedly")
                                             .arg(convert::inputName(jobs[index].input))
                                             .toLocal8Bit() +
                                         '\n';
                                 }
                                 progress[index]->finished = true;
                                 // The slot has to be free before startMore runs, or with parallel
                                 // 1 no further job would start.
                                 --running;
                                 startMore();
                                 if (running == 0 && next == jobs.size())
                                     loop.quit();
                             });
            p.started = true;
            ++running;
            process->start(QCoreApplication::applicationFilePath(), childArguments(jobs[index]));
        }
        if (running == 0 && next == jobs.size())
            loop.quit();
    };
    QTimer ticks;
    // Runs in the event loop like the process handlers, so progress is read and updated on one
    // thread.
    QObject::connect(&ticks, &QTimer::timeout, &loop, [&] { line.show(jobs, progress); });
    ticks.start(200);
    // Deferred into the loop, since quit() has no effect on a loop that is not yet running.
    QTimer::singleShot(0, &loop, startMore);
    loop.exec();
    line.clear();

    int status = 0;
    for (size_t i = 0; i < jobs.size(); ++i) {
        // The stored messages already have the program's prefix and a newline, so they are passed
        // on without printError.
        std::fputs(messages[i].constData(), stderr);
        if (failed[i])
            status = exitFailure;
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // Installed before the application object, whose construction can already give warnings.
    qInstallMessageHandler(quietMessages);
    // The PDF writer orders fonts by hashes; a seed of its own per run would make the same
    // document give other bytes each time.
    QHashSeed::setDeterministicGlobalSeed();
    // A converter needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A GUI application rather than a core one, because text layout needs its font support. The
    // platform variable has to be set before this line, as the constructor loads the platform
    // plugin.
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("vantorel-convert"));
    QGuiApplication::setApplicationVersion(QStringLiteral(VANTOREL_VERSION));

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption fromOption(QStringLiteral("from"), QString(), QStringLiteral("FMT"));
    const QCommandLineOption toOption(QStringLiteral("to"), QString(), QStringLiteral("FMT"));
    const QCommandLineOption outdirOption(QStringLiteral("outdir"), QString(),
                                          QStringLiteral("DIR"));
    const QCommandLineOption jobsOption(QStringList{QStringLiteral("j"), QStringLiteral("jobs")},
                                        QString(), QStringLiteral("N"));
    // A batch's child reports its pages on standard output.
    QCommandLineOption progressLinesOption(QStringLiteral("progress-lines"));
    progressLinesOption.setFlags(QCommandLineOption::HiddenFromHelp);
    const QCommandLineOption helpOption(QStringLiteral("help"));
    const QCommandLineOption versionOption(QStringLiteral("version"));
    parser.addOptions({fromOption, toOption, outdirOption, jobsOption, progressLinesOption,
                       helpOption, versionOption});
    // parse() hands errors back, where process() would print them and exit by itself, so the
    // wording and exit status stay with usageError.
    if (!parser.parse(splitJobsOption(QGuiApplication::arguments())))
        return usageError(parser.errorText());
    if (parser.isSet(helpOption)) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (parser.isSet(versionOption)) {
        std::printf("vantorel-convert %s\n", VANTOREL_VERSION);
        return 0;
    }

    int threads = QThread::idealThreadCount();
    if (parser.isSet(jobsOption)) {
        bool number = false;
        threads = parser.value(jobsOption).toInt(&number);
        if (!number || threads < 1)
            return usageError(QStringLiteral("-j needs a positive number"));
    }

    const QStringList paths = parser.positionalArguments();
    if (paths.isEmpty())
        return usageError(QStringLiteral("no input given"));
    const bool batch = parser.isSet(outdirOption);
    if (!batch && paths.size() > 2)
        return usageError(QStringLiteral("too many arguments"));

    std::optional<DocumentFormat> from;
    if (parser.isSet(fromOption)) {
        from = convert::formatFromName(parser.value(fromOption));
        // Also turns away pdf and odt, which are known names but cannot be read.
        if (!from || !convert::canRead(*from))
            return usageError(QStringLiteral("unknown format: %1").arg(parser.value(fromOption)));
    }
    std::optional<DocumentFormat> to;
    const QString output = batch ? QString() : paths.value(1);
    if (parser.isSet(toOption)) {
        to = convert::formatFromName(parser.value(toOption));
        if (!to)
            return usageError(QStringLiteral("unknown format: %1").arg(parser.value(toOption)));
    } else if (!batch && !output.isEmpty() && output != u"-") {
        to = convert::formatFromPath(output);
        if (!to)
            return usageError(QStringLiteral("cannot tell the format of %1; use --to").arg(output));
    } else {
        return usageError(QStringLiteral("no output format; use --to"));
    }

    std::vector<convert::Job> jobs;
    std::vector<std::optional<QString>> failures;
    if (!batch) {
        // The format has a value from here on, as the branches that leave it empty have returned.
        return runOne({paths[0], output, from, *to}, parser.isSet(progressLinesOption));
    }
    const QString outdir = parser.value(outdirOption);
    if (!QDir().mkpath(outdir)) {
        printError(QStringLiteral("cannot make the folder %1").arg(outdir));
        return exitFailure;
    }
    QHash<QString, QString> outputs; // output path -> the input it came from
    for (const QString& input : paths) {
        // Takes off the last extension alone: a/report.v2.rtf becomes report.v2.pdf when the
        // target is PDF.
        const QString name =
            input == u"-" ? QStringLiteral("stdin") : QFileInfo(input).completeBaseName();
        const QString target = QDir(outdir).filePath(name + u'.' + convert::extension(*to));
        // Added even when the output clashes below, so that jobs and failures keep the same index.
        jobs.push_back({input, target, from, *to});
        const QString key = QFileInfo(target).absoluteFilePath();
        // Inputs a/x.rtf and b/x.rtf would both write out/x.pdf. The first keeps the name and the
        // second is recorded as a failure, so its child is not started and does not replace the
        // first result.
        if (outputs.contains(key)) {
            failures.emplace_back(QStringLiteral("%1: same output %2 as %3")
                                      .arg(convert::inputName(input), target, outputs.value(key)));
        } else {
            outputs.insert(key, input);
            failures.emplace_back();
        }
    }
    return runInChildren(jobs, threads, failures);
}
