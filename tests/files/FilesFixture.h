#pragma once

#include "support/MemorySettingsStore.h"
#include "support/RecordingMessageBox.h"
#include "support/ScriptedDialog.h"

#include "app/frmMain.h"
#include "controls/RichTextBox.h"
#include "document/frmDocument.h"
#include "files/FileCommands.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <memory>

// A real main window, shown, with its failures reported to a recording message box and, unless
// told otherwise, a scripted dialog component.
struct FilesFixture
{
    enum class Dialog { Scripted, Real };

    explicit FilesFixture(Dialog kind = Dialog::Scripted)
    {
        auto box = std::make_unique<RecordingMessageBox>();
        messages = box.get();
        files::setMessageBox(std::move(box));
        if (kind == Dialog::Scripted) {
            auto d = std::make_unique<ScriptedDialog>();
            dialog = d.get();
            main.setCommonDialog(std::move(d));
        }
        gMainForm = &main;
        main.show();
    }
    ~FilesFixture() { files::setMessageBox(nullptr); }

    frmDocument* document() const { return activeDocument(main); }
    RichTextBox& rtf() const { return *document()->rtfText; }
    int childCount() const { return int(main.mdiArea->subWindowList().size()); }

    // A child window that is not a document, as a browser window is.
    QWidget* addBrowserWindow()
    {
        auto* browser = new QWidget;
        browser->setWindowTitle(QStringLiteral("Vantorel Home"));
        QMdiSubWindow* sub = main.mdiArea->addSubWindow(browser);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        main.mdiArea->setActiveSubWindow(sub);
        return browser;
    }

    MemorySettingsStore store;
    frmMain main{&store};
    ScriptedDialog* dialog = nullptr;
    RecordingMessageBox* messages = nullptr;
};

namespace filetest {

inline QByteArray rtfWith(const QByteArray& text)
{
    return "{\\rtf1\\ansi\\deff0 " + text + "}";
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QString pdfToText()
{
    return QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
}

// The text of a PDF file, or a null string when it cannot be read.
inline QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(pdfToText(), {QStringLiteral("-q"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

} // namespace filetest
