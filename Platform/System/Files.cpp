/*
 * Provides Win32-style file, search and path calls, and a few CRT ones, on top of POSIX. Names go
 * through NativePath, and failed system calls are turned into last-error codes, while the CRT
 * helpers report errno values. Open files live in kernel objects behind handles: a call that takes
 * a file handle borrows the object through FileRef, works on its descriptor and gives the
 * reference back on return. Read-only state comes from the owner's write bit, and the same test
 * guards opening, deleting and access checks. A search is read completely and sorted when it
 * starts, so later steps just walk a stored list.
 */
#include <sys/xattr.h>
#include "Platform/System/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "Platform/Base/Root.h"
#include "Platform/System/Error.h"
#include "Platform/System/FileSupport.h"
#include "Platform/System/Pipe.h"
#include "Platform/Text/Unicode.h"

using namespace vemo::platform;
namespace fs = vemo::platform::filesupport;

namespace vemo::platform {

// FILETIME counts units of 100 ns from 1601, and 11644473600 is the number of seconds from there
// to 1970. For example 1 s and 250 ns give 116444736010000002: the odd 50 ns are dropped by the
// division.
FILETIME FileTimeFromUnix(int64_t seconds, int64_t nanoseconds) {
    int64_t v = (seconds + 11644473600LL) * 10000000LL + nanoseconds / 100;
    // A time before 1601 becomes zero; cast to unsigned, a negative count would turn into a date
    // far in the future.
    if (v < 0) v = 0;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(v));
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(v) >> 32);
    return ft;
}

// The reverse of FileTimeFromUnix: 116444736010000002 gives 1 s and 200 ns. Either output pointer
// may be null. For counts that fit a signed 64-bit value the nanoseconds lie between 0 and
// 999999900, which is what a timespec requires.
void UnixFromFileTime(const FILETIME& ft, int64_t* seconds, int64_t* nanoseconds) {
    int64_t v = static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    int64_t s = v / 10000000LL - 11644473600LL;
    int64_t ns = (v % 10000000LL) * 100;
    if (seconds) *seconds = s;
    if (nanoseconds) *nanoseconds = ns;
}

namespace {

// Owns one descriptor and closes it when the handle is closed or the object destroyed, whichever
// comes first. The access flags are kept beside it so that ReadFile and WriteFile can refuse a
// call before they touch the descriptor.
class FileObject : public KernelObject {
public:
    FileObject(int fd, std::string path, bool canRead, bool canWrite, bool deleteOnClose)
        : m_fd(fd), m_path(std::move(path)), m_canRead(canRead), m_canWrite(canWrite), m_deleteOnClose(deleteOnClose) {}
    ~FileObject() override { CloseNow(); }
    void OnClose() override { CloseNow(); }

    int fd() const { return m_fd; }
    bool canRead() const { return m_canRead; }
    bool canWrite() const { return m_canWrite; }

private:
    // OnClose and the destructor both end up here, so it must bear being run twice. Setting m_fd
    // to -1 under the lock ensures a single close; a second one could hit the same number after
    // the system had given it to another file.
    void CloseNow() {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_fd >= 0) {
            close(m_fd);
            m_fd = -1;
            // The path is used here alone, which is why an object made without delete-on-close can
            // do without one.
            if (m_deleteOnClose) unlink(m_path.c_str());
        }
    }
    std::mutex m_lock;
    int m_fd;
    std::string m_path;
    bool m_canRead, m_canWrite, m_deleteOnClose;
};

// The file object of a live handle; sets ERROR_INVALID_HANDLE when there is none.
struct FileRef {
    // Takes a reference that the destructor gives back, so callers can return early at any point
    // without releasing the object themselves.
    explicit FileRef(HANDLE h) : obj(AcquireAs<FileObject>(h)) {
        if (!obj) SetLastErrorValue(ERROR_INVALID_HANDLE);
    }
    ~FileRef() {
        if (obj) obj->Release();
    }
    FileObject* operator->() const { return obj; }
    // Also false when the object still exists but its descriptor is closed, which keeps callers
    // from passing -1 to a system call.
    explicit operator bool() const { return obj && obj->fd() >= 0; }
    FileObject* obj;
};

void SetErrno(int e) { SetLastErrorValue(fs::ErrorFromErrnoValue(e)); }

// The error for a path that cannot be reached: missing files become FILE_NOT_FOUND or
// PATH_NOT_FOUND as the platform tells them apart.
void SetPathError(int e, const std::string& native) {
    // ENOENT alone does not say whether the file or a folder above it is absent, so the path
    // itself goes along to find out. Other errors are translated from their number.
    if (e == ENOENT) SetLastErrorValue(fs::MissingFileError(native));
    else SetErrno(e);
}

// Trailing slashes are ignored: "/a/b//" gives "b" and a plain "name" gives itself. For "/" the
// loop stops at one character, and the part after the slash is empty.
std::string LastComponent(const std::string& native) {
    std::string p = native;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Derives the attributes from the mode and the name. A file "notes.txt" with mode 0444 is
// READONLY, with 0644 it is NORMAL, and a folder ".config" is DIRECTORY plus HIDDEN. NORMAL is
// returned just when no other bit is set. The entries "." and ".." do not count as hidden.
DWORD AttributesOf(const struct stat& st, const std::string& native) {
    DWORD a = 0;
    if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
    else if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
    std::string name = LastComponent(native);
    if (name.size() > 1 && name[0] == '.' && name != "..") a |= FILE_ATTRIBUTE_HIDDEN;
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

FILETIME ToFileTime(const struct timespec& ts) { return FileTimeFromUnix(ts.tv_sec, ts.tv_nsec); }

// Uses the same test as AttributesOf, so a file shown as read-only is also treated as such. It
// looks at the mode bit rather than at what the process may do, because root can write regardless
// of the bits.
bool ReadOnlyFile(const struct stat& st) { return !S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR); }

// Fills one search result. The name is what the caller sees, while native is the path used for the
// attributes and the creation time. The memset clears the fields that are not set below.
void FillFindData(const std::string& name, const struct stat& st, const std::string& native, WIN32_FIND_DATAW* d) {
    std::memset(d, 0, sizeof(*d));
    d->dwFileAttributes = AttributesOf(st, native);
    d->ftLastAccessTime = ToFileTime(st.st_atim);
    d->ftLastWriteTime = ToFileTime(st.st_mtim);
    // Reads ftLastWriteTime, so that field must be filled before this line.
    d->ftCreationTime = fs::CreationTimeOf(native, -1, d->ftLastWriteTime);
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    d->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    d->nFileSizeLow = static_cast<DWORD>(size);
    std::wstring w = WidePath(name);
    // A longer name is cut to MAX_PATH - 1 characters to leave room for the terminator.
    size_t n = std::min<size_t>(w.size(), MAX_PATH - 1);
    wmemcpy(d->cFileName, w.data(), n);
    d->cFileName[n] = 0;
}

// The stored results of one search and the index of the next one to hand out. The lock guards that
// index when several threads step through the same handle.
class FindObject : public KernelObject {
public:
    std::mutex lock;
    std::vector<WIN32_FIND_DATAW> entries;
    size_t next = 0;
};

}  // namespace

// The new handle takes over the descriptor: closing the handle closes it, so the caller must not
// close it as well.
HANDLE FileHandleFromDescriptor(int fd, bool canRead, bool canWrite) {
    return MakeHandle(new FileObject(fd, std::string(), canRead, canWrite, false));
}

// Lends the descriptor, which stays owned by the handle. The reference is dropped before
// returning, so the number is good just as long as the handle stays open. Returns -1 if the handle
// is not a file or its descriptor is already closed.
int DescriptorOfFile(HANDLE h) {
    FileObject* f = AcquireAs<FileObject>(h);
    if (!f) return -1;
    int fd = f->fd();
    f->Release();
    return fd;
}

}  // namespace vemo::platform

// ---------------------------------------------------------------------------------------------
// File handles

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD /*dwShareMode*/,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE /*hTemplateFile*/) {
    // Pipe names are sorted out first, since they never reach the file system code below. This
    // comes ahead of the null check, so IsPipePath also receives a null name.
    if (detail::IsPipePath(lpFileName)) return detail::OpenPipeClient(lpFileName, dwDesiredAccess);
    if (!lpFileName || !*lpFileName) {
        SetLastErrorValue(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string path = NativePath(lpFileName);
    // With neither kind of access requested, the file is still opened O_RDONLY, but the object
    // records both flags as false. Such a handle can be asked for size and times, while ReadFile
    // and WriteFile refuse it.
    bool wantRead = dwDesiredAccess & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA);
    bool wantWrite = dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA);
    // Append access without any broader write right becomes O_APPEND, where the kernel puts each
    // write at the end of the file whatever the current position is.
    bool appendOnly = (dwDesiredAccess & FILE_APPEND_DATA) &&
                      !(dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA));
    // Descriptors are closed in programs started by exec unless the caller asked for an
    // inheritable handle.
    int flags = O_CLOEXEC;
    if (lpSecurityAttributes && lpSecurityAttributes->bInheritHandle) flags = 0;
    flags |= wantWrite ? (wantRead ? O_RDWR : O_WRONLY) : O_RDONLY;
    if (appendOnly) flags |= O_APPEND;
    // Applies just to a file that gets created, and the umask narrows it further. With 0444 the
    // descriptor from the creating open is still writable; later opens for writing are refused.
    mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;

    struct stat st;
    bool exists = stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        // A folder can be opened only with FILE_FLAG_BACKUP_SEMANTICS, without write access, and
        // with OPEN_EXISTING or OPEN_ALWAYS among the known dispositions. CREATE_NEW reports that
        // the name is taken; the other refusals report denied access.
        if (!(dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) || wantWrite ||
            dwCreationDisposition == CREATE_NEW || dwCreationDisposition == CREATE_ALWAYS ||
            dwCreationDisposition == TRUNCATE_EXISTING) {
            SetLastErrorValue(dwCreationDisposition == CREATE_NEW ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        // O_DIRECTORY makes the open fail if the path has stopped being a folder since the stat
        // above.
        int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | (flags & O_CLOEXEC));
        if (fd < 0) {
            SetPathError(errno, path);
            return INVALID_HANDLE_VALUE;
        }
        SetLastErrorValue(dwCreationDisposition == OPEN_ALWAYS ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
        // Delete-on-close is passed as false for a folder, because unlink is meant for files.
        return MakeHandle(new FileObject(fd, path, true, false, false));
    }

    // A read-only file is not opened for writing, nor emptied.
    if (exists && ReadOnlyFile(st) && dwCreationDisposition != CREATE_NEW &&
        (wantWrite || dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING)) {
        // Decided from the mode bits, as open would let root through. CREATE_NEW is left out of
        // the condition so that it reports an existing file as such rather than as denied access.
        SetLastErrorValue(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    int fd = -1;
    // CREATE_ALWAYS and OPEN_ALWAYS succeed with ERROR_ALREADY_EXISTS if the file was there
    // before, so the last error matters on success too.
    DWORD successError = ERROR_SUCCESS;
    switch (dwCreationDisposition) {
        case CREATE_NEW:
            // O_EXCL makes the existence test and the creation one step, so of two callers racing
            // for the same name just one succeeds.
            fd = open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
            if (fd < 0 && errno == EEXIST) {
                SetLastErrorValue(ERROR_FILE_EXISTS);
                return INVALID_HANDLE_VALUE;
            }
            break;
        case CREATE_ALWAYS:
        case OPEN_ALWAYS:
            // Creating exclusively first shows whether the file is new. On EEXIST the existing
            // file is opened without O_CREAT; if it vanished in between, that open gives ENOENT
            // and the round starts again. The limit of 8 ends the loop if both errors keep coming,
            // as they do for a dangling symbolic link.
            for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
                fd = open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
                if (fd >= 0 || errno != EEXIST) break;
                fd = open(path.c_str(), flags | (dwCreationDisposition == CREATE_ALWAYS ? O_TRUNC : 0));
                if (fd >= 0) successError = ERROR_ALREADY_EXISTS;
                else if (errno != ENOENT) break;
            }
            break;
        case OPEN_EXISTING:
            fd = open(path.c_str(), flags);
            break;
        case TRUNCATE_EXISTING:
            // Emptying a file needs write access, so a request without it is an invalid
            // combination rather than a denied one.
            if (!wantWrite) {
                SetLastErrorValue(ERROR_INVALID_PARAMETER);
                return INVALID_HANDLE_VALUE;
            }
            fd = open(path.c_str(), flags | O_TRUNC);
            break;
        default:
            SetLastErrorValue(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
    }
    // errno still comes from the last open. Another call placed between the switch and this test
    // could overwrite it.
    if (fd < 0) {
        SetPathError(errno, path);
        return INVALID_HANDLE_VALUE;
    }
    SetLastErrorValue(successError);
    return MakeHandle(new FileObject(fd, path, wantRead, wantWrite, dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE));
}

HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
    std::wstring w = lpFileName ? fs::AnsiToWide(lpFileName) : std::wstring();
    return CreateFileW(lpFileName ? w.c_str() : nullptr, dwDesiredAccess, dwShareMode, lpSecurityAttributes,
                       dwCreationDisposition, dwFlagsAndAttributes, hTemplateFile);
}

namespace {
// Joins the two 32-bit halves: OffsetHigh 1 and Offset 16 give 4294967312. Both halves 0xFFFFFFFF
// give -1, the value WriteFile recognises.
int64_t OverlappedOffset(const OVERLAPPED* o) {
    return static_cast<int64_t>((static_cast<uint64_t>(o->u.s.OffsetHigh) << 32) | o->u.s.Offset);
}
// The transfer is already finished when this runs, so the structure receives the final status and
// byte count directly.
void CompleteOverlapped(OVERLAPPED* o, DWORD status, DWORD bytes) {
    o->Internal = status;
    o->InternalHigh = bytes;
}
}  // namespace

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
    // A negative result means the handle is not a pipe and the file path below takes over; 0 or
    // more is the finished BOOL result. The count is zeroed before this, so early failures report
    // no bytes.
    if (int r = detail::TryPipeRead(hFile, lpBuffer, nNumberOfBytesToRead, lpNumberOfBytesRead); r >= 0) return r;
    FileRef f(hFile);
    if (!f) return FALSE;
    if (!f->canRead()) {
        SetLastErrorValue(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!lpBuffer && nNumberOfBytesToRead) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* p = static_cast<char*>(lpBuffer);
    size_t done = 0;
    // An offset of -1 stands for reading at the descriptor's own position.
    int64_t offset = lpOverlapped ? OverlappedOffset(lpOverlapped) : -1;
    // A single read may return less than requested, so the loop goes on until the buffer is full
    // or the file ends.
    while (done < nNumberOfBytesToRead) {
        ssize_t n = offset >= 0 ? pread(f->fd(), p + done, nNumberOfBytesToRead - done, offset + static_cast<int64_t>(done))
                                : read(f->fd(), p + done, nNumberOfBytesToRead - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Folder handles are created as readable, so a read on one gets this far and fails
            // with EISDIR; it is reported like EACCES.
            SetErrno(errno == EISDIR ? EACCES : errno);
            return FALSE;
        }
        // The end of the file is not an error: asking for 100 bytes with 30 left succeeds with a
        // count of 30, and the next read succeeds with 0.
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    if (offset >= 0) {
        // pread leaves the file position alone, so it is moved by hand to the end of the transfer:
        // 50 bytes read at offset 100 leave it at 150. A following read without OVERLAPPED
        // continues from there.
        lseek(f->fd(), offset + static_cast<int64_t>(done), SEEK_SET);
        CompleteOverlapped(lpOverlapped, 0, static_cast<DWORD>(done));
    }
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = static_cast<DWORD>(done);
    SetLastErrorValue(ERROR_SUCCESS);
    return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
    // Follows the same convention as the pipe test in ReadFile: a negative result means the handle
    // belongs to a file.
    if (int r = detail::TryPipeWrite(hFile, lpBuffer, nNumberOfBytesToWrite, lpNumberOfBytesWritten); r >= 0)
        return r;
    FileRef f(hFile);
    if (!f) return FALSE;
    if (!f->canWrite()) {
        SetLastErrorValue(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!lpBuffer && nNumberOfBytesToWrite) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* p = static_cast<const char*>(lpBuffer);
    size_t done = 0;
    int64_t offset = lpOverlapped ? OverlappedOffset(lpOverlapped) : -1;
    if (offset == static_cast<int64_t>(0xFFFFFFFFFFFFFFFFull)) offset = -1;  // append
    // A write may take just part of the data, so the rest is sent in further rounds, with the
    // offset advanced by what is done.
    while (done < nNumberOfBytesToWrite) {
        ssize_t n = offset >= 0
                        ? pwrite(f->fd(), p + done, nNumberOfBytesToWrite - done, offset + static_cast<int64_t>(done))
                        : write(f->fd(), p + done, nNumberOfBytesToWrite - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Earlier rounds may have reached the file before the failure, so the caller is told
            // how many bytes they wrote.
            if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = static_cast<DWORD>(done);
            SetErrno(errno);
            return FALSE;
        }
        done += static_cast<size_t>(n);
    }
    if (offset >= 0) {
        // Like pread, pwrite does not move the position, so it is set to the end of the written
        // range.
        lseek(f->fd(), offset + static_cast<int64_t>(done), SEEK_SET);
        CompleteOverlapped(lpOverlapped, 0, static_cast<DWORD>(done));
    }
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = static_cast<DWORD>(done);
    SetLastErrorValue(ERROR_SUCCESS);
    return TRUE;
}

namespace {
// Works out the absolute target first and then moves there with SEEK_SET, so that a target before
// the start gets its own error and the position stays put. In a file of 100 bytes, FILE_END with
// -120 gives -20 and fails, while FILE_END with 10 gives 110, as a position past the end is
// allowed.
bool Seek(HANDLE h, int64_t distance, DWORD method, int64_t* result) {
    FileRef f(h);
    if (!f) return false;
    int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
    if (whence < 0) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return false;
    }
    int64_t base = 0;
    if (whence == SEEK_CUR) base = lseek(f->fd(), 0, SEEK_CUR);
    else if (whence == SEEK_END) {
        struct stat st;
        if (fstat(f->fd(), &st) != 0) {
            SetErrno(errno);
            return false;
        }
        base = st.st_size;
    }
    if (base < 0 || base + distance < 0) {
        SetLastErrorValue(ERROR_NEGATIVE_SEEK);
        return false;
    }
    off_t r = lseek(f->fd(), base + distance, SEEK_SET);
    if (r < 0) {
        SetErrno(errno);
        return false;
    }
    *result = r;
    SetLastErrorValue(ERROR_SUCCESS);
    return true;
}
}  // namespace

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
    // With a high part, the low part is taken as unsigned so that its top bit does not spill into
    // the upper half: high -1 and low -10 make -10, but high 0 and low -10 make 4294967286.
    // Without a high part the low value is a signed distance by itself.
    int64_t distance = lpDistanceToMoveHigh
                           ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh)) << 32) |
                                                  static_cast<uint32_t>(lDistanceToMove))
                           : static_cast<int64_t>(lDistanceToMove);
    int64_t pos = 0;
    if (!Seek(hFile, distance, dwMoveMethod, &pos)) return INVALID_SET_FILE_POINTER;
    if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(static_cast<uint64_t>(pos) >> 32);
    // The low half of a valid position can equal INVALID_SET_FILE_POINTER, for instance at
    // 0xFFFFFFFF. Seek has set ERROR_SUCCESS by then, and that is how a caller tells the two
    // apart.
    return static_cast<DWORD>(static_cast<uint64_t>(pos));
}

BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer, DWORD dwMoveMethod) {
    int64_t pos = 0;
    if (!Seek(hFile, liDistanceToMove.QuadPart, dwMoveMethod, &pos)) return FALSE;
    if (lpNewFilePointer) lpNewFilePointer->QuadPart = pos;
    return TRUE;
}

// Makes the current position the new end of the file, so callers seek first. A position before the
// old end cuts the file; one beyond it extends the file with zero bytes. The position itself does
// not move.
BOOL SetEndOfFile(HANDLE hFile) {
    FileRef f(hFile);
    if (!f) return FALSE;
    if (!f->canWrite()) {
        SetLastErrorValue(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    off_t pos = lseek(f->fd(), 0, SEEK_CUR);
    if (pos < 0 || ftruncate(f->fd(), pos) != 0) {
        SetErrno(errno);
        return FALSE;
    }
    return TRUE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(hFile, &size)) return INVALID_FILE_SIZE;
    if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(size.QuadPart) >> 32);
    // The low half of a real size can equal INVALID_FILE_SIZE, so the last error is cleared to
    // mark success.
    SetLastErrorValue(ERROR_SUCCESS);
    return static_cast<DWORD>(static_cast<uint64_t>(size.QuadPart));
}

BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize) {
    FileRef f(hFile);
    if (!f) return FALSE;
    struct stat st;
    if (fstat(f->fd(), &st) != 0) {
        SetErrno(errno);
        return FALSE;
    }
    // Folders report 0, as in search results and GetFileAttributesExW, instead of the file
    // system's own figure.
    if (lpFileSize) lpFileSize->QuadPart = S_ISDIR(st.st_mode) ? 0 : st.st_size;
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE hFile) {
    FileRef f(hFile);
    if (!f) return FALSE;
    // fsync gives EINVAL for descriptors that do not support syncing, such as pipes; that counts
    // as nothing to flush.
    if (fsync(f->fd()) != 0 && errno != EINVAL) {
        SetErrno(errno);
        return FALSE;
    }
    return TRUE;
}

// flock covers the whole file, so the range and offset arguments are left unnamed and unused. The
// lock is advisory: it holds back others that call flock, not plain reads and writes. Locking
// again through the same handle converts the existing lock between shared and exclusive instead of
// adding another.
BOOL LockFileEx(HANDLE hFile, DWORD dwFlags, DWORD, DWORD, DWORD, LPOVERLAPPED) {
    FileRef f(hFile);
    if (!f) return FALSE;
    int op = (dwFlags & LOCKFILE_EXCLUSIVE_LOCK) ? LOCK_EX : LOCK_SH;
    if (dwFlags & LOCKFILE_FAIL_IMMEDIATELY) op |= LOCK_NB;
    int r;
    // Without LOCK_NB this waits until the lock is free, and a signal during the wait simply
    // starts it again.
    while ((r = flock(f->fd(), op)) < 0 && errno == EINTR) {
    }
    if (r == 0) return TRUE;
    if (errno == EWOULDBLOCK) SetLastErrorValue(ERROR_LOCK_VIOLATION);
    else SetErrno(errno);
    return FALSE;
}

// Releases the whole file at once, whatever range is given and however many times LockFileEx
// succeeded on the handle.
BOOL UnlockFileEx(HANDLE hFile, DWORD, DWORD, DWORD, LPOVERLAPPED) {
    FileRef f(hFile);
    if (!f) return FALSE;
    if (flock(f->fd(), LOCK_UN) != 0) {
        SetErrno(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime) {
    FileRef f(hFile);
    if (!f) return FALSE;
    struct stat st;
    if (fstat(f->fd(), &st) != 0) {
        SetErrno(errno);
        return FALSE;
    }
    // The creation time is looked up through the descriptor here, while the calls that work on a
    // name pass the path and -1 instead.
    if (lpCreationTime) *lpCreationTime = fs::CreationTimeOf(std::string(), f->fd(), ToFileTime(st.st_mtim));
    if (lpLastAccessTime) *lpLastAccessTime = ToFileTime(st.st_atim);
    if (lpLastWriteTime) *lpLastWriteTime = ToFileTime(st.st_mtim);
    return TRUE;
}

BOOL SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                 const FILETIME* lpLastWriteTime) {
    FileRef f(hFile);
    if (!f) return FALSE;
    // POSIX has no call to set a creation time, so it is kept in an extended attribute as the raw
    // 64-bit FILETIME value. Null or zero leaves the stored one alone. If storing fails, the
    // function returns before the other two times are touched.
    if (lpCreationTime && (lpCreationTime->dwLowDateTime != 0 || lpCreationTime->dwHighDateTime != 0)) {
        const uint64_t kept = (static_cast<uint64_t>(lpCreationTime->dwHighDateTime) << 32) | lpCreationTime->dwLowDateTime;
        if (fsetxattr(f->fd(), fs::kCreationTimeAttribute, &kept, sizeof kept, 0) != 0) {
            SetErrno(errno);
            return FALSE;
        }
    }
    struct timespec ts[2];
    // UTIME_OMIT tells futimens to leave that time unchanged and to ignore its tv_sec. The put
    // helper overwrites it when the caller supplies a time that is neither null nor zero.
    ts[0].tv_nsec = UTIME_OMIT;
    ts[1].tv_nsec = UTIME_OMIT;
    auto put = [](const FILETIME* ft, struct timespec* t) {
        if (!ft || (ft->dwLowDateTime == 0 && ft->dwHighDateTime == 0)) return;
        int64_t s, ns;
        UnixFromFileTime(*ft, &s, &ns);
        t->tv_sec = s;
        t->tv_nsec = ns;
    };
    put(lpLastAccessTime, &ts[0]);
    put(lpLastWriteTime, &ts[1]);
    if (futimens(f->fd(), ts) != 0) {
        SetErrno(errno);
        return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Attributes

DWORD GetFileAttributesW(LPCWSTR lpFileName) {
    if (!lpFileName || !*lpFileName) {
        SetLastErrorValue(ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string path = NativePath(lpFileName);
    struct stat st;
    // stat follows symbolic links, so the type and read-only state are those of the target, while
    // the hidden bit comes from the name as given. A dangling link counts as missing.
    if (stat(path.c_str(), &st) != 0) {
        SetPathError(errno, path);
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(st, path);
}

DWORD GetFileAttributesA(LPCSTR lpFileName) {
    // A null name becomes an empty one, which the wide function rejects with the same error.
    std::wstring w = lpFileName ? fs::AnsiToWide(lpFileName) : std::wstring();
    return GetFileAttributesW(w.c_str());
}

BOOL GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation) {
    if (fInfoLevelId != GetFileExInfoStandard || !lpFileInformation) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!lpFileName || !*lpFileName) {
        SetLastErrorValue(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    std::string path = NativePath(lpFileName);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        SetPathError(errno, path);
        return FALSE;
    }
    auto* d = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(lpFileInformation);
    d->dwFileAttributes = AttributesOf(st, path);
    d->ftLastAccessTime = ToFileTime(st.st_atim);
    d->ftLastWriteTime = ToFileTime(st.st_mtim);
    d->ftCreationTime = fs::CreationTimeOf(path, -1, d->ftLastWriteTime);
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    d->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    d->nFileSizeLow = static_cast<DWORD>(size);
    return TRUE;
}

// Read-only is the one attribute that takes effect; the others are accepted and ignored.
BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
    if (!lpFileName || !*lpFileName || dwFileAttributes == INVALID_FILE_ATTRIBUTES) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string path = NativePath(lpFileName);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        SetPathError(errno, path);
        return FALSE;
    }
    // AttributesOf does not report folders as read-only, and removing their write bits would stop
    // files from being created inside, so they succeed unchanged.
    if (S_ISDIR(st.st_mode)) return TRUE;
    mode_t mode = st.st_mode & 07777;
    // Setting read-only clears all three write bits, but clearing it gives back just the owner's:
    // 0666 becomes 0444 and then 0644.
    mode_t want = (dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : (mode | S_IWUSR);
    // Skipping a chmod that changes nothing lets the call succeed even on a file the process does
    // not own.
    if (want != mode && chmod(path.c_str(), want) != 0) {
        SetErrno(errno);
        return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Copy, move, delete

namespace {

// Shared by both copy functions, which differ just in the permissions they pass. The result code
// becomes the last error on success as well, where it is ERROR_SUCCESS.
BOOL CopyWithPermissions(LPCWSTR from, LPCWSTR to, BOOL failIfExists, unsigned permissions) {
    if (!from || !to || !*from || !*to) {
        SetLastErrorValue(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    DWORD e = fs::CopyOneFile(NativePath(from), NativePath(to),
                              failIfExists ? fs::CopyMode::kFailIfExists : fs::CopyMode::kReplace, permissions);
    SetLastErrorValue(e);
    return e == ERROR_SUCCESS;
}

}  // namespace

BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
    return CopyWithPermissions(lpExistingFileName, lpNewFileName, bFailIfExists, 0777);
}

// Passes 0666 where CopyFileW passes 0777, so the execute bits are left out.
BOOL vemo::platform::CopyFileAsDocument(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists) {
    return CopyWithPermissions(existingFileName, newFileName, failIfExists, 0666);
}

BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
    std::wstring a = lpExistingFileName ? fs::AnsiToWide(lpExistingFileName) : std::wstring();
    std::wstring b = lpNewFileName ? fs::AnsiToWide(lpNewFileName) : std::wstring();
    return CopyFileW(a.c_str(), b.c_str(), bFailIfExists);
}

BOOL CopyFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, LPPROGRESS_ROUTINE /*lpProgressRoutine*/,
                 LPVOID /*lpData*/, BOOL* pbCancel, DWORD dwCopyFlags) {
    // The cancel flag is read once, before the copy begins; changing it later has no effect.
    if (pbCancel && *pbCancel) {
        SetLastErrorValue(1235L);  // ERROR_REQUEST_ABORTED
        return FALSE;
    }
    return CopyFileW(lpExistingFileName, lpNewFileName, (dwCopyFlags & COPY_FILE_FAIL_IF_EXISTS) ? TRUE : FALSE);
}

BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
    if (!lpExistingFileName || !*lpExistingFileName || !lpNewFileName || !*lpNewFileName) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (dwFlags & MOVEFILE_DELAY_UNTIL_REBOOT) {
        SetLastErrorValue(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // Test infrastructure: with VEMO_TEST_MOVE_FAILS=TEXT a move whose source path (the native
    // one, "/" separated) contains TEXT fails as a locked file's move does, changing nothing
    // (root moves any file, and not every file system has locked folders).
    if (const char* failing = std::getenv("VEMO_TEST_MOVE_FAILS"); failing && *failing) {
        // The text may match anywhere in the path: with "/a/b" a move of "/x/a/bc" fails too.
        if (NativePath(lpExistingFileName).find(failing) != std::string::npos) {
            SetLastErrorValue(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    DWORD e = fs::MoveOne(NativePath(lpExistingFileName), NativePath(lpNewFileName),
                      (dwFlags & MOVEFILE_REPLACE_EXISTING) != 0, (dwFlags & MOVEFILE_COPY_ALLOWED) != 0,
                      (dwFlags & MOVEFILE_WRITE_THROUGH) != 0);
    SetLastErrorValue(e);
    return e == ERROR_SUCCESS;
}

BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
    // Allows the move to fall back to a copy but does not ask for an existing target to be
    // replaced.
    return MoveFileExW(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
    std::wstring a = lpExistingFileName ? fs::AnsiToWide(lpExistingFileName) : std::wstring();
    std::wstring b = lpNewFileName ? fs::AnsiToWide(lpNewFileName) : std::wstring();
    return MoveFileExW(a.c_str(), b.c_str(), dwFlags);
}

BOOL DeleteFileW(LPCWSTR lpFileName) {
    if (!lpFileName || !*lpFileName) {
        SetLastErrorValue(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    std::string path = NativePath(lpFileName);
    struct stat st;
    // lstat looks at a symbolic link itself, so a dangling link can be deleted and a link to a
    // folder is removed as a link.
    if (lstat(path.c_str(), &st) != 0) {
        SetPathError(errno, path);
        return FALSE;
    }
    // unlink checks the permissions of the containing folder, not of the file, so the refusal for
    // read-only files has to happen here. It is confined to regular files, which keeps the mode
    // bits of links and sockets from mattering.
    if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && ReadOnlyFile(st))) {
        SetLastErrorValue(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(path.c_str()) != 0) {
        SetPathError(errno, path);
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileA(LPCSTR lpFileName) {
    std::wstring w = lpFileName ? fs::AnsiToWide(lpFileName) : std::wstring();
    return DeleteFileW(w.c_str());
}

// ---------------------------------------------------------------------------------------------
// Folders

BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/) {
    if (!lpPathName || !*lpPathName) {
        SetLastErrorValue(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    std::string path = NativePath(lpPathName);
    if (mkdir(path.c_str(), 0777) != 0) {
        int e = errno;
        // mkdir creates a single level, so ENOENT means that a parent folder is missing and is
        // reported as a bad path.
        SetLastErrorValue(e == ENOENT || e == ENOTDIR ? ERROR_PATH_NOT_FOUND : fs::ErrorFromErrnoValue(e));
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
    std::wstring w = lpPathName ? fs::AnsiToWide(lpPathName) : std::wstring();
    return CreateDirectoryW(w.c_str(), lpSecurityAttributes);
}

BOOL RemoveDirectoryW(LPCWSTR lpPathName) {
    if (!lpPathName || !*lpPathName) {
        SetLastErrorValue(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    std::string path = NativePath(lpPathName);
    struct stat st;
    // With lstat a symbolic link to a folder is not taken for a folder and ends in
    // ERROR_DIRECTORY.
    if (lstat(path.c_str(), &st) != 0) {
        SetPathError(errno, path);
        return FALSE;
    }
    if (!S_ISDIR(st.st_mode)) {
        SetLastErrorValue(ERROR_DIRECTORY);
        return FALSE;
    }
    if (rmdir(path.c_str()) != 0) {
        int e = errno;
        // POSIX lets rmdir report a folder with entries by either of these two codes.
        SetLastErrorValue(e == ENOTEMPTY || e == EEXIST ? ERROR_DIR_NOT_EMPTY : fs::ErrorFromErrnoValue(e));
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR lpPathName) {
    std::wstring w = lpPathName ? fs::AnsiToWide(lpPathName) : std::wstring();
    return RemoveDirectoryW(w.c_str());
}

// ---------------------------------------------------------------------------------------------
// Searches

HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
    if (!lpFileName || !*lpFileName || !lpFindFileData) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::wstring_view spec = lpFileName;
    size_t sep = spec.find_last_of(L"\\/");
    // Splits the name after the last separator, or after the drive letter if there is none:
    // "C:\data\*.txt" gives "C:\data\" and "*.txt", while "C:*.txt" gives "C:" and "*.txt". A name
    // that ends in a separator has no pattern and is reported as not found.
    size_t nameStart = sep == std::wstring_view::npos ? (HasDriveLetter(spec) ? 2 : 0) : sep + 1;
    std::wstring dirPart(spec.substr(0, nameStart));
    std::wstring pattern(spec.substr(nameStart));
    if (pattern.empty()) {
        SetLastErrorValue(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string dir = dirPart.empty() ? std::string(".") : NativePath(dirPart);
    if (dir.empty()) dir = ".";
    std::string dirSlash = dir.back() == '/' ? dir : dir + "/";

    // Until MakeHandle takes the object at the end, each failing return below has to release it.
    auto* find = new FindObject();
    bool wild = pattern.find_first_of(L"*?") != std::wstring::npos;
    if (!wild) {
        std::string name = vemo::text::WideToUtf8(pattern);
        std::string full = dirSlash + name;
        struct stat st;
        // If following a link fails, the link itself is examined, so a dangling link is still
        // found. The result carries the name as the caller wrote it, not as the folder stores it.
        if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0) {
            SetPathError(errno, full);
            find->Release();
            return INVALID_HANDLE_VALUE;
        }
        WIN32_FIND_DATAW d;
        FillFindData(name, st, full, &d);
        find->entries.push_back(d);
    } else {
        DIR* dp = opendir(dir.c_str());
        if (!dp) {
            int e = errno;
            // A folder that cannot be found is a bad path; a folder without matches is reported
            // further down as a missing file.
            SetLastErrorValue(e == ENOENT || e == ENOTDIR ? ERROR_PATH_NOT_FOUND : fs::ErrorFromErrnoValue(e));
            find->Release();
            return INVALID_HANDLE_VALUE;
        }
        char real[PATH_MAX];
        // Both this path and the root folder are resolved before they are compared, so symbolic
        // links on the way do not matter. If resolving fails, the unresolved text is used.
        std::string canon = realpath(dir.c_str(), real) ? std::string(real) : dir;
        bool isRoot = canon == "/";
        if (!isRoot && canon.size() > 7) {
            std::string root = RootDir();
            char rr[PATH_MAX];
            if (realpath(root.c_str(), rr)) root = rr;
            // Recognises the root folder plus "/drive_" and one more character, 8 characters in
            // total: with the root "/srv/app", "/srv/app/drive_c" matches, but
            // "/srv/app/drive_c/x" does not. Drive roots have no "." and ".." entries on the
            // platform, so the loop leaves them out there.
            isRoot = canon.size() == root.size() + 8 && canon.compare(0, root.size(), root) == 0 &&
                     canon.compare(root.size(), 7, "/drive_") == 0;
        }
        struct Item {
            std::wstring key;
            WIN32_FIND_DATAW data;
        };
        std::vector<Item> items;
        while (struct dirent* de = readdir(dp)) {
            std::string name = de->d_name;
            bool dots = name == "." || name == "..";
            if (dots && isRoot) continue;
            std::wstring wname = WidePath(name);
            if (!fs::MatchesPattern(pattern, wname)) continue;
            std::string full = dirSlash + name;
            struct stat st;
            // An entry deleted since it was listed fails both calls and is skipped rather than
            // ending the search.
            if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0) continue;
            Item it;
            // These control characters sort "." first and ".." second, ahead of names that start
            // with a printable character. Other entries sort by their folded name.
            it.key = dots ? std::wstring(name == "." ? L"\x01" : L"\x02") : fs::Fold(wname);
            FillFindData(name, st, dots ? std::string(name) : full, &it.data);
            items.push_back(std::move(it));
        }
        closedir(dp);
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            // Names that fold to the same key are ordered by their exact spelling, so the result
            // does not depend on the order in which readdir delivers them.
            if (a.key != b.key) return a.key < b.key;
            return std::wcscmp(a.data.cFileName, b.data.cFileName) < 0;
        });
        for (auto& it : items) find->entries.push_back(it.data);
        // The first entry is read right after this block, so an empty list must not get past here.
        if (find->entries.empty()) {
            SetLastErrorValue(ERROR_FILE_NOT_FOUND);
            find->Release();
            return INVALID_HANDLE_VALUE;
        }
    }
    *lpFindFileData = find->entries[0];
    // The first entry has just been handed out, so FindNextFileW starts with the second.
    find->next = 1;
    SetLastErrorValue(ERROR_SUCCESS);
    return MakeHandle(find);
}

BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
    FindObject* f = AcquireAs<FindObject>(hFindFile);
    if (!f) {
        SetLastErrorValue(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    BOOL ok = FALSE;
    {
        std::lock_guard<std::mutex> g(f->lock);
        if (f->next < f->entries.size()) {
            // A null output pointer still moves the search one entry forward. Once the list is
            // used up, further calls keep failing with ERROR_NO_MORE_FILES.
            if (lpFindFileData) *lpFindFileData = f->entries[f->next];
            ++f->next;
            ok = TRUE;
        }
    }
    f->Release();
    // Set after Release, so that nothing done there can change the error the caller sees.
    SetLastErrorValue(ok ? ERROR_SUCCESS : ERROR_NO_MORE_FILES);
    return ok;
}

BOOL FindClose(HANDLE hFindFile) {
    // Acquiring the object checks that the handle belongs to a search, so a file handle is
    // refused. The borrowed reference goes back before the handle is closed.
    FindObject* f = AcquireAs<FindObject>(hFindFile);
    if (!f) {
        SetLastErrorValue(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    f->Release();
    return CloseHandle(hFindFile);
}

// ---------------------------------------------------------------------------------------------
// Temporary names, CRT helpers

UINT GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName) {
    if (!lpPathName || !lpTempFileName) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wstring base = lpPathName;
    if (base.empty()) base = L".";
    if (!IsPathSeparator(base.back())) base += PreferredSeparator(base);
    std::wstring prefix = lpPrefixString ? std::wstring(lpPrefixString).substr(0, 3) : std::wstring();
    // Builds folder, prefix, upper-case hex number and extension: "C:\tmp\" with the prefix
    // "abcdef" and 0x1A2B gives "C:\tmp\abc1A2B.tmp", as just the first three prefix characters
    // are kept.
    auto nameFor = [&](UINT n) {
        wchar_t hex[16];
        swprintf(hex, 16, L"%X", n);
        return base + prefix + hex + L".tmp";
    };
    auto put = [&](const std::wstring& name) {
        // The terminator must fit as well, so the longest accepted name has MAX_PATH - 1
        // characters. The caller's buffer has to hold MAX_PATH.
        if (name.size() >= MAX_PATH) {
            SetLastErrorValue(ERROR_BUFFER_OVERFLOW);
            return false;
        }
        wmemcpy(lpTempFileName, name.c_str(), name.size() + 1);
        return true;
    };
    // With a number from the caller the name is merely formed: no file is created and the folder
    // is not checked.
    if (uUnique) {
        UINT n = uUnique & 0xFFFF;
        return put(nameFor(n)) ? n : 0;
    }
    std::string dir = NativePath(base);
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastErrorValue(ERROR_DIRECTORY);
        return 0;
    }
    // Mixing the clock with the process id makes it likely that processes begin at different
    // numbers and seldom compete for the same names.
    UINT start = static_cast<UINT>(
                     (static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                      (static_cast<uint64_t>(getpid()) << 8)) & 0xFFFF);
    for (UINT i = 0; i < 0x10000; ++i) {
        UINT n = (start + i) & 0xFFFF;
        // Zero is the failure result and cannot serve as a number. The count wraps, so starting at
        // 0xFFFF it skips 0 and goes on with 1, trying 65535 names at most.
        if (n == 0) continue;
        std::wstring name = nameFor(n);
        // Owner only, as a file of the user's own temporary folder is.
        int fd = open(NativePath(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // The empty file stays behind on purpose: it reserves the name for the caller.
            close(fd);
            // The length is checked after the file exists, so a name that does not fit has to be
            // deleted again.
            if (!put(name)) {
                unlink(NativePath(name).c_str());
                return 0;
            }
            SetLastErrorValue(ERROR_SUCCESS);
            return n;
        }
        // Just a taken name is worth another try; other errors, such as a folder without write
        // permission, end the search at once.
        if (errno != EEXIST) {
            SetErrno(errno);
            return 0;
        }
    }
    SetLastErrorValue(ERROR_FILE_EXISTS);
    return 0;
}

errno_t _waccess_s(const wchar_t* path, int mode) {
    // Bit 2 asks for writing, bit 4 for reading, and 0 tests for existence alone. Other bits are
    // invalid.
    if (!path || (mode & ~6)) return EINVAL;
    std::string p = NativePath(path);
    struct stat st;
    if (stat(p.c_str(), &st) != 0) return errno == ENOTDIR ? ENOENT : errno;
    // Tested on the mode bits before access is called, because access would grant root the write.
    if ((mode & 2) && ReadOnlyFile(st)) return EACCES;
    int how = ((mode & 2) ? W_OK : 0) | ((mode & 4) ? R_OK : 0);
    if (how && access(p.c_str(), how) != 0) return EACCES;
    return 0;
}

int _waccess(const wchar_t* path, int mode) {
    // Turns the returned error code into the older convention of -1 with errno set.
    errno_t e = _waccess_s(path, mode);
    if (e) {
        errno = e;
        return -1;
    }
    return 0;
}

int _access(const char* path, int mode) {
    if (!path) {
        errno = EINVAL;
        return -1;
    }
    std::wstring w = fs::AnsiToWide(path);
    return _waccess(w.c_str(), mode);
}

FILE* _wfopen(const wchar_t* filename, const wchar_t* mode) {
    if (!filename || !mode) {
        errno = EINVAL;
        return nullptr;
    }
    std::string m;
    // Keeps the letters fopen understands and stops at a comma: "rt, ccs=UTF-8" becomes "r", and
    // with the letter added below "re". The text flag is dropped, so no line end conversion takes
    // place.
    for (const wchar_t* p = mode; *p && *p != L','; ++p) {
        if (*p == L'r' || *p == L'w' || *p == L'a' || *p == L'+' || *p == L'b' || *p == L'x') m += static_cast<char>(*p);
    }
    m += 'e';  // not inherited by child processes
    return fopen(NativePath(filename).c_str(), m.c_str());
}

errno_t _wfopen_s(FILE** pFile, const wchar_t* filename, const wchar_t* mode) {
    if (!pFile) return EINVAL;
    *pFile = _wfopen(filename, mode);
    // errno is read just after a failure, since a successful fopen does not reset it.
    return *pFile ? 0 : errno;
}

int _wmkdir(const wchar_t* dirname) {
    if (!dirname) {
        errno = EINVAL;
        return -1;
    }
    // On failure errno is left as mkdir set it, for the caller to read.
    return mkdir(NativePath(dirname).c_str(), 0777) == 0 ? 0 : -1;
}
