#include "RtfWriter.h"

#include "KeptParts.h"
#include "KeptRtf.h"
#include "RtfEscape.h"
#include "RtfHex.h"
#include "RtfListNumbers.h"
#include "RtfUnits.h"
#include "TabStops.h"

#include <algorithm>
#include <utility>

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
    readKeptTables();
    // A document of ours names its default font first; one that was read keeps its table as
    // it was, and gains that font only if some text of it is in the font.
    if (fonts.empty())
        fontIndex(defaultFamily);
}

void RtfWriter::readKeptTables()
{
    using namespace kept;
    const QTextFrameFormat tables = resources.rootFrame()->frameFormat();
    const int keptCodePage = tables.intProperty(CodePageProperty);
    // 65001 is no code page for RTF: readers would misread every \'hh under it.
    if (keptCodePage > 0 && keptCodePage != 65001)
        codePage = keptCodePage;
    for (keptrtf::FontEntry& entry :
         keptrtf::fontEntries(tables.property(FontTableProperty).toByteArray(), codePage)) {
        if (!entry.name.isEmpty() && !fontIndexes.contains(entry.name))
            fontIndexes.insert(entry.name, entry.number);
        nextFont = std::max(nextFont, entry.number + 1);
        fonts.push_back({entry.number, entry.name, std::move(entry.rtf)});
    }
    // Kept fonts may name charsets of their own and kept groups hold bytes of the document's
    // code page: text of ours outside ASCII is then written so that neither can misread it.
    unicodeOnly = codePage != 1252;
    for (const Font& font : fonts) {
        keptrtf::forEachTopWord(keptrtf::firstGroupContent(font.rtf),
                                [&](QByteArrayView name, bool, int param) {
                                    if (name == "fcharset" && param != 0 && param != 1)
                                        unicodeOnly = true;
                                });
    }
    // Fonts of ours are numbered above a kept \deff too, so that none becomes the default.
    const int keptDefault = tables.intProperty(DefaultFontProperty);
    if (tables.hasProperty(DefaultFontProperty) && keptDefault >= 0 && keptDefault < 1 << 20)
        nextFont = std::max(nextFont, keptDefault + 1);
    for (keptrtf::ColourEntry& entry :
         keptrtf::colourEntries(tables.property(ColorTableProperty).toByteArray())) {
        const int index = int(colours.size());
        if (index > 0 && entry.colour.isValid() && !colourIndexes.contains(entry.colour.rgb()))
            colourIndexes.insert(entry.colour.rgb(), index);
        colours.push_back(std::move(entry.rtf));
    }
    if (colours.empty())
        colours.emplace_back(); // the automatic colour
    keptListTable = tables.property(ListTableProperty).toByteArray();
    keptOverrideTable = tables.property(ListOverrideTableProperty).toByteArray();
    if (!keptOverrideTable.isEmpty()) {
        listNumberBase = keptrtf::highestOverride(keptOverrideTable);
        listIdBase = keptrtf::highestListId(keptListTable);
    }
}

QByteArray RtfWriter::write()
{
    out.clear();
    outcome = WriteReport{};
    formats = doc.allFormats();
    out.reserve(doc.characterCount() * 5 / 4 + 4096);
    // What text outside any group of ours reads as: the default font at 12 points.
    plainControls.clear();
    appendControl(plainControls, "\\f", defaultFontIndex());
    appendControl(plainControls, "\\fs", 24);
    plainControls.append(' ');
    // A document of one empty paragraph with no format of its own is what a reader makes of
    // a body with nothing in it: written as a paragraph it would come back as one with a format.
    const QTextBlock only = doc.begin();
    const bool blank = doc.blockCount() == 1 && doc.rootFrame()->childFrames().isEmpty() &&
                       only.length() <= 1 &&
                       formats.value(only.blockFormatIndex()).properties().isEmpty() &&
                       formats.value(only.charFormatIndex()).properties().isEmpty();
    if (!blank)
        writeFrame(doc.rootFrame(), 0);
    closeField();
    if (!pendingSection.isEmpty())
        out.append("\\sect\n").append(pendingSection).append("\n");
    out.append("}\n");
    out.prepend(header());
    std::stable_sort(outcome.lost.begin(), outcome.lost.end(),
                     [](const WriteReport::Lost& a, const WriteReport::Lost& b) {
                         return a.position < b.position;
                     });
    return std::move(out);
}

QByteArray RtfWriter::header()
{
    using namespace kept;
    QByteArray h = QByteArrayLiteral("{\\rtf1\\ansi");
    appendControl(h, "\\ansicpg", codePage);
    appendControl(h, "\\deff", defaultFontIndex());
    h.append("\\uc1\n{\\fonttbl");
    for (const Font& font : fonts) {
        if (!font.rtf.isEmpty()) {
            h.append(font.rtf);
            continue;
        }
        appendControl(h, "{\\f", font.number);
        h.append("\\fnil\\fcharset0 ");
        appendEscaped(h, font.name, unicodeOnly);
        h.append(";}");
    }
    h.append("}\n{\\colortbl");
    for (const QByteArray& colour : colours)
        h.append(colour).append(';');
    h.append("}\n");
    const QTextFrameFormat tables = resources.rootFrame()->frameFormat();
    const QByteArray styles = keptPiece(tables.property(StyleSheetProperty).toByteArray(),
                                        WriteReport::Place::Document, 0);
    if (!styles.isEmpty())
        h.append(styles).append('\n');
    h.append(listTables());
    // The document's own parts, not those of the document a selection was copied from.
    const QByteArray parts =
        keptPiece(doc.rootFrame()->frameFormat().property(DocumentRtfProperty).toByteArray(),
                  WriteReport::Place::Document, 0);
    qsizetype at = 0;
    for (const keptrtf::Group& group : keptrtf::topGroups(parts)) {
        if (group.destination != "generator")
            continue;
        h.append(QByteArrayView(parts).sliced(at, group.begin - at));
        at = group.end;
    }
    h.append(QByteArrayView(parts).sliced(at));
    if (!parts.isEmpty())
        h.append('\n');
    h.append("{\\*\\generator Vantorel;}\n");
    return h;
}

QByteArray RtfWriter::keptPiece(const QByteArray& piece, WriteReport::Place place, int position,
                                int markerKind)
{
    if (piece.isEmpty())
        return {};
    keptrtf::Checked checked = keptrtf::check(piece);
    if (checked.hasText) {
        // Written back it would show as text of the document, or end its paragraph.
        outcome.lost.push_back({place, markerKind, position});
        return {};
    }
    if (checked.repaired)
        ++outcome.repaired;
    return std::move(checked.rtf);
}

QByteArray RtfWriter::listTables() const
{
    if (lists.isEmpty() && keptOverrideTable.isEmpty() && keptListTable.isEmpty())
        return {};
    // New lists follow the kept ones, numbered above them. A kept table is written as it was
    // read, its opening too, so that it comes back byte for byte.
    const auto opened = [&](const char* head, const QByteArray& keptTable) {
        const std::vector<keptrtf::Group> groups = keptrtf::topGroups(keptTable);
        if (groups.empty())
            return QByteArray(head).append('\n');
        QByteArrayView whole(keptTable);
        whole = whole.sliced(groups.front().begin, groups.front().end - groups.front().begin);
        if (whole.endsWith('}'))
            whole.chop(1);
        return whole.toByteArray();
    };
    QByteArray table = opened("{\\*\\listtable", keptListTable);
    QByteArray overrides = opened("{\\*\\listoverridetable", keptOverrideTable);
    for (qsizetype i = 0; i < lists.size(); ++i) {
        const QTextListFormat format = lists[i]->format();
        const int nfc = numberFormatForListStyle(format.style());
        const qsizetype id = listIdBase + i + 1;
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
        appendControl(overrides, "\\listoverridecount0\\ls", listNumberBase + i + 1);
        overrides.append("}\n");
    }
    table.append("}\n");
    overrides.append("}\n");
    // A kept list table that no override table came with goes back alone, as it was read.
    if (lists.isEmpty() && keptOverrideTable.isEmpty())
        return table;
    return table + overrides;
}

void RtfWriter::writeFrame(const QTextFrame* frame, int depth)
{
    const bool root = frame == doc.rootFrame();
    bool afterFrame = false;
    bool first = true;
    for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); first = false) {
        QTextFrame* child = it.currentFrame();
        const QTextBlock block = it.currentBlock();
        const bool follows = std::exchange(afterFrame, child != nullptr);
        ++it;
        if (!child && first && placesFrame(block, it))
            continue;
        // So is the paragraph after a table or frame that ends the document or frame.
        if (!child && follows && it.atEnd() && isPlaceholder(block))
            continue;
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            closeField();
            writeTable(table, depth + 1, defaultTableWidth);
        } else if (child) {
            closeField();
            writeShape(child, depth);
        } else {
            // A paragraph that ends its section ends with \sect, not \par.
            const bool sectionEnds = root && !it.atEnd() && !it.currentFrame() &&
                                     formats.value(it.currentBlock().blockFormatIndex())
                                         .hasProperty(kept::SectionProperty);
            writeBlock(block, depth, sectionEnds ? Ending::Section : Ending::Paragraph);
        }
    }
}

bool RtfWriter::placesFrame(const QTextBlock& block, const QTextFrame::iterator& next) const
{
    // A frame or cell that starts with a table or frame starts with an empty paragraph that no
    // reader made: Qt needs it there, and makes it again when the file is read back.
    return !next.atEnd() && next.currentFrame() && isPlaceholder(block);
}

bool RtfWriter::isPlaceholder(const QTextBlock& block) const
{
    return block.length() <= 1 && formats.value(block.blockFormatIndex()).properties().isEmpty();
}

void RtfWriter::writeShape(const QTextFrame* frame, int depth)
{
    const QTextFrameFormat format = frame->frameFormat();
    const QByteArray start = format.property(kept::FrameRtfStartProperty).toByteArray();
    const QByteArray end = format.property(kept::FrameRtfEndProperty).toByteArray();
    if (start.isEmpty() && end.isEmpty()) {
        writeFrame(frame, depth);
        return;
    }
    // The shape is sound only as a whole: what stands before its text must be closed by what
    // stands after it.
    const keptrtf::Checked whole = keptrtf::check(start + end);
    if (whole.repaired || whole.hasText) {
        outcome.lost.push_back({WriteReport::Place::Frame, 0, frame->firstPosition()});
        writeFrame(frame, depth);
        return;
    }
    out.append(start);
    writeFrame(frame, depth);
    closeField();
    out.append(end).append('\n');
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
        // The row's kept controls stand on its first cell that starts in it.
        QByteArray rowControls;
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() == r) {
                rowControls = keptPiece(cell.format().property(kept::RowRtfProperty).toByteArray(),
                                        WriteReport::Place::Paragraph, cell.firstPosition());
                break;
            }
        }
        QByteArray rowDefinition =
            "\\trowd" +
            (rowControls.isEmpty() ? QByteArray(kept::defaultRowControls) : rowControls);
        if (depth > 1)
            rowDefinition.prepend("{\\*\\nesttableprops");
        rowDefinition.append(rowAlignment);
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // A merged cell's parts all take its controls: its borders go round the whole.
            rowDefinition.append(
                keptPiece(cell.format().property(kept::CellRtfProperty).toByteArray(),
                          WriteReport::Place::Paragraph, cell.firstPosition()));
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
            bool first = true;
            for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); first = false) {
                QTextFrame* child = it.currentFrame();
                const QTextBlock block = it.currentBlock();
                ++it;
                if (!child && first && placesFrame(block, it))
                    continue;
                if (child)
                    closeField();
                if (auto* nested = qobject_cast<QTextTable*>(child))
                    writeTable(nested, depth + 1, cellWidth);
                else if (child)
                    writeShape(child, depth);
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
    if (block.isValid())
        writeSection(block, depth);
    firstBlock = false;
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
            if (fieldOpen != !r.field.isEmpty() || r.fieldId != openFieldId ||
                r.field != openFieldInstruction) {
                if (!link.isEmpty())
                    out.append("}}");
                link.clear();
                closeField();
                if (!r.field.isEmpty())
                    openField(r, fragment.charFormat());
            }
            if (r.href != link) {
                if (!link.isEmpty())
                    out.append("}}");
                link = r.href;
                if (!link.isEmpty())
                    openLink(link);
            }
            if (r.marker) {
                writeMarker(fragment, r);
                continue;
            }
            out.append('{').append(r.controls);
            if (r.image) {
                const QTextImageFormat format = fragment.charFormat().toImageFormat();
                for (int i = 0; i < fragment.length(); ++i)
                    writeImage(format);
            } else {
                appendEscaped(out, fragment.text(), unicodeOnly);
            }
            out.append('}');
        }
        if (!link.isEmpty())
            out.append("}}");
        if (fieldOpen && (ending != Ending::Paragraph || !continuesField(block)))
            closeField();
        // The paragraph mark takes the format in force where the paragraph ends: a group of its
        // own unless that is the format a reader starts from.
        const QByteArray& mark = run(block.charFormatIndex()).controls;
        if (mark != plainControls) {
            out.append('{').append(mark);
            appendEnding(ending);
            out.append("}\n");
            return;
        }
    }
    appendEnding(ending);
    out.append('\n');
}

void RtfWriter::appendEnding(Ending ending)
{
    switch (ending) {
    case Ending::Paragraph:
        out.append("\\par");
        break;
    case Ending::Section:
        out.append("\\sect");
        break;
    case Ending::Cell:
        out.append("\\cell");
        break;
    case Ending::NestedCell:
        out.append("\\nestcell");
        break;
    }
}

void RtfWriter::writeSection(const QTextBlock& block, int depth)
{
    const QTextFormat& format = formats[block.blockFormatIndex()];
    if (!format.hasProperty(kept::SectionProperty)) {
        if (depth > 0 || pendingSection.isEmpty())
            return;
    }
    QByteArray section = keptPiece(format.property(kept::SectionProperty).toByteArray(),
                                   WriteReport::Place::Section, block.position());
    if (depth > 0) {
        // No section starts inside a table: it starts after it.
        if (!section.isEmpty())
            pendingSection = std::move(section);
        return;
    }
    if (!pendingSection.isEmpty()) {
        if (!firstBlock)
            out.append("\\sect\n");
        out.append(pendingSection).append('\n');
        pendingSection.clear();
        if (section.isEmpty())
            return;
    }
    if (section.isEmpty())
        return;
    // The paragraph before ended with \sect unless a table or another section stood there.
    if (!firstBlock && !out.endsWith("\\sect\n") && !out.endsWith("\\sect}\n"))
        out.append("\\sect\n");
    out.append(section).append('\n');
}

void RtfWriter::writeMarker(const QTextFragment& fragment, const Run& r)
{
    const QTextCharFormat format = fragment.charFormat();
    const QByteArray piece = format.property(kept::MarkerRtfProperty).toByteArray();
    const int kind = format.intProperty(kept::MarkerKindProperty);
    // Equal markers side by side are one fragment: each character is one part.
    for (int i = 0; i < fragment.length(); ++i) {
        const int position = fragment.position() + i;
        if (!piece.isEmpty()) {
            // In the run's format, which a note's or comment's mark shows in: in a group around
            // a piece that is a group, but not around a bare \chftn, as a group that opens with
            // it is read as the mark itself; \plain then gives back the defaults outside runs.
            const QByteArray kept = keptPiece(piece, WriteReport::Place::Marker, position, kind);
            if (kept.isEmpty() || r.controls == plainControls)
                out.append(kept);
            else if (kept.startsWith('{'))
                out.append('{').append(r.controls).append(kept).append('}');
            else
                out.append(r.controls).append(kept).append("\\plain ");
            continue;
        }
        const QString hidden = format.stringProperty(kept::MarkerTextProperty);
        if (kind == int(kept::MarkerKind::Hidden) && !hidden.isEmpty()) {
            out.append('{').append(r.controls).append("\\v ");
            appendEscaped(out, hidden, unicodeOnly);
            out.append('}');
        } else if (kind != int(kept::MarkerKind::Hidden)) {
            outcome.lost.push_back({WriteReport::Place::Marker, kind, position});
        }
    }
}

void RtfWriter::openField(const Run& r, const QTextCharFormat& format)
{
    out.append("{\\field");
    out.append(keptPiece(format.property(kept::FieldRtfProperty).toByteArray(),
                         WriteReport::Place::Field, 0));
    out.append("{\\*\\fldinst ");
    // The instruction as read is text inside its own group: only its groups need be sound.
    const keptrtf::Checked read =
        keptrtf::check(format.property(kept::FieldInstructionRtfProperty).toByteArray());
    if (read.repaired)
        ++outcome.repaired;
    if (!read.rtf.isEmpty())
        out.append(read.rtf);
    else
        appendEscaped(out, r.field, unicodeOnly);
    out.append("}{\\fldrslt ");
    fieldOpen = true;
    openFieldId = r.fieldId;
    openFieldInstruction = r.field;
}

void RtfWriter::closeField()
{
    if (!fieldOpen)
        return;
    out.append("}}");
    fieldOpen = false;
    openFieldId = 0;
    openFieldInstruction.clear();
}

bool RtfWriter::continuesField(const QTextBlock& block) const
{
    // A field's result may hold paragraphs, but never reaches into or out of a table or frame.
    const QTextBlock next = block.next();
    if (!next.isValid() || next.begin().atEnd())
        return false;
    const QTextCharFormat format = next.begin().fragment().charFormat();
    if (format.intProperty(kept::FieldIdProperty) != openFieldId ||
        format.stringProperty(kept::FieldInstructionProperty) != openFieldInstruction)
        return false;
    return QTextCursor(block).currentFrame() == QTextCursor(next).currentFrame();
}

void RtfWriter::writeListMarker(const QTextBlock& block, QTextList* list)
{
    const QTextListFormat format = list->format();
    appendControl(out, "\\ls", listIndex(list));
    appendControl(out, "\\ilvl", qBound(0, format.indent() - 1, 8));
    out.append("{\\listtext");
    appendControl(out, "\\f", fontIndex(defaultFamily));
    appendControl(out, "\\fs", defaultHalfPoints);
    out.append(' ');
    if (isBullet(format.style()))
        out.append(bulletOf(format.style()));
    else
        appendEscaped(out, list->itemText(block), unicodeOnly);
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
    // A backslash is doubled in a field's quoted text (a path to a file keeps its own).
    target.replace(u'"', QLatin1String("%22")).replace(u'\\', QLatin1String("\\\\"));
    out.append('"');
    appendEscaped(out, target, unicodeOnly);
    out.append("\"}}{\\fldrslt");
}

void RtfWriter::writeImage(const QTextImageFormat& format)
{
    const Picture* pic = picture(format.name());
    if (!pic)
        return;
    const qreal width = format.width() > 0 ? format.width() : pic->width;
    const qreal height = format.height() > 0 ? format.height() : pic->height;
    out.append("{\\pict").append(pic->blip);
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
    const QVariant original =
        resources.resource(kept::pictureDataResource, kept::pictureDataName(name));
    QImage image;
    QByteArray bytes; // written as they are: a PNG, or a JPEG as the file had it
    const auto take = [&](const QVariant& data) {
        if (data.typeId() != QMetaType::QByteArray)
            return;
        const QByteArray b = data.toByteArray();
        if (b.startsWith("\x89PNG\r\n\x1a\n") || b.startsWith("\xff\xd8\xff")) {
            bytes = b;
            pic.blip = b.startsWith("\xff") ? "\\jpegblip" : "\\pngblip";
        }
    };
    if (resource.typeId() == QMetaType::QByteArray)
        image.loadFromData(resource.toByteArray());
    else
        image = qvariant_cast<QImage>(resource);
    if (!image.isNull()) {
        take(resource);
        take(original);
        if (bytes.isEmpty()) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        pic.hex = toHexLines(bytes);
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
    r.marker = format.objectType() == kept::markerObjectType;
    if (format.isAnchor())
        r.href = format.anchorHref();
    r.field = format.stringProperty(kept::FieldInstructionProperty);
    r.fieldId = format.intProperty(kept::FieldIdProperty);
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
    r.controls.append(keptPiece(format.property(kept::CharacterRtfProperty).toByteArray(),
                                WriteReport::Place::Run, 0));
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
    // Before the paragraph's own controls, so that these win over the style it may name; the
    // style's character properties are no run's (each run says all of its own).
    const QByteArray keptControls =
        keptPiece(format.property(kept::ParagraphRtfProperty).toByteArray(),
                  WriteReport::Place::Paragraph, 0);
    if (!keptControls.isEmpty())
        c.append(keptControls).append("\\plain");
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

int RtfWriter::defaultFontIndex()
{
    // Every run of ours names its font; only kept parts rely on \deff (through \plain), and
    // they were written against the document's own, even one that names no font of its table.
    const QTextFrameFormat tables = resources.rootFrame()->frameFormat();
    if (tables.hasProperty(kept::DefaultFontProperty))
        return tables.intProperty(kept::DefaultFontProperty);
    return fontIndex(defaultFamily);
}

int RtfWriter::fontIndex(const QString& family)
{
    auto it = fontIndexes.constFind(family);
    if (it != fontIndexes.constEnd())
        return *it;
    const int number = nextFont++;
    fonts.push_back({number, family, {}});
    fontIndexes.insert(family, number);
    return number;
}

int RtfWriter::colourIndex(const QColor& colour)
{
    const QRgb rgb = colour.rgb() | 0xFF000000u;
    auto it = colourIndexes.constFind(rgb);
    if (it != colourIndexes.constEnd())
        return *it;
    QByteArray entry;
    appendControl(entry, "\\red", qRed(rgb));
    appendControl(entry, "\\green", qGreen(rgb));
    appendControl(entry, "\\blue", qBlue(rgb));
    const int index = int(colours.size());
    colours.push_back(std::move(entry));
    colourIndexes.insert(rgb, index);
    return index;
}

int RtfWriter::listIndex(QTextList* list)
{
    auto it = listIndexes.constFind(list);
    if (it != listIndexes.constEnd())
        return *it;
    // A list read from the document keeps its number, and with it its kept definition.
    const QVariant read = list->format().property(kept::ListOverrideProperty);
    int number = 0;
    if (read.isValid() && !keptOverrideTable.isEmpty()) {
        number = read.toInt();
    } else {
        lists.append(list);
        number = listNumberBase + int(lists.size());
    }
    listIndexes.insert(list, number);
    return number;
}

} // namespace rtf
