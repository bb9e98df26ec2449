#include "Fields.h"

#include "PageFormat.h"

#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <optional>
#include <vector>

namespace pages {
namespace {

// Words of an instruction; a quoted string is one word.
QStringList instructionWords(const QString& instruction)
{
    QStringList words;
    QString word;
    bool quoted = false;
    bool inWord = false;
    for (const QChar c : instruction) {
        if (c == u'"') {
            // A quote opens a word of its own even right after a switch (\@"dd/MM/yyyy").
            if (!quoted && inWord) {
                words << word;
                word.clear();
            }
            quoted = !quoted;
            inWord = true;
            continue;
        }
        if (c.isSpace() && !quoted) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
            continue;
        }
        word += c;
        inWord = true;
    }
    if (inWord)
        words << word;
    return words;
}

QString switchValue(const QStringList& words, QStringView name)
{
    for (qsizetype i = 1; i + 1 < words.size(); ++i) {
        if (words[i] == name)
            return words[i + 1];
    }
    return {};
}

// A Word date picture as a QDateTime format; nullopt when it uses codes Qt cannot show.
std::optional<QString> qtDatePicture(const QString& picture)
{
    QString out;
    for (qsizetype i = 0; i < picture.size();) {
        const QChar c = picture[i];
        if (c == u'\'') {
            const qsizetype end = picture.indexOf(u'\'', i + 1);
            if (end < 0)
                return std::nullopt;
            out += picture.mid(i, end - i + 1);
            i = end + 1;
            continue;
        }
        if (picture.mid(i, 5).compare(u"AM/PM", Qt::CaseInsensitive) == 0) {
            out += picture[i].isUpper() ? u"AP" : u"ap";
            i += 5;
            continue;
        }
        qsizetype run = 1;
        while (i + run < picture.size() && picture[i + run] == c)
            ++run;
        const QString letters(run, c);
        if (c == u'd' || c == u'D') {
            if (run > 4)
                return std::nullopt;
            out += QString(run, u'd');
        } else if (c == u'M') {
            if (run > 4)
                return std::nullopt;
            out += letters;
        } else if (c == u'y' || c == u'Y') {
            out += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        } else if (c == u'h' || c == u'H' || c == u'm' || c == u's' || c == u'S') {
            if (run > 2)
                return std::nullopt;
            out += c == u'S' ? QString(run, u's') : letters;
        } else if (c.isLetter()) {
            return std::nullopt;
        } else {
            out += letters;
        }
        i += run;
    }
    return out;
}

rtf::NumberFormat pageFormatSwitch(const QStringList& words, rtf::NumberFormat fallback)
{
    const QString format = switchValue(words, u"\\*");
    if (format == u"roman")
        return rtf::NumberFormat::LowerRoman;
    if (format == u"ROMAN" || format == u"Roman")
        return rtf::NumberFormat::UpperRoman;
    if (format == u"alphabetic")
        return rtf::NumberFormat::LowerLetter;
    if (format == u"ALPHABETIC" || format == u"Alphabetic")
        return rtf::NumberFormat::UpperLetter;
    if (format.compare(u"Arabic", Qt::CaseInsensitive) == 0)
        return rtf::NumberFormat::Decimal;
    return fallback;
}

struct FieldRun
{
    int start = 0;
    int end = 0;
    QString instruction;
    QTextCharFormat format;
};

// The shown results of the document's fields: runs of text of one instruction.
std::vector<FieldRun> fieldRuns(const QTextDocument& doc, const FieldLookup& lookup)
{
    std::vector<FieldRun> runs;
    if (!lookup)
        return runs;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QString instruction = lookup(format);
            if (instruction.isEmpty())
                continue;
            const int start = fragment.position();
            if (!runs.empty() && runs.back().end == start &&
                runs.back().instruction == instruction) {
                runs.back().end = start + fragment.length();
                continue;
            }
            runs.push_back({start, start + fragment.length(), instruction, format});
        }
    }
    return runs;
}

} // namespace

FieldKind fieldKind(const QString& instruction)
{
    const QStringList words = instructionWords(instruction);
    if (words.isEmpty())
        return FieldKind::Other;
    const QString name = words[0].toUpper();
    if (name == u"PAGE" || name == u"NUMPAGES" || name == u"SECTIONPAGES")
        return FieldKind::Page;
    if (name == u"DATE" || name == u"TIME")
        return FieldKind::Date;
    return FieldKind::Other;
}

QString fieldResult(const QString& instruction, const QString& stored, const FieldValues& values)
{
    const QStringList words = instructionWords(instruction);
    if (words.isEmpty())
        return stored;
    const QString name = words[0].toUpper();
    if (name == u"PAGE")
        return formatNumber(values.page, pageFormatSwitch(words, values.pageFormat));
    if (name == u"NUMPAGES")
        return formatNumber(values.pages, pageFormatSwitch(words, rtf::NumberFormat::Decimal));
    if (name == u"SECTIONPAGES") {
        return formatNumber(values.sectionPages,
                            pageFormatSwitch(words, rtf::NumberFormat::Decimal));
    }
    if (name == u"DATE" || name == u"TIME") {
        const QDateTime now = values.now.isValid() ? values.now : QDateTime::currentDateTime();
        const QString picture = switchValue(words, u"\\@");
        if (picture.isEmpty()) {
            return name == u"DATE" ? QLocale().toString(now.date(), QLocale::ShortFormat)
                                   : QLocale().toString(now.time(), QLocale::ShortFormat);
        }
        const std::optional<QString> format = qtDatePicture(picture);
        return format ? QLocale().toString(now, *format) : stored;
    }
    return stored;
}

int fillFields(QTextDocument& doc, const FieldLookup& lookup, FieldKind kind,
               const FieldValues& values)
{
    return fillFields(doc, lookup, kind, [&values](int) { return values; });
}

int fillFields(QTextDocument& doc, const FieldLookup& lookup, FieldKind kind,
               const std::function<FieldValues(int position)>& valuesAt)
{
    const std::vector<FieldRun> runs = fieldRuns(doc, lookup);
    int filled = 0;
    // From the end, so that earlier positions stay valid.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        if (fieldKind(it->instruction) != kind)
            continue;
        QTextCursor cursor(&doc);
        cursor.setPosition(it->start);
        cursor.setPosition(it->end, QTextCursor::KeepAnchor);
        const QString result =
            fieldResult(it->instruction, cursor.selectedText(), valuesAt(it->start));
        if (result == cursor.selectedText())
            continue;
        cursor.insertText(result, it->format);
        ++filled;
    }
    return filled;
}

bool hasFields(const QTextDocument& doc, const FieldLookup& lookup, FieldKind kind)
{
    for (const FieldRun& run : fieldRuns(doc, lookup)) {
        if (fieldKind(run.instruction) == kind)
            return true;
    }
    return false;
}

} // namespace pages
