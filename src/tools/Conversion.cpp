/*
 * Runs one conversion from input bytes to finished output. The input is read whole, its format is
 * settled and a QTextDocument is filled from it; writeTo then puts that document on a device. The
 * device is a memory buffer for standard output or a QSaveFile for a path, so a failed conversion
 * step puts nothing in the output. Failures come back in the Outcome.
 */
#include "Conversion.h"

#include "pages/PdfExport.h"
#include "rtf/DocumentSetup.h"
#include "rtf/Rtf.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextDocumentWriter>

#include <cstdio>

namespace convert {
namespace {

bool toStandardOutput(const QString& path)
{
    return path.isEmpty() || path == u"-";
}

std::optional<QByteArray> readInput(const QString& path, QString& error)
{
    QFile file;
    // Standard input is opened from its stream; for a path, the left side of the comma sets the
    // name and the right side gives the result.
    const bool opened = path == u"-" ? file.open(stdin, QIODevice::ReadOnly)
                                     : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll returns whatever it got before an error, so the bytes count as complete only after
    // this check.
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return bytes;
}

// Writes the document in the format on the device; false with a reason on failure.
bool writeTo(QIODevice& out, const QTextDocument& doc, const Job& job, JobProgress* progress,
             Outcome& outcome)
{
    switch (job.to) {
    case DocumentFormat::Pdf: {
        pages::PrintOptions options;
        if (progress) {
            options.progress = [progress](int done, int total) {
                // The total is stored before the count, for a reader that loads them in the
                // reverse order.
                progress->pages = total;
                progress->pagesDone = done;
                return true;
            };
        }
        // For out/report.v2.pdf the last argument is "report.v2"; standard output has no name to
        // give.
        const pages::PdfResult result = pages::writePdf(
            out, doc, rtf::documentSetup(doc), rtf::notes(doc), options,
            toStandardOutput(job.output) ? QString() : QFileInfo(job.output).completeBaseName());
        // Taken before the result is tested, so warnings are kept on failure too.
        outcome.warnings = result.warnings;
        if (result.result != pages::PrintResult::Printed) {
            outcome.error = result.error;
            return false;
        }
        return true;
    }
    case DocumentFormat::Odt: {
        // The ODF writer closes its device when done, which a QSaveFile must not be.
        QBuffer buffer;
        QTextDocumentWriter writer(&buffer, "odf");
        if (!writer.write(&doc)) {
            outcome.error = QStringLiteral("the ODT document could not be made");
            return false;
        }
        if (out.write(buffer.data()) != buffer.data().size()) {
            outcome.error = out.errorString();
            return false;
        }
        return true;
    }
    default: {
        const QByteArray bytes = writeDocument(doc, job.to);
        if (out.write(bytes) != bytes.size()) {
            outcome.error = out.errorString();
            return false;
        }
        return true;
    }
    }
}

} // namespace

QString inputName(const QString& input)
{
    return input == u"-" ? QStringLiteral("standard input") : input;
}

Outcome run(const Job& job, JobProgress* progress)
{
    Outcome outcome;
    // Returns a copy of the outcome, with the warnings gathered so far still in it.
    const auto fail = [&](const QString& error) {
        outcome.ok = false;
        outcome.error = error;
        return outcome;
    };
    QString error;
    const std::optional<QByteArray> bytes = readInput(job.input, error);
    if (!bytes)
        return fail(error);
    std::optional<DocumentFormat> from = job.from;
    if (!from && job.input != u"-")
        from = formatFromPath(job.input);
    // An unknown or write-only format falls back on the content: letter.doc, or an input named
    // .pdf, is read as RTF when isRtf accepts the bytes and as plain text otherwise.
    if (!from || !canRead(*from))
        from = rtf::isRtf(*bytes) ? DocumentFormat::Rtf : DocumentFormat::Txt;

    QTextDocument doc;
    // The closing slash marks a folder. Without it URL resolution would drop the last part, and
    // pic.png beside /docs/a.html would be sought as /pic.png.
    const QUrl baseUrl = job.input == u"-"
                             ? QUrl::fromLocalFile(QDir::currentPath() + u'/')
                             : QUrl::fromLocalFile(QFileInfo(job.input).absolutePath() + u'/');
    if (const auto failure = readDocument(doc, *bytes, *from, baseUrl))
        return fail(QStringLiteral("%1: %2").arg(inputName(job.input), *failure));

    if (toStandardOutput(job.output)) {
        // Binary formats are made whole before any byte goes out.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!writeTo(buffer, doc, job, progress, outcome))
            return fail(QStringLiteral("%1: %2").arg(inputName(job.input), outcome.error));
        QFile out;
        const QByteArray& data = buffer.data();
        // Flushing inside the test brings out errors that buffering would otherwise hide until
        // success had been returned.
        if (!out.open(stdout, QIODevice::WriteOnly) || out.write(data) != data.size() ||
            !out.flush()) {
            return fail(
                QStringLiteral("cannot write to standard output: %1").arg(out.errorString()));
        }
        return outcome;
    }
    QSaveFile file(job.output);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1: %2").arg(job.output, file.errorString()));
    if (!writeTo(file, doc, job, progress, outcome)) {
        file.cancelWriting();
        return fail(QStringLiteral("cannot write %1: %2").arg(job.output, outcome.error));
    }
    // The new content takes the target's place here, so an error at this point still means
    // failure.
    if (!file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(job.output, file.errorString()));
    return outcome;
}

} // namespace convert
