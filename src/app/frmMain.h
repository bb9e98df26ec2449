#pragma once

#include "document/MainForm.h"

#include <QMainWindow>
#include <QStringList>

#include <memory>

class CommonDialog;
class QActionGroup;
class QLabel;
class QMdiArea;
class QMenu;
class QPushButton;
class QStatusBar;
class QTimer;
class SettingsStore;
class Toolbar;
class ToolbarButton;

// The main window: hosts the document and browser windows, and carries the menus, the toolbar
// with its exit buttons and the status bar.
class frmMain final : public QMainWindow, public MainForm
{
    Q_OBJECT
public:
    // The store defaults to the per-user settings store. Given files, loading makes no first
    // empty document: openStartFiles() opens them once the window is shown.
    explicit frmMain(SettingsStore* store = nullptr, QWidget* parent = nullptr,
                     const QStringList& files = {});
    ~frmMain() override;

    // MainForm
    QWidget* ActiveForm() const override;
    void CreateDocumentWindow() override;
    Toolbar& mainToolbar() override { return *tbToolBar; }
    CommonDialog& commonDialog() override { return *dlgCommonDialog; }
    QMdiArea& clientArea() override { return *mdiArea; }
    QWidget* ownerWindow() override { return this; }
    void closeMainWindow() override;

    // Replaces the dialog component (tests script it).
    void setCommonDialog(std::unique_ptr<CommonDialog> dialog);
    int DocumentCount() const { return documentCount; }

    // Handlers, bound by the layout tables.
    void Form_Load();
    void Form_Unload();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    void mnuFileSave_Click();
    void mnuFileSaveAs_Click();
    void mnuFilePrint_Click();
    void mnuFileExit_Click();
    void mnuEditCut_Click();
    void mnuEditCopy_Click();
    void mnuEditPaste_Click();
    void mnuViewToolbar_Click();
    void mnuViewStatusBar_Click();
    void mnuViewWebBrowser_Click();
    void mnuWindowNewWindow_Click();
    void mnuWindowCascade_Click();
    void mnuHelpAbout_Click();
    void tbToolBar_ButtonClick(ToolbarButton& button);

    // Controls, named as the layout names them.
    QMdiArea* mdiArea = nullptr;
    Toolbar* tbToolBar = nullptr;
    QStatusBar* sbStatusBar = nullptr;
    std::unique_ptr<CommonDialog> dlgCommonDialog;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QLabel* panelStatus = nullptr;
    QLabel* panelDate = nullptr;
    QLabel* panelTime = nullptr;

    QAction* mnuFile = nullptr;
    QAction* mnuFileNew = nullptr;
    QAction* mnuFileOpen = nullptr;
    QAction* mnuFileBar0 = nullptr;
    QAction* mnuFileSave = nullptr;
    QAction* mnuFileSaveAs = nullptr;
    QAction* mnuFileBar1 = nullptr;
    QAction* mnuFilePrint = nullptr;
    QAction* mnuFileBar3 = nullptr;
    QAction* mnuFileExit = nullptr;
    QAction* mnuEdit = nullptr;
    QAction* mnuEditCut = nullptr;
    QAction* mnuEditCopy = nullptr;
    QAction* mnuEditPaste = nullptr;
    QAction* mnuView = nullptr;
    QAction* mnuViewToolbar = nullptr;
    QAction* mnuViewStatusBar = nullptr;
    QAction* mnuViewBar0 = nullptr;
    QAction* mnuViewWebBrowser = nullptr;
    QAction* mnuWindow = nullptr;
    QAction* mnuWindowNewWindow = nullptr;
    QAction* mnuWindowBar0 = nullptr;
    QAction* mnuWindowCascade = nullptr;
    QAction* mnuHelpAbout = nullptr;

    // Opens the files given at start, each in its own document window; an empty document when
    // none of them opens.
    void openStartFiles();
    // Opens files as openStartFiles() does, without the empty document.
    void openFiles(const QStringList& paths);

    // Rebuilds the Window menu's list of child windows (done each time the menu opens).
    void updateWindowList();

    // The right-click menu of the menu bar and toolbar: the View menu's two bar switches.
    QMenu* createPopupMenu() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    // Document files dropped from the file manager anywhere but on a document's text (which
    // takes its own drops) open as files named at start do.
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void buildLayout();
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void updateClock();

    std::unique_ptr<SettingsStore> ownStore;
    SettingsStore* store;
    QMenu* windowMenu = nullptr;
    QActionGroup* windowList = nullptr;
    QTimer* clock = nullptr;
    QStringList startFiles;
    int documentCount = 0;
    bool unloaded = false;
};
