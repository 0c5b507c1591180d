#include "Common/Settings/SyncPathMove.h"

#include <set>
#include <vector>

#include "Common/Log/CxLog.h"
#include "Common/Settings/SettingsStore.h"
#include "Platform/System/Path.h"
#include "Platform/System/Process.h"
#include "Platform/System/Shell.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Locale.h"
#include "Platform/System/Error.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Sync.h"
#include "Platform/System/SysInfo.h"
#include "Platform/System/Time.h"

namespace {

std::wstring WithoutTrailingSeparators(std::wstring s) {
    while (s.size() > 1 && vemo::platform::IsPathSeparator(s.back())) s.pop_back();
    return s;
}

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = vemo::text::ToLowerChar(c);
    for (wchar_t& c : s)
        if (c == L'/') c = L'\\';
    return s;
}

bool IsFolder(const std::wstring& path) { return PathIsDirectoryW(path.c_str()) != FALSE; }

bool MutexExists(const std::wstring& name) {
    HANDLE h = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name.c_str());
    if (!h) return false;
    CloseHandle(h);
    return true;
}

}  // namespace

bool CopyFolderInto(const std::wstring& source, const std::wstring& destination, std::wstring& error) {
    error.clear();
    std::wstring from = WithoutTrailingSeparators(source);
    std::wstring to = WithoutTrailingSeparators(destination);
    from.push_back(L'\0');
    to.push_back(L'\0');
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_COPY;
    op.pFrom = from.c_str();
    op.pTo = to.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI | FOF_SILENT;
    const int rc = SHFileOperationW(&op);
    if (rc == 0) return true;
    wchar_t text[1024] = {};
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                   static_cast<DWORD>(rc), 0, text, 1024, nullptr);
    error = n ? vemo::text::FormatW(L"错误码 = 0x%08lX\n\n%s", static_cast<unsigned long>(rc), text)
              : vemo::text::FormatW(L"错误码 = 0x%08lX", static_cast<unsigned long>(rc));
    CXLOG_ERR(L"copying %s into %s failed: %s", source.c_str(), destination.c_str(), error.c_str());
    return false;
}

ESyncMove MoveSyncData(const std::wstring& oldPath, const std::wstring& newPath,
                       const std::function<bool()>& stopServices, std::wstring& error) {
    error.clear();
    const std::wstring oldKey = Lower(oldPath), newKey = Lower(newPath);
    if (!oldKey.empty() && newKey.compare(0, oldKey.size(), oldKey) == 0) {
        // Copying a folder into itself would never end; the same folder is no move.
        error = L"新路径位于原数据同步路径之内";
        CXLOG_ERR(L"the sync path %s lies inside %s: not moved", newPath.c_str(), oldPath.c_str());
        return ESyncMove::Failed;
    }
    if (!stopServices || !stopServices()) {
        error = L"数据服务未能停止";
        CXLOG_ERR(L"the data server did not stop; the sync path stays %s", oldPath.c_str());
        return ESyncMove::Failed;
    }
    if (IsFolder(newPath + L"vunlibrary")) return ESyncMove::Adopted;
    if (!CopyFolderInto(oldPath + L"vunlibrary\\", newPath, error)) return ESyncMove::Failed;
    std::set<std::wstring> users;
    EnumSyncroUsers(users);
    for (const std::wstring& user : users) {
        const std::wstring folder = oldPath + user + L"\\";
        if (!IsFolder(folder)) continue;
        if (!CopyFolderInto(folder, newPath, error)) return ESyncMove::Failed;
    }
    return ESyncMove::Copied;
}

bool TakeSyncPath(const std::wstring& oldPath, const std::wstring& newPath) {
    WriteSyncPath(newPath);
    if (WriteMyIni(newPath)) return true;
    CXLOG_ERR(L"my.ini for %s cannot be written: the sync path stays %s", newPath.c_str(), oldPath.c_str());
    WriteSyncPath(oldPath);
    return false;
}

bool StopDataServices(unsigned waitMs) {
    struct SProgram {
        const wchar_t* file;
        const wchar_t* mutex;
    };
    const SProgram programs[] = {{L"FetchHub.exe", L"Global\\FetchHub.exe"},
                                 {L"CloudGate.exe", L"Global\\CloudGate.exe"},
                                 {L"RecordVault.exe", L"Global\\RecordVault.exe"}};
    auto ours = [](const wchar_t* file) {
        std::vector<HANDLE> found;
        for (DWORD pid : vemo::platform::FindProcessesByName(file)) {
            if (pid == GetCurrentProcessId() || !vemo::platform::IsProcessOfCurrentUser(pid) ||
                !vemo::platform::IsProcessOfThisMachine(pid))
                continue;
            if (HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid))
                found.push_back(process);
        }
        return found;
    };
    const ULONGLONG deadline = GetTickCount64() + waitMs;
    auto left = [deadline] {
        const ULONGLONG now = GetTickCount64();
        return now < deadline ? static_cast<DWORD>(deadline - now) : DWORD{0};
    };
    std::vector<HANDLE> asked;
    for (const SProgram& p : programs) {
        if (!MutexExists(p.mutex)) continue;
        for (HANDLE process : ours(p.file)) {
            CXLOG_MSG(L"asking %s to end before the data is moved", p.file);
            vemo::platform::AskProcessToEnd(process);
            asked.push_back(process);
        }
    }
    for (HANDLE process : asked) {
        if (WaitForSingleObject(process, left()) != WAIT_OBJECT_0) TerminateProcess(process, 1);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
    // An ending data server starts its backup helper on the library; the library is taken
    // only once that is done too.
    for (HANDLE helper : ours(L"SafeKeep.exe")) {
        if (WaitForSingleObject(helper, left()) != WAIT_OBJECT_0)
            CXLOG_WARN(L"the backup helper still works on the library");
        CloseHandle(helper);
    }
    // The mutexes go with their last holders' ends.
    for (int i = 0; i < 100 && MutexExists(L"Global\\RecordVault.exe"); ++i) Sleep(50);
    return !MutexExists(L"Global\\RecordVault.exe");
}
