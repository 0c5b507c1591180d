#pragma once
// View::CViewNoteList: the note lists of the navigation tree (all notes of a unit, notes by
// label, by change time, starred notes, the note bin of every unit, conflicting notes) as
// cards on skin window 90002, grouped and sorted as the node's stored sort setting says,
// searchable, with the actions on each card, kept current by the data server's notices.
//
// Contract:
// - ShowItem rebuilds the list from the data server for the item's kind (the table in
//   ViewNoteList.cpp): it loads the node's sort setting, fetches the notes with the kind's
//   request and builds one card per note under one header per group. A failed setting shows
//   "获取笔记排序方式失败"; a failed fetch (and Cancel in the date range dialog of kind 17)
//   keeps what the list showed. Only the result 0 counts as fetched (kind 18 also 0x20001F7F).
//   For kind 5 naming a note it selects that card and answers -1 when the list lacks it.
// - Sort modes 0 title, 1 change time, 2 creation time, 3 location, 4 literature (headers for
//   1, 2 and 4): SortAndGroup re-sorts the cards in place (titles by wcscoll of the C locale
//   over UTF-16 code units); the sort menu's choice is stored at once for the node.
// - SearchNotes hides the cards that do not hold the text (title or content) and the empty
//   groups; the found flag is this view's own, so not-found messages are per view.
// - Notices change cards in place; the regrouping they ask for runs once per batch (one posted
//   message for the notices already queued). Titles, texts and labels are shown as text only.
// - Everything runs on the UI thread; every request blocks it until the data server answers.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Code/VemoLumio/Reading/HtmlEditWnd.h"
#include "Code/VemoLumio/Views/ViewCommon.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Platform/Windows.h"

class CWndAddLabel;
class CWndLabelList;

namespace View {

struct SNoteGroup;

// One card of the list.
struct NoteListItem {
    std::shared_ptr<Oru::ICtrlUnit> widget;
    std::shared_ptr<Oru::ICtrlUnit> title, date, labels, content, star, source;
    std::shared_ptr<SNoteInfo> note;
    std::wstring literTitle;
    int visible = 1;
    int index = -1;
    std::weak_ptr<SNoteGroup> group;
    std::set<std::wstring> overflow;
};

// One header of the list and the cards under it.
struct SNoteGroup {
    std::wstring key;
    std::shared_ptr<Oru::ICtrlUnit> header, collapse, expand;
    std::vector<std::shared_ptr<NoteListItem>> items;
    bool collapsed = false;

    int UpdateVisibleCount() const;
    void RemoveItem(int index);
};

// The plain text of note HTML: every "<...>" taken out (a "<" without a later ">" stays with
// what follows it), then every "&nbsp;" as one blank. One pass; nothing is fetched or run.
std::wstring NoteHtmlToText(const std::wstring& html);

// The text a card shows for a title: the title, or its first 14 characters (UTF-16 code units)
// and "..." when it has more than 15.
std::wstring ShortNoteTitle(const std::wstring& title);

// wcscoll of the C locale over the UTF-16 code units of both texts (<0, 0, >0).
int CollateUtf16(const std::wstring& a, const std::wstring& b);

// The name of a sort mode ("" outside 0 to 4).
const wchar_t* NoteSortName(int mode);

// The note-sort type of an item kind (0: no note list).
int NoteSortTypeOfKind(int kind);

class CViewNoteList : public IViewCommon, public IZyDataNotice {
public:
    enum {
        kWindow = 90002, kSortLabel = 900006, kSearchEdit = 900007, kList = 900008, kSearchButton = 900009,
        kClearButton = 900011, kNewPrompt = 900012, kItemTemplate = 80001, kBinItemTemplate = 80003,
        kGroupTemplate = 80016, kLiterGroupTemplate = 80017, kLabelTemplate = 80002, kBinLabelTemplate = 80013,
        kTitle = 800004, kContent = 800005, kDate = 800003, kLabels = 800007, kStar = 800100, kMarkStarred = 800101,
        kMarkNormal = 800102, kDelete = 800001, kSource = 800002, kLabelRemove = 800006, kAddLabel = 800008,
        kMoreLabels = 800009, kRestore = 800010, kGroupTitle = 800200, kGroupCount = 800201, kCollapse = 800202,
        kExpand = 800203, kItemGroup = 1
    };
    enum {
        kCmdNewNote = 32890, kCmdInsertWord = 32891, kCmdRestore = 32892, kCmdDelete = 32893, kCmdExport = 32943,
        kCmdPrint = 32944
    };
    // What some list requests answer for an empty list.
    static constexpr int kResultNoRecords = 0x20001F7F;

    CViewNoteList();
    ~CViewNoteList() override;
    CViewNoteList(const CViewNoteList&) = delete;
    CViewNoteList& operator=(const CViewNoteList&) = delete;

    HWND GetHwnd() override { return m_hWnd; }
    HWND Create(HWND parent) override;
    int ShowItem(std::shared_ptr<SItemData> item, int flag) override;

    // Sorting, grouping and search (ViewNoteListSort.cpp).
    int SortAndGroup();
    void SearchNotes(const std::wstring& text);
    // The sort menu's outcome: 100 to 104 a mode, 105 the reverse order, 0 nothing.
    void ApplySortChoice(int command);
    void SetGroupCollapsed(const std::shared_ptr<SNoteGroup>& group, bool collapsed);
    std::shared_ptr<SNoteGroup> FindGroup(const std::wstring& key) const;
    // The sort menu for the current mode (the caller destroys it).
    HMENU BuildSortMenu();

    // The skin window's events (ViewNoteListActions.cpp).
    int OnUIEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT wParam, LPARAM lParam);
    // The menus of a card (the caller destroys them; null when none is shown).
    HMENU BuildNoteMenu(const std::shared_ptr<NoteListItem>& item);
    HMENU BuildBinMenu();
    void RunNoteMenuCommand(int command, const std::shared_ptr<NoteListItem>& item);
    void RunBinMenuCommand(int command, const std::shared_ptr<NoteListItem>& item);
    void RunFrameCommand(int command);
    void SelectItem(int index);
    void CommitTitleEdit();
    void ToggleStar(const std::shared_ptr<NoteListItem>& item);
    bool OpenNoteSource(const std::wstring& noteId, const std::wstring& unitGuid);
    int NewNote();
    void EditNote(const std::wstring& noteId, const std::wstring& unitGuid);
    void ResolveConflictNote(const std::wstring& noteId, const std::wstring& unitGuid);
    void InsertNoteToWord(const std::wstring& noteId, const std::wstring& unitGuid);
    void InsertCitationToWord(const std::wstring& literGuid, const std::wstring& unitGuid);
    void ExportNote(const std::shared_ptr<NoteListItem>& item);
    void PrintNote(const std::shared_ptr<NoteListItem>& item);

    // Deletion and restore (ViewNoteListDelete.cpp).
    int DeleteNote(const std::wstring& noteId, const std::wstring& unitGuid);
    void DeleteNoteAsked(const std::shared_ptr<NoteListItem>& item);
    void EmptyNoteBin();
    void RestoreNote(const std::shared_ptr<NoteListItem>& item);
    void RestoreAllNotes();

    // The data server's notices (ViewNoteListNotices.cpp).
    void OnAddNoteNotice(std::shared_ptr<SNoteInfo> note, Texts labels, Text a, Text b) override;
    void OnUpdateNoteNotice(std::shared_ptr<SNoteInfo> note) override;
    void OnAddNoteConflictNotice(std::shared_ptr<SNoteInfo> note) override;
    void OnDeleteNoteNotice(Text noteId, Text unitGuid, Text user, int n) override;
    void OnRecycleNoteNotice(std::shared_ptr<SNoteInfo> note, Text a, Text b) override;
    void OnAddLabelNotice(Text label, Text noteId, Text unitGuid, Text user) override;
    void OnDeleteLabelNotice(Text label, Text noteId, Text unitGuid, Text user) override;
    void OnRestoreRecycleNoteNotice(Text noteId, Text unitGuid) override;
    void OnDeleteRecycleNoteNotice(Text noteId, Text unitGuid, Text user) override;
    void OnNotice10197(std::shared_ptr<SNoteInfo> note) override;
    void OnSolveConflictNotice(Text noteId, Text unitGuid) override;

    // What the list holds (for the test host, the tests and the benchmarks).
    const std::map<int, std::shared_ptr<NoteListItem>>& Items() const { return m_items; }
    const std::vector<std::shared_ptr<SNoteGroup>>& Groups() const { return m_groups; }
    // The cards in list order (as the container holds them), and the headers among them.
    std::vector<std::shared_ptr<NoteListItem>> ItemsInListOrder() const;
    std::shared_ptr<NoteListItem> ItemOfNote(const std::wstring& noteId) const;
    std::shared_ptr<NoteListItem> ItemOfIndex(int index) const;
    std::shared_ptr<Oru::ICtrlUnit> Ctrl(int id);
    const std::shared_ptr<Oru::IUIWindow>& Window() const { return m_window; }
    int SortMode() const { return m_nSortMode; }
    int Reverse() const { return m_nReverse; }
    int Kind() const { return m_nKind; }
    int Selected() const { return m_nSelected; }
    bool Found() const { return m_bFound; }
    const std::vector<std::wstring>& UnitKeys() const { return m_units; }
    // How often the list was regrouped (SortAndGroup) since it was made.
    int Regroups() const { return m_nRegroups; }
    // The label windows of the cards.
    CWndAddLabel& AddLabelWindow() { return *m_addLabel; }
    CWndLabelList& LabelListWindow() { return *m_labelList; }
    // The date range the dialog of kind 17 is answered with instead of being shown (tests and
    // the test host: "" restores the dialog); from and to are "YYYY-MM-DD".
    static void SetDateRangeAnswerForTests(const std::wstring& from, const std::wstring& to);
    // Whether a regrouping asked for by notices is still to run.
    bool RegroupPending() const { return m_bRegroupPending; }

private:
    static LRESULT CALLBACK NotifyProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);

    using GroupRecords = std::vector<std::shared_ptr<SLiteratureNotes>>;
    using LabelMap = std::map<std::wstring, std::set<std::wstring>>;
    bool LoadSortInfo(const std::shared_ptr<SItemData>& item);
    bool FetchNotes(const std::shared_ptr<SItemData>& item, GroupRecords& groups, LabelMap& labels);
    bool TimeBounds(int kind, std::wstring& from, std::wstring& to);
    // Builds a card for the note; with `labels` from a list request, else the data server's.
    std::shared_ptr<NoteListItem> BuildItem(const std::shared_ptr<SNoteInfo>& note, const std::wstring& literTitle,
                                            const std::set<std::wstring>* labels, int templateId);
    void SetDateText(const std::shared_ptr<NoteListItem>& item);
    std::shared_ptr<Oru::ICtrlContainer> List();
    std::shared_ptr<SNoteGroup> FindOrAddGroup(const std::wstring& key);
    void AddItemToGroup(const std::wstring& key, const std::shared_ptr<NoteListItem>& item);
    void AddHeader(const std::shared_ptr<SNoteGroup>& group, int count);
    void BuildGroupRows();
    std::wstring GroupKeyOf(const NoteListItem& item) const;
    void StoreSortInfo();
    void ShowSortMenu();
    void SetSortLabel();
    void NotFound();
    bool UnitListed(const std::wstring& unit) const;
    void Relayout();
    void AskRegroup();
    void RefreshOrAddItem(const std::shared_ptr<SNoteInfo>& note);
    void RemoveNoteItem(const std::wstring& unit, const std::wstring& noteId);
    void FitLabels(const std::shared_ptr<NoteListItem>& item);
    std::shared_ptr<NoteListItem> ItemOfControl(const std::shared_ptr<Oru::ICtrlUnit>& ctrl) const;
    std::shared_ptr<SNoteGroup> GroupOfControl(const std::shared_ptr<Oru::ICtrlUnit>& ctrl) const;
    void ShowMenuAt(HMENU menu, LPARAM lParam, const std::function<void(int)>& run);
    POINT BelowControl(const std::shared_ptr<Oru::ICtrlUnit>& ctrl);
    void OnDoubleClick(const std::shared_ptr<NoteListItem>& item);

    std::shared_ptr<Oru::IUIFactory> m_factory;
    std::shared_ptr<Oru::IUIWindow> m_window;
    HWND m_hWnd = nullptr;
    CHtmlEditWnd m_browser;  // hidden: prints note pages
    HWND m_hNotify = nullptr;  // the message-only window of the batched regrouping
    std::unique_ptr<CWndAddLabel> m_addLabel;
    std::unique_ptr<CWndLabelList> m_labelList;
    std::vector<std::wstring> m_units;
    std::map<int, std::shared_ptr<NoteListItem>> m_items;
    int m_nNext = 0;
    int m_nSelected = -1;
    std::wstring m_lastSearch;
    std::vector<std::shared_ptr<SNoteGroup>> m_groups;
    std::shared_ptr<SNoteSortInfo> m_sortInfo;
    int m_nSortMode = 4, m_nAppliedMode = 4, m_nReverse = 0, m_nSortType = 0;
    int m_nKind = 0;
    std::wstring m_caption;
    int m_nLayout = 1;
    bool m_bFound = false;
    bool m_bRegroupPending = false;
    int m_nRegroups = 0;
    std::wstring m_printedPage;
};

}  // namespace View
