#pragma once
// CWndMenuBar: the main frame's menu bar, a flat command bar (CCommandBarCtrlImplXP) that
// shows the top-level popups of the frame's menu (128, or 207 for the local-use accounts) as
// buttons and opens them below, drawn with the skin's images: "@50000" over the whole bar (the
// band's look, so the bar merges with the frame's band), and each button through the three-part
// item "@50001|@50002|@50003" with its text, in state 2 while its popup is open (pressed), 8
// when hot, 256 otherwise. Without a skin factory nothing is drawn by the bar itself and the
// answers stay the same. The bar's font is the skin's font 30000 (the system font without a
// factory).
//
// The frame routes its own messages to the bar's map 1 (CHAIN_MSG_MAP_ALT_MEMBER); a
// NM_CUSTOMDRAW that comes from the bar's window is handled there.

#include "Platform/Controls/CommandBar.h"

class CWndMenuBar : public CCommandBarCtrlImplXP<CWndMenuBar> {
public:
    DECLARE_WND_SUPERCLASS(L"VemoWndMenuBar", TOOLBARCLASSNAMEW)
    typedef CCommandBarCtrlImplXP<CWndMenuBar> Base;

    virtual ~CWndMenuBar() = default;

    BEGIN_MSG_MAP(CWndMenuBar)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        CHAIN_MSG_MAP(Base)
    ALT_MSG_MAP(1)
        if (uMsg == WM_NOTIFY && lParam && reinterpret_cast<NMHDR*>(lParam)->hwndFrom == m_hWnd) {
            NOTIFY_CODE_HANDLER(NM_CUSTOMDRAW, OnParentCustomDraw)
        }
        CHAIN_MSG_MAP_ALT(Base, 1)
    END_MSG_MAP()

    virtual void OnFinalMessage(HWND) {}

    LRESULT OnParentCustomDraw(int, NMHDR* header, BOOL& handled);

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
};
