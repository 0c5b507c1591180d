#pragma once
// State shared by the files of the Window facility (not a public header).
//
// Lock order: State::lock (windows and classes) before any ThreadQueue::m; a queue's mutex
// is never held while State::lock is taken, a window procedure is called, or a file is
// written. WaitLock() (Handle.h) comes before a queue's mutex in MsgWaitForMultipleObjects.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/Gdi/Surface.h"
#include "Platform/Window/Window.h"

namespace vemo::platform::window::detail {

inline uintptr_t Key(HWND h) { return reinterpret_cast<uintptr_t>(h); }
inline HWND ToHwnd(uintptr_t v) { return reinterpret_cast<HWND>(v); }

DWORD CurrentThreadId();
void SetError(DWORD e);

// Case folding for class names, titles, property and message names (compared without case).
std::wstring Fold(std::wstring_view s);
bool EqualNoCase(std::wstring_view a, std::wstring_view b);

// ---- Queues -----------------------------------------------------------------------------

// Posted messages: a growable ring, so steady traffic allocates nothing.
class MsgRing {
public:
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    MSG& at(size_t i) { return m_buf[(m_head + i) & (m_buf.size() - 1)]; }
    void push(const MSG& m);
    void pop_front();
    void erase(size_t i);
    template <class Pred>
    void remove_if(Pred pred) {
        size_t w = 0;
        for (size_t r = 0; r < m_count; ++r) {
            MSG& m = at(r);
            if (!pred(m)) at(w++) = m;
        }
        m_count = w;
    }
    void clear() { m_count = 0; }
    void push_front(const MSG& m);
    MSG& back() { return at(m_count - 1); }

private:
    std::vector<MSG> m_buf;
    size_t m_head = 0;
    size_t m_count = 0;
};

// The mutex of a queue. Its owner and its posters meet on it for every message, so a lock
// that is taken spins a little (reading only) before it sleeps.
class QueueMutex {
public:
    void lock() {
        int expected = 0;
        if (m_state.compare_exchange_strong(expected, 1, std::memory_order_acquire)) return;
        for (int i = 0; i < 256; ++i) {
            Relax();
            if (m_state.load(std::memory_order_relaxed) != 0) continue;
            expected = 0;
            if (m_state.compare_exchange_strong(expected, 1, std::memory_order_acquire)) return;
        }
        // 2: locked, maybe with sleepers.
        while (m_state.exchange(2, std::memory_order_acquire) != 0) m_state.wait(2, std::memory_order_relaxed);
    }
    bool try_lock() {
        int expected = 0;
        return m_state.compare_exchange_strong(expected, 1, std::memory_order_acquire);
    }
    void unlock() {
        if (m_state.exchange(0, std::memory_order_release) == 2) m_state.notify_one();
    }

private:
    static void Relax() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    std::atomic<int> m_state{0};
};
using QueueLock = std::unique_lock<QueueMutex>;

struct ThreadQueue;

// A message sent to a window of another thread; the sender waits on its own queue.
struct SentMessage {
    HWND hwnd = nullptr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    DWORD error = 0;
    bool done = false;  // guarded by sender->m
    std::atomic<bool> finished{false};  // done, readable without the lock
    std::shared_ptr<ThreadQueue> sender;
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT period;
    TIMERPROC proc;
    ULONGLONG due;
    bool ready;
};

struct ThreadQueue {
    explicit ThreadQueue(DWORD id) : tid(id) {}
    const DWORD tid;
    alignas(64) QueueMutex m;
    std::condition_variable_any cv;
    MsgRing posted;  // appended by posters under m
    // Posted messages the owner thread has taken over (older than those in posted); read and
    // changed by the owner only, without m, so a busy queue costs one lock per batch.
    MsgRing local;
    std::atomic<size_t> localCount{0};  // local.size(), for the posters' quota near its limit
    size_t localAtRefill = 0;           // local.size() when last refilled (under m): an upper bound
    std::vector<HWND> purge;            // windows gone while their messages may be in local
    std::atomic<bool> purgePending{false};
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::atomic<size_t> sentWaiting{0};  // sent.size(), written under m
    std::vector<Timer> timers;
    std::vector<HWND> paint;  // visible windows of this thread with an update region
    // Input for this thread's windows (under m), between posted messages and WM_QUIT: raw
    // events as the display or the script player injected them, cooked (hit tested, routed,
    // activation done) by the owner when it first looks at them. Consecutive mouse moves to
    // one window are coalesced.
    MsgRing input;
    bool inputCooked = false;  // the front of input is cooked
    DWORD queueBits = 0;       // QS_ bits of what arrived since GetQueueStatus last looked
    bool quit = false;
    int quitCode = 0;
    uint64_t inputSeq = 0;  // bumped for each new input
    uint64_t seenSeq = 0;   // inputSeq when the thread last looked at its queue
    int waiters = 0;        // threads blocked on cv
    int watchers = 0;       // threads spinning on changes before they block
    // Bumped with every new posted or sent message while a thread watches it (before it
    // blocks); it has a cache line of its own.
    alignas(64) std::atomic<uint64_t> changes{0};
    char pad[64 - sizeof(std::atomic<uint64_t>)];
    std::atomic<int> msgWaiters{0};  // threads in MsgWaitForMultipleObjects for this queue
    std::atomic<bool> displayWaiting{false};  // the owner waits in the display's event wait
    bool dead = false;
};

constexpr size_t kPostedLimit = 10000;

std::shared_ptr<ThreadQueue> CurrentQueue();
std::shared_ptr<ThreadQueue> FindQueue(DWORD tid);
// Wakes the waiters of q after a change made under q.m (call without q.m held).
void WakeQueue(ThreadQueue& q, bool hadWaiters);
void CompleteSent(SentMessage& s, LRESULT result, DWORD error);
// Waits until s is done, serving messages sent to the calling thread (unless SMTO_BLOCK).
// false on time-out (ERROR_TIMEOUT) or when s failed (its error).
bool WaitSent(const std::shared_ptr<SentMessage>& s, UINT flags, bool timed, UINT timeoutMs,
              LRESULT* result);

// SendMessageW and SendMessageTimeoutW (timed) to any window; *ok false on failure.
LRESULT SendInternal(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, bool timed,
                     UINT timeoutMs, bool* ok);

// The input stage (Input.cpp and the queue): raw input is pushed to the queue of the thread
// whose window it goes to; the owner cooks it when it looks at it (false: dropped) and the
// input state follows each input message retrieved.
bool PushInput(ThreadQueue& q, const MSG& raw);
bool CookInput(const MSG& raw, MSG* cooked);
void InputRetrieved(const MSG& m);
// The window is going (on its thread): focus, capture and activation leave it.
void InputWindowGone(HWND h);
// Raises a top-level window above the others of the process.
void RaiseTopLevel(HWND h);
// Makes the top-level window of h the thread's active window (WA_ACTIVE or WA_CLICKACTIVE).
void ActivateWindow(HWND h, int how);
// Activates the thread's highest shown, enabled, not minimized top-level window other than h;
// when there is none and deactivateWhenNone, h (when active) is deactivated and loses the focus.
void ActivateNextTopLevel(HWND h, bool deactivateWhenNone = false);
// Another program took the activation (the display says so): the active window is
// deactivated (WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP) and the focus window loses the
// focus. ReactivateProgram activates top again and gives the focus back where it was.
void DeactivateProgram();
void ReactivateProgram(HWND top);
// Moving (HTCAPTION) or sizing (a border code) the top-level window of h follows the mouse
// until the left button goes up.
void StartMoveSize(HWND h, int hit, POINT screen);
// Whether this thread is moving or sizing the top-level window by the mouse.
bool IsMovingOrSizing(HWND top);
DWORD InputBits(UINT message);
POINT CursorPoint();

// Work for the calling thread whenever its queue is found idle (nothing sent, posted, input,
// WM_QUIT, paint or ready timer) by GetMessageW, PeekMessageW, WaitMessage or
// MsgWaitForMultipleObjects: the script player's next step. It is called with no lock held
// and returns true when it did something (the queue is looked at again).
using IdleHook = bool (*)();
void SetIdleHook(IdleHook hook);

// A thread message that asks the thread to serve the calls into its COM objects (ComWait.cpp);
// DispatchMessageW serves them.
bool IsComCallsMessage(const MSG& msg);

// Window-side hooks used by the queues.
void SetPaintPending(ThreadQueue& q, HWND h, bool pending);
void PurgeWindowFromQueue(ThreadQueue& q, HWND h);

// ---- Windows ----------------------------------------------------------------------------

struct WindowClass {
    std::wstring name;
    std::wstring menuName;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSm = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    int windows = 0;
};

struct Window {
    HWND hwnd = nullptr;
    std::shared_ptr<WindowClass> cls;
    std::shared_ptr<ThreadQueue> queue;
    DWORD tid = 0;
    std::atomic<WNDPROC> proc{nullptr};
    // Cleared when the window goes, before its queue is purged; posting checks it under the
    // queue's mutex, so nothing is queued for a window that is gone.
    std::atomic<bool> alive{true};
    HINSTANCE instance = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;  // child windows only
    HWND owner = nullptr;   // owned top-level windows
    bool messageOnly = false;
    std::vector<HWND> children;  // z order, top first (creation order unless moved)
    RECT rect{};    // in the parent's client coordinates (children) or the screen's
    RECT client{};  // the client area, relative to the window's top left corner
    RECT normal{};  // the restored rectangle while minimized or maximized
    bool restoreToMaximized = false;  // minimized from maximized: SW_RESTORE maximizes it again
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    std::vector<uint8_t> extra;
    std::wstring text;
    std::vector<std::pair<std::wstring, HANDLE>> props;
    HICON iconBig = nullptr;
    HICON iconSmall = nullptr;
    void* object = nullptr;
    bool destroying = false;
    bool noRedraw = false;  // WM_SETREDRAW FALSE: invalidations are dropped
    bool hasUpdate = false;
    bool erase = false;  // WM_ERASEBKGND pending with the update rectangle
    RECT update{};       // client coordinates
    uint64_t seq = 0;
    bool published = false;
    vemo::platform::gdi::SurfacePtr surface;  // top-level windows: the backing store
    HWND lastActivePopup = nullptr;
    uint64_t zStamp = 0;  // top-level windows: raised last = highest (shown, activated)
    void* foreign = nullptr;  // an embedded widget of the display
    // WS_EX_LAYERED: how the window is composed on the screen. Either SetLayeredWindowAttributes
    // set a constant alpha and colour key (the window paints as any other), or
    // UpdateLayeredWindow gave its whole content (straight alpha in the store; no WM_PAINT).
    struct Layered {
        bool attributes = false;  // SetLayeredWindowAttributes was called
        bool updated = false;     // UpdateLayeredWindow gave the content
        COLORREF key = 0;
        BYTE alpha = 255;
        DWORD flags = 0;  // LWA_* after SetLayeredWindowAttributes, ULW_* after UpdateLayeredWindow
        bool perPixel = false;  // UpdateLayeredWindow: the source's own alpha counts
    } layered;
    // The standard scroll bars (SB_HORZ, SB_VERT): shown while the style has WS_HSCROLL or
    // WS_VSCROLL (ScrollBars.cpp).
    struct ScrollBar {
        int min = 0, max = 100;
        UINT page = 0;
        int pos = 0, trackPos = 0;
    } scroll[2];

    bool TopLevel() const { return !(style & WS_CHILD); }
};

inline const HWND kDesktop = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10010));

struct State {
    std::shared_mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<Window>> windows;
    std::vector<std::shared_ptr<WindowClass>> classes;
    ATOM nextAtom = 0xC000;
};
State& S();

std::shared_ptr<Window> FindLocked(HWND h);  // S().lock held
// Visits h and the windows inside it, each before its children (S().lock held); `visit`
// answers whether to go into the children of the window it was given.
template <class Visit>
void VisitTreeLocked(HWND h, Visit&& visit) {
    std::vector<HWND> stack{h};
    while (!stack.empty()) {
        auto w = FindLocked(stack.back());
        stack.pop_back();
        if (!w || !visit(*w)) continue;
        for (HWND c : w->children) stack.push_back(c);
    }
}
// Layered windows: how a top-level window is composed (false when it is not layered or
// nothing was set for it yet), and that composition applied to straight pixels of its store
// (the result premultiplied, as a display paints it).
bool LayeredLookOf(HWND top, Window::Layered* look);
void ComposeLayered(const Window::Layered& look, std::vector<uint32_t>& pixels);
std::shared_ptr<Window> FindWindowObject(HWND h);

// A one-entry per-thread lookup for the hot paths; the window returned is alive (check
// alive again under its queue's mutex where that matters) and stays valid while the cache
// holds it.
struct WindowCache {
    HWND hwnd = nullptr;
    std::shared_ptr<Window> window;
};
Window* LookupCached(HWND h, WindowCache& cache);

struct PublishedWindow;

// Helpers of the window files (WindowTree.cpp, WindowClass.cpp, WindowState.cpp).
std::mutex& PublishLock();
// Top-level and message-only windows are published for other processes.
void Republish(HWND h);
std::shared_ptr<WindowClass> FindClassLocked(LPCWSTR name, HINSTANCE inst);
void EnsureDialogClass();
RECT ClientOf(const Window& w);  // {0, 0, client width, client height}
bool Empty(const RECT& r);
bool VisibleLocked(const Window& w);
void SetText(HWND h, LPCWSTR text);
void CopyText(const std::wstring& text, LPWSTR buf, int n, int* copied);
void RemoveWindow(HWND h);
std::vector<HWND> ChildrenOf(HWND h);
void SendDestroy(HWND h);
void FreeTree(HWND h);
// Published top-level windows (or message-only ones), newest first.
std::vector<PublishedWindow> TopLevelList(bool messageOnly);
bool ClassMatches(LPCWSTR cls, const std::wstring& name);

// Geometry (S().lock held): the top-level window of w, the screen position of w's top left
// corner, and the offset of w's top left corner in its top-level window's backing store.
std::shared_ptr<Window> TopLevelOfLocked(const std::shared_ptr<Window>& w);
POINT ScreenOriginLocked(const Window& w);
POINT StoreOriginLocked(const Window& w);
// The frame that the default WM_NCCALCSIZE takes from a window of these styles (insets).
RECT FrameOf(DWORD style, DWORD exStyle);
// The standard scroll bars: the frame they take from the client area (in WM_NCCALCSIZE), the
// bar under a screen point (HTVSCROLL, HTHSCROLL or 0), their drawing in the window's frame,
// and a press on one (WM_NCLBUTTONDOWN): the scroll messages to the window, the thumb
// followed until the button is let go (ScrollBars.cpp).
RECT ScrollBarFrame(DWORD style);
int ScrollBarHit(HWND h, POINT screen);
void DrawScrollBars(HWND h);
void TrackScrollBar(HWND h, int hit, POINT screen);
// Asks the window for its client area (WM_NCCALCSIZE) after its rectangle changed.
void RecalcClient(HWND h);
// The display reports where a top-level window's client area is on the screen (and its size,
// when the display changed it): the window's rectangle follows, without telling the display.
void PlacedByDisplay(HWND top, POINT clientOrigin, const SIZE* clientSize);

// Painting (WindowPaint.cpp): adds to the update rectangles of the window and the children it
// does not clip (with allChildren, every child, as RedrawWindow's RDW_ALLCHILDREN asks); queues
// WM_PAINT for the visible ones with an update rectangle after a show.
void InvalidateTree(HWND h, const RECT* r, bool erase, bool allChildren = false);
// The part r (client coordinates of h) that shows anew: what a child no longer covers once it
// was hidden or moved away, or a window that appears. h and every shown window below it there
// are to be drawn again (erased), whether or not h clips its children, as a window manager
// repaints what becomes visible.
void InvalidateExposed(HWND h, const RECT& r);
void RepaintShownTree(HWND h);
// A window hidden: no WM_PAINT comes for it or for any window inside it while it is hidden, as
// none of them shows; their update rectangles stay, and RepaintShownTree asks for their
// painting when the window shows again. (A paint asked for while the window showed would else
// draw a window that no longer shows over the ones that show in its place.)
void HoldPaintsInside(HWND h);

// Calls the window's procedure (no lock held). 0 with ERROR_INVALID_WINDOW_HANDLE when the
// window is gone.
LRESULT CallProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);

// Silently forgets the windows of an ending thread.
void ForgetThreadWindows(DWORD tid);

// ---- Other processes (Shared.cpp) -------------------------------------------------------

// A window value unique among the processes of the root.
uint32_t AllocateHandle();
// Starts this process's endpoint for messages from other processes (once).
void EnsureServer();

struct PublishedWindow {
    HWND hwnd = nullptr;
    DWORD pid = 0;
    DWORD tid = 0;
    uint64_t seq = 0;
    std::wstring cls;
    std::wstring title;
    DWORD style = 0;
    DWORD exStyle = 0;
    bool messageOnly = false;
    std::vector<std::pair<std::wstring, ULONG_PTR>> props;
};
void PublishWindow(const PublishedWindow& w);
void UnpublishWindow(HWND h);
// Live published windows of every process, newest first.
std::vector<PublishedWindow> ListPublished();
bool ReadPublished(HWND h, PublishedWindow* out);
uint64_t NewSequence();

// True when h would belong to another live process of the root.
bool IsForeignHandle(HWND h);
// Messages that may cross to another process (integer parameters, or WM_COPYDATA sent).
bool CrossesProcesses(UINT msg, bool send);
bool RemotePost(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
// Sends with the calling thread serving its own sent messages meanwhile.
bool RemoteSend(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, bool timed,
                UINT timeoutMs, LRESULT* result);
bool RemoteQuery(HWND h, DWORD* pid, DWORD* tid);
// DescendantHasText for a window of another process (false when it cannot be asked).
bool RemoteFindText(HWND h, const std::wstring& text);
// DescendantEnabled for a window of another process (-1 when it cannot be asked).
int RemoteDescendantState(HWND h, const std::wstring& text);
// The searches of DescendantHasText and DescendantEnabled among this process's windows.
bool LocalDescendantHasText(HWND h, const std::wstring& text);
int LocalDescendantState(HWND h, const std::wstring& text);

// The hidden "Shell_TrayWnd" window on the task-bar strip (made on first use).
HWND TaskBarStandIn();

}  // namespace vemo::platform::window::detail

namespace vemo::platform::window {
// Whether the calling thread's keyboard hooks discard this message taken from its queue.
bool KeyboardHooksDiscard(const MSG& msg);
}  // namespace vemo::platform::window

