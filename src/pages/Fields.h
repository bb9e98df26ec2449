#pragma once

#include "rtf/DocumentSetup.h"

#include <QDateTime>
#include <QString>

#include <functional>

class QTextCharFormat;
class QTextDocument;

// Fields that printing computes: the page number, the number of pages, of the section's pages,
// and the date and time of printing. Every other field shows the result the document stores.
namespace pages {

// The instruction of the field whose result holds text of this format; empty outside fields.
using FieldLookup = std::function<QString(const QTextCharFormat&)>;

struct FieldValues
{
    int page = 1;
    int pages = 1;
    int sectionPages = 1;
    rtf::NumberFormat pageFormat = rtf::NumberFormat::Decimal;
    QDateTime now;
};

enum class FieldKind { Other, Page, Date };

FieldKind fieldKind(const QString& instruction);

// What the field shows when printed; `stored` when printing does not compute it or cannot
// honour its picture (a date picture with codes Qt has no equivalent for).
QString fieldResult(const QString& instruction, const QString& stored, const FieldValues& values);

// Replaces the shown text of every field of that kind in the document by its printed result,
// keeping the text's format. Returns how many fields now show another text.
int fillFields(QTextDocument& doc, const FieldLookup& lookup, FieldKind kind,
               const FieldValues& values);

// The same with values that depend on where the field stands (the page that shows it).
int fillFields(QTextDocument& doc, const FieldLookup& lookup, FieldKind kind,
               const std::function<FieldValues(int position)>& valuesAt);

// True when the document holds a field of that kind.
bool hasFields(const QTextDocument& doc, const FieldLookup& lookup, FieldKind kind);

} // namespace pages
