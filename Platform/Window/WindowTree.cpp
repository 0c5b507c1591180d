// The window tree: lookup, creation, destruction, relations, publication of top-level
// windows, the windows of ending threads.

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "Platform/Window/Display.h"
#include "Platform/Window/Internal.h"
#include "Platform/Window/PopupWindows.h"
#include "Platform/Window/Trace.h"

namespace vemo::platform::window::detail {

// Holds the window tree of this process in one State, created on first use and not destroyed at
// exit, so late callers still find it. S().lock guards the table and the fields of its windows;
// functions ending in Locked expect the caller to hold it. Creation enters a window in the table
// before its first message, and destruction sends the messages before RemoveWindow takes it out.
// Messages are sent with the lock free, because handlers call back into these functions. Top-level
// and message-only windows are also published for other processes under PublishLock, which is
// taken before S().lock when both are needed.
State& S() {
    static auto* s = new State();
    return *s;
}

// The caller must hold S().lock, shared or exclusive. An unknown handle gives null.
std::shared_ptr<Window> FindLocked(HWND h) {
    auto it = S().windows.find(Key(h));
    return it == S().windows.end() ? nullptr : it->second;
}

// The lock is dropped on return, so the window may be removed right afterwards; the pointer then
// keeps the object in memory, but the handle no longer leads to it.
std::shared_ptr<Window> FindWindowObject(HWND h) {
    std::shared_lock<std::shared_mutex> g(S().lock);
    return FindLocked(h);
}

// Avoids the lock when the same window is asked for again. The acquire load pairs with the release
// store made when a window is removed, so a dead one is looked up afresh. The returned raw pointer
// lives as long as the cache holds its entry; a failed lookup leaves the cache as it was.
Window* LookupCached(HWND h, WindowCache& cache) {
    if (cache.hwnd == h && cache.window && cache.window->alive.load(std::memory_order_acquire))
        return cache.window.get();
    std::shared_lock<std::shared_mutex> g(S().lock);
    auto w = FindLocked(h);
    if (!w) return nullptr;
    cache.hwnd = h;
    cache.window = std::move(w);
    return cache.window.get();
}

// The procedure is fetched under the lock and called without it, since it may create, change or
// destroy windows, all of which need the lock exclusively.
LRESULT CallProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = nullptr;
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        if (auto w = FindLocked(h)) proc = w->proc.load();
    }
    if (!proc) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return proc(h, msg, wParam, lParam);
}

// Serialises changes to the published records. Take it before S().lock, as Republish does, or with
// that lock free; the opposite order could deadlock with Republish.
std::mutex& PublishLock() {
    static auto* m = new std::mutex();
    return *m;
}

// The caller holds S().lock. The old properties are cleared first, so a record can be filled again
// without doubling them, and handles are stored as numbers.
void FillPublished(const Window& w, PublishedWindow* p) {
    p->hwnd = w.hwnd;
    p->pid = static_cast<DWORD>(getpid());
    p->tid = w.tid;
    p->seq = w.seq;
    p->cls = w.cls->name;
    p->title = w.text;
    p->style = w.style;
    p->exStyle = w.exStyle;
    p->messageOnly = w.messageOnly;
    p->props.clear();
    for (auto& [name, value] : w.props) p->props.emplace_back(name, reinterpret_cast<ULONG_PTR>(value));
}

// Top-level and message-only windows are published for other processes.
void Republish(HWND h) {
    // Held over both the snapshot and its publication. Otherwise two threads could take snapshots
    // in one order and publish them in the other, leaving the older state on show.
    std::lock_guard<std::mutex> pl(PublishLock());
    PublishedWindow p;
    {
        // Exclusive, because w->published is written below.
        std::unique_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(h);
        if (!w || (!w->TopLevel() && !w->messageOnly)) return;
        FillPublished(*w, &p);
        w->published = true;
    }
    PublishWindow(p);
}

// The same size with its origin at zero: a client area of {8, 30, 408, 330} gives {0, 0, 400,
// 300}.
RECT ClientOf(const Window& w) {
    return RECT{0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top};
}

// Inverted rectangles count as empty as well, and so does one without width such as {10, 10, 10,
// 50}.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Climbs from the window to its top-level ancestor and stops at the first hidden one. If a parent
// is no longer in the table, the walk ends there and the window counts as visible.
bool VisibleLocked(const Window& w) {
    const Window* cur = &w;
    while (cur) {
        if (!(cur->style & WS_VISIBLE)) return false;
        if (!cur->parent) return true;
        auto p = FindLocked(cur->parent);
        // The raw pointer outlives p because the table holds its own reference while the caller
        // keeps the lock.
        cur = p.get();
    }
    return true;
}

// Takes one window out of the table, its parent's list, the queue and the published records. A
// second call for the same handle does nothing. The local shared pointer keeps the object alive
// for the steps after the lock.
void RemoveWindow(HWND h) {
    std::shared_ptr<Window> w;
    bool published = false;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        w = FindLocked(h);
        if (!w) return;
        S().windows.erase(Key(h));
        // Tells every WindowCache that still holds this window to stop using it.
        w->alive.store(false, std::memory_order_release);
        --w->cls->windows;
        if (w->parent) {
            if (auto p = FindLocked(w->parent)) {
                p->children.erase(std::remove(p->children.begin(), p->children.end(), h), p->children.end());
            }
        }
        published = w->published;
        w->surface.reset();  // the backing store goes with WM_NCDESTROY
    }
    // From here on the handle can no longer be found, so nothing can look it up while the rest is
    // being cleared.
    PurgeWindowFromQueue(*w->queue, h);
    if (w->tid == CurrentThreadId()) InputWindowGone(h);
    ForeignWindowGone(*w);
    if (w->TopLevel()) {
        TheDisplay().Destroyed(h);
        TraceWindow("destroyed", *w);
    }
    if (published) {
        std::lock_guard<std::mutex> pl(PublishLock());
        UnpublishWindow(h);
    }
}

// Returns a copy, so callers can send messages while handlers add or remove children.
std::vector<HWND> ChildrenOf(HWND h) {
    std::shared_lock<std::shared_mutex> g(S().lock);
    auto w = FindLocked(h);
    return w ? w->children : std::vector<HWND>();
}

// WM_DESTROY goes to the window, then to its children; WM_NCDESTROY to the children first.
void SendDestroy(HWND h) {
    SendMessageW(h, WM_DESTROY, 0, 0);
    for (HWND c : ChildrenOf(h)) {
        {
            std::unique_lock<std::shared_mutex> g(S().lock);
            // Marked beforehand, so that a handler calling DestroyWindow on this child gets TRUE
            // at once instead of starting a second destruction.
            if (auto cw = FindLocked(c)) cw->destroying = true;
        }
        SendDestroy(c);
    }
}

// Removes from the leaves up, so that each window still exists while its children receive
// WM_NCDESTROY. CreateWindowExW also uses it alone when WM_NCCREATE is refused; WM_DESTROY is not
// sent then.
void FreeTree(HWND h) {
    for (HWND c : ChildrenOf(h)) FreeTree(c);
    SendMessageW(h, WM_NCDESTROY, 0, 0);
    RemoveWindow(h);
}

// Picks either the message-only windows or the others from the published list, keeping its order.
// Windows of other processes are included.
std::vector<PublishedWindow> TopLevelList(bool messageOnly) {
    std::vector<PublishedWindow> all = ListPublished();
    std::vector<PublishedWindow> r;
    for (auto& p : all) {
        if (p.messageOnly == messageOnly) r.push_back(std::move(p));
    }
    return r;
}

// A null class matches every name. An atom is first resolved to the name of a class known here,
// and an unknown atom matches nothing. The atom path takes S().lock, so do not call this with the
// lock held.
bool ClassMatches(LPCWSTR cls, const std::wstring& name) {
    if (!cls) return true;
    if (IS_INTRESOURCE(cls)) {
        std::shared_lock<std::shared_mutex> g(S().lock);
        auto c = FindClassLocked(cls, nullptr);
        return c && EqualNoCase(c->name, name);
    }
    return EqualNoCase(cls, name);
}


// Drops all windows of a thread at once without sending any message, as their procedures are not
// to run any more.
void ForgetThreadWindows(DWORD tid) {
    std::vector<HWND> published;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        std::vector<HWND> gone;
        for (auto it = S().windows.begin(); it != S().windows.end();) {
            if (it->second->tid == tid) {
                gone.push_back(it->second->hwnd);
                if (it->second->published) published.push_back(it->second->hwnd);
                it->second->alive.store(false, std::memory_order_release);
                --it->second->cls->windows;
                // erase returns the next element; stepping the erased iterator on would be
                // invalid.
                it = S().windows.erase(it);
            } else {
                ++it;
            }
        }
        // Windows of other threads may have had the vanished ones as children, so their lists are
        // cleared of those handles.
        if (!gone.empty()) {
            for (auto& [k, w] : S().windows) {
                auto& c = w->children;
                c.erase(std::remove_if(c.begin(), c.end(),
                                       [&](HWND h) { return std::find(gone.begin(), gone.end(), h) != gone.end(); }),
                        c.end());
            }
        }
    }
    // Taken only after S().lock has been released, which keeps to the order used by Republish.
    std::lock_guard<std::mutex> pl(PublishLock());
    for (HWND h : published) UnpublishWindow(h);
}


// The descendants are listed under the lock, then asked for their texts (WM_GETTEXT, which
// their threads answer: controls keep their texts themselves).
HWND LocalDescendantWithText(HWND h, const std::wstring& text) {
    std::vector<HWND> order;
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(h);
        if (!w) return nullptr;
        // Pushed in reverse so that the first child is popped first. For children A and B, where A
        // has a child A1, the order is A, A1, B.
        std::vector<HWND> stack(w->children.rbegin(), w->children.rend());
        while (!stack.empty()) {
            const HWND c = stack.back();
            stack.pop_back();
            auto child = FindLocked(c);
            if (!child) continue;
            order.push_back(c);
            stack.insert(stack.end(), child->children.rbegin(), child->children.rend());
        }
    }
    for (HWND c : order) {
        // At most 1000 characters and the terminator: text beyond that is not searched.
        wchar_t buffer[1001] = {};
        GetWindowTextW(c, buffer, 1001);
        if (std::wstring(buffer).find(text) != std::wstring::npos) return c;
    }
    return nullptr;
}

bool LocalDescendantHasText(HWND h, const std::wstring& text) { return LocalDescendantWithText(h, text) != nullptr; }

// 1 if the first descendant containing the text is enabled, 0 if it is disabled, -1 if there is
// none.
int LocalDescendantState(HWND h, const std::wstring& text) {
    const HWND found = LocalDescendantWithText(h, text);
    return found ? (IsWindowEnabled(found) ? 1 : 0) : -1;
}

}  // namespace vemo::platform::window::detail

using namespace vemo::platform::window::detail;

namespace vemo::platform::window {

// A local window is searched here; for one of another process the question is passed on to it.
bool DescendantHasText(HWND window, const std::wstring& text) {
    if (FindWindowObject(window)) return LocalDescendantHasText(window, text);
    return IsForeignHandle(window) && RemoteFindText(window, text);
}

// Same values as LocalDescendantState; a handle that is neither local nor foreign gives -1.
int DescendantEnabled(HWND window, const std::wstring& text) {
    if (FindWindowObject(window)) return LocalDescendantState(window, text);
    return IsForeignHandle(window) ? RemoteDescendantState(window, text) : -1;
}

// Attaches a pointer of the caller's to the window. It is only stored: removing the window does
// not delete it, and an unknown handle is silently ignored.
void SetWindowObject(HWND hWnd, void* object) {
    std::unique_lock<std::shared_mutex> g(S().lock);
    if (auto w = FindLocked(hWnd)) w->object = object;
}

void* GetWindowObject(HWND hWnd) {
    std::shared_lock<std::shared_mutex> g(S().lock);
    auto w = FindLocked(hWnd);
    return w ? w->object : nullptr;
}

namespace {
// Atomic, so it can be set and read on different threads without the window lock.
std::atomic<HINSTANCE> g_moduleInstance{nullptr};
}
HINSTANCE ModuleInstance() { return g_moduleInstance.load(); }
void SetModuleInstance(HINSTANCE instance) { g_moduleInstance.store(instance); }

}  // namespace vemo::platform::window

// ---- Windows ----------------------------------------------------------------------------

HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle,
                     int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                     HINSTANCE hInstance, LPVOID lpParam) {
    // Done before the lookup below, which runs with S().lock held.
    if (lpClassName && !IS_INTRESOURCE(lpClassName) && EqualNoCase(lpClassName, L"#32770")) EnsureDialogClass();
    const bool messageOnly = hWndParent == HWND_MESSAGE;
    if (!(dwStyle & WS_CHILD) && !messageOnly) TheDisplay();  // chosen before the first window
    // Until it enters the table near the end, the object is known to this thread alone, so its
    // fields are filled without the lock.
    auto win = std::make_shared<Window>();
    bool ownerElsewhere = false;
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        win->cls = FindClassLocked(lpClassName, hInstance);
        if (!win->cls) {
            SetError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        // A message-only window is treated as having no parent, even with WS_CHILD.
        if ((dwStyle & WS_CHILD) && !messageOnly) {
            if (!hWndParent) {
                SetError(ERROR_TLW_WITH_WSCHILD);
                return nullptr;
            }
            if (!FindLocked(hWndParent)) {
                SetError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            win->parent = hWndParent;
        } else if (hWndParent && !messageOnly) {
            auto p = FindLocked(hWndParent);
            // An owner has to be a top-level window: if a button inside a dialog is given, the
            // dialog becomes the owner.
            while (p && p->parent) {
                auto up = FindLocked(p->parent);
                if (!up) break;
                p = up;
            }
            if (p) win->owner = p->hwnd;
            else ownerElsewhere = true;
        }
    }
    if (ownerElsewhere) {
        // Not a local window, so it must at least belong to another process to serve as owner.
        if (!IsForeignHandle(hWndParent)) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        win->owner = hWndParent;
    }

    const bool overlapped = !(dwStyle & (WS_POPUP | WS_CHILD));
    // A default X on an overlapped window makes Y irrelevant: X = CW_USEDEFAULT with Y = 50 places
    // it at 0, 0. A popup or child would keep the 50.
    if (X == CW_USEDEFAULT) {
        X = 0;
        if (overlapped || Y == CW_USEDEFAULT) Y = 0;
    }
    if (nWidth == CW_USEDEFAULT) {
        // A default width decides the height as well: 800 by 600 for an overlapped window, nothing
        // for a popup or child, even if a height was given.
        nWidth = overlapped ? 800 : 0;
        nHeight = overlapped ? 600 : 0;
    }
    if (nHeight == CW_USEDEFAULT) nHeight = 0;
    if (nWidth < 0) nWidth = 0;
    if (nHeight < 0) nHeight = 0;

    EnsureServer();
    win->hwnd = ToHwnd(AllocateHandle());
    win->queue = CurrentQueue();
    win->tid = CurrentThreadId();
    win->proc.store(win->cls->proc);
    win->instance = hInstance;
    // Visibility is held back until the end, so that ShowWindow sees a real change from hidden to
    // shown and does everything that goes with it.
    win->style = dwStyle & ~static_cast<DWORD>(WS_VISIBLE);
    win->exStyle = dwExStyle;
    win->messageOnly = messageOnly;
    win->rect = RECT{X, Y, X + nWidth, Y + nHeight};
    // Provisional, the full window size; RecalcClient sets the real client area after WM_NCCREATE.
    win->client = RECT{0, 0, nWidth, nHeight};
    win->id = reinterpret_cast<LONG_PTR>(hMenu);
    win->extra.assign(static_cast<size_t>(win->cls->wndExtra), 0);
    win->seq = NewSequence();
    const HWND h = win->hwnd;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        if (win->parent) {
            // Looked up again because the lock was free in between and the parent may have gone.
            auto p = FindLocked(win->parent);
            if (!p) {
                SetError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            p->children.push_back(h);
        }
        S().windows[Key(h)] = win;
        ++win->cls->windows;
    }
    if (win->TopLevel() || messageOnly) Republish(h);

    CREATESTRUCTW cs{};
    cs.lpCreateParams = lpParam;
    cs.hInstance = hInstance;
    cs.hMenu = hMenu;
    cs.hwndParent = hWndParent;
    cs.cy = nHeight;
    cs.cx = nWidth;
    cs.y = Y;
    cs.x = X;
    cs.style = static_cast<LONG>(dwStyle);
    cs.lpszName = lpWindowName;
    cs.lpszClass = lpClassName;
    cs.dwExStyle = dwExStyle;
    // Zero refuses the window. It is already in the table, so it has to be taken out again.
    if (!SendMessageW(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        FreeTree(h);
        return nullptr;
    }
    RecalcClient(h);
    // By now the window counts as created, so a refusal goes through the full destruction with
    // WM_DESTROY.
    if (SendMessageW(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    // A handler may have destroyed the window itself; the handle must not be returned then.
    if (!IsWindow(h)) return nullptr;
    {
        RECT c{};
        GetClientRect(h, &c);
        SendMessageW(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
        POINT o{X, Y};
        {
            std::shared_lock<std::shared_mutex> g(S().lock);
            // WM_MOVE reports the client area's origin: with X = 100 and a client area starting at
            // 8, the value sent is 108.
            if (auto w = FindLocked(h)) o = POINT{X + w->client.left, Y + w->client.top};
        }
        SendMessageW(h, WM_MOVE, 0, MAKELPARAM(o.x, o.y));
    }
    if (!IsWindow(h)) return nullptr;
    if (dwStyle & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    return h;
}

HWND CreateWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                   int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                   LPVOID lpParam) {
    return CreateWindowExW(0, lpClassName, lpWindowName, dwStyle, X, Y, nWidth, nHeight, hWndParent,
                           hMenu, hInstance, lpParam);
}

// Destroys the owned windows first, then this one with its children. Only the thread that created
// the window may do so.
BOOL DestroyWindow(HWND hWnd) {
    auto w = FindWindowObject(hWnd);
    if (!w) {
        SetError(hWnd && IsForeignHandle(hWnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->tid != CurrentThreadId()) {
        SetError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::vector<HWND> owned;
    // An active top-level window gives the activation back to its owner, as hiding it does
    // (the owner of a modal window is enabled again before the window goes).
    const bool wasActive = w->TopLevel() && GetActiveWindow() == hWnd;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        // Already under way, for instance when a handler of WM_DESTROY calls this again; without
        // the test it would recurse.
        if (w->destroying) return TRUE;
        w->destroying = true;
        w->style &= ~static_cast<DWORD>(WS_VISIBLE);
        // Collected under the lock and destroyed after it, because each DestroyWindow takes the
        // lock and changes this table.
        for (auto& [k, o] : S().windows) {
            if (o->owner == hWnd && !o->destroying) owned.push_back(o->hwnd);
        }
    }
    for (HWND o : owned) DestroyWindow(o);
    SetPaintPending(*w->queue, hWnd, false);
    const HWND owner = w->owner;
    SendDestroy(hWnd);
    FreeTree(hWnd);
    // The owner is activated only if no other window has become active meanwhile and it belongs to
    // this thread, is visible and enabled.
    if (wasActive && !GetActiveWindow() && owner && GetWindowThreadProcessId(owner, nullptr) == CurrentThreadId() &&
        IsWindowVisible(owner) && IsWindowEnabled(owner))
        ActivateWindow(owner, WA_ACTIVE);
    return TRUE;
}

// Goes from the local table to the published records and asks the other process last, which is
// needed for its child windows, as they are not published.
BOOL IsWindow(HWND hWnd) {
    if (!hWnd) return FALSE;
    if (hWnd == kDesktop) return TRUE;
    if (FindWindowObject(hWnd)) return TRUE;
    if (!IsForeignHandle(hWnd)) return FALSE;
    PublishedWindow p;
    if (ReadPublished(hWnd, &p)) return TRUE;
    DWORD pid = 0, tid = 0;
    return RemoteQuery(hWnd, &pid, &tid) ? TRUE : FALSE;
}

// True at any depth, but not for the window itself. Only parents are followed, never owners.
BOOL IsChild(HWND hWndParent, HWND hWnd) {
    std::shared_lock<std::shared_mutex> g(S().lock);
    auto w = FindLocked(hWnd);
    while (w && w->parent) {
        if (w->parent == hWndParent) return TRUE;
        w = FindLocked(w->parent);
    }
    return FALSE;
}

HWND GetParent(HWND hWnd) {
    std::shared_lock<std::shared_mutex> g(S().lock);
    auto w = FindLocked(hWnd);
    if (!w) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The style decides: an overlapped window yields null even if it has an owner, which GetWindow
    // with GW_OWNER does return.
    if (w->style & WS_CHILD) return w->parent;
    if (w->style & WS_POPUP) return w->owner;
    return nullptr;
}

HWND GetDesktopWindow() { return kDesktop; }

HWND GetWindow(HWND hWnd, UINT uCmd) {
    if (hWnd == kDesktop) {
        if (uCmd != GW_CHILD) return nullptr;
        auto list = TopLevelList(false);
        return list.empty() ? nullptr : list.front().hwnd;
    }
    auto w = FindWindowObject(hWnd);
    const bool topLevel = w ? (w->TopLevel() && !w->messageOnly) : IsForeignHandle(hWnd);
    if (!w && !topLevel) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (uCmd == GW_OWNER) return w ? w->owner : nullptr;
    // The first visible and enabled window owned by this one, or the window itself if there is
    // none. Owners are known for local windows only.
    if (uCmd == GW_ENABLEDPOPUP) {
        if (!w) return hWnd;
        for (auto& p : TopLevelList(false)) {
            if (p.hwnd == hWnd) continue;
            auto o = FindWindowObject(p.hwnd);
            if (o && o->owner == hWnd && IsWindowVisible(p.hwnd) && IsWindowEnabled(p.hwnd)) return p.hwnd;
        }
        return hWnd;
    }
    if (uCmd == GW_CHILD) {
        if (!w) return nullptr;
        std::shared_lock<std::shared_mutex> g(S().lock);
        return w->children.empty() ? nullptr : w->children.front();
    }
    // A copy of the parent's children, or of all published top-level windows, so the search needs
    // no lock. With siblings A, B, C, the next of B is C and the one before A is null.
    std::vector<HWND> siblings;
    if (w && w->parent) {
        std::shared_lock<std::shared_mutex> g(S().lock);
        if (auto p = FindLocked(w->parent)) siblings = p->children;
    } else if (topLevel) {
        for (auto& p : TopLevelList(false)) siblings.push_back(p.hwnd);
    }
    if (siblings.empty()) return nullptr;
    auto it = std::find(siblings.begin(), siblings.end(), hWnd);
    switch (uCmd) {
        case GW_HWNDFIRST: return siblings.front();
        case GW_HWNDLAST: return siblings.back();
        case GW_HWNDNEXT: return (it == siblings.end() || it + 1 == siblings.end()) ? nullptr : *(it + 1);
        case GW_HWNDPREV: return (it == siblings.end() || it == siblings.begin()) ? nullptr : *(it - 1);
        default:
            SetError(ERROR_INVALID_PARAMETER);
            return nullptr;
    }
}

// Returns thread 0 and process 0 for an unknown handle. A window of another process is read from
// its record or, failing that, asked for.
DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
    if (auto w = FindWindowObject(hWnd)) {
        if (lpdwProcessId) *lpdwProcessId = static_cast<DWORD>(getpid());
        return w->tid;
    }
    DWORD pid = 0, tid = 0;
    PublishedWindow p;
    if (hWnd && IsForeignHandle(hWnd)) {
        if (ReadPublished(hWnd, &p)) {
            pid = p.pid;
            tid = p.tid;
        } else if (!RemoteQuery(hWnd, &pid, &tid)) {
            // RemoteQuery may have written one of them before failing, so both are reset.
            pid = tid = 0;
        }
    }
    if (!tid) SetError(ERROR_INVALID_WINDOW_HANDLE);
    if (lpdwProcessId) *lpdwProcessId = pid;
    return tid;
}

HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
    return FindWindowExW(nullptr, nullptr, lpClassName, lpWindowName);
}

HWND FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass, LPCWSTR lpszWindow) {
    // Holds copies of the names, so that the comparison runs without S().lock, which ClassMatches
    // may take itself.
    struct Candidate {
        HWND hwnd;
        std::wstring cls;
        std::wstring title;
    };
    std::vector<Candidate> list;
    if (!hWndParent || hWndParent == kDesktop || hWndParent == HWND_MESSAGE) {
        for (auto& p : TopLevelList(hWndParent == HWND_MESSAGE)) list.push_back({p.hwnd, p.cls, p.title});
    } else {
        std::shared_lock<std::shared_mutex> g(S().lock);
        auto parent = FindLocked(hWndParent);
        if (!parent) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        for (HWND c : parent->children) {
            if (auto cw = FindLocked(c)) list.push_back({c, cw->cls->name, cw->text});
        }
    }
    size_t start = 0;
    // The search starts behind the given window: found at index 1, it sets start to 2. Calling
    // again with the last result thus walks through all matches; an unknown handle ends the
    // search.
    if (hWndChildAfter) {
        auto it = std::find_if(list.begin(), list.end(), [&](const Candidate& c) { return c.hwnd == hWndChildAfter; });
        if (it == list.end()) return nullptr;
        start = static_cast<size_t>(it - list.begin()) + 1;
    }
    for (size_t i = start; i < list.size(); ++i) {
        if (!ClassMatches(lpszClass, list[i].cls)) continue;
        // A null title matches any window; otherwise the whole title has to match, without regard
        // to case.
        if (lpszWindow && !EqualNoCase(lpszWindow, list[i].title)) continue;
        return list[i].hwnd;
    }
    // The task bar, which no program of ours makes: its stand-in.
    if ((!hWndParent || hWndParent == kDesktop) && !hWndChildAfter && lpszClass && !IS_INTRESOURCE(lpszClass) &&
        EqualNoCase(lpszClass, L"Shell_TrayWnd") && (!lpszWindow || !*lpszWindow))
        return TaskBarStandIn();
    return nullptr;
}

