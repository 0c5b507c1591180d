// Message boxes drawn by the controls layer (MessageBoxes.h).

#include "Platform/Controls/MessageBoxes.h"

#include <cwchar>
#include <cwctype>
#include <algorithm>
#include <vector>

#include "Platform/Controls/ControlBase.h"
#include "Platform/Gdi/Icons.h"
#include "Platform/Window/UiScript.h"

namespace vemo::platform::controls {
namespace {

constexpr int kTextId = 0xFFFF;
constexpr int kIconId = 20;
constexpr int kMargin = 20;       // around the text and the icon
constexpr int kTextWidth = 400;   // where the text wraps
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 8;
constexpr int kBandPad = 11;      // above and below the buttons

struct ButtonSpec {
    int id;
    const wchar_t* text;
};

std::vector<ButtonSpec> ButtonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: return {{IDOK, L"确定"}, {IDCANCEL, L"取消"}};
        case MB_ABORTRETRYIGNORE: return {{IDABORT, L"中止(&A)"}, {IDRETRY, L"重试(&R)"}, {IDIGNORE, L"忽略(&I)"}};
        case MB_YESNOCANCEL: return {{IDYES, L"是(&Y)"}, {IDNO, L"否(&N)"}, {IDCANCEL, L"取消"}};
        case MB_YESNO: return {{IDYES, L"是(&Y)"}, {IDNO, L"否(&N)"}};
        case MB_RETRYCANCEL: return {{IDRETRY, L"重试(&R)"}, {IDCANCEL, L"取消"}};
        case MB_CANCELTRYCONTINUE: return {{IDCANCEL, L"取消"}, {IDTRYAGAIN, L"重试(&T)"}, {IDCONTINUE, L"继续(&C)"}};
        default: return {{IDOK, L"确定"}};
    }
}

LPCWSTR IconOf(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND: return IDI_HAND;
        case MB_ICONQUESTION: return IDI_QUESTION;
        case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
        case MB_ICONASTERISK: return IDI_ASTERISK;
        default: return nullptr;
    }
}

struct Box {
    UINT type = 0;
    std::vector<ButtonSpec> buttons;
    int defaultId = IDOK;
    int cancelId = 0;   // what Esc and closing answer (0: nothing)
    int bandTop = 0;    // client y where the button band starts
    int answer = 0;
    bool done = false;
};

Box* BoxOf(HWND h) { return reinterpret_cast<Box*>(GetWindowLongPtrW(h, DWLP_USER)); }

void Answer(HWND h, int id) {
    Box* b = BoxOf(h);
    if (!b || b->done || id == 0) return;
    b->answer = id;
    b->done = true;
}

bool IsBoxButton(const Box& b, int id) {
    return std::any_of(b.buttons.begin(), b.buttons.end(), [id](const ButtonSpec& s) { return s.id == id; });
}

INT_PTR CALLBACK BoxProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_INITDIALOG:
            SetWindowLongPtrW(h, DWLP_USER, l);
            return TRUE;
        case WM_ERASEBKGND: {
            Box* b = BoxOf(h);
            RECT c;
            GetClientRect(h, &c);
            HDC dc = reinterpret_cast<HDC>(w);
            RECT top = c, band = c;
            top.bottom = band.top = b ? b->bandTop : c.bottom;
            FillRect(dc, &top, GetSysColorBrush(COLOR_WINDOW));
            FillRect(dc, &band, GetSysColorBrush(COLOR_BTNFACE));
            SetWindowLongPtrW(h, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(w);
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            const auto brush = reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
            SetWindowLongPtrW(h, DWLP_MSGRESULT, brush);
            return brush;
        }
        case WM_COMMAND: {
            Box* b = BoxOf(h);
            if (!b) return FALSE;
            const int id = LOWORD(w);
            if (l && HIWORD(w) == BN_CLICKED && IsBoxButton(*b, id)) Answer(h, id);
            else if (!l && id == IDCANCEL) Answer(h, b->cancelId);  // closed
            return TRUE;
        }
        default:
            return FALSE;
    }
}

// The mnemonic letter of a button's text ("是(&Y)" gives 'Y'), 0 when none.
wchar_t Mnemonic(const wchar_t* text) {
    for (const wchar_t* p = text; *p; ++p)
        if (p[0] == L'&' && p[1]) return static_cast<wchar_t>(std::towupper(p[1]));
    return 0;
}

HWND FocusedButton(HWND box) {
    HWND f = GetFocus();
    return f && GetParent(f) == box && detail::IsClass(f, L"Button") ? f : nullptr;
}

// Keys the box answers itself before the dialog manager: true when taken.
bool BoxKey(HWND box, const MSG& msg) {
    Box* b = BoxOf(box);
    if (!b || (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)) return false;
    const WPARAM vk = msg.wParam;
    if (vk == VK_RETURN) {
        HWND f = FocusedButton(box);
        Answer(box, f ? GetDlgCtrlID(f) : b->defaultId);
        return true;
    }
    if (vk == VK_ESCAPE) {
        Answer(box, b->cancelId);
        return true;
    }
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        for (const ButtonSpec& s : b->buttons)
            if (Mnemonic(s.text) == static_cast<wchar_t>(vk)) {
                Answer(box, s.id);
                return true;
            }
    }
    return false;
}

}  // namespace

HWND CreateMessageBoxWindow(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
    RegisterStandardControls();
    auto* box = new Box();
    box->type = type;
    box->buttons = ButtonsOf(type);
    size_t def = (type & MB_DEFMASK) >> 8;
    if (def >= box->buttons.size()) def = 0;
    box->defaultId = box->buttons[def].id;
    if (IsBoxButton(*box, IDCANCEL)) box->cancelId = IDCANCEL;
    else if (box->buttons.size() == 1) box->cancelId = IDOK;

    HWND h = CreateDialogParamW(nullptr, nullptr, owner, BoxProc, reinterpret_cast<LPARAM>(box));
    if (!h) {
        delete box;
        return nullptr;
    }
    SetWindowTextW(h, caption.c_str());
    if (type & (MB_TOPMOST | MB_SYSTEMMODAL)) SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));

    // Measure the text and the buttons.
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, font);
    RECT tr{0, 0, kTextWidth, 0};
    const std::wstring shown = text.empty() ? L" " : text;
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &tr,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    std::vector<int> widths;
    for (const ButtonSpec& s : box->buttons) {
        SIZE sz{};
        const std::wstring label = s.text;
        GetTextExtentPoint32W(dc, label.c_str(), static_cast<int>(label.size()), &sz);
        widths.push_back(std::max<int>(88, sz.cx + 24));
    }
    SelectObject(dc, old);
    ReleaseDC(h, dc);

    LPCWSTR iconName = IconOf(type);
    const int iconSize = 32;
    const int textLeft = iconName ? kMargin + iconSize + 12 : kMargin;
    const int textW = tr.right - tr.left, textH = tr.bottom - tr.top;
    int textTop = kMargin;
    if (iconName && textH < iconSize) textTop += (iconSize - textH) / 2;
    const int upper = std::max(textTop + textH, iconName ? kMargin + iconSize : 0) + kMargin;
    int buttonsW = 0;
    for (int bw : widths) buttonsW += bw;
    buttonsW += kButtonGap * static_cast<int>(widths.size() - 1);
    const int clientW = std::max({textLeft + textW + kMargin, buttonsW + 2 * 12, 200});
    const int clientH = upper + kBandPad * 2 + kButtonHeight;
    box->bandTop = upper;

    if (iconName) {
        HWND icon = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE | SS_ICON, kMargin, kMargin, iconSize,
                                    iconSize, h, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIconId)), nullptr, nullptr);
        SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, iconName)), 0);
    }
    HWND label = CreateWindowExW(0, L"Static", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, textLeft,
                                 textTop, textW + 1, textH, h, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextId)),
                                 nullptr, nullptr);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    int x = clientW - 12 - buttonsW;
    for (size_t i = 0; i < box->buttons.size(); ++i) {
        const ButtonSpec& s = box->buttons[i];
        const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (s.id == box->defaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        HWND b = CreateWindowExW(0, L"Button", s.text, style, x, upper + kBandPad, widths[i], kButtonHeight, h,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(s.id)), nullptr, nullptr);
        SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        x += widths[i] + kButtonGap;
    }

    // The window around the client area, centred on the owner inside the work area.
    RECT wr{0, 0, clientW, clientH};
    AdjustWindowRectEx(&wr, static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(h, GWL_EXSTYLE)));
    const int ww = wr.right - wr.left, wh = wr.bottom - wr.top;
    const POINT at = detail::CentredPlace(owner, ww, wh);
    SetWindowPos(h, nullptr, at.x, at.y, ww, wh, SWP_NOZORDER | SWP_NOACTIVATE);
    return h;
}

int RunMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type, RECT* shownAt) {
    HWND top = owner && IsWindow(owner) ? detail::TopLevelOf(owner) : nullptr;
    HWND box = CreateMessageBoxWindow(top, text, caption, type);
    if (!box) return 0;
    Box* b = BoxOf(box);
    const bool disabled = top && IsWindowEnabled(top);
    if (disabled) EnableWindow(top, FALSE);
    ShowWindow(box, SW_SHOW);
    SetForegroundWindow(box);
    SetActiveWindow(box);
    SetFocus(GetDlgItem(box, b->defaultId));
    if (shownAt) GetWindowRect(box, shownAt);

    WPARAM quitCode = 0;
    const bool quit = !detail::RunModalLoop(
        [&] {
            int scripted = 0;
            if (!b->done && window::TakeScriptButtonAnswer(&scripted)) Answer(box, scripted);
            return b->done;
        },
        [&](MSG& msg) {
            const bool inside = msg.hwnd && (msg.hwnd == box || IsChild(box, msg.hwnd));
            return inside && (BoxKey(box, msg) || IsDialogMessageW(box, &msg));
        },
        &quitCode);
    if (quit) b->answer = b->defaultId;
    const int answer = b->answer;
    if (disabled) EnableWindow(top, TRUE);
    DestroyWindow(box);
    delete b;
    if (top) SetActiveWindow(top);
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
    return answer;
}

namespace detail {

void InstallMessageBoxPresenter() {
    window::SetMessageBoxPresenter([](HWND owner, const std::wstring& text, const std::wstring& caption, UINT type,
                                      RECT* shownAt) { return RunMessageBox(owner, text, caption, type, shownAt); });
}

}  // namespace detail

}  // namespace vemo::platform::controls

BOOL MessageBeep(UINT type) {
    wchar_t hex[16];
    std::swprintf(hex, 16, L"%X", type);
    vemo::platform::window::TraceUiLine({L"beep", hex});
    return TRUE;
}
