#pragma once
// CWebWnd: the hidden browser of the page capture. A popup window of class "CWebWnd" over the
// control host "AtlAxWin140", made with the text "Shell.Explorer" (the host makes the
// WebBrowser control), never shown. ShowNewUrl loads an address; the first DocumentComplete
// of the top-level browser after it (frames' completions are ignored) captures the outer
// HTML of the document element and sets the completion flag. The page never opens a context
// menu.
//
// Contract:
// - Create and every event belong to the thread that created the window, which must run a
//   message loop. ShowNewUrl may be called from any thread: from another one it clears the
//   flag and the HTML at once and posts the navigation to the window's thread.
// - A ShowNewUrl made before an earlier page completed clears the flag and the HTML again;
//   only the completion of the page asked for last counts.
// - WaitComplete waits on the caller's thread until the page completed or the time passed,
//   calling `tick` every `step`; the HTML is stored before the flag is set.
// - On the displayed screen a web address is loaded by the web engine as a browser loads it
//   (Html/WebLoad.h: its scripts run, what it names comes through the engine), within the
//   load limit, and its markup then is the page's; headless, without the engine or when the
//   engine does not load it, the WebBrowser control loads it (its document alone, no script).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "Platform/Html/BrowserHostConnection.h"
#include "Platform/Html/WebBrowser.h"
#include "Platform/Window/WindowImpl.h"
#include "Platform/Windows.h"

namespace citeforge {

class CWebWnd : public CWindowImpl<CWebWnd>, public vemo::platform::html::BrowserHostConnection<CWebWnd> {
public:
    DECLARE_WND_SUPERCLASS(L"CWebWnd", L"AtlAxWin140")

    enum { WM_SHOW_URL = WM_APP + 0x51 };

    BEGIN_MSG_MAP(CWebWnd)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_RBUTTONUP, OnRButtonUp)
        MESSAGE_HANDLER(WM_SHOW_URL, OnShowUrl)
    END_MSG_MAP()

    CWebWnd();
    ~CWebWnd() override;
    CWebWnd(const CWebWnd&) = delete;
    CWebWnd& operator=(const CWebWnd&) = delete;

    // The hidden popup (no parent, empty rectangle, not visible).
    bool CreateHidden();
    void ShowNewUrl(const std::wstring& url);
    std::wstring GetHtml() const;
    bool Complete() const { return m_bComplete.load() != 0; }
    bool WaitComplete(std::chrono::milliseconds limit, std::chrono::milliseconds step,
                      const std::function<void()>& tick);
    // The web engine's time for a page (60 s unless set), for the next ShowNewUrl.
    void SetLoadLimit(std::chrono::milliseconds limit) { m_loadLimitMs = static_cast<int>(limit.count()); }
    // Context menus refused so far.
    int ContextMenusRefused() const { return m_contextMenusRefused.load(); }
    // The page's own context menu is refused (and counted).
    VARIANT_BOOL OnContextMenu() {
        ++m_contextMenusRefused;
        return VARIANT_FALSE;
    }

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRButtonUp(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnShowUrl(UINT, WPARAM, LPARAM, BOOL&);
    void OnDocumentComplete(IDispatch* frame);

    std::atomic<int> m_bComplete{0};

private:
    void Navigate(const std::wstring& url, unsigned generation);

    std::wstring m_strUrl = L"about:blank";
    DWORD m_thread = 0;

    mutable std::mutex m_lock;
    std::condition_variable m_completed;
    std::wstring m_sHtml;
    std::atomic<unsigned> m_asked{0};
    unsigned m_navigating = 0;
    std::atomic<int> m_contextMenusRefused{0};
    std::atomic<int> m_loadLimitMs{60000};
};

}  // namespace citeforge
