#pragma once
// CWndSaveToNote: the window in which a captured selection becomes a stored note (skin window
// 900130): the note's title (editable), its source, the learning unit it goes to and its
// labels, with the add-label and label-list popups; confirmed (1), the note is stored with
// its labels.
//
// Contract:
// - The unit list holds the user's units oldest first and opens on the note's unit (the
//   first unit when the note has none or another); the note's unit follows the selection
//   and is kept when nothing is selected.
// - A note without GUID is new: its labels are the caller's pending list, edited by the
//   popups and the row's remove buttons only, and stored with it. A stored note's labels
//   are attached and detached through the data middle layer at once.
// - The label row shows the note's labels while their widths stay below the row's width
//   less 2 per label and 50; the rest are hidden and listed by the more-labels control,
//   which shows exactly when some are.
// - Label notices change the row only for this note (its GUID and unit).
// - Confirmed, the note is stored by AddNote: "添加笔记到学习单元成功" and usage 611 (the
//   text's length and digest, never the text) follow; a failure shows
//   "添加笔记到学习单元失败" with the data layer's error text, and nothing is stored.
// - Everything runs on the caller's UI thread.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Code/CiteForge/Dialogs/DialogsExport.h"
#include "Code/CiteForge/Dialogs/WndAddLabel.h"
#include "Code/CiteForge/Dialogs/WndLabelList.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Header/Switchboard/IZyDataNotice.h"

class ISwitchboard;

namespace citeforge {

class CITEFORGE_DIALOG_API CWndSaveToNote : public Oru::IUINotifyEventCallback, public IZyDataNotice {
public:
    enum {
        kWindowId = 900130, kTitle = 900131, kSource = 900132, kUnits = 900107, kLabelRow = 9000080,
        kAddLabel = 9000081, kMoreLabels = 800009, kRemoveLabel = 800006, kLabelItem = 80002
    };

    CWndSaveToNote(ISwitchboard& sb, std::wstring user);
    ~CWndSaveToNote();
    CWndSaveToNote(const CWndSaveToNote&) = delete;
    CWndSaveToNote& operator=(const CWndSaveToNote&) = delete;

    int DoModal(HWND parent, std::shared_ptr<SNoteInfo> note, std::vector<std::wstring>* pendingLabels);
    int AddPendingLabel(const std::wstring& label);
    int RemovePendingLabel(const std::wstring& label);
    void LoadNoteLabels();
    void LayoutLabelRow();

    int OnNotifyEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT wParam,
                      LPARAM lParam) override;
    void OnInitWindow(const std::shared_ptr<Oru::IUIWindow>& window) override;
    void OnAddLabelNotice(Text label, Text noteGuid, Text vunGuid, Text) override;
    void OnDeleteLabelNotice(Text label, Text noteGuid, Text vunGuid, Text) override;

    // The window this process shows now (while DoModal runs), for test hosts; null otherwise.
    static CWndSaveToNote* Shown();
    const std::shared_ptr<Oru::IUIWindow>& Window() const { return m_window; }
    CWndAddLabel& AddLabelPopup() { return m_addLabel; }
    CWndLabelList& LabelListPopup() { return m_labelList; }
    const std::vector<std::wstring>& HiddenLabels() const { return m_hiddenLabels; }

private:
    bool IsNew() const { return m_note && m_note->nMask2 < 0 && m_note->sNoteGuid.empty(); }
    std::shared_ptr<Oru::ICtrlUnit> Ctrl(int id) const;
    std::wstring UnitOfSelection(const std::wstring& keep) const;
    void InvalidatePopupOwner();
    void Reactivate();

    ISwitchboard& m_sb;
    std::wstring m_user;
    std::shared_ptr<Oru::IUIWindow> m_window;
    CWndAddLabel m_addLabel;
    CWndLabelList m_labelList;
    std::shared_ptr<SNoteInfo> m_note;
    std::vector<std::wstring>* m_pendingLabels = nullptr;
    std::vector<std::wstring> m_hiddenLabels;
    std::map<int, std::wstring> m_unitMap;
    HWND m_popupOwner = nullptr;
};

}  // namespace citeforge
