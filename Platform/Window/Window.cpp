// Window classes, windows and their state, the default procedures, dialogs.

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "Platform/Window/Internal.h"

namespace vemo::platform::window::detail {

// Gives access to the one State of the process: the window map, the class list and the atom
// counter, guarded by S().lock. Lookups take the lock shared and changes take it exclusively. It
// is not recursive, so the functions below copy what they need or note what is to be done, let go
// of the lock, and only then send messages, republish a window or change its paint flag. A window
// procedure run under the lock would block on its first call back into this layer.
State& S() {
    // The object is never deleted, so a thread still running while static objects are being
    // destroyed can go on using the state and its lock.
    static auto* s = new State();
    return *s;
}

// The caller must hold S().lock, shared or exclusive; taking it here would deadlock with callers
// that already do. The returned shared pointer keeps the Window usable even after it has left the
// map.
std::shared_ptr<Window> FindLocked(HWND h) {
    auto it = S().windows.find(Key(h));
    return it == S().windows.end() ? nullptr : it->second;
}

std::shared_ptr<Window> FindWindowObject(HWND h) {
    std::shared_lock<std::shared_mutex> g(S().lock);
    return FindLocked(h);
}

// The fast path needs no lock: the cache owns a reference, so the memory stays valid, and the
// alive flag tells whether the window is still listed. The acquire load pairs with the release
// stores in RemoveWindow and ForgetThreadWindows. The raw pointer returned lives only as long as
// the cache entry keeps its reference. A failed lookup leaves the cache as it was.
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

// The procedure is read at the moment of the call, so a subclass set through SetWindowLongPtrW
// takes effect with the next message. It runs after the lock is released because it will usually
// call functions that take the lock themselves.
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

// Folds ASCII, Latin-1, Greek and Cyrillic capitals by fixed distances: 0x41 becomes 0x61, 0x391
// becomes 0x3B1, and 0x400 becomes 0x450 by the distance of 80. 0xD7 is left out because it is the
// multiplication sign and adding 32 would make it the division sign; 0x3A2 is no letter and would
// land on the final sigma. Other characters stay as they are, whatever the locale.
static wchar_t FoldChar(wchar_t c) {
    if (c >= L'A' && c <= L'Z') return c + 32;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x410 && c <= 0x42F)) return c + 32;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

std::wstring Fold(std::wstring_view s) {
    std::wstring r(s);
    for (wchar_t& c : r) c = FoldChar(c);
    return r;
}

// Folding maps one character to one character, so strings of different length can never be equal
// and the size test may come first.
bool EqualNoCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldChar(a[i]) != FoldChar(b[i])) return false;
    }
    return true;
}

namespace {

const wchar_t kDialogClass[] = L"#32770";
// A fixed handle with no Window object behind it, so functions that accept the desktop have to
// compare against it before they look in the map.
const HWND kDesktop = ToHwnd(0x10010);

// Serialises changes to the published records. Republish takes S().lock while holding this one, so
// this lock must never be requested by a thread that holds S().lock; the removal functions release
// S().lock first for that reason.
std::mutex& PublishLock() {
    static auto* m = new std::mutex();
    return *m;
}

// Copies everything another process may ask for into a record that no longer depends on the
// Window. The caller holds S().lock, and the window must already have its class. Old properties
// are cleared first, so filling a record twice does not duplicate them.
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
    // Taken before the snapshot, so two threads cannot publish their snapshots in the wrong order
    // and leave the older one standing. It also settles the race with RemoveWindow, which unlists
    // the window first and withdraws the record afterwards under this lock: a late Republish finds
    // no window and publishes nothing.
    std::lock_guard<std::mutex> pl(PublishLock());
    PublishedWindow p;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(h);
        if (!w || (!w->TopLevel() && !w->messageOnly)) return;
        FillPublished(*w, &p);
        // The removal functions withdraw only windows with this flag, and the style and property
        // setters republish only those. Setting it is why the lock is exclusive here.
        w->published = true;
    }
    PublishWindow(p);
}

std::wstring PropKey(LPCWSTR name) {
    // A property named by an atom is stored under its number as text, so atom 49152 becomes
    // "#49152" and both kinds of name share one list.
    if (IS_INTRESOURCE(name)) return L"#" + std::to_wstring(LOWORD(reinterpret_cast<ULONG_PTR>(name)));
    return name;
}

// Classes: by atom, or by name with the instance first, then by name alone.
std::shared_ptr<WindowClass> FindClassLocked(LPCWSTR name, HINSTANCE inst) {
    if (!name) return nullptr;
    auto& cs = S().classes;
    if (IS_INTRESOURCE(name)) {
        // An atom identifies one class by itself, so the instance plays no part in this search.
        ATOM atom = LOWORD(reinterpret_cast<ULONG_PTR>(name));
        for (auto& c : cs) {
            if (c->atom == atom) return c;
        }
        return nullptr;
    }
    // The first class of the right name is kept as a fallback while the search goes on for one of
    // the right instance. With "Edit" registered by instance A and then by B, a lookup for B gives
    // the second and a lookup for C gives the first.
    std::shared_ptr<WindowClass> any;
    for (auto& c : cs) {
        if (!EqualNoCase(c->name, name)) continue;
        if (c->instance == inst) return c;
        if (!any) any = c;
    }
    return any;
}

void EnsureDialogClass() {
    // The class is registered with a null instance; dialogs of any instance still find it through
    // the lookup by name alone. This must run without S().lock, which RegisterClassExW takes
    // exclusively.
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = DefDlgProcW;
        // The extra bytes hold the dialog procedure and the message result that DefDlgProcW reads;
        // with fewer, their offsets would be refused as out of range.
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.lpszClassName = kDialogClass;
        RegisterClassExW(&wc);
    });
}

// The whole window counts as client area, with no frame or caption taken off: a window at {100,
// 50, 500, 350} has the client rectangle {0, 0, 400, 300}.
RECT ClientOf(const Window& w) {
    return RECT{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
}

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// A window is visible only if it and each ancestor carry WS_VISIBLE. The walk follows parents, not
// owners, so a hidden owner does not hide what it owns. The caller holds S().lock.
bool VisibleLocked(const Window& w) {
    const Window* cur = &w;
    while (cur) {
        if (!(cur->style & WS_VISIBLE)) return false;
        if (!cur->parent) return true;
        // The local reference ends with this pass of the loop; cur stays valid because the map
        // still owns the window and cannot change while the lock is held.
        auto p = FindLocked(cur->parent);
        cur = p.get();
    }
    return true;
}

// Stores the text and sends no message; it is the last step of WM_SETTEXT and WM_NCCREATE. Null
// text becomes an empty string. Child windows have no published record, so only the other kinds
// are republished.
void SetText(HWND h, LPCWSTR text) {
    bool publish = false;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(h);
        if (!w) return;
        w->text = text ? text : L"";
        publish = w->TopLevel() || w->messageOnly;
    }
    if (publish) Republish(h);
}

// Takes the window out of each place that knows it: the map, its class's window count, its
// parent's child list, its thread's queue and the published records. It sends no messages, so
// WM_NCDESTROY must have gone out before. A second call for the same handle does nothing.
void RemoveWindow(HWND h) {
    std::shared_ptr<Window> w;
    bool published = false;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        w = FindLocked(h);
        if (!w) return;
        S().windows.erase(Key(h));
        // Tells holders of a WindowCache that their entry is out of date, since they look at this
        // flag and not at the map.
        w->alive.store(false, std::memory_order_release);
        --w->cls->windows;
        if (w->parent) {
            if (auto p = FindLocked(w->parent)) {
                p->children.erase(std::remove(p->children.begin(), p->children.end(), h), p->children.end());
            }
        }
        published = w->published;
    }
    // The local shared pointer still owns the window here, so its queue can be reached although
    // the map has let go of it.
    PurgeWindowFromQueue(*w->queue, h);
    if (published) {
        std::lock_guard<std::mutex> pl(PublishLock());
        UnpublishWindow(h);
    }
}

// Returns a copy, because the handlers called while a tree is destroyed may add or remove children
// during the loop.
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
            // Marked before the child hears of WM_DESTROY, so a handler that calls DestroyWindow
            // on it gets TRUE at once instead of starting a second round of messages.
            if (auto cw = FindLocked(c)) cw->destroying = true;
        }
        SendDestroy(c);
    }
}

// Works from the leaves upwards: a window is still listed while it handles WM_NCDESTROY and is
// removed directly afterwards, and its parent follows once the children are gone. CreateWindowExW
// also uses it alone for a window that refused WM_NCCREATE.
void FreeTree(HWND h) {
    for (HWND c : ChildrenOf(h)) FreeTree(c);
    SendMessageW(h, WM_NCDESTROY, 0, 0);
    RemoveWindow(h);
}

// The size n includes the terminator, so "Window" with n = 4 copies k = min(6, 3) = 3 characters
// and leaves "Win". The terminator is written in every case, so buf needs room for at least one
// character; the callers turn away a size of zero beforehand.
void CopyText(const std::wstring& text, LPWSTR buf, int n, int* copied) {
    int k = std::min<int>(static_cast<int>(text.size()), n - 1);
    if (k > 0) std::wmemcpy(buf, text.data(), static_cast<size_t>(k));
    buf[k < 0 ? 0 : k] = 0;
    *copied = k < 0 ? 0 : k;
}

// Published top-level windows (not message-only), newest first.
std::vector<PublishedWindow> TopLevelList(bool messageOnly) {
    // The list covers the published windows of all processes and its order is kept. With
    // messageOnly true the result holds the message-only windows instead, for a search below
    // HWND_MESSAGE.
    std::vector<PublishedWindow> all = ListPublished();
    std::vector<PublishedWindow> r;
    for (auto& p : all) {
        if (p.messageOnly == messageOnly) r.push_back(std::move(p));
    }
    return r;
}

// A null class matches every window. Published records carry only the class name, so an atom is
// first resolved to a name in this process's own class list. That path takes S().lock, so the
// caller must not hold it.
bool ClassMatches(LPCWSTR cls, const std::wstring& name) {
    if (!cls) return true;
    if (IS_INTRESOURCE(cls)) {
        std::shared_lock<std::shared_mutex> g(S().lock);
        auto c = FindClassLocked(cls, nullptr);
        return c && EqualNoCase(c->name, name);
    }
    return EqualNoCase(cls, name);
}

}  // namespace

// Drops every window a thread created without sending any messages, unlike DestroyWindow. The
// bookkeeping is the same as in RemoveWindow, done for all of them under one lock.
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
                it = S().windows.erase(it);
            } else {
                ++it;
            }
        }
        // Windows of other threads may have had the removed ones as children, so the dead handles
        // are taken out of the remaining child lists.
        if (!gone.empty()) {
            for (auto& [k, w] : S().windows) {
                auto& c = w->children;
                c.erase(std::remove_if(c.begin(), c.end(),
                                       [&](HWND h) { return std::find(gone.begin(), gone.end(), h) != gone.end(); }),
                        c.end());
            }
        }
    }
    // Reached only after the block above has released S().lock, which keeps the lock order that
    // Republish relies on.
    std::lock_guard<std::mutex> pl(PublishLock());
    for (HWND h : published) UnpublishWindow(h);
}

}  // namespace vemo::platform::window::detail

using namespace vemo::platform::window::detail;

namespace vemo::platform::window {

// The window stores the bare pointer and nothing here frees it, so its lifetime stays with the
// caller. An unknown handle is ignored.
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
std::atomic<HINSTANCE> g_moduleInstance{nullptr};
}
HINSTANCE ModuleInstance() { return g_moduleInstance.load(); }
void SetModuleInstance(HINSTANCE instance) { g_moduleInstance.store(instance); }

}  // namespace vemo::platform::window

// ---- Classes ----------------------------------------------------------------------------

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
    // The class must be named by a non-empty string, since an integer in place of the name is
    // refused, and cbSize must match exactly. The extra sizes must not be negative because
    // wndExtra is later cast to an unsigned size.
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXW) || !wc->lpfnWndProc || !wc->lpszClassName ||
        IS_INTRESOURCE(wc->lpszClassName) || !*wc->lpszClassName || wc->cbWndExtra < 0 ||
        wc->cbClsExtra < 0) {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::unique_lock<std::shared_mutex> g(S().lock);
    // The pair of name, without regard to case, and instance must be unique. The same name under
    // another instance is a separate class.
    for (auto& c : S().classes) {
        if (EqualNoCase(c->name, wc->lpszClassName) && c->instance == wc->hInstance) {
            SetError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    // Zero is the failure result, so it can never be given out as an atom; once the counter stands
    // at 0, no further class is registered.
    if (S().nextAtom == 0) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    auto c = std::make_shared<WindowClass>();
    c->name = wc->lpszClassName;
    // Names are copied, so the caller's strings may go away after the call. A menu given as an
    // integer resource is not kept, and GetClassInfoExW then reports a null menu name.
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) c->menuName = wc->lpszMenuName;
    c->atom = S().nextAtom++;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->clsExtra = wc->cbClsExtra;
    c->wndExtra = wc->cbWndExtra;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->iconSm = wc->hIconSm;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    S().classes.push_back(c);
    return c->atom;
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
    // The null test has to be here because the fields are read before RegisterClassExW can check
    // anything.
    if (!wc) {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Zero initialisation leaves hIconSm null, the one field the older structure lacks.
    WNDCLASSEXW ex{};
    ex.cbSize = sizeof(ex);
    ex.style = wc->style;
    ex.lpfnWndProc = wc->lpfnWndProc;
    ex.cbClsExtra = wc->cbClsExtra;
    ex.cbWndExtra = wc->cbWndExtra;
    ex.hInstance = wc->hInstance;
    ex.hIcon = wc->hIcon;
    ex.hCursor = wc->hCursor;
    ex.hbrBackground = wc->hbrBackground;
    ex.lpszMenuName = wc->lpszMenuName;
    ex.lpszClassName = wc->lpszClassName;
    return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance) {
    std::unique_lock<std::shared_mutex> g(S().lock);
    auto c = FindClassLocked(lpClassName, hInstance);
    if (!c) {
        SetError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // The count rises in CreateWindowExW and falls in RemoveWindow and ForgetThreadWindows, so a
    // class stays registered while any window of it exists.
    if (c->windows > 0) {
        SetError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    auto& cs = S().classes;
    cs.erase(std::remove(cs.begin(), cs.end(), c), cs.end());
    return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, LPWNDCLASSEXW lpwcx) {
    if (!lpwcx) {
        SetError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::shared_lock<std::shared_mutex> g(S().lock);
    auto c = FindClassLocked(lpszClass, hInstance);
    if (!c) {
        SetError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    lpwcx->cbSize = sizeof(WNDCLASSEXW);
    lpwcx->style = c->style;
    lpwcx->lpfnWndProc = c->proc;
    lpwcx->cbClsExtra = c->clsExtra;
    lpwcx->cbWndExtra = c->wndExtra;
    lpwcx->hInstance = c->instance;
    lpwcx->hIcon = c->icon;
    lpwcx->hCursor = c->cursor;
    lpwcx->hbrBackground = c->background;
    // This points into the class's own string and is good only while the class stays registered;
    // the class name below is simply the caller's pointer handed back, even when that is an atom.
    lpwcx->lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
    lpwcx->lpszClassName = lpszClass;
    lpwcx->hIconSm = c->iconSm;
    // Success returns the atom and not TRUE, so callers should test for non-zero.
    return c->atom;
}

BOOL GetClassInfoW(HINSTANCE hInstance, LPCWSTR lpClassName, LPWNDCLASSW lpWndClass) {
    WNDCLASSEXW ex{};
    BOOL r = GetClassInfoExW(hInstance, lpClassName, &ex);
    // A null structure is allowed: the return value then only tells whether the class exists.
    if (r && lpWndClass) {
        lpWndClass->style = ex.style;
        lpWndClass->lpfnWndProc = ex.lpfnWndProc;
        lpWndClass->cbClsExtra = ex.cbClsExtra;
        lpWndClass->cbWndExtra = ex.cbWndExtra;
        lpWndClass->hInstance = ex.hInstance;
        lpWndClass->hIcon = ex.hIcon;
        lpWndClass->hCursor = ex.hCursor;
        lpWndClass->hbrBackground = ex.hbrBackground;
        lpWndClass->lpszMenuName = ex.lpszMenuName;
        lpWndClass->lpszClassName = ex.lpszClassName;
    }
    return r;
}

int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
    if (!lpClassName || nMaxCount <= 0) {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wstring name;
    // Windows of this process are answered from their class; for others the name comes from the
    // published record. When both fail, the buffer is left as an empty string.
    if (auto w = FindWindowObject(hWnd)) {
        name = w->cls->name;
    } else {
        PublishedWindow p;
        if (!ReadPublished(hWnd, &p)) {
            lpClassName[0] = 0;
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        name = p.cls;
    }
    int n;
    CopyText(name, lpClassName, nMaxCount, &n);
    return n;
}

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR lpCursorName) {
    // No resource is loaded; the handle is a number made from the identifier. IDC_ARROW, 32512 or
    // 0x7F00, gives 0x107F00, and cursors named by a string give 0x10FFFF.
    ULONG_PTR id = IS_INTRESOURCE(lpCursorName) ? reinterpret_cast<ULONG_PTR>(lpCursorName) : 0xFFFF;
    return reinterpret_cast<HCURSOR>(0x100000 + id);
}

HICON LoadIconW(HINSTANCE, LPCWSTR lpIconName) {
    // Works like LoadCursorW from a base of 0x200000, so icon and cursor handles never coincide. A
    // string name is reduced to the low 16 bits of its hash, which gives the same handle for the
    // same name within one run.
    ULONG_PTR id = IS_INTRESOURCE(lpIconName) ? reinterpret_cast<ULONG_PTR>(lpIconName)
                                              : (std::hash<std::wstring>()(lpIconName) & 0xFFFF);
    return reinterpret_cast<HICON>(0x200000 + id);
}

// ---- Windows ----------------------------------------------------------------------------

HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle,
                     int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                     HINSTANCE hInstance, LPVOID lpParam) {
    // Done before the lock is taken, because registering the class needs it exclusively.
    if (lpClassName && !IS_INTRESOURCE(lpClassName) && EqualNoCase(lpClassName, L"#32770")) EnsureDialogClass();
    const bool messageOnly = hWndParent == HWND_MESSAGE;
    auto win = std::make_shared<Window>();
    bool ownerElsewhere = false;
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        win->cls = FindClassLocked(lpClassName, hInstance);
        if (!win->cls) {
            SetError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        // A child needs a parent in this process, and WS_CHILD without any parent is an error. A
        // message-only window skips both branches and has neither parent nor owner.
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
            // An owner must be a top-level window, so a child given as owner is replaced by its
            // outermost ancestor: naming a button inside a dialog makes the dialog the owner.
            while (p && p->parent) {
                auto up = FindLocked(p->parent);
                if (!up) break;
                p = up;
            }
            if (p) win->owner = p->hwnd;
            else ownerElsewhere = true;
        }
    }
    // The handle is unknown here, so it is either a window of another process, which may be an
    // owner, or invalid. The question is asked after S().lock has been released.
    if (ownerElsewhere) {
        if (!IsForeignHandle(hWndParent)) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        win->owner = hWndParent;
    }

    const bool overlapped = !(dwStyle & (WS_POPUP | WS_CHILD));
    // A default X also sets Y to 0 for an overlapped window, whatever Y was; a popup with Y = 40
    // keeps its 40. A default width decides the height too: 800 by 600 when overlapped, otherwise
    // 0 by 0. All this must come before the rectangle is computed, as CW_USEDEFAULT is a marker
    // and not a coordinate.
    if (X == CW_USEDEFAULT) {
        X = 0;
        if (overlapped || Y == CW_USEDEFAULT) Y = 0;
    }
    if (nWidth == CW_USEDEFAULT) {
        nWidth = overlapped ? 800 : 0;
        nHeight = overlapped ? 600 : 0;
    }
    if (nHeight == CW_USEDEFAULT) nHeight = 0;
    // Negative sizes become 0, so the rectangle built from them is not inverted.
    if (nWidth < 0) nWidth = 0;
    if (nHeight < 0) nHeight = 0;

    EnsureServer();
    win->hwnd = ToHwnd(AllocateHandle());
    win->queue = CurrentQueue();
    win->tid = CurrentThreadId();
    // Each window gets its own copy of the class procedure, so subclassing one window leaves the
    // others of its class alone.
    win->proc.store(win->cls->proc);
    win->instance = hInstance;
    // The window starts hidden even when WS_VISIBLE was asked for. ShowWindow at the end then sees
    // a real change, sends WM_SHOWWINDOW and marks the whole client area for painting.
    win->style = dwStyle & ~static_cast<DWORD>(WS_VISIBLE);
    win->exStyle = dwExStyle;
    win->messageOnly = messageOnly;
    win->rect = RECT{X, Y, X + nWidth, Y + nHeight};
    win->id = reinterpret_cast<LONG_PTR>(hMenu);
    // The extra bytes start at zero, so a dialog reads a null dialog procedure until one is
    // stored.
    win->extra.assign(static_cast<size_t>(win->cls->wndExtra), 0);
    win->seq = NewSequence();
    const HWND h = win->hwnd;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        if (win->parent) {
            // The parent is looked up again because the lock was released since the first check
            // and it may have been destroyed. Nothing has been listed yet, so this failure needs
            // no clean-up.
            auto p = FindLocked(win->parent);
            if (!p) {
                SetError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            p->children.push_back(h);
        }
        // The window is listed before its first message, so handlers of WM_NCCREATE and WM_CREATE
        // can already use the handle.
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
    // The messages see the requested style including WS_VISIBLE, although the window does not
    // carry that bit yet; position and size are the resolved values.
    cs.style = static_cast<LONG>(dwStyle);
    cs.lpszName = lpWindowName;
    cs.lpszClass = lpClassName;
    cs.dwExStyle = dwExStyle;
    // A refusal here frees the window with WM_NCDESTROY alone. A -1 from WM_CREATE goes through
    // DestroyWindow instead, so the window gets WM_DESTROY as well.
    if (!SendMessageW(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        FreeTree(h);
        return nullptr;
    }
    if (SendMessageW(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    // A handler may have destroyed the window and still reported success, so the handle is checked
    // before it is shown or returned.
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

BOOL DestroyWindow(HWND hWnd) {
    auto w = FindWindowObject(hWnd);
    if (!w) {
        SetError(hWnd && IsForeignHandle(hWnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Only the thread that created a window may destroy it; the messages below are therefore sent
    // on the window's own thread.
    if (w->tid != CurrentThreadId()) {
        SetError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::vector<HWND> owned;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        // The test and the set happen under one exclusive lock, so a handler of WM_DESTROY that
        // calls DestroyWindow again gets TRUE and nothing runs twice.
        if (w->destroying) return TRUE;
        w->destroying = true;
        w->style &= ~static_cast<DWORD>(WS_VISIBLE);
        for (auto& [k, o] : S().windows) {
            if (o->owner == hWnd && !o->destroying) owned.push_back(o->hwnd);
        }
    }
    // Owned windows go first, while their owner is still listed. Their handles were collected
    // under the lock, but the calls are made without it because each one sends messages. Those
    // already being destroyed were left out.
    for (HWND o : owned) DestroyWindow(o);
    // The window has just lost WS_VISIBLE, so its thread must not be asked to paint it any more.
    SetPaintPending(*w->queue, hWnd, false);
    // First the whole tree hears WM_DESTROY, parents before children, while every window still
    // exists; then FreeTree sends WM_NCDESTROY and removes the windows, children before parents.
    SendDestroy(hWnd);
    FreeTree(hWnd);
    return TRUE;
}

BOOL IsWindow(HWND hWnd) {
    if (!hWnd) return FALSE;
    if (hWnd == kDesktop) return TRUE;
    if (FindWindowObject(hWnd)) return TRUE;
    if (!IsForeignHandle(hWnd)) return FALSE;
    PublishedWindow p;
    // Top-level and message-only windows of other processes have a published record. Their child
    // windows have none, so for those the owning process is asked.
    if (ReadPublished(hWnd, &p)) return TRUE;
    DWORD pid = 0, tid = 0;
    return RemoteQuery(hWnd, &pid, &tid) ? TRUE : FALSE;
}

BOOL IsChild(HWND hWndParent, HWND hWnd) {
    // Follows parent links only: a window is not its own child, and an owned popup is not a child
    // of its owner.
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
    // The style decides which link is meant: the parent for a child, the owner for a popup. An
    // overlapped window gives null even when it has an owner.
    if (w->style & WS_CHILD) return w->parent;
    if (w->style & WS_POPUP) return w->owner;
    return nullptr;
}

HWND GetDesktopWindow() { return kDesktop; }

HWND GetWindow(HWND hWnd, UINT uCmd) {
    if (hWnd == kDesktop) {
        // The desktop only knows GW_CHILD, which gives the first top-level window of any process.
        if (uCmd != GW_CHILD) return nullptr;
        auto list = TopLevelList(false);
        return list.empty() ? nullptr : list.front().hwnd;
    }
    auto w = FindWindowObject(hWnd);
    // A handle of another process is treated as top-level, so stepping to the next or previous
    // window can cross from one process to another.
    const bool topLevel = w ? (w->TopLevel() && !w->messageOnly) : IsForeignHandle(hWnd);
    if (!w && !topLevel) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (uCmd == GW_OWNER) return w ? w->owner : nullptr;
    if (uCmd == GW_CHILD) {
        if (!w) return nullptr;
        std::shared_lock<std::shared_mutex> g(S().lock);
        return w->children.empty() ? nullptr : w->children.front();
    }
    std::vector<HWND> siblings;
    // Children step through their parent's list, in order of creation; top-level windows step
    // through the published list. A message-only window matches neither case and gets null.
    if (w && w->parent) {
        std::shared_lock<std::shared_mutex> g(S().lock);
        if (auto p = FindLocked(w->parent)) siblings = p->children;
    } else if (topLevel) {
        for (auto& p : TopLevelList(false)) siblings.push_back(p.hwnd);
    }
    if (siblings.empty()) return nullptr;
    // The window may have left the list since it was looked up. GW_HWNDNEXT and GW_HWNDPREV then
    // give null, while first and last still have an answer.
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

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
    if (auto w = FindWindowObject(hWnd)) {
        if (lpdwProcessId) *lpdwProcessId = static_cast<DWORD>(getpid());
        return w->tid;
    }
    DWORD pid = 0, tid = 0;
    PublishedWindow p;
    if (hWnd && IsForeignHandle(hWnd)) {
        // The published record is tried first; only a window without one, such as a child in
        // another process, costs a query to its process.
        if (ReadPublished(hWnd, &p)) {
            pid = p.pid;
            tid = p.tid;
        } else if (!RemoteQuery(hWnd, &pid, &tid)) {
            // Clears whatever a failed query may have written, so the caller gets 0 for both
            // values and the error is set below.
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
    struct Candidate {
        HWND hwnd;
        std::wstring cls;
        std::wstring title;
    };
    // Candidates are copied first and compared afterwards, because ClassMatches may take S().lock,
    // which must be free by then.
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
    // The search begins just behind this window, so passing the last hit back in finds the next
    // one. A window that is not in the list ends the search with null.
    if (hWndChildAfter) {
        auto it = std::find_if(list.begin(), list.end(), [&](const Candidate& c) { return c.hwnd == hWndChildAfter; });
        if (it == list.end()) return nullptr;
        start = static_cast<size_t>(it - list.begin()) + 1;
    }
    for (size_t i = start; i < list.size(); ++i) {
        if (!ClassMatches(lpszClass, list[i].cls)) continue;
        // A null title matches any window, while an empty string matches only windows without a
        // title.
        if (lpszWindow && !EqualNoCase(lpszWindow, list[i].title)) continue;
        return list[i].hwnd;
    }
    return nullptr;
}

LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex) {
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        if (auto w = FindLocked(hWnd)) {
            switch (nIndex) {
                case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc.load());
                case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
                case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
                case GWLP_ID: return w->id;
                case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
                case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
                case GWLP_USERDATA: return w->userData;
                default:
                    // The whole value must fit into the extra bytes. With 16 of them and 8-byte
                    // values, index 8 passes because 8 + 8 = 16, and index 9 fails. The copy
                    // through memcpy allows offsets that are not aligned.
                    if (nIndex >= 0 && static_cast<size_t>(nIndex) + sizeof(LONG_PTR) <= w->extra.size()) {
                        LONG_PTR v;
                        std::memcpy(&v, w->extra.data() + nIndex, sizeof(v));
                        return v;
                    }
                    SetError(ERROR_INVALID_INDEX);
                    return 0;
            }
        }
    }
    PublishedWindow p;
    // For a window of another process only the two style values can be read, from its published
    // record; any other index ends in an error.
    if ((nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE) && ReadPublished(hWnd, &p)) {
        return static_cast<LONG_PTR>(nIndex == GWL_STYLE ? p.style : p.exStyle);
    }
    SetError(IsForeignHandle(hWnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR v) {
    LONG_PTR prev = 0;
    bool republish = false;
    // The value -1 leaves the paint flag as it is.
    int paint = -1;  // 0 hide, 1 show
    std::shared_ptr<ThreadQueue> q;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(hWnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // The queue is kept by shared pointer, because the paint flag is set after the lock is
        // gone and the window itself may have been removed by then.
        q = w->queue;
        switch (nIndex) {
            case GWLP_WNDPROC:
                if (!v) {
                    SetError(ERROR_INVALID_PARAMETER);
                    return 0;
                }
                prev = reinterpret_cast<LONG_PTR>(w->proc.load());
                w->proc.store(reinterpret_cast<WNDPROC>(v));
                break;
            case GWLP_HINSTANCE:
                prev = reinterpret_cast<LONG_PTR>(w->instance);
                w->instance = reinterpret_cast<HINSTANCE>(v);
                break;
            case GWLP_HWNDPARENT:
                prev = reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
                // A child keeps its parent: for it this index only reports. For other windows the
                // owner is replaced.
                if (!w->parent) w->owner = reinterpret_cast<HWND>(v);
                break;
            case GWLP_ID:
                prev = w->id;
                w->id = v;
                break;
            case GWL_STYLE: {
                prev = static_cast<LONG_PTR>(w->style);
                DWORD ns = static_cast<DWORD>(v);
                // WS_CHILD cannot be switched here: the parent relation decides it.
                ns = (ns & ~static_cast<DWORD>(WS_CHILD)) | (w->style & WS_CHILD);
                bool was = w->style & WS_VISIBLE;
                w->style = ns;
                bool now = ns & WS_VISIBLE;
                // Switching the bit on asks for a paint only if an update is waiting and all
                // ancestors are visible; any other change clears the request. Unlike ShowWindow,
                // this sends no WM_SHOWWINDOW and marks nothing new for painting.
                if (was != now) paint = now && w->hasUpdate && VisibleLocked(*w) ? 1 : 0;
                republish = w->published;
                break;
            }
            case GWL_EXSTYLE:
                prev = static_cast<LONG_PTR>(w->exStyle);
                w->exStyle = static_cast<DWORD>(v);
                republish = w->published;
                break;
            case GWLP_USERDATA:
                prev = w->userData;
                w->userData = v;
                break;
            default:
                if (nIndex >= 0 && static_cast<size_t>(nIndex) + sizeof(LONG_PTR) <= w->extra.size()) {
                    std::memcpy(&prev, w->extra.data() + nIndex, sizeof(prev));
                    std::memcpy(w->extra.data() + nIndex, &v, sizeof(v));
                    break;
                }
                SetError(ERROR_INVALID_INDEX);
                return 0;
        }
    }
    if (paint >= 0) SetPaintPending(*q, hWnd, paint == 1);
    if (republish) Republish(hWnd);
    return prev;
}

LONG GetWindowLongW(HWND hWnd, int nIndex) {
    // Extra bytes are handled here and not through GetWindowLongPtrW, because only sizeof(LONG)
    // bytes must fit. A class with 4 extra bytes can be read at index 0 here, while an 8-byte
    // value would be refused.
    if (nIndex >= 0) {
        std::shared_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(hWnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (static_cast<size_t>(nIndex) + sizeof(LONG) > w->extra.size()) {
            SetError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG v;
        std::memcpy(&v, w->extra.data() + nIndex, sizeof(v));
        return v;
    }
    return static_cast<LONG>(GetWindowLongPtrW(hWnd, nIndex));
}

LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) {
    if (nIndex >= 0) {
        std::unique_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(hWnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (static_cast<size_t>(nIndex) + sizeof(LONG) > w->extra.size()) {
            SetError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG prev;
        std::memcpy(&prev, w->extra.data() + nIndex, sizeof(prev));
        std::memcpy(w->extra.data() + nIndex, &dwNewLong, sizeof(dwNewLong));
        return prev;
    }
    // Style bits are widened without a sign, so WS_POPUP, 0x80000000, does not fill the upper half
    // with ones. Other values keep their sign, so an identifier of -1 stays -1.
    LONG_PTR v = (nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE)
                     ? static_cast<LONG_PTR>(static_cast<DWORD>(dwNewLong))
                     : static_cast<LONG_PTR>(dwNewLong);
    return static_cast<LONG>(SetWindowLongPtrW(hWnd, nIndex, v));
}

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
    if (!FindWindowObject(hWnd)) {
        SetError(IsForeignHandle(hWnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The text travels as a message so that a window procedure can react to it or refuse it;
    // DefWindowProcW does the storing.
    return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
    if (!lpString || nMaxCount <= 0) return 0;
    // A window of this process is asked by message, since a control may keep its text elsewhere.
    // The buffer is emptied first, so it holds a valid string even if the handler writes nothing.
    // Windows of other processes answer from the published title.
    if (FindWindowObject(hWnd)) {
        lpString[0] = 0;
        return static_cast<int>(SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                             reinterpret_cast<LPARAM>(lpString)));
    }
    PublishedWindow p;
    if (!ReadPublished(hWnd, &p)) {
        lpString[0] = 0;
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    int n;
    CopyText(p.title, lpString, nMaxCount, &n);
    return n;
}

int GetWindowTextLengthW(HWND hWnd) {
    if (FindWindowObject(hWnd)) return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
    PublishedWindow p;
    if (!ReadPublished(hWnd, &p)) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<int>(p.title.size());
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    auto w = FindWindowObject(hWnd);
    if (!w) {
        SetError(IsForeignHandle(hWnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    bool was;
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        was = (w->style & WS_VISIBLE) != 0;
    }
    const bool show = nCmdShow != SW_HIDE;
    // Sent only when the visibility really changes, before the style does and without the lock, so
    // the handler still sees the old state.
    if (show != was) SendMessageW(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    bool paint = false, publish = false;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        // The WM_SHOWWINDOW handler may have destroyed the window. The style is also read afresh
        // below, because the handler may have changed it.
        if (!FindLocked(hWnd)) return was ? TRUE : FALSE;
        DWORD s = w->style;
        if (show) s |= WS_VISIBLE;
        else s &= ~static_cast<DWORD>(WS_VISIBLE);
        // Minimised and maximised exclude each other, so setting one clears the other. Commands
        // not listed keep both bits as they are.
        switch (nCmdShow) {
            case SW_SHOWMINIMIZED:
            case SW_MINIMIZE:
            case SW_SHOWMINNOACTIVE:
                s = (s | WS_MINIMIZE) & ~static_cast<DWORD>(WS_MAXIMIZE);
                break;
            case SW_SHOWMAXIMIZED:
                s = (s | WS_MAXIMIZE) & ~static_cast<DWORD>(WS_MINIMIZE);
                break;
            case SW_SHOWNORMAL:
            case SW_RESTORE:
                s &= ~static_cast<DWORD>(WS_MINIMIZE | WS_MAXIMIZE);
                break;
            default:
                break;
        }
        w->style = s;
        // A window that becomes visible has to paint its whole client area, replacing any smaller
        // update region it had. One without any area has nothing to paint.
        if (show && !was) {
            RECT c = ClientOf(*w);
            if (!Empty(c)) {
                w->update = c;
                w->hasUpdate = true;
            }
        }
        paint = show && w->hasUpdate && VisibleLocked(*w);
        publish = w->published && show != was;
    }
    // Called on every path, so hiding a window also withdraws a paint request that was still
    // pending.
    SetPaintPending(*w->queue, hWnd, paint);
    if (publish) Republish(hWnd);
    // The result is the earlier visibility and not success: showing a hidden window returns FALSE.
    return was ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hWnd) {
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        // Here the ancestors count too. A window of another process is judged by the WS_VISIBLE
        // bit in its record.
        if (auto w = FindLocked(hWnd)) return VisibleLocked(*w) ? TRUE : FALSE;
    }
    PublishedWindow p;
    return ReadPublished(hWnd, &p) && (p.style & WS_VISIBLE) ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
    std::shared_lock<std::shared_mutex> g(S().lock);
    auto w = FindLocked(hWnd);
    if (!w || !lpRect) {
        // An unknown window is reported ahead of a null rectangle.
        SetError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *lpRect = w->rect;
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
    std::shared_lock<std::shared_mutex> g(S().lock);
    auto w = FindLocked(hWnd);
    if (!w || !lpRect) {
        SetError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *lpRect = ClientOf(*w);
    return TRUE;
}

BOOL SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData) {
    if (!lpString) {
        SetError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::wstring key = PropKey(lpString);
    bool publish;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(hWnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // Names are compared without case and a match is overwritten, so setting "Foo" and then
        // "foo" leaves one entry, with the new value under the first spelling.
        auto it = std::find_if(w->props.begin(), w->props.end(),
                               [&](const auto& p) { return EqualNoCase(p.first, key); });
        if (it != w->props.end()) it->second = hData;
        else w->props.emplace_back(key, hData);
        publish = w->published;
    }
    if (publish) Republish(hWnd);
    return TRUE;
}

HANDLE GetPropW(HWND hWnd, LPCWSTR lpString) {
    if (!lpString) return nullptr;
    const std::wstring key = PropKey(lpString);
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        if (auto w = FindLocked(hWnd)) {
            for (auto& [name, value] : w->props) {
                if (EqualNoCase(name, key)) return value;
            }
            // A window of this process without the property is a final answer; the published
            // records are consulted only for windows that are not in the map.
            return nullptr;
        }
    }
    PublishedWindow p;
    if (!ReadPublished(hWnd, &p)) return nullptr;
    for (auto& [name, value] : p.props) {
        // The value was published as a number, so a pointer set by another process has no meaning
        // as an address here.
        if (EqualNoCase(name, key)) return reinterpret_cast<HANDLE>(value);
    }
    return nullptr;
}

HANDLE RemovePropW(HWND hWnd, LPCWSTR lpString) {
    if (!lpString) return nullptr;
    const std::wstring key = PropKey(lpString);
    HANDLE value = nullptr;
    bool publish = false;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(hWnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        auto it = std::find_if(w->props.begin(), w->props.end(),
                               [&](const auto& p) { return EqualNoCase(p.first, key); });
        // A property that was never set gives null without an error, and nothing has changed that
        // would need publishing.
        if (it == w->props.end()) return nullptr;
        value = it->second;
        w->props.erase(it);
        publish = w->published;
    }
    if (publish) Republish(hWnd);
    return value;
}

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL) {
    if (!hWnd) return TRUE;
    std::shared_ptr<ThreadQueue> q;
    bool paint;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(hWnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        RECT c = ClientOf(*w);
        RECT r = lpRect ? *lpRect : c;
        // The rectangle is cut to the client area: with a client of 400 by 300, {-10, 20, 50, 500}
        // becomes {0, 20, 50, 300}. If nothing remains, the call succeeds without a paint.
        r.left = std::max(r.left, c.left);
        r.top = std::max(r.top, c.top);
        r.right = std::min(r.right, c.right);
        r.bottom = std::min(r.bottom, c.bottom);
        if (Empty(r)) return TRUE;
        if (!w->hasUpdate) {
            w->update = r;
        } else {
            // The update region is a single rectangle, so it grows to enclose both parts: {0, 0,
            // 10, 10} and {90, 90, 100, 100} give {0, 0, 100, 100}.
            w->update.left = std::min(w->update.left, r.left);
            w->update.top = std::min(w->update.top, r.top);
            w->update.right = std::max(w->update.right, r.right);
            w->update.bottom = std::max(w->update.bottom, r.bottom);
        }
        // Recorded for a hidden window as well; only the paint request below depends on
        // visibility.
        w->hasUpdate = true;
        q = w->queue;
        paint = VisibleLocked(*w);
    }
    if (paint) SetPaintPending(*q, hWnd, true);
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* lpRect) {
    std::shared_ptr<ThreadQueue> q;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(hWnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (!w->hasUpdate) return TRUE;
        // A null rectangle validates everything. With an update region of {0, 0, 100, 100},
        // validating {0, 0, 100, 50} changes nothing and the whole region stays due.
        if (lpRect) {
            const RECT& u = w->update;
            // The update region is one rectangle here: only a cover of all of it validates.
            if (lpRect->left > u.left || lpRect->top > u.top || lpRect->right < u.right ||
                lpRect->bottom < u.bottom)
                return TRUE;
        }
        w->hasUpdate = false;
        q = w->queue;
    }
    SetPaintPending(*q, hWnd, false);
    return TRUE;
}

BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL) {
    std::shared_lock<std::shared_mutex> g(S().lock);
    auto w = FindLocked(hWnd);
    if (!w) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (lpRect) *lpRect = w->hasUpdate ? w->update : RECT{0, 0, 0, 0};
    return w->hasUpdate ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hWnd) {
    bool paint;
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(hWnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        paint = w->hasUpdate && VisibleLocked(*w);
    }
    // Sent directly and not left to the message loop, so the painting is done on return. The
    // handler has to validate the window, as DefWindowProcW does, or the update region stays due.
    if (paint) SendMessageW(hWnd, WM_PAINT, 0, 0);
    return TRUE;
}

LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (!hWnd) return 0;
    switch (Msg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            // The title is set during WM_NCCREATE, so a procedure that keeps this message to
            // itself creates a window without one.
            if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) SetText(hWnd, cs->lpszName);
            return TRUE;
        }
        case WM_SETTEXT:
            if (!FindWindowObject(hWnd)) return FALSE;
            SetText(hWnd, reinterpret_cast<LPCWSTR>(lParam));
            return TRUE;
        case WM_GETTEXT: {
            auto* buf = reinterpret_cast<LPWSTR>(lParam);
            if (!buf || wParam == 0) return 0;
            std::wstring text;
            if (auto w = FindWindowObject(hWnd)) {
                std::shared_lock<std::shared_mutex> g(S().lock);
                text = w->text;
            }
            int n;
            // The size is capped at the largest int before the cast, so a huge WPARAM does not
            // turn negative. Zero was turned away above, as CopyText requires.
            CopyText(text, buf, static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF)), &n);
            return n;
        }
        case WM_GETTEXTLENGTH: {
            std::shared_lock<std::shared_mutex> g(S().lock);
            auto w = FindLocked(hWnd);
            return w ? static_cast<LRESULT>(w->text.size()) : 0;
        }
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        case WM_SETICON: {
            std::unique_lock<std::shared_mutex> g(S().lock);
            auto w = FindLocked(hWnd);
            if (!w) return 0;
            // Everything but ICON_BIG goes into the small slot. The previous icon is returned to
            // the caller and nothing is freed here.
            HICON& slot = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
            HICON prev = slot;
            slot = reinterpret_cast<HICON>(lParam);
            return reinterpret_cast<LRESULT>(prev);
        }
        case WM_GETICON: {
            std::shared_lock<std::shared_mutex> g(S().lock);
            auto w = FindLocked(hWnd);
            if (!w) return 0;
            if (wParam == ICON_BIG) return reinterpret_cast<LRESULT>(w->iconBig);
            if (wParam == ICON_SMALL) return reinterpret_cast<LRESULT>(w->iconSmall);
            // Any other request, such as ICON_SMALL2, prefers the small icon and falls back to the
            // big one.
            return reinterpret_cast<LRESULT>(w->iconSmall ? w->iconSmall : w->iconBig);
        }
        case WM_PAINT:
            // Clears the update region although nothing is drawn; otherwise the window would
            // remain due for painting.
            ValidateRect(hWnd, nullptr);
            return 0;
        case WM_QUERYENDSESSION:
            // TRUE agrees to the end of the session; the default result of 0 would refuse it.
            return TRUE;
        default:
            return 0;
    }
}

LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (!lpPrevWndFunc) return 0;
    return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}

// ---- Dialogs ----------------------------------------------------------------------------

HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
    // A popup with all four values left to default starts at 0, 0 with no size, and it stays
    // hidden because WS_VISIBLE is not given.
    HWND h = CreateWindowExW(WS_EX_DLGMODALFRAME, L"#32770", L"", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hWndParent,
                             nullptr, hInstance, nullptr);
    if (!h) return nullptr;
    // Stored only after creation, so the dialog procedure sees neither WM_NCCREATE nor WM_CREATE;
    // its first message from this function is WM_INITDIALOG.
    SetWindowLongPtrW(h, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(lpDialogFunc));
    SendMessageW(h, WM_INITDIALOG, 0, dwInitParam);
    // The dialog procedure may have ended the dialog during WM_INITDIALOG, in which case the
    // caller gets null.
    return IsWindow(h) ? h : nullptr;
}

// The dialog procedure has the first say, and a result of 0 passes the message on to the defaults
// below. Messages that arrive before it has been set go straight there.
LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hDlg, DWLP_DLGPROC));
    if (proc) {
        INT_PTR handled = proc(hDlg, Msg, wParam, lParam);
        if (handled) {
            // For WM_INITDIALOG the return value itself is the answer. For other messages it only
            // means "handled", and the real result is read from the DWLP_MSGRESULT slot.
            if (Msg == WM_INITDIALOG) return handled;
            // The dialog procedure may have destroyed the window, and its extra bytes are then
            // gone, so the result is 0.
            return IsWindow(hDlg) ? GetWindowLongPtrW(hDlg, DWLP_MSGRESULT) : 0;
        }
    }
    switch (Msg) {
        case WM_INITDIALOG:
            return 0;
        case WM_CLOSE:
            // Closing is turned into a posted Cancel command and the window is not destroyed here,
            // so the dialog procedure decides what happens.
            PostMessageW(hDlg, WM_COMMAND, MAKELONG(IDCANCEL, 0), 0);
            return 0;
        default:
            return DefWindowProcW(hDlg, Msg, wParam, lParam);
    }
}
