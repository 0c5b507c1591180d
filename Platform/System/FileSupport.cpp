/*
 * Carries out Windows-style file operations with Linux calls: choosing error codes, matching names
 * without regard to case, locking, reading, copying and moving. MoveOne tries a rename and falls
 * back to CopyOneFile between file systems; CopyOneFile fills a temporary file beside the target
 * and renames it into place. The low-level helpers report errno values, which the copy and move
 * functions turn into platform codes, so errno must be read or saved before another call changes
 * it.
 */
#include <sys/xattr.h>
#include "Platform/System/FileSupport.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/sendfile.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <random>

#include "Platform/System/Error.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

namespace vemo::platform::filesupport {

DWORD ErrorFromErrnoValue(int e) { return vemo::platform::ErrorFromErrno(e); }

// Meant for after a call has failed with ENOENT: it looks only at the parent and does not check
// the file itself. For "/a/b/c.txt" it asks about "/a/b", and for "/a/b/" about "/a", since
// trailing slashes are cut first.
DWORD MissingFileError(const std::string& native) {
    std::string dir = native;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    size_t slash = dir.rfind('/');
    if (slash == std::string::npos) return ERROR_FILE_NOT_FOUND;  // relative: the current folder
    dir = slash == 0 ? "/" : dir.substr(0, slash);
    struct stat st;
    if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ERROR_FILE_NOT_FOUND;
    return ERROR_PATH_NOT_FOUND;
}

namespace {
// Created once, on first use, and kept for the whole run; C++ makes this initialization
// thread-safe. When neither locale exists the result is null, and FoldChar then folds ASCII
// letters only.
locale_t UnicodeLocale() {
    static locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (!l) l = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(0));
        return l;
    }();
    return loc;
}

// One character always gives one character, so folding keeps the length. EqualNoCase relies on
// this when it rejects different sizes at once.
inline wchar_t FoldChar(wchar_t c, locale_t loc) {
    if (c < 0x80) return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c;
    return loc ? static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), loc)) : c;
}
}  // namespace

std::wstring Fold(std::wstring_view s) {
    locale_t loc = UnicodeLocale();
    std::wstring out(s);
    for (auto& c : out) c = FoldChar(c, loc);
    return out;
}

bool EqualNoCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    locale_t loc = UnicodeLocale();
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && FoldChar(a[i], loc) != FoldChar(b[i], loc)) return false;
    }
    return true;
}

std::wstring AnsiToWide(std::string_view s) { return vemo::text::AnsiToWide(s); }
std::string WideToAnsi(std::wstring_view s) { return vemo::text::WideToAnsi(s); }

int ReadWholeFile(const std::string& native, std::string& out) {
    out.clear();
    int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st;
    // Linux lets a folder be opened read-only, so it is turned away here and not at the first
    // read.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        return EISDIR;
    }
    // The size only saves reallocations. The loop reads until read returns 0, so a file that grows
    // or reports size 0 is still read to its end.
    if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof(buf));
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved because close may change errno. The caller must check the result, as out keeps
            // whatever was read before the failure.
            int e = errno;
            close(fd);
            return e;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return 0;
}

std::string RandomSuffix() {
    static std::atomic<uint64_t> counter{0};
    // Each thread has its own generator and needs no lock; the shared counter also sets the calls
    // apart. CopyOneFile still creates its file with O_EXCL and tries another name on a clash.
    thread_local std::mt19937_64 rng(static_cast<uint64_t>(getpid()) * 0x9E3779B97F4A7C15ull ^
                                     static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    uint64_t v = rng() ^ (++counter << 40);
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string s;
    for (int i = 0; i < 10; ++i) {
        s += kDigits[v % 36];
        v /= 36;
    }
    return s;
}

bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        // write may take fewer bytes than asked: with n 10 and w 4, p moves on by 4 and 6 remain.
        // After a failure, the part already written stays in the file.
        ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

ExclusiveFileLock::ExclusiveFileLock(const std::string& lockPath) {
    m_fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        m_error = errno;
        return;
    }
    // Waits without a time limit. The lock belongs to this one opening of the file, so two objects
    // on the same path exclude each other even within a process, and a thread that holds one would
    // block itself by making a second.
    while (flock(m_fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        m_error = errno;
        close(m_fd);
        m_fd = -1;
        return;
    }
}

// The lock file is left in place. Deleting it would let a newcomer lock a fresh file of that name
// while another process still waits on the old one.
ExclusiveFileLock::~ExclusiveFileLock() {
    if (m_fd >= 0) {
        flock(m_fd, LOCK_UN);
        close(m_fd);
    }
}

bool MatchesPattern(std::wstring_view pattern, std::wstring_view name) {
    std::wstring p = Fold(pattern), n = Fold(name);
    if (p == L"*" || p == L"*.*") return true;
    auto glob = [](std::wstring_view pat, std::wstring_view str) {
        size_t pi = 0, si = 0, star = std::wstring_view::npos, mark = 0;
        while (si < str.size()) {
            if (pi < pat.size() && (pat[pi] == L'?' || pat[pi] == str[si])) {
                ++pi;
                ++si;
            } else if (pi < pat.size() && pat[pi] == L'*') {
                star = pi++;
                mark = si;
            } else if (star != std::wstring_view::npos) {
                // On a mismatch the latest star takes one more character and matching resumes
                // behind it. With "*B.TXT" and "ABB.TXT" the star first takes "A"; the second "B"
                // then fails against ".", so the star takes "AB" and the rest fits.
                pi = star + 1;
                si = ++mark;
            } else {
                return false;
            }
        }
        while (pi < pat.size() && pat[pi] == L'*') ++pi;
        return pi == pat.size();
    };
    if (glob(p, n)) return true;
    // "READ*.*" fails on "README" for want of a dot, so "READ*" is tried and matches.
    if (p.size() >= 2 && p.compare(p.size() - 2, 2, L".*") == 0 && n.find(L'.') == std::wstring::npos)
        return glob(std::wstring_view(p).substr(0, p.size() - 2), n);
    return false;
}

FILETIME CreationTimeOf(const std::string& native, int fd, const FILETIME& fallback) {
    // A creation time set by SetFileTime, which Linux file systems cannot set, is kept in an
    // extended attribute; then the file system's birth time; then the last write.
    uint64_t kept = 0;
    const ssize_t n = fd >= 0 ? fgetxattr(fd, kCreationTimeAttribute, &kept, sizeof kept)
                              : getxattr(native.c_str(), kCreationTimeAttribute, &kept, sizeof kept);
    // Any result other than 8 bytes, including -1 for a missing attribute, moves on to the birth
    // time.
    if (n == static_cast<ssize_t>(sizeof kept)) {
        FILETIME ft;
        ft.dwLowDateTime = static_cast<DWORD>(kept);
        ft.dwHighDateTime = static_cast<DWORD>(kept >> 32);
        return ft;
    }
    struct statx sx;
    int rc = fd >= 0 ? statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx) : statx(AT_FDCWD, native.c_str(), 0, STATX_BTIME, &sx);
    // statx can succeed without supplying a birth time, so the mask has to be checked as well.
    if (rc != 0 || !(sx.stx_mask & STATX_BTIME)) return fallback;
    // FILETIME counts steps of 100 ns from 1601, which is 11644473600 s before 1970. A birth time
    // of 1 s and 500 ns gives 11644473601 * 10000000 + 5 = 116444736010000005, split into two
    // 32-bit halves.
    uint64_t v = (static_cast<uint64_t>(sx.stx_btime.tv_sec + 11644473600LL)) * 10000000ull + sx.stx_btime.tv_nsec / 100;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(v);
    ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
    return ft;
}

namespace {
// "/a/b/" gives "/a", "/a" gives "/", and a bare "a" gives ".", so the result can always be passed
// to stat or open.
std::string ParentOf(const std::string& native) {
    std::string p = native;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    size_t slash = p.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : p.substr(0, slash);
}

std::string BaseOf(const std::string& native) {
    std::string p = native;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

bool ParentIsFolder(const std::string& native) {
    struct stat st;
    return stat(ParentOf(native).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CopyData(int in, int out) {
    for (;;) {
        ssize_t n = copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n == 0) return true;
        if (n > 0) continue;
        if (errno == EINTR) continue;
        // These errors mean that this way of copying is not available here, so the plain loop
        // takes over. Both file offsets have moved with the bytes already copied, so it continues
        // from there. Other errors, such as a full disk, end the copy with errno set for the
        // caller.
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EBADF) break;
        return false;
    }
    char buf[1 << 16];
    for (;;) {
        ssize_t n = read(in, buf, sizeof(buf));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        if (!WriteAll(out, buf, static_cast<size_t>(n))) return false;
    }
}

// rename() that never replaces an existing target.
int RenameNoReplace(const char* from, const char* to, bool isDir) {
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (!isDir) {  // file systems without RENAME_NOREPLACE: link, then drop the old name
        // link fails with EEXIST when the target exists, which keeps the no-replace rule. Folders
        // cannot be hard-linked and skip this step.
        if (link(from, to) == 0) {
            unlink(from);
            return 0;
        }
        if (errno == EEXIST) return EEXIST;
    }
    struct stat st;
    // lstat makes a symbolic link count as an existing target even when it points nowhere.
    if (lstat(to, &st) == 0) return EEXIST;
    return rename(from, to) == 0 ? 0 : errno;
}
}  // namespace

DWORD CopyOneFile(const std::string& from, const std::string& to, CopyMode mode, unsigned permissions) {
    struct stat s;
    if (stat(from.c_str(), &s) != 0) return errno == ENOENT ? MissingFileError(from) : ErrorFromErrnoValue(errno);
    if (S_ISDIR(s.st_mode)) return ERROR_ACCESS_DENIED;
    struct stat d;
    if (stat(to.c_str(), &d) == 0) {
        // The same device and inode mean one file under two names, through a link for instance.
        if (d.st_dev == s.st_dev && d.st_ino == s.st_ino) return ERROR_SHARING_VIOLATION;
        if (mode == CopyMode::kFailIfExists) return ERROR_FILE_EXISTS;
        if (S_ISDIR(d.st_mode)) return ERROR_ACCESS_DENIED;
        // rename needs write access to the folder, not to the file it replaces, so a read-only
        // target has to be refused here.
        if (mode == CopyMode::kReplace && !(d.st_mode & S_IWUSR)) return ERROR_ACCESS_DENIED;
    } else if (errno != ENOENT || !ParentIsFolder(to)) {
        return errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrnoValue(errno);
    }
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return ErrorFromErrnoValue(errno);
    std::string temp;
    int out = -1;
    for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
        // The temporary file sits in the target's folder because rename cannot cross file systems.
        // Only a name clash leads to another attempt.
        temp = ParentOf(to) + "/." + BaseOf(to) + "." + RandomSuffix() + ".tmp";
        out = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0 && errno != EEXIST) break;
    }
    if (out < 0) {
        int e = errno;
        close(in);
        return ErrorFromErrnoValue(e);
    }
    int err = CopyData(in, out) ? 0 : errno;
    close(in);
    if (!err) {
        // Set after the data, since writing would change the modification time again.
        struct timespec times[2] = {s.st_atim, s.st_mtim};
        futimens(out, times);
        // fchmod is not subject to the umask: mode 0755 with permissions 0666 gives exactly 0644.
        fchmod(out, s.st_mode & 0777 & permissions);
    }
    // close can report a late write error, so it must come before the rename, or a bad copy could
    // replace the target.
    if (close(out) != 0 && !err) err = errno;
    if (!err) {
        // The target may have appeared since the check at the top, so this rename refuses an
        // existing one again.
        if (mode == CopyMode::kFailIfExists) err = RenameNoReplace(temp.c_str(), to.c_str(), false);
        else if (rename(temp.c_str(), to.c_str()) != 0) err = errno;
    }
    if (err) {
        unlink(temp.c_str());
        return err == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrnoValue(err);
    }
    return ERROR_SUCCESS;
}

DWORD MoveOne(const std::string& from, const std::string& to, bool replace, bool copyAllowed, bool writeThrough) {
    struct stat s;
    // lstat looks at a symbolic link itself, so the link is moved and not what it points to.
    if (lstat(from.c_str(), &s) != 0) return errno == ENOENT ? MissingFileError(from) : ErrorFromErrnoValue(errno);
    bool isDir = S_ISDIR(s.st_mode);
    struct stat d;
    bool targetExists = lstat(to.c_str(), &d) == 0;
    if (!targetExists && (errno != ENOENT || !ParentIsFolder(to))) return ERROR_PATH_NOT_FOUND;
    int err = 0;
    if (targetExists) {
        if (!replace) return ERROR_ALREADY_EXISTS;
        if (isDir || S_ISDIR(d.st_mode)) return ERROR_ACCESS_DENIED;
        if (rename(from.c_str(), to.c_str()) != 0) err = errno;
    } else {
        err = RenameNoReplace(from.c_str(), to.c_str(), isDir);
    }
    if (err == EXDEV) {
        if (isDir || !copyAllowed) return ERROR_NOT_SAME_DEVICE;
        // kReplaceAny matches the plain rename above, which also replaces a read-only target.
        DWORD e = CopyOneFile(from, to, replace ? CopyMode::kReplaceAny : CopyMode::kFailIfExists);
        // A move reports an existing target as ERROR_ALREADY_EXISTS, a copy as ERROR_FILE_EXISTS.
        if (e != ERROR_SUCCESS) return e == ERROR_FILE_EXISTS ? ERROR_ALREADY_EXISTS : e;
        unlink(from.c_str());
        err = 0;
    }
    if (err) return err == EEXIST ? ERROR_ALREADY_EXISTS : ErrorFromErrnoValue(err);
    if (writeThrough) {
        int fd = open(ParentOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            // Syncs the folder entry, so the new name reaches the disk. The result is ignored,
            // because the move has already happened.
            fsync(fd);
            close(fd);
        }
    }
    return ERROR_SUCCESS;
}

FILETIME NowFileTime() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    uint64_t v = (static_cast<uint64_t>(ts.tv_sec) + 11644473600ull) * 10000000ull + static_cast<uint64_t>(ts.tv_nsec) / 100;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(v);
    ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
    return ft;
}

uint64_t Fnv1a(std::string_view s) {
    uint64_t h = 0xcbf29ce484222325ull;
    // unsigned char keeps bytes above 0x7F from being sign-extended. Equal bytes hash alike in
    // every process, so all of them arrive at the same lock-file name.
    for (unsigned char c : s) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

}  // namespace vemo::platform::filesupport
