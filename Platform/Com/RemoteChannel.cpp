/*
 * Carries IDispatch calls between two processes over a socket and runs them on the thread each
 * object belongs to. A Proxy or ProxyPoint encodes a request and blocks in Channel::Call. On the
 * other side Dispatch looks the target up in the export table and queues a job on its home
 * apartment, or on the UI queue when it has none; Serve then makes the call and replies. A thread
 * blocked in Call goes on running jobs for its own objects, so calls back into it do not deadlock.
 * One thread at a time holds the reading role of a socket, either a waiting caller or the listener
 * thread.
 */
#include "Platform/Com/RemotingInternal.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Platform/Com/DispatchWithoutTypeInfo.h"
#include "Platform/Com/ErrorInfo.h"
#include "Platform/System/Error.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Sync.h"
#include "Platform/System/Thread.h"

namespace vemo::platform::com::remote {

using namespace wire;

namespace {

CallWaitHooks g_hooks;  // set once, by the window layer as it loads

// ---- The UI thread's call queue ------------------------------------------------------------

struct CallQueue {
    // Guards jobs, signalled and notify. Jobs and the notifier are called after it is released,
    // since they may come back to the queue.
    std::mutex m;
    std::deque<std::function<void()>> jobs;
    // Manual-reset, so it stays set for as long as jobs wait, however many waits it has already
    // ended.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool signalled = false;  // the event's state (set while jobs wait)
    std::function<void()> notify;

    // With m held: the event follows whether jobs wait (touched only when that changes).
    void Signal() {
        // The two sides are equal when flag and queue already agree: an empty queue with the event
        // unset, or waiting jobs with it set.
        if (jobs.empty() == !signalled) return;
        signalled = !jobs.empty();
        if (signalled) SetEvent(event);
        else ResetEvent(event);
    }
};

// Allocated once and not deleted, so detached listener threads can still push while the process
// shuts down its static objects.
CallQueue& Queue() {
    static CallQueue* q = new CallQueue;
    return *q;
}

// Zero until a thread calls BecomeUiThread. The apartment beside it has its own lock because other
// threads copy the pointer in PushUi.
std::atomic<DWORD> g_uiThread{0};
std::mutex g_uiLock;
std::shared_ptr<Apartment> g_uiApartment;

// Runs the first job of the UI queue; false when none waited.
bool RunOneUiJob() {
    // The job is taken out under the lock and run without it: it may push further jobs, or make a
    // remote call that runs this queue again from inside.
    CallQueue& q = Queue();
    std::function<void()> job;
    {
        std::lock_guard<std::mutex> lock(q.m);
        if (q.jobs.empty()) {
            q.Signal();
            return false;
        }
        job = std::move(q.jobs.front());
        q.jobs.pop_front();
        q.Signal();
    }
    job();
    return true;
}

// Runs until the queue is found empty, including jobs added meanwhile. The result tells a waiting
// caller to check its own state again before it sleeps.
bool RunUiJobs() {
    bool any = false;
    while (RunOneUiJob()) any = true;
    return any;
}

// ---- Apartments ----------------------------------------------------------------------------

struct ApartmentOfThread {
    // Made on first use by CurrentApartment. Exports and waiters share it, so the object can
    // outlive its thread; End then marks it as no longer running jobs.
    std::shared_ptr<Apartment> apartment;
    ~ApartmentOfThread() {
        if (apartment) apartment->End();
    }
};
thread_local ApartmentOfThread t_apartment;

// An eventfd takes exactly eight bytes and adds them to its counter, so several pokes before a
// read merge into one wake. Only an interrupted write is repeated; a full counter is readable
// anyway.
void Poke(int fd) {
    const std::uint64_t one = 1;
    while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

// True when the hooks are set and this thread has a message queue. Such a thread must wait through
// the hook, or its messages would stand still during a call.
bool WithMessages() { return g_hooks.wait && g_hooks.hasQueue && g_hooks.hasQueue(); }

}  // namespace

// The descriptor is non-blocking so that DrainWakeFd ends once the counter is zero. The event is
// auto-reset, so one finished wait consumes the wake.
Apartment::Apartment(DWORD tid)
    : m_tid(tid), m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_event(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

Apartment::~Apartment() {
    if (m_fd >= 0) ::close(m_fd);
    CloseHandle(m_event);
}

// Queues a job for the apartment's thread. Once that thread has ended, the job runs here on the
// pushing thread with false, so that it can still answer or release instead of being lost.
void Apartment::Push(Job job) {
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Checked under the lock that End holds while it sets the flag and takes the queue, so a
        // job is either in the queue End empties or refused here.
        if (!m_ended) {
            m_jobs.push_back(std::move(job));
            queued = true;
        }
    }
    if (!queued) {
        job(false);
        return;
    }
    Wake();
}

bool Apartment::HasJobs() {
    std::lock_guard<std::mutex> lock(m_lock);
    return !m_jobs.empty();
}

// Must be called on the apartment's own thread. Each job runs without the lock, as it may push
// more jobs or nest another call that runs this loop again.
bool Apartment::RunJobs() {
    bool any = false;
    for (;;) {
        Job job;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_jobs.empty()) return any;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job(true);
        any = true;
    }
}

void Apartment::Wake() {
    // 0 means no wait is under way, 1 a poll on the descriptor, 2 a wait on the event. Call and
    // CoWaitForMultipleHandles set it and put the old value back.
    const int mode = waiting.load();
    if (mode == 1) return Poke(m_fd);
    if (mode == 2) {
        SetEvent(m_event);
        return;
    }
    // Not in a wait of ours: a wait that starts finds the signals, the message loop the wake.
    Poke(m_fd);
    SetEvent(m_event);
    // m_posted lets one wake be outstanding until ServeThreadCalls clears it, so ten pushes in a
    // row post one message. If the hook fails the flag is taken back, so the next push tries
    // again.
    if (g_hooks.wake && !m_posted.exchange(true) && !g_hooks.wake(m_tid)) m_posted = false;
}

void Apartment::WakeIfJobs() {
    if (HasJobs()) Wake();
}

// Unlike Wake, this does nothing for a thread outside a wait: a reply or a free reading role
// matters only to a thread that is waiting.
void Apartment::WakeIfWaiting() {
    const int mode = waiting.load();
    if (mode == 1) Poke(m_fd);
    else if (mode == 2) SetEvent(m_event);
}

// The first read takes the whole counter and sets it to zero, the next fails and ends the loop.
// Callers drain before they look at the queue again, so a later push writes a fresh signal.
void Apartment::DrainWakeFd() {
    std::uint64_t n;
    while (::read(m_fd, &n, sizeof n) > 0) {
    }
}

// Runs as the thread exits. Jobs still queued get false, which makes a pending request answer
// RPC_E_DISCONNECTED rather than leave the peer waiting.
void Apartment::End() {
    std::deque<Job> jobs;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_ended = true;
        jobs.swap(m_jobs);
    }
    for (Job& job : jobs) job(false);
}

std::shared_ptr<Apartment> CurrentApartment() {
    if (!t_apartment.apartment) t_apartment.apartment = std::make_shared<Apartment>(GetCurrentThreadId());
    return t_apartment.apartment;
}

// Relaxed order is enough, because a thread's own id is stored here only by that thread itself.
bool IsUiThread() { return g_uiThread.load(std::memory_order_relaxed) == GetCurrentThreadId(); }

// Makes the calling thread the UI thread; repeated calls on it return at once. The id is stored
// last, so that early return implies the apartment is already published.
void BecomeUiThread() {
    const DWORD self = GetCurrentThreadId();
    if (g_uiThread.load() == self) return;
    auto apartment = CurrentApartment();
    // Tells Channel::Call that this thread can be sent jobs, so it must watch its wake descriptor
    // and not block on the socket alone.
    apartment->reachable = true;
    {
        std::lock_guard<std::mutex> lock(g_uiLock);
        g_uiApartment = apartment;
    }
    g_uiThread = self;
}

void PushUi(std::function<void()> job) {
    CallQueue& q = Queue();
    std::function<void()> tell;
    {
        std::lock_guard<std::mutex> lock(q.m);
        q.jobs.push_back(std::move(job));
        q.Signal();
        // Copied under the lock and called after it, so the notifier may use the queue itself. It
        // runs on the pushing thread.
        tell = q.notify;
    }
    if (tell) tell();
    std::shared_ptr<Apartment> ui;
    {
        std::lock_guard<std::mutex> lock(g_uiLock);
        ui = g_uiApartment;
    }
    if (ui) ui->WakeIfWaiting();  // a UI thread waiting in a call serves it there
}

// Blocks until the UI thread has run the work. It must be called from another thread, since the
// wait here serves no queue.
void OnUiThread(const std::function<void()>& work) {
    struct Done {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
    };
    // Shared with the job because the waiter may return while the job is still unlocking or
    // notifying. The work itself can be captured by reference, as it has finished before the wait
    // ends.
    auto done = std::make_shared<Done>();
    PushUi([&work, done] {
        work();
        std::lock_guard<std::mutex> lock(done->m);
        done->done = true;
        done->cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(done->m);
    done->cv.wait(lock, [&] { return done->done; });
}

const CallWaitHooks& Hooks() { return g_hooks; }

// ---- The connection ------------------------------------------------------------------------

Channel::Channel(int fd, DWORD peerPid, bool initiator)
    : m_fd(fd), m_pid(peerPid), m_initiator(initiator), m_reader(fd) {
    m_listening = !initiator;  // the publishing side's connection thread reads from the start
}

Channel::~Channel() { ::close(m_fd); }

// The write lock keeps frames of different threads whole on the socket. A false result means the
// connection is finished, not that the frame may be sent again.
bool Channel::Send(std::uint8_t type, std::uint32_t call, const std::string& body) {
    bool sent;
    {
        std::lock_guard<std::mutex> lock(m_write);
        sent = SendFrame(m_fd, type, call, body);
    }
    if (!sent) ::shutdown(m_fd, SHUT_RDWR);  // whoever reads sees the end
    return sent;
}

void Channel::Reply(std::uint32_t call, const std::string& body) { Send(kReply, call, body); }

// Call number 0 marks a message that gets no answer; Dispatch accepts it for kRelease alone among
// requests.
void Channel::Post(std::uint8_t type, const std::string& body) { Send(type, 0, body); }

// Sends a request and waits for the reply with its number, meanwhile serving jobs for this thread.
// Returns false, with the reply untouched, when the connection is or becomes dead. Calls may nest:
// a job served here can call out again.
bool Channel::Call(std::uint8_t type, const std::string& body, std::string* reply) {
    std::shared_ptr<Apartment> apartment = CurrentApartment();
    // Lives on this stack while m_waiters points to it. That holds because the loop ends only at
    // done, and Dispatch and Close set done and remove the entry under the same lock.
    Waiter w;
    w.apartment = apartment;
    std::uint32_t call;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_dead) return false;
        call = ++m_nextCall;
        // Skips 0 when the counter wraps: after 0xFFFFFFFF comes 0, which means "no answer
        // wanted", so the call takes 1.
        if (call == 0) call = ++m_nextCall;
        m_waiters.emplace_back(call, &w);
    }
    const bool pump = WithMessages();
    const bool ui = IsUiThread();
    // Set before the request goes out, so a quick answer already finds the right wake. The old
    // value is kept because this call may run inside another wait.
    const int before = apartment->waiting.exchange(pump ? 2 : 1);
    if (pump) StartListener();  // a thread serving messages never reads the socket itself
    // Close marks this waiter as failed too, so the loop below ends by the same path as a
    // connection lost later.
    if (!Send(type, call, body)) Close();
    for (;;) {
        bool listening;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (w.done) break;
            listening = m_listening;
        }
        // Calls of the peer (or of other processes, on the UI thread) into this thread's
        // objects, made while it waits, are served here.
        bool ran = apartment->RunJobs();
        // RunUiJobs stands first so that it runs even when the apartment already had jobs; the
        // other order would skip it.
        if (ui) ran = RunUiJobs() || ran;
        // A served job may have taken long or read frames itself, so done is checked again before
        // any sleep.
        if (ran) continue;
        if (pump) {
            HANDLE wake = apartment->WakeEvent();
            // Returns for a signal or for message activity, as the hook decides. Either way the
            // loop starts over and looks at done and the queues.
            g_hooks.wait(1, &wake, INFINITE);
            continue;
        }
        // The reading role: taken at once when free; else this thread waits to be told it is
        // free (registered before it tries again, so that a reader letting go meanwhile sees it).
        bool reader = !listening && m_read.try_lock();
        if (!listening && !reader) {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_roleWanters.insert(apartment);
            }
            reader = m_read.try_lock();
        }
        if (reader) {
            bool done;
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_roleWanters.erase(apartment);
                // Whoever held the role before may have read this answer just before letting go.
                // Without this check the thread would wait on the socket for a frame already
                // delivered.
                done = w.done;
            }
            if (!done) {
                // A thread that nothing but this answer can wake reads it straight away.
                if (m_reader.HasFrame() || (!ui && !apartment->reachable)) {
                    ReadOne();
                } else {
                    // This thread can also be sent jobs, so it watches both descriptors. Anything
                    // pushed is run at the top of the loop, after the role has been given up.
                    pollfd p[2] = {{m_fd, POLLIN, 0}, {apartment->WakeFd(), POLLIN, 0}};
                    if (::poll(p, 2, -1) > 0) {
                        if (p[1].revents) apartment->DrainWakeFd();
                        if (p[0].revents) ReadOne();
                    }
                }
            }
            // The role is released before the others are woken, so that their try_lock can
            // succeed. It is given up after each round, because the jobs run next may take long.
            m_read.unlock();
            WakeRoleWanters();
            continue;
        }
        // Another thread is reading. This one sleeps until its answer, a job or the free role
        // pokes it.
        pollfd p{apartment->WakeFd(), POLLIN, 0};
        ::poll(&p, 1, -1);
        apartment->DrainWakeFd();
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The answer can arrive while the thread is still registered for the role, and it no
        // longer wants to be woken for it.
        m_roleWanters.erase(apartment);
    }
    // What came before the answer is served before the call returns (the releases of this
    // thread's objects that the other side made while answering, above all).
    apartment->RunJobs();
    apartment->waiting = before;
    // Calls that come as the wait ends go to the wait this one was nested in, or the loop.
    apartment->WakeIfJobs();
    // Set by Close; then no reply was stored.
    if (w.failed) return false;
    *reply = std::move(w.reply);
    return true;
}

void Channel::WakeRoleWanters() {
    std::set<std::shared_ptr<Apartment>> wanters;
    {
        // The set is emptied as it is taken: each waiter that still needs the role registers again
        // in its next round.
        std::lock_guard<std::mutex> lock(m_lock);
        wanters.swap(m_roleWanters);
    }
    for (const auto& a : wanters) a->WakeIfWaiting();
}

void Channel::StartListener() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_listening || m_dead) return;
        // Set before the thread starts, under the lock, so two callers cannot start two listeners.
        // Nothing here sets it back, as the listener reads until the connection ends.
        m_listening = true;
    }
    // The captured pointer keeps the channel alive for the detached thread, even after the last
    // proxy has gone.
    std::thread([self = shared_from_this()] { self->Listen(); }).detach();
    WakeRoleWanters();  // waiters reading no more wait for their replies instead
}

void Channel::Listen() {
    // Waits for a caller that is reading at this moment, then keeps the role until the connection
    // ends.
    std::lock_guard<std::mutex> role(m_read);
    while (ReadOne()) {
    }
}

// Reads one frame and handles it. The caller must hold m_read, which is what protects m_reader.
// False means the connection is over, either by end of stream or because the frame itself closed
// it.
bool Channel::ReadOne() {
    std::uint8_t type;
    std::string payload;
    if (!m_reader.Next(&type, &payload)) {
        Close();
        return false;
    }
    Dispatch(type, std::move(payload));
    std::lock_guard<std::mutex> lock(m_lock);
    return !m_dead;
}

// Runs on whichever thread reads, so it calls no exported object itself while the object's home
// still runs. Each payload starts with the call number, and a request goes on with the id of its
// target.
void Channel::Dispatch(std::uint8_t type, std::string payload) {
    In in{payload};
    const std::uint32_t call = in.U32();
    if (!in.ok) return Close();
    if (type == kReply) {
        std::shared_ptr<Apartment> wake;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            auto it = std::find_if(m_waiters.begin(), m_waiters.end(), [call](const auto& e) { return e.first == call; });
            if (it == m_waiters.end()) return;  // its caller has gone
            Waiter* w = it->second;
            // Drops the four bytes of the call number, so the reply the caller parses begins with
            // the HRESULT.
            payload.erase(0, 4);
            w->reply = std::move(payload);
            w->done = true;
            // Copied while the lock is held: once done is set, the waiter may return and its stack
            // entry is gone.
            wake = w->apartment;
            m_waiters.erase(it);
        }
        // If the answer is for this very thread, its own loop sees done after ReadOne returns, and
        // no signal is left over for a later wait.
        if (wake->Thread() != GetCurrentThreadId()) wake->WakeIfWaiting();
        return;
    }
    if (type != kNames && type != kInvoke && type != kRelease && type != kQuery && type != kFindPoint &&
        type != kAdvise && type != kUnadvise)
        return Close();
    const std::uint32_t target = in.U32();
    // A request other than kRelease needs a number to be answered under. A frame without one
    // breaks the format and ends the connection.
    if (!in.ok || (type != kRelease && call == 0)) return Close();
    std::shared_ptr<Apartment> home;
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_exports.find(target);
        if (it != m_exports.end()) {
            found = true;
            home = it->second.home;
        }
    }
    // The peer may still ask for an id whose last reference is gone. That is an answer, not a
    // broken format, so the connection stays; a release needs no reply.
    if (!found) {
        if (type != kRelease) {
            Out o;
            o.U32(static_cast<std::uint32_t>(RPC_E_DISCONNECTED));
            Reply(call, o.bytes);
        }
        return;
    }
    auto job = [self = shared_from_this(), type, call, target, payload = std::move(payload)](bool alive) {
        // Comes before the alive test because the export table must be corrected even when the
        // object's thread has ended.
        if (type == kRelease) return self->Release(target);
        if (!alive) {  // the thread of the object has ended
            Out o;
            o.U32(static_cast<std::uint32_t>(RPC_E_DISCONNECTED));
            return self->Reply(call, o.bytes);
        }
        self->Serve(type, call, payload);
    };
    // With no home the object belongs to the UI thread, whose queue takes jobs without an
    // argument; bind supplies alive as true.
    if (home) home->Push(std::move(job));
    else PushUi(std::bind(std::move(job), true));
}

// Ends the connection once; later calls return at m_dead. Waiters, role seekers and exports are
// taken out under the lock, while waking and releasing come after it, since releasing an object
// can lead back into this channel.
void Channel::Close() {
    std::map<std::uint32_t, Export> exports;
    std::vector<std::shared_ptr<Apartment>> wake;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_dead) return;
        m_dead = true;
        for (auto& [call, w] : m_waiters) {
            w->failed = true;
            w->done = true;
            wake.push_back(w->apartment);
        }
        m_waiters.clear();
        for (const auto& a : m_roleWanters) wake.push_back(a);
        m_roleWanters.clear();
        exports.swap(m_exports);
    }
    ::shutdown(m_fd, SHUT_RDWR);
    for (const auto& a : wake) a->WakeIfWaiting();
    // The peer's references go, each on the home of its object.
    for (auto& [id, e] : exports) {
        IDispatch* object = e.object;
        const int refs = e.refs;
        auto release = [object, refs](bool) {
            for (int k = 0; k < refs; ++k) object->Release();
        };
        if (e.home) e.home->Push(release);
        else PushUi([release] { release(true); });
    }
}

// Only the side that opened the connection closes it for lack of use, when it holds no proxies and
// the peer holds none of its objects. With one sink still exported, for example, it stays open.
void Channel::MaybeEnd() {
    bool end;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        end = m_initiator && !m_dead && m_proxies == 0 && m_exports.empty();
    }
    if (end) Close();
}

void Channel::ProxyMade() {
    std::lock_guard<std::mutex> lock(m_lock);
    ++m_proxies;
}

void Channel::ProxyGone() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        --m_proxies;
    }
    MaybeEnd();
}

// Puts the object at id 0, at home on the UI thread. No AddRef is made: the caller's reference
// passes to the table and is released with it.
void Channel::SetRoot(IDispatch* root) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_exports[0] = Export{root, 1, nullptr};
}

IDispatch* Channel::Exported(std::uint32_t id) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_exports.find(id);
    if (it == m_exports.end()) return nullptr;
    // Taken under the lock, so a release arriving on another thread cannot destroy the object
    // between lookup and use. The caller must release it.
    it->second.object->AddRef();
    return it->second.object;
}

// Gives back one of the references the peer holds. An object handed over twice has refs 2 under
// one id, and the entry goes with the second release.
void Channel::Release(std::uint32_t id) {
    IDispatch* object = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_exports.find(id);
        if (it == m_exports.end()) return;
        object = it->second.object;
        if (--it->second.refs == 0) m_exports.erase(it);
    }
    // Outside the lock, because the last release can run a destructor that drops proxies of this
    // same channel, and ProxyGone takes m_lock.
    object->Release();
    MaybeEnd();
}

// ---- Proxies -------------------------------------------------------------------------------

namespace {

// The client-side faces of dual interfaces (RegisterDualFace).
struct DualFaces {
    std::mutex m;
    std::vector<std::pair<IID, std::function<IUnknown*(IDispatch*)>>> makers;
};
DualFaces& Faces() {
    static DualFaces* faces = new DualFaces;
    return *faces;
}
// Returns a copy, so the maker runs without the table's lock and may itself register or query
// faces. Empty when the interface has no face.
std::function<IUnknown*(IDispatch*)> FaceMaker(REFIID riid) {
    DualFaces& f = Faces();
    std::lock_guard<std::mutex> lock(f.m);
    for (const auto& [iid, maker] : f.makers)
        if (IsEqualGUID(iid, riid)) return maker;
    return {};
}

// Private interface id that Proxy::QueryInterface answers, which lets AsProxy recognise a proxy
// behind an arbitrary IUnknown.
const IID kProxyIdentity = {0x4f2b9c10, 0x7d3e, 0x4a55, {0x8e, 0x21, 0x93, 0x0c, 0x5a, 0x6b, 0x1f, 0x72}};

class Proxy;
Proxy* AsProxy(IUnknown* object);

// An HRESULT answer (and what follows it) of a request about the proxy's object.
HRESULT Ask(Channel& channel, std::uint8_t type, const Out& body, std::string* reply) {
    // The reply is left whole for the caller, who may need what follows the HRESULT, as Advise
    // does for its cookie. A lost connection and a reply too short both become RPC_E_DISCONNECTED.
    if (!channel.Call(type, body.bytes, reply)) return RPC_E_DISCONNECTED;
    In in{*reply};
    const HRESULT hr = static_cast<HRESULT>(in.U32());
    return in.ok ? hr : RPC_E_DISCONNECTED;
}

// Stands for one object of the peer. It holds one of the references the peer's table counts and
// returns it with kRelease when its own count reaches zero; the AddRef and Release calls before
// that stay local.
class Proxy : public DispatchWithoutTypeInfo<>, public ISupportErrorInfo, public IConnectionPointContainer {
public:
    Proxy(std::shared_ptr<Channel> channel, std::uint32_t id, std::uint8_t offers, const IID* also)
        : m_channel(std::move(channel)), m_id(id), m_offers(offers), m_hasAlso(also != nullptr) {
        if (also) m_also = *also;
        m_channel->ProxyMade();
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // The extra interface is answered with the IDispatch pointer, which suits event sinks. It
        // is set for sinks received in an Advise request.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, kProxyIdentity) ||
            (m_hasAlso && IsEqualIID(riid, m_also)))
            *ppv = static_cast<IDispatch*>(this);
        else if (IsEqualIID(riid, IID_ISupportErrorInfo) && (m_offers & kHasErrorInfo))
            *ppv = static_cast<ISupportErrorInfo*>(this);
        else if (IsEqualIID(riid, IID_IConnectionPointContainer) && (m_offers & kHasConnectionPoints))
            *ppv = static_cast<IConnectionPointContainer*>(this);
        else if (auto maker = FaceMaker(riid)) return QueryDualFace(riid, maker, ppv);
        // Reached with nothing set when no branch matched, or when the object did not offer that
        // interface in m_offers.
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        ULONG n = --m_refs;
        if (n == 0) {
            // The release is posted before ProxyGone, which may find the channel unused and close
            // it. The channel pointer is moved out first, so that it outlives this object.
            Out o;
            o.U32(m_id);
            m_channel->Post(kRelease, o.bytes);
            std::shared_ptr<Channel> channel = std::move(m_channel);
            delete this;
            channel->ProxyGone();
        }
        return n;
    }
    // The errors of calls through the proxy come back as EXCEPINFO and as the thread's error
    // object, whatever the interface.
    HRESULT InterfaceSupportsErrorInfo(REFIID) override { return S_OK; }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** pp) override;

    Channel& Link() { return *m_channel; }
    std::uint32_t Id() const { return m_id; }

    // Asks the object whether it answers the interface; the face over this proxy when it does.
    HRESULT QueryDualFace(REFIID riid, const std::function<IUnknown*(IDispatch*)>& maker, void** ppv) {
        Out o;
        o.U32(m_id);
        o.Iid(riid);
        std::string reply;
        // A successful query only proves that the object answers the interface; the peer keeps no
        // extra reference for it.
        HRESULT hr = Ask(*m_channel, kQuery, o, &reply);
        if (FAILED(hr)) return hr;
        IUnknown* face = maker(static_cast<IDispatch*>(this));
        if (!face) return E_NOINTERFACE;
        *ppv = face;  // the maker's reference
        return S_OK;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (!names || !ids) return E_POINTER;
        HRESULT hr = S_OK;
        for (UINT k = 0; k < count; ++k) {
            ids[k] = DISPID_UNKNOWN;
            // Only the member name, the first entry, is asked of the peer. Names of arguments get
            // DISPID_UNKNOWN, so a request with two names ends as DISP_E_UNKNOWNNAME even if the
            // first was found.
            if (k > 0) {
                hr = DISP_E_UNKNOWNNAME;
                continue;
            }
            Out o;
            o.U32(m_id);
            o.Text(names[k], std::wcslen(names[k]));
            std::string reply;
            if (!m_channel->Call(kNames, o.bytes, &reply)) return RPC_E_DISCONNECTED;
            In in{reply};
            hr = static_cast<HRESULT>(in.U32());
            ids[k] = static_cast<DISPID>(in.U32());
            if (!in.ok) return RPC_E_DISCONNECTED;
        }
        return hr;
    }
    // Sends target, id, flags, argument count, the arguments and the put flag. It then reads
    // result, by-reference values and error fields in the order Serve writes them; both sides must
    // change together.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                   UINT*) override {
        Out o;
        o.bytes.reserve(256);  // a call's request grows once, not step by step
        o.U32(m_id);
        o.U32(static_cast<std::uint32_t>(id));
        o.U16(flags);
        UINT count = params ? params->cArgs : 0;
        o.U32(count);
        Channel& channel = *m_channel;
        auto toWire = [&channel](IDispatch* d) { return channel.ToWire(d); };
        // First argument first on the wire.
        for (UINT i = 0; i < count; ++i) {
            // DISPPARAMS holds arguments last first, so with three of them i = 0 takes rgvarg[2],
            // the first one.
            const VARIANT& a = params->rgvarg[count - 1 - i];
            o.U8((a.vt & VT_BYREF) ? 1 : 0);
            PutVariant(o, a, toWire);
        }
        // Of named arguments the wire knows the value of a property put, sent as one flag byte
        // from which Serve rebuilds the name.
        bool named = params && params->cNamedArgs == 1 && params->rgdispidNamedArgs &&
                     params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
        o.U8(named ? 1 : 0);
        std::string reply;
        if (!channel.Call(kInvoke, o.bytes, &reply)) return RPC_E_DISCONNECTED;
        In in{reply};
        HRESULT hr = static_cast<HRESULT>(in.U32());
        auto fromWire = [&channel](std::uint8_t kind, std::uint32_t oid) { return channel.FromWire(kind, oid); };
        VARIANT value;
        if (!GetVariant(in, &value, fromWire)) return RPC_E_DISCONNECTED;
        // The caller takes over the value, and with it any string or reference inside; without a
        // result pointer it is cleared here.
        if (result) *result = value;
        else VariantClear(&value);
        std::uint32_t outs = in.U32();
        for (std::uint32_t k = 0; k < outs && in.ok; ++k) {
            std::uint32_t index = in.U32();
            VARIANT back;
            // The index comes from the peer and is checked before it is used on the caller's
            // array.
            if (!GetVariant(in, &back, fromWire) || index >= count) {
                VariantClear(&back);
                break;
            }
            // Indexes on the wire count from the first argument: with three arguments, index 0
            // goes back to rgvarg[2].
            WriteBack(params->rgvarg[count - 1 - index], back);
            VariantClear(&back);
        }
        HRESULT scode = static_cast<HRESULT>(in.U32());
        std::wstring source = in.Text(), description = in.Text();
        if (!in.ok) return RPC_E_DISCONNECTED;
        if (hr == DISP_E_EXCEPTION) {
            // Set in addition to EXCEPINFO, so callers that go through a dual face and see only
            // the HRESULT can still fetch the description.
            SetThreadError(description.c_str(), source.c_str(), IID_IDispatch);
            if (excep) {
                *excep = EXCEPINFO{};
                excep->scode = scode;
                excep->bstrSource = SysAllocString(source.c_str());
                excep->bstrDescription = SysAllocString(description.c_str());
            }
        }
        return hr;
    }

private:
    // Stores a value that came back into the caller's by-reference argument.
    static void WriteBack(VARIANT& arg, VARIANT& back) {
        // Converts to the type the caller's pointer has, since the object saw each by-reference
        // argument as a VARIANT and may have stored another type. A number that does not convert
        // leaves the variable as it was.
        if (!(arg.vt & VT_BYREF)) return;
        VARTYPE vt = arg.vt & ~VT_BYREF;
        LONG n = 0;
        double d = 0;
        std::wstring t;
        switch (vt) {
            case VT_VARIANT: VariantClear(arg.pvarVal); VariantCopy(arg.pvarVal, &back); break;
            case VT_I4: if (ArgInt(back, &n)) *arg.plVal = n; break;
            case VT_I2: if (ArgInt(back, &n)) *arg.piVal = static_cast<short>(n); break;
            case VT_BOOL: *arg.pboolVal = back.vt == VT_BOOL ? back.boolVal : VARIANT_FALSE; break;
            case VT_R8: if (ArgDouble(back, &d)) *arg.pdblVal = d; break;
            case VT_R4: if (ArgDouble(back, &d)) *arg.pfltVal = static_cast<float>(d); break;
            case VT_BSTR:
                if (back.vt == VT_BSTR) {  // the string that came back is handed over as it is
                    SysFreeString(*arg.pbstrVal);
                    *arg.pbstrVal = back.bstrVal;
                    // The string now belongs to the caller's variable. Emptying the variant keeps
                    // the VariantClear in Invoke from freeing it.
                    back.vt = VT_EMPTY;
                } else if (ArgText(back, &t)) {
                    SysFreeString(*arg.pbstrVal);
                    *arg.pbstrVal = SysAllocStringLen(t.data(), static_cast<UINT>(t.size()));
                }
                break;
            case VT_DISPATCH:
                if (back.vt == VT_DISPATCH) {
                    if (*arg.ppdispVal) (*arg.ppdispVal)->Release();
                    *arg.ppdispVal = back.pdispVal;
                    // The variant keeps its own reference, which Invoke clears afterwards, so the
                    // caller's variable needs one more.
                    if (back.pdispVal) back.pdispVal->AddRef();
                }
                break;
            default: break;
        }
    }

    // Starts at one, the reference MakeProxy hands to its caller.
    std::atomic<ULONG> m_refs{1};
    std::shared_ptr<Channel> m_channel;
    std::uint32_t m_id;
    std::uint8_t m_offers;
    bool m_hasAlso;
    IID m_also{};
};

// The proxy behind the object, or null for anything else, null included. It may belong to another
// channel, so callers that care compare Link(). The result is not an added reference.
Proxy* AsProxy(IUnknown* object) {
    void* p = nullptr;
    if (!object || FAILED(object->QueryInterface(kProxyIdentity, &p)) || !p) return nullptr;
    // The pointer came out of QueryInterface as an IDispatch, so it must go back through that type
    // to reach the right base of Proxy.
    auto* proxy = static_cast<Proxy*>(static_cast<IDispatch*>(p));
    proxy->Release();  // the caller holds its own reference
    return proxy;
}

// A connection point of the peer's object: sinks are handed over as references the peer
// calls back (its Advise holds them until Unadvise or the end of its object).
class ProxyPoint final : public IConnectionPoint {
public:
    // The reference to the proxy keeps both the object's id and the channel valid for as long as
    // somebody holds the point.
    ProxyPoint(Proxy* owner, const IID& iid) : m_owner(owner), m_iid(iid) { m_owner->AddRef(); }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IConnectionPoint)) {
            *ppv = static_cast<IConnectionPoint*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        ULONG n = --m_refs;
        if (n == 0) {
            static_cast<IDispatch*>(m_owner)->Release();
            delete this;
        }
        return n;
    }
    HRESULT GetConnectionInterface(IID* iid) override {
        if (!iid) return E_POINTER;
        *iid = m_iid;
        return S_OK;
    }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** pp) override {
        if (!pp) return E_POINTER;
        m_owner->AddRef();
        *pp = static_cast<IConnectionPointContainer*>(m_owner);
        return S_OK;
    }
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override {
        if (!sink || !cookie) return E_POINTER;
        *cookie = 0;
        IDispatch* d = nullptr;
        if (FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))) || !d)
            return CONNECT_E_CANNOTCONNECT;
        Out o;
        o.U32(m_owner->Id());
        o.Iid(m_iid);
        // The export table takes its own reference to the sink, so the local one can go at once.
        // If the peer does not keep the sink, its proxy dies there and sends the release back.
        const auto wired = m_owner->Link().ToWire(d);
        d->Release();
        o.U8(wired.first);
        o.U32(wired.second);
        std::string reply;
        HRESULT hr = Ask(m_owner->Link(), kAdvise, o, &reply);
        // Reads the same reply again: Ask used the HRESULT, so that is skipped to reach the
        // cookie.
        In in{reply};
        in.U32();
        const DWORD given = in.U32();
        if (SUCCEEDED(hr)) *cookie = given;
        return hr;
    }
    HRESULT Unadvise(DWORD cookie) override {
        Out o;
        o.U32(m_owner->Id());
        o.Iid(m_iid);
        // The cookie is the one the peer's connection point gave out; nothing is translated or
        // remembered on this side.
        o.U32(cookie);
        std::string reply;
        return Ask(m_owner->Link(), kUnadvise, o, &reply);
    }

private:
    std::atomic<ULONG> m_refs{1};
    Proxy* m_owner;
    IID m_iid;
};

HRESULT Proxy::FindConnectionPoint(REFIID riid, IConnectionPoint** pp) {
    if (!pp) return E_POINTER;
    *pp = nullptr;
    Out o;
    o.U32(m_id);
    o.Iid(riid);
    std::string reply;
    // The peer only confirms that the point exists. It keeps nothing for it and looks the point up
    // again at each Advise and Unadvise.
    const HRESULT hr = Ask(*m_channel, kFindPoint, o, &reply);
    if (FAILED(hr)) return hr;
    *pp = new ProxyPoint(this, riid);
    return S_OK;
}

// The connection point of the object for the interface (a reference), or the failure.
HRESULT PointOf(IDispatch* object, REFIID iid, IConnectionPoint** point) {
    *point = nullptr;
    IConnectionPointContainer* container = nullptr;
    HRESULT hr = object->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
    if (FAILED(hr) || !container) return CONNECT_E_NOCONNECTION;
    hr = container->FindConnectionPoint(iid, point);
    container->Release();
    // A container that reports success without a point counts as having none, so callers may use
    // the pointer after any success.
    if (SUCCEEDED(hr) && !*point) hr = CONNECT_E_NOCONNECTION;
    return hr;
}

}  // namespace

IDispatch* MakeProxy(std::shared_ptr<Channel> channel, std::uint32_t id, std::uint8_t offers, const IID* also) {
    return new Proxy(std::move(channel), id, offers, also);
}

// Zero when the object is not a proxy, that is, when it lives in this process or comes from
// elsewhere.
DWORD ProxyProcess(IUnknown* object) {
    Proxy* proxy = AsProxy(object);
    return proxy ? proxy->Link().PeerProcess() : 0;
}

// Turns an object into a kind and an id, counting one reference for the peer each time. The object
// must not be null.
std::pair<std::uint8_t, std::uint32_t> Channel::ToWire(IDispatch* object) {
    // An object that came from this peer goes home under its own id, so the peer gets the original
    // back and not a proxy to a proxy. A proxy of another channel is exported like a local object.
    if (Proxy* proxy = AsProxy(object); proxy && &proxy->Link() == this) return {kObjReceivers, proxy->Id()};
    // Calls to it run where it is at home: on the UI thread for what the UI thread hands out,
    // else on the thread that hands it out.
    std::shared_ptr<Apartment> home = IsUiThread() ? nullptr : CurrentApartment();
    // From now on the peer can send calls to this thread, so its waits must watch for jobs as well
    // as for the reply.
    if (home) home->reachable = true;
    std::uint32_t id = 0;
    bool listen = false;
    object->AddRef();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // An entry is reused only for the same object at the same home, so calls keep to the
        // thread that handed it out. The root is left out, because id 0 means "not found" here.
        for (auto& [n, e] : m_exports)
            if (n != 0 && e.object == object && e.home == home) {
                ++e.refs;
                id = n;
                break;
            }
        if (!id) {
            id = m_nextExport++;
            m_exports[id] = Export{object, 1, home};
        }
        // The peer may call it any time: a listener reads while no call of this side waits.
        listen = m_initiator && !m_listening;
    }
    if (listen) StartListener();
    return {kObjSenders, id};
}

// The kinds are named from the sender's side: the sender's object becomes a proxy here, the
// receiver's is one of ours, found in the table. The result carries a reference, and is null for
// an id no longer exported or another kind.
IDispatch* Channel::FromWire(std::uint8_t kind, std::uint32_t id) {
    if (kind == kObjSenders) return MakeProxy(shared_from_this(), id, 0);
    if (kind == kObjReceivers) return Exported(id);
    return nullptr;
}

// Carries out one request on the home thread of its object and replies. A failing call is an
// ordinary answer with its HRESULT; a request that cannot be decoded sends no answer and closes
// the channel instead.
void Channel::Serve(std::uint8_t type, std::uint32_t call, const std::string& payload) {
    In in{payload};
    // Passes over the call number, which Dispatch left in the payload of requests.
    in.U32();
    IDispatch* target = Exported(in.U32());
    Out o;
    o.bytes.reserve(256);
    if (!target) {
        o.U32(static_cast<std::uint32_t>(RPC_E_DISCONNECTED));
        return Reply(call, o.bytes);
    }
    auto toWire = [this](IDispatch* d) { return ToWire(d); };
    auto fromWire = [this](std::uint8_t kind, std::uint32_t id) { return FromWire(kind, id); };
    // Says whether the request could be decoded, not whether the call succeeded.
    bool ok = true;
    switch (type) {
        case kQuery: {
            const IID iid = in.Iid();
            if (!(ok = in.ok)) break;
            void* p = nullptr;
            HRESULT hr = target->QueryInterface(iid, &p);
            // Only the yes or no is wanted, so the pointer is given back at once. Success with a
            // null pointer is reported as E_NOINTERFACE.
            if (SUCCEEDED(hr) && p) static_cast<IUnknown*>(p)->Release();
            else if (SUCCEEDED(hr)) hr = E_NOINTERFACE;
            o.U32(static_cast<std::uint32_t>(hr));
            break;
        }
        case kNames: {
            std::wstring name = in.Text();
            if (!(ok = in.ok)) break;
            LPOLESTR names[1] = {name.data()};
            DISPID dispid = DISPID_UNKNOWN;
            HRESULT hr = target->GetIDsOfNames(IID_NULL, names, 1, 0, &dispid);
            o.U32(static_cast<std::uint32_t>(hr));
            o.U32(static_cast<std::uint32_t>(dispid));
            break;
        }
        case kFindPoint:
        case kAdvise:
        case kUnadvise: {
            const IID iid = in.Iid();
            IDispatch* sink = nullptr;
            DWORD cookie = 0;
            if (type == kAdvise) {
                const std::uint8_t kind = in.U8();
                const std::uint32_t id = in.U32();
                // The sink answers the event interface as its IDispatch, as sinks do.
                if (in.ok && kind == kObjSenders) sink = MakeProxy(shared_from_this(), id, 0, &iid);
                else if (in.ok && kind == kObjReceivers) sink = Exported(id);
                else ok = false;
            } else if (type == kUnadvise) {
                cookie = in.U32();
            }
            if (!(ok = ok && in.ok)) break;
            IConnectionPoint* point = nullptr;
            HRESULT hr = PointOf(target, iid, &point);
            // A sink that is null, because its id is no longer exported, makes the request fail
            // without harm to the connection.
            if (SUCCEEDED(hr) && type == kAdvise) hr = sink ? point->Advise(sink, &cookie) : E_POINTER;
            if (SUCCEEDED(hr) && type == kUnadvise) hr = point->Unadvise(cookie);
            if (point) point->Release();
            // Drops this function's own reference; the connection point holds its own if it kept
            // the sink.
            if (sink) sink->Release();
            o.U32(static_cast<std::uint32_t>(hr));
            o.U32(static_cast<std::uint32_t>(cookie));
            break;
        }
        case kInvoke: {
            DISPID dispid = static_cast<DISPID>(in.U32());
            WORD flags = in.U16();
            std::uint32_t count = in.U32();
            // The count is checked before any array is sized from it. A call with 65 arguments
            // ends the connection.
            if (!in.ok || count > 64) {
                ok = false;
                break;
            }
            // On the stack for the usual few arguments.
            constexpr std::uint32_t kFew = 8;
            VARIANT fewValues[kFew], fewArgs[kFew];
            char fewByRef[kFew] = {};
            std::vector<VARIANT> manyValues, manyArgs;
            std::vector<char> manyByRef;
            if (count > kFew) {
                manyValues.resize(count);
                manyArgs.resize(count);
                manyByRef.assign(count, 0);
            }
            VARIANT* values = count > kFew ? manyValues.data() : fewValues;
            VARIANT* argv = count > kFew ? manyArgs.data() : fewArgs;
            char* byRef = count > kFew ? manyByRef.data() : fewByRef;
            // All are initialised before the first is decoded, so the clean-up below can clear
            // every one even if the second of five fails.
            for (std::uint32_t i = 0; i < count; ++i) VariantInit(&values[i]);
            for (std::uint32_t i = 0; i < count && ok; ++i) {
                byRef[i] = static_cast<char>(in.U8());
                ok = GetVariant(in, &values[i], fromWire);
            }
            std::uint8_t named = in.U8();
            if (!ok || !in.ok) {
                for (std::uint32_t i = 0; i < count; ++i) VariantClear(&values[i]);
                ok = false;
                break;
            }
            // Arguments last first, by-reference ones pointing at copies.
            for (std::uint32_t i = 0; i < count; ++i) {
                VARIANT& a = argv[count - 1 - i];
                VariantInit(&a);
                if (byRef[i]) {
                    // The object writes into values[i] through this pointer, and that is what goes
                    // back to the caller, whatever type the caller's variable has.
                    a.vt = VT_BYREF | VT_VARIANT;
                    a.pvarVal = &values[i];
                } else {
                    // A plain copy sharing strings and references with values[i]. So values is
                    // cleared at the end and argv is not; clearing both would free them twice.
                    a = values[i];
                }
            }
            DISPID put = DISPID_PROPERTYPUT;
            // For a property put, rgvarg[0], the last argument, is the new value, which is what
            // the single named id refers to.
            DISPPARAMS params{count ? argv : nullptr, named ? &put : nullptr, count, named ? 1u : 0u};
            VARIANT result;
            VariantInit(&result);
            EXCEPINFO excep{};
            HRESULT hr = target->Invoke(dispid, IID_NULL, 0, flags, &params, &result, &excep, nullptr);
            o.U32(static_cast<std::uint32_t>(hr));
            PutVariant(o, result, toWire);
            std::uint32_t outs = 0;
            for (std::uint32_t i = 0; i < count; ++i) outs += byRef[i] ? 1 : 0;
            o.U32(outs);
            // Each value goes with its index, counted from the first argument. For (by value, by
            // reference, by reference) outs is 2 and the indexes are 1 and 2.
            for (std::uint32_t i = 0; i < count; ++i)
                if (byRef[i]) {
                    o.U32(i);
                    PutVariant(o, values[i], toWire);
                }
            o.U32(static_cast<std::uint32_t>(excep.scode));
            o.Text(excep.bstrSource ? excep.bstrSource : L"", excep.bstrSource ? SysStringLen(excep.bstrSource) : 0);
            o.Text(excep.bstrDescription ? excep.bstrDescription : L"",
                   excep.bstrDescription ? SysStringLen(excep.bstrDescription) : 0);
            // The object allocated these strings for its caller, which is this function; null is
            // allowed.
            SysFreeString(excep.bstrSource);
            SysFreeString(excep.bstrDescription);
            SysFreeString(excep.bstrHelpFile);
            // The result is already encoded, and an object in it has its own reference in the
            // export table, so clearing it does not take it from the peer.
            VariantClear(&result);
            for (std::uint32_t i = 0; i < count; ++i) VariantClear(&values[i]);
            break;
        }
        default: ok = false;
    }
    target->Release();
    if (!ok) return Close();  // a request that breaks the format ends the connection
    Reply(call, o.bytes);
}

}  // namespace vemo::platform::com::remote

namespace vemo::platform::com {

using remote::Apartment;
using remote::CurrentApartment;

void SetCallWaitHooks(const CallWaitHooks& hooks) { remote::g_hooks = hooks; }

void ServeThreadCalls() {
    std::shared_ptr<Apartment> apartment = CurrentApartment();
    // Cleared before the jobs run: a job pushed while they run then posts a new wake, where the
    // old flag would have suppressed it.
    apartment->m_posted = false;
    apartment->RunJobs();
    if (remote::IsUiThread()) remote::RunUiJobs();
}

// A second registration for the same interface replaces the first. The maker is given the proxy
// and must return a face with a reference for the caller, or null.
void RegisterDualFace(REFIID iid, std::function<IUnknown*(IDispatch* proxy)> maker) {
    remote::DualFaces& f = remote::Faces();
    std::lock_guard<std::mutex> lock(f.m);
    for (auto& entry : f.makers)
        if (IsEqualGUID(entry.first, iid)) {
            entry.second = std::move(maker);
            return;
        }
    f.makers.emplace_back(iid, std::move(maker));
}

DWORD RemoteProcessId(IUnknown* object) { return remote::ProxyProcess(object); }

// The calling thread becomes the UI thread, so this must be called there. The notifier itself runs
// on whichever thread pushes a job.
void SetRemoteCallNotifier(std::function<void()> notify) {
    remote::BecomeUiThread();
    remote::CallQueue& q = remote::Queue();
    std::lock_guard<std::mutex> lock(q.m);
    q.notify = std::move(notify);
}

// Meant for waiting only: the queue sets and resets it, and a reset by a caller would hide jobs
// until the queue had emptied once.
void* RemoteCallEvent() { return remote::Queue().event; }

// Runs at most one job and tells whether more wait, so a message loop can handle other work in
// between.
bool ServeOneRemoteCall() {
    remote::BecomeUiThread();
    remote::RunOneUiJob();
    remote::CallQueue& q = remote::Queue();
    std::lock_guard<std::mutex> lock(q.m);
    return !q.jobs.empty();
}

void ServeRemoteCalls() {
    remote::BecomeUiThread();
    remote::RunUiJobs();
}

}  // namespace vemo::platform::com

using namespace vemo::platform::com;

// Waits for one of the handles while still serving calls into this thread's objects. With a
// timeout of 0 it runs waiting jobs, tests the handles once and returns RPC_S_CALLPENDING if none
// is signalled.
HRESULT CoWaitForMultipleHandles(DWORD flags, DWORD timeout, ULONG count, HANDLE* handles, DWORD* index) {
    // At most 62 handles, because the apartment's event is added to them and the system's waits
    // accept a limited number.
    if (!index || (count && !handles) || count >= 63 || (flags & COWAIT_WAITALL)) return E_INVALIDARG;
    *index = 0;
    std::shared_ptr<Apartment> apartment = CurrentApartment();
    const bool pump = (flags & COWAIT_DISPATCH_WINDOW_MESSAGES) && remote::WithMessages();
    const bool ui = remote::IsUiThread();
    const int before = apartment->waiting.exchange(2);
    std::vector<HANDLE> all(handles, handles + count);
    // Placed last, so the caller's handles keep their indexes and the index equal to count means a
    // call has come.
    all.push_back(apartment->WakeEvent());
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout == INFINITE ? 0 : timeout);
    HRESULT hr = RPC_S_CALLPENDING;
    for (;;) {
        // Runs before each wait, as jobs may have been queued before the waiting mode was set.
        apartment->RunJobs();
        if (ui) remote::RunUiJobs();
        DWORD left = INFINITE;
        if (timeout != INFINITE) {
            const auto now = std::chrono::steady_clock::now();
            // Recomputed each round, so served calls do not lengthen the timeout. Rounding up
            // turns the last 0.4 ms into a wait of 1 ms, where rounding down would spin with 0.
            left = now >= until ? 0
                                : static_cast<DWORD>(
                                      std::chrono::ceil<std::chrono::milliseconds>(until - now).count());
        }
        const DWORD n = static_cast<DWORD>(all.size());
        const DWORD r = pump ? remote::g_hooks.wait(n, all.data(), left) : WaitForMultipleObjects(n, all.data(), FALSE, left);
        if (r == WAIT_OBJECT_0 + count) continue;  // a call for this thread
        if (r == WAIT_TIMEOUT) break;
        if (r < WAIT_OBJECT_0 + count) {
            *index = r - WAIT_OBJECT_0;
            hr = S_OK;
        } else if (r >= WAIT_ABANDONED_0 && r < WAIT_ABANDONED_0 + count) {
            *index = r - WAIT_ABANDONED_0;
            hr = S_OK;
        } else {
            hr = HRESULT_FROM_WIN32(GetLastError());
        }
        break;
    }
    apartment->waiting = before;
    apartment->WakeIfJobs();
    return hr;
}
