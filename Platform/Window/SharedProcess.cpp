// This process's entry under VEMO_ROOT/window (its lock file), the blocks of window
// handles it takes, and the file helpers of the cross-process files.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "Platform/Base/Root.h"
#include "Platform/System/Handle.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/SharedInternal.h"

namespace vemo::platform::window::detail {


ProcState& P() {
    static auto* p = new ProcState();
    return *p;
}

std::string Hex(uint64_t v, int width) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%0*llX", width, static_cast<unsigned long long>(v));
    return buf;
}

bool ReadWholeFd(int fd, std::string* out) {
    out->clear();
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof(buf));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        out->append(buf, static_cast<size_t>(n));
    }
}

bool ReadWholeFile(const std::string& path, std::string* out) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ReadWholeFd(fd, out);
    close(fd);
    return ok;
}

bool WriteWholeFd(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = write(fd, s.data() + done, s.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// File text: UTF-8 with backslash, tab and line breaks escaped.
std::string Escape(const std::wstring& w) {
    std::string u = vemo::text::WideToUtf8(w), r;
    for (char c : u) {
        switch (c) {
            case '\\': r += "\\\\"; break;
            case '\n': r += "\\n"; break;
            case '\r': r += "\\r"; break;
            case '\t': r += "\\t"; break;
            default: r += c;
        }
    }
    return r;
}

std::wstring Unescape(std::string_view s) {
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char n = s[++i];
            r += n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : n;
        } else {
            r += s[i];
        }
    }
    return vemo::text::Utf8ToWide(r);
}

std::vector<std::string_view> Lines(std::string_view s) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (start < s.size()) {
        size_t e = s.find('\n', start);
        if (e == std::string_view::npos) e = s.size();
        if (e > start) out.push_back(s.substr(start, e - start));
        start = e + 1;
    }
    return out;
}


static void AtExit() {
    ProcState& p = P();
    // At most a second for the replies being written (each is a few bytes to a waiting sender).
    for (int i = 0; i < 1000 && p.inlineReplies.load() > 0; ++i) usleep(1000);
    {
        std::lock_guard<std::mutex> g(p.pubLock);
        for (uint32_t v : p.published) unlink((p.dir + "/top/" + Hex(v, 8)).c_str());
        p.published.clear();
    }
    if (!p.sockPath.empty()) unlink(p.sockPath.c_str());
    if (!p.lockPath.empty()) unlink(p.lockPath.c_str());
}

void Init() {
    std::call_once(P().once, [] {
        ProcState& p = P();
        p.pid = static_cast<DWORD>(getpid());
        std::random_device rd;
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        p.inc = ((static_cast<uint64_t>(rd()) << 32) ^ rd() ^ static_cast<uint64_t>(ts.tv_nsec)) | 1;
        p.dir = vemo::platform::RootSubdir("window");
        mkdir((p.dir + "/proc").c_str(), 0700);
        mkdir((p.dir + "/top").c_str(), 0700);
        // The lock is taken on a private file that is then renamed into place, so a reader
        // sees either a dead predecessor's file or this process's locked one.
        std::string tmp = p.dir + "/proc/." + std::to_string(p.pid) + "." + Hex(p.inc, 16) + ".tmp";
        int fd = open(tmp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return;
        struct flock fl{};
        fl.l_type = F_RDLCK;
        fl.l_whence = SEEK_SET;
        if (!WriteWholeFd(fd, Hex(p.inc, 16) + "\n") || fcntl(fd, F_OFD_SETLK, &fl) != 0) {
            close(fd);
            unlink(tmp.c_str());
            return;
        }
        std::string path = p.dir + "/proc/" + std::to_string(p.pid) + ".lock";
        if (rename(tmp.c_str(), path.c_str()) != 0) {
            close(fd);
            unlink(tmp.c_str());
            return;
        }
        p.lockFd = fd;
        p.lockPath = path;
        p.ok = true;
        std::atexit(AtExit);
    });
}


// The incarnation of a live process, 0 when it is gone.
uint64_t LiveIncarnation(DWORD pid) {
    ProcState& p = P();
    if (pid == p.pid) return p.inc;
    std::string path = p.dir + "/proc/" + std::to_string(pid) + ".lock";
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct flock fl{};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    uint64_t inc = 0;
    if (fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK) {
        std::string s;
        if (ReadWholeFd(fd, &s)) inc = std::strtoull(s.c_str(), nullptr, 16);
    }
    close(fd);
    return inc;
}

bool Alive(DWORD pid, uint64_t inc) { return inc != 0 && LiveIncarnation(pid) == inc; }

std::vector<Block> ParseBlocks(const std::string& s) {
    std::vector<Block> out;
    for (auto line : Lines(s)) {
        unsigned first = 0, count = 0, pid = 0;
        unsigned long long inc = 0;
        std::string l(line);
        if (std::sscanf(l.c_str(), "%x %x %u %llx", &first, &count, &pid, &inc) == 4)
            out.push_back(Block{first, count, pid, inc});
    }
    return out;
}

bool FindBlock(const std::vector<Block>& bs, uint32_t v, DWORD* pid, uint64_t* inc) {
    for (auto it = bs.rbegin(); it != bs.rend(); ++it) {
        if (v >= it->first && v - it->first < it->count) {
            *pid = it->pid;
            *inc = it->inc;
            return true;
        }
    }
    return false;
}

bool BlockOwner(uint32_t v, DWORD* pid, uint64_t* inc) {
    ProcState& p = P();
    {
        std::lock_guard<std::mutex> g(p.blockLock);
        if (FindBlock(p.blocks, v, pid, inc)) return true;
    }
    if (!p.ok) return false;
    int fd = open((p.dir + "/handles").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string s;
    flock(fd, LOCK_SH);
    bool read = ReadWholeFd(fd, &s);
    flock(fd, LOCK_UN);
    close(fd);
    if (!read) return false;
    std::vector<Block> bs = ParseBlocks(s);
    std::lock_guard<std::mutex> g(p.blockLock);
    p.blocks = std::move(bs);
    return FindBlock(p.blocks, v, pid, inc);
}

// The live process another process's window value belongs to.
bool ForeignOwner(HWND h, DWORD* pid) {
    uintptr_t v = Key(h);
    if (v < kFirstHandle || v > kLastHandle) return false;
    Init();
    uint64_t inc = 0;
    if (!BlockOwner(static_cast<uint32_t>(v), pid, &inc)) return false;
    if (*pid == P().pid && inc == P().inc) return false;
    return Alive(*pid, inc);
}

void SockAddr(DWORD pid, sockaddr_un* a, socklen_t* len) {
    std::memset(a, 0, sizeof(*a));
    a->sun_family = AF_UNIX;
    std::string path = P().dir + "/proc/" + std::to_string(pid) + ".sock";
    if (path.size() < sizeof(a->sun_path)) {
        std::memcpy(a->sun_path, path.data(), path.size());
        *len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
        return;
    }
    // A root too deep for a socket path: an abstract name derived from the root.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : P().dir) h = (h ^ c) * 1099511628211ull;
    std::string name = "vemo-window-" + Hex(h, 16) + "-" + std::to_string(pid);
    std::memcpy(a->sun_path + 1, name.data(), name.size());
    *len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

uint32_t AllocateHandle() {
    Init();
    ProcState& p = P();
    std::lock_guard<std::mutex> g(p.handleLock);
    if (p.next < p.end) return p.next++;
    int fd = p.ok ? open((p.dir + "/handles").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600) : -1;
    if (fd < 0) return p.fallback++;  // no shared root: values are unique in this process only
    flock(fd, LOCK_EX);
    std::string s;
    ReadWholeFd(fd, &s);
    uint64_t start = kFirstHandle;
    std::vector<Block> bs = ParseBlocks(s);
    for (const Block& b : bs) start = std::max<uint64_t>(start, static_cast<uint64_t>(b.first) + b.count);
    if (start + kBlock > kLastHandle) start = kFirstHandle;
    Block mine{static_cast<uint32_t>(start), kBlock, p.pid, p.inc};
    lseek(fd, 0, SEEK_END);
    WriteWholeFd(fd, Hex(mine.first, 8) + " " + Hex(mine.count, 1) + " " + std::to_string(p.pid) + " " +
                         Hex(p.inc, 16) + "\n");
    flock(fd, LOCK_UN);
    close(fd);
    {
        std::lock_guard<std::mutex> bg(p.blockLock);
        p.blocks = std::move(bs);
        p.blocks.push_back(mine);
    }
    p.next = mine.first;
    p.end = mine.first + mine.count;
    return p.next++;
}


bool IsForeignHandle(HWND h) {
    DWORD pid;
    return ForeignOwner(h, &pid);
}


}  // namespace vemo::platform::window::detail
