#pragma once

class SettingsStore;

namespace Module1 {
// Makes the main window, keeps it in gMainForm and shows it. The store is the per-user
// settings store unless one is given (tests).
void Main(SettingsStore* store = nullptr);
} // namespace Module1
