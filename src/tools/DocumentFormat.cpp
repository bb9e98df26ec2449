/*
 * Maps format names and file extensions to DocumentFormat, and moves the text formats between
 * bytes and a QTextDocument. Reading returns a reason on failure and an empty optional on success.
 * The name lookup serves both the command line options and the path lookup, so a spelling added
 * there works in both.
 */
#include "DocumentFormat.h"

#include "rtf/Rtf.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>

namespace convert {

std::optional<DocumentFormat> formatFromName(const QString& name)
{
    const QString n = name.toLower();
    if (n == u"rtf" || n == u"vtl")
        return DocumentFormat::Rtf;
    if (n == u"txt" || n == u"text")
        return DocumentFormat::Txt;
    if (n == u"html" || n == u"htm")
        return DocumentFormat::Html;
    if (n == u"md" || n == u"markdown")
        return DocumentFormat::Md;
    if (n == u"pdf")
        return DocumentFormat::Pdf;
    if (n == u"odt" || n == u"odf")
        return DocumentFormat::Odt;
    return std::nullopt;
}

bool canRead(DocumentFormat format)
{
    return format != DocumentFormat::Pdf && format != DocumentFormat::Odt;
}

QString extension(DocumentFormat format)
{
    // There is no default case, so a compiler can point out a format added to the enum and
    // forgotten here; the final return covers values outside it.
    switch (format) {
    case DocumentFormat::Rtf:
        return QStringLiteral("rtf");
    case DocumentFormat::Txt:
        return QStringLiteral("txt");
    case DocumentFormat::Html:
        return QStringLiteral("html");
    case DocumentFormat::Md:
        return QStringLiteral("md");
    case DocumentFormat::Pdf:
        return QStringLiteral("pdf");
    case DocumentFormat::Odt:
        return QStringLiteral("odt");
    }
    return {};
}

std::optional<DocumentFormat> formatFromPath(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? std::nullopt : formatFromName(suffix);
}

namespace {
QString utf8Text(const QByteArray& bytes)
{
    QByteArrayView view(bytes);
    // The byte order mark is no part of the text; slicing the view skips it without copying.
    // Invalid UTF-8 becomes replacement characters, not an error.
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    return QString::fromUtf8(view);
}
} // namespace

std::optional<QString> readDocument(QTextDocument& doc, const QByteArray& bytes,
                                    DocumentFormat format, const QUrl& baseUrl)
{
    // Set before parsing, so that relative addresses met in the content can already be resolved.
    doc.setBaseUrl(baseUrl);
    switch (format) {
    case DocumentFormat::Rtf: {
        switch (rtf::readInto(doc, bytes).error) {
        case rtf::ReadError::None:
            return std::nullopt;
        case rtf::ReadError::NotRtf:
            return QStringLiteral("not RTF: it does not start with {\\rtf");
        case rtf::ReadError::TooLarge:
            return QStringLiteral("the document is too large to open");
        }
        return std::nullopt;
    }
    case DocumentFormat::Txt:
        doc.setPlainText(utf8Text(bytes));
        return std::nullopt;
    case DocumentFormat::Html: {
        QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
        // The decoder follows the page's own byte order mark or charset declaration; a charset Qt
        // does not support leaves it invalid, and the bytes are taken as UTF-8.
        doc.setHtml(decoder.isValid() ? QString(decoder.decode(bytes)) : utf8Text(bytes));
        return std::nullopt;
    }
    case DocumentFormat::Md:
        doc.setMarkdown(utf8Text(bytes));
        return std::nullopt;
    case DocumentFormat::Pdf:
    case DocumentFormat::Odt:
        return QStringLiteral("PDF and ODT documents are written, not read");
    }
    return std::nullopt;
}

QByteArray writeDocument(const QTextDocument& doc, DocumentFormat format)
{
    switch (format) {
    case DocumentFormat::Rtf:
        return rtf::write(doc);
    case DocumentFormat::Txt:
        return plainText(doc).toUtf8();
    case DocumentFormat::Html:
        return doc.toHtml().toUtf8();
    case DocumentFormat::Md:
        return doc.toMarkdown().toUtf8();
    // Not reached from convert::run, which handles these two before it calls writeDocument.
    case DocumentFormat::Pdf:
    case DocumentFormat::Odt:
        break;
    }
    return {};
}

QString plainText(const QTextDocument& doc)
{
    QString text;
    // The count includes a separator per paragraph, so it is enough to hold the result.
    text.reserve(doc.characterCount());
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // Separators go between paragraphs, so the text does not end in an added newline.
        if (block != doc.begin())
            text += u'\n';
        // Embedded objects such as images stand in the text as a placeholder character, which is
        // left out.
        for (const QChar c : block.text()) {
            if (c == QChar::LineSeparator)
                text += u'\n';
            else if (c != QChar::ObjectReplacementCharacter)
                text += c;
        }
    }
    return text;
}

} // namespace convert
