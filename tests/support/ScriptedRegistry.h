#pragma once

#include "about/TableRegistry.h"

#include <QStringList>

namespace about {

// A registry whose keys and values a test writes, and which logs every call made to it:
// "open <key path> <access mask in hex>", "query <value name>", "close <handle>".
class ScriptedRegistry final : public TableRegistry
{
public:
    void addKey(HKEY root, const QByteArray& keyPath);
    void setValue(HKEY root, const QByteArray& keyPath, const QByteArray& valueName, DWORD type,
                  const QByteArray& data);
    // A string value as the registry stores it, with its terminating NUL.
    void setString(HKEY root, const QByteArray& keyPath, const QByteArray& valueName,
                   const QByteArray& text);

    const QStringList& log() const { return calls; }

    LONG RegOpenKeyExA(HKEY hKey, const QByteArray& lpSubKey, DWORD ulOptions, DWORD samDesired,
                       HKEY& phkResult) override;
    LONG RegQueryValueExA(HKEY hKey, const QByteArray& lpValueName, DWORD lpReserved, DWORD& lpType,
                          char* lpData, DWORD& lpcbData) override;
    LONG RegCloseKey(HKEY hKey) override;

protected:
    std::optional<RegistryKey> findKey(HKEY root, const QByteArray& keyPath) const override;

private:
    static QByteArray fullName(HKEY root, const QByteArray& keyPath);
    QMap<QByteArray, RegistryKey> keys;
    QStringList calls;
};

} // namespace about
