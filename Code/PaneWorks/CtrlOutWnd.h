#pragma once
// CCtrlOutWnd ("CtrlOutWnd"): hosts a child window the host program made (a list, a browser,
// a document view) at the control's place in a skinned window.
//
// Contract:
// - Every layout pass of the control, SetRect and a change of its scroll offset move the
//   hosted window onto the control's rectangle as drawn (scrolled with its container), in the
//   skinned window's client coordinates; Enable enables or disables the hosted window only.
// - The handle is not owned: the control never creates, shows, hides or destroys it, and a
//   null or destroyed handle is ignored by every operation. Clones host nothing.

#include <memory>

#include "Code/PaneWorks/CtrlUnit.h"

class PANEWORKS_API CCtrlOutWnd : public Oru::CUIObjPoolSupport<CCtrlOutWnd>,
                                  public Oru::CCtrlUnit,
                                  public Oru::ICtrlOutWnd {
public:
    CCtrlOutWnd() = default;
    ~CCtrlOutWnd() override;

    // ICtrlOutWnd
    BOOL SetOutWnd(HWND window) override;
    HWND GetOutWnd() override { return m_out; }

    // CCtrlUnit
    std::wstring TypeName() const override { return L"CtrlOutWnd"; }
    void Enable(BOOL enable) override;
    void SetRect(int left, int top, int right, int bottom) override;
    RECT Layout(RECT parent, RECT previous, RECT bounds) override;
    void DrawContent(HDC, RECT, int) override {}
    void SetScrollOffset(int x, int y) override;
    void Clone(std::shared_ptr<Oru::CCtrlUnit>& target, const std::shared_ptr<Oru::CUIWndInfo>& window) override;
    void PoolReset() override;

private:
    void MoveHosted();

    HWND m_out = nullptr;
};
