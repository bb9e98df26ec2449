/*
 * Builds one row for each picture resource, with the square size expected of it, and then loads,
 * measures and paints it without opening a window. The toolbar rows come from the application's
 * own layout table, so a new tool is covered without a change here; the browser and window
 * pictures are listed by hand.
 */
#include "app/MainWindowLayout.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

// Every picture the windows ask for exists under the name they use, and draws something.
class tst_pictures : public QObject
{
    Q_OBJECT

private slots:
    void picturesDraw_data();
    void picturesDraw();
};

// Turns a picture key into a resource path in lower case with hyphens for spaces: "Open File"
// would give ":/icons/toolbar/open-file.svg".
static QString toolbarResource(const char* pictureKey)
{
    return QStringLiteral(":/icons/toolbar/%1.svg")
        .arg(QString::fromLatin1(pictureKey).toLower().replace(' ', '-'));
}

void tst_pictures::picturesDraw_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<int>("size");
    for (const layout::ToolItem& item : layout::toolbar()) {
        // Toolbar items may have no picture, and a null key must not reach the row name or the
        // path.
        if (item.picture)
            QTest::addRow("main toolbar %s", item.picture) << toolbarResource(item.picture) << 16;
    }
    for (const char* key : {"back", "forward", "stop", "refresh", "home", "search"})
        QTest::addRow("browser toolbar %s", key)
            << QStringLiteral(":/icons/browser/%1.svg").arg(QLatin1String(key)) << 24;
    QTest::newRow("application") << QStringLiteral(":/icons/vantorel.svg") << 32;
    QTest::newRow("document window") << QStringLiteral(":/icons/document.svg") << 16;
}

void tst_pictures::picturesDraw()
{
    QFETCH(QString, resource);
    QFETCH(int, size);
    QSvgRenderer renderer(resource);
    QVERIFY2(renderer.isValid(), qPrintable(resource));
    QCOMPARE(renderer.viewBox(), QRect(0, 0, size, size));

    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The painter has to end before the image's pixels are read.
        QPainter painter(&image);
        renderer.render(&painter);
    }
    // Counts pixels more than half opaque. At size 16 there are 256 pixels, so the count must lie
    // above 32 and below 256.
    int opaque = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            opaque += qAlpha(image.pixel(x, y)) > 128;
    }
    // A picture that fills almost nothing, or the whole square, has lost its drawing.
    QVERIFY2(opaque > size * size / 8, qPrintable(QString::number(opaque)));
    QVERIFY2(opaque < size * size, qPrintable(QString::number(opaque)));
}

VANTOREL_TEST_MAIN(tst_pictures)
#include "tst_pictures.moc"
