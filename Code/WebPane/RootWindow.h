#pragma once
// RootWindowWtl: the native window that holds one browser of the library.
//
// Contract:
// - A root window made on the host's behalf (while a creation parent is set) is a frameless
//   visible child of that parent at the start rectangle; the others (new tabs, pop-ups) are
//   top-level overlapped windows at the system's default place.
// - The browser fills the client area and follows it (WM_SIZE); move and focus messages are
//   swallowed; the window text is the page's title.
// - WM_CLOSE while the browser is alive asks the browser to close and cancels this close; the
//   browser's end then destroys the window. The delegate (the manager) hears that the root
//   window is gone exactly once, after both the window and the browser are gone.
// - The page window is the first root window made on the host's behalf while none is
//   remembered; it is forgotten when its window is destroyed (the next host window becomes
//   it). Only the page window browses with web security off and has the query channel.
// Everything runs on the main thread.

#include <memory>
#include <string>

#include "Code/WebPane/ClientHandler.h"
#include "Platform/Browser/Browser.h"
#include "Platform/Window/WindowTypes.h"

namespace client {

class RootWindow;

class RootWindowDelegate {
public:
    virtual std::shared_ptr<vemo::platform::browser::RequestContext> GetRequestContext(RootWindow* window) = 0;
    virtual void OnRootWindowDestroyed(RootWindow* window) = 0;

protected:
    ~RootWindowDelegate() = default;
};

class RootWindow : public std::enable_shared_from_this<RootWindow>, public ClientHandler::Delegate {
public:
    // The parent of the next root window made on the host's behalf (null: none).
    static void SetCreationParent(HWND parent);
    // The page window's root window, or null.
    static std::shared_ptr<RootWindow> PageWindow();

    RootWindow();
    ~RootWindow();
    RootWindow(const RootWindow&) = delete;
    RootWindow& operator=(const RootWindow&) = delete;

    // Makes the native window and its browser on the URL at bounds (x, y, width, height).
    // A top-level one is activated unless `activate` is false (a background tab).
    void Init(RootWindowDelegate* delegate, const RECT& bounds, const std::string& url, bool activate = true);

    void Show(int mode);
    void Hide();
    void SetBounds(int x, int y, int width, int height);
    void Close(bool force);
    std::shared_ptr<vemo::platform::browser::View> GetBrowser() const;
    HWND GetWindowHandle() const { return m_hwnd; }
    bool IsPageWindow() const { return m_page; }
    bool IsChild() const { return m_parent != nullptr; }

private:
    static LRESULT CALLBACK WindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
    void SizeBrowser();
    void OnCreate();
    void OnDestroy();
    bool OnClose();
    void Gone();

    // ClientHandler::Delegate
    void OnBrowserTitle(const std::wstring& title) override;
    void OnBrowserWindowDestroyed() override;

    HWND m_parent = nullptr;
    RECT m_start{};
    RootWindowDelegate* m_delegate = nullptr;
    std::unique_ptr<ClientHandler> m_handler;
    std::shared_ptr<vemo::platform::browser::View> m_view;
    bool m_page = false;
    bool m_closing = false;
    HWND m_hwnd = nullptr;
    bool m_windowDestroyed = false;
    bool m_browserDestroyed = false;
    bool m_told = false;
    std::shared_ptr<RootWindow> m_keep;  // alive while its window is
};

}  // namespace client
