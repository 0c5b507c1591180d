// Popup menus: TrackPopupMenu(Ex), the "#32768" windows of each open level and the modal
// loop that serves them (Menus.h describes the behaviour).
#include <algorithm>
#include <cwctype>
#include <mutex>

#include "Platform/Controls/ControlBase.h"
#include "Platform/Controls/MenuInternal.h"
#include "Platform/System/Error.h"

namespace vemo::platform::controls::detail {
namespace {

constexpr wchar_t kMenuClass[] = L"#32768";
constexpr int kBorder = 3;
constexpr int kGutter = 28;
constexpr int kSeparator = 7;
constexpr int kArrowBand = 14;
constexpr COLORREF kGround = RGB(0xF0, 0xF0, 0xF0);
constexpr COLORREF kEdge = RGB(151, 151, 151);
constexpr COLORREF kHot = RGB(204, 232, 255);
constexpr COLORREF kGrey = RGB(109, 109, 109);

HFONT MenuFont(bool bold) {
    static HFONT normal = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"微软雅黑");
    static HFONT heavy = CreateFontW(-12, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"微软雅黑");
    return bold ? heavy : normal;
}

struct Level {
    HMENU menu = nullptr;
    MenuData data;
    HWND hwnd = nullptr;
    std::vector<int> heights;
    int width = 0, contentHeight = 0, height = 0;
    int selected = -1, top = 0;
    bool scrolls = false;
    RECT screen{};
};

struct Tracker {
    HWND owner = nullptr;
    UINT flags = 0;
    std::vector<Level> levels;
    bool done = false;
    UINT chosen = 0;
    bool moved = false;
    POINT openedAt{};
    HWND active = nullptr;
};

thread_local Tracker* t_tracker = nullptr;

bool Separator(const MenuItem& it) { return (it.type & MFT_SEPARATOR) != 0; }
bool Enabled(const MenuItem& it) { return !(it.state & MFS_GRAYED); }

std::wstring Label(const MenuItem& it) { return it.text.substr(0, it.text.find(L'\t')); }
std::wstring Accelerator(const MenuItem& it) {
    const size_t tab = it.text.find(L'\t');
    return tab == std::wstring::npos ? std::wstring() : it.text.substr(tab + 1);
}

// ---- Layout ------------------------------------------------------------------------------
void Measure(Tracker& t, Level& lv) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, MenuFont(false));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    const int rowHeight = std::max<int>(22, tm.tmHeight + 6);
    int labelWidth = 0, accelWidth = 0;
    lv.heights.clear();
    for (const MenuItem& it : lv.data.items) {
        if (Separator(it)) {
            lv.heights.push_back(kSeparator);
            continue;
        }
        if (it.type & MFT_OWNERDRAW) {
            MEASUREITEMSTRUCT mi{};
            mi.CtlType = ODT_MENU;
            mi.itemID = it.id;
            mi.itemData = it.data;
            mi.itemHeight = static_cast<UINT>(rowHeight);
            SendMessageW(t.owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mi));
            lv.heights.push_back(static_cast<int>(std::max<UINT>(1, mi.itemHeight)));
            labelWidth = std::max(labelWidth, static_cast<int>(mi.itemWidth));
            continue;
        }
        if ((it.type & MFT_BITMAP) && it.bitmap) {
            BITMAP bm{};
            GetObjectW(it.bitmap, sizeof bm, &bm);
            lv.heights.push_back(std::max(rowHeight, static_cast<int>(bm.bmHeight) + 4));
            labelWidth = std::max(labelWidth, static_cast<int>(bm.bmWidth));
            continue;
        }
        SelectObject(dc, MenuFont((it.state & MFS_DEFAULT) != 0));
        RECT r{0, 0, 0, 0};
        const std::wstring label = Label(it), accel = Accelerator(it);
        DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &r, DT_SINGLELINE | DT_CALCRECT);
        labelWidth = std::max<int>(labelWidth, r.right);
        if (!accel.empty()) {
            RECT a{0, 0, 0, 0};
            DrawTextW(dc, accel.c_str(), static_cast<int>(accel.size()), &a, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
            accelWidth = std::max<int>(accelWidth, a.right);
        }
        lv.heights.push_back(rowHeight);
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    lv.width = std::max(120, kGutter + labelWidth + (accelWidth ? accelWidth + 24 : 0) + 30 + 2 * kBorder);
    lv.contentHeight = 2 * kBorder;
    for (int h : lv.heights) lv.contentHeight += h;
    if (lv.data.items.empty()) lv.contentHeight += 8;
}

// Places a level at the point (x, y) with the TPM_ flags, inside the work area of its monitor.
void Place(Level& lv, int x, int y, UINT flags, const RECT* avoid) {
    const RECT work = WorkAreaAt(POINT{x, y});
    const int workHeight = work.bottom - work.top;
    lv.scrolls = lv.contentHeight > workHeight;
    lv.height = lv.scrolls ? workHeight : lv.contentHeight;
    int left = x, top = y;
    if (flags & TPM_CENTERALIGN) left = x - lv.width / 2;
    else if (flags & TPM_RIGHTALIGN) left = x - lv.width;
    if (flags & TPM_VCENTERALIGN) top = y - lv.height / 2;
    else if (flags & TPM_BOTTOMALIGN) top = y - lv.height;
    if (left + lv.width > work.right) left = avoid ? avoid->left - lv.width + 3 : x - lv.width;
    if (left < work.left) left = work.left;
    if (left + lv.width > work.right) left = std::max<int>(work.left, work.right - lv.width);
    if (top + lv.height > work.bottom) top = avoid ? work.bottom - lv.height : y - lv.height;
    if (top < work.top) top = work.top;
    if (top + lv.height > work.bottom) top = std::max<int>(work.top, work.bottom - lv.height);
    lv.screen = RECT{left, top, left + lv.width, top + lv.height};
}

int ContentTop(const Level& lv) { return kBorder + (lv.scrolls ? kArrowBand : 0); }
int ContentBottom(const Level& lv) { return lv.height - kBorder - (lv.scrolls ? kArrowBand : 0); }

// The item's rectangle in the level's client coordinates (empty when scrolled away).
RECT ItemRect(const Level& lv, int i) {
    int y = ContentTop(lv);
    for (int k = lv.top; k < i; ++k) y += lv.heights[static_cast<size_t>(k)];
    if (i < lv.top) return RECT{0, 0, 0, 0};
    return RECT{kBorder, y, lv.width - kBorder, y + lv.heights[static_cast<size_t>(i)]};
}

int ItemAt(const Level& lv, POINT client) {
    if (client.x < kBorder || client.x >= lv.width - kBorder) return -1;
    if (client.y < ContentTop(lv) || client.y >= ContentBottom(lv)) return -1;
    int y = ContentTop(lv);
    for (int i = lv.top; i < static_cast<int>(lv.heights.size()); ++i) {
        if (client.y < y + lv.heights[static_cast<size_t>(i)]) return i;
        y += lv.heights[static_cast<size_t>(i)];
    }
    return -1;
}

void EnsureShown(Level& lv, int i) {
    if (!lv.scrolls || i < 0) return;
    if (i < lv.top) lv.top = i;
    while (lv.top < i && ItemRect(lv, i).bottom > ContentBottom(lv)) ++lv.top;
}

// ---- Painting ----------------------------------------------------------------------------
void DrawCheck(HDC dc, const RECT& r, bool radio, COLORREF c) {
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    if (radio) {
        HBRUSH b = CreateSolidBrush(c);
        HPEN p = CreatePen(PS_SOLID, 1, c);
        HGDIOBJ ob = SelectObject(dc, b), op = SelectObject(dc, p);
        Ellipse(dc, cx - 3, cy - 3, cx + 4, cy + 4);
        SelectObject(dc, ob);
        SelectObject(dc, op);
        DeleteObject(b);
        DeleteObject(p);
        return;
    }
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < 3; ++i) Fill(dc, RECT{cx - 4 + i, cy + i - 1 + k, cx - 3 + i, cy + i + k}, c);
        for (int i = 0; i < 5; ++i) Fill(dc, RECT{cx - 1 + i, cy + 1 - i + k, cx + i, cy + 2 - i + k}, c);
    }
}

void DrawBitmap(HDC dc, HBITMAP bitmap, int x, int y) {
    BITMAP bm{};
    if (!GetObjectW(bitmap, sizeof bm, &bm)) return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    if (bm.bmBitsPixel == 32) {
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(dc, x, y, bm.bmWidth, bm.bmHeight, memory, 0, 0, bm.bmWidth, bm.bmHeight, blend);
    } else {
        BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
    }
    SelectObject(memory, old);
    DeleteDC(memory);
}

void PaintLevel(Tracker& t, Level& lv, HDC dc) {
    const RECT client{0, 0, lv.width, lv.height};
    Fill(dc, client, kGround);
    Frame(dc, client, kEdge);
    SetBkMode(dc, TRANSPARENT);
    if (lv.scrolls) {
        for (int end = 0; end < 2; ++end) {
            const int cy = end ? lv.height - kBorder - kArrowBand / 2 : kBorder + kArrowBand / 2;
            for (int k = 0; k < 4; ++k) {
                const int y = end ? cy - 2 + k : cy + 1 - k;
                Fill(dc, RECT{lv.width / 2 - k, y, lv.width / 2 + k + 1, y + 1}, RGB(64, 64, 64));
            }
        }
        IntersectClipRect(dc, 0, ContentTop(lv), lv.width, ContentBottom(lv));
    }
    for (int i = lv.top; i < static_cast<int>(lv.data.items.size()); ++i) {
        const RECT r = ItemRect(lv, i);
        if (r.top >= ContentBottom(lv)) break;
        const MenuItem& it = lv.data.items[static_cast<size_t>(i)];
        if (Separator(it)) {
            const int y = (r.top + r.bottom) / 2;
            Fill(dc, RECT{r.left + kGutter, y, r.right - 2, y + 1}, RGB(215, 215, 215));
            continue;
        }
        const bool hot = i == lv.selected;
        if (it.type & MFT_OWNERDRAW) {
            DRAWITEMSTRUCT di{};
            di.CtlType = ODT_MENU;
            di.itemID = it.id;
            di.itemAction = ODA_DRAWENTIRE;
            di.itemState = (hot ? ODS_SELECTED : 0) | (Enabled(it) ? 0 : ODS_GRAYED | ODS_DISABLED) | ((it.state & MFS_CHECKED) ? ODS_CHECKED : 0);
            di.hwndItem = reinterpret_cast<HWND>(lv.menu);
            di.hDC = dc;
            di.rcItem = r;
            di.itemData = it.data;
            SendMessageW(t.owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&di));
            continue;
        }
        if (hot) Fill(dc, r, Enabled(it) ? kHot : RGB(230, 230, 230));
        const COLORREF text = Enabled(it) ? RGB(0, 0, 0) : kGrey;
        const RECT gutter{r.left, r.top, r.left + kGutter, r.bottom};
        if (it.state & MFS_CHECKED) {
            if (it.checked) DrawBitmap(dc, it.checked, gutter.left + 6, gutter.top + 3);
            else DrawCheck(dc, gutter, (it.type & MFT_RADIOCHECK) != 0, text);
        } else if (it.unchecked) {
            DrawBitmap(dc, it.unchecked, gutter.left + 6, gutter.top + 3);
        }
        if ((it.type & MFT_BITMAP) && it.bitmap) {
            DrawBitmap(dc, it.bitmap, r.left + kGutter, r.top + 2);
            continue;
        }
        if (it.bitmap && it.bitmap != HBMMENU_CALLBACK && !(it.state & MFS_CHECKED)) {
            BITMAP bm{};
            if (GetObjectW(it.bitmap, sizeof bm, &bm))
                DrawBitmap(dc, it.bitmap, gutter.left + (kGutter - bm.bmWidth) / 2, r.top + (r.bottom - r.top - bm.bmHeight) / 2);
        }
        HGDIOBJ oldFont = SelectObject(dc, MenuFont((it.state & MFS_DEFAULT) != 0));
        SetTextColor(dc, text);
        const std::wstring label = Label(it), accel = Accelerator(it);
        RECT lr{r.left + kGutter + 4, r.top, r.right - 24, r.bottom};
        DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &lr, DT_SINGLELINE | DT_VCENTER);
        if (!accel.empty()) {
            RECT ar{r.left + kGutter, r.top, r.right - 22, r.bottom};
            DrawTextW(dc, accel.c_str(), static_cast<int>(accel.size()), &ar, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
        }
        SelectObject(dc, oldFont);
        if (it.submenu) {
            const int cx = r.right - 12, cy = (r.top + r.bottom) / 2;
            for (int k = 0; k < 4; ++k) Fill(dc, RECT{cx + k, cy - 3 + k, cx + k + 1, cy + 4 - k}, text);
        }
    }
}

LRESULT CALLBACK MenuProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            if (dc && t_tracker)
                for (Level& lv : t_tracker->levels)
                    if (lv.hwnd == h) PaintLevel(*t_tracker, lv, dc);
            EndPaint(h, &ps);
            return 0;
        }
        case WM_CANCELMODE:
            if (t_tracker) t_tracker->done = true;
            return 0;
        default:
            return DefWindowProcW(h, m, w, l);
    }
}

void EnsureMenuClass() {
    static std::once_flag once;
    std::call_once(once, [] { RegisterControlClass(kMenuClass, MenuProc, CS_DROPSHADOW | CS_SAVEBITS); });
}

// ---- The loop's actions ------------------------------------------------------------------
void Redraw(Level& lv) {
    if (lv.hwnd) InvalidateRect(lv.hwnd, nullptr, FALSE);
}

void Announce(Tracker& t, const Level& lv, int i, bool mouse) {
    if (t.flags & TPM_NONOTIFY) return;
    if (i < 0) return;
    const MenuItem& it = lv.data.items[static_cast<size_t>(i)];
    const UINT flags = (it.state & (MFS_GRAYED | MFS_CHECKED)) | MF_HILITE | (it.submenu ? MF_POPUP : 0) |
                       (Separator(it) ? MF_SEPARATOR : 0) | (mouse ? MF_MOUSESELECT : 0);
    SendMessageW(t.owner, WM_MENUSELECT, MAKEWPARAM(it.submenu ? i : static_cast<int>(it.id), flags),
                 reinterpret_cast<LPARAM>(lv.menu));
}

void CloseAbove(Tracker& t, size_t keep) {
    while (t.levels.size() > keep) {
        Level& lv = t.levels.back();
        if (lv.hwnd) DestroyWindow(lv.hwnd);
        if (!(t.flags & TPM_NONOTIFY)) SendMessageW(t.owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(lv.menu), 0);
        t.levels.pop_back();
    }
}

bool OpenLevel(Tracker& t, HMENU menu, int x, int y, const RECT* avoid, int index) {
    if (!(t.flags & TPM_NONOTIFY))
        SendMessageW(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(index, FALSE));
    Level lv;
    lv.menu = menu;
    if (!ReadMenu(menu, &lv.data)) return false;
    Measure(t, lv);
    Place(lv, x, y, avoid ? 0 : t.flags, avoid);
    lv.hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kMenuClass, L"", WS_POPUP, lv.screen.left,
                              lv.screen.top, lv.width, lv.height, nullptr, nullptr, nullptr, nullptr);
    if (!lv.hwnd) return false;
    t.levels.push_back(std::move(lv));
    ShowWindow(t.levels.back().hwnd, SW_SHOWNOACTIVATE);
    return true;
}

void Select(Tracker& t, size_t level, int i, bool mouse) {
    Level& lv = t.levels[level];
    if (lv.selected == i) return;
    CloseAbove(t, level + 1);
    Level& at = t.levels[level];
    at.selected = i;
    EnsureShown(at, i);
    Redraw(at);
    Announce(t, at, i, mouse);
}

void OpenSubmenu(Tracker& t, size_t level, bool selectFirst) {
    Level& lv = t.levels[level];
    if (lv.selected < 0 || t.levels.size() > level + 1) return;
    const MenuItem it = lv.data.items[static_cast<size_t>(lv.selected)];
    if (!it.submenu || !Enabled(it)) return;
    RECT item = ItemRect(lv, lv.selected);
    const RECT parent = lv.screen;
    if (!OpenLevel(t, it.submenu, parent.right - 3, parent.top + item.top - kBorder, &parent, lv.selected)) return;
    if (selectFirst) {
        Level& sub = t.levels.back();
        for (int k = 0; k < static_cast<int>(sub.data.items.size()); ++k)
            if (!Separator(sub.data.items[static_cast<size_t>(k)])) {
                Select(t, t.levels.size() - 1, k, false);
                break;
            }
    }
}

void Choose(Tracker& t, size_t level) {
    Level& lv = t.levels[level];
    if (lv.selected < 0) return;
    const MenuItem& it = lv.data.items[static_cast<size_t>(lv.selected)];
    if (Separator(it) || !Enabled(it)) return;
    if (it.submenu) {
        OpenSubmenu(t, level, true);
        return;
    }
    t.chosen = it.id;
    t.done = true;
}

// The deepest level under the screen point, or -1.
int LevelAt(const Tracker& t, POINT screen) {
    for (size_t k = t.levels.size(); k-- > 0;)
        if (PtInRect(&t.levels[k].screen, screen)) return static_cast<int>(k);
    return -1;
}

void Mouse(Tracker& t, UINT message, POINT screen) {
    if (message == WM_MOUSEMOVE && (std::abs(screen.x - t.openedAt.x) > 2 || std::abs(screen.y - t.openedAt.y) > 2)) t.moved = true;
    const int level = LevelAt(t, screen);
    const bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
                      message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK;
    const bool up = message == WM_LBUTTONUP || message == WM_RBUTTONUP;
    if (level < 0) {
        if (down) t.done = true;  // a press outside every level dismisses the menu
        return;
    }
    Level& lv = t.levels[static_cast<size_t>(level)];
    POINT client{screen.x - lv.screen.left, screen.y - lv.screen.top};
    if (lv.scrolls && message == WM_MOUSEMOVE) {
        if (client.y < ContentTop(lv) && lv.top > 0) {
            --lv.top;
            Redraw(lv);
        } else if (client.y >= ContentBottom(lv) && ItemRect(lv, static_cast<int>(lv.heights.size()) - 1).bottom > ContentBottom(lv)) {
            ++lv.top;
            Redraw(lv);
        }
    }
    const int item = ItemAt(lv, client);
    if (message == WM_MOUSEMOVE) {
        if (!t.moved) return;
        if (item >= 0 && !Separator(lv.data.items[static_cast<size_t>(item)])) {
            Select(t, static_cast<size_t>(level), item, true);
            OpenSubmenu(t, static_cast<size_t>(level), false);  // submenus open on hover
        }
        return;
    }
    if (down) {
        t.moved = true;
        if (item >= 0) Select(t, static_cast<size_t>(level), item, true);
        return;
    }
    if (up && t.moved) {
        if (message == WM_RBUTTONUP && !(t.flags & TPM_RIGHTBUTTON)) return;
        if (item >= 0) {
            Select(t, static_cast<size_t>(level), item, true);
            Choose(t, static_cast<size_t>(level));
        }
    }
}

void Wheel(Tracker& t, int delta, POINT screen) {
    const int level = LevelAt(t, screen);
    if (level < 0) return;
    Level& lv = t.levels[static_cast<size_t>(level)];
    if (!lv.scrolls) return;
    const int steps = -delta / WHEEL_DELTA * 3;
    const int most = static_cast<int>(lv.heights.size()) - 1;
    lv.top = std::clamp(lv.top + steps, 0, std::max(0, most));
    Redraw(lv);
}

void Step(Tracker& t, int direction) {
    Level& lv = t.levels.back();
    const int n = static_cast<int>(lv.data.items.size());
    if (n == 0) return;
    int i = lv.selected;
    for (int tries = 0; tries < n; ++tries) {
        i = i < 0 ? (direction > 0 ? 0 : n - 1) : (i + direction + n) % n;
        if (!Separator(lv.data.items[static_cast<size_t>(i)])) {
            Select(t, t.levels.size() - 1, i, false);
            return;
        }
    }
}

void Key(Tracker& t, UINT vk) {
    const size_t deepest = t.levels.size() - 1;
    switch (vk) {
        case VK_UP: Step(t, -1); break;
        case VK_DOWN: Step(t, 1); break;
        case VK_HOME:
            t.levels.back().selected = -1;
            Step(t, 1);
            break;
        case VK_END:
            t.levels.back().selected = -1;
            Step(t, -1);
            break;
        case VK_RIGHT: OpenSubmenu(t, deepest, true); break;
        case VK_LEFT:
            if (deepest > 0) CloseAbove(t, deepest);
            break;
        case VK_RETURN: Choose(t, deepest); break;
        case VK_ESCAPE:
            if (deepest > 0) CloseAbove(t, deepest);
            else t.done = true;
            break;
        case VK_MENU:
        case VK_F10:
            t.done = true;
            break;
        default: break;
    }
}

// "&x" mnemonics of the deepest level: one match chooses it, several move between them.
void Mnemonic(Tracker& t, wchar_t ch) {
    Level& lv = t.levels.back();
    std::vector<int> matches;
    const wint_t want = std::towlower(static_cast<wint_t>(ch));
    for (int i = 0; i < static_cast<int>(lv.data.items.size()); ++i) {
        const std::wstring& s = lv.data.items[static_cast<size_t>(i)].text;
        for (size_t k = 0; k + 1 < s.size(); ++k) {
            if (s[k] != L'&') continue;
            if (s[k + 1] == L'&') {
                ++k;
                continue;
            }
            if (std::towlower(static_cast<wint_t>(s[k + 1])) == want) matches.push_back(i);
            break;
        }
    }
    if (matches.empty()) return;
    if (matches.size() == 1) {
        Select(t, t.levels.size() - 1, matches[0], false);
        Choose(t, t.levels.size() - 1);
        return;
    }
    auto next = std::upper_bound(matches.begin(), matches.end(), lv.selected);
    Select(t, t.levels.size() - 1, next == matches.end() ? matches[0] : *next, false);
}

bool IsMouse(UINT m) { return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK); }

UINT Run(Tracker& t) {
    bool idleSent = false, quit = false;
    WPARAM quitCode = 0;
    while (!t.done) {
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && !idleSent) {
            idleSent = true;
            SendMessageW(t.owner, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(t.levels[0].hwnd));
            continue;
        }
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        idleSent = false;
        if (got == 0) {
            quit = true;
            quitCode = msg.wParam;
            break;
        }
        if (got < 0) break;
        if (IsMouse(msg.message)) {
            POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
            if (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONDBLCLK) {
                // Screen coordinates already.
                Mouse(t, msg.message - WM_NCMOUSEMOVE + WM_MOUSEMOVE, p);
            } else if (msg.message == WM_MOUSEWHEEL) {
                Wheel(t, GET_WHEEL_DELTA_WPARAM(msg.wParam), p);
            } else {
                if (msg.hwnd) ClientToScreen(msg.hwnd, &p);
                Mouse(t, msg.message, p);
            }
        } else if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            Key(t, static_cast<UINT>(msg.wParam));
            TranslateMessage(&msg);
        } else if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
            Mnemonic(t, static_cast<wchar_t>(msg.wParam));
        } else if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) {
            // taken by the menu
        } else {
            DispatchMessageW(&msg);
        }
        if (!IsWindow(t.owner) || GetActiveWindow() != t.active || (t.levels.size() && !IsWindow(t.levels[0].hwnd))) t.done = true;
    }
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
    return t.chosen;
}

}  // namespace
}  // namespace vemo::platform::controls::detail

using namespace vemo::platform::controls::detail;

BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS) {
    if (!IsMenu(hMenu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (t_tracker && !(uFlags & TPM_RECURSE)) {
        SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
        return FALSE;
    }
    EnsureMenuClass();
    Tracker t;
    t.owner = hwnd;
    t.flags = uFlags;
    t.openedAt = POINT{x, y};
    t.active = GetActiveWindow();
    Tracker* outer = t_tracker;
    t_tracker = &t;
    if (!(uFlags & TPM_NONOTIFY)) SendMessageW(hwnd, WM_ENTERMENULOOP, TRUE, 0);
    UINT chosen = 0;
    if (OpenLevel(t, hMenu, x, y, nullptr, 0)) {
        HWND oldCapture = GetCapture();
        SetCapture(t.levels[0].hwnd);
        chosen = Run(t);
        if (GetCapture() == t.levels[0].hwnd) ReleaseCapture();
        if (oldCapture && IsWindow(oldCapture) && oldCapture != hwnd) SetCapture(oldCapture);
    }
    CloseAbove(t, 0);
    t_tracker = outer;
    if (!(uFlags & TPM_NONOTIFY) && IsWindow(hwnd)) {
        SendMessageW(hwnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        SendMessageW(hwnd, WM_EXITMENULOOP, TRUE, 0);
    }
    if (uFlags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    if (chosen && !(uFlags & TPM_NONOTIFY) && IsWindow(hwnd)) PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return TRUE;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
    return TrackPopupMenuEx(hMenu, uFlags, x, y, hWnd, nullptr);
}

BOOL EndMenu() {
    if (!t_tracker) return FALSE;
    t_tracker->done = true;
    PostMessageW(t_tracker->owner, WM_NULL, 0, 0);
    return TRUE;
}
