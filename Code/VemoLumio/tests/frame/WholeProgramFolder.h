#pragma once
// What the tests that walk the whole main program share: its folder of its own below the
// root, with stand-ins of the companions it starts and the files it reads beside it (the
// list's columns, the frame's, panes' and reader's pictures, the reader's services), and its
// main window placed at the screen's corner at a size of the test's, not maximised, so that a
// headless run and one on a display lay it out alike.

#include <filesystem>
#include <string>

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/tests/OwnProgramFolder.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Windows.h"

inline std::filesystem::path WholeProgramFolder() {
    namespace fs = std::filesystem;
    const fs::path bin = OwnProgramFolder({{"VemoLumio", "VemoLumio"},
                                           {"vemo_standin_FetchHub", "FetchHub"},
                                           {"vemo_standin_Bulletin", "Bulletin"},
                                           {"vemo_standin_SafeKeep", "SafeKeep"},
                                           {"vemo_standin_HandIn", "HandIn"},
                                           {"VemoLumioServices.so", "VemoLumioServices.so"},
                                           {"QRVUIDes.xml", "QRVUIDes.xml"}});
    for (const char* data : {"ListColumn.xml", "frame", "panes", "reading"})
        if (!fs::exists(bin / data)) fs::create_symlink(vemo::test::BinDir() / data, bin / data);
    return bin;
}

// The main window's stored placement (the product's registry root).
inline void PlaceMainWindow(int width, int height) {
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    placement.showCmd = SW_SHOWNORMAL;
    placement.rcNormalPosition = {0, 0, width, height};
    RegWriteAppBinary(L"MainSetting", L"MainWindowRect", &placement, sizeof placement);
}

// The main window placed as above, and `user` remembered as the local-use account, so that the
// program goes straight to its main window.
inline void StartInLocalUse(const std::wstring& user, int width, int height) {
    PlaceMainWindow(width, height);
    RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(user).c_str());
}
