// What windows share between the processes of one root, under VEMO_ROOT/window:
//   handles        blocks of window values, one line per block: first count pid incarnation
//   messages       registered message ids: id name
//   proc/<pid>.lock  the incarnation of a live process, read-locked (OFD lock) while it lives
//   proc/<pid>.sock  its endpoint for posted and sent messages (same user only)
//   top/<hwnd>     one published top-level or message-only window
// A process is alive when its lock file is locked and holds the incarnation an entry names,
// so entries left behind by a process that died (or by an earlier process with the same pid)
// are ignored and removed by whoever reads them.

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
#include "Platform/Window/Internal.h"

namespace vemo::platform::window::detail {

namespace {

// ForeignOwner and ReadPublished turn away values outside these bounds before they touch a file.
constexpr uint32_t kFirstHandle = 0x20000;
// Values are taken from the shared file a block at a time, so 1024 windows cost one locked access.
constexpr uint32_t kBlock = 1024;
constexpr uint32_t kLastHandle = 0x7FFFFFFF;
constexpr uint32_t kMagic = 0x314D5756;  // "VWM1"
// 256 MiB for the data of WM_COPYDATA, checked by RemoteSend before sending and by ReadRequest
// before it makes room.
constexpr uint32_t kMaxPayload = 256u << 20;
// Limits each wait on a socket, not a whole exchange.
constexpr int kIoTimeoutSec = 10;

// These numbers travel in the frame. ReadRequest accepts kPost to kQuery, so a new kind has to
// widen that check.
enum Kind : uint32_t { kPost = 1, kSend = 2, kQuery = 3 };

// One line of the handles file: the values first to first + count - 1 belong to the process pid
// with incarnation inc.
struct Block {
    uint32_t first;
    uint32_t count;
    DWORD pid;
    uint64_t inc;
};

// The state of this process, with each mutex guarding the fields that follow it. The fields down
// to lockPath are written once by Init. AllocateHandle takes blockLock while it holds handleLock,
// so the reverse order must not be introduced.
struct ProcState {
    std::once_flag once;
    // True once the lock file is in place. While it is false nothing is shared, and handles and
    // message ids are numbered within this process.
    bool ok = false;
    std::string dir;
    DWORD pid = 0;
    uint64_t inc = 0;
    // Stays open as long as the process runs: closing it would drop the lock and make the process
    // look dead to the others.
    int lockFd = -1;
    std::string lockPath;

    std::mutex handleLock;
    // next equal to end means no values in hand, as at the start, so the first AllocateHandle
    // takes a block.
    uint32_t next = 0;
    uint32_t end = 0;
    uint32_t fallback = kFirstHandle;

    std::mutex blockLock;
    // Cache of the handles file, replaced as a whole when a value is not found in it.
    std::vector<Block> blocks;

    std::once_flag serverOnce;
    std::string sockPath;

    std::mutex pubLock;
    // The windows whose files AtExit has to remove.
    std::set<uint32_t> published;

    std::mutex msgLock;
    // Folded name to id, filled from the messages file as well as by this process's own
    // registrations.
    std::unordered_map<std::wstring, UINT> messages;
    UINT localNextMessage = 0xC000;

    std::atomic<uint64_t> lastSeq{0};
};

// Never deleted, since the detached server and sender threads may still use it while the process
// exits.
ProcState& P() {
    static auto* p = new ProcState();
    return *p;
}

// width is a minimum: Hex(0x20000, 8) gives 00020000 and Hex(0x400, 1) gives 400.
std::string Hex(uint64_t v, int width) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%0*llX", width, static_cast<unsigned long long>(v));
    return buf;
}

// Reads from the current offset to the end. On failure out may hold the part read so far.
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

// write may take only part of the data or be interrupted by a signal, so the loop goes on until
// all of it is out.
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
    // Working byte by byte is enough: in UTF-8 none of these four characters occurs inside a
    // longer sequence.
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

// Undoes Escape. After a backslash n, r and t give the control character and any other character
// stands for itself, which covers the doubled backslash. A single backslash at the very end is
// kept.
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

// The views point into s, which must outlive them. Empty lines are dropped; a last line without a
// line break counts.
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

// Runs on a normal exit. After a crash the files stay behind, and readers recognise them by the
// missing lock.
void AtExit() {
    ProcState& p = P();
    {
        std::lock_guard<std::mutex> g(p.pubLock);
        for (uint32_t v : p.published) unlink((p.dir + "/top/" + Hex(v, 8)).c_str());
        p.published.clear();
    }
    if (!p.sockPath.empty()) unlink(p.sockPath.c_str());
    if (!p.lockPath.empty()) unlink(p.lockPath.c_str());
}

// Runs once, however many threads call it. pid and inc are set even when a later step fails; ok
// then stays false for the rest of the process.
void Init() {
    std::call_once(P().once, [] {
        ProcState& p = P();
        p.pid = static_cast<DWORD>(getpid());
        std::random_device rd;
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        // Tells this process from an earlier one with the same pid. The final | 1 keeps it from
        // being 0, which stands for a process that is gone.
        p.inc = ((static_cast<uint64_t>(rd()) << 32) ^ rd() ^ static_cast<uint64_t>(ts.tv_nsec)) | 1;
        p.dir = vemo::platform::RootSubdir("window");
        mkdir((p.dir + "/proc").c_str(), 0700);
        mkdir((p.dir + "/top").c_str(), 0700);
        // The lock is taken on a private file that is then renamed into place, so a reader
        // sees either a dead predecessor's file or this process's locked one.
        std::string tmp = p.dir + "/proc/." + std::to_string(p.pid) + "." + Hex(p.inc, 16) + ".tmp";
        int fd = open(tmp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return;
        // Zeroed, so the lock spans the whole file and l_pid is 0, as OFD locks require. An OFD
        // lock belongs to the open file: closing another descriptor of the same file does not
        // release it, as it would with a classic fcntl lock, and the kernel drops it when the
        // process dies.
        struct flock fl{};
        fl.l_type = F_RDLCK;
        fl.l_whence = SEEK_SET;
        if (!WriteWholeFd(fd, Hex(p.inc, 16) + "\n") || fcntl(fd, F_OFD_SETLK, &fl) != 0) {
            close(fd);
            unlink(tmp.c_str());
            return;
        }
        std::string path = p.dir + "/proc/" + std::to_string(p.pid) + ".lock";
        // The lock sits on the file and not on its name, so it is kept through the rename.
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
    // Answered without the file. An entry of an earlier process with this pid carries another
    // incarnation and so still counts as dead.
    if (pid == p.pid) return p.inc;
    std::string path = p.dir + "/proc/" + std::to_string(pid) + ".lock";
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct flock fl{};
    // Asks whether a write lock would be granted, without taking one. The owner's read lock stands
    // against it, so any answer but F_UNLCK means the owner lives. Asking for a read lock would
    // tell nothing, since read locks go together.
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

// An entry without an incarnation has inc 0; without the first test it would match the 0 of a
// process that is gone.
bool Alive(DWORD pid, uint64_t inc) { return inc != 0 && LiveIncarnation(pid) == inc; }

// Lines that lack one of the four fields are skipped. The pid is decimal and the other three are
// hexadecimal, as AllocateHandle writes them.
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

// Searches from the newest line back: once the values run out AllocateHandle starts over at
// kFirstHandle, and then the later of two blocks with the same values counts. Comparing v - first
// with count avoids a sum that could overflow.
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

// Tries the cache first and reads the file again on a miss, as another process may have taken a
// block since. The shared flock keeps out a writer in the middle of a line, and blockLock is not
// held during the reading.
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
    // A value of this very process is not foreign. One with the same pid but another incarnation
    // goes on to Alive, which turns it down.
    if (*pid == P().pid && inc == P().inc) return false;
    return Alive(*pid, inc);
}

void SockAddr(DWORD pid, sockaddr_un* a, socklen_t* len) {
    std::memset(a, 0, sizeof(*a));
    a->sun_family = AF_UNIX;
    std::string path = P().dir + "/proc/" + std::to_string(pid) + ".sock";
    // Strictly less, to leave a byte for the ending zero that the length below counts.
    if (path.size() < sizeof(a->sun_path)) {
        std::memcpy(a->sun_path, path.data(), path.size());
        *len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
        return;
    }
    // A root too deep for a socket path: an abstract name derived from the root.
    uint64_t h = 1469598103934665603ull;
    // Server and clients must reach the same name independently, so it rests on nothing but the
    // root and the pid.
    for (unsigned char c : P().dir) h = (h ^ c) * 1099511628211ull;
    std::string name = "vemo-window-" + Hex(h, 16) + "-" + std::to_string(pid);
    // sun_path[0] stays 0, which marks the name as abstract; EnsureServer tells the two forms
    // apart by that byte. The length has to be exact, because every byte within it is part of an
    // abstract name.
    std::memcpy(a->sun_path + 1, name.data(), name.size());
    *len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

// ---- Frames between processes -----------------------------------------------------------

struct Request {
    // EncodeRequest writes these fields and ReadRequest reads them in the same order, so a new
    // field goes into both and into kRequestHeader. timeout counts only with timed set, data only
    // with hasData set.
    uint32_t kind = 0;
    uint32_t hwnd = 0;
    uint32_t msg = 0;
    uint32_t flags = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    uint32_t timeout = 0;
    uint32_t timed = 0;
    uint64_t dwData = 0;
    uint32_t hasData = 0;
    uint32_t cbData = 0;
    std::vector<uint8_t> data;
};
// 20 + 8 + 8 + 4 + 4 + 8 + 4 + 4 = 60 bytes. sizeof(Request) would not do, as it takes in the
// vector and any padding.
constexpr size_t kRequestHeader = 5 * 4 + 8 + 8 + 4 + 4 + 8 + 4 + 4;  // magic included

struct Reply {
    // error has a meaning only when ok is 0. result is filled for a sent message, pid and tid for
    // a query.
    uint32_t ok = 0;
    uint32_t error = 0;
    int64_t result = 0;
    uint32_t pid = 0;
    uint32_t tid = 0;
};
constexpr size_t kReplySize = 4 + 4 + 8 + 4 + 4;

// Bytes go out in the machine's own order and without padding, which serves because both ends of a
// Unix socket are on one machine.
template <class T>
void Put(std::vector<uint8_t>& b, T v) {
    uint8_t tmp[sizeof(T)];
    std::memcpy(tmp, &v, sizeof(T));
    b.insert(b.end(), tmp, tmp + sizeof(T));
}

// Copies rather than casts, since p need not be aligned for T. Each call moves p on, so the calls
// must follow the order of the frame.
template <class T>
T Get(const uint8_t*& p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    p += sizeof(T);
    return v;
}

std::vector<uint8_t> EncodeRequest(const Request& r) {
    std::vector<uint8_t> b;
    b.reserve(kRequestHeader + r.data.size());
    Put(b, kMagic);
    Put(b, r.kind);
    Put(b, r.hwnd);
    Put(b, r.msg);
    Put(b, r.flags);
    Put(b, r.wParam);
    Put(b, r.lParam);
    Put(b, r.timeout);
    Put(b, r.timed);
    Put(b, r.dwData);
    Put(b, r.hasData);
    Put(b, r.cbData);
    b.insert(b.end(), r.data.begin(), r.data.end());
    return b;
}

// MSG_NOSIGNAL turns a closed peer into an error; otherwise SIGPIPE could end the process. A send
// that times out also gives false.
bool SendAll(int fd, const void* data, size_t n) {
    auto* p = static_cast<const uint8_t*>(data);
    while (n) {
        ssize_t k = send(fd, p, n, MSG_NOSIGNAL);
        if (k < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

// All n bytes or false: a peer that closes early (recv gives 0) and a timeout both fail the whole
// read.
bool RecvAll(int fd, void* data, size_t n) {
    auto* p = static_cast<uint8_t*>(data);
    while (n) {
        ssize_t k = recv(fd, p, n, 0);
        if (k < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (k == 0) return false;
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

bool ReadRequest(int fd, Request* r) {
    uint8_t head[kRequestHeader];
    if (!RecvAll(fd, head, sizeof(head))) return false;
    const uint8_t* p = head;
    if (Get<uint32_t>(p) != kMagic) return false;
    r->kind = Get<uint32_t>(p);
    r->hwnd = Get<uint32_t>(p);
    r->msg = Get<uint32_t>(p);
    r->flags = Get<uint32_t>(p);
    r->wParam = Get<uint64_t>(p);
    r->lParam = Get<int64_t>(p);
    r->timeout = Get<uint32_t>(p);
    r->timed = Get<uint32_t>(p);
    r->dwData = Get<uint64_t>(p);
    r->hasData = Get<uint32_t>(p);
    r->cbData = Get<uint32_t>(p);
    if (r->kind < kPost || r->kind > kQuery) return false;
    // Without hasData nothing follows the header, whatever cbData says.
    if (!r->hasData) return true;
    // The length comes from the other process, so it is checked before the buffer is sized by it.
    if (r->cbData > kMaxPayload) return false;
    r->data.resize(r->cbData);
    return r->cbData == 0 || RecvAll(fd, r->data.data(), r->cbData);
}

bool WriteReply(int fd, const Reply& r) {
    std::vector<uint8_t> b;
    Put(b, r.ok);
    Put(b, r.error);
    Put(b, r.result);
    Put(b, r.pid);
    Put(b, r.tid);
    return SendAll(fd, b.data(), b.size());
}

// 0 leaves the socket without a limit, which RemoteSend uses for an untimed send.
void SetTimeouts(int fd, int seconds) {
    if (seconds <= 0) return;
    timeval tv{seconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
}

// One request per connection; false when the peer cannot be reached or goes away.
bool Exchange(DWORD pid, const std::vector<uint8_t>& request, Reply* reply, int timeoutSec) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un a;
    socklen_t len;
    SockAddr(pid, &a, &len);
    bool ok = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), len) == 0) {
        SetTimeouts(fd, timeoutSec);
        uint8_t buf[kReplySize];
        // When the peer dies its end of the connection closes and RecvAll fails, so even an
        // exchange without a time limit comes to an end.
        if (SendAll(fd, request.data(), request.size()) && RecvAll(fd, buf, sizeof(buf))) {
            const uint8_t* p = buf;
            reply->ok = Get<uint32_t>(p);
            reply->error = Get<uint32_t>(p);
            reply->result = Get<int64_t>(p);
            reply->pid = Get<uint32_t>(p);
            reply->tid = Get<uint32_t>(p);
            ok = true;
        }
    }
    close(fd);
    return ok;
}

// Answers posts and queries on the endpoint's thread, as neither waits for the window to handle a
// message. ok for a post means that it was queued.
void HandleInline(int fd, const Request& rq) {
    Reply r;
    const HWND h = ToHwnd(rq.hwnd);
    auto w = FindWindowObject(h);
    if (!w) {
        r.error = ERROR_INVALID_WINDOW_HANDLE;
    } else if (rq.kind == kQuery) {
        r.ok = 1;
        r.pid = P().pid;
        r.tid = w->tid;
    } else if (!CrossesProcesses(rq.msg, false)) {
        r.error = ERROR_MESSAGE_SYNC_ONLY;
    } else if (PostMessageW(h, rq.msg, static_cast<WPARAM>(rq.wParam), static_cast<LPARAM>(rq.lParam))) {
        r.ok = 1;
    } else {
        r.error = vemo::platform::LastErrorValue();
    }
    WriteReply(fd, r);
}

// Delivers a sent message with the sender's flags and time limit and replies with the result. It
// runs on its own thread, as the window may take long. rq is not const because lpData points into
// its bytes.
void HandleSend(int fd, Request& rq) {
    Reply r;
    const HWND h = ToHwnd(rq.hwnd);
    if (!FindWindowObject(h)) {
        r.error = ERROR_INVALID_WINDOW_HANDLE;
    } else if (!CrossesProcesses(rq.msg, true)) {
        r.error = ERROR_MESSAGE_SYNC_ONLY;
    } else {
        LPARAM lp = static_cast<LPARAM>(rq.lParam);
        COPYDATASTRUCT cds{};
        // The sender's pointer means nothing in this process, so the structure is built again
        // around the received bytes. Without data the window gets a structure with cbData 0 and a
        // null lpData.
        if (rq.msg == WM_COPYDATA) {
            cds.dwData = static_cast<ULONG_PTR>(rq.dwData);
            cds.cbData = rq.hasData ? rq.cbData : 0;
            cds.lpData = rq.hasData && rq.cbData ? rq.data.data() : nullptr;
            lp = reinterpret_cast<LPARAM>(&cds);
        }
        bool ok = false;
        LRESULT res = SendInternal(h, rq.msg, static_cast<WPARAM>(rq.wParam), lp, rq.flags,
                                   rq.timed != 0, rq.timeout, &ok);
        r.ok = ok ? 1 : 0;
        r.result = res;
        if (!ok) r.error = vemo::platform::LastErrorValue();
    }
    WriteReply(fd, r);
}

// Runs until the process ends. Requests are read one after another on this thread, and each kSend
// is then handed to a thread of its own.
void ServeLoop(int listenFd) {
    for (;;) {
        int c = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) {
            // An error such as running out of descriptors would come back at once, so the pause of
            // 10 ms keeps the loop from spinning.
            if (errno != EINTR && errno != ECONNABORTED) usleep(10000);
            continue;
        }
        ucred cr{};
        socklen_t l = sizeof(cr);
        // Serves processes of the same user. An abstract socket has no file mode to express that,
        // so the peer's uid is compared.
        if (getsockopt(c, SOL_SOCKET, SO_PEERCRED, &cr, &l) != 0 || cr.uid != geteuid()) {
            close(c);
            continue;
        }
        // Without a limit a peer that connects and sends nothing would hold up all later requests.
        SetTimeouts(c, kIoTimeoutSec);
        // Shared with the sending thread, which keeps the request alive after this loop has moved
        // on.
        auto rq = std::make_shared<Request>();
        if (!ReadRequest(c, rq.get())) {
            close(c);
            continue;
        }
        if (rq->kind != kSend) {
            HandleInline(c, *rq);
            close(c);
            continue;
        }
        // A sent message waits for its window's thread: it must not hold up the endpoint.
        try {
            std::thread([c, rq] {
                HandleSend(c, *rq);
                close(c);
            }).detach();
        } catch (...) {
            // No thread took over the connection, so it is answered and closed here.
            WriteReply(c, Reply{0, ERROR_NOT_ENOUGH_MEMORY, 0, 0, 0});
            close(c);
        }
    }
}

// One key=value pair per line, read back by ParseEntry. Escape keeps line breaks out of the
// values, so a title cannot spill into the next line.
std::string EntryText(const PublishedWindow& w) {
    std::string s;
    s += "hwnd=" + Hex(Key(w.hwnd), 8) + "\n";
    s += "pid=" + std::to_string(w.pid) + "\n";
    s += "inc=" + Hex(P().inc, 16) + "\n";
    s += "tid=" + std::to_string(w.tid) + "\n";
    s += "seq=" + std::to_string(w.seq) + "\n";
    s += "class=" + Escape(w.cls) + "\n";
    s += "title=" + Escape(w.title) + "\n";
    s += "style=" + Hex(w.style, 8) + "\n";
    s += "exstyle=" + Hex(w.exStyle, 8) + "\n";
    s += std::string("msgonly=") + (w.messageOnly ? "1" : "0") + "\n";
    // A tab parts name and value. Escape has replaced tabs within the name, so the line holds just
    // this one.
    for (auto& [name, value] : w.props) s += "prop=" + Escape(name) + "\t" + Hex(value, 16) + "\n";
    return s;
}

// Unknown keys are skipped and missing ones leave w as it was; hwnd and pid are required. A
// missing inc leaves 0, which the callers take as dead.
bool ParseEntry(const std::string& s, PublishedWindow* w, uint64_t* inc) {
    bool haveHwnd = false, havePid = false;
    *inc = 0;
    for (auto line : Lines(s)) {
        // Split at the first equals sign, so a title such as a=b stays whole.
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view k = line.substr(0, eq), v = line.substr(eq + 1);
        std::string vs(v);
        if (k == "hwnd") {
            w->hwnd = ToHwnd(static_cast<uintptr_t>(std::strtoull(vs.c_str(), nullptr, 16)));
            haveHwnd = true;
        } else if (k == "pid") {
            w->pid = static_cast<DWORD>(std::strtoul(vs.c_str(), nullptr, 10));
            havePid = true;
        } else if (k == "inc") {
            *inc = std::strtoull(vs.c_str(), nullptr, 16);
        } else if (k == "tid") {
            w->tid = static_cast<DWORD>(std::strtoul(vs.c_str(), nullptr, 10));
        } else if (k == "seq") {
            w->seq = std::strtoull(vs.c_str(), nullptr, 10);
        } else if (k == "class") {
            w->cls = Unescape(v);
        } else if (k == "title") {
            w->title = Unescape(v);
        } else if (k == "style") {
            w->style = static_cast<DWORD>(std::strtoul(vs.c_str(), nullptr, 16));
        } else if (k == "exstyle") {
            w->exStyle = static_cast<DWORD>(std::strtoul(vs.c_str(), nullptr, 16));
        } else if (k == "msgonly") {
            w->messageOnly = v == "1";
        } else if (k == "prop") {
            size_t tab = v.rfind('\t');
            if (tab == std::string_view::npos) continue;
            std::string value(v.substr(tab + 1));
            w->props.emplace_back(Unescape(v.substr(0, tab)),
                                  static_cast<ULONG_PTR>(std::strtoull(value.c_str(), nullptr, 16)));
        }
    }
    return haveHwnd && havePid;
}

// Window values have eight hexadecimal digits here, the name length that ListPublished looks for.
std::string EntryPath(uintptr_t v) { return P().dir + "/top/" + Hex(v, 8); }

}  // namespace

// Hands out the next value of the block in hand, or takes a new block from the handles file.
// handleLock is held throughout, so one thread fetches the block and the others then draw from it.
uint32_t AllocateHandle() {
    Init();
    ProcState& p = P();
    std::lock_guard<std::mutex> g(p.handleLock);
    if (p.next < p.end) return p.next++;
    int fd = p.ok ? open((p.dir + "/handles").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600) : -1;
    if (fd < 0) return p.fallback++;  // no shared root: values are unique in this process only
    // Held from the reading to the appending; otherwise two processes could find the same free
    // start.
    flock(fd, LOCK_EX);
    std::string s;
    ReadWholeFd(fd, &s);
    uint64_t start = kFirstHandle;
    std::vector<Block> bs = ParseBlocks(s);
    // The highest end of any block, not that of the last line. A single block at 0x20000 with
    // 0x400 values gives 0x20400. The sum is taken in 64 bits so that it cannot overflow.
    for (const Block& b : bs) start = std::max<uint64_t>(start, static_cast<uint64_t>(b.first) + b.count);
    // The values have run out, so numbering starts over; the line appended below then goes before
    // the old ones in FindBlock.
    if (start + kBlock > kLastHandle) start = kFirstHandle;
    Block mine{static_cast<uint32_t>(start), kBlock, p.pid, p.inc};
    lseek(fd, 0, SEEK_END);
    WriteWholeFd(fd, Hex(mine.first, 8) + " " + Hex(mine.count, 1) + " " + std::to_string(p.pid) + " " +
                         Hex(p.inc, 16) + "\n");
    flock(fd, LOCK_UN);
    close(fd);
    {
        std::lock_guard<std::mutex> bg(p.blockLock);
        // The file has just been read, so the cache is renewed with it. Adding the new block lets
        // BlockOwner find this process's values without another read.
        p.blocks = std::move(bs);
        p.blocks.push_back(mine);
    }
    p.next = mine.first;
    p.end = mine.first + mine.count;
    return p.next++;
}

// Starts the endpoint through which other processes reach this one's windows. It is tried once:
// after a failure later calls do nothing, as they do without a shared root.
void EnsureServer() {
    Init();
    if (!P().ok) return;
    std::call_once(P().serverOnce, [] {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return;
        sockaddr_un a;
        socklen_t len;
        SockAddr(P().pid, &a, &len);
        // A socket file left by a dead process with the same pid would make bind fail. An abstract
        // name leaves no file behind.
        if (a.sun_path[0]) unlink(a.sun_path);
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(fd, 64) != 0) {
            close(fd);
            return;
        }
        if (a.sun_path[0]) {
            chmod(a.sun_path, 0600);
            P().sockPath = a.sun_path;
        }
        try {
            std::thread(ServeLoop, fd).detach();
        } catch (...) {
            close(fd);
        }
    });
}

// Rises strictly within the process even if the clock stands still or goes back: with last at 100
// and a clock of 90 the answer is 101. Taking wall-clock time lets ListPublished order the windows
// of several processes.
uint64_t NewSequence() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    uint64_t now = static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
    uint64_t last = P().lastSeq.load();
    for (;;) {
        uint64_t v = std::max(now, last + 1);
        // On failure last receives the current value, so the next turn starts from it.
        if (P().lastSeq.compare_exchange_weak(last, v)) return v;
    }
}

// Writes a temporary file and renames it, so a reader sees the old entry or the new one, each
// whole. A second call for the same window replaces its entry. Failures are silent and leave an
// earlier entry in place.
void PublishWindow(const PublishedWindow& w) {
    Init();
    ProcState& p = P();
    if (!p.ok) return;
    const uintptr_t v = Key(w.hwnd);
    const std::string path = EntryPath(v);
    const std::string tmp = p.dir + "/top/." + Hex(v, 8) + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    bool ok = WriteWholeFd(fd, EntryText(w));
    close(fd);
    if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
        unlink(tmp.c_str());
        return;
    }
    std::lock_guard<std::mutex> g(p.pubLock);
    p.published.insert(static_cast<uint32_t>(v));
}

void UnpublishWindow(HWND h) {
    ProcState& p = P();
    // ok is also false before Init has run, when nothing can have been published.
    if (!p.ok) return;
    unlink(EntryPath(Key(h)).c_str());
    std::lock_guard<std::mutex> g(p.pubLock);
    p.published.erase(static_cast<uint32_t>(Key(h)));
}

// Gives the entry of h if its process is alive. An entry whose hwnd does not match its file name
// is refused, and out is written only on success.
bool ReadPublished(HWND h, PublishedWindow* out) {
    uintptr_t v = Key(h);
    if (v < kFirstHandle || v > kLastHandle) return false;
    Init();
    if (!P().ok) return false;
    std::string s;
    const std::string path = EntryPath(v);
    if (!ReadWholeFile(path, &s)) return false;
    uint64_t inc;
    PublishedWindow w;
    if (!ParseEntry(s, &w, &inc) || Key(w.hwnd) != v) return false;
    // The owner is gone, so its leftover file is removed on the way.
    if (!Alive(w.pid, inc)) {
        unlink(path.c_str());
        return false;
    }
    *out = std::move(w);
    return true;
}

std::vector<PublishedWindow> ListPublished() {
    std::vector<PublishedWindow> out;
    Init();
    if (!P().ok) return out;
    const std::string top = P().dir + "/top";
    DIR* d = opendir(top.c_str());
    if (!d) return out;
    // Each process is looked up once per listing, however many windows it has published.
    std::map<DWORD, uint64_t> live;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        // Eight characters fit the entries and leave out the dot directories and the longer
        // temporary names of PublishWindow.
        if (name.size() != 8 || name[0] == '.') continue;
        std::string s;
        const std::string path = top + "/" + name;
        if (!ReadWholeFile(path, &s)) continue;
        uint64_t inc;
        PublishedWindow w;
        if (!ParseEntry(s, &w, &inc)) continue;
        auto it = live.find(w.pid);
        if (it == live.end()) it = live.emplace(w.pid, LiveIncarnation(w.pid)).first;
        if (inc == 0 || it->second != inc) {
            unlink(path.c_str());
            continue;
        }
        out.push_back(std::move(w));
    }
    closedir(d);
    // Highest sequence number first; the window value settles a tie, so the order does not depend
    // on that of the directory.
    std::sort(out.begin(), out.end(), [](const PublishedWindow& a, const PublishedWindow& b) {
        return a.seq != b.seq ? a.seq > b.seq : Key(a.hwnd) > Key(b.hwnd);
    });
    return out;
}

bool IsForeignHandle(HWND h) {
    DWORD pid;
    return ForeignOwner(h, &pid);
}

// Asked by the sending side and again by the receiving one. From WM_USER up everything passes, ids
// from RegisterWindowMessageW included, with the parameters as plain numbers. WM_COPYDATA passes
// only when sent, as RemotePost puts no data into its frame.
bool CrossesProcesses(UINT msg, bool send) {
    if (msg >= WM_USER) return true;
    switch (msg) {
        case WM_NULL:
        case WM_CLOSE:
        case WM_QUIT:
        case WM_COMMAND:
        case WM_SHOWWINDOW:
        case WM_QUERYENDSESSION:
        case WM_ENDSESSION:
        case WM_TIMER:
            return true;
        case WM_COPYDATA:
            return send;
        default:
            return false;  // parameters that point into the sender's memory
    }
}

// Waits for the other endpoint's reply, so true means the message is in the queue there, not that
// the window has handled it.
bool RemotePost(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!CrossesProcesses(msg, false)) {
        SetError(ERROR_MESSAGE_SYNC_ONLY);
        return false;
    }
    DWORD pid;
    if (!ForeignOwner(h, &pid)) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    Request rq;
    rq.kind = kPost;
    rq.hwnd = static_cast<uint32_t>(Key(h));
    rq.msg = msg;
    rq.wParam = wParam;
    rq.lParam = lParam;
    Reply r;
    // An owner that cannot be reached is reported like a window that does not exist.
    if (!Exchange(pid, EncodeRequest(rq), &r, kIoTimeoutSec)) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    if (!r.ok) {
        SetError(r.error ? r.error : ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    return true;
}

// Checks and packs the message, then leaves the exchange to a new thread while the caller waits in
// WaitSent. The SentMessage joins the two and is shared, because a timed wait can end before the
// exchange does.
bool RemoteSend(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, bool timed,
                UINT timeoutMs, LRESULT* result) {
    *result = 0;
    if (!CrossesProcesses(msg, true)) {
        SetError(ERROR_MESSAGE_SYNC_ONLY);
        return false;
    }
    DWORD pid;
    if (!ForeignOwner(h, &pid)) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    Request rq;
    rq.kind = kSend;
    rq.hwnd = static_cast<uint32_t>(Key(h));
    rq.msg = msg;
    rq.flags = flags;
    rq.wParam = wParam;
    rq.lParam = lParam;
    rq.timed = timed ? 1 : 0;
    rq.timeout = timeoutMs;
    if (msg == WM_COPYDATA) {
        // The bytes are copied now: the caller's buffer may be gone once this returns.
        rq.lParam = 0;
        // A null lParam is let through with hasData 0. A size without a pointer is refused, while
        // a size of 0 may come with a null pointer.
        if (auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam)) {
            if (cds->cbData > kMaxPayload || (cds->cbData && !cds->lpData)) {
                SetError(ERROR_INVALID_PARAMETER);
                return false;
            }
            rq.hasData = 1;
            rq.dwData = cds->dwData;
            rq.cbData = cds->cbData;
            auto* b = static_cast<const uint8_t*>(cds->lpData);
            rq.data.assign(b, b + cds->cbData);
        }
    }
    auto s = std::make_shared<SentMessage>();
    s->hwnd = h;
    s->msg = msg;
    s->sender = CurrentQueue();
    // The socket outlasts the message's own limit, so that WaitSent decides about the timeout:
    // 2500 ms gives 2 + 10 = 12 seconds. An untimed send gets 0, no limit.
    const int ioTimeout = timed ? static_cast<int>(timeoutMs / 1000) + kIoTimeoutSec : 0;
    try {
        // The frame is encoded before the thread starts and belongs to it, so the thread needs
        // neither rq nor the caller's data.
        std::thread([s, pid, frame = EncodeRequest(rq), ioTimeout] {
            Reply r;
            // Both outcomes must complete the message, since the caller is waiting for it. A
            // refusal that carries no error is given one, so that it does not pass for success.
            if (!Exchange(pid, frame, &r, ioTimeout)) CompleteSent(*s, 0, ERROR_INVALID_WINDOW_HANDLE);
            else CompleteSent(*s, static_cast<LRESULT>(r.result), r.ok ? 0 : (r.error ? r.error : ERROR_INVALID_WINDOW_HANDLE));
        }).detach();
    } catch (...) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    return WaitSent(s, flags, timed, timeoutMs, result);
}

// Asks the owner itself, so a window destroyed in the meantime gives false. pid and tid are
// written only on success.
bool RemoteQuery(HWND h, DWORD* pid, DWORD* tid) {
    DWORD owner;
    if (!ForeignOwner(h, &owner)) return false;
    Request rq;
    rq.kind = kQuery;
    rq.hwnd = static_cast<uint32_t>(Key(h));
    Reply r;
    if (!Exchange(owner, EncodeRequest(rq), &r, kIoTimeoutSec) || !r.ok) return false;
    *pid = r.pid;
    *tid = r.tid;
    return true;
}

}  // namespace vemo::platform::window::detail

using namespace vemo::platform::window::detail;

// Gives the same id for the same name, in any letter case, to the processes of one root. The cache
// answers repeated calls; msgLock is held through the file work, so two threads cannot register a
// name at the same time.
UINT RegisterWindowMessageW(LPCWSTR lpString) {
    if (!lpString || !*lpString) {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::wstring key = Fold(lpString);
    ProcState& p = P();
    std::lock_guard<std::mutex> g(p.msgLock);
    if (auto it = p.messages.find(key); it != p.messages.end()) return it->second;
    Init();
    UINT id = 0;
    int fd = p.ok ? open((p.dir + "/messages").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600) : -1;
    if (fd >= 0) {
        // Held from the search to the appending, so that two processes cannot give one id to
        // different names.
        flock(fd, LOCK_EX);
        std::string s;
        ReadWholeFd(fd, &s);
        // One below the first id: an empty file leads to 0xC000, and the next new name gets
        // 0xC001. Once 0xFFFF is taken a new name fails.
        UINT last = 0xBFFF;
        for (auto line : Lines(s)) {
            size_t sp = line.find(' ');
            if (sp == std::string_view::npos) continue;
            std::string num(line.substr(0, sp));
            UINT v = static_cast<UINT>(std::strtoul(num.c_str(), nullptr, 16));
            last = std::max(last, v);
            std::wstring name = Unescape(line.substr(sp + 1));
            // Caches the other names as well, which saves reading the file when they are asked
            // for; a name already cached keeps its id.
            p.messages.emplace(Fold(name), v);
            if (!id && EqualNoCase(name, key)) id = v;
        }
        if (!id && last < 0xFFFF) {
            id = last + 1;
            lseek(fd, 0, SEEK_END);
            // An id that could not be written is not handed out, as another process could give the
            // same one to a different name.
            if (!WriteWholeFd(fd, Hex(id, 4) + " " + Escape(lpString) + "\n")) id = 0;
        }
        flock(fd, LOCK_UN);
        close(fd);
    } else if (p.localNextMessage <= 0xFFFF) {
        id = p.localNextMessage++;  // no shared root: equal within this process only
    }
    if (!id) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    p.messages[key] = id;
    return id;
}
