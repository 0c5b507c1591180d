#pragma once
// The registry: hives HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE and HKEY_USERS, each a file under
// VEMO_ROOT/registry, shared by every process of the root.
//
// - HKEY_CLASSES_ROOT is the platform's view of HKEY_CURRENT_USER\Software\Classes over
//   HKEY_LOCAL_MACHINE\SOFTWARE\Classes: a key is the user's when the user's hive has it, else
//   the machine's; its values are those of that key and writes go to it; its sub-keys are
//   both hives' together. A key made through the view that neither has is made in the machine's
//   hive; a key deleted through it goes from the hive that holds it.
// - Key names are case-insensitive and case-preserving; paths use "\" ("a\b\c"). Sub-keys
//   enumerate in name order (case-insensitive), values in the order they were made.
//   HKEY_CURRENT_USER\Software and HKEY_LOCAL_MACHINE\SOFTWARE always exist.
// - Data is kept as the bytes given, with its type. Sizes (cbData) are in bytes of the data
//   as it lies in memory; WCHAR is 4 bytes here, so a REG_SZ of n characters with its
//   terminator is (n + 1) * sizeof(WCHAR) bytes. Write and read sizes with sizeof(WCHAR).
// - A change is written at once (a new file renamed over the old one, under a lock) and seen
//   by every other process at its next call; readers use a parsed copy that is checked
//   against the hive's change counter on every call.
// - Access rights are checked as on the platform: querying needs KEY_QUERY_VALUE, setting or
//   deleting values KEY_SET_VALUE, making sub-keys KEY_CREATE_SUB_KEY, enumerating sub-keys
//   KEY_ENUMERATE_SUB_KEYS. The predefined keys have every right.
// - An open key whose key was deleted answers ERROR_KEY_DELETED.

#include "Platform/Base/WinTypes.h"

typedef struct HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;
typedef LONG LSTATUS;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))

#ifndef DELETE
#define DELETE 0x00010000u
#endif
#ifndef READ_CONTROL
#define READ_CONTROL 0x00020000u
#endif
#ifndef SYNCHRONIZE
#define SYNCHRONIZE 0x00100000u
#endif
#ifndef STANDARD_RIGHTS_READ
#define STANDARD_RIGHTS_READ READ_CONTROL
#define STANDARD_RIGHTS_WRITE READ_CONTROL
#define STANDARD_RIGHTS_ALL 0x001F0000u
#endif

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_WOW64_64KEY 0x0100u
#define KEY_WOW64_32KEY 0x0200u
#define KEY_READ 0x00020019u
#define KEY_WRITE 0x00020006u
#define KEY_EXECUTE KEY_READ
#define KEY_ALL_ACCESS 0x000F003Fu

#define REG_OPTION_NON_VOLATILE 0x00000000u
#define REG_OPTION_VOLATILE 0x00000001u

#define REG_CREATED_NEW_KEY 0x00000001u
#define REG_OPENED_EXISTING_KEY 0x00000002u

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_DWORD_LITTLE_ENDIAN 4u
#define REG_DWORD_BIG_ENDIAN 5u
#define REG_LINK 6u
#define REG_MULTI_SZ 7u
#define REG_QWORD 11u
#define REG_QWORD_LITTLE_ENDIAN 11u

// RegGetValueW type filters and options.
#define RRF_RT_REG_NONE 0x00000001u
#define RRF_RT_REG_SZ 0x00000002u
#define RRF_RT_REG_EXPAND_SZ 0x00000004u
#define RRF_RT_REG_BINARY 0x00000008u
#define RRF_RT_REG_DWORD 0x00000010u
#define RRF_RT_REG_MULTI_SZ 0x00000020u
#define RRF_RT_REG_QWORD 0x00000040u
#define RRF_RT_DWORD (RRF_RT_REG_BINARY | RRF_RT_REG_DWORD)
#define RRF_RT_QWORD (RRF_RT_REG_BINARY | RRF_RT_REG_QWORD)
#define RRF_RT_ANY 0x0000FFFFu
#define RRF_NOEXPAND 0x10000000u
#define RRF_ZEROONFAILURE 0x20000000u

#ifndef ERROR_UNSUPPORTED_TYPE
#define ERROR_UNSUPPORTED_TYPE 1630L
#endif

// Opens an existing key (lpSubKey NULL or "" opens hKey again). ERROR_FILE_NOT_FOUND when
// missing.
LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
// Opens or makes the key and every missing parent; *lpdwDisposition (when given) tells
// REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY. Volatile keys are kept like the others.
LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                        REGSAM samDesired, const LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                        LPDWORD lpdwDisposition);
LSTATUS RegCloseKey(HKEY hKey);

// lpValueName NULL or "" is the key's default value. With lpData NULL only the size (and
// type) come back; a buffer too small gives ERROR_MORE_DATA and the size needed. The data
// comes back exactly as it was set (a string is terminated only when it was set so).
LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData);
LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                       DWORD cbData);
// As RegQueryValueExW on hKey\lpSubKey, with a type filter (RRF_RT_*): a value of another type
// gives ERROR_UNSUPPORTED_TYPE. Strings come back terminated (the size counts the terminator);
// REG_EXPAND_SZ is expanded (%NAME% from the environment) unless RRF_NOEXPAND is given.
LSTATUS RegGetValueW(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue, DWORD dwFlags, LPDWORD pdwType, PVOID pvData,
                     LPDWORD pcbData);
LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);
// Deletes a key without sub-keys (with sub-keys: ERROR_ACCESS_DENIED), its values with it.
LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
// Deletes hKey\lpSubKey with everything below it; lpSubKey NULL empties hKey itself (its
// sub-keys and values go, the key stays).
LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey);
// *lpcchName: characters of the buffer with the terminator in, without it out. ERROR_MORE_DATA
// when the name does not fit, ERROR_NO_MORE_ITEMS past the last sub-key. No class is kept.
LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                      LPWSTR lpClass, LPDWORD lpcchClass, LPFILETIME lpftLastWriteTime);
LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
// Counts, longest names (characters, without terminator), longest data (bytes), last write.
LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         LPFILETIME lpftLastWriteTime);
