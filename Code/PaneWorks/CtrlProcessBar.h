#pragma once
// CCtrlProcessBar ("CtrlProcessBar"): a horizontal progress bar. Over its rectangle it paints
// its back set ("drawback"), then from the left edge the bar set ("drawbar") as wide as the
// value's share of the range, then the fore set ("drawfore") over the same width.
//
// Contract:
// - The share is (value - min) / (max - min), limited to 0 .. 1; min = max fills the bar.
//   Without a bar set the fore set covers the whole rectangle.
// - Bar and fore sets are drawn only when that width is above 8 pixels.
// - Nothing is validated or refused: min may exceed max (no bar) and the value may lie
//   outside the range. Every set operation invalidates and marks the layout dirty.
// - Clones share the template's three draw sets.

#include <memory>

#include "Code/PaneWorks/CtrlUnit.h"

namespace Oru {

class PANEWORKS_API CCtrlProcessBar : public CUIObjPoolSupport<CCtrlProcessBar>,
                                      public CCtrlUnit,
                                      public ICtrlProcessBar {
public:
    CCtrlProcessBar() = default;
    ~CCtrlProcessBar() override;

    // ICtrlProcessBar
    void SetRange(int min, int max) override;
    void GetRange(int* min, int* max) override;
    void SetPercent(int value) override;
    int GetPercent() override { return m_percent; }
    using CCtrlUnit::Show;
    BOOL Show(BOOL show, BOOL redraw) override { return CCtrlUnit::Show(show, redraw, TRUE); }

    // CCtrlUnit
    std::wstring TypeName() const override { return L"CtrlProcessBar"; }
    void DrawContent(HDC hdc, RECT rect, int drawState) override;
    BOOL InitFromXml(CMarkup& doc, CUIResMgr* mgr, const std::shared_ptr<CUIWndInfo>& window) override;
    void Clone(std::shared_ptr<CCtrlUnit>& target, const std::shared_ptr<CUIWndInfo>& window) override;
    void PoolReset() override;

    // The right edge of the bar inside `rect`.
    int BarRight(const RECT& rect) const;

private:
    void Changed();

    std::shared_ptr<CUIDrawSet> m_bar;
    std::shared_ptr<CUIDrawSet> m_fore;
    std::shared_ptr<CUIDrawSet> m_back;
    int m_percent = 50;
    int m_max = 100;
    int m_min = 0;
};

}  // namespace Oru
