/*
 * Runs a browser window: the address box and toolbar start navigations in the web control, and the
 * control's events update the caption and the address list. The first Show() runs Form_Load, which
 * shows the window, lays it out and loads StartingAddress. While the control is busy, a timer
 * polls it and keeps the caption at "Working...". Selecting the reached address in the list raises
 * Click like a user's choice; SuppressNavigation stops that from loading the page again.
 */
#include "frmBrowser.h"

#include "ComboBox.h"
#include "WebBrowser.h"
#include "WebEngineModule.h"
#include "controls/ErrorModes.h"
#include "controls/Toolbar.h"
#include "controls/Twips.h"

#include <QIcon>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTimer>

#include <array>

namespace {

struct Rect
{
    double left, top, width, height;
};

// The window as it is created, in twips.
constexpr double DesignWidth = 6540;
constexpr double DesignHeight = 5025;
constexpr double ToolbarHeight = 540;
constexpr double AddressStripHeight = 675;
constexpr Rect LabelDesign{45, 60, 3075, 255};
constexpr Rect AddressBoxDesign{45, 300, 3795, 315};
// Its top is where the address strip ends: 540 for the toolbar plus 675 for the strip gives 1215.
constexpr Rect BrowserDesign{50, 1215, 5393, 3734};
constexpr int TimerIntervalMs = 5;

struct ToolbarItem
{
    const char* key;
    const char* themeIcon;
    const char* picture;
};

// The keys are what tbToolBar_ButtonClick compares; one renamed only here would still start the
// indicator but call no method.
constexpr std::array<ToolbarItem, 6> ToolbarItems{{
    {"Back", "go-previous", "back"},
    {"Forward", "go-next", "forward"},
    {"Stop", "process-stop", "stop"},
    {"Refresh", "view-refresh", "refresh"},
    {"Home", "go-home", "home"},
    {"Search", "system-search", "search"},
}};

void place(QWidget& w, const Rect& r)
{
    w.setGeometry(twips::toPixels(r.left, r.top, r.width, r.height));
}

double topOf(const QWidget& w)
{
    return twips::fromPixelsY(w.y());
}
double heightOf(const QWidget& w)
{
    return twips::fromPixelsY(w.height());
}

} // namespace

frmBrowser::frmBrowser(WebBrowser* browser, QWidget* parent)
    : QWidget(parent), tbToolBar(new Toolbar(this)), picAddress(new QWidget(this)),
      lblAddress(new QLabel(tr("&Address:"), picAddress)), cboAddress(new ComboBox(picAddress)),
      brwWebBrowser(browser ? browser : webengine::createWebBrowser(this)),
      timTimer(new QTimer(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Korvane ZIVUVOZIRAD 2.5"));
    resize(designSize());

    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar->setIconSize(QSize(24, 24));
    for (const ToolbarItem& item : ToolbarItems) {
        const QString key = QString::fromLatin1(item.key);
        const QIcon fallback(QStringLiteral(":/icons/browser/%1.svg").arg(item.picture));
        tbToolBar->addButton(key, key,
                             QIcon::fromTheme(QString::fromLatin1(item.themeIcon), fallback),
                             ButtonStyle::Plain);
    }

    picAddress->setObjectName(QStringLiteral("picAddress"));
    lblAddress->setObjectName(QStringLiteral("lblAddress"));
    lblAddress->setBuddy(cboAddress);
    place(*lblAddress, LabelDesign);
    cboAddress->setObjectName(QStringLiteral("cboAddress"));
    place(*cboAddress, AddressBoxDesign);
    cboAddress->setText(QStringLiteral("Combo1"));

    // A control passed in by the caller becomes a child here, so it is deleted with the window.
    brwWebBrowser->setParent(this);
    brwWebBrowser->setObjectName(QStringLiteral("brwWebBrowser"));
    place(*brwWebBrowser, BrowserDesign);

    timTimer->setInterval(TimerIntervalMs);
    // A hidden widget gets its resize event only when shown, so the bars are placed explicitly
    // here.
    dock();

    setTabOrder(brwWebBrowser, cboAddress);
    setTabOrder(cboAddress, tbToolBar);

    connect(cboAddress, &ComboBox::Click, this,
            [this] { runHandler([&] { cboAddress_Click(); }); });
    connect(cboAddress, &ComboBox::KeyPress, this, &frmBrowser::cboAddress_KeyPress);
    connect(tbToolBar, &Toolbar::ButtonClick, this, &frmBrowser::tbToolBar_ButtonClick);
    connect(timTimer, &QTimer::timeout, this, [this] { runHandler([&] { timTimer_Timer(); }); });
    brwWebBrowser->DownloadComplete = [this] { brwWebBrowser_DownloadComplete(); };
    brwWebBrowser->NavigateComplete2 = [this](QObject* pDisp, const QString& URL) {
        brwWebBrowser_NavigateComplete2(pDisp, URL);
    };
}

frmBrowser::~frmBrowser()
{
    // The control outlives this part of the window while the children are deleted.
    brwWebBrowser->DownloadComplete = nullptr;
    brwWebBrowser->NavigateComplete2 = nullptr;
}

QSize frmBrowser::designSize()
{
    return QSize(twips::toPixelsX(DesignWidth), twips::toPixelsY(DesignHeight));
}

double frmBrowser::ScaleWidth() const
{
    return twips::fromPixelsX(width());
}
double frmBrowser::ScaleHeight() const
{
    return twips::fromPixelsY(height());
}

void frmBrowser::Show()
{
    if (!loaded) {
        // Set before Form_Load because showing the window there can deliver a resize event, which
        // reaches Form_Resize only once loaded is true.
        loaded = true;
        Form_Load();
        return;
    }
    show();
}

void frmBrowser::setIndicator(bool on)
{
    if (!on)
        timTimer->stop();
    else if (!timTimer->isActive())
        timTimer->start();
}

// The toolbar and the address strip keep to the top edge at full width.
void frmBrowser::dock()
{
    tbToolBar->setGeometry(0, 0, width(), twips::toPixelsY(ToolbarHeight));
    picAddress->setGeometry(0, tbToolBar->height(), width(), twips::toPixelsY(AddressStripHeight));
}

void frmBrowser::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    dock();
    if (loaded)
        Form_Resize();
}

void frmBrowser::Form_Load()
{
    ResumeNext r;
    r.step([&] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->show();
        show();
    });
    r.step([&] { tbToolBar->update(); });
    r.step([&] { Form_Resize(); });
    // Puts the box 15 twips under the label: 60 + 255 + 15 gives 330, in place of the design's
    // 300.
    r.step([&] { cboAddress->Move(50, topOf(*lblAddress) + heightOf(*lblAddress) + 15); });
    if (StartingAddress.isEmpty())
        return;
    r.step([&] { cboAddress->setText(StartingAddress); });
    // Listed now so that brwWebBrowser_NavigateComplete2 can move this entry to the top instead of
    // adding a second one, if the control reports the same string.
    r.step([&] { cboAddress->AddItem(cboAddress->Text()); });
    // Started before Navigate: should that throw and leave the control idle, the next tick stops
    // the timer and sets the caption from LocationName().
    r.step([&] { setIndicator(true); });
    r.step([&] { brwWebBrowser->Navigate(StartingAddress); });
}

// Leaves 100 twips free below the page: at the design height, 5025 - (540 + 675) - 100 gives 3710.
// With less than 1315 twips of height the result is negative, the setter throws and the control
// keeps its old height.
void frmBrowser::Form_Resize()
{
    ResumeNext r;
    r.step([&] { cboAddress->setWidth(ScaleWidth() - 100); });
    r.step([&] { brwWebBrowser->setWidth(ScaleWidth() - 100); });
    r.step([&] {
        brwWebBrowser->setHeight(ScaleHeight() - (topOf(*picAddress) + heightOf(*picAddress)) -
                                 100);
    });
}

void frmBrowser::cboAddress_Click()
{
    if (SuppressNavigation)
        return;
    setIndicator(true);
    brwWebBrowser->Navigate(cboAddress->Text());
}

// ComboBox raises Click for a list choice, not for Enter, so Enter is passed on here, before the
// box itself handles the key.
void frmBrowser::cboAddress_KeyPress(qint16 KeyAscii)
{
    ResumeNext r;
    if (KeyAscii == 13)
        r.step([&] { cboAddress_Click(); });
}

void frmBrowser::tbToolBar_ButtonClick(ToolbarButton& Button)
{
    ResumeNext r;
    r.step([&] { setIndicator(true); });
    QString key;
    r.step([&] { key = Button.Key(); });
    if (key == QLatin1String("Back"))
        r.step([&] { brwWebBrowser->GoBack(); });
    else if (key == QLatin1String("Forward"))
        r.step([&] { brwWebBrowser->GoForward(); });
    else if (key == QLatin1String("Refresh"))
        r.step([&] { brwWebBrowser->Refresh(); });
    else if (key == QLatin1String("Home"))
        r.step([&] { brwWebBrowser->GoHome(); });
    else if (key == QLatin1String("Search"))
        r.step([&] { brwWebBrowser->GoSearch(); });
    else if (key == QLatin1String("Stop")) {
        // Off first, so that no later tick puts "Working..." back; the caption is then set here
        // because the timer no longer does it.
        r.step([&] { setIndicator(false); });
        r.step([&] { brwWebBrowser->Stop(); });
        r.step([&] { setCaption(brwWebBrowser->LocationName()); });
    }
}

void frmBrowser::timTimer_Timer()
{
    bool busy = false;
    try {
        busy = brwWebBrowser->Busy();
    } catch (...) {
        // A control that cannot tell must not keep the indicator polling it for ever.
        setIndicator(false);
        throw;
    }
    if (!busy) {
        // Stopped before the title is read, so a LocationName() that throws does so once and not
        // on every tick.
        setIndicator(false);
        setCaption(brwWebBrowser->LocationName());
    } else {
        setCaption(tr("Working..."));
    }
}

void frmBrowser::brwWebBrowser_DownloadComplete()
{
    ResumeNext r;
    r.step([&] { setCaption(brwWebBrowser->LocationName()); });
}

void frmBrowser::brwWebBrowser_NavigateComplete2(QObject*, const QString&)
{
    ResumeNext r;
    r.step([&] { setCaption(brwWebBrowser->LocationName()); });
    int found = -1;
    r.step([&] {
        // Takes the control's own address, not the URL argument, because a frame's navigation
        // lands here too.
        const QString reached = brwWebBrowser->LocationURL();
        for (int i = 0; i < cboAddress->ListCount(); ++i) {
            if (cboAddress->List(i) == reached) {
                found = i;
                break;
            }
        }
    });
    SuppressNavigation = true;
    // Removed before the insertion, which would shift the index by one and be refused on a full
    // list. With A, B, C listed and C reached, found is 2 and the list becomes C, A, B.
    if (found >= 0)
        r.step([&] { cboAddress->RemoveItem(found); });
    r.step([&] { cboAddress->AddItem(brwWebBrowser->LocationURL(), 0); });
    r.step([&] { cboAddress->setListIndex(0); });
    SuppressNavigation = false;
}
