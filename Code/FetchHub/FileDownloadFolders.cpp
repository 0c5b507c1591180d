// Where a downloaded file goes and the daily download limit (FileDownload.h).
#include <cwchar>
#include <cwctype>
#include <ctime>
#include <random>

#include "Code/FetchHub/DownloadWnd.h"
#include "Code/FetchHub/EpubServerTime.h"
#include "Code/FetchHub/FileDownload.h"
#include "Code/FetchHub/GlobalRes.h"
#include "Common/Log/CxLog.h"
#include "Common/Paths/SafeComponent.h"
#include "Common/Settings/CommonSettings.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/SystemOptions/ISysOption.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Error.h"
#include "Platform/System/Files.h"
#include "Platform/System/Shell.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/NoCase.h"

namespace fetchhub {

namespace {

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring FreshGuidText() {
    std::random_device random;
    std::mt19937_64 bits((static_cast<uint64_t>(random()) << 32) ^ random());
    const uint64_t a = bits(), b = bits();
    return vemo::text::FormatW(L"{%08X-%04X-%04X-%04X-%012llX}", static_cast<unsigned>(a >> 32),
                               static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFFF),
                               static_cast<unsigned>(b >> 48), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
}

// Folder (with its separator), name and extension (with its dot) of a path.
void SplitPath(const std::wstring& path, std::wstring& folder, std::wstring& name, std::wstring& ext) {
    const size_t slash = path.find_last_of(L"\\/");
    folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind(L'.');
    ext = (dot == std::wstring::npos || dot == 0) ? std::wstring() : name.substr(dot);
    if (!ext.empty()) name.resize(dot);
}

}  // namespace

std::wstring FileDownload::InitDownloadPath() {
    const DownloadTask& task = *m_task;
    const std::wstring userPart = task.sUser.empty() ? std::wstring(L"Default") : task.sUser;
    std::wstring folder;
    if (task.sVunGuid == kTempReadUnit || task.sVunGuid == kBrowserImportUnit) {
        folder = vemo::text::FormatW(L"%s%s\\%s\\%s\\", GetSyncPath().c_str(), SafeComponent(userPart).c_str(),
                                     L"Literature", task.sVunGuid.c_str());
    } else {
        std::shared_ptr<SVunInfo> unit;
        if (ISwitchboard::Instance().GetVun(unit, task.sVunGuid, userPart, -1, 0) != 0 || !unit) {
            CXLOG_MSG(L"the unit %s cannot be read: no folder for its downloads", task.sVunGuid.c_str());
            return {};
        }
        folder = vemo::text::FormatW(L"%s%s\\%s\\%s\\", GetSyncPath().c_str(), SafeComponent(userPart).c_str(),
                                     L"Literature",
                                     SafeComponent(unit->sVunName + L"_" + unit->sVunGuid).c_str());
    }
    if (!Exists(folder)) SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    return folder;
}

int FileDownload::RenamePath(std::wstring& path) {
    if (path.empty()) return 0;
    std::wstring folder, name, ext;
    SplitPath(path, folder, name, ext);
    std::wstring candidate = path;
    for (int i = 1; Exists(candidate); ++i) {
        if (i > 100) {
            // Every numbered name is taken: a fresh GUID, never a name that exists.
            do {
                candidate = folder + name + L"_" + FreshGuidText() + ext;
            } while (Exists(candidate));
            break;
        }
        candidate = vemo::text::FormatW(L"%s%s_%d%s", folder.c_str(), name.c_str(), i, ext.c_str());
    }
    path = candidate;
    return 1;
}

bool FileDownload::ComposeFileFullname(std::wstring& recordPath) {
    DownloadTask& task = *m_task;
    std::wstring tempFolder, name, ext;
    SplitPath(task.szTempFileName, tempFolder, name, ext);
    const auto fail = [&](const wchar_t* why) {
        CXLOG_MSG(L"the download %s cannot be put in place: %s", task.szTempFileName.c_str(), why);
        task.nStatus = kFailed;
        task.nExpand = 8;
        task.sShowText = L" 文件保存路径不存在";
        if (!task.szTempFileName.empty()) DeleteFileW(task.szTempFileName.c_str());
        return false;
    };
    const std::wstring folder = InitDownloadPath();
    if (folder.empty()) return fail(L"its unit cannot be read");
    if (!Exists(folder)) SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    const std::wstring final = folder + name + ext;
    if (final != task.szTempFileName && !MoveFileW(task.szTempFileName.c_str(), final.c_str()))
        return fail(vemo::text::FormatW(L"move error %u", static_cast<unsigned>(GetLastError())).c_str());
    recordPath = final;
    // The user's own folder gets a copy (of the file where it now lies); one there is kept.
    int state = 0;
    std::wstring own = GetDownPath(state, folder, m_sUser);
    if (state == 1 && !own.empty()) {
        if (own.back() != L'\\' && own.back() != L'/') own += L'\\';
        if (!CopyFileW(final.c_str(), (own + name + ext).c_str(), TRUE))
            CXLOG_MSG(L"no copy in %s: %u", own.c_str(), static_cast<unsigned>(GetLastError()));
    }
    return true;
}

std::wstring FileDownload::LocalTime(int64_t seconds, const wchar_t* format) {
    constexpr int64_t kEpoch100ns = 116444736000000000LL;
    const uint64_t ticks = static_cast<uint64_t>(seconds * 10000000LL + kEpoch100ns);
    FILETIME utc{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)}, local{};
    SYSTEMTIME t{};
    if (seconds < 0 || !FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &t)) return {};
    std::tm tm{};
    tm.tm_year = t.wYear - 1900;
    tm.tm_mon = t.wMonth - 1;
    tm.tm_mday = t.wDay;
    tm.tm_hour = t.wHour;
    tm.tm_min = t.wMinute;
    tm.tm_sec = t.wSecond;
    tm.tm_wday = t.wDayOfWeek;
    wchar_t text[128] = {};
    return std::wcsftime(text, 128, format, &tm) ? std::wstring(text) : std::wstring();
}

std::wstring FileDownload::GetCurDate() {
    if (!m_serverSeconds) {
        CGlobalRes& res = CGlobalRes::Instance();
        if (!res.ServerSeconds()) FetchServerClock();
        m_serverSeconds = res.ServerSeconds();
        m_serverTick = res.ServerTick();
    }
    const uint32_t now = static_cast<uint32_t>(m_serverSeconds) + (GetTickCount() - m_serverTick) / 1000;
    return LocalTime(m_serverSeconds ? static_cast<int64_t>(now) : 0, L"%Y-%m-%d");
}

bool FileDownload::CanDownNext() {
    const std::wstring today = GetCurDate();
    const auto hold = LockDownInfo(m_sUser);
    std::wstring date;
    int count = 0;
    ISysOption::GetDownInfo(date, count, m_sUser);
    if (m_serverSeconds && !vemo::text::EqualsNoCaseInLocale(today, date)) {
        ISysOption::SetDownInfo(today, 0, m_sUser);
        return true;
    }
    return count < kDailyDownloadLimit;
}

void FileDownload::DownCountIncrease() {
    const std::wstring today = GetCurDate();
    const auto hold = LockDownInfo(m_sUser);
    std::wstring date;
    int count = 0;
    ISysOption::GetDownInfo(date, count, m_sUser);
    if (!m_serverSeconds) {
        // Without a server clock there is no day to count under but the stored one.
        ISysOption::SetDownInfo(date, count + 1, m_sUser);
    } else if (!vemo::text::EqualsNoCaseInLocale(today, date)) {
        ISysOption::SetDownInfo(today, 1, m_sUser);
    } else {
        ISysOption::SetDownInfo(today, count + 1, m_sUser);
    }
}

}  // namespace fetchhub
