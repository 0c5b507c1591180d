#pragma once
// CMultiLineListViewCtrl: an owner-drawn report list view with fixed item heights, attached by
// subclassing to a dialog's list control (report view, single selection, selection always
// shown, LVS_OWNERDRAWFIXED). The dialog reflects the owner-drawing notices to it
// (REFLECT_NOTIFICATIONS) and sets the item height before the list first measures its items.
// Rows alternate RGB(245, 245, 245) (the first) and RGB(235, 235, 235); the selected row is
// RGB(207, 240, 245); the focused row has a one-pixel RGB(0, 0, 128) frame; each column's text
// wraps inside its label rectangle, the first column's after the add-in's icon 235.

#include "Platform/Controls/AtlCtrls.h"
#include "Platform/Windows.h"

namespace wordlink {

class CMultiLineListViewCtrl : public CWindowImpl<CMultiLineListViewCtrl, WTL::CListViewCtrl>,
                               public WTL::COwnerDraw<CMultiLineListViewCtrl> {
public:
    static constexpr int kIconId = 235;

    // Stores the height every item reports; values of 0 or less are ignored.
    void SetItemHeight(int height) {
        if (height > 0) m_itemHeight = height;
    }
    int GetItemHeight() const { return m_itemHeight; }
    // The module whose icon 235 the first column shows (null: the program's).
    void SetIconModule(HINSTANCE module) { m_iconModule = module; }

    void DrawItem(LPDRAWITEMSTRUCT item);
    void MeasureItem(LPMEASUREITEMSTRUCT item) { item->itemHeight = static_cast<UINT>(m_itemHeight); }
    int CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
    void DeleteItem(LPDELETEITEMSTRUCT) {}

    BEGIN_MSG_MAP(CMultiLineListViewCtrl)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        CHAIN_MSG_MAP_ALT(WTL::COwnerDraw<CMultiLineListViewCtrl>, 1)
        DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

private:
    LRESULT OnEraseBkgnd(UINT, WPARAM w, LPARAM, BOOL&);

    int m_itemHeight = 20;
    HINSTANCE m_iconModule = nullptr;
};

}  // namespace wordlink
