// Dialogs without templates: the "#32770" class and its default procedure.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Platform/System/Resource.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Internal.h"

namespace vemo::platform::window::detail {

// Registers the dialog class, creates dialogs, gives them their default behaviour and fills their
// controls from resource data. CreateDialogParamW lets the installed template maker try first;
// otherwise it creates an empty window, stores the dialog procedure in DWLP_DLGPROC and then sends
// WM_INITDIALOG. DefDlgProcW reads that slot at each message, so messages that arrive before it is
// set get only the default handling. ExecuteDialogInit walks a block of records and sends their
// texts to the controls they name.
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
        // Reserves the bytes behind the DWLP_ offsets, where the dialog procedure and its message
        // result are kept.
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.lpszClassName = kDialogClass;
        RegisterClassExW(&wc);
    });
}

}  // namespace vemo::platform::window::detail

using namespace vemo::platform::window::detail;

// ---- Dialogs ----------------------------------------------------------------------------

namespace {
// Stays null until a maker is set, and then only the plain empty dialog can be created.
std::atomic<vemo::platform::window::DialogTemplateMaker> g_templateMaker{nullptr};
}  // namespace

void vemo::platform::window::SetDialogTemplateMaker(DialogTemplateMaker maker) { g_templateMaker = maker; }

HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
    if (auto maker = g_templateMaker.load(); maker && lpTemplateName) {
        bool found = false;
        HWND made = maker(hInstance, lpTemplateName, hWndParent, lpDialogFunc, dwInitParam, &found);
        // found tells a missing template from a failed creation: once the template was found, even
        // a null window is the final answer and no empty dialog replaces it.
        if (found) return made;
    }
    HWND h = CreateWindowExW(WS_EX_DLGMODALFRAME, L"#32770", L"", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hWndParent,
                             nullptr, hInstance, nullptr);
    if (!h) return nullptr;
    // This must come before WM_INITDIALOG, which DefDlgProcW could not pass on without the stored
    // procedure.
    SetWindowLongPtrW(h, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(lpDialogFunc));
    SendMessageW(h, WM_INITDIALOG, 0, dwInitParam);
    // The procedure may destroy the dialog while it handles WM_INITDIALOG, and the caller must not
    // get a dead handle.
    return IsWindow(h) ? h : nullptr;
}

LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hDlg, DWLP_DLGPROC));
    if (proc) {
        INT_PTR handled = proc(hDlg, Msg, wParam, lParam);
        if (handled) {
            // For most messages the procedure's result only says whether it handled them and the
            // answer lies in DWLP_MSGRESULT; for WM_INITDIALOG the result is itself the answer.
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
            // A property that is absent or 0 means no default button. For identifier 5 the answer
            // holds 5 in the low word and DC_HASDEFID in the high word, which IsDialogMessageW
            // checks.
            return id ? MAKELONG(id, DC_HASDEFID) : 0;
        }
        case WM_CLOSE:
            // Closing only asks for a cancel: the dialog is not destroyed here, and its procedure
            // decides when the posted command arrives.
            PostMessageW(hDlg, WM_COMMAND, MAKELONG(IDCANCEL, 0), 0);
            return 0;
        case WM_ERASEBKGND: {
            // The dialog's ground: the brush its procedure gives for WM_CTLCOLORDLG, else the
            // face colour (a class brush, when the class has one, as for any window).
            if (DefWindowProcW(hDlg, Msg, wParam, lParam) || !wParam) return wParam ? 1 : 0;
            constexpr UINT kCtlColorDlg = 0x0136;
            // The procedure is called directly because its return value is the brush; sent as a
            // message, the value would be taken as the handled flag.
            HBRUSH brush = proc ? reinterpret_cast<HBRUSH>(proc(hDlg, kCtlColorDlg, wParam, reinterpret_cast<LPARAM>(hDlg)))
                                : nullptr;
            if (!brush) brush = GetSysColorBrush(COLOR_BTNFACE);
            RECT c{};
            GetClientRect(hDlg, &c);
            return FillRect(reinterpret_cast<HDC>(wParam), &c, brush) ? 1 : 0;
        }
        default:
            return DefWindowProcW(hDlg, Msg, wParam, lParam);
    }
}


// ---- Dialog initialisation data -----------------------------------------------------------

namespace {

// A text of the initialisation data: UTF-8 when it is that (our resource compiler's), else
// the ANSI code page's (data made on Windows).
std::wstring InitText(const unsigned char* bytes, size_t size) {
    // Reading stops at the first zero or at the end of the data, so the text need not be
    // terminated.
    size_t n = 0;
    while (n < size && bytes[n]) ++n;
    const std::string text(reinterpret_cast<const char*>(bytes), n);
    if (text.empty()) return {};
    // With MB_ERR_INVALID_CHARS the count is 0 for malformed UTF-8. A lone byte 0xE9 is malformed,
    // for example, so such a text is read in the ANSI code page.
    const int n8 = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n8 > 0) return vemo::text::Utf8ToWide(text);
    return vemo::text::AnsiToWide(text);
}

}  // namespace

namespace vemo::platform::window {

BOOL ExecuteDialogInit(HWND dialog, HINSTANCE module, LPCWSTR templateName) {
    HRSRC res = FindResourceW(module, templateName, MAKEINTRESOURCEW(240));
    if (!res) {
        SetLastError(ERROR_SUCCESS);
        return TRUE;  // no data is nothing to do
    }
    const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module, res)));
    const size_t size = SizeofResource(module, res);
    BOOL ok = TRUE;
    DWORD error = ERROR_SUCCESS;
    size_t at = 0;
    for (;;) {
        if (at + 2 > size) {  // the block ends without its closing 0
            ok = FALSE;
            error = ERROR_INVALID_DATA;
            break;
        }
        WORD id = 0, message = 0;
        // A record is a 2-byte identifier, a 2-byte message, a 4-byte length and then the text.
        // With 3 bytes of text the next record starts 11 bytes on, at an odd offset, hence memcpy
        // instead of a cast pointer.
        std::memcpy(&id, data + at, 2);
        if (id == 0) break;
        DWORD length = 0;
        if (at + 8 > size) {
            ok = FALSE;
            error = ERROR_INVALID_DATA;
            break;
        }
        std::memcpy(&message, data + at + 2, 2);
        std::memcpy(&length, data + at + 4, 4);
        at += 8;
        // The subtraction cannot wrap, since the header check above proved that at is no larger
        // than size.
        if (length > size - at) {
            ok = FALSE;
            error = ERROR_INVALID_DATA;
            break;
        }
        HWND item = GetDlgItem(dialog, id);
        // 0x0401 and 0x0403 are LB_ADDSTRING and CB_ADDSTRING in the data's 16-bit numbering.
        const UINT add = message == 0x0401 ? 0x0180 : message == 0x0403 ? 0x0143 : 0;
        if (!item) {
            // A missing control makes the result FALSE but the walk goes on, so the other controls
            // are still filled; damaged data ends it.
            ok = FALSE;
            error = ERROR_CONTROL_ID_NOT_FOUND;
        } else if (add) {
            const std::wstring text = InitText(data + at, length);
            // LB_ERR and LB_ERRSPACE, like their combo box twins, are negative; an index from 0 up
            // is success.
            if (SendMessageW(item, add, 0, reinterpret_cast<LPARAM>(text.c_str())) < 0) ok = FALSE;
        }
        at += length;
    }
    if (!ok) SetLastError(error);
    return ok;
}

}  // namespace vemo::platform::window
