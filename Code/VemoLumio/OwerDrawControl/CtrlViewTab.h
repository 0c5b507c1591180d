#pragma once
// CCtrlViewTab: the owner-drawn tab strip of the document area (the main tab set, the view
// container's search tabs, the property pane's sections and the compare panes). The tabs and
// their notices are ViewTabSet's, the geometry ViewTabLayout's and the picture ViewTabPaint's;
// this window adds the mouse, the keys, dragging, scrolling, tooltips and WM_NOTIFY.
//
// Contract:
//   - Style bits are the window style's low word (ViewTabLayout::kStyle*); Create without a
//     style gives child, visible, clip siblings, clip children and tooltips (0x4000).
//   - Every notice goes to the parent as WM_NOTIFY with the control's id: NMCTC2ITEMS (old and
//     new position) for -551, -552, -563 and -572, NMCTCITEM (one position) for the others;
//     the point is the pointer's client position, (-1, -1) when the notice has none.
//     Answers: 1 to -552 vetoes the change, 1 to -562 keeps the tab (except while the window
//     is destroyed), non-zero to -2 ends the press, non-zero to -571 cancels the drag.
//   - A press on a tab's close button ends, when let go, in -565 with the pressed tab when the
//     pointer is over it, -1 over no tab or another tab; pinned tabs under 0x0020 never close.
//   - Captions and tooltips are shown as text only (no prefix, no format).
//   - InsertItem answers -1 while the window does not exist; out-of-range positions make
//     DeleteItem and MoveItem answer false and keep SetCurSel's selection.
//   - Everything runs on the window's thread.

#include <memory>
#include <string>
#include <vector>

#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Code/VemoLumio/OwerDrawControl/ViewTabLayout.h"
#include "Code/VemoLumio/OwerDrawControl/ViewTabPaint.h"
#include "Code/VemoLumio/OwerDrawControl/ViewTabSet.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Gdi/ImageList.h"
#include "Platform/Window/WindowImpl.h"
#include "Platform/Windows.h"

#define CTCN_FIRST (0U - 550U)
#define CTCN_SELCHANGE (CTCN_FIRST - 1)
#define CTCN_SELCHANGING (CTCN_FIRST - 2)
#define CTCN_INSERTITEM (CTCN_FIRST - 11)
#define CTCN_DELETEITEM (CTCN_FIRST - 12)
#define CTCN_MOVEITEM (CTCN_FIRST - 13)
#define CTCN_CLOSE (CTCN_FIRST - 15)
#define CTCN_BEGINITEMDRAG (CTCN_FIRST - 21)
#define CTCN_ACCEPTITEMDRAG (CTCN_FIRST - 22)
#define CTCN_CANCELITEMDRAG (CTCN_FIRST - 23)
#define CTCN_MCLICK (CTCN_FIRST - 24)
#define CTCN_MDBLCLK (CTCN_FIRST - 25)

struct NMCTCITEM {
    NMHDR hdr;
    int iItem;
    POINT pt;
};

struct NMCTC2ITEMS {
    NMHDR hdr;
    int iItem1;
    int iItem2;
    POINT pt;
};

namespace OwerDrawControl {

struct CCtrlViewTabItem {
    RECT rect{};  // unscrolled strip coordinates, set by the layout
    int image = -1;
    std::wstring text;
    std::wstring toolTip;  // the caption is shown when empty
    bool highlighted = false;
    bool canClose = true;
    bool pinned = false;
    std::shared_ptr<SItemData> item;
    std::shared_ptr<void> spare;
};

class CCtrlViewTab : public CWindowImpl<CCtrlViewTab> {
public:
    DECLARE_WND_CLASS_EX(L"CCtrlViewTab", CS_DBLCLKS, COLOR_WINDOW)

    static constexpr DWORD kDefaultStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | 0x4000;
    static constexpr UINT_PTR kToolOuter = 0x10000, kToolInner = 0x10001;
    // Elements under the pointer (ViewTabPaint::State's numbers).
    enum Element { eNone = 0, eScrollOuter = 1, eScrollInner = 2, eTab = 3, eTabClose = 4 };

    CCtrlViewTab();
    ~CCtrlViewTab();
    CCtrlViewTab(const CCtrlViewTab&) = delete;
    CCtrlViewTab& operator=(const CCtrlViewTab&) = delete;

    BEGIN_MSG_MAP(CCtrlViewTab)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_SETFONT, OnSetFont)
        MESSAGE_HANDLER(WM_GETFONT, OnGetFont)
        MESSAGE_HANDLER(WM_SETTINGCHANGE, OnSettingChange)
        MESSAGE_HANDLER(WM_SYSCOLORCHANGE, OnSettingChange)
        MESSAGE_HANDLER(WM_STYLECHANGED, OnStyleChanged)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
        MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnButtonCode)
        MESSAGE_HANDLER(WM_RBUTTONDOWN, OnRButtonDown)
        MESSAGE_HANDLER(WM_RBUTTONDBLCLK, OnButtonCode)
        MESSAGE_HANDLER(WM_MBUTTONDOWN, OnButtonCode)
        MESSAGE_HANDLER(WM_MBUTTONDBLCLK, OnButtonCode)
        MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
        MESSAGE_HANDLER(WM_CAPTURECHANGED, OnCaptureChanged)
        MESSAGE_HANDLER(WM_SETCURSOR, OnSetCursor)
        MESSAGE_HANDLER(WM_GETDLGCODE, OnGetDlgCode)
        MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
    END_MSG_MAP()

    // The window over `rect` of `parent`; style 0 gives kDefaultStyle.
    HWND Create(HWND parent, const RECT& rect, DWORD style, UINT id);

    int GetItemCount() const { return m_set.GetItemCount(); }
    CCtrlViewTabItem* GetItem(int pos) { return m_set.GetItem(pos); }
    int GetCurSel() const { return m_set.GetCurSel(); }
    int InsertItem(int pos, const std::wstring& text, int image = -1, const std::wstring& toolTip = L"",
                   bool select = false);
    // The same with an item made by the caller (its pinned flag and navigation item already
    // set, so that the selection notices of the insert see them).
    int InsertItem(int pos, std::unique_ptr<CCtrlViewTabItem> item, bool select = false);
    bool DeleteItem(int pos, bool selectAnother = true, bool notify = true);
    void DeleteAllItems();
    int SetCurSel(int pos, bool notify = true);
    bool MoveItem(int from, int to, bool followSelection = true, bool notify = true);
    void EnsureVisible(int pos);
    // Lays out and repaints (after callers changed items directly: pinned, highlighted, text).
    void UpdateLayout();
    void SetImageList(HIMAGELIST images);

    // As shown: the tab's rectangle after scrolling, its close box (empty without one), the
    // tab under a client point (-1 none), the geometry and the scroll offset.
    RECT ItemRect(int pos) const;
    RECT CloseRect(int pos) const;
    int HitTest(POINT pt, Element* element = nullptr) const;
    const ViewTabLayout::Result& Geometry() const { return m_r; }
    int ScrollOffset() const { return m_offset; }
    bool Dragging() const { return m_set.Dragging(); }
    HWND ToolTipWindow() const { return m_tip; }
    // The colours of the last settings pass.
    const ViewTabPaint::Colours& Colours() const { return m_colours; }
    // The strip's ground on displays of more than 8 bits per pixel, from the next settings
    // pass on (CLR_INVALID: the kit's own).
    void SetBackground(COLORREF background);

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSetFont(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnGetFont(UINT, WPARAM, LPARAM, BOOL&) { return reinterpret_cast<LRESULT>(Font()); }
    LRESULT OnSettingChange(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnStyleChanged(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnButtonCode(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCaptureChanged(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSetCursor(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnGetDlgCode(UINT, WPARAM, LPARAM, BOOL&) { return DLGC_WANTARROWS; }
    LRESULT OnKeyDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNotify(UINT, WPARAM, LPARAM, BOOL&);

    DWORD Style() const;
    bool Vertical() const { return (Style() & ViewTabLayout::kStyleVertical) != 0; }
    HFONT Font() const;
    LRESULT Send(int code, int first, int second);
    void SettingsPass();
    void Layout();
    void Redraw();
    void Relay(UINT msg, WPARAM w, LPARAM l);
    void SyncTools();
    void DeleteTool(UINT_PTR id);
    void ScrollBy(int delta);
    void EndPress();
    void CancelDrag();

    ViewTabSet<CCtrlViewTabItem> m_set;
    ViewTabLayout::Input m_in;
    ViewTabLayout::Result m_r;
    ViewTabPaint::Colours m_colours;
    int m_offset = 0;
    HFONT m_font = nullptr;  // given with WM_SETFONT; else the normal font
    COLORREF m_background = CLR_INVALID;
    HIMAGELIST m_images = nullptr;
    HWND m_tip = nullptr;
    int m_toolCount = 0;
    std::wstring m_tipText;
    bool m_destroying = false;

    int m_hotTab = -1;
    Element m_hot = eNone;
    Element m_pressed = eNone;
    int m_pressedTab = -1;
    bool m_mouseDownOnTab = false;
    bool m_trackingLeave = false;
    POINT m_downPt{};
    POINT m_notePt{-1, -1};
    HCURSOR m_moveCursor = nullptr;
    HCURSOR m_noDropCursor = nullptr;
};

}  // namespace OwerDrawControl
