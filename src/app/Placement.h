#pragma once

#include <QRectF>
#include <QString>

class SettingsStore;

// The main window's placement in the settings store: four decimal texts in twips.
namespace placement {

inline constexpr double DefaultLeft = 1000;
inline constexpr double DefaultTop = 1000;
inline constexpr double DefaultWidth = 6500;
inline constexpr double DefaultHeight = 6500;

// Reads the four values; one that cannot be read as a number or that a window would refuse
// falls back to its default, and a rectangle wholly off every screen to all four defaults.
QRectF load(const SettingsStore& store);
void save(SettingsStore& store, const QRectF& twipsRect);

// The number as the settings store keeps it, and back.
QString toText(double value);
bool fromText(const QString& text, double* value);

} // namespace placement
