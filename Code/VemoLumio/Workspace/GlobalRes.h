#pragma once
// CGlobalRes: the main program's process-wide workspace object (CGlobalRes::Instance).
//
// What is here: the shared skin factory (skin "QRVUIDes.xml" of the program's folder), the
// server configuration (HostBook), the main frame's window handle and the requests sent or
// posted to it (table below), the back/forward navigation history of shown items, the screen
// resolution, the command captions, the literature list's stored states, the message box that
// stays on top, the pop-up menu placed on a monitor, deletion through the shell's trash, and
// the control of the companion programs (the download service, ending programs by name, the
// unit importer).
//
// Frame requests: each sender first checks that the frame window still exists and sends
// nothing otherwise (answering 0). A text travels as a BSTR the sender allocates and the
// frame's handler frees (WM_USER+1005, +1031); WM_USER+100 carries a pointer to the sender's
// own text, valid during the send.
//   WM_USER+100  SendFrameText (send: id, text)       WM_USER+1001 PostUpdateUIState (post)
//   WM_USER+1002 SendNotifyToFrame (send)             WM_USER+1003 PostCheckMenu (post)
//   WM_USER+1004 NotifyFrameCommand (send or post)    WM_USER+1005 PostSelectRecords (post each)
//   WM_USER+1012 PostInsertRefsToWord (post)          WM_USER+1014 SendNewProject (send)
//   WM_USER+1017 SendRefreshNotice (send)             WM_USER+1030 PostStartMode (post)
//   WM_USER+1031 SendTextToFrame (send)               WM_USER+1032 SendUserInformation (send)
//   WM_USER+1033 SendUserProgress (send)              WM_USER+1034 SendAccountCheck (send)
//
// Threads: the history belongs to the user-interface thread, the thread that called
// SetMainWnd. A worker that records a shown item hands the entry to that thread (a sent
// message to a message-only window of that thread, so the worker waits until it is recorded);
// before SetMainWnd the caller's thread records directly. Requests to the frame may come from
// any thread; each first checks that the frame window still exists and sends nothing
// otherwise.

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Code/VemoLumio/Workspace/UndoSupport.h"
#include "Common/Notify/DownloadTask.h"
#include "Common/UnitLayout/UnitCommand.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Platform/Windows.h"

class CMsgBuffer;

// The open-file dialog (the item-based one, else the classic one): the chosen paths appended to
// files in the dialog's order; filter is label and pattern texts, each ended by a zero, the
// list by an empty one. True when at least one file was chosen.
bool GetFileListFromUserSel(std::list<std::wstring>& files, const wchar_t* title, bool multiSelect,
                            const wchar_t* filter, size_t filterLength);
struct SLiteratureInfo;
// The list state the literature list views keep per (unit, item) (defined by the views).
struct SItemSortData;

// The item data of a navigation-tree node (defined by the navigation tree).
struct SItemData;

struct SUndoItem {
    std::shared_ptr<SItemData> item;
    int param = 0;  // lParam of WM_USER+1002
};

// The frame's requests (see the table above). WM_USER+1002: show an item (wParam the raw
// SItemData pointer, valid during the send; lParam the param); the frame answers 0 when it
// showed it.
constexpr UINT WM_USER_FRAME_TEXT = WM_USER + 100;
constexpr UINT WM_USER_UPDATE_UI_STATE = WM_USER + 1001;
constexpr UINT WM_USER_SHOW_ITEM = WM_USER + 1002;
constexpr UINT WM_USER_CHECK_MENU = WM_USER + 1003;
constexpr UINT WM_USER_FRAME_COMMAND = WM_USER + 1004;
constexpr UINT WM_USER_SELECT_RECORD = WM_USER + 1005;
constexpr UINT WM_USER_INSERT_REFS_TO_WORD = WM_USER + 1012;
constexpr UINT WM_USER_OPEN_VUN = WM_USER + 1013;
constexpr UINT WM_USER_NEW_PROJECT = WM_USER + 1014;
constexpr UINT WM_USER_OPEN_ZYN = WM_USER + 1016;
constexpr UINT WM_USER_REFRESH_NOTICE = WM_USER + 1017;
constexpr UINT WM_USER_START_MODE = WM_USER + 1030;
constexpr UINT WM_USER_LOAD_VUN_TEXT = WM_USER + 1031;
constexpr UINT WM_USER_USER_INFORMATION = WM_USER + 1032;
constexpr UINT WM_USER_USER_PROGRESS = WM_USER + 1033;
constexpr UINT WM_USER_ACCOUNT_CHECK = WM_USER + 1034;

// The flags of the information boxes shown from worker threads.
constexpr UINT kInfoBoxFlags = MB_OK | MB_ICONINFORMATION | MB_TASKMODAL | MB_TOPMOST;

class CGlobalRes : public CUndoSupport<SUndoItem> {
public:
    static CGlobalRes& Instance();

    // The skin factory, made and given "QRVUIDes.xml" when missing (null when the skin engine
    // cannot make one).
    std::shared_ptr<Oru::IUIFactory> GetUIFactory();
    // The configured value of the key; "" without a configuration object.
    std::wstring GetHostBookValue(const std::wstring& key);
    int GetScreenDpi() const { return m_nDpi; }
    // Fills m_mapCommandCaption with the captions of the toolbar commands when it is empty.
    void InitCommandCaptions();
    // The platform is newer than the systems of major version 5.
    static bool IsVistaOrLater() { return true; }

    HWND GetMainWnd() const { return m_mainWnd; }
    // Stores the frame and makes the calling thread the history's thread.
    void SetMainWnd(HWND wnd);

    // Records the entry when `record` is set (also without a frame), then sends
    // WM_USER+1002; the frame's answer, or 0 when there is no frame.
    int SendNotifyToFrame(std::shared_ptr<SItemData> item, int param, bool record);

    void PostUpdateUIState(WPARAM nodeKind, LPARAM specialUnit);
    void PostCheckMenu(WPARAM commandId, LPARAM check);
    // WM_USER+1004, sent when `send` is set (the frame's answer) else posted (0).
    int NotifyFrameCommand(WPARAM commandId, LPARAM enable, bool send);
    // WM_USER+1005 once per GUID, in the set's order.
    void PostSelectRecords(const std::set<std::wstring>& guids);
    // Both BSTRs go to the frame, which frees them (freed here when the frame is gone).
    void PostInsertRefsToWord(BSTR first, BSTR second);
    void PostStartMode(WPARAM mode);
    void SendTextToFrame(const std::wstring& text, int flag);
    void SendFrameText(int id, const std::wstring& text);
    void SendRefreshNotice();
    void SendUserInformation();
    void SendUserProgress();
    void SendAccountCheck();
    void SendNewProject();

    // Reads an <OpenLiterInfo> text (elements VunGuid, UserName, LiterGuid anywhere below
    // it): true when all three were read; values read before a missing one stay.
    static bool ParseOpenLiterInfo(const std::wstring& xml, std::wstring& vunGuid, std::wstring& userName,
                                   std::wstring& literGuid);

    // Opens a file by its extension (whole, any case): a unit file (".vun", ".qrk") posts
    // WM_USER+1013 and a reference file (".zyn", ".enw", ".ris", ".bib", ".txt") WM_USER+1016
    // to the frame with a BSTR of the path (nothing without a frame); a document (".vpx",
    // ".pdf", ".zq", ".dov", ".qra") is imported into "TempRead" and opened. Always 1.
    int OpenFile(const std::wstring& path);
    // One file into (vunGuid, folderGuid) as LiteratureImport.h says; record receives the new
    // or the existing literature. A literature already there is shown when `open` is set;
    // other failures are shown in the box "打开文献". 0 or the error code.
    int NewOneLiteratureFromFile(std::shared_ptr<SLiteratureInfo>& record, const std::wstring& path,
                                 const std::wstring& vunGuid, const std::wstring& folderGuid, int copy, int open);
    // The open-file dialog with the files of documents; the chosen files are imported into
    // (vunGuid, folderGuid) in the progress window (see SetFileImportRunner), every failed
    // file named in one box, and the usage record 22 is sent. The second form takes the
    // supported document formats only, shows the chosen files that were already there and
    // sends no usage record. Always 0.
    int AddLiteratureFromSelectFile(const std::wstring& vunGuid, const std::wstring& folderGuid, int copy);
    int OpenSupportLiteratureFromSelectFile(const std::wstring& vunGuid, const std::wstring& folderGuid, int copy);
    // A batch of files (see LiteratureImport.h); 0 when stopped, else the last file's code.
    int NewLiteratureFromFile(const std::list<std::wstring>& files, int count, const std::wstring& vunGuid,
                              const std::wstring& folderGuid, int copy, const std::function<void(int&, int&)>& progress,
                              const volatile int* keepGoing, int open);
    // A whole disk folder into the literature folder (vunGuid, folderGuid) on the calling
    // thread (see LiteratureImport.h): one literature folder per sub-folder, one record per
    // file that is not hidden, the sync folder (GetSyncPath) left out. After each file progress gets
    // (percent, files added so far), percent never 100, then the import pauses
    // kFolderImportPauseMs; *running is read before each file and 0 stops the import. The
    // number of files added, or the code of a literature folder that could not be made; 0 at
    // once for an empty path or a tree without files. flag goes to the folder requests.
    int ImportLiteratureFromFolder(const std::wstring& vunGuid, const std::wstring& folderGuid,
                                   const std::wstring& diskFolder, const std::function<int(int, int)>& progress,
                                   volatile LONG* running, int flag);
    static constexpr int kFolderImportPauseMs = 40;
    // The pause of the folder import for tests and benchmarks (the program keeps the default).
    void SetFolderImportPauseForTests(int ms) { m_folderImportPauseMs = ms; }
    // Runs a chosen batch of files in the progress window over the owner (its worker calls
    // NewLiteratureFromFile with the window's progress and stop flag) and returns when the
    // window has closed; the workspace view sets it. Unset: the batch runs on the calling
    // thread without progress.
    using FileImportRunner = std::function<void(const std::list<std::wstring>& files, const std::wstring& vunGuid,
                                                const std::wstring& folderGuid, int copy, int open, HWND owner)>;
    void SetFileImportRunner(FileImportRunner runner) { m_fileImportRunner = std::move(runner); }
    // How a literature is shown (the frame's item request of kind 4); the workspace view sets it.
    void SetLiteratureShower(std::function<void(const std::wstring& vunGuid, const std::wstring& literGuid)> shower) {
        m_showLiterature = std::move(shower);
    }

    // History: record a shown entry (on the history's thread, see above); step and re-show
    // without recording again. GoBack and GoForward answer 0.
    void RecordNavigation(const SUndoItem& entry);
    int GetBackCount() const { return BackCount(); }
    int GetForwardCount() const { return ForwardCount(); }

    // The current user's report list file (ReportList.h): read whole into the buffer (a missing
    // file gives an empty buffer; false when it exists but cannot be read), or replaced whole
    // by the buffer's bytes (false when it cannot be written). Both make the folder when it is
    // missing; the key text does not change the path.
    bool ReadToMemory(CMsgBuffer& buffer, const std::wstring& key);
    bool WriteMemoryToFile(const CMsgBuffer& buffer, const std::wstring& key);

    // The system message box with MB_TOPMOST added.
    int MessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags);
    // A pop-up menu owned by the frame; a point on no monitor has its x clamped into the work
    // area of the nearest monitor (y unchanged). 0 for a null menu.
    int TrackPopupMenu(HMENU menu, UINT flags, int x, int y, const RECT* rect);
    // The x the menu opens at: x itself on a monitor, else clamped into the nearest monitor's
    // work area (x unchanged when no monitor information can be had).
    static int MenuPointX(int x, int y);

    // Deletes one file or folder through the shell: to the trash (forGood 0) or for good,
    // silently. 0 on success, else the shell's code (logged with the path). Refused with
    // ERROR_INVALID_PARAMETER: an empty path or a root (a drive, "/", "\\"); with
    // ERROR_FILENAME_EXCED_RANGE: a path of more than 259 characters, which the shell's
    // buffer would cut into another path.
    int Recycle(const std::wstring& path, int forGood);

    // Ends the download service: removes its notification-area icon, asks it to exit over its
    // notify port and gives it kCompanionExitWaitMs to go (unasked, it gets a shut-down
    // request and the same time), then terminates what is left (see TerminateProcessByName).
    void ExitDowndProcess();
    // Ends every process of the current account whose program file is `name` in the
    // program's own folder (letter case of the name ignored): each is first asked to end
    // (a shut-down request; not when askFirst is false, for a program asked otherwise), gets
    // up to waitMs together with the others, then is terminated.
    // Processes of other accounts and programs of that name elsewhere are left alone. 0 when
    // the process list cannot be taken, else 1.
    int TerminateProcessByName(const std::wstring& name, DWORD waitMs = kCompanionEndWaitMs, bool askFirst = true);
    // Starts "UnitRefresh" from the program's folder with the percent-encoded UTF-8 text of
    // <ImportVun path="..."/> as its whole command line, and does not wait for it; false when
    // the system refused the start.
    bool StartUnitImport(const std::wstring& path);

    static constexpr DWORD kCompanionExitWaitMs = 3000;
    static constexpr DWORD kCompanionEndWaitMs = 5000;

    // The restart mark: set when the data storage path changed, so that the exit ends every
    // companion and starts the program again.
    int IsExitAllProcess() const { return m_bExitAllProcess; }
    void SetExitAllProcess(int value) { m_bExitAllProcess = value; }

    // The reading cache the frame clears at each start: "cache" in the program's own folder of
    // the user's local application data ("...\Ostar\Vemo Lumio\cache"), never the shared
    // temporary folder, where other accounts could plant or read files.
    static std::wstring ReadingCacheFolder();
    // Deletes that folder with everything in it; failures are ignored.
    static void ClearReadingCache();

    // The folder of the running program, ending in a separator.
    static std::wstring ProgramFolder();
    // Starts a program of that folder with the text as its whole command line (no program
    // name in front, no handles inherited) and does not wait for it; a failure is logged.
    static bool StartFromProgramFolder(const std::wstring& programFile, const std::wstring& commandLine);
    // Starts the program file (a full path) with each argument as one argument of its own (quoted
    // for the command line, never through a shell), in `folder` when one is given, no handles
    // inherited, and does not wait for it; false (logged) when the system refused the start.
    static bool StartProgramWithArguments(const std::wstring& program, const std::vector<std::wstring>& arguments,
                                          const std::wstring& folder = L"");

    // Shared values of the workspace (the user-interface thread's).
    std::map<int, std::wstring> m_mapCommandCaption;
    int m_bQueryAlways = 1;
    std::map<std::wstring, std::map<std::wstring, std::shared_ptr<SItemSortData>>> m_mapItemSort;
    int m_bNoteSearchHit = 0;

protected:
    int ShowBack(SUndoItem* entry) override { return ShowHistoryEntry(entry); }
    int ShowForward(SUndoItem* entry) override { return ShowHistoryEntry(entry); }

private:
    std::function<void(const std::wstring&, const std::wstring&)> m_showLiterature;
    FileImportRunner m_fileImportRunner;
    void RunFileImport(const std::list<std::wstring>& files, const std::wstring& vunGuid, const std::wstring& folderGuid,
                       int copy, int open);
    CGlobalRes();
    bool FrameExists() const;
    int ShowHistoryEntry(SUndoItem* entry);
    static LRESULT CALLBACK HistoryWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

    std::shared_ptr<Oru::IUIFactory> m_factory;
    int m_nDpi = 96;
    HWND m_mainWnd = nullptr;
    HWND m_historyWnd = nullptr;
    DWORD m_historyThread = 0;
    int m_bExitAllProcess = 0;
    int m_folderImportPauseMs = kFolderImportPauseMs;
};

// The DOI the document reader finds in a document; "" when there is none or the file cannot
// be read.
std::wstring GetDocumentDoi(const std::wstring& path);

// The command-line text of the unit importer for a unit file path (see StartUnitImport):
// UnitImportCommand of Common/UnitLayout/UnitCommand.h.

// DownloadLiterature::AddDownloadTask (Common/Notify/DownloadTask.h) hands download tasks to
// the download service.
namespace DownloadLiterature {
// Asks the running download service to exit: when its mutex "Global\FetchHub.exe" exists and
// its window (class "CSimpleFrame", title "下载管理") is there, the text "ExitDownload" goes to
// its notify port 9530. Answers whether the text was sent.
bool ExitDownload();
}  // namespace DownloadLiterature
