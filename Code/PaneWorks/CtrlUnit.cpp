/*
 * Carries a windowless control through its life: filled from skin markup or by cloning, attached
 * to a window state, laid out, painted, sent messages and detached or reset for reuse. Changes do
 * not paint; they mark the layout dirty up the parent chain or add a rectangle to the shared
 * CUIWndInfo, and Paint later draws from the stored rectangle and state. Messages try the
 * control's own event first and then climb to the parent. Focus, hot and hit roles live in the
 * window state as shared pointers, so methods that use them do little or nothing until
 * AttachWindow has set m_wnd.
 */
#include "Code/PaneWorks/CtrlUnit.h"

#include <sys/stat.h>

#include <map>
#include <mutex>

#include "Code/PaneWorks/AttrParse.h"
#include "Code/PaneWorks/CtrlContainer.h"
#include "Code/PaneWorks/ResMgr.h"
#include "Code/PaneWorks/UIConfig.h"
#include "Platform/Gdi/AtlImage.h"
#include "Platform/System/Path.h"
#include "Platform/Window/WindowFunctions.h"
#include "Platform/Window/WindowMessages.h"

namespace Oru {

// Zero means the message has no event; ProcessUIMessage tests for it before it looks at the event
// mask.
EVENTTYPE MessageToEvent(UINT msg) {
    switch (msg) {
        case WM_KEYDOWN: return UIEVENT_KEYDOWN;
        case WM_KEYUP: return UIEVENT_KEYUP;
        case WM_MOUSEMOVE: return UIEVENT_MOUSEMOVE;
        case WM_LBUTTONDOWN: return UIEVENT_LBUTTONDOWN;
        case WM_LBUTTONUP: return UIEVENT_LBUTTONUP;
        case WM_LBUTTONDBLCLK: return UIEVENT_DBLCLICK;
        case WM_RBUTTONDOWN: return UIEVENT_RBUTTONDOWN;
        case WM_RBUTTONUP: return UIEVENT_RBUTTONUP;
        default: return static_cast<EVENTTYPE>(0);
    }
}

namespace {

// Stricter than IsRectEmpty: {5, 5, 5, 5} is empty but not zero, so Paint stops early only for a
// control whose four edges are all 0.
bool IsZeroRect(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }
bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Overlay pictures decoded once per path and modification time.
struct SOverlayCache {
    std::mutex lock;
    struct Entry {
        // No file time seen yet; the first lookup differs from it and so loads the picture.
        long long mtime = -1;
        std::shared_ptr<CImage> image;
    };
    std::map<std::wstring, Entry> entries;
};
// Allocated once and never deleted, so the cache can still be used while other static objects are
// being destroyed at exit.
SOverlayCache& Overlays() {
    static SOverlayCache* c = new SOverlayCache;
    return *c;
}

// Checks the file time on every call and decodes only when it differs from the entry's. The
// caller's shared pointer keeps a picture alive even if a later call replaces it in the cache. A
// file that cannot be found gives null without touching the cache.
std::shared_ptr<CImage> OverlayImage(const std::wstring& path) {
    struct stat st {};
    const std::string native = vemo::platform::NativePath(path);
    if (stat(native.c_str(), &st) != 0) return nullptr;
    // Nanoseconds in one number: 2 s and 5 ns become 2000000005, so two saves within the same
    // second can still be told apart.
    const long long mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    SOverlayCache& c = Overlays();
    std::lock_guard<std::mutex> g(c.lock);
    SOverlayCache::Entry& e = c.entries[path];
    if (e.mtime != mtime) {
        // Stored before the load, so a picture that fails to decode stays null and is not tried
        // again until its file time changes.
        e.mtime = mtime;
        e.image = std::make_shared<CImage>();
        if (FAILED(e.image->Load(path.c_str()))) e.image.reset();
    }
    return e.image;
}

// The position of every control that has none of its own: never changed, so that a control
// costs no position until it reads or is given one (clones share their template's).
const std::shared_ptr<CUIPositionEx>& BlankPosition() {
    static const auto* blank = new std::shared_ptr<CUIPositionEx>(std::make_shared<CUIPositionEx>());
    return *blank;
}

}  // namespace

CCtrlUnit::CCtrlUnit() { ResetUnit(); }

CCtrlUnit::~CCtrlUnit() { StopGif(); }

void CCtrlUnit::PoolReset() { ResetUnit(); }

void CCtrlUnit::ResetUnit() {
    // Must come before m_wnd is dropped, because the timer is killed through the window state.
    StopGif();
    m_name.clear();
    m_text.reset();
    m_tooltip.reset();
    m_autoTooltip = FALSE;
    m_enabled = TRUE;
    m_focused = FALSE;
    m_hidden = FALSE;
    m_layoutDirty = TRUE;
    m_parent.reset();
    m_wnd.reset();
    m_drawSet.reset();
    // A position shared with a template stays the template's: the reused control gets the
    // blank one, made its own once something writes to it.
    m_pos = BlankPosition();
    m_rect = {0, 0, 0, 0};
    m_state = 1;
    m_stateMask = 0;
    m_eventMask = 0;
    m_event = nullptr;
    m_cursor = nullptr;
    m_mgr = nullptr;
    m_return = -1;
    m_imageFile.clear();
    m_fixedHeight = 0;
}

int CCtrlUnit::GetIndex() {
    auto parent = std::dynamic_pointer_cast<CCtrlContainer>(m_parent.lock());
    return parent ? parent->IndexOfChild(this) : -1;
}

const wchar_t* CCtrlUnit::GetText() { return m_text ? m_text->GetText() : L""; }

void CCtrlUnit::Enable(BOOL enable) {
    // Any nonzero value becomes TRUE, so the comparison with m_enabled is not fooled by a value
    // such as 5.
    enable = enable ? TRUE : FALSE;
    if (enable == m_enabled) return;
    m_enabled = enable;
    if (!enable) {
        m_state = 4;
    } else if (m_wnd && m_wnd->hwnd && IsWindow(m_wnd->hwnd)) {
        POINT pt{};
        RECT r{};
        GetCursorPos(&pt);
        // Kind 3 gives screen coordinates, the same space as GetCursorPos, so a control enabled
        // under the mouse turns hot at once.
        GetRect(&r, 3);
        m_state = PtInRect(&r, pt) ? 2 : 1;
    }
    Invalidate(FALSE);
}

// Parses into a fresh object and swaps it in only on success. A bad string leaves the old position
// in force, and a position shared with clones is not altered.
BOOL CCtrlUnit::SetPos(const wchar_t* position) {
    auto pos = CUIObjPool<CUIPositionEx>::Create();
    if (!position || !pos->InitFromStr(position)) return FALSE;
    m_pos = pos;
    return TRUE;
}

BOOL CCtrlUnit::Show(BOOL show, BOOL redraw, BOOL relayoutParent) {
    // Only a real change passes: showing a visible control, hiding a hidden one or a value other
    // than 0 and 1 returns FALSE and does nothing.
    if (!((show == 1 && m_hidden) || (show == 0 && !m_hidden))) return FALSE;
    m_hidden = show == 0;
    MarkLayoutDirty(TRUE);
    if (redraw) {
        // The parent is laid out before the client area is marked, so the repaint sees the
        // siblings' new places. Without redraw, relayoutParent has no effect and only the dirty
        // flags remain.
        if (relayoutParent)
            if (auto parent = std::dynamic_pointer_cast<CCtrlContainer>(m_parent.lock())) parent->LayoutChildren();
        if (m_wnd && m_wnd->hwnd && IsWindow(m_wnd->hwnd)) {
            // The whole client area: a hidden control's old place must be painted over too.
            RECT client{};
            GetClientRect(m_wnd->hwnd, &client);
            m_wnd->AddDirty(client);
            InvalidateRect(m_wnd->hwnd, nullptr, FALSE);
        }
    }
    return TRUE;
}

BOOL CCtrlUnit::SetState(int state) {
    if (state == m_state) return FALSE;
    m_state = state;
    Invalidate(TRUE);
    if (auto parent = m_parent.lock()) parent->ChildStateChanged(this);
    return TRUE;
}

void CCtrlUnit::SetTextRes(int stringId) {
    if (!m_mgr) return;
    if (auto s = m_mgr->GetStringRes(stringId)) m_text = s;
}

void CCtrlUnit::SetText(const wchar_t* text) {
    auto s = NewResString();
    s->Assign(text);
    SetTextObject(s);
}

void CCtrlUnit::SetTextObject(std::shared_ptr<CResString> text) {
    m_text = std::move(text);
    MarkLayoutDirty(TRUE);
    Invalidate(FALSE);
}

// Kind 0 is the layout rectangle, 1 the same less the scroll offset, 3 that in screen coordinates,
// 2 the part last painted, 4 the content size. With left 100 and a scroll offset of 30, kind 1
// gives left 70. It returns out, so a call can be used inside an expression.
RECT* CCtrlUnit::GetRect(RECT* out, int kind) {
    if (!out) return out;
    switch (kind) {
        case 0: *out = m_rect; break;
        case 1:
        case 3:
            *out = m_rect;
            OffsetRect(out, -m_scrollX, -m_scrollY);
            if (kind == 3 && m_wnd && m_wnd->hwnd) {
                POINT a{out->left, out->top}, b{out->right, out->bottom};
                ClientToScreen(m_wnd->hwnd, &a);
                ClientToScreen(m_wnd->hwnd, &b);
                *out = {a.x, a.y, b.x, b.y};
            }
            break;
        case 2: *out = m_visible; break;
        case 4: *out = GetContentSize(); break;
        default: *out = {0, 0, 0, 0}; break;
    }
    return out;
}

void CCtrlUnit::SetToolTip(const wchar_t* text) {
    auto s = NewResString();
    s->Assign(text);
    m_tooltip = s;
}

BOOL CCtrlUnit::SetFocus() {
    const BOOL was = m_focused;
    m_focused = TRUE;
    // Also reached from AttachWindow, when m_focused was set before there was a window: the role
    // is claimed then, and the previous holder loses its flag first.
    if (m_wnd && m_wnd->focusCtrl.get() != this) {
        if (auto old = m_wnd->focusCtrl) {
            old->KillFocus();
            // A look that depends on the focus is drawn anew.
            old->Invalidate(TRUE);
        }
        m_wnd->focusCtrl = shared_from_this();
    }
    if (!was) Invalidate(TRUE);
    return TRUE;
}

void CCtrlUnit::AddDraw(int drawId) {
    if (!m_mgr || !m_drawSet) return;
    if (auto d = m_mgr->GetDrawObject(drawId)) m_drawSet->Add(d);
}

// Makes a new set instead of emptying the old one, because clones share the draw set pointer and
// must keep their drawings.
void CCtrlUnit::ClearDraws() { m_drawSet = NewDrawSet(); }

int CCtrlUnit::SetImageFile(const wchar_t* path) {
    m_imageFile = path ? path : L"";
    return 0;
}

// The height is remembered so that Layout can apply it again when the position yields another one.
// With top 10 and height 30 the bottom becomes 40; a height of 0 ends the enforcement in Layout.
void CCtrlUnit::SetHeight(int height) {
    m_fixedHeight = height;
    m_rect.bottom = m_rect.top + height;
    if (m_pos) OwnPosition()->SetHeight(height);
}

void CCtrlUnit::GetParent(std::shared_ptr<ICtrlUnit>& out) { out = m_parent.lock(); }

BOOL CCtrlUnit::HitTest(int x, int y, UINT) {
    if (!m_wnd) return FALSE;
    // Left and top are inside, right and bottom outside: a control from 0 to 10 is not hit at x =
    // 10, so touching neighbours never both claim a point.
    if (x < m_rect.left || x >= m_rect.right || y < m_rect.top || y >= m_rect.bottom) return FALSE;
    // The first control to claim the hit keeps it; later ones still return TRUE but do not replace
    // it.
    if (!m_wnd->hitCtrl) m_wnd->hitCtrl = shared_from_this();
    return TRUE;
}

void CCtrlUnit::SetRect(int left, int top, int right, int bottom) { m_rect = {left, top, right, bottom}; }

RECT CCtrlUnit::Layout(RECT parent, RECT previous, RECT bounds) {
    if (IsRectEmpty(&parent) && !(m_pos && m_pos->UsesContentSize())) return m_rect;
    if (SameRect(parent, m_lastParent) && SameRect(previous, m_lastPrevious) && !m_layoutDirty) return m_rect;
    m_lastParent = parent;
    m_lastPrevious = previous;
    // The content is measured only when the position needs it (measuring texts, or laying out
    // a container's children, costs most of a layout).
    const RECT content = (!m_pos || m_pos->NeedsContentSize()) ? GetContentSize() : m_content;
    const RECT r = m_pos ? m_pos->CalcRect(parent, previous, content, bounds) : m_rect;
    // The same result as before raises no event and asks for no repaint.
    if (SameRect(r, m_rect)) return m_rect;
    RECT old = m_rect;
    m_rect = r;
    if (m_fixedHeight > 0 && m_rect.bottom - m_rect.top != m_fixedHeight) SetHeight(m_fixedHeight);
    // The old rectangle is passed as a pointer to a local variable, so a handler must copy it if
    // it needs it after returning.
    if ((m_eventMask & UIEVENT_RECT_CHANGED) && m_event)
        m_event(UIEVENT_RECT_CHANGED, shared_from_this(), 0, reinterpret_cast<LPARAM>(&old));
    if (m_wnd) {
        RECT client{};
        m_wnd->AddDirty(*GetRect(&client, 1));
    }
    return m_rect;
}

RECT CCtrlUnit::GetContentSize() {
    // An empty size does not count as cached: a control measured before it has a window or a draw
    // set is measured again on the next call. The size is moved to the origin, so a measured {5,
    // 3, 45, 23} is kept as {0, 0, 40, 20}.
    if (m_layoutDirty || IsRectEmpty(&m_content)) {
        m_content = {0, 0, 0, 0};
        if (m_drawSet && m_wnd) {
            RECT r{0, 0, 0, 0};
            if (m_drawSet->Measure(m_wnd->GetMeasureDC(), &r, -1, GetDrawText(), m_drawParam))
                m_content = {0, 0, r.right - r.left, r.bottom - r.top};
        }
        m_layoutDirty = FALSE;
    }
    return m_content;
}

void CCtrlUnit::DrawContent(HDC, RECT, int) {}

void CCtrlUnit::AttachWindow(const std::shared_ptr<CUIWndInfo>& window) {
    m_wnd = window;
    // Clones arrive with an event mask but no function, and so do controls read without a window;
    // they get the window's function here. One set earlier is kept.
    if (m_eventMask && !m_event && window) m_event = window->eventFunction;
    if (m_focused) SetFocus();
    if (window) window->RegisterCtrl(shared_from_this());
    // An animation asked for before the control had a window starts now.
    if (m_gif.running && !m_gif.paused) SetTimer(kGifTimerId, 1);
}

// The roles are shared pointers, so one left behind would keep the control alive and out of its
// pool. m_focused is not cleared, so a later AttachWindow claims the focus again.
void CCtrlUnit::DetachWindow() {
    if (!m_wnd) return;
    std::shared_ptr<CUIWndInfo> w = m_wnd;
    w->KillTimersOf(this);
    w->UnregisterTree(this);
    if (w->hitCtrl.get() == this) w->hitCtrl.reset();
    if (w->hotCtrl.get() == this) w->hotCtrl.reset();
    if (w->focusCtrl.get() == this) w->focusCtrl.reset();
    if (w->targetCtrl.get() == this) w->targetCtrl.reset();
    if (w->tooltipCtrl.get() == this) w->tooltipCtrl.reset();
    if (w->defaultCtrl.get() == this) w->defaultCtrl.reset();
    m_wnd.reset();
}

int CCtrlUnit::ProcessUIMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL* handled) {
    const EVENTTYPE ev = MessageToEvent(msg);
    // Bit 4 is set in state 4 and also in state 5, so a control that follows its parent raises no
    // event itself and the message climbs on. A nonzero handler result ends the handling,
    // including the "return" value below.
    if ((GetState() & 4) == 0 && m_event && ev && (m_eventMask & ev)) {
        if (m_event(ev, shared_from_this(), static_cast<UINT>(wParam), lParam)) return 1;
    }
    // A disabled control's "return" does not end its window.
    if (m_return >= 0 && (GetState() & 4) == 0 && (msg == WM_LBUTTONUP || (msg == WM_KEYDOWN && wParam == VK_RETURN))) {
        // Posted, not sent, so the current message finishes before the window deals with its end.
        if (m_wnd && m_wnd->hwnd) PostMessageW(m_wnd->hwnd, UIMessages().endPopWnd, static_cast<WPARAM>(m_return), 0);
        return 1;
    }
    if (msg == WM_SETCURSOR) {
        // A control without a cursor answers 0 here and does not ask its parent.
        if (!m_cursor) return 0;
        ::SetCursor(m_cursor);
        if (handled) *handled = TRUE;
        return 1;
    }
    auto parent = m_parent.lock();
    return parent ? parent->ProcessUIMessage(msg, wParam, lParam, handled) : 0;
}

void CCtrlUnit::OnTimer(UINT controlTimerId) {
    if (static_cast<int>(controlTimerId) != kGifTimerId || !m_gif.running || !m_wnd) return;
    if (IsHiddenInTree(this)) {
        // While hidden, the timer only looks again every 500 ms and the frame stands still, so the
        // animation resumes by itself once the control shows.
        SetTimer(kGifTimerId, 500);
        return;
    }
    if (m_gif.paused) return;
    int wait = 500;
    if (m_drawSet) {
        // Selects the next frame; the repaint that the invalidation causes draws it.
        wait = m_drawSet->DrawNextFrame(m_wnd->hwnd, nullptr, m_rect, &m_gif.frame);
        Invalidate(FALSE);
        m_wnd->FlushDirty();
    }
    SetTimer(kGifTimerId, static_cast<UINT>(wait));
}

BOOL CCtrlUnit::InitFromXml(CMarkup& doc, CUIResMgr* mgr, const std::shared_ptr<CUIWndInfo>& window) {
    m_mgr = mgr;
    ParseAttrString(&m_text, L"text", doc, mgr);
    ParseAttrString(&m_tooltip, L"tooltip", doc, mgr);
    ParseAttrInt(&m_id, L"id", doc, mgr);
    ParseAttrDrawList(&m_drawSet, L"draw", doc, mgr);
    ParseAttrFlags(&m_stateMask, L"statemask", doc, mgr);
    ParseAttrFlags(&m_eventMask, L"event", doc, mgr);
    ParseAttrBool(&m_autoTooltip, L"autotooltip", doc, mgr);
    ParseAttrPos(OwnPosition(), L"pos", doc, mgr);
    ParseAttrBool(&m_hidden, L"hide", doc, mgr);
    int cursor = 0;
    if (ParseAttrNumber(&cursor, L"cursor", doc, mgr))
        m_cursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(cursor)));
    int ret = 0;
    // A negative value stands for the control's own id, which is why "id" is read earlier: id 7
    // with return -1 gives 7.
    if (ParseAttrInt(&ret, L"return", doc, mgr)) m_return = ret < 0 ? m_id : ret;
    if (m_eventMask && window) m_event = window->eventFunction;
    if (window) window->RegisterCtrl(shared_from_this());
    m_imageFile.clear();
    m_fixedHeight = 0;
    return TRUE;
}

void CCtrlUnit::SetScrollOffset(int x, int y) {
    m_scrollX = x;
    m_scrollY = y;
}

void CCtrlUnit::Clone(std::shared_ptr<CCtrlUnit>& target, const std::shared_ptr<CUIWndInfo>& window) {
    if (!target) target = CUIObjPool<CCtrlUnit>::Create();
    CloneBase(target, window);
}

// Draw set, position and text objects are shared with the source, not copied. Enable comes before
// SetState because disabling writes state 4, and SetState then gives the source's exact state. The
// event function is left empty for AttachWindow to fill.
void CCtrlUnit::CloneBase(const std::shared_ptr<CCtrlUnit>& t, const std::shared_ptr<CUIWndInfo>& window) {
    t->m_drawSet = m_drawSet;
    t->m_pos = m_pos;
    t->m_stateMask = m_stateMask;
    t->SetEventFunction(nullptr, m_eventMask);
    t->m_return = m_return;
    t->m_cursor = m_cursor;
    t->m_autoTooltip = m_autoTooltip;
    t->Enable(m_enabled);
    t->SetState(m_state);
    t->m_mgr = m_mgr;
    if (t->m_hidden != m_hidden) {
        t->m_hidden = m_hidden;
        t->MarkLayoutDirty(TRUE);
    }
    if (m_focused) t->SetFocus();
    t->m_id = m_id;
    t->SetTextObject(m_text);
    t->m_tooltip = m_tooltip;
    t->SetDrawParam(m_drawParam);
    t->MarkLayoutDirty(TRUE);
    if (window) window->RegisterCtrl(t);
}

std::shared_ptr<ICtrlUnit> CCtrlUnit::CloneCtrl() {
    // Starting empty lets the virtual Clone create the control of the right kind; with no window
    // nothing is registered.
    std::shared_ptr<CCtrlUnit> copy;
    Clone(copy, nullptr);
    return copy;
}

void CCtrlUnit::PlayGif(BOOL pause, int controlId) {
    if (!m_drawSet || controlId == 0) return;
    // Plays only if the id matches this control's own; id 0 never matches.
    if (m_id == 0 || m_id != controlId) return;
    m_gif.running = TRUE;
    const BOOL wasPaused = m_gif.paused;
    m_gif.paused = pause ? TRUE : FALSE;
    if (pause) {
        // Paused: the first frame shows and the timer stops.
        m_gif.frame = 0;
        KillTimer(kGifTimerId);
        if (m_drawSet->HasAnimation() && m_wnd) {
            m_drawSet->DrawNextFrame(m_wnd->hwnd, nullptr, m_rect, &m_gif.frame);
            // Set back because the call above is given the frame's address and may move it on;
            // resuming then starts from the first frame.
            m_gif.frame = 0;
            Invalidate(FALSE);
        }
    } else if (wasPaused || m_wnd) {
        SetTimer(kGifTimerId, 1);
    }
}

void CCtrlUnit::StopGif() {
    // Passes the plain pointer, since this also runs in the constructor and destructor, where
    // shared_from_this would throw.
    if (m_gif.running && m_wnd) m_wnd->KillTimer(kGifTimerId, this);
    m_gif = SGifAnimation{};
}

void CCtrlUnit::Paint(HDC hdc, int parentDrawState) {
    // Cleared before the early return, so GetVisibility reports 0 for a control that was not
    // painted.
    m_visible = {0, 0, 0, 0};
    if (IsZeroRect(m_rect)) return;
    HRGN saved = CreateRectRgn(0, 0, 0, 0);
    const bool hadClip = GetClipRgn(hdc, saved) == 1;
    const int drawState = ComputeDrawState(parentDrawState);
    IntersectClipRect(hdc, m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
    GetClipBox(hdc, &m_visible);
    if (!IsRectEmpty(&m_visible)) {
        if (m_drawSet) m_drawSet->Draw(hdc, m_rect, drawState, GetDrawText(), m_drawParam);
        DrawContent(hdc, m_rect, drawState);
        if (!m_imageFile.empty()) DrawOverlay(hdc, m_rect);
    }
    // Puts back the caller's clip, or removes clipping if there was none; otherwise whatever is
    // painted next would be cut to this control's rectangle.
    SelectClipRgn(hdc, hadClip ? saved : nullptr);
    DeleteObject(saved);
}

// The cases run by priority: disabled wins over all, state 0 ignores focus and parent, and state 5
// takes the parent's draw state unmasked. Otherwise the parent's bits pass through m_stateMask. A
// pushed, focused control gets FOCUSED, HOT and PUSHED together.
int CCtrlUnit::ComputeDrawState(int parentDrawState) {
    if (!m_enabled) return DRAWSTATE_DISABLED;
    if (m_state == 0) return DRAWSTATE_NORMAL;
    if (m_state == 5) return parentDrawState;
    int d = (parentDrawState & static_cast<int>(m_stateMask)) | GetExtraState() | (m_focused ? DRAWSTATE_FOCUSED : 0);
    if (m_state == 2) return d | DRAWSTATE_HOT;
    if (m_state == 3) return d | DRAWSTATE_HOT | DRAWSTATE_PUSHED;
    return d | DRAWSTATE_NORMAL;
}

void CCtrlUnit::DrawOverlay(HDC hdc, const RECT& r) {
    std::shared_ptr<CImage> image = OverlayImage(m_imageFile);
    if (!image || image->IsNull()) return;
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (image->HasAlphaChannel())
        image->AlphaBlend(hdc, r.left, r.top, w, h, 0, 0, image->GetWidth(), image->GetHeight(), 255);
    else
        image->StretchBlt(hdc, r.left, r.top, w, h, 0, 0, image->GetWidth(), image->GetHeight());
}

void CCtrlUnit::Invalidate(BOOL onlyIfStateDependent) {
    if (onlyIfStateDependent && (!m_drawSet || !m_drawSet->IsStateDependent())) return;
    if (!m_wnd) return;
    RECT r{};
    m_wnd->AddDirty(*GetRect(&r, 1));
}

BOOL CCtrlUnit::MarkLayoutDirty(BOOL dirty) {
    const BOOL changed = m_layoutDirty != dirty;
    m_layoutDirty = dirty;
    if (dirty)
        if (auto parent = m_parent.lock()) parent->MarkLayoutDirty(TRUE);
    return changed;
}

void CCtrlUnit::SetHidden(BOOL hidden) {
    hidden = hidden ? TRUE : FALSE;
    if (hidden == m_hidden) return;
    m_hidden = hidden;
    MarkLayoutDirty(TRUE);
}

void CCtrlUnit::SetEventFunction(UIEventFunction function, UINT eventMask) {
    m_event = std::move(function);
    m_eventMask = eventMask;
}

BOOL CCtrlUnit::ParsePosition(const wchar_t* text) { return m_pos && text ? OwnPosition()->InitFromStr(text) : FALSE; }

CUIPositionEx* CCtrlUnit::OwnPosition() {
    if (!m_pos || m_pos == BlankPosition()) m_pos = CUIObjPool<CUIPositionEx>::Create();
    return m_pos.get();
}

// States 0, 4 and 5 do not track the mouse themselves and hand it to the parent. Moving from
// control A to B sets A to 1 and B to 2; a press that arrives first on B sets 3 directly. A mouse
// move on a pushed hot control leaves it at 3.
BOOL CCtrlUnit::TrackState(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (m_state == 0 || m_state == 4 || m_state == 5) {
        auto parent = m_parent.lock();
        return parent ? parent->TrackState(msg, wParam, lParam) : FALSE;
    }
    if (!m_wnd) return FALSE;
    if (m_wnd->hotCtrl.get() == this) {
        if (msg == WM_LBUTTONDOWN) SetState(3);
        if (msg == WM_LBUTTONUP) SetState(2);
        return TRUE;
    }
    if (m_wnd->hotCtrl) m_wnd->hotCtrl->SetState(1);
    SetState(msg == WM_LBUTTONDOWN ? 3 : 2);
    m_wnd->hotCtrl = shared_from_this();
    return TRUE;
}

std::shared_ptr<CResString> CCtrlUnit::GetTooltipText() {
    if (m_tooltip || !m_autoTooltip) return m_tooltip;
    // An automatic tooltip shows the control's text only when drawing had to cut it; otherwise the
    // result is null.
    if (m_drawSet && m_drawSet->HasCutText()) return m_text;
    return m_tooltip;
}

// 0 is nothing painted, 1 the whole control, -1 a part: a 100 wide control clipped to 60 gives -1.
int CCtrlUnit::GetVisibility() const {
    if (IsRectEmpty(&m_visible)) return 0;
    if (m_visible.right - m_visible.left == m_rect.right - m_rect.left &&
        m_visible.bottom - m_visible.top == m_rect.bottom - m_rect.top)
        return 1;
    return -1;
}

BOOL CCtrlUnit::IsHiddenInTree(const CCtrlUnit* ctrl) {
    // hold keeps each parent alive while the plain pointer refers to it, since m_parent is only a
    // weak reference.
    for (std::shared_ptr<CCtrlUnit> hold; ctrl; ctrl = hold.get()) {
        if (ctrl->m_hidden) return TRUE;
        hold = ctrl->m_parent.lock();
    }
    return FALSE;
}

int CCtrlUnit::SetTimer(int controlTimerId, UINT elapseMs) {
    return m_wnd ? m_wnd->SetTimer(controlTimerId, elapseMs, shared_from_this()) : 0;
}

void CCtrlUnit::KillTimer(int controlTimerId) {
    if (m_wnd) m_wnd->KillTimer(controlTimerId, this);
}

}  // namespace Oru
