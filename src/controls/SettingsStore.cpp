/*
 * Reads and writes text settings through a QSettings object built afresh for each call, so the
 * class holds no state between calls.
 */
#include "SettingsStore.h"

#include <QSettings>

QString QSettingsStore::GetSetting(const QString& app, const QString& section, const QString& key,
                                   const QString& defaultValue) const
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, app, app);
    // Section "Main" and key "Left" address the entry "Main/Left".
    return s.value(section + QLatin1Char('/') + key, defaultValue).toString();
}

void QSettingsStore::SaveSetting(const QString& app, const QString& section, const QString& key,
                                 const QString& value)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, app, app);
    s.setValue(section + QLatin1Char('/') + key, value);
    s.sync();
}
