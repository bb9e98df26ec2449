/*
 * Checks that documents built from fixed seeds survive being written as RTF and read back.
 * Description turns a document into plain strings holding just the properties to be compared, and
 * compareDescriptions reports the first block where two of them part. One test writes a whole
 * document; the other writes a selection and takes as its expectation what Qt itself gives when
 * the same fragment is pasted into an empty document.
 */
#include "RandomDocument.h"

#include "rtf/Rtf.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextFrame>

namespace {

// Everything we write and read about a document, as comparable text: one entry per block (its
// text, paragraph properties and list) with one entry per character run, and one per table.
class Description
{
public:
    // Pictures are looked up in imageSource, which need not be the described document: selection()
    // describes a pasted fragment but takes its pictures from the original.
    Description(const QTextDocument& document, const QTextDocument& imageSource)
        : doc(document), resources(imageSource)
    {
        // This walk also enters table cells, so cell text lands in blocks and describeFrame() adds
        // just the shape of the tables.
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            describeBlock(b);
        describeFrame(doc.rootFrame());
    }

    QStringList blocks;
    QStringList tables;

private:
    // An unset colour and a brush without a style both count as "auto". The name has the form
    // #rrggbb, so transparency is not compared.
    static QString colour(const QTextCharFormat& f, QTextFormat::Property property)
    {
        const QBrush brush = f.brushProperty(property);
        return f.hasProperty(property) && brush.style() != Qt::NoBrush ? brush.color().name()
                                                                       : QStringLiteral("auto");
    }

    // A run that names no family is described with the document's default, so it equals a run that
    // names that same family outright.
    QString family(const QTextCharFormat& f) const
    {
        const QStringList families = f.fontFamilies().toStringList();
        return families.isEmpty() ? doc.defaultFont().family() : families.first();
    }

    QString image(const QTextImageFormat& f) const
    {
        // One pixel format for both sides makes equal pictures hash alike however they were
        // decoded. The resource name is left out of the text, so the two documents may name a
        // picture differently.
        const QImage picture =
            qvariant_cast<QImage>(resources.resource(QTextDocument::ImageResource, QUrl(f.name())))
                .convertToFormat(QImage::Format_ARGB32);
        // Without a set size the picture's own pixel size counts, so "unset" equals an explicit
        // size of the same value.
        const qreal w = f.width() > 0 ? f.width() : picture.width();
        const qreal h = f.height() > 0 ? f.height() : picture.height();
        const QByteArray pixels(reinterpret_cast<const char*>(picture.constBits()),
                                picture.sizeInBytes());
        return QStringLiteral("image %1x%2 shown %3x%4 pixels %5")
            .arg(picture.width())
            .arg(picture.height())
            .arg(qRound(w))
            .arg(qRound(h))
            .arg(qHash(pixels));
    }

    // Weight is reduced to bold or not, with DemiBold as the threshold, so Normal and Medium
    // compare equal.
    QString run(const QTextCharFormat& f) const
    {
        const qreal size =
            f.fontPointSize() > 0 ? f.fontPointSize() : doc.defaultFont().pointSizeF();
        return QStringLiteral("b%1 i%2 u%3 s%4 v%5 caps%6 '%7' %8pt fg %9 bg %10 link '%11'")
            .arg(f.fontWeight() >= QFont::DemiBold)
            .arg(f.fontItalic())
            .arg(f.fontUnderline())
            .arg(f.fontStrikeOut())
            .arg(int(f.verticalAlignment()))
            .arg(int(f.fontCapitalization()))
            .arg(family(f))
            .arg(size)
            .arg(colour(f, QTextFormat::ForegroundBrush), colour(f, QTextFormat::BackgroundBrush),
                 f.isAnchor() ? f.anchorHref() : QString());
    }

    QString list(const QTextBlock& block)
    {
        QTextList* l = block.textList();
        if (!l)
            return QStringLiteral("none");
        // Lists are numbered in the order their first block is met, since pointers can't be
        // compared across documents. Blocks in lists A, B, A get #0, #1, #0, which also shows
        // whether the third block rejoined the first list.
        if (!listNumbers.contains(l))
            listNumbers.insert(l, int(listNumbers.size()));
        QTextListFormat::Style style = l->format().style();
        if (style == QTextListFormat::ListCircle || style == QTextListFormat::ListSquare)
            style = QTextListFormat::ListDisc; // one bullet style in the list table
        return QStringLiteral("#%1 style %2 indent %3")
            .arg(listNumbers.value(l))
            .arg(int(style))
            .arg(l->format().indent());
    }

    void describeBlock(const QTextBlock& block)
    {
        // Lengths are rounded to whole pixels so that small conversion differences don't count.
        // The line height is replaced by 0 when its type is 0 (single height), where the value has
        // no effect.
        const QTextBlockFormat f = block.blockFormat();
        QString d = QStringLiteral("text '%1' %2 margins %3 %4 %5 %6 %7 line %8 %9 break %10 "
                                   "list %11")
                        .arg(block.text(), alignmentName(f.alignment()))
                        .arg(qRound(f.leftMargin()))
                        .arg(qRound(f.rightMargin()))
                        .arg(qRound(f.textIndent()))
                        .arg(qRound(f.topMargin()))
                        .arg(qRound(f.bottomMargin()))
                        .arg(f.lineHeightType())
                        .arg(f.lineHeightType() ? qRound(f.lineHeight()) : 0)
                        .arg(int(f.pageBreakPolicy()))
                        .arg(list(block));
        // Fragments that differ only in properties we do not carry read back as one run.
        QString text;
        QString looks;
        // Writes out the pending run, if there is one. It must be called before looks changes,
        // because it labels the text with the old value.
        auto flush = [&] {
            if (!text.isEmpty())
                d += QStringLiteral("\n  '%1' %2").arg(text, looks);
            text.clear();
        };
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat cf = fragment.charFormat();
            if (cf.isImageFormat()) {
                flush();
                // Equal neighbouring images share one fragment with one character per image, so a
                // fragment of length 2 gives two entries.
                for (int i = 0; i < fragment.length(); ++i)
                    d += QStringLiteral("\n  [%1] %2").arg(image(cf.toImageFormat()), run(cf));
                continue;
            }
            const QString l = run(cf);
            if (l != looks)
                flush();
            looks = l;
            text += fragment.text();
        }
        // The last run is still pending when the loop ends.
        flush();
        blocks << d;
    }

    // Visits frames depth first, so an outer table is listed before the tables nested in its
    // cells. Frames that are not tables add nothing themselves, but their children are still
    // visited.
    void describeFrame(const QTextFrame* frame)
    {
        if (auto* table = qobject_cast<const QTextTable*>(frame)) {
            QString d = QStringLiteral("%1x%2 align %3 widths")
                            .arg(table->rows())
                            .arg(table->columns())
                            .arg(alignmentName(table->format().alignment()));
            for (const QTextLength& w : table->format().columnWidthConstraints())
                d += QStringLiteral(" %1").arg(qRound(w.rawValue()));
            for (int r = 0; r < table->rows(); ++r) {
                for (int c = 0; c < table->columns(); ++c) {
                    const QTextTableCell cell = table->cellAt(r, c);
                    // cellAt() returns the same merged cell for every position it covers, so a
                    // span is noted at its top left corner only. With (0,0) and (0,1) merged,
                    // position (0,1) yields a cell whose column is 0 and is passed over, leaving "
                    // (0,0 spans 1x2)".
                    if (cell.row() == r && cell.column() == c &&
                        (cell.rowSpan() > 1 || cell.columnSpan() > 1))
                        d += QStringLiteral(" (%1,%2 spans %3x%4)")
                                 .arg(r)
                                 .arg(c)
                                 .arg(cell.rowSpan())
                                 .arg(cell.columnSpan());
                }
            }
            tables << d;
        }
        for (const QTextFrame* child : frame->childFrames())
            describeFrame(child);
    }

    // Held by reference: both documents must outlive the Description.
    const QTextDocument& doc;
    const QTextDocument& resources;
    QHash<const QTextList*, int> listNumbers;
};

// A failing QCOMPARE returns from this helper alone, so the calling test goes on to delete its
// document.
void compareDescriptions(const Description& expected, const Description& actual,
                         const QByteArray& rtf)
{
    // The common blocks are compared before the counts, so a lost block shows up as the text where
    // the documents part, not as two bare numbers.
    for (qsizetype i = 0; i < qMin(expected.blocks.size(), actual.blocks.size()); ++i) {
        const QString& e = expected.blocks[i];
        const QString& a = actual.blocks[i];
        if (e == a)
            continue;
        // Ends at the first differing character, or at the shorter length if one text begins the
        // other. The message starts 40 characters earlier: a difference at 100 shows 120
        // characters from 60 on, one at 10 shows them from 0.
        qsizetype at = 0;
        while (at < qMin(a.size(), e.size()) && a[at] == e[at])
            ++at;
        qWarning().noquote() << "block" << i << "differs at" << at
                             << "\n  read:    " << a.mid(qMax(0, at - 40), 120)
                             << "\n  written: " << e.mid(qMax(0, at - 40), 120);
        if (qEnvironmentVariableIsSet("VANTOREL_SHOW_RTF"))
            qWarning().noquote() << rtf;
        QCOMPARE(a, e);
    }
    QCOMPARE(actual.blocks.size(), expected.blocks.size());
    QCOMPARE(actual.tables, expected.tables);
}

// The parent matters when a QVERIFY returns early from a test: the delete at its end is then
// skipped, and the test object frees the document.
QTextDocument* generated(quint32 seed, QObject* parent)
{
    auto* doc = new QTextDocument(parent);
    RandomDocument(seed, {}).fill(*doc);
    return doc;
}

} // namespace

class TestRtfRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void document_data();
    void document();
    void selection_data();
    void selection();
};

void TestRtfRoundTrip::document_data()
{
    QTest::addColumn<quint32>("seed");
    // The seed is in the row name, so a failing document can be generated again by itself.
    for (quint32 seed = 1; seed <= 60; ++seed)
        QTest::addRow("generated document %u", seed) << seed;
}

void TestRtfRoundTrip::document()
{
    QFETCH(quint32, seed);
    QTextDocument* original = generated(seed, this);
    const QByteArray rtf = rtf::write(*original);
    QTextDocument read;
    const rtf::Result result = rtf::readInto(read, rtf);
    QVERIFY(result.ok());
    compareDescriptions(Description(*original, *original), Description(read, read), rtf);
    delete original;
}

void TestRtfRoundTrip::selection_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 100; seed <= 120; ++seed)
        QTest::addRow("selection of generated document %u", seed) << seed;
}

void TestRtfRoundTrip::selection()
{
    QFETCH(quint32, seed);
    QTextDocument* original = generated(seed, this);
    QTextCursor cursor(original);
    // characterCount() includes the final paragraph separator, so the last cursor position is one
    // less.
    const int end = original->characterCount() - 1;
    // The seed shifts the start by 0 to 6 and the end by 0 to 4, to cut through runs and blocks at
    // varying places. Seed 103 with end 49 selects 5 to 46. In a document with end 3, seed 104
    // starts at 6 % 3 = 0, and qMax() lifts the end from -1 to 0, an empty selection. The inner
    // qMax() prevents a modulo by zero.
    cursor.setPosition(int(seed % 7) % qMax(end, 1));
    cursor.setPosition(qMax(cursor.position(), end - int(seed % 5)), QTextCursor::KeepAnchor);
    QTextDocument expected;
    // Runs without their own family or size are described by the default font, so the pasted copy
    // needs the same one as the original.
    expected.setDefaultFont(original->defaultFont());
    QTextCursor(&expected).insertFragment(cursor.selection());

    const QByteArray rtf = rtf::writeSelection(cursor);
    QTextDocument read;
    const rtf::Result result = rtf::readInto(read, rtf);
    QVERIFY(result.ok());
    compareDescriptions(Description(expected, *original), Description(read, read), rtf);
    delete original;
}

// The class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// after it.
QTEST_MAIN(TestRtfRoundTrip)
#include "tst_rtfroundtrip.moc"
