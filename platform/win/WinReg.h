#pragma once
// The registry: a persistent tree of keys and typed values with the platform's functions,
// handles, access rights and error codes.
//
// The tree lives in one file, by default $XDG_CONFIG_HOME/qoz/registry.txt (or
// ~/.config/qoz/registry.txt). Every change is written at once to a temporary file beside it,
// which is then renamed over the store, so a crash leaves either the old or the new store. Each
// call first checks whether another process has replaced the file and rereads it if so; calls
// that change the store hold an exclusive lock on "<store>.lock" meanwhile, so concurrent
// writers in several processes lose nothing.
//
// The store file is UTF-8 text, one record a line:
//     QOZREG 1                                  signature and format version
//     key <lastwrite> <root>\<name>\<name>      a key (lastwrite: FILETIME ticks, decimal)
//     val <name> <type> <data>                  a value of the key above it
//     end <records>                             the number of key and val lines before it
// Names are escaped: bytes up to the space, '%', '@', '\' (in value names) and 0x7F are written
// as %XX, and the empty value name as "@". <type> is the REG_* number; <data> is "-" (no
// bytes), "str:<escaped text>" (UTF-16 text ending in exactly one NUL), "u32:<decimal>" (a
// 4-byte REG_DWORD), "u64:<decimal>" (an 8-byte REG_QWORD) or "hex:<bytes>". A file that does
// not parse, or lacks its end record (a truncated copy), makes every call fail with
// ERROR_BADDB; the file is left untouched until someone repairs or removes it.

#include "win/WinBase.h"
#include "win/WinTypes.h"

using LSTATUS = LONG;
using REGSAM = DWORD;
using PHKEY = HKEY*;
using LPDWORD = DWORD*;
using LPBYTE = BYTE*;
using LPCBYTE = const BYTE*;

// Predefined keys. The values are the platform's sign-extended handles; any handle whose low
// 32 bits name a root is accepted as that root.
#define QOZ_ROOT_HKEY(v) (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(v)))))
#define HKEY_CLASSES_ROOT QOZ_ROOT_HKEY(0x80000000u)
#define HKEY_CURRENT_USER QOZ_ROOT_HKEY(0x80000001u)
#define HKEY_LOCAL_MACHINE QOZ_ROOT_HKEY(0x80000002u)
#define HKEY_USERS QOZ_ROOT_HKEY(0x80000003u)
#define HKEY_PERFORMANCE_DATA QOZ_ROOT_HKEY(0x80000004u)
#define HKEY_CURRENT_CONFIG QOZ_ROOT_HKEY(0x80000005u)
#define HKEY_DYN_DATA QOZ_ROOT_HKEY(0x80000006u)

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
inline constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
inline constexpr DWORD REG_LINK = 6;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;
inline constexpr DWORD REG_QWORD_LITTLE_ENDIAN = 11;

// Access rights.
inline constexpr REGSAM DELETE = 0x00010000;
inline constexpr REGSAM READ_CONTROL = 0x00020000;
inline constexpr REGSAM STANDARD_RIGHTS_READ = READ_CONTROL;
inline constexpr REGSAM STANDARD_RIGHTS_WRITE = READ_CONTROL;
inline constexpr REGSAM STANDARD_RIGHTS_ALL = 0x001F0000;
inline constexpr REGSAM SYNCHRONIZE = 0x00100000;
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM KEY_READ = 0x00020019;
inline constexpr REGSAM KEY_WRITE = 0x00020006;
inline constexpr REGSAM KEY_EXECUTE = 0x00020019;
inline constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

// RegCreateKeyEx options and dispositions.
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_OPTION_VOLATILE = 1;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Error codes the registry functions return besides those of WinBase.h (ERROR_SUCCESS,
// ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER,
// ERROR_MORE_DATA).
enum : DWORD {
    ERROR_WRITE_FAULT = 29,
    ERROR_BAD_PATHNAME = 161,
    ERROR_NO_MORE_ITEMS = 259,
    ERROR_BADDB = 1009,
    ERROR_KEY_DELETED = 1018,
};

LSTATUS RegOpenKeyEx(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LSTATUS RegCreateKeyEx(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                       REGSAM samDesired, void* lpSecurityAttributes, PHKEY phkResult,
                       LPDWORD lpdwDisposition);
LSTATUS RegCloseKey(HKEY hKey);
LSTATUS RegFlushKey(HKEY hKey);
LSTATUS RegQueryValueEx(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                        LPDWORD lpcbData);
LSTATUS RegSetValueEx(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, LPCBYTE lpData, DWORD cbData);
// Deletes a key without subkeys (ERROR_ACCESS_DENIED when it has some, as on the platform).
LSTATUS RegDeleteKey(HKEY hKey, LPCWSTR lpSubKey);
// Deletes a subkey (or, with an empty name, the values and subkeys of hKey) and all below it.
LSTATUS RegDeleteTree(HKEY hKey, LPCWSTR lpSubKey);
LSTATUS RegDeleteValue(HKEY hKey, LPCWSTR lpValueName);
// lpcchName holds the buffer size in characters including the terminator; it receives the
// length without it. Subkeys enumerate in case-insensitive name order, values in creation order.
LSTATUS RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                     LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
LSTATUS RegEnumValue(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                     LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
LSTATUS RegQueryInfoKey(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                        LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                        LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                        PFILETIME lpftLastWriteTime);

// The store file in use; an empty name selects the default location again. Open handles stay
// valid and address the same paths in the newly selected store.
void SetRegistryStoreFile(const String& FileName);
String GetRegistryStoreFile();
// Why the store is unusable (a damaged file: its name, the line and what is wrong there), or
// empty when it is fine.
String GetRegistryStoreError();
