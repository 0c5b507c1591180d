#pragma once
// The two start pages of the learning units, both skin windows of the program's skin:
//
// - CViewVunRoot (the units' root item, skin window 900118): up to ten learning units of the
//   current user in container 900810 (template 80031, ids 1 to 10, in the order of
//   SortVun 0x10010), the user's last-read literature in container 900910 (template 80032,
//   ids from 11, text the title, tooltip "所属学习单元：" and the unit's name), and the links
//   90084 (new unit: SendNewProject) and 90083 (import a unit file: StartUnitImport with an
//   empty path). Both lists are rebuilt on every ShowItem; a click (UIEVENT_LBUTTONUP) on an
//   entry hands its item to the frame with SendNotifyToFrame(item, 0, record).
// - CViewVunClosed (a closed unit, skin window 900152 inside its own child window): the line
//   9001523 "当前《name》已经关闭，点击打开该学习单元    " (four blanks kept); a click on it sends an
//   empty text with 1 to the frame (SendTextToFrame), which opens the unit selected in the tree.
//
// A missing container skips its part; a failed read leaves the list empty or the name "".

#include <map>
#include <memory>
#include <string>

#include "Code/VemoLumio/Views/ViewCommon.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Header/Records/SharedRecords.h"

namespace View {

class CViewVunRoot : public IViewCommon {
public:
    static constexpr int kWindow = 900118, kUnitBox = 900810, kUnitWidget = 80031, kLiterBox = 900910,
                         kLiterWidget = 80032, kNewUnitLink = 90084, kImportLink = 90083;
    static constexpr int kMaxUnits = 10, kFirstLiterId = 11;

    CViewVunRoot();
    HWND GetHwnd() override { return m_hWnd; }
    int ShowItem(std::shared_ptr<SItemData> item, int flag) override;
    HWND Create(HWND parent) override;

    // What is shown under each control id (for the test host and the tests).
    const std::map<int, std::shared_ptr<SVunInfo>>& Units() const { return m_mapVun; }
    const std::map<int, std::shared_ptr<SLiteratureInfo>>& Literature() const { return m_mapLiter; }
    // The tooltip given to the entry of that id ("" for none).
    std::wstring ToolTip(int id) const;
    std::shared_ptr<Oru::ICtrlUnit> Ctrl(int id);
    int OnUIEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl);

private:
    std::map<int, std::wstring> m_mapTip;
    std::shared_ptr<Oru::IUIFactory> m_spUIFactory;
    std::shared_ptr<Oru::IUIWindow> m_spUIWindow;
    HWND m_hWnd = nullptr;
    std::map<int, std::shared_ptr<SVunInfo>> m_mapVun;
    std::map<int, std::shared_ptr<SLiteratureInfo>> m_mapLiter;
};

class CViewVunClosed : public IViewCommon {
public:
    static constexpr int kWindow = 900152, kTextBox = 9001521, kText = 9001523;

    HWND GetHwnd() override { return m_hWnd; }
    int ShowItem(std::shared_ptr<SItemData> item, int flag) override;
    HWND Create(HWND parent) override;

    // The line of 9001523 as shown ("" before the first ShowItem).
    std::wstring Text();
    const std::wstring& VunGuid() const { return m_sVunGuid; }
    std::shared_ptr<Oru::ICtrlUnit> Ctrl(int id);
    int OnUIEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl);

private:
    template <class T>
    friend LRESULT CALLBACK ObjectWndProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
    std::shared_ptr<Oru::IUIWindow> m_spUIWindow;
    HWND m_hUIWnd = nullptr;
    std::wstring m_sVunGuid;
};

// The text of the closed-unit line for a unit name.
std::wstring VunClosedText(const std::wstring& vunName);

}  // namespace View
