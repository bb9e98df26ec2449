#pragma once

#include <QByteArray>

#include <cstdint>

namespace about {

using HKEY = std::uint32_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;

inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;
inline constexpr DWORD KEY_READ = 0x20019;

inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_MORE_DATA = 234;

inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_DWORD = 4;

// The read-only part of the Windows registry API, with its calling conventions: names arrive in
// the ANSI code page, a handle of 0 is no key, and data that does not fit the caller's buffer is
// refused with ERROR_MORE_DATA and the size it needs.
class Registry
{
public:
    virtual ~Registry() = default;
    virtual LONG RegOpenKeyExA(HKEY hKey, const QByteArray& lpSubKey, DWORD ulOptions,
                               DWORD samDesired, HKEY& phkResult) = 0;
    virtual LONG RegQueryValueExA(HKEY hKey, const QByteArray& lpValueName, DWORD lpReserved,
                                  DWORD& lpType, char* lpData, DWORD& lpcbData) = 0;
    virtual LONG RegCloseKey(HKEY hKey) = 0;
};

} // namespace about
