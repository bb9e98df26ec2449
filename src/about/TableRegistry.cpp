/*
 * Hands out numbered handles to key snapshots and answers value queries from them. A handle works
 * from a successful open until its close; after that it is refused as invalid, and numbers are not
 * taken up again by later opens.
 */
#include "TableRegistry.h"

#include <cstring>

namespace about {

LONG TableRegistry::RegOpenKeyExA(HKEY hKey, const QByteArray& lpSubKey, DWORD, DWORD,
                                  HKEY& phkResult)
{
    phkResult = 0;
    std::optional<RegistryKey> key = findKey(hKey, lpSubKey);
    if (!key)
        return ERROR_FILE_NOT_FOUND;
    phkResult = nextHandle++;
    open.insert(phkResult, std::move(*key));
    return ERROR_SUCCESS;
}

LONG TableRegistry::RegQueryValueExA(HKEY hKey, const QByteArray& lpValueName, DWORD, DWORD& lpType,
                                     char* lpData, DWORD& lpcbData)
{
    const auto key = open.constFind(hKey);
    if (key == open.constEnd())
        return ERROR_INVALID_HANDLE;
    const auto value = key->constFind(lpValueName.toLower());
    if (value == key->constEnd())
        return ERROR_FILE_NOT_FOUND;
    lpType = value->type;
    const auto size = static_cast<DWORD>(value->data.size());
    // The caller's room is saved before the needed size replaces it. With room for 4 and 20 bytes
    // of data, the caller gets 20 and ERROR_MORE_DATA, and nothing is copied.
    const DWORD room = lpcbData;
    lpcbData = size;
    if (size > room)
        return ERROR_MORE_DATA;
    if (lpData && size > 0)
        std::memcpy(lpData, value->data.constData(), size);
    return ERROR_SUCCESS;
}

LONG TableRegistry::RegCloseKey(HKEY hKey)
{
    return open.remove(hKey) > 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

} // namespace about
