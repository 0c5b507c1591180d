#pragma once
// CNoticeWnd: the hidden window "NoticeWnd" (class "CNoticeWnd") of the thread that made the
// middle layer. Receive threads post each decoded notice to it (WM_DATA_NOTICE); its window
// procedure hands the notice to the middle layer's dispatcher on its own thread.
//
// Every posted notice is also listed here until the window procedure takes it, so a notice
// whose post fails, or that is still queued when the window goes, is freed and never lost.

#include <memory>
#include <mutex>
#include <set>

#include "Header/Switchboard/CommandNotice.h"
#include "Platform/Window/Window.h"

class CDataRecvMiddle;

namespace switchboard {

class CNoticeWnd : public std::enable_shared_from_this<CNoticeWnd> {
public:
    // Creates the window on the calling thread; null when that fails. The window keeps the
    // object alive until it is destroyed.
    static std::shared_ptr<CNoticeWnd> Create(const std::weak_ptr<CDataRecvMiddle>& owner);
    ~CNoticeWnd();

    HWND Hwnd() const { return m_hWnd; }
    bool Exists() const { return ::IsWindow(m_hWnd) != FALSE; }

    // Posts one notice; false (the notice freed) when the window is gone or its queue is full.
    bool Post(std::unique_ptr<CommandNotice> notice);

    // Called once by the middle layer as it goes: no more dispatching, queued notices freed,
    // the window destroyed (on its own thread; from any other thread by a posted request).
    void Close();

private:
    CNoticeWnd() = default;
    static LRESULT CALLBACK WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void FreePending();

    std::mutex m_lock;
    std::weak_ptr<CDataRecvMiddle> m_owner;
    std::set<CommandNotice*> m_pending;
    HWND m_hWnd = nullptr;
    DWORD m_threadId = 0;
    bool m_closed = false;
};

}  // namespace switchboard
