#pragma once
// CInitDlg: the start-up dialog (dialog 210, titled "Vemo Lumio3.3数据初始化"; the data
// server finds it by that title). While it is up, its services thread brings up the
// companions and waits for the login check; the dialog shows each step in line 1018, the start
// time (1019), the time now with the seconds gone by (1020) and a bar (1017) that creeps
// towards the step's target.
//
// Contract:
// - DoModal answers 1 when the sequence completed or the login wait was skipped ("跳过"), 2
//   after "取消" (also Escape and the close box), Enter, or a data server that never came up.
// - The web-access program: "CloudGate.exe" is started hidden from the program folder when
//   "Global\WebServerStart" cannot be opened, then that mutex is polled every 50 ms without
//   limit. The data server: up to 11 attempts, each starting "RecordVault.exe" hidden when
//   "Global\DataSrvDBStart" cannot be opened and polling it up to 201 times 50 ms apart; when
//   it is still missing after the 11th, the message "数据服务启动失败，程序将退出，请稍后重试
//   或与我们联系。" with the support line (MainSetting\SupportContact) is shown and the dialog
//   ends with 2. Running companions are left alone; started ones are never ended here.
// - Then the reader control is probed, the skin description loaded (string 40020), and the
//   login check waited for (state->gate) when it was started. "跳过" appears at the first tick
//   29 s or more into that wait; it and "取消" during the wait abandon the check (its outcome
//   is dropped) and end the wait at once.
// - WM_USER+1035 (kind, detail) from the data server: kind 2, and kind 3 with detail 0 or 9,
//   change line 1018 to their texts; anything else is ignored.
// - The tick is a 1000 ms window timer of the dialog's thread: no tick runs after the dialog
//   has ended. The services thread changes the dialog only by posted messages, so ending the
//   dialog never waits for it; the object's destructor waits for it (it ends at its next test).
// - The 10 ms pauses between steps end early once the dialog's thread has handled the step's
//   messages (a start whose companions are ready does not sleep through them); the polls of
//   the readiness mutexes keep their 50 ms.
// - Pauses follow the platform's tick count. With VEMO_FAKE_CLOCK=1 the services thread keeps
//   its own time, the sum of its pauses, and a pause lasts until the tick count has reached it,
//   so one "wait" of a UI script carries the sequence as far as that time without real time
//   passing; while the thread can run, the script's replay is held, so the script's next line
//   sees where the sequence stopped.
// - Each text line 1018 takes is traced to VEMO_UI_TRACE as "text<TAB>1018<TAB>TEXT".

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Code/VemoLumio/Entry/StartupSteps.h"
#include "Platform/Windows.h"

class CInitDlg {
public:
    enum { IDD = 210 };
    enum {
        kIdStep = 1018, kIdStart = 1019, kIdNow = 1020, kIdBar = 1017, kIdSkip = 1030,
        kMsgSetPos = WM_USER + 300, kMsgEnd = WM_USER + 1018, kMsgDataServer = WM_USER + 1035,
    };

    explicit CInitDlg(std::shared_ptr<SLoginCheckState> login = nullptr);
    ~CInitDlg();
    CInitDlg(const CInitDlg&) = delete;
    CInitDlg& operator=(const CInitDlg&) = delete;

    INT_PTR DoModal(HWND owner);
    // Called on the dialog's thread just before it ends (the dialog still shown), with its
    // window and its answer.
    void SetEndObserver(std::function<void(HWND, int)> observer) { m_onEnd = std::move(observer); }

private:
    static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
    void OnInitDialog();
    void OnCommand(int id);
    void OnSetPos(int value);
    void OnEnd(int skipped);
    void OnDataServer(WPARAM kind, LPARAM detail);
    void OnTick();
    // The script's replay held while the services thread can run (fake clock only).
    bool ServicesCanRun() const;
    void HoldScript(bool hold);

    // The services thread.
    void StartServices();
    void ServicesThread();
    ULONGLONG Now() const;    // the services thread's tick count
    bool Test();              // running: the pause between steps and true; else post the end (2) and false
    bool Pause(DWORD ms);     // false when the running flag was cleared meanwhile
    void StepPause();         // the 10 ms between steps, shorter once the dialog has caught up
    void OnPaced(unsigned long long mark);
    void SetText(int id, const std::wstring& text);
    void Report(const std::wstring& text);
    bool WaitForWebAccess();
    bool WaitForDataServer();
    void ProbeReaderControl();
    void PreloadSkin();

    HWND m_hWnd = nullptr;
    HWND m_bar = nullptr;
    std::shared_ptr<SLoginCheckState> m_login;
    std::function<void(HWND, int)> m_onEnd;
    std::thread m_services;
    std::atomic<int> m_running{0};
    std::atomic<int> m_target{20};
    std::atomic<int> m_maximum{100};
    std::atomic<int> m_shown{0};
    std::atomic<int> m_step{20};
    std::atomic<ULONGLONG> m_startTime{0};
    std::atomic<ULONGLONG> m_userCheckStart{0};
    const bool m_fake;
    std::atomic<ULONGLONG> m_virtual{0};
    std::atomic<bool> m_servicesAlive{false};
    std::atomic<bool> m_gateWaiting{false};
    bool m_scriptHeld = false;
    bool m_timerOn = false;
    bool m_ended = false;
    // Texts the services thread hands to the dialog's thread, by control id.
    std::mutex m_textLock;
    std::wstring m_texts[3];
    // The pauses between steps: marks posted by the services thread, handled by the dialog's.
    std::mutex m_paceLock;
    std::condition_variable m_paced;
    unsigned long long m_pacePosted = 0, m_paceHandled = 0;
};
