// The reading colour page: "BkColor" through the colour picker on 1011, "ForceBkColor" on 1012.
// A colour other than the one loaded, or a click on 1012, marks the page changed; Apply stores
// both, hands the forced state to the reader engine ("ForceBackground") and reports
// SYSOPT_COLOR.
#include "Code/SystemOptions/Options/GeneralPages.h"

#include "Common/Settings/SettingsStore.h"

void CColorSetDlg::LoadValues() {
    m_loaded = GetBkColor();
    m_button.SubclassWindow(GetDlgItem(m_hWnd, 1011));
    m_button.m_defaultText = L"推荐";
    m_button.m_customText = L"更多颜色...";
    m_button.m_clrCurrent = m_loaded;
    ::InvalidateRect(m_button.m_hWnd, nullptr, TRUE);
    Check(1012, GetForceBkColor() != 0);
}

LRESULT CColorSetDlg::OnForce(WORD, WORD, HWND, BOOL&) {
    MarkChanged();
    return 0;
}

LRESULT CColorSetDlg::OnNotify(UINT, WPARAM, LPARAM l, BOOL&) {
    const auto* n = reinterpret_cast<const SColorButtonNotify*>(l);
    if (n && m_button.m_hWnd && n->hdr.idFrom == static_cast<UINT_PTR>(::GetDlgCtrlID(m_button.m_hWnd)) &&
        n->hdr.code == COLORBTN_SELCHANGE && n->clr != m_loaded)
        MarkChanged();
    return 0;
}

BOOL CColorSetDlg::Apply() {
    if (!m_dirty) return TRUE;
    m_loaded = m_button.m_clrCurrent;
    SetBkColor(m_loaded);
    const int force = Checked(1012) ? 1 : 0;
    SetForceBkColor(force);
    ApplyReaderBackground(force);
    m_dirty = 0;
    Notify(SYSOPT_COLOR);
    return TRUE;
}
