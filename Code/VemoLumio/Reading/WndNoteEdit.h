#pragma once
// CWndNoteEdit: the modal window in which one note is written (skin window 90005; 90007 adds
// a read-only view of another version of the note, for resolving a conflict): the title,
// the body edited as HTML in a CHtmlEditWnd in design mode, the public choice, the labels
// and the note's facts (times, character count, its literature).
//
// Contract:
// - EditNote runs the window on the note until it closes and answers 1 when the note is to
//   be stored (see WndNoteEdit.cpp for the rules), copying the kept values into the record
//   only on the result 6. The window's result is Result(): 6 saved, 7 not saved, 2 closed
//   without changes; -1 when the window could not be made.
// - Change tracking: at most every 200 ms (a window timer wakes the loop, nothing runs while
//   nothing changes) the body, plain text and title are read from the editor and compared
//   with the kept ones; Save (button or Ctrl+S) keeps them. Closing asks "笔记已经被修改,
//   是否需要保存?" only when something changed since the last keep: Yes keeps the editor's
//   values (6), No drops them (7, or 6 with the values of an earlier Save in this window),
//   Cancel leaves the window open. Save and Close read the editor first, so no change made
//   just before is missed.
// - EditNoteById reads the note, edits it and stores it with UpdateNote; ResolveConflict
//   edits the conflicting version beside the stored one, stores it back as the conflict
//   copy, and on "是否需要将本地数据覆盖到服务器?" Yes overwrites the stored note, solves
//   the conflict and removes the conflict page it wrote.
// - Labels: the strip (container 9000080) holds the note's labels from the data server and
//   follows the server's label notices for this note (10184 adds, 10186/10187 remove); a
//   note not stored yet keeps its labels in the caller's set, changed by the label windows
//   through the local hooks. The strip shows what fits its row in order; the rest (from the
//   first that does not fit) is behind the more button 800009 (Overflow()).
// - Commands, paste and shortcuts: NoteEditCommands.cpp. Pasted and typed text reaches the
//   note only escaped or sanitised; pictures are written only into the note's own "Note"
//   folder, and only for a note whose position id is 32 hexadecimal digits.
// - Everything runs on the UI thread; one object serves one editing operation.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Code/VemoLumio/Reading/HtmlEditWnd.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Platform/Windows.h"

class CWndLabelList;
class CWndAddLabel;

// The labels of a note from the data server into a strip container (template 80002, 80013
// for the other form); 0 without a container or when the request failed, else 1.
int FillNoteLabels(const std::shared_ptr<Oru::ICtrlContainer>& container, const std::shared_ptr<SNoteInfo>& note,
                   int otherForm);
// The given labels into a strip container, in the set's order; false without a container.
bool FillLabelItems(const std::shared_ptr<Oru::ICtrlContainer>& container, const std::set<std::wstring>& labels,
                    bool otherForm);
// Shows the items that fit the strip's parent (its width less 2 per item and 80), in order
// up to the first that does not fit; that one and all after it are hidden and their texts
// go to the overflow set; the more button 800009 below the parent shows exactly when some
// item is hidden.
void LayoutLabelStrip(const std::shared_ptr<Oru::ICtrlContainer>& container, std::set<std::wstring>* overflow);

class CWndNoteEdit : public Oru::IUINotifyEventCallback, public IZyDataNotice {
public:
    enum {
        kEditorWindow = 90005, kConflictWindow = 90007, kColourWindow = 90006, kLinkWindow = 90008,
        kTextWindow = 900145, kEditorHost = 9000040, kCompareHost = 9000079, kTitle = 9000041, kCreated = 9000044,
        kModified = 9000046, kCount = 9000048, kPublic = 9000049, kLiterature = 9000083, kStrip = 9000080,
        kSave = 9000076, kFirstCommand = 9000050, kLastCommand = 9000074, kLabelClose = 800006, kMoreLabels = 800009,
        kAddLabel = 9000081, kStripTemplate = 80002, kOtherStripTemplate = 80013
    };

    explicit CWndNoteEdit(int windowId = kEditorWindow);
    ~CWndNoteEdit() override;
    CWndNoteEdit(const CWndNoteEdit&) = delete;
    CWndNoteEdit& operator=(const CWndNoteEdit&) = delete;

    int EditNote(HWND parent, std::shared_ptr<SNoteInfo>& note, int reportSaved, std::set<std::wstring>* labels);
    int EditNoteById(HWND parent, const std::wstring& noteId, const std::wstring& unitId);
    int ResolveConflict(HWND parent, const std::wstring& noteId, const std::wstring& unitId);

    // The skin engine's calls.
    int OnNotifyEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT wParam,
                      LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnIdle(int idleCount) override;
    BOOL OnClose(int* result) override;
    void OnInitWindow(const std::shared_ptr<Oru::IUIWindow>& window) override;

    // The data server's label notices.
    void OnAddLabelNotice(Text label, Text noteId, Text unitId, Text user) override;
    void OnDeleteLabelNotice(Text label, Text noteId, Text unitId, Text user) override;
    void OnDownloadDeleteLabelNotice(Text label, Text noteId, Text unitId, Text user) override {
        OnDeleteLabelNotice(label, noteId, unitId, user);
    }
    // The label windows' hooks for a note not stored yet.
    int OnLabelAddedLocally(const std::wstring& label);
    int OnLabelRemovedLocally(const std::wstring& label);

    // Commands (NoteEditCommands.cpp): a command of the table by its control id, paste, the
    // colour pop-up, a picture file into the note, Save.
    int RunCommand(int id, const std::shared_ptr<Oru::ICtrlUnit>& ctrl);
    bool PasteFromClipboard();
    int PickColor(int x, int y);
    bool InsertPictureFile(const std::wstring& path);
    void Save(bool fromButton);
    // The command table: control id -> editor command name.
    const std::map<int, std::wstring>& Commands() const { return m_commands; }

    // What the window shows (for its holders and tests).
    int Result() const { return m_result; }
    CHtmlEditWnd& Editor() { return m_editor; }
    const std::shared_ptr<Oru::IUIWindow>& Window() const { return m_window; }
    std::shared_ptr<Oru::ICtrlContainer> Strip();
    // The strip's labels in order, and those behind the more button.
    std::vector<std::wstring> StripLabels();
    const std::set<std::wstring>& Overflow() const { return m_overflow; }
    CWndLabelList& LabelList() { return *m_labelList; }
    CWndAddLabel& AddLabel() { return *m_addLabel; }
    // Opens the label list under the more button, or the add-label window under the add
    // button, as their clicks do.
    void OpenLabelList();
    void OpenAddLabel();
    // An item's close button of the strip, as its click does.
    void CloseStripLabel(const std::wstring& label);
    // The refusal shown last ("" when none), for a caller without a display.
    const std::wstring& LastRefusal() const { return m_lastRefusal; }
    // Whether the first state update has taken the note's values as the kept ones.
    bool Tracking() const { return !m_firstUpdate; }
    // A new note whose content the caller filled in: modified from the first state update.
    void MarkPrefilled() { m_prefilled = true; }

private:
    std::shared_ptr<Oru::ICtrlUnit> Ctrl(int id);
    void StateUpdate(bool force);
    // Reads body, text and title from the editor (a state update's reading part); a new
    // character count shown sets *countChanged.
    bool ReadCurrent(bool* countChanged = nullptr);
    void RefreshCommandStates(bool& changed);
    void RefreshFontCombos(bool& changed);
    void RelayoutStrip();
    void InvalidateOwner();
    // The note's picture folder ("Note" beside its page, made when missing), or false with
    // the refusal shown.
    bool PictureFolder(std::wstring* folder);
    void Refuse(const std::wstring& text);
    bool IsEditorMessage(const MSG* msg, bool compare) const;
    void RunTextDialog();
    void RunLinkDialog();
    void RunColour(int id, const std::shared_ptr<Oru::ICtrlUnit>& ctrl);
    void RunPictureDialog();
    static void CALLBACK TimerProc(HWND, UINT, UINT_PTR, DWORD);

    std::shared_ptr<Oru::IUIWindow> m_window;
    int m_windowId;
    bool m_compareForm;
    std::map<int, std::wstring> m_commands;
    CHtmlEditWnd m_editor;
    CHtmlEditWnd m_compare;
    std::shared_ptr<SNoteInfo> m_note;
    std::shared_ptr<SNoteInfo> m_other;  // the conflict form's other version
    std::set<std::wstring>* m_callerLabels = nullptr;
    std::set<std::wstring> m_overflow;
    std::unique_ptr<CWndLabelList> m_labelList;
    std::unique_ptr<CWndAddLabel> m_addLabel;
    HWND m_popupOwner = nullptr;
    std::wstring m_comparePage;  // the conflict page file written for the compare view

    // Change tracking.
    std::wstring m_currentHtml, m_currentText, m_currentTitle;
    std::wstring m_keptHtml, m_keptText, m_keptTitle;
    int m_keptPublic = -1;
    bool m_firstUpdate = true;
    bool m_modified = false;
    bool m_savedWhileOpen = false;
    bool m_prefilled = false;
    DWORD m_lastUpdate = 0;
    bool m_updatedOnce = false;
    int m_result = -1;
    std::wstring m_lastRefusal;
};
