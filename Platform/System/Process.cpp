/*
 * Starts, watches, signals, ends and lists Linux processes behind the Win32 process calls.
 * CreateProcessW and StartDetached go through Spawn and hand the new pid to the one Monitor
 * thread; OpenProcess has that thread watch a process started by others. Handles to one process
 * share a ProcessState, whose exit fields the monitor sets once under WaitLock() before it
 * notifies the waiters. The monitor's own lock guards its tables, and neither of the two locks is
 * taken here while the other is held. Process lists, image names and the user and root checks are
 * read fresh from /proc.
 */
#include "Platform/System/Process.h"

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/System/SpawnAttributes.h"
#include "Platform/System/Error.h"
#include "Platform/System/Path.h"
#include "Platform/System/ProcessInternal.h"
#include "Platform/System/Sync.h"
#include "Platform/System/SyncDetail.h"
#include "Platform/System/SysInfo.h"
#include "Platform/System/Time.h"
#include "Platform/Base/Root.h"
#include "Platform/System/Thread.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

extern char** environ;

namespace vemo::platform {

namespace {

using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

using process_internal::kRawLineVariable;
using process_internal::kShowVariable;
using process_internal::SplitCommandLine;
// Counted in wchar_t without the terminator: a line of 32767 passes, one of 32768 is refused by
// CreateProcessW.
constexpr size_t kMaxCommandLine = 32767;

// A marker, not a handle to an object: each function that accepts it compares against it before it
// tries to acquire anything.
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

// Returns a descriptor that becomes readable when the process ends, or -1 with errno. ENOSYS, from
// the kernel or from the fallback branch, sends the callers to the paths that work by process id.
int PidfdOpen(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

int PidfdSignal(int pidfd, int sig) {
#ifdef SYS_pidfd_send_signal
    return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0));
#else
    (void)pidfd;
    (void)sig;
    errno = ENOSYS;
    return -1;
#endif
}

// What is known of one process, shared by its handles and the monitor. The pid, child, self and
// pidfd members are set before the state is shared and stay as they are, so they are read without
// a lock.
struct ProcessState {
    pid_t pid = 0;
    bool child = false;
    bool self = false;
    int pidfd = -1;
    // Under WaitLock():
    bool exited = false;
    // STILL_ACTIVE is what GetExitCodeProcess reports until MarkExited replaces it.
    DWORD exitCode = STILL_ACTIVE;
    // Set by TerminateProcess before it sends the signal; terminateCode then wins over the status
    // the kernel reports.
    bool terminatedByUs = false;
    DWORD terminateCode = 0;

    // The descriptor lives as long as the last reference, so a holder of the shared pointer can
    // poll or signal through it without it being closed underneath.
    ~ProcessState() {
        if (pidfd >= 0) close(pidfd);
    }
};

// The first call decides the exit code and later ones change nothing. For a child ended by
// TerminateProcess(h, 7) the monitor passes 137 (128 + SIGKILL), but the code stored is 7.
void MarkExited(ProcessState& st, DWORD code) {
    {
        std::lock_guard<std::mutex> g(WaitLock());
        if (st.exited) return;
        st.exited = true;
        st.exitCode = st.terminatedByUs ? st.terminateCode : code;
    }
    NotifyWaiters();
}

// One thread watches every process this one has a handle to, and reaps every child (whether
// or not anyone still holds its handle). It waits on process descriptors where the kernel has
// them and polls otherwise.
class Monitor {
public:
    // Created on first use and never destroyed, because the detached thread goes on using it while
    // the process runs its static destructors.
    static Monitor& Get() {
        static auto* m = new Monitor();
        return *m;
    }

    // Takes a child that was just spawned. Even if it has already ended, it stays a zombie until
    // it is waited for, so its pid still names it here. The table's strong reference keeps the
    // state alive until Run has reaped the child.
    std::shared_ptr<ProcessState> AddChild(pid_t pid) {
        auto st = std::make_shared<ProcessState>();
        st->pid = pid;
        st->child = true;
        st->pidfd = PidfdOpen(pid);
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_children[pid] = st;
            StartLocked();
        }
        Wake();
        return st;
    }

    // The state of a process that is running now; null when there is none.
    std::shared_ptr<ProcessState> Watch(pid_t pid) {
        std::shared_ptr<ProcessState> st;
        {
            // The lock is held from the lookup to the insertion, so two callers asking for the
            // same pid get the same state. A child of this process is found first, which gives its
            // opener the real exit status.
            std::lock_guard<std::mutex> g(m_lock);
            if (auto it = m_children.find(pid); it != m_children.end()) return it->second;
            if (auto it = m_watched.find(pid); it != m_watched.end()) {
                if ((st = it->second.lock())) return st;
            }
            st = std::make_shared<ProcessState>();
            st->pid = pid;
            st->pidfd = PidfdOpen(pid);
            // ESRCH means no such process. Any other failure, such as a kernel without pidfds,
            // leaves the question to kill with signal 0; there EPERM still proves that the process
            // exists.
            if (st->pidfd < 0 && errno == ESRCH) return nullptr;
            if (st->pidfd < 0 && kill(pid, 0) < 0 && errno == ESRCH) return nullptr;
            m_watched[pid] = st;
            StartLocked();
        }
        Wake();
        return st;
    }

    // Makes a blocked poll return so that Run rebuilds its list. The pipe does not block: when it
    // is full the write is dropped, which loses nothing, as the bytes already in it wake the
    // thread.
    void Wake() {
        if (m_wake[1] >= 0) {
            char c = 1;
            ssize_t r = write(m_wake[1], &c, 1);
            (void)r;
        }
    }

private:
    // If the pipe cannot be made, both ends stay -1 and Run looks around every 50 ms instead of
    // waiting to be woken.
    Monitor() {
        if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) m_wake[0] = m_wake[1] = -1;
    }

    // The caller holds m_lock and has already put its entry in a table. The new thread takes the
    // same lock first, so its first pass sees that entry.
    void StartLocked() {
        if (m_started) return;
        m_started = true;
        std::thread([this] { Run(); }).detach();
    }

    // Each pass copies the live states, waits without the lock, then checks them. New processes
    // can therefore be added during the wait; they join the next pass, which Wake brings on.
    void Run() {
        for (;;) {
            // Strong references, so that no pidfd handed to poll is closed while the wait lasts.
            // They go at the end of the pass, after which a watched process without handles can
            // drop out.
            std::vector<std::shared_ptr<ProcessState>> items;
            {
                std::lock_guard<std::mutex> g(m_lock);
                for (auto& [pid, st] : m_children) items.push_back(st);
                for (auto it = m_watched.begin(); it != m_watched.end();) {
                    if (auto st = it->second.lock()) {
                        items.push_back(st);
                        ++it;
                    } else {
                        it = m_watched.erase(it);
                    }
                }
            }
            std::vector<pollfd> fds;
            // Maps each poll slot back to its index in items; SIZE_MAX marks the wake pipe. The
            // two indexes differ, because states without a pidfd have no slot.
            std::vector<size_t> owner;
            bool polling = false;
            if (m_wake[0] >= 0) {
                fds.push_back({m_wake[0], POLLIN, 0});
                owner.push_back(SIZE_MAX);
            }
            for (size_t i = 0; i < items.size(); ++i) {
                if (items[i]->pidfd >= 0) {
                    fds.push_back({items[i]->pidfd, POLLIN, 0});
                    owner.push_back(i);
                } else {
                    polling = true;
                }
            }
            // One state without a pidfd is enough to make the whole wait a 50 ms poll. Otherwise
            // the thread sleeps until a process ends or Wake is called.
            int timeout = polling || m_wake[0] < 0 ? 50 : -1;
            int n = poll(fds.data(), fds.size(), timeout);
            if (n < 0 && errno != EINTR) timeout = 50;
            std::vector<bool> ready(items.size(), false);
            for (size_t k = 0; k < fds.size(); ++k) {
                if (!fds[k].revents) continue;
                if (owner[k] == SIZE_MAX) {
                    char buf[64];
                    // Empties the pipe, so that many wakes cost one pass. The loop ends because
                    // the read end does not block.
                    while (read(m_wake[0], buf, sizeof(buf)) > 0) {
                    }
                } else {
                    ready[owner[k]] = true;
                }
            }
            for (size_t i = 0; i < items.size(); ++i) {
                auto& st = *items[i];
                if (st.child) {
                    int status = 0;
                    // Children are asked on every pass, whatever poll said, which also covers
                    // those without a pidfd. WNOHANG keeps one running child from holding up the
                    // others.
                    pid_t r = waitpid(st.pid, &status, WNOHANG);
                    if (r == st.pid) {
                        // A normal exit gives its status, 0 to 255; death by a signal gives 128
                        // plus its number as shells do, so SIGSEGV (11) becomes 139.
                        DWORD code = WIFEXITED(status)     ? static_cast<DWORD>(WEXITSTATUS(status))
                                     : WIFSIGNALED(status) ? static_cast<DWORD>(128 + WTERMSIG(status))
                                                           : 0;
                        Finish(items[i], code);
                    } else if (r < 0 && errno == ECHILD) {
                        Finish(items[i], 0);  // reaped elsewhere
                    }
                } else if (ready[i] || (st.pidfd < 0 && kill(st.pid, 0) < 0 && errno == ESRCH)) {
                    Finish(items[i], 0);
                }
            }
        }
    }

    // Marks the state first, then takes it out of its table. A watched entry is erased only if it
    // still refers to this very state, since a later Watch may have stored another one under the
    // same id.
    void Finish(const std::shared_ptr<ProcessState>& st, DWORD code) {
        MarkExited(*st, code);
        std::lock_guard<std::mutex> g(m_lock);
        if (st->child) {
            m_children.erase(st->pid);
        } else if (auto it = m_watched.find(st->pid); it != m_watched.end() && it->second.lock() == st) {
            m_watched.erase(it);
        }
    }

    std::mutex m_lock;
    std::map<pid_t, std::shared_ptr<ProcessState>> m_children;
    // Weak, so that watching alone does not keep a state alive: once its handles are gone, Run
    // erases the entry.
    std::map<pid_t, std::weak_ptr<ProcessState>> m_watched;
    int m_wake[2] = {-1, -1};
    bool m_started = false;
};

// The state behind handles to this process. It is not given to the monitor, so it stays unsignaled
// with STILL_ACTIVE for as long as the process runs.
std::shared_ptr<ProcessState> SelfState() {
    static auto* st = new std::shared_ptr<ProcessState>([] {
        auto s = std::make_shared<ProcessState>();
        s->pid = getpid();
        s->self = true;
        return s;
    }());
    return *st;
}

// The object behind both handles CreateProcessW returns. The thread handle shares the state of the
// process handle, so it becomes signaled when the process ends. The methods ending in Locked take
// no lock themselves; the caller must hold WaitLock().
class ProcessHandle : public detail::ThreadLikeObject {
public:
    ProcessHandle(std::shared_ptr<ProcessState> st, bool isThread) : m_state(std::move(st)), m_isThread(isThread) {}
    bool IsWaitable() const override { return true; }
    bool IsSignaledLocked() const override { return m_state->exited; }
    DWORD ExitCodeLocked() const override { return m_state->exitCode; }
    DWORD ThreadIdOf() const override { return static_cast<DWORD>(m_state->pid); }
    void OnClose() override {
        // Lets the monitor start a new pass and give up its temporary reference to a watched
        // process. A child needs no wake, as it stays listed until it is reaped.
        if (!m_state->child && !m_state->self) Monitor::Get().Wake();
    }
    ProcessState& State() { return *m_state; }
    bool IsThread() const { return m_isThread; }

private:
    std::shared_ptr<ProcessState> m_state;
    bool m_isThread;
};

// -------------------------------------------------------------------------------------------------
// Programs

bool EndsWithNoCase(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char a = s[s.size() - n + i], b = suffix[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

bool IsRegularFile(const std::string& p) {
    struct stat sb;
    return stat(p.c_str(), &sb) == 0 && S_ISREG(sb.st_mode);
}

// The test for a regular file is needed because a directory with search permission also passes
// X_OK.
bool IsProgram(const std::string& p) { return IsRegularFile(p) && access(p.c_str(), X_OK) == 0; }

bool HasSeparator(const std::wstring& s) { return s.find_first_of(L"\\/") != std::wstring::npos; }

std::string CurrentDir() {
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    return ec ? std::string(".") : p.string();
}

// A bare program name sought where the platform seeks it.
std::string SearchProgram(const std::wstring& name, const std::string& firstDir = std::string()) {
    if (name.empty()) return std::string();
    // A name with a separator is not searched for, and its execute permission is not checked here.
    // That lets CreateProcessW tell a file that cannot be run (ERROR_ACCESS_DENIED) from a missing
    // one.
    if (HasSeparator(name)) return ResolveProgramFile(name);
    std::vector<std::string> dirs;
    if (!firstDir.empty()) dirs.push_back(firstDir);
    // The order decides which of several programs of one name wins: the given folder, this
    // executable's folder, the current folder, then PATH from left to right.
    dirs.push_back(WideToUtf8(ExecutableDir()));
    dirs.push_back(CurrentDir());
    if (const char* path = std::getenv("PATH")) {
        std::stringstream ss(path);
        std::string d;
        while (std::getline(ss, d, ':')) {
            if (!d.empty()) dirs.push_back(d);
        }
    }
    for (const auto& d : dirs) {
        std::string p = ResolveProgramFile(Utf8ToWide(d) + L"/" + name);
        if (!p.empty() && IsProgram(p)) return p;
    }
    return std::string();
}

// Reads entries that each end in a null, up to an empty one: "A=1", "B=2" and a further null give
// two strings. Entries starting with '=' are the per-drive folders of Windows blocks and are left
// out.
std::vector<std::string> EnvironmentFromBlock(const void* block, bool wide) {
    std::vector<std::string> env;
    if (wide) {
        for (auto* p = static_cast<const wchar_t*>(block); *p; p += std::wcslen(p) + 1) {
            if (*p != L'=') env.push_back(WideToUtf8(p));
        }
    } else {
        for (auto* p = static_cast<const char*>(block); *p; p += std::strlen(p) + 1) {
            if (*p != '=') env.push_back(WideToUtf8(vemo::text::AnsiToWide(p)));
        }
    }
    return env;
}

// The '=' check keeps a longer name apart: "NAMEX=1" is not an entry of "NAME". Reading entry[n]
// stays inside the string, as its first n characters have just matched.
bool IsEntryOf(const char* entry, const char* name) {
    size_t n = std::strlen(name);
    return std::strncmp(entry, name, n) == 0 && entry[n] == '=';
}

// What a starter hands its child through the environment, never inherited by grandchildren.
bool IsRawLineEntry(const char* entry) { return IsEntryOf(entry, kRawLineVariable) || IsEntryOf(entry, kShowVariable); }

// The entries "NAME=VALUE" this process keeps from the programs it starts (KeepFromStartedPrograms).
struct KeptEntries {
    std::mutex lock;
    std::vector<std::string> entries;
};
KeptEntries& Kept() {
    static auto* kept = new KeptEntries();
    return *kept;
}

// Whether an entry of a child's environment stays out of it.
bool Withheld(const char* entry, const std::vector<std::string>& kept) {
    return IsRawLineEntry(entry) || std::find(kept.begin(), kept.end(), entry) != kept.end();
}

// What a child's descriptors 0 to 2 are.
enum class Standard {
    Inherited,  // the caller's: a child the caller waits for, writing where the caller writes
    Detached,   // /dev/null: a program started on its own (a server, a companion, the desktop's
                // opener) has no console, and must not hold the caller's output open past its end
};

// rawLine: the child's whole command line (UTF-8), or null for a child whose command line is
// rebuilt from its arguments. show: the show command the child's first window takes (-1: none).
int Spawn(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>* env,
          const std::string& dir, pid_t& pid, const std::string* rawLine = nullptr, int show = -1,
          Standard standard = Standard::Inherited) {
    // Both arrays only point into strings owned elsewhere, which must therefore live until
    // posix_spawn returns. This is also why rawEntry and showEntry are declared outside their if
    // blocks.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> kept;
    {
        std::lock_guard<std::mutex> g(Kept().lock);
        // Copied so that the lock is not held while a process is being started.
        kept = Kept().entries;
    }
    std::vector<char*> envp;
    if (env) {
        for (const auto& e : *env) {
            if (!Withheld(e.c_str(), kept)) envp.push_back(const_cast<char*>(e.c_str()));
        }
    } else {
        for (char** e = environ; *e; ++e) {
            if (!Withheld(*e, kept)) envp.push_back(*e);
        }
    }
    // Any entry of this name in the source environment was withheld above, so the child finds just
    // the one added here.
    std::string rawEntry;
    if (rawLine) {
        rawEntry = std::string(kRawLineVariable) + "=" + *rawLine;
        envp.push_back(rawEntry.data());
    }
    std::string showEntry;
    if (show >= 0) {
        showEntry = std::string(kShowVariable) + "=" + std::to_string(show);
        envp.push_back(showEntry.data());
    }
    envp.push_back(nullptr);
    // The child carries out the actions in the order they are added: standard descriptors, folder,
    // closing. The program is executed after them, so a relative program path would be looked up
    // from `dir`.
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (standard == Standard::Detached) {
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
    }
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
    // Nothing above descriptor 2 reaches the child, whatever CreateProcessW was told about
    // inheriting handles.
    posix_spawn_file_actions_addclosefrom_np(&fa, 3);
    posix_spawnattr_t attr;
    vemo::platform::InitChildSpawnAttributes(&attr);
    // Returns the error number itself and not -1 with errno, so callers compare the result with 0
    // and translate it directly.
    int rc = posix_spawn(&pid, program.c_str(), &fa, &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&fa);
    return rc;
}

// -------------------------------------------------------------------------------------------------
// Process list

struct ProcEntry {
    DWORD pid = 0;
    DWORD parent = 0;
    DWORD threads = 0;
    std::wstring exe;
};

// Reads to the end of the stream rather than by file size, because files in /proc report a size of
// 0. A file that cannot be opened gives an empty string.
std::string ReadSmallFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::string BaseName(const std::string& p) {
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::vector<ProcEntry> ListProcesses() {
    std::vector<ProcEntry> out;
    DIR* d = opendir("/proc");
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        char* end = nullptr;
        long pid = std::strtol(e->d_name, &end, 10);
        // Only names made up of digits are processes; this skips entries such as "self" and
        // "meminfo".
        if (!*e->d_name || *end || pid <= 0) continue;
        std::string base = std::string("/proc/") + e->d_name;
        std::string stat = ReadSmallFile(base + "/stat");
        // The program name stands in parentheses and may itself hold spaces and parentheses, so
        // the fields are counted from the last ')'. For "42 (a) b) S 1 ..." f[0] is "S" and f[1]
        // the parent, 1.
        size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 1));
        std::vector<std::string> f;
        std::string tok;
        while (fields >> tok) f.push_back(tok);
        // Zombies (Z) and dead processes (X) are not listed. The thread count is field 20 of the
        // line; f starts at field 3, so it is f[17] and at least 18 fields are needed.
        if (f.size() < 18 || f[0] == "Z" || f[0] == "X") continue;
        ProcEntry pe;
        pe.pid = static_cast<DWORD>(pid);
        pe.parent = static_cast<DWORD>(std::strtoul(f[1].c_str(), nullptr, 10));
        pe.threads = static_cast<DWORD>(std::strtoul(f[17].c_str(), nullptr, 10));
        std::string name;
        char buf[4096];
        // The link gives the full name but may be unreadable for another user's process; then the
        // first argument of the command line is used, and last the kernel's short name. readlink
        // adds no terminator, hence the explicit length.
        ssize_t n = readlink((base + "/exe").c_str(), buf, sizeof(buf) - 1);
        if (n > 0) {
            std::string p(buf, static_cast<size_t>(n));
            // The kernel adds these 10 characters when the program file was removed or replaced
            // while running.
            if (EndsWithNoCase(p, " (deleted)")) p.resize(p.size() - 10);
            name = BaseName(p);
        }
        if (name.empty()) {
            std::string cmd = ReadSmallFile(base + "/cmdline");
            if (!cmd.empty()) name = BaseName(std::string(cmd.c_str()));
        }
        if (name.empty()) {
            name = ReadSmallFile(base + "/comm");
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        }
        if (name.empty()) continue;
        pe.exe = Utf8ToWide(name);
        out.push_back(pe);
    }
    closedir(d);
    return out;
}

// The form in which names are compared: lower case without ".exe", so "Server.EXE" and "server"
// are equal. A name that is just ".exe" is left as it is.
std::wstring ProgramKey(const std::wstring& name) {
    std::wstring k;
    for (wchar_t c : name) k.push_back(static_cast<wchar_t>(std::towlower(c)));
    if (k.size() > 4 && k.compare(k.size() - 4, 4, L".exe") == 0) k.resize(k.size() - 4);
    return k;
}

// The list is fixed when the snapshot is made. `next` is a position shared by all users of the
// handle, so `lock` guards it.
class SnapshotObject : public KernelObject {
public:
    std::vector<ProcEntry> entries;
    size_t next = 0;
    std::mutex lock;
};

BOOL FillEntry(HANDLE snapshot, LPPROCESSENTRY32W entry, bool first) {
    // The caller must set dwSize before the call, as in Win32. It is saved over the memset below,
    // so the same structure can be passed again for the next entry.
    if (!entry || entry->dwSize < sizeof(PROCESSENTRY32W)) {
        SetLastError(ERROR_BAD_LENGTH);
        return FALSE;
    }
    auto* s = AcquireAs<SnapshotObject>(snapshot);
    if (!s) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    ProcEntry pe;
    bool have = false;
    {
        std::lock_guard<std::mutex> g(s->lock);
        // Process32FirstW starts over from the first entry, so a snapshot can be walked more than
        // once.
        if (first) s->next = 0;
        if (s->next < s->entries.size()) {
            pe = s->entries[s->next++];
            have = true;
        }
    }
    s->Release();
    if (!have) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    DWORD size = entry->dwSize;
    std::memset(entry, 0, sizeof(PROCESSENTRY32W));
    entry->dwSize = size;
    entry->th32ProcessID = pe.pid;
    entry->th32ParentProcessID = pe.parent;
    entry->cntThreads = pe.threads;
    entry->pcPriClassBase = 8;
    std::wstring exe = pe.exe;
    std::wstring lower;
    for (wchar_t c : exe) lower.push_back(static_cast<wchar_t>(std::towlower(c)));
    // Linux names seldom carry the ending that callers of this API compare with: "server" is
    // reported as "server.exe", while "Tool.EXE" stays as it is.
    if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, L".exe") != 0) exe += L".exe";
    // Cuts a long name so that it fits szExeFile together with its terminator.
    if (exe.size() >= MAX_PATH) exe.resize(MAX_PATH - 1);
    std::memcpy(entry->szExeFile, exe.c_str(), (exe.size() + 1) * sizeof(wchar_t));
    return TRUE;
}

}  // namespace

std::vector<DWORD> FindProcessesByName(const std::wstring& name) {
    std::vector<DWORD> pids;
    std::wstring want = ProgramKey(name);
    // A full path is accepted too: "C:\Tools\App.exe" becomes "c:\tools\app" above and "app" here.
    size_t sep = want.find_last_of(L"\\/");
    if (sep != std::wstring::npos) want = want.substr(sep + 1);
    for (const auto& pe : ListProcesses()) {
        if (ProgramKey(pe.exe) == want) pids.push_back(pe.pid);
    }
    return pids;
}

// The process behind a handle (acquired: the caller releases it); null with
// ERROR_INVALID_HANDLE for anything else.
static ProcessHandle* AcquireProcess(HANDLE process) {
    auto* p = AcquireAs<ProcessHandle>(process);
    // Thread handles are of the same class, so they are refused by their flag, and the reference
    // just acquired is given back.
    if (!p || p->IsThread()) {
        if (p) p->Release();
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return p;
}

// Sends the signal through the process's pidfd (so a reused id is never hit), or by id where
// pidfds are missing. The result of the call, errno set on failure.
static int SignalProcess(const ProcessState& st, int sig) {
    int rc = st.pidfd >= 0 ? PidfdSignal(st.pidfd, sig) : -1;
    if (st.pidfd < 0 || (rc < 0 && errno == ENOSYS)) rc = kill(st.pid, sig);
    return rc;
}

bool IsProcessOfCurrentUser(DWORD processId) {
    std::istringstream status(ReadSmallFile("/proc/" + std::to_string(processId) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Uid:", 0) != 0) continue;
        char* end = nullptr;
        // The line lists several ids and strtoul stops after the first, the real user id, which is
        // what getuid returns. A process that is gone yields no lines and so FALSE.
        unsigned long uid = std::strtoul(line.c_str() + 4, &end, 10);
        return end != line.c_str() + 4 && uid == static_cast<unsigned long>(getuid());
    }
    return false;
}

bool IsProcessOfThisMachine(DWORD processId) {
    const std::string environment = ReadSmallFile("/proc/" + std::to_string(processId) + "/environ");
    if (environment.empty()) return false;  // gone, or not ours to read
    std::string theirs;
    for (size_t at = 0; at < environment.size();) {
        const size_t end = std::min(environment.find('\0', at), environment.size());
        // "VEMO_ROOT=" is 10 characters long. For "VEMO_ROOT=/a" at position 0, end is 12 and the
        // value has 12 - 0 - 10 = 2 characters. The variable left unset counts the same as an
        // empty one.
        if (environment.compare(at, 10, "VEMO_ROOT=") == 0) theirs = environment.substr(at + 10, end - at - 10);
        at = end + 1;
    }
    const char* ours = std::getenv("VEMO_ROOT");
    return theirs == (ours ? ours : "");
}

// Sends SIGTERM and does not wait; TRUE means that the signal was sent, not that the process has
// ended. No exit code is set in advance, so a child that dies of the signal reports 143 (128 +
// 15). This process itself is refused.
BOOL AskProcessToEnd(HANDLE process) {
    auto* p = AcquireProcess(process);
    if (!p) return FALSE;
    ProcessState& st = p->State();
    bool exited;
    {
        std::lock_guard<std::mutex> g(WaitLock());
        exited = st.exited;
    }
    BOOL ok = TRUE;
    if (exited || st.self) {
        SetLastError(ERROR_ACCESS_DENIED);
        ok = FALSE;
    } else {
        if (SignalProcess(st, SIGTERM) < 0) {
            SetLastError(ErrorFromErrno(errno));
            ok = FALSE;
        }
    }
    p->Release();
    return ok;
}

std::string ResolveProgramFile(const std::wstring& path) {
    std::string native = NativePath(path);
    if (native.empty()) return native;
    // The name without the ending goes first: for "bin/tool.exe" the file "bin/tool" wins over
    // "bin/tool.exe". Whether the result can be executed is left to the caller.
    if (EndsWithNoCase(native, ".exe")) {
        std::string stripped = native.substr(0, native.size() - 4);
        if (IsRegularFile(stripped)) return stripped;
    }
    if (IsRegularFile(native)) return native;
    return std::string();
}

namespace process_internal {

std::string FindProgram(const std::wstring& name) { return SearchProgram(name); }

bool IsProgramFile(const std::string& path) { return IsProgram(path); }

bool HasPathSeparator(const std::wstring& path) { return HasSeparator(path); }

// The program gets this process's environment, less the withheld entries, and its current folder.
// The caller owns the handle; closing it early does no harm, as the monitor reaps the child
// anyway.
HANDLE StartDetached(const std::string& program, const std::vector<std::string>& argv) {
    pid_t pid = 0;
    if (Spawn(program, argv, nullptr, std::string(), pid, nullptr, -1, Standard::Detached) != 0) return nullptr;
    return MakeHandle(new ProcessHandle(Monitor::Get().AddChild(pid), false));
}

}  // namespace process_internal

// Blocks of 128 KiB and more get their own mapping, which free returns to the system. Setting the
// value at all matters, because otherwise glibc raises the threshold as such blocks are freed and
// keeps later ones in the heap.
void GiveLargeBlocksBackWhenFreed() { mallopt(M_MMAP_THRESHOLD, 128 * 1024); }

// Affects programs started from now on and leaves this process's own environment alone. Adding the
// same entry twice stores it once.
void KeepFromStartedPrograms(const std::string& name, const std::string& value) {
    const std::string entry = name + "=" + value;
    std::lock_guard<std::mutex> g(Kept().lock);
    if (std::find(Kept().entries.begin(), Kept().entries.end(), entry) == Kept().entries.end())
        Kept().entries.push_back(entry);
}

}  // namespace vemo::platform

using namespace vemo::platform;

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD creationFlags, LPVOID environment, LPCWSTR currentDirectory,
                    LPSTARTUPINFOW startupInfo, LPPROCESS_INFORMATION processInformation) {
    bool haveApp = applicationName && *applicationName;
    if (!processInformation || (!haveApp && (!commandLine || !*commandLine))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (commandLine && std::wcslen(commandLine) > kMaxCommandLine) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // With both an application and a command line, the line need not begin with the program:
    // application "tool" with line "/x 1" makes "/x" argv[0]. The child is therefore also given
    // the line unsplit, in the raw line variable.
    const bool raw = haveApp && commandLine;
    std::wstring line = raw || (commandLine && *commandLine) ? std::wstring(commandLine) : QuoteArgument(applicationName);
    std::vector<std::wstring> args = SplitCommandLine(line);
    const std::string rawLine = raw ? WideToUtf8(commandLine) : std::string();
    // An application name is only resolved as a path; just the first word of a command line is
    // sought in the program folders and PATH.
    std::string program = haveApp ? ResolveProgramFile(applicationName) : SearchProgram(args[0]);
    if (program.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (!IsProgram(program)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::error_code ec;
    // Has to be absolute because the child changes to `dir` before the program is executed.
    auto absolute = std::filesystem::absolute(program, ec);
    if (!ec) program = absolute.string();
    std::string dir;
    if (currentDirectory && *currentDirectory) {
        // Checked here because a missing folder would make the spawn fail with ENOENT, which is
        // reported below as a missing program.
        dir = NativePath(currentDirectory);
        struct stat sb;
        if (stat(dir.c_str(), &sb) != 0 || !S_ISDIR(sb.st_mode)) {
            SetLastError(ERROR_DIRECTORY);
            return FALSE;
        }
    }
    std::vector<std::string> argv;
    for (const auto& a : args) argv.push_back(WideToUtf8(a));
    std::vector<std::string> env;
    if (environment) env = EnvironmentFromBlock(environment, (creationFlags & CREATE_UNICODE_ENVIRONMENT) != 0);
    pid_t pid = 0;
    // wShowWindow counts only when its flag is set; -1 makes Spawn leave the variable out.
    const int show = startupInfo && (startupInfo->dwFlags & STARTF_USESHOWWINDOW) ? startupInfo->wShowWindow : -1;
    // A child of its own console, or of none, does not write to the caller's.
    const Standard standard = creationFlags & (DETACHED_PROCESS | CREATE_NEW_CONSOLE | CREATE_NO_WINDOW)
                                  ? Standard::Detached
                                  : Standard::Inherited;
    int rc = Spawn(program, argv, environment ? &env : nullptr, dir, pid, raw ? &rawLine : nullptr, show, standard);
    if (rc != 0) {
        // E2BIG means that the arguments and environment together, or one string of them, exceed
        // the kernel's limit.
        SetLastError(rc == ENOENT ? ERROR_FILE_NOT_FOUND : rc == E2BIG ? ERROR_INVALID_PARAMETER : ErrorFromErrno(rc));
        return FALSE;
    }
    auto st = Monitor::Get().AddChild(pid);
    // Two separate handles on one state; the caller closes both. The pid also serves as thread id,
    // since on Linux the main thread has the id of its process.
    processInformation->hProcess = MakeHandle(new ProcessHandle(st, false));
    processInformation->hThread = MakeHandle(new ProcessHandle(st, true));
    processInformation->dwProcessId = static_cast<DWORD>(pid);
    processInformation->dwThreadId = static_cast<DWORD>(pid);
    return TRUE;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
    std::shared_ptr<ProcessState> st;
    if (processId == static_cast<DWORD>(getpid())) {
        st = SelfState();
    } else if (processId != 0) {
        st = Monitor::Get().Watch(static_cast<pid_t>(processId));
    }
    if (!st) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return MakeHandle(new ProcessHandle(st, false));
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
    if (process == kCurrentProcess) _exit(static_cast<int>(exitCode));
    auto* p = AcquireProcess(process);
    if (!p) return FALSE;
    ProcessState& st = p->State();
    // A real handle to this process, from OpenProcess, acts like the pseudo handle: _exit ends it
    // at once, without exit handlers or static destructors.
    if (st.self) _exit(static_cast<int>(exitCode));
    bool exited;
    {
        std::lock_guard<std::mutex> g(WaitLock());
        exited = st.exited;
        if (!exited) {
            // Recorded before the signal is sent, because the monitor may reap the child before
            // SignalProcess even returns, and MarkExited reads these fields under the same lock.
            st.terminatedByUs = true;
            st.terminateCode = exitCode;
        }
    }
    BOOL ok = TRUE;
    if (exited) {
        SetLastError(ERROR_ACCESS_DENIED);
        ok = FALSE;
    } else {
        // ESRCH is no failure: the process ended in the meantime, which is what was asked for. On
        // any other error the mark is withdrawn, so that the later, natural exit keeps its own
        // code.
        if (SignalProcess(st, SIGKILL) < 0 && errno != ESRCH) {
            int err = errno;
            std::lock_guard<std::mutex> g(WaitLock());
            st.terminatedByUs = false;
            SetLastError(ErrorFromErrno(err));
            ok = FALSE;
        } else if (!st.child) {
            Monitor::Get().Wake();
        }
    }
    p->Release();
    return ok;
}

BOOL QueryFullProcessImageNameW(HANDLE process, DWORD flags, LPWSTR exeName, LPDWORD size) {
    // A null buffer is accepted with a size of 0, which asks for the size needed: the length check
    // below then fails before exeName is touched.
    if (flags != 0 || !size || (!exeName && *size)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD pid = GetProcessId(process);
    if (!pid) return FALSE;
    char buf[4096];
    ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), buf, sizeof(buf) - 1);
    if (n <= 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::string path(buf, static_cast<size_t>(n));
    if (EndsWithNoCase(path, " (deleted)")) path.resize(path.size() - 10);
    std::wstring wide = Utf8ToWide(path);
    // Too small a buffer gets the needed size with the terminator, success the length without it.
    // For "/opt/a" a size of 6 fails and becomes 7; a size of 7 succeeds and becomes 6.
    if (wide.size() + 1 > *size) {
        *size = static_cast<DWORD>(wide.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::wmemcpy(exeName, wide.c_str(), wide.size() + 1);
    *size = static_cast<DWORD>(wide.size());
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
    if (!exitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (process == kCurrentProcess) {
        *exitCode = STILL_ACTIVE;
        return TRUE;
    }
    // Thread handles are accepted here as well and give the code of their process. The code is
    // read under WaitLock(), where MarkExited writes it.
    auto* p = AcquireAs<ProcessHandle>(process);
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> g(WaitLock());
        *exitCode = p->State().exitCode;
    }
    p->Release();
    return TRUE;
}

DWORD GetProcessId(HANDLE process) {
    // The pseudo handle has no object to acquire, so it is answered first. A return of 0 means
    // failure, with the last error set.
    if (process == kCurrentProcess) return static_cast<DWORD>(getpid());
    auto* p = AcquireAs<ProcessHandle>(process);
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    DWORD pid = static_cast<DWORD>(p->State().pid);
    p->Release();
    return pid;
}

HANDLE GetCurrentProcess() { return kCurrentProcess; }

// Unlike TerminateProcess, this runs exit handlers and static destructors first. A parent on Linux
// receives only the low 8 bits of the code, so 256 arrives as 0.
void ExitProcess(UINT exitCode) { std::exit(static_cast<int>(exitCode)); }

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
    auto* s = new SnapshotObject();
    // Without this flag the snapshot is valid but empty, and the first read ends with
    // ERROR_NO_MORE_FILES.
    if (flags & TH32CS_SNAPPROCESS) s->entries = ListProcesses();
    return MakeHandle(s);
}

BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry) { return FillEntry(snapshot, entry, true); }
BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry) { return FillEntry(snapshot, entry, false); }
