#include "tests/harness/DataFolderCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace recordvault_test {

namespace fs = std::filesystem;

bool IsSharedTableDefinition(const fs::path& file) { return file.extension() == ".frm"; }

bool CopyFileSparse(const fs::path& from, const fs::path& to, std::error_code& ec) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        ec.assign(errno, std::generic_category());
        return false;
    }
    struct stat st {};
    if (::fstat(in, &st) != 0) {
        ec.assign(errno, std::generic_category());
        ::close(in);
        return false;
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        ec.assign(errno, std::generic_category());
        ::close(in);
        return false;
    }
    constexpr size_t kBlock = 64 * 1024;
    std::vector<char> buf(kBlock);
    bool ok = true;
    for (off_t data = 0; ok && data < st.st_size;) {
        data = ::lseek(in, data, SEEK_DATA);
        if (data < 0) break;  // nothing but a hole up to the end
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0) hole = st.st_size;
        for (off_t at = data; ok && at < hole;) {
            const ssize_t n = ::pread(in, buf.data(), static_cast<size_t>(std::min<off_t>(kBlock, hole - at)), at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok = n == 0 && at >= st.st_size;
                break;
            }
            const bool zeros = buf[0] == 0 && std::memcmp(buf.data(), buf.data() + 1, static_cast<size_t>(n) - 1) == 0;
            for (ssize_t done = 0; !zeros && done < n;) {
                const ssize_t w = ::pwrite(out, buf.data() + done, static_cast<size_t>(n - done), at + done);
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) {
                    ok = false;
                    break;
                }
                done += w;
            }
            at += n;
        }
        data = hole;
    }
    if (ok && ::ftruncate(out, st.st_size) != 0) ok = false;
    if (!ok) ec.assign(errno ? errno : EIO, std::generic_category());
    ::close(in);
    if (::close(out) != 0 && ok) {
        ec.assign(errno, std::generic_category());
        ok = false;
    }
    return ok;
}

bool SharedFilesChangedSince(const fs::path& dir, const fs::path& stamp) {
    struct stat made {};
    if (stat(stamp.c_str(), &made) != 0) return true;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        struct stat st {};
        if (!IsSharedTableDefinition(it->path()) || stat(it->path().c_str(), &st) != 0) continue;
        if (st.st_mtim.tv_sec > made.st_mtim.tv_sec ||
            (st.st_mtim.tv_sec == made.st_mtim.tv_sec && st.st_mtim.tv_nsec > made.st_mtim.tv_nsec))
            return true;
    }
    return !!ec;
}

bool CopyDataTree(const fs::path& from, const fs::path& to, const TreeCopy& how, std::string& why) {
    std::error_code ec;
    fs::create_directories(to, ec);
    for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path target = to / fs::relative(it->path(), from, ec);
        if (ec) break;
        if (it->is_directory(ec)) {
            fs::create_directories(target, ec);
        } else if (!(how.leaveOut && how.leaveOut(it->path()))) {
            if (how.replace) fs::remove(target, ec);
            // A link is a name for the original's file: no file is made, nor written.
            if (!ec && (!how.shareDefinitions || !IsSharedTableDefinition(it->path()) ||
                        ::link(it->path().c_str(), target.c_str()) != 0))
                CopyFileSparse(it->path(), target, ec);
        }
        if (ec) {
            why = "cannot copy " + it->path().string() + " to " + target.string() + ": " + ec.message();
            return false;
        }
    }
    if (ec) why = "cannot read " + from.string() + ": " + ec.message();
    return !ec;
}

}  // namespace recordvault_test
