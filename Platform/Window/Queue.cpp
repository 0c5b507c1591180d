// Per-thread message queues: posting, sending across threads, retrieval, timers, waits.

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "Platform/Com/Remoting.h"
#include "Platform/System/Handle.h"
#include "Platform/Window/Display.h"
#include "Platform/Window/Internal.h"
#include "Platform/Window/SharedInternal.h"

namespace vemo::platform::window::detail {

namespace {

using Clock = std::chrono::steady_clock;

// ---- Clock ------------------------------------------------------------------------------

struct ClockState {
    // Guards fn only; custom is read without it, which keeps ClockNow free of locking while the
    // steady clock is in use.
    std::mutex lock;
    // Shared so that ClockNow can copy the pointer and call outside the lock; a function replaced
    // meanwhile lives until that call returns.
    std::shared_ptr<std::function<ULONGLONG()>> fn;
    std::atomic<bool> custom{false};
};
ClockState& TheClock() {
    // Never destroyed, since threads may still ask for the time while the process exits.
    static auto* c = new ClockState();
    return *c;
}

// Counts from the epoch of Clock, which is what lets WaitOnQueue turn a due time straight back
// into a Clock::time_point.
ULONGLONG SteadyMs() {
    return static_cast<ULONGLONG>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

bool CustomClock() { return TheClock().custom.load(std::memory_order_acquire); }

// ---- Registry of queues -----------------------------------------------------------------

struct Registry {
    std::mutex lock;
    // Weak references: the registry finds queues by thread id but does not keep them alive, so a
    // lookup must be ready for a null result.
    std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>> queues;
};
Registry& R() {
    static auto* r = new Registry();
    return *r;
}

void EndQueue(const std::shared_ptr<ThreadQueue>& q);

// The destructor runs at thread exit and ends the queue, which releases senders still waiting for
// an answer.
struct ThreadState {
    std::shared_ptr<ThreadQueue> queue;
    // A stack, innermost creation last, because creating one window can create another before the
    // first has taken its object.
    std::vector<void*> creating;
    ~ThreadState() {
        if (queue) EndQueue(queue);
    }
};
thread_local ThreadState t_state;
// Caches the thread id, 0 meaning not asked yet, so that the system call is made once per thread.
thread_local DWORD t_tid = 0;
thread_local IdleHook t_idle = nullptr;
// Set while the hook runs, so a hook that itself peeks or waits for messages does not start itself
// again.
thread_local bool t_inIdle = false;

// Nothing to retrieve at all (q.m held).
bool IdleLocked(const ThreadQueue& q) {
    if (!q.sent.empty() || !q.posted.empty() || !q.local.empty() || !q.input.empty() || q.quit || !q.paint.empty())
        return false;
    for (const Timer& t : q.timers) {
        if (t.ready) return false;
    }
    return true;
}

// The display of this thread, when it runs one.
Display* ThreadDisplay() {
    // Another thread may run the display, and then this one must wait on its own condition
    // variable instead.
    Display* d = ChosenDisplay();
    return d && d->ServesThisThread() ? d : nullptr;
}

// Runs work with q.m released (held on entry and on return) and tells whether the queue
// changed meanwhile. A sender or poster that came while the lock was free found no thread
// blocked and woke none: the caller must look at the queue again before it blocks.
template <class Work>
bool Unlocked(ThreadQueue& q, QueueLock& l, Work&& work, bool* changed) {
    // Touch counts changes only while watchers is above zero, so this must be raised before the
    // counter is read and the lock released.
    ++q.watchers;
    const uint64_t seen = q.changes.load(std::memory_order_acquire);
    l.unlock();
    const bool did = work();
    l.lock();
    --q.watchers;
    *changed = q.changes.load(std::memory_order_acquire) != seen;
    return did;
}

// Dispatches the display's ready events (q.m held; released meanwhile); true when any was
// or when the queue changed meanwhile.
bool ServeDisplay(ThreadQueue& q, QueueLock& l) {
    Display* d = ThreadDisplay();
    if (!d) return false;
    bool changed = false;
    const bool any = Unlocked(q, l, [d] { return d->DispatchReady(); }, &changed);
    return any || changed;
}

// Runs the thread's idle hook when the queue is idle (q.m held; released meanwhile); true
// when it did something or the queue changed meanwhile.
bool RunIdleHook(ThreadQueue& q, QueueLock& l) {
    // The hook runs only when there is nothing to retrieve, so it never delays a message that is
    // already queued.
    if (!t_idle || t_inIdle || !IdleLocked(q)) return false;
    bool changed = false;
    const bool did = Unlocked(q, l, [] {
        t_inIdle = true;
        const bool d = t_idle();
        t_inIdle = false;
        return d;
    }, &changed);
    return did || changed;
}

// Closes the queue in a fixed order: the thread's windows are forgotten, the queue is marked dead
// and emptied under its lock, the waiting senders are answered, and last the registry entry goes.
void EndQueue(const std::shared_ptr<ThreadQueue>& q) {
    ForgetThreadWindows(q->tid);
    std::deque<std::shared_ptr<SentMessage>> pending;
    {
        std::lock_guard<QueueMutex> g(q->m);
        // PushPosted, PushInput and SendInternal test this under the same lock, so none of them
        // can add anything after the clearing below.
        q->dead = true;
        pending.swap(q->sent);
        q->sentWaiting.store(0);
        q->timers.clear();
        q->posted.clear();
        q->local.clear();
        q->localCount.store(0);
        q->paint.clear();
        q->input.clear();
    }
    // CompleteSent locks the sender's queue. Doing this after q->m is released avoids holding two
    // queue locks at once. The senders receive 0 and no error.
    for (auto& s : pending) CompleteSent(*s, 0, 0);
    std::lock_guard<std::mutex> g(R().lock);
    auto it = R().queues.find(q->tid);
    // The system may already have given this thread id to a new thread whose queue took the slot;
    // only the queue that is ending is removed.
    if (it != R().queues.end() && it->second.lock() == q) R().queues.erase(it);
}

// Wakes threads in MsgWaitForMultipleObjects. Such a thread holds WaitLock from its check until it
// sleeps, so taking and dropping the lock first ensures the notification cannot fall between the
// two and be lost.
void NotifyMsgWaiters() {
    { std::lock_guard<std::mutex> g(WaitLock()); }
    WaitCondition().notify_all();
}

// ---- Retrieval --------------------------------------------------------------------------

struct Filter {
    enum Kind { Any, ThreadOnly, Windows } kind = Any;
    std::vector<HWND> wins;
    UINT min = 0;
    UINT max = 0;
};

bool MatchWnd(const Filter& f, HWND h) {
    switch (f.kind) {
        case Filter::Any: return true;
        // Thread messages are those posted without a window, through PostThreadMessageW or a null
        // handle.
        case Filter::ThreadOnly: return h == nullptr;
        default: return std::find(f.wins.begin(), f.wins.end(), h) != f.wins.end();
    }
}

// A range of 0 to 0 means no filter. Otherwise both ends are included: 15 to 20 lets 15 and 20
// through, and a range with min above max matches nothing.
bool MatchMsg(const Filter& f, UINT m) {
    if (f.min == 0 && f.max == 0) return true;
    return m >= f.min && m <= f.max;
}

// The caller holds S().lock, which FindLocked relies on. A child whose handle no longer resolves
// is left out.
void CollectTree(const std::shared_ptr<Window>& w, std::vector<HWND>& out) {
    out.push_back(w->hwnd);
    for (HWND c : w->children) {
        if (auto cw = FindLocked(c)) CollectTree(cw, out);
    }
}

// The window tree is collected once per call, so a child created while GetMessageW is waiting is
// not covered by that call's filter.
bool MakeFilter(HWND h, UINT min, UINT max, Filter* f) {
    f->min = min;
    f->max = max;
    if (!h) return true;
    // A handle of -1 selects thread messages only.
    if (Key(h) == static_cast<uintptr_t>(-1)) {
        f->kind = Filter::ThreadOnly;
        return true;
    }
    std::shared_lock<std::shared_mutex> g(S().lock);
    auto w = FindLocked(h);
    // A thread can retrieve only for its own windows; another thread's window is reported as an
    // invalid handle.
    if (!w || w->tid != CurrentThreadId()) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    f->kind = Filter::Windows;
    CollectTree(w, f->wins);
    return true;
}

// Marks due timers ready and moves each to its next due time. Missed periods merge into a single
// tick, since ready is only a flag.
void UpdateTimers(ThreadQueue& q, ULONGLONG now) {
    for (Timer& t : q.timers) {
        if (now < t.due) continue;
        if (!t.ready) {
            t.ready = true;
            ++q.inputSeq;
        }
        ULONGLONG late = now - t.due;
        // Steps past now while keeping the original rhythm. With period 100, due 1000 and now
        // 1250, late is 250 and the step is (2 + 1) * 100, so the next due time is 1300. The
        // division relies on the nonzero period that SetTimer's clamp gives.
        t.due += (late / t.period + 1) * t.period;
    }
}

// Finds the earliest due time among timers not yet ready; a ready one is there to be retrieved,
// not waited for. A null filter takes every timer, and due is left untouched when the result is
// false.
bool NextDue(const ThreadQueue& q, const Filter* f, ULONGLONG* due) {
    bool any = false;
    for (const Timer& t : q.timers) {
        if (t.ready || (f && !MatchWnd(*f, t.hwnd))) continue;
        if (!any || t.due < *due) *due = t.due;
        any = true;
    }
    return any;
}

MSG MakeMsg(HWND h, UINT m, WPARAM w, LPARAM l, ULONGLONG now) {
    MSG msg{};
    msg.hwnd = h;
    msg.message = m;
    msg.wParam = w;
    msg.lParam = l;
    // Only the low 32 bits are kept, so message times wrap after about 49.7 days.
    msg.time = static_cast<DWORD>(now);
    msg.pt = CursorPoint();
    return msg;
}

enum class Got { Nothing, Message, Quit };

// The first message of ring r that the filter lets through.
bool TakeFrom(MsgRing& r, const Filter& f, bool remove, MSG* out) {
    for (size_t i = 0; i < r.size(); ++i) {
        MSG& m = r.at(i);
        if (!MatchWnd(f, m.hwnd)) continue;
        // WM_QUIT passes whatever the message range is, though it must still match the window part
        // of the filter.
        if (!MatchMsg(f, m.message) && m.message != WM_QUIT) continue;
        *out = m;
        if (remove) r.erase(i);
        return true;
    }
    return false;
}

// The owner's messages first: without sent messages waiting or purges to apply, no lock.
bool TakeLocal(ThreadQueue& q, const Filter& f, bool remove, MSG* out) {
    if (q.local.empty()) return false;
    if (!TakeFrom(q.local, f, remove, out)) return false;
    // Posting threads read this count in PushPosted, as they may not look at q.local itself.
    if (remove) q.localCount.store(q.local.size(), std::memory_order_relaxed);
    return true;
}

// With q.m held, on the owner thread: applies deferred purges and takes over what was posted.
void Refill(ThreadQueue& q) {
    // Only q.local needs the purge: PurgeWindowFromQueue has already cleaned q.posted under the
    // lock. Running it before the merge keeps it to the older messages.
    if (q.purgePending.load(std::memory_order_relaxed)) {
        for (HWND h : q.purge) q.local.remove_if([h](const MSG& m) { return m.hwnd == h; });
        q.purge.clear();
        q.purgePending.store(false, std::memory_order_relaxed);
    }
    if (!q.posted.empty()) {
        if (q.local.empty()) {
            // With nothing left over, exchanging the rings takes the whole batch without copying
            // and gives posters an empty ring to fill.
            std::swap(q.local, q.posted);
        } else {
            for (size_t i = 0; i < q.posted.size(); ++i) q.local.push(q.posted.at(i));
            q.posted.clear();
        }
    }
    q.localCount.store(q.local.size(), std::memory_order_relaxed);
    // Until the next refill the owner only takes from q.local, so this stays an upper bound on its
    // size; PushPosted uses it as a cheap first test.
    q.localAtRefill = q.local.size();
}

// The lock may be skipped only if no sent message has to be served first and no purge is
// outstanding, since q.local could otherwise still hold messages of a purged window.
bool FastPathOpen(const ThreadQueue& q) {
    return q.sentWaiting.load(std::memory_order_acquire) == 0 && !q.purgePending.load(std::memory_order_acquire);
}

// The front input message cooked (on the owner thread, lock released meanwhile); false when
// there is none or it was dropped (the caller looks again).
bool CookFront(ThreadQueue& q, QueueLock& l) {
    while (!q.input.empty() && !q.inputCooked) {
        MSG raw = q.input.at(0);
        // Taken out before the lock is dropped, so nested retrieval during CookInput cannot meet
        // the same raw message again.
        q.input.pop_front();
        l.unlock();
        MSG cooked{};
        const bool keep = CookInput(raw, &cooked);
        l.lock();
        if (keep) {
            q.input.push_front(cooked);
            // Marks the front as done. A peek that leaves it in place will not cook it twice, and
            // PushInput will not merge a later move into it.
            q.inputCooked = true;
        }
    }
    return !q.input.empty();
}

// Sets the order of sources once sent messages are served: posted messages, input, quit, paint,
// then timers. A steady flow of posted messages therefore holds back painting and timers.
Got TryRetrieve(ThreadQueue& q, QueueLock& l, const Filter& f, bool remove, MSG* out) {
    Refill(q);
    if (TakeLocal(q, f, remove, out)) return out->message == WM_QUIT ? Got::Quit : Got::Message;
    if (CookFront(q, l)) {
        // Sent messages served while cooking (by the window procedures) may have posted more.
        Refill(q);
        if (TakeLocal(q, f, remove, out)) return out->message == WM_QUIT ? Got::Quit : Got::Message;
        MSG& m = q.input.at(0);
        // Only the front input message is considered. If the filter rejects it, it stays there and
        // the later sources get their turn.
        if (MatchWnd(f, m.hwnd) && MatchMsg(f, m.message)) {
            *out = m;
            if (remove) {
                q.input.pop_front();
                q.inputCooked = false;
                InputRetrieved(*out);
            }
            return Got::Message;
        }
    }
    // Reached only when no posted or input message matched, so messages posted before
    // PostQuitMessage still come out first. The filter is not consulted for it.
    if (q.quit) {
        *out = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, vemo::platform::window::ClockNow());
        if (remove) q.quit = false;
        return Got::Quit;
    }
    if (!q.paint.empty() && MatchMsg(f, WM_PAINT)) {
        for (HWND h : q.paint) {
            // The list is already in painting order, parents ahead of the windows inside them, so
            // the first match is the right one.
            if (!MatchWnd(f, h)) continue;
            *out = MakeMsg(h, WM_PAINT, 0, 0, vemo::platform::window::ClockNow());  // stays until validated
            return Got::Message;
        }
    }
    if (!q.timers.empty() && MatchMsg(f, WM_TIMER)) {
        const ULONGLONG now = vemo::platform::window::ClockNow();
        // Timers are brought up to date only after everything else came up empty. The callback
        // travels in lParam, where DispatchMessageW checks it against the timer list.
        UpdateTimers(q, now);
        for (Timer& t : q.timers) {
            if (!t.ready || !MatchWnd(f, t.hwnd)) continue;
            *out = MakeMsg(t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), now);
            if (remove) t.ready = false;
            return Got::Message;
        }
    }
    return Got::Nothing;
}

// Where the message each window procedure of this thread is handling came from, innermost
// last: 's' sent by this thread, 'x' sent by another thread or process, 'p' posted.
thread_local std::vector<char> t_origins;
// Pairs each push with a pop even if a window procedure throws. Nested calls stack up, so the last
// element always describes the innermost message.
struct OriginScope {
    explicit OriginScope(char origin) { t_origins.push_back(origin); }
    ~OriginScope() { t_origins.pop_back(); }
    OriginScope(const OriginScope&) = delete;
    OriginScope& operator=(const OriginScope&) = delete;
};

LRESULT DeliverSent(const SentMessage& s) {
    OriginScope origin('x');
    // A call from another process arrives as this message and is run by RunForeignCall instead of
    // a window procedure.
    if (s.msg == kForeignCallMessage) return RunForeignCall(s.hwnd, s.lParam);
    return CallProc(s.hwnd, s.msg, s.wParam, s.lParam);
}

// Called and left with q.m held, but released while the procedure runs, so that procedure may
// send, post or retrieve itself.
void ServeOne(ThreadQueue& q, QueueLock& l) {
    std::shared_ptr<SentMessage> s = std::move(q.sent.front());
    // Removed and recounted before unlocking; a nested round then takes the next message instead
    // of this one. The shared pointer keeps it valid even if its sender has timed out and left.
    q.sent.pop_front();
    q.sentWaiting.store(q.sent.size(), std::memory_order_release);
    l.unlock();
    LRESULT r = DeliverSent(*s);
    CompleteSent(*s, r, 0);
    l.lock();
}

void ServeSent(ThreadQueue& q, QueueLock& l) {
    while (!q.sent.empty()) ServeOne(q, l);
}

// The caller must have checked the queue under the same hold of q.m. Any wakeup, spurious ones
// included, just returns, and the caller looks again.
void WaitOnQueue(ThreadQueue& q, QueueLock& l, bool hasDue, ULONGLONG due) {
    // Posters read this under q.m to decide whether a notification is needed.
    ++q.waiters;
    if (Display* d = ThreadDisplay()) {
        // In the display's wait: its events and a Wake from a poster end it.
        int timeout = -1;
        // With a test clock a due time says nothing about real time, so the wait has no limit and
        // ClockAdvanced ends it.
        if (hasDue && !CustomClock()) {
            const ULONGLONG now = vemo::platform::window::ClockNow();
            // Due 1500 at time 1200 gives 300 ms, and a due time already past gives 0. The cap
            // keeps the value within int; a wait cut short by it is simply repeated.
            timeout = due > now ? static_cast<int>(std::min<ULONGLONG>(due - now, 1u << 30)) : 0;
        }
        // Set before q.m is released, so a poster that gets the lock next sees it and knows to
        // call Wake.
        q.displayWaiting.store(true, std::memory_order_release);
        l.unlock();
        d->WaitEvents(timeout);
        l.lock();
        q.displayWaiting.store(false, std::memory_order_release);
    } else if (hasDue && !CustomClock()) {
        // Unlike the relative timeout above, this takes the absolute due time, so nothing has to
        // be subtracted.
        q.cv.wait_until(l, Clock::time_point(std::chrono::milliseconds(due)));
    } else {
        q.cv.wait(l);
    }
    --q.waiters;
}

// Marks a change for threads watching the queue; called with q.m held (so one writer).
inline void Touch(ThreadQueue& q) {
    // A plain load and store suffice as q.m admits one writer. The release store pairs with the
    // acquire loads of threads watching without the lock.
    if (q.watchers) q.changes.store(q.changes.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Before a thread blocks it watches its queue for a short while: a busy peer is usually about
// to post or answer, and going to sleep and being woken costs more than that wait.
constexpr auto kSpin = std::chrono::microseconds(30);

// Runs without q.m, with the caller counted in q.watchers. The optional flag lets a waiting sender
// notice its answer, which does not go through the change counter.
bool SpinForChange(const ThreadQueue& q, uint64_t seen, const std::atomic<bool>* flag) {
    const auto start = Clock::now();
    for (unsigned i = 1;; ++i) {
        if (q.changes.load(std::memory_order_acquire) != seen) return true;
        if (flag && flag->load(std::memory_order_acquire)) return true;
        CpuRelax();
        // The clock is read only every 64 rounds, because reading it costs more than a pause.
        if ((i & 63) == 0 && Clock::now() - start > kSpin) return false;
    }
}

// These messages carry pointers to the sender's data, which may be gone by the time a posted copy
// is handled; they can only be sent.
bool SyncOnly(UINT msg) {
    switch (msg) {
        case WM_CREATE:
        case WM_NCCREATE:
        case WM_SETTEXT:
        case WM_GETTEXT:
        case WM_COPYDATA:
            return true;
        default:
            return false;
    }
}

// Reports its error code and whether to wake through pointers, so that the caller sets the error
// and calls WakeQueue after the lock is released.
bool PushPosted(ThreadQueue& q, const MSG& m, const Window* target, bool* wake, DWORD* error) {
    std::lock_guard<QueueMutex> g(q.m);
    // Tested under the lock that PurgeWindowFromQueue also takes, so a post and a purge of the
    // same window cannot interleave.
    if (target && !target->alive.load(std::memory_order_acquire)) {
        *error = ERROR_INVALID_WINDOW_HANDLE;
        return false;
    }
    if (q.dead) {
        *error = ERROR_INVALID_THREAD_ID;
        return false;
    }
    // The owner's count is read only near the limit (it changes with every message taken).
    if (q.posted.size() + q.localAtRefill >= kPostedLimit &&
        q.posted.size() + q.localCount.load(std::memory_order_relaxed) >= kPostedLimit) {
        *error = ERROR_NOT_ENOUGH_QUOTA;
        return false;
    }
    q.posted.push(m);
    // Kept until GetQueueStatus reports and clears it, even if the message is retrieved before
    // then.
    q.queueBits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    ++q.inputSeq;
    Touch(q);
    *wake = q.waiters > 0;
    return true;
}

}  // namespace

// ---- Input stage ------------------------------------------------------------------------

DWORD InputBits(UINT message) {
    // Tested first because WM_MOUSEMOVE is also the start of the mouse range below and would be
    // taken for a button.
    if (message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE) return QS_MOUSEMOVE;
    if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
        (message >= WM_NCLBUTTONDOWN && message <= WM_NCMBUTTONDBLCLK))
        return QS_MOUSEBUTTON;
    // Whatever is neither a move nor a button counts as a key, so callers should pass input
    // messages only.
    return QS_KEY;
}

bool PushInput(ThreadQueue& q, const MSG& m) {
    bool wake = false;
    {
        std::lock_guard<QueueMutex> g(q.m);
        if (q.dead) return false;
        if (q.input.size() >= kPostedLimit) return false;
        // A move replaces the move before it when nothing came between (not yet cooked).
        const size_t n = q.input.size();
        // The last test protects a front message that is already cooked. If move A is cooked and
        // alone, move B is appended; a move C for the same window then replaces B, as two messages
        // are now queued.
        if (m.message == WM_MOUSEMOVE && n && q.input.back().message == WM_MOUSEMOVE &&
            q.input.back().hwnd == m.hwnd && !(n == 1 && q.inputCooked)) {
            q.input.back() = m;
        } else {
            q.input.push(m);
        }
        q.queueBits |= InputBits(m.message);
        ++q.inputSeq;
        Touch(q);
        wake = q.waiters > 0;
    }
    // Called after q.m is released, because WakeQueue may take WaitLock, and
    // MsgWaitForMultipleObjects takes WaitLock before q.m.
    WakeQueue(q, wake);
    return true;
}

// ---- Shared helpers ---------------------------------------------------------------------

DWORD CurrentThreadId() {
    if (!t_tid) t_tid = static_cast<DWORD>(syscall(SYS_gettid));
    return t_tid;
}

void SetError(DWORD e) { vemo::platform::SetLastErrorValue(e); }

// The capacity starts at 64 and doubles, so it stays a power of two, which the index mask in
// pop_front depends on. Growing copies the messages in order and restarts the head at 0.
void MsgRing::push(const MSG& m) {
    if (m_count == m_buf.size()) {
        std::vector<MSG> grown(m_buf.empty() ? 64 : m_buf.size() * 2);
        for (size_t i = 0; i < m_count; ++i) grown[i] = at(i);
        m_buf.swap(grown);
        m_head = 0;
    }
    at(m_count) = m;
    ++m_count;
}

// Appends to make room, shifts everything up by one and writes the front: [a, b] with c becomes
// [a, b, c], then [a, a, b], then [c, a, b]. The cost grows with the ring's length.
void MsgRing::push_front(const MSG& m) {
    push(m);
    for (size_t k = m_count - 1; k > 0; --k) at(k) = at(k - 1);
    at(0) = m;
}

// The ring must not be empty, or the unsigned count would wrap around.
void MsgRing::pop_front() {
    m_head = (m_head + 1) & (m_buf.size() - 1);
    --m_count;
}

// Keeps the order of the rest. Taking the front only moves the head; any other index shifts the
// later messages down.
void MsgRing::erase(size_t i) {
    if (i == 0) {
        pop_front();
        return;
    }
    for (size_t k = i; k + 1 < m_count; ++k) at(k) = at(k + 1);
    --m_count;
}

// The queue is made on a thread's first use and registered so others can find it. Until then
// FindQueue returns null and posts to the thread from elsewhere fail.
std::shared_ptr<ThreadQueue> CurrentQueue() {
    ThreadState& st = t_state;
    if (!st.queue) {
        st.queue = std::make_shared<ThreadQueue>(CurrentThreadId());
        std::lock_guard<std::mutex> g(R().lock);
        R().queues[st.queue->tid] = st.queue;
    }
    return st.queue;
}

std::shared_ptr<ThreadQueue> FindQueue(DWORD tid) {
    std::lock_guard<std::mutex> g(R().lock);
    auto it = R().queues.find(tid);
    // The lock turns the weak reference into an owning one, or into null if the queue has already
    // gone.
    return it == R().queues.end() ? nullptr : it->second.lock();
}

// Reaches both kinds of sleeper: the thread in WaitOnQueue, told by hadWaiters, and the one in
// MsgWaitForMultipleObjects, told by msgWaiters. hadWaiters must have been read under q.m while
// the change was made.
void WakeQueue(ThreadQueue& q, bool hadWaiters) {
    if (hadWaiters) {
        q.cv.notify_all();
        if (q.displayWaiting.load(std::memory_order_acquire)) {
            if (Display* d = ChosenDisplay()) d->Wake();
        }
    }
    if (q.msgWaiters.load(std::memory_order_acquire) > 0) {
        NotifyMsgWaiters();
        // MsgWaitForMultipleObjects can sit in the display's wait without being counted in
        // q.waiters, so the branch above would not have woken it.
        if (!hadWaiters && q.displayWaiting.load(std::memory_order_acquire)) {
            if (Display* d = ChosenDisplay()) d->Wake();
        }
    }
}

// Answers a sent message. The fields are written under the sender's lock, the one WaitSent holds
// when it tests done.
void CompleteSent(SentMessage& s, LRESULT result, DWORD error) {
    {
        std::lock_guard<QueueMutex> g(s.sender->m);
        s.result = result;
        s.error = error;
        s.done = true;
        // The lock-free twin of done, for the sender spinning in SpinForChange; stored last so the
        // result is already in place.
        s.finished.store(true, std::memory_order_release);
    }
    s.sender->cv.notify_all();
}

// Waits for an answer while serving messages sent to this thread. Without that, two threads
// sending to each other would both wait forever; SMTO_BLOCK asks for exactly that plain blocking.
bool WaitSent(const std::shared_ptr<SentMessage>& s, UINT flags, bool timed, UINT timeoutMs,
              LRESULT* result) {
    ThreadQueue& me = *s->sender;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    QueueLock l(me.m);
    while (!s->done) {
        if (!(flags & SMTO_BLOCK) && !me.sent.empty()) {
            ServeOne(me, l);
            continue;
        }
        // Once the deadline has passed the spin is skipped, and the wait below reports the timeout
        // at once.
        if (!timed || Clock::now() < deadline) {
            ++me.watchers;
            const uint64_t seen = me.changes.load(std::memory_order_acquire);
            l.unlock();
            bool changed = SpinForChange(me, seen, &s->finished);
            l.lock();
            --me.watchers;
            // Whatever happened while the lock was free is looked at before blocking.
            if (changed || s->done || me.changes.load(std::memory_order_acquire) != seen) continue;
        }
        ++me.waiters;
        if (timed) {
            bool expired = me.cv.wait_until(l, deadline) == std::cv_status::timeout;
            --me.waiters;
            // A timeout does not count while a sent message is waiting: the loop serves it first
            // and then comes back to the expired deadline.
            if (expired && !s->done && ((flags & SMTO_BLOCK) || me.sent.empty())) {
                // The message itself stays with the receiver, which may still handle it; its
                // answer is then not read.
                SetError(ERROR_TIMEOUT);
                return false;
            }
        } else {
            me.cv.wait(l);
            --me.waiters;
        }
    }
    *result = s->result;
    if (s->error) {
        SetError(s->error);
        return false;
    }
    return true;
}

void SetPaintPending(ThreadQueue& q, HWND h, bool pending) {
    // A window paints before the windows inside it, as the system hands out WM_PAINT: a parent
    // that erases its ground without clipping its children never covers a child drawn first.
    HWND inside = nullptr;
    if (pending) {
        std::vector<HWND> waiting;
        {
            std::lock_guard<QueueMutex> g(q.m);
            // Works on a copy so that IsChild, which looks at windows, is called without the queue
            // lock.
            waiting = q.paint;
        }
        for (HWND other : waiting)
            if (other != h && IsChild(h, other)) {
                inside = other;
                break;
            }
    }
    bool wake = false;
    {
        std::lock_guard<QueueMutex> g(q.m);
        auto it = std::find(q.paint.begin(), q.paint.end(), h);
        // A window is listed at most once, so repeated invalidation adds neither a second WM_PAINT
        // nor another wakeup.
        if (pending && it == q.paint.end()) {
            // The child may have been painted between the two locked sections. The search then
            // yields the end of the list and the window is appended.
            auto at = inside ? std::find(q.paint.begin(), q.paint.end(), inside) : q.paint.end();
            q.paint.insert(at, h);
            ++q.inputSeq;
            Touch(q);
            wake = q.waiters > 0;
        } else if (!pending && it != q.paint.end()) {
            q.paint.erase(it);
        }
    }
    WakeQueue(q, wake);
}

// Removes all that is queued for one window: posted, input, timers and paint. Messages already
// sent to it are left alone and still get their answer.
void PurgeWindowFromQueue(ThreadQueue& q, HWND h) {
    std::lock_guard<QueueMutex> g(q.m);
    q.posted.remove_if([h](const MSG& m) { return m.hwnd == h; });
    // The flag describes the front message. If that one goes, the next is still raw and must not
    // pass as cooked.
    if (q.inputCooked && !q.input.empty() && q.input.at(0).hwnd == h) q.inputCooked = false;
    q.input.remove_if([h](const MSG& m) { return m.hwnd == h; });
    // q.local is used by its owner without the lock, so another thread may only leave a note for
    // Refill. The pending flag also closes the lock-free path until the note is handled.
    if (CurrentThreadId() == q.tid) {
        q.local.remove_if([h](const MSG& m) { return m.hwnd == h; });
        q.localCount.store(q.local.size(), std::memory_order_relaxed);
    } else {
        q.purge.push_back(h);  // the owner removes them from its own messages
        q.purgePending.store(true, std::memory_order_release);
    }
    q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(),
                                  [h](const Timer& t) { return t.hwnd == h; }),
                   q.timers.end());
    q.paint.erase(std::remove(q.paint.begin(), q.paint.end(), h), q.paint.end());
}

// Takes one of three routes: a direct call for a window of this thread, a queued message for
// another thread of the process, and RemoteSend for a window of another process. ok tells a
// genuine 0 from a failure.
LRESULT SendInternal(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, bool timed,
                     UINT timeoutMs, bool* ok) {
    WNDPROC proc = nullptr;
    DWORD tid = 0;
    std::shared_ptr<ThreadQueue> target;
    bool found = false;
    const DWORD me = CurrentThreadId();
    {
        // The lock is held only to copy what is needed. The procedure runs without it and may
        // therefore create or destroy windows.
        std::shared_lock<std::shared_mutex> g(S().lock);
        if (auto w = FindLocked(h)) {
            found = true;
            proc = w->proc.load();
            tid = w->tid;
            if (tid != me) target = w->queue;
        }
    }
    if (!found) {
        if (IsForeignHandle(h)) {
            LRESULT r = 0;
            *ok = RemoteSend(h, msg, wParam, lParam, flags, timed, timeoutMs, &r);
            return r;
        }
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        *ok = false;
        return 0;
    }
    // Flags and timeout play no part here, since the call runs to its end on the caller's own
    // stack.
    if (tid == me) {
        *ok = true;
        OriginScope origin('s');
        return proc(h, msg, wParam, lParam);
    }
    // Shared between both threads: the sender may give up on a timeout while the receiver still
    // holds the message.
    auto s = std::make_shared<SentMessage>();
    s->hwnd = h;
    s->msg = msg;
    s->wParam = wParam;
    s->lParam = lParam;
    s->sender = CurrentQueue();
    bool wake;
    {
        std::lock_guard<QueueMutex> g(target->m);
        // The thread ended after the window was looked up. Queuing now would leave the sender
        // waiting for an answer that nobody gives.
        if (target->dead) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            *ok = false;
            return 0;
        }
        target->sent.push_back(s);
        target->sentWaiting.store(target->sent.size(), std::memory_order_release);
        Touch(*target);
        wake = target->waiters > 0;
    }
    WakeQueue(*target, wake);
    LRESULT r = 0;
    *ok = WaitSent(s, flags, timed, timeoutMs, &r);
    return r;
}

}  // namespace vemo::platform::window::detail

// ---- Public functions -------------------------------------------------------------------

using namespace vemo::platform::window::detail;

namespace vemo::platform::window {

// The function is stored before the flag is raised, and the flag is lowered before the function is
// dropped, so a reader seldom finds the flag without a function.
void SetClockForTests(std::function<ULONGLONG()> nowMs) {
    ClockState& c = TheClock();
    std::lock_guard<std::mutex> g(c.lock);
    if (nowMs) {
        c.fn = std::make_shared<std::function<ULONGLONG()>>(std::move(nowMs));
        c.custom.store(true, std::memory_order_release);
    } else {
        c.custom.store(false, std::memory_order_release);
        c.fn.reset();
    }
}

ULONGLONG ClockNow() {
    if (!CustomClock()) return SteadyMs();
    std::shared_ptr<std::function<ULONGLONG()>> fn;
    {
        std::lock_guard<std::mutex> g(TheClock().lock);
        fn = TheClock().fn;
    }
    // Covers a reader that saw the flag just before the function was removed. The call happens
    // outside the lock, so the function may take its time.
    return fn ? (*fn)() : SteadyMs();
}

// To be called after a test clock moves, since waits with such a clock have no timeout. It reaches
// spinning threads through Touch, blocked ones through cv and the rest through NotifyMsgWaiters.
void ClockAdvanced() {
    std::vector<std::shared_ptr<ThreadQueue>> all;
    {
        std::lock_guard<std::mutex> g(R().lock);
        for (auto& [tid, weak] : R().queues) {
            // The queues are gathered first, so the registry lock is never held together with a
            // queue's lock.
            if (auto q = weak.lock()) all.push_back(std::move(q));
        }
    }
    for (auto& q : all) {
        {
            std::lock_guard<QueueMutex> g(q->m);
            Touch(*q);
        }
        q->cv.notify_all();
    }
    NotifyMsgWaiters();
}

void PushCreatingObject(void* object) { t_state.creating.push_back(object); }

}  // namespace vemo::platform::window

namespace vemo::platform::window::detail {

// Applies to the calling thread alone; null switches the hook off.
void SetIdleHook(IdleHook hook) { t_idle = hook; }

}  // namespace vemo::platform::window::detail

namespace vemo::platform::window {

// Returns the newest object and removes it, so each pushed object is handed out once; null when
// nothing is pending.
void* TakeCreatingObject() {
    auto& c = t_state.creating;
    if (c.empty()) return nullptr;
    void* o = c.back();
    c.pop_back();
    return o;
}

void DropCreatingObject(void* object) {
    auto& c = t_state.creating;
    // Does nothing if the object was already taken, so it can follow a creation whether or not
    // that got as far as taking it.
    if (!c.empty() && c.back() == object) c.pop_back();
}

}  // namespace vemo::platform::window

// Queues the message and returns. The time and cursor position are those of the post, not of the
// later retrieval.
BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (!hWnd) return PostThreadMessageW(CurrentThreadId(), Msg, wParam, lParam);
    if (SyncOnly(Msg)) {
        SetError(ERROR_MESSAGE_SYNC_ONLY);
        return FALSE;
    }
    // One cache per thread, so repeated posts to the same window need no shared lookup state.
    static thread_local WindowCache t_cache;
    Window* w = LookupCached(hWnd, t_cache);
    if (!w) {
        if (IsForeignHandle(hWnd)) return RemotePost(hWnd, Msg, wParam, lParam) ? TRUE : FALSE;
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    ThreadQueue& q = *w->queue;
    const MSG msg = MakeMsg(hWnd, Msg, wParam, lParam, vemo::platform::window::ClockNow());
    bool wake = false;
    DWORD error = 0;
    if (!PushPosted(q, msg, w, &wake, &error)) {
        SetError(error);
        return FALSE;
    }
    WakeQueue(q, wake);
    return TRUE;
}

// The calling thread gets a queue on demand, but another thread must already have one.
BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (SyncOnly(Msg)) {
        SetError(ERROR_MESSAGE_SYNC_ONLY);
        return FALSE;
    }
    std::shared_ptr<ThreadQueue> q =
        idThread == CurrentThreadId() ? CurrentQueue() : FindQueue(idThread);
    if (!q) {
        SetError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    bool wake = false;
    DWORD error = 0;
    if (!PushPosted(*q, MakeMsg(nullptr, Msg, wParam, lParam, vemo::platform::window::ClockNow()),
                    nullptr, &wake, &error)) {
        SetError(error);
        return FALSE;
    }
    WakeQueue(*q, wake);
    return TRUE;
}

// Only sets a flag, which TryRetrieve turns into WM_QUIT. No wakeup is needed as the queue is the
// caller's own; a second call replaces the exit code.
void PostQuitMessage(int nExitCode) {
    auto q = CurrentQueue();
    std::lock_guard<QueueMutex> g(q->m);
    q->quit = true;
    q->quitCode = nExitCode;
    ++q->inputSeq;
}

LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    bool ok;
    // A failure also returns 0, and ok is dropped here; SendMessageTimeoutW is the call that tells
    // the two apart.
    return SendInternal(hWnd, Msg, wParam, lParam, SMTO_NORMAL, false, 0, &ok);
}

LRESULT SendMessageTimeoutW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags,
                            UINT uTimeout, PDWORD_PTR lpdwResult) {
    bool ok;
    LRESULT r = SendInternal(hWnd, Msg, wParam, lParam, fuFlags, true, uTimeout, &ok);
    // On failure the caller's result is set to 0 and not left as it was.
    if (lpdwResult) *lpdwResult = ok ? static_cast<DWORD_PTR>(r) : 0;
    return ok ? 1 : 0;
}

namespace {
BOOL GetMessageRaw(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
BOOL PeekMessageRaw(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
}  // namespace

// A key message taken from the queue passes the thread's keyboard hooks first (Hooks.cpp); a
// hook that answers non-zero discards it.
BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    for (;;) {
        const BOOL got = GetMessageRaw(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax);
        // Quit (0) and errors (-1) go straight back. A discarded message has already left the
        // queue, so the loop waits for the next one.
        if (got <= 0 || !vemo::platform::window::KeyboardHooksDiscard(*lpMsg)) return got;
    }
}

BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    for (;;) {
        const BOOL got = PeekMessageRaw(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg);
        // Hooks see only removed messages. One left in the queue would be found again on every
        // round, and discarding it would never end the loop.
        if (!got || !(wRemoveMsg & PM_REMOVE) || !vemo::platform::window::KeyboardHooksDiscard(*lpMsg)) return got;
    }
}

namespace {
BOOL GetMessageRaw(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    if (!lpMsg) {
        SetError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    Filter f;
    if (!MakeFilter(hWnd, wMsgFilterMin, wMsgFilterMax, &f)) return -1;
    if (!t_state.queue) CurrentQueue();
    ThreadQueue& q = *t_state.queue;
    // Takes a message from the thread's own ring without locking; this is the usual path while a
    // batch from the last refill remains.
    if (FastPathOpen(q) && TakeLocal(q, f, true, lpMsg)) return lpMsg->message == WM_QUIT ? FALSE : TRUE;
    QueueLock l(q.m);
    for (;;) {
        // Sent messages go first in every round, so a sender does not wait behind this thread's
        // posted messages.
        ServeSent(q, l);
        Got g = TryRetrieve(q, l, f, true, lpMsg);
        // All input up to here now counts as seen, and WaitMessage and MsgWaitForMultipleObjects
        // react only to what comes later.
        q.seenSeq = q.inputSeq;
        if (g == Got::Quit) return FALSE;
        if (g == Got::Message) return TRUE;
        // Display events may have queued input or posted messages, so the queue is searched again
        // before anything else.
        if (ServeDisplay(q, l)) continue;
        if (RunIdleHook(q, l)) continue;
        ++q.watchers;
        const uint64_t seen = q.changes.load(std::memory_order_acquire);
        l.unlock();
        bool changed = SpinForChange(q, seen, nullptr);
        l.lock();
        --q.watchers;
        // The change may have come after the spin ended but before the lock was back. From this
        // check until the wait the lock is not released.
        if (changed || q.changes.load(std::memory_order_acquire) != seen) continue;
        ULONGLONG due = 0;
        // A timer that the filter would reject must not end the wait, so it is not considered
        // here.
        bool hasDue = MatchMsg(f, WM_TIMER) && NextDue(q, &f, &due);
        WaitOnQueue(q, l, hasDue, due);
    }
}

// Never blocks: if the first look finds nothing, it serves the display or else the idle hook once,
// then looks a second time.
BOOL PeekMessageRaw(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (!lpMsg) {
        SetError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Filter f;
    if (!MakeFilter(hWnd, wMsgFilterMin, wMsgFilterMax, &f)) return FALSE;
    if (!t_state.queue) CurrentQueue();
    ThreadQueue& q = *t_state.queue;
    // Unlike GetMessageRaw it returns TRUE for WM_QUIT as well, so the caller has to check the
    // message itself.
    if (FastPathOpen(q) && TakeLocal(q, f, (wRemoveMsg & PM_REMOVE) != 0, lpMsg)) return TRUE;
    QueueLock l(q.m);
    ServeSent(q, l);
    Got g = TryRetrieve(q, l, f, (wRemoveMsg & PM_REMOVE) != 0, lpMsg);
    if (g == Got::Nothing && (ServeDisplay(q, l) || RunIdleHook(q, l))) {
        ServeSent(q, l);
        g = TryRetrieve(q, l, f, (wRemoveMsg & PM_REMOVE) != 0, lpMsg);
    }
    // Also marks messages that were only looked at, so WaitMessage will not return for one the
    // caller left in the queue.
    q.seenSeq = q.inputSeq;
    return g == Got::Nothing ? FALSE : TRUE;
}
}  // namespace


LRESULT DispatchMessageW(const MSG* lpMsg) {
    if (!lpMsg) return 0;
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        // Only a callback of one of the thread's own timers is ever called.
        TIMERPROC proc = nullptr;
        {
            auto q = CurrentQueue();
            std::lock_guard<QueueMutex> g(q->m);
            for (const Timer& t : q->timers) {
                // All three must match. If the timer was killed or given another callback after
                // the message was retrieved, nothing is called here and the message goes on like
                // any other.
                if (t.hwnd == lpMsg->hwnd && t.id == lpMsg->wParam &&
                    reinterpret_cast<LPARAM>(t.proc) == lpMsg->lParam) {
                    proc = t.proc;
                    break;
                }
            }
        }
        // Called after the queue lock is released, so the callback can use SetTimer or KillTimer,
        // which take it.
        if (proc) {
            proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam,
                 static_cast<DWORD>(vemo::platform::window::ClockNow()));
            return 0;
        }
    }
    // Thread messages have no window procedure. Apart from the one that asks for pending COM calls
    // to be served, they are dropped.
    if (!lpMsg->hwnd) {
        if (vemo::platform::window::detail::IsComCallsMessage(*lpMsg)) vemo::platform::com::ServeThreadCalls();
        return 0;
    }
    static thread_local WindowCache t_cache;
    Window* w = LookupCached(lpMsg->hwnd, t_cache);
    if (!w) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // A window procedure runs only on the thread that owns the window.
    if (w->tid != CurrentThreadId()) {
        SetError(ERROR_WINDOW_OF_OTHER_THREAD);
        return 0;
    }
    OriginScope origin('p');
    return w->proc.load(std::memory_order_acquire)(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

// True only while the innermost message came from another thread or process; a direct send by this
// thread does not count.
BOOL InSendMessage() { return !t_origins.empty() && t_origins.back() == 'x'; }

namespace vemo::platform::window {
bool MessageSentByThisThread() { return !t_origins.empty() && t_origins.back() == 's'; }
}  // namespace vemo::platform::window

// Returns when there is input that no retrieval has looked at yet. Messages already seen but left
// in the queue do not end the wait, while sent ones are served here without ending it.
BOOL WaitMessage() {
    auto qp = CurrentQueue();
    ThreadQueue& q = *qp;
    QueueLock l(q.m);
    for (;;) {
        ServeSent(q, l);
        // A timer that becomes ready raises inputSeq, which the next test then sees.
        UpdateTimers(q, vemo::platform::window::ClockNow());
        if (q.inputSeq != q.seenSeq) {
            q.seenSeq = q.inputSeq;
            return TRUE;
        }
        if (ServeDisplay(q, l)) continue;
        if (RunIdleHook(q, l)) continue;
        ULONGLONG due = 0;
        // Every timer counts, as this wait has no filter.
        bool hasDue = NextDue(q, nullptr, &due);
        WaitOnQueue(q, l, hasDue, due);
    }
}

// Waits for kernel objects and for queue input together. It does not serve sent messages itself
// but reports them as input, so the caller must then retrieve messages.
DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll,
                                DWORD dwMilliseconds, DWORD dwWakeMask) {
    using vemo::platform::KernelObject;
    // One index has to stay free, as WAIT_OBJECT_0 + nCount means that input arrived.
    if (nCount >= MAXIMUM_WAIT_OBJECTS || (nCount && !pHandles)) {
        SetError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<KernelObject*> objects;
    auto releaseAll = [&objects] {
        for (KernelObject* o : objects) o->Release();
    };
    for (DWORD i = 0; i < nCount; ++i) {
        KernelObject* o = vemo::platform::AcquireObject(pHandles[i]);
        if (!o || !o->IsWaitable()) {
            if (o) o->Release();
            // Gives back the references taken so far, so a bad handle in the middle of the array
            // leaks none.
            releaseAll();
            SetError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        objects.push_back(o);
    }
    auto qp = CurrentQueue();
    ThreadQueue& q = *qp;
    {
        // This block ends before WaitLock is taken: the order is WaitLock first, then q.m, and the
        // reverse could deadlock with the loop below.
        QueueLock l(q.m);
        UpdateTimers(q, vemo::platform::window::ClockNow());
        RunIdleHook(q, l);
    }
    // Raised before the first check, so anything queued after that check comes with a
    // notification.
    q.msgWaiters.fetch_add(1, std::memory_order_acq_rel);
    const auto deadline = Clock::now() + std::chrono::milliseconds(dwMilliseconds);
    DWORD result = WAIT_TIMEOUT;
    {
        std::unique_lock<std::mutex> wl(vemo::platform::WaitLock());
        for (;;) {
            // Objects first (the lowest signalled index wins), then new input of the wake mask.
            if (!fWaitAll) {
                bool found = false;
                for (DWORD i = 0; i < nCount && !found; ++i) {
                    // With objects 1 and 2 both signalled, index 1 wins and only that object is
                    // consumed; object 2 stays signalled for the next wait.
                    if (!objects[i]->IsSignaledLocked()) continue;
                    bool abandoned = objects[i]->TakeAbandonedLocked();
                    objects[i]->ConsumeLocked();
                    result = (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
                    found = true;
                }
                if (found) break;
            }
            bool allSignaled = true;
            // Only looks. In the wait-for-all case no object is consumed until all are signalled
            // and input is there too, so none is held while waiting for the others.
            for (DWORD i = 0; fWaitAll && i < nCount && allSignaled; ++i)
                allSignaled = objects[i]->IsSignaledLocked();
            bool input = false;
            ULONGLONG due = 0;
            bool hasDue = false;
            {
                std::lock_guard<QueueMutex> g(q.m);
                UpdateTimers(q, vemo::platform::window::ClockNow());
                // Needs no new sequence number: a sent message has a blocked sender and counts for
                // as long as it is queued.
                if ((dwWakeMask & QS_SENDMESSAGE) && !q.sent.empty()) input = true;
                // For the rest only input since the last retrieval or wait counts, so a message
                // the caller has seen and left behind does not make this return again and again.
                if (q.inputSeq != q.seenSeq) {
                    bool ready = false;
                    for (const Timer& t : q.timers) ready = ready || t.ready;
                    if ((dwWakeMask & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) &&
                        (!q.posted.empty() || !q.local.empty() || q.quit))
                        input = true;
                    if ((dwWakeMask & QS_PAINT) && !q.paint.empty()) input = true;
                    if ((dwWakeMask & QS_INPUT) && !q.input.empty()) input = true;
                    if ((dwWakeMask & QS_TIMER) && ready) input = true;
                }
                if (dwWakeMask & QS_TIMER) hasDue = NextDue(q, nullptr, &due);
                // Input is marked as seen only when this round is going to report it; otherwise
                // the later rounds of a wait-for-all would no longer notice it.
                if (input && (!fWaitAll || allSignaled)) q.seenSeq = q.inputSeq;
            }
            if (input && !fWaitAll) {
                result = WAIT_OBJECT_0 + nCount;
                break;
            }
            // Waiting for all means every object and input, so both must hold in the same round.
            if (input && allSignaled) {
                bool abandoned = false;
                for (DWORD i = 0; i < nCount; ++i) {
                    abandoned = objects[i]->TakeAbandonedLocked() || abandoned;
                    objects[i]->ConsumeLocked();
                }
                result = abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
                break;
            }
            const bool finite = dwMilliseconds != INFINITE;
            // Tested after objects and input, so a timeout of 0 still makes one complete check.
            if (finite && Clock::now() >= deadline) {
                result = WAIT_TIMEOUT;
                break;
            }
            const bool timerDeadline = hasDue && !CustomClock();
            if (Display* d = ThreadDisplay()) {
                // The display's events are served meanwhile; a message for this thread ends
                // the display's wait at once (WakeQueue), objects signalled elsewhere are seen
                // within a few milliseconds.
                wl.unlock();
                if (!d->DispatchReady()) {
                    q.displayWaiting.store(true, std::memory_order_release);
                    d->WaitEvents(5);
                    q.displayWaiting.store(false, std::memory_order_release);
                }
                // What the display's events settled (input the script waited for) may let the
                // idle work go on: the script's next step runs here too, not only once a
                // message comes.
                {
                    QueueLock l(q.m);
                    // WaitLock is free here, so the hook may signal objects or post messages.
                    RunIdleHook(q, l);
                }
                wl.lock();
                continue;
            }
            if (!finite && !timerDeadline) {
                vemo::platform::WaitCondition().wait(wl);
                continue;
            }
            const auto timerAt = Clock::time_point(std::chrono::milliseconds(due));
            // Picks the nearer end. With a deadline at 5000 and a timer at 3200 it wakes at 3200,
            // and the next round marks the timer ready. Without a deadline only the timer counts.
            auto until = !finite ? timerAt : (timerDeadline ? std::min(deadline, timerAt) : deadline);
            vemo::platform::WaitCondition().wait_until(wl, until);
        }
    }
    q.msgWaiters.fetch_sub(1, std::memory_order_acq_rel);
    releaseAll();
    return result;
}

// The low word holds what arrived since the last call for these flags, the high word what is
// queued now. A key still waiting shows in both words at first, and in the high word alone on the
// next call.
DWORD GetQueueStatus(UINT flags) {
    auto qp = CurrentQueue();
    ThreadQueue& q = *qp;
    std::lock_guard<QueueMutex> g(q.m);
    DWORD now = 0;
    if (!q.posted.empty() || !q.local.empty() || q.quit) now |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    if (!q.sent.empty()) now |= QS_SENDMESSAGE;
    if (!q.paint.empty()) now |= QS_PAINT;
    UpdateTimers(q, vemo::platform::window::ClockNow());
    for (const Timer& t : q.timers) {
        if (t.ready) now |= QS_TIMER;
    }
    for (size_t i = 0; i < q.input.size(); ++i) now |= InputBits(q.input.at(i).message);
    const DWORD fresh = q.queueBits & flags;
    // Clears only the kinds asked for; the others stay new for a later call.
    q.queueBits &= ~static_cast<DWORD>(flags);
    return MAKELONG(fresh & 0xFFFF, now & flags & 0xFFFF);
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    // An interval of 0 becomes the minimum, which also keeps the division in UpdateTimers valid.
    uElapse = std::clamp<UINT>(uElapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    std::shared_ptr<ThreadQueue> q;
    if (hWnd) {
        auto w = FindWindowObject(hWnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (w->tid != CurrentThreadId()) {
            SetError(ERROR_ACCESS_DENIED);
            return 0;
        }
        q = w->queue;
    } else {
        q = CurrentQueue();
    }
    static std::atomic<UINT_PTR> s_nextThreadTimer{0x7FF0};
    std::lock_guard<QueueMutex> g(q->m);
    const ULONGLONG now = vemo::platform::window::ClockNow();
    if (!hWnd) {
        bool known = false;
        for (const Timer& t : q->timers) known = known || (!t.hwnd && t.id == nIDEvent);
        // Without a window the caller's id is kept only if it names an existing thread timer.
        // Asking for 5 when there is no timer 5 gives a new id, the first being 0x7FF0, so the
        // caller must use the returned one.
        if (!nIDEvent || !known) nIDEvent = s_nextThreadTimer.fetch_add(1);
    }
    for (Timer& t : q->timers) {
        // Setting an existing timer again restarts it from now and drops a tick that was ready but
        // not yet retrieved.
        if (t.hwnd == hWnd && t.id == nIDEvent) {
            t.period = uElapse;
            t.proc = lpTimerFunc;
            t.due = now + uElapse;
            t.ready = false;
            // Id 0 is valid for a window's timer, but a return of 0 means failure, so 1 is
            // returned instead.
            return nIDEvent ? nIDEvent : 1;
        }
    }
    // No wakeup is needed, because the queue always belongs to the calling thread, which is not
    // waiting now.
    q->timers.push_back(Timer{hWnd, nIDEvent, uElapse, lpTimerFunc, now + uElapse, false});
    return nIDEvent ? nIDEvent : 1;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    std::shared_ptr<ThreadQueue> q;
    if (hWnd) {
        auto w = FindWindowObject(hWnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        q = w->queue;
    } else {
        q = CurrentQueue();
    }
    std::lock_guard<QueueMutex> g(q->m);
    auto it = std::find_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) {
        return t.hwnd == hWnd && t.id == uIDEvent;
    });
    if (it == q->timers.end()) {
        SetError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A ready tick lives in the timer record and goes with it. For a WM_TIMER already retrieved,
    // DispatchMessageW no longer finds the callback and does not call it.
    q->timers.erase(it);
    return TRUE;
}
