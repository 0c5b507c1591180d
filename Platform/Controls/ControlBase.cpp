// What the standard controls share: class registration, the parent's notices and colours,
// custom draw stages.
#include "Platform/Controls/ControlBase.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>

namespace vemo::platform::controls::detail {

// Stateless helpers that control windows call to reach their parent and to place, paint and track
// themselves. Notices identify the control through GetParent and GetDlgCtrlID, then go out with
// SendMessageW, so the parent has answered before the helper returns and structures on the stack
// stay valid meanwhile. A control without a parent gets a neutral result instead: its own height,
// false, 0 or a system colour brush. Popup placement runs from CentredPlace through TopLevelOf to
// Inside, which has the last word on the position.
void RegisterControlClass(LPCWSTR name, WNDPROC proc, UINT style, LPCWSTR cursor, int background) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorW(nullptr, cursor);
    // A class background may be a system colour index plus one; the offset keeps index 0 from
    // looking like a null brush. A negative argument leaves the brush null, so default erasing
    // paints nothing.
    wc.hbrBackground = background >= 0 ? reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(background + 1)) : nullptr;
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

std::wstring WindowText(HWND h) {
    const int n = GetWindowTextLengthW(h);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    // The buffer has one extra place for the terminator; resizing to the count really copied drops
    // it, and any surplus if the reported length was too large.
    text.resize(static_cast<size_t>(GetWindowTextW(h, text.data(), n + 1)));
    return text;
}

TEXTMETRICW FontMetrics(HWND h, HFONT font) {
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    return tm;
}

void NotifyCommand(HWND control, UINT code) {
    HWND parent = GetParent(control);
    if (!parent) return;
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

UINT MeasureOwnerItem(HWND control, UINT ctlType, UINT item, ULONG_PTR data, UINT height) {
    HWND parent = GetParent(control);
    if (!parent) return height;
    MEASUREITEMSTRUCT mi{};
    mi.CtlType = ctlType;
    mi.CtlID = static_cast<UINT>(GetDlgCtrlID(control));
    mi.itemID = item;
    mi.itemHeight = height;
    mi.itemData = data;
    SendMessageW(parent, WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
    // 0 and heights past a window's side are taken as the nearest that can be drawn.
    return std::clamp<UINT>(mi.itemHeight, 1, 32767);
}

bool DrawOwnerItem(HWND control, UINT ctlType, HDC dc, UINT item, UINT action, UINT state, const RECT& r,
                   ULONG_PTR data) {
    HWND parent = GetParent(control);
    if (!parent) return false;
    DRAWITEMSTRUCT di{};
    di.CtlType = ctlType;
    di.CtlID = static_cast<UINT>(GetDlgCtrlID(control));
    di.itemID = item;
    di.itemAction = action;
    di.itemState = state;
    di.hwndItem = control;
    di.hDC = dc;
    di.rcItem = r;
    di.itemData = data;
    SendMessageW(parent, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
    // True means that a parent was asked, not that it drew anything.
    return true;
}

// The header may be the first member of a larger structure, as in CustomDraw, so the parent can
// cast the pointer back and write its answers there.
LRESULT NotifyParent(HWND control, NMHDR* header, UINT code) {
    HWND parent = GetParent(control);
    if (!parent) return 0;
    header->hwndFrom = control;
    header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    header->code = code;
    return SendMessageW(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

bool BeyondDragDistance(POINT press, POINT now) {
    // Strictly greater: with a drag width of 4, a move of 4 pixels is still a click and 5 starts a
    // drag.
    return std::abs(now.x - press.x) > GetSystemMetrics(SM_CXDRAG) ||
           std::abs(now.y - press.y) > GetSystemMetrics(SM_CYDRAG);
}

LRESULT NotifyParent(HWND control, UINT code) {
    NMHDR h{};
    return NotifyParent(control, &h, code);
}

HBRUSH ParentBrush(HWND control, HDC dc, UINT message, int fallbackColor) {
    HBRUSH brush = nullptr;
    if (HWND parent = GetParent(control))
        brush = reinterpret_cast<HBRUSH>(
            SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    // Callers must not delete the result: it belongs to the parent or to the system.
    return brush ? brush : GetSysColorBrush(fallbackColor);
}

LRESULT CustomDraw(HWND control, NMCUSTOMDRAW* cd, DWORD stage) {
    cd->dwDrawStage = stage;
    return NotifyParent(control, &cd->hdr, NM_CUSTOMDRAW);
}

void Fill(HDC dc, const RECT& r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void Frame(HDC dc, const RECT& r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FrameRect(dc, &r, b);
    DeleteObject(b);
}

bool IsClass(HWND h, LPCWSTR name) {
    WCHAR cls[64] = {};
    if (!GetClassNameW(h, cls, 64)) return false;
    size_t i = 0;
    for (; cls[i] && name[i]; ++i)
        if (std::towlower(static_cast<wint_t>(cls[i])) != std::towlower(static_cast<wint_t>(name[i]))) return false;
    // Equal only if both names ended together: "Button" against "ButtonEx" stops at index 6 with a
    // terminator against "E".
    return cls[i] == name[i];
}

HWND TopLevelOf(HWND h) {
    // The style test ends the climb at a pop-up, for which GetParent would return the owner.
    while (h && (GetWindowLongW(h, GWL_STYLE) & WS_CHILD)) {
        HWND parent = GetParent(h);
        if (!parent) break;
        h = parent;
    }
    return h;
}

RECT WorkAreaAt(POINT screen) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (GetMonitorInfoW(MonitorFromPoint(screen, MONITOR_DEFAULTTONEAREST), &mi)) return mi.rcWork;
    RECT r{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

bool RunModalLoop(const std::function<bool()>& done, const std::function<bool(MSG&)>& take, WPARAM* quitCode) {
    while (!done()) {
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // The wait is capped at 50 ms so that done() is asked again even when no message
            // arrives.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            continue;
        }
        if (msg.message == WM_QUIT) {
            *quitCode = msg.wParam;
            // The quit message is already off the queue here, so quitCode carries its only trace
            // to the caller.
            return false;
        }
        if (take(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

POINT CentredPlace(HWND owner, int width, int height, const RECT* around) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(owner ? MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST) : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY),
                    &mi);
    RECT centre = mi.rcWork;
    if (around) centre = *around;
    else if (owner && IsWindow(owner)) GetWindowRect(TopLevelOf(owner), &centre);
    // For a centre rectangle from 100 to 500 and a width of 200, left is (100 + 500 - 200) / 2 =
    // 200.
    POINT p{(centre.left + centre.right - width) / 2, (centre.top + centre.bottom - height) / 2};
    return Inside(p, width, height, mi.rcWork);
}

POINT Inside(POINT p, int width, int height, const RECT& work) {
    // The left edge wins when the window is too wide: for a work area of 0 to 1000 and a width of
    // 1200, min gives at most -200 and max returns 0.
    p.x = std::max<LONG>(work.left, std::min<LONG>(p.x, work.right - width));
    p.y = std::max<LONG>(work.top, std::min<LONG>(p.y, work.bottom - height));
    return p;
}

bool HasFocus(HWND h) {
    HWND f = GetFocus();
    return f && (f == h || IsChild(h, f));
}

MSG RelayedMessage(HWND h, UINT m, WPARAM w, LPARAM l) {
    MSG msg{};
    msg.hwnd = h;
    msg.message = m;
    msg.wParam = w;
    msg.lParam = l;
    msg.time = static_cast<DWORD>(GetMessageTime());
    const DWORD pos = GetMessagePos();
    // The signed macros keep screen coordinates negative on monitors left of or above the primary
    // one.
    msg.pt = POINT{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
    return msg;
}

}  // namespace vemo::platform::controls::detail
