#pragma once

#include "Paginator.h"

class QIODevice;

namespace pages {

struct PdfResult
{
    PrintResult result = PrintResult::Printed;
    QString error; // when Failed
    QStringList warnings;
};

// The document as PDF on the device, laid out by its page setup (a document without one goes on
// `paper`, A4 when that is invalid). The same document and options give the same bytes: the
// file's metadata names no date and no random identifier.
PdfResult writePdf(QIODevice& out, const QTextDocument& doc, const rtf::DocumentSetup& setup,
                   const std::vector<rtf::Note>& notes, const PrintOptions& options = {},
                   const QString& title = {}, const QPageLayout& paper = {});

// The same into a file, written whole or not at all: a failed or cancelled export leaves
// whatever was at the path before.
PdfResult writePdfFile(const QString& path, const QTextDocument& doc,
                       const rtf::DocumentSetup& setup, const std::vector<rtf::Note>& notes,
                       const PrintOptions& options = {}, const QPageLayout& paper = {});

} // namespace pages
