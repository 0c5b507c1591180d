#pragma once
// ILiteratureNote: every note of one literature of one learning unit as an editable list,
// the literature-note window. The main program's literature-note pane makes one per pane with
// NewObject, creates its window as a child of the pane (CreateLiteratureNote), calls
// InsertNotes with the unit and literature keys when a record is opened for reading and
// ClearNotes when the pane is emptied; SetNotifyWindow names the window that gets the show
// messages below, SetNotifyCallback the callback of a picked note.
//
// The window shows the library's list page (NoteListPageUrl) in a page view
// (Platform/Html/PageView.h): one item per note of the literature in page and position order,
// the user, the title (or "请输入标题") and the body (or "请输入内容"). Every key release in a
// title or body stores it through the data middle layer (the title alone with the modification
// time, or the body with its plain text, NoteHtmlToText, and the modification time); a paste
// is stored 10 ms later without a key. The window follows the data notices of the shown
// literature: notes added, changed or deleted by other windows and processes. Note HTML is
// cleaned (SanitiseNoteHtml) before it goes into the page.
//
// Everything runs on the user-interface thread of the window, which must serve its messages
// (the data notices arrive through them). The process initialises ISwitchboard (and names its
// current user) before NewObject: the object attaches itself to the data notices when it is
// made and detaches when it goes. The window takes its parent's client area when it is made;
// the host moves it when the pane's size changes.

#include <functional>
#include <memory>
#include <string>

#include "Header/Marginalia/MarginaliaExport.h"
#include "Platform/Base/WinTypes.h"
#include "Platform/Window/WindowTypes.h"

// Sent to the notify window when a paste changed a title or a body: wParam the item's title
// or body HTML, lParam its position id (wide texts valid during the call).
inline constexpr UINT WM_NOTE_SHOW_TITLE = 0x8000 + 9;
inline constexpr UINT WM_NOTE_SHOW_CONTENT = 0x8000 + 10;
// To the window: bring the note of position id lParam (a wide text) into view.
inline constexpr UINT WM_NOTE_SELECT = 0x8000 + 13;
// To the window: store the title (lParam 0) or body of the note whose position id is the
// BSTR wParam, which the window frees.
inline constexpr UINT WM_NOTE_SAVE_FROM_PAGE = 0x0400 + 0x201;

class MARGINALIA_API ILiteratureNote {
public:
    virtual ~ILiteratureNote() = default;
    static std::shared_ptr<ILiteratureNote> NewObject();

    // Creates the window as a child of `parent`; its handle (null when it cannot be made).
    virtual HWND CreateLiteratureNote(HWND parent) { (void)parent; return nullptr; }
    virtual HWND SetNotifyWindow(HWND window) = 0;
    // Shows the notes of the literature (once the page has loaded).
    virtual void InsertNotes(const std::wstring& unit, const std::wstring& literature) = 0;
    // Called with (note position id, 1, 1, 0) when an item is clicked.
    virtual void SetNotifyCallback(std::function<int(std::wstring, int, int, int)> callback) = 0;
    virtual void LocateNote(const wchar_t* posId) = 0;
    virtual void ChangeItem(const wchar_t* posId, int isTitle, const wchar_t* text) = 0;
    virtual void ClearNotes() = 0;

protected:
    ILiteratureNote() = default;
    ILiteratureNote(const ILiteratureNote&) = default;
    ILiteratureNote& operator=(const ILiteratureNote&) = default;
};
