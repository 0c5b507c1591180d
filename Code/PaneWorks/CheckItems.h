#pragma once
// Check items, grouped containers and buttons.
//
// CCtrlCheckItemImpl adds a check value (0 unchecked, 1 checked, 2 and 3 further states), a
// group id (-1 none) and a click mode (0 none, 1 radio, 2 check box, 3 four-state cycle) to a
// control class: CCtrlCheckUnit ("CtrlCheckUnit") over CCtrlUnit, CCtrlCheckContainer
// ("CtrlCheckContainer") over CCtrlContainer and CCtrlButton ("CtrlButton"). Presses (left or
// right, and double clicks) change the value by the mode; the draw state carries
// DRAWSTATE_CHECKED at 1, 0x200 at 0 and 0x400 at 2.
//
// CCtrlContainerEx ("CtrlContainerEx") files its check-item children by group id: a radio
// item that becomes checked unchecks every other member of its group (the item itself is
// passed, so clones sharing an id behave) and the container raises one
// UIEVENT_CHECK_ITEM_CHANGE with its own id when its "event" mask asks for it. A child that
// leaves the container leaves its group too.
//
// CCtrlButton raises UIEVENT_COMMAND (wParam its id) to its window's dispatcher when the left
// button is released over it, whatever its "event" mask; "default" makes it the window's
// default control (Enter) and adds the default-button draw bit 0x800.

#include <map>
#include <memory>
#include <vector>

#include "Code/PaneWorks/AttrParse.h"
#include "Code/PaneWorks/CtrlContainer.h"
#include "Code/PaneWorks/ResMgr.h"
#include "Platform/Window/WindowMessages.h"

namespace Oru {

class CCtrlContainerEx;

// The radio step of a check item's grouped parent (defined with CCtrlContainerEx).
PANEWORKS_API void CheckOnlyInGroupOf(CCtrlUnit* item, int groupId);
PANEWORKS_API void MoveItemToGroupOf(CCtrlUnit* item, int oldGroupId);

template <class TFinal, class TBase>
class CCtrlCheckItemImpl : public ICtrlCheckItem, public TBase {
public:
    int SetCheck(int check) override {
        const int old = m_check;
        if (check == old) return old;
        m_check = check;
        if (check == 1 && m_mode == 1) CheckOnlyInGroupOf(this, m_group);
        this->Invalidate(TRUE);
        return old;
    }
    int GetCheck() override { return m_check; }
    int SetGroupID(int groupId) override {
        const int old = m_group;
        if (groupId == old) return old;
        m_group = groupId;
        MoveItemToGroupOf(this, old);
        return old;
    }
    int GetGroupID() override { return m_group; }
    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }

    int ProcessUIMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL* handled) override {
        if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK) {
            switch (m_mode) {
                case 1:
                    if (m_check != 1) SetCheck(1);
                    break;
                case 2: m_check = m_check == 0 ? 1 : 0; break;
                case 3: m_check = m_check + 1 > 3 ? 0 : m_check + 1; break;
                default: break;
            }
            this->Invalidate(TRUE);
        }
        return TBase::ProcessUIMessage(msg, wParam, lParam, handled);
    }

    BOOL InitFromXml(CMarkup& doc, CUIResMgr* mgr, const std::shared_ptr<CUIWndInfo>& window) override {
        const BOOL ok = TBase::InitFromXml(doc, mgr, window);
        ParseAttrInt(&m_mode, L"mode", doc, mgr);
        ParseAttrInt(&m_group, L"groupid", doc, mgr);
        ParseAttrInt(&m_check, L"check", doc, mgr);
        if (!this->m_drawSet && mgr) this->m_drawSet = mgr->GetDefaultDrawSet(m_mode);
        return ok ? TRUE : FALSE;
    }

    void Clone(std::shared_ptr<CCtrlUnit>& target, const std::shared_ptr<CUIWndInfo>& window) override {
        if (!target) target = CUIObjPool<TFinal>::Create();
        if (auto* item = dynamic_cast<CCtrlCheckItemImpl*>(target.get())) {
            item->m_mode = m_mode;
            item->SetGroupID(m_group);
            item->SetCheck(m_check);
        }
        TBase::Clone(target, window);
    }

    int GetExtraState() override {
        switch (m_check) {
            case 1: return DRAWSTATE_CHECKED;
            case 0: return 0x200;
            case 2: return 0x400;
            default: return 0;
        }
    }

    void PoolReset() override {
        TBase::PoolReset();
        m_check = 0;
        m_group = -1;
        m_mode = 0;
    }

protected:
    int m_check = 0;
    int m_group = -1;
    int m_mode = 0;
};

class PANEWORKS_API CCtrlCheckUnit : public CCtrlCheckItemImpl<CCtrlCheckUnit, CCtrlUnit>,
                                     public CUIObjPoolSupport<CCtrlCheckUnit> {
public:
    std::wstring TypeName() const override { return L"CtrlCheckUnit"; }
};

class PANEWORKS_API CCtrlCheckContainer : public CCtrlCheckItemImpl<CCtrlCheckContainer, CCtrlContainer>,
                                          public CUIObjPoolSupport<CCtrlCheckContainer> {
public:
    std::wstring TypeName() const override { return L"CtrlCheckContainer"; }
};

class PANEWORKS_API CCtrlContainerEx : public CCtrlContainer,
                                       public ICtrlContainerEx,
                                       public CUIObjPoolSupport<CCtrlContainerEx> {
public:
    std::wstring TypeName() const override { return L"CtrlContainerEx"; }
    void GetGroupChecked(std::shared_ptr<ICtrlUnit>& out, int groupId) override;
    BOOL AddCtrl(const std::shared_ptr<CCtrlUnit>& child) override;
    BOOL InsertCtrl(const std::shared_ptr<CCtrlUnit>& child, int index) override;
    void OnChildRemoved(const std::shared_ptr<CCtrlUnit>& child) override;
    void Clone(std::shared_ptr<CCtrlUnit>& target, const std::shared_ptr<CUIWndInfo>& window) override;
    void PoolReset() override;

    // Unchecks the other members of the group and raises the change event.
    void CheckOnlyInGroup(int groupId, CCtrlUnit* item);
    BOOL MoveItemToGroup(CCtrlUnit* item, int oldGroupId);
    size_t GroupSize(int groupId) const;

private:
    void File(const std::shared_ptr<CCtrlUnit>& child);
    std::map<unsigned, std::vector<std::shared_ptr<CCtrlUnit>>> m_groups;
};

class PANEWORKS_API CCtrlButton : public CCtrlCheckItemImpl<CCtrlButton, CCtrlUnit>,
                                  public CUIObjPoolSupport<CCtrlButton> {
public:
    std::wstring TypeName() const override { return L"CtrlButton"; }
    void AttachWindow(const std::shared_ptr<CUIWndInfo>& window) override;
    int ProcessUIMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL* handled) override;
    BOOL InitFromXml(CMarkup& doc, CUIResMgr* mgr, const std::shared_ptr<CUIWndInfo>& window) override;
    void Clone(std::shared_ptr<CCtrlUnit>& target, const std::shared_ptr<CUIWndInfo>& window) override;
    int GetExtraState() override;
    void SetDefault(BOOL isDefault);
    BOOL IsDefault() const { return m_default; }
    void PoolReset() override;

private:
    BOOL m_default = FALSE;
};

}  // namespace Oru
