#pragma once
// ImportFolder: imports a folder of the user's disk into a learning unit.
//
// Import (unit GUID, folder GUID of the selected tree node, owner) runs it all on the
// user-interface thread and returns 0: the user picks a disk folder (the picker opens on the
// folder picked last in this process); a literature folder named after it is made under the
// node's folder (a drive root, after a question, is named by its drive, "D:"); then the small
// modal skin window 90028 (text line 800008, progress bar 800009, stop control 900081) shows
// the progress while a worker thread runs CGlobalRes::ImportLiteratureFromFolder into the new
// folder. The worker closes the window when the import ends; the stop control, or closing
// the window, stops the import before its next file and keeps what was imported. When at
// least one record was imported, "成功导入%d篇文献。" ("提示") says how many.
//
// Failures ("提示", no owner): a cancelled picker or a choice without a path does nothing; a
// path of fewer than 2 characters gives "路径错误!"; a drive root answered Cancel does
// nothing; a folder the data server refuses gives the data layer's text for the code; a
// folder made without a GUID gives "导入本地文件夹失败". Nothing is imported in these cases.
//
// Threads: the worker's reports are posted to a message-only window of the user-interface
// thread, which shows the latest one, so the worker never waits for the window; after the
// modal loop the user-interface thread serves its messages while it waits for the worker.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "Header/PaneWorks/UIFactory.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/Windows.h"

class ImportFolder : public Oru::IUINotifyEventCallback {
public:
    ImportFolder();
    ~ImportFolder() override;
    ImportFolder(const ImportFolder&) = delete;
    ImportFolder& operator=(const ImportFolder&) = delete;

    int Import(const std::wstring& vunGuid, const std::wstring& folderGuid, HWND owner);

    void OnInitWindow(const std::shared_ptr<Oru::IUIWindow>& window) override;
    int OnNotifyEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT wParam,
                      LPARAM lParam) override;
    // The import's progress function (worker thread).
    int OnProgress(int percent, int count);

    // The progress text for a count and percent.
    static std::wstring ProgressText(int count, int percent);
    // The picker's starting folder: the disk folder of the last target folder made.
    static std::wstring LastFolder();

    // The records imported by the last Import (0 when nothing was imported).
    int LastImported() const { return m_lastImported; }
    std::shared_ptr<Oru::IUIWindow> Window() const { return m_pWindow; }

    enum : int { kWindowId = 90028, kProgressBarId = 800009, kStatusTextId = 800008, kStopId = 900081 };

protected:
    // Makes the target folder (the data layer's request); the record receives its GUID.
    virtual int AddCategory(std::shared_ptr<SLiteratureFolder>& folder);
    // Called on the user-interface thread after the window showed a report.
    virtual void OnProgressShown(int percent, int count) { (void)percent, (void)count; }

private:
    void ChooseAndCreateFolder();
    void StopWorker();
    void ShowProgress();
    static DWORD WINAPI ImportThreadProc(LPVOID self);
    static LRESULT CALLBACK RelayProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static int CALLBACK BrowseCallback(HWND hwnd, UINT msg, LPARAM lParam, LPARAM data);

    std::shared_ptr<Oru::IUIWindow> m_pWindow;
    std::shared_ptr<Oru::ICtrlProcessBar> m_pProgressBar;
    std::shared_ptr<Oru::ICtrlUnit> m_pStatusText;
    HANDLE m_hThread = nullptr;
    volatile LONG m_lRunning = 0;
    std::wstring m_sVunGuid;
    std::wstring m_sFolderGuid;
    std::wstring m_sFolderPath;
    int m_nImported = 0;

    HWND m_relay = nullptr;
    std::atomic<uint64_t> m_report{0};  // the latest (percent, count), percent in the high half
    std::atomic<bool> m_reportPending{false};
    int m_lastImported = 0;
};
