#pragma once
// CWebWnd: the child window of the reading view that shows a record's saved web page (or its
// address) in the WebBrowser control. The window is a superclass of the control host
// "AtlAxWin140", created with the text "Shell.Explorer"; pages are shown silently, and no page
// ever opens its context menu: the document's oncontextmenu is answered false on every page,
// the connection moving to each new top-level document as it completes (frames inside a page
// are not connected).

#include <string>

#include "Platform/Html/BrowserHostConnection.h"
#include "Platform/Html/WebBrowser.h"
#include "Platform/Window/WindowImpl.h"
#include "Platform/Windows.h"

class CWebWnd : public CWindowImpl<CWebWnd>, public vemo::platform::html::BrowserHostConnection<CWebWnd> {
public:
    DECLARE_WND_SUPERCLASS(L"VemoWebWnd", L"AtlAxWin140")

    BEGIN_MSG_MAP(CWebWnd)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_RBUTTONUP, OnRButtonUp)
    END_MSG_MAP()

    CWebWnd();
    ~CWebWnd() override;
    CWebWnd(const CWebWnd&) = delete;
    CWebWnd& operator=(const CWebWnd&) = delete;

    // Shows the address (a file path or URL; empty: "about:blank"). Nothing without a browser.
    void ShowNewUrl(const std::wstring& url);

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    // Browser event DocumentComplete, and the document's oncontextmenu (false).
    void OnDocumentComplete(IDispatch* frame, const std::wstring& url);
    VARIANT_BOOL OnContextMenu();

    std::wstring m_strUrl = L"about:blank";
    // Context menus refused so far (for the tests of the reading view).
    int m_nContextMenusRefused = 0;
};
