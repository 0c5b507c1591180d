// The "tooltips_class32" class: tools (a window, or a rectangle of one, with a text of its own,
// a string resource or a text asked for when shown) and one tip at a time in the tooltip's
// own owned, topmost pop-up, sized to its text.
//
// Mouse tips follow the mouse messages of the tools' windows, relayed (TTM_RELAYEVENT) or seen
// through the window procedure the tooltip puts in front of a TTF_SUBCLASS tool's window: the
// tool under the mouse shows after the initial delay (the reshow delay when the mouse comes
// from another tip) and hides after the auto-pop delay, on a button, a key, when the mouse
// leaves it, or goes to no tool. A click keeps its tool quiet until the mouse is on another.
// Tracking tips show while TTM_TRACKACTIVATE keeps them, at TTM_TRACKPOSITION's point.
#include <algorithm>
#include <cwchar>
#include <map>
#include <mutex>
#include <vector>

#include "Platform/Controls/ControlBase.h"
#include "Platform/System/Resource.h"

namespace vemo::platform::controls {
namespace {

using namespace detail;

// OnTimer kills whichever of the two fires, so each SetTimer call acts once though Windows timers
// repeat by themselves.
constexpr UINT_PTR kShowTimer = 1, kPopTimer = 2;
// Characters laid out and drawn: a window of the work area's size shows no more.
constexpr size_t kMostDrawn = 8192;
constexpr int kPadX = 4, kPadY = 2;  // inside the one-pixel frame
constexpr int kBelowCursor = 20;     // a mouse tip's top below the cursor's point
constexpr COLORREF kFrame = RGB(118, 118, 118);
// To a tooltip: lParam a ShownState to fill; answers TRUE while a tip is shown.
constexpr UINT kShownQuery = WM_USER + 0x3F5;

// Filled through a raw pointer in a window message and holding a std::wstring, so the asker and
// the tooltip have to live in the same process.
struct ShownState {
    std::wstring text;
    POINT position{};
};

std::mutex g_observerLock;
ToolTipObserver g_observer = nullptr;

// The pointer is copied under the lock and called after its release, so an observer may itself
// call SetToolTipObserver without deadlock. A call already under way can therefore still reach an
// observer that has just been replaced. A null text tells that the tip was hidden.
void Observe(HWND tip, const wchar_t* text, POINT at) {
    ToolTipObserver observer;
    {
        std::lock_guard<std::mutex> g(g_observerLock);
        observer = g_observer;
    }
    if (observer) observer(tip, text, at);
}

// True when nothing is set above the low 16 bits: a pointer value of 101 is the string id 101. A
// null pointer passes as well, so callers that need real text test for null separately.
bool IsIntResource(const void* p) { return (reinterpret_cast<ULONG_PTR>(p) >> 16) == 0; }

// The buffer has room for 4095 characters and the terminator; longer strings are cut. A string
// that can't be loaded yields 0 and so an empty text, for which ShowTip shows nothing.
std::wstring LoadText(HINSTANCE module, UINT id) {
    std::wstring text(4096, L'\0');
    const int n = LoadStringW(module, id, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(std::max(n, 0)));
    return text;
}

// ---- The windows of TTF_SUBCLASS tools ------------------------------------------------------
// Each watched window's own procedure and the tooltips that want its mouse messages. The
// watching procedure stays in front until the window is destroyed, so that a procedure put
// in front of it later keeps a valid chain.

struct Watch {
    WNDPROC previous = nullptr;
    // A tooltip with two tools on one window is listed twice, so that removing one tool leaves the
    // messages coming for the other.
    std::vector<HWND> tips;  // one entry per tool
};
// Guards the map and every Watch in it. It is not recursive, so it must not be held while a
// message is sent to a tooltip, whose handling may add or remove watches.
std::mutex g_watchLock;
// Callers hold g_watchLock. The map is never deleted, so a window message that arrives while
// static objects are being destroyed still finds it alive.
std::map<HWND, Watch>& Watches() {
    static auto* watches = new std::map<HWND, Watch>;
    return *watches;
}

// Takes what it needs from the map under the lock, lets the tooltips see the message without the
// lock, then passes it on to the window's earlier procedure, whose result is returned unchanged.
LRESULT CALLBACK WatchProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    WNDPROC previous = nullptr;
    std::vector<HWND> tips;
    {
        std::lock_guard<std::mutex> g(g_watchLock);
        auto it = Watches().find(h);
        if (it == Watches().end()) return DefWindowProcW(h, m, w, l);
        previous = it->second.previous;
        tips = it->second.tips;
        // Erased before the tooltips hear of the loss: UnwatchWindow, called while they delete
        // their tools, then finds no entry and returns, and a later window with the same handle
        // value starts fresh.
        if (m == WM_NCDESTROY) Watches().erase(it);
    }
    // A tooltip listed once per tool must get each message only once: tips A, B, A become A, B.
    std::sort(tips.begin(), tips.end());
    tips.erase(std::unique(tips.begin(), tips.end()), tips.end());
    if (m == WM_NCDESTROY) {
        // Restored only while WatchProc is still the front procedure; otherwise this would cut out
        // a procedure installed over it later.
        if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(h, GWLP_WNDPROC)) == WatchProc)
            SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        for (HWND tip : tips)
            if (IsWindow(tip)) SendMessageW(tip, kToolWindowGone, reinterpret_cast<WPARAM>(h), 0);
    } else if ((m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK) || m == WM_MOUSELEAVE || m == WM_KEYDOWN ||
               m == WM_SYSKEYDOWN) {
        if (m == WM_MOUSEMOVE) {
            // The window tells when the mouse leaves it (the thread tracks one window: this one,
            // as it is the one under the mouse).
            TRACKMOUSEEVENT query{sizeof query, TME_QUERY, nullptr, 0};
            // The query fills in what the thread tracks now. A leave request is used up once
            // WM_MOUSELEAVE is delivered, so the first move after the mouse returns has to ask
            // again, while further moves find the request standing.
            TrackMouseEvent(&query);
            if (!(query.dwFlags & TME_LEAVE) || query.hwndTrack != h) {
                TRACKMOUSEEVENT leave{sizeof leave, TME_LEAVE, h, 0};
                TrackMouseEvent(&leave);
            }
        }
        const MSG msg = RelayedMessage(h, m, w, l);
        for (HWND tip : tips)
            if (IsWindow(tip)) SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    }
    return CallWindowProcW(previous, h, m, w, l);
}

// Installs WatchProc the first time a window is watched; later calls only add another entry to its
// list.
void WatchWindow(HWND h, HWND tip) {
    if (!IsWindow(h)) return;
    std::lock_guard<std::mutex> g(g_watchLock);
    auto it = Watches().find(h);
    if (it == Watches().end()) {
        Watch watch;
        // The earlier procedure is stored in the map before WatchProc is installed, because
        // WatchProc relies on finding the entry to know where to pass messages on.
        watch.previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(h, GWLP_WNDPROC));
        if (!watch.previous) return;
        it = Watches().emplace(h, std::move(watch)).first;
        SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchProc));
    }
    it->second.tips.push_back(tip);
}

// Drops a single entry, matching the single one WatchWindow added for the tool. The Watch stays
// even when its list becomes empty, since WatchProc still needs its previous procedure.
void UnwatchWindow(HWND h, HWND tip) {
    std::lock_guard<std::mutex> g(g_watchLock);
    auto it = Watches().find(h);
    if (it == Watches().end()) return;
    auto& tips = it->second.tips;
    if (auto at = std::find(tips.begin(), tips.end(), tip); at != tips.end()) tips.erase(at);
}

// Used when the tooltip is destroyed: drops every entry for it at once, whatever number of tools
// put them there.
void UnwatchAll(HWND tip) {
    std::lock_guard<std::mutex> g(g_watchLock);
    for (auto& [h, watch] : Watches()) watch.tips.erase(std::remove(watch.tips.begin(), watch.tips.end(), tip), watch.tips.end());
}

// ---- The control ----------------------------------------------------------------------------

struct Tool {
    // Code that sends messages keeps this number rather than a Tool pointer and looks the tool up
    // again afterwards, as a handler may add or delete tools and so move the vector's elements.
    // Numbers start at 1; 0 stands for no tool.
    int serial = 0;  // stable while the tool lives
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    HINSTANCE hinst = nullptr;
    std::wstring text;
    bool callback = false;  // LPSTR_TEXTCALLBACKW: asked with TTN_GETDISPINFOW
    UINT resource = 0;      // a string resource of hinst
    LPARAM lParam = 0;
    // With TTF_IDISHWND the tool is the window whose handle is in id, and hwnd is only the window
    // that gets the notifications.
    HWND Watched() const { return (flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(id) : hwnd; }
};

// Leaves the tool in exactly one form: callback, resource id or own copy of the text. The callback
// value is tested first because it is a marker and not an address that may be read. An id without
// a module leaves the text empty.
void SetToolText(Tool& t, HINSTANCE hinst, LPCWSTR text) {
    t.callback = text == LPSTR_TEXTCALLBACKW;
    t.resource = 0;
    t.text.clear();
    if (t.callback || !text) return;
    if (IsIntResource(text)) {
        if (hinst) t.resource = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text));
        return;
    }
    t.text = text;
}

// Three things are tracked apart: current_, the tool under the mouse; trackSerial_, the tool
// activated for tracking, which holds back mouse tips while set; and the shown_ group, describing
// the tip on screen. shownTrack_ tells which kind that tip is, so that mouse events and the timers
// leave a tracking tip alone.
class ToolTip {
public:
    ToolTip(HWND h, const CREATESTRUCTW&) : h_(h) {
        // Replaces the members' starting values with ones taken from the user's double-click time;
        // at 500 ms they come out as 500, 5000 and 100.
        SetDelays(TTDT_AUTOMATIC, -1);
        // Always an unframed pop-up that neither activates nor leaves the top.
        const LONG style = GetWindowLongW(h_, GWL_STYLE);
        SetWindowLongW(h_, GWL_STYLE, (style & ~(WS_CHILD | WS_CAPTION | WS_BORDER | WS_THICKFRAME)) | WS_POPUP);
        SetWindowLongW(h_, GWL_EXSTYLE,
                       GetWindowLongW(h_, GWL_EXSTYLE) | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
    }

    LRESULT Proc(UINT m, WPARAM w, LPARAM l) {
        if (LRESULT painted = 0; PaintMessage(h_, m, &painted, [this](HDC dc) { Paint(dc); })) return painted;
        if (LRESULT r = 0; font_.Handle(h_, m, w, l, &r)) return r;
        // Only a reading of lParam: for messages that carry something else, the pointer must not
        // be followed.
        auto* ti = reinterpret_cast<TTTOOLINFOW*>(l);
        switch (m) {
            case TTM_ADDTOOLW:
                return AddTool(ti);
            case TTM_DELTOOLW:
                if (Tool* t = Find(ti)) DeleteTool(t->serial);
                return 0;
            case TTM_SETTOOLINFOW:
                return SetToolInfo(ti);
            case TTM_GETTOOLINFOW:
                if (const Tool* t = Find(ti)) return Describe(*t, ti);
                return FALSE;
            case TTM_UPDATETIPTEXTW:
                if (Tool* t = Find(ti)) {
                    // An update without a module falls back on the tool's stored one, so a bare
                    // resource id still resolves. The stored module is replaced only when a new
                    // one is given.
                    SetToolText(*t, ti->hinst ? ti->hinst : t->hinst, ti->lpszText);
                    if (ti->hinst) t->hinst = ti->hinst;
                    Refresh(t->serial);
                }
                return 0;
            case TTM_NEWTOOLRECTW:
                if (Tool* t = Find(ti)) t->rect = ti->rect;
                return 0;
            case TTM_GETTEXTW:
                // wParam is the buffer's size with its terminator, taken as 80 when zero; a size
                // of 10 yields at most nine characters. The caller must supply a real buffer, so
                // null, ids and the callback marker are turned away.
                if (Tool* t = Find(ti); t && ti->lpszText && !IsIntResource(ti->lpszText) && ti->lpszText != LPSTR_TEXTCALLBACKW)
                    CopyOut(TextOf(t->serial), ti->lpszText, w ? static_cast<size_t>(w) : 80);
                return 0;
            case TTM_GETTOOLCOUNT:
                return static_cast<LRESULT>(tools_.size());
            case TTM_ENUMTOOLSW:
                if (w < tools_.size() && ti) return Describe(tools_[w], ti);
                return FALSE;
            case TTM_GETCURRENTTOOLW: {
                // A shown tip has precedence over the tool under the mouse, as the two differ
                // while a tracking tip is up.
                const Tool* t = FindSerial(shown_ ? shownSerial_ : current_);
                if (!t) return FALSE;
                if (ti) Describe(*t, ti);
                return TRUE;
            }
            case TTM_HITTESTW: {
                auto* hit = reinterpret_cast<TTHITTESTINFOW*>(l);
                if (!hit) return FALSE;
                const Tool* t = FindSerial(ToolAt(hit->hwnd, hit->pt));
                if (!t) return FALSE;
                // Describe refuses records smaller than the first version, so a caller that left
                // the size unset gets it filled in here.
                if (hit->ti.cbSize < TTTOOLINFOW_V1_SIZE) hit->ti.cbSize = sizeof(TTTOOLINFOW);
                return Describe(*t, &hit->ti);
            }
            case TTM_RELAYEVENT:
                Relay(reinterpret_cast<const MSG*>(l));
                return 0;
            case TTM_ACTIVATE:
                active_ = w != 0;
                if (!active_) {
                    KillTimer(h_, kShowTimer);
                    Hide();
                }
                return 0;
            case TTM_TRACKACTIVATE: {
                const Tool* t = Find(ti);
                if (w) {
                    if (!t) return 0;
                    // Remembered even while the tooltip is inactive; from here on MayShow and
                    // PopUpNow refuse mouse tips until tracking ends.
                    trackSerial_ = t->serial;
                    if (active_) ShowTip(trackSerial_, true);
                } else if (!t || t->serial == trackSerial_) {
                    // Reached when the record names the tracked tool or no known tool at all;
                    // ending the tracking of some other known tool changes nothing.
                    trackSerial_ = 0;
                    if (shown_ && shownTrack_) Hide();
                }
                return 0;
            }
            case TTM_TRACKPOSITION:
                // The coordinates are read as signed, since monitors left of or above the primary
                // one have negative positions. Without a tracking tip on screen the point is just
                // kept for the next activation.
                trackAt_ = POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
                if (shown_ && shownTrack_) ShowTip(shownSerial_, true);
                return 0;
            case TTM_SETDELAYTIME:
                // The low word is taken as a signed short, so -1 arrives negative and selects the
                // default, and the longest delay that can be set is 32767 ms.
                SetDelays(static_cast<int>(w), static_cast<short>(LOWORD(l)));
                return 0;
            case TTM_GETDELAYTIME:
                switch (w) {
                    case TTDT_RESHOW: return reshow_;
                    case TTDT_AUTOPOP: return autopop_;
                    default: return initial_;
                }
            case TTM_SETTIPBKCOLOR:
                back_ = static_cast<COLORREF>(w);
                InvalidateRect(h_, nullptr, FALSE);
                return 0;
            case TTM_SETTIPTEXTCOLOR:
                fore_ = static_cast<COLORREF>(w);
                InvalidateRect(h_, nullptr, FALSE);
                return 0;
            case TTM_GETTIPBKCOLOR:
                return static_cast<LRESULT>(Back());
            case TTM_GETTIPTEXTCOLOR:
                return static_cast<LRESULT>(Fore());
            case TTM_SETMAXTIPWIDTH: {
                const int old = maxWidth_;
                // Measure reads the limit the next time the tip is laid out, so a tip already on
                // screen keeps its size until then. A negative value means no limit and a single
                // line.
                maxWidth_ = static_cast<int>(l);
                return old;
            }
            case TTM_GETMAXTIPWIDTH:
                return maxWidth_;
            case TTM_SETMARGIN:
                if (auto* r = reinterpret_cast<const RECT*>(l)) margin_ = *r;
                return 0;
            case TTM_GETMARGIN:
                if (auto* r = reinterpret_cast<RECT*>(l)) *r = margin_;
                return 0;
            case TTM_POP:
                KillTimer(h_, kShowTimer);
                Hide();
                return 0;
            case TTM_POPUP:
                PopUpNow();
                return 0;
            case TTM_UPDATE:
                if (shown_) ShowTip(shownSerial_, shownTrack_);
                return 0;
            case kShownQuery:
                if (!shown_) return FALSE;
                if (auto* out = reinterpret_cast<ShownState*>(l)) *out = ShownState{shownText_, shownAt_};
                return TRUE;
            case kToolWindowGone: {
                const HWND gone = reinterpret_cast<HWND>(w);
                // The serials are gathered first because DeleteTool erases from tools_, which
                // would upset a loop still walking it.
                std::vector<int> serials;
                for (const Tool& t : tools_)
                    if (t.hwnd == gone || t.Watched() == gone) serials.push_back(t.serial);
                for (int s : serials) DeleteTool(s);
                return 0;
            }
            case WM_TIMER:
                OnTimer(w);
                return 0;
            case WM_MOUSEACTIVATE:
                return MA_NOACTIVATE;
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN:
                // A click on the tip itself puts a mouse tip away; a tracking tip stays until its
                // owner ends it.
                if (!shownTrack_) Hide();
                return 0;
            case WM_DESTROY:
                UnwatchAll(h_);
                KillTimer(h_, kShowTimer);
                KillTimer(h_, kPopTimer);
                // Cleared directly instead of through Hide, so no TTN_POP goes out during
                // destruction; the observer is still told by Unobserve.
                shown_ = false;
                Unobserve();
                break;
            default:
                break;
        }
        return DefWindowProcW(h_, m, w, l);
    }

private:
    // ---- Tools --------------------------------------------------------------------------------
    Tool* FindSerial(int serial) {
        for (Tool& t : tools_)
            if (serial && t.serial == serial) return &t;
        return nullptr;
    }
    // A tool is identified by its window and id together. Records that are null or too small match
    // nothing, which spares the callers those checks.
    Tool* Find(const TTTOOLINFOW* ti) {
        if (!ti || ti->cbSize < TTTOOLINFOW_V1_SIZE) return nullptr;
        for (Tool& t : tools_)
            if (t.hwnd == ti->hwnd && t.id == ti->uId) return &t;
        return nullptr;
    }

    LRESULT AddTool(const TTTOOLINFOW* ti) {
        if (!ti || ti->cbSize < TTTOOLINFOW_V1_SIZE) return FALSE;
        // Adding a tool again replaces it.
        if (Tool* old = Find(ti)) DeleteTool(old->serial);
        Tool t;
        // A replaced tool gets a new serial and goes to the end of the list, which also puts it
        // last in ToolAt's search.
        t.serial = ++lastSerial_;
        Assign(t, *ti);
        tools_.push_back(t);
        if (t.flags & TTF_SUBCLASS) WatchWindow(t.Watched(), h_);
        return TRUE;
    }

    LRESULT SetToolInfo(const TTTOOLINFOW* ti) {
        Tool* t = Find(ti);
        if (!t) return 0;
        // Has to come before Assign, which overwrites the flags and handles that tell which window
        // was being watched.
        if (t->flags & TTF_SUBCLASS) UnwatchWindow(t->Watched(), h_);
        Assign(*t, *ti);
        if (t->flags & TTF_SUBCLASS) WatchWindow(t->Watched(), h_);
        Refresh(t->serial);
        return 0;
    }

    static void Assign(Tool& t, const TTTOOLINFOW& ti) {
        t.flags = ti.uFlags;
        t.hwnd = ti.hwnd;
        t.id = ti.uId;
        t.rect = ti.rect;
        t.hinst = ti.hinst;
        SetToolText(t, ti.hinst, ti.lpszText);
        // A caller built for the first record version has no lParam field, and reading it would go
        // past the end of its structure.
        t.lParam = ti.cbSize >= TTTOOLINFOW_V2_SIZE ? ti.lParam : 0;
    }

    void DeleteTool(int serial) {
        auto it = std::find_if(tools_.begin(), tools_.end(), [serial](const Tool& t) { return t.serial == serial; });
        if (it == tools_.end()) return;
        if (shown_ && shownSerial_ == serial) Hide();
        if (current_ == serial) {
            KillTimer(h_, kShowTimer);
            current_ = 0;
        }
        // A serial left behind here would match no tool yet keep MayShow refusing every mouse tip.
        if (trackSerial_ == serial) trackSerial_ = 0;
        if (it->flags & TTF_SUBCLASS) UnwatchWindow(it->Watched(), h_);
        tools_.erase(it);
    }

    // The tool's fields into the caller's record (the text copied into its buffer of 80).
    LRESULT Describe(const Tool& t, TTTOOLINFOW* ti) {
        if (!ti || ti->cbSize < TTTOOLINFOW_V1_SIZE) return FALSE;
        ti->uFlags = t.flags;
        ti->hwnd = t.hwnd;
        ti->uId = t.id;
        ti->rect = t.rect;
        ti->hinst = t.hinst;
        if (ti->cbSize >= TTTOOLINFOW_V2_SIZE) ti->lParam = t.lParam;
        // The text goes back in the form it was given: the callback marker or the id replaces the
        // pointer itself, while plain text is copied only when the caller's pointer is a real
        // buffer.
        if (t.callback) ti->lpszText = LPSTR_TEXTCALLBACKW;
        else if (t.resource) ti->lpszText = reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(t.resource));
        else if (ti->lpszText && !IsIntResource(ti->lpszText) && ti->lpszText != LPSTR_TEXTCALLBACKW) CopyOut(t.text, ti->lpszText, 80);
        return TRUE;
    }

    static void CopyOut(const std::wstring& text, LPWSTR out, size_t capacity) {
        // The capacity must be at least 1, because capacity - 1 would wrap around at zero. With
        // 80, a text of 100 characters is cut to 79 and the terminator.
        const size_t n = std::min(text.size(), capacity - 1);
        std::wmemcpy(out, text.data(), n);
        out[n] = L'\0';
    }

    // The tool under a point of a window's client area (tracking tools are not under the mouse).
    int ToolAt(HWND window, POINT client) const {
        // The first match in list order wins where rectangles overlap. A tool that is a whole
        // window matches by handle alone, without looking at the point.
        for (const Tool& t : tools_) {
            if (t.flags & TTF_TRACK) continue;
            if (t.flags & TTF_IDISHWND) {
                if (reinterpret_cast<HWND>(t.id) == window) return t.serial;
            } else if (t.hwnd == window && PtInRect(&t.rect, client)) {
                return t.serial;
            }
        }
        return 0;
    }

    // The tool's text now; a callback tool is asked (and may keep the answer with TTF_DI_SETITEM).
    std::wstring TextOf(int serial) {
        Tool* t = FindSerial(serial);
        if (!t) return {};
        if (t->resource) return LoadText(t->hinst, t->resource);
        if (!t->callback) return t->text;
        NMTTDISPINFOW di{};
        // Points at the record's own small buffer, so a handler may write there, point lpszText at
        // a text of its own, or give a module and a string id; the branches below tell these
        // apart.
        di.lpszText = di.szText;
        di.uFlags = t->flags;
        di.lParam = t->lParam;
        di.hdr.hwndFrom = h_;
        di.hdr.idFrom = t->id;
        di.hdr.code = TTN_GETDISPINFOW;
        const HWND to = t->hwnd;
        if (IsWindow(to)) SendMessageW(to, WM_NOTIFY, di.hdr.idFrom, reinterpret_cast<LPARAM>(&di));
        std::wstring text;
        if (di.hinst && IsIntResource(di.lpszText))
            text = LoadText(di.hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(di.lpszText)));
        else if (di.lpszText == di.szText)
            text.assign(di.szText, wcsnlen(di.szText, sizeof di.szText / sizeof di.szText[0]));
        else if (di.lpszText && di.lpszText != LPSTR_TEXTCALLBACKW && !IsIntResource(di.lpszText))
            text = di.lpszText;
        // The handler may have deleted the tool or moved it in memory, hence the new lookup. Once
        // the answer is kept, the tool is an ordinary text tool and isn't asked again.
        if ((di.uFlags & TTF_DI_SETITEM) && (t = FindSerial(serial)) != nullptr) {
            t->callback = false;
            t->text = text;
        }
        return text;
    }

    // ---- Mouse tips ---------------------------------------------------------------------------
    bool MayShow(int serial) {
        // Unless the style TTS_ALWAYSTIP is set, a mouse tip needs the tool's top-level window to
        // be the active one, so tools in background windows stay quiet.
        const Tool* t = FindSerial(serial);
        if (!t || !active_ || trackSerial_) return false;
        if (GetWindowLongW(h_, GWL_STYLE) & TTS_ALWAYSTIP) return true;
        return GetActiveWindow() == TopLevelOf(t->hwnd);
    }

    void Relay(const MSG* msg) {
        if (!msg) return;
        switch (msg->message) {
            case WM_MOUSEMOVE: {
                const POINT client{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
                // Stored before the early return below, so the tip appears by the mouse's latest
                // point and not where it entered the tool.
                mouse_ = client;
                ClientToScreen(msg->hwnd, &mouse_);
                const int serial = ToolAt(msg->hwnd, client);
                // Moves within one tool neither restart the initial delay nor bring back a tip
                // that a click or the auto-pop timer has hidden.
                if (serial == current_) return;
                // Has to be read before HideMouseTip clears shown_, or the shorter reshow delay
                // would never be chosen.
                const bool fromTip = shown_ && !shownTrack_;
                HideMouseTip();
                KillTimer(h_, kShowTimer);
                current_ = serial;
                if (serial && MayShow(serial)) SetTimer(h_, kShowTimer, fromTip ? reshow_ : initial_, nullptr);
                return;
            }
            case WM_MOUSELEAVE: {
                const Tool* t = FindSerial(current_);
                // When the mouse passes from one window to another, the old window's leave can
                // come after the new one's first move; it must not cancel the tool that is now
                // current.
                if (t && t->Watched() != msg->hwnd && t->hwnd != msg->hwnd) return;
                KillTimer(h_, kShowTimer);
                HideMouseTip();
                current_ = 0;
                return;
            }
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
            case WM_LBUTTONDBLCLK:
            case WM_RBUTTONDOWN:
            case WM_RBUTTONUP:
            case WM_RBUTTONDBLCLK:
            case WM_MBUTTONDOWN:
            case WM_MBUTTONUP:
            case WM_MBUTTONDBLCLK:
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                // Quiet until the mouse is on another tool.
                KillTimer(h_, kShowTimer);
                // current_ keeps its value here, and that is what makes the quiet last: the next
                // move finds the same tool and returns early.
                HideMouseTip();
                return;
            default:
                return;
        }
    }

    void OnTimer(WPARAM id) {
        KillTimer(h_, id);
        if (id == kShowTimer) {
            // Asked again because the active window, the tracking state or the tools may have
            // changed during the delay.
            if (MayShow(current_)) ShowTip(current_, false);
        } else if (id == kPopTimer) {
            HideMouseTip();
        }
    }

    void PopUpNow() {
        // With no tool known from relayed messages, the one under the cursor is looked up
        // directly. The active-window test of MayShow isn't applied, as the tip was asked for
        // explicitly.
        if (!current_) {
            POINT at{};
            GetCursorPos(&at);
            if (HWND under = WindowFromPoint(at)) {
                mouse_ = at;
                ScreenToClient(under, &at);
                current_ = ToolAt(under, at);
            }
        }
        KillTimer(h_, kShowTimer);
        if (current_ && active_ && !trackSerial_) ShowTip(current_, false);
    }

    void HideMouseTip() {
        if (shown_ && !shownTrack_) Hide();
    }

    // ---- Showing ------------------------------------------------------------------------------
    void SetDelays(int which, int ms) {
        const int dbl = static_cast<int>(GetDoubleClickTime());
        switch (which) {
            case TTDT_INITIAL: initial_ = static_cast<UINT>(ms < 0 ? dbl : ms); break;
            case TTDT_AUTOPOP: autopop_ = static_cast<UINT>(ms < 0 ? dbl * 10 : ms); break;
            case TTDT_RESHOW: reshow_ = static_cast<UINT>(ms < 0 ? dbl / 5 : ms); break;
            default: {
                const int base = ms < 0 ? dbl : ms;
                initial_ = static_cast<UINT>(base);
                autopop_ = static_cast<UINT>(base * 10);
                reshow_ = static_cast<UINT>(base / 5);
                break;
            }
        }
    }

    COLORREF Back() const { return back_ == CLR_DEFAULT ? GetSysColor(COLOR_INFOBK) : back_; }
    COLORREF Fore() const { return fore_ == CLR_DEFAULT ? GetSysColor(COLOR_INFOTEXT) : fore_; }
    int EdgeX() const { return 1 + kPadX; }
    int EdgeY() const { return 1 + kPadY; }

    // Lays the text out for a window inside `work`: the window's size, the format and the
    // text drawn kept for painting.
    SIZE Measure(const std::wstring& text, const RECT& work) {
        drawn_ = text.substr(0, kMostDrawn);
        // The cut may fall between the halves of a surrogate pair; a high half left at the end is
        // dropped, as it would draw as a broken character.
        if (drawn_.size() < text.size() && !drawn_.empty() && drawn_.back() >= 0xD800 && drawn_.back() < 0xDC00) drawn_.pop_back();
        format_ = DT_EXPANDTABS | ((GetWindowLongW(h_, GWL_STYLE) & TTS_NOPREFIX) ? DT_NOPREFIX : 0);
        // What surrounds the text: without margins 10 pixels across and 6 down, from a one-pixel
        // frame and the padding on both sides. A width limit of 200 covers the whole window,
        // leaving 190 for the text.
        const int sideX = 2 * EdgeX() + margin_.left + margin_.right, sideY = 2 * EdgeY() + margin_.top + margin_.bottom;
        int widest = std::max<int>(1, (work.right - work.left) - sideX);
        const int tallest = std::max<int>(1, (work.bottom - work.top) - sideY);
        if (maxWidth_ >= 0) {
            widest = std::max(1, std::min(widest, maxWidth_ - sideX));
            format_ |= DT_WORDBREAK;
        } else {
            format_ |= DT_SINGLELINE;
        }
        HDC dc = GetDC(h_);
        HGDIOBJ old = SelectObject(dc, font_.Get());
        RECT r{0, 0, widest, 0};
        DrawTextW(dc, drawn_.c_str(), static_cast<int>(drawn_.size()), &r, format_ | DT_CALCRECT);
        SelectObject(dc, old);
        ReleaseDC(h_, dc);
        // The measured width can exceed the room for a long single line or a word that can't be
        // broken. Measured at 240 with 190 available, the text is drawn with an ellipsis and the
        // width is held to 190.
        if (r.right > widest) format_ |= DT_END_ELLIPSIS;
        const int w = std::min<int>(std::max<int>(r.right - r.left, 0), widest);
        const int h = std::min<int>(std::max<int>(r.bottom - r.top, 0), tallest);
        return SIZE{w + sideX, h + sideY};
    }

    void ShowTip(int serial, bool track) {
        // Fetched before the tool is looked up, since asking a callback tool sends a message whose
        // handler may change tools_.
        const std::wstring text = TextOf(serial);
        const Tool* t = FindSerial(serial);
        if (!t || text.empty()) {
            if (shown_ && shownSerial_ == serial) Hide();
            return;
        }
        POINT at = track ? trackAt_ : POINT{mouse_.x, mouse_.y + kBelowCursor};
        const RECT work = WorkAreaAt(at);
        const SIZE size = Measure(text, work);
        if (!track && (t->flags & TTF_CENTERTIP)) {
            RECT tool = t->rect;
            // A tool that is a window uses its whole client area, in place of the rectangle in its
            // record.
            if (t->flags & TTF_IDISHWND) GetClientRect(reinterpret_cast<HWND>(t->id), &tool);
            HWND of = (t->flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t->id) : t->hwnd;
            MapWindowPoints(of, nullptr, reinterpret_cast<POINT*>(&tool), 2);
            // Centred below the tool: one reaching from 100 to 200 with a tip 60 wide puts the
            // left edge at 120, two pixels under the bottom.
            at = POINT{(tool.left + tool.right - size.cx) / 2, tool.bottom + 2};
        }
        // A tracking tip of a TTF_ABSOLUTE tool stays at exactly the point the caller gave, even
        // outside the work area.
        if (!(track && (t->flags & TTF_ABSOLUTE))) at = Inside(at, size.cx, size.cy, work);
        // Copied now because t may no longer be valid once messages are sent below.
        const HWND owner = t->hwnd;
        const UINT_PTR id = t->id;
        const bool wasShown = shown_;
        // The state is complete before any message goes out, so a handler that queries, updates or
        // hides the tip meanwhile acts on this one.
        shown_ = true;
        shownTrack_ = track;
        shownSerial_ = serial;
        shownText_ = text;
        shownAt_ = at;
        SetWindowTextW(h_, text.c_str());
        // Sized and placed while still hidden on a first showing, so the TTN_SHOW handler finds
        // the final size and can move the window before it is seen.
        SetWindowPos(h_, HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_NOACTIVATE | SWP_FRAMECHANGED);
        if (!wasShown) {
            // The tool's window may place the tip itself (answering nonzero).
            NMHDR hdr{h_, id, TTN_SHOW};
            if (IsWindow(owner) && SendMessageW(owner, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&hdr))) {
                RECT placed;
                GetWindowRect(h_, &placed);
                shownAt_ = POINT{placed.left, placed.top};
            }
        }
        if (!shown_ || shownSerial_ != serial) return;  // hidden while asked
        SetWindowPos(h_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        InvalidateRect(h_, nullptr, FALSE);
        KillTimer(h_, kPopTimer);
        // Tracking tips have no time limit. Showing a mouse tip again, as after a text change,
        // starts its auto-pop period anew.
        if (!track) SetTimer(h_, kPopTimer, autopop_, nullptr);
        if (!wasShown) Report();
    }

    // The shown tip again after its tool changed.
    void Refresh(int serial) {
        if (shown_ && shownSerial_ == serial) ShowTip(serial, shownTrack_);
    }

    void Hide() {
        KillTimer(h_, kPopTimer);
        if (!shown_) return;
        // Cleared before the window is hidden and TTN_POP sent, so a handler that leads back here
        // returns at once and the notification isn't sent twice.
        shown_ = false;
        ShowWindow(h_, SW_HIDE);
        if (const Tool* t = FindSerial(shownSerial_); t && IsWindow(t->hwnd)) {
            NMHDR hdr{h_, t->id, TTN_POP};
            SendMessageW(t->hwnd, WM_NOTIFY, t->id, reinterpret_cast<LPARAM>(&hdr));
        }
        Unobserve();
    }

    // The observer hears of a tip when it shows, of a change to a shown tip when it is painted
    // (so a tip moved and given a new text by several messages in a row is told once, as it
    // settled), and of its hiding.
    void Report() {
        // Painting happens for many reasons, such as a new colour, so the observer is told only
        // when the text or position differs from what it last heard.
        if (observed_ && observedText_ == shownText_ && observedAt_.x == shownAt_.x && observedAt_.y == shownAt_.y) return;
        observed_ = true;
        observedText_ = shownText_;
        observedAt_ = shownAt_;
        Observe(h_, observedText_.c_str(), observedAt_);
    }
    void Unobserve() {
        if (!observed_) return;
        observed_ = false;
        Observe(h_, nullptr, observedAt_);
    }

    void Paint(HDC dc) {
        RECT c;
        GetClientRect(h_, &c);
        Fill(dc, c, Back());
        Frame(dc, c, kFrame);
        // Without a shown tip, drawn_ and format_ may be empty or belong to an earlier one, so
        // only the background and frame are drawn.
        if (!shown_) return;
        // Uses the same edges and margins as Measure; change one without the other and the text no
        // longer fits the window made for it.
        RECT text{c.left + EdgeX() + margin_.left, c.top + EdgeY() + margin_.top, c.right - EdgeX() - margin_.right,
                  c.bottom - EdgeY() - margin_.bottom};
        HGDIOBJ old = SelectObject(dc, font_.Get());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, Fore());
        DrawTextW(dc, drawn_.c_str(), static_cast<int>(drawn_.size()), &text, format_);
        SelectObject(dc, old);
        Report();
    }

    HWND h_;
    FontHolder font_;
    std::vector<Tool> tools_;
    int lastSerial_ = 0;
    int current_ = 0;      // the tool under the mouse
    int trackSerial_ = 0;  // the tracking tool activated
    POINT mouse_{};        // the mouse's last relayed point (screen)
    POINT trackAt_{};
    bool active_ = true;
    bool shown_ = false, shownTrack_ = false;
    // Hide leaves this set and uses it to find the tool to notify, so it means something only
    // together with shown_.
    int shownSerial_ = 0;
    // shownText_ is the full text for queries and the observer; drawn_ is the possibly shortened
    // copy that Measure laid out and Paint draws.
    std::wstring shownText_, drawn_;
    POINT shownAt_{};
    bool observed_ = false;  // what the observer was told last
    std::wstring observedText_;
    POINT observedAt_{};
    UINT format_ = 0;
    UINT initial_ = 500, autopop_ = 5000, reshow_ = 100;
    int maxWidth_ = -1;
    RECT margin_{};
    COLORREF back_ = CLR_DEFAULT, fore_ = CLR_DEFAULT;
};

}  // namespace

bool ShownToolTip(HWND hwndTip, std::wstring* text, POINT* position) {
    // The class is checked because kShownQuery lies in the WM_USER range, where the same number
    // may mean something else to another kind of window.
    if (!IsWindow(hwndTip) || !IsClass(hwndTip, TOOLTIPS_CLASSW)) return false;
    ShownState state;
    // The tooltip answers in its own thread and SendMessageW waits for it, so the local state
    // outlives the call. Either output may be null when the caller doesn't want it.
    if (!SendMessageW(hwndTip, kShownQuery, 0, reinterpret_cast<LPARAM>(&state))) return false;
    if (text) *text = std::move(state.text);
    if (position) *position = state.position;
    return true;
}

void SetToolTipObserver(ToolTipObserver observer) {
    std::lock_guard<std::mutex> g(g_observerLock);
    g_observer = observer;
}

namespace detail {
void RegisterToolTipClass() { RegisterControlClass(TOOLTIPS_CLASSW, ControlProc<ToolTip>, CS_DROPSHADOW); }
}  // namespace detail

}  // namespace vemo::platform::controls
