// A flat painter for themed parts (each state its own fill and border) and the classic frame
// controls, drawn with the layer's own shapes.
#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <mutex>
#include <set>
#include <string>

#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/Theme.h"
#include "Platform/System/Error.h"

namespace {

// Sorts controls into the families the painter tells apart. OpenThemeData picks one value from the
// caller's class list and stores it behind the handle; DrawThemeBackground later switches on it,
// since the same part and state numbers mean different things in each family. Tab, TreeView and
// ListView have no case of their own there and share the default look.
enum class ThemeClass { Button, ComboBox, ScrollBar, Tab, TreeView, ListView };

// The object an HTHEME points to. The set in Themes() holds every open one, and CloseThemeData is
// where it is deleted.
struct Theme {
    ThemeClass cls;
};

// Allocated once and deliberately not deleted, so the lock still works for calls made while static
// objects are being destroyed at exit.
std::mutex& ThemesLock() {
    static auto* m = new std::mutex;
    return *m;
}
// The open handles, to be touched only with ThemesLock held. It is kept alive until the process
// ends, like the lock.
std::set<Theme*>& Themes() {
    static auto* s = new std::set<Theme*>;
    return *s;
}

// The environment is read on every call, and only the exact value 1 turns themes off. Handles
// opened earlier go on drawing, because the drawing functions do not ask here.
bool NoTheme() {
    const char* v = std::getenv("VEMO_NO_THEME");
    return v && std::string(v) == "1";
}

// Looks the handle up by address alone and does not dereference it, so a null, foreign or already
// closed handle gives nullptr instead of a bad read.
Theme* FindTheme(HTHEME h) {
    std::lock_guard<std::mutex> g(ThemesLock());
    auto* t = static_cast<Theme*>(h);
    return Themes().count(t) ? t : nullptr;
}

void Fill(HDC hdc, const RECT& r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(hdc, &r, b);
    DeleteObject(b);
}

void Frame(HDC hdc, const RECT& r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FrameRect(hdc, &r, b);
    DeleteObject(b);
}

// A filled triangle pointing up (0), down (1), left (2) or right (3), centred in r.
void Arrow(HDC hdc, const RECT& r, int direction, COLORREF c) {
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // A quarter of the shorter side, but at least 2 so that tiny buttons still show an arrow. In a
    // 17 by 17 rectangle at the origin the centre is (8, 8) and s is 4, so the down arrow has its
    // base from (4, 6) to (12, 6) and its tip at (8, 11).
    const int s = std::max<int>(2, std::min<int>(r.right - r.left, r.bottom - r.top) / 4);
    POINT p[3];
    switch (direction) {
        case 0: p[0] = {cx - s, cy + s / 2}; p[1] = {cx + s, cy + s / 2}; p[2] = {cx, cy - s / 2 - 1}; break;
        case 1: p[0] = {cx - s, cy - s / 2}; p[1] = {cx + s, cy - s / 2}; p[2] = {cx, cy + s / 2 + 1}; break;
        case 2: p[0] = {cx + s / 2, cy - s}; p[1] = {cx + s / 2, cy + s}; p[2] = {cx - s / 2 - 1, cy}; break;
        default: p[0] = {cx - s / 2, cy - s}; p[1] = {cx - s / 2, cy + s}; p[2] = {cx + s / 2 + 1, cy}; break;
    }
    HBRUSH b = CreateSolidBrush(c);
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ ob = SelectObject(hdc, b), op = SelectObject(hdc, pen);
    Polygon(hdc, p, 3);
    // The old objects go back first, because GDI does not delete a brush or pen properly while it
    // is selected into a device context.
    SelectObject(hdc, ob);
    SelectObject(hdc, op);
    DeleteObject(b);
    DeleteObject(pen);
}

void Check(HDC hdc, const RECT& r, COLORREF c) {
    HPEN pen = CreatePen(PS_SOLID, 2, c);
    HGDIOBJ op = SelectObject(hdc, pen);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The tick is placed by fractions of the box, so it scales. In a box of 13 its points are (2,
    // 6), (5, 9) and (10, 3) from the corner.
    MoveToEx(hdc, r.left + w / 5, r.top + h / 2, nullptr);
    LineTo(hdc, r.left + w * 2 / 5, r.top + h * 3 / 4);
    LineTo(hdc, r.left + w * 4 / 5, r.top + h / 4);
    SelectObject(hdc, op);
    DeleteObject(pen);
}

void Dot(HDC hdc, const RECT& r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    HGDIOBJ ob = SelectObject(hdc, b), op = SelectObject(hdc, GetStockObject(NULL_PEN));
    // A quarter of each side is left as margin: 3 pixels in a box of 13, so the bounds passed on
    // run from 3 to 11.
    const int w = (r.right - r.left) / 4, h = (r.bottom - r.top) / 4;
    Ellipse(hdc, r.left + w, r.top + h, r.right - w + 1, r.bottom - h + 1);
    SelectObject(hdc, ob);
    SelectObject(hdc, op);
    DeleteObject(b);
}

// normal, hot, pressed, disabled, defaulted/focused
struct Look {
    // The face, the one-pixel outline, and the colour of the arrow, tick or dot on top.
    COLORREF fill, border, mark;
};
// The kinds follow the push button states 1 to 5. Kind 1 and any number outside 2 to 5 get the
// normal look, so callers need not check the range.
Look LookOf(int kind) {
    switch (kind) {
        case 2: return {RGB(229, 241, 251), RGB(0, 120, 215), RGB(0, 0, 0)};
        case 3: return {RGB(204, 228, 247), RGB(0, 84, 153), RGB(0, 0, 0)};
        case 4: return {RGB(245, 245, 245), RGB(191, 191, 191), RGB(160, 160, 160)};
        case 5: return {RGB(225, 225, 225), RGB(0, 120, 215), RGB(0, 0, 0)};
        default: return {RGB(225, 225, 225), RGB(173, 173, 173), RGB(0, 0, 0)};
    }
}

// A square box of 13 pixels centred in r (check boxes and radio buttons).
RECT Box(const RECT& r) {
    // The size is fixed, not scaled: 17 pixels of width leave a margin of 2 on each side, while 11
    // give an offset of -1 and the box sticks out of r. GetThemePartSize reports the same 13, so
    // change both together.
    const int s = 13;
    const int x = r.left + (r.right - r.left - s) / 2, y = r.top + (r.bottom - r.top - s) / 2;
    return RECT{x, y, x + s, y + s};
}

}  // namespace

// Tries the names in the semicolon list from left to right, ignoring case, and the first known one
// wins: "Foo;Button" gives a Button theme. The result is null when themes are off, the list is
// null or no name is known. A handle returned here must go back to CloseThemeData.
HTHEME OpenThemeData(HWND, LPCWSTR classes) {
    if (NoTheme() || !classes) return nullptr;
    std::wstring list(classes);
    size_t start = 0;
    // Equality is allowed so that an empty list or a trailing semicolon yields one last empty
    // name, which matches nothing. After the last name, start becomes size + 1 and ends the loop.
    while (start <= list.size()) {
        size_t end = list.find(L';', start);
        if (end == std::wstring::npos) end = list.size();
        std::wstring name = list.substr(start, end - start);
        for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
        // Stays unset for an unknown name, so it may be read only when known is true.
        ThemeClass cls;
        bool known = true;
        if (name == L"BUTTON") cls = ThemeClass::Button;
        else if (name == L"COMBOBOX") cls = ThemeClass::ComboBox;
        else if (name == L"SCROLLBAR") cls = ThemeClass::ScrollBar;
        else if (name == L"TAB") cls = ThemeClass::Tab;
        else if (name == L"TREEVIEW") cls = ThemeClass::TreeView;
        else if (name == L"LISTVIEW") cls = ThemeClass::ListView;
        else known = false;
        if (known) {
            auto* t = new Theme{cls};
            std::lock_guard<std::mutex> g(ThemesLock());
            Themes().insert(t);
            return t;
        }
        start = end + 1;
    }
    return nullptr;
}

HRESULT CloseThemeData(HTHEME h) {
    std::lock_guard<std::mutex> g(ThemesLock());
    auto* t = static_cast<Theme*>(h);
    // Erasing and testing in one step under the lock means a handle is deleted once at most; a
    // second close finds nothing and returns the error.
    if (!Themes().erase(t)) return E_INVALIDARG;
    delete t;
    return S_OK;
}

BOOL IsThemeActive() { return NoTheme() ? FALSE : TRUE; }
BOOL IsAppThemed() { return IsThemeActive(); }

HRESULT DrawThemeBackground(HTHEME h, HDC hdc, int part, int state, LPCRECT pRect, LPCRECT clip) {
    Theme* t = FindTheme(h);
    if (!t || !pRect) return E_INVALIDARG;
    // The clip and any selected objects are undone by the matching RestoreDC at the end, so the
    // cases below must leave with break, not return.
    const int saved = SaveDC(hdc);
    if (!saved) return E_INVALIDARG;
    if (clip) IntersectClipRect(hdc, clip->left, clip->top, clip->right, clip->bottom);
    const RECT r = *pRect;
    switch (t->cls) {
        case ThemeClass::Button:
            if (part == BP_CHECKBOX || part == BP_RADIOBUTTON) {
                // States 1-4 unchecked, 5-8 checked, 9-12 mixed (check boxes): normal, hot, pressed, disabled.
                const int kind = (state - 1) % 4 + 1;
                // State 6 gives kind 2 and mark 1, hot and checked; state 12 gives kind 4 and mark
                // 2, disabled and mixed.
                const int mark = (state - 1) / 4;
                const Look look = LookOf(kind);
                const RECT box = Box(r);
                if (part == BP_RADIOBUTTON) {
                    // The normal look has a grey face meant for push buttons, so an idle radio
                    // button or check box is made white instead.
                    HBRUSH b = CreateSolidBrush(kind == 1 ? RGB(255, 255, 255) : look.fill);
                    HPEN pen = CreatePen(PS_SOLID, 1, look.border);
                    HGDIOBJ ob = SelectObject(hdc, b), op = SelectObject(hdc, pen);
                    Ellipse(hdc, box.left, box.top, box.right, box.bottom);
                    SelectObject(hdc, ob);
                    SelectObject(hdc, op);
                    DeleteObject(b);
                    DeleteObject(pen);
                    if (mark) Dot(hdc, box, look.mark);
                } else {
                    Fill(hdc, box, kind == 1 ? RGB(255, 255, 255) : look.fill);
                    Frame(hdc, box, look.border);
                    if (mark == 1) Check(hdc, box, look.mark);
                    if (mark == 2) {
                        RECT inner = box;
                        // Leaves a 7-pixel square inside the box of 13 as the mixed mark.
                        InflateRect(&inner, -3, -3);
                        Fill(hdc, inner, look.mark);
                    }
                }
            } else {
                // Reached by every other part of the class, not only the push button; the state is
                // used directly as the kind.
                const Look look = LookOf(state);
                Fill(hdc, r, look.fill);
                Frame(hdc, r, look.border);
                // A second outline one pixel further in makes the border of the default button two
                // pixels thick.
                if (state == PBS_DEFAULTED) {
                    RECT inner = r;
                    InflateRect(&inner, -1, -1);
                    Frame(hdc, inner, look.border);
                }
            }
            break;
        case ThemeClass::ComboBox: {
            const Look look = LookOf(state == CBB_FOCUSED ? 3 : state);
            if (part == CP_DROPDOWNBUTTON) {
                Fill(hdc, r, look.fill);
                Arrow(hdc, r, 1, look.mark);
            } else {
                // Only the drop-down button takes the coloured face; the other parts stay white
                // unless disabled.
                Fill(hdc, r, state == CBB_DISABLED ? look.fill : RGB(255, 255, 255));
            }
            Frame(hdc, r, look.border);
            break;
        }
        case ThemeClass::ScrollBar: {
            if (part == SBP_ARROWBTN) {
                // 1-4 up, 5-8 down, 9-12 left, 13-16 right; each normal, hot, pressed, disabled.
                const int direction = std::clamp((state - 1) / 4, 0, 3);
                // State 6 gives direction 1 and kind 2, a hot down arrow. The clamp keeps the
                // direction within the four that Arrow draws.
                const Look look = LookOf((state - 1) % 4 + 1);
                Fill(hdc, r, look.fill);
                Arrow(hdc, r, direction, look.mark);
            } else if (part == SBP_THUMBBTNHORZ || part == SBP_THUMBBTNVERT) {
                const COLORREF fills[] = {RGB(205, 205, 205), RGB(166, 166, 166), RGB(96, 96, 96), RGB(234, 234, 234)};
                // The clamp keeps the index within the four colours for any state number.
                Fill(hdc, r, fills[std::clamp(state, 1, 4) - 1]);
            } else if (part >= SBP_LOWERTRACKHORZ && part <= SBP_UPPERTRACKVERT) {
                // The range test above relies on the four track parts having consecutive numbers.
                const COLORREF fills[] = {RGB(240, 240, 240), RGB(232, 232, 232), RGB(218, 218, 218), RGB(248, 248, 248)};
                Fill(hdc, r, fills[std::clamp(state, 1, 4) - 1]);
            } else if (part == SBP_GRIPPERHORZ || part == SBP_GRIPPERVERT) {
                const COLORREF c = state == SCRBS_DISABLED ? RGB(200, 200, 200) : state == SCRBS_PRESSED ? RGB(255, 255, 255) : RGB(110, 110, 110);
                const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
                // Three lines at offsets -2, 0 and 2 from the centre, each 1 pixel thick and 7
                // long, lying across the direction in which the thumb moves.
                for (int i = -2; i <= 2; i += 2) {
                    const RECT line = part == SBP_GRIPPERHORZ ? RECT{cx + i, cy - 3, cx + i + 1, cy + 4} : RECT{cx - 3, cy + i, cx + 4, cy + i + 1};
                    Fill(hdc, line, state == SCRBS_HOT ? RGB(0, 120, 215) : c);
                }
            }
            break;
        }
        default: {
            const Look look = LookOf(std::clamp(state, 1, 5));
            Fill(hdc, r, look.fill);
            Frame(hdc, r, look.border);
            break;
        }
    }
    RestoreDC(hdc, saved);
    return S_OK;
}

HRESULT DrawThemeText(HTHEME h, HDC hdc, int, int state, LPCWSTR text, int cch, DWORD flags, DWORD, LPCRECT pRect) {
    if (!FindTheme(h) || !pRect || !text) return E_INVALIDARG;
    const int saved = SaveDC(hdc);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, state == PBS_DISABLED ? RGB(160, 160, 160) : RGB(0, 0, 0));
    // A copy, because DrawTextW may write to its rectangle, for example with DT_CALCRECT, and the
    // caller's is const.
    RECT r = *pRect;
    DrawTextW(hdc, text, cch, &r, flags);
    RestoreDC(hdc, saved);
    return S_OK;
}

// Fixed sizes come first, then the size of the caller's rectangle, then zero. The state and the
// kind of size asked for make no difference.
HRESULT GetThemePartSize(HTHEME h, HDC, int part, int, LPCRECT prc, enum THEMESIZE, SIZE* psz) {
    Theme* t = FindTheme(h);
    if (!t || !psz) return E_INVALIDARG;
    if (t->cls == ThemeClass::Button && (part == BP_CHECKBOX || part == BP_RADIOBUTTON)) *psz = SIZE{13, 13};
    else if (t->cls == ThemeClass::ScrollBar) *psz = SIZE{17, 17};
    else if (prc) *psz = SIZE{prc->right - prc->left, prc->bottom - prc->top};
    else *psz = SIZE{0, 0};
    return S_OK;
}

// Needs no theme handle and draws in system colours. The caller's rectangle is changed only for a
// push button with DFCS_ADJUSTRECT.
BOOL DrawFrameControl(HDC hdc, LPRECT lprc, UINT type, UINT state) {
    if (!lprc) return FALSE;
    RECT r = *lprc;
    const bool pushed = state & (DFCS_PUSHED | DFCS_CHECKED);
    const bool inactive = state & DFCS_INACTIVE;
    const bool flat = state & DFCS_FLAT;
    const COLORREF mark = inactive ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_BTNTEXT);
    // Draws edge and face and returns the area left inside them, working on a copy of r. A flat
    // control looks the same whether down or not. The system colour brushes belong to the system
    // and are not deleted.
    auto button = [&](bool down) {
        RECT e = r;
        if (flat) {
            FrameRect(hdc, &e, GetSysColorBrush(COLOR_BTNSHADOW));
            InflateRect(&e, -1, -1);
            FillRect(hdc, &e, GetSysColorBrush(COLOR_BTNFACE));
        } else {
            DrawEdge(hdc, &e, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
        }
        return e;
    };
    switch (type) {
        case DFC_BUTTON: {
            if (state & DFCS_BUTTONPUSH) {
                const RECT inside = button(pushed);
                // Hot (under the pointer): a highlight line inside the edge.
                if ((state & DFCS_HOT) && !inactive && !pushed) {
                    RECT hot = inside;
                    FrameRect(hdc, &hot, GetSysColorBrush(COLOR_HOTLIGHT));
                }
                if (state & DFCS_ADJUSTRECT) *lprc = inside;
                return TRUE;
            }
            RECT box = Box(r);
            if (state & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE)) {
                // The test reads as (state & DFCS_PUSHED) || inactive. It does not use pushed,
                // which is also true for DFCS_CHECKED and would grey every checked button.
                HBRUSH b = CreateSolidBrush(state & DFCS_PUSHED || inactive ? GetSysColor(COLOR_BTNFACE) : RGB(255, 255, 255));
                HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
                HGDIOBJ ob = SelectObject(hdc, b), op = SelectObject(hdc, pen);
                Ellipse(hdc, box.left, box.top, box.right, box.bottom);
                SelectObject(hdc, ob);
                SelectObject(hdc, op);
                DeleteObject(b);
                DeleteObject(pen);
                if (state & DFCS_CHECKED) Dot(hdc, box, mark);
                return TRUE;
            }
            // Check boxes (and three-state ones, whose checked look is greyed).
            if (flat) FrameRect(hdc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
            else DrawEdge(hdc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
            // Does for the flat outline what BF_ADJUST does for the sunken edge, so the fill below
            // does not cover the border.
            if (flat) InflateRect(&box, -1, -1);
            FillRect(hdc, &box, GetSysColorBrush(state & DFCS_PUSHED || inactive ? COLOR_BTNFACE : COLOR_WINDOW));
            if (state & DFCS_CHECKED) Check(hdc, box, (state & DFCS_BUTTON3STATE) ? GetSysColor(COLOR_GRAYTEXT) : mark);
            return TRUE;
        }
        case DFC_SCROLL: {
            const RECT face = button(state & DFCS_PUSHED);
            // The low byte holds which control it is; flags such as DFCS_PUSHED lie above it and
            // must be masked off before comparing.
            const UINT kind = state & 0xFF;
            // Translates to the numbering of Arrow. Down, the combo box button and any other kind
            // point down.
            int direction = kind == DFCS_SCROLLUP ? 0 : kind == DFCS_SCROLLLEFT ? 2 : kind == DFCS_SCROLLRIGHT ? 3 : 1;
            RECT at = face;
            // The arrow moves one pixel right and down with the pressed face.
            if (state & DFCS_PUSHED) OffsetRect(&at, 1, 1);
            Arrow(hdc, at, direction, mark);
            return TRUE;
        }
        case DFC_CAPTION: {
            RECT face = button(state & DFCS_PUSHED);
            InflateRect(&face, -3, -3);
            HPEN pen = CreatePen(PS_SOLID, 2, mark);
            HGDIOBJ op = SelectObject(hdc, pen);
            switch (state & 0xFF) {
                case DFCS_CAPTIONCLOSE:
                    MoveToEx(hdc, face.left, face.top, nullptr);
                    LineTo(hdc, face.right, face.bottom);
                    MoveToEx(hdc, face.right, face.top, nullptr);
                    LineTo(hdc, face.left, face.bottom);
                    break;
                case DFCS_CAPTIONMIN: {
                    RECT bar{face.left, face.bottom - 2, face.right, face.bottom};
                    FillRect(hdc, &bar, GetSysColorBrush(inactive ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
                    break;
                }
                case DFCS_CAPTIONRESTORE: {
                    // The rear window is drawn first; the front one is then filled with the face
                    // colour to hide the part of the outline it overlaps.
                    RECT back{face.left + 2, face.top, face.right, face.bottom - 2};
                    FrameRect(hdc, &back, GetSysColorBrush(inactive ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
                    RECT front{face.left, face.top + 2, face.right - 2, face.bottom};
                    FillRect(hdc, &front, GetSysColorBrush(COLOR_BTNFACE));
                    FrameRect(hdc, &front, GetSysColorBrush(inactive ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
                    break;
                }
                // Any caption kind not named above gets a window outline with a two-pixel title
                // bar.
                default: {
                    FrameRect(hdc, &face, GetSysColorBrush(inactive ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
                    RECT top{face.left, face.top, face.right, face.top + 2};
                    FillRect(hdc, &top, GetSysColorBrush(inactive ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
                    break;
                }
            }
            SelectObject(hdc, op);
            DeleteObject(pen);
            return TRUE;
        }
        default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
}
