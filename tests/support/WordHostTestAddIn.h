#pragma once
// Registration of the word processor stand-in's test add-in (wordhost-testaddin, built beside
// the programs) in this process's registry: HKEY_CLASSES_ROOT ProgID "Vemo.TestAddIn" with its
// CLSID and InprocServer32, and its entry under HKEY_CURRENT_USER's Word add-in key with that
// LoadBehavior.

#include <filesystem>
#include <string>

#include "Platform/System/Registry.h"
#include "tests/support/TestSupport.h"

namespace vemo::test {

inline const wchar_t* kTestAddInProgId = L"Vemo.TestAddIn";

inline void SetRegistryText(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    HKEY k = nullptr;
    RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
}

inline void RegisterWordHostTestAddIn(DWORD loadBehavior = 3,
                                      const std::filesystem::path& module = BinDir() / "wordhost-testaddin.so") {
    const std::wstring clsid = L"{5C1A2E77-3B1D-4B7E-A3F2-7D0C9B6E1A01}";
    SetRegistryText(HKEY_CLASSES_ROOT, std::wstring(kTestAddInProgId) + L"\\CLSID", nullptr, clsid);
    SetRegistryText(HKEY_CLASSES_ROOT, L"CLSID\\" + clsid + L"\\InprocServer32", nullptr, module.wstring());
    const std::wstring entry = std::wstring(L"Software\\Microsoft\\Office\\Word\\Addins\\") + kTestAddInProgId;
    SetRegistryText(HKEY_CURRENT_USER, entry, L"Description", L"测试加载项");
    HKEY k = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, entry.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    RegSetValueExW(k, L"LoadBehavior", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&loadBehavior), sizeof(DWORD));
    RegCloseKey(k);
}

}  // namespace vemo::test
