#pragma once
// The registrar: registry scripts, as a module keeps them among its resources (type
// "REGISTRY"), run in register or unregister mode over the registry.
//
// Grammar (UTF-8 text; words are case-insensitive, names keep their case):
//   script  := ( ROOT '{' item* '}' )*          ROOT: HKCR HKCU HKLM HKU or their long names
//   item    := key | value
//   key     := flag* NAME [ '=' TYPE DATA ] [ '{' item* '}' ]
//   value   := 'val' NAME '=' TYPE DATA
//   flag    := 'NoRemove' | 'ForceRemove' | 'Delete'
//   TYPE    := 's' (REG_SZ) | 'e' (REG_EXPAND_SZ) | 'd' (REG_DWORD, decimal or 0x hex) |
//              'b' (REG_BINARY, hex digits) | 'm' (REG_MULTI_SZ, strings split at "\0")
// NAME and DATA are words or texts in single quotes (a quote doubled inside stands for
// itself); a word that starts with "{" runs to its "}" ({GUID} names). "%NAME%" in a name or
// datum is replaced from the replacement table (names compared without case; "%%" is "%");
// a name that is not in the table is an error.
//
// Register: each key is made (a ForceRemove key's existing tree is deleted first; a Delete
// key is deleted and not made), its default value and values set. Unregister: a ForceRemove
// key goes with its tree; any other key loses the values the script sets and then goes when
// nothing is left in it, except a NoRemove key, which stays. Keys that do not exist are
// passed over.
//
// The whole script is read before the registry is touched: a script that does not parse
// writes nothing and fails with DISP_E_EXCEPTION, its line and the reason going to standard
// error ("registrar: line N: ..."). A failing registry call ends the run with its HRESULT.

#include <string>
#include <string_view>
#include <vector>

#include "Platform/Com/Bstr.h"
#include "Platform/Com/Unknown.h"

struct _ATL_REGMAP_ENTRY {
    LPCOLESTR szKey;
    LPCOLESTR szData;
};

// Per-user registration (process-wide): while it is on, the keys scripts write under HKCR go
// to HKEY_CURRENT_USER\Software\Classes instead (and are removed from there), and a module
// registers its type library for the user (RegisterTypeLibForUser). The view HKEY_CLASSES_ROOT
// shows them either way.
HRESULT AtlSetPerUserRegistration(bool bEnable);
HRESULT AtlGetPerUserRegistration(bool* pbEnabled);

namespace vemo::platform::com {

struct Replacement {
    std::wstring name, value;
};

HRESULT RunRegistryScript(std::wstring_view script, bool doRegister, const std::vector<Replacement>& replacements);
// The script of the module's resource REGISTRY `id`; the resource missing is
// HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND) (or the error FindResourceW gives).
HRESULT RunRegistryResource(HMODULE module, UINT id, bool doRegister, const std::vector<Replacement>& replacements);
// The reason the last script of this thread did not parse ("line 3: ..."), empty after one
// that did.
std::wstring LastRegistrarError();

}  // namespace vemo::platform::com
