#pragma once

#include "rtf/KeptParts.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <optional>
#include <vector>

namespace rtftest {

// The document's text as the corpus writes it: one \n between paragraphs (table cells
// included, in reading order) and for each \line. The markers of kept parts are not text a
// reader sees: they are left out.
inline QString plainText(const QTextDocument& doc)
{
    QString out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b != doc.begin())
            out += u'\n';
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().objectType() != rtf::kept::markerObjectType)
                out += it.fragment().text();
        }
    }
    out.replace(QChar::LineSeparator, u'\n');
    return out;
}

// The character format of every character of the first occurrence of text, or nothing when
// the text is absent or its characters differ in the property tested.
template <typename Get>
std::optional<decltype(std::declval<Get>()(QTextCharFormat()))>
formatOf(const QTextDocument& doc, const QString& text, Get get)
{
    const QTextCursor found = doc.find(text);
    if (found.isNull())
        return std::nullopt;
    std::optional<decltype(get(QTextCharFormat()))> value;
    for (int pos = found.selectionStart(); pos < found.selectionEnd(); ++pos) {
        QTextCursor c(const_cast<QTextDocument*>(&doc));
        c.setPosition(pos + 1);
        const auto v = get(c.charFormat());
        if (value && *value != v)
            return std::nullopt;
        value = v;
    }
    return value;
}

// The formats of the document's markers of kept parts, in document order; of one kind only
// when a kind is given.
inline std::vector<QTextCharFormat>
markersOf(const QTextDocument& doc, std::optional<rtf::kept::MarkerKind> kind = std::nullopt)
{
    std::vector<QTextCharFormat> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.objectType() == rtf::kept::markerObjectType &&
                (!kind || f.intProperty(rtf::kept::MarkerKindProperty) == int(*kind)))
                out.push_back(f);
        }
    }
    return out;
}

inline bool isBold(const QTextCharFormat& f)
{
    return f.fontWeight() == QFont::Bold;
}

inline std::optional<Qt::Alignment> alignmentOf(const QTextDocument& doc, const QString& text)
{
    const QTextCursor found = doc.find(text);
    if (found.isNull())
        return std::nullopt;
    return found.block().blockFormat().alignment() & Qt::AlignHorizontal_Mask;
}

} // namespace rtftest
