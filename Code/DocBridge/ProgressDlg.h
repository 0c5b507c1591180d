#pragma once
// CProgressDlg: the modal progress window of one IDocBridge::Execute (template 130: 200 x 20
// dialog units, a caption without system menu or close box, no controls), with the skin's
// window 900103 (progress bar 900104) inside its client area less 10 pixels a side.
//
// OnInitDialog starts the call's pipe reader and the worker thread (WordProc: the report data,
// the bitness test, the worker program, waited for); a 100 ms timer shows the process-wide
// progress value on the bar. WM_WORKDONE (wParam the worker's exit code) ends the window:
// the reader is ended first (a writer's last numbers read, a reader still waiting woken), the
// last value shown, and the result is 1 for exit code 0. Enter, Escape and Alt+F4 do nothing.
//
// Threads: the reader thread writes the progress value; the worker thread reaches the window
// only by posting WM_WORKDONE; both are done before the dialog object goes (the worker thread
// touches nothing of the dialog once it has posted).

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "Code/DocBridge/TraceCollector.h"
#include "Header/DocBridge/IDocBridge.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Platform/Controls/AxHost.h"

inline constexpr UINT WM_WORKDONE = WM_USER + 1011;  // 2035

namespace docbridge {

HINSTANCE BridgeModule();
// The process's skin factory ("QRVUIDes.xml"), made on first use.
std::shared_ptr<Oru::IUIFactory> SkinFactory();
// The progress value, written by the readers and read by the windows' timers.
std::atomic<int>& ProgressValueOfProcess();

// The report-data XML of a unit's labelled notes, as operation 0 hands it to the worker.
DOCBRIDGE_API std::wstring ReportDataOfUnit(const std::wstring& unit);

// For test hosts: called on the window's thread each time the window shows a new progress
// value (after the bar was painted), and once with -1 when it closes.
using ProgressObserver = std::function<void(HWND window, int percent)>;
DOCBRIDGE_API void SetProgressObserver(ProgressObserver observer);

}  // namespace docbridge

class CProgressDlg : public CAxDialogImpl<CProgressDlg> {
public:
    enum { IDD = 130 };
    static HINSTANCE GetResourceInstance() { return docbridge::BridgeModule(); }

    CProgressDlg(const std::wstring& unit, EWordOperaType operation, const std::wstring& text,
                 const std::wstring& caption);
    ~CProgressDlg() override;

    // The pipe name of the call: the operation's pipe word with this process's id and a counter.
    void GetPipeName();
    int Result() const { return m_result; }

    BEGIN_MSG_MAP(CProgressDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_WORKDONE, OnWorkDone)
        MESSAGE_HANDLER(WM_CLOSE, OnSwallow)
        MESSAGE_HANDLER(WM_SYSCOMMAND, OnSysCommand)
        COMMAND_ID_HANDLER(IDOK, OnCommandSwallow)
        COMMAND_ID_HANDLER(IDCANCEL, OnCommandSwallow)
    END_MSG_MAP()

    // The worker thread's work: the exit code of the worker program, or non-zero when it could
    // not be run. Posts WM_WORKDONE to the window with it.
    static void WordProc(HWND window, std::wstring unit, EWordOperaType operation, std::wstring text,
                         std::wstring pipeName);
    // The word processor's bitness by the worker's "CheckWordBit": 32, 64, 2 (the test failed)
    // or 0 when the worker cannot be started.
    static int GetWordBitness();

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnWorkDone(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSwallow(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnSysCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommandSwallow(WORD, WORD, HWND, BOOL&) { return 0; }
    static int OnProgressText(const char* bytes, int count);
    void ShowProgress(int percent);
    void Place();

    std::wstring m_unit;
    std::wstring m_text;
    std::wstring m_caption;
    CTraceCollector m_collector;
    std::wstring m_pipeName;
    std::string m_pipeNameA;
    EWordOperaType m_operation;
    HWND m_skinHwnd = nullptr;
    std::shared_ptr<Oru::IUIWindow> m_skin;
    std::shared_ptr<Oru::ICtrlProcessBar> m_bar;
    int m_result = 0;
    int m_shown = -1;
};
