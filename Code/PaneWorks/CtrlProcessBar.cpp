#include "Code/PaneWorks/CtrlProcessBar.h"

#include <algorithm>
#include <cmath>

#include "Code/PaneWorks/AttrParse.h"

namespace Oru {

CCtrlProcessBar::~CCtrlProcessBar() = default;

void CCtrlProcessBar::PoolReset() {
    m_bar.reset();
    m_fore.reset();
    m_back.reset();
    m_percent = 50;
    m_max = 100;
    m_min = 0;
    CCtrlUnit::PoolReset();
}

void CCtrlProcessBar::Changed() {
    Invalidate(FALSE);
    MarkLayoutDirty(TRUE);
}

void CCtrlProcessBar::SetRange(int min, int max) {
    m_min = min;
    m_max = max;
    Changed();
}

void CCtrlProcessBar::GetRange(int* min, int* max) {
    if (min) *min = m_min;
    if (max) *max = m_max;
}

void CCtrlProcessBar::SetPercent(int value) {
    m_percent = value;
    Changed();
}

int CCtrlProcessBar::BarRight(const RECT& r) const {
    if (!m_bar || m_max == m_min) return r.right;
    const double share =
        std::clamp((static_cast<double>(m_percent) - m_min) / (static_cast<double>(m_max) - m_min), 0.0, 1.0);
    return r.left + static_cast<int>(std::trunc(share * (static_cast<double>(r.right) - r.left)));
}

void CCtrlProcessBar::DrawContent(HDC hdc, RECT r, int drawState) {
    if (m_back) m_back->Draw(hdc, r, drawState, L"", 0);
    const int right = BarRight(r);
    if (right - r.left <= 8) return;
    const RECT bar{r.left, r.top, right, r.bottom};
    if (m_bar) m_bar->Draw(hdc, bar, drawState, L"", 0);
    if (m_fore) m_fore->Draw(hdc, bar, drawState, L"", 0);
}

BOOL CCtrlProcessBar::InitFromXml(CMarkup& doc, CUIResMgr* mgr, const std::shared_ptr<CUIWndInfo>& window) {
    if (!CCtrlUnit::InitFromXml(doc, mgr, window)) return FALSE;
    ParseAttrInt(&m_min, L"min", doc, mgr);
    ParseAttrInt(&m_max, L"max", doc, mgr);
    ParseAttrInt(&m_percent, L"percent", doc, mgr);
    ParseAttrDrawList(&m_back, L"drawback", doc, mgr);
    ParseAttrDrawList(&m_bar, L"drawbar", doc, mgr);
    ParseAttrDrawList(&m_fore, L"drawfore", doc, mgr);
    return TRUE;
}

void CCtrlProcessBar::Clone(std::shared_ptr<CCtrlUnit>& target, const std::shared_ptr<CUIWndInfo>& window) {
    if (!target) target = CUIObjPool<CCtrlProcessBar>::Create();
    if (auto bar = std::dynamic_pointer_cast<CCtrlProcessBar>(target)) {
        bar->SetRange(m_min, m_max);
        bar->SetPercent(m_percent);
        bar->m_back = m_back;
        bar->m_bar = m_bar;
        bar->m_fore = m_fore;
    }
    CCtrlUnit::Clone(target, window);
}

}  // namespace Oru
