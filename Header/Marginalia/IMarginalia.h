#pragma once
// IMarginalia: the page-note pane beside the document reader, as the reading view drives it.
// Every call is made on the user-interface thread that owns the reading view and the pane's
// window. The operations keep this order (the slot order hosts rely on).
//
// The host, for each document it opens: NewObject, CreateMarginalia (its own window as the
// parent), AttachReader (the reader control's object), SetNotifyCallback, LoadNotes (unit and
// literature), then shows the pane's window; it forwards the reader's page change
// (SetCurrentPage), layout change (SyncWithReader), zoom change (SetZoom, a whole percentage),
// the picking of an object (OnReaderObjectSelected) and the adding, deleting or changing of
// one (OnReaderObjectChanged: 0 added, 1 deleted, 2 changed). SetActive(0) before it drops
// the pane. The pane answers through the callback:
//   1 (eNoteNotifySelected)  a note or a reader object was picked: the note's position id (or
//                            the object's id), and 1 for a note, 0 for another object
//   2 (eNoteNotifyJump)      a note asks to be shown in the document: its position id, 0
//   3 (eNoteNotifyOmit)      the collapse marker of a note was used: "", 0
// The last argument is always 0; the pane ignores the callback's answer.
//
// Notes from the reader: BeginNoteSelection(1) starts a selection for a note; the reader then
// reports its note pieces (kind 19, or commented highlights of kind 1 for a highlight that
// makes a note; one per page) as added objects, and AddNoteFromSelection
// (or AddEditedNote, with the note editor's texts) makes the note, anchored on the first piece
// of the last page. They answer 1 once the data server stored the note (and the labels were
// attached); 0 for a refused place (a message box says why), a failed store or a selection the
// pane does not hold, with the selection's objects removed from the reader again.
// OnReaderObjectChanged answers 1 for no object, 2 in the built-in units "TempRead" and
// "BroswerImport" (a message box unless the object was deleted), 4 for item XML that does not
// parse, 5 for an item without id, 6 for a knowledge point whose note was refused, 7 for a note
// piece without a selection, the data server's code for a deletion or change and for a comment
// record it did not store, else 0.
//
// Reader objects are the reader control's automation objects (Header/Marginalia/PaneReader.h).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Header/Marginalia/MarginaliaExport.h"
#include "Platform/Windows.h"

struct IDispatch;
struct SNoteInfo;

enum ENoteNotify : int {
    eNoteNotifySelected = 1,
    eNoteNotifyJump = 2,
    eNoteNotifyOmit = 3,
};

using NoteNotifyCallback = std::function<int(const std::wstring& posId, ENoteNotify event, unsigned int value, int extra)>;

class MARGINALIA_API IMarginalia {
public:
    IMarginalia(const IMarginalia&) = default;
    virtual ~IMarginalia();
    // A new page-note pane, already following the data server's note notices.
    static std::shared_ptr<IMarginalia> NewObject();

    // The pane's window as a child of `parent` (null when it cannot be made).
    virtual HWND CreateMarginalia(HWND parent);
    // Takes the reader's automation object (one that is no reader leaves the pane without one).
    virtual HRESULT AttachReader(IDispatch*& reader) = 0;
    virtual void LoadNotes(const std::wstring& unitKey, const std::wstring& literatureKey) = 0;
    virtual void SetCurrentPage(int page) = 0;
    virtual long OnReaderObjectChanged(short action, IDispatch* object) = 0;
    virtual void SyncWithReader() = 0;
    virtual void OnReaderObjectSelected(IDispatch* object) = 0;
    virtual void Reserved(int value) = 0;
    virtual int BeginNoteSelection(int value) = 0;
    // `labels` may be null.
    virtual int AddNoteFromSelection(IDispatch* object, const std::wstring& kind,
                                     const std::vector<std::wstring>* labels) = 0;
    virtual void SelectReaderObject(IDispatch* object) = 0;
    // An empty position id: the selected note (or the note of the last picked object).
    virtual void DeleteNote(const std::wstring& posId, int erase, int deleteStored) = 0;
    virtual void SetNotifyCallback(NoteNotifyCallback callback) = 0;
    virtual void SelectNote(const wchar_t* posId, int bringIntoView) = 0;
    virtual void SetZoom(int percent) = 0;
    // The last picked object, with a reference the caller owns (null when there is none).
    virtual void GetSelectedObject(IDispatch** out) = 0;
    virtual int RestoreNote(const std::wstring& posId) = 0;
    virtual int SetActive(int active) = 0;
    virtual void ReloadSettings() = 0;
    virtual int AddEditedNote(std::shared_ptr<SNoteInfo> note, IDispatch* object, const std::wstring& kind,
                              const std::vector<std::wstring>* labels) = 0;

protected:
    IMarginalia() = default;
    IMarginalia& operator=(const IMarginalia&) = default;
};
