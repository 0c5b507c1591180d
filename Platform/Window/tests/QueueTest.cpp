// Message queues between threads: posting order, sending across threads, retrieval rules.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/System/Handle.h"
#include "Platform/System/Sync.h"
#include "Platform/Window/Window.h"

namespace {

using namespace std::chrono_literals;

// Checks posting, sending, filtering and waiting with message-only windows on the test thread and
// on helper threads. A window gets its behaviour from a handler kept in a shared map, which the
// common window procedure looks up and runs on the thread that owns the window. That thread has to
// retrieve messages or wait in a send for its handlers to run, so tests either pump their own
// queue or start a helper thread that pumps. Promises and joins fix the order of steps between
// threads where a test depends on it.
DWORD LastError() { return vemo::platform::LastErrorValue(); }

// One window class whose procedure forwards to a per-window std::function.
using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
// Guards the map, because windows are created and served on several threads at once.
std::mutex g_handlersLock;
std::map<HWND, Handler> g_handlers;

// The handler is copied under the lock and called after it is released. A handler may send to
// another window of this class and so come back here, which would deadlock on a mutex that is
// still held.
LRESULT CALLBACK ForwardProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    Handler fn;
    {
        std::lock_guard<std::mutex> g(g_handlersLock);
        auto it = g_handlers.find(h);
        if (it != g_handlers.end()) fn = it->second;
    }
    // Empty for messages that arrive during creation, before the handler is stored, and for
    // windows made with a null handler.
    return fn ? fn(h, m, w, l) : DefWindowProcW(h, m, w, l);
}

void RegisterForward() {
    // Initialization of a local static runs once even when several threads arrive together, so the
    // class is not registered twice.
    static bool done = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = ForwardProc;
        wc.lpszClassName = L"QueueTestWnd";
        return RegisterClassExW(&wc) != 0;
    }();
    ASSERT_TRUE(done);
}

// The window belongs to the calling thread, and only that thread can retrieve its messages. The
// handler is stored after creation, so it does not see the creation messages.
HWND MakeWindow(Handler fn, HWND parent = HWND_MESSAGE) {
    RegisterForward();
    HWND h = CreateWindowExW(0, L"QueueTestWnd", L"", 0, 0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
    std::lock_guard<std::mutex> g(g_handlersLock);
    // Assignment replaces any older entry, which matters if a handle value comes round again.
    g_handlers[h] = std::move(fn);
    return h;
}

// A thread with one window that pumps messages until WM_QUIT.
class WindowThread {
public:
    // Returns only after the new thread has made its window, so hwnd() and tid() are valid at
    // once. The window has to be created inside the thread, or its messages would go to the queue
    // of the constructing thread.
    explicit WindowThread(Handler fn, bool pump = true) {
        std::promise<HWND> ready;
        auto f = ready.get_future();
        m_thread = std::thread([this, fn, pump, &ready] {
            HWND h = MakeWindow(fn);
            // Written before the promise is fulfilled, so the constructing thread can read it
            // after get().
            m_tid = GetWindowThreadProcessId(h, nullptr);
            ready.set_value(h);
            // Without pumping, the thread keeps its window alive but never serves a message, which
            // gives the timeout test a receiver that does not answer.
            if (!pump) {
                std::unique_lock<std::mutex> l(m_lock);
                m_cv.wait(l, [this] { return m_release; });
                return;
            }
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        });
        m_hwnd = f.get();
    }
    // Release ends a thread that does not pump and WM_QUIT ends one that does; each thread needs
    // just one of them. The join comes before the members go away, because the thread still uses
    // the lock and the condition variable.
    ~WindowThread() {
        Release();
        PostThreadMessageW(m_tid, WM_QUIT, 0, 0);
        m_thread.join();
    }
    void Release() {
        std::lock_guard<std::mutex> l(m_lock);
        // Set under the lock so that the waiting thread cannot miss the notification between
        // testing the flag and going to sleep.
        m_release = true;
        m_cv.notify_all();
    }
    HWND hwnd() const { return m_hwnd; }
    DWORD tid() const { return m_tid; }

private:
    std::thread m_thread;
    HWND m_hwnd = nullptr;
    DWORD m_tid = 0;
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_release = false;
};

// Pumps the calling thread until pred holds or the deadline passes.
bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds deadline = 20s) {
    auto end = std::chrono::steady_clock::now() + deadline;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        // Sleeps at most 50 ms at a time, because the condition may be changed by another thread
        // without any message arriving here.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    return true;
}

TEST(WindowQueue, TwoThreadsExchangeOneHundredThousandPostedMessagesInOrder) {
    // Ten times the 10000 messages a queue holds, so the posting loops must be able to cope with a
    // full queue.
    constexpr int kCount = 100000;
    std::atomic<int> echoed{0};
    std::atomic<bool> inOrder{true};
    HWND back = MakeWindow([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m != WM_APP + 1) return DefWindowProcW(h, m, w, l);
        // lParam is the sequence number, which must equal the number handled so far: the third
        // message carries 2 while the counter is still 2.
        if (static_cast<int>(l) != echoed.load()) inOrder = false;
        ++echoed;
        return 0;
    });
    std::atomic<int> received{0};
    std::atomic<bool> peerInOrder{true};
    WindowThread peer([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m != WM_APP) return DefWindowProcW(h, m, w, l);
        if (static_cast<int>(l) != received.load()) peerInOrder = false;
        ++received;
        // Echo it back; a full queue on the other side is waited out.
        while (!PostMessageW(back, WM_APP + 1, 0, l)) {
            EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
            std::this_thread::yield();
        }
        return 0;
    });
    MSG msg;
    for (int i = 0; i < kCount; ++i) {
        // When the peer's queue is full, this thread empties its own before trying again. The peer
        // may itself be waiting for room here to echo, and without this both would retry forever.
        while (!PostMessageW(peer.hwnd(), WM_APP, 0, i)) {
            ASSERT_EQ(LastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        }
    }
    // The last echoes can still be on their way after the final post.
    ASSERT_TRUE(PumpUntil([&] { return echoed.load() == kCount; }));
    EXPECT_EQ(received.load(), kCount);
    EXPECT_TRUE(peerInOrder.load());
    EXPECT_TRUE(inOrder.load());
    DestroyWindow(back);
}

TEST(WindowQueue, SendToAnotherThreadRunsThereAndReturnsTheResult) {
    std::atomic<DWORD> ranOn{0};
    WindowThread peer([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m != WM_USER) return DefWindowProcW(h, m, w, l);
        ranOn = GetWindowThreadProcessId(h, nullptr);
        return static_cast<LRESULT>(w * 2) + l;
    });
    // 20 * 2 + 2 is 42, worked out in the peer's handler and carried back as the return value.
    EXPECT_EQ(SendMessageW(peer.hwnd(), WM_USER, 20, 2), 42);
    EXPECT_EQ(ranOn.load(), peer.tid());
    DWORD_PTR r = 0;
    // Here the return value only says that the send succeeded; the handler's result, 1 * 2 + 1,
    // arrives through r.
    EXPECT_EQ(SendMessageTimeoutW(peer.hwnd(), WM_USER, 1, 1, SMTO_NORMAL, 10000, &r), 1);
    EXPECT_EQ(r, 3u);
}

TEST(WindowQueue, SendersServeMessagesSentToThemWhileTheyWait) {
    // The test thread sends to B; B's handler sends back to a window of the test thread.
    HWND mine = MakeWindow([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        return m == WM_USER + 5 ? 41 : DefWindowProcW(h, m, w, l);
    });
    WindowThread peer([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m != WM_USER + 6) return DefWindowProcW(h, m, w, l);
        // The test thread is blocked in its own send at this moment. It has to serve this one
        // while waiting, or both threads would hang; its 41 plus 1 gives the 42 expected below.
        return SendMessageW(mine, WM_USER + 5, 0, 0) + 1;
    });
    EXPECT_EQ(SendMessageW(peer.hwnd(), WM_USER + 6, 0, 0), 42);
    DestroyWindow(mine);
}

TEST(WindowQueue, SentMessagesComeBeforePostedOnes) {
    std::mutex lock;
    std::vector<UINT> seen;
    std::promise<void> go;
    auto goFuture = go.get_future().share();
    std::promise<HWND> made;
    std::thread owner([&] {
        HWND h = MakeWindow([&](HWND hh, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_USER + 1 || m == WM_USER + 2) {
                std::lock_guard<std::mutex> g(lock);
                seen.push_back(m);
                return 0;
            }
            return DefWindowProcW(hh, m, w, l);
        });
        made.set_value(h);
        // Keeps the owner away from its queue until the message is posted and the sender thread
        // started.
        goFuture.wait();
        // Both are queued now: a sent message is waiting.
        EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 20000, QS_SENDMESSAGE), WAIT_OBJECT_0);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        DestroyWindow(h);
    });
    HWND h = made.get_future().get();
    ASSERT_TRUE(PostMessageW(h, WM_USER + 1, 0, 0));
    std::thread sender([h] { SendMessageW(h, WM_USER + 2, 0, 0); });
    go.set_value();
    // A send returns once it has been handled, so after this the owner is inside its message loop.
    sender.join();
    // The posted message is still ahead of this quit message.
    PostThreadMessageW(GetWindowThreadProcessId(h, nullptr), WM_QUIT, 0, 0);
    owner.join();
    ASSERT_EQ(seen.size(), 2u);
    // Posted first but handled second.
    EXPECT_EQ(seen[0], static_cast<UINT>(WM_USER + 2));
    EXPECT_EQ(seen[1], static_cast<UINT>(WM_USER + 1));
}

TEST(WindowQueue, RetrievalFiltersAndQuit) {
    HWND a = MakeWindow(nullptr);
    HWND b = MakeWindow(nullptr);
    // The queue now holds a message for a, one for b and one for the thread itself, in that order;
    // the checks below take them out in a different order.
    ASSERT_TRUE(PostMessageW(a, WM_USER + 1, 1, 0));
    ASSERT_TRUE(PostMessageW(b, WM_USER + 2, 2, 0));
    ASSERT_TRUE(PostThreadMessageW(GetWindowThreadProcessId(a, nullptr), WM_USER + 3, 3, 0));
    MSG msg;
    // Window filter: only b's message.
    ASSERT_TRUE(PeekMessageW(&msg, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
    // Thread messages only.
    ASSERT_TRUE(PeekMessageW(&msg, reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 3));
    EXPECT_EQ(msg.hwnd, nullptr);
    // Range filter skips the first message; PM_NOREMOVE left b's message in place.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, b);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));

    // WM_QUIT comes through any filter, after the posted messages.
    PostQuitMessage(7);
    ASSERT_TRUE(PostMessageW(a, WM_USER + 4, 0, 0));
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 4));
    // GetMessageW returns FALSE for WM_QUIT, although this filter names neither its window nor its
    // number.
    EXPECT_EQ(GetMessageW(&msg, a, WM_USER, WM_USER), FALSE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);

    // Errors.
    DestroyWindow(b);
    // An error is -1, which counts as true; this is why the message loops compare with > 0.
    EXPECT_EQ(GetMessageW(&msg, b, 0, 0), -1);
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(PostMessageW(b, WM_USER, 0, 0));
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(PostThreadMessageW(0x7FFFFFF0, WM_USER, 0, 0));
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
    // WM_COPYDATA carries pointers that hold only for the length of a send, so posting it is
    // refused.
    EXPECT_FALSE(PostMessageW(a, WM_COPYDATA, 0, 0));
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY));
    DestroyWindow(a);
}

TEST(WindowQueue, QueueHoldsTenThousandPostedMessages) {
    HWND a = MakeWindow(nullptr);
    for (int i = 0; i < 10000; ++i) ASSERT_TRUE(PostMessageW(a, WM_USER, 0, i)) << i;
    // Messages 0 to 9999 filled the queue, so this one is the first too many.
    EXPECT_FALSE(PostMessageW(a, WM_USER, 0, 10000));
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    // Taking out a single message made room for exactly this one.
    EXPECT_TRUE(PostMessageW(a, WM_USER, 0, 10000));
    // Destroying the window discards what is still queued for it.
    DestroyWindow(a);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(WindowQueue, SendsToAThreadThatDoesNotAnswer) {
    WindowThread silent(nullptr, /*pump=*/false);
    // Starts at a value other than 0 so that the check below proves the timed-out call cleared it.
    DWORD_PTR r = 99;
    EXPECT_EQ(SendMessageTimeoutW(silent.hwnd(), WM_USER, 0, 0, SMTO_NORMAL, 50, &r), 0);
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_EQ(r, 0u);

    // A send still waiting when the receiving thread ends returns 0.
    std::promise<HWND> made;
    // This thread waits until the send has arrived and then ends without retrieving it, so the
    // sender has to be released by the thread's end.
    std::thread leaving([&] {
        made.set_value(MakeWindow(nullptr));
        MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_SENDMESSAGE);
    });
    HWND h = made.get_future().get();
    EXPECT_EQ(SendMessageW(h, WM_USER, 0, 0), 0);
    leaving.join();
    // A window is destroyed when the thread that made it ends.
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(SendMessageW(h, WM_USER, 0, 0), 0);
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(WindowQueue, MsgWaitWakesForHandlesAndForInput) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);  // auto-reset
    ASSERT_NE(event, nullptr);
    HWND mine = MakeWindow(nullptr);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);

    std::thread poster([mine] { PostMessageW(mine, WM_USER, 0, 0); });
    // The index after the last handle stands for input: with one handle that is WAIT_OBJECT_0 + 1.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 20000, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    poster.join();
    // Input already looked at does not wake again until something new arrives.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
    std::thread poster2([mine] { PostMessageW(mine, WM_USER, 0, 0); });
    // The first message is still in the queue, unread but already seen, so the wake has to come
    // from the second.
    EXPECT_TRUE(WaitMessage());
    poster2.join();

    std::thread setter([event] { SetEvent(event); });
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 20000, QS_ALLINPUT), WAIT_OBJECT_0);
    setter.join();
    // The wait took the auto-reset event's signal.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, QS_SENDMESSAGE), WAIT_TIMEOUT);
    HANDLE bad = reinterpret_cast<HANDLE>(0x1234);
    // One invalid handle fails the whole wait instead of being skipped.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &bad, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
    CloseHandle(event);
    DestroyWindow(mine);
}

}  // namespace

namespace {

// Where the message being handled came from, as a window procedure sees it: sent by its own
// thread (MessageSentByThisThread), sent by another thread (InSendMessage), or posted.
TEST(WindowQueue, AProcedureTellsMessagesSentByItsOwnThreadFromOthers) {
    struct Seen {
        bool own = false, other = false;
    };
    // Keyed by wParam. It needs no lock, because the target's procedure runs on the test thread
    // even for the other thread's send.
    std::map<WPARAM, Seen> seen;
    HWND target = MakeWindow([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m != WM_USER + 5) return DefWindowProcW(h, m, w, l);
        // Recorded before anything is sent on: message 1 sends 2 from inside, 2 posts 3, and 4
        // comes from the other thread.
        seen[w] = {vemo::platform::window::MessageSentByThisThread(), InSendMessage() != FALSE};
        if (w == 1) SendMessageW(h, WM_USER + 5, 2, 0);  // sent on from inside: this thread's own
        if (w == 2) PostMessageW(h, WM_USER + 5, 3, 0);
        return 0;
    });
    SendMessageW(target, WM_USER + 5, 1, 0);
    std::thread other([&] {
        SendMessageW(target, WM_USER + 5, 4, 0);
        PostMessageW(target, WM_NULL, 0, 0);  // wakes the loop below once the send was served
    });
    // GetMessageW serves a send without returning, so a posted message is needed for the size to
    // be tested again after the fourth entry.
    MSG msg;
    while (seen.size() < 4 && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    other.join();
    EXPECT_TRUE(seen[1].own);
    EXPECT_FALSE(seen[1].other);
    EXPECT_TRUE(seen[2].own);
    EXPECT_FALSE(seen[3].own);  // posted
    EXPECT_FALSE(seen[3].other);
    EXPECT_FALSE(seen[4].own);  // another thread's
    EXPECT_TRUE(seen[4].other);
    // Outside any message handling the answer is false, so the nested sends left nothing behind.
    EXPECT_FALSE(vemo::platform::window::MessageSentByThisThread());
    DestroyWindow(target);
}

}  // namespace
