#pragma once
// The download service as the programs that queue downloads see it: its mutex
// "Global\FetchHub.exe", its window (class "CSimpleFrame", title "下载管理") and a listener on
// its notify port 9530 (plus the port offset) recording each text it receives.

#include <string>
#include <vector>

#include "Platform/Base/Root.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Sync.h"
#include "Platform/Window/Window.h"
#include "tests/support/TextListener.h"

class CDownloadServiceStandIn {
public:
    CDownloadServiceStandIn() : m_listener(vemo::platform::LoopbackPort(9530)) {
        m_mutex = CreateMutexW(nullptr, FALSE, L"Global\\FetchHub.exe");
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &FrameProc;
        wc.lpszClassName = L"CSimpleFrame";
        RegisterClassExW(&wc);
        m_window = CreateWindowExW(0, L"CSimpleFrame", L"下载管理", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                   nullptr, nullptr, nullptr);
    }
    ~CDownloadServiceStandIn() {
        if (m_window) DestroyWindow(m_window);
        if (m_mutex) CloseHandle(m_mutex);
    }
    bool ok() const { return m_listener.ok() && m_mutex && m_window; }
    std::vector<std::string> WaitTexts(size_t n) { return m_listener.WaitTexts(n); }
    std::vector<std::string> Texts() { return m_listener.Texts(); }

private:
    static LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

    TextListener m_listener;
    HANDLE m_mutex = nullptr;
    HWND m_window = nullptr;
};
