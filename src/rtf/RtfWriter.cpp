#include "RtfWriter.h"

#include "RtfEscape.h"
#include "RtfHex.h"
#include "RtfListNumbers.h"
#include "RtfUnits.h"
#include "TabStops.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

namespace rtf {
namespace {

// Printable width of a Letter page with one-inch margins, for tables without widths of their own.
constexpr int defaultTableWidth = 9360;

QString familyOf(const QTextCharFormat& format)
{
    const QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return format.property(QTextFormat::FontFamily).toString();
}

QByteArray bulletOf(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListCircle:
        return QByteArrayLiteral("\\u9702?");
    case QTextListFormat::ListSquare:
        return QByteArrayLiteral("\\u9642?");
    default:
        return QByteArrayLiteral("\\'95");
    }
}

bool isBullet(QTextListFormat::Style style)
{
    return numberFormatForListStyle(style) == bulletNumberFormat;
}

} // namespace

RtfWriter::RtfWriter(const QTextDocument& document, const QTextDocument* imageSource)
    : doc(document), resources(imageSource ? *imageSource : document)
{
    const QFont font = doc.defaultFont();
    defaultFamily = font.family();
    if (font.pointSizeF() > 0)
        defaultHalfPoints = qRound(font.pointSizeF() * 2);
    fontIndex(defaultFamily);
}

QByteArray RtfWriter::write()
{
    out.clear();
    formats = doc.allFormats();
    out.reserve(doc.characterCount() * 5 / 4 + 4096);
    writeFrame(doc.rootFrame(), 0);
    out.append("}\n");
    out.prepend(header());
    return std::move(out);
}

QByteArray RtfWriter::header() const
{
    QByteArray h = QByteArrayLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl");
    for (qsizetype i = 0; i < fonts.size(); ++i) {
        appendControl(h, "{\\f", i);
        h.append("\\fnil\\fcharset0 ");
        appendEscaped(h, fonts[i]);
        h.append(";}");
    }
    h.append("}\n{\\colortbl;");
    for (const QColor& c : colours) {
        appendControl(h, "\\red", c.red());
        appendControl(h, "\\green", c.green());
        appendControl(h, "\\blue", c.blue());
        h.append(';');
    }
    h.append("}\n");
    h.append(listTables());
    return h;
}

QByteArray RtfWriter::listTables() const
{
    if (lists.isEmpty())
        return {};
    QByteArray table = QByteArrayLiteral("{\\*\\listtable\n");
    QByteArray overrides = QByteArrayLiteral("{\\*\\listoverridetable\n");
    for (qsizetype i = 0; i < lists.size(); ++i) {
        const QTextListFormat format = lists[i]->format();
        const int nfc = numberFormatForListStyle(format.style());
        const qsizetype id = i + 1;
        appendControl(table, "{\\list\\listtemplateid", id);
        table.append("\\listsimple0\n");
        for (int level = 0; level < 9; ++level) {
            appendControl(table, "{\\listlevel\\levelnfc", nfc);
            appendControl(table, "\\levelnfcn", nfc);
            table.append("\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1");
            if (isBullet(format.style())) {
                table.append("{\\leveltext\\'01");
                table.append(bulletOf(format.style()));
                table.append(";}{\\levelnumbers;}");
            } else {
                // The level text is a length byte, then the text with the level's number as a
                // byte holding the level index; \levelnumbers gives that byte's position.
                const QString prefix = format.numberPrefix();
                const QString suffix = format.hasProperty(QTextFormat::ListNumberSuffix)
                                           ? format.numberSuffix()
                                           : QStringLiteral(".");
                table.append("{\\leveltext");
                appendHexEscape(table, unsigned(prefix.size() + 1 + suffix.size()));
                appendEscaped(table, prefix);
                appendHexEscape(table, unsigned(level));
                appendEscaped(table, suffix);
                table.append(";}{\\levelnumbers");
                appendHexEscape(table, unsigned(prefix.size() + 1));
                table.append(";}");
            }
            appendControl(table, "\\fi", -360);
            appendControl(table, "\\li", 720 * (level + 1));
            appendControl(table, "\\lin", 720 * (level + 1));
            table.append("}\n");
        }
        appendControl(table, "\\listid", id);
        table.append("}\n");
        appendControl(overrides, "{\\listoverride\\listid", id);
        appendControl(overrides, "\\listoverridecount0\\ls", id);
        overrides.append("}\n");
    }
    table.append("}\n");
    overrides.append("}\n");
    return table + overrides;
}

void RtfWriter::writeFrame(const QTextFrame* frame, int depth)
{
    for (QTextFrame::iterator it = frame->begin(); !it.atEnd();) {
        QTextFrame* child = it.currentFrame();
        const QTextBlock block = it.currentBlock();
        ++it;
        if (auto* table = qobject_cast<QTextTable*>(child))
            writeTable(table, depth + 1, defaultTableWidth);
        else if (child)
            writeFrame(child, depth);
        else
            writeBlock(block, depth, Ending::Paragraph);
    }
}

void RtfWriter::writeTable(QTextTable* table, int depth, int totalWidth)
{
    const int rows = table->rows();
    const int columns = table->columns();
    if (rows <= 0 || columns <= 0)
        return;
    const QList<QTextLength> constraints = table->format().columnWidthConstraints();
    std::vector<int> edges(columns);
    int edge = 0;
    for (int c = 0; c < columns; ++c) {
        int width = totalWidth / columns;
        if (constraints.size() == columns) {
            const QTextLength& length = constraints[c];
            if (length.type() == QTextLength::FixedLength)
                width = twipsFromPixels(length.rawValue());
            else if (length.type() == QTextLength::PercentageLength)
                width = qRound(length.rawValue() * totalWidth / 100);
        }
        edge += qMax(width, 1);
        edges[c] = edge;
    }

    const Qt::Alignment align = table->format().alignment();
    const char* rowAlignment = align & Qt::AlignHCenter ? "\\trqc"
                               : align & Qt::AlignRight ? "\\trqr"
                                                        : "";
    const Ending cellEnding = depth > 1 ? Ending::NestedCell : Ending::Cell;
    for (int r = 0; r < rows; ++r) {
        QByteArray rowDefinition = QByteArrayLiteral("\\trowd\\trgaph108\\trleft0");
        if (depth > 1)
            rowDefinition.prepend("{\\*\\nesttableprops");
        rowDefinition.append(rowAlignment);
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.column() != c)
                rowDefinition.append("\\clmrg");
            else if (cell.columnSpan() > 1)
                rowDefinition.append("\\clmgf");
            if (cell.row() != r)
                rowDefinition.append("\\clvmrg");
            else if (cell.rowSpan() > 1)
                rowDefinition.append("\\clvmgf");
            appendControl(rowDefinition, "\\cellx", edges[c]);
        }
        if (depth == 1)
            out.append(rowDefinition).append('\n');
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c) {
                writeBlock(QTextBlock(), depth, cellEnding);
                continue;
            }
            const int cellWidth =
                edges[qMin(c + cell.columnSpan(), columns) - 1] - (c > 0 ? edges[c - 1] : 0);
            for (QTextFrame::iterator it = cell.begin(); !it.atEnd();) {
                QTextFrame* child = it.currentFrame();
                const QTextBlock block = it.currentBlock();
                ++it;
                if (auto* nested = qobject_cast<QTextTable*>(child))
                    writeTable(nested, depth + 1, cellWidth);
                else if (child)
                    writeFrame(child, depth);
                else
                    writeBlock(block, depth, it.atEnd() ? cellEnding : Ending::Paragraph);
            }
        }
        if (depth == 1)
            out.append("\\row\n");
        else
            out.append(rowDefinition).append("\\nestrow}{\\nonesttables\\par}\n");
    }
}

void RtfWriter::writeBlock(const QTextBlock& block, int depth, Ending ending)
{
    out.append("\\pard");
    if (depth > 0) {
        out.append("\\intbl");
        if (depth > 1)
            appendControl(out, "\\itap", depth);
    }
    if (block.isValid()) {
        out.append(paragraphControls(block.blockFormatIndex()));
        QTextList* list = block.textList();
        if (list)
            writeListMarker(block, list);
        QString link;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const Run& r = run(fragment.charFormatIndex());
            if (r.href != link) {
                if (!link.isEmpty())
                    out.append("}}");
                link = r.href;
                if (!link.isEmpty())
                    openLink(link);
            }
            out.append('{').append(r.controls);
            if (r.image) {
                const QTextImageFormat format = fragment.charFormat().toImageFormat();
                for (int i = 0; i < fragment.length(); ++i)
                    writeImage(format);
            } else {
                appendEscaped(out, fragment.text());
            }
            out.append('}');
        }
        if (!link.isEmpty())
            out.append("}}");
    }
    switch (ending) {
    case Ending::Paragraph:
        out.append("\\par\n");
        break;
    case Ending::Cell:
        out.append("\\cell\n");
        break;
    case Ending::NestedCell:
        out.append("\\nestcell\n");
        break;
    }
}

void RtfWriter::writeListMarker(const QTextBlock& block, QTextList* list)
{
    const QTextListFormat format = list->format();
    appendControl(out, "\\ls", listIndex(list) + 1);
    appendControl(out, "\\ilvl", qBound(0, format.indent() - 1, 8));
    out.append("{\\listtext");
    appendControl(out, "\\f", 0);
    appendControl(out, "\\fs", defaultHalfPoints);
    out.append(' ');
    if (isBullet(format.style()))
        out.append(bulletOf(format.style()));
    else
        appendEscaped(out, list->itemText(block));
    out.append("\\tab}");
}

void RtfWriter::openLink(const QString& href)
{
    out.append("{\\field{\\*\\fldinst{HYPERLINK ");
    QString target = href;
    if (target.startsWith(u'#')) {
        out.append("\\\\l ");
        target.remove(0, 1);
    }
    target.replace(u'"', QLatin1String("%22")).replace(u'\\', QLatin1String("%5C"));
    out.append('"');
    appendEscaped(out, target);
    out.append("\"}}{\\fldrslt");
}

void RtfWriter::writeImage(const QTextImageFormat& format)
{
    const Picture* pic = picture(format.name());
    if (!pic)
        return;
    const qreal width = format.width() > 0 ? format.width() : pic->width;
    const qreal height = format.height() > 0 ? format.height() : pic->height;
    out.append("{\\pict\\pngblip");
    appendControl(out, "\\picw", pic->width);
    appendControl(out, "\\pich", pic->height);
    appendControl(out, "\\picwgoal", twipsFromPixels(width));
    appendControl(out, "\\pichgoal", twipsFromPixels(height));
    out.append('\n').append(pic->hex).append("}");
}

const RtfWriter::Picture* RtfWriter::picture(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    auto found = pictures.constFind(name);
    if (found != pictures.constEnd())
        return found->hex.isEmpty() ? nullptr : &*found;

    Picture pic;
    const QVariant resource = resources.resource(QTextDocument::ImageResource, QUrl(name));
    QImage image;
    QByteArray png;
    if (resource.typeId() == QMetaType::QByteArray) {
        const QByteArray data = resource.toByteArray();
        if (data.startsWith("\x89PNG\r\n\x1a\n"))
            png = data;
        image.loadFromData(data);
    } else {
        image = qvariant_cast<QImage>(resource);
    }
    if (!image.isNull()) {
        if (png.isEmpty()) {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        pic.hex = toHexLines(png);
        pic.width = image.width();
        pic.height = image.height();
    }
    found = pictures.insert(name, pic);
    return found->hex.isEmpty() ? nullptr : &*found;
}

const RtfWriter::Run& RtfWriter::run(int formatIndex)
{
    if (formatIndex < 0)
        formatIndex = 0;
    if (size_t(formatIndex) >= runs.size())
        runs.resize(formatIndex + 1);
    if (runs[formatIndex].ready)
        return runs[formatIndex];

    Run r;
    r.ready = true;
    const QTextCharFormat format = formats.value(formatIndex).toCharFormat();
    r.image = format.isImageFormat();
    if (format.isAnchor())
        r.href = format.anchorHref();
    const QString family = familyOf(format);
    appendControl(r.controls, "\\f", fontIndex(family.isEmpty() ? defaultFamily : family));
    const qreal points = format.fontPointSize();
    appendControl(r.controls, "\\fs", points > 0 ? qRound(points * 2) : defaultHalfPoints);
    if (format.fontWeight() >= QFont::DemiBold)
        r.controls.append("\\b");
    if (format.fontItalic())
        r.controls.append("\\i");
    if (format.fontUnderline())
        r.controls.append("\\ul");
    if (format.fontStrikeOut())
        r.controls.append("\\strike");
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        r.controls.append("\\super");
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        r.controls.append("\\sub");
    if (format.hasProperty(QTextFormat::TextBaselineOffset)) {
        // Per cent of the font's size, written in half-points.
        const int raise =
            qRound(format.baselineOffset() * (points > 0 ? points * 2 : defaultHalfPoints) / 100);
        if (raise != 0)
            appendControl(r.controls, raise > 0 ? "\\up" : "\\dn", std::abs(raise));
    }
    if (format.fontCapitalization() == QFont::AllUppercase)
        r.controls.append("\\caps");
    else if (format.fontCapitalization() == QFont::SmallCaps)
        r.controls.append("\\scaps");
    if (format.hasProperty(QTextFormat::ForegroundBrush) &&
        format.foreground().style() != Qt::NoBrush)
        appendControl(r.controls, "\\cf", colourIndex(format.foreground().color()));
    if (format.hasProperty(QTextFormat::BackgroundBrush) &&
        format.background().style() != Qt::NoBrush) {
        const int index = colourIndex(format.background().color());
        appendControl(r.controls, "\\cb", index);
        appendControl(r.controls, "\\highlight", index);
    }
    r.controls.append(' ');
    runs[formatIndex] = std::move(r);
    return runs[formatIndex];
}

const QByteArray& RtfWriter::paragraphControls(int formatIndex)
{
    if (formatIndex < 0)
        formatIndex = 0;
    if (size_t(formatIndex) >= paragraphs.size()) {
        paragraphs.resize(formatIndex + 1);
        paragraphReady.resize(formatIndex + 1);
    }
    if (paragraphReady[formatIndex])
        return paragraphs[formatIndex];

    const QTextBlockFormat format = formats.value(formatIndex).toBlockFormat();
    QByteArray& c = paragraphs[formatIndex];
    if (format.layoutDirection() == Qt::RightToLeft)
        c.append("\\rtlpar");
    const Qt::Alignment align = format.alignment();
    if (align & Qt::AlignJustify)
        c.append("\\qj");
    else if (align & Qt::AlignHCenter)
        c.append("\\qc");
    else if (align & Qt::AlignRight)
        c.append("\\qr");
    else
        c.append("\\ql");
    if (const int li = twipsFromPixels(format.leftMargin()))
        appendControl(c, "\\li", li);
    if (const int ri = twipsFromPixels(format.rightMargin()))
        appendControl(c, "\\ri", ri);
    if (const int fi = twipsFromPixels(format.textIndent()))
        appendControl(c, "\\fi", fi);
    if (const int sb = twipsFromPixels(format.topMargin()))
        appendControl(c, "\\sb", sb);
    if (const int sa = twipsFromPixels(format.bottomMargin()))
        appendControl(c, "\\sa", sa);
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        appendControl(c, "\\sl", qRound(format.lineHeight() * 240 / 100));
        c.append("\\slmult1");
        break;
    case QTextBlockFormat::FixedHeight:
        appendControl(c, "\\sl", -twipsFromPixels(format.lineHeight()));
        c.append("\\slmult0");
        break;
    case QTextBlockFormat::MinimumHeight:
        appendControl(c, "\\sl", twipsFromPixels(format.lineHeight()));
        c.append("\\slmult0");
        break;
    default:
        break;
    }
    c.append(tabStopControls(format));
    if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        c.append("\\pagebb");
    paragraphReady[formatIndex] = true;
    return c;
}

int RtfWriter::fontIndex(const QString& family)
{
    auto it = fontIndexes.constFind(family);
    if (it != fontIndexes.constEnd())
        return *it;
    const int index = int(fonts.size());
    fonts.append(family);
    fontIndexes.insert(family, index);
    return index;
}

int RtfWriter::colourIndex(const QColor& colour)
{
    const QRgb rgb = colour.rgb() | 0xFF000000u;
    auto it = colourIndexes.constFind(rgb);
    if (it != colourIndexes.constEnd())
        return *it;
    colours.append(QColor::fromRgb(rgb));
    const int index = int(colours.size()); // 0 is the automatic colour
    colourIndexes.insert(rgb, index);
    return index;
}

int RtfWriter::listIndex(QTextList* list)
{
    auto it = listIndexes.constFind(list);
    if (it != listIndexes.constEnd())
        return *it;
    const int index = int(lists.size());
    lists.append(list);
    listIndexes.insert(list, index);
    return index;
}

} // namespace rtf
