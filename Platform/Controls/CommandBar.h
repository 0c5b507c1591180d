#pragma once
// CCommandBarCtrlImpl (and its flat form CCommandBarCtrlImplXP): a menu bar made of a
// "ToolbarWindow32" superclass. AttachMenu gives it one text button per top-level popup of a
// menu (ids kFirstButtonId + position); a left press on a button opens that popup below the
// button, owned by the bar's parent, which therefore gets WM_INITMENUPOPUP before the popup
// shows and the chosen item's WM_COMMAND. The button stays pressed while its popup is open,
// and hot tracking of the flat toolbar marks the button under the pointer.
//
// The toolbar's custom draw goes to the bar's parent as WM_NOTIFY; the parent routes its
// messages to the bar's alternate map 1 (CHAIN_MSG_MAP_ALT_MEMBER(bar, 1)), where a derived
// bar handles the notices that come from its own window. Not built: keyboard navigation of
// the menus (Alt, the arrows between popups) and the system menu button of an MDI child.

#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/Menus.h"
#include "Platform/Window/WindowImpl.h"

template <class T, class TBase = CWindow>
class CCommandBarCtrlImpl : public CWindowImpl<T, TBase> {
public:
    // T declares its class as a superclass of the toolbar:
    // DECLARE_WND_SUPERCLASS(L"...", TOOLBARCLASSNAMEW).
    enum : int { kFirstButtonId = 0xE000 };

    static constexpr DWORD kCommandBarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CCS_NODIVIDER |
                                              CCS_NORESIZE | CCS_NOPARENTALIGN | TBSTYLE_TOOLTIPS | TBSTYLE_FLAT |
                                              TBSTYLE_LIST;

    HWND Create(HWND parent, const RECT& rect, DWORD style = kCommandBarStyle, UINT id = 0) {
        RECT r = rect;
        HWND h = CWindowImpl<T, TBase>::Create(parent, r, nullptr, style, 0, id);
        if (h) ::SendMessageW(h, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        return h;
    }

    // Replaces the buttons by the menu's top-level popups; the bar keeps the menu (the caller
    // owns it and destroys it after the bar is done with it).
    BOOL AttachMenu(HMENU menu) {
        if (!this->m_hWnd) return FALSE;
        while (::SendMessageW(this->m_hWnd, TB_BUTTONCOUNT, 0, 0) > 0) ::SendMessageW(this->m_hWnd, TB_DELETEBUTTON, 0, 0);
        m_menu = menu;
        if (!menu) return TRUE;
        const int count = ::GetMenuItemCount(menu);
        for (int i = 0; i < count; ++i) {
            wchar_t text[128] = {};
            ::GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
            TBBUTTON b{};
            b.iBitmap = I_IMAGENONE;
            b.idCommand = kFirstButtonId + i;
            b.fsState = TBSTATE_ENABLED;
            b.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE | BTNS_NOPREFIX;
            b.iString = reinterpret_cast<INT_PTR>(text);
            ::SendMessageW(this->m_hWnd, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&b));
        }
        ::InvalidateRect(this->m_hWnd, nullptr, TRUE);
        return TRUE;
    }
    HMENU GetMenu() const { return m_menu; }
    // The popup currently open (null when none).
    HMENU OpenPopup() const { return m_open; }

    // Opens the popup of the button at that position below it and returns when it has closed.
    void TrackPopup(int position) {
        if (!m_menu || position < 0 || position >= ::GetMenuItemCount(m_menu)) return;
        HMENU popup = ::GetSubMenu(m_menu, position);
        if (!popup) return;
        const int id = kFirstButtonId + position;
        RECT r{};
        ::SendMessageW(this->m_hWnd, TB_GETITEMRECT, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(&r));
        ::MapWindowPoints(this->m_hWnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
        ::SendMessageW(this->m_hWnd, TB_PRESSBUTTON, static_cast<WPARAM>(id), MAKELPARAM(TRUE, 0));
        ::UpdateWindow(this->m_hWnd);
        m_open = popup;
        ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, r.left, r.bottom, 0,
                         ::GetParent(this->m_hWnd), nullptr);
        m_open = nullptr;
        if (::IsWindow(this->m_hWnd)) {
            ::SendMessageW(this->m_hWnd, TB_PRESSBUTTON, static_cast<WPARAM>(id), MAKELPARAM(FALSE, 0));
            ::InvalidateRect(this->m_hWnd, nullptr, FALSE);
        }
    }

    BEGIN_MSG_MAP(CCommandBarCtrlImpl)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    ALT_MSG_MAP(1)
    END_MSG_MAP()

protected:
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
        POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const LRESULT hit = ::SendMessageW(this->m_hWnd, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&p));
        if (hit < 0 || !m_menu) {
            handled = FALSE;
            return 0;
        }
        TrackPopup(static_cast<int>(hit));
        return 0;
    }

    HMENU m_menu = nullptr;
    HMENU m_open = nullptr;
};

template <class T, class TBase = CWindow>
class CCommandBarCtrlImplXP : public CCommandBarCtrlImpl<T, TBase> {};
