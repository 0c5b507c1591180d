#pragma once
// CWndAddLabel: the popup in which labels are attached to one note (skin window 90003): a
// check button per label (the three system labels, the unit's labels, the owner's pending
// ones), ticked when the note carries it, and an edit with an add button for a new label.
//
// Contract:
// - Show rebuilds the buttons on every opening and runs the popup at (x, y) on the screen;
//   it does not open when the note (a non-empty id) cannot be read. Buttons are laid out in
//   rows by their measured width ("@50205|@50206"): a button that does not fit the rest of
//   the row (the container's width less 16) starts a new one.
// - A new label is the edit's text without blanks, tabs, carriage returns and line feeds
//   around it, cut to kMaxLabel characters (and trimmed again at the cut); an empty one adds
//   nothing. Labels are compared exactly.
// - Ticking attaches, unticking detaches, at once: through the owner's handlers when they
//   are set (a note not stored yet), else through the data middle layer. Every attach is
//   reported as usage 604; a failed one leaves the label out of the attached set.
// - Everything runs on the caller's UI thread; the object is reused for every opening.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Code/CiteForge/Dialogs/DialogsExport.h"
#include "Header/PaneWorks/UIFactory.h"

class ISwitchboard;

namespace citeforge {

// Removes the characters from both ends of the text in place (the right end first).
void TrimChars(std::wstring& text, const std::wstring& chars);

class CITEFORGE_DIALOG_API CWndAddLabel : public Oru::IUINotifyEventCallback {
public:
    enum { kWindowId = 90003, kEdit = 9000020, kAdd = 900021, kButtons = 900022, kRowStart = 80010, kRowNext = 80009 };
    static constexpr size_t kMaxLabel = 10;

    CWndAddLabel(ISwitchboard& sb, std::wstring user);
    void SetCallbacks(std::function<int(const std::wstring&)> onAdd, std::function<void(const std::wstring&)> onRemove);
    void Show(HWND parent, int x, int y, const std::wstring& noteId, const std::wstring& unitId,
              const std::set<std::wstring>& pending);
    void AttachLabel(const std::wstring& label);

    int OnNotifyEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT wParam,
                      LPARAM lParam) override;
    void OnInitWindow(const std::shared_ptr<Oru::IUIWindow>& window) override;

    const std::shared_ptr<Oru::IUIWindow>& Window() const { return m_window; }
    const std::map<std::wstring, std::shared_ptr<Oru::ICtrlUnit>>& Buttons() const { return m_labelButtons; }
    const std::set<std::wstring>& CheckedLabels() const { return m_checkedLabels; }
    // Buttons added for the texts not shown yet, in order, by the row rule (OnInitWindow's
    // step; the window must exist).
    void LayOut(const std::vector<std::wstring>& labels);

private:
    int MeasureLabel(const std::wstring& text) const;
    void AddButton(const std::wstring& text, int widgetId, int newId);
    void OnAddClicked();

    ISwitchboard& m_sb;
    std::wstring m_user;
    std::shared_ptr<Oru::IUIFactory> m_factory;
    std::shared_ptr<Oru::IUIWindow> m_window;
    std::map<std::wstring, std::shared_ptr<Oru::ICtrlUnit>> m_labelButtons;
    std::wstring m_lastNoteId, m_unitId, m_noteId;
    std::set<std::wstring> m_checkedLabels;
    std::function<int(const std::wstring&)> m_onAdd;
    std::function<void(const std::wstring&)> m_onRemove;
    std::set<std::wstring> m_pendingLabels;
};

}  // namespace citeforge
