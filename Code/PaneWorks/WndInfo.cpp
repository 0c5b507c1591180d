#include "Code/PaneWorks/WndInfo.h"

#include <vector>

#include "Code/PaneWorks/CtrlContainer.h"
#include "Code/PaneWorks/CtrlUnit.h"
#include "Platform/Window/WindowFunctions.h"

namespace Oru {

CUIWndInfo::~CUIWndInfo() { Clear(); }

BOOL CUIWndInfo::RegisterCtrl(const std::shared_ptr<CCtrlUnit>& ctrl) {
    if (!ctrl || ctrl->GetID() == -1) return FALSE;
    return m_ids.emplace(ctrl->GetID(), ctrl).second ? TRUE : FALSE;
}

void CUIWndInfo::UnregisterTree(CCtrlUnit* ctrl) {
    if (!ctrl) return;
    auto it = m_ids.find(ctrl->GetID());
    if (it != m_ids.end() && it->second.get() == ctrl) m_ids.erase(it);
    if (auto* box = dynamic_cast<CCtrlContainer*>(ctrl))
        for (const auto& child : box->Children()) UnregisterTree(child.get());
}

void CUIWndInfo::Unregister(CCtrlUnit* ctrl) {
    auto it = ctrl ? m_ids.find(ctrl->GetID()) : m_ids.end();
    if (it != m_ids.end() && it->second.get() == ctrl) m_ids.erase(it);
}

BOOL CUIWndInfo::FindCtrl(int id, std::shared_ptr<CCtrlUnit>& out) const {
    auto it = m_ids.find(id);
    if (it == m_ids.end()) return FALSE;
    out = it->second;
    return TRUE;
}

int CUIWndInfo::SetTimer(int controlTimerId, UINT elapseMs, const std::shared_ptr<CCtrlUnit>& ctrl) {
    if (!hwnd || !ctrl) return 0;
    // The same control and id again: the system timer is replaced, not added.
    for (auto& [sysId, t] : m_timers)
        if (t.ctrl == ctrl && t.controlTimerId == controlTimerId) {
            ::SetTimer(hwnd, sysId, elapseMs, nullptr);
            return controlTimerId;
        }
    const UINT_PTR id = static_cast<UINT_PTR>(++m_nextTimerId);
    const UINT_PTR sysId = ::SetTimer(hwnd, id, elapseMs, nullptr);
    if (!sysId) return 0;
    m_timers[sysId] = STimer{ctrl, controlTimerId};
    return controlTimerId;
}

void CUIWndInfo::KillTimer(int controlTimerId, const CCtrlUnit* ctrl) {
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
        if (it->second.controlTimerId == controlTimerId && it->second.ctrl.get() == ctrl) {
            if (hwnd) ::KillTimer(hwnd, it->first);
            m_timers.erase(it);
            return;
        }
}

void CUIWndInfo::KillTimersOf(const CCtrlUnit* ctrl) {
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->second.ctrl.get() == ctrl) {
            if (hwnd) ::KillTimer(hwnd, it->first);
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
}

void CUIWndInfo::OnTimer(UINT_PTR systemTimerId) {
    auto it = m_timers.find(systemTimerId);
    if (it == m_timers.end()) return;
    std::shared_ptr<CCtrlUnit> ctrl = it->second.ctrl;
    const int id = it->second.controlTimerId;
    ctrl->OnTimer(static_cast<UINT>(id));
}

HDC CUIWndInfo::GetMeasureDC() {
    if (!m_measureDC) {
        m_measureWnd = hwnd && IsWindow(hwnd) ? hwnd : nullptr;
        m_measureDC = GetDC(m_measureWnd);
    }
    return m_measureDC;
}

void CUIWndInfo::AddDirty(const RECT& r) {
    if (IsRectEmpty(&r)) return;
    RECT u;
    UnionRect(&u, &dirty, &r);
    dirty = u;
}

void CUIWndInfo::FlushDirty() {
    if (IsRectEmpty(&dirty) || !hwnd) return;
    InvalidateRect(hwnd, &dirty, FALSE);
}

void CUIWndInfo::Clear() {
    std::lock_guard<std::recursive_mutex> g(lock);
    // Moved out first: releasing a control may come back here through its own reset.
    std::shared_ptr<CCtrlUnit> hot = std::move(hotCtrl), focus = std::move(focusCtrl);
    if (hot) hot->SetState(1);
    if (focus) focus->KillFocus();
    hitCtrl.reset();
    tooltipCtrl.reset();
    targetCtrl.reset();
    defaultCtrl.reset();
    std::map<UINT_PTR, STimer> timers;
    timers.swap(m_timers);
    if (hwnd && IsWindow(hwnd))
        for (const auto& [sysId, t] : timers) ::KillTimer(hwnd, sysId);
    std::map<int, std::shared_ptr<CCtrlUnit>> ids;
    ids.swap(m_ids);
    captured = FALSE;
    dirty = {0, 0, 0, 0};
    m_nextTimerId = 1000;
    if (m_measureDC) ReleaseDC(m_measureWnd, m_measureDC);
    m_measureDC = nullptr;
    m_measureWnd = nullptr;
    timers.clear();
    ids.clear();
}

void CUIWndInfo::PoolReset() {
    Clear();
    hwnd = nullptr;
    eventFunction = nullptr;
}

std::shared_ptr<CUIWndInfo> NewWndInfo() { return CUIObjPool<CUIWndInfo>::Create(); }

}  // namespace Oru
