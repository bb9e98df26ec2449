#include "QtMessageBox.h"

#include <QMessageBox>

void QtMessageBox::show(QWidget* owner, const QString& title, const QString& text)
{
    QMessageBox::warning(owner, title, text);
}
