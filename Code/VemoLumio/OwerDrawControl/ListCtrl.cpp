/*
 * Takes the list's own notifications reflected back to it and paints its rows: an icon found
 * through the item's data, then a background by selection or row parity. Each custom draw answer
 * decides which stages the control sends next.
 */
#include "Code/VemoLumio/OwerDrawControl/ListCtrl.h"

#include "Code/VemoLumio/Workspace/GlobalRes.h"

LRESULT ListCtrl::OnReflectedNotify(UINT, WPARAM, LPARAM l, BOOL& handled) {
    auto* hdr = reinterpret_cast<NMHDR*>(l);
    if (hdr && hdr->code == NM_CUSTOMDRAW) return OnCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(l));
    // Answering with handled left set ends the message here; other codes clear it so that
    // processing continues.
    if (hdr && hdr->code == LVN_ITEMCHANGED) return 0;
    handled = FALSE;
    return 0;
}

LRESULT ListCtrl::OnCustomDraw(NMLVCUSTOMDRAW* draw) {
    const DWORD stage = draw->nmcd.dwDrawStage;
    if (stage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (stage & (CDDS_ITEM | CDDS_POSTERASE)) {
        // The row's kind icon in the left 30 px of its first cell, at every item stage, so that
        // the cell's own painting does not cover it.
        const int row = static_cast<int>(draw->nmcd.dwItemSpec);
        RECT cell{};
        // LVM_GETSUBITEMRECT reads its input from the rectangle: top is the subitem index, left
        // the kind of rectangle.
        cell.top = 0;
        cell.left = LVIR_BOUNDS;
        if (::SendMessageW(m_hWnd, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell))) {
            cell.right = cell.left + kIconWidth;
            LVITEMW item{};
            item.mask = LVIF_PARAM;
            item.iItem = row;
            if (::SendMessageW(m_hWnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) {
                // The key is the item's lParam, not its row, so icons follow their items when rows
                // are reordered.
                const auto found = m_mapRowIcon.find(static_cast<int>(item.lParam));
                if (found != m_mapRowIcon.end() && found->second) {
                    if (auto factory = CGlobalRes::Instance().GetUIFactory())
                        factory->DrawSkinItem(found->second->sIcon.c_str(), draw->nmcd.hdc, cell, -1, nullptr, 0, 0);
                }
            }
        }
    }
    if (stage == CDDS_ITEMPREPAINT) {
        if (draw->nmcd.uItemState & CDIS_SELECTED) {
            draw->nmcd.uItemState ^= CDIS_SELECTED | CDIS_FOCUS;
            // With the selected bit cleared, this colour shows instead of the system highlight.
            draw->clrTextBk = kSelectedRow;
        } else if (draw->nmcd.dwItemSpec % 2 == 0) {
            draw->clrTextBk = kEvenRow;
        }
        // Without this answer the subitem stage tested below would not arrive.
        return CDRF_NOTIFYSUBITEMDRAW;
    }
    if (stage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM) && draw->iSubItem == 0) return CDRF_DOERASE;
    return CDRF_DODEFAULT;
}
