// File checks of "/AttachFile", on the file system itself.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Code/RecordVault/Server/PluginHttp.h"
#include "Code/RecordVault/Storage/StoragePaths.h"

namespace http_vemo {

bool IsReadableRegularFile(const std::wstring& path) {
    const std::string native = NativeFilePath(path);
    struct stat st {};
    // lstat: a symbolic link is not followed, so it never passes for the file it points at.
    if (native.empty() || lstat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    int fd = open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat opened {};
    bool same = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_ino == st.st_ino &&
                opened.st_dev == st.st_dev;
    close(fd);
    return same;
}

}  // namespace http_vemo
