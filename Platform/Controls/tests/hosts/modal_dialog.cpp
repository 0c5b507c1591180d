// A process showing one modal dialog (a template with a Cancel button), for the tests that end
// it from another process:
//   host-modal-dialog
// Prints "hwnd N" (the dialog's handle in decimal) once the dialog is made, then "ended R"
// with the result of its modal loop, and exits 0.

#include <cstdio>
#include <string>
#include <vector>

#include "Platform/Controls/Dialogs.h"

namespace {

INT_PTR CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM) {
    if (m == WM_INITDIALOG) {
        std::printf("hwnd %llu\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(h)));
        std::fflush(stdout);
        return TRUE;
    }
    if (m == WM_COMMAND && LOWORD(w) == IDCANCEL) {
        EndDialog(h, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int main() {
    std::vector<WORD> t;
    auto dword = [&t](DWORD v) {
        t.push_back(static_cast<WORD>(v & 0xFFFF));
        t.push_back(static_cast<WORD>(v >> 16));
    };
    auto text = [&t](const std::wstring& s) {
        for (wchar_t c : s) t.push_back(static_cast<WORD>(c));
        t.push_back(0);
    };
    dword(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU | DS_SETFONT);
    dword(0);
    t.push_back(1);  // one item
    for (short v : {10, 10, 160, 60}) t.push_back(static_cast<WORD>(v));
    t.push_back(0);  // no menu
    t.push_back(0);  // the dialog class
    text(L"转换样式");
    t.push_back(9);
    text(L"Noto Sans CJK SC");
    if (t.size() % 2) t.push_back(0);
    dword(BS_PUSHBUTTON | WS_TABSTOP | WS_CHILD | WS_VISIBLE);
    dword(0);
    for (short v : {100, 40, 50, 14}) t.push_back(static_cast<WORD>(v));
    t.push_back(IDCANCEL);
    t.push_back(0xFFFF);
    t.push_back(0x80);
    text(L"取消");
    t.push_back(0);
    INT_PTR r = DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), nullptr, Proc, 0);
    std::printf("ended %lld\n", static_cast<long long>(r));
    return 0;
}
