#pragma once
// CProgressDlg: runs one long operation of the literature list on a worker thread while the
// small modal skin window 90028 (progress bar 800009, text line 800008, cancel button 900081)
// shows its progress, then reports the outcome in a message box ("提示"). One object runs one
// operation; the caller makes it on its stack.
//
// The worker reports through OnProgress; the window's controls are changed on the window's
// own thread (the report is sent to a helper window of that thread, which the modal loop
// serves). Cancelling clears the running flag, which the operation reads before each item.
//
// Built here: operation 1 (delete the selected literature) and 6 (paste into the list).

#include <atomic>
#include <memory>
#include <string>

#include "Code/VemoLumio/Views/ListOperations.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Platform/Windows.h"

enum EProgressOperation : int {
    eProgressDeleteToRecycleBin = 1,
    eProgressPasteToList = 6,
};

class CProgressDlg : public Oru::IUINotifyEventCallback {
public:
    CProgressDlg();
    ~CProgressDlg() override;
    CProgressDlg(const CProgressDlg&) = delete;
    CProgressDlg& operator=(const CProgressDlg&) = delete;

    int DeleteToRecycleBin(int code, const GridKeyMap& selection, int count, int itemKind, const std::wstring& objGuid,
                           HWND parent);
    // Pastes into (vunGuid, folderGuid); the rows of literature already there are selected in
    // the list afterwards and cut entries that moved leave the clipboard.
    int PasteToList(int code, const ClipBrdItems& items, std::shared_ptr<IGridView> list, const std::wstring& vunGuid,
                    const std::wstring& folderGuid, HWND parent);

    // The text a finished operation shows ("" for none): count texts, or the cancel text when
    // exactly one item was reported and the bar does not stand at 99.
    static std::wstring FinalText(int code, int itemKind, int count, int percent);
    static std::wstring ProgressText(int code, int itemKind, int count, int percent);

    int OnProgress(int percent, int count);
    void OnInitWindow(const std::shared_ptr<Oru::IUIWindow>& window) override;
    int OnNotifyEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT wParam,
                      LPARAM lParam) override;

private:
    int Run(HWND parent);
    void Worker();
    void ShowProgress(int percent, int count);
    static LRESULT CALLBACK RelayProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    std::shared_ptr<Oru::IUIWindow> m_window;
    std::shared_ptr<Oru::ICtrlUnit> m_text, m_cancel;
    std::shared_ptr<Oru::ICtrlProcessBar> m_bar;
    HANDLE m_worker = nullptr;
    HWND m_relay = nullptr;
    volatile LONG m_running = 0;
    std::atomic<int> m_cancelled{0};
    std::atomic<int> m_done{0};
    std::atomic<int> m_percent{0};
    int m_code = 0;
    // Parameters of the operations.
    GridKeyMap m_selection;
    int m_count = 0;
    int m_itemKind = 0;
    std::wstring m_objGuid;
    ClipBrdItems m_items;
    std::wstring m_vunGuid;
    SPasteResult m_paste;
    HWND m_parent = nullptr;
};
