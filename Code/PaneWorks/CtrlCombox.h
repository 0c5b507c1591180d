#pragma once
// CCtrlCombox ("CtrlCombox"): shows the text of its selected item and, pressed with the left
// button, opens its items as a drop-down list: a second skinned window shown as a
// non-activating popup just below the control (200 px at most, shrunk to its rows), whose
// rows end it with their index. The wheel over the closed control steps the selection.
//
// Contract:
// - The items come from "value" ("A|B" or "@ID"), trimmed, empty ones dropped; "select" is
//   the first selection, not limited to the list.
// - The displayed text is the selected item's own string object.
// - UIEVENT_COMBO_SEL_CHANGE (wParam the control's id) goes to the window's dispatch when the
//   "event" mask holds it: on each wheel step that lands on an item, and when the drop-down
//   ends on an item other than the selected one.
// - Opening blocks in the popup's own loop on the window's thread. The popup window, its rows
//   and its back buffer are released when it ends; a control without items opens nothing.

#include <memory>
#include <vector>

#include "Code/PaneWorks/CtrlUnit.h"

namespace Oru {

class CUIWindow;

class PANEWORKS_API CCtrlCombox : public CCtrlUnit, public ICtrlComBox, public CUIObjPoolSupport<CCtrlCombox> {
public:
    CCtrlCombox() = default;
    ~CCtrlCombox() override;

    // ICtrlComBox
    int GetCurSel() override { return m_sel; }
    BOOL SetItems(const wchar_t* items) override;
    BOOL SetCurSel(int index) override;

    // CCtrlUnit
    std::wstring TypeName() const override { return L"CtrlCombox"; }
    int ProcessUIMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL* handled) override;
    BOOL InitFromXml(CMarkup& doc, CUIResMgr* mgr, const std::shared_ptr<CUIWndInfo>& window) override;
    void Clone(std::shared_ptr<CCtrlUnit>& target, const std::shared_ptr<CUIWndInfo>& window) override;
    void PoolReset() override;

    int ItemCount() const { return static_cast<int>(m_items.size()); }
    const std::vector<std::shared_ptr<CResString>>& Items() const { return m_items; }
    // The drop-down while it is open (tests and hosts watching it), else null.
    CUIWindow* OpenDropDown() const { return m_open; }

private:
    bool Valid(long long index) const { return index >= 0 && index < static_cast<long long>(m_items.size()); }
    void RaiseChange();
    // Runs the drop-down; its result.
    int DropDown();

    int m_sel = 0;
    std::vector<std::shared_ptr<CResString>> m_items;
    std::shared_ptr<CCtrlUnit> m_itemTemplate;
    CUIWindow* m_open = nullptr;
};

}  // namespace Oru
