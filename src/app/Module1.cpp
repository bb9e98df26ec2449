#include "Module1.h"

#include "frmMain.h"

namespace Module1 {
void Main(SettingsStore* store)
{
    auto* form = new frmMain(store);
    form->setAttribute(Qt::WA_DeleteOnClose);
    gMainForm = form;
    form->show();
}
} // namespace Module1
