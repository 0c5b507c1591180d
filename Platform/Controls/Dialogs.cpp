// Dialogs from templates (Dialogs.h).

#include "Platform/Controls/Dialogs.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Controls/ControlBase.h"
#include "Platform/System/Error.h"
#include "Platform/System/Resource.h"
#include "Platform/System/ResourceTemplates.h"

namespace {

using vemo::platform::controls::RegisterStandardControls;

struct Dialog {
    DLGPROC user = nullptr;
    HFONT font = nullptr;
    bool ownFont = false;
    int baseX = 6, baseY = 13;  // average character width and height of the font
    int defId = IDOK;
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
};

std::mutex g_lock;
std::map<HWND, Dialog*>& Dialogs() {
    static auto* m = new std::map<HWND, Dialog*>();
    return *m;
}

Dialog* Find(HWND h) {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = Dialogs().find(h);
    return it == Dialogs().end() ? nullptr : it->second;
}

LPCWSTR AtomClass(WORD atom) {
    switch (atom) {
        case 0x80: return L"Button";
        case 0x81: return L"Edit";
        case 0x82: return L"Static";
        case 0x83: return L"ListBox";
        case 0x84: return L"ScrollBar";
        case 0x85: return L"ComboBox";
        default: return nullptr;
    }
}

bool IsPushButton(HWND h) {
    if (!vemo::platform::controls::detail::IsClass(h, L"Button")) return false;
    const LONG_PTR type = GetWindowLongPtrW(h, GWL_STYLE) & 0xF;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

void SetDefault(HWND dlg, Dialog* d, int id) {
    d->defId = id;
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsPushButton(c)) continue;
        SendMessageW(c, BM_SETSTYLE, GetDlgCtrlID(c) == id ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

INT_PTR CALLBACK Wrapper(HWND h, UINT m, WPARAM w, LPARAM l);

// A procedure that put another in its place (a window object binding itself on its first
// message does) keeps the wrapper in front: the new one becomes the dialog's procedure.
void KeepWrapper(HWND h, Dialog* d) {
    if (!IsWindow(h)) return;
    auto now = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(h, DWLP_DLGPROC));
    if (now == Wrapper) return;
    d->user = now;
    SetWindowLongPtrW(h, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(Wrapper));
}

INT_PTR CALLBACK Wrapper(HWND h, UINT m, WPARAM w, LPARAM l) {
    Dialog* d = Find(h);
    if (!d) return FALSE;
    INT_PTR r = d->user ? d->user(h, m, w, l) : FALSE;
    if (m != WM_NCDESTROY) KeepWrapper(h, d);
    if (m == WM_NCDESTROY) {
        {
            std::lock_guard<std::mutex> g(g_lock);
            Dialogs().erase(h);
        }
        if (d->ownFont) DeleteObject(d->font);
        if (!d->modal) delete d;  // the modal loop deletes its own
        return r;
    }
    if (r) return r;
    switch (m) {
        case DM_GETDEFID:
            SetWindowLongPtrW(h, DWLP_MSGRESULT, MAKELONG(d->defId, DC_HASDEFID));
            return TRUE;
        case WM_ERASEBKGND: {
            RECT c;
            GetClientRect(h, &c);
            FillRect(reinterpret_cast<HDC>(w), &c, GetSysColorBrush(COLOR_BTNFACE));
            SetWindowLongPtrW(h, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        case DM_SETDEFID:
            SetDefault(h, d, static_cast<int>(w));
            SetWindowLongPtrW(h, DWLP_MSGRESULT, TRUE);
            return TRUE;
        default:
            return FALSE;
    }
}

struct Creation {
    const vemo::platform::DialogTemplate* tmpl;
    HINSTANCE instance;
    HWND owner;
    DLGPROC user;
    LPARAM param;
    Dialog* dialog;
    bool ok = false;
};

void MeasureFont(Dialog* d) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, d->font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    const wchar_t letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE sz{};
    GetTextExtentPoint32W(dc, letters, 52, &sz);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    if (sz.cx > 0) d->baseX = static_cast<int>((sz.cx / 26 + 1) / 2);
    if (tm.tmHeight > 0) d->baseY = static_cast<int>(tm.tmHeight);
}

int Units(int v, int base, int div) { return static_cast<int>((static_cast<long long>(v) * base + (v >= 0 ? div / 2 : -div / 2)) / div); }

// Made inside WM_INITDIALOG of the template-less dialog: the template applied, then the
// caller's procedure takes over.
void Build(HWND h, Creation* c) {
    Dialog* d = c->dialog;
    const vemo::platform::DialogTemplate& t = *c->tmpl;
    const DWORD style = t.style;
    d->font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    if (t.hasFont && t.pointSize != 0x7FFF) {
        HFONT f = CreateFontW(-static_cast<int>((t.pointSize * 96 + 36) / 72), 0, 0, 0, t.weight ? t.weight : FW_NORMAL,
                              t.italic, FALSE, FALSE, t.extended ? t.charset : DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, t.face.c_str());
        if (f) {
            d->font = f;
            d->ownFont = true;
        }
    }
    MeasureFont(d);

    const DWORD shown = style & WS_VISIBLE;
    const bool child = (style & WS_CHILD) && c->owner;
    SetWindowLongPtrW(h, GWL_STYLE, static_cast<LONG_PTR>(child ? (style & ~(WS_VISIBLE | WS_POPUP)) | WS_CHILD
                                                                : (style & ~(WS_VISIBLE | WS_CHILD)) | WS_POPUP));
    SetWindowLongPtrW(h, GWL_EXSTYLE, static_cast<LONG_PTR>(t.exStyle | ((style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0)));
    SetWindowTextW(h, t.title.c_str());
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(d->font), FALSE);

    // The items.
    bool defFound = false;
    HWND firstTab = nullptr;
    for (const vemo::platform::DialogItemTemplate& it : t.items) {
        LPCWSTR className = it.windowClass.isId ? AtomClass(it.windowClass.id) : it.windowClass.text.c_str();
        if (!className) continue;
        const DWORD istyle = it.style;
        HWND item = CreateWindowExW(it.exStyle, className, it.title.isId ? L"" : it.title.text.c_str(), istyle | WS_CHILD,
                                    Units(it.x, d->baseX, 4), Units(it.y, d->baseY, 8), Units(it.cx, d->baseX, 4),
                                    Units(it.cy, d->baseY, 8), h,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(it.id)), c->instance,
                                    it.creationData.empty() ? nullptr : const_cast<BYTE*>(it.creationData.data()));
        if (!item) {
            if (style & DS_NOFAILCREATE) continue;
            return;  // the dialog fails
        }
        SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(d->font), FALSE);
        if (it.title.isId && vemo::platform::controls::detail::IsClass(item, L"Static") && (istyle & 0x1F) == SS_ICON)
            SendMessageW(item, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(c->instance, MAKEINTRESOURCEW(it.title.id))), 0);
        if (it.title.isId && vemo::platform::controls::detail::IsClass(item, L"Static") && (istyle & 0x1F) == SS_BITMAP)
            SendMessageW(item, STM_SETIMAGE, IMAGE_BITMAP,
                         reinterpret_cast<LPARAM>(LoadImageW(c->instance, MAKEINTRESOURCEW(it.title.id), IMAGE_BITMAP, 0, 0, 0)));
        if (!defFound && vemo::platform::controls::detail::IsClass(item, L"Button") && (istyle & 0xF) == BS_DEFPUSHBUTTON) {
            d->defId = static_cast<int>(it.id);
            defFound = true;
        }
        if (!firstTab && (istyle & WS_TABSTOP) && !(istyle & WS_DISABLED)) firstTab = item;
    }
    const short x = t.x, y = t.y, cx = t.cx, cy = t.cy;

    // Size and place.
    RECT wr{0, 0, Units(cx, d->baseX, 4), Units(cy, d->baseY, 8)};
    AdjustWindowRectEx(&wr, static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(h, GWL_EXSTYLE)));
    const int ww = wr.right - wr.left, wh = wr.bottom - wr.top;
    HWND top = c->owner ? vemo::platform::controls::detail::TopLevelOf(c->owner) : nullptr;
    POINT at;
    if (child) {
        // Inside the parent's client area, at the template's place.
        at = {Units(x, d->baseX, 4), Units(y, d->baseY, 8)};
    } else if (style & DS_CENTER) {
        at = vemo::platform::controls::detail::CentredPlace(top, ww, wh);
    } else {
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        GetMonitorInfoW(top ? MonitorFromWindow(top, MONITOR_DEFAULTTONEAREST) : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY),
                        &mi);
        POINT o{mi.rcWork.left, mi.rcWork.top};
        if (top) {
            o = {0, 0};
            ClientToScreen(top, &o);
        }
        at = vemo::platform::controls::detail::Inside({o.x + Units(x, d->baseX, 4), o.y + Units(y, d->baseY, 8)}, ww, wh,
                                                      mi.rcWork);
    }
    SetWindowPos(h, nullptr, at.x, at.y, ww, wh, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);

    // The caller's procedure takes over.
    d->user = c->user;
    {
        std::lock_guard<std::mutex> g(g_lock);
        Dialogs()[h] = d;
    }
    SetWindowLongPtrW(h, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(Wrapper));
    c->ok = true;
    const INT_PTR focus = d->user ? d->user(h, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTab), c->param) : TRUE;
    if (!IsWindow(h)) return;
    KeepWrapper(h, d);
    if (focus && firstTab) SetFocus(firstTab);
    if (shown && !d->ended) ShowWindow(h, SW_SHOW);
}

INT_PTR CALLBACK Starter(HWND h, UINT m, WPARAM, LPARAM l) {
    if (m == WM_INITDIALOG) {
        Build(h, reinterpret_cast<Creation*>(l));
        return FALSE;
    }
    return FALSE;
}

// In-memory templates have no size: the reader is bounded by this much.
constexpr size_t kIndirectBound = size_t{1} << 24;

HWND Create(HINSTANCE instance, const void* bytes, size_t size, HWND parent, DLGPROC proc, LPARAM param, bool modal,
            Dialog** out) {
    vemo::platform::DialogTemplate tmpl;
    if (!bytes || !vemo::platform::ReadDialogTemplate(bytes, size, tmpl)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    RegisterStandardControls();
    auto* d = new Dialog();
    d->modal = modal;
    Creation c{&tmpl, instance, parent, proc, param, d};
    HWND h = nullptr;
    if ((tmpl.style & WS_CHILD) && parent && !modal) {
        // A child dialog (a pane of its parent) is made as a child window from the start.
        h = CreateWindowExW(0, L"#32770", L"", WS_CHILD, 0, 0, 0, 0, parent, nullptr, instance, nullptr);
        if (h) {
            SetWindowLongPtrW(h, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(Starter));
            SendMessageW(h, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&c));
            if (!IsWindow(h)) h = nullptr;
        }
    } else {
        h = CreateDialogParamW(instance, nullptr, parent, Starter, reinterpret_cast<LPARAM>(&c));
    }
    if (h && !c.ok) {
        DestroyWindow(h);  // an item could not be made
        h = nullptr;
    }
    if (!c.ok) delete d;
    else if (!h && modal) {
        // Destroyed inside WM_INITDIALOG: the wrapper left it to us.
        delete d;
        d = nullptr;
    }
    if (out) *out = h ? d : nullptr;
    return h;
}

}  // namespace

HWND CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate, HWND hWndParent, DLGPROC lpDialogFunc,
                                LPARAM dwInitParam) {
    return Create(hInstance, lpTemplate, kIndirectBound, hWndParent, lpDialogFunc, dwInitParam, false, nullptr);
}

namespace {

// CreateDialogParamW of a template name: the module's RT_DIALOG template when it has one.
HWND MakeFromResource(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param, bool* found) {
    const DWORD before = GetLastError();
    HRSRC res = FindResourceW(instance, name, RT_DIALOG);
    *found = res != nullptr;
    if (!res) {
        SetLastError(before);
        return nullptr;
    }
    HGLOBAL data = LoadResource(instance, res);
    const void* bytes = data ? LockResource(data) : nullptr;
    if (!bytes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Create(instance, bytes, SizeofResource(instance, res), parent, proc, param, false, nullptr);
}

}  // namespace

namespace vemo::platform::controls::detail {
void InstallDialogTemplateMaker() { vemo::platform::window::SetDialogTemplateMaker(&MakeFromResource); }
}  // namespace vemo::platform::controls::detail

namespace {

INT_PTR Modal(HINSTANCE hInstance, const void* bytes, size_t size, HWND hWndParent, DLGPROC lpDialogFunc,
              LPARAM dwInitParam) {
    HWND top = hWndParent && IsWindow(hWndParent) ? vemo::platform::controls::detail::TopLevelOf(hWndParent) : nullptr;
    Dialog* d = nullptr;
    HWND h = Create(hInstance, bytes, size, top, lpDialogFunc, dwInitParam, true, &d);
    if (!h) return -1;
    const bool disabled = top && IsWindowEnabled(top);
    if (disabled) EnableWindow(top, FALSE);
    if (!d->ended) {
        ShowWindow(h, SW_SHOW);
        SetActiveWindow(h);
    }
    WPARAM quitCode = 0;
    const bool quit = !vemo::platform::controls::detail::RunModalLoop(
        [&] { return d->ended; },
        [&](MSG& msg) {
            const bool inside = msg.hwnd && (msg.hwnd == h || IsChild(h, msg.hwnd));
            if (!inside) return false;
            if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN &&
                !(SendMessageW(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg)) & DLGC_WANTALLKEYS)) {
                // Enter: the focused push button, else the default button.
                HWND f = GetFocus();
                const int id = f && IsChild(h, f) && IsPushButton(f) ? GetDlgCtrlID(f) : d->defId;
                SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
                return true;
            }
            return IsDialogMessageW(h, &msg) != FALSE;
        },
        &quitCode);
    if (quit) d->result = 0;
    const INT_PTR result = d->result;
    if (disabled) EnableWindow(top, TRUE);
    if (IsWindow(h)) DestroyWindow(h);
    delete d;
    if (top) SetActiveWindow(top);
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
    return result;
}

}  // namespace

INT_PTR DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    return Modal(hInstance, hDialogTemplate, kIndirectBound, hWndParent, lpDialogFunc, dwInitParam);
}

INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
    HRSRC res = FindResourceW(hInstance, lpTemplateName, RT_DIALOG);
    if (!res) return -1;
    HGLOBAL data = LoadResource(hInstance, res);
    const void* bytes = data ? LockResource(data) : nullptr;
    if (!bytes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return Modal(hInstance, bytes, SizeofResource(hInstance, res), hWndParent, lpDialogFunc, dwInitParam);
}

BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
    Dialog* d = Find(hDlg);
    if (!d) return FALSE;
    d->ended = true;
    d->result = nResult;
    if (!d->modal) ShowWindow(hDlg, SW_HIDE);
    return TRUE;
}

LONG GetDialogBaseUnits() {
    static const LONG units = [] {
        Dialog d;
        d.font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        MeasureFont(&d);
        return static_cast<LONG>(MAKELONG(d.baseX, d.baseY));
    }();
    return units;
}

BOOL MapDialogRect(HWND hDlg, LPRECT lpRect) {
    Dialog* d = Find(hDlg);
    if (!d || !lpRect) return FALSE;
    lpRect->left = Units(lpRect->left, d->baseX, 4);
    lpRect->right = Units(lpRect->right, d->baseX, 4);
    lpRect->top = Units(lpRect->top, d->baseY, 8);
    lpRect->bottom = Units(lpRect->bottom, d->baseY, 8);
    return TRUE;
}
