/*
 * Shows a message box whose text is taken literally, never as markup, and returns once it is
 * closed.
 */
#include "QtMessageBox.h"

#include <QMessageBox>

void QtMessageBox::show(QWidget* owner, const QString& title, const QString& text, Icon icon)
{
    QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, title, text,
                    QMessageBox::Ok, owner);
    box.setObjectName(QStringLiteral("MsgBox"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
