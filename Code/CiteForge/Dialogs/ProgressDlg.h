#pragma once
// CProgressDlg: the progress window (dialog 130) of an import (tasks 3 and 4) or a web-page
// save (task 0): a progress bar over the client area below the text, updated from the
// worker's percentage every 100 ms, the worker (CProgressTask::WordProc) on a thread of its
// own, and the result messages. Enter and Esc do nothing: an import cannot be cancelled.
//
// A page save (task 0) owns the web-page downloader the worker saves the page with.
//
// Contract: DoModal returns 1, or 2 when an import stored no record. The worker shares the
// task object with the window (it is released by whichever ends last), so a window that has
// ended never leaves the worker with a dangling object; results reach the window only as
// posted WM_PROGRESS_RESULT messages.

#include <memory>
#include <string>
#include <vector>

#include "Code/CiteForge/Dialogs/DialogsExport.h"
#include "Code/CiteForge/Transfer/ProgressTask.h"
#include "Platform/Windows.h"

class ISwitchboard;

namespace citeforge {

class CPageDownloader;

class CITEFORGE_DIALOG_API CProgressDlg {
public:
    enum { IDD = 130 };

    CProgressDlg(ISwitchboard& sb, std::wstring user);
    ~CProgressDlg();
    void SetTask(const std::wstring& vunGuid, const std::wstring& folderGuid, int task, const std::wstring& title,
                 const std::wstring& link, const std::wstring& caption, const CProgressTask::Records& records);
    void SetPace(std::chrono::milliseconds pace) { m_task->SetPace(pace); }
    void SetUnreadRecords(int32_t count) { m_task->SetUnreadRecords(count); }
    // Imports a reference file read a piece at a time (CProgressTask::SetFileSource).
    void SetFileSource(const std::wstring& path, unsigned codePage, int format, int64_t entries) {
        m_task->SetFileSource(path, codePage, format, entries);
    }
    INT_PTR DoModal(HWND owner);
    const CProgressTask& Task() const { return *m_task; }

private:
    static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
    void OnInitDialog();
    void UpdateProgress();
    void OnProgressResult(uintptr_t code, intptr_t value);
    void End(int code);

    std::shared_ptr<CProgressTask> m_task;
    // The web-page downloader of a page save, made on this (the window's) thread, whose
    // hidden browser it keeps; the worker is done with it before it posts its result.
    std::unique_ptr<CPageDownloader> m_downloader;
    HWND m_hWnd = nullptr;
    HWND m_bar = nullptr;
    bool m_holding = false;
};

}  // namespace citeforge
