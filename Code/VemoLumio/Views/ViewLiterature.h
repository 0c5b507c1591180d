#pragma once
// View::CViewLiterature: the reading view of one literature record of one unit. Its window
// holds the document reader control (hosted by class id in an "AtlAxWin140" window), and,
// when no document can be shown, the state text with the buttons "打开文献" (16), "下载全文"
// (17) and "添加全文" (18), drawn with the skin's items: "@50037" the ground, "@50038" the
// text (and the labels "来源网址：" / "来源地址：" above a web page, picture or text), "@50039"
// the state icon left of the text (not while a file is fetched), "@50086" the address of the
// web page or file. The page and zoom bar (CLiteratureToolBar) and the side-pane
// container are made by the view under windows its owner, the split reading view, gives.
//
// ShowItem records the literature as last read, tells the notify bus which record is shown
// (type 1), reads its reading information and record from the data server and shows the full
// text by its kind: a saved web page (reading information of file type 1) and a picture in
// the web window, a text file (".txt") in the text box, anything else in the reader
// (OpenFullText): open state 0 opened, 1 no usable file (the file is asked from the data
// server when it holds one), 3 a type the reader does not read, 4 the reader refused the
// file; each with its text and buttons. A web page, picture or text whose file is missing
// shows the state text instead of an empty window. For the local account "vemolumio" the
// text box is editable, with the text "本地不存在该文档，您可以直接在此进行编辑并保存生成新文档"
// when the file is missing, and its Save button (" 保 存 ", id 20) writes the box's text
// to the file (UTF-16LE with its mark) and queues the file's upload.
//
// Layout: by the zoom mode of the current page layout, fit page (3), fit width (2), actual
// size (1) or a percentage (other values); the margin is 0 for a document of one page, else
// 10; fit page and fit width never go below 25 %; a shown page-note column takes a quarter
// of the width, the page-note pane's window sitting right of the reader in it. Fit width is
// the reader's own (its widest page in its window) when all pages have one width, else the
// view's from the current page's width.
//
// The page-note pane (IMarginalia) is made with the view and made anew with every closed
// document; it follows the page (SetCurrentPage), the zoom (SetZoom), the reader's chosen
// annotation (event 12) and page display (event 18), and is told of new annotations
// (event 5); in the units "TempRead" and "BroswerImport" a new annotation is removed from
// the reader again (message 2039), so those records keep no notes.
//
// Reading progress: page x 100 / count (100 for a single page), stored with the page and the
// highest progress (mask 0x10401 + last page) through UpdateLiteratureAppendix. Page turns
// store it at most every 2 s (a timer stores the last one); closing the document always
// stores it.
//
// Reading state: SaveReadState keeps panes, tool, layout, zoom and zoom mode per document
// (g_mapReadState, for the run of the process) and closes the document; showing the record
// again restores them. The first save of a document makes the entry; later layout and zoom
// changes update it.
//
// Side panes: the pane commands 32836, 32845, 32970 and 32838 show and hide their pane in the
// side-pane container (the owner gives it the left side while any is shown); the catalogue's
// reports close it or turn to an entry's page. The page-note command 32848 toggles the column.
//
// Scroll bars: in the single-column layouts the view's vertical bar spans the reader's
// document (its page the reader's height) and a horizontal one shows while the document is
// wider than the reader; both follow the reader's scrolling, and their steps (32 pixels a
// line, 64 across; the reader's height a page; the thumb) scroll the reader; in the
// single-page layouts a step past the page's end turns the page.
//
// Keys (the view is a message filter of the thread's loop): Page Up/Down, Home and End page;
// Enter in the toolbar's page or zoom box asks for that page or zoom; Ctrl+0, Ctrl+= and
// Ctrl+- zoom; Ctrl+C copies; Delete deletes the current annotation's note. With the hand
// tool a drag over the reader scrolls it ("DRAGLITERATURE"). The pages wear the background
// of the reading settings (BkClr).
//
// Skin windows of the view (QRVUIDes.xml): the page-note toggle (90027, 20 x 20 at the
// document's right edge, 50 pixels in and 20 down, shown while a document is open in the
// layouts 0, 1 and 4; its lit button 900080 while the column is shown, 900081 while it is
// not; a click toggles the column), the search bar (900147, made hidden and placed left of
// the toggle, 300 x 40) and the floating note bar (900146): after a text selection with the
// text tool, in the layouts 0, 1 and 4 and while "FloatbarNoteSet" is on, it is shown 45
// pixels above the release point (the point taken 70 lower when it is within 70 of the
// reader's top), kept 10 pixels inside the view's right edge; its opacity falls with the
// pointer's distance from it (255 - d x 255 / 150, transparent from 150 pixels on); scrolling
// and the context menu hide it; its buttons send the note commands 32841-32844 and 32906
// (posted) and 32950 and 32978 (sent) to the view. A skin without these windows leaves them
// out.
//
// Loading animation: while the data server fetches a missing file ("文献“%s”同步中",
// "网页“%s”同步中") the skin's image 20024, a GIF, plays centred above the state text on the
// view's ground (GifPlayer); every new check or open stops it.
//
// A record notice of the data server that changes the shown record's full-text path closes
// the document and shows the record again (posted to the view, after the notice).
//
// Everything runs on the user-interface thread.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Code/VemoLumio/Panes/WndCatalogContainer.h"
#include "Code/VemoLumio/Reading/LiteratureToolBar.h"
#include "Code/VemoLumio/Reading/ReadingSettings.h"
#include "Code/VemoLumio/Reading/WebWnd.h"
#include "Code/VemoLumio/Views/ViewCommon.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Platform/Windows.h"

class IMarginalia;
class ILiteratureNote;
class GifPlayer;
namespace Oru {
class IUIWindow;
class ICtrlUnit;
}  // namespace Oru

namespace View {

enum EOpenState : int { eOpenOk = 0, eOpenNoFile = 1, eOpenUnsupported = 3, eOpenFailed = 4 };

// The zoom a page layout keeps: its percent (the custom zoom; 100 when a command made the
// entry) and its kind (0 custom, 1 actual size, 2 fit width, 3 fit page).
struct SLayoutZoom {
    int percent = 100;
    int kind = 2;
};

struct SReadState {
    int bCatalog = 0, bLiteratureNote = 0, bSearch = 0, bAnnotationSet = 0, bNoteColumn = 0;
    int nTool = 1;
    int nZoom = 100;
    int nZoomMode = 2;
    int nLayoutMode = 1;
    int bPenOff = 0;
    int nPage = 1;
    std::wstring sSearchWord;
};

// Per document, for the run of the process.
extern std::map<std::wstring, SReadState> g_mapReadState;
std::wstring ReadStateKey(const std::wstring& literGuid, const std::wstring& vunGuid);

// The text with "\r\n" after every `width` characters (none at the end); a text of at most
// `width` characters unchanged. Characters are UTF-16 code units, as the state texts count
// them; a width below 1 counts as 1. The state texts wrap titles at 50.
std::wstring WrapText(const std::wstring& text, int width);
// The reading progress in percent: 100 for one page, else page x 100 / count (0 without pages).
int ReadingProgress(int page, int count);
// By the name's lower-case extension.
bool IsPictureFile(const std::wstring& name);
bool IsTextFile(const std::wstring& name);
// Whether the path, its ".." and links resolved, lies inside the folder (never for an empty
// folder or the folder itself).
bool InsideFolder(const std::wstring& folder, const std::wstring& path);
// Deletes every file directly in the folder (read-only ones too; links themselves, never what
// they name); sub-folders and a folder that is a link are left.
void DeleteFilesInFolder(const std::wstring& folder);
// A saved web page's file in the sync folder: the folder joined with the stored "webpage..."
// path, false (and *path unchanged) when that leads out of the folder, its ".." and links
// resolved, or when there is no folder.
bool SyncFolderPagePath(const std::wstring& syncRoot, const std::wstring& stored, std::wstring* path);
// A text attachment's text, read whole: after the mark FF FE as UTF-16LE, after FE FF as
// UTF-16BE, else in the ANSI code page; up to the first null character. `whole` is false when
// the file could not be shown whole (a null character before its end, or an odd byte of
// UTF-16 left over), and `problem` then says why; an empty file (or one holding only its
// mark) is whole, with a problem text saying it is empty. False when the file does not open.
struct STextAttachment {
    std::wstring text;
    bool whole = true;
    std::wstring problem;
};
bool ReadTextAttachment(const std::wstring& path, STextAttachment* out);
// The bytes of a text attachment decoded as ReadTextAttachment does.
STextAttachment DecodeTextAttachment(const std::string& bytes);
// Writes the mark FF FE and the text as UTF-16LE into a new file beside the path, then renames
// it over the path, so the old file stays whole when the write fails. False when it cannot.
bool WriteTextAttachment(const std::wstring& path, const std::wstring& text);

class CViewLiterature : public CMessageFilter, public IZyDataNotice {
public:
    enum { kBtnOpenWith = 16, kBtnDownload = 17, kBtnAddFile = 18, kBtnSaveText = 20 };
    // What takes the view's place: the state text (with its buttons), the reader, the web
    // window or the text box.
    enum EShown { eShownState, eShownReader, eShownWeb, eShownText };
    // Window message 2039: wParam an annotation id (BSTR, freed by the view), lParam its integer.
    static constexpr UINT kMsgRemoveAnnotation = WM_USER + 1015;
    static constexpr int kProgressIntervalMs = 2000;

    CViewLiterature();
    virtual ~CViewLiterature();
    CViewLiterature(const CViewLiterature&) = delete;
    CViewLiterature& operator=(const CViewLiterature&) = delete;

    HWND GetHwnd() const { return m_hWnd; }
    HWND Create(HWND parent);
    HWND CreateToolBar(HWND parent);
    HWND AttachCatalogContainer(HWND parent);
    bool AnyPaneShown() const { return m_nPaneMask != 0; }
    // The pane commands: 32836 catalogue, 32845 literature notes, 32970 in-text search results,
    // 32838 annotation set. The pane is shown or hidden in the side-pane container, its check
    // mark and the reading state follow, and the owner is told (command, any pane shown).
    void ShowSidePane(UINT command, bool show);
    // The catalogue pane's reports (see CWndCatalogContainer::NotifyCatalog); 1.
    int OnCatalogNotify(int value, int kind);
    // A catalogue entry the user chose leads to that place of its page (1/7200 inch from its
    // top-left corner, -1 for a direction not given): the reader scrolls it to its top-left. 1.
    int OnCatalogPlace(int page, int left, int top);
    CWndCatalogContainer* SidePanes() const { return m_spSidePanes.get(); }
    // The reader control's dispatch interface (null before the window).
    IDispatch* Reader() const { return m_spReader; }
    // In-text search of the open document (the search bar's button and the view host): the
    // reader's search under the progress window (operation 9), the first 1000 hits without
    // their "<H>" marks into the search pane, which is shown. Without a document "当前全文没有
    // 打开，无法进行文内搜索。" (0); with an empty keyword "请输入检索词再进行文内搜索。" (1); a
    // search the reader answers without a result object "已完成对文献的搜索。未找到搜索项。"
    // and an empty pane (1). A hit whose page or text cannot be read is left out.
    int SearchInText(const std::wstring& keyword);
    static constexpr int kMaxSearchHits = 1000;
    // The search pane's reports: 1 hit `value` picked (the reader shows it), 0 the pane closed.
    int OnSearchResultNotify(int event, int value);
    // The annotation set's reports (id, comment mark, event): 2 go to the annotation, 3 delete
    // it, 1 the pane closed.
    int OnNoteSetsNotify(const std::wstring& id, int comment, int event);
    // The last report of the annotation set ("" before any): "id,comment,event".
    const std::wstring& LastNoteSetsNotify() const { return m_lastNoteSetsNotify; }
    const std::wstring& LastSearchKeyword() const { return m_sSearchKeyword; }
    void SetPaneStateCallback(std::function<void(unsigned, int)> fn) { m_fnPaneState = std::move(fn); }

    int ShowItem(std::shared_ptr<SItemData> item, const std::wstring& extra);
    void Relayout(int width, int height);
    void SaveReadingProgress();
    void SaveReadState(const std::wstring& literGuid, const std::wstring& vunGuid);
    void CloseDocument();
    // The layout commands (32829 continuous 1, 32830 single page 4, 32831 facing 2, 32832
    // continuous facing 3): each layout keeps its own zoom, the one left keeps its entry,
    // the page notes are marked on the pages in the single-column layouts only.
    void SetLayoutMode(int mode);
    // The zoom commands: 3 fit page (32833), 2 fit width (32834), 1 actual size (32835).
    void SetZoomMode(int mode);
    // Reader page navigation: 0 first, 1 previous, 2 next, 3 last, 4 the page given.
    void OnPageRequest(int page, int code);
    // The zoom box and the zoom keys: the factor (1.0 = 100 %) held to 0.25 to 5.0; exactly
    // 100 % is kept as actual size, any other as a custom zoom of its percent.
    void SetZoom(float factor);
    // Reader event 7: the reader changed its zoom itself (flag 0: the user). Outside 0.1 to
    // 5.0 it is set back to 5.0 or 1.0; the layout's entry follows; an echo of a fit zoom
    // while a layout is restored changes nothing.
    void OnReaderZoomChanged(short flag);
    // Reader event 15: the zoom's percent, kept for the single-column layouts while the
    // page-note pane exists.
    void OnZoomPercentEvent(int percent);
    // The reader option "Page::ShowNote" (notes marked on the pages), then a redraw.
    void SetShowNoteMarks(int value);
    int ShowNoteMarks() const { return m_nShowNoteMarks; }
    // The sink through which the reader's events reach the view (the reader's connection
    // point holds it; test hosts deliver events through it as the reader would).
    IDispatch* ReaderEventSink() const;
    // The zoom entry of a layout (an entry of 100 % fit width when it has none).
    SLayoutZoom LayoutZoom(int layout) const;
    void ModifySystemSet(int kind) { m_settings.ModifySystemSet(kind); }
    // The reader's events handed on to the page-note pane and the view.
    void OnAnnotationEvent(int kind, IDispatch* annotation);
    // Pointer moves over the reader: with the hand tool (0) and the left button down, each move
    // after the first posts "DRAGLITERATURE" (wParam dy, lParam dx) to the view, which scrolls
    // the reader against the move.
    void OnReaderMouseMove(int x, int y);
    // The reader's scroll position (0 horizontal, 1 vertical).
    int ReaderScrollPos(bool vertical);
    // Reader event 3, the left button released at the reader's point.
    void OnReaderButtonUp(int x, int y);
    // Reader event 4: the bar hidden, the page display follows.
    void OnReaderScrolled();
    void FlipPageByWheel(short delta);
    // The floating note bar at the reader's point (see above); 0.
    int ShowFloatBar(int x, int y);
    // The floating note bar's opacity for the pointer at a screen point; 1.
    int FadeByDistance(int x, int y);
    void HideFloatBar();
    // The loading animation played (centred above the state text) or stopped and hidden.
    void ShowLoading(bool show);
    // ---- Link searches (ViewLiteratureLinks.cpp) ----
    // 32800-32810 of the frame's menu and the search bar: the engine's address for the search
    // bar's text (its start page for an empty text) in the user's browser, with a usage record
    // of the text as typed; a key the configuration lacks opens nothing. 0.
    int OnSearchLink(UINT id);
    // 32901-32905: the same for the document's text selection (nothing without one). 0.
    int OnSearchSelection(UINT id);
    // The search bar's commands: 32960 the in-text search, 32961 the default search (32800),
    // 32962 the drop-down of engines below the bar, 32963 hides the bar. 1.
    int OnSearchBarEvent(int event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl);
    // The search bar shown, holding the text (Ctrl+F with the selected text).
    void ShowSearchBar(const std::wstring& text);
    std::wstring SearchBarText() const;
    // The reader's text selection: its text (lines joined by "\r\n") and its first and last page.
    struct SReaderSelection {
        bool present = false;
        std::wstring text;
        int firstPage = 0, lastPage = 0;
    };
    SReaderSelection ReaderSelection();

    // ---- Annotations and note materials (ViewLiteratureNoteMaterials.cpp) ----
    // 32950: the selection highlighted; with "HighlightNoteSet" 1 a "KnowledgePoint" page note
    // without label is made of it and 32846 enabled, with 0 only marked.
    void OnHighlight();
    // 32978: the selection underlined; 32846 disabled.
    void OnUnderline();
    // 32841-32843 the thesis excerpts (a page note labelled with the section), 32844 the quick
    // note (no label), each with its usage record of the text; 32906 the note written in the
    // note editor (nothing kept when it is not saved). A selection over three pages or more is
    // refused with its message.
    void OnNoteMaterialCmd(UINT id);
    // 32846 and 32847: the page-note pane's chosen note deleted.
    void OnDeleteNoteMaterial(UINT id);
    // The page-note pane's and the literature-note window's reports (id, type, value) -> 1.
    int OnMarginaliaNotify(const std::wstring& id, int type, int value);
    int OnLiteratureNoteNotify(const std::wstring& id, int type, int value);
    // Shows the note of the item's unit in the page-note pane and the literature-note window.
    void LocateNoteByGuid(const std::wstring& noteGuid, const SItemData& item);
    void OnDeleteNoteNotice(Text noteGuid, Text vunGuid, Text user, int flag) override;
    void OnRestoreRecycleNoteNotice(Text noteGuid, Text vunGuid) override;
    bool CanDeleteNote() const { return m_bCanDeleteNote; }
    static bool IsLongSelection(const SReaderSelection& selection);

    // ---- Full text, record and engine commands (ViewLiteratureRecord.cpp) ----
    // 32870: the record's full text to the download service.
    void OnDownloadFullTextCmd();
    // Button 17: a web address of the record outside the maker's sites to the retrieval
    // browser, anything else to the download service.
    void OnDownloadButton();
    // Button 18: a file chosen in the open-file dialog copied into the sync tree and stored as
    // the record's full text; the frame shows the item again.
    void OnAddFullTextButton();
    // The full text of the shown record failed to synchronise (no document open): the state
    // text with the download and add buttons.
    void OnLiteratureFileNotice(std::shared_ptr<SLiteratureInfo> liter, Text error) override;
    // The shown record's full-text path changed: the document is closed and the record shown
    // anew (posted to the view, after the notice).
    void OnUpdateLiteraturePathNotice(Text literGuid, Text user, Text path) override;
    // 32923: the record's update from the web asked of the web-access program; a locked record
    // is unlocked first when the user says so (else the task goes with no record).
    void OnUpdateRecordCmd();
    // 32912: the reference (`VunUuids` XML with the unit and the DOI) to the frame for the word
    // processor.
    void OnInsertRefToWord();
    // 32979: the literature's notes to the export dialogs.
    void OnExportNotes();
    // 32926 the record's folder in the tree, 32927 its file in the file manager.
    void OnOpenPathCmd(UINT id);
    // 32983-32988: the importance "0" to "5" stored.
    void OnSetImportance(UINT id);
    // 33005: the reading optimisation switched; switched off, the reading cache's files and the
    // reader's log are deleted.
    void OnLiteratureOptimizeSet();
    // 32785: printed with "EnableStrictScale" 0, then set back to 1.
    void OnPrint();
    VARIANT_BOOL PrintDocument();
    // The reader's cache: the temporary folder's "cache".
    static std::wstring ReadingCacheFolder();
    // What the last 32923 asked the web-access program to update, and how often it asked.
    const std::set<std::wstring>& LastUpdateTask() const { return m_lastUpdateTask; }
    int UpdateTasks() const { return m_updateTasks; }

    HWND NoteToggleWindow() const { return m_hNoteToggle; }
    HWND SearchBarWindow() const { return m_hSearchBar; }
    HWND FloatBarWindow() const { return m_hFloatBar; }
    HWND LoadingWindow() const { return m_hLoading; }
    std::shared_ptr<Oru::IUIWindow> NoteToggle() const { return m_spNoteToggle; }

    // A size in 1/7200 inch in pixels of the screen.
    static int ScaleByDpi(int value);
    // The tool command that carries the check mark of a reader tool (the rectangle's by its
    // variant: 32948, or 32849 for the page-note pen); 0 for a tool without one.
    static UINT ToolCommand(int tool, bool pen);

    // What the view shows, for its owner and the test host.
    int OpenState() const { return m_nOpenState; }
    bool IsOpened() const { return m_bOpened; }
    const std::wstring& StateText() const { return m_strState; }
    std::vector<int> ShownButtons() const;
    int CurrentPage() const { return m_nCurPage; }
    int PageCount() const { return m_nPageCount; }
    int ZoomPercent() const;
    int LayoutMode() const { return m_nLayoutMode; }
    int ZoomMode() const;
    HWND ReaderHost() const { return m_hReaderHost; }
    EShown Shown() const;
    HWND WebWindow() const { return m_wndWeb.m_hWnd; }
    HWND TextBox() const { return m_hTextEdit; }
    HWND SaveButton() const { return m_hSaveButton; }
    // Whether " 保 存 " may write the text box back: an editable text attachment shown whole.
    bool TextSaveable() const { return m_bTextDoc && m_bTextEditable && m_bTextWhole; }
    IMarginalia* Marginalia() const { return m_spMarginalia.get(); }
    HWND MarginaliaWindow() const { return m_hMarginalia; }
    void ShowNoteColumn(bool show);
    const CReadingSettings& Settings() const { return m_settings; }
    const std::wstring& LiteratureGuid() const { return m_sObjGuid; }
    const std::wstring& VunGuid() const { return m_sVunGuid; }

    BOOL PreTranslateMessage(MSG* msg) override;
    // A changed full-text path of the shown record closes the document and shows it anew.
    void OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> liter) override;

    // ---- Stored marks and reading commands (ViewLiteratureNotes.cpp, ViewLiteratureCommands.cpp) ----
    // Gathers the record's notes, note items and comments into a note package and loads it
    // into the reader (Code/VemoLumio/Reading/NotePackage.h); 1. A note request that fails is
    // asked again (three times in all); one that still fails is logged and no package is
    // loaded (0): a package without those notes would show the record unmarked.
    int BuildNotePackage(std::shared_ptr<SItemData> item);
    // Turns the annotation items an older storage kept in the reading information's
    // `mark_pos` into annotation notes (type 10, the item's XML as `comments`), once: items of
    // the given position ids and items that already have an annotation note (the literature's
    // annotation notes are read once, before the items) are not added again; what was converted (or had a note) leaves `mark_pos`, which is emptied when every
    // item went. An item without id, or one whose note the data server did not add, stays.
    // A `mark_pos` that is empty or no XML changes nothing.
    void MigrateStoredAnnotations(const std::set<std::wstring>& existingIds);
    // Fills the text box with the text file's text, whole (ReadTextAttachment); a file that
    // could not be shown whole is not saved from the box, and its problem is said in a message.
    // A file that does not open leaves the box as it was.
    void LoadTextFile(std::wstring path);
    // The " 保 存 " button: writes the text into the attachment's file (FF FE and UTF-16LE,
    // through a new file renamed into place) and queues the file's upload; a view that does not
    // show the file whole, a path outside the sync folder or a failed write is refused with a
    // message and queues nothing. Whether it was written.
    bool SaveTextAttachment(const std::wstring& path, const std::wstring& text);
    void OnAddNoteNotice(std::shared_ptr<SNoteInfo> note, const std::vector<std::wstring>& labels,
                         const std::wstring& vunGuid, const std::wstring& user) override;
    // Reader event 2: kind 1 a left click, 2 a context request, at the reader's point.
    void OnContextMenu(int kind, int x, int y);
    // The context menu of the selection kind for a click at the reader's point (null for a
    // kind outside 0 to 3); the current annotation is taken as the menu would take it.
    HMENU BuildReaderMenu(int selectionKind, POINT at, bool* leftButton = nullptr);
    void OnReaderCommand(UINT id);
    void OnToolCmd(UINT id);
    void OnCopyCmd(UINT id);
    void OnBookmarkCmd();
    void OnOpenWithDefaultApp();
    void EnableNoteCommands(bool enable, bool update);
    void EnableReadingCommands(bool flag);
    void UpdateToolChecks(UINT id);
    void SetSelectionKind(int kind) { m_nSelKind = kind; }
    // Reader event 6: the kind kept; nothing selected disables the note commands and
    // underline, a text selected with the text tool enables the note commands in the layouts
    // that have them.
    void OnSelectionKind(int kind);
    int SelectionKind() const { return m_nSelKind; }
    int Tool() const { return m_nTool; }
    bool IsCommandChecked(UINT id) const { return m_checked.count(id) != 0; }
    bool IsCommandEnabled(UINT id) const { return !m_disabled.count(id); }
    // The page-note pane (made with the view's window, and anew with each closed document).
    IMarginalia* NotePane();
    // Where BuildNotePackage also copies the package it builds (test use; "" none).
    static void SetPackageCopyPath(const std::wstring& path);

private:
    friend LRESULT CALLBACK ObjectWndProc<CViewLiterature>(HWND, UINT, WPARAM, LPARAM);
    class CReaderEvents;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void OnCommand(UINT id, UINT code);
    bool IsTemporaryRecord() const;
    void OnCreate();
    void OnPaint();
    void PlaceStateButtons();
    void ShowButtons(bool open, bool download, bool add);
    bool OpenFullText();
    bool CheckFullTextFile(const std::wstring& path);
    bool CheckWebPageFile();
    void ShowAttachment(EShown shown);
    int ShowPicture();
    int ShowText();
    int ShowWebPage();
    int FinishAttachmentShow();
    std::shared_ptr<SLiteratureRelate> StampLastRead();
    void OnSaveTextButton();
    void PlaceAttachmentWindows(int width, int height);
    void NewMarginalia();
    void PlaceNoteColumn(int left, int width, int height, int percent);
    void ExplainMissingFile(const std::wstring& path, bool hideAddButtons);
    void AfterOpen();
    void OnPageChanged(int page);
    void StoreProgress();
    void ReadPageSize(int page);
    bool IsLocalUser() const;
    void ConnectEvents(bool on);
    void CreateSkinWindows();
    SIZE ReaderDocumentSize();
    void UpdateScrollRanges();
    void OnScroll(int bar, int code);
    void SyncScrollPos();
    void PlaceNoteFloatBar();
    void OpenSearchAddress(const std::wstring& url, const wchar_t* verb);
    void ResetSelection();
    void CloseNoteCommands();
    void SetCanDeleteNote(bool can);
    void RefuseLongSelection();
    // Marks the selection's pieces for a note (kReaderMarkNotePieces or kReaderMarkHighlightNote).
    IDispatch* MarkNotePieces(int mark);
    void RemovePendingPieces();
    // A page note of the selection; `highlight`: made by the highlight command, its pieces highlights.
    bool AddPageNote(const std::vector<std::wstring>& labels, bool highlight);
    void AddNoteInEditor();
    std::shared_ptr<SNoteInfo> ReadNote(const std::wstring& unitGuid, const std::wstring& id, int byPos, int mask);
    void OpenNoteInList(const std::wstring& posId);
    bool m_bCanDeleteNote = false;
    std::set<std::wstring> m_lastUpdateTask;
    int m_updateTasks = 0;
    bool m_bCollectPieces = false;
    std::vector<std::pair<std::wstring, int>> m_pendingPieces;  // note pieces (id, page) just made
    std::shared_ptr<ILiteratureNote> m_spLiteratureNote;
    int OnFloatBarCommand(int event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl);
    int OnNoteToggleEvent(int event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl);
    RECT StateTextRect(HDC dc) const;
    bool SourceShown() const;
    std::wstring SourceText() const;
    RECT SourceLinkRect(HDC dc) const;
    void OnSourceClick(POINT at);

    void LayoutFacing(int width, int height, int kind);
    void LayoutFitPage(int width, int height);
    void LayoutFitWidth(int width, int height);
    void LayoutFitWidthSet(int width, int height);
    void LayoutActualSize(int width, int height, double scale);
    void PlaceReader(int left, int width, int height, int percent);
    void FinishPlacement(int left, int width, int height);
    double ReaderZoom();

    HRESULT Call(DISPID id, std::vector<VARIANT> args, VARIANT* result = nullptr, WORD flags = DISPATCH_METHOD);
    int IntCall(DISPID id);

    HWND m_hWnd = nullptr;
    HWND m_hReaderHost = nullptr;
    HWND m_hButtons[3] = {};
    CWebWnd m_wndWeb;
    HWND m_hTextEdit = nullptr, m_hSaveButton = nullptr;
    std::shared_ptr<Oru::IUIWindow> m_spNoteToggle, m_spSearchBar, m_spFloatBar;
    HWND m_hNoteToggle = nullptr, m_hSearchBar = nullptr, m_hFloatBar = nullptr;
    HWND m_hLoading = nullptr;
    std::unique_ptr<GifPlayer> m_spLoading;
    bool m_bLoadingPlays = false;
    bool m_bUpdatingScroll = false;
    HFONT m_hFont = nullptr;  // the skin's
    int m_nMouseUpPage = 0;
    bool m_bTextSelected = false;
    std::shared_ptr<IMarginalia> m_spMarginalia;
    HWND m_hMarginalia = nullptr;
    CReadingSettings m_settings;
    IDispatch* m_spReader = nullptr;
    std::unique_ptr<CReaderEvents> m_events;
    DWORD m_dwCookie = 0;
    CLiteratureToolBar m_toolbar;
    std::unique_ptr<CWndCatalogContainer> m_spSidePanes;
    std::function<void(unsigned, int)> m_fnPaneState;

    std::shared_ptr<SItemData> m_spItem;
    std::wstring m_sVunGuid, m_sObjGuid;
    std::shared_ptr<SLiteratureInfo> m_spLiterature;
    std::shared_ptr<SLiteratureRelate> m_spReadInfo;
    std::wstring m_sFilePath;  // a web page, picture or text shown outside the reader
    bool m_bWebPage = false, m_bWebLink = false, m_bTextDoc = false;
    bool m_bTextEditable = false;
    bool m_bTextWhole = true;  // the text box holds the attachment's whole text
    POINT m_ptDrag{};
    bool m_bDragging = false;

    bool m_bOpened = false;
    int m_nOpenState = eOpenOk;
    std::wstring m_strState;
    int m_nCurPage = 1, m_nPageCount = 0;
    int m_nLayoutMode = 1;
    std::map<int, SLayoutZoom> m_mapLayoutZoom;  // the zoom each layout keeps
    bool m_bRestoring = false;                    // while a remembered layout is restored
    int m_nShowNoteMarks = 0;
    int m_nWidestPage = 1;
    void CheckLayoutMenu(int layout);
    void PostPaneChecks();
    bool HasOutline();
    void CheckZoomMenu(int kind);
    void RestoreLayoutMode(bool singlePage, const SReadState* remembered);
    void RelayoutClient();
    bool ForwardKeyToReader(MSG* msg);
    std::map<int, std::pair<int, int>> m_mapPageSize;     // page -> pixels
    int m_nPageW = 0, m_nPageH = 0;
    bool m_bUniformPageWidth = true;  // every page of the document has the same width
    int m_nTool = 1;
    int m_nPaneMask = 0;
    bool m_bNoteColumn = false;
    IUnknown* m_spSearchResult = nullptr;  // the reader's result object of the last search
    std::wstring m_sSearchKeyword;
    std::wstring m_lastNoteSetsNotify;
    IDispatch* FindAnnotation(const std::wstring& id);
    void OnSidePaneClosed(int kind);

    // Stored marks and reading commands.
    int m_nSelKind = 0;
    int m_nCurAnnotKind = 0, m_nCurAnnotInteger = 0;
    std::wstring m_sCurAnnotId;
    bool m_bPen = false, m_bPenOff = true;
    std::set<UINT> m_checked, m_disabled;
    void TakeCurrentAnnotation(IDispatch* annotation);
    void LoadNoteIntoReader(const SNoteInfo& note);
    void SetCommandEnabled(UINT id, bool enable);
    void SetCommandChecked(UINT id, bool on);
    void StepPage(int page, int direction);

    bool m_bProgressPending = false;
    std::chrono::steady_clock::time_point m_lastProgressWrite{};
};

}  // namespace View
