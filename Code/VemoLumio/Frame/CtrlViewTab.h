#pragma once
// CCtrlViewTab: the owner-drawn strip of the main window's workspace tabs. Each tab has a
// text, a tool tip, a no-close mark and its own reference to the tree item it shows; tabs
// without the mark show a close button ("x") at their right.
//
// Notices go to the parent as WM_NOTIFY with an NMCTCITEM (the tab's index and the point in
// the strip's client coordinates):
//   CTCN_SELCHANGING  before a user (or SetCurSel with notification) changes the current tab;
//                     a non-zero answer vetoes the change
//   CTCN_SELCHANGE    after the change
//   CTCN_CLOSE        the close button of the tab was clicked (pressed and released on it)
//   NM_RCLICK         right button released over a tab (the tab is selected first)
//   NM_DBLCLK         double click on a tab
// Deleting the current tab selects its right neighbour (the left one for the last tab), with
// notification when the deletion asked for it. Tabs wider than the strip scroll so that the
// current tab stays in view. Everything runs on the window's thread.

#include <memory>
#include <string>
#include <vector>

#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Window/WindowImpl.h"
#include "Platform/Windows.h"

#define CTCN_FIRST (0U - 550U)
#define CTCN_SELCHANGE (CTCN_FIRST - 1)
#define CTCN_SELCHANGING (CTCN_FIRST - 2)
#define CTCN_CLOSE (CTCN_FIRST - 15)

struct NMCTCITEM {
    NMHDR hdr;
    int iItem;
    POINT pt;
};

namespace OwerDrawControl {

struct CCtrlViewTabItem {
    std::wstring text;
    std::wstring toolTip;
    bool noClose = false;
    std::shared_ptr<SItemData> item;
};

class CCtrlViewTab : public CWindowImpl<CCtrlViewTab> {
public:
    DECLARE_WND_CLASS_EX(L"VemoViewTab", CS_DBLCLKS, COLOR_WINDOW)

    static constexpr COLORREF kGround = RGB(214, 226, 242);
    static constexpr COLORREF kTab = RGB(199, 214, 235);
    static constexpr COLORREF kCurrent = RGB(255, 255, 255);
    static constexpr COLORREF kAccent = RGB(63, 150, 230);
    static constexpr COLORREF kText = RGB(40, 40, 40);
    static constexpr int kTabGap = 2, kTextPad = 12, kCloseBox = 16, kMinTab = 60, kMaxTab = 220;

    BEGIN_MSG_MAP(CCtrlViewTab)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
        MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnLButtonDblClk)
        MESSAGE_HANDLER(WM_RBUTTONUP, OnRButtonUp)
    END_MSG_MAP()

    HWND CreateIn(HWND parent, const RECT& rect, UINT id, DWORD style);

    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    CCtrlViewTabItem* GetItem(int index);
    int InsertItem(int index, CCtrlViewTabItem item);
    // Removes the tab; when it was current a neighbour becomes current (with notices when
    // `notify`). False for an index out of range.
    bool DeleteItem(int index, bool notify);
    int GetCurSel() const { return m_cur; }
    // With `notify`: CTCN_SELCHANGING first (a veto keeps the current tab, answer -1), then
    // CTCN_SELCHANGE. Answers the previous current tab.
    int SetCurSel(int index, bool notify);
    void EnsureVisible(int index);
    void UpdateLayout();

    // The tab's rectangle in client coordinates (as shown, after scrolling) and its close box
    // (empty for tabs with the no-close mark).
    RECT ItemRect(int index) const;
    RECT CloseRect(int index) const;
    int HitTest(POINT pt) const;

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDblClk(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT Notify(UINT code, int index, POINT pt);
    int TextWidth(const std::wstring& text) const;
    static HFONT Font();

    std::vector<CCtrlViewTabItem> m_items;
    std::vector<int> m_widths;
    int m_cur = -1;
    int m_scroll = 0;
    int m_pressedClose = -1;
};

}  // namespace OwerDrawControl
