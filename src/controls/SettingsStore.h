#pragma once

#include <QString>

// The per-user settings store: text values addressed by application, section and key.
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;
    virtual QString GetSetting(const QString& app, const QString& section, const QString& key,
                               const QString& defaultValue) const = 0;
    virtual void SaveSetting(const QString& app, const QString& section, const QString& key,
                             const QString& value) = 0;
};

// Kept as an INI file in the user's configuration folder, one file per application title.
class QSettingsStore final : public SettingsStore
{
public:
    QString GetSetting(const QString& app, const QString& section, const QString& key,
                       const QString& defaultValue) const override;
    void SaveSetting(const QString& app, const QString& section, const QString& key,
                     const QString& value) override;
};
