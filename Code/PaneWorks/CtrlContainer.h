#pragma once
// CCtrlContainer: a control that owns an ordered list of children (painted first to last,
// hit-tested last to first), lays them out inside its rectangle less its margins, scrolls
// them with on-demand bars and builds them from its skin element's children ("repeat" N
// appends N clones of the child; a negative N appends nothing; an N above
// CUIResMgr::kMaxRepeat, or more clones than the load's allowance of controls, leaves the
// element out and is logged).
//
// Contract:
// - Layout rectangles are in the unscrolled coordinates of the window's painting surface; a
//   child's scroll offset is the sum of its ancestors' bar positions.
// - After a layout pass with a scroll type, a bar exists exactly when its direction's content
//   is larger than the view and the type allows it (bit 0 vertical, bit 1 horizontal); both
//   bars leave a 16 x 16 corner free. A pass without children drops both bars.
// - Scrolling only moves offsets and repaints; painting shifts the viewport origin once for
//   all children and clips them to the container.
// - A child that leaves the container (RemoveChild, RemoveChildById, RemoveAllChildren)
//   leaves its window too: it is unregistered from the id map and gives up its roles.
// - The window lock is held while children are added, inserted or cleared.
//
// The bars are CCtrlScrollbar (CtrlScrollbar.h); each reports every change of its position to
// the container's scroll handler.

#include <memory>
#include <string>
#include <vector>

#include "Code/PaneWorks/CtrlUnit.h"

namespace Oru {

class CCtrlScrollbar;

class PANEWORKS_API CCtrlContainer : public CCtrlUnit,
                                     public ICtrlContainer,
                                     public CUIObjPoolSupport<CCtrlContainer> {
public:
    CCtrlContainer() = default;
    ~CCtrlContainer() override;

    // ICtrlContainer
    BOOL AddChild(std::shared_ptr<ICtrlUnit> child) override;
    void AddWidget(std::shared_ptr<ICtrlUnit>& out, int newId, int widgetId) override;
    void AddWidgetNamed(std::shared_ptr<ICtrlUnit>& out, const wchar_t* name, int widgetId) override;
    void InsertWidgetNamed(std::shared_ptr<ICtrlUnit>& out, std::wstring name, int widgetId, int index) override;
    void InsertWidget(std::shared_ptr<ICtrlUnit>& out, int newId, int widgetId, int index) override;
    void FindChild(std::shared_ptr<ICtrlUnit>& out, int id, BOOL directOnly) override;
    void GetChildAt(std::shared_ptr<ICtrlUnit>& out, int index) override;
    void LayoutChildren() override;
    BOOL RemoveChild(const std::shared_ptr<ICtrlUnit>& child) override;
    BOOL RemoveChildById(int id) override;
    BOOL RemoveAllChildren() override;
    void ReservedChildQuery(std::shared_ptr<ICtrlUnit>& out) override { out.reset(); }
    void ReservedChildLookup(std::shared_ptr<ICtrlUnit>& out, std::shared_ptr<ICtrlUnit>) override { out.reset(); }
    int GetChildCount(int) override { return static_cast<int>(m_children.size()); }
    void ScrollToChild(int id) override;
    void ScrollToChildAt(int index) override;
    void ScrollToChildNamed(std::wstring name) override;

    // CCtrlUnit
    std::wstring TypeName() const override { return L"CtrlContainer"; }
    BOOL HitTest(int x, int y, UINT msg) override;
    RECT Layout(RECT parent, RECT previous, RECT bounds) override;
    RECT GetContentSize() override;
    void DrawContent(HDC hdc, RECT rect, int drawState) override;
    void AttachWindow(const std::shared_ptr<CUIWndInfo>& window) override;
    void DetachWindow() override;
    int ProcessUIMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL* handled) override;
    BOOL InitFromXml(CMarkup& doc, CUIResMgr* mgr, const std::shared_ptr<CUIWndInfo>& window) override;
    void SetScrollOffset(int x, int y) override;
    void Clone(std::shared_ptr<CCtrlUnit>& target, const std::shared_ptr<CUIWndInfo>& window) override;
    void PlayGif(BOOL pause, int controlId) override;

    virtual BOOL AddCtrl(const std::shared_ptr<CCtrlUnit>& child);
    virtual BOOL InsertCtrl(const std::shared_ptr<CCtrlUnit>& child, int index);
    // Called for each child that left the list (grouped containers unfile it).
    virtual void OnChildRemoved(const std::shared_ptr<CCtrlUnit>& child);

    int GetLayout() const { return m_layout; }
    void SetLayout(int mode) { m_layout = mode; }
    RECT GetMargin() const { return m_margin; }
    void SetMargin(int left, int top, int right, int bottom) { m_margin = {left, top, right, bottom}; }
    int GetScrollType() const { return m_scrollType; }
    void SetScrollType(int type) { m_scrollType = type; }
    int GetLineSize() const { return m_lineSize; }
    void SetLineSize(int size) { m_lineSize = size; }
    std::shared_ptr<CCtrlUnit> FindChildByName(const std::wstring& name) const;
    std::shared_ptr<CCtrlUnit> GetChildById(int id) const;
    int IndexOfChild(const CCtrlUnit* child) const;
    const std::vector<std::shared_ptr<CCtrlUnit>>& Children() const { return m_children; }
    const std::shared_ptr<CCtrlScrollbar>& HorizontalBar() const { return m_hBar; }
    const std::shared_ptr<CCtrlScrollbar>& VerticalBar() const { return m_vBar; }
    // Lays the children out over `area` (the own rectangle when null); the content size.
    RECT LayoutChildRects(const RECT* area);
    RECT UpdateScrollBars(const RECT& view, const RECT& content);
    int OnScrollBarEvent(EVENTTYPE, std::shared_ptr<CCtrlUnit>, UINT, LPARAM);

    void PoolReset() override;

protected:
    // Copies the container fields and clones the children into an existing target.
    void CloneContainer(const std::shared_ptr<CCtrlContainer>& target, const std::shared_ptr<CUIWndInfo>& window);
    BOOL AddAt(const std::shared_ptr<CCtrlUnit>& child, size_t index);
    void AddWidgetAt(std::shared_ptr<ICtrlUnit>& out, int widgetId, const int* newId, const std::wstring* name,
                     int index);
    void ScrollTo(const std::shared_ptr<CCtrlUnit>& child, bool horizontalFromView, bool verticalFromView);
    void ResetContainer();

    std::vector<std::shared_ptr<CCtrlUnit>> m_children;
    std::shared_ptr<CCtrlScrollbar> m_hBar;
    std::shared_ptr<CCtrlScrollbar> m_vBar;
    RECT m_margin{0, 0, 0, 0};
    int m_layout = 0;
    int m_scrollType = 0;
    int m_lineSize = 20;
};

}  // namespace Oru
