// Dialogs without templates: the "#32770" class and its default procedure.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Platform/Window/Internal.h"

namespace vemo::platform::window::detail {

const wchar_t kDialogClass[] = L"#32770";
// The default button's identifier set by DM_SETDEFID.
const wchar_t kDefIdProperty[] = L"VemoDialogDefId";

void EnsureDialogClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = DefDlgProcW;
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.lpszClassName = kDialogClass;
        RegisterClassExW(&wc);
    });
}

}  // namespace vemo::platform::window::detail

using namespace vemo::platform::window::detail;

// ---- Dialogs ----------------------------------------------------------------------------

namespace {
std::atomic<vemo::platform::window::DialogTemplateMaker> g_templateMaker{nullptr};
}  // namespace

void vemo::platform::window::SetDialogTemplateMaker(DialogTemplateMaker maker) { g_templateMaker = maker; }

HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
    if (auto maker = g_templateMaker.load(); maker && lpTemplateName) {
        bool found = false;
        HWND made = maker(hInstance, lpTemplateName, hWndParent, lpDialogFunc, dwInitParam, &found);
        if (found) return made;
    }
    HWND h = CreateWindowExW(WS_EX_DLGMODALFRAME, L"#32770", L"", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hWndParent,
                             nullptr, hInstance, nullptr);
    if (!h) return nullptr;
    SetWindowLongPtrW(h, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(lpDialogFunc));
    SendMessageW(h, WM_INITDIALOG, 0, dwInitParam);
    return IsWindow(h) ? h : nullptr;
}

LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hDlg, DWLP_DLGPROC));
    if (proc) {
        INT_PTR handled = proc(hDlg, Msg, wParam, lParam);
        if (handled) {
            if (Msg == WM_INITDIALOG) return handled;
            return IsWindow(hDlg) ? GetWindowLongPtrW(hDlg, DWLP_MSGRESULT) : 0;
        }
    }
    switch (Msg) {
        case WM_INITDIALOG:
            return 0;
        case DM_SETDEFID:
            SetPropW(hDlg, kDefIdProperty, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(LOWORD(wParam))));
            return TRUE;
        case DM_GETDEFID: {
            const auto id = reinterpret_cast<uintptr_t>(GetPropW(hDlg, kDefIdProperty));
            return id ? MAKELONG(id, DC_HASDEFID) : 0;
        }
        case WM_CLOSE:
            PostMessageW(hDlg, WM_COMMAND, MAKELONG(IDCANCEL, 0), 0);
            return 0;
        default:
            return DefWindowProcW(hDlg, Msg, wParam, lParam);
    }
}

