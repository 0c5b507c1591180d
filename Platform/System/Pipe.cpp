/*
 * Carries byte-mode named pipes over Unix stream sockets. CreateNamedPipeW binds one listening
 * socket per name, and a single acceptor thread takes the clients of every name, answers their
 * short request and hands each joining one to a free PipeServer. Clients reach a server through
 * Ask, from OpenPipeClient to join or from WaitNamedPipeW to look. After that both ends read and
 * write through PipeEnd, which blocks only in WaitFor, so that closing the handle or
 * CancelSynchronousIo can end the call. Locks are taken in the order NamesLock, PipeName::lock,
 * then the instance's m_lock.
 */
#include "Platform/System/Pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Base/Root.h"
#include "Platform/System/Error.h"
#include "Platform/System/Files.h"
#include "Platform/System/SyncDetail.h"
#include "Platform/System/Thread.h"
#include "Platform/Text/CodePage.h"

namespace vemo::platform {

namespace {

constexpr size_t kMaxNameChars = 247;  // 256 with the "\\.\pipe\" in front
// In milliseconds. Stands in when a server is created with a time-out of 0, and in WaitNamedPipeW
// until the server has told its own.
constexpr DWORD kDefaultTimeOut = 50;
// A live server answers a client at once; one that is stopped is not waited for longer.
constexpr int kAnswerWaitMs = 5000;
// Serve runs on the one acceptor thread, so a client that connects and stays silent holds up the
// other names too; this bounds each wait for its bytes.
constexpr int kRequestWaitMs = 2000;

// After connecting, a client sends two bytes: what it wants (join an instance, or only ask
// whether one is free) and the access it wants (1 read, 2 write). The server answers six
// bytes: the status, its pipe's access (PIPE_ACCESS_*) and its default time-out (little end
// first), then either keeps the connection for an instance or closes it.
constexpr char kJoin = 'J';
constexpr char kAsk = 'A';
constexpr char kFree = 'F';
constexpr char kBusy = 'B';
constexpr char kDenied = 'D';
constexpr size_t kAnswerBytes = 6;

// ---- Names ----------------------------------------------------------------------------------

// "\\.\pipe\NAME" with either slash and "pipe" in any case; the NAME part.
bool SplitPipePath(LPCWSTR path, std::wstring* name) {
    if (!path) return false;
    auto sep = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    size_t n = std::wcslen(path);
    // The prefix is 9 characters: separators at 0, 1, 3 and 8, the dot at 2 and the word at 4 to
    // 7. A path with nothing behind the prefix passes here with an empty name, which PipeNameOf
    // then refuses.
    if (n < 9 || !sep(path[0]) || !sep(path[1]) || path[2] != L'.' || !sep(path[3]) || !sep(path[8])) return false;
    static const wchar_t kWord[] = L"pipe";
    for (int i = 0; i < 4; ++i) {
        if (static_cast<wchar_t>(std::towlower(path[4 + i])) != kWord[i]) return false;
    }
    *name = std::wstring(path + 9, n - 9);
    return true;
}

// The name of a pipe path, lower case; false with ERROR_INVALID_NAME for an empty or too long
// name, or a path that is no pipe path.
bool PipeNameOf(LPCWSTR path, std::wstring* name) {
    if (!SplitPipePath(path, name) || name->empty() || name->size() > kMaxNameChars) {
        SetLastErrorValue(ERROR_INVALID_NAME);
        return false;
    }
    // Client and server must derive the same address whatever the case they write, so the name is
    // lowered before AddressOf sees it.
    for (auto& c : *name) c = static_cast<wchar_t>(std::towlower(c));
    return true;
}

struct PipeAddress {
    sockaddr_un addr{};
    // The length for bind and connect. An abstract name has no terminator, so this alone tells
    // where it ends.
    socklen_t len = 0;
    std::string file;  // the socket file; empty for an abstract name
    std::string key;   // what tells two names apart within this process
};

PipeAddress AddressOf(const std::wstring& name) {
    PipeAddress a;
    a.addr.sun_family = AF_UNIX;
    std::string path = RootDir() + "/pipe/" + detail::EscapeObjectName(name);
    // Strictly less, to leave room for the terminator, which is already there because addr starts
    // zeroed.
    if (path.size() < sizeof(a.addr.sun_path)) {
        std::memcpy(a.addr.sun_path, path.data(), path.size());
        a.len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
        a.file = path;
        a.key = path;
        return a;
    }
    // A path too long for a socket address: an abstract name derived from it.
    char abstract[48];
    // The hash covers the whole path, root included, so servers under different roots do not share
    // a name merely because the pipe names match.
    std::snprintf(abstract, sizeof abstract, "vemo-pipe-%016llX",
                  static_cast<unsigned long long>(detail::Fnv1a(path)));
    size_t n = std::strlen(abstract);
    // Written from the second byte on: a first byte of zero is what makes a Unix socket address
    // abstract on Linux.
    std::memcpy(a.addr.sun_path + 1, abstract, n);
    a.len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
    a.key = std::string("@") + abstract;
    return a;
}

// The kernel supplies these credentials, so they do not rest on anything the peer sends.
bool PeerIsThisUser(int fd) {
    ucred cr{};
    socklen_t l = sizeof(cr);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cr, &l) == 0 && cr.uid == geteuid();
}

// The pipe folder of the root, made when missing: mode 0700 and owned by this user, or false.
bool MakePipeFolder() {
    std::error_code ec;
    std::filesystem::create_directories(RootDir(), ec);
    std::string dir = RootDir() + "/pipe";
    // EEXIST is the normal case after the first pipe; what exists there is checked next.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat sb;
    // lstat does not follow links, so a symbolic link in the folder's place is refused even when
    // it leads to a good folder.
    if (lstat(dir.c_str(), &sb) != 0 || !S_ISDIR(sb.st_mode) || sb.st_uid != geteuid()) return false;
    if ((sb.st_mode & 0777) != 0700) chmod(dir.c_str(), 0700);
    return true;
}

// ---- Blocking calls that another thread can end -----------------------------------------------

struct ThreadCancel {
    // One eventfd per thread, made at its first wait and closed when the thread ends. WaitFor
    // takes it out of Blocked() before it returns, so the map holds no closed descriptor.
    int fd = -1;
    ~ThreadCancel() {
        if (fd >= 0) close(fd);
    }
};
thread_local ThreadCancel t_cancel;

std::mutex& CancelLock() {
    // Never destroyed, so a thread still inside a pipe call while the process shuts down does not
    // meet a dead mutex. The other static objects made with new follow the same rule.
    static auto* m = new std::mutex();
    return *m;
}
// Threads blocked in a pipe call: thread id -> the descriptor that ends the call.
std::map<DWORD, int>& Blocked() {
    static auto* m = new std::map<DWORD, int>();
    return *m;
}

// The eventfd stays readable until it is drained, so a signal sent before the other thread reaches
// poll is not lost.
void Signal(int eventFd) {
    uint64_t one = 1;
    ssize_t r = write(eventFd, &one, sizeof one);
    (void)r;
}

void Drain(int eventFd) {
    uint64_t v;
    // Ends because the eventfds are non-blocking: once the counter has been read, the next read
    // fails.
    while (read(eventFd, &v, sizeof v) > 0) {
    }
}

enum class Woken { Ready, Aborted, TimedOut };

// Waits until `fd` has `events` (fd -1: only for the others), the object's `closedFd` is
// signalled (its handle was closed), CancelSynchronousIo names this thread, or the time is up.
Woken WaitFor(int fd, short events, int closedFd, int timeoutMs = -1) {
    if (t_cancel.fd < 0) t_cancel.fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const DWORD tid = GetCurrentThreadId();
    {
        std::lock_guard<std::mutex> g(CancelLock());
        // Registered before poll. A cancel that comes in between leaves the eventfd readable, and
        // poll then returns at once.
        Blocked()[tid] = t_cancel.fd;
    }
    // poll skips a negative descriptor, so an fd of -1 leaves just the two ways of ending the
    // wait.
    pollfd p[3] = {{fd, events, 0}, {closedFd, POLLIN, 0}, {t_cancel.fd, POLLIN, 0}};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    Woken result = Woken::Ready;
    for (;;) {
        int wait = timeoutMs;
        if (timeoutMs >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // Kept at 0 or above, because a negative time-out would make poll wait for ever. The
            // time left is worked out anew on each pass, so interruptions do not lengthen the
            // wait.
            wait = static_cast<int>(std::max<int64_t>(0, left.count()));
        }
        int r = poll(p, 3, wait);
        if (r < 0 && errno == EINTR) continue;
        // Closing and cancelling win over data that is ready at the same moment. A hang-up or
        // error on fd itself counts as Ready, and the caller's next recv or send finds out what it
        // was.
        if (p[1].revents || p[2].revents) result = Woken::Aborted;
        else if (r == 0) result = Woken::TimedOut;
        break;
    }
    std::lock_guard<std::mutex> g(CancelLock());
    Blocked().erase(tid);
    // Drained under the lock once the thread is out of the map. CancelSynchronousIo signals under
    // the same lock, so a cancel that came too late is dropped here and cannot end this thread's
    // next call.
    Drain(t_cancel.fd);
    return result;
}

// ---- Pipe ends --------------------------------------------------------------------------------

// One connection's socket, closed with the last user (a reader on another thread keeps it
// while the instance drops it).
struct Connection {
    explicit Connection(int f) : fd(f) {}
    // Since the number is given back only with the last owner, a thread still using it cannot end
    // up on another file that got the same number.
    ~Connection() { close(fd); }
    int fd;
};

// What both ends share. m_lock guards the connection and the closed flag, and is not held during
// recv, send or WaitFor, so OnClose can get in while another thread is blocked.
class PipeEnd : public KernelObject {
public:
    PipeEnd(bool canRead, bool canWrite)
        : m_closed(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_canRead(canRead), m_canWrite(canWrite) {}
    ~PipeEnd() override { close(m_closed); }

    void OnClose() override {
        std::lock_guard<std::mutex> g(m_lock);
        // Set before the shutdown: a Read that the shutdown wakes with 0 bytes then finds
        // IsClosed() true and reports an aborted call, not a broken pipe.
        m_isClosed = true;
        Signal(m_closed);
        if (m_conn) shutdown(m_conn->fd, SHUT_RDWR);  // the other end sees the end at once
    }

    BOOL Read(void* buffer, DWORD count, DWORD* done);
    BOOL Write(const void* buffer, DWORD count, DWORD* done);
    BOOL Peek(void* buffer, DWORD size, DWORD* copied, DWORD* available);

protected:
    // The connection, or null with the last error set.
    virtual std::shared_ptr<Connection> ConnectionLocked() {
        if (!m_conn) SetLastErrorValue(ERROR_PIPE_NOT_CONNECTED);
        return m_conn;
    }
    // The caller gets its own share of the connection, so the socket stays open for it even when
    // Disconnect drops m_conn meanwhile.
    std::shared_ptr<Connection> Current() {
        std::lock_guard<std::mutex> g(m_lock);
        return ConnectionLocked();
    }
    bool IsClosed() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_isClosed;
    }

    std::mutex m_lock;
    std::shared_ptr<Connection> m_conn;
    bool m_isClosed = false;
    const int m_closed;  // eventfd, signalled for good when the handle is closed
    const bool m_canRead, m_canWrite;
};

BOOL PipeEnd::Read(void* buffer, DWORD count, DWORD* done) {
    if (!m_canRead) {
        SetLastErrorValue(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!buffer && count) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Comes before the test for a count of 0, so an empty read still fails on a pipe that is not
    // connected.
    auto c = Current();
    if (!c) return FALSE;
    if (count == 0) {
        SetLastErrorValue(ERROR_SUCCESS);
        return TRUE;
    }
    for (;;) {
        // Takes what is there and does not wait for the full count: with 3 bytes queued and a
        // count of 10 it succeeds with *done = 3. Waiting is left to WaitFor, which can be ended
        // from outside.
        ssize_t n = recv(c->fd, buffer, count, MSG_DONTWAIT);
        if (n > 0) {
            *done = static_cast<DWORD>(n);
            SetLastErrorValue(ERROR_SUCCESS);
            return TRUE;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (WaitFor(c->fd, POLLIN, m_closed) == Woken::Aborted) break;
            // Ready is only a hint; the next recv tells whether there are bytes, an end or an
            // error.
            continue;
        }
        if (IsClosed()) break;
        // n == 0 is tested first, because errno says nothing after an orderly end.
        SetLastErrorValue(n == 0 || errno == ECONNRESET || errno == EPIPE ? ERROR_BROKEN_PIPE : ErrorFromErrno(errno));
        return FALSE;
    }
    SetLastErrorValue(ERROR_OPERATION_ABORTED);
    return FALSE;
}

BOOL PipeEnd::Write(const void* buffer, DWORD count, DWORD* done) {
    if (!m_canWrite) {
        SetLastErrorValue(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!buffer && count) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto c = Current();
    if (!c) return FALSE;
    auto* p = static_cast<const char*>(buffer);
    size_t sent = 0;
    // Unlike Read, this goes on until all bytes are sent. *done follows each piece, so a call that
    // is aborted after 100 of 300 bytes still reports 100.
    while (sent < count) {
        // Without MSG_NOSIGNAL a write to an end that has closed would raise SIGPIPE, which by
        // default ends the process.
        ssize_t n = send(c->fd, p + sent, count - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            *done = static_cast<DWORD>(sent);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (WaitFor(c->fd, POLLOUT, m_closed) == Woken::Aborted) {
                SetLastErrorValue(ERROR_OPERATION_ABORTED);
                return FALSE;
            }
            continue;
        }
        // A closed peer is ERROR_NO_DATA for a writer, where Read gives ERROR_BROKEN_PIPE. The
        // closing of this handle is asked first, as it causes the same errno.
        SetLastErrorValue(IsClosed() ? ERROR_OPERATION_ABORTED
                          : errno == EPIPE || errno == ECONNRESET ? ERROR_NO_DATA
                                                                  : ErrorFromErrno(errno));
        return FALSE;
    }
    SetLastErrorValue(ERROR_SUCCESS);
    return TRUE;
}

// Never waits and takes nothing out of the queue.
BOOL PipeEnd::Peek(void* buffer, DWORD size, DWORD* copied, DWORD* available) {
    auto c = Current();
    if (!c) return FALSE;
    int queued = 0;
    if (ioctl(c->fd, FIONREAD, &queued) != 0) queued = 0;
    // No queued bytes may mean an idle pipe or a closed one, and a one-byte peek tells them apart:
    // 0 is the end, EAGAIN is idle. Bytes left by a closed peer are still reported, since the
    // queue is then not empty.
    if (queued == 0) {
        char b;
        ssize_t n = recv(c->fd, &b, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n == 0 || (n < 0 && (errno == ECONNRESET || errno == EPIPE))) {
            SetLastErrorValue(ERROR_BROKEN_PIPE);
            return FALSE;
        }
        // A byte arrived between the two calls; one is reported, though more may be there.
        if (n > 0) queued = 1;
    }
    DWORD got = 0;
    if (buffer && size && queued > 0) {
        // Bounded by queued, so *copied does not exceed *available: a size of 100 with 5 queued
        // copies at most 5.
        ssize_t n = recv(c->fd, buffer, std::min<size_t>(size, static_cast<size_t>(queued)), MSG_PEEK | MSG_DONTWAIT);
        if (n > 0) got = static_cast<DWORD>(n);
    }
    if (copied) *copied = got;
    if (available) *available = static_cast<DWORD>(queued);
    SetLastErrorValue(ERROR_SUCCESS);
    return TRUE;
}

// Connected from the start; it takes over the descriptor that Ask joined with.
class PipeClient : public PipeEnd {
public:
    PipeClient(int fd, bool canRead, bool canWrite) : PipeEnd(canRead, canWrite) {
        m_conn = std::make_shared<Connection>(fd);
    }
};

struct PipeName;

// One instance of a name. It starts as Listening, so a client can join before Connect is called;
// TakeClient makes it Connected, Disconnect ends that, and only Connect brings it back to
// Listening.
class PipeServer : public PipeEnd {
public:
    enum class State { Listening, Connected, Disconnected };

    PipeServer(std::shared_ptr<PipeName> name, DWORD access)
        : PipeEnd(access & PIPE_ACCESS_INBOUND, access & PIPE_ACCESS_OUTBOUND),
          m_name(std::move(name)),
          m_joined(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~PipeServer() override { close(m_joined); }
    void OnClose() override;

    // Called by the name's acceptor (its lock held): takes the client when waiting for one,
    // after sending it the answer, so that the client is joined once it has the answer and
    // nothing this end writes can come before it.
    bool TakeClient(int fd, const unsigned char* answer, size_t size) {
        std::lock_guard<std::mutex> g(m_lock);
        // Asked again under the lock, since the instance may have been closed or disconnected
        // after WaitsForClient let go of it. On false the descriptor still belongs to the caller;
        // on true the Connection owns it.
        if (m_isClosed || m_state != State::Listening) return false;
        if (send(fd, answer, size, MSG_NOSIGNAL) != static_cast<ssize_t>(size)) return false;
        m_conn = std::make_shared<Connection>(fd);
        m_state = State::Connected;
        Signal(m_joined);
        return true;
    }
    bool WaitsForClient() {
        std::lock_guard<std::mutex> g(m_lock);
        return !m_isClosed && m_state == State::Listening;
    }

    BOOL Connect();
    BOOL Disconnect() {
        std::lock_guard<std::mutex> g(m_lock);
        // The shutdown reaches a thread blocked in Read or Write, which holds its own share of the
        // connection; the reset alone would leave it waiting.
        if (m_conn) shutdown(m_conn->fd, SHUT_RDWR);
        m_conn.reset();
        m_state = State::Disconnected;
        return TRUE;
    }

protected:
    std::shared_ptr<Connection> ConnectionLocked() override {
        if (m_state == State::Listening) SetLastErrorValue(ERROR_PIPE_LISTENING);
        else if (!m_conn) SetLastErrorValue(ERROR_PIPE_NOT_CONNECTED);
        return m_state == State::Connected ? m_conn : nullptr;
    }

private:
    std::shared_ptr<PipeName> m_name;
    State m_state = State::Listening;
    const int m_joined;  // eventfd, signalled when a client is taken
};

BOOL PipeServer::Connect() {
    {
        std::lock_guard<std::mutex> g(m_lock);
        // The client came before this call. The pipe is ready for use all the same, so callers
        // must take FALSE with ERROR_PIPE_CONNECTED as success.
        if (m_state == State::Connected) {
            SetLastErrorValue(ERROR_PIPE_CONNECTED);
            return FALSE;
        }
        // Offers the instance to the acceptor again after a Disconnect; until then its clients are
        // told the pipe is busy unless another instance is free.
        m_state = State::Listening;
        // Removes the signal of an earlier client. TakeClient signals under the same lock, so that
        // of a new client cannot be wiped out here.
        Drain(m_joined);
    }
    for (;;) {
        if (WaitFor(m_joined, POLLIN, m_closed) == Woken::Aborted) {
            SetLastErrorValue(ERROR_OPERATION_ABORTED);
            return FALSE;
        }
        std::lock_guard<std::mutex> g(m_lock);
        Drain(m_joined);
        // The signal alone proves nothing: another thread may have disconnected the client before
        // this one got the lock. The wait then goes on.
        if (m_state == State::Connected) {
            SetLastErrorValue(ERROR_SUCCESS);
            return TRUE;
        }
    }
}

// ---- Names served by this process --------------------------------------------------------------

// A name this process serves: its listening socket and its instances. One thread of the
// process (the acceptor) takes the clients of every name and hands them to the instances.
struct PipeName {
    PipeAddress address;
    int listenFd = -1;
    // Set by the call that creates the first instance. Later calls must ask for the same access,
    // and their instance limit and time-out are not used.
    DWORD access = 0, maxInstances = 0, timeOut = 0;
    std::mutex lock;
    // Plain pointers that own nothing: each server takes itself out in OnClose, and whoever goes
    // through the list holds lock meanwhile.
    std::vector<PipeServer*> instances;

    void Serve(int client);
};

// Held over the whole of creating an instance and of removing one, so a name cannot be looked up
// or bound while its last instance is going away.
std::mutex& NamesLock() {
    static auto* m = new std::mutex();
    return *m;
}
std::map<std::string, std::shared_ptr<PipeName>>& Names() {
    static auto* m = new std::map<std::string, std::shared_ptr<PipeName>>();
    return *m;
}

// One detached thread polls a wake descriptor and every listening socket. Each round works on a
// copy of the list, so names can be added and removed while it waits; Signal(m_wake) starts the
// next round. The copy also keeps a PipeName alive while its Serve runs.
class Acceptor {
public:
    static Acceptor& Get() {
        static auto* a = new Acceptor();
        return *a;
    }

    void Add(const std::shared_ptr<PipeName>& n) {
        std::lock_guard<std::mutex> g(m_lock);
        m_names.push_back(n);
        // The thread starts with the first name and is never stopped; the flag is tested under the
        // lock, so there is only one.
        if (!m_started) {
            m_started = true;
            std::thread([this] { Run(); }).detach();
        }
        Signal(m_wake);
    }

    // Takes the name out of the list; its file goes now, its socket is closed by the acceptor
    // as soon as it no longer waits on it (a client already queued there gets no answer).
    void Remove(PipeName& n) {
        // The caller holds NamesLock, so a later server of the same name in this process finds the
        // file gone and can bind at once.
        if (!n.address.file.empty()) unlink(n.address.file.c_str());
        std::lock_guard<std::mutex> g(m_lock);
        m_names.erase(std::remove_if(m_names.begin(), m_names.end(), [&](const auto& p) { return p.get() == &n; }),
                      m_names.end());
        // Not closed here: the acceptor may be polling this descriptor, and its number could be
        // given to another file at once.
        m_closing.push_back(n.listenFd);
        n.listenFd = -1;
        Signal(m_wake);
    }

    // Returns once the sockets of removed names are closed (an abstract name is free again).
    void Flush() {
        std::unique_lock<std::mutex> g(m_lock);
        if (m_closing.empty()) return;
        // The acceptor closes the waiting sockets and then raises the counter under one lock, so a
        // higher count proves they are closed. The thread is sure to exist, because a name is
        // removed only after it was added.
        const uint64_t seen = m_rounds;
        Signal(m_wake);
        m_newRound.wait(g, [&] { return m_rounds > seen; });
    }

private:
    Acceptor() : m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

    void Run() {
        for (;;) {
            std::vector<std::shared_ptr<PipeName>> names;
            {
                std::lock_guard<std::mutex> g(m_lock);
                names = m_names;
                for (int fd : m_closing) close(fd);  // no longer waited on since the last round
                m_closing.clear();
                ++m_rounds;
            }
            m_newRound.notify_all();
            std::vector<pollfd> fds{{m_wake, POLLIN, 0}};
            // fds[i] belongs to names[i - 1], as the wake descriptor comes first. A name removed
            // since the copy may show -1 here, which poll skips.
            for (auto& n : names) fds.push_back({n->listenFd, POLLIN, 0});
            int r = poll(fds.data(), fds.size(), -1);
            // Pauses 10 ms when poll itself fails, so that a lasting error does not make this loop
            // spin.
            if (r < 0 && errno != EINTR) poll(nullptr, 0, 10);
            if (r > 0 && fds[0].revents) Drain(m_wake);
            for (size_t i = 1; r > 0 && i < fds.size(); ++i) {
                if (!fds[i].revents) continue;
                int c = accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                // Serve takes over the descriptor: it closes it or passes it to an instance.
                if (c >= 0) names[i - 1]->Serve(c);
                else if (errno == EMFILE || errno == ENFILE) poll(nullptr, 0, 10);  // let a descriptor free
            }
        }
    }

    const int m_wake;
    std::mutex m_lock;
    std::condition_variable m_newRound;
    std::vector<std::shared_ptr<PipeName>> m_names;
    std::vector<int> m_closing;  // sockets of removed names
    uint64_t m_rounds = 0;       // lists the acceptor has taken to wait on
    bool m_started = false;
};

void PipeName::Serve(int c) {
    char request[2] = {0, 0};
    size_t got = 0;
    bool ok = PeerIsThisUser(c);  // a process of another user is dropped unanswered
    while (ok && got < sizeof request) {
        pollfd p{c, POLLIN, 0};
        if (poll(&p, 1, kRequestWaitMs) <= 0) {
            ok = false;
            break;
        }
        ssize_t n = recv(c, request + got, sizeof request - got, 0);
        // An end of the stream gives up at once; an interrupted call is tried again.
        if (n <= 0) ok = n < 0 && errno == EINTR;
        else got += static_cast<size_t>(n);
    }
    if (!ok) {
        close(c);
        return;
    }
    // Seen from the client, so the directions cross over: what it reads is the server's outbound
    // side. With a server of PIPE_ACCESS_INBOUND, a client that asks to read (bit 1) is denied.
    const bool wantRead = request[1] & 1, wantWrite = request[1] & 2;
    const bool denied = (wantRead && !(access & PIPE_ACCESS_OUTBOUND)) || (wantWrite && !(access & PIPE_ACCESS_INBOUND));
    // Held from the choice of an instance until it has the client, so the chosen server cannot
    // leave the list in between.
    std::lock_guard<std::mutex> g(lock);
    PipeServer* free = nullptr;
    for (PipeServer* s : instances) {
        if (s->WaitsForClient()) {
            free = s;
            break;
        }
    }
    // A denial goes before the question of a free instance. The time-out is sent lowest byte
    // first: 5000 is 0x1388 and goes out as 0x88, 0x13, 0, 0.
    unsigned char answer[kAnswerBytes] = {static_cast<unsigned char>(denied ? kDenied : free ? kFree : kBusy),
                                          static_cast<unsigned char>(access),
                                          static_cast<unsigned char>(timeOut),
                                          static_cast<unsigned char>(timeOut >> 8),
                                          static_cast<unsigned char>(timeOut >> 16),
                                          static_cast<unsigned char>(timeOut >> 24)};
    // TakeClient sends the answer itself, so none is sent here.
    if (request[0] == kJoin && !denied && free) {
        if (!free->TakeClient(c, answer, sizeof answer)) close(c);
        return;
    }
    // Only a status is given: the client asked, was denied or found no free instance. What was
    // sent can still be read after the close.
    send(c, answer, sizeof answer, MSG_NOSIGNAL);
    close(c);
}

// Binds the name's socket; an error code (0 on success).
DWORD Listen(PipeName& n) {
    if (!n.address.file.empty() && !MakePipeFolder()) return ERROR_ACCESS_DENIED;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return ErrorFromErrno(errno);
    auto* sa = reinterpret_cast<const sockaddr*>(&n.address.addr);
    int guard = -1;  // servers of several processes check and take a name one at a time
    if (!n.address.file.empty()) {
        guard = open((RootDir() + "/pipe").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Without the lock two servers could both find the same dead file, and the slower one
        // would delete the socket that the faster one had just bound.
        if (guard >= 0) flock(guard, LOCK_EX);
    }
    DWORD error = 0;
    int bound = bind(fd, sa, n.address.len);
    if (bound != 0 && errno == EADDRINUSE && n.address.file.empty()) {
        // No deadlock, although the caller holds NamesLock: the acceptor thread never takes that
        // lock.
        Acceptor::Get().Flush();  // the name may be one this process has just closed
        bound = bind(fd, sa, n.address.len);
    }
    if (bound != 0) {
        error = errno == EADDRINUSE ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno);
        if (errno == EADDRINUSE && !n.address.file.empty()) {
            // A socket file left by a server that was killed takes no connection: it is replaced.
            int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            // Only a connection can tell whether the file has a server, as the file outlives its
            // process.
            bool live = probe >= 0 && connect(probe, sa, n.address.len) == 0;
            // Other errors, such as a full queue, do not prove that the server is gone, so the
            // name stays taken.
            bool stale = !live && (errno == ECONNREFUSED || errno == ENOENT);
            if (probe >= 0) close(probe);
            if (stale && unlink(n.address.file.c_str()) == 0 && bind(fd, sa, n.address.len) == 0) error = 0;
        }
    }
    // Done before listen, so nobody can connect while the file still has the mode that bind gave
    // it.
    if (!error && !n.address.file.empty()) chmod(n.address.file.c_str(), 0600);
    if (!error && listen(fd, SOMAXCONN) != 0) error = ErrorFromErrno(errno);
    // Closing releases the lock. It comes after listen, so that the next server's probe finds a
    // socket that takes connections and does not treat it as dead.
    if (guard >= 0) close(guard);
    if (error) {
        close(fd);
        return error;
    }
    n.listenFd = fd;
    return 0;
}

void PipeServer::OnClose() {
    // First of all, so that TakeClient refuses from now on and calls blocked on this instance end
    // before it leaves the list.
    PipeEnd::OnClose();
    std::lock_guard<std::mutex> names(NamesLock());
    bool last;
    {
        std::lock_guard<std::mutex> g(m_name->lock);
        auto& v = m_name->instances;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        // Stays true after this lock is released, because a new instance can be added only under
        // NamesLock.
        last = v.empty();
    }
    if (!last) return;
    auto it = Names().find(m_name->address.key);
    // Removed only when the entry is this very name, not another one stored under the same key.
    if (it != Names().end() && it->second == m_name) Names().erase(it);
    Acceptor::Get().Remove(*m_name);
}

// ---- The client side ---------------------------------------------------------------------------

// Connects to the name and asks; 0 with the connection in *fd (join) or closed (ask), else the
// error. *timeOut gets the server's default time-out when it answered.
DWORD Ask(const std::wstring& name, char what, char access, int* fdOut, DWORD* timeOut) {
    PipeAddress a = AddressOf(name);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return ErrorFromErrno(errno);
    // Every failure goes through here, so the caller has a descriptor to look after only when a
    // join succeeds.
    auto fail = [fd](DWORD e) {
        close(fd);
        return e;
    };
    if (connect(fd, reinterpret_cast<const sockaddr*>(&a.addr), a.len) != 0) {
        int e = errno;
        if (e == EAGAIN) return fail(ERROR_PIPE_BUSY);  // the server's queue is full
        if (e == EACCES || e == EPERM) return fail(ERROR_ACCESS_DENIED);
        // No such file or no listener: there is no pipe of this name. WaitNamedPipeW gives up on
        // this error, while it keeps trying on ERROR_PIPE_BUSY.
        if (e != EINPROGRESS) return fail(ERROR_FILE_NOT_FOUND);
        pollfd p{fd, POLLOUT, 0};
        int soError = 0;
        socklen_t l = sizeof soError;
        // A writable socket only says that the attempt is over; SO_ERROR tells how it went.
        if (poll(&p, 1, kAnswerWaitMs) <= 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &l) != 0 || soError)
            return fail(ERROR_PIPE_BUSY);
    }
    // The check works both ways: the server tests its clients in Serve, and the client tests the
    // server before it sends anything.
    if (!PeerIsThisUser(fd)) return fail(ERROR_ACCESS_DENIED);
    const char request[2] = {what, access};
    if (send(fd, request, sizeof request, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof request))
        return fail(ERROR_FILE_NOT_FOUND);
    unsigned char answer[kAnswerBytes];
    size_t got = 0;
    // One deadline for the whole answer, so single bytes that trickle in cannot stretch the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
    while (got < kAnswerBytes) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        int r = poll(&p, 1, static_cast<int>(std::max<int64_t>(0, left.count())));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return fail(ERROR_PIPE_BUSY);
        ssize_t n = recv(fd, answer + got, kAnswerBytes - got, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // Closed unanswered: the server refused this peer.
        if (n <= 0) return fail(ERROR_ACCESS_DENIED);
        got += static_cast<size_t>(n);
    }
    // Filled in before the status is looked at, because WaitNamedPipeW needs the time-out when the
    // answer is busy.
    if (timeOut) {
        *timeOut = static_cast<DWORD>(answer[2]) | static_cast<DWORD>(answer[3]) << 8 |
                   static_cast<DWORD>(answer[4]) << 16 | static_cast<DWORD>(answer[5]) << 24;
    }
    if (answer[0] == static_cast<unsigned char>(kDenied)) return fail(ERROR_ACCESS_DENIED);
    if (answer[0] != static_cast<unsigned char>(kFree)) return fail(ERROR_PIPE_BUSY);
    if (what == kJoin) *fdOut = fd;
    else close(fd);
    return 0;
}

}  // namespace

namespace detail {

bool IsPipePath(LPCWSTR path) {
    std::wstring name;
    // Judges the form alone and leaves the last error as it is. A path with an empty name counts
    // as a pipe path, and OpenPipeClient then refuses it.
    return SplitPipePath(path, &name);
}

HANDLE OpenPipeClient(LPCWSTR path, DWORD desiredAccess) {
    std::wstring name;
    if (!PipeNameOf(path, &name)) return INVALID_HANDLE_VALUE;
    const bool wantRead = desiredAccess & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA);
    const bool wantWrite = desiredAccess & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA);
    int fd = -1;
    // Reading is 1 and writing 2, so a client that wants both sends 3.
    DWORD e = Ask(name, kJoin, static_cast<char>((wantRead ? 1 : 0) | (wantWrite ? 2 : 0)), &fd, nullptr);
    if (e) {
        SetLastErrorValue(e);
        return INVALID_HANDLE_VALUE;
    }
    SetLastErrorValue(ERROR_SUCCESS);
    return MakeHandle(new PipeClient(fd, wantRead, wantWrite));
}

int TryPipeRead(HANDLE h, void* buffer, DWORD count, DWORD* done) {
    auto* p = AcquireAs<PipeEnd>(h);
    // -1 tells the caller that the handle is no pipe end; 0 and 1 are the result of the read
    // itself.
    if (!p) return -1;
    DWORD n = 0;
    BOOL ok = p->Read(buffer, count, &n);
    p->Release();
    if (done) *done = n;
    return ok;
}

int TryPipeWrite(HANDLE h, const void* buffer, DWORD count, DWORD* done) {
    auto* p = AcquireAs<PipeEnd>(h);
    if (!p) return -1;
    DWORD n = 0;
    BOOL ok = p->Write(buffer, count, &n);
    p->Release();
    // Passed on after a failure as well, since an aborted write may have sent a part.
    if (done) *done = n;
    return ok;
}

}  // namespace detail

}  // namespace vemo::platform

using namespace vemo::platform;

HANDLE CreateNamedPipeW(LPCWSTR name, DWORD openMode, DWORD pipeMode, DWORD maxInstances, DWORD, DWORD,
                        DWORD defaultTimeOut, LPSECURITY_ATTRIBUTES) {
    std::wstring bare;
    if (!PipeNameOf(name, &bare)) return INVALID_HANDLE_VALUE;
    const DWORD access = openMode & PIPE_ACCESS_DUPLEX;
    // Only blocking byte pipes are served: message mode, PIPE_NOWAIT and overlapped use are
    // refused, as is a mode without a direction.
    if (!access || (openMode & FILE_FLAG_OVERLAPPED) ||
        (pipeMode & (PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_NOWAIT)) || maxInstances < 1 ||
        maxInstances > PIPE_UNLIMITED_INSTANCES) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    PipeAddress address = AddressOf(bare);
    // Held to the end, so finding the name, counting its instances and adding one are a single
    // step for other threads of the process.
    std::lock_guard<std::mutex> names(NamesLock());
    std::shared_ptr<PipeName> n;
    if (auto it = Names().find(address.key); it != Names().end()) {
        n = it->second;
        // Covers names this process serves already; one served by another process is found when
        // Listen tries to bind.
        if ((openMode & FILE_FLAG_FIRST_PIPE_INSTANCE) || n->access != access) {
            SetLastErrorValue(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        std::lock_guard<std::mutex> g(n->lock);
        if (n->instances.size() >= n->maxInstances) {
            SetLastErrorValue(ERROR_PIPE_BUSY);
            return INVALID_HANDLE_VALUE;
        }
    } else {
        n = std::make_shared<PipeName>();
        n->address = address;
        n->access = access;
        n->maxInstances = maxInstances;
        n->timeOut = defaultTimeOut ? defaultTimeOut : kDefaultTimeOut;
        // On failure nothing has been entered in Names() yet, so there is nothing to undo.
        if (DWORD e = Listen(*n)) {
            SetLastErrorValue(e);
            return INVALID_HANDLE_VALUE;
        }
        Names()[address.key] = n;
        // The acceptor may take a client before the instance below is in the list; that client is
        // told the pipe is busy.
        Acceptor::Get().Add(n);
    }
    auto* server = new PipeServer(n, access);
    {
        std::lock_guard<std::mutex> g(n->lock);
        n->instances.push_back(server);
    }
    SetLastErrorValue(ERROR_SUCCESS);
    return MakeHandle(server);
}

HANDLE CreateNamedPipeA(LPCSTR name, DWORD openMode, DWORD pipeMode, DWORD maxInstances, DWORD outBufferSize,
                        DWORD inBufferSize, DWORD defaultTimeOut, LPSECURITY_ATTRIBUTES securityAttributes) {
    std::wstring w = name ? vemo::text::AnsiToWide(name) : std::wstring();
    // A null name stays null, so the wide form reports ERROR_INVALID_NAME for it.
    return CreateNamedPipeW(name ? w.c_str() : nullptr, openMode, pipeMode, maxInstances, outBufferSize,
                            inBufferSize, defaultTimeOut, securityAttributes);
}

BOOL ConnectNamedPipe(HANDLE pipe, LPOVERLAPPED overlapped) {
    if (overlapped) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* s = AcquireAs<PipeServer>(pipe);
    if (!s) {
        SetLastErrorValue(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The object is held until Connect returns, which may be long; closing the handle meanwhile
    // ends the wait through m_closed.
    BOOL ok = s->Connect();
    s->Release();
    return ok;
}

BOOL DisconnectNamedPipe(HANDLE pipe) {
    auto* s = AcquireAs<PipeServer>(pipe);
    if (!s) {
        SetLastErrorValue(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    BOOL ok = s->Disconnect();
    s->Release();
    return ok;
}

BOOL WaitNamedPipeW(LPCWSTR name, DWORD timeOut) {
    std::wstring bare;
    if (!PipeNameOf(name, &bare)) return FALSE;
    const auto start = std::chrono::steady_clock::now();
    DWORD limit = timeOut == NMPWAIT_USE_DEFAULT_WAIT ? kDefaultTimeOut : timeOut;
    bool first = true;
    for (;;) {
        DWORD serverTimeOut = 0;
        // Asks for no access, so the direction of the pipe cannot lead to a denial. Success
        // reserves nothing: another client may take the instance before the caller opens the pipe.
        DWORD e = Ask(bare, kAsk, 0, nullptr, &serverTimeOut);
        if (!e) {
            SetLastErrorValue(ERROR_SUCCESS);
            return TRUE;
        }
        if (e != ERROR_PIPE_BUSY) {
            SetLastErrorValue(e);
            return FALSE;
        }
        // The server's own default replaces the 50 ms only if the first try brought an answer;
        // with a full queue serverTimeOut is still 0 and the 50 ms stay.
        if (first && timeOut == NMPWAIT_USE_DEFAULT_WAIT && serverTimeOut) limit = serverTimeOut;
        first = false;
        auto waited = std::chrono::steady_clock::now() - start;
        // Tested after asking, so even the shortest time-out gets one try.
        if (timeOut != NMPWAIT_WAIT_FOREVER && waited >= std::chrono::milliseconds(limit)) {
            SetLastErrorValue(ERROR_SEM_TIMEOUT);
            return FALSE;
        }
        // The free instance is another process's state: look again shortly.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

BOOL WaitNamedPipeA(LPCSTR name, DWORD timeOut) {
    std::wstring w = name ? vemo::text::AnsiToWide(name) : std::wstring();
    return WaitNamedPipeW(name ? w.c_str() : nullptr, timeOut);
}

BOOL PeekNamedPipe(HANDLE pipe, LPVOID buffer, DWORD size, LPDWORD bytesRead, LPDWORD totalAvailable,
                   LPDWORD bytesLeftThisMessage) {
    // A byte pipe has no messages, so nothing is ever left of one.
    if (bytesLeftThisMessage) *bytesLeftThisMessage = 0;
    auto* p = AcquireAs<PipeEnd>(pipe);
    if (!p) {
        SetLastErrorValue(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    BOOL ok = p->Peek(buffer, size, bytesRead, totalAvailable);
    p->Release();
    return ok;
}

BOOL CancelSynchronousIo(HANDLE thread) {
    DWORD tid = GetThreadId(thread);
    if (!tid) return FALSE;
    std::lock_guard<std::mutex> g(CancelLock());
    auto it = Blocked().find(tid);
    // The thread is not waiting in a pipe call. The request is not kept for its next one.
    if (it == Blocked().end()) {
        SetLastErrorValue(ERROR_NOT_FOUND);
        return FALSE;
    }
    // Signalled with the lock held: the thread cannot leave WaitFor, and so cannot end and close
    // its eventfd, until this is done.
    Signal(it->second);
    return TRUE;
}
