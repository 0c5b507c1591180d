#pragma once
// The tool programs beside the add-in's module and the invisible dialog through which a
// command waits for one of them.
//
// Contract:
// - Restyler (style editor, record chooser, usage reports) and HandIn (submission windows) are
//   started from the folder of the add-in's own file (the host program's folder when that
//   cannot be had), with command lines the add-in builds itself; the path is computed afresh
//   for every start.
// - CHideDialog runs modally with zero size, never visible: for an operation containing
//   "编辑样式", "插入引文" or "SubmitOperation" it starts Restyler with
//   "OPERATION@HWND#ARGUMENT|CODE"; "closeAll" starts HandIn with "closeAll"; any other operation
//   starts HandIn with "show|OPERATION@HWND#4294246400". HWND is the dialog's handle, the
//   unsigned decimal of its low 32 bits. The run ends with IDCANCEL on WM_CLOSE (Restyler's
//   answer), with the result of "ClosePaperSubmitWnd" (only with the request word the dialog
//   sent), and with IDCANCEL when the tool cannot be started or ends without answering.
//   WM_COPYDATA is taken only from the submission window that announced itself with
//   "InitPaperSubmitWnd" (m_hPartnerWnd, its wParam) and with the request word in dwData
//   (a reply served before that posted notice is kept until the notice names its sender).
//   While the tool runs, a VEMO_UI_SCRIPT replay waits for the run's end.

#include <string>

#include "Platform/Controls/AxHost.h"

namespace wordlink {

std::wstring GetRestylerPath();
std::wstring GetHandInPath();

// Starts HandIn with that whole command line and does not wait; false when it could not be
// started.
bool StartHandIn(const std::wstring& commandLine);

// The request word of the journal chooser: data (0xFFF), kind 5 (a style file), index 0.
inline constexpr unsigned kStyleFileRequest = 0xFFF50000u;

class CHideDialog : public CAxDialogImpl<CHideDialog> {
public:
    enum { IDD = 147 };

    CHideDialog();
    // The template is the add-in module's.
    static HINSTANCE GetResourceInstance();

    // Stores the operation (it selects the tool and the command line), the first argument and
    // the code.
    void SetCommand(const std::wstring& operation, const std::wstring& argument, int code);

    BEGIN_MSG_MAP(CHideDialog)
    MESSAGE_HANDLER(m_uCloseMsg, OnCloseSubmitWnd)
    MESSAGE_HANDLER(m_uInitMsg, OnInitSubmitWnd)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_ACTIVATE, OnActivate)
    MESSAGE_HANDLER(WM_COPYDATA, OnCopyData)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    COMMAND_ID_HANDLER(IDOK, OnEnd)
    COMMAND_ID_HANDLER(IDCANCEL, OnEnd)
    END_MSG_MAP()

    UINT m_uCloseMsg;
    UINT m_uInitMsg;
    std::wstring m_bstrOperation;
    std::wstring m_bstrArgument;
    HWND m_hPartnerWnd = reinterpret_cast<HWND>(-1);
    int m_nCode = 0;
    std::wstring m_bstrReply;
    // The command line the tool was started with (empty when none was started).
    std::wstring m_commandLine;

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnCloseSubmitWnd(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnInitSubmitWnd(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnActivate(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnCopyData(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnEnd(WORD, WORD id, HWND, BOOL& handled);
    HANDLE m_process = nullptr;  // the started tool, watched while the dialog runs
    unsigned m_requestWord = 0;  // the word sent to HandIn (0: none)
    bool m_toolEnded = false;    // the tool's end was seen
    bool m_holdingScript = false;  // a UI script's replay waits for the end of the run
    HWND m_earlyReplySender = nullptr;  // a reply that came before its sender's notice
    std::wstring m_earlyReply;
};

// Sends a usage report ("SubmitOperation@HWND#WordAddin|CODE" to Restyler) without waiting:
// HWND is a hidden window of the add-in that ignores Restyler's closing WM_CLOSE.
void ReportOperation(int code);

}  // namespace wordlink
