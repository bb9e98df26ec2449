#pragma once

// Everything a QTextDocument holds that RTF can carry, as comparable lines: each block's text
// with every property of its block format and of each fragment's char format (the kept parts
// of rtf/KeptParts.h among them), every frame's and table's format, and the root frame's.
// Used by the round-trip test and the round-trip fuzz target, so it needs no QtTest.
#include "rtf/KeptParts.h"
#include "rtf/KeptRtf.h"

#include <QBrush>
#include <QDataStream>
#include <QHash>
#include <QImage>
#include <QPen>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextOption>
#include <QTextTable>

namespace rtftest {

inline QString dumpValue(const QVariant& v)
{
    if (v.userType() == qMetaTypeId<QTextOption::Tab>()) {
        const auto tab = v.value<QTextOption::Tab>();
        return QStringLiteral("tab(%1 %2 %3)")
            .arg(tab.position)
            .arg(int(tab.type))
            .arg(tab.delimiter.unicode());
    }
    switch (v.userType()) {
    case QMetaType::QVariantList: {
        QStringList items;
        for (const QVariant& item : v.toList())
            items << dumpValue(item);
        return u'[' + items.join(QLatin1String(", ")) + u']';
    }
    case QMetaType::QStringList:
        return u'[' + v.toStringList().join(QLatin1String(", ")) + u']';
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray());
    case QMetaType::QBrush: {
        const QBrush b = v.value<QBrush>();
        return QStringLiteral("brush(%1 %2)")
            .arg(int(b.style()))
            .arg(b.color().name(QColor::HexArgb));
    }
    case QMetaType::QPen: {
        const QPen p = v.value<QPen>();
        return QStringLiteral("pen(%1 %2 %3)")
            .arg(int(p.style()))
            .arg(p.widthF())
            .arg(p.color().name(QColor::HexArgb));
    }
    case QMetaType::QColor:
        return v.value<QColor>().name(QColor::HexArgb);
    default:
        break;
    }
    if (v.canConvert<QString>())
        return v.toString();
    if (v.userType() == qMetaTypeId<QList<QTextLength>>()) {
        QStringList items;
        for (const QTextLength& l : v.value<QList<QTextLength>>())
            items << QStringLiteral("%1:%2").arg(int(l.type())).arg(l.rawValue());
        return u'[' + items.join(QLatin1String(", ")) + u']';
    }
    // Anything else by its streamed form.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << v;
    return QLatin1String(v.typeName()) + u' ' + QString::fromLatin1(bytes.toHex());
}

// The kept list and override tables, one line per entry, and what stands around the entries
// without its line breaks (which RTF ignores).
inline void dumpListTable(const QByteArray& table, const char* name, QStringList& out)
{
    if (table.isEmpty())
        return;
    QByteArray rest = table;
    const QByteArrayView content = rtf::keptrtf::firstGroupContent(table);
    const qsizetype at = content.data() - table.constData();
    for (const auto& entry : rtf::keptrtf::topGroups(content)) {
        const QByteArrayView rtf = content.sliced(entry.begin, entry.end - entry.begin);
        out << QStringLiteral("table %1 %2").arg(QLatin1String(name), QString::fromLatin1(rtf));
    }
    const auto entries = rtf::keptrtf::topGroups(content);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        rest.remove(at + it->begin, it->end - it->begin);
    rest.replace('\n', QByteArray()).replace('\r', QByteArray());
    out << QStringLiteral("table %1s %2").arg(QLatin1String(name), QString::fromLatin1(rest));
}

// The override entry that names the list number, or the bare number when none does.
inline QString overrideEntry(const QTextDocument& doc, int number)
{
    const QByteArray table =
        doc.rootFrame()->frameFormat().property(rtf::kept::ListOverrideTableProperty).toByteArray();
    const QByteArrayView content = rtf::keptrtf::firstGroupContent(table);
    for (const auto& entry : rtf::keptrtf::topGroups(content)) {
        const QByteArrayView rtf = content.sliced(entry.begin, entry.end - entry.begin);
        bool names = false;
        rtf::keptrtf::forEachTopWord(rtf::keptrtf::groupContent(content, entry),
                                     [&](QByteArrayView word, bool, int param) {
                                         if (word == "ls" && param == number)
                                             names = true;
                                     });
        if (names)
            return QStringLiteral("override(%1)").arg(QString::fromLatin1(rtf));
    }
    return QString::number(number);
}

// A field's id only tells its runs from those of the fields beside it: ids are numbered in the
// order the fields first appear, as a reader that counts other fields too (hyperlinks) may give
// the same fields other numbers.
using FieldIds = QHash<int, int>;

inline QString dumpFormat(const QTextFormat& f, const QTextDocument& doc, int depth = 0,
                          FieldIds* fieldIds = nullptr)
{
    QStringList out;
    QMap<int, QVariant> properties = f.properties();
    if (f.isCharFormat() && !properties.contains(QTextFormat::FontFamilies)) {
        // No family is the document's default font, which the writer must name.
        const QString family = doc.defaultFont().family();
        properties.insert(QTextFormat::FontFamilies, QStringList{family});
        properties.insert(QTextFormat::OldFontFamily, family);
    }
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        // A picture is its pixels: its name comes from the data, which the writer may encode
        // anew (a JPEG is written as PNG).
        if (it.key() == QTextFormat::ImageName) {
            const QImage picture =
                qvariant_cast<QImage>(doc.resource(QTextDocument::ImageResource, it->toString()))
                    .convertToFormat(QImage::Format_ARGB32);
            out << QStringLiteral("picture %1x%2 %3")
                       .arg(picture.width())
                       .arg(picture.height())
                       .arg(qHash(QByteArrayView(picture.constBits(), picture.sizeInBytes())));
            continue;
        }
        // An object's index is the document's own numbering: the object's format stands for it.
        if (it.key() == QTextFormat::ObjectIndex && depth == 0) {
            if (const QTextObject* object = doc.object(it.value().toInt()))
                out << QStringLiteral("object{%1}").arg(dumpFormat(object->format(), doc, 1));
            continue;
        }
        // A list's number stands for its entry of the override table, which the writer may
        // have added (see withoutAddedTableEntries).
        if (it.key() == rtf::kept::ListOverrideProperty) {
            out << QStringLiteral("%1=%2")
                       .arg(it.key(), 0, 16)
                       .arg(overrideEntry(doc, it.value().toInt()));
            continue;
        }
        if (it.key() == rtf::kept::FieldIdProperty && fieldIds) {
            auto found = fieldIds->constFind(it.value().toInt());
            if (found == fieldIds->constEnd())
                found = fieldIds->insert(it.value().toInt(), int(fieldIds->size()) + 1);
            out << QStringLiteral("%1=%2").arg(it.key(), 0, 16).arg(*found);
            continue;
        }
        out << QStringLiteral("%1=%2").arg(it.key(), 0, 16).arg(dumpValue(it.value()));
    }
    return out.join(u' ');
}

// The font and colour tables kept from the file, one line per entry: the writer starts from
// them and appends what its own text needs, so a second read may hold more of these lines.
inline void dumpTables(QTextFrameFormat& root, QStringList& out)
{
    using namespace rtf::kept;
    const int codePage =
        root.hasProperty(CodePageProperty) ? root.intProperty(CodePageProperty) : 1252;
    for (const auto& font :
         rtf::keptrtf::fontEntries(root.property(FontTableProperty).toByteArray(), codePage))
        out << QStringLiteral("table font %1 %2 %3")
                   .arg(font.number)
                   .arg(font.name, QString::fromLatin1(font.rtf));
    int index = 0;
    for (const auto& colour :
         rtf::keptrtf::colourEntries(root.property(ColorTableProperty).toByteArray()))
        out << QStringLiteral("table colour %1 %2")
                   .arg(index++)
                   .arg(QString::fromLatin1(colour.rtf));
    dumpListTable(root.property(ListTableProperty).toByteArray(), "list", out);
    dumpListTable(root.property(ListOverrideTableProperty).toByteArray(), "override", out);
    if (root.hasProperty(DefaultFontProperty))
        out << QStringLiteral("table default font %1").arg(root.intProperty(DefaultFontProperty));
    // Kept or not, 1252 is what a reader assumes.
    out << QStringLiteral("code page %1").arg(codePage);
    for (const int p : {FontTableProperty, ColorTableProperty, DefaultFontProperty,
                        CodePageProperty, ListTableProperty, ListOverrideTableProperty})
        root.clearProperty(p);
}

// What a second read holds beyond the first that is only the writer's additions to the tables:
// entries of the font, colour and list tables, and the numbers of the lists it gave entries to
// (a list read with no entry of its own, from \pn or a number the table lacks).
inline QStringList withoutAddedTableEntries(const QStringList& first, QStringList second)
{
    const QLatin1String overrideLine("table override ");
    QStringList addedNumbers;
    for (const QString& line : std::as_const(second)) {
        if (line.startsWith(overrideLine) && !first.contains(line))
            addedNumbers << QStringLiteral(" %1=override(%2)")
                                .arg(rtf::kept::ListOverrideProperty, 0, 16)
                                .arg(line.mid(overrideLine.size()));
    }
    second.removeIf([&](const QString& line) {
        return line.startsWith(QLatin1String("table ")) && !first.contains(line);
    });
    for (QString& line : second) {
        for (const QString& number : std::as_const(addedNumbers))
            line.remove(number);
    }
    return second;
}

inline void dumpFrame(const QTextFrame* frame, const QTextDocument& doc, QStringList& out)
{
    QTextFrameFormat format = frame->frameFormat();
    QStringList tables;
    if (frame == doc.rootFrame())
        dumpTables(format, tables);
    QString line = QStringLiteral("frame %1").arg(dumpFormat(format, doc, 1));
    if (auto* table = qobject_cast<const QTextTable*>(frame)) {
        line += QStringLiteral(" table %1x%2").arg(table->rows()).arg(table->columns());
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() == r && cell.column() == c)
                    line += QStringLiteral("\n  cell %1,%2 span %3x%4 %5")
                                .arg(r)
                                .arg(c)
                                .arg(cell.rowSpan())
                                .arg(cell.columnSpan())
                                .arg(dumpFormat(cell.format(), doc, 1));
            }
        }
    }
    out << line << tables;
    for (const QTextFrame* child : frame->childFrames())
        dumpFrame(child, doc, out);
}

inline QStringList dumpDocument(const QTextDocument& doc)
{
    QStringList out;
    FieldIds fieldIds;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // The paragraph mark's own format shows only in an empty paragraph's height and in a
        // list item's number.
        const bool markShows = b.length() <= 1 || b.textList();
        out << QStringLiteral("block '%1' %2 mark %3")
                   .arg(b.text(), dumpFormat(b.blockFormat(), doc),
                        markShows ? dumpFormat(b.charFormat(), doc, 0, &fieldIds)
                                  : QStringLiteral("-"));
        // Adjacent fragments of one format are one run, however the document split them.
        QString text;
        QString format;
        auto flush = [&] {
            if (!text.isEmpty())
                out << QStringLiteral("  '%1' %2").arg(text, format);
            text.clear();
        };
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString f = dumpFormat(fragment.charFormat(), doc, 0, &fieldIds);
            if (f != format)
                flush();
            format = f;
            text += fragment.text();
        }
        flush();
    }
    dumpFrame(doc.rootFrame(), doc, out);
    return out;
}

} // namespace rtftest
