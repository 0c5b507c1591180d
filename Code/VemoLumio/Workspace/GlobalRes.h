#pragma once
// CGlobalRes: the main program's process-wide workspace object (CGlobalRes::Instance).
//
// What is here: the main frame's window handle and the requests that show an item in it
// (WM_USER+1002), the back/forward navigation history of shown items, the message box that
// stays on top, the pop-up menu placed on a monitor, deletion through the shell's trash, and
// the control of the companion programs (the download service, ending programs by name, the
// unit importer).
//
// Threads: the history belongs to the user-interface thread, the thread that called
// SetMainWnd. A worker that records a shown item hands the entry to that thread (a sent
// message to a message-only window of that thread, so the worker waits until it is recorded);
// before SetMainWnd the caller's thread records directly. Requests to the frame may come from
// any thread; each first checks that the frame window still exists and sends nothing
// otherwise.

#include <memory>
#include <string>

#include "Code/VemoLumio/Workspace/UndoSupport.h"
#include "Platform/Windows.h"

// The item data of a navigation-tree node (defined by the navigation tree).
struct SItemData;

struct SUndoItem {
    std::shared_ptr<SItemData> item;
    int param = 0;  // lParam of WM_USER+1002
};

// WM_USER+1002: show an item (wParam the raw SItemData pointer, valid during the send; lParam
// the param); the frame answers 0 when it showed it.
constexpr UINT WM_USER_SHOW_ITEM = WM_USER + 1002;

// The flags of the information boxes shown from worker threads.
constexpr UINT kInfoBoxFlags = MB_OK | MB_ICONINFORMATION | MB_TASKMODAL | MB_TOPMOST;

class CGlobalRes : public CUndoSupport<SUndoItem> {
public:
    static CGlobalRes& Instance();

    HWND GetMainWnd() const { return m_mainWnd; }
    // Stores the frame and makes the calling thread the history's thread.
    void SetMainWnd(HWND wnd);

    // Records the entry when `record` is set (also without a frame), then sends
    // WM_USER+1002; the frame's answer, or 0 when there is no frame.
    int SendNotifyToFrame(std::shared_ptr<SItemData> item, int param, bool record);

    // History: record a shown entry (on the history's thread, see above); step and re-show
    // without recording again. GoBack and GoForward answer 0.
    void RecordNavigation(const SUndoItem& entry);
    int GetBackCount() const { return BackCount(); }
    int GetForwardCount() const { return ForwardCount(); }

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
    // notify port, waits up to kCompanionExitWaitMs for it to go, then ends what is left.
    void ExitDowndProcess();
    // Ends every process whose program file is `name` (letter case ignored, no folder): each
    // gets up to waitMs to end by itself, then is terminated. 0 when the process list cannot
    // be taken, else 1.
    int TerminateProcessByName(const std::wstring& name, DWORD waitMs = 0);
    // Starts "UnitRefresh" from the program's folder with the percent-encoded UTF-8 text of
    // <ImportVun path="..."/> as its whole command line, and does not wait for it.
    void StartUnitImport(const std::wstring& path);

    static constexpr DWORD kCompanionExitWaitMs = 3000;

    // The restart mark: set when the data storage path changed, so that the exit ends every
    // companion and starts the program again.
    int IsExitAllProcess() const { return m_bExitAllProcess; }
    void SetExitAllProcess(int value) { m_bExitAllProcess = value; }

    // The folder of the running program, ending in a separator.
    static std::wstring ProgramFolder();
    // Starts a program of that folder with the text as its whole command line (no program
    // name in front, no handles inherited) and does not wait for it; a failure is logged.
    static bool StartFromProgramFolder(const std::wstring& programFile, const std::wstring& commandLine);

protected:
    int ShowBack(SUndoItem* entry) override { return ShowHistoryEntry(entry); }
    int ShowForward(SUndoItem* entry) override { return ShowHistoryEntry(entry); }

private:
    CGlobalRes() = default;
    int ShowHistoryEntry(SUndoItem* entry);
    static LRESULT CALLBACK HistoryWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

    HWND m_mainWnd = nullptr;
    HWND m_historyWnd = nullptr;
    DWORD m_historyThread = 0;
    int m_bExitAllProcess = 0;
};

// The DOI the document reader finds in a document; "" when there is none or the file cannot
// be read.
std::wstring GetDocumentDoi(const std::wstring& path);

// The command-line text of the unit importer for a unit file path (see StartUnitImport).
std::wstring UnitImportCommand(const std::wstring& path);

namespace DownloadLiterature {
// Asks the running download service to exit: when its mutex "Global\FetchHub.exe" exists and
// its window (class "CSimpleFrame", title "下载管理") is there, the text "ExitDownload" goes to
// its notify port 9530. Answers whether the text was sent.
bool ExitDownload();
}  // namespace DownloadLiterature
