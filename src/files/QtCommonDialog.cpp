#include "QtCommonDialog.h"

#include <QPrinter>

// Filled in by the files work.
QtCommonDialog::QtCommonDialog(QWidget* o) : owner(o) {}
QtCommonDialog::~QtCommonDialog() = default;
void QtCommonDialog::ShowOpen() {}
void QtCommonDialog::ShowSave() {}
void QtCommonDialog::ShowPrinter() {}
QPrinter* QtCommonDialog::hDC() { return printer.get(); }
