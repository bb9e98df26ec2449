/*
 * Copies text holding a footnote and a comment from one document window, pastes it into another,
 * and counts the two parts in the saved file. The text passes through a real file, the Edit menu's
 * commands and the clipboard, and the result is judged from the raw RTF on disk. Each part must be
 * there once: none means it was lost on the way, two that it was written twice.
 */
#include "DocumentFixture.h"
#include "rtf/KeptParts.h"

#include <QClipboard>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;

namespace {
// A paragraph with a footnote and a comment, as a word processor writes them.
const QByteArray noteAndComment =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n"
    "\\pard Prima{\\super\\chftn{\\footnote\\pard\\plain{\\super\\chftn} La nota.}} poi"
    "{\\*\\atnid MR}{\\*\\atnauthor Mario Rossi}\\chatn{\\*\\annotation\\pard Commento.}"
    " fine.\\par}";

int occurrences(const QByteArray& rtf, const char* pattern)
{
    return int(QString::fromLatin1(rtf).count(QRegularExpression(QLatin1String(pattern))));
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// The kept parts of a document travel through the clipboard with the text they stand in.
class TestKeptClipboard : public QObject
{
    Q_OBJECT

    MemorySettingsStore store;
    std::unique_ptr<frmMain> main;

private slots:
    void init()
    {
        // Removes what an earlier program or test left, so the paste can bring just this test's
        // copy.
        QGuiApplication::clipboard()->clear();
        main = startMain(store);
    }

    void cleanup()
    {
        main.reset();
        QTRY_VERIFY(testsupport::visibleTopLevels().isEmpty());
    }

    void noteAndCommentArePastedOnceEach()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("origine.vtl"));
        const QString saved = dir.filePath(QStringLiteral("copia.vtl"));
        {
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(noteAndComment);
        }
        RichTextBox& first = activeText(*main);
        first.LoadFile(source);
        const QString text = first.toPlainText();
        // Each kept part stands in the text as one replacement character: one for the note, one
        // for the comment.
        QCOMPARE(text.count(QChar::ObjectReplacementCharacter), 2);
        // From inside the first word to inside the last: both markers are in the range.
        select(first, 2, text.size() - 2);
        main->mnuEditCopy->trigger();

        main->CreateDocumentWindow();
        RichTextBox& second = activeText(*main);
        QVERIFY(&second != &first);
        main->mnuEditPaste->trigger();
        // Two characters are cut at either end, hence the length less 4.
        QCOMPARE(second.toPlainText(), text.mid(2, text.size() - 4));
        second.SaveFile(saved);

        const QByteArray rtf = contents(saved);
        // The lookahead rejects longer control words that begin with the same letters.
        QCOMPARE(occurrences(rtf, "\\\\footnote(?![a-z])"), 1);
        QCOMPARE(occurrences(rtf, "\\\\annotation(?![a-z])"), 1);
        QCOMPARE(occurrences(rtf, "La nota\\."), 1);
        QCOMPARE(occurrences(rtf, "Commento\\."), 1);
    }
};

VANTOREL_TEST_MAIN(TestKeptClipboard)
#include "tst_keptclipboard.moc"
