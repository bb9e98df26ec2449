/*
 * Builds the form, wraps it in a subwindow and places it before showing it. StartingAddress has to
 * be set before Show(), because the first Show() is what starts loading that address.
 */
#include "BrowserWindows.h"

#include "controls/ChildPlacement.h"
#include "frmBrowser.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace browser {

QString homePage()
{
    return QStringLiteral(VANTOREL_HOME_PAGE);
}

QWidget* openBrowserWindow(QMdiArea& area)
{
    auto* form = new frmBrowser;
    form->StartingAddress = homePage();
    QMdiSubWindow* sub = area.addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The window first takes its design size.
    const QSize frame = sub->size() - form->size();
    placeNewChild(area, *sub, frmBrowser::designSize() + frame.expandedTo({0, 0}));
    form->Show();
    area.setActiveSubWindow(sub);
    return form;
}

} // namespace browser
