#include "Code/ManuscriptPost/Data/StartupUpdate.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "Code/ManuscriptPost/Data/UpdateIniFile.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Common/Log/CxLog.h"
#include "Platform/System/Files.h"
#include "Platform/System/Path.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"

namespace vemo::manuscript {

namespace fs = std::filesystem;

namespace {

// Entries of one description beyond this are not read (a "DB_CNT" that is huge or garbage).
constexpr int kMostEntries = 100000;

void Log(std::vector<std::wstring>* lines, const std::wstring& text) {
    ::CxLog::WriteTextNoThrow(L"GlobalConfig", L"CGlobalConfig::CGlobalConfig", __LINE__, CXLOG_LEVEL_MESSAGE,
                            text.c_str());
    if (lines) lines->push_back(text);
}

bool IsDir(const std::wstring& path) {
    std::error_code ec;
    return fs::is_directory(vemo::platform::NativePath(path), ec);
}

// "DB_DATA_%02d" of each entry number -> its value, for 1..DB_CNT (clamped to what the file holds).
bool ReadEntries(const std::wstring& path, std::map<std::string, std::string>& out) {
    CUpdateIniFile ini;
    if (!ini.Load(path)) return false;
    long count = std::atol(ini.GetValue("JES", "DB_CNT").c_str());
    long most = static_cast<long>(std::min<size_t>(ini.EntryCount("JES"), kMostEntries));
    if (count > most) count = most;
    for (long i = 1; i <= count; ++i) {
        char key[32];
        std::snprintf(key, sizeof(key), "DB_DATA_%02ld", i);
        out[key] = DataFileVersion(ini.GetValue("JES", key));
    }
    return true;
}

// The part of a listed file's path below a folder; false when it would leave that folder.
bool RelativeBelow(const std::wstring& file, const std::wstring& folder, std::wstring& rel) {
    std::wstring f = NormalizePathSeparatorsW(file);
    std::wstring base = NormalizePathSeparatorsW(folder);
    if (f.compare(0, base.size(), base) != 0) return false;
    rel = f.substr(base.size());
    if (rel.empty() || rel[0] == L'\\' || vemo::platform::HasDriveLetter(rel)) return false;
    size_t pos = 0;
    while (pos <= rel.size()) {
        size_t end = rel.find(L'\\', pos);
        if (end == std::wstring::npos) end = rel.size();
        std::wstring part = rel.substr(pos, end - pos);
        if (part == L".." || part == L"." || part.empty()) return false;
        pos = end + 1;
    }
    std::error_code ec;
    if (fs::is_symlink(vemo::platform::NativePath(file), ec)) return false;
    return true;
}

bool MakeReadyFor(const std::wstring& path) {
    std::lock_guard<std::recursive_mutex> g(SharedFolderLock());
    return CreateDirectoryTreeW(NormalizePathSeparatorsW(path));
}

constexpr DWORD kMoveFlags = MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING;

}  // namespace

std::wstring NormalizePathSeparatorsW(std::wstring path) {
    for (auto& c : path)
        if (c == L'/') c = L'\\';
    size_t before;
    do {
        before = path.size();
        path = ReplaceAllW(path, L"\\\\", L"\\");
    } while (path.size() != before);
    return path;
}

bool CreateDirectoryTreeW(const std::wstring& path) {
    size_t slash = path.rfind(L'\\');
    if (slash == std::wstring::npos) return true;
    std::wstring folder = path.substr(0, slash);
    if (folder.empty()) return true;
    if (IsDir(folder)) return true;
    if (!CreateDirectoryTreeW(folder)) return false;
    std::error_code ec;
    fs::create_directory(vemo::platform::NativePath(folder), ec);
    return IsDir(folder);
}

std::wstring ReplaceAllW(std::wstring text, const std::wstring& from, const std::wstring& to) {
    return ReplaceEvery(std::move(text), from, to);
}

void ListFilesRecursive(const std::wstring& folder, std::vector<std::wstring>& files, uint64_t& totalBytes) {
    std::error_code ec;
    std::string native = vemo::platform::NativePath(folder);
    // Names in byte order, as the platform's file system lists them (stable across runs).
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(native, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    std::wstring base = folder;
    if (!base.empty() && base.back() != L'\\' && base.back() != L'/') base += L'\\';
    for (const auto& e : entries) {
        std::wstring full = base + vemo::text::Utf8ToWide(e.path().filename().string());
        std::error_code e2;
        if (!e.is_symlink(e2) && e.is_directory(e2)) {
            ListFilesRecursive(full + L"\\", files, totalBytes);
            continue;
        }
        files.push_back(full);
        uintmax_t size = e.is_regular_file(e2) ? fs::file_size(e.path(), e2) : 0;
        if (!e2) totalBytes += size;
    }
}

void RemoveEmptySubfoldersW(const std::wstring& folder) {
    std::error_code ec;
    fs::path native = vemo::platform::NativePath(folder);
    std::vector<fs::path> subs;
    for (fs::directory_iterator it(native, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        if (it->is_directory(e2) && !it->is_symlink(e2)) subs.push_back(it->path());
    }
    for (const auto& sub : subs) {
        RemoveEmptySubfoldersW(vemo::platform::WidePath(sub.string()));
        std::error_code e3;
        if (fs::is_empty(sub, e3) && !e3) fs::remove(sub, e3);
    }
}

void RemoveEmptySubfolders(const std::string& folder) { RemoveEmptySubfoldersW(vemo::text::AnsiToWide(folder)); }

std::string DataFileVersion(const std::string& name) {
    size_t first = name.find('_');
    size_t last = name.rfind('.');
    if (first == std::string::npos || last == std::string::npos || last <= first) return std::string();
    return name.substr(first + 1, last - first - 1);
}

int CompareVersions(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            size_t ei = i, ej = j;
            while (ei < a.size() && digit(a[ei])) ++ei;
            while (ej < b.size() && digit(b[ej])) ++ej;
            size_t si = i, sj = j;
            while (si + 1 < ei && a[si] == '0') ++si;
            while (sj + 1 < ej && b[sj] == '0') ++sj;
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            int c = a.compare(si, ei - si, b, sj, ej - sj);
            if (c != 0) return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
        } else {
            unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
            if (ca != cb) return ca < cb ? -1 : 1;
            ++i;
            ++j;
        }
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

bool IsInstallPackageNewer(const std::wstring& installerIni, const std::wstring& userIni) {
    std::map<std::string, std::string> user, installer;
    if (!ReadEntries(userIni, user)) return true;
    if (!ReadEntries(installerIni, installer)) return false;
    for (const auto& [key, version] : installer) {
        auto it = user.find(key);
        if (it == user.end() || CompareVersions(it->second, version) < 0) return true;
    }
    return false;
}

void RunStartupUpdate(const std::wstring& productFolder, std::vector<std::wstring>* lines) {
    const std::wstring product = NormalizePathSeparatorsW(productFolder);
    const std::wstring backup = product + L"backup\\";
    const std::wstring install = product + L"install\\";
    const std::wstring staged = product + L"Temp\\updateFile\\";
    std::vector<std::pair<std::wstring, std::wstring>> restore;

    MakeReadyFor(backup);  // 1
    std::vector<std::wstring> files;
    uint64_t bytes = 0;
    ListFilesRecursive(backup, files, bytes);  // 2
    bool restoreOnly = !files.empty();
    if (restoreOnly) {
        for (const auto& f : files) {
            std::wstring rel;
            if (!RelativeBelow(f, backup, rel)) {
                Log(lines, L"拒绝路径: " + f);
                continue;
            }
            restore.emplace_back(f, product + rel);
        }
        Log(lines, L"上次更新失败，恢复更新前文件状态!");
    }
    std::wstring source;
    if (!restoreOnly) {
        Log(lines, install + L"JConfig.ini");  // 3
        Log(lines, product + L"JConfig.ini");
        if (IsInstallPackageNewer(install + L"JConfig.ini", product + L"JConfig.ini")) {
            source = install;  // 4
        } else {
            std::vector<std::wstring> old;  // 5
            uint64_t oldBytes = 0;
            ListFilesRecursive(install, old, oldBytes);
            for (const auto& f : old) DeleteFileW(f.c_str());
            if (IsDir(install)) RemoveEmptySubfoldersW(install);
            Log(lines, L"安装包内文件旧，保留用户本地文件!");
            if (PathFileExistsW((staged + L"JConfig.ini").c_str())) {
                Log(lines, L"更新文件!");
                source = staged;
            }
        }
    }
    if (!source.empty()) {
        std::vector<std::wstring> list;  // 6
        uint64_t listBytes = 0;
        ListFilesRecursive(source, list, listBytes);
        bool complete = true;
        for (const auto& file : list) {
            std::wstring rel;
            if (!RelativeBelow(file, source, rel)) {
                Log(lines, L"拒绝路径: " + file);
                continue;
            }
            const std::wstring target = product + rel;
            const std::wstring copy = backup + rel;
            if (PathFileExistsW(target.c_str())) {
                MakeReadyFor(copy);
                if (!MoveFileExW(target.c_str(), copy.c_str(), kMoveFlags)) {
                    complete = false;
                    break;
                }
                // The target is in "backup\" now: whatever happens next, it goes back.
                restore.emplace_back(copy, target);
            } else {
                restore.emplace_back(copy, target);
            }
            MakeReadyFor(target);
            if (!MoveFileExW(file.c_str(), target.c_str(), kMoveFlags)) {
                complete = false;
                break;
            }
        }
        if (complete) {  // 7
            for (const auto& pair : restore) DeleteFileW(pair.first.c_str());
            restore.clear();
            Log(lines, L"更新完成!");
        }
    }
    for (const auto& [from, to] : restore) {  // 8
        if (!PathFileExistsW(from.c_str())) continue;
        MakeReadyFor(to);
        MoveFileExW(from.c_str(), to.c_str(), kMoveFlags);
    }
    if (IsDir(staged)) RemoveEmptySubfoldersW(staged);  // 9
    if (IsDir(backup)) RemoveEmptySubfoldersW(backup);
    Log(lines, L"更新或者恢复文件完毕!");
}

}  // namespace vemo::manuscript
