// Screens: the monitors of the virtual screen, their work areas, system metrics.
//
// Headless, VEMO_SCREEN describes the monitors (read on every call): "WxH" or a list
// "W1xH1+X1+Y1,W2xH2+X2+Y2,..." (the first primary); unset or unreadable, one 1920x1080
// monitor. The primary monitor's work area leaves out a 40-pixel task bar at its bottom.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Window/Display.h"
#include "Platform/Window/Internal.h"

namespace vemo::platform::window::detail {

namespace {

// Answers the Win32 questions about monitors and screen sizes from one list, built anew by
// Monitors() whenever it is needed and never cached, so a change of the display or of VEMO_SCREEN
// shows at the next call. A monitor's place in that list is its identity: its handle, its DISPLAY
// number and its being primary (place 0) all derive from the index. The MonitorFrom functions
// reduce their input to a rectangle and leave the choice to FromRect; the enumeration and info
// calls go from index or handle back to an entry. At load time the file also gives the GDI layer
// its source for the primary screen's size.
constexpr int kTaskBar = 40;
// Handles are this base plus a one-based index, numbers that are never dereferenced. The base
// itself is no valid handle.
constexpr uintptr_t kMonitorBase = 0x4D0000;

// Both rectangles are in virtual screen coordinates, with right and bottom exclusive.
struct Monitor {
    RECT rect;
    RECT work;
};

// Reads one "WxH" or "WxH+X+Y" entry and writes *m only on success. Only the first entry may leave
// out its position, which then is 0,0.
bool ParseOne(const std::string& s, bool first, Monitor* m) {
    int w = 0, h = 0, x = 0, y = 0, n = 0;
    char sx = '+', sy = '+';
    // %n stores how many characters were read and is not counted in the result, hence the 2. For
    // "1280x1024-1280+0" n becomes 9, and the position is read from there.
    if (std::sscanf(s.c_str(), "%dx%d%n", &w, &h, &n) != 2) return false;
    if (static_cast<size_t>(n) < s.size()) {
        int n2 = 0;
        // The two counts together must cover the entry, so trailing text makes it unreadable.
        if (std::sscanf(s.c_str() + n, "%c%d%c%d%n", &sx, &x, &sy, &y, &n2) != 4 ||
            static_cast<size_t>(n + n2) != s.size() || (sx != '+' && sx != '-') || (sy != '+' && sy != '-'))
            return false;
        if (sx == '-') x = -x;
        if (sy == '-') y = -y;
    } else if (!first) {
        return false;
    }
    // The limits also keep x + w and y + h small for ordinary positions.
    if (w <= 0 || h <= 0 || w > 32767 || h > 32767) return false;
    m->rect = RECT{x, y, x + w, y + h};
    m->work = m->rect;
    return true;
}

std::vector<Monitor> Monitors() {
    std::vector<Monitor> out;
    std::vector<std::pair<RECT, RECT>> shown;
    // A list given by the display is taken as it is: neither VEMO_SCREEN nor the task bar
    // deduction below applies to it.
    if (TheDisplay().Monitors(&shown)) {
        for (const auto& [rect, work] : shown) out.push_back(Monitor{rect, work});
        return out;
    }
    const char* env = std::getenv("VEMO_SCREEN");
    std::string spec = env && *env ? env : "1920x1080";
    size_t start = 0;
    // The bound is <= so that an empty piece after a trailing comma is still parsed, and refused:
    // "800x600," has size 8, start becomes 8, and the empty piece drops the list. After a normal
    // last entry start is size + 1, which ends the loop.
    while (start <= spec.size()) {
        size_t comma = spec.find(',', start);
        if (comma == std::string::npos) comma = spec.size();
        Monitor m{};
        if (!ParseOne(spec.substr(start, comma - start), out.empty(), &m)) {
            // One bad entry discards those already read, so that a list is never used in part.
            out.clear();
            break;
        }
        out.push_back(m);
        start = comma + 1;
    }
    if (out.empty()) out.push_back(Monitor{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1080}});
    Monitor& primary = out.front();
    // With 1080 rows the work area ends at 1040. The max keeps a monitor lower than the task bar
    // from getting a bottom above its top.
    primary.work.bottom = std::max(primary.work.top, primary.work.bottom - kTaskBar);
    return out;
}

HMONITOR Handle(size_t i) { return reinterpret_cast<HMONITOR>(kMonitorBase + i + 1); }

// Inverse of Handle for a list of count monitors. A handle whose place is past the end of the
// present list is refused, so one kept while the list shrank can stop being valid.
bool Index(HMONITOR h, size_t count, size_t* i) {
    const uintptr_t v = reinterpret_cast<uintptr_t>(h);
    if (v <= kMonitorBase || v > kMonitorBase + count) return false;
    *i = v - kMonitorBase - 1;
    return true;
}

// Shared area in pixels. Rectangles that only touch at an edge give 0, since the width or height
// comes out as 0.
LONG Overlap(const RECT& a, const RECT& b) {
    const LONG w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const LONG h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// Squared distance from a point to the nearest pixel of r, 0 inside it; the root is not needed for
// comparing. The + 1 follows from the exclusive edges: with right at 1920, x = 1920 is one pixel
// away.
long long Distance(const RECT& r, POINT p) {
    const long long dx = p.x < r.left ? r.left - p.x : (p.x >= r.right ? p.x - r.right + 1 : 0);
    const long long dy = p.y < r.top ? r.top - p.y : (p.y >= r.bottom ? p.y - r.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

// Picks the monitor sharing the largest area with r; the flags matter only when none shares any. A
// 100-pixel-wide window from x = 1900 over two 1920-wide monitors side by side has 20 columns on
// the first and 80 on the second, so it gets the second.
HMONITOR FromRect(const RECT& r, DWORD flags) {
    const auto ms = Monitors();
    LONG best = 0;
    size_t at = 0;
    for (size_t i = 0; i < ms.size(); ++i) {
        const LONG o = Overlap(ms[i].rect, r);
        // Strictly greater, so on a tie the earlier monitor wins.
        if (o > best) {
            best = o;
            at = i;
        }
    }
    if (best > 0) return Handle(at);
    // Tested before the primary flag, so nearest wins if both are set. The distance is measured
    // from the centre of r.
    if (flags & MONITOR_DEFAULTTONEAREST) {
        const POINT c{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
        // Negative means no monitor has been measured yet.
        long long d = -1;
        for (size_t i = 0; i < ms.size(); ++i) {
            const long long di = Distance(ms[i].rect, c);
            if (d < 0 || di < d) {
                d = di;
                at = i;
            }
        }
        return Handle(at);
    }
    if (flags & MONITOR_DEFAULTTOPRIMARY) return Handle(0);
    return nullptr;
}

RECT VirtualScreen() {
    const auto ms = Monitors();
    // Starts from a real monitor and not from an empty rectangle, which would pull the origin into
    // the result. With a 1280-wide monitor left of a 1920-wide primary, left is -1280 and the
    // width 3200.
    RECT v = ms.front().rect;
    for (const Monitor& m : ms) {
        v.left = std::min(v.left, m.rect.left);
        v.top = std::min(v.top, m.rect.top);
        v.right = std::max(v.right, m.rect.right);
        v.bottom = std::max(v.bottom, m.rect.bottom);
    }
    return v;
}

// Writes the one-based device name, cut to fit n characters including the terminator; n must be at
// least 1.
void CopyName(WCHAR* to, size_t n, size_t index) {
    const std::wstring name = L"\\\\.\\DISPLAY" + std::to_wstring(index + 1);
    const size_t k = std::min(name.size(), n - 1);
    std::wmemcpy(to, name.data(), k);
    to[k] = 0;
}

}  // namespace

}  // namespace vemo::platform::window::detail

using namespace vemo::platform::window::detail;

int GetSystemMetrics(int nIndex) {
    const auto ms = Monitors();
    const Monitor& p = ms.front();
    switch (nIndex) {
        case SM_CXSCREEN: return p.rect.right - p.rect.left;
        case SM_CYSCREEN: return p.rect.bottom - p.rect.top;
        case SM_CXFULLSCREEN: return p.work.right - p.work.left;
        // The work area less a caption's height: 1080 - 40 - 23 = 1017 on the default monitor.
        case SM_CYFULLSCREEN: return p.work.bottom - p.work.top - 23;
        case SM_CXMAXIMIZED: return p.work.right - p.work.left + 16;
        case SM_CYMAXIMIZED: return p.work.bottom - p.work.top + 16;
        case SM_XVIRTUALSCREEN: return VirtualScreen().left;
        case SM_YVIRTUALSCREEN: return VirtualScreen().top;
        case SM_CXVIRTUALSCREEN: return VirtualScreen().right - VirtualScreen().left;
        case SM_CYVIRTUALSCREEN: return VirtualScreen().bottom - VirtualScreen().top;
        case SM_CMONITORS: return static_cast<int>(ms.size());
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CXHSCROLL:
        case SM_CYVSCROLL:
        case SM_CYVTHUMB:
        case SM_CXHTHUMB: return 17;
        case SM_CYCAPTION: return 23;
        case SM_CYSMCAPTION: return 23;
        case SM_CYMENU: return 20;
        case SM_CXBORDER:
        case SM_CYBORDER: return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME: return 3;
        case SM_CXEDGE:
        case SM_CYEDGE: return 2;
        case SM_CXFRAME:
        case SM_CYFRAME: return 4;
        case SM_CXPADDEDBORDER: return 4;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR: return 32;
        case SM_CXSMICON:
        case SM_CYSMICON: return 16;
        case SM_CXSIZE:
        case SM_CYSIZE: return 23;
        case SM_CXMIN: return 136;
        case SM_CYMIN: return 39;
        case SM_CXMINTRACK: return 136;
        case SM_CYMINTRACK: return 39;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK: return 4;
        case SM_CXDRAG:
        case SM_CYDRAG: return 4;
        case SM_SWAPBUTTON: return 0;
        // An unknown metric gives 0, which a caller cannot tell from a real 0.
        default: return 0;
    }
}

// Supports queries only. An action not listed, or a missing buffer, breaks out of the switch to
// the shared failure at the end.
BOOL SystemParametersInfoW(UINT uiAction, UINT, PVOID pvParam, UINT) {
    switch (uiAction) {
        case SPI_GETWORKAREA:
            if (!pvParam) break;
            *static_cast<RECT*>(pvParam) = Monitors().front().work;
            return TRUE;
        case SPI_GETMOUSEHOVERTIME:
            if (!pvParam) break;
            *static_cast<UINT*>(pvParam) = 400;
            return TRUE;
        case SPI_GETWHEELSCROLLLINES:
            if (!pvParam) break;
            *static_cast<UINT*>(pvParam) = 3;
            return TRUE;
        // The layer's menus are flat, and its pop-ups cast no shadow.
        case SPI_GETFLATMENU:
            if (!pvParam) break;
            *static_cast<BOOL*>(pvParam) = TRUE;
            return TRUE;
        case SPI_GETDROPSHADOW:
            if (!pvParam) break;
            *static_cast<BOOL*>(pvParam) = FALSE;
            return TRUE;
        // Nor does it animate client areas.
        case SPI_GETCLIENTAREAANIMATION:
            if (!pvParam) break;
            *static_cast<BOOL*>(pvParam) = FALSE;
            return TRUE;
        // The fonts of captions, menus, status lines and messages are the GUI font's face.
        case SPI_GETNONCLIENTMETRICS: {
            auto* m = static_cast<NONCLIENTMETRICSW*>(pvParam);
            // The whole structure is written below, so a smaller buffer is refused.
            if (!m || m->cbSize < sizeof(NONCLIENTMETRICSW)) break;
            // Kept aside because the assignment that clears the structure also clears cbSize.
            const UINT size = m->cbSize;
            *m = NONCLIENTMETRICSW{};
            m->cbSize = size;
            LOGFONTW gui{};
            GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
            m->iBorderWidth = 1;
            m->iScrollWidth = m->iScrollHeight = GetSystemMetrics(SM_CXVSCROLL);
            m->iCaptionWidth = m->iCaptionHeight = GetSystemMetrics(SM_CYCAPTION);
            m->iSmCaptionWidth = m->iSmCaptionHeight = GetSystemMetrics(SM_CYCAPTION);
            m->iMenuWidth = m->iMenuHeight = GetSystemMetrics(SM_CYMENU);
            m->lfCaptionFont = m->lfSmCaptionFont = m->lfMenuFont = m->lfStatusFont = m->lfMessageFont = gui;
            return TRUE;
        }
        default:
            break;
    }
    SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

HMONITOR MonitorFromPoint(POINT pt, DWORD dwFlags) {
    // One pixel overlaps just the monitor that holds it, and halving its width of 1 adds 0, so the
    // nearest search measures from pt itself.
    return FromRect(RECT{pt.x, pt.y, pt.x + 1, pt.y + 1}, dwFlags);
}

HMONITOR MonitorFromRect(LPCRECT lprc, DWORD dwFlags) {
    if (!lprc) return nullptr;
    RECT r = *lprc;
    // An empty or inverted rectangle would overlap nothing; made one pixel wide or high, it counts
    // as lying at its left top corner.
    if (r.right <= r.left) r.right = r.left + 1;
    if (r.bottom <= r.top) r.bottom = r.top + 1;
    return FromRect(r, dwFlags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD dwFlags) {
    RECT r{};
    // Without a window rectangle, either default flag yields the monitor holding the origin, or
    // the first one if none does.
    if (!GetWindowRect(hwnd, &r)) return (dwFlags & (MONITOR_DEFAULTTOPRIMARY | MONITOR_DEFAULTTONEAREST)) ? MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY) : nullptr;
    return MonitorFromRect(&r, dwFlags);
}

BOOL GetMonitorInfoW(HMONITOR hMonitor, LPMONITORINFO lpmi) {
    const auto ms = Monitors();
    size_t i = 0;
    // cbSize tells which of the two structures the caller passed, and so whether there is room for
    // the device name.
    if (!lpmi || !Index(hMonitor, ms.size(), &i) ||
        (lpmi->cbSize != sizeof(MONITORINFO) && lpmi->cbSize != sizeof(MONITORINFOEXW))) {
        SetError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    lpmi->rcMonitor = ms[i].rect;
    lpmi->rcWork = ms[i].work;
    lpmi->dwFlags = i == 0 ? MONITORINFOF_PRIMARY : 0;
    if (lpmi->cbSize == sizeof(MONITORINFOEXW)) CopyName(reinterpret_cast<MONITORINFOEXW*>(lpmi)->szDevice, CCHDEVICENAME, i);
    return TRUE;
}

BOOL EnumDisplayMonitors(HDC, LPCRECT lprcClip, MONITORENUMPROC lpfnEnum, LPARAM dwData) {
    if (!lpfnEnum) return FALSE;
    const auto ms = Monitors();
    for (size_t i = 0; i < ms.size(); ++i) {
        // A copy, so the callback may change its rectangle without touching the list being walked.
        // It gets the full monitor, not the part inside the clip.
        RECT r = ms[i].rect;
        if (lprcClip && !Overlap(r, *lprcClip)) continue;
        if (!lpfnEnum(Handle(i), nullptr, &r, dwData)) break;
    }
    return TRUE;
}

BOOL EnumDisplayDevicesW(LPCWSTR lpDevice, DWORD iDevNum, PDISPLAY_DEVICEW lpDisplayDevice, DWORD) {
    const auto ms = Monitors();
    // Only adapters are listed, one per monitor; a device name would ask for what hangs below one,
    // and there is nothing. The FALSE past the last index ends a caller's loop.
    if (lpDevice || !lpDisplayDevice || iDevNum >= ms.size()) return FALSE;
    const DWORD cb = lpDisplayDevice->cb;
    std::memset(lpDisplayDevice, 0, sizeof(*lpDisplayDevice));
    lpDisplayDevice->cb = cb;
    CopyName(lpDisplayDevice->DeviceName, 32, iDevNum);
    const std::wstring desc = L"Virtual display";
    std::wmemcpy(lpDisplayDevice->DeviceString, desc.c_str(), desc.size() + 1);
    lpDisplayDevice->StateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | (iDevNum == 0 ? DISPLAY_DEVICE_PRIMARY_DEVICE : 0);
    return TRUE;
}

BOOL EnumDisplaySettingsW(LPCWSTR lpszDeviceName, DWORD iModeNum, DEVMODEW* lpDevMode) {
    // Each monitor has a single mode, so current, registry and mode 0 give the same answer, and
    // mode 1 ends an enumeration.
    if (!lpDevMode || (iModeNum != ENUM_CURRENT_SETTINGS && iModeNum != ENUM_REGISTRY_SETTINGS && iModeNum != 0))
        return FALSE;
    const auto ms = Monitors();
    size_t i = 0;
    // Without a name i stays 0, the primary monitor. A name must match exactly what CopyName
    // produces.
    if (lpszDeviceName) {
        const std::wstring name = lpszDeviceName;
        for (i = 0; i < ms.size(); ++i) {
            WCHAR n[32];
            CopyName(n, 32, i);
            if (name == n) break;
        }
        if (i == ms.size()) return FALSE;
    }
    const WORD size = lpDevMode->dmSize;
    std::memset(lpDevMode, 0, sizeof(*lpDevMode));
    // A caller's own size survives the clearing; 0 is replaced by the full size.
    lpDevMode->dmSize = size ? size : sizeof(DEVMODEW);
    CopyName(lpDevMode->dmDeviceName, CCHDEVICENAME, i);
    lpDevMode->dmFields = DM_POSITION | DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | DM_DISPLAYFREQUENCY;
    lpDevMode->dmPosition = POINTL{ms[i].rect.left, ms[i].rect.top};
    lpDevMode->dmPelsWidth = static_cast<DWORD>(ms[i].rect.right - ms[i].rect.left);
    lpDevMode->dmPelsHeight = static_cast<DWORD>(ms[i].rect.bottom - ms[i].rect.top);
    lpDevMode->dmBitsPerPel = 32;
    lpDevMode->dmDisplayFrequency = 60;
    lpDevMode->dmLogPixels = 96;
    return TRUE;
}

namespace {

// HORZRES and VERTRES of every device context: the primary screen.
SIZE PrimaryScreenSize() { return SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }
// The initializer runs the registration during static initialization; the comma expression only
// supplies a value for the bool. Since a function is handed over and not a size, each call to it
// reads the monitors afresh.
const bool g_screenSizeSource = (vemo::platform::gdi::SetScreenSizeSource(PrimaryScreenSize), true);

}  // namespace
