#pragma once

#include "Registry.h"

#include <QMap>

#include <optional>

namespace about {

struct RegistryValue
{
    DWORD type = REG_SZ;
    QByteArray data;
};

// Value names (lower case) to values: one key's contents.
using RegistryKey = QMap<QByteArray, RegistryValue>;

// The handle and buffer rules of the registry API over keys that a subclass finds by name. A key
// is read when it is opened; its handle keeps that snapshot until it is closed.
class TableRegistry : public Registry
{
public:
    LONG RegOpenKeyExA(HKEY hKey, const QByteArray& lpSubKey, DWORD ulOptions, DWORD samDesired,
                       HKEY& phkResult) override;
    LONG RegQueryValueExA(HKEY hKey, const QByteArray& lpValueName, DWORD lpReserved, DWORD& lpType,
                          char* lpData, DWORD& lpcbData) override;
    LONG RegCloseKey(HKEY hKey) override;

    int openKeyCount() const { return static_cast<int>(open.size()); }

protected:
    // The key at keyPath under root, or nothing when there is no such key. Names compare
    // without regard to case, as the registry's do.
    virtual std::optional<RegistryKey> findKey(HKEY root, const QByteArray& keyPath) const = 0;

private:
    QMap<HKEY, RegistryKey> open;
    HKEY nextHandle = 1;
};

} // namespace about
