#include "Code/VemoLumio/Entry/ProgramEntry.h"

#include <cwctype>

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Settings/CmdLineOptions.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Log/CxLog.h"
#include "Common/Notify/CNotifyClient.h"

namespace {

bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    }
    return true;
}

std::wstring RecordPath(const std::wstring& programFile) {
    wchar_t docs[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, SHGFP_TYPE_CURRENT, docs) != S_OK) return L"";
    return vemo::text::FormatW(L"%s\\Ostar\\Vemo Lumio\\%s.ini", docs, programFile.c_str());
}

bool MutexExists(const std::wstring& name) {
    HANDLE h = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name.c_str());
    if (!h) return false;
    CloseHandle(h);
    return true;
}

bool FileExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::wstring ProgramFileName(const std::wstring& programPath) {
    size_t cut = programPath.find_last_of(L"\\/");
    std::wstring name = cut == std::wstring::npos ? programPath : programPath.substr(cut + 1);
    if (name.size() < 4 || !EqualNoCase(name.substr(name.size() - 4), L".exe")) name += L".exe";
    return name;
}

std::wstring SingleInstanceMutexName(const std::wstring& user) {
    return vemo::text::FormatW(L"Global\\MutexToProtect %s@%s", L"Vemo Lumio", user.c_str());
}

std::wstring ReadProcessRecordUser(const std::wstring& programFile) {
    std::wstring path = RecordPath(programFile);
    if (path.empty()) return L"";
    wchar_t user[2048] = {};
    GetPrivateProfileStringW(programFile.c_str(), L"UserName", L"", user, 2048, path.c_str());
    return user;
}

void WriteProcessRecord(const std::wstring& programFile, DWORD processId, const std::wstring& user) {
    std::wstring path = RecordPath(programFile);
    if (path.empty()) return;
    SHCreateDirectoryExW(nullptr, path.substr(0, path.find_last_of(L'\\')).c_str(), nullptr);
    SYSTEMTIME t;
    GetLocalTime(&t);
    std::wstring time = vemo::text::FormatW(L"%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour,
                                            t.wMinute, t.wSecond);
    const wchar_t* section = programFile.c_str();
    WritePrivateProfileStringW(section, L"ProcessName", programFile.c_str(), path.c_str());
    WritePrivateProfileStringW(section, L"ProcessId", std::to_wstring(processId).c_str(), path.c_str());
    WritePrivateProfileStringW(section, L"UserName", user.c_str(), path.c_str());
    WritePrivateProfileStringW(section, L"Time", time.c_str(), path.c_str());
}

std::wstring OtherAccountMessage(const std::wstring& user, const std::wstring& programFile) {
    std::wstring own = ReadProcessRecordUser(programFile);
    if (!own.empty() && !EqualNoCase(own, user) && MutexExists(SingleInstanceMutexName(own)))
        return L"Vemo Lumio已经在别的账号系统中启动，请先到之前的账号系统中退出所有Vemo进程。";
    static const struct {
        const wchar_t* file;
        const wchar_t* message;
    } kCompanions[] = {
        {L"FetchHub.exe", L"Vemo下载进程已经在别的账号系统中启动，请先到之前的账号系统中退出所有Vemo进程。"},
        {L"RecordVault.exe", L"Vemo后台数据服务进程已经在别的账号系统中启动，请先到之前的账号系统中退出所有Vemo进程。"},
        {L"CloudGate.exe", L"Vemo后台网络通讯服务进程已经在别的账号系统中启动，请先到之前的账号系统中退出所有Vemo进程。"},
    };
    for (const auto& c : kCompanions) {
        if (!MutexExists(vemo::text::FormatW(L"Global\\%s", c.file))) continue;
        std::wstring owner = ReadProcessRecordUser(c.file);
        if (!owner.empty() && !EqualNoCase(owner, user)) return c.message;
    }
    return L"";
}

int FindPrevInstance(const wchar_t* commandLine) {
    HWND found = nullptr;
    for (int pass = 0; pass < 10 && !found; ++pass) {
        if (pass) Sleep(100);
        for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
            if (GetPropW(w, L"Vemo Lumio")) {
                found = w;
                break;
            }
        }
    }
    if (!found) {
        CXLOG_MSG(L"没有找到Vemo Lumio窗口");
        return 0;
    }
    CmdLineOptions options;
    options.ParseCommandLine(commandLine);
    std::wstring file = options.Get(L"-o", 0);
    if (!file.empty() && FileExists(file)) {
        CNotifyClient client;
        if (!client.SendText(file, L"localhost", L"localhost", L"9526"))
            CXLOG_WARN(L"the file could not be handed to the running instance (%u)", GetLastError());
    }
    HWND popup = GetLastActivePopup(found);
    if (IsIconic(found)) ShowWindow(found, SW_RESTORE);
    SetForegroundWindow(popup ? popup : found);
    CXLOG_MSG(L"找到Vemo Lumio窗口");
    return 1;
}

int wWinMain(HINSTANCE, HINSTANCE, const wchar_t* commandLine, int) {
    wchar_t user[261] = {};
    DWORD userChars = 261;
    if (!GetUserNameW(user, &userChars)) user[0] = 0;
    wchar_t path[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    const std::wstring programFile = ProgramFileName(path);

    HANDLE single = CreateMutexW(nullptr, FALSE, SingleInstanceMutexName(user).c_str());
    const bool running = single && GetLastError() == ERROR_ALREADY_EXISTS;
    std::wstring refusal = OtherAccountMessage(user, programFile);
    if (!refusal.empty()) {
        CGlobalRes::Instance().MessageBox(nullptr, refusal.c_str(), L"提示", MB_TASKMODAL | MB_ICONINFORMATION);
        if (single) CloseHandle(single);
        return 0;
    }
    if (running) {
        CXLOG_MSG(L"Lumio 已经运行");
        FindPrevInstance(commandLine);
        CloseHandle(single);
        return 0;
    }
    WriteProcessRecord(programFile, GetCurrentProcessId(), user);
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    // The start-up dialog, the libraries and the main window follow here.
    CXLOG_MSG(L"the start-up dialog and the main window are not built yet: the program ends");
    if (single) CloseHandle(single);
    return 0;
}
