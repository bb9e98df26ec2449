#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

class QTextDocument;

// The formats vantorel-convert reads and writes, and the conversions between them and a
// QTextDocument.
namespace convert {

// Pdf and Odt are written only.
enum class DocumentFormat { Rtf, Txt, Html, Md, Pdf, Odt };

// "rtf", "vtl", "txt", "html", "md", "pdf", "odt" and their usual spellings, any case.
std::optional<DocumentFormat> formatFromName(const QString& name);

// The format a file name's extension stands for.
std::optional<DocumentFormat> formatFromPath(const QString& path);

bool canRead(DocumentFormat format);

// The extension of files in the format, without its dot.
QString extension(DocumentFormat format);

// Fills doc from bytes in the given format; on failure returns a one-line reason.
std::optional<QString> readDocument(QTextDocument& doc, const QByteArray& bytes,
                                    DocumentFormat format, const QUrl& baseUrl);

// A text format (not Pdf or Odt) as bytes.
QByteArray writeDocument(const QTextDocument& doc, DocumentFormat format);

// Paragraphs joined by one "\n", line breaks inside a paragraph written as "\n" as well.
QString plainText(const QTextDocument& doc);

} // namespace convert
