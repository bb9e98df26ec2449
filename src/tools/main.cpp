// vantorel-convert: converts documents between RTF, plain text, HTML and Markdown.
#include "DocumentFormat.h"

#include "rtf/Rtf.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextDocument>

#include <cstdio>
#include <optional>

using convert::DocumentFormat;

namespace {

constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

const char usage[] =
    "Usage: vantorel-convert [--from FMT] [--to FMT] INPUT [OUTPUT]\n"
    "Converts a document between rtf (also vtl), txt, html and md.\n"
    "INPUT or OUTPUT '-' is standard input or output; without OUTPUT the result goes to\n"
    "standard output. The input format comes from --from, the input's extension or its\n"
    "content; the output format from --to or the output's extension.\n"
    "\n"
    "Options:\n"
    "  --from FMT   format of INPUT\n"
    "  --to FMT     format of OUTPUT\n"
    "  --help       show this help\n"
    "  --version    show the version\n";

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

std::optional<QByteArray> readInput(const QString& path, QString& error)
{
    QFile file;
    const bool opened = path == u"-" ? file.open(stdin, QIODevice::ReadOnly)
                                     : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return bytes;
}

bool writeOutput(const QString& path, const QByteArray& bytes, QString& error)
{
    if (path.isEmpty() || path == u"-") {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly) || out.write(bytes) != bytes.size() ||
            !out.flush()) {
            error = QStringLiteral("cannot write to standard output: %1").arg(out.errorString());
            return false;
        }
        return true;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(quietMessages);
    // A converter needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("vantorel-convert"));
    QGuiApplication::setApplicationVersion(QStringLiteral(VANTOREL_VERSION));

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption fromOption(QStringLiteral("from"), QString(), QStringLiteral("FMT"));
    const QCommandLineOption toOption(QStringLiteral("to"), QString(), QStringLiteral("FMT"));
    const QCommandLineOption helpOption(QStringLiteral("help"));
    const QCommandLineOption versionOption(QStringLiteral("version"));
    parser.addOptions({fromOption, toOption, helpOption, versionOption});
    if (!parser.parse(QGuiApplication::arguments()))
        return usageError(parser.errorText());
    if (parser.isSet(helpOption)) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (parser.isSet(versionOption)) {
        std::printf("vantorel-convert %s\n", VANTOREL_VERSION);
        return 0;
    }

    const QStringList paths = parser.positionalArguments();
    if (paths.isEmpty())
        return usageError(QStringLiteral("no input given"));
    if (paths.size() > 2)
        return usageError(QStringLiteral("too many arguments"));
    const QString input = paths[0];
    const QString output = paths.value(1);

    std::optional<DocumentFormat> from;
    if (parser.isSet(fromOption)) {
        from = convert::formatFromName(parser.value(fromOption));
        if (!from)
            return usageError(QStringLiteral("unknown format: %1").arg(parser.value(fromOption)));
    }
    std::optional<DocumentFormat> to;
    if (parser.isSet(toOption)) {
        to = convert::formatFromName(parser.value(toOption));
        if (!to)
            return usageError(QStringLiteral("unknown format: %1").arg(parser.value(toOption)));
    } else if (!output.isEmpty() && output != u"-") {
        to = convert::formatFromPath(output);
        if (!to)
            return usageError(QStringLiteral("cannot tell the format of %1; use --to").arg(output));
    } else {
        return usageError(QStringLiteral("no output format; use --to"));
    }

    QString error;
    const std::optional<QByteArray> bytes = readInput(input, error);
    if (!bytes) {
        printError(error);
        return exitFailure;
    }
    if (!from && input != u"-")
        from = convert::formatFromPath(input);
    if (!from)
        from = rtf::isRtf(*bytes) ? DocumentFormat::Rtf : DocumentFormat::Txt;

    QTextDocument doc;
    const QUrl baseUrl = input == u"-"
                             ? QUrl::fromLocalFile(QDir::currentPath() + u'/')
                             : QUrl::fromLocalFile(QFileInfo(input).absolutePath() + u'/');
    QStringList warnings;
    if (const auto failure = convert::readDocument(doc, *bytes, *from, baseUrl, &warnings)) {
        printError(QStringLiteral("%1: %2").arg(
            input == u"-" ? QStringLiteral("standard input") : input, *failure));
        return exitFailure;
    }
    const QByteArray converted = convert::writeDocument(doc, *to, &warnings);
    for (const QString& warning : warnings)
        printError(warning);
    if (!writeOutput(output, converted, error)) {
        printError(error);
        return exitFailure;
    }
    return 0;
}
