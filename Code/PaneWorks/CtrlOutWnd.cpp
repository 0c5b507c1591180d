#include "Code/PaneWorks/CtrlOutWnd.h"

#include "Platform/Window/WindowFunctions.h"

CCtrlOutWnd::~CCtrlOutWnd() = default;

void CCtrlOutWnd::PoolReset() {
    m_out = nullptr;
    CCtrlUnit::PoolReset();
}

BOOL CCtrlOutWnd::SetOutWnd(HWND window) {
    m_out = window;
    return TRUE;
}

void CCtrlOutWnd::Enable(BOOL enable) {
    if (m_out && ::IsWindow(m_out)) ::EnableWindow(m_out, enable);
}

void CCtrlOutWnd::MoveHosted() {
    if (!m_out || !::IsWindow(m_out)) return;
    RECT r{};
    GetRect(&r, 1);
    ::MoveWindow(m_out, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void CCtrlOutWnd::SetRect(int left, int top, int right, int bottom) {
    CCtrlUnit::SetRect(left, top, right, bottom);
    MoveHosted();
}

RECT CCtrlOutWnd::Layout(RECT parent, RECT previous, RECT bounds) {
    CCtrlUnit::Layout(parent, previous, bounds);
    MoveHosted();
    return m_rect;
}

void CCtrlOutWnd::SetScrollOffset(int x, int y) {
    const bool moved = x != m_scrollX || y != m_scrollY;
    CCtrlUnit::SetScrollOffset(x, y);
    if (moved) MoveHosted();
}

void CCtrlOutWnd::Clone(std::shared_ptr<Oru::CCtrlUnit>& target, const std::shared_ptr<Oru::CUIWndInfo>& window) {
    if (!target) target = Oru::CUIObjPool<CCtrlOutWnd>::Create();
    CCtrlUnit::Clone(target, window);
}
