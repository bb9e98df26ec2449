/*
 * Checks the building blocks behind page fields without laying out a page: turning a field
 * instruction into text, writing a number in a given format, replacing field text inside a
 * document, and repairing impossible page measures. Most cases are data rows, and the values a
 * field can show are fixed in the test so that results do not depend on the clock.
 */
#include "pages/Fields.h"
#include "pages/PageFormat.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using rtf::NumberFormat;

class FieldsTest : public QObject
{
    Q_OBJECT

private slots:
    void results_data();
    void results();
    void numbers_data();
    void numbers();
    void fillKeepsOtherText();
    void geometryFallsBack_data();
    void geometryFallsBack();
};

void FieldsTest::results_data()
{
    QTest::addColumn<QString>("instruction");
    QTest::addColumn<QString>("expected");
    // The spaces around the name are part of the case: an instruction has to be recognised with or
    // without them.
    QTest::newRow("page") << " PAGE "
                          << "7";
    // The format switch in the instruction decides the look of the number, so page 7 comes out as
    // VII.
    QTest::newRow("page in roman by its switch") << "PAGE \\* ROMAN"
                                                 << "VII";
    // MERGEFORMAT names no number format, so the value stays in decimal.
    QTest::newRow("number of pages") << " NUMPAGES \\* MERGEFORMAT "
                                     << "12";
    QTest::newRow("section pages") << "SECTIONPAGES"
                                   << "3";
    QTest::newRow("date in its picture") << "DATE \\@ \"dd/MM/yyyy\""
                                         << "05/03/2024";
    QTest::newRow("date picture right after its switch") << "DATE \\@\"dd/MM/yyyy\""
                                                         << "05/03/2024";
    // The month name depends on the locale, so the expected text is built with QLocale instead of
    // being written out; the quoted word must pass through unchanged.
    QTest::newRow("date and time with quoted text")
        << "DATE \\@ \"d MMMM yyyy 'ore' HH:mm\""
        << QLocale().toString(QDate(2024, 3, 5), "d MMMM yyyy") + " ore 14:07";
    QTest::newRow("time in 12 hours") << "TIME \\@ \"h:mm AM/PM\""
                                      << "2:07 PM";
    // One unsupported part, here "ww", makes the whole picture give way to the stored text, so no
    // half-formatted date appears.
    QTest::newRow("picture Qt cannot honour keeps the stored result")
        << "DATE \\@ \"dd/MM/yyyy ww\""
        << "stored";
    QTest::newRow("other fields keep their result") << "AUTHOR"
                                                    << "stored";
    QTest::newRow("empty instruction") << ""
                                       << "stored";
}

void FieldsTest::results()
{
    QFETCH(QString, instruction);
    QFETCH(QString, expected);
    // Page, page count and section count all differ, so a field that took the wrong one would show
    // it.
    pages::FieldValues values;
    values.page = 7;
    values.pages = 12;
    values.sectionPages = 3;
    values.now = QDateTime(QDate(2024, 3, 5), QTime(14, 7));
    QCOMPARE(pages::fieldResult(instruction, QStringLiteral("stored"), values), expected);
}

void FieldsTest::numbers_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<NumberFormat>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("decimal") << 42 << NumberFormat::Decimal << "42";
    // 1994 is M, CM, XC and IV, which covers the subtractive pairs.
    QTest::newRow("upper roman") << 1994 << NumberFormat::UpperRoman << "MCMXCIV";
    QTest::newRow("lower roman") << 4 << NumberFormat::LowerRoman << "iv";
    // After z the letters repeat: 28 is 26 + 2, so the second letter is written twice.
    QTest::newRow("letters after z double") << 28 << NumberFormat::LowerLetter << "bb";
    QTest::newRow("upper letter") << 3 << NumberFormat::UpperLetter << "C";
    // There are four marks in the cycle, so 6 is 4 + 2 and gives the second mark twice.
    QTest::newRow("chicago marks") << 6 << NumberFormat::Chicago << QString::fromUtf8("††");
    // Repeating letters for this number would need more than 38 million of them, hence the decimal
    // fallback.
    QTest::newRow("absurd number in letters falls back to decimal")
        << 999999999 << NumberFormat::LowerLetter << "999999999";
    // Roman numerals have no zero, so the decimal digit is kept.
    QTest::newRow("zero in roman") << 0 << NumberFormat::UpperRoman << "0";
}

void FieldsTest::numbers()
{
    QFETCH(int, n);
    QFETCH(NumberFormat, format);
    QFETCH(QString, expected);
    QCOMPARE(pages::formatNumber(n, format), expected);
}

void FieldsTest::fillKeepsOtherText()
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("Pagina "));
    QTextCharFormat field;
    field.setProperty(QTextFormat::UserProperty, QStringLiteral("PAGE"));
    field.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("1"), field);
    // The explicit plain format ends the field; otherwise the text would carry on with the field's
    // property and be taken for part of it.
    cursor.insertText(QStringLiteral(" di "), QTextCharFormat());
    field.setProperty(QTextFormat::UserProperty, QStringLiteral("NUMPAGES"));
    cursor.insertText(QStringLiteral("1"), field);
    const pages::FieldLookup lookup = [](const QTextCharFormat& f) {
        return f.property(QTextFormat::UserProperty).toString();
    };
    QVERIFY(pages::hasFields(doc, lookup, pages::FieldKind::Page));
    QVERIFY(!pages::hasFields(doc, lookup, pages::FieldKind::Date));
    pages::FieldValues values;
    values.page = 12;
    values.pages = 140;
    // The Page kind covers both PAGE and NUMPAGES, and the return value counts the fields whose
    // text changed, so a second pass over the same values gives 0.
    QCOMPARE(pages::fillFields(doc, lookup, pages::FieldKind::Page, values), 2);
    QCOMPARE(doc.toPlainText(), QStringLiteral("Pagina 12 di 140"));
    QCOMPARE(pages::fillFields(doc, lookup, pages::FieldKind::Page, values), 0); // as they show
    QTextCursor at(&doc);
    // "Pagina " takes 7 characters and "12" the next two. A cursor at 9 reports the format of the
    // character before it, the new "2", which must still be bold.
    at.setPosition(9);
    QCOMPARE(at.charFormat().fontWeight(), int(QFont::Bold));
}

void FieldsTest::geometryFallsBack_data()
{
    QTest::addColumn<rtf::PageGeometry>("page");
    QTest::addColumn<bool>("warned");
    rtf::PageGeometry g;
    QTest::newRow("defaults are sound") << g << false;
    g.paperWidth = 0;
    QTest::newRow("zero paper width") << g << true;
    // Resetting to the defaults before each change keeps a row to the one fault it is named after.
    g = {};
    g.paperHeight = 999999999;
    QTest::newRow("absurd paper height") << g << true;
    g = {};
    g.marginLeft = -300;
    QTest::newRow("negative margin") << g << true;
    g = {};
    // Together 14000 twips, more than the 12240 of the default paper width.
    g.marginLeft = g.marginRight = 7000;
    QTest::newRow("margins wider than the paper") << g << true;
    g = {};
    g.marginTop = 999999999;
    QTest::newRow("absurd top margin") << g << true;
    g = {};
    g.headerDistance = -5;
    QTest::newRow("negative header distance") << g << true;
}

void FieldsTest::geometryFallsBack()
{
    QFETCH(rtf::PageGeometry, page);
    QFETCH(bool, warned);
    QStringList warnings;
    const rtf::PageGeometry g = pages::checkedGeometry(page, &warnings);
    // A warning must appear exactly when something had to be repaired, so sound input stays
    // silent.
    QCOMPARE(!warnings.isEmpty(), warned);
    // Measures are in twips, 1440 to the inch: whatever came in, the paper is at least an inch
    // each way and the text area at least half an inch.
    QVERIFY(g.paperWidth >= 1440 && g.paperHeight >= 1440);
    QVERIFY(g.paperWidth - g.marginLeft - g.marginRight - g.gutter >= 720);
    QVERIFY(g.paperHeight - g.marginTop - g.marginBottom >= 720);
    QVERIFY(g.marginLeft >= 0 && g.marginRight >= 0 && g.marginTop >= 0 && g.marginBottom >= 0);
    QVERIFY(g.headerDistance >= 0 && g.footerDistance >= 0);
}

QTEST_MAIN(FieldsTest)
#include "tst_fields.moc"
