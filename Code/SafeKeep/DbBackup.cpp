#include "Code/SafeKeep/DbBackup.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <thread>

#include "Common/Log/CxLog.h"
#include "Platform/Base/Root.h"
#include "Common/Settings/CommonSettings.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Toolbox/ZipHelper.h"
#include "Platform/System/Error.h"
#include "Platform/System/Files.h"
#include "Platform/System/Ini.h"
#include "Platform/System/Path.h"
#include "Platform/System/Shell.h"
#include "Platform/System/Sync.h"
#include "Platform/System/SysInfo.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Unicode.h"

namespace {

constexpr int kKept = 5;
constexpr int64_t kDueSeconds = 1800;

std::wstring Trim(std::wstring s) {
    while (!s.empty() && std::iswspace(s.back())) s.pop_back();
    size_t start = 0;
    while (start < s.size() && std::iswspace(s[start])) ++start;
    return s.substr(start);
}

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

uint64_t Seconds100ns(const FILETIME& ft) {
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

int64_t Seconds(const FILETIME& ft) {
    const uint64_t v = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return static_cast<int64_t>(v / 10000000ull) - 11644473600LL;
}

bool IsLink(const std::wstring& path) {
    struct stat st;
    return lstat(vemo::platform::NativePath(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// "database.dbname" of the data server's "ZyClient.ini" in the programs' folder; its default
// there is "zy". A name that could leave the folder is not taken.
std::wstring DatabaseFolderName() {
    wchar_t module[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring ini = module;
    const size_t slash = ini.find_last_of(L"\\/");
    ini = (slash == std::wstring::npos ? std::wstring() : ini.substr(0, slash + 1)) + L"ZyClient.ini";
    wchar_t name[128] = {};
    GetPrivateProfileStringW(L"database", L"dbname", L"zy", name, 128, ini.c_str());
    const std::wstring folder = Trim(name);
    if (folder.empty() || folder.find_first_of(L"\\/:") != std::wstring::npos || folder == L"." || folder == L"..")
        return L"zy";
    return folder;
}

}  // namespace

bool CDbBackup::IsBackupName(const std::wstring& name) {
    if (name.size() != 23 || name.compare(0, 5, L"data_") != 0 || name.compare(19, 4, L".zip") != 0) return false;
    for (size_t i = 5; i < 19; ++i)
        if (name[i] < L'0' || name[i] > L'9') return false;
    return true;
}

int CDbBackup::ServerWaitMilliseconds() {
    if (const char* ms = std::getenv("VEMO_SAFEKEEP_WAIT_MS"); ms && *ms) return std::max(0, std::atoi(ms));
    return 60000;
}

void CDbBackup::FindFolders() {
    std::wstring sync = GetSyncPath();
    if (!sync.empty() && sync.back() != L'\\' && sync.back() != L'/') sync += L'\\';
    m_sDataDir = sync + L"vunlibrary\\data";
    m_sBackupDir = sync + L"vunlibrary\\backups";
}

void CDbBackup::LoadBackupZipFile() {
    if (m_sBackupDir.empty()) FindFolders();
    m_backups.clear();
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((m_sBackupDir + L"\\*.zip").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            if (!IsBackupName(found.cFileName)) continue;
            m_backups.push_back({m_sBackupDir + L"\\" + found.cFileName, found.ftCreationTime});
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    std::stable_sort(m_backups.begin(), m_backups.end(), [](const Backup& a, const Backup& b) {
        return Seconds100ns(a.created) < Seconds100ns(b.created);
    });
    if (m_backups.size() > static_cast<size_t>(kKept + 1))
        VEMO_LOG_AS(L"DbBackup", L"CDbBackup::LoadBackupZipFile", 0, L"备份文件数量%d超标",
                                      static_cast<int>(m_backups.size()));
}

void CDbBackup::CheckLastBackup() {
    if (m_backups.empty()) return;
    const Backup& newest = m_backups.back();
    bool good = CZipHelper().CheckZipFileValidate(vemo::text::WideToUtf8(newest.path));
    if (good) {
        bool done = false;
        const std::wstring named = Trim(ReadBackupIni(done));
        // The same file whichever separators and drive form the index uses.
        const auto same = [](const std::wstring& a, const std::wstring& b) {
            return Lower(vemo::text::Utf8ToWide(vemo::platform::NativePath(a))) ==
                   Lower(vemo::text::Utf8ToWide(vemo::platform::NativePath(b)));
        };
        if (!named.empty() && same(named, Trim(newest.path)) && !done) good = false;
    }
    if (good) return;
    if (DeleteFileW(newest.path.c_str())) m_backups.pop_back();
}

bool CDbBackup::ShouldBackup() {
    const std::wstring setting = RegReadAppString(L"MainSetting", L"ExitProgramSet", L"0");
    if (m_bForced && setting != L"2") return true;
    return IsBackupDue();
}

bool CDbBackup::IsBackupDue() const {
    if (m_backups.empty()) return true;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const int64_t created = std::max<int64_t>(0, Seconds(m_backups.back().created));
    return Seconds(now) - created >= kDueSeconds;
}

void CDbBackup::PrepareTempDir() {
    wchar_t buffer[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, buffer);
    std::wstring base = buffer;
    if (!base.empty() && base.back() != L'\\' && base.back() != L'/') base += L'\\';
    base += L"w-q_backup_tmp";
    std::wstring candidate = base;
    for (int n = 1;; ++n) {
        if (Exists(candidate)) Recycle(candidate);
        if (!Exists(candidate)) break;
        candidate = base + L"(" + std::to_wstring(n) + L")";
    }
    m_sTempDir = candidate;
}

int CDbBackup::CopyData2TempDir(const std::wstring& source, const std::wstring& destination) {
    if (!Exists(destination)) {
        const int rc = SHCreateDirectoryExW(nullptr, destination.c_str(), nullptr);
        if (rc != ERROR_SUCCESS && rc != ERROR_ALREADY_EXISTS) {
            VEMO_LOG_AS(L"DbBackup", L"CDbBackup::CopyData2TempDir", 0,
                                          L"SHCreateDirectory error %d : %s", rc, destination.c_str());
            return 0;
        }
    }
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((source + L"\\*.*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 1;
    int result = 1;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring from = source + L"\\" + name;
        // A link could point out of the data folder: nothing a backup holds.
        if (IsLink(from)) continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!CopyData2TempDir(from, destination + L"\\" + name)) {
                result = 0;
                break;
            }
            continue;
        }
        const size_t dot = name.rfind(L'.');
        const std::wstring ext = dot == std::wstring::npos ? std::wstring() : Lower(name.substr(dot));
        if (ext == L".log" || ext == L".err" || ext == L".tmp") continue;
        if (!CopyFileW(from.c_str(), (destination + L"\\" + name).c_str(), FALSE)) {
            VEMO_LOG_AS(L"DbBackup", L"CDbBackup::CopyData2TempDir", 0,
                                          L"CopyFile Failed, file: %s ,error: %d", from.c_str(),
                                          static_cast<int>(GetLastError()));
            result = 0;
            break;
        }
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return result;
}

void CDbBackup::WriteBackupIni(bool done, const std::wstring& archive) {
    const std::wstring ini = m_sBackupDir + L"\\backup.ini";
    WritePrivateProfileStringW(L"ZipFile", L"filename", archive.c_str(), ini.c_str());
    WritePrivateProfileStringW(L"ZipFile", L"done", done ? L"1" : L"0", ini.c_str());
}

std::wstring CDbBackup::ReadBackupIni(bool& done) const {
    const std::wstring ini = m_sBackupDir + L"\\backup.ini";
    std::vector<wchar_t> buffer(4096, L'\0');
    GetPrivateProfileStringW(L"ZipFile", L"filename", L"", buffer.data(), static_cast<DWORD>(buffer.size()),
                             ini.c_str());
    const std::wstring archive = buffer.data();
    wchar_t flag[16] = {};
    GetPrivateProfileStringW(L"ZipFile", L"done", L"", flag, 16, ini.c_str());
    done = Trim(flag) == L"1";
    return archive;
}

bool CDbBackup::ZipTempDir(const std::wstring& temp, const std::wstring& archive) {
    CZipHelper zip;
    zip.SetZipFilePath(vemo::text::WideToUtf8(archive), vemo::text::WideToUtf8(temp + L"\\"));
    zip.AddFolder(vemo::text::WideToUtf8(temp));
    std::vector<std::wstring> folders = {L"lumio", L"mysql", L"performance_schema"};
    // The folder of the data server's own database, named by its settings beside the programs:
    // without it the archive would hold no data at all.
    const std::wstring database = DatabaseFolderName();
    if (std::find(folders.begin(), folders.end(), database) == folders.end()) folders.push_back(database);
    for (const std::wstring& sub : folders) zip.AddFolder(vemo::text::WideToUtf8(temp + L"\\" + sub));
    return zip.ZipFile();
}

int CDbBackup::Recycle(const std::wstring& path) {
    if (path.size() >= MAX_PATH) return 0;
    std::wstring from = path;
    from.push_back(L'\0');  // a list of one path, ended by a second terminator
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    const int rc = SHFileOperationW(&op);
    if (rc != 0) {
        VEMO_LOG_AS(L"DbBackup", L"CDbBackup::Recycle", 0, L"recycle false %s %d(%x)",
                                      path.c_str(), rc, rc);
        return 0;
    }
    return 1;
}

void CDbBackup::PruneBackups() {
    while (m_backups.size() > static_cast<size_t>(kKept)) {
        DeleteFileW(m_backups.front().path.c_str());
        m_backups.erase(m_backups.begin());
    }
}

bool CDbBackup::WaitForServerGone() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ServerWaitMilliseconds());
    for (;;) {
        HANDLE server = OpenMutexW(SYNCHRONIZE, FALSE, L"Global\\RecordVault.exe");
        if (!server) return true;
        CloseHandle(server);
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

int CDbBackup::MakeBackupZip() {
    FindFolders();
    // No data folder: nothing to back up (and no empty archive). The line is written only while
    // the machine's root is there: writing it would make the root again.
    std::error_code ec;
    if (!Exists(m_sDataDir)) {
        if (std::filesystem::exists(vemo::platform::RootDir(), ec))
            VEMO_LOG_AS(L"DbBackup", L"CDbBackup::MakeBackupZip", 0, L"%s不存在",
                                      m_sDataDir.c_str());
        return 0;
    }
    LoadBackupZipFile();
    CheckLastBackup();
    if (!ShouldBackup()) return 0;
    // The data server may still be ending: a forced backup is started by it as it goes, and the
    // main program ends it after its frame closed when "ExitProgramSet" is 2; a copy of its files
    // while it goes would be torn. Otherwise it stays up for the next start, and the main
    // program's backup is made as it runs, at once.
    const bool serverEnding = m_bForced || RegReadAppString(L"MainSetting", L"ExitProgramSet", L"0") == L"2";
    if (serverEnding && !WaitForServerGone()) {
        VEMO_LOG_AS(L"DbBackup", L"CDbBackup::MakeBackupZip", 0,
                                      L"the data server is still running after %d ms: no backup",
                                      ServerWaitMilliseconds());
        return 0;
    }
    // The data folder went while the data server ended (its machine removed): nothing is
    // made, not even a log line, which would make the folders again.
    if (!Exists(m_sDataDir)) return 0;
    // Nothing else makes the backups folder.
    if (!Exists(m_sBackupDir)) SHCreateDirectoryExW(nullptr, m_sBackupDir.c_str(), nullptr);
    PrepareTempDir();
    if (!CopyData2TempDir(m_sDataDir, m_sTempDir)) {
        Recycle(m_sTempDir);
        return 0;
    }
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t name[64];
    std::swprintf(name, 64, L"\\data_%04d%02d%02d%02d%02d%02d.zip", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    const std::wstring archive = m_sBackupDir + name;
    WriteBackupIni(false, archive);
    const bool written = ZipTempDir(m_sTempDir, archive);
    Recycle(m_sTempDir);
    // Only an archive that reads back whole counts: a torn one must not push good ones out.
    if (!written || !CZipHelper().CheckZipFileValidate(vemo::text::WideToUtf8(archive))) {
        VEMO_LOG_AS(L"DbBackup", L"CDbBackup::MakeBackupZip", 0,
                                      L"the archive %s was not written whole: it is removed", archive.c_str());
        DeleteFileW(archive.c_str());
        return 0;
    }
    WriteBackupIni(true, archive);
    PruneBackups();
    return 1;
}
