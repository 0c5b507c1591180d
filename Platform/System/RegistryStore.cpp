// The registry's store: hive files, their two slots and change counter, and the parsed copies
// every process keeps of them.
#include "Platform/System/RegistryStore.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Platform/Base/Root.h"
#include "Platform/Text/Unicode.h"

namespace fs = vemo::platform::filesupport;

namespace vemo::platform::registry {

namespace {

const char* const kHiveNames[kHiveCount] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                            "HKEY_USERS"};
// Keys every hive has from the start (they cannot be deleted).
const wchar_t* const kSeededKeys[kHiveCount] = {nullptr, L"Software", L"SOFTWARE", nullptr};

// ---------------------------------------------------------------------------------------------
// Hive files: "VEMOREG 1 <next id>", then per key (parents first) "K <id> <write time> <path>"
// followed by its values "V <type> <hex data> <name>". Paths and names are UTF-8 with "%",
// CR and LF escaped as %25, %0D and %0A.

std::string Escape(std::wstring_view w) {
    std::string s = vemo::text::WideToUtf8(w), out;
    for (char c : s) {
        if (c == '%') out += "%25";
        else if (c == '\n') out += "%0A";
        else if (c == '\r') out += "%0D";
        else out += c;
    }
    return out;
}

std::wstring Unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            int v = 0;
            bool ok = true;
            for (int k = 1; k <= 2; ++k) {
                char c = s[i + k];
                v <<= 4;
                if (c >= '0' && c <= '9') v |= c - '0';
                else if (c >= 'A' && c <= 'F') v |= c - 'A' + 10;
                else if (c >= 'a' && c <= 'f') v |= c - 'a' + 10;
                else ok = false;
            }
            if (ok) {
                out += static_cast<char>(v);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return vemo::text::Utf8ToWide(out);
}

uint64_t TimeValue(const FILETIME& ft) { return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }
FILETIME TimeFrom(uint64_t v) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(v);
    ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
    return ft;
}

void WriteKey(const Key& k, const std::wstring& path, std::string& out) {
    out += "K " + std::to_string(k.id) + " " + std::to_string(TimeValue(k.written)) + " " + Escape(path) + "\n";
    static const char kHex[] = "0123456789abcdef";
    for (const auto& v : k.values) {
        out += "V " + std::to_string(v.type) + " ";
        for (BYTE b : v.data) {
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
        out += " " + Escape(v.name) + "\n";
    }
    for (const auto& [f, s] : k.subkeys) WriteKey(*s, path.empty() ? s->name : path + L"\\" + s->name, out);
}

std::string Serialise(const HiveData& h) {
    std::string out = "VEMOREG 1 " + std::to_string(h.nextId) + "\n";
    WriteKey(*h.root, std::wstring(), out);
    return out;
}

}  // namespace

std::vector<std::wstring> SplitPath(std::wstring_view p) {
    std::vector<std::wstring> parts;
    size_t i = 0;
    while (i <= p.size()) {
        size_t j = p.find(L'\\', i);
        if (j == std::wstring_view::npos) j = p.size();
        if (j > i) parts.emplace_back(p.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

void Seed(HiveData& h, int hive) {
    if (!h.root->id) h.root->id = kRootId;
    if (const wchar_t* s = kSeededKeys[hive]) {
        std::wstring f = fs::Fold(s);
        if (!h.root->Sub(f)) {
            auto k = std::make_unique<Key>();
            k->name = s;
            k->id = kSeededId;
            h.root->subkeys.emplace(f, std::move(k));
        }
    }
}

namespace {

std::shared_ptr<HiveData> Parse(const std::string& text, int hive) {
    auto h = std::make_shared<HiveData>();
    uint64_t maxId = kSeededId;
    Key* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        if (line.size() < 2 || line[1] != ' ') continue;
        std::string_view rest = line.substr(2);
        size_t a = rest.find(' ');
        if (a == std::string_view::npos) continue;
        size_t b = rest.find(' ', a + 1);
        if (b == std::string_view::npos) continue;
        std::string f1(rest.substr(0, a)), f2(rest.substr(a + 1, b - a - 1));
        std::string_view tail = rest.substr(b + 1);
        if (line[0] == 'K') {
            uint64_t id = std::strtoull(f1.c_str(), nullptr, 10);
            Key* k = h->root.get();
            for (const auto& part : SplitPath(Unescape(tail))) {
                std::wstring folded = fs::Fold(part);
                Key* sub = k->Sub(folded);
                if (!sub) {
                    auto n = std::make_unique<Key>();
                    n->name = part;
                    sub = n.get();
                    k->subkeys.emplace(folded, std::move(n));
                }
                k = sub;
            }
            k->id = id ? id : kRootId;
            k->written = TimeFrom(std::strtoull(f2.c_str(), nullptr, 10));
            if (id > maxId) maxId = id;
            current = k;
        } else if (line[0] == 'V' && current) {
            Value v;
            v.type = static_cast<DWORD>(std::strtoul(f1.c_str(), nullptr, 10));
            for (size_t i = 0; i + 1 < f2.size(); i += 2) v.data.push_back(static_cast<BYTE>(std::strtoul(f2.substr(i, 2).c_str(), nullptr, 16)));
            v.name = Unescape(tail);
            current->values.push_back(std::move(v));
        } else if (line[0] == 'V' && !current) {
            continue;
        }
    }
    if (text.rfind("VEMOREG 1 ", 0) == 0) {
        uint64_t n = std::strtoull(text.c_str() + 10, nullptr, 10);
        if (n > maxId) maxId = n - 1;
    }
    h->nextId = maxId + 1;
    Seed(*h, hive);
    return h;
}

// ---------------------------------------------------------------------------------------------
// The store: a parsed copy per hive, checked against the change counter kept in the hive's
// lock file (8 bytes at its start, little-endian, raised by every writer while it holds the
// lock). The counter also says which of two hive files holds the hive: with its top bit set,
// its lowest bit is the slot ("<hive>.reg" 0, "<hive>.reg.1" 1); without it (a store written
// before there were two), "<hive>.reg". A writer writes the other file in place and then
// raises the counter, which switches the slot, in one write, so the current file is never
// written and a writer that dies leaves it whole. A reader reads the counter, then its file,
// without the lock, and keeps what it read only when the counter did not move meanwhile.

struct HivePaths {
    std::string dir, file[2], lock;
};

HivePaths PathsOf(const std::string& root, int hive) {
    HivePaths p;
    p.dir = root + "/registry";
    p.file[0] = p.dir + "/" + kHiveNames[hive] + ".reg";
    p.file[1] = p.file[0] + ".1";
    p.lock = p.dir + "/" + kHiveNames[hive] + ".lock";
    return p;
}

struct HiveCache {
    int counterFd = -1;
    const volatile uint64_t* counterMap = nullptr;  // the counter, mapped (no system call to read it)
    ino_t counterIno = 0;
    uint64_t counter = ~0ull;
    std::shared_ptr<const HiveData> data;
    std::chrono::steady_clock::time_point checked;
};

std::mutex& CacheLock() {
    static auto* m = new std::mutex();
    return *m;
}
struct RootCaches {
    HiveCache hives[kHiveCount];
};
// By root folder (a test may change VEMO_ROOT).
std::map<std::string, RootCaches>& Caches() {
    static auto* c = new std::map<std::string, RootCaches>();
    return *c;
}

constexpr uint64_t kTwoSlots = 1ull << 63;

int SlotOf(uint64_t counter) { return (counter & kTwoSlots) ? static_cast<int>(counter & 1) : 0; }

// The counter of the next change: it differs from this one and names the other slot.
uint64_t NextCounter(uint64_t counter) {
    return (counter & kTwoSlots) ? counter + 1 : (kTwoSlots | 1);
}

uint64_t ReadCounterFd(int fd) {
    unsigned char b[8] = {};
    if (pread(fd, b, 8, 0) != 8) return 0;
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | b[i];
    return v;
}

uint64_t ReadCounter(const HiveCache& c) {
    if (c.counterMap) return __atomic_load_n(const_cast<const uint64_t*>(c.counterMap), __ATOMIC_ACQUIRE);
    return ReadCounterFd(c.counterFd);
}

void WriteCounter(int fd, uint64_t v) {
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    ssize_t n = pwrite(fd, b, 8, 0);
    (void)n;
}

std::shared_ptr<const HiveData> LoadFile(const HivePaths& p, int slot, int hive) {
    std::string text;
    fs::ReadWholeFile(p.file[slot], text);
    return Parse(text, hive);
}

// Writes the whole file in place (made when missing). 0, or the error.
int WriteInPlace(const std::string& path, const std::string& bytes) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    int err = 0;
    size_t done = 0;
    while (done < bytes.size() && !err) {
        ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) err = n < 0 ? errno : EIO;
        else done += static_cast<size_t>(n);
    }
    if (!err && ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) err = errno;
    if (close(fd) != 0 && !err) err = errno;
    return err;
}

// Makes sure the cache holds an open descriptor of the hive's current lock file. The file's
// identity is checked again every 200 ms, so a registry folder removed and made anew is noticed.
void OpenCounter(HiveCache& c, const std::string& root, int hive) {
    auto now = std::chrono::steady_clock::now();
    if (c.counterFd >= 0 && now - c.checked < std::chrono::milliseconds(200)) return;
    c.checked = now;
    HivePaths p = PathsOf(root, hive);
    struct stat st;
    if (c.counterFd >= 0 && stat(p.lock.c_str(), &st) == 0 && st.st_ino == c.counterIno) return;
    if (c.counterMap) munmap(const_cast<uint64_t*>(c.counterMap), 8);
    c.counterMap = nullptr;
    if (c.counterFd >= 0) close(c.counterFd);
    c.counterFd = open(p.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (c.counterFd < 0) {
        vemo::platform::RootSubdir("registry");
        c.counterFd = open(p.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    }
    c.counterIno = 0;
    if (c.counterFd >= 0 && fstat(c.counterFd, &st) == 0) {
        c.counterIno = st.st_ino;
        if (st.st_size >= 8 || ftruncate(c.counterFd, 8) == 0) {
            void* m = mmap(nullptr, 8, PROT_READ, MAP_SHARED, c.counterFd, 0);
            if (m != MAP_FAILED) c.counterMap = static_cast<const volatile uint64_t*>(m);
        }
    }
    c.counter = ~0ull;
}

}  // namespace

std::shared_ptr<const HiveData> Snapshot(int hive) {
    std::string root = vemo::platform::RootDir();
    std::lock_guard<std::mutex> g(CacheLock());
    HiveCache& c = Caches()[root].hives[hive];
    OpenCounter(c, root, hive);
    HivePaths p = PathsOf(root, hive);
    if (c.counterFd < 0) return LoadFile(p, 0, hive);
    for (int attempt = 0; attempt < 20; ++attempt) {
        uint64_t counter = ReadCounter(c);
        if (c.data && counter == c.counter) return c.data;
        auto data = LoadFile(p, SlotOf(counter), hive);
        if (ReadCounter(c) != counter) continue;  // written meanwhile: read again
        c.data = data;
        c.counter = counter;
        return c.data;
    }
    // Writers keep coming: read under the lock.
    fs::ExclusiveFileLock lock(p.lock);
    uint64_t counter = lock.error() ? ReadCounter(c) : ReadCounterFd(lock.fd());
    c.data = LoadFile(p, SlotOf(counter), hive);
    c.counter = counter;
    return c.data;
}

LSTATUS Mutate(int hive, const std::function<LSTATUS(HiveData&, bool&)>& fn) {
    std::string root = vemo::platform::RootDir();
    HivePaths p = PathsOf(root, hive);
    vemo::platform::RootSubdir("registry");
    fs::ExclusiveFileLock lock(p.lock);
    if (lock.error()) return ERROR_CANTWRITE;
    uint64_t counter = ReadCounterFd(lock.fd());
    std::shared_ptr<const HiveData> base;
    {
        std::lock_guard<std::mutex> g(CacheLock());
        HiveCache& c = Caches()[root].hives[hive];
        if (c.data && c.counter == counter) base = c.data;
    }
    if (!base) base = LoadFile(p, SlotOf(counter), hive);
    std::shared_ptr<HiveData> copy(base->Clone().release());
    bool changed = false;
    LSTATUS r = fn(*copy, changed);
    if (r != ERROR_SUCCESS || !changed) return r;
    const uint64_t next = NextCounter(counter);
    if (WriteInPlace(p.file[SlotOf(next)], Serialise(*copy)) != 0) return ERROR_CANTWRITE;
    WriteCounter(lock.fd(), next);
    std::lock_guard<std::mutex> g(CacheLock());
    HiveCache& c = Caches()[root].hives[hive];
    OpenCounter(c, root, hive);
    c.data = copy;
    c.counter = next;
    return ERROR_SUCCESS;
}

}  // namespace vemo::platform::registry
