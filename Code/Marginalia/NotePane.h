#pragma once
// CNotePane: the page-note pane (IMarginalia) beside the document reader. It shows the notes
// of one literature of one unit, each as a note item window (CNoteItem) level with its anchor
// on the reader's visible pages, paints the page bands, frames and connectors, marks the
// reader objects of the current note, removes notes to the note bin and back, stores title
// and body edits, makes notes and comment records from the reader's selections and objects
// (NotePaneAdd.cpp), and follows the data server's note notices (IZyDataNotice).
//
// Everything runs on the thread that created the pane's window; the data requests block it.
// Reader calls go through PaneReader (Header/Marginalia/PaneReader.h); a refused call skips
// what needed it.
//
// Messages that carry an item (WM_NOTEITEM_*, "DeleteNote") are taken only from the pane's
// own thread and only when the item is one of the pane's note windows, in use or spare;
// "LiterInTempReading" writes only for a sender on the pane's thread. "JUMPTOSRCLITERAL" is
// posted to the parent with a copy of the position id (a NUL-terminated wide text made with
// new[]) that the receiver deletes.
//
// A save of the pane's own (title or body) marks that note's id; the update notice of that id
// then replaces the entry's texts without loading them into the window again. A save the data
// server refuses clears the mark.

#include <cwctype>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Code/Marginalia/NoteItem.h"
#include "Header/Marginalia/IMarginalia.h"
#include "Code/Marginalia/NoteRecord.h"
#include "Header/Marginalia/PaneReader.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Platform/Text/NoCase.h"

class CNoteItem;

namespace note_pane {
// Texts equal when letter case is ignored (ids of reader objects).
inline bool SameNoCase(const std::wstring& a, const std::wstring& b) { return vemo::text::EqualsNoCaseInLocale(a, b); }

// Every Item's Color of the reader's "00BBGGRR" form (exactly eight hexadecimal digits
// beginning with "00") becomes "FF", red, green, blue; other values stay. The text becomes the
// serialised root element (no declaration); empty or unparsable text is left as it is.
MARGINALIA_API void ConvertItemColours(std::wstring& xml);

// Whether a reader object's id may name a folder: letters, digits, '-', '_', '{' and '}' only.
MARGINALIA_API bool IsPlainObjectId(const std::wstring& id);
// A note's title made of its text: the first 14 characters, but a Latin word or number the
// limit would cut is taken whole when it ends within 32 characters, else left out when words
// stand before it (Han text is cut between any characters).
MARGINALIA_API std::wstring NoteTitleOf(const std::wstring& text);

// A piece of the pending selection: one reader object on one page.
struct PendingPiece {
    RECT rc{0, 0, 0, 0};  // screen pixels of the page at 100 %
    std::wstring id;
    int page = 0;
};

}  // namespace note_pane

// Gives the reader the objects of the notes' items (every Item of a note's package, or the one
// Item of a comment record), as the reading view gives them; how many the reader answered.
MARGINALIA_API int ShowNoteObjects(PaneReader& reader, const std::vector<std::shared_ptr<SNoteInfo>>& notes);

class MARGINALIA_API CNotePane final : public IMarginalia, public IZyDataNotice {
public:
    CNotePane();
    ~CNotePane() override;

    // IMarginalia
    HWND CreateMarginalia(HWND parent) override;
    HRESULT AttachReader(IDispatch*& reader) override;
    void LoadNotes(const std::wstring& unitKey, const std::wstring& literatureKey) override;
    void SetCurrentPage(int page) override;
    long OnReaderObjectChanged(short action, IDispatch* object) override;
    void SyncWithReader() override;
    void OnReaderObjectSelected(IDispatch* object) override;
    void Reserved(int value) override;
    int BeginNoteSelection(int value) override;
    int AddNoteFromSelection(IDispatch* object, const std::wstring& kind,
                             const std::vector<std::wstring>* labels) override;
    void SelectReaderObject(IDispatch* object) override;
    void DeleteNote(const std::wstring& posId, int erase, int deleteStored) override;
    void SetNotifyCallback(NoteNotifyCallback callback) override;
    void SelectNote(const wchar_t* posId, int bringIntoView) override;
    void SetZoom(int percent) override;
    void GetSelectedObject(IDispatch** out) override;
    int RestoreNote(const std::wstring& posId) override;
    int SetActive(int active) override;
    void ReloadSettings() override;
    int AddEditedNote(std::shared_ptr<SNoteInfo> note, IDispatch* object, const std::wstring& kind,
                      const std::vector<std::wstring>* labels) override;

    // IZyDataNotice
    void OnAddNoteNotice(std::shared_ptr<SNoteInfo> note, Texts labels, Text unitKey, Text user) override;
    void OnUpdateNoteNotice(std::shared_ptr<SNoteInfo> note) override;
    void OnDeleteRecycleNoteNotice(Text noteKey, Text unitKey, Text user) override;

    // The pane's operations that the host tool, the tests and the benchmark reach.
    HWND Window() const { return m_hWnd; }
    void LayoutNotes();
    void DoPaint(HDC dc);
    int RemoveNote(const std::wstring& posId, int erase, int deleteStored);
    int AddLabels(const std::wstring& posId, const std::vector<std::wstring>* labels);
    int SaveNoteXml(const std::wstring& noteXml);
    int ParseNoteXml(std::shared_ptr<SNoteInfo>& note, const std::wstring& noteXml);
    std::wstring NextLocationNumber();
    void GetNoteRootPath(std::wstring& out);
    // The pending selection (position id -> piece, text, item XML).
    const std::map<std::wstring, note_pane::PendingPiece>& PendingPieces() const { return m_pieces; }
    const std::map<std::wstring, std::wstring>& PendingTexts() const { return m_pieceTexts; }
    // The reader object of a position id (cached), with no reference added; null when none.
    IDispatch* FindReaderObject(const std::wstring& posId);

    // State for the host tool and tests.
    const std::vector<CNoteItem*>& ItemsInUse() const { return m_inUse; }
    const std::vector<CNoteItem*>& SpareItems() const { return m_spare; }
    CNoteItem* SelectedItem() const { return m_selected; }
    const std::map<int, RECT>& PageBands() const { return m_bands; }
    const NotePageSets& PageEntries() const { return m_entries.pages; }
    const std::map<std::wstring, int>& DeletedNotes() const { return m_entries.deleted; }
    PaneReader& Reader() { return m_reader; }
    int Zoom() const { return m_zoom; }
    // How many note windows the pane has made.
    int ItemsCreated() const { return m_created; }
    // The colours the pane has changed: object id -> the colour it gave.
    const std::map<std::wstring, unsigned>& ColoursSet() const { return m_coloursSet; }

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    // The item of wParam when it is one of ours and the message comes from our thread.
    CNoteItem* OwnItem(WPARAM wp) const;

    // Layout (NotePaneLayout.cpp).
    CNoteItem* TakeItem(const std::wstring& posId);
    // A note window of one page band as the layout placed it (hidden: its object is not on screen).
    struct PlacedItem {
        CNoteItem* item;
        RECT rect;
        bool hidden;
    };
    void ArrangePageItems(const std::vector<PlacedItem>& items, const RECT& band);

    // Marks and note queries (NotePaneMarks.cpp).
    bool IsNoteObject(IDispatch* object);
    int IsCommentObject(IDispatch* object);
    void SetObjColor(IDispatch* object);
    void ResetObjColor();
    void MarkObject(IDispatch* object);
    void SetColour(IDispatch* object, unsigned colour, const std::wstring& id);
    void ApplyZoom();
    int RestoreNoteEntry(const std::wstring& posId);
    void ReleaseIf(const std::wstring& id, const std::wstring& lastId, const std::wstring& markedId);

    // Notes from the reader's objects and selections (NotePaneAdd.cpp).
    int AddNoteSteps(IDispatch* object, const std::wstring& kind, const SNoteInfo* prepared, std::wstring* posId);
    void DiscardPending(const std::wstring& lastId, const std::wstring& markedId);
    void ShowNotice(const wchar_t* text);
    long KeepCommentRecords(const IXMLDOMDocumentPtr& doc);
    std::wstring CapturePicture(const std::wstring& posId, int page, const RECT& area);

    // Note windows' reports (NotePane.cpp).
    void OnItemJump(CNoteItem* item);
    void OnItemSelected(CNoteItem* item);
    LRESULT OnItemResized(CNoteItem* item);
    void OnItemLoaded(CNoteItem* item);
    void UpdateEntryText(const std::wstring& posId, const std::wstring& text, bool isTitle);
    void OnItemContentEdited(const std::wstring& posId, const std::wstring& content);
    void OnItemSaved(const wchar_t* text, const wchar_t* posId, bool isTitle);
    void OnShowTitle(const std::wstring& title, const std::wstring& posId);
    void OnShowContent(const std::wstring& content, const std::wstring& posId);
    void OnNoteOmit(WPARAM wp, LPARAM lp);
    void OnDestroy();
    void ReplaceEntryTexts(const std::wstring& posId, const std::wstring& title, const std::wstring& content);
    std::wstring ConvertImagePaths(std::wstring content, bool toAbsolute, const std::wstring& key);
    void Unselect(CNoteItem* item);
    void SetLastObject(IDispatch* object);
    std::wstring User() const;

    HWND m_hWnd = nullptr;
    DWORD m_thread = 0;
    PaneReader m_reader;
    std::wstring m_unit;
    std::shared_ptr<SLiteratureInfo> m_literature;
    NoteEntries m_entries;  // page entry sets, linked objects, deleted notes
    std::map<std::wstring, CComPtr<IDispatch>> m_objects;  // position id -> reader object
    std::vector<CNoteItem*> m_inUse, m_spare, m_pending;
    std::map<std::wstring, CNoteItem*> m_byId;
    CNoteItem* m_selected = nullptr;
    std::wstring m_selectedPos;
    std::map<int, RECT> m_bands;
    int m_firstPage = 0, m_lastPage = 0, m_vOffset = 0;
    int m_zoom = 100;
    int m_active = 0;
    int m_inLayout = 0, m_reloading = 0;
    std::map<std::wstring, int> m_ownSaves;  // position id -> update notices of our own saves still to come
    // Position ids of notes this pane added whose add notice is still to come; each holds a UI
    // script's replay (HoldUiScript) until it comes, for the note is chosen only then.
    std::set<std::wstring> m_awaitedAdds;
    int m_tempReading = 0;
    int m_pendingSelection = 0, m_storeContent = 1, m_storeText = 1;
    std::map<std::wstring, note_pane::PendingPiece> m_pieces;
    std::map<std::wstring, std::wstring> m_pieceTexts, m_pieceItems;
    int m_highlight = 1;
    CComPtr<IDispatch> m_spMarked;
    unsigned m_savedColour = 0;
    std::map<std::wstring, unsigned> m_linkedColours;  // the marked note's further objects: their own colours
    CComPtr<IDispatch> m_spLast;
    NoteNotifyCallback m_notify;
    int m_created = 0;
    std::map<std::wstring, unsigned> m_coloursSet;
};
