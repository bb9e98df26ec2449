/*
 * Starts the application's main window for tests and offers short ways to reach the active
 * document, set and read toolbar buttons, and describe formatting as text. Style masks and
 * selections use document positions, in which a paragraph break takes one place like a character.
 * A test keeps the window returned by startMain alive for as long as it uses references obtained
 * from these helpers.
 */
#pragma once

#include "app/frmMain.h"
#include "controls/RichTextBox.h"
#include "controls/Toolbar.h"
#include "document/ToolbarKeys.h"
#include "document/frmDocument.h"
#include "support/MemorySettingsStore.h"
#include "support/TestSupport.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <memory>

// A shown main window with its first document, set as gMainForm, and helpers to build and read
// the formatting of documents.
namespace fixture {

// The order matters: buttonValues and setButtonValues pair their lists with these keys by index,
// so the first value belongs to Bold and the last to AlignRight.
inline const QStringList& formattingKeys()
{
    static const QStringList keys{toolkeys::Bold,      toolkeys::Italic, toolkeys::Underline,
                                  toolkeys::AlignLeft, toolkeys::Center, toolkeys::AlignRight};
    return keys;
}

// The caller owns the window, while gMainForm holds a plain pointer to it that is not reset here.
// The store is passed by address and must outlive the window.
inline std::unique_ptr<frmMain> startMain(SettingsStore& store)
{
    auto main = std::make_unique<frmMain>(&store);
    gMainForm = main.get();
    main->show();
    // QVERIFY returns without a value, so it cannot be used in a function with a result; qFatal
    // ends the run instead.
    if (!QTest::qWaitForWindowExposed(main.get()))
        qFatal("main window not exposed");
    return main;
}

// The active child must be a document, since the pointer is followed without a check.
inline RichTextBox& activeText(const frmMain& main)
{
    return *activeDocument(main)->rtfText;
}

// A child window without rtfText, as a browser window is, made the active child.
inline QWidget* openBrowserLike(frmMain& main)
{
    auto* child = new QWidget;
    child->setWindowTitle(QStringLiteral("browser"));
    QMdiSubWindow* sub = main.mdiArea->addSubWindow(child);
    // Closing the subwindow deletes it together with child, so the returned pointer is good only
    // until then.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    main.mdiArea->setActiveSubWindow(sub);
    return child;
}

inline QList<int> buttonValues(const frmMain& main)
{
    QList<int> values;
    for (const QString& key : formattingKeys())
        values << main.tbToolBar->Buttons(key).Value();
    return values;
}

// Needs a value for each formatting key, in their order.
inline void setButtonValues(frmMain& main, const QList<int>& values)
{
    for (int i = 0; i < formattingKeys().size(); ++i)
        main.tbToolBar->Buttons(formattingKeys()[i]).setValue(values[i]);
}

// A name other than "Bold" or "Italic" is taken as underline.
inline bool hasStyle(const QTextCharFormat& f, const QString& style)
{
    if (style == QLatin1String("Bold"))
        return f.fontWeight() >= QFont::DemiBold;
    if (style == QLatin1String("Italic"))
        return f.fontItalic();
    return f.fontUnderline();
}

// Off is written as an explicit value, so merging the format removes a style instead of leaving it
// alone.
inline void setStyle(QTextCharFormat& f, const QString& style, bool on)
{
    if (style == QLatin1String("Bold"))
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    else if (style == QLatin1String("Italic"))
        f.setFontItalic(on);
    else
        f.setFontUnderline(on);
}

// One character per character of the text: 'x' styled, '-' not, '|' a paragraph break.
inline QString styleMask(const QTextDocument& doc, const QString& style)
{
    const QString text = doc.toPlainText();
    QString mask;
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\n')) {
            mask += QLatin1Char('|');
            continue;
        }
        // charFormat describes the character before the cursor, so character i is read from
        // position i + 1. "ab|c" with a bold "b" gives "-x|-".
        c.setPosition(i + 1);
        mask += hasStyle(c.charFormat(), style) ? QLatin1Char('x') : QLatin1Char('-');
    }
    return mask;
}

// Styles the characters marked 'x' in the mask.
inline void applyMask(QTextDocument& doc, const QString& style, const QString& mask)
{
    QTextCursor c(&doc);
    // Characters marked '-' lose the style, and those beyond the end of the mask keep what they
    // have.
    for (int i = 0; i < mask.size(); ++i) {
        if (mask[i] == QLatin1Char('|'))
            continue;
        c.setPosition(i);
        c.setPosition(i + 1, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        setStyle(f, style, mask[i] == QLatin1Char('x'));
        c.mergeCharFormat(f);
    }
}

inline void select(RichTextBox& rtf, int anchor, int position)
{
    QTextCursor c = rtf.textCursor();
    c.setPosition(anchor);
    c.setPosition(position, QTextCursor::KeepAnchor);
    rtf.setTextCursor(c);
}

inline void selectAll(RichTextBox& rtf)
{
    // characterCount includes the final paragraph separator, which cannot be selected: "Hello"
    // counts 6, and the selection ends at 5.
    select(rtf, 0, rtf.document()->characterCount() - 1);
}

inline Qt::Alignment blockAlignment(const QTextDocument& doc, int block)
{
    return doc.findBlockByNumber(block).blockFormat().alignment() & Qt::AlignHorizontal_Mask;
}

inline void alignBlock(QTextDocument& doc, int block, Qt::Alignment a)
{
    QTextCursor c(doc.findBlockByNumber(block));
    QTextBlockFormat f;
    f.setAlignment(a);
    // Merging changes the alignment and keeps the paragraph's other settings.
    c.mergeBlockFormat(f);
}

} // namespace fixture
