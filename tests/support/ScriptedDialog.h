#pragma once

#include "controls/CommonDialog.h"
#include "controls/ControlError.h"

#include <QPrinter>
#include <QStringList>

#include <deque>

// A dialog component that answers from a script and logs every property write and call, in
// order: "DialogTitle=Open", "CancelError=false", "Filter=...", "Flags=264", "ShowSave", "hDC".
class ScriptedDialog final : public CommonDialog
{
public:
    // Choose a path (for ShowPrinter: the PDF file to print to), cancel, or fail with a number.
    void choose(const QString& path) { answers.push_back({Answer::Choose, path, 0}); }
    void cancel() { answers.push_back({Answer::Cancel, {}, 0}); }
    void fail(int number) { answers.push_back({Answer::Fail, {}, number}); }

    void setDialogTitle(const QString& title) override
    {
        log << QStringLiteral("DialogTitle=") + title;
        CommonDialog::setDialogTitle(title);
    }
    void setCancelError(bool on) override
    {
        log << QStringLiteral("CancelError=") + (on ? "true" : "false");
        CommonDialog::setCancelError(on);
    }
    void setFilter(const QString& filter) override
    {
        log << QStringLiteral("Filter=") + filter;
        CommonDialog::setFilter(filter);
    }
    void setFlags(int flags) override
    {
        log << QStringLiteral("Flags=%1").arg(flags);
        CommonDialog::setFlags(flags);
    }

    void ShowOpen() override { show(QStringLiteral("ShowOpen")); }
    void ShowSave() override { show(QStringLiteral("ShowSave")); }
    void ShowPrinter() override { show(QStringLiteral("ShowPrinter")); }
    QPrinter* hDC() override
    {
        log << QStringLiteral("hDC");
        return &printer;
    }

    QStringList log;
    // The flags in effect each time a dialog was shown.
    QList<int> shownFlags;
    QPrinter printer{QPrinter::HighResolution};

private:
    struct Answer
    {
        enum Kind { Choose, Cancel, Fail } kind;
        QString path;
        int number;
    };

    void show(const QString& which)
    {
        log << which;
        shownFlags << flagBits;
        // A dialog nobody expected is cancelled; the log shows it was opened.
        Answer a{Answer::Cancel, {}, 0};
        if (!answers.empty()) {
            a = answers.front();
            answers.pop_front();
        }
        switch (a.kind) {
        case Answer::Choose:
            if (which == QLatin1String("ShowPrinter")) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(a.path);
            } else {
                fileName = a.path;
            }
            return;
        case Answer::Cancel:
            fileName.clear();
            if (cancelError)
                throw ControlError(ControlError::CancelNumber, QStringLiteral("Cancel"));
            return;
        case Answer::Fail:
            throw ControlError(a.number, QStringLiteral("Dialog failure"));
        }
    }

    std::deque<Answer> answers;
};
