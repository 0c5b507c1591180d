#pragma once
// CDetailErrWnd ("详细错误"): the window of downloads that ended on a web page instead of a
// file (error kinds 4, the server refused, and 7, a web page error): a tree of them on the
// left, one root item per download of every unit of the user, and the page the server
// answered with for the selected item on the right (CErrWebWnd). Closing hides the window; it
// keeps its tree for the next request.
//
// An item's text is the literature's title as it stands, on one line (line breaks become
// blanks) and cut to kItemTextMax characters; a download whose record cannot be read shows an
// empty text. InitTree fills the tree once and selects the items whose title equals the
// given one (case counts: the last of them ends selected); SetTree finds the first item whose
// text equals the title's item text without letter case, or adds one, refreshes its page
// from the stored download entry and selects it. Each item added is traced "errors TEXT URL".
//
// A page is shown only when it is safe: an http or https address, or a file of the sync
// root's "DownloadErr" folder of the download's unit, no folder and at most kPageBytesMax
// bytes; anything else shows "about:blank". The browser never runs a page's scripts, shows no
// context menu and lets no page navigate.

#include <memory>
#include <string>
#include <vector>

#include "Platform/Controls/CommCtrl.h"
#include "Platform/Html/BrowserHostConnection.h"
#include "Platform/Html/WebBrowser.h"
#include "Platform/Window/WindowImpl.h"

namespace fetchhub {

struct SErrTreeItem {
    std::wstring sErrUrl = L"about:blank";
    std::wstring sVunGuid;
};

class CErrWebWnd : public CWindowImpl<CErrWebWnd>, public vemo::platform::html::BrowserHostConnection<CErrWebWnd> {
public:
    DECLARE_WND_SUPERCLASS(L"CErrWebWnd", L"AtlAxWin140")

    BEGIN_MSG_MAP(CErrWebWnd)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    END_MSG_MAP()

    CErrWebWnd();
    ~CErrWebWnd() override;
    CErrWebWnd(const CErrWebWnd&) = delete;
    CErrWebWnd& operator=(const CErrWebWnd&) = delete;

    // Shows the address (empty: "about:blank"); nothing without a browser.
    void ShowNewUrl(const std::wstring& url);
    const std::wstring& LastUrl() const { return m_strUrl; }
    // The text of the page shown (its title and body), for tests.
    std::wstring PageText();

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    void OnDocumentComplete(IDispatch* frame);

private:
    std::wstring m_strUrl = L"about:blank";
};

class CDetailErrWnd : public CWindowImpl<CDetailErrWnd> {
public:
    DECLARE_WND_CLASS_EX(L"CDetailErrWnd", CS_HREDRAW | CS_VREDRAW, COLOR_WINDOW)

    BEGIN_MSG_MAP(CDetailErrWnd)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_CLOSE, OnClose)
        MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
    END_MSG_MAP()

    static constexpr size_t kItemTextMax = 200;
    static constexpr unsigned long long kPageBytesMax = 8ull << 20;

    CDetailErrWnd() = default;
    ~CDetailErrWnd() override;
    CDetailErrWnd(const CDetailErrWnd&) = delete;
    CDetailErrWnd& operator=(const CDetailErrWnd&) = delete;

    // The user whose downloads are listed (default: the saved login).
    void SetUser(const std::wstring& user) { m_user = user; }
    int InitTree(const std::wstring& title);
    int SetTree(const std::wstring& title, const std::wstring& vunGuid, const std::wstring& user,
                const std::wstring& literGuid);

    // The tree's items in order: text, selected, page address.
    struct Item {
        std::wstring text;
        bool selected = false;
        std::wstring url;
    };
    std::vector<Item> Items();
    HWND Tree() const { return m_hTree; }
    CErrWebWnd& Page() { return m_webWnd; }

    // The item text of a title.
    static std::wstring ItemText(const std::wstring& title);

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNotify(UINT, WPARAM, LPARAM, BOOL&);

    HTREEITEM AddItem(const std::wstring& text, SErrTreeItem* data);
    SErrTreeItem* ItemData(HTREEITEM item);
    void ShowItem(HTREEITEM item);
    // The address shown for an item: its own when safe, else "about:blank".
    std::wstring SafeUrl(const SErrTreeItem& item);
    std::wstring User();

    HWND m_hTree = nullptr;
    CErrWebWnd m_webWnd;
    std::vector<std::unique_ptr<SErrTreeItem>> m_items;
    std::wstring m_user;
};

}  // namespace fetchhub
