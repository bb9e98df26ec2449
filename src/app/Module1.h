#pragma once

#include <QStringList>

class SettingsStore;

namespace Module1 {
// Makes the main window, keeps it in gMainForm and shows it. The store is the per-user
// settings store unless one is given (tests). Files named (full paths, from the command line)
// then open each in its own document window, in place of the first empty document.
void Main(SettingsStore* store = nullptr, const QStringList& files = {});
} // namespace Module1
