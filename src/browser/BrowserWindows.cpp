#include "BrowserWindows.h"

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
    form->Show();
    area.setActiveSubWindow(sub);
    return form;
}

} // namespace browser
