#include "Platform/System/Shell.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Base/Root.h"
#include "Platform/System/Error.h"
#include "Platform/System/FileSupport.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"

namespace vemo::platform {
std::string TrashDir() {
    // The desktop's home trash when XDG_DATA_HOME names one (where `gio trash` looks), else the
    // stand-in machine's own below the root.
    const char* data = getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return std::string(data) + "/Trash";
    return RootDir() + "/Trash";
}
}  // namespace vemo::platform

using namespace vemo::platform;
namespace fs = vemo::platform::filesupport;

namespace {

std::vector<std::wstring> ParseList(LPCWSTR list) {
    std::vector<std::wstring> out;
    if (!list) return out;
    for (const wchar_t* p = list; *p; p += wcslen(p) + 1) out.emplace_back(p);
    return out;
}

std::string Parent(const std::string& p) {
    std::string s = p;
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    size_t slash = s.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : s.substr(0, slash);
}

std::string Base(const std::string& p) {
    std::string s = p;
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    size_t slash = s.rfind('/');
    return slash == std::string::npos ? s : s.substr(slash + 1);
}

std::string Join(const std::string& dir, const std::string& name) {
    return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string Canonical(const std::string& p) {
    char buf[PATH_MAX];
    if (realpath(p.c_str(), buf)) return buf;
    std::error_code ec;
    auto w = std::filesystem::weakly_canonical(p, ec);
    return ec ? p : w.string();
}

bool IsDir(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

// Places whose removal would take a whole system or drive with it: "/", what lies directly
// in it, the root folder and its drive folders.
bool IsProtected(const std::string& native) {
    std::string c = Canonical(native);
    if (c == "/" || Parent(c) == "/") return true;
    std::string root = Canonical(RootDir());
    if (c == root) return true;
    return Parent(c) == root && Base(c).rfind("drive_", 0) == 0 && Base(c).size() == 7;
}

// True when `inner` is `outer` or lies below it.
bool IsSameOrBelow(const std::string& inner, const std::string& outer) {
    std::string i = Canonical(inner), o = Canonical(outer);
    return i == o || (i.size() > o.size() && i.compare(0, o.size(), o) == 0 && (o == "/" || i[o.size()] == '/'));
}

DWORD MakeFolders(const std::string& native) {
    std::error_code ec;
    if (IsDir(native)) return ERROR_SUCCESS;
    std::filesystem::create_directories(native, ec);
    if (ec) return ec.value() == EEXIST || ec.value() == ENOTDIR ? ERROR_PATH_NOT_FOUND : fs::ErrorFromErrnoValue(ec.value());
    return ERROR_SUCCESS;
}

DWORD RemoveTree(const std::string& native) {
    std::error_code ec;
    std::filesystem::remove_all(native, ec);
    return ec ? fs::ErrorFromErrnoValue(ec.value()) : ERROR_SUCCESS;
}

std::vector<std::string> Children(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (struct dirent* e = readdir(d)) {
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.emplace_back(e->d_name);
        }
        closedir(d);
    }
    return names;
}

DWORD CopyTree(const std::string& from, const std::string& to) {
    struct stat st;
    if (stat(from.c_str(), &st) != 0) return fs::ErrorFromErrnoValue(errno);
    if (!S_ISDIR(st.st_mode)) {
        if (IsDir(to)) return ERROR_ALREADY_EXISTS;
        DWORD e = MakeFolders(Parent(to));
        return e ? e : fs::CopyOneFile(from, to, fs::CopyMode::kReplaceAny);
    }
    if (Exists(to) && !IsDir(to)) return ERROR_ALREADY_EXISTS;
    if (DWORD e = MakeFolders(to)) return e;
    for (const auto& name : Children(from)) {
        if (DWORD e = CopyTree(Join(from, name), Join(to, name))) return e;
    }
    return ERROR_SUCCESS;
}

DWORD MoveTree(const std::string& from, const std::string& to) {
    bool fromDir = IsDir(from);
    if (!Exists(to)) {
        if (DWORD e = MakeFolders(Parent(to))) return e;
        DWORD e = fs::MoveOne(from, to, false, true, false);
        if (e != ERROR_NOT_SAME_DEVICE) return e;  // a folder crosses file systems by copy and delete
        if (DWORD c = CopyTree(from, to)) return c;
        return RemoveTree(from);
    }
    if (!fromDir) {
        if (IsDir(to)) return ERROR_ALREADY_EXISTS;
        return fs::MoveOne(from, to, true, true, false);
    }
    if (!IsDir(to)) return ERROR_ALREADY_EXISTS;
    for (const auto& name : Children(from)) {  // merge into the existing folder
        if (DWORD e = MoveTree(Join(from, name), Join(to, name))) return e;
    }
    return rmdir(from.c_str()) == 0 ? ERROR_SUCCESS : fs::ErrorFromErrnoValue(errno);
}

std::string UriEscape(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') out += static_cast<char>(c);
        else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Moves an item into the recycle bin (freedesktop trash layout below the root).
DWORD MoveToTrash(const std::string& native) {
    std::string trash = TrashDir();
    std::string files = trash + "/files", info = trash + "/info";
    if (DWORD e = MakeFolders(files)) return e;
    if (DWORD e = MakeFolders(info)) return e;
    std::string base = Base(native);
    std::string name, infoPath;
    int fd = -1;
    for (int n = 1; n < 100000 && fd < 0; ++n) {
        name = n == 1 ? base : base + " (" + std::to_string(n) + ")";
        infoPath = info + "/" + name + ".trashinfo";
        if (Exists(files + "/" + name)) continue;
        fd = open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) return fs::ErrorFromErrnoValue(errno);
    }
    if (fd < 0) return ERROR_ALREADY_EXISTS;
    time_t now = time(nullptr);
    struct tm tm;
    localtime_r(&now, &tm);
    char date[32];
    strftime(date, sizeof(date), "%Y-%m-%dT%H:%M:%S", &tm);
    std::string text = "[Trash Info]\nPath=" + UriEscape(Canonical(native)) + "\nDeletionDate=" + date + "\n";
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (!ok) {
        unlink(infoPath.c_str());
        return ERROR_WRITE_FAULT;
    }
    std::string target = files + "/" + name;
    DWORD e = fs::MoveOne(native, target, false, true, false);
    if (e == ERROR_NOT_SAME_DEVICE) {  // a folder on another file system
        e = CopyTree(native, target);
        if (!e) e = RemoveTree(native);
    }
    if (e) unlink(infoPath.c_str());
    return e;
}

struct Source {
    std::string native;
    bool fromWildcard;
};

// Expands the sources (a wildcard last component matches the entries of its folder).
DWORD ExpandSources(const std::vector<std::wstring>& list, bool filesOnly, std::vector<Source>& out) {
    for (const auto& s : list) {
        size_t sep = s.find_last_of(L"\\/");
        std::wstring last = s.substr(sep == std::wstring::npos ? 0 : sep + 1);
        if (last.find_first_of(L"*?") == std::wstring::npos) {
            std::string n = NativePath(s);
            while (n.size() > 1 && n.back() == '/') n.pop_back();
            if (!Exists(n)) return fs::MissingFileError(n);
            out.push_back({n, false});
            continue;
        }
        std::string dir = sep == std::wstring::npos ? std::string(".") : NativePath(s.substr(0, sep + 1));
        if (!IsDir(dir)) return ERROR_PATH_NOT_FOUND;
        for (const auto& name : Children(dir)) {
            if (!fs::MatchesPattern(last, WidePath(name))) continue;
            std::string full = Join(dir, name);
            if (filesOnly && IsDir(full)) continue;
            out.push_back({full, true});
        }
    }
    return ERROR_SUCCESS;
}

DWORD CopyOrMove(LPSHFILEOPSTRUCTW op, const std::vector<Source>& sources, size_t listed) {
    std::vector<std::wstring> dests = ParseList(op->pTo);
    if (dests.empty()) return ERROR_INVALID_PARAMETER;
    bool move = op->wFunc == FO_MOVE;
    std::vector<std::pair<std::string, std::string>> pairs;
    if (op->fFlags & FOF_MULTIDESTFILES) {
        if (dests.size() != sources.size()) return ERROR_INVALID_PARAMETER;
        for (size_t i = 0; i < sources.size(); ++i) pairs.emplace_back(sources[i].native, NativePath(dests[i]));
    } else {
        std::string dest = NativePath(dests[0]);
        while (dest.size() > 1 && dest.back() == '/') dest.pop_back();
        bool single = listed == 1 && sources.size() == 1 && !sources[0].fromWildcard;
        if (single && !IsDir(dest)) {
            pairs.emplace_back(sources[0].native, dest);  // to that name
        } else {
            if (DWORD e = MakeFolders(dest)) return e;
            for (const auto& s : sources) pairs.emplace_back(s.native, Join(dest, Base(s.native)));
        }
    }
    for (const auto& [from, to] : pairs) {
        if (Exists(to) && Canonical(from) == Canonical(to)) return DE_SAMEFILE;
        if (IsDir(from) && IsSameOrBelow(to, from)) return DE_DESTSUBTREE;
        if (move && IsProtected(from)) return ERROR_ACCESS_DENIED;
        DWORD e = move ? MoveTree(from, to) : CopyTree(from, to);
        if (e) return e;
    }
    return ERROR_SUCCESS;
}

DWORD Run(LPSHFILEOPSTRUCTW op) {
    if (!op || !op->pFrom) return ERROR_INVALID_PARAMETER;
    op->fAnyOperationsAborted = FALSE;
    std::vector<std::wstring> list = ParseList(op->pFrom);
    if (list.empty()) return ERROR_INVALID_PARAMETER;
    std::vector<Source> sources;
    if (DWORD e = ExpandSources(list, (op->fFlags & FOF_FILESONLY) != 0, sources)) return e;
    switch (op->wFunc) {
        case FO_COPY:
        case FO_MOVE:
            return CopyOrMove(op, sources, list.size());
        case FO_DELETE:
            for (const auto& s : sources) {
                if (IsProtected(s.native)) return ERROR_ACCESS_DENIED;
                DWORD e = (op->fFlags & FOF_ALLOWUNDO) ? MoveToTrash(s.native) : RemoveTree(s.native);
                if (e) return e;
            }
            return ERROR_SUCCESS;
        case FO_RENAME: {
            std::vector<std::wstring> dests = ParseList(op->pTo);
            if (sources.size() != 1 || list.size() != 1 || dests.empty()) return ERROR_INVALID_PARAMETER;
            const std::string& from = sources[0].native;
            std::string to = dests[0].find_first_of(L"\\/") == std::wstring::npos && !HasDriveLetter(dests[0])
                                 ? Join(Parent(from), vemo::text::WideToUtf8(dests[0]))
                                 : NativePath(dests[0]);
            while (to.size() > 1 && to.back() == '/') to.pop_back();
            if (IsProtected(from)) return ERROR_ACCESS_DENIED;
            return fs::MoveOne(from, to, false, false, false);
        }
        default:
            return ERROR_INVALID_PARAMETER;
    }
}

}  // namespace

int SHFileOperationW(LPSHFILEOPSTRUCTW lpFileOp) {
    DWORD e = Run(lpFileOp);
    SetLastErrorValue(e);
    return static_cast<int>(e);
}

int SHCreateDirectoryExW(PVOID /*hwnd*/, LPCWSTR pszPath, const SECURITY_ATTRIBUTES* /*psa*/) {
    DWORD e = ERROR_SUCCESS;
    if (!pszPath || !*pszPath || !(HasDriveLetter(pszPath) || IsPathSeparator(pszPath[0]))) {
        e = ERROR_BAD_PATHNAME;
    } else {
        std::string native = NativePath(pszPath);
        struct stat st;
        if (stat(native.c_str(), &st) == 0) {
            e = S_ISDIR(st.st_mode) ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS;
        } else {
            std::error_code ec;
            std::filesystem::create_directories(native, ec);
            if (ec) {
                int v = ec.value();
                e = (v == ENOTDIR || v == EEXIST || v == ENOENT) ? ERROR_PATH_NOT_FOUND : fs::ErrorFromErrnoValue(v);
            }
        }
    }
    SetLastErrorValue(e);
    return static_cast<int>(e);
}

int SHCreateDirectory(PVOID hwnd, LPCWSTR pszPath) { return SHCreateDirectoryExW(hwnd, pszPath, nullptr); }
