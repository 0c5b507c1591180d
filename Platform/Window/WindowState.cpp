// Window state: longs, text, visibility, rectangles, properties.

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "Platform/Window/Display.h"
#include "Platform/Window/Internal.h"
#include "Platform/Window/ScriptPlayer.h"
#include "Platform/Window/Trace.h"

namespace vemo::platform::window::detail {

// Reads and changes the state of single windows: their longs, text, visibility, saved rectangle
// and properties. A handle is first looked up among this process's windows under S().lock; several
// readers then fall back to the record that the window's own process published. Writers change
// fields under the exclusive lock, note in local flags what has to follow, and act on those flags
// after releasing it, because Republish takes the same non-recursive lock and message handlers may
// call back in. Property names given as integer atoms are turned into text such as "#42", so both
// kinds of name share one list.
std::wstring PropKey(LPCWSTR name) {
    if (IS_INTRESOURCE(name)) return L"#" + std::to_wstring(LOWORD(reinterpret_cast<ULONG_PTR>(name)));
    return name;
}


// Stores the text and tells the outside about it once the lock is gone. A null text is stored as
// an empty one, and an unknown handle is ignored. The record is published again even for an
// unchanged text, while the display hears only of a real change of a top-level title.
void SetText(HWND h, LPCWSTR text) {
    bool publish = false, title = false;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(h);
        if (!w) return;
        // The old text is moved out before the new one is assigned, so that the two can be
        // compared below without a copy.
        const std::wstring before = std::move(w->text);
        w->text = text ? text : L"";
        publish = w->TopLevel() || w->messageOnly;
        title = w->TopLevel() && !w->messageOnly && w->text != before;
    }
    if (publish) Republish(h);
    if (title) TheDisplay().TitleChanged(h);
}

// Copies as much as fits and always terminates. With a text of 5 characters and n = 4, k is 3:
// three characters and the terminator are written and *copied is 3. With n = 0, k is -1 and only
// buf[0] is written, so buf must have room for one character whatever n says.
void CopyText(const std::wstring& text, LPWSTR buf, int n, int* copied) {
    int k = std::min<int>(static_cast<int>(text.size()), n - 1);
    if (k > 0) std::wmemcpy(buf, text.data(), static_cast<size_t>(k));
    buf[k < 0 ? 0 : k] = 0;
    *copied = k < 0 ? 0 : k;
}


}  // namespace vemo::platform::window::detail

using namespace vemo::platform::window::detail;

// Answers for a local window from its fields under the shared lock; for a window of another
// process only the two style values can be had. Zero can be a stored value as well as a failure,
// so a caller has to look at the last error to tell them apart.
LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex) {
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        if (auto w = FindLocked(hWnd)) {
            switch (nIndex) {
                case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc.load());
                case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
                // A child reports its parent, any other window its owner, which may be null.
                case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
                case GWLP_ID: return w->id;
                case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
                case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
                case GWLP_USERDATA: return w->userData;
                default:
                    // The value must lie wholly inside the extra bytes: with 16 of them and an
                    // 8-byte LONG_PTR, index 8 passes and 9 fails. The sign is tested first
                    // because a negative index cast to size_t could wrap in the addition: -8 would
                    // give 0 and pass.
                    if (nIndex >= 0 && static_cast<size_t>(nIndex) + sizeof(LONG_PTR) <= w->extra.size()) {
                        LONG_PTR v;
                        // Copied bytewise, since the index need not be aligned for a LONG_PTR.
                        std::memcpy(&v, w->extra.data() + nIndex, sizeof(v));
                        return v;
                    }
                    SetError(ERROR_INVALID_INDEX);
                    return 0;
            }
        }
    }
    // Reached only when the handle is not in the local table, and after the lock has been
    // released.
    PublishedWindow p;
    if ((nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE) && ReadPublished(hWnd, &p)) {
        return static_cast<LONG_PTR>(nIndex == GWL_STYLE ? p.style : p.exStyle);
    }
    SetError(IsForeignHandle(hWnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

// Exchanges one value and returns the old one. The switch runs under the exclusive lock and only
// records the consequences; painting, publishing and the display are dealt with after it. Each
// early return leaves the window unchanged.
LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR v) {
    LONG_PTR prev = 0;
    bool republish = false, ownerChanged = false;
    int paint = -1;  // 0 hidden, 1 shown with its paint due, 2 shown
    std::shared_ptr<ThreadQueue> q;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(hWnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // Kept as a shared pointer so that the queue can still be used after the lock is dropped,
        // even if the window goes meanwhile.
        q = w->queue;
        switch (nIndex) {
            case GWLP_WNDPROC:
                // A null procedure is refused: CallProc takes a null procedure to mean that there
                // is no such window.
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
                // Only a window without a parent gets a new owner. For a child the call returns
                // the parent and changes nothing.
                if (!w->parent) {
                    w->owner = reinterpret_cast<HWND>(v);
                    ownerChanged = !w->messageOnly && w->owner != reinterpret_cast<HWND>(prev);
                }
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
                // Stored before the test below, because VisibleLocked reads the style from the
                // window itself.
                w->style = ns;
                bool now = ns & WS_VISIBLE;
                // Hidden gives 0. Newly visible gives 1 if an update is waiting and every ancestor
                // is visible too, otherwise 2. If the visible bit stays as it was, paint keeps its
                // -1 and the queue is left alone.
                if (was != now) paint = !now ? 0 : w->hasUpdate && VisibleLocked(*w) ? 1 : 2;
                // A window that was never published, such as a child, has no record to refresh.
                republish = w->published;
                break;
            }
            case GWL_EXSTYLE:
                prev = static_cast<LONG_PTR>(w->exStyle);
                w->exStyle = static_cast<DWORD>(v);
                // Layering switched off forgets how the window was composed.
                if (!(w->exStyle & WS_EX_LAYERED)) w->layered = Window::Layered{};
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
    // These calls come after the lock is released; Republish would otherwise wait for a lock its
    // own thread holds.
    if (paint == 0) HoldPaintsInside(hWnd);
    else if (paint > 0) SetPaintPending(*q, hWnd, paint == 1);
    if (republish) Republish(hWnd);
    // ChosenDisplay may yield null; the new owner is then just stored.
    if (Display* d = ChosenDisplay(); d && ownerChanged) d->FrameChanged(hWnd);
    return prev;
}

// Extra bytes are read here as a 4-byte LONG, not through the pointer-sized version, whose bounds
// test would refuse the last four bytes: with 12 extra bytes, index 8 is valid here but not there
// for an 8-byte LONG_PTR. Negative indexes are delegated and the result is cut to 32 bits.
LONG GetWindowLongW(HWND hWnd, int nIndex) {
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

// Writes exactly four extra bytes, so a LONG stored next to this one is untouched, which the
// pointer-sized version could not promise.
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
    // Style bits are widened without a sign: 0x80000000 becomes 0x0000000080000000 where LONG_PTR
    // has 64 bits. Other values keep their sign, so an id of -1 stays -1.
    LONG_PTR v = (nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE)
                     ? static_cast<LONG_PTR>(static_cast<DWORD>(dwNewLong))
                     : static_cast<LONG_PTR>(dwNewLong);
    return static_cast<LONG>(SetWindowLongPtrW(hWnd, nIndex, v));
}

// The text is not stored here but sent as WM_SETTEXT, so that the window's procedure decides what
// to do with it. Windows of other processes are refused.
BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
    if (!FindWindowObject(hWnd)) {
        SetError(IsForeignHandle(hWnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

// A local window is asked by message, since it may keep its text itself; for one of another
// process the published title is copied and nothing is sent.
int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
    if (!lpString || nMaxCount <= 0) return 0;
    if (FindWindowObject(hWnd)) {
        // Emptied beforehand, so that a procedure which writes nothing leaves a valid empty
        // string.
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
    // nMaxCount is at least 1 here, which gives CopyText the one character it needs.
    CopyText(p.title, lpString, nMaxCount, &n);
    return n;
}

// Mirrors GetWindowTextW: a local window answers for itself, otherwise the length of the published
// title counts.
int GetWindowTextLengthW(HWND hWnd) {
    if (FindWindowObject(hWnd)) return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
    PublishedWindow p;
    if (!ReadPublished(hWnd, &p)) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<int>(p.title.size());
}

namespace {

// Maximizing fills the work area of the window's monitor (the frame outside it); restoring
// puts back the rectangle the window had before.
void ApplyMinMax(HWND h, int cmd) {
    // The fields are copied under the lock and used without it, because SetWindowPos below must be
    // called with the lock free.
    RECT normal{}, now{};
    DWORD style = 0, exStyle = 0;
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(h);
        if (!w) return;
        // An empty rectangle in w->normal means that none is saved.
        normal = w->normal;
        now = w->rect;
        style = w->style;
        exStyle = w->exStyle;
    }
    const bool maximize = cmd == SW_SHOWMAXIMIZED;
    const bool restore = cmd == SW_RESTORE || cmd == SW_SHOWNORMAL || cmd == SW_SHOWDEFAULT;
    if (maximize) {
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        GetMonitorInfoW(MonitorFromRect(&now, MONITOR_DEFAULTTONEAREST), &mi);
        RECT r = mi.rcWork;
        // The caption is masked out, so the work area is widened by the remaining frame only and
        // no title bar height is added above it.
        AdjustWindowRectEx(&r, style & ~static_cast<DWORD>(WS_CAPTION), FALSE, exStyle);
        {
            std::unique_lock<std::shared_mutex> g(S().lock);
            // Saved only if nothing is saved yet. A window that is maximised, minimised and
            // maximised again thus keeps the rectangle from before the first step, not the
            // maximised one.
            if (auto w = FindLocked(h); w && Empty(w->normal)) w->normal = now;
        }
        SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE || cmd == SW_FORCEMINIMIZE) {
        // Minimising only remembers the rectangle; the window is not moved or resized here.
        std::unique_lock<std::shared_mutex> g(S().lock);
        if (auto w = FindLocked(h); w && Empty(w->normal)) w->normal = now;
    } else if (restore && !Empty(normal)) {
        {
            std::unique_lock<std::shared_mutex> g(S().lock);
            // Cleared before the move, so that the next maximising or minimising saves a fresh
            // rectangle.
            if (auto w = FindLocked(h)) w->normal = RECT{};
        }
        SetWindowPos(h, nullptr, normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

}  // namespace

// Changes the style first, then lets the rectangle, painting, display, activation and published
// record follow, each outside the lock. The result tells whether the window was visible before,
// not whether the call succeeded. The shared pointer w keeps the object usable even if a handler
// destroys the window on the way.
BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    auto w = FindWindowObject(hWnd);
    if (!w) {
        SetError(IsForeignHandle(hWnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    bool was;
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        // The window's own bit counts here, not that of its ancestors: a visible child of a hidden
        // parent is already shown in this sense.
        was = (w->style & WS_VISIBLE) != 0;
    }
    const bool show = nCmdShow != SW_HIDE;
    // Sent while the style still has its old value, and only when the visibility is about to
    // change.
    if (show != was) SendMessageW(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    bool paint = false, publish = false, stateChanged = false;
    int minMaxCmd = nCmdShow;  // what the rectangle does: a restore to maximised maximises
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        // The handler of WM_SHOWWINDOW may have destroyed the window, hence the second lookup.
        if (!FindLocked(hWnd)) return was ? TRUE : FALSE;
        DWORD s = w->style;
        if (show) s |= WS_VISIBLE;
        else s &= ~static_cast<DWORD>(WS_VISIBLE);
        switch (nCmdShow) {
            case SW_SHOWMINIMIZED:
            case SW_MINIMIZE:
            case SW_SHOWMINNOACTIVE:
            case SW_FORCEMINIMIZE:
                // Minimised from maximised, it is restored to maximised.
                if (!(s & WS_MINIMIZE)) w->restoreToMaximized = (s & WS_MAXIMIZE) != 0;
                s = (s | WS_MINIMIZE) & ~static_cast<DWORD>(WS_MAXIMIZE);
                break;
            case SW_SHOWMAXIMIZED:
                s = (s | WS_MAXIMIZE) & ~static_cast<DWORD>(WS_MINIMIZE);
                w->restoreToMaximized = false;
                break;
            case SW_SHOWNORMAL:
            case SW_RESTORE:
            case SW_SHOWDEFAULT:
                // Example: a maximised window is minimised, which sets restoreToMaximized.
                // SW_RESTORE then sets WS_MAXIMIZE again and passes SW_SHOWMAXIMIZED on to
                // ApplyMinMax. A second SW_RESTORE finds WS_MINIMIZE clear and goes back to the
                // normal rectangle.
                if ((s & WS_MINIMIZE) && w->restoreToMaximized) {
                    s = (s | WS_MAXIMIZE) & ~static_cast<DWORD>(WS_MINIMIZE);
                    minMaxCmd = SW_SHOWMAXIMIZED;
                } else {
                    s &= ~static_cast<DWORD>(WS_MINIMIZE | WS_MAXIMIZE);
                }
                w->restoreToMaximized = false;
                break;
            default:
                break;
        }
        // The exclusive or leaves the bits that differ, so showing an already maximised window as
        // maximised is no change of state.
        stateChanged = ((s ^ w->style) & (WS_MINIMIZE | WS_MAXIMIZE)) != 0;
        w->style = s;
        paint = show && w->hasUpdate && VisibleLocked(*w);
        publish = w->published && show != was;
    }
    // A window just hidden must have its paints and those inside it held; in the other cases the
    // queue is told whether one is due.
    if (!show && was) HoldPaintsInside(hWnd);
    else SetPaintPending(*w->queue, hWnd, paint);
    // Uses minMaxCmd, not nCmdShow, because a restore may have turned into a maximise above.
    if (w->TopLevel()) ApplyMinMax(hWnd, minMaxCmd);
    if (stateChanged && w->TopLevel() && !w->messageOnly) TheDisplay().StateChanged(hWnd);
    if (show && !was) {
        // A window that appears is drawn whole, with all its children: what they drew before
        // it was hidden may have been drawn over since.
        RECT client{};
        GetClientRect(hWnd, &client);
        InvalidateExposed(hWnd, client);
        RepaintShownTree(hWnd);
    }
    if (!show && was && !w->TopLevel()) {
        // What the hidden window covered shows again: its parent and the windows below it
        // draw that part anew, so that nothing of it stays on the screen.
        RECT covered{};
        HWND parent = nullptr;
        {
            std::shared_lock<std::shared_mutex> g(S().lock);
            // If the parent is itself not visible, nothing was uncovered and parent stays null.
            if (auto p = FindLocked(w->parent); p && VisibleLocked(*p)) {
                covered = w->rect;
                parent = w->parent;
            }
        }
        if (parent) InvalidateExposed(parent, covered);
    }
    if (show != was && !w->TopLevel()) ForeignPlacementChanged(hWnd);
    if (show != was && w->TopLevel() && !w->messageOnly) {
        // Activation is left out for the commands that exclude it, for windows with
        // WS_EX_NOACTIVATE, and when the caller is not the window's own thread.
        const bool activate = nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE &&
                              nCmdShow != SW_SHOWMINNOACTIVE && !(w->exStyle & WS_EX_NOACTIVATE) &&
                              w->tid == CurrentThreadId();
        if (show) {
            RaiseTopLevel(hWnd);
            TheDisplay().Shown(hWnd, activate);
            if (activate) ActivateWindow(hWnd, WA_ACTIVE);
            TraceWindow("shown", *w);
            if (w->tid == CurrentThreadId()) ScriptWindowShown(hWnd);
        } else {
            TheDisplay().Hidden(hWnd);
            TraceWindow("hidden", *w);
        }
    }
    if (show && was && w->TopLevel() && !w->messageOnly && w->tid == CurrentThreadId() &&
        !(w->exStyle & WS_EX_NOACTIVATE)) {
        // A shown window is activated again by the commands that activate; SW_MINIMIZE passes
        // the activation on to the next window.
        switch (nCmdShow) {
            case SW_SHOWNORMAL:
            case SW_SHOWMINIMIZED:
            case SW_SHOWMAXIMIZED:
            case SW_SHOW:
            case SW_RESTORE:
            case SW_SHOWDEFAULT:
                ActivateWindow(hWnd, WA_ACTIVE);
                break;
            case SW_MINIMIZE:
            case SW_FORCEMINIMIZE:
                // Only the active window has an activation to pass on; minimising another one
                // leaves it where it is.
                if (GetActiveWindow() == hWnd) ActivateNextTopLevel(hWnd);
                break;
            default:
                break;
        }
    }
    if (!show && was && w->TopLevel() && GetActiveWindow() == hWnd) {
        // The owner (if any) takes the activation back, unless it is disabled (a modal
        // window hidden before its owner is enabled again).
        HWND owner = GetWindow(hWnd, GW_OWNER);
        if (owner && IsWindowVisible(owner) && IsWindowEnabled(owner)) ActivateWindow(owner, WA_ACTIVE);
        else ActivateNextTopLevel(hWnd, true);
    }
    // Comes last and is harmless if a handler has destroyed the window by now: Republish looks the
    // handle up again and returns.
    if (publish) Republish(hWnd);
    return was ? TRUE : FALSE;
}

// A local window counts as visible only if all its ancestors are. For a published one its own bit
// is enough, because windows with a parent are not published.
BOOL IsWindowVisible(HWND hWnd) {
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        if (auto w = FindLocked(hWnd)) return VisibleLocked(*w) ? TRUE : FALSE;
    }
    PublishedWindow p;
    return ReadPublished(hWnd, &p) && (p.style & WS_VISIBLE) ? TRUE : FALSE;
}

// Sets or replaces a property. Names are compared without regard to case, so "Abc" and "ABC" are
// one entry and the list holds each name once.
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
        auto it = std::find_if(w->props.begin(), w->props.end(),
                               [&](const auto& p) { return EqualNoCase(p.first, key); });
        if (it != w->props.end()) it->second = hData;
        else w->props.emplace_back(key, hData);
        // The published record carries the properties too, so it has to be renewed after each
        // change.
        publish = w->published;
    }
    if (publish) Republish(hWnd);
    return TRUE;
}

// A local window without the property ends the search with null; the published record is read only
// if the handle is not local.
HANDLE GetPropW(HWND hWnd, LPCWSTR lpString) {
    if (!lpString) return nullptr;
    const std::wstring key = PropKey(lpString);
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        if (auto w = FindLocked(hWnd)) {
            for (auto& [name, value] : w->props) {
                if (EqualNoCase(name, key)) return value;
            }
            return nullptr;
        }
    }
    PublishedWindow p;
    if (!ReadPublished(hWnd, &p)) return nullptr;
    for (auto& [name, value] : p.props) {
        // Published values are plain numbers, turned back into a handle; what such a handle refers
        // to belongs to the other process.
        if (EqualNoCase(name, key)) return reinterpret_cast<HANDLE>(value);
    }
    return nullptr;
}

// Takes the entry out of the list and hands its value back. Nothing is freed here, so the caller
// decides what becomes of the handle. A missing property gives null without setting an error.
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
        if (it == w->props.end()) return nullptr;
        value = it->second;
        w->props.erase(it);
        publish = w->published;
    }
    if (publish) Republish(hWnd);
    return value;
}

