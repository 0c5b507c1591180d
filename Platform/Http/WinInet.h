#pragma once
// WinINet's connection check.
//
// InternetCheckConnectionW(url, FLAG_ICC_FORCE_CONNECTION, 0) opens a TCP connection to the
// host and port of the URL (http 80, https 443 unless the URL names a port) and closes it
// again: TRUE when the connection was made within 5 s. Without the flag, or without a URL,
// it answers FALSE with ERROR_NOT_SUPPORTED (there is no cached-server list to consult here).

#include "Platform/Base/WinTypes.h"

#define FLAG_ICC_FORCE_CONNECTION 0x00000001

BOOL InternetCheckConnectionW(LPCWSTR url, DWORD flags, DWORD reserved);
