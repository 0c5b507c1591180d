/*
 * Runs the tab strip window: mouse, key and timer messages become changes of the tab set m_set or
 * of the scroll offset, and the parent hears of them through Send. Layout gathers the window's and
 * the set's state into m_in and has the geometry code compute m_r from it. Painting, hit testing
 * and tooltips read these two rather than the set's rectangles, so a change of tabs, style, font
 * or offset must be followed by Layout. Notices are sent synchronously and carry m_notePt, which
 * the handlers set beforehand.
 */
#include "Code/VemoLumio/OwerDrawControl/CtrlViewTab.h"

#include <algorithm>

#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Platform/Gdi/Icons.h"

namespace OwerDrawControl {
namespace L = ViewTabLayout;
namespace P = ViewTabPaint;

namespace {

constexpr UINT_PTR kScrollTimer = 1;
constexpr UINT_PTR kDragScrollTimer = 2;
constexpr UINT kScrollRepeatMs = 25;
constexpr UINT kDragScrollMs = 100;
// Width in pixels of the scrolling zone at both ends of the strip during a drag. On a client area
// from 0 to 300 it covers positions below 20 and above 280.
constexpr int kDragScrollZone = 20;

// Right and bottom edges are outside, so two touching tabs do not both claim a point, and an empty
// rectangle contains none. CloseRect relies on the latter to say "no button here".
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The coordinates are read as signed values: while the strip holds the capture, the pointer can be
// left of or above it and the position is then negative.
POINT PointOf(LPARAM l) { return POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}; }

// Decides which structure a notice travels in. These codes go out as NMCTC2ITEMS, the rest as
// NMCTCITEM, so a receiver must cast by the same split.
bool TwoPositions(int code) {
    return code == ViewTabNotice::kSelChange || code == ViewTabNotice::kSelChanging ||
           code == ViewTabNotice::kMoved || code == ViewTabNotice::kEndDrag;
}

}  // namespace

CCtrlViewTab::CCtrlViewTab()
    : m_set([this](int code, int first, int second) { return Send(code, first, second); }) {
    m_colours.inactiveText = GetSysColor(COLOR_GRAYTEXT);
}

CCtrlViewTab::~CCtrlViewTab() {
    // The window goes while the members still exist, because OnDestroy works on m_set and m_tip.
    if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

HWND CCtrlViewTab::Create(HWND parent, const RECT& rect, DWORD style, UINT id) {
    RECT r = rect;
    return CWindowImpl<CCtrlViewTab>::Create(parent, r, nullptr, style ? style : kDefaultStyle, 0, id);
}

// The low word holds the control's own style bits; the general WS_ bits lie above it and are
// masked off. The value is read from the window at each call, so style changes need no copy kept
// in step.
DWORD CCtrlViewTab::Style() const { return m_hWnd ? (GetStyle() & 0xFFFF) : 0; }

HFONT CCtrlViewTab::Font() const { return m_font ? m_font : P::NormalFont(); }

// Returns the parent's answer, or 0 without a window or parent, which SetCurSel takes as consent.
// The parent's handler runs before this returns and may itself insert, move or delete tabs, so
// positions and item pointers held across the call can be stale.
LRESULT CCtrlViewTab::Send(int code, int first, int second) {
    if (!m_hWnd) return 0;
    HWND parent = ::GetParent(m_hWnd);
    if (!parent) return 0;
    const UINT id = static_cast<UINT>(::GetDlgCtrlID(m_hWnd));
    const NMHDR hdr{m_hWnd, id, static_cast<UINT>(code)};
    if (TwoPositions(code)) {
        NMCTC2ITEMS nm{hdr, first, second, m_notePt};
        return ::SendMessageW(parent, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&nm));
    }
    NMCTCITEM nm{hdr, first, m_notePt};
    return ::SendMessageW(parent, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&nm));
}

// ---- Items -------------------------------------------------------------------------------------

int CCtrlViewTab::InsertItem(int pos, const std::wstring& text, int image, const std::wstring& toolTip, bool select) {
    if (!m_hWnd) return -1;
    auto item = std::make_unique<CCtrlViewTabItem>();
    item->text = text;
    item->image = image;
    item->toolTip = toolTip;
    return InsertItem(pos, std::move(item), select);
}

int CCtrlViewTab::InsertItem(int pos, std::unique_ptr<CCtrlViewTabItem> item, bool select) {
    if (!m_hWnd || !item) return -1;
    // A point of (-1, -1) tells the parent that the notices of this change do not come from the
    // mouse.
    m_notePt = {-1, -1};
    pos = m_set.InsertItem(pos, std::move(item), select);
    // The set is asked instead of trusting `select`, so the tab is also scrolled into view if the
    // set selected it on its own.
    if (m_set.GetCurSel() == pos) EnsureVisible(pos);
    UpdateLayout();
    return pos;
}

bool CCtrlViewTab::DeleteItem(int pos, bool selectAnother, bool notify) {
    m_notePt = {-1, -1};
    if (!m_set.DeleteItem(pos, selectAnother, notify)) return false;
    if (m_hotTab >= GetItemCount()) m_hotTab = -1;
    // With no selection left there is nothing to bring into view, and the layout call below is
    // then the one that closes the gap.
    if (m_set.GetCurSel() >= 0) EnsureVisible(m_set.GetCurSel());
    UpdateLayout();
    return true;
}

void CCtrlViewTab::DeleteAllItems() {
    m_set.DeleteAll();
    m_hotTab = -1;
    m_offset = 0;
    UpdateLayout();
}

// Returns the old selection both after a change and when the request changes nothing (out of range
// or already selected). -1 means that the parent vetoed, or that nothing was selected before.
int CCtrlViewTab::SetCurSel(int pos, bool notify) {
    const int old = m_set.GetCurSel();
    if (pos < 0 || pos >= GetItemCount() || pos == old) return old;
    // The notices go around the change: -552 may veto, -551 follows the layout.
    if (notify && Send(ViewTabNotice::kSelChanging, old, pos) == 1) return -1;
    // The set is told not to notify, since both notices are sent here. Thus a handler of the
    // second one already sees the new rectangles and scroll offset.
    m_set.SetCurSel(pos, false);
    EnsureVisible(pos);
    UpdateLayout();
    if (notify) Send(ViewTabNotice::kSelChange, old, pos);
    return old;
}

bool CCtrlViewTab::MoveItem(int from, int to, bool followSelection, bool notify) {
    if (!m_set.MoveItem(from, to, followSelection, notify)) return false;
    UpdateLayout();
    return true;
}

void CCtrlViewTab::SetImageList(HIMAGELIST images) {
    m_images = images;
    UpdateLayout();
}

// ---- Geometry ----------------------------------------------------------------------------------

void CCtrlViewTab::Layout() {
    if (!m_hWnd) return;
    const int n = GetItemCount();
    m_in.client = {};
    ::GetClientRect(m_hWnd, &m_in.client);
    m_in.style = Style();
    m_in.selected = GetCurSel();
    m_in.scrollOffset = m_offset;
    int cx = 0, cy = 0;
    if (m_images) ImageList_GetIconSize(m_images, &cx, &cy);
    // The image counts with its size along the strip: images of 16 by 20 take 16 in a horizontal
    // strip and 20 in a vertical one.
    m_in.imageExtent = m_images ? (Vertical() ? cy : cx) : 0;
    std::vector<std::wstring> captions;
    captions.reserve(static_cast<size_t>(n));
    m_in.tabs.assign(static_cast<size_t>(n), L::TabInput{});
    for (int i = 0; i < n; ++i) {
        const CCtrlViewTabItem* item = m_set.GetItem(i);
        captions.push_back(item->text);
        m_in.tabs[static_cast<size_t>(i)].hasImage = m_images && item->image >= 0;
        m_in.tabs[static_cast<size_t>(i)].pinned = item->pinned;
    }
    HDC dc = ::GetDC(m_hWnd);
    // Measured with the font OnPaint draws with; a different one here would make captions and tab
    // widths disagree.
    const std::vector<int> extents = P::MeasureCaptions(dc, Font(), captions, Vertical());
    ::ReleaseDC(m_hWnd, dc);
    for (int i = 0; i < n; ++i) m_in.tabs[static_cast<size_t>(i)].textExtent = extents[static_cast<size_t>(i)];
    m_r = L::Layout(m_in);
    // The layout has the last word on the offset. Taking it back into both places lets the next
    // ScrollBy or EnsureVisible start from the offset in use, not from the one that was asked for.
    m_offset = m_r.scrollOffset;
    m_in.scrollOffset = m_offset;
    // The item receives the rectangle as laid out, without the L::ShownRect step that ItemRect
    // applies. Use ItemRect for where a tab appears in the window.
    for (int i = 0; i < n && i < static_cast<int>(m_r.tabs.size()); ++i) m_set.GetItem(i)->rect = m_r.tabs[static_cast<size_t>(i)];
    SyncTools();
}

void CCtrlViewTab::Redraw() {
    // No background erase is requested, because OnPaint copies a picture of the whole client area
    // and erasing first would flicker.
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CCtrlViewTab::UpdateLayout() {
    Layout();
    Redraw();
}

void CCtrlViewTab::EnsureVisible(int pos) {
    if (!m_hWnd || pos < 0 || pos >= GetItemCount()) return;
    // The first layout brings m_in and m_r up to date with the set, since the new offset is
    // computed from them. The second applies that offset and takes back the layout's correction.
    Layout();
    m_offset = L::EnsureVisibleOffset(m_in, m_r, pos);
    Layout();
    Redraw();
}

void CCtrlViewTab::ScrollBy(int delta) {
    // Offset 0 is the start of the strip and negative values lie further along. From -10 a delta
    // of 30 gives min(0, 20) = 0. The far end is not bounded here but left to the layout.
    m_offset = std::min(0, m_offset + delta);
    UpdateLayout();
}

RECT CCtrlViewTab::ItemRect(int pos) const {
    // Checked against the last layout, not the set, so a tab that has not been laid out yet yields
    // an empty rectangle instead of a read past the end.
    if (pos < 0 || pos >= static_cast<int>(m_r.tabs.size())) return RECT{};
    return L::ShownRect(m_in, m_r, pos);
}

RECT CCtrlViewTab::CloseRect(int pos) const {
    if (pos < 0 || pos >= static_cast<int>(m_in.tabs.size())) return RECT{};
    if (!L::HasOwnClose(m_in.style, m_in.tabs[static_cast<size_t>(pos)].pinned)) return RECT{};
    RECT box = ItemRect(pos);
    if (m_in.style & L::kStyleVertical) {
        box.left += 3;
        box.right -= 2;
        const int left = (box.left + box.right - L::kButtonSize) / 2;
        return RECT{left, box.bottom - L::kOwnCloseRoom, left + L::kButtonSize, box.bottom - L::kOwnCloseRoom + L::kButtonSize};
    }
    // The uneven inset centres the button slightly below the middle: a tab from 0 to 22 shrinks to
    // 3 to 20, whose centre is 11.5. The vertical case above does the same across its width and
    // puts the button at the bottom end.
    box.top += 3;
    box.bottom -= 2;
    const int top = (box.top + box.bottom - L::kButtonSize) / 2;
    return RECT{box.right - L::kOwnCloseRoom, top, box.right - L::kOwnCloseRoom + L::kButtonSize, top + L::kButtonSize};
}

// Works on the last layout and tests the scroll buttons before the tabs. Over a scroll button the
// result is -1 and the element names the button, so callers that need the difference must pass
// `element`.
int CCtrlViewTab::HitTest(POINT pt, Element* element) const {
    Element found = eNone;
    int tab = -1;
    if (m_in.style & L::kStyleScroll) {
        if (Inside(m_r.scrollOuter, pt)) found = eScrollOuter;
        else if (Inside(m_r.scrollInner, pt)) found = eScrollInner;
    }
    if (found == eNone && Inside(m_r.area, pt)) {
        // Pinned tabs of a scrolling strip lie over the scrolled ones; the selected tab is
        // drawn last, so it wins where tabs touch.
        const int n = static_cast<int>(m_r.tabs.size());
        const int sel = m_in.selected;
        if (sel >= 0 && sel < n && Inside(ItemRect(sel), pt)) tab = sel;
        for (int i = 0; i < n && tab < 0; ++i)
            if ((m_in.style & L::kStyleScroll) && m_in.tabs[static_cast<size_t>(i)].pinned && Inside(ItemRect(i), pt)) tab = i;
        for (int i = 0; i < n && tab < 0; ++i)
            if (Inside(ItemRect(i), pt)) tab = i;
        // The close button is tested for the winning tab alone, so a button covered by an
        // overlapping tab cannot be hit.
        if (tab >= 0) found = Inside(CloseRect(tab), pt) ? eTabClose : eTab;
    }
    if (element) *element = found;
    return tab;
}

// ---- Tooltips ----------------------------------------------------------------------------------

void CCtrlViewTab::DeleteTool(UINT_PTR id) {
    if (!m_tip) return;
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = m_hWnd;
    ti.uId = id;
    ::SendMessageW(m_tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

// Tool ids are position plus one: the tab at 0 has id 1, and OnNotify subtracts the one again. As
// positions shift with each insertion or move, the tools are removed and added anew; m_toolCount
// remembers how many tab tools the previous pass added, which may differ from the present number
// of tabs.
void CCtrlViewTab::SyncTools() {
    if (!m_tip) return;
    const DWORD style = Style();
    for (int i = 0; i < m_toolCount; ++i) DeleteTool(static_cast<UINT_PTR>(i + 1));
    DeleteTool(kToolOuter);
    DeleteTool(kToolInner);
    m_toolCount = 0;
    auto add = [&](UINT_PTR id, const RECT& rc) {
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = m_hWnd;
        ti.uId = id;
        ti.rect = rc;
        // The text is requested when the tip is about to show, so OnNotify supplies the caption of
        // that moment.
        ti.lpszText = LPSTR_TEXTCALLBACKW;
        ::SendMessageW(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    };
    const int n = static_cast<int>(m_r.tabs.size());
    for (int i = 0; i < n; ++i) {
        // The visible part of the tab: inside the area, and right of (below) the pinned tabs
        // for the scrolled ones.
        RECT shown = ItemRect(i), visible{};
        // A tab scrolled out of the area gets an empty rectangle, which no pointer position
        // triggers, yet keeps its id so the numbering has no gaps.
        IntersectRect(&visible, &shown, &m_r.area);
        add(static_cast<UINT_PTR>(i + 1), visible);
    }
    m_toolCount = n;
    if (style & L::kStyleScroll) {
        add(kToolOuter, m_r.scrollOuter);
        add(kToolInner, m_r.scrollInner);
    }
    ::SendMessageW(m_tip, TTM_ACTIVATE, (style & L::kStyleToolTips) ? TRUE : FALSE, 0);
}

// The tools are registered without TTF_SUBCLASS, so the tooltip sees no mouse messages by itself.
// Handlers of mouse input pass them on here, or tips would not appear and vanish properly.
void CCtrlViewTab::Relay(UINT msg, WPARAM w, LPARAM l) {
    if (!m_tip) return;
    MSG m{m_hWnd, msg, w, l, 0, {}};
    ::SendMessageW(m_tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
}

LRESULT CCtrlViewTab::OnNotify(UINT, WPARAM, LPARAM l, BOOL& handled) {
    auto* hdr = reinterpret_cast<NMHDR*>(l);
    if (!hdr || hdr->hwndFrom != m_tip || hdr->code != TTN_GETDISPINFOW) {
        handled = FALSE;
        return 0;
    }
    auto* di = reinterpret_cast<NMTTDISPINFOW*>(l);
    const UINT_PTR id = hdr->idFrom;
    const bool vertical = Vertical();
    if (id == kToolOuter) {
        m_tipText = vertical ? L"下移" : L"右移";
    } else if (id == kToolInner) {
        m_tipText = vertical ? L"上移" : L"左移";
    } else if (CCtrlViewTabItem* item = m_set.GetItem(static_cast<int>(id) - 1)) {
        m_tipText = item->toolTip.empty() ? item->text : item->toolTip;
    } else {
        m_tipText.clear();
    }
    // The tooltip reads the text after this handler has returned, so it is kept in a member; a
    // local string would be gone by then.
    di->lpszText = const_cast<LPWSTR>(m_tipText.c_str());
    return 0;
}

// ---- Window life -------------------------------------------------------------------------------

void CCtrlViewTab::SettingsPass() {
    HDC dc = ::GetDC(m_hWnd);
    const int bits = GetDeviceCaps(dc, BITSPIXEL);
    ::ReleaseDC(m_hWnd, dc);
    m_colours = P::SettingsColours(bits);
    // A background set by the owner replaces the settings' colour except on displays of 1 to 8
    // bits per pixel, where the settings' colour stays.
    if (m_background != CLR_INVALID && !(bits > 0 && bits <= 8)) m_colours.background = m_background;
    m_in.metrics = L::Metrics{};
    UpdateLayout();
}

void CCtrlViewTab::SetBackground(COLORREF background) {
    m_background = background;
    // Before the window exists the colour is just remembered; OnCreate runs the same pass and
    // applies it.
    if (m_hWnd) SettingsPass();
}

LRESULT CCtrlViewTab::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    m_destroying = false;
    m_tip = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                            WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, m_hWnd, nullptr, nullptr, nullptr);
    if (m_tip) {
        // With a double-click time of 500 ms a tip appears after 500 ms, stays for 10000 ms, and
        // the next one follows after 100 ms.
        const int click = static_cast<int>(GetDoubleClickTime());
        ::SendMessageW(m_tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(click, 0));
        ::SendMessageW(m_tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(click * 20, 0));
        ::SendMessageW(m_tip, TTM_SETDELAYTIME, TTDT_RESHOW, MAKELPARAM(click / 5, 0));
    }
    HMODULE ole = LoadLibraryW(L"OLE32.dll");
    if (ole) {
        m_noDropCursor = LoadCursorW(ole, MAKEINTRESOURCEW(1));
        m_moveCursor = LoadCursorW(ole, MAKEINTRESOURCEW(2));
    }
    SettingsPass();
    return 0;
}

LRESULT CCtrlViewTab::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    m_destroying = true;
    ::KillTimer(m_hWnd, kScrollTimer);
    ::KillTimer(m_hWnd, kDragScrollTimer);
    // The rectangles go before the tabs, so ItemRect and HitTest find nothing while the set is
    // being emptied.
    m_r.tabs.clear();
    DeleteTool(kToolOuter);
    DeleteTool(kToolInner);
    m_notePt = {-1, -1};
    m_set.DeleteAll();
    if (m_tip) {
        ::DestroyWindow(m_tip);
        m_tip = nullptr;
    }
    m_toolCount = 0;
    m_hotTab = -1;
    m_hot = m_pressed = eNone;
    m_offset = 0;
    // Lets the default handling of the message go on.
    handled = FALSE;
    return 0;
}

LRESULT CCtrlViewTab::OnSize(UINT, WPARAM, LPARAM, BOOL&) {
    UpdateLayout();
    return 0;
}

LRESULT CCtrlViewTab::OnSetFont(UINT, WPARAM w, LPARAM l, BOOL&) {
    // The handle is kept without a copy, so the sender must keep the font alive while the strip
    // uses it. Widths depend on it, hence the layout even when no repaint is asked for.
    m_font = reinterpret_cast<HFONT>(w);
    Layout();
    if (LOWORD(l)) Redraw();
    return 0;
}

LRESULT CCtrlViewTab::OnSettingChange(UINT, WPARAM, LPARAM, BOOL&) {
    SettingsPass();
    return 0;
}

LRESULT CCtrlViewTab::OnStyleChanged(UINT, WPARAM, LPARAM, BOOL&) {
    UpdateLayout();
    return 0;
}

LRESULT CCtrlViewTab::OnPaint(UINT msg, WPARAM w, LPARAM, BOOL&) {
    PAINTSTRUCT ps{};
    // For WM_PRINTCLIENT the caller supplies the device context, and BeginPaint and EndPaint are
    // both left out.
    HDC target = msg == WM_PRINTCLIENT ? reinterpret_cast<HDC>(w) : ::BeginPaint(m_hWnd, &ps);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Catches a size or tab count that changed without a layout; the painting below would
    // otherwise pair captions with rectangles of other tabs.
    if (m_in.client.right != client.right || m_in.client.bottom != client.bottom ||
        m_r.tabs.size() != static_cast<size_t>(GetItemCount()))
        Layout();
    const int width = std::max<int>(1, client.right), height = std::max<int>(1, client.bottom);
    // One off-screen picture of the strip, copied to the window at once.
    HDC mem = CreateCompatibleDC(target);
    // Made compatible with the target, not with `mem`: a fresh memory context holds a monochrome
    // bitmap, and the strip would come out in two colours.
    HBITMAP bitmap = CreateCompatibleBitmap(target, width, height);
    HGDIOBJ oldBitmap = SelectObject(mem, bitmap);

    std::vector<std::wstring> captions;
    P::State state;
    state.hotTab = m_hotTab;
    state.hotElement = m_hot;
    state.pressedElement = m_pressed;
    for (int i = 0; i < GetItemCount(); ++i) {
        const CCtrlViewTabItem* item = m_set.GetItem(i);
        captions.push_back(item->text);
        state.highlighted.push_back(item->highlighted);
    }
    // While a close button is held down, its tab stays the highlighted one even if the pointer
    // moves over another.
    if (m_pressed == eTabClose) state.hotTab = m_pressedTab;
    if (m_images) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(m_images, &cx, &cy);
        state.imageSize = {cx, cy};
        if (std::shared_ptr<Oru::IUIFactory> factory = CGlobalRes::Instance().GetUIFactory()) {
            // The callback holds its own reference to the factory, so the skin outlives the
            // painting. It receives no image index: an item's image number decides whether there
            // is an icon, not which one.
            state.drawIcon = [factory](HDC dc, const RECT& rc) {
                factory->DrawSkinItem(L"@50024", dc, rc, Oru::DRAWSTATE_NORMAL, nullptr, 0, 0);
            };
        }
    }
    P::Paint(mem, m_in, m_r, captions, m_colours, Font(), &state);
    BitBlt(target, 0, 0, width, height, mem, 0, 0, SRCCOPY);
    SelectObject(mem, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(mem);
    if (msg != WM_PRINTCLIENT) ::EndPaint(m_hWnd, &ps);
    return 0;
}

// ---- Mouse -------------------------------------------------------------------------------------

LRESULT CCtrlViewTab::OnLButtonDown(UINT msg, WPARAM w, LPARAM l, BOOL&) {
    Relay(msg, w, l);
    const POINT pt = PointOf(l);
    Element element = eNone;
    const int tab = HitTest(pt, &element);
    const DWORD style = Style();
    if (element == eScrollOuter || element == eScrollInner) {
        m_pressed = element;
        m_hot = element;
        ::SetCapture(m_hWnd);
        // The first step happens at once and the timer repeats it while the button is held. With
        // nothing hidden on that side the press just shows the button as pressed.
        const bool hidden = element == eScrollOuter ? m_r.hiddenAfter : m_r.hiddenBefore;
        if (hidden) {
            ScrollBy(element == eScrollOuter ? -L::kScrollStep : L::kScrollStep);
            ::SetTimer(m_hWnd, kScrollTimer, kScrollRepeatMs, nullptr);
        }
        Redraw();
        return 0;
    }
    m_notePt = pt;
    // The click is reported even on empty ground, with tab -1. A nonzero answer from the parent
    // ends the handling here, without selection, close or drag.
    if (Send(NM_CLICK, tab, -1) != 0 || tab < 0) return 0;
    CCtrlViewTabItem* item = m_set.GetItem(tab);
    m_pressedTab = tab;
    if ((style & L::kStyleCloseEach) && (style & L::kStylePinnedNoClose) && item->pinned) {
        SetCurSel(tab, true);
        m_mouseDownOnTab = true;
        m_downPt = pt;
    } else if (element == eTabClose) {
        // Closing waits for the release, and a press on the close button does not select the tab.
        m_pressed = eTabClose;
    } else {
        SetCurSel(tab, true);
        m_mouseDownOnTab = true;
        m_downPt = pt;
    }
    // The selection notices may have moved or removed tabs: keep the press on its tab.
    if (m_pressedTab >= GetItemCount()) EndPress();
    // Checked again because a notice handler may have destroyed the window. The capture brings the
    // release here even when it happens outside the strip.
    if (m_hWnd) ::SetCapture(m_hWnd);
    Redraw();
    return 0;
}

// Clears the press and both timers but leaves the capture to the caller. Callers clear first and
// release afterwards, so the WM_CAPTURECHANGED that follows finds nothing left to cancel.
void CCtrlViewTab::EndPress() {
    m_pressed = eNone;
    m_pressedTab = -1;
    m_mouseDownOnTab = false;
    ::KillTimer(m_hWnd, kScrollTimer);
    ::KillTimer(m_hWnd, kDragScrollTimer);
}

LRESULT CCtrlViewTab::OnLButtonUp(UINT msg, WPARAM w, LPARAM l, BOOL&) {
    Relay(msg, w, l);
    const POINT pt = PointOf(l);
    m_notePt = pt;
    if (m_set.Dragging()) {
        ::KillTimer(m_hWnd, kDragScrollTimer);
        // Must come before the capture is released: OnCaptureChanged cancels a drag that is still
        // running, and the drop would be lost.
        m_set.EndDrag();
    } else if (m_pressed == eTabClose) {
        Element element = eNone;
        int tab = HitTest(pt, &element);
        const CCtrlViewTabItem* item = m_set.GetItem(tab);
        const bool pinnedNoClose = item && item->pinned && (Style() & L::kStylePinnedNoClose);
        // Let go over another tab, the press closes nothing.
        if (tab != m_pressedTab) tab = -1;
        // The strip deletes nothing itself; the parent decides on this notice. It is sent with -1
        // when the release was not on the pressed tab, so the receiver must expect that value.
        if (!pinnedNoClose) Send(ViewTabNotice::kClose, tab, -1);
    }
    EndPress();
    if (m_hWnd && ::GetCapture() == m_hWnd) ::ReleaseCapture();
    UpdateLayout();
    return 0;
}

LRESULT CCtrlViewTab::OnRButtonDown(UINT msg, WPARAM w, LPARAM l, BOOL&) {
    Relay(msg, w, l);
    const POINT pt = PointOf(l);
    const int tab = HitTest(pt);
    m_notePt = pt;
    if (tab >= 0) SetCurSel(tab, true);
    // Set again because a handler of the selection notices may have changed tabs, which resets the
    // point to (-1, -1).
    m_notePt = pt;
    Send(NM_RCLICK, tab, -1);
    return 0;
}

LRESULT CCtrlViewTab::OnButtonCode(UINT msg, WPARAM w, LPARAM l, BOOL&) {
    Relay(msg, w, l);
    const POINT pt = PointOf(l);
    m_notePt = pt;
    int code = NM_DBLCLK;
    if (msg == WM_RBUTTONDBLCLK) code = NM_RDBLCLK;
    else if (msg == WM_MBUTTONDOWN) code = ViewTabNotice::kMClick;
    else if (msg == WM_MBUTTONDBLCLK) code = ViewTabNotice::kMDblClk;
    Send(code, HitTest(pt), -1);
    return 0;
}

LRESULT CCtrlViewTab::OnMouseMove(UINT msg, WPARAM w, LPARAM l, BOOL&) {
    Relay(msg, w, l);
    const POINT pt = PointOf(l);
    // Windows reports the pointer's leaving once per request, so OnMouseLeave clears the flag and
    // the next move asks again.
    if (!m_trackingLeave) {
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, m_hWnd, 0};
        m_trackingLeave = ::TrackMouseEvent(&tme) != FALSE;
    }
    const bool vertical = Vertical();
    const DWORD style = Style();
    if (m_set.Dragging()) {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        ::SetCursor(Inside(client, pt) ? m_moveCursor : m_noDropCursor);
        std::vector<RECT> shown;
        // The rectangles as shown, with scrolling applied, because the pointer position is in
        // client coordinates too.
        for (int i = 0; i < GetItemCount(); ++i) shown.push_back(ItemRect(i));
        if (m_set.DragTo(vertical ? pt.y : pt.x, shown, vertical)) UpdateLayout();
        if (style & L::kStyleScroll) {
            const int along = vertical ? pt.y : pt.x;
            const int lo = vertical ? client.top : client.left, hi = vertical ? client.bottom : client.right;
            const bool nearStart = along < lo + kDragScrollZone && m_r.hiddenBefore;
            const bool nearEnd = along > hi - kDragScrollZone && m_r.hiddenAfter;
            // Setting a running timer restarts its 100 ms, so the strip scrolls once the pointer
            // rests in the zone. It is not started when no tab is hidden on that side.
            if (nearStart || nearEnd) ::SetTimer(m_hWnd, kDragScrollTimer, kDragScrollMs, nullptr);
            else ::KillTimer(m_hWnd, kDragScrollTimer);
        }
        return 0;
    }
    // One pixel along the strip starts a drag; movement across it does not.
    if (m_mouseDownOnTab && (style & L::kStyleDrag) && (vertical ? pt.y != m_downPt.y : pt.x != m_downPt.x)) {
        const int tab = GetCurSel();
        // Cleared before the attempt, so a refused drag is not tried again until the next press.
        m_mouseDownOnTab = false;
        m_notePt = pt;
        if (tab >= 0 && m_set.BeginDrag(tab)) {
            ::SetFocus(m_hWnd);
            if (::GetCapture() != m_hWnd) ::SetCapture(m_hWnd);
            ::SetCursor(m_moveCursor);
            BOOL again = TRUE;
            // Handles the same move again, now as a drag step; the flag cleared above keeps it
            // from starting another drag.
            return OnMouseMove(msg, w, l, again);
        }
    }
    Element element = eNone;
    int tab = HitTest(pt, &element);
    // Without hot tracking the tabs do not light up, but the scroll buttons still do.
    if (!(style & L::kStyleHotTrack)) {
        if (element == eTab || element == eTabClose) element = eNone;
        tab = -1;
    }
    if (element != m_hot || tab != m_hotTab) {
        m_hot = element;
        m_hotTab = tab;
        Redraw();
    }
    return 0;
}

LRESULT CCtrlViewTab::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&) {
    m_trackingLeave = false;
    m_hot = eNone;
    m_hotTab = -1;
    UpdateLayout();
    return 0;
}

void CCtrlViewTab::CancelDrag() {
    // Needed because OnCaptureChanged calls this for every loss of the capture, also after an
    // ordinary click.
    if (!m_set.Dragging()) return;
    ::KillTimer(m_hWnd, kDragScrollTimer);
    m_notePt = {-1, -1};
    m_set.CancelDrag();
    // Scrolling during the drag may have carried the selected tab out of view.
    EnsureVisible(GetCurSel());
    UpdateLayout();
}

LRESULT CCtrlViewTab::OnCaptureChanged(UINT, WPARAM, LPARAM l, BOOL&) {
    // The parameter names the window that gains the capture, so taking it again ourselves does not
    // end the press.
    if (reinterpret_cast<HWND>(l) != m_hWnd) {
        CancelDrag();
        EndPress();
        Redraw();
    }
    return 0;
}

LRESULT CCtrlViewTab::OnSetCursor(UINT, WPARAM, LPARAM, BOOL& handled) {
    // Leaves the cursor that OnMouseMove chose for the drag; further processing would replace it.
    if (m_set.Dragging()) return TRUE;
    ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    handled = TRUE;
    return TRUE;
}

LRESULT CCtrlViewTab::OnKeyDown(UINT, WPARAM w, LPARAM, BOOL&) {
    m_notePt = {-1, -1};
    switch (w) {
        case VK_ESCAPE:
            // Escape arrives here because starting a drag takes the keyboard focus.
            if (m_set.Dragging()) {
                CancelDrag();
                EndPress();
                if (::GetCapture() == m_hWnd) ::ReleaseCapture();
            }
            break;
        case VK_LEFT:
            if (GetCurSel() > 0) SetCurSel(GetCurSel() - 1, true);
            break;
        case VK_RIGHT:
            // The arrow keys stop at the ends instead of wrapping, and do nothing when no tab is
            // selected.
            if (GetCurSel() >= 0 && GetCurSel() + 1 < GetItemCount()) SetCurSel(GetCurSel() + 1, true);
            break;
        default:
            break;
    }
    return 0;
}

LRESULT CCtrlViewTab::OnTimer(UINT, WPARAM w, LPARAM, BOOL& handled) {
    if (w == kScrollTimer) {
        POINT pt{};
        GetCursorPos(&pt);
        ::ScreenToClient(m_hWnd, &pt);
        const RECT& button = m_pressed == eScrollOuter ? m_r.scrollOuter : m_r.scrollInner;
        const bool hidden = m_pressed == eScrollOuter ? m_r.hiddenAfter : m_r.hiddenBefore;
        // The timer ends itself once the button is no longer pressed or the end is reached. With
        // the pointer off the held button it keeps running without scrolling, so moving back
        // resumes.
        if ((m_pressed != eScrollOuter && m_pressed != eScrollInner) || !hidden) {
            ::KillTimer(m_hWnd, kScrollTimer);
        } else if (Inside(button, pt)) {
            ScrollBy(m_pressed == eScrollOuter ? -L::kScrollStep : L::kScrollStep);
        }
        return 0;
    }
    if (w == kDragScrollTimer) {
        POINT pt{};
        GetCursorPos(&pt);
        ::ScreenToClient(m_hWnd, &pt);
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        const bool vertical = Vertical();
        const int along = vertical ? pt.y : pt.x;
        const int lo = vertical ? client.top : client.left, hi = vertical ? client.bottom : client.right;
        // Tabs slide under a resting pointer here, but their order is not touched; the next mouse
        // move works out the new place.
        if (!m_set.Dragging()) ::KillTimer(m_hWnd, kDragScrollTimer);
        else if (along < lo + kDragScrollZone && m_r.hiddenBefore) ScrollBy(L::kScrollStep);
        else if (along > hi - kDragScrollZone && m_r.hiddenAfter) ScrollBy(-L::kScrollStep);
        else ::KillTimer(m_hWnd, kDragScrollTimer);
        return 0;
    }
    handled = FALSE;
    return 0;
}

}  // namespace OwerDrawControl
