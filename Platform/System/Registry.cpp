#include "Platform/System/Registry.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "Platform/Base/Root.h"
#include "Platform/System/FileSupport.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"

namespace fs = vemo::platform::filesupport;

namespace {

// ---------------------------------------------------------------------------------------------
// The data of a hive

enum HiveId { kClassesRoot, kCurrentUser, kLocalMachine, kUsers, kHiveCount };
const char* const kHiveNames[kHiveCount] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                            "HKEY_USERS"};
// Keys every hive has from the start (they cannot be deleted).
const wchar_t* const kSeededKeys[kHiveCount] = {nullptr, L"Software", L"SOFTWARE", nullptr};
constexpr uint64_t kRootId = 1;
constexpr uint64_t kSeededId = 2;

struct Value {
    std::wstring name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct Key {
    std::wstring name;
    uint64_t id = 0;
    FILETIME written{};
    std::vector<Value> values;
    std::map<std::wstring, std::unique_ptr<Key>> subkeys;  // by folded name: case-insensitive order

    Value* FindValue(std::wstring_view n) {
        for (auto& v : values) {
            if (fs::EqualNoCase(v.name, n)) return &v;
        }
        return nullptr;
    }
    Key* Sub(const std::wstring& folded) {
        auto it = subkeys.find(folded);
        return it == subkeys.end() ? nullptr : it->second.get();
    }
    std::unique_ptr<Key> Clone() const {
        auto k = std::make_unique<Key>();
        k->name = name;
        k->id = id;
        k->written = written;
        k->values = values;
        for (const auto& [f, s] : subkeys) k->subkeys.emplace(f, s->Clone());
        return k;
    }
};

struct HiveData {
    std::unique_ptr<Key> root = std::make_unique<Key>();
    uint64_t nextId = kSeededId + 1;

    std::unique_ptr<HiveData> Clone() const {
        auto h = std::make_unique<HiveData>();
        h->root = root->Clone();
        h->nextId = nextId;
        return h;
    }
};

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

// Splits "a\b\c" into its non-empty components.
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

// Runs a change on a fresh copy of the hive under the hive's lock and writes it when `fn`
// says it changed something.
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

// ---------------------------------------------------------------------------------------------
// Key handles

struct KeyRef {
    int hive = 0;
    std::vector<std::wstring> path;  // folded components below the hive's root
    uint64_t id = kRootId;
    REGSAM access = KEY_ALL_ACCESS;
};

struct KeyHandle {
    std::shared_ptr<const KeyRef> ref;
};

std::mutex& HandleLock() {
    static auto* m = new std::mutex();
    return *m;
}
std::unordered_set<KeyHandle*>& Handles() {
    static auto* s = new std::unordered_set<KeyHandle*>();
    return *s;
}

int PredefinedHive(HKEY h) {
    if (h == HKEY_CLASSES_ROOT) return kClassesRoot;
    if (h == HKEY_CURRENT_USER) return kCurrentUser;
    if (h == HKEY_LOCAL_MACHINE) return kLocalMachine;
    if (h == HKEY_USERS) return kUsers;
    return -1;
}

std::shared_ptr<const KeyRef> Resolve(HKEY h) {
    int hive = PredefinedHive(h);
    if (hive >= 0) {
        static const auto* roots = [] {
            auto* r = new std::shared_ptr<const KeyRef>[kHiveCount];
            for (int i = 0; i < kHiveCount; ++i) {
                auto k = std::make_shared<KeyRef>();
                k->hive = i;
                r[i] = k;
            }
            return r;
        }();
        return roots[hive];
    }
    auto* kh = reinterpret_cast<KeyHandle*>(h);
    std::lock_guard<std::mutex> g(HandleLock());
    if (!kh || !Handles().count(kh)) return nullptr;
    return kh->ref;
}

HKEY NewHandle(KeyRef ref) {
    auto* kh = new KeyHandle{std::make_shared<const KeyRef>(std::move(ref))};
    std::lock_guard<std::mutex> g(HandleLock());
    Handles().insert(kh);
    return reinterpret_cast<HKEY>(kh);
}

// The key a reference names in a hive's data, or null when it was deleted.
Key* Find(HiveData& h, const KeyRef& ref) {
    Key* k = h.root.get();
    for (const auto& f : ref.path) {
        k = k->Sub(f);
        if (!k) return nullptr;
    }
    return k->id == ref.id ? k : nullptr;
}
const Key* Find(const HiveData& h, const KeyRef& ref) { return Find(const_cast<HiveData&>(h), ref); }

// ---------------------------------------------------------------------------------------------
// HKEY_CLASSES_ROOT is a view, as on the platform: the keys of HKEY_CURRENT_USER\Software\Classes
// over those of HKEY_LOCAL_MACHINE\SOFTWARE\Classes. A key of the view is held by the user's
// hive when it exists there, else by the machine's; its values and writes are those of the key
// that holds it, its sub-keys the union of both. New keys are made in the machine's hive. A
// handle of the view keeps its path below Classes (KeyRef hive kClassesRoot) and is resolved
// at every call, so a key registered for the user in between is seen at once.

const std::vector<std::wstring>& ClassesPrefix() {
    static const auto* p = new std::vector<std::wstring>{fs::Fold(L"Software"), fs::Fold(L"Classes")};
    return *p;
}

std::vector<std::wstring> UnderClasses(const std::vector<std::wstring>& rel) {
    std::vector<std::wstring> out = ClassesPrefix();
    out.insert(out.end(), rel.begin(), rel.end());
    return out;
}

const Key* FindPath(const HiveData& h, const std::vector<std::wstring>& folded) {
    const Key* k = h.root.get();
    for (const auto& f : folded) {
        k = const_cast<Key*>(k)->Sub(f);
        if (!k) return nullptr;
    }
    return k;
}

// The hive whose Classes key holds `rel` (user first), or -1.
int ClassesHolder(const std::vector<std::wstring>& rel) {
    for (int hive : {kCurrentUser, kLocalMachine}) {
        auto snap = Snapshot(hive);
        if (FindPath(*snap, UnderClasses(rel))) return hive;
    }
    return -1;
}

// The names of `rel` as stored (user's hive first), each component in its own case.
std::vector<std::wstring> StoredNames(const std::vector<std::wstring>& rel) {
    std::vector<std::wstring> names(rel);
    for (int hive : {kLocalMachine, kCurrentUser}) {
        auto snap = Snapshot(hive);
        const Key* k = FindPath(*snap, ClassesPrefix());
        for (size_t i = 0; k && i < rel.size(); ++i) {
            k = const_cast<Key*>(k)->Sub(rel[i]);
            if (k) names[i] = k->name;
        }
    }
    return names;
}

// Makes HKEY_LOCAL_MACHINE\SOFTWARE\Classes when it is missing (the view's root).
LSTATUS EnsureMachineClasses() {
    if (FindPath(*Snapshot(kLocalMachine), ClassesPrefix())) return ERROR_SUCCESS;
    return Mutate(kLocalMachine, [](HiveData& h, bool& changed) -> LSTATUS {
        Key* k = h.root.get();
        const wchar_t* names[] = {L"SOFTWARE", L"Classes"};
        for (int i = 0; i < 2; ++i) {
            Key* sub = k->Sub(ClassesPrefix()[i]);
            if (!sub) {
                auto n = std::make_unique<Key>();
                n->name = names[i];
                n->id = h.nextId++;
                n->written = fs::NowFileTime();
                sub = n.get();
                k->subkeys.emplace(ClassesPrefix()[i], std::move(n));
                changed = true;
            }
            k = sub;
        }
        return ERROR_SUCCESS;
    });
}

// The key of a real hive that a reference names: itself, or for a key of the view the key
// that holds it now (ERROR_KEY_DELETED when neither hive has it). The view's root is always
// there: when neither hive has a Classes key it is made for a write (`make`), and for a read
// the answer is null with ERROR_SUCCESS, an empty key.
std::shared_ptr<const KeyRef> Concrete(const std::shared_ptr<const KeyRef>& ref, LSTATUS* status, bool make = false) {
    *status = ERROR_SUCCESS;
    if (!ref || ref->hive != kClassesRoot) return ref;
    int holder = ClassesHolder(ref->path);
    if (holder < 0 && ref->path.empty()) {
        if (!make) return nullptr;
        if ((*status = EnsureMachineClasses()) != ERROR_SUCCESS) return nullptr;
        holder = kLocalMachine;
    }
    if (holder < 0) {
        *status = ERROR_KEY_DELETED;
        return nullptr;
    }
    auto out = std::make_shared<KeyRef>();
    out->hive = holder;
    out->path = UnderClasses(ref->path);
    out->access = ref->access;
    const Key* k = FindPath(*Snapshot(holder), out->path);
    out->id = k ? k->id : 0;
    return out;
}

// The sub-keys of a key of the view: both hives' merged in name order (case-insensitive).
std::vector<const Key*> ClassesSubkeys(const std::vector<std::wstring>& rel,
                                       std::vector<std::shared_ptr<const HiveData>>& keep) {
    std::map<std::wstring, const Key*> merged;
    for (int hive : {kLocalMachine, kCurrentUser}) {
        auto snap = Snapshot(hive);
        keep.push_back(snap);
        if (const Key* k = FindPath(*snap, UnderClasses(rel)))
            for (const auto& [f, s] : k->subkeys) merged[f] = s.get();  // the user's key wins
    }
    std::vector<const Key*> out;
    for (const auto& [f, k] : merged) out.push_back(k);
    return out;
}

std::vector<std::wstring> FoldAll(const std::vector<std::wstring>& parts) {
    std::vector<std::wstring> out;
    out.reserve(parts.size());
    for (const auto& p : parts) out.push_back(fs::Fold(p));
    return out;
}

std::wstring ValueName(LPCWSTR n) { return n ? std::wstring(n) : std::wstring(); }

// Finds a value of an open key; *value points into *snap, which keeps it alive.
LSTATUS FindValue(HKEY hKey, LPCWSTR lpValueName, std::shared_ptr<const HiveData>* snap, const Value** value) {
    auto ref = Resolve(hKey);
    if (!ref) return ERROR_INVALID_HANDLE;
    if (!(ref->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    LSTATUS status = ERROR_SUCCESS;
    ref = Concrete(ref, &status);
    if (!ref) return status ? status : ERROR_FILE_NOT_FOUND;
    *snap = Snapshot(ref->hive);
    const Key* k = Find(**snap, *ref);
    if (!k) return ERROR_KEY_DELETED;
    *value = const_cast<Key*>(k)->FindValue(lpValueName ? std::wstring_view(lpValueName) : std::wstring_view());
    return *value ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LSTATUS ReadValue(HKEY hKey, LPCWSTR lpValueName, DWORD* type, std::vector<BYTE>* data) {
    std::shared_ptr<const HiveData> snap;
    const Value* v = nullptr;
    LSTATUS r = FindValue(hKey, lpValueName, &snap, &v);
    if (r != ERROR_SUCCESS) return r;
    *type = v->type;
    *data = v->data;
    return ERROR_SUCCESS;
}

}  // namespace

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD /*ulOptions*/, REGSAM samDesired, PHKEY phkResult) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    auto ref = Resolve(hKey);
    if (!ref) return ERROR_INVALID_HANDLE;
    if (ref->hive == kClassesRoot) {
        KeyRef out = *ref;
        for (auto& f : FoldAll(SplitPath(lpSubKey ? lpSubKey : L""))) out.path.push_back(std::move(f));
        if (!out.path.empty() && ClassesHolder(out.path) < 0)
            return ClassesHolder(ref->path) < 0 && !ref->path.empty() ? ERROR_KEY_DELETED : ERROR_FILE_NOT_FOUND;
        out.access = samDesired;
        *phkResult = NewHandle(std::move(out));
        return ERROR_SUCCESS;
    }
    auto snap = Snapshot(ref->hive);
    const Key* k = Find(*snap, *ref);
    if (!k) return ERROR_KEY_DELETED;
    KeyRef out = *ref;
    for (const auto& part : SplitPath(lpSubKey ? lpSubKey : L"")) {
        std::wstring f = fs::Fold(part);
        k = const_cast<Key*>(k)->Sub(f);
        if (!k) return ERROR_FILE_NOT_FOUND;
        out.path.push_back(std::move(f));
    }
    out.id = k->id;
    out.access = samDesired;
    *phkResult = NewHandle(std::move(out));
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD /*Reserved*/, LPWSTR /*lpClass*/, DWORD /*dwOptions*/,
                        REGSAM samDesired, const LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, PHKEY phkResult,
                        LPDWORD lpdwDisposition) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    auto ref = Resolve(hKey);
    if (!ref) return ERROR_INVALID_HANDLE;
    std::vector<std::wstring> parts = SplitPath(lpSubKey ? lpSubKey : L"");
    std::vector<std::wstring> folded = FoldAll(parts);
    if (ref->hive == kClassesRoot) {
        // A key of the view: opened where it is, else made in the machine's hive (with the
        // names its parents have in the view).
        KeyRef out = *ref;
        out.access = samDesired;
        out.path.insert(out.path.end(), folded.begin(), folded.end());
        if (!ref->path.empty() && ClassesHolder(ref->path) < 0) return ERROR_KEY_DELETED;
        if (out.path.empty() || ClassesHolder(out.path) >= 0) {
            if (lpdwDisposition) *lpdwDisposition = REG_OPENED_EXISTING_KEY;
            *phkResult = NewHandle(std::move(out));
            return ERROR_SUCCESS;
        }
        if (!(ref->access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
        std::wstring machinePath = L"SOFTWARE\\Classes";
        for (const auto& name : StoredNames(ref->path)) machinePath += L"\\" + name;
        for (const auto& name : parts) machinePath += L"\\" + name;
        HKEY made = nullptr;
        LSTATUS r = RegCreateKeyExW(HKEY_LOCAL_MACHINE, machinePath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                    &made, nullptr);
        if (r != ERROR_SUCCESS) return r;
        RegCloseKey(made);
        if (lpdwDisposition) *lpdwDisposition = REG_CREATED_NEW_KEY;
        *phkResult = NewHandle(std::move(out));
        return ERROR_SUCCESS;
    }
    KeyRef out = *ref;
    out.access = samDesired;
    out.path.insert(out.path.end(), folded.begin(), folded.end());
    {
        auto snap = Snapshot(ref->hive);
        const Key* k = Find(*snap, *ref);
        if (!k) return ERROR_KEY_DELETED;
        for (const auto& f : folded) {
            k = k ? const_cast<Key*>(k)->Sub(f) : nullptr;
        }
        if (k) {
            out.id = k->id;
            if (lpdwDisposition) *lpdwDisposition = REG_OPENED_EXISTING_KEY;
            *phkResult = NewHandle(std::move(out));
            return ERROR_SUCCESS;
        }
    }
    if (!(ref->access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    DWORD disposition = REG_OPENED_EXISTING_KEY;
    LSTATUS r = Mutate(ref->hive, [&](HiveData& h, bool& changed) -> LSTATUS {
        Key* k = Find(h, *ref);
        if (!k) return ERROR_KEY_DELETED;
        FILETIME now = fs::NowFileTime();
        for (size_t i = 0; i < parts.size(); ++i) {
            Key* sub = k->Sub(folded[i]);
            if (!sub) {
                auto n = std::make_unique<Key>();
                n->name = parts[i];
                n->id = h.nextId++;
                n->written = now;
                sub = n.get();
                k->subkeys.emplace(folded[i], std::move(n));
                k->written = now;
                changed = true;
                disposition = REG_CREATED_NEW_KEY;
            }
            k = sub;
        }
        out.id = k->id;
        return ERROR_SUCCESS;
    });
    if (r != ERROR_SUCCESS) return r;
    if (lpdwDisposition) *lpdwDisposition = disposition;
    *phkResult = NewHandle(std::move(out));
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY hKey) {
    if (PredefinedHive(hKey) >= 0) return ERROR_SUCCESS;
    auto* kh = reinterpret_cast<KeyHandle*>(hKey);
    {
        std::lock_guard<std::mutex> g(HandleLock());
        if (!kh || !Handles().erase(kh)) return ERROR_INVALID_HANDLE;
    }
    delete kh;
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD /*lpReserved*/, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData) {
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    std::shared_ptr<const HiveData> snap;
    const Value* v = nullptr;
    LSTATUS r = FindValue(hKey, lpValueName, &snap, &v);
    if (r != ERROR_SUCCESS) return r;
    if (lpType) *lpType = v->type;
    DWORD size = static_cast<DWORD>(v->data.size());
    if (lpData) {
        if (*lpcbData < size) {
            *lpcbData = size;
            return ERROR_MORE_DATA;
        }
        if (size) std::memcpy(lpData, v->data.data(), size);
    }
    if (lpcbData) *lpcbData = size;
    return ERROR_SUCCESS;
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD /*Reserved*/, DWORD dwType, const BYTE* lpData,
                       DWORD cbData) {
    if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
    auto ref = Resolve(hKey);
    if (!ref) return ERROR_INVALID_HANDLE;
    if (!(ref->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    LSTATUS status = ERROR_SUCCESS;
    ref = Concrete(ref, &status, true);
    if (!ref) return status;
    std::wstring name = ValueName(lpValueName);
    std::vector<BYTE> data(lpData, lpData + cbData);
    return Mutate(ref->hive, [&](HiveData& h, bool& changed) -> LSTATUS {
        Key* k = Find(h, *ref);
        if (!k) return ERROR_KEY_DELETED;
        Value* v = k->FindValue(name);
        if (v && v->type == dwType && v->data == data) return ERROR_SUCCESS;  // nothing to write
        if (!v) {
            k->values.push_back(Value{name, dwType, {}});
            v = &k->values.back();
        }
        v->type = dwType;
        v->data = std::move(data);
        k->written = fs::NowFileTime();
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegGetValueW(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue, DWORD dwFlags, LPDWORD pdwType, PVOID pvData,
                     LPDWORD pcbData) {
    if ((pvData && !pcbData) || ((dwFlags & RRF_RT_REG_EXPAND_SZ) && !(dwFlags & RRF_NOEXPAND)) ||
        !(dwFlags & RRF_RT_ANY)) {
        return ERROR_INVALID_PARAMETER;
    }
    DWORD capacity = pcbData ? *pcbData : 0;
    auto fail = [&](LSTATUS r) {
        if ((dwFlags & RRF_ZEROONFAILURE) && pvData && capacity) std::memset(pvData, 0, capacity);
        return r;
    };
    HKEY key = hkey;
    bool opened = false;
    if (lpSubKey && *lpSubKey) {
        LSTATUS r = RegOpenKeyExW(hkey, lpSubKey, 0, KEY_QUERY_VALUE, &key);
        if (r != ERROR_SUCCESS) return fail(r);
        opened = true;
    }
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    LSTATUS r = ReadValue(key, lpValue, &type, &data);
    if (opened) RegCloseKey(key);
    if (r != ERROR_SUCCESS) return fail(r);
    if (type == REG_EXPAND_SZ && !(dwFlags & RRF_NOEXPAND)) {
        std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
        text = vemo::platform::ExpandEnvironment(text.substr(0, wcsnlen(text.c_str(), text.size())));
        data.assign(reinterpret_cast<const BYTE*>(text.c_str()),
                    reinterpret_cast<const BYTE*>(text.c_str()) + (text.size() + 1) * sizeof(wchar_t));
        type = REG_SZ;
    }
    static const DWORD kFilter[] = {RRF_RT_REG_NONE, RRF_RT_REG_SZ, RRF_RT_REG_EXPAND_SZ, RRF_RT_REG_BINARY,
                                    RRF_RT_REG_DWORD, 0, 0, RRF_RT_REG_MULTI_SZ, 0, 0, 0, RRF_RT_REG_QWORD};
    DWORD bit = type < 12 ? kFilter[type] : 0;
    bool accepted = bit && (dwFlags & bit);
    if (type == REG_BINARY && (dwFlags & RRF_RT_REG_BINARY) && (dwFlags & (RRF_RT_REG_DWORD | RRF_RT_REG_QWORD)) &&
        !(dwFlags & 0xFFFF & ~(RRF_RT_REG_BINARY | RRF_RT_REG_DWORD | RRF_RT_REG_QWORD))) {
        size_t want = (dwFlags & RRF_RT_REG_DWORD) ? 4 : 8;
        accepted = data.size() == want;  // RRF_RT_DWORD / RRF_RT_QWORD take a binary of the right size
    }
    if (!accepted) return fail(ERROR_UNSUPPORTED_TYPE);
    if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) {
        while (data.size() % sizeof(wchar_t)) data.push_back(0);
        size_t n = data.size() / sizeof(wchar_t);
        const auto* w = reinterpret_cast<const wchar_t*>(data.data());
        bool terminated = n && w[n - 1] == 0 && (type != REG_MULTI_SZ || (n >= 2 && w[n - 2] == 0) || n == 1);
        if (!terminated) data.insert(data.end(), sizeof(wchar_t) * (type == REG_MULTI_SZ && n && w[n - 1] ? 2 : 1), 0);
    }
    if (pdwType) *pdwType = type;
    DWORD size = static_cast<DWORD>(data.size());
    if (pvData) {
        if (capacity < size) {
            *pcbData = size;
            return fail(ERROR_MORE_DATA);
        }
        if (size) std::memcpy(pvData, data.data(), size);
    }
    if (pcbData) *pcbData = size;
    return ERROR_SUCCESS;
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    auto ref = Resolve(hKey);
    if (!ref) return ERROR_INVALID_HANDLE;
    if (!(ref->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    LSTATUS status = ERROR_SUCCESS;
    ref = Concrete(ref, &status);
    if (!ref) return status ? status : ERROR_FILE_NOT_FOUND;
    std::wstring name = ValueName(lpValueName);
    return Mutate(ref->hive, [&](HiveData& h, bool& changed) -> LSTATUS {
        Key* k = Find(h, *ref);
        if (!k) return ERROR_KEY_DELETED;
        for (auto it = k->values.begin(); it != k->values.end(); ++it) {
            if (fs::EqualNoCase(it->name, name)) {
                k->values.erase(it);
                k->written = fs::NowFileTime();
                changed = true;
                return ERROR_SUCCESS;
            }
        }
        return ERROR_FILE_NOT_FOUND;
    });
}

namespace {
// Deletes hKey\lpSubKey (lpSubKey empty: hKey itself); `tree` takes the sub-keys with it.
LSTATUS DeleteKey(HKEY hKey, LPCWSTR lpSubKey, bool tree) {
    auto ref = Resolve(hKey);
    if (!ref) return ERROR_INVALID_HANDLE;
    std::vector<std::wstring> target = ref->path;
    for (auto& f : FoldAll(SplitPath(lpSubKey ? lpSubKey : L""))) target.push_back(std::move(f));
    if (target.empty()) return ERROR_ACCESS_DENIED;  // a hive's root
    if (ref->hive == kClassesRoot) {
        // The key of the view goes from the hive that holds it (the user's first).
        if (!ref->path.empty() && ClassesHolder(ref->path) < 0) return ERROR_KEY_DELETED;
        const int holder = ClassesHolder(target);
        if (holder < 0) return ERROR_FILE_NOT_FOUND;
        auto concrete = std::make_shared<KeyRef>();
        concrete->hive = holder;
        ref = concrete;  // the hive's root: checked below as present
        target = UnderClasses(target);
    }
    return Mutate(ref->hive, [&](HiveData& h, bool& changed) -> LSTATUS {
        if (!Find(h, *ref)) return ERROR_KEY_DELETED;
        Key* parent = h.root.get();
        for (size_t i = 0; i + 1 < target.size(); ++i) {
            parent = parent->Sub(target[i]);
            if (!parent) return ERROR_FILE_NOT_FOUND;
        }
        Key* k = parent->Sub(target.back());
        if (!k) return ERROR_FILE_NOT_FOUND;
        if (k->id == kSeededId) return ERROR_ACCESS_DENIED;
        if (!tree && !k->subkeys.empty()) return ERROR_ACCESS_DENIED;
        parent->subkeys.erase(target.back());
        parent->written = fs::NowFileTime();
        changed = true;
        return ERROR_SUCCESS;
    });
}
}  // namespace

LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    return DeleteKey(hKey, lpSubKey, false);
}

LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) {
    if (lpSubKey && !SplitPath(lpSubKey).empty()) return DeleteKey(hKey, lpSubKey, true);
    auto ref = Resolve(hKey);
    if (!ref) return ERROR_INVALID_HANDLE;
    LSTATUS status = ERROR_SUCCESS;
    ref = Concrete(ref, &status);
    if (!ref) return status;
    return Mutate(ref->hive, [&](HiveData& h, bool& changed) -> LSTATUS {
        Key* k = Find(h, *ref);
        if (!k) return ERROR_KEY_DELETED;
        if (k->values.empty() && k->subkeys.empty()) return ERROR_SUCCESS;
        k->values.clear();
        k->subkeys.clear();
        if (k == h.root.get()) Seed(h, ref->hive);
        k->written = fs::NowFileTime();
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD /*lpReserved*/,
                      LPWSTR lpClass, LPDWORD lpcchClass, LPFILETIME lpftLastWriteTime) {
    if (!lpName || !lpcchName) return ERROR_INVALID_PARAMETER;
    auto ref = Resolve(hKey);
    if (!ref) return ERROR_INVALID_HANDLE;
    if (!(ref->access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
    std::vector<std::shared_ptr<const HiveData>> snaps;
    std::vector<const Key*> subs;
    if (ref->hive == kClassesRoot) {
        if (!ref->path.empty() && ClassesHolder(ref->path) < 0) return ERROR_KEY_DELETED;
        subs = ClassesSubkeys(ref->path, snaps);
    } else {
        snaps.push_back(Snapshot(ref->hive));
        const Key* k = Find(*snaps.back(), *ref);
        if (!k) return ERROR_KEY_DELETED;
        if (dwIndex < k->subkeys.size()) {
            auto it = k->subkeys.begin();
            std::advance(it, dwIndex);
            subs.assign(dwIndex, nullptr);
            subs.push_back(it->second.get());
        }
    }
    if (dwIndex >= subs.size()) return ERROR_NO_MORE_ITEMS;
    const Key& sub = *subs[dwIndex];
    if (*lpcchName <= sub.name.size()) return ERROR_MORE_DATA;
    wmemcpy(lpName, sub.name.c_str(), sub.name.size() + 1);
    *lpcchName = static_cast<DWORD>(sub.name.size());
    if (lpClass && lpcchClass && *lpcchClass) lpClass[0] = 0;
    if (lpcchClass) *lpcchClass = 0;
    if (lpftLastWriteTime) *lpftLastWriteTime = sub.written;
    return ERROR_SUCCESS;
}

LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD /*lpReserved*/,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (!lpValueName || !lpcchValueName || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    auto ref = Resolve(hKey);
    if (!ref) return ERROR_INVALID_HANDLE;
    if (!(ref->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    LSTATUS status = ERROR_SUCCESS;
    ref = Concrete(ref, &status);
    if (!ref) return status ? status : ERROR_NO_MORE_ITEMS;
    auto snap = Snapshot(ref->hive);
    const Key* k = Find(*snap, *ref);
    if (!k) return ERROR_KEY_DELETED;
    if (dwIndex >= k->values.size()) return ERROR_NO_MORE_ITEMS;
    const Value& v = k->values[dwIndex];
    if (*lpcchValueName <= v.name.size()) return ERROR_MORE_DATA;
    wmemcpy(lpValueName, v.name.c_str(), v.name.size() + 1);
    *lpcchValueName = static_cast<DWORD>(v.name.size());
    if (lpType) *lpType = v.type;
    DWORD size = static_cast<DWORD>(v.data.size());
    if (lpData) {
        if (*lpcbData < size) {
            *lpcbData = size;
            return ERROR_MORE_DATA;
        }
        if (size) std::memcpy(lpData, v.data.data(), size);
    }
    if (lpcbData) *lpcbData = size;
    return ERROR_SUCCESS;
}

LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD /*lpReserved*/, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         LPFILETIME lpftLastWriteTime) {
    auto ref = Resolve(hKey);
    if (!ref) return ERROR_INVALID_HANDLE;
    if (!(ref->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    std::vector<std::shared_ptr<const HiveData>> snaps;
    std::vector<const Key*> subs;
    if (ref->hive == kClassesRoot) subs = ClassesSubkeys(ref->path, snaps);
    LSTATUS status = ERROR_SUCCESS;
    const bool view = ref->hive == kClassesRoot;
    ref = Concrete(ref, &status);
    if (!ref && status) return status;
    static const Key kEmpty;  // the view's root while neither hive has classes
    auto snap = ref ? Snapshot(ref->hive) : nullptr;
    const Key* k = ref ? Find(*snap, *ref) : &kEmpty;
    if (!k) return ERROR_KEY_DELETED;
    if (!view)
        for (const auto& [f, s] : k->subkeys) subs.push_back(s.get());
    DWORD maxSub = 0, maxName = 0, maxData = 0;
    for (const Key* s : subs) maxSub = std::max<DWORD>(maxSub, static_cast<DWORD>(s->name.size()));
    for (const auto& v : k->values) {
        maxName = std::max<DWORD>(maxName, static_cast<DWORD>(v.name.size()));
        maxData = std::max<DWORD>(maxData, static_cast<DWORD>(v.data.size()));
    }
    if (lpClass && lpcchClass && *lpcchClass) lpClass[0] = 0;
    if (lpcchClass) *lpcchClass = 0;
    if (lpcSubKeys) *lpcSubKeys = static_cast<DWORD>(subs.size());
    if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = maxSub;
    if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
    if (lpcValues) *lpcValues = static_cast<DWORD>(k->values.size());
    if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = maxName;
    if (lpcbMaxValueLen) *lpcbMaxValueLen = maxData;
    if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime) *lpftLastWriteTime = k->written;
    return ERROR_SUCCESS;
}
