#pragma once
// CLiteratureNoteWin: the literature-note window behind ILiteratureNote (its contract is in
// Header/Marginalia/ILiteratureNote.h). A child window holding one page view of the list page
// (NoteListPageUrl); the page's items are the notes of the entries of `m_pages`.
//
// Saving: every key release in a title or body reads the note by position id, and stores the
// title (the editor's text; mask 0x410) or the body (storage form of its HTML with its plain
// text; mask 0x460) with the current time, unless the stored text is already the same. A
// paste is stored by a timer of its own (unique increasing ids) 10 ms later, after the show
// message to the notify window. A failed save is logged, and the next key release stores the
// text again.
//
// Own updates: each save counts one update notice of that note id to skip; a failed save
// takes its count back. Notices of other notes, units and literatures never touch the count.
//
// Deletion notices erase the note's entry by position id; the window keeps the note ids of
// its entries to find an entry also when the deleted note cannot be read any more.
//
// WM_NOTE_SELECT and WM_NOTE_SAVE_FROM_PAGE carry addresses: they are handled only when this
// thread sent them (Platform/Window: MessageSentByThisThread).

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Header/Marginalia/ILiteratureNote.h"
#include "Code/Marginalia/NoteRecord.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Platform/Html/PageView.h"
#include "Platform/Window/Window.h"

class ISwitchboard;

class MARGINALIA_API CLiteratureNoteWin final : public ILiteratureNote,
                                                public IZyDataNotice,
                                                public vemo::platform::html::PageEventHandler {
public:
    CLiteratureNoteWin();
    ~CLiteratureNoteWin() override;

    HWND CreateLiteratureNote(HWND parent) override;
    HWND SetNotifyWindow(HWND window) override;
    void InsertNotes(const std::wstring& unit, const std::wstring& literature) override;
    void SetNotifyCallback(std::function<int(std::wstring, int, int, int)> callback) override;
    void LocateNote(const wchar_t* posId) override;
    void ChangeItem(const wchar_t* posId, int isTitle, const wchar_t* text) override;
    void ClearNotes() override;

    void OnAddNoteNotice(std::shared_ptr<SNoteInfo> note, Texts labels, Text unit, Text user) override;
    void OnUpdateNoteNotice(std::shared_ptr<SNoteInfo> note) override;
    void OnDeleteNoteNotice(Text key, Text unit, Text user, int keyKind) override;
    void OnDeleteRecycleNoteNotice(Text noteKey, Text unit, Text user) override;

    bool OnPageEvent(vemo::platform::html::PageView& view, vemo::platform::html::PageEvent& event) override;

    // For hosts and tests: the window's page view, and its entries.
    vemo::platform::html::PageView* View() const;
    const NotePageSets& Entries() const { return m_pages; }

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    void OnDocumentComplete();
    void FillPage();
    void InsertNoteItem(const std::wstring& position, const std::wstring& title, const std::wstring& content,
                        const std::wstring& typeName, const std::wstring& insertAfter, const std::wstring& user);
    void RemoveNoteItem(const std::wstring& position);
    void ReplaceEntryTexts(const std::wstring& position, const std::wstring& title, const std::wstring& content);
    void EraseEntry(const std::wstring& position);
    std::wstring ForPage(const std::wstring& content, const std::wstring& position);
    std::wstring GetInsertAfter(const NoteStruct& entry) const;
    std::wstring GetNoteRootPath();
    void FocusPage();
    void OnTimer(UINT_PTR id);
    // Stores the title or body the page holds for the note at `position`.
    void Save(const std::wstring& position, bool title);
    // A page function called through the document's script object.
    void CallScript(const std::wstring& name, const std::vector<vemo::platform::html::ScriptValue>& args);

    HWND m_hwnd = nullptr;
    HWND m_view = nullptr;
    HWND m_notify = nullptr;
    std::wstring m_unit, m_literature;
    NotePageSets m_pages;
    std::map<std::wstring, std::wstring> m_noteIds;  // note id -> position id of the shown notes
    std::map<UINT_PTR, std::pair<std::wstring, bool>> m_pending;  // timer -> position id, title
    UINT_PTR m_nextTimer = 1;
    std::map<std::wstring, int> m_ownUpdates;  // note id -> update notices still to skip
    bool m_loaded = false;
    std::function<int(std::wstring, int, int, int)> m_callback;
};
