#pragma once
// CWndLabelList: the popup listing labels of one note (skin window 90010), one line with a
// remove button per label, opened under the owner's more-labels control.
//
// Contract:
// - Show fills and runs the popup at (x, y) on the screen: as wide as its widest line plus
//   24, as high as its first five lines (each plus 5) plus 5; more lines scroll. It answers
//   1 after the popup ran, 0 (nothing shown) when the note (a non-empty id) cannot be read.
// - A remove button detaches its label through the data middle layer for a stored note,
//   else through m_onRemove when set; the line goes in every case, the window shrinks by a
//   line once fewer than five remain, and the popup closes when the last line went.
// - Everything runs on the caller's UI thread; the object is reused for every opening.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Code/CiteForge/Dialogs/DialogsExport.h"
#include "Header/PaneWorks/UIFactory.h"

class ISwitchboard;

namespace citeforge {

class CITEFORGE_DIALOG_API CWndLabelList : public Oru::IUINotifyEventCallback {
public:
    enum { kWindowId = 90010, kList = 9000080, kLine = 80030, kRemove = 800006 };

    CWndLabelList(ISwitchboard& sb, std::wstring user);
    int Show(HWND parent, int x, int y, const std::wstring& noteId, const std::wstring& unitId,
             const std::vector<std::wstring>& labels);
    int OnNotifyEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT wParam,
                      LPARAM lParam) override;

    const std::shared_ptr<Oru::IUIWindow>& Window() const { return m_window; }
    // The labels still listed, by their line ids.
    const std::map<std::wstring, int>& Lines() const { return m_itemIds; }

    std::function<void(const std::wstring&)> m_onRemove;

private:
    ISwitchboard& m_sb;
    std::wstring m_user;
    std::shared_ptr<Oru::IUIWindow> m_window;
    std::wstring m_noteId, m_unitId, m_notePosId;
    std::vector<std::wstring> m_labels;
    std::map<std::wstring, int> m_itemIds;
};

}  // namespace citeforge
