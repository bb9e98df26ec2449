/*
 * Keeps the main window's rectangle in the settings store as four texts in twips. load checks each
 * value by itself through read and then the whole rectangle against the screens, while save writes
 * without checks. toText and fromText must stay a matching pair.
 */
#include "Placement.h"

#include "controls/SettingsStore.h"
#include "controls/Twips.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

#include <cmath>

namespace placement {
namespace {
const QString App = QStringLiteral("Vantorel");
const QString Section = QStringLiteral("Settings");
// Widgets take coordinates within this range; beyond it the window would be unusable.
constexpr int MaxPixels = 32000;

// The fallback goes to the store as text, so a missing key takes the same path as a stored one.
// Positions may be negative, as on a screen left of the main one, but a size must be above zero.
double read(const SettingsStore& store, const char* key, double fallback, bool isSize)
{
    double v = 0;
    const QString text = store.GetSetting(App, Section, QLatin1String(key), toText(fallback));
    if (!fromText(text, &v))
        return fallback;
    const double px = std::abs(twips::exactPixelsX(v));
    if (px > MaxPixels || (isSize && v <= 0))
        return fallback;
    return v;
}

// Touching one screen is enough. With no screens to compare against, the rectangle is accepted.
bool onSomeScreen(const QRect& r)
{
    const auto screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return true;
    for (const QScreen* s : screens) {
        if (s->geometry().intersects(r))
            return true;
    }
    return false;
}
} // namespace

// Nine significant digits bring a float back unchanged.
QString toText(double value)
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(static_cast<float>(value), 'g', 9);
}

// Tries the user's locale, then the C locale, so "6500.5" can still be read where the decimal sign
// is a comma. Leaves value untouched on failure.
bool fromText(const QString& text, double* value)
{
    bool ok = false;
    QLocale l;
    float v = l.toFloat(text.trimmed(), &ok);
    if (!ok)
        v = QLocale::c().toFloat(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

QRectF load(const SettingsStore& store)
{
    const QRectF r(read(store, "MainLeft", DefaultLeft, false),
                   read(store, "MainTop", DefaultTop, false),
                   read(store, "MainWidth", DefaultWidth, true),
                   read(store, "MainHeight", DefaultHeight, true));
    if (!onSomeScreen(twips::toPixels(r.left(), r.top(), r.width(), r.height())))
        return QRectF(DefaultLeft, DefaultTop, DefaultWidth, DefaultHeight);
    return r;
}

void save(SettingsStore& store, const QRectF& r)
{
    store.SaveSetting(App, Section, QStringLiteral("MainLeft"), toText(r.left()));
    store.SaveSetting(App, Section, QStringLiteral("MainTop"), toText(r.top()));
    store.SaveSetting(App, Section, QStringLiteral("MainWidth"), toText(r.width()));
    store.SaveSetting(App, Section, QStringLiteral("MainHeight"), toText(r.height()));
}

} // namespace placement
