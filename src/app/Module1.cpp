/*
 * Creates the main window, which frees itself on closing, and opens the given files once it is
 * shown.
 */
#include "Module1.h"

#include "frmMain.h"

namespace Module1 {
void Main(SettingsStore* store, const QStringList& files)
{
    auto* form = new frmMain(store, nullptr, files);
    form->setAttribute(Qt::WA_DeleteOnClose);
    gMainForm = form;
    form->show();
    if (!files.isEmpty())
        form->openStartFiles();
}
} // namespace Module1
