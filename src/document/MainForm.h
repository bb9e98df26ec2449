#pragma once

class CommonDialog;
class QMdiArea;
class QWidget;
class Toolbar;

// What the child windows and the commands need of the one main window.
class MainForm
{
public:
    virtual ~MainForm() = default;

    // The active child window, or nullptr when none is open.
    virtual QWidget* ActiveForm() const = 0;
    // Makes, numbers and shows a new empty document window, the active child when it returns.
    virtual void CreateDocumentWindow() = 0;
    virtual Toolbar& mainToolbar() = 0;
    virtual CommonDialog& commonDialog() = 0;
    virtual QMdiArea& clientArea() = 0;
    virtual QWidget* ownerWindow() = 0;
    // Closes the main window as the exit buttons do.
    virtual void closeMainWindow() = 0;
};

// The one main window of the run.
extern MainForm* gMainForm;
