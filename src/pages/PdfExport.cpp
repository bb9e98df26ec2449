/*
 * Renders a document to PDF in memory through print(), then hands the finished bytes to a device
 * in one write. The file variant runs the same path into a QSaveFile and commits it only after a
 * Printed result, so the target path changes in the very last step.
 */
#include "PdfExport.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>

namespace pages {
namespace {

// Qt stamps the file with the time it was written; blanking the entry (same length, so the
// cross-reference offsets hold) makes the same document give the same bytes.
void blankCreationDate(QByteArray& pdf)
{
    // When the entry or its closing bracket is not found, end is -1 and the bytes stay as they
    // are.
    const qsizetype at = pdf.indexOf("/CreationDate (D:");
    const qsizetype end = at < 0 ? -1 : pdf.indexOf(')', at);
    if (end < 0)
        return;
    for (qsizetype i = at; i <= end; ++i)
        pdf[i] = ' ';
}

} // namespace

PdfResult writePdf(QIODevice& out, const QTextDocument& doc, const rtf::DocumentSetup& setup,
                   const std::vector<rtf::Note>& notes, const PrintOptions& options,
                   const QString& title, const QPageLayout& paper)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    PdfResult result;
    {
        // The inner block destroys the writer before the buffer is read, so it cannot add bytes
        // afterwards.
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Vantorel"));
        writer.setTitle(title);
        if (paper.isValid())
            writer.setPageLayout(paper);
        result.result = print(doc, setup, notes, writer, options, &result.warnings);
    }
    if (result.result == PrintResult::Failed)
        result.error = QStringLiteral("the PDF could not be made");
    // A cancelled export leaves here with no error text; out has received nothing yet.
    if (result.result != PrintResult::Printed)
        return result;
    QByteArray& pdf = buffer.buffer();
    blankCreationDate(pdf);
    // A short write counts as a failure, not only -1.
    if (out.write(pdf) != pdf.size()) {
        result.result = PrintResult::Failed;
        result.error = out.errorString();
    }
    return result;
}

PdfResult writePdfFile(const QString& path, const QTextDocument& doc,
                       const rtf::DocumentSetup& setup, const std::vector<rtf::Note>& notes,
                       const PrintOptions& options, const QPageLayout& paper)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        PdfResult failed;
        failed.result = PrintResult::Failed;
        failed.error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return failed;
    }
    // The title is the file name without its last suffix: report.v2.pdf gives report.v2.
    PdfResult result =
        writePdf(file, doc, setup, notes, options, QFileInfo(path).completeBaseName(), paper);
    if (result.result != PrintResult::Printed) {
        file.cancelWriting();
        return result;
    }
    // Write errors can surface as late as the commit, so a Printed result may still turn into
    // Failed.
    if (!file.commit()) {
        result.result = PrintResult::Failed;
        result.error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    }
    return result;
}

} // namespace pages
