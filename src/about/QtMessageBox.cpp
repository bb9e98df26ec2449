/*
 * Shows a prompt in a modal Qt box and waits for it to close.
 */
#include "QtMessageBox.h"

#include <QMessageBox>

namespace about {

void QtMessageBox::MsgBox(const QString& prompt, const QString& title)
{
    QMessageBox box(QMessageBox::NoIcon, title, prompt, QMessageBox::Ok, owner);
    box.setObjectName(QStringLiteral("MsgBox"));
    // Keeps a prompt containing tags from being shown as rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace about
