/*
 * Maps platform paths onto Linux ones and builds the Win32, CRT and shell path calls on that
 * mapping. Calls that ask the file system about a given path go through NativePath, which puts
 * drive paths under the root folder; splitting, appending and trimming work on the text alone.
 * FullPath resolves a path through Normalise, and GetFullPathNameW and _wfullpath differ mainly in
 * how they hand its result to the caller. The state behind these calls is the process's working
 * directory and a locked set of the drive folders already made.
 */
#include "Platform/System/Path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <set>
#include <vector>

#include "Platform/Base/Root.h"
#include "Platform/System/FileSupport.h"
#include "Platform/System/Handle.h"
#include "Platform/Text/Unicode.h"

namespace vemo::platform {

namespace {

// VEMO_ROOT/drive_x, made once per root and letter.
std::string DriveRoot(wchar_t letter) {
    // Only ASCII capitals are lowered, so "C:" and "c:" share drive_c. NativePath calls this only
    // after HasDriveLetter, so the cast to char loses nothing.
    char l = static_cast<char>(letter >= L'A' && letter <= L'Z' ? letter - L'A' + L'a' : letter);
    std::string dir = RootDir() + "/drive_" + l;
    // The key is the whole path, not the letter, so a different RootDir() gets its own folders.
    // The lock is held across RootSubdir, so a second thread cannot return before the folder has
    // been dealt with.
    static std::mutex lock;
    static std::set<std::string> made;
    std::lock_guard<std::mutex> g(lock);
    if (!made.count(dir)) {
        RootSubdir(std::string("drive_") + l);
        made.insert(dir);
    }
    return dir;
}

inline bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

std::wstring CurrentDirectoryWide() {
    std::vector<char> buf(4096);
    for (;;) {
        if (getcwd(buf.data(), buf.size())) return WidePath(buf.data());
        // Any failure but a short buffer falls back to "/", so FullPath still has an absolute base
        // to join to.
        if (errno != ERANGE) return L"/";
        buf.resize(buf.size() * 2);
    }
}

// Splits into components, resolving "." and ".." textually ("..", at the top, stays there).
std::vector<std::wstring_view> Normalise(std::wstring_view rest) {
    // The parts are views into the caller's text, which must outlive them.
    std::vector<std::wstring_view> parts;
    size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && IsPathSeparator(rest[i])) ++i;
        size_t j = i;
        while (j < rest.size() && !IsPathSeparator(rest[j])) ++j;
        if (j > i) {
            std::wstring_view c = rest.substr(i, j - i);
            if (c == L"..") {
                // "/a/./b/../c" gives a and c. In "/../a" the list is still empty at "..", so
                // nothing is popped and a remains.
                if (!parts.empty()) parts.pop_back();
            } else if (c != L".") {
                parts.push_back(c);
            }
        }
        i = j;
    }
    return parts;
}

}  // namespace

bool HasDriveLetter(std::wstring_view path) { return path.size() >= 2 && path[1] == L':' && IsAsciiLetter(path[0]); }

std::string NativePath(std::wstring_view path) {
    if (path.empty()) return std::string();
    std::string out;
    std::wstring_view rest = path;
    if (HasDriveLetter(path)) {
        // For "C:\a\\b" out starts as ROOT/drive_c and rest is "\a\\b"; the loop below then makes
        // it ROOT/drive_c/a/b.
        out = DriveRoot(path[0]);
        rest = path.substr(2);
        // "C:name" has no separator after the colon; without this one the name would be glued to
        // the folder, as in drive_cname.
        if (!rest.empty() && !IsPathSeparator(rest[0])) out += '/';
    }
    std::string tail = vemo::text::WideToUtf8(rest);
    out.reserve(out.size() + tail.size());
    // Going byte by byte is fine in UTF-8: the bytes of a multi-byte character are all 0x80 or
    // above, so none can be mistaken for a separator.
    for (char c : tail) {
        if (c == '\\') c = '/';
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    return out;
}

std::wstring WidePath(std::string_view native) { return vemo::text::Utf8ToWide(native); }

wchar_t PreferredSeparator(std::wstring_view path) {
    if (path.find(L'\\') != std::wstring_view::npos) return L'\\';
    if (path.find(L'/') != std::wstring_view::npos) return L'/';
    return L'\\';
}

std::wstring ShownPath(std::wstring_view path) {
    std::wstring shown(path);
    if (!HasDriveLetter(path))
        for (wchar_t& c : shown)
            if (c == L'\\') c = L'/';
    return shown;
}

std::wstring FullPath(std::wstring_view path) {
    if (path.empty()) return std::wstring();
    // Noted before the split, because Normalise drops the separators. It is put back at the end
    // only when there are parts: "C:\a\" keeps its last "\", while "C:\" already ends in one.
    bool trailing = IsPathSeparator(path.back());
    std::wstring out;
    wchar_t sep;
    std::vector<std::wstring_view> parts;
    // Declared outside the branches because parts may hold views into it until the last loop has
    // run.
    std::wstring joined;
    if (HasDriveLetter(path)) {
        sep = L'\\';
        out.assign(path.substr(0, 2));
        out += sep;
        // "C:x" and "C:\x" both become "C:\x": a drive has no current directory of its own here.
        parts = Normalise(path.substr(2));
    } else if (IsPathSeparator(path[0])) {
        sep = L'/';
        out = L"/";
        parts = Normalise(path);
    } else {
        sep = L'/';
        joined = CurrentDirectoryWide();
        joined += L'/';
        joined += path;
        out = L"/";
        parts = Normalise(joined);
    }
    // out already ends in the root's separator, so one is added before each part except the first.
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    if (trailing && !parts.empty()) out += sep;
    return out;
}

}  // namespace vemo::platform

using namespace vemo::platform;
namespace fs = vemo::platform::filesupport;

namespace {
// The two results can be told apart by size: "/ab" with a length of 3 returns 4 and writes
// nothing, with a length of 4 it returns 3 and writes the text and its terminator.
DWORD CopyOut(const std::wstring& s, DWORD nBufferLength, LPWSTR lpBuffer) {
    if (!lpBuffer || nBufferLength <= s.size()) return static_cast<DWORD>(s.size() + 1);
    wmemcpy(lpBuffer, s.c_str(), s.size() + 1);
    return static_cast<DWORD>(s.size());
}
}  // namespace

DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer) {
    std::vector<char> buf(4096);
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE) {
            SetLastErrorValue(fs::ErrorFromErrnoValue(errno));
            return 0;
        }
        buf.resize(buf.size() * 2);
    }
    return CopyOut(WidePath(buf.data()), nBufferLength, lpBuffer);
}

BOOL SetCurrentDirectoryW(LPCWSTR lpPathName) {
    if (!lpPathName || !*lpPathName) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string p = NativePath(lpPathName);
    if (chdir(p.c_str()) != 0) {
        // Kept at once, since later calls may change errno.
        int e = errno;
        SetLastErrorValue(e == ENOENT ? fs::MissingFileError(p) : (e == ENOTDIR ? ERROR_DIRECTORY : fs::ErrorFromErrnoValue(e)));
        return FALSE;
    }
    return TRUE;
}

DWORD GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart) {
    // Cleared first, so it stays null on each early return and when the text did not fit.
    if (lpFilePart) *lpFilePart = nullptr;
    if (!lpFileName || !*lpFileName) {
        SetLastErrorValue(ERROR_INVALID_NAME);
        return 0;
    }
    std::wstring full = FullPath(lpFileName);
    DWORD n = CopyOut(full, nBufferLength, lpBuffer);
    // Only a copy that was made returns exactly full.size(); a buffer that is missing or too small
    // gives one more. The pointer must lead into the caller's buffer, so it is set only then. For
    // "C:\a\b.txt" the last separator is at 4 and the part starts at 5.
    if (n == full.size() && lpFilePart && !full.empty() && !IsPathSeparator(full.back())) {
        size_t last = full.find_last_of(L"\\/");
        *lpFilePart = lpBuffer + (last == std::wstring::npos ? 0 : last + 1);
    }
    return n;
}

wchar_t* _wfullpath(wchar_t* absPath, const wchar_t* relPath, size_t maxLength) {
    // A null or empty path stands for the current directory.
    std::wstring full = FullPath(relPath && *relPath ? std::wstring_view(relPath) : std::wstring_view(L"."));
    if (!absPath) {
        auto* p = static_cast<wchar_t*>(std::malloc((full.size() + 1) * sizeof(wchar_t)));
        if (!p) {
            errno = ENOMEM;
            return nullptr;
        }
        wmemcpy(p, full.c_str(), full.size() + 1);
        return p;
    }
    // Unlike GetFullPathNameW, a short buffer gives no size back, only null and ERANGE, with the
    // buffer untouched.
    if (full.size() + 1 > maxLength) {
        errno = ERANGE;
        return nullptr;
    }
    wmemcpy(absPath, full.c_str(), full.size() + 1);
    return absPath;
}

namespace {
// Views into the text given to Split; a part that is absent stays empty.
struct SplitParts {
    std::wstring_view drive, dir, fname, ext;
};

// "C:\a\b.tar.gz" gives "C:", "\a\", "b.tar" and ".gz".
SplitParts Split(std::wstring_view p) {
    SplitParts s;
    if (HasDriveLetter(p)) {
        s.drive = p.substr(0, 2);
        p.remove_prefix(2);
    }
    size_t last = p.find_last_of(L"\\/");
    if (last != std::wstring_view::npos) {
        s.dir = p.substr(0, last + 1);
        p.remove_prefix(last + 1);
    }
    // Searched only after the directory is cut off, so the dot in "a.b\c" is not taken for an
    // extension.
    size_t dot = p.rfind(L'.');
    if (dot != std::wstring_view::npos) {
        s.fname = p.substr(0, dot);
        s.ext = p.substr(dot);
    } else {
        s.fname = p;
    }
    return s;
}

// Cuts the part to size - 1 characters and always terminates it, so a size of 3 holds "C:"
// exactly.
void Put(wchar_t* out, size_t size, std::wstring_view part) {
    if (!out || size == 0) return;
    size_t n = part.size() < size - 1 ? part.size() : size - 1;
    wmemcpy(out, part.data(), n);
    out[n] = 0;
}
}  // namespace

errno_t _wsplitpath_s(const wchar_t* path, wchar_t* drive, size_t driveSize, wchar_t* dir, size_t dirSize,
                      wchar_t* fname, size_t fnameSize, wchar_t* ext, size_t extSize) {
    auto clearAll = [&] {
        if (drive && driveSize) drive[0] = 0;
        if (dir && dirSize) dir[0] = 0;
        if (fname && fnameSize) fname[0] = 0;
        if (ext && extSize) ext[0] = 0;
    };
    // A buffer and its size must agree: both given, or null with 0. On a mismatch the outputs that
    // can be written are emptied.
    if (!path || (!drive && driveSize) || (drive && !driveSize) || (!dir && dirSize) || (dir && !dirSize) ||
        (!fname && fnameSize) || (fname && !fnameSize) || (!ext && extSize) || (ext && !extSize)) {
        clearAll();
        errno = EINVAL;
        return EINVAL;
    }
    SplitParts s = Split(path);
    // ">=" leaves room for the terminator: "C:" needs a driveSize of 3. All four are checked
    // before the first Put, so the outputs are either all filled or all cleared, and no Put cuts
    // anything.
    if ((drive && s.drive.size() >= driveSize) || (dir && s.dir.size() >= dirSize) ||
        (fname && s.fname.size() >= fnameSize) || (ext && s.ext.size() >= extSize)) {
        clearAll();
        errno = ERANGE;
        return ERANGE;
    }
    Put(drive, driveSize, s.drive);
    Put(dir, dirSize, s.dir);
    Put(fname, fnameSize, s.fname);
    Put(ext, extSize, s.ext);
    return 0;
}

void _wsplitpath(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* fname, wchar_t* ext) {
    // A null path is split as an empty one, which empties every output given.
    SplitParts s = Split(path ? std::wstring_view(path) : std::wstring_view());
    Put(drive, _MAX_DRIVE, s.drive);
    Put(dir, _MAX_DIR, s.dir);
    Put(fname, _MAX_FNAME, s.fname);
    Put(ext, _MAX_EXT, s.ext);
}

BOOL PathFileExistsW(LPCWSTR pszPath) {
    if (!pszPath || !*pszPath) return FALSE;
    struct stat st;
    if (stat(NativePath(pszPath).c_str(), &st) == 0) return TRUE;
    // Saved so that the error reported belongs to the path as given, not to the second try with
    // the trimmed one.
    const int error = errno;
    // As the platform's path normalisation does, blanks and dots ending the last component
    // are no part of its name ("C:\P\x.exe " names "C:\P\x.exe").
    std::wstring trimmed(pszPath);
    while (!trimmed.empty() && (trimmed.back() == L' ' || trimmed.back() == L'.')) trimmed.pop_back();
    const size_t cut = trimmed.find_last_of(L"\\/");
    const std::wstring last = cut == std::wstring::npos ? trimmed : trimmed.substr(cut + 1);
    // The second try needs a text that lost something and still has a last component. "C:\a\.."
    // trims to "C:\a\", whose last component is empty, so the folder a is not taken as proof for
    // "..".
    if (trimmed.size() != wcslen(pszPath) && !last.empty() && last != L"." &&
        stat(NativePath(trimmed).c_str(), &st) == 0)
        return TRUE;
    SetLastErrorValue(fs::ErrorFromErrnoValue(error));
    return FALSE;
}

BOOL PathFileExistsA(LPCSTR pszPath) {
    if (!pszPath || !*pszPath) return FALSE;
    std::wstring w = fs::AnsiToWide(pszPath);
    return PathFileExistsW(w.c_str());
}

BOOL PathIsDirectoryW(LPCWSTR pszPath) {
    if (!pszPath || !*pszPath) return FALSE;
    struct stat st;
    // The result for a folder is 16, not 1, so callers must test for non-zero and not compare with
    // TRUE.
    if (stat(NativePath(pszPath).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0x10;  // FILE_ATTRIBUTE_DIRECTORY
    return FALSE;
}

BOOL PathAppendW(LPWSTR pszPath, LPCWSTR pszMore) {
    if (!pszPath || !pszMore) return FALSE;
    std::wstring base = pszPath;
    std::wstring_view more = pszMore;
    while (!more.empty() && IsPathSeparator(more.front())) more.remove_prefix(1);
    wchar_t sep = PreferredSeparator(base.empty() ? std::wstring_view(pszMore) : std::wstring_view(base));
    std::wstring out = base;
    if (!out.empty() && !more.empty() && !IsPathSeparator(out.back())) out += sep;
    out += more;
    // The terminator must fit as well, so the result may have MAX_PATH - 1 characters at most.
    // pszPath is written only after this test and keeps its old text on failure.
    if (out.size() >= MAX_PATH) return FALSE;
    wmemcpy(pszPath, out.c_str(), out.size() + 1);
    return TRUE;
}

BOOL PathRemoveFileSpecW(LPWSTR pszPath) {
    if (!pszPath || !*pszPath) return FALSE;
    std::wstring_view p = pszPath;
    // The first position after the drive, so that "X:" itself is never cut.
    size_t start = HasDriveLetter(p) ? 2 : 0;
    size_t last = p.find_last_of(L"\\/");
    if (last == std::wstring_view::npos || last < start) {
        if (p.size() == start) return FALSE;  // "C:"
        pszPath[start] = 0;                   // "name" -> "", "C:name" -> "C:"
        return TRUE;
    }
    if (last == start) {  // the root separator stays: "C:\x" -> "C:\", "/x" -> "/"
        if (p.size() == start + 1) return FALSE;
        pszPath[start + 1] = 0;
        return TRUE;
    }
    // "C:\a\b" has its last separator at 4 and becomes "C:\a"; for "C:\a\" only the closing
    // separator goes.
    pszPath[last] = 0;
    return TRUE;
}

LPWSTR PathFindFileNameW(LPCWSTR pszPath) {
    if (!pszPath) return nullptr;
    const wchar_t* result = pszPath;
    for (const wchar_t* p = pszPath; *p; ++p) {
        // A new name starts only where a character other than a separator follows. That keeps the
        // closing separator in "dir\" and leaves "C:\" whole.
        if ((IsPathSeparator(*p) || *p == L':') && p[1] && !IsPathSeparator(p[1])) result = p + 1;
    }
    return const_cast<LPWSTR>(result);
}

LPWSTR PathFindExtensionW(LPCWSTR pszPath) {
    if (!pszPath) return nullptr;
    const wchar_t* dot = nullptr;
    const wchar_t* p = pszPath;
    for (; *p; ++p) {
        // A dot before a separator belongs to a folder's name and is forgotten: "a.b\c" ends with
        // the terminator as the result.
        if (IsPathSeparator(*p)) dot = nullptr;
        else if (*p == L'.') dot = p;
    }
    return const_cast<LPWSTR>(dot ? dot : p);
}

void PathRemoveExtensionW(LPWSTR pszPath) {
    if (!pszPath) return;
    LPWSTR ext = PathFindExtensionW(pszPath);
    // With no extension this writes the terminator over itself, so the text stays the same.
    if (ext) *ext = 0;
}

LPWSTR PathAddBackslashW(LPWSTR pszPath) {
    if (!pszPath) return nullptr;
    size_t n = wcslen(pszPath);
    if (n == 0 || IsPathSeparator(pszPath[n - 1])) return pszPath + n;
    // One more character and the terminator must fit. A path that already ends in a separator has
    // returned before this, whatever its length.
    if (n + 1 >= MAX_PATH) return nullptr;
    // PreferredSeparator reads the text while it still has its terminator; the new one is written
    // only afterwards.
    pszPath[n] = PreferredSeparator(pszPath);
    pszPath[n + 1] = 0;
    return pszPath + n + 1;
}
