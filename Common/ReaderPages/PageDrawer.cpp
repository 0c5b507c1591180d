#include "Common/ReaderPages/PageDrawer.h"

#include <dlfcn.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "Common/ReaderPages/PageWire.h"
#include "Platform/System/ChannelProcess.h"
#include "Platform/System/Path.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"

namespace docreader {

namespace {

namespace fs = std::filesystem;

constexpr const char* kWorkerName = "docreader-pages";

// A path relative to this process's working folder as it is now (a worker may have been
// started in another).
std::string AbsolutePath(const std::string& native) {
    std::error_code ec;
    const fs::path absolute = native.empty() ? fs::path() : fs::absolute(native, ec);
    return ec || absolute.empty() ? native : absolute.string();
}

}  // namespace

double PageDrawer::DefaultSeconds(double seconds) {
    if (const char* e = std::getenv("VEMO_READER_SECONDS")) {
        char* end = nullptr;
        const double v = std::strtod(e, &end);
        if (end && end != e && *end == '\0' && v > 0) return v;
    }
    return seconds;
}

std::string PageDrawer::WorkerProgram() {
    std::vector<fs::path> dirs;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) dirs.push_back(self.parent_path());
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&PageDrawer::WorkerProgram), &info) && info.dli_fname) {
        dirs.push_back(fs::absolute(info.dli_fname, ec).parent_path());
        // A library linked into the engine's folder has its worker where the link leads.
        const fs::path real = fs::canonical(info.dli_fname, ec);
        if (!ec) dirs.push_back(real.parent_path());
    }
    for (const fs::path& d : dirs) {
        const fs::path p = d / kWorkerName;
        if (access(p.c_str(), X_OK) == 0) return p.string();
    }
    return {};
}

PageDrawer::PageDrawer(std::wstring path, std::function<void(Result&&)> done, Limits limits)
    : m_native(AbsolutePath(vemo::platform::NativePath(path))), m_done(std::move(done)), m_limits(limits) {
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_thread = std::thread([this] { Run(); });
}

PageDrawer::~PageDrawer() {
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_stop = true;
        m_cancelCurrent = true;
    }
    m_wake.notify_all();
    const uint64_t one = 1;
    if (m_wakeFd >= 0) (void)!write(m_wakeFd, &one, sizeof one);
    if (m_thread.joinable()) m_thread.join();
    if (m_wakeFd >= 0) close(m_wakeFd);
}

bool PageDrawer::Ask(const Request& r) {
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_busy && m_current == r && !m_cancelCurrent) return false;
        for (const Request& q : m_queue)
            if (q == r) return false;
        m_queue.push_back(r);
    }
    m_wake.notify_all();
    return true;
}

void PageDrawer::Retain(const std::function<bool(const Request&)>& keep) {
    std::deque<Request> dropped;
    bool cancel = false;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // Those dropped before (a negative page, their answer still to come) stay dropped: asked
        // again whether they are kept, they came back as requests nobody wanted any more.
        std::deque<Request> kept;
        for (const Request& q : m_queue) (q.page < 0 || keep(q) ? kept : dropped).push_back(q);
        m_queue.swap(kept);
        if (m_busy && !m_cancelCurrent && !keep(m_current)) cancel = m_cancelCurrent = true;
        // The dropped ones end on the drawer's thread, as every request does.
        for (Request q : dropped) {
            q.page = -q.page;
            m_queue.push_front(q);
        }
    }
    if (cancel) {
        const uint64_t one = 1;
        (void)!write(m_wakeFd, &one, sizeof one);
    }
    m_wake.notify_all();
}

int PageDrawer::WorkerProcess() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_pid;
}

int PageDrawer::PageUnderWay() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_busy && !m_cancelCurrent ? m_current.page : 0;
}

int PageDrawer::WorkersStarted() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_started;
}

bool PageDrawer::HandWorkerTo(PageDrawer& next) {
    if (&next == this || next.m_native != m_native || next.m_limits.seconds != m_limits.seconds ||
        next.m_limits.addressSpace != m_limits.addressSpace)
        return false;
    // The drawers' threads touch their worker only while busy, which they become under
    // their lock: with both locks held and neither busy, the worker is nobody's but ours.
    std::scoped_lock g(m_lock, next.m_lock);
    if (m_busy || m_pid <= 0 || !m_queue.empty() || next.m_busy || next.m_pid != 0 || next.m_stop) return false;
    next.m_pid = m_pid;
    next.m_toWorker = m_toWorker;
    next.m_fromWorker = m_fromWorker;
    ++next.m_started;
    next.m_spareOwed = next.m_spareOwed || m_spareOwed;
    m_spareOwed = false;
    m_pid = 0;
    m_toWorker = m_fromWorker = -1;
    return true;
}

void PageDrawer::Run() {
    for (;;) {
        Request r;
        {
            std::unique_lock<std::mutex> g(m_lock);
            m_wake.wait(g, [&] { return m_stop || !m_queue.empty(); });
            if (m_queue.empty()) break;
            r = m_queue.front();
            m_queue.pop_front();
            if (r.page < 0 || m_stop) {
                g.unlock();
                Request asked = r;
                asked.page = r.page < 0 ? -r.page : r.page;
                m_done(Result{asked, Outcome::Cancelled});
                continue;
            }
            m_busy = true;
            m_current = r;
            m_cancelCurrent = false;
        }
        Result result = Draw(r);
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_busy = false;
        }
        m_done(std::move(result));
        if (r.kind != Kind::Open) StartOwedSpare();
    }
    EndWorker();
    StartOwedSpare();
}

void PageDrawer::StartOwedSpare() {
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (!m_spareOwed) return;
        m_spareOwed = false;
    }
    StartSpare(m_limits.addressSpace);
}

namespace {

// A worker process started and not yet given a document.
struct Worker {
    vemo::platform::ChannelProcess channel;
    unsigned long long addressSpace = 0;
};

void EndProcess(Worker& w) {
    vemo::platform::EndChannelProcess(w.channel);
    w = Worker{};
}

bool Spawn(unsigned long long addressSpace, Worker* out) {
    const std::string program = PageDrawer::WorkerProgram();
    if (program.empty()) {
        OutputDebugStringA("the page worker docreader-pages is not beside the program nor beside the reader: no page is drawn\n");
        return false;
    }
    // The worker holds nothing else of this process (its files, its connections).
    Worker w;
    if (!vemo::platform::StartChannelProcess(program, {std::to_string(addressSpace)}, wire::kRequestFd,
                                             wire::kAnswerFd, &w.channel))
        return false;
    w.addressSpace = addressSpace;
    *out = w;
    return true;
}

// The spare: a worker that loads its libraries while nobody waits for it, so that a document
// opened later has its first page without that start. One for the process; it ends with the
// process (its request socket closes).
std::mutex g_spareLock;
Worker g_spare;

}  // namespace

void PageDrawer::StartSpare(unsigned long long addressSpace) {
    std::lock_guard<std::mutex> g(g_spareLock);
    if (g_spare.channel.pid > 0 && g_spare.addressSpace == addressSpace) return;
    if (g_spare.channel.pid > 0) EndProcess(g_spare);
    Spawn(addressSpace, &g_spare);
}

bool PageDrawer::StartWorker() {
    if (m_pid > 0) return true;
    Worker w;
    {
        std::lock_guard<std::mutex> g(g_spareLock);
        if (g_spare.channel.pid > 0 && g_spare.addressSpace == m_limits.addressSpace) std::swap(w, g_spare);
    }
    if (w.channel.pid == 0 && !Spawn(m_limits.addressSpace, &w)) return false;
    const uint32_t length = static_cast<uint32_t>(m_native.size());
    if (!wire::WriteAll(w.channel.to, &length, sizeof length) ||
        !wire::WriteAll(w.channel.to, m_native.data(), m_native.size())) {
        EndProcess(w);
        return false;
    }
    std::lock_guard<std::mutex> g(m_lock);
    m_pid = w.channel.pid;
    m_toWorker = w.channel.to;
    m_fromWorker = w.channel.from;
    ++m_started;
    if (m_limits.spare) m_spareOwed = true;  // for the next worker wanted
    return true;
}

void PageDrawer::EndWorker() {
    Worker w;
    {
        std::lock_guard<std::mutex> g(m_lock);
        w = Worker{{m_pid, m_toWorker, m_fromWorker}, m_limits.addressSpace};
        m_pid = 0;
    }
    m_toWorker = m_fromWorker = -1;
    EndProcess(w);
}

PageDrawer::Result PageDrawer::Draw(const Request& r) {
    Result result{r, Outcome::Refused};
    // A worker that ended between requests (it is killed when a page is cancelled) is
    // started again; one that dies on its very first page is not retried for this page.
    if (!StartWorker()) return result;
    wire::AskKind kind = wire::kDraw;
    switch (r.kind) {
        case Kind::Draw: kind = wire::kDraw; break;
        case Kind::Recognize: kind = wire::kRecognize; break;
        case Kind::Text: kind = wire::kPageText; break;
        case Kind::TextInRect: kind = wire::kTextInRect; break;
        case Kind::Find: kind = wire::kFind; break;
        case Kind::PrintPage: kind = wire::kPrintPage; break;
        case Kind::Open: kind = wire::kOpen; break;
        case Kind::Information: kind = wire::kInformation; break;
    }
    const std::string words = r.kind == Kind::Find ? vemo::text::WideToUtf8(r.words) : std::string();
    if (words.size() > (1u << 20)) return result;  // no text of a page is searched for so long
    const wire::Ask ask{r.page,   static_cast<uint32_t>(r.paper), r.scale, kind, r.matchCase ? 1 : 0, r.left, r.top,
                        r.right,  r.bottom,
                        static_cast<uint32_t>(words.size()), 0};
    if (!wire::WriteAll(m_toWorker, &ask, sizeof ask) || !wire::WriteAll(m_toWorker, words.data(), words.size())) {
        EndWorker();
        result.outcome = Outcome::WorkerDied;
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(m_limits.seconds);
    // Reads `want` bytes of the answer before the deadline; false with the outcome when the
    // request was dropped meanwhile, the time ran out or the worker ended.
    auto take = [&](void* to, size_t want) {
        char* into = static_cast<char*>(to);
        size_t got = 0;
        while (got < want) {
            {
                std::lock_guard<std::mutex> g(m_lock);
                if (m_cancelCurrent) {
                    result.outcome = Outcome::Cancelled;
                    return false;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                result.outcome = Outcome::TimedOut;
                return false;
            }
            pollfd fds[2] = {{m_fromWorker, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
            const int n = poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), INT_MAX)));
            if (n < 0 && errno == EINTR) continue;
            if (fds[1].revents & POLLIN) {
                uint64_t v;
                (void)!::read(m_wakeFd, &v, sizeof v);
            }
            if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t k = ::read(m_fromWorker, into + got, want - got);
            if (k < 0 && errno == EINTR) continue;
            if (k <= 0) {
                result.outcome = Outcome::WorkerDied;
                return false;
            }
            got += static_cast<size_t>(k);
        }
        return true;
    };
    auto fail = [&] {
        EndWorker();
        result.pixels.clear();
        result.text.clear();
        result.boxes.clear();
        result.width = result.height = 0;
        return result;
    };
    wire::Answer answer{};
    if (!take(&answer, sizeof answer)) return fail();
    if (!answer.drawn) {
        // Refused; the worker lives on. A document refused says why.
        if (r.kind == Kind::Open) {
            using vemo::platform::reader::OpenFailure;
            const bool known = answer.height > static_cast<int32_t>(OpenFailure::None) &&
                               answer.height <= static_cast<int32_t>(OpenFailure::NoPages);
            result.failure = known ? static_cast<OpenFailure>(answer.height) : OpenFailure::Damaged;
        }
        return result;
    }
    if (r.kind != Kind::Draw) {
        // A page's text is some kilobytes, its boxes some thousands, a printed page what its
        // pictures hold; more is no answer of the worker's. An opened document's boxes are its
        // pages and then its outline's entries.
        const uint32_t most = r.kind == Kind::PrintPage ? (512u << 20) : (64u << 20);
        const bool opened = r.kind == Kind::Open;
        if (answer.width < 0 || answer.width > (1 << 22) || answer.textBytes > most ||
            (opened ? answer.height < 1 || answer.height > answer.width : answer.height != 0) ||
            ((r.kind == Kind::Recognize || r.kind == Kind::PrintPage || r.kind == Kind::Information) &&
             answer.width != 0)) {
            result.outcome = Outcome::WorkerDied;
            return fail();
        }
        std::string utf8(answer.textBytes, '\0');
        if (!take(utf8.data(), utf8.size())) return fail();
        std::vector<double> flat(static_cast<size_t>(answer.width) * 4);
        if (!take(flat.data(), flat.size() * sizeof(double))) return fail();
        if (r.kind == Kind::PrintPage)
            result.bytes = std::move(utf8);
        else
            result.text = vemo::text::Utf8ToWide(utf8);
        if (opened) result.width = answer.height;
        for (size_t i = 0; i + 3 < flat.size(); i += 4)
            result.boxes.push_back(vemo::platform::reader::PageBox{flat[i], flat[i + 1], flat[i + 2], flat[i + 3]});
        result.outcome = Outcome::Drawn;
        return result;
    }
    if (answer.width <= 0 || answer.height <= 0 || static_cast<long long>(answer.width) * answer.height > (1LL << 28) ||
        answer.textBytes != 0) {
        result.outcome = Outcome::WorkerDied;
        return fail();
    }
    result.width = answer.width;
    result.height = answer.height;
    result.pixels.resize(static_cast<size_t>(answer.width) * static_cast<size_t>(answer.height));
    if (!take(result.pixels.data(), result.pixels.size() * sizeof(uint32_t))) return fail();
    result.outcome = Outcome::Drawn;
    return result;
}

}  // namespace docreader
