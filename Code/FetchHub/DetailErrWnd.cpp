/*
 * Lists downloads that ended in an error page in a tree view and shows the selected one's page in
 * a hosted browser control. The tree items carry raw pointers to records that m_items owns, so a
 * record has to stay there as long as its item. A selection runs from OnNotify through ShowItem to
 * SafeUrl, which picks the address, and on to ShowNewUrl, which loads it. The tree and the browser
 * are made in OnCreate, so the window must exist before InitTree or SetTree is called.
 */
#include "Code/FetchHub/DetailErrWnd.h"

#include <cwctype>

#include "Code/FetchHub/ServiceTrace.h"
#include "Code/FetchHub/SimpleFrame.h"
#include "Common/Log/CxLog.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Com/ComPtr.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/System/Files.h"

namespace fetchhub {

namespace {

ISwitchboard& Sb() { return ISwitchboard::Instance(); }

std::wstring Lower(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

// A path with one kind of separator, for comparing.
std::wstring Slashed(std::wstring s) {
    for (auto& c : s)
        if (c == L'\\') c = L'/';
    return s;
}

bool IsWebAddress(const std::wstring& url) {
    const std::wstring l = Lower(url);
    return l.rfind(L"http://", 0) == 0 || l.rfind(L"https://", 0) == 0;
}

}  // namespace

// ---- the page -------------------------------------------------------------------------------

CErrWebWnd::CErrWebWnd() { vemo::platform::html::RegisterWebBrowser(); }

// The handle is checked against the system because the window may already be gone, for example
// destroyed together with its parent.
CErrWebWnd::~CErrWebWnd() {
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

LRESULT CErrWebWnd::OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL&) {
    // The host makes the control its window text names ("Shell.Explorer").
    DefWindowProc(uMsg, wParam, lParam);
    // This must follow the default processing above: before it there is no control to connect to.
    // m_spBrowser is tested afterwards because the other methods also treat it as possibly null.
    ConnectBrowser(m_hWnd);
    // Silent mode keeps the browser from opening its own dialogs, such as script error boxes, over
    // the window.
    if (m_spBrowser) m_spBrowser->put_Silent(VARIANT_TRUE);
    return 0;
}

// The event connection is dropped first, while the control still exists. Setting handled to FALSE
// then passes the message on, so that the host class does its own teardown.
LRESULT CErrWebWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    DisconnectBrowser();
    handled = FALSE;
    return 0;
}

// The browser raises this event once for each frame of a page and once for the whole page. Only
// the last one carries the browser's own dispatch pointer, so documents of inner frames are
// ignored.
void CErrWebWnd::OnDocumentComplete(IDispatch* frame) {
    if (!m_spBrowser || frame != static_cast<IDispatch*>(m_spBrowser)) return;
    ConnectTopDocument();
}

void CErrWebWnd::ShowNewUrl(const std::wstring& url) {
    if (!m_spBrowser) return;
    // This is the address asked for, not the one reached: LastUrl returns it even if the
    // navigation fails. Without a browser the former value stays.
    m_strUrl = url.empty() ? L"about:blank" : url;
    CComVariant address(m_strUrl.c_str());
    m_spBrowser->Navigate2(&address, nullptr, nullptr, nullptr, nullptr);
}

// Joins title and body with a line break and leaves out whichever cannot be read: title "Busy" and
// body "Try later" give two lines, a missing title gives just the body. Empty until a top document
// has been connected.
std::wstring CErrWebWnd::PageText() {
    if (!m_spDoc) return L"";
    std::wstring text;
    CComBSTR title;
    if (SUCCEEDED(m_spDoc->get_title(&title)) && title) text = title;
    CComPtr<IHTMLElement> body;
    if (SUCCEEDED(m_spDoc->get_body(&body)) && body) {
        CComBSTR inner;
        if (SUCCEEDED(body->get_innerText(&inner)) && inner) text += (text.empty() ? L"" : L"\n") + std::wstring(inner);
    }
    return text;
}

// ---- the window -----------------------------------------------------------------------------

CDetailErrWnd::~CDetailErrWnd() {
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

std::wstring CDetailErrWnd::User() { return m_user.empty() ? ReadSignedInUser() : m_user; }

// Blanks replace the control characters one for one, so the cut length still holds afterwards:
// "A\r\nB" becomes A, two blanks and B. SetTree runs its title through here too, so that both
// sides of its comparison are shaped alike.
std::wstring CDetailErrWnd::ItemText(const std::wstring& title) {
    std::wstring text = title.substr(0, kItemTextMax);
    for (auto& c : text)
        if (c == L'\r' || c == L'\n' || c == L'\t') c = L' ';
    return text;
}

LRESULT CDetailErrWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    RECT client{};
    GetClientRect(&client);
    // These first positions last only until the first WM_SIZE, when OnSize sets the real margins.
    // TVS_SHOWSELALWAYS keeps the selected item marked while the focus is in the page.
    m_hTree = CreateWindowExW(0, WC_TREEVIEWW, L"",
                              WS_CHILD | WS_VISIBLE | WS_HSCROLL | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                  TVS_SHOWSELALWAYS,
                              client.left, client.top, 200, client.bottom - client.top - 15, m_hWnd, nullptr, nullptr,
                              nullptr);
    RECT page{client.left + 210, client.top, client.right, client.bottom - 15};
    m_webWnd.Create(m_hWnd, page, L"Shell.Explorer", WS_CHILD | WS_VISIBLE);
    // Centred over the work area of the nearest monitor (the window has no owner).
    RECT window{};
    GetWindowRect(&window);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    // work.left and work.top are added because a second monitor's area does not begin at 0. With a
    // work area 1920 wide starting at 0 and a window 800 wide, the left edge becomes (1920 - 800)
    // / 2 = 560.
    if (GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& work = monitor.rcWork;
        const int w = window.right - window.left, h = window.bottom - window.top;
        ::SetWindowPos(m_hWnd, nullptr, work.left + (work.right - work.left - w) / 2, work.top + (work.bottom - work.top - h) / 2, 0,
                     0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return 0;
}

LRESULT CDetailErrWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&) {
    RECT client{};
    GetClientRect(&client);
    // The 25 are 10 above and 15 below. Across, the tree takes 10 to 210 and the page starts at
    // 220; a client 784 wide gives the page 784 - 230 = 554, so it ends at 774 and leaves 10 on
    // the right.
    const int height = client.bottom - client.top - 25;
    if (m_hTree) ::MoveWindow(m_hTree, 10, 10, 200, height, TRUE);
    if (m_webWnd.IsWindow()) ::MoveWindow(m_webWnd.m_hWnd, 220, 10, client.right - client.left - 230, height, TRUE);
    return 0;
}

// Returning without the default processing is what keeps the window alive, since that would
// destroy it. The destructor destroys it in the end.
LRESULT CDetailErrWnd::OnClose(UINT, WPARAM, LPARAM, BOOL&) {
    ShowWindow(SW_HIDE);
    return 0;
}

LRESULT CDetailErrWnd::OnNotify(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header || header->hwndFrom != m_hTree) {
        handled = FALSE;
        return 0;
    }
    if (header->code == TVN_SELCHANGEDW) {
        ShowItem(reinterpret_cast<const NMTREEVIEWW*>(lParam)->itemNew.hItem);
    } else if (header->code == static_cast<UINT>(NM_CLICK)) {
        // A click notice names no item, so the current selection is read. This lets a click on the
        // item already selected load its page again, for which no selection change is reported.
        ShowItem(reinterpret_cast<HTREEITEM>(::SendMessageW(m_hTree, TVM_GETNEXTITEM, TVGN_CARET, 0)));
    }
    return 0;
}

// Null for no item, for an item the tree does not know, and for one that SetTree added without a
// stored entry, so callers must test the result. The record belongs to m_items; growing that
// vector moves only the owning pointers, so the addresses held by the tree stay valid.
SErrTreeItem* CDetailErrWnd::ItemData(HTREEITEM item) {
    if (!item) return nullptr;
    TVITEMW tv{};
    tv.mask = TVIF_PARAM | TVIF_HANDLE;
    tv.hItem = item;
    if (!::SendMessageW(m_hTree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv))) return nullptr;
    return reinterpret_cast<SErrTreeItem*>(tv.lParam);
}

void CDetailErrWnd::ShowItem(HTREEITEM item) {
    if (SErrTreeItem* data = ItemData(item)) m_webWnd.ShowNewUrl(SafeUrl(*data));
}

std::wstring CDetailErrWnd::SafeUrl(const SErrTreeItem& item) {
    const std::wstring& url = item.sErrUrl;
    if (url.empty() || url == L"about:blank") return L"about:blank";
    if (IsWebAddress(url)) return url;
    std::wstring root;
    // The empty test also protects folder.back() below, which needs at least one character.
    if (Sb().GetSyncRootPath(root, item.sVunGuid, User()) != 0 || root.empty()) {
        CXLOG_MSG(L"no sync root for %s: its page is not shown", item.sVunGuid.c_str());
        return L"about:blank";
    }
    std::wstring folder = Slashed(root);
    if (folder.back() != L'/') folder += L'/';
    folder += L"DownloadErr/";
    const std::wstring path = Slashed(url);
    // With the root "C:\Sync" the folder is "C:/Sync/DownloadErr/". "c:\sync\downloaderr\p1.htm"
    // is inside; the bare folder is not, as it has no name after it, nor is
    // "C:/Sync/DownloadErr/x/p1.htm" with its further separator. Two dots in a row anywhere refuse
    // the path, even within a file name.
    const bool inside = path.size() > folder.size() && Lower(path.substr(0, folder.size())) == Lower(folder) &&
                        path.find(L'/', folder.size()) == std::wstring::npos && path.find(L"..") == std::wstring::npos;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!inside || !GetFileAttributesExW(url.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CXLOG_MSG(L"the page %s is no saved answer page: not shown", url.c_str());
        return L"about:blank";
    }
    const unsigned long long size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // Exactly 8388608 bytes are still shown; one byte more is not.
    if (size > kPageBytesMax) {
        CXLOG_MSG(L"the page %s is too large to show (%llu bytes)", url.c_str(), size);
        return L"about:blank";
    }
    return url;
}

// Takes no ownership of data, which may be null; the caller keeps the record in m_items. The text
// is copied because the insert structure wants a writable pointer. The result is null when the
// tree refuses the item, but the trace is written either way.
HTREEITEM CDetailErrWnd::AddItem(const std::wstring& text, SErrTreeItem* data) {
    std::wstring label = text;
    TVINSERTSTRUCTW insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = label.data();
    insert.item.iImage = 0;
    insert.item.iSelectedImage = 1;
    insert.item.lParam = reinterpret_cast<LPARAM>(data);
    auto item = reinterpret_cast<HTREEITEM>(::SendMessageW(m_hTree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    Trace({L"errors", text, data ? data->sErrUrl : L""});
    return item;
}

// Adds to the tree without emptying it, so a second call on the same window would list everything
// twice. A unit whose entries cannot be read is skipped and the others still appear. The result is
// 1 even when the units cannot be read.
int CDetailErrWnd::InitTree(const std::wstring& title) {
    const std::wstring user = User();
    RecordList<SVunInfo> units;
    if (int rc = Sb().GetAllVun(units, user, -1); rc != 0) {
        CXLOG_MSG(L"GetAllVun failed: %d", rc);
        return 1;
    }
    for (const auto& unit : units) {
        if (!unit) continue;
        RecordList<SDownloadInfo> entries;
        // The unit goes first on the wire, as the task list asks.
        if (int rc = Sb().GetAllDownloadInfo(entries, unit->sVunGuid, user, -1); rc != 0) {
            CXLOG_MSG(L"GetAllDownloadInfo of %s failed: %d", unit->sVunGuid.c_str(), rc);
            continue;
        }
        for (const auto& entry : entries) {
            if (!entry || (entry->nExpand != 7 && entry->nExpand != 4)) continue;
            // A record of its own for each entry: one that cannot be read shows no title.
            std::shared_ptr<SLiteratureInfo> record;
            std::wstring literTitle;
            if (int rc = Sb().GetLiteratureInfo(record, unit->sVunGuid, user, entry->sLiterGuid, -1, -1); rc == 0 && record)
                literTitle = record->sTitle;
            else
                CXLOG_MSG(L"the record %s cannot be read: %d", entry->sLiterGuid.c_str(), rc);
            auto data = std::make_unique<SErrTreeItem>();
            data->sErrUrl = entry->sErrUrl;
            data->sVunGuid = unit->sVunGuid;
            HTREEITEM item = AddItem(ItemText(literTitle), data.get());
            m_items.push_back(std::move(data));
            // Selecting makes the tree send its change notice, which loads the page through
            // OnNotify, so the record has to be filled and stored before this. The full title is
            // compared here, not the shortened item text.
            if (item && literTitle == title) ::SendMessageW(m_hTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        }
    }
    ::SetFocus(m_hTree);
    return 1;
}

int CDetailErrWnd::SetTree(const std::wstring& title, const std::wstring& vunGuid, const std::wstring& user,
                           const std::wstring& literGuid) {
    const std::wstring text = ItemText(title);
    HTREEITEM found = nullptr;
    const int count = static_cast<int>(::SendMessageW(m_hTree, TVM_GETCOUNT, 0, 0));
    auto item = reinterpret_cast<HTREEITEM>(::SendMessageW(m_hTree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    // The step limit ends the walk after as many items as the tree holds. The items are all at
    // root level, so following the next sibling reaches each of them.
    for (int step = 0; item && step < count && !found; ++step) {
        wchar_t buffer[kItemTextMax + 2] = {};
        TVITEMW tv{};
        tv.mask = TVIF_TEXT | TVIF_HANDLE;
        tv.hItem = item;
        tv.pszText = buffer;
        tv.cchTextMax = static_cast<int>(std::size(buffer));
        if (::SendMessageW(m_hTree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv)) && Lower(buffer) == Lower(text))
            found = item;
        else
            item = reinterpret_cast<HTREEITEM>(
                ::SendMessageW(m_hTree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
    }
    std::shared_ptr<SDownloadInfo> entry;
    const bool stored = Sb().GetDownloadInfo(entry, vunGuid, user, literGuid, -1) == 0 && entry;
    if (found) {
        // Without a stored entry the item keeps the address it had. An entry that names no unit
        // gets the caller's, because SafeUrl needs the unit to find the sync root.
        if (SErrTreeItem* data = ItemData(found); data && stored) {
            data->sErrUrl = entry->sErrUrl;
            data->sVunGuid = entry->sVunGuid.empty() ? vunGuid : entry->sVunGuid;
        }
    } else {
        // Stays null when no entry is stored: the item is then listed without a page, and ShowItem
        // leaves the browser as it is when it is selected.
        SErrTreeItem* data = nullptr;
        if (stored) {
            auto made = std::make_unique<SErrTreeItem>();
            made->sErrUrl = entry->sErrUrl;
            made->sVunGuid = entry->sVunGuid.empty() ? vunGuid : entry->sVunGuid;
            data = made.get();
            m_items.push_back(std::move(made));
        }
        found = AddItem(text, data);
    }
    if (found) {
        // Selecting the selected item again changes nothing: its page is shown anew.
        const auto selected = reinterpret_cast<HTREEITEM>(::SendMessageW(m_hTree, TVM_GETNEXTITEM, TVGN_CARET, 0));
        ::SendMessageW(m_hTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(found));
        if (selected == found) ShowItem(found);
    }
    ::SetFocus(m_hTree);
    return 1;
}

// Returns copies, so the result stays usable after the tree changes. It is empty before the window
// has been created.
std::vector<CDetailErrWnd::Item> CDetailErrWnd::Items() {
    std::vector<Item> out;
    if (!m_hTree) return out;
    const auto selected = reinterpret_cast<HTREEITEM>(::SendMessageW(m_hTree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    for (auto item = reinterpret_cast<HTREEITEM>(::SendMessageW(m_hTree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); item;
         item = reinterpret_cast<HTREEITEM>(
             ::SendMessageW(m_hTree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        wchar_t buffer[kItemTextMax + 2] = {};
        TVITEMW tv{};
        tv.mask = TVIF_TEXT | TVIF_PARAM | TVIF_HANDLE;
        tv.hItem = item;
        tv.pszText = buffer;
        tv.cchTextMax = static_cast<int>(std::size(buffer));
        ::SendMessageW(m_hTree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
        const auto* data = reinterpret_cast<const SErrTreeItem*>(tv.lParam);
        out.push_back(Item{buffer, item == selected, data ? data->sErrUrl : L""});
    }
    return out;
}

}  // namespace fetchhub
