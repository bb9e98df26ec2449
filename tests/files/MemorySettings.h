/*
 * Keeps settings in memory, in a hash keyed by app, section and key joined with slashes; a key not
 * saved before gives the caller's default, and nothing outlives the object.
 */
#pragma once

#include "controls/SettingsStore.h"

#include <QHash>

class MemorySettings final : public SettingsStore
{
public:
    QString GetSetting(const QString& app, const QString& section, const QString& key,
                       const QString& defaultValue) const override
    {
        return values.value(app + '/' + section + '/' + key, defaultValue);
    }
    void SaveSetting(const QString& app, const QString& section, const QString& key,
                     const QString& value) override
    {
        values.insert(app + '/' + section + '/' + key, value);
    }
    QHash<QString, QString> values;
};
