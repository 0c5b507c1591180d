#pragma once
// CWndAddLabel: the pop-up in which labels are attached to one note and detached (skin
// window 90003): a check item per label the user can pick in container 900022 (the three
// built-in labels, the unit's labels, the caller's labels), checked for the note's labels,
// and the edit 9000020 with the add command 900021 for a new label.
//
// Contract:
// - Show rebuilds the items and runs the pop-up at (x, y) on the screen until a click
//   outside; it returns 1, or 0 (nothing shown) when the note cannot be read. The note is
//   read only when its key or unit changed; an empty key reads nothing (a note not stored).
// - Items flow in rows by their measured width ("@50205|@50206"): an item that does not fit
//   the row's rest (the container's width less 16) starts a new row (template 80010, else
//   80009). A label is shown once.
// - A typed label is the edit's text without blanks, tabs, carriage returns and line feeds at
//   its ends, cut to kMaxLabel characters and trimmed again; an empty
//   one changes nothing and leaves the edit as it is. A label already attached only empties
//   the edit.
// - Attaching and detaching go at once: through the holder's callbacks when set (nonzero for
//   done; a note not stored yet), else through the data server. Every attach is reported as
//   usage 604 with the label, done or not. A refused change is undone on the screen (the
//   item's check goes back) and told in a message box; the attached set changes only on
//   success.
// - Everything runs on the UI thread; one object serves a view and is reused.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Header/PaneWorks/UIFactory.h"
#include "Platform/Windows.h"

class CWndAddLabel : public Oru::IUINotifyEventCallback {
public:
    enum { kWindowId = 90003, kEdit = 9000020, kAdd = 900021, kItems = 900022, kRowNext = 80009, kRowStart = 80010 };
    static constexpr size_t kMaxLabel = 10;
    static constexpr int kUsageLabel = 604;

    CWndAddLabel();
    ~CWndAddLabel() override;
    CWndAddLabel(const CWndAddLabel&) = delete;
    CWndAddLabel& operator=(const CWndAddLabel&) = delete;

    using LabelCallback = std::function<int(const std::wstring&)>;
    void SetLabelCallbacks(LabelCallback onAdd, LabelCallback onRemove);
    int Show(HWND parent, int x, int y, const std::wstring& noteKey, const std::wstring& unitGuid,
             const std::set<std::wstring>& callerLabels);

    int OnNotifyEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT wParam,
                      LPARAM lParam) override;
    void OnInitWindow(const std::shared_ptr<Oru::IUIWindow>& window) override;

    // The typed label as it is added (trimmed, cut, trimmed); empty when nothing would be.
    static std::wstring TypedLabel(const std::wstring& text);
    // The add command as the button gives it, for the edit's current text.
    void ConfirmTyped();
    // A click on a label's item (its check flipped as the click does).
    void ToggleItem(const std::wstring& label);

    const std::shared_ptr<Oru::IUIWindow>& Window() const { return m_window; }
    const std::map<std::wstring, std::shared_ptr<Oru::ICtrlUnit>>& Items() const { return m_items; }
    const std::set<std::wstring>& Attached() const { return m_attached; }

private:
    int Measure(const std::wstring& text);
    std::shared_ptr<Oru::ICtrlContainer> ItemContainer();
    void AddItem(const std::wstring& text, int templateId);
    bool AttachLabel(const std::wstring& text);
    bool DetachLabel(const std::wstring& text);
    void TellFailure(const std::wstring& what, int code);
    void ItemClicked(const std::shared_ptr<Oru::ICtrlUnit>& ctrl);

    std::shared_ptr<Oru::IUIWindow> m_window;
    std::map<std::wstring, std::shared_ptr<Oru::ICtrlUnit>> m_items;
    std::wstring m_noteKey, m_unitGuid, m_noteGuid;
    std::set<std::wstring> m_attached;
    LabelCallback m_onAdd, m_onRemove;
    std::set<std::wstring> m_callerLabels;
};
