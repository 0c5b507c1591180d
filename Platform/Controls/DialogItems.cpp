// The dialog item functions over GetDlgItem and the controls' messages.
#include "Platform/Controls/DialogItems.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "Platform/Controls/CommCtrl.h"
#include "Platform/System/Error.h"

namespace {

HWND Item(HWND dlg, int id) {
    HWND h = GetDlgItem(dlg, id);
    if (!h) SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return h;
}

}  // namespace

LRESULT SendDlgItemMessageW(HWND hDlg, int id, UINT msg, WPARAM w, LPARAM l) {
    HWND h = Item(hDlg, id);
    return h ? SendMessageW(h, msg, w, l) : 0;
}

BOOL SetDlgItemTextW(HWND hDlg, int id, LPCWSTR text) {
    HWND h = Item(hDlg, id);
    return h ? SetWindowTextW(h, text ? text : L"") : FALSE;
}

UINT GetDlgItemTextW(HWND hDlg, int id, LPWSTR text, int cchMax) {
    if (text && cchMax > 0) text[0] = 0;
    HWND h = Item(hDlg, id);
    return h ? static_cast<UINT>(GetWindowTextW(h, text, cchMax)) : 0;
}

BOOL SetDlgItemInt(HWND hDlg, int id, UINT value, BOOL isSigned) {
    const std::wstring text = isSigned ? std::to_wstring(static_cast<int>(value)) : std::to_wstring(value);
    return SetDlgItemTextW(hDlg, id, text.c_str());
}

UINT GetDlgItemInt(HWND hDlg, int id, BOOL* translated, BOOL isSigned) {
    if (translated) *translated = FALSE;
    HWND h = Item(hDlg, id);
    if (!h) return 0;
    const int n = GetWindowTextLengthW(h);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(h, text.data(), n + 1)));
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
    bool negative = false;
    if (isSigned && i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    if (i == text.size()) return 0;
    unsigned long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9') {
            // Trailing blanks are allowed, nothing else.
            while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
            if (i != text.size()) return 0;
            break;
        }
        value = value * 10 + static_cast<unsigned>(text[i] - L'0');
        if (value > 0xFFFFFFFFull) return 0;
    }
    if (isSigned) {
        if (negative ? value > 0x80000000ull : value > 0x7FFFFFFFull) return 0;
        if (translated) *translated = TRUE;
        return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
    }
    if (translated) *translated = TRUE;
    return static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND hDlg, int id, UINT check) {
    HWND h = Item(hDlg, id);
    if (!h) return FALSE;
    SendMessageW(h, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int id) {
    HWND h = Item(hDlg, id);
    return h ? static_cast<UINT>(SendMessageW(h, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND hDlg, int first, int last, int checked) {
    bool found = false;
    for (HWND h = GetWindow(hDlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(h);
        if (id < first || id > last) continue;
        found = true;
        SendMessageW(h, BM_SETCHECK, id == checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return found ? TRUE : FALSE;
}
