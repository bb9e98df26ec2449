/*
 * Answers registry calls from a map that the test fills, logging each call before passing it to
 * the base class. Paths and value names are lower-cased as they are stored, and findKey() builds
 * its map key the same way, so the case of a path does not matter.
 */
#include "ScriptedRegistry.h"

namespace about {

// A root of 16 with the path Soft\Ware gives 10\soft\ware, so equal paths under different roots
// stay apart.
QByteArray ScriptedRegistry::fullName(HKEY root, const QByteArray& keyPath)
{
    return QByteArray::number(root, 16) + '\\' + keyPath.toLower();
}

void ScriptedRegistry::addKey(HKEY root, const QByteArray& keyPath)
{
    // operator[] inserts an empty key if there is none and leaves an existing one with its values.
    keys[fullName(root, keyPath)];
}

void ScriptedRegistry::setValue(HKEY root, const QByteArray& keyPath, const QByteArray& valueName,
                                DWORD type, const QByteArray& data)
{
    keys[fullName(root, keyPath)].insert(valueName.toLower(), {type, data});
}

void ScriptedRegistry::setString(HKEY root, const QByteArray& keyPath, const QByteArray& valueName,
                                 const QByteArray& text)
{
    // The NUL counts towards the size of the data: a text of 3 bytes is stored as 4.
    setValue(root, keyPath, valueName, REG_SZ, text + '\0');
}

LONG ScriptedRegistry::RegOpenKeyExA(HKEY hKey, const QByteArray& lpSubKey, DWORD ulOptions,
                                     DWORD samDesired, HKEY& phkResult)
{
    calls
        << QStringLiteral("open %1 0x%2").arg(QString::fromLatin1(lpSubKey)).arg(samDesired, 0, 16);
    return TableRegistry::RegOpenKeyExA(hKey, lpSubKey, ulOptions, samDesired, phkResult);
}

LONG ScriptedRegistry::RegQueryValueExA(HKEY hKey, const QByteArray& lpValueName, DWORD lpReserved,
                                        DWORD& lpType, char* lpData, DWORD& lpcbData)
{
    calls << QStringLiteral("query %1").arg(QString::fromLatin1(lpValueName));
    return TableRegistry::RegQueryValueExA(hKey, lpValueName, lpReserved, lpType, lpData, lpcbData);
}

LONG ScriptedRegistry::RegCloseKey(HKEY hKey)
{
    calls << QStringLiteral("close %1").arg(hKey);
    return TableRegistry::RegCloseKey(hKey);
}

std::optional<RegistryKey> ScriptedRegistry::findKey(HKEY root, const QByteArray& keyPath) const
{
    const auto key = keys.constFind(fullName(root, keyPath));
    if (key == keys.constEnd())
        return std::nullopt;
    return *key;
}

} // namespace about
