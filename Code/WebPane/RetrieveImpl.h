#pragma once
// CRetrieveImpl: the library's webpane_dll::IWebPane, with its three states (not initialised,
// initialised, released) as Header/WebPane/IWebPane.h describes, and the routine that runs a
// script in the page window.

#include <map>
#include <memory>
#include <string>

#include "Header/WebPane/IWebPane.h"

namespace client {
class MainContextImpl;
class MainMessageLoopMultithreadedWtl;
class RootWindow;
}  // namespace client

namespace webpane {

class CRetrieveImpl final : public webpane_dll::IWebPane {
public:
    CRetrieveImpl();
    ~CRetrieveImpl();

    int CefInit(HINSTANCE instance, int show, webpane_dll::tagBROWSER_CREATE_INFO* create) override;
    void CefRelease() override;
    void SetCallback(webpane_dll::ICallback* callback) override;
    webpane_dll::ICallback* DetachCallback() override;
    HWND CreateBrowser(HWND parent, RECT rect, std::string url) override;
    void CloseAllBrowsers() override;
    int ReloadBrowser(HWND browser) override;
    void AddDownloadTask(const std::vector<std::shared_ptr<SLiteratureInfo>>& records) override;

    bool Initialized() const { return m_initialized; }
    bool Released() const { return m_released; }

private:
    HWND MakeRootWindow(HWND parent, const RECT& rect, const std::string& url);

    bool m_initialized = false;
    bool m_released = false;
    std::unique_ptr<client::MainContextImpl> m_context;
    std::unique_ptr<client::MainMessageLoopMultithreadedWtl> m_loop;
    std::map<HWND, std::shared_ptr<client::RootWindow>> m_browsers;
};

// Runs a script in the main frame of the page window, on the main thread; a script with no
// page to run in is logged and kept as one line of VEMO_ROOT/webpane.log.
void RunPageScript(const std::string& script);

// The literature array of the page: one object per record, its 20 texts in order.
std::string BuildLiteratureJson(const std::vector<std::shared_ptr<SLiteratureInfo>>& records);

// The library's firewall registration: the module is recorded as an authorised application;
// no port is opened (the browser never listens).
int AddFirewallException(const std::wstring& path, const std::wstring& name);

}  // namespace webpane
