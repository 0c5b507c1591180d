#include "Platform/System/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "Platform/System/FileSupport.h"
#include "Platform/System/Path.h"

namespace vemo::platform {
namespace {

std::error_code Errno(int e) { return std::error_code(e, std::generic_category()); }

// Where the new file goes and what it takes over from the old one.
struct Target {
    std::string path;     // the file itself (a symbolic link followed)
    std::string folder;
    std::string name;
    bool existed = false;
    mode_t mode = 0;      // the old file's permission bits
};

std::error_code Locate(const std::string& native, Target& t) {
    if (native.empty()) return Errno(ENOENT);
    t.path = native;
    struct stat st;
    if (lstat(native.c_str(), &st) == 0) {
        char resolved[PATH_MAX];
        if (S_ISLNK(st.st_mode) && realpath(native.c_str(), resolved)) t.path = resolved;
        if (stat(t.path.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) return Errno(EISDIR);
            t.existed = true;
            t.mode = st.st_mode & 07777;
        }
    }
    const size_t slash = t.path.rfind('/');
    t.folder = slash == std::string::npos ? std::string(".") : (slash == 0 ? "/" : t.path.substr(0, slash));
    t.name = slash == std::string::npos ? t.path : t.path.substr(slash + 1);
    return {};
}

// Makes the temporary file (O_EXCL, so no other writer shares it); its descriptor, or -1 with
// the error.
int CreateTemporary(const Target& t, std::string& temp, std::error_code& error) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = t.folder + "/." + t.name + "." + filesupport::RandomSuffix() + ".tmp";
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) {
            error = Errno(errno);
            return -1;
        }
    }
    error = Errno(EEXIST);
    return -1;
}

// Gives the written temporary the old file's permissions, flushes it and renames it over the
// target, then flushes the folder; the temporary is removed on failure.
std::error_code Commit(const Target& t, const std::string& temp, int fd) {
    int err = 0;
    if (t.existed && fchmod(fd, t.mode) != 0) err = errno;
    if (!err && fsync(fd) != 0) err = errno;
    if (close(fd) != 0 && !err) err = errno;
    if (!err && rename(temp.c_str(), t.path.c_str()) != 0) err = errno;
    if (err) {
        unlink(temp.c_str());
        return Errno(err);
    }
    // The rename is done: a folder that cannot be flushed (a file system without it) changes
    // nothing about the result.
    const int dir = open(t.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return {};
}

}  // namespace

std::error_code ReplaceFileAtomically(const std::string& nativePath, std::string_view bytes) {
    Target t;
    if (std::error_code e = Locate(nativePath, t)) return e;
    std::string temp;
    std::error_code error;
    const int fd = CreateTemporary(t, temp, error);
    if (fd < 0) return error;
    if (!filesupport::WriteAll(fd, bytes.data(), bytes.size())) {
        const int e = errno;
        close(fd);
        unlink(temp.c_str());
        return Errno(e);
    }
    return Commit(t, temp, fd);
}

std::error_code ReplaceFileAtomically(std::wstring_view path, std::string_view bytes) {
    return ReplaceFileAtomically(NativePath(path), bytes);
}

std::error_code ReplaceFileAtomicallyWith(const std::string& nativePath,
                                          const std::function<bool(const std::string& temporary)>& write) {
    Target t;
    if (std::error_code e = Locate(nativePath, t)) return e;
    std::string temp;
    std::error_code error;
    int fd = CreateTemporary(t, temp, error);
    if (fd < 0) return error;
    close(fd);
    bool written = false;
    try {
        written = write && write(temp);
    } catch (...) {
        unlink(temp.c_str());
        throw;
    }
    if (!written) {
        unlink(temp.c_str());
        return Errno(EIO);
    }
    // The writer may have replaced the file rather than written into it: what is renamed is
    // whatever is at the temporary's name now.
    fd = open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        unlink(temp.c_str());
        return Errno(e);
    }
    return Commit(t, temp, fd);
}

std::error_code ReplaceFileAtomicallyWith(std::wstring_view path,
                                          const std::function<bool(const std::wstring& temporary)>& write) {
    return ReplaceFileAtomicallyWith(NativePath(path),
                                     [&](const std::string& temporary) { return write && write(WidePath(temporary)); });
}

std::error_code CreatePrivateFile(const std::string& nativePath, std::string_view bytes, const char** step) {
    if (step) *step = "create";
    const int fd = ::open(nativePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return Errno(errno);
    if (!filesupport::WriteAll(fd, bytes.data(), bytes.size())) {
        const int e = errno ? errno : EIO;
        if (step) *step = "write";
        ::close(fd);
        ::unlink(nativePath.c_str());
        return Errno(e);
    }
    ::close(fd);
    return {};
}

}  // namespace vemo::platform
