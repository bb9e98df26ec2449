#include "AboutBox.h"

#include "frmAbout.h"

#include <QPointer>

namespace about {

void showModal(QWidget* owner)
{
    // Guarded: the owner may go, and take the box with it, while the box is open.
    QPointer<frmAbout> box = new frmAbout(owner);
    box->exec();
    delete box;
}

} // namespace about
