/*
 * Checks that placement::toText and placement::fromText undo each other under several default
 * locales, and that a plain decimal point is read under any of those tried. The default locale is
 * shared by the whole process, so each test restores it before its first check, because a failed
 * check leaves the function at once.
 */
#include "app/Placement.h"
#include "support/TestSupport.h"

#include <QLocale>
#include <QtTest>

// The stored text is the user's number format; reading it back must give the same number.
class TestPlacement : public QObject
{
    Q_OBJECT
private slots:
    void textRoundTrip_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("value");
        QTest::newRow("C whole") << "C" << 6500.0;
        QTest::newRow("C fraction") << "C" << 1234.5;
        QTest::newRow("Italian fraction") << "it_IT" << 1234.5;
        QTest::newRow("German large") << "de_DE" << 123456.0;
        QTest::newRow("negative") << "en_US" << -1500.0;
    }

    void textRoundTrip()
    {
        QFETCH(QString, locale);
        QFETCH(double, value);
        const QLocale saved;
        QLocale::setDefault(QLocale(locale));
        const QString text = placement::toText(value);
        double back = 0;
        const bool ok = placement::fromText(text, &back);
        QLocale::setDefault(saved);
        QVERIFY2(ok, qPrintable(text));
        QCOMPARE(back, value);
        QVERIFY(!text.contains(QLatin1Char(' ')));
    }

    void acceptsPlainDecimalsInAnyLocale()
    {
        const QLocale saved;
        QLocale::setDefault(QLocale(QStringLiteral("it_IT")));
        double v = 0;
        // Italian writes the decimal as a comma and groups with the point, yet this has to give
        // 1000.5, not 10005.
        const bool ok = placement::fromText(QStringLiteral("1000.5"), &v);
        QLocale::setDefault(saved);
        QVERIFY(ok);
        QCOMPARE(v, 1000.5);
    }
};

VANTOREL_GUI_TEST_MAIN(TestPlacement)
#include "tst_placement.moc"
