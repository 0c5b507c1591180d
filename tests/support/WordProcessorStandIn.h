#pragma once
// The word processor stand-in installed in the test's root as an installed word processor
// is: "WINWORD" (a hard link to wordhost, so that its process is named so) registered as the
// local server of "Word.Application", and the recording add-in of the word-processor tests
// (docbridge-testaddin.so, which logs its UpdateStyle and InsertReferences calls to
// VEMO_ROOT/docbridge-addin.log) registered as the 32-bit and the 64-bit citation add-in.

#include <filesystem>
#include <string>

#include "Platform/System/Registry.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WordHostTestAddIn.h"

namespace vemo::test {

inline void SetRegistryDword(HKEY root, const std::wstring& key, const wchar_t* name, DWORD value) {
    HKEY k = nullptr;
    RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    RegSetValueExW(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(k);
}

// "WINWORD" below the root's "Office", the local server of "Word.Application"; its path.
inline std::filesystem::path InstallWordStandIn() {
    const std::filesystem::path dir = Root() / "Office";
    std::filesystem::create_directories(dir);
    if (!std::filesystem::exists(dir / "WINWORD")) std::filesystem::create_hard_link(BinDir() / "wordhost", dir / "WINWORD");
    const std::wstring clsid = L"{000209FF-0000-0000-C000-000000000046}";
    SetRegistryText(HKEY_CLASSES_ROOT, L"Word.Application\\CLSID", nullptr, clsid);
    SetRegistryText(HKEY_CLASSES_ROOT, L"CLSID\\" + clsid + L"\\LocalServer32", nullptr,
                    vemo::text::Utf8ToWide((dir / "WINWORD").string()) + L" --automation");
    return dir / "WINWORD";
}

// The recording add-in as the 32-bit and the 64-bit add-in (LoadBehavior 3 loads it).
inline void RegisterRecordingWordAddIns(DWORD loadBehavior = 3) {
    const std::filesystem::path module = BinDir() / "docbridge-testaddin.so";
    const wchar_t* clsids[] = {L"{7B3A9E10-5C2D-4F61-9A0B-1D2E3F405161}", L"{7B3A9E10-5C2D-4F61-9A0B-1D2E3F405162}"};
    const wchar_t* progIds[] = {L"VemoReferenceAddin.Connect", L"VemoReferenceAddinX64.Connect"};
    for (int i = 0; i < 2; ++i) {
        SetRegistryText(HKEY_CLASSES_ROOT, std::wstring(progIds[i]) + L"\\CLSID", nullptr, clsids[i]);
        SetRegistryText(HKEY_CLASSES_ROOT, std::wstring(L"CLSID\\") + clsids[i] + L"\\InprocServer32", nullptr,
                        vemo::text::Utf8ToWide(module.string()));
        const std::wstring entry = std::wstring(L"Software\\Microsoft\\Office\\Word\\Addins\\") + progIds[i];
        SetRegistryText(HKEY_CURRENT_USER, entry, L"Description", progIds[i]);
        SetRegistryDword(HKEY_CURRENT_USER, entry, L"LoadBehavior", loadBehavior);
    }
}

}  // namespace vemo::test
