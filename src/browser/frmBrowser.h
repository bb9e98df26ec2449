#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

class ComboBox;
class QLabel;
class QTimer;
class Toolbar;
class ToolbarButton;
class WebBrowser;

// A browser window: navigation toolbar, address strip with the history of visited addresses
// (entry 0 newest), the web-browser control below, and the caption as busy indicator.
class frmBrowser final : public QWidget
{
    Q_OBJECT
public:
    // Without a control given, one is made by the web engine module.
    explicit frmBrowser(WebBrowser* browser = nullptr, QWidget* parent = nullptr);
    ~frmBrowser() override;

    // The address opened when the window loads; set before Show.
    QString StartingAddress;

    Toolbar* const tbToolBar;
    QWidget* const picAddress;
    QLabel* const lblAddress;
    ComboBox* const cboAddress;
    WebBrowser* const brwWebBrowser;
    QTimer* const timTimer;

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString& caption) { setWindowTitle(caption); }
    // The client area the window is designed at (6540 x 5025 twips), in pixels.
    static QSize designSize();
    double ScaleWidth() const;
    double ScaleHeight() const;
    // Shows the window, loading it the first time.
    void Show();

    void Form_Load();
    void Form_Resize();
    void cboAddress_Click();
    void cboAddress_KeyPress(qint16 KeyAscii);
    void tbToolBar_ButtonClick(ToolbarButton& Button);
    void timTimer_Timer();
    void brwWebBrowser_DownloadComplete();
    void brwWebBrowser_NavigateComplete2(QObject* pDisp, const QString& URL);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void dock();
    void setIndicator(bool on);

    bool SuppressNavigation = false;
    bool loaded = false;
};
