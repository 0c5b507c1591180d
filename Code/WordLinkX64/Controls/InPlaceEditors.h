#pragma once
// The field grid's in-place editors: an edit box and a drop-down list, superclasses of the
// system "EDIT" and "COMBOBOX" classes, that hand the end of an edit to their parent (the
// grid) as WMU_CELLEDIT: wParam 1 to commit, 0 to drop.
//
// Both answer WM_GETDLGCODE with DLGC_WANTALLKEYS, so a dialog leaves Enter, Escape and Tab to
// them. The edit box: Escape drops; Enter commits while its Enter-commits switch is on, else
// it is a line break (the grid switches it off each time it makes the box); Ctrl+A selects
// the whole text. The drop-down: Enter commits, Escape drops. Everything else goes to the
// system control.

#include "Code/WordLinkX64/Controls/GridMessages.h"
#include "Platform/Controls/AtlCtrls.h"
#include "Platform/Windows.h"

namespace wordlink {

class CInEditImpl : public CWindowImpl<CInEditImpl, WTL::CEdit> {
public:
    DECLARE_WND_SUPERCLASS(nullptr, L"EDIT")

    BOOL m_bMsgHandled = TRUE;
    int m_enterCommits = 1;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override {
        const BOOL saved = m_bMsgHandled;
        const BOOL r = Process(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID);
        m_bMsgHandled = saved;
        return r;
    }

private:
    BOOL Process(HWND, UINT uMsg, WPARAM wParam, LPARAM, LRESULT& lResult, DWORD) {
        switch (uMsg) {
            case WM_GETDLGCODE:
                lResult = DLGC_WANTALLKEYS;
                return TRUE;
            case WM_CHAR:
                if (wParam == 13 && m_enterCommits) {
                    Notify(1);
                    lResult = 0;
                    return TRUE;
                }
                if (wParam == 27) {
                    Notify(0);
                    lResult = 0;
                    return TRUE;
                }
                return FALSE;
            case WM_KEYDOWN:
                if (wParam == 0x41 && (::GetKeyState(VK_CONTROL) & 0x8000)) {
                    SetSel(0, -1);
                    SendMessage(EM_SCROLLCARET);
                    lResult = 0;
                    return TRUE;
                }
                return FALSE;
            default: return FALSE;
        }
    }
    void Notify(WPARAM commit) {
        const HWND parent = GetParent();
        if (::IsWindow(parent)) ::SendMessageW(parent, WMU_CELLEDIT, commit, 0);
    }
};

class CInComboBoxImpl : public CWindowImpl<CInComboBoxImpl, WTL::CComboBox> {
public:
    DECLARE_WND_SUPERCLASS(nullptr, L"COMBOBOX")

    BOOL m_bMsgHandled = TRUE;

    BOOL ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM, LRESULT& lResult, DWORD = 0) override {
        const BOOL saved = m_bMsgHandled;
        BOOL handled = FALSE;
        if (uMsg == WM_GETDLGCODE) {
            lResult = DLGC_WANTALLKEYS;
            handled = TRUE;
        } else if (uMsg == WM_CHAR && (wParam == 13 || wParam == 27)) {
            const HWND parent = GetParent();
            if (::IsWindow(parent)) ::SendMessageW(parent, WMU_CELLEDIT, wParam == 13 ? 1 : 0, 0);
            lResult = 0;
            handled = TRUE;
        }
        m_bMsgHandled = saved;
        return handled;
    }
};

}  // namespace wordlink
