// SafeKeep: backs the data server's database folder up as a dated zip archive beside it.
// Started hidden by the main program when its frame closes, and with "forcebackup" by the data
// server as it ends. Shows nothing and always ends with 0.
#include <filesystem>
#include <string>

#include "Code/SafeKeep/DbBackup.h"
#include "Common/Log/CxLog.h"
#include "Platform/Base/Root.h"
#include "Common/Settings/SettingsStore.h"
#include "Platform/System/Sync.h"
#include "Platform/Text/Unicode.h"

int main(int argc, char** argv) {
    // Started as its machine goes (a program ending just before its root folder is removed):
    // nothing to back up, and nothing may be made there.
    std::error_code ec;
    if (!std::filesystem::exists(vemo::platform::RootDir(), ec)) return 0;
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    bool forced = false;
    for (int i = 1; i < argc; ++i) forced = forced || std::string(argv[i]) == "forcebackup";
    if (HANDLE running = OpenMutexW(SYNCHRONIZE, FALSE, L"SafeKeep.exe")) {
        CloseHandle(running);
        VEMO_LOG_AS(L"SafeKeep", L"wmain", 0, L"数据备份已经在运行，退出\r\n");
        CxLog::Instance().Flush();
        return 0;
    }
    HANDLE single = CreateMutexW(nullptr, FALSE, L"SafeKeep.exe");
    CDbBackup(forced).MakeBackupZip();
    CxLog::Instance().Flush();
    if (single) CloseHandle(single);
    return 0;
}
