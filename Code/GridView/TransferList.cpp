/*
 * Keeps the items in a vector and lays them out as rows of two possible heights, so a row's
 * position is found by adding up the heights above it. Changes to the items go through
 * UpdateScrollRange when the total height may change; it passes the new height to the scrolling
 * base and moves an open rename box along with its row. Mouse messages are turned into an index by
 * HitTest and update the selected, action-hover and tip indexes, which removal has to keep valid.
 * The owner is told by SendMessage, so its handler runs, and may change the list, before the
 * sending method continues.
 */
#include "Code/GridView/TransferList.h"

#include <algorithm>
#include <cstdio>

#include "Code/GridView/GridViewModule.h"
#include "Code/GridView/HeaderCtrlEx.h"
#include "Code/GridView/ListDrawing.h"
#include "Platform/Controls/BarControls.h"
#include "Platform/Gdi/GdiPlus.h"

namespace GridView {

namespace {

constexpr wchar_t kClassName[] = L"TransferList";

struct SStateHint {
    int state;
    const wchar_t* longHint;
    const wchar_t* shortHint;
};
// States are matched as whole values, not as bit flags: 0xF003 would match neither kTransferOpen
// (0xF001) nor kTransferUpload (0xF002) and gives an empty hint.
constexpr SStateHint kHints[] = {
    {kTransferRunning, L"双击停止", L"停止"},
    {kTransferOpen, L"双击打开此文献", L"打开此文献"},
    {kTransferUpload, L"双击上传此文献", L"上传此文献"},
    {kTransferDownload, L"双击下载此文献", L"下载此文献"},
    {kTransferDownloadAgain, L"双击重新下载此文献", L"重新下载此文献"},
};

// The right and bottom edges are excluded, as in GDI rectangles, so rectangles that touch never
// both contain a point.
bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The progress track: white, a grey edge over rows 0 to 2 and a fading shade over rows 3 to 8.
void DrawTrack(Gdiplus::Graphics& g, int width) {
    Gdiplus::SolidBrush white{Gdiplus::Color(0xFFFFFFFF)};
    g.FillRectangle(&white, 0, 0, width, 10);
    Gdiplus::LinearGradientBrush edge(Gdiplus::RectF(0, 0, static_cast<float>(width), 3), Gdiplus::Color(0x78C8C8C8),
                                      Gdiplus::Color(0xA0C0C0C0), Gdiplus::LinearGradientModeVertical);
    g.FillRectangle(&edge, 0, 0, width, 3);
    Gdiplus::LinearGradientBrush shade(Gdiplus::RectF(0, 3, static_cast<float>(width), 6), Gdiplus::Color(0xA0C0C0C0),
                                       Gdiplus::Color(0x00FFFFFF), Gdiplus::LinearGradientModeVertical);
    g.FillRectangle(&shade, 0, 3, width, 6);
    // Drawn last, over the shade: its alpha grows from 0 to 0x1C while the shade's falls to 0, so
    // it shows mainly in the lower rows.
    Gdiplus::LinearGradientBrush sheen(Gdiplus::RectF(0, 3, static_cast<float>(width), 6), Gdiplus::Color(0x00FFFFFF),
                                       Gdiplus::Color(0x1CF5F5F5), Gdiplus::LinearGradientModeVertical);
    g.FillRectangle(&sheen, 0, 3, width, 6);
}

}  // namespace

CMFCTransferList::CMFCTransferList() {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr);
    m_nOptions &= static_cast<unsigned char>(~0x10);  // the vertical bar is kept
    CUIFactoryHolder::GetUIFactory(m_factory);
}

// GDI+ is shut down last because Paint uses it, and the window can be painted until it is
// destroyed. The items are still intact then, since members are destroyed after this body.
CMFCTransferList::~CMFCTransferList() {
    m_rename.Destroy();
    if (m_hDefaultIcon) ::DestroyIcon(m_hDefaultIcon);
    if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    Gdiplus::GdiplusShutdown(m_gdiplusToken);
}

BOOL CMFCTransferList::Create(CWnd* owner, int, const RECT* rect, int) {
    CGridViewModuleState module;
    // Registration runs once, on the first call; a failure is remembered too, and later calls then
    // return FALSE.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        // Without CS_DBLCLKS the window would never receive WM_LBUTTONDBLCLK.
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc) != 0;
    }();
    if (!registered || !owner) return FALSE;
    m_hOwner = owner->m_hWnd;
    if (m_factory) m_hFont = m_factory->GetFont(30000, 0);
    if (!m_hFont) m_hFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // A null rectangle creates the window with no size, to be sized later by the owner.
    RECT r = rect ? *rect : RECT{};
    if (!CreateEx(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, r, owner, kTransferListId)) return FALSE;
    RECT c{};
    ::GetClientRect(m_hWnd, &c);
    // The client width must be known before UpdateScrollRange, which passes it on as the content
    // width.
    m_nClientWidth = c.right;
    m_nClientHeight = c.bottom;
    UpdateScrollRange();
    return TRUE;
}

// The common bounds check: null for an index outside the list. The pointer leads into the vector,
// so adding or removing an item can invalidate it.
const STransferItem* CMFCTransferList::Item(int index) const {
    return index >= 0 && index < GetItemCount() ? &m_items[static_cast<size_t>(index)] : nullptr;
}

// The unnamed parameters are ignored. The new item starts in state kTransferOpen without a bar,
// and it is neither selected nor reported to the owner.
int CMFCTransferList::AddItem(int, const wchar_t* title, int value, int, int, int) {
    STransferItem item;
    item.title = title ? title : L"";
    item.value = value;
    m_items.push_back(std::move(item));
    UpdateScrollRange();
    const int index = GetItemCount() - 1;
    InvalidateItem(index);
    return index;
}

// Afterwards the selection is the row above the removed one, or the new first row, even if another
// item was selected before. With item 3 selected, removing item 1 first shifts the selection to 2
// and then selects item 0.
int CMFCTransferList::RemoveItem(int index) {
    if (!Item(index)) return m_nSelected;
    if (index == m_nSelected) {
        m_rename.Destroy();
        m_nSelected = -1;  // the selected item is gone: the next selection is reported
    } else if (m_nSelected > index) {
        // The index has to follow its item before UpdateScrollRange runs, because PlaceRenameBox
        // positions the box by m_nSelected.
        --m_nSelected;
    }
    m_items.erase(m_items.begin() + index);
    if (m_nActionHover >= GetItemCount()) m_nActionHover = -1;
    if (m_nTipIndex >= GetItemCount()) m_nTipIndex = -1;
    UpdateScrollRange();
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
    // Emptying the list sends no selection message; the caller learns of it from the returned -1.
    if (m_items.empty()) {
        m_nSelected = -1;
    } else if (index > 0) {
        SelectItem(index - 1);
    } else {
        // Reported directly, because SelectItem would stay silent if the selection is already 0,
        // as when item 1 was selected and has just moved up.
        m_nSelected = 0;
        Notify(WM_TRANSFERLIST_SELECT, 0, static_cast<LPARAM>(m_items[0].state));
    }
    return m_nSelected;
}

// Selecting the current item again is silent. The index is stored before the owner is told, so a
// handler that calls GetSelected sees the new one. The row is not scrolled into view.
void CMFCTransferList::SelectItem(int index) {
    if (!Item(index) || index == m_nSelected) return;
    InvalidateItem(m_nSelected);
    InvalidateItem(index);
    m_nSelected = index;
    Notify(WM_TRANSFERLIST_SELECT, static_cast<WPARAM>(index), static_cast<LPARAM>(m_items[index].state));
}

void CMFCTransferList::ClearItems() {
    m_rename.Destroy();
    m_nSelected = -1;
    m_nActionHover = -1;
    m_nTipIndex = -1;
    m_items.clear();
    UpdateScrollRange();
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

std::wstring CMFCTransferList::GetItemTitle(int index) const {
    const auto* item = Item(index);
    return item ? item->title : std::wstring();
}

BOOL CMFCTransferList::SetItemTitle(int index, const wchar_t* title) {
    if (!Item(index)) return FALSE;
    m_items[static_cast<size_t>(index)].title = title ? title : L"";
    InvalidateItem(index);
    return TRUE;
}

BOOL CMFCTransferList::SetItemTip(int index, const wchar_t* tip) {
    if (!Item(index)) return FALSE;
    m_items[static_cast<size_t>(index)].tip = tip ? tip : L"";
    // Only the tip last shown needs its text replaced now; OnHover reads the others when the
    // pointer rests on their rows.
    if (m_hToolTip && m_nTipIndex == index && m_hWnd) {
        TOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = m_hWnd;
        ti.uId = kTransferListId;
        ti.lpszText = const_cast<LPWSTR>(m_items[static_cast<size_t>(index)].tip.c_str());
        ::SendMessageW(m_hToolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
    }
    return TRUE;
}

BOOL CMFCTransferList::SetItemProgress(int index, int percent, int shown) {
    if (!Item(index)) return FALSE;
    auto& item = m_items[static_cast<size_t>(index)];
    item.progress = std::clamp(percent, 0, 100);
    // Only a bar that appears or disappears changes the row's height and moves the rows below it,
    // which needs a new range and a full repaint. A mere change of percentage repaints one row.
    const bool resized = (item.progressShown != 0) != (shown != 0);
    item.progressShown = shown ? 1 : 0;
    if (resized) {
        UpdateScrollRange();
        if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
    } else {
        InvalidateItem(index);
    }
    return TRUE;
}

// Measured from the top of the content, without the scroll position; an index past the end gives
// the total height.
int CMFCTransferList::ItemTop(int index) const {
    int top = 0;
    for (int i = 0; i < index && i < GetItemCount(); ++i) top += ItemHeight(m_items[static_cast<size_t>(i)]);
    return top;
}

RECT* CMFCTransferList::GetItemRect(int index, RECT* rect) const {
    if (!rect) return rect;
    *rect = RECT{};
    const auto* item = Item(index);
    if (!item) return rect;
    // Content to client coordinates. With heights 24, 40 and 24 and a scroll position of 30, item
    // 2 starts at 24 + 40 - 30 = 34 and ends at 58.
    const int top = ItemTop(index) - m_nPosY;
    *rect = RECT{0, top, m_nClientWidth, top + ItemHeight(*item)};
    return rect;
}

int CMFCTransferList::HitTest(int x, int y) const {
    // The reverse of GetItemRect: in the same example y = 34 becomes 64, which is the first line
    // of item 2.
    const int cy = y + m_nPosY, cx = x + m_nPosX;
    if (cx < 0 || cx >= std::max(m_nClientWidth, m_nContentWidth)) return -1;
    int top = 0;
    for (int i = 0; i < GetItemCount(); ++i) {
        const int h = ItemHeight(m_items[static_cast<size_t>(i)]);
        if (cy >= top && cy < top + h) return i;
        top += h;
    }
    return -1;
}

// Centred vertically: 1 pixel below the top of a 24-pixel row, 9 below that of a 40-pixel row. An
// invalid index still gives a rectangle that is not empty, so callers check the index first.
RECT CMFCTransferList::ActionRect(int index) const {
    RECT item{};
    GetItemRect(index, &item);
    const int h = item.bottom - item.top;
    return RECT{item.right - 25, item.top + (h - 22) / 2, item.right - 3, item.top + (h - 22) / 2 + 22};
}

void CMFCTransferList::UpdateScrollRange() {
    int total = 0;
    for (const auto& item : m_items) total += ItemHeight(item);
    // Every change sets the range; the position stays where it was, within the new range.
    SetScrollSizes(m_nClientWidth, total, 0, false);
    PlaceRenameBox();
}

// An index of -1 does nothing, which is why callers pass the selected or hovered index without a
// test.
void CMFCTransferList::InvalidateItem(int index) {
    if (!m_hWnd || !Item(index)) return;
    RECT r{};
    GetItemRect(index, &r);
    ::InvalidateRect(m_hWnd, &r, FALSE);
}

std::wstring CMFCTransferList::ActionHint(int index) const {
    const auto* item = Item(index);
    if (!item) return {};
    for (const auto& h : kHints)
        if (h.state == item->state) return index == m_nActionHover ? h.shortHint : h.longHint;
    return {};
}

void CMFCTransferList::Notify(UINT message, WPARAM w, LPARAM l) {
    if (m_hOwner) ::SendMessageW(m_hOwner, message, w, l);
}

void CMFCTransferList::Paint(HDC dc) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    ::FillRect(dc, &client, white);
    if (!m_hOwner) return;
    // The bitmaps and gradients need a positive width; a client area 50 wide would otherwise give
    // -10.
    const int barWidth = std::max(1, client.right - 60);
    Gdiplus::Bitmap track(barWidth, 10, PixelFormat32bppARGB), fill(barWidth, 10, PixelFormat32bppARGB);
    // Track and fill look the same for each item, so they are drawn once per paint, at the first
    // visible row with a bar.
    bool barsReady = false;
    HGDIOBJ oldFont = ::SelectObject(dc, m_hFont);
    ::SetBkMode(dc, TRANSPARENT);
    int top = 0;
    for (int i = 0; i < GetItemCount(); ++i) {
        const STransferItem& item = m_items[static_cast<size_t>(i)];
        const int h = ItemHeight(item);
        const int y = top - m_nPosY;
        top += h;
        // The running top has already been advanced, so skipping a row outside the window leaves
        // the later ones in place.
        if (y + h <= 0 || y >= client.bottom) continue;
        const bool selected = i == m_nSelected;
        RECT row{0, y, client.right, y + h};
        const COLORREF ground = selected ? RGB(88, 149, 225) : (i % 2 ? RGB(248, 244, 249) : RGB(241, 246, 254));
        HBRUSH brush = ::CreateSolidBrush(ground);
        ::FillRect(dc, &row, brush);
        ::DeleteObject(brush);
        if (HICON icon = item.icon ? item.icon : m_hDefaultIcon)
            ::DrawIconEx(dc, 4, y + (h - 16) / 2, icon, 16, 16, 0, nullptr, DI_NORMAL);
        // Large enough for any int: ten digits, the separator and the terminator take 12
        // characters.
        wchar_t number[16];
        std::swprintf(number, 16, L"%d、", i + 1);
        const std::wstring text = number + (item.title.empty() ? std::wstring(L"[无标题]") : item.title);
        ::SetTextColor(dc, selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
        RECT textRect{20, y + 4, client.right - 4, y + 20};
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
                    DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        if (item.progressShown) {
            if (!barsReady) {
                Gdiplus::Graphics tg(&track);
                DrawTrack(tg, barWidth);
                Gdiplus::Graphics fg(&fill);
                DrawGlassBar(fg, 0x00FFFFFF, 0xFF59A8FE, 0x00FFFFFF, 0x00FFFFFF,
                             Gdiplus::RectF(-1, -1, static_cast<float>(barWidth + 2), 12));
                barsReady = true;
            }
            Gdiplus::Graphics g(dc);
            g.DrawImage(&track, 30, y + 18, barWidth, 10);
            // The whole glass bar is scaled to the filled width, not cropped. At 50 percent and a
            // bar width of 300 it is drawn 150 wide; a result that truncates to 0 draws nothing.
            const int filled = static_cast<int>(item.progress / 100.0 * barWidth);
            if (filled > 0) g.DrawImage(&fill, 30, y + 18, filled, 10);
        }
    }
    ::SelectObject(dc, oldFont);
}

// A hidden box counts as closed, since EndRename hides the box and leaves its window in existence.
HWND CMFCTransferList::RenameBox() const {
    return m_rename.IsOpen() && ::IsWindowVisible(m_rename.GetHwnd()) ? m_rename.GetHwnd() : nullptr;
}

void CMFCTransferList::BeginRename() {
    // A rename already under way is committed first, before the box is filled with the selected
    // item's title.
    EndRename(1);
    if (!Item(m_nSelected) || !m_hWnd) return;
    RECT r{};
    GetItemRect(m_nSelected, &r);
    r.left = -m_nPosX;
    r.right = m_nClientWidth - m_nPosX;
    if (!m_rename.Create(WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL, r, m_hWnd, 200)) return;
    m_rename.m_bEnterCommits = 0;
    HWND box = m_rename.GetHwnd();
    ::SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    ::SetWindowTextW(box, m_items[static_cast<size_t>(m_nSelected)].title.c_str());
    ::SendMessageW(box, EM_SETSEL, 0, -1);
    ::SendMessageW(box, EM_SCROLLCARET, 0, 0);
    ::ShowWindow(box, SW_SHOW);
    ::SetFocus(box);
}

// A non-zero commit offers the text to the owner, zero drops it; an unchanged title is not
// reported. Without an owner the new title is taken as it is.
void CMFCTransferList::EndRename(int commit) {
    HWND box = RenameBox();
    if (!box || !Item(m_nSelected)) return;
    if (commit) {
        const std::wstring text = m_rename.GetText();
        // The index is kept in a local and checked again after the message, because the owner's
        // handler may change the selection or remove items.
        const int index = m_nSelected;
        if (text != m_items[static_cast<size_t>(index)].title) {
            const bool take = !m_hOwner || ::SendMessageW(m_hOwner, kEndInPlaceEdit, static_cast<WPARAM>(index),
                                                          reinterpret_cast<LPARAM>(text.c_str())) != 0;
            if (take && Item(index)) SetItemTitle(index, text.c_str());
        }
    }
    // Asked again because a handler that removed the item may have destroyed the box.
    if (m_rename.IsOpen()) ::ShowWindow(m_rename.GetHwnd(), SW_HIDE);
}

// Called when the range changes and after vertical scrolling, so that the box stays over its row.
void CMFCTransferList::PlaceRenameBox() {
    HWND box = RenameBox();
    if (!box || !Item(m_nSelected)) return;
    RECT r{};
    GetItemRect(m_nSelected, &r);
    ::SetWindowPos(box, nullptr, -m_nPosX, r.top, m_nClientWidth, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_DEFERERASE);
    ::InvalidateRect(m_hWnd, &r, FALSE);
}

void CMFCTransferList::OnMouseMove(int x, int y) {
    // Tracking has to be requested anew after each hover or leave message; both handlers clear
    // m_bTracking, and the next move gets here.
    if (!m_bTracking) {
        TRACKMOUSEEVENT tme{};
        tme.cbSize = sizeof tme;
        tme.dwFlags = TME_HOVER | TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        tme.dwHoverTime = 0;
        m_bTracking = ::TrackMouseEvent(&tme) ? 1 : 0;
    }
    const int hit = HitTest(x, y);
    if (hit >= 0 && Inside(ActionRect(hit), x, y)) {
        // Movement within the same square returns early, so it causes no repaint.
        if (hit == m_nActionHover) return;
        InvalidateItem(m_nActionHover);
        RECT action = ActionRect(hit);
        ::InvalidateRect(m_hWnd, &action, FALSE);
        m_nActionHover = hit;
    } else {
        InvalidateItem(m_nActionHover);
        m_nActionHover = -1;
    }
}

// The message sent first commits an open rename. The owner may change the list while handling it,
// so the indexes are checked only afterwards.
void CMFCTransferList::OnLeftDown(int x, int y) {
    ::SendMessageW(m_hWnd, kEndInPlaceEdit, 1, 0);
    // A click on the action square reports that item but leaves the selection alone. The square is
    // the one noted by the last mouse move.
    if (Item(m_nActionHover)) {
        Notify(WM_TRANSFERLIST_SELECT, static_cast<WPARAM>(m_nActionHover),
               static_cast<LPARAM>(m_items[static_cast<size_t>(m_nActionHover)].state));
        return;
    }
    const int hit = HitTest(x, y);
    if (hit < 0 || hit == m_nSelected) return;
    SelectItem(hit);
}

void CMFCTransferList::OnRightDown(int x, int y) {
    ::SendMessageW(m_hWnd, kEndInPlaceEdit, 1, 0);
    const int hit = HitTest(x, y);
    if (hit >= 0 && hit != m_nSelected) {
        // Selects without a WM_TRANSFERLIST_SELECT message; the owner gets the index with the
        // right-click message below.
        InvalidateItem(m_nSelected);
        m_nSelected = hit;
        InvalidateItem(hit);
    }
    POINT screen{x, y};
    ::ClientToScreen(m_hWnd, &screen);
    // The point travels as two 16-bit halves, so the owner has to read them as signed: x = -5
    // arrives as 0xFFFB.
    Notify(WM_TRANSFERLIST_RCLICK, static_cast<WPARAM>(hit),
           static_cast<LPARAM>(MAKELONG(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y))));
}

// The tooltip must already hold a tool registered with this window and kTransferListId, as the
// messages below find it by that pair.
void CMFCTransferList::OnHover(int x, int y) {
    m_bTracking = 0;
    if (!m_hToolTip) return;
    const int hit = HitTest(x, y);
    if (hit == m_nTipIndex) return;
    // Stored even when no row is hit, so that resting on the same row later shows its tip again.
    m_nTipIndex = hit;
    if (hit < 0) return;
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = m_hWnd;
    ti.uId = kTransferListId;
    ti.lpszText = const_cast<LPWSTR>(m_items[static_cast<size_t>(hit)].tip.c_str());
    ::SendMessageW(m_hToolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
    GetItemRect(hit, &ti.rect);
    ::SendMessageW(m_hToolTip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
    ::SendMessageW(m_hToolTip, TTM_POPUP, 0, 0);
}

LRESULT CMFCTransferList::WindowProc(UINT m, WPARAM w, LPARAM l) {
    // Read as signed, since mouse coordinates can be negative; for WM_SIZE the two are the new
    // width and height.
    const int x = static_cast<short>(LOWORD(l)), y = static_cast<short>(HIWORD(l));
    switch (m) {
        case WM_PAINT:
            PaintBuffered(m_hWnd, [this](HDC dc) { Paint(dc); });
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_SIZE: {
            const LRESULT r = DefWindowProc(m, w, l);
            OnScrollSize(x, y);
            // The content width follows the client width, while the height of the items is
            // unaffected by resizing.
            SetScrollSizes(x, m_nContentHeight, 0, false);
            return r;
        }
        case WM_MOUSEMOVE:
            DefWindowProc(m, w, l);
            OnMouseMove(x, y);
            return 0;
        case WM_LBUTTONDOWN:
            DefWindowProc(m, w, l);
            OnLeftDown(x, y);
            return 0;
        case WM_LBUTTONDBLCLK: {
            DefWindowProc(m, w, l);
            SelectItem(HitTest(x, y));
            return 0;
        }
        case WM_RBUTTONDOWN:
            DefWindowProc(m, w, l);
            OnRightDown(x, y);
            return 0;
        case WM_MOUSEHOVER:
            OnHover(x, y);
            return 0;
        case WM_MOUSELEAVE:
            m_bTracking = 0;
            return 0;
        case WM_VSCROLL:
            // With option bit 0x40 set the position is not changed here, but the rename box is
            // still put in place.
            if (!(m_nOptions & 0x40)) OnScrollBar(SB_VERT, LOWORD(w));
            DefWindowProc(m, w, l);
            PlaceRenameBox();
            return 0;
        // Here wParam is the commit flag; the same message sent to the owner carries the index and
        // the new title instead.
        case kEndInPlaceEdit:
            EndRename(static_cast<int>(w));
            return 0;
        default: {
            LRESULT r = 0;
            // Messages not handled above are offered to the scrolling base first, and reach CWnd
            // only if it declines them.
            if (ScrollWindowProc(m, w, l, &r)) return r;
            break;
        }
    }
    return CWnd::WindowProc(m, w, l);
}

}  // namespace GridView
