#pragma once
// The unit updater's dialog (102 "学习单元导入"): the account line, the unit path and its
// chooser, the progress bar, "开始导入", the log box and "取消"/"完成".
//
// Contract:
//  - One import at a time runs on a worker thread; it never touches a control and never waits
//    for the dialog: it posts a UnitProgress per report (kProgressMessage) and an end notice.
//    The dialog may therefore wait for it (cancel, close, a new import, destruction).
//  - The cancel flag (g_bCancelImport) and the finished flag are atomics; the worker reads the
//    cancel flag between its steps, so a cancel ends the program at the worker's next check.
//  - While a worker runs, a VEMO_UI_SCRIPT replay waits for its end notice.

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "Platform/Windows.h"

namespace vemo::unitrefresh {

struct UnitProgress {
    int position = 0;
    int range = 0;
    std::wstring text;
};

constexpr UINT kProgressMessage = WM_USER + 21;
constexpr UINT kEndMessage = WM_USER + 22;

// The unit path of the program's start: the ImportVun element of its whole command line (as
// the main program starts it) or of its one argument; nothing when neither holds one.
std::optional<std::wstring> ReadStartLine(int argc, char** argv);

// The account line for a login name: "当前账号：" and the name, the name left out for the
// local accounts "locallumio" and "vemolumio" (any case).
std::wstring AccountLine(const std::wstring& login);

class CLumioDataUpdateDlg {
public:
    enum { IDD = 102 };
    explicit CLumioDataUpdateDlg(std::wstring unitPath) : m_sUnitPath(std::move(unitPath)) {}
    ~CLumioDataUpdateDlg();
    INT_PTR DoModal();

private:
    static INT_PTR CALLBACK DialogProc(HWND h, UINT m, WPARAM w, LPARAM l);
    void OnInitDialog();
    void OnChoose();
    void OnStart();
    void OnCancel();
    void OnProgress(UnitProgress* progress);
    void OnEnd();
    void AppendLog(const std::wstring& line);
    void JoinWorker();
    bool Importing() const { return m_worker.joinable() && !m_finished.load(); }

    HWND m_hWnd = nullptr;
    std::wstring m_sUnitPath;
    std::thread m_worker;
    std::atomic<int> m_finished{0};
    bool m_scriptHeld = false;
};

}  // namespace vemo::unitrefresh
