#pragma once
// Per-user data protection: CryptProtectData and CryptUnprotectData. The data is sealed with
// AES-256-GCM under a key of the user, kept in VEMO_ROOT/protect/user-<uid>.key (mode 0600,
// made on first use), so only that user of that root can open it again. The optional entropy
// is bound into the seal as associated data. Output blocks are freed with LocalFree.

#include "Platform/Base/WinTypes.h"

typedef struct _CRYPTOAPI_BLOB {
    DWORD cbData;
    BYTE* pbData;
} DATA_BLOB, *PDATA_BLOB;

#define CRYPTPROTECT_UI_FORBIDDEN 0x1

// FALSE with ERROR_INVALID_PARAMETER (no input or output), or with the failure of the key file.
BOOL CryptProtectData(DATA_BLOB* dataIn, LPCWSTR description, DATA_BLOB* entropy, void* reserved, void* prompt,
                      DWORD flags, DATA_BLOB* dataOut);
// FALSE with ERROR_INVALID_DATA when the block was not sealed by this user (or was changed).
// The description is not kept: `description`, when given, receives null.
BOOL CryptUnprotectData(DATA_BLOB* dataIn, LPWSTR* description, DATA_BLOB* entropy, void* reserved, void* prompt,
                        DWORD flags, DATA_BLOB* dataOut);
