/*
 * Builds the main window from the layout tables, opens document windows in its MDI area and
 * carries out the menu, toolbar and exit button commands. The build methods fill the member
 * pointers that the handlers use later, so they run before Form_Load. Clicks pass through
 * runHandler to a handler, which does the work itself or hands it to the files, clipboard, browser
 * or about code; toolbar buttons are first told apart by key. Closing by any of the exit commands
 * ends in closeEvent and Form_Unload, which stores the placement for the next Form_Load.
 */
#include "frmMain.h"

#include "MainWindowLayout.h"
#include "Placement.h"
#include "about/AboutBox.h"
#include "browser/BrowserWindows.h"
#include "controls/ChildPlacement.h"
#include "controls/ControlError.h"
#include "controls/ErrorModes.h"
#include "controls/QtCommonDialog.h"
#include "controls/RichTextBox.h"
#include "controls/SettingsStore.h"
#include "controls/Toolbar.h"
#include "controls/Twips.h"
#include "document/ClipboardCommands.h"
#include "document/ToolbarKeys.h"
#include "document/frmDocument.h"
#include "files/FileCommands.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDate>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <limits>
#include <utility>

// Form_Load comes last because it may create a document, which needs the MDI area made by
// buildLayout. A store passed in is only borrowed and must outlive the window, since Form_Unload
// writes to it; without one the window makes and owns its own.
frmMain::frmMain(SettingsStore* settings, QWidget* parent, const QStringList& files)
    : QMainWindow(parent), store(settings), startFiles(files)
{
    if (!store) {
        ownStore = std::make_unique<QSettingsStore>();
        store = ownStore.get();
    }
    dlgCommonDialog = std::make_unique<QtCommonDialog>(this);
    buildLayout();
    Form_Load();
}

// Clears the global only while it still points here, so that destroying this window does not wipe
// out a pointer to another one.
frmMain::~frmMain()
{
    if (gMainForm == this)
        gMainForm = nullptr;
}

void frmMain::buildLayout()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString::fromLatin1(layout::MainCaption));
    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    // The application-workspace colour of a multiple-document client area.
    mdiArea->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(mdiArea);
    setAcceptDrops(true);
    buildMenus();
    buildToolbar();
    buildStatusBar();
}

// Walks the table once, with current holding the menu of the latest Title. Entry and Separator
// rows use it unchecked, so a table that starts with one, or puts one right after a BarCommand,
// would dereference null.
void frmMain::buildMenus()
{
    QMenu* current = nullptr;
    for (const layout::MenuItem& item : layout::menus()) {
        const QString caption = QString::fromUtf8(item.caption);
        QAction* action = nullptr;
        switch (item.kind) {
        case layout::MenuKind::Title:
            current = menuBar()->addMenu(caption);
            action = current->menuAction();
            if (item.windowList) {
                windowMenu = current;
                // The list is rebuilt each time the menu is about to open, so windows opened,
                // closed or renamed since then need no tracking.
                connect(current, &QMenu::aboutToShow, this, &frmMain::updateWindowList);
            }
            break;
        case layout::MenuKind::Separator:
            action = current->addSeparator();
            break;
        case layout::MenuKind::Entry:
            action = current->addAction(caption);
            break;
        case layout::MenuKind::BarCommand:
            action = menuBar()->addAction(caption);
            current = nullptr;
            break;
        }
        action->setObjectName(QString::fromLatin1(item.control));
        if (*item.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
        // An entry becomes checkable only if it starts checked; one that should start unchecked
        // but still switch would need another field in the table.
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (item.handler) {
            const auto handler = item.handler;
            const bool checkable = item.checked;
            connect(action, &QAction::triggered, this, [this, handler, checkable, action] {
                // The handler itself switches the check mark: undo Qt's own toggle first.
                if (checkable)
                    action->setChecked(!action->isChecked());
                runHandler([&] { (this->*handler)(); });
            });
        }
        // Stores the action in the frmMain member the row names. The View handlers and
        // createPopupMenu rely on these pointers.
        this->*item.member = action;
    }
}

// Margins and spacing are set to zero so that the buttons, 330 twips high, fit inside the fixed
// height of 420.
void frmMain::buildToolbar()
{
    tbToolBar = new Toolbar(this);
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar->setIconSize(QSize(16, 16));
    tbToolBar->setFixedHeight(twips::toPixelsY(layout::ToolbarHeight));
    tbToolBar->setContentsMargins(0, 0, 0, 0);
    tbToolBar->layout()->setContentsMargins(0, 0, 0, 0);
    tbToolBar->layout()->setSpacing(0);
    addToolBar(Qt::TopToolBarArea, tbToolBar);
    const QSize buttonSize(twips::toPixelsX(layout::ToolButtonWidth),
                           twips::toPixelsY(layout::ToolButtonHeight));
    for (const layout::ToolItem& item : layout::toolbar()) {
        if (item.style == ButtonStyle::Separator) {
            tbToolBar->addSeparatorPosition();
            continue;
        }
        // Turns the picture key into a resource name: "Align Left" would become align-left and
        // load :/icons/toolbar/align-left.svg. That icon serves only where the desktop theme lacks
        // the named one.
        const QString picture = QString::fromLatin1(item.picture).toLower().replace(' ', '-');
        const QIcon fallback(QStringLiteral(":/icons/toolbar/%1.svg").arg(picture));
        ToolbarButton& b = tbToolBar->addButton(
            QString::fromLatin1(item.key), QString::fromUtf8(item.tooltip),
            QIcon::fromTheme(QString::fromLatin1(item.themeIcon), fallback), item.style);
        if (QWidget* w = tbToolBar->widgetForAction(b.action()))
            w->setFixedSize(buttonSize);
    }
    connect(tbToolBar, &Toolbar::ButtonClick, this,
            [this](ToolbarButton& b) { runHandler([&] { tbToolBar_ButtonClick(b); }); });

    // The exit buttons sit on the band at fixed places; the band clips what lies outside it.
    for (const layout::BandButton& item : layout::bandButtons()) {
        // The button is a child of the toolbar but is not added to its layout, so the geometry set
        // here stays as given.
        auto* button = new QPushButton(QString::fromUtf8(item.caption), tbToolBar);
        button->setObjectName(QString::fromLatin1(item.control));
        button->setGeometry(twips::toPixels(item.left, item.top, item.width, item.height));
        button->setFocusPolicy(Qt::TabFocus);
        if (const layout::ButtonLook* look = item.look) {
            QFont f(QString::fromLatin1(look->fontFamily));
            // The style hint steers Qt to another sans serif font where the named family is not
            // installed.
            f.setStyleHint(QFont::SansSerif);
            f.setPointSizeF(look->pointSize);
            f.setBold(look->bold);
            button->setFont(f);
            QPalette p = button->palette();
            p.setColor(QPalette::Button, QColor::fromRgb(look->background));
            button->setPalette(p);
            button->setAutoFillBackground(true);
            // Writes a colour in style sheet form: 0xFF8000 becomes rgb(255,128,0).
            const auto css = [](unsigned rgb) {
                const QColor c = QColor::fromRgb(rgb);
                return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
            };
            button->setStyleSheet(
                QStringLiteral("QPushButton { background-color: %1; "
                               "border: 1px solid %2; }"
                               "QPushButton:pressed { background-color: %3; }")
                    .arg(css(look->background), css(look->border), css(look->pressed)));
        }
        const auto handler = item.handler;
        connect(button, &QPushButton::clicked, this,
                [this, handler] { runHandler([&] { (this->*handler)(); }); });
        this->*item.member = button;
    }
}

void frmMain::buildStatusBar()
{
    sbStatusBar = statusBar();
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    sbStatusBar->setSizeGripEnabled(false);
    sbStatusBar->setFixedHeight(twips::toPixelsY(layout::StatusBarHeight));
    for (const layout::StatusPanel& panel : layout::statusPanels()) {
        auto* label = new QLabel(QString::fromUtf8(panel.text), sbStatusBar);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setMinimumWidth(twips::toPixelsX(panel.minWidth));
        label->setContentsMargins(2, 0, 2, 0);
        // Permanent widgets are not covered by temporary status messages. A stretch of 1 against 0
        // gives the spare width to the first panel alone.
        sbStatusBar->addPermanentWidget(label, panel.stretch ? 1 : 0);
        switch (panel.content) {
        case layout::StatusPanel::Text:
            panelStatus = label;
            break;
        case layout::StatusPanel::Date:
            panelDate = label;
            break;
        case layout::StatusPanel::Time:
            panelTime = label;
            break;
        }
    }
    clock = new QTimer(this);
    clock->setInterval(1000);
    connect(clock, &QTimer::timeout, this, &frmMain::updateClock);
    clock->start();
    // Fills the date and time at once instead of leaving them blank for the first second. It must
    // follow the loop that creates both labels.
    updateClock();
}

// Runs once a second but sets a label only when its text has changed, which spares needless
// repaints.
void frmMain::updateClock()
{
    const QLocale locale;
    const QString date = locale.toString(QDate::currentDate(), QLocale::ShortFormat);
    // Hours and minutes: some locales' short format still carries seconds.
    static const QRegularExpression seconds(QStringLiteral("[:.,]?\\s*s+"));
    // Removes the seconds together with the sign before them: "HH:mm:ss" becomes "HH:mm", and
    // "h:mm:ss AP" becomes "h:mm AP".
    const QString format = locale.timeFormat(QLocale::ShortFormat).remove(seconds);
    const QString time = locale.toString(QTime::currentTime(), format);
    if (panelDate->text() != date)
        panelDate->setText(date);
    if (panelTime->text() != time)
        panelTime->setText(time);
}

// With start files waiting, no empty document is made here; openStartFiles sees to it after the
// window is shown.
void frmMain::Form_Load()
{
    const QRectF r = placement::load(*store);
    move(twips::toPixelsX(r.left()), twips::toPixelsY(r.top()));
    resize(twips::toPixelsX(r.width()), twips::toPixelsY(r.height()));
    if (startFiles.isEmpty())
        CreateDocumentWindow();
}

// Takes the list out of the member first, so a second call does not open the same files again. If
// no child window results, for instance because the files failed to open, an empty document is
// created instead.
void frmMain::openStartFiles()
{
    const QStringList files = std::exchange(startFiles, {});
    openFiles(files);
    if (!ActiveForm())
        runHandler([&] { CreateDocumentWindow(); });
}

void frmMain::openFiles(const QStringList& paths)
{
    runHandler([&] { files::openFiles(*this, paths); });
}

namespace {
// The document files among what a drag carries from the file manager.
QStringList droppedDocuments(const QMimeData* data)
{
    // Keeps only local files of a document type; web links and other files in the same drag are
    // dropped from the list. Null data gives an empty list.
    QStringList paths;
    for (const QUrl& url : data ? data->urls() : QList<QUrl>()) {
        if (url.isLocalFile() && files::isDocumentFile(url.toLocalFile()))
            paths << url.toLocalFile();
    }
    return paths;
}
} // namespace

// Accepting here is what lets the move and drop events follow. A drag without a single document
// file is left unaccepted.
void frmMain::dragEnterEvent(QDragEnterEvent* e)
{
    if (!droppedDocuments(e->mimeData()).isEmpty())
        e->acceptProposedAction();
}

void frmMain::dragMoveEvent(QDragMoveEvent* e)
{
    if (!droppedDocuments(e->mimeData()).isEmpty())
        e->acceptProposedAction();
}

// The paths are copied into the timer's lambda because the mime data belongs to the drag and may
// be gone when it runs. With this as context, the call is dropped if the window is destroyed
// first.
void frmMain::dropEvent(QDropEvent* e)
{
    const QStringList paths = droppedDocuments(e->mimeData());
    if (paths.isEmpty())
        return;
    e->acceptProposedAction();
    // Opened once the drop has ended: a failed file shows a modal message, which must not run
    // inside the file manager's drag.
    QTimer::singleShot(0, this, [this, paths] { openFiles(paths); });
}

// The flag makes a repeated close event harmless: placement is saved and the children are closed
// once.
void frmMain::Form_Unload()
{
    if (unloaded)
        return;
    unloaded = true;
    // A minimized window saves nothing, so the placement stored earlier stays in force.
    if (!(windowState() & Qt::WindowMinimized)) {
        // pos() includes the window frame while the width and height leave it out, which matches
        // the move and resize calls in Form_Load. Mixing them otherwise would shift or grow the
        // window at each start.
        const QRect g = geometry();
        placement::save(*store,
                        QRectF(twips::fromPixelsX(pos().x()), twips::fromPixelsY(pos().y()),
                               twips::fromPixelsX(g.width()), twips::fromPixelsY(g.height())));
    }
    // Children close without asking: a document window has nothing to ask.
    mdiArea->closeAllSubWindows();
}

void frmMain::closeEvent(QCloseEvent* e)
{
    runHandler([&] { Form_Unload(); });
    e->accept();
}

// Null when there is no child window. The result need not be a document, since browser windows are
// opened in the same area.
QWidget* frmMain::ActiveForm() const
{
    QMdiSubWindow* sub = mdiArea->currentSubWindow();
    return sub ? sub->widget() : nullptr;
}

// The counter only goes up, so captions are not reused: after closing Document 2 the next one is
// Document 3. The limit is tested before the increment because overflowing an int is undefined
// behaviour.
void frmMain::CreateDocumentWindow()
{
    if (documentCount == std::numeric_limits<int>::max())
        throw ControlError(ControlError::Overflow, QStringLiteral("Overflow"));
    ++documentCount;
    auto* doc = new frmDocument;
    doc->setCaption(QStringLiteral("Document %1").arg(documentCount));
    QMdiSubWindow* sub = mdiArea->addSubWindow(doc);
    // Closing the child frees the subwindow together with the document inside it.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(doc->windowIcon());
    placeNewChild(*mdiArea, *sub, newChildSize(*mdiArea));
    doc->show();
    mdiArea->setActiveSubWindow(sub);
}

// Qt calls this for a right click on the bars, and the caller owns the returned menu. Adding the
// actions does not transfer them, so deleting the popup leaves the View menu intact.
QMenu* frmMain::createPopupMenu()
{
    // The bars' own switches are the View menu's entries, so that the check marks follow
    // whichever way a bar is hidden or shown.
    auto* menu = new QMenu(this);
    menu->addAction(mnuViewToolbar);
    menu->addAction(mnuViewStatusBar);
    return menu;
}

void frmMain::closeMainWindow()
{
    close();
}

// Replaces the dialog made in the constructor, which is destroyed by the assignment.
void frmMain::setCommonDialog(std::unique_ptr<CommonDialog> dialog)
{
    dlgCommonDialog = std::move(dialog);
}

// The start index 3 matches the rows under mnuWindow in the layout table: new window, separator,
// cascade. Adding a row there means raising it, or the new entry is deleted when the menu first
// opens. The loop walks a copy of the action list, so removing entries does not shift the indexes.
void frmMain::updateWindowList()
{
    const QList<QAction*> actions = windowMenu->actions();
    // The menu's own three entries stay; the list below them is made afresh.
    for (int i = 3; i < actions.size(); ++i) {
        windowMenu->removeAction(actions[i]);
        actions[i]->deleteLater();
    }
    const QList<QMdiSubWindow*> windows = mdiArea->subWindowList();
    if (windows.isEmpty())
        return;
    windowMenu->addSeparator();
    // The group owns the list's entries: the next rebuild frees both.
    if (windowList)
        windowList->deleteLater();
    windowList = new QActionGroup(windowMenu);
    for (QMdiSubWindow* sub : windows) {
        QString caption = sub->widget() ? sub->widget()->windowTitle() : sub->windowTitle();
        // A doubled ampersand is shown as a plain one; "A&B" would otherwise appear as AB with B
        // as its mnemonic.
        auto* a = new QAction(caption.replace('&', QStringLiteral("&&")), windowList);
        a->setCheckable(true);
        a->setChecked(sub == mdiArea->currentSubWindow());
        windowList->addAction(a);
        windowMenu->addAction(a);
        // Using the subwindow as context ends the connection when that window is destroyed, so its
        // pointer is not used afterwards.
        connect(a, &QAction::triggered, sub, [this, sub] { mdiArea->setActiveSubWindow(sub); });
    }
}

void frmMain::Command1_Click()
{
    close();
}
void frmMain::Command2_Click()
{
    files::Command2(*this);
}
// Takes the same path as Command1 and mnuFileExit: close() leads to closeEvent, which asks nothing
// and saves no document.
void frmMain::Command3_Click()
{
    close();
}
void frmMain::mnuFileExit_Click()
{
    close();
}
void frmMain::mnuFileNew_Click()
{
    CreateDocumentWindow();
}
void frmMain::mnuFileOpen_Click()
{
    files::mnuFileOpen(*this);
}
void frmMain::mnuFileSave_Click()
{
    files::mnuFileSave(*this);
}
void frmMain::mnuFileSaveAs_Click()
{
    files::mnuFileSaveAs(*this);
}
void frmMain::mnuFilePrint_Click()
{
    files::mnuFilePrint(*this);
}
void frmMain::mnuEditCut_Click()
{
    clipboard::mnuEditCut(*this);
}
void frmMain::mnuEditCopy_Click()
{
    clipboard::mnuEditCopy(*this);
}
void frmMain::mnuEditPaste_Click()
{
    clipboard::mnuEditPaste(*this);
}

// Switches the check mark itself and then makes the bar follow it. On a first click Qt unchecks
// the entry, the lambda in buildMenus checks it again, and this handler unchecks it and hides the
// bar.
void frmMain::mnuViewToolbar_Click()
{
    mnuViewToolbar->setChecked(!mnuViewToolbar->isChecked());
    tbToolBar->setVisible(mnuViewToolbar->isChecked());
}

// The clock timer keeps running while the bar is hidden, so the date and time are current when it
// returns.
void frmMain::mnuViewStatusBar_Click()
{
    mnuViewStatusBar->setChecked(!mnuViewStatusBar->isChecked());
    sbStatusBar->setVisible(mnuViewStatusBar->isChecked());
}

void frmMain::mnuViewWebBrowser_Click()
{
    browser::openBrowserWindow(*mdiArea);
}
void frmMain::mnuWindowNewWindow_Click()
{
    CreateDocumentWindow();
}
void frmMain::mnuWindowCascade_Click()
{
    cascadeChildren(*mdiArea);
}
void frmMain::mnuHelpAbout_Click()
{
    about::showModal(this);
}

// Looks up the command by the button's key; an unknown key does nothing. Bold, Italic and
// Underline share switchStyle, which receives the getter and setter of the style as member
// pointers.
void frmMain::tbToolBar_ButtonClick(ToolbarButton& button)
{
    ResumeNext r;
    const QString key = button.Key();
    const auto switchStyle = [&](TriState (RichTextBox::*get)() const,
                                 void (RichTextBox::*set)(TriState)) {
        r.step([&] {
            RichTextBox& rtf = activeRtf(*this);
            const TriState now = (rtf.*get)();
            // The negation of a mixed state is mixed, which the control refuses.
            (rtf.*set)(now == TriState::Mixed ? TriState::Mixed
                       : now == TriState::Set ? TriState::Unset
                                              : TriState::Set);
        });
        // Reads the style back from the text instead of assuming the change took effect. The
        // button is down only for Set: an Unset selection turns Set and gives 1, a Set one gives
        // 0, and a Mixed one also shows 0.
        r.step([&] { button.setValue((activeRtf(*this).*get)() == TriState::Set ? 1 : 0); });
    };

    // Save goes to files::toolbarSave and not to the menu's handler, so a change to
    // mnuFileSave_Click does not reach this button. The alignment branches set the text only and
    // leave the button's value alone.
    if (key == QLatin1String(toolkeys::New))
        r.step([&] { CreateDocumentWindow(); });
    else if (key == QLatin1String(toolkeys::Open))
        r.step([&] { mnuFileOpen_Click(); });
    else if (key == QLatin1String(toolkeys::Save))
        r.step([&] { files::toolbarSave(*this); });
    else if (key == QLatin1String(toolkeys::Print))
        r.step([&] { mnuFilePrint_Click(); });
    else if (key == QLatin1String(toolkeys::Cut))
        r.step([&] { mnuEditCut_Click(); });
    else if (key == QLatin1String(toolkeys::Copy))
        r.step([&] { mnuEditCopy_Click(); });
    else if (key == QLatin1String(toolkeys::Paste))
        r.step([&] { mnuEditPaste_Click(); });
    else if (key == QLatin1String(toolkeys::Bold))
        switchStyle(&RichTextBox::SelBold, &RichTextBox::setSelBold);
    else if (key == QLatin1String(toolkeys::Italic))
        switchStyle(&RichTextBox::SelItalic, &RichTextBox::setSelItalic);
    else if (key == QLatin1String(toolkeys::Underline))
        switchStyle(&RichTextBox::SelUnderline, &RichTextBox::setSelUnderline);
    else if (key == QLatin1String(toolkeys::AlignLeft))
        r.step([&] { activeRtf(*this).setSelAlignment(Alignment::Left); });
    else if (key == QLatin1String(toolkeys::Center))
        r.step([&] { activeRtf(*this).setSelAlignment(Alignment::Center); });
    else if (key == QLatin1String(toolkeys::AlignRight))
        r.step([&] { activeRtf(*this).setSelAlignment(Alignment::Right); });
}
