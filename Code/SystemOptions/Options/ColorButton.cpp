// The colour picker button and its pop-up.
#include "Code/SystemOptions/Options/ColorButton.h"

#include <algorithm>

#include "Code/SystemOptions/Options/SetPage.h"
#include "Platform/Controls/ColorDialog.h"
#include "Platform/Gdi/Theme.h"

namespace {

struct SNamedColour {
    const wchar_t* name;
    COLORREF colour;
};

const SNamedColour kPalette[CColorButton::kColours] = {
    {L"Black", RGB(0, 0, 0)},           {L"Brown", RGB(165, 42, 0)},         {L"Dark Olive Green", RGB(0, 64, 64)},
    {L"Dark Green", RGB(0, 85, 0)},     {L"Dark Teal", RGB(0, 0, 94)},       {L"Dark blue", RGB(0, 0, 139)},
    {L"Indigo", RGB(75, 0, 130)},       {L"Dark grey", RGB(40, 40, 40)},     {L"Dark red", RGB(139, 0, 0)},
    {L"Orange", RGB(255, 104, 32)},     {L"Dark yellow", RGB(139, 139, 0)},  {L"Green", RGB(0, 147, 0)},
    {L"Teal", RGB(56, 142, 142)},       {L"Blue", RGB(0, 0, 255)},           {L"Blue-grey", RGB(123, 123, 192)},
    {L"Grey - 40", RGB(102, 102, 102)}, {L"Red", RGB(255, 0, 0)},            {L"Light orange", RGB(255, 173, 91)},
    {L"Lime", RGB(50, 205, 50)},        {L"Sea green", RGB(60, 179, 113)},   {L"Aqua", RGB(127, 255, 212)},
    {L"Light blue", RGB(125, 158, 192)}, {L"Violet", RGB(128, 0, 128)},      {L"Grey - 50", RGB(127, 127, 127)},
    {L"Pink", RGB(255, 192, 203)},      {L"Gold", RGB(255, 215, 0)},         {L"Yellow", RGB(255, 255, 0)},
    {L"Bright green", RGB(0, 255, 0)},  {L"Turquoise", RGB(64, 224, 208)},   {L"Skyblue", RGB(192, 255, 255)},
    {L"Plum", RGB(72, 0, 72)},          {L"Light grey", RGB(192, 192, 192)}, {L"Rose", RGB(255, 228, 225)},
    {L"Tan", RGB(210, 180, 140)},       {L"Light yellow", RGB(255, 255, 224)}, {L"Pale green ", RGB(152, 251, 152)},
    {L"Pale turquoise", RGB(175, 238, 238)}, {L"Pale blue", RGB(104, 131, 139)}, {L"Lavender", RGB(230, 230, 250)},
    {L"White", RGB(255, 255, 255)},
};

constexpr wchar_t kPickerClass[] = L"ColorPicker";

// The custom colours of the system colour dialog, kept for the life of the process.
COLORREF g_customColours[16] = {};

bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

void FillSolid(HDC dc, const RECT& r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void Frame(HDC dc, const RECT& r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FrameRect(dc, &r, b);
    DeleteObject(b);
}

}  // namespace

CColorButton::CColorButton() = default;

CColorButton::~CColorButton() {
    if (m_hWnd) UnsubclassWindow();
    if (m_font) DeleteObject(m_font);
}

COLORREF CColorButton::PaletteColour(int index) {
    return index >= 0 && index < kColours ? kPalette[index].colour : CLR_INVALID;
}

const wchar_t* CColorButton::PaletteName(int index) {
    return index >= 0 && index < kColours ? kPalette[index].name : L"";
}

BOOL CColorButton::SubclassWindow(HWND button) {
    CWindowImpl<CColorButton>::SubclassWindow(button);
    const LONG_PTR style = ::GetWindowLongPtrW(button, GWL_STYLE);
    ::SetWindowLongPtrW(button, GWL_STYLE, (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | BS_OWNERDRAW);
    return 1;
}

void CColorButton::SendNotification(UINT code, COLORREF colour, BOOL valid) {
    SColorButtonNotify n{};
    n.hdr.hwndFrom = m_hWnd;
    n.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(m_hWnd));
    n.hdr.code = code;
    n.clrValid = valid;
    n.clr = colour;
    if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessageW(parent, WM_NOTIFY, n.hdr.idFrom, reinterpret_cast<LPARAM>(&n));
}

// ---- the button ----------------------------------------------------------------------------

LRESULT CColorButton::OnMouseMove(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (!m_mouseOver) {
        TRACKMOUSEEVENT t{};
        t.cbSize = sizeof t;
        t.dwFlags = TME_LEAVE;
        t.hwndTrack = m_hWnd;
        ::TrackMouseEvent(&t);
        m_mouseOver = 1;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    handled = FALSE;
    return 0;
}

LRESULT CColorButton::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL& handled) {
    m_mouseOver = 0;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    handled = FALSE;
    return 0;
}

LRESULT CColorButton::OnDrawItem(UINT, WPARAM, LPARAM l, BOOL&) {
    const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
    if (!di) return FALSE;
    HDC dc = di->hDC;
    const UINT state = di->itemState;
    RECT r = di->rcItem;
    const bool selected = (state & ODS_SELECTED) != 0;
    const bool disabled = (state & ODS_DISABLED) != 0;
    UINT frame = DFCS_BUTTONPUSH | (selected ? DFCS_PUSHED : 0) | (disabled ? DFCS_INACTIVE : 0) |
                 (m_mouseOver && !disabled ? DFCS_HOT : 0);
    ::DrawFrameControl(dc, &r, DFC_BUTTON, frame | DFCS_ADJUSTRECT);
    if (selected || m_popupOpen) ::OffsetRect(&r, 1, 1);
    if ((state & ODS_FOCUS) || m_popupOpen) {
        RECT f = r;
        f.bottom -= 1;
        ::DrawFocusRect(dc, &f);
    }
    const int cx = ::GetSystemMetrics(SM_CXEDGE), cy = ::GetSystemMetrics(SM_CYEDGE);
    ::InflateRect(&r, -cx, -cy);
    // The drop arrow at the right, an etched line left of it.
    const int arrowW = 7, arrowH = 4;
    RECT arrow = r;
    arrow.left = r.right - arrowW - 2 * cx;
    POINT tri[3] = {{arrow.left + cx, (r.top + r.bottom) / 2 - arrowH / 2},
                    {arrow.left + cx + arrowW, (r.top + r.bottom) / 2 - arrowH / 2},
                    {arrow.left + cx + arrowW / 2, (r.top + r.bottom) / 2 - arrowH / 2 + arrowH}};
    const COLORREF arrowColour = disabled ? ::GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0);
    HPEN pen = ::CreatePen(PS_SOLID, 1, arrowColour);
    HBRUSH brush = ::CreateSolidBrush(arrowColour);
    HGDIOBJ op = ::SelectObject(dc, pen), ob = ::SelectObject(dc, brush);
    ::Polygon(dc, tri, 3);
    ::SelectObject(dc, op);
    ::SelectObject(dc, ob);
    ::DeleteObject(pen);
    ::DeleteObject(brush);
    RECT line = r;
    line.right = arrow.left;
    line.left = line.right - cx;
    ::DrawEdge(dc, &line, EDGE_ETCHED, BF_RIGHT);
    r.right = line.left - cx;
    if (!disabled && r.right > r.left) {
        FillSolid(dc, r, m_clrCurrent == kAutomatic ? m_clrDefault : m_clrCurrent);
        Frame(dc, r, RGB(0, 0, 0));
    }
    return TRUE;
}

LRESULT CColorButton::OnClicked() {
    m_popupOpen = 1;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    ::UpdateWindow(m_hWnd);
    SendNotification(COLORBTN_DROPDOWN, m_clrCurrent, TRUE);
    const COLORREF before = m_clrCurrent;
    const bool chosen = Picker();
    m_popupOpen = 0;
    if (chosen) {
        if (m_clrCurrent != before) SendNotification(COLORBTN_SELCHANGE, m_clrCurrent, TRUE);
        SendNotification(COLORBTN_CLOSEUP, m_clrCurrent, TRUE);
        SendNotification(COLORBTN_SELENDOK, m_clrCurrent, TRUE);
    } else {
        if (m_trackSelection && m_clrCurrent != before) {
            m_clrCurrent = before;
            SendNotification(COLORBTN_SELCHANGE, m_clrCurrent, TRUE);
        }
        SendNotification(COLORBTN_CLOSEUP, m_clrCurrent, TRUE);
        SendNotification(COLORBTN_SELENDCANCEL, m_clrCurrent, TRUE);
    }
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

// ---- the pop-up ----------------------------------------------------------------------------

LRESULT CALLBACK CColorButton::PickerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(l);
        ::SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<CColorButton*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
    if (self) {
        switch (m) {
            case WM_PAINT: {
                PAINTSTRUCT ps;
                HDC dc = ::BeginPaint(h, &ps);
                if (dc) self->PaintPicker(dc);
                ::EndPaint(h, &ps);
                return 0;
            }
            case WM_MOUSEACTIVATE:
                // A click in the pop-up leaves the dialog active.
                return MA_NOACTIVATE;
            case WM_CANCELMODE:
                if (::GetCapture() == h) ::ReleaseCapture();
                return 0;
            default: break;
        }
    }
    return ::DefWindowProcW(h, m, w, l);
}

bool CColorButton::Picker() {
    m_clrBackground = ::GetSysColor(COLOR_MENU);
    m_clrHiBorder = ::GetSysColor(COLOR_HIGHLIGHT);
    m_clrHighlight = ::GetSysColor(COLOR_HIGHLIGHT);
    m_clrHighlightText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    m_clrText = ::GetSysColor(COLOR_MENUTEXT);
    m_flatMenus = FALSE;
    ::SystemParametersInfoW(SPI_GETFLATMENU, 0, &m_flatMenus, 0);
    if (m_flatMenus) {
        m_clrBackground = ::GetSysColor(COLOR_MENUBAR);
        m_clrHighlight = ::GetSysColor(COLOR_MENUHILIGHT);
    }
    m_rows = (kColours + kColumns - 1) / kColumns;
    m_margins = RECT{::GetSystemMetrics(SM_CXEDGE), ::GetSystemMetrics(SM_CYEDGE), ::GetSystemMetrics(SM_CXEDGE),
                     ::GetSystemMetrics(SM_CYEDGE)};
    LOGFONTW lf{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    m_font = ::CreateFontIndirectW(&lf);
    m_ended = false;
    m_result = false;
    m_chosenCell = kCellNone;
    m_currentCell = kCellNone;

    const HINSTANCE instance = inspector::ResourceModule();
    BOOL shadow = FALSE;
    ::SystemParametersInfoW(SPI_GETDROPSHADOW, 0, &shadow, 0);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_CLASSDC | CS_SAVEBITS | CS_HREDRAW | CS_VREDRAW | (shadow ? CS_DROPSHADOW : 0);
    wc.lpfnWndProc = &CColorButton::PickerProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_MENU + 1));
    wc.lpszClassName = kPickerClass;
    ::RegisterClassExW(&wc);

    RECT button{};
    ::GetWindowRect(m_hWnd, &button);
    // Owned by the button's parent, that is by its top-level window (a pop-up's owner is never
    // a child window).
    HWND owner = ::GetParent(m_hWnd);
    while (owner && (::GetWindowLongPtrW(owner, GWL_STYLE) & WS_CHILD)) owner = ::GetParent(owner);
    m_popup = ::CreateWindowExW(0, kPickerClass, L"", WS_POPUP | WS_BORDER, button.left, button.bottom, 100, 100,
                                owner, nullptr, instance, this);
    if (!m_popup) {
        ::UnregisterClassW(kPickerClass, instance);
        ::DeleteObject(m_font);
        m_font = nullptr;
        return false;
    }
    SetPickerWindowSize();
    // A tooltip per colour cell with the colour's name.
    m_tooltip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, m_popup,
                                  nullptr, instance, nullptr);
    if (m_tooltip) {
        for (int i = 0; i < kColours; ++i) {
            TTTOOLINFOW ti{};
            ti.cbSize = sizeof ti;
            ti.hwnd = m_popup;
            ti.uId = static_cast<UINT_PTR>(i + 1);
            ti.rect = CellRect(i);
            ti.lpszText = const_cast<LPWSTR>(kPalette[i].name);
            ::SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        }
    }
    // The cell the current colour stands for.
    int initial = kCellNone;
    if (m_clrCurrent == kAutomatic && !m_defaultText.empty()) {
        initial = kCellDefault;
    } else {
        for (int i = 0; i < kColours && initial == kCellNone; ++i)
            if (kPalette[i].colour == m_clrCurrent) initial = i;
        if (initial == kCellNone && !m_customText.empty()) initial = kCellCustom;
    }
    m_pickerColour = m_clrCurrent;
    ChangePickerSelection(initial);
    ::ShowWindow(m_popup, SW_SHOWNA);
    ::UpdateWindow(m_popup);

    ::SetCapture(m_popup);
    while (!m_ended && ::GetCapture() == m_popup) {
        MSG msg;
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (m_tooltip) ::SendMessageW(m_tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
        switch (msg.message) {
            case WM_MOUSEMOVE:
                if (msg.hwnd == m_popup) ChangePickerSelection(HitTest(POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)}));
                break;
            case WM_LBUTTONUP: {
                const int cell = msg.hwnd == m_popup ? HitTest(POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)})
                                                     : kCellNone;
                ChangePickerSelection(cell);
                EndPickerSelection(cell != kCellNone);
                break;
            }
            case WM_RBUTTONDOWN:
                EndPickerSelection(false);
                break;
            case WM_KEYDOWN:
                OnPickerKeyDown(static_cast<UINT>(msg.wParam));
                break;
            case WM_KEYUP:
                break;
            default:
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
                break;
        }
    }
    if (::GetCapture() == m_popup) ::ReleaseCapture();

    if (m_tooltip) ::DestroyWindow(m_tooltip);
    m_tooltip = nullptr;
    ::DestroyWindow(m_popup);
    m_popup = nullptr;
    bool chosen = m_result;
    if (chosen) {
        if (m_chosenCell == kCellCustom) {
            CHOOSECOLORW cc{};
            cc.lStructSize = sizeof cc;
            cc.hwndOwner = m_hWnd;
            cc.rgbResult = m_clrCurrent;
            cc.lpCustColors = g_customColours;
            cc.Flags = CC_FULLOPEN | CC_ANYCOLOR | (m_clrCurrent != RGB(0, 0, 0) ? CC_RGBINIT : 0);
            if (::ChooseColorW(&cc)) m_clrCurrent = cc.rgbResult;
            else chosen = false;
        } else {
            m_clrCurrent = m_pickerColour;
        }
    }
    ::DeleteObject(m_font);
    m_font = nullptr;
    ::UnregisterClassW(kPickerClass, instance);
    return chosen;
}

void CColorButton::SetPickerWindowSize() {
    SIZE text{0, 0};
    if (!m_defaultText.empty() || !m_customText.empty()) {
        HDC dc = ::GetDC(m_popup);
        HGDIOBJ old = ::SelectObject(dc, m_font);
        for (const std::wstring* t : {&m_defaultText, &m_customText}) {
            if (t->empty()) continue;
            SIZE s{};
            ::GetTextExtentPoint32W(dc, t->c_str(), static_cast<int>(t->size()), &s);
            text.cx = std::max(text.cx, s.cx);
            text.cy = std::max(text.cy, s.cy);
        }
        ::SelectObject(dc, old);
        ::ReleaseDC(m_popup, dc);
        text.cx += 10;
        text.cy += 10;
    }
    const int ex = ::GetSystemMetrics(SM_CXEDGE), ey = ::GetSystemMetrics(SM_CYEDGE);
    m_cell.cx = (ex + 2) * 2 + 14;
    m_cell.cy = (ey + 2) * 2 + 14;
    const int width = std::max<int>(m_cell.cx * kColumns, text.cx);
    m_defaultRect = RECT{0, 0, width, m_defaultText.empty() ? 0 : text.cy};
    const int cellsLeft = (width - m_cell.cx * kColumns) / 2;
    m_cellsRect = RECT{cellsLeft, m_defaultRect.bottom, cellsLeft + m_cell.cx * kColumns,
                       m_defaultRect.bottom + m_cell.cy * m_rows};
    m_customRect = RECT{0, m_cellsRect.bottom, width, m_cellsRect.bottom + (m_customText.empty() ? 0 : text.cy)};
    for (RECT* r : {&m_defaultRect, &m_cellsRect, &m_customRect}) ::OffsetRect(r, m_margins.left, m_margins.top);
    RECT window{0, 0, width + m_margins.left + m_margins.right, m_customRect.bottom + m_margins.bottom};
    ::AdjustWindowRectEx(&window, WS_POPUP | WS_BORDER, FALSE, 0);
    const int w = window.right - window.left, h = window.bottom - window.top;
    RECT button{};
    ::GetWindowRect(m_hWnd, &button);
    int x = button.left, y = button.bottom;
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &mi)) {
        const RECT& area = mi.rcWork;
        if (x + w > area.right) x = area.right - w;
        if (x < area.left) x = area.left;
        if (y + h > area.bottom) y = button.top - h;
    }
    ::SetWindowPos(m_popup, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT CColorButton::CellRect(int cell) const {
    if (cell == kCellDefault) return m_defaultRect;
    if (cell == kCellCustom) return m_customRect;
    if (cell < 0 || cell >= kColours) return RECT{0, 0, 0, 0};
    const int row = cell / kColumns, column = cell % kColumns;
    const int left = m_cellsRect.left + column * m_cell.cx, top = m_cellsRect.top + row * m_cell.cy;
    return RECT{left, top, left + m_cell.cx, top + m_cell.cy};
}

int CColorButton::HitTest(POINT p) const {
    if (!m_customText.empty() && Inside(m_customRect, p)) return kCellCustom;
    if (!m_defaultText.empty() && Inside(m_defaultRect, p)) return kCellDefault;
    if (!Inside(m_cellsRect, p)) return kCellNone;
    const int cell = (p.y - m_cellsRect.top) / m_cell.cy * kColumns + (p.x - m_cellsRect.left) / m_cell.cx;
    return cell < kColours ? cell : kCellNone;
}

void CColorButton::ChangePickerSelection(int cell) {
    if (cell >= kColours) cell = kCellCustom;
    const int previous = m_currentCell;
    m_currentCell = cell;
    if (m_popup) {
        HDC dc = ::GetDC(m_popup);
        if (previous != cell && previous != kCellNone) DrawCell(dc, previous);
        if (cell != kCellNone) DrawCell(dc, cell);
        ::ReleaseDC(m_popup, dc);
    }
    COLORREF colour = CLR_INVALID;
    if (cell == kCellCustom) {
        colour = m_clrDefault;
    } else if (cell == kCellDefault) {
        colour = kAutomatic;
        m_pickerColour = colour;
    } else if (cell >= 0) {
        colour = kPalette[cell].colour;
        m_pickerColour = colour;
    }
    if (m_trackSelection && colour != CLR_INVALID) {
        m_clrCurrent = colour;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        SendNotification(COLORBTN_SELCHANGE, m_clrCurrent, TRUE);
    }
}

void CColorButton::EndPickerSelection(bool chosen) {
    if (chosen) m_chosenCell = m_currentCell;
    m_result = chosen;
    m_ended = true;
}

void CColorButton::OnPickerKeyDown(UINT key) {
    // Ending without a choice leaves the current colour as it was (the colour last passed over
    // is not taken).
    if (key == VK_RETURN || key == VK_SPACE) {
        EndPickerSelection(m_currentCell != kCellNone);
        return;
    }
    if (key == VK_ESCAPE) {
        EndPickerSelection(false);
        return;
    }
    int step = 0;
    if (key == VK_LEFT) step = -1;
    else if (key == VK_RIGHT) step = 1;
    else if (key == VK_UP) step = -kColumns;
    else if (key == VK_DOWN) step = kColumns;
    else return;
    const bool forward = step > 0;
    const bool hasDefault = !m_defaultText.empty(), hasCustom = !m_customText.empty();
    // One move, then boxes without text are passed over in the move's direction.
    auto move = [&](int from) -> int {
        if (from == kCellNone) return forward ? kCellDefault : kCellCustom;
        if (from == kCellDefault) return forward ? 0 : kCellCustom;
        if (from == kCellCustom) return forward ? kCellDefault : kColours - 1;
        const int to = from + step;
        if (to < 0) return static_cast<int>(kCellDefault);
        if (to >= kColours) return static_cast<int>(kCellCustom);
        return to;
    };
    int cell = move(m_currentCell);
    for (int guard = 0; guard < 3; ++guard) {
        if ((cell == kCellDefault && !hasDefault) || (cell == kCellCustom && !hasCustom)) cell = move(cell);
        else break;
    }
    ChangePickerSelection(cell);
}

void CColorButton::DrawCell(HDC dc, int cell) {
    RECT r = CellRect(cell);
    if (r.right <= r.left || r.bottom <= r.top) return;
    const bool highlighted = cell == m_currentCell || cell == m_chosenCell;
    if (highlighted) {
        FillSolid(dc, r, m_clrHighlight);
        Frame(dc, r, m_clrHiBorder);
    } else {
        FillSolid(dc, r, m_clrBackground);
    }
    HGDIOBJ oldFont = ::SelectObject(dc, m_font);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, highlighted ? m_clrHighlightText : m_clrText);
    const int ex = ::GetSystemMetrics(SM_CXEDGE), ey = ::GetSystemMetrics(SM_CYEDGE);
    if (cell >= 0) {
        RECT swatch = r;
        ::InflateRect(&swatch, -(ex + 2), -(ey + 2));
        FillSolid(dc, swatch, kPalette[cell].colour);
        Frame(dc, swatch, ::GetSysColor(COLOR_3DSHADOW));
    } else if (cell == kCellDefault) {
        RECT swatch = r;
        ::InflateRect(&swatch, -(ex + 2), -(ey + 2));
        FillSolid(dc, swatch, m_clrDefault);
        Frame(dc, swatch, ::GetSysColor(COLOR_3DSHADOW));
        ::DrawTextW(dc, m_defaultText.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else {
        if (cell == m_chosenCell || cell == m_currentCell) {
            RECT swatch = r;
            ::InflateRect(&swatch, -(ex + 2), -(ey + 2));
            FillSolid(dc, swatch, m_clrCurrent);
            Frame(dc, swatch, ::GetSysColor(COLOR_3DSHADOW));
        }
        ::DrawTextW(dc, m_customText.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    ::SelectObject(dc, oldFont);
}

void CColorButton::PaintPicker(HDC dc) {
    RECT client{};
    ::GetClientRect(m_popup, &client);
    FillSolid(dc, client, m_clrBackground);
    if (m_flatMenus) Frame(dc, client, ::GetSysColor(COLOR_GRAYTEXT));
    else ::DrawEdge(dc, &client, EDGE_RAISED, BF_RECT);
    if (!m_defaultText.empty()) DrawCell(dc, kCellDefault);
    for (int i = 0; i < kColours; ++i) DrawCell(dc, i);
    if (!m_customText.empty()) DrawCell(dc, kCellCustom);
}
