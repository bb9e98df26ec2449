/*
 * Keeps settings in a hash keyed by application, section and key joined with slashes. A test seeds
 * values with set(), runs the code that uses the store and then looks at get() or at the list of
 * saved keys.
 */
#pragma once

#include "controls/SettingsStore.h"

#include <QHash>

// An in-memory settings store for tests.
class MemorySettingsStore final : public SettingsStore
{
public:
    QString GetSetting(const QString& app, const QString& section, const QString& key,
                       const QString& defaultValue) const override
    {
        return values.value(path(app, section, key), defaultValue);
    }
    void SaveSetting(const QString& app, const QString& section, const QString& key,
                     const QString& value) override
    {
        values.insert(path(app, section, key), value);
        // Only SaveSetting adds to this list, in call order and with repeats, so values seeded
        // through set() do not appear as writes.
        writes << key;
    }
    void set(const QString& key, const QString& value)
    {
        values.insert(path(QStringLiteral("Vantorel"), QStringLiteral("Settings"), key), value);
    }
    QString get(const QString& key) const
    {
        return values.value(path(QStringLiteral("Vantorel"), QStringLiteral("Settings"), key));
    }

    QHash<QString, QString> values;
    QStringList writes;

private:
    static QString path(const QString& a, const QString& s, const QString& k)
    {
        return a + QLatin1Char('/') + s + QLatin1Char('/') + k;
    }
};
