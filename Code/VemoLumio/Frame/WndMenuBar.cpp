#include "Code/VemoLumio/Frame/WndMenuBar.h"

#include "Code/VemoLumio/Workspace/GlobalRes.h"

LRESULT CWndMenuBar::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    const LRESULT created = DefWindowProc();
    if (auto factory = CGlobalRes::Instance().GetUIFactory())
        if (HFONT font = factory->GetFont(30000, 0)) SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return created;
}

LRESULT CWndMenuBar::OnParentCustomDraw(int, NMHDR* header, BOOL& handled) {
    auto* cd = reinterpret_cast<NMTBCUSTOMDRAW*>(header);
    auto factory = CGlobalRes::Instance().GetUIFactory();
    switch (cd->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            if (factory) {
                RECT rc{};
                GetClientRect(&rc);
                factory->DrawSkinItem(L"@50000", cd->nmcd.hdc, rc, -1, nullptr, 0, 0);
            }
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT: {
            if (factory) {
                wchar_t text[128] = {};
                SendMessageW(m_hWnd, TB_GETBUTTONTEXTW, static_cast<WPARAM>(cd->nmcd.dwItemSpec),
                             reinterpret_cast<LPARAM>(text));
                SetBkMode(cd->nmcd.hdc, TRANSPARENT);
                const UINT s = cd->nmcd.uItemState;
                const int state = (s & CDIS_SELECTED) ? 2 : (s & CDIS_HOT) ? 8 : 256;
                factory->DrawSkinItem(L"@50001|@50002|@50003", cd->nmcd.hdc, cd->nmcd.rc, state, text, 0, 0);
            }
            return CDRF_SKIPDEFAULT;
        }
        default:
            handled = FALSE;
            return 0;
    }
}
