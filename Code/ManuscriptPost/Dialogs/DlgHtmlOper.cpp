// The dialog host: its window around the page view, showing and sizing, keys and the keyboard
// hook, the messages, the dispatch of page clicks, and the window registry with the notices to
// the asking window. The list behaviour is DlgHtmlOperList.cpp, the ".zyp" file DlgHtmlOperFile.cpp.
#include "Code/ManuscriptPost/Dialogs/DlgHtmlOper.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "Code/ManuscriptPost/Data/DataManager.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Code/ManuscriptPost/Dialogs/HtmlTableDataTool.h"
#include "Code/ManuscriptPost/Dialogs/SharedRoutines.h"
#include "Code/ManuscriptPost/Dialogs/TaskDialog.h"
#include "Common/Log/CxLog.h"
#include "Header/NetCourier/INetCourier.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/FileDialog.h"
#include "Platform/System/Path.h"
#include "Platform/System/SysInfo.h"
#include "Platform/System/Thread.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/PopupWindows.h"
#include "Platform/Window/WindowFunctions.h"

using vemo::platform::html::PageEvent;
using vemo::platform::html::PageNode;
using vemo::platform::html::PageView;

namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN | WS_MINIMIZEBOX;
constexpr unsigned kFileRequest = 0xFFF00000u;

CDlgHtmlOper::Observer* g_observer = nullptr;

// Hooked dialogs by window, on the user-interface thread only.
std::map<HWND, CDlgHtmlOper*>& HookedDialogs() {
    static std::map<HWND, CDlgHtmlOper*> dialogs;
    return dialogs;
}

// The size ResizeWindow last gave a dialog.
SIZE g_lastSize = {300, 200};

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return s;
}

bool IsTextInput(const PageNode* node) {
    if (!node || node->IsText() || node->Tag() != L"input") return false;
    const std::wstring type = Lower(node->Attr(L"type"));
    return type.empty() || type == L"text";
}

// A page file the service may show: a file below the product folder's "投稿" that no other
// account can write.
bool TrustedPageFile(const std::wstring& path) {
    namespace fs = std::filesystem;
    const std::string native = vemo::platform::NativePath(path);
    const std::string pages = vemo::platform::NativePath(GetProductDocumentsPathW() + L"投稿\\");
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(native, ec);
    const fs::path base = fs::weakly_canonical(pages, ec);
    const std::string c = canonical.string(), b = base.string();
    if (c.compare(0, b.size(), b) != 0 || c.size() <= b.size()) return false;
    const fs::file_status st = fs::status(canonical, ec);
    if (ec) return true;  // a missing file shows the error page anyway
    const fs::perms p = st.permissions();
    return (p & (fs::perms::group_write | fs::perms::others_write)) == fs::perms::none;
}

template <class Face>
HRESULT ItemAs(IDispatch* collection, long index, const IID& iid, Face** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!collection) return E_NOINTERFACE;
    IHTMLElementCollection* items = nullptr;
    HRESULT hr = collection->QueryInterface(IID_IHTMLElementCollection, reinterpret_cast<void**>(&items));
    if (FAILED(hr) || !items) return E_NOINTERFACE;
    VARIANT at;
    VariantInit(&at);
    at.vt = VT_I4;
    at.lVal = index;
    IDispatch* item = nullptr;
    hr = items->item(at, at, &item);
    items->Release();
    if (FAILED(hr) || !item) {
        if (item) item->Release();
        return FAILED(hr) ? hr : E_FAIL;  // no object is no success
    }
    hr = item->QueryInterface(iid, reinterpret_cast<void**>(out));
    item->Release();
    if (FAILED(hr)) *out = nullptr;
    return hr;
}

}  // namespace

HRESULT CDlgHtmlOper::GetElementByIndex(IDispatch* collection, long index, IHTMLElement** element) {
    return ItemAs(collection, index, IID_IHTMLElement, element);
}

HRESULT CDlgHtmlOper::GetInputElementByIndex(IDispatch* collection, long index, IHTMLInputElement** element) {
    return ItemAs(collection, index, IID_IHTMLInputElement, element);
}

HRESULT CDlgHtmlOper::GetTableElementByIndex(IDispatch* collection, long index, IHTMLTable** element) {
    return ItemAs(collection, index, IID_IHTMLTable, element);
}

// What the page would get from the browser's accelerator rules: the keys that never reach it.
class CPageKeys : public CWindowImpl<CPageKeys> {
public:
    explicit CPageKeys(CDlgHtmlOper& dialog) : m_dialog(dialog) {}
    BEGIN_MSG_MAP(CPageKeys)
        MESSAGE_RANGE_HANDLER(WM_KEYDOWN, WM_SYSKEYUP, OnKey)
    END_MSG_MAP()

    static bool Swallowed(UINT msg, WPARAM key) {
        const bool ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
        if (msg == WM_KEYDOWN || msg == WM_KEYUP) {
            if (key == VK_BACK || key == VK_ESCAPE || (key >= VK_F1 && key <= VK_F12)) return true;
            if (alt && (key == VK_HOME || key == VK_LEFT || key == VK_RIGHT)) return true;
            return ctrl;
        }
        if (msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP) return key == VK_HOME || key == VK_LEFT || key == VK_RIGHT;
        return false;
    }

private:
    LRESULT OnKey(UINT msg, WPARAM wp, LPARAM, BOOL& handled) {
        if (msg == WM_KEYDOWN && wp == VK_ESCAPE) {
            m_dialog.PostMessage(WM_COMMAND, IDCANCEL, 0);
            return 0;
        }
        if (msg == WM_KEYDOWN && wp == VK_RETURN && GetKeyState(VK_CONTROL) >= 0) {
            PageView* view = m_dialog.Page();
            PageNode* focus = view ? view->Focused() : nullptr;
            if ((!IsTextInput(focus) || m_dialog.ReturnInTextInputIsOk()) && !(focus && view->IsEditable(focus))) {
                m_dialog.PostMessage(WM_COMMAND, IDOK, 0);
                return 0;
            }
        }
        // Backspace edits a focused text field (it never navigates there); elsewhere it would
        // go back, and is swallowed with the other keys. In a text field the caret keys and the
        // deleting keys with Ctrl (by words, to the ends) are the field's too.
        if ((msg == WM_KEYDOWN || msg == WM_KEYUP) && GetKeyState(VK_MENU) >= 0 && FocusEdits() &&
            (wp == VK_BACK || (GetKeyState(VK_CONTROL) < 0 && FieldKeyWithCtrl(wp)))) {
            handled = FALSE;
            return 0;
        }
        if (Swallowed(msg, wp)) return 0;
        handled = FALSE;
        return 0;
    }
    static bool FieldKeyWithCtrl(WPARAM key) {
        switch (key) {
            case VK_LEFT:
            case VK_RIGHT:
            case VK_UP:
            case VK_DOWN:
            case VK_HOME:
            case VK_END:
            case VK_DELETE: return true;
            default: return false;
        }
    }
    bool FocusEdits() const {
        PageView* view = m_dialog.Page();
        PageNode* focus = view ? view->Focused() : nullptr;
        return IsTextInput(focus) || (focus && view->IsEditable(focus));
    }

    CDlgHtmlOper& m_dialog;
};

// ---- construction ----

CDlgHtmlOper::CDlgHtmlOper(const std::wstring& pagePath, const std::string& toolName, const std::string& selectedKey,
                           int width, int height)
    : m_pagePath(pagePath), m_firstFocus(toolName), m_width(width), m_height(height) {
    if (!selectedKey.empty()) m_selectedRowId = L"row:" + vemo::text::AnsiToWide(selectedKey);
}

CDlgHtmlOper::~CDlgHtmlOper() {
    if (m_manager) m_manager->SetCopyFinishNotify(nullptr);
    if (m_hWnd) DestroyWindow();
}

void CDlgHtmlOper::SetObserver(Observer* observer) { g_observer = observer; }

void CDlgHtmlOper::SetDataManager(std::shared_ptr<CDataManager> manager) {
    m_manager = std::move(manager);
    KeepCopyNotices();
}

void CDlgHtmlOper::KeepCopyNotices() {
    if (m_manager)
        m_manager->SetCopyFinishNotify(
            [this](const std::string& from, const std::string& to) { CopyFinishNotify(from, to); });
}

bool CDlgHtmlOper::CopyFinishNotify(const std::string& source, const std::string& target) {
    VEMO_LOG_AS(L"DlgHtmlOper.cpp", L"CDlgHtmlOper::CopyFinishNotify", CXLOG_LEVEL_MESSAGE,
                L"Copy Finish From: %s\r\nTo: %s\r\n", vemo::text::AnsiToWide(source).c_str(),
                vemo::text::AnsiToWide(target).c_str());
    HWND window = m_hWnd;
    return window && ::PostMessageW(window, WM_COPY_FINISHED, 0, 0);
}

void CDlgHtmlOper::PostMessageText(const std::wstring& text) {
    auto* copy = new std::wstring(text);
    if (!m_hWnd || !PostMessage(WM_SHOW_TEXT, 0, reinterpret_cast<LPARAM>(copy))) delete copy;
}

void ReportSubmissionUsage(int code) {
    // A host that never started the web-service client (the service object starts it) has
    // nowhere to send the record: it is dropped.
    if (INetCourier* courier = INetCourier::Running()) courier->OperationCollect(code, L"");
}

void CDlgHtmlOper::ReportUsage(int code) { ReportSubmissionUsage(code); }

void CDlgHtmlOper::Info(const std::wstring& text) { MessageBoxW(m_hWnd, text.c_str(), L"提示", MB_OK | MB_ICONINFORMATION); }

// ---- reading the page ----

PageView* CDlgHtmlOper::Page() const { return m_page ? PageView::Of(m_page) : nullptr; }

PageNode* CDlgHtmlOper::ById(const std::wstring& id) const {
    PageView* view = Page();
    return view && !id.empty() ? view->ById(id) : nullptr;
}

void CDlgHtmlOper::SetClass(PageNode* node, const std::wstring& cls) {
    if (!node) return;
    if (cls.empty()) node->RemoveAttr(L"class");
    else node->SetAttr(L"class", cls);
}

void CDlgHtmlOper::SetText(PageNode* node, const std::wstring& text) {
    if (node) node->SetInnerText(text);
}

void CDlgHtmlOper::PageChanged() {
    if (PageView* view = Page()) view->Changed();
}

void CDlgHtmlOper::KeepHandOn() {
    PageView* view = Page();
    if (!view) return;
    PageNode* handOn = ById(L"handon");
    m_keptHandOn = handOn ? vemo::text::WideToAnsi(handOn->InnerText()) : std::string();
    PageNode* body = view->Body();
    m_keptView = body ? vemo::text::WideToAnsi(body->Attr(L"data-view")) : std::string();
}

std::string CDlgHtmlOper::HandOnText() const {
    const std::string selected = GetSelectedKey();
    if (!selected.empty()) return selected;
    PageNode* handOn = ById(L"handon");
    if (!Page()) return m_keptHandOn;
    return handOn ? vemo::text::WideToAnsi(handOn->InnerText()) : std::string();
}

std::shared_ptr<CHtmlTableDataTool> CDlgHtmlOper::TableTool() const {
    if (m_tool && !m_tool->GetName().empty()) return m_tool;
    PageView* view = Page();
    PageNode* body = view ? view->Body() : nullptr;
    const std::string named = body ? vemo::text::WideToAnsi(body->Attr(L"data-view")) : m_keptView;
    if (!m_manager || named.empty()) return nullptr;
    return m_manager->GetTableTool(named);
}

// ---- showing ----

INT_PTR CDlgHtmlOper::DoModal(HWND owner) {
    if (m_hWnd) return -1;
    HWND ownerTop = owner && ::IsWindow(owner) ? owner : nullptr;
    RECT work = {0, 0, 1920, 1080};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    m_modal = true;
    m_ended = false;
    m_result = IDCANCEL;
    if (!Create(ownerTop, work, L"", kStyle, WS_EX_DLGMODALFRAME)) {
        m_modal = false;
        return -1;
    }
    const bool disabledOwner = ownerTop && IsWindowEnabled(ownerTop) &&
                               ::GetWindowThreadProcessId(ownerTop, nullptr) == GetCurrentThreadId();
    if (disabledOwner) ::EnableWindow(ownerTop, FALSE);
    MSG msg;
    while (!m_ended) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            m_result = 0;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    const INT_PTR result = m_result;
    // As a modal dialog ends: the owner enabled first, so that it takes the activation back
    // when the dialog is hidden (otherwise no window of the program would be active).
    if (disabledOwner) ::EnableWindow(ownerTop, TRUE);
    m_modal = false;
    if (m_hWnd) ShowWindow(SW_HIDE);
    if (m_hWnd) DestroyWindow();
    return result;
}

HWND CDlgHtmlOper::ShowModeless() {
    if (!m_hWnd) {
        // A new window has a new page: its first document loads the table tool again (a
        // modeless dialog is destroyed when it closes, so a later showing makes it anew).
        ClearChecked();
        RECT work = {0, 0, 1920, 1080};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        m_modal = false;
        m_ended = false;
        if (!Create(nullptr, work, L"", kStyle, 0)) return nullptr;
        return m_hWnd;  // shown once its document completed
    }
    ShowWindow(SW_SHOW);
    ::BringWindowToTop(m_hWnd);
    return m_hWnd;
}

LRESULT CDlgHtmlOper::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    if (HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(202)))
        SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    RECT client{};
    GetClientRect(&client);
    // A page file another account could have written is not shown (the error page is).
    std::wstring url = m_pagePath;
    if (!TrustedPageFile(m_pagePath)) {
        VEMO_LOG_AS(L"DlgHtmlOper.cpp", L"CDlgHtmlOper::OnCreate", CXLOG_LEVEL_ERROR, L"页面文件不可信，不予显示: %s",
                    m_pagePath.c_str());
        url.clear();
    }
    m_page = vemo::platform::html::CreatePageView(m_hWnd, url, client, kPageId);
    if (PageView* view = Page()) {
        view->SetHost(this);
        m_keys = std::make_unique<CPageKeys>(*this);
        m_keys->SubclassWindow(m_page);
    }
    // The incoming text of a modal chain, for the service's callers (not shown).
    m_incomingText = CreateWindowExW(0, L"Static", vemo::text::AnsiToWide(m_incoming).c_str(), WS_CHILD, 0, 0, 1, 1,
                                     m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIncomingId)), nullptr,
                                     nullptr);
    InstallKeyboardHook();
    HookedDialogs()[m_hWnd] = this;
    // The registry and the asking window.
    m_registered = m_entry;
    if (!m_registered.empty()) RunningWindows::Add(m_registered, m_hWnd);
    HWND caller = nullptr;
    unsigned code = 0;
    if (ParseWindowId(&caller, &code))
        ::PostMessageW(caller, RegisterWindowMessageW(L"InitPaperSubmitWnd"), code, reinterpret_cast<LPARAM>(m_hWnd));
    ConnectStyleEditor();
    // The page is loaded: its document completes once the loop runs.
    PostMessage(kDocumentCompleteMessage, 0, 0);
    return 0;
}

LRESULT CDlgHtmlOper::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    DisconnectStyleEditor();
    KeepHandOn();
    RemoveKeyboardHook();
    HookedDialogs().erase(m_hWnd);
    if (!m_registered.empty()) RunningWindows::Remove(m_registered);
    m_registered.clear();
    KillTimer(kListTimer);
    KillTimer(kFrontTimer);
    m_listTimerPending = false;
    for (auto& tool : m_connected)
        if (tool) tool->SetChangeCallback(nullptr);
    m_connected.clear();
    if (m_keys && m_keys->m_hWnd) m_keys->UnsubclassWindow();
    m_keys.reset();
    m_page = nullptr;
    m_documentDone = false;
    if (m_modal && !m_ended) {
        m_ended = true;  // destroyed from outside: the loop ends as cancelled
        m_result = IDCANCEL;
    }
    handled = FALSE;
    return 0;
}

LRESULT CDlgHtmlOper::OnDocumentCompleteMessage(UINT, WPARAM, LPARAM, BOOL&) {
    PageView* view = Page();
    if (view && !view->Title().empty()) SetWindowText(view->Title().c_str());
    const bool first = !m_documentDone;
    m_documentDone = true;
    OnDocumentComplete();
    if (first && g_observer) g_observer->DocumentReady(*this);
    return 0;
}

void CDlgHtmlOper::OnDocumentComplete() {
    const bool first = m_firstLoad != 0;
    if (m_firstLoad) {
        m_firstLoad = 0;
        if (m_manager) m_tool = m_manager->GetTableTool(m_firstFocus);
        // A row the page itself marks as selected is the selection to begin with.
        if (m_selectedRowId.empty())
            if (PageView* view = Page(); view && view->Body())
                for (PageNode* n : view->Body()->All()) {
                    const std::wstring cls = L" " + n->Attr(L"class") + L" ";
                    if (cls.find(L" selected ") != std::wstring::npos && n->Id().size() > 4) {
                        m_selectedRowId = n->Id();
                        break;
                    }
                }
        SetTabActive(m_firstFocus, true);
        ShowRows();
        ResetSortMark();
        UpdateCounts();
        m_checked.clear();
        SetTimer(kFrontTimer, 500);
    }
    if (m_autosizePending) CallAutosize();
    // What the page's "autosize" would do: fit the dialog to the page (and show it).
    ResizeWindow(0);
    if (!IsWindowVisible()) ShowWindow(SW_SHOW);
    if (first) ::SetActiveWindow(m_hWnd);
    HighlightSelectedRow();
    if (m_page && GetFocus() != m_page && IsWindowVisible()) ::SetFocus(m_page);
}

LRESULT CDlgHtmlOper::OnSetFocus(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_page && ::IsWindow(m_page)) ::SetFocus(m_page);
    return 0;
}

bool CDlgHtmlOper::CallAutosize() {
    PageView* view = Page();
    if (!view || !view->Script() || !view->Script()->Has(L"autosize")) return false;
    view->Script()->Call(L"autosize", {});
    m_autosizePending = 0;
    return true;
}

void CDlgHtmlOper::ResizeWindow(int width) {
    PageView* view = Page();
    if (!view || !m_hWnd) return;
    int w = 300, h = 200;
    if (PageNode* body = view->Body()) {
        if (width > 0) {
            w = width;
        } else {
            w = static_cast<int>(std::wcstol(body->Attr(L"dlg_width").c_str(), nullptr, 10));
            if (w < 1) w = std::max<int>(1, view->BoxOf(body).right);
        }
        h = static_cast<int>(std::wcstol(body->Attr(L"dlg_height").c_str(), nullptr, 10));
        if (h < 1) {
            RECT pageRect{};
            ::GetClientRect(m_page, &pageRect);
            ::SetWindowPos(m_page, nullptr, 0, 0, w, pageRect.bottom - pageRect.top, SWP_NOMOVE | SWP_NOZORDER);
            view->Changed();
            h = view->ContentHeight() + 20;
        }
    }
    RECT frame = {0, 0, w, h};
    AdjustWindowRectEx(&frame, GetStyle(), FALSE, GetExStyle());
    w = frame.right - frame.left;
    h = frame.bottom - frame.top;
    RECT work = {0, 0, 1920, 1080};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    w = std::min<int>(w, work.right - work.left);
    h = std::min<int>(h, work.bottom - work.top);
    const int x = (work.right - w) / 2, y = (work.bottom - h) / 2;
    ::MoveWindow(m_hWnd, x, y, w, h, TRUE);
    if (w == g_lastSize.cx && h == g_lastSize.cy) {
        RECT client{};
        GetClientRect(&client);
        SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right - client.left, client.bottom - client.top));
    }
    g_lastSize = {w, h};
    ShowWindow(SW_SHOW);
}

void CDlgHtmlOper::CenterOnOwner() {
    RECT work = {0, 0, 1920, 1080};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT self{}, around = work;
    GetWindowRect(&self);
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner)) ::GetWindowRect(owner, &around);
    const int w = self.right - self.left, h = self.bottom - self.top;
    int x = around.left + (around.right - around.left - w) / 2, y = around.top + (around.bottom - around.top - h) / 2;
    x = std::max<int>(work.left, std::min<int>(x, work.right - w));
    y = std::max<int>(work.top, std::min<int>(y, work.bottom - h));
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

LRESULT CDlgHtmlOper::OnSize(UINT, WPARAM, LPARAM lp, BOOL&) {
    if (m_page) ::MoveWindow(m_page, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
    return 0;
}

// ---- messages ----

LRESULT CDlgHtmlOper::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    const UINT id = LOWORD(wParam);
    if (id == IDCANCEL) {
        CloseDlg(2);
        return 0;
    }
    if (id == IDOK) {
        OnOk();
        return 0;
    }
    handled = FALSE;
    return 0;
}

LRESULT CDlgHtmlOper::OnClose(UINT, WPARAM, LPARAM, BOOL&) {
    CloseDlg(2);
    return 0;
}

void CDlgHtmlOper::BringToFront() {
    // While a modal window of its own (a dialog it runs, a message box) is over it, that window
    // is the one brought forward: the disabled dialog taking the activation would leave the
    // modal one without the keyboard.
    HWND target = m_hWnd;
    if (!::IsWindowEnabled(m_hWnd))
        if (HWND popup = ::GetWindow(m_hWnd, GW_ENABLEDPOPUP)) target = popup;
    SwitchToThisWindow(target, TRUE);
    const bool wasTopMost = (::GetWindowLongW(target, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    ::SetWindowPos(target, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (!wasTopMost) ::SetWindowPos(target, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

LRESULT CDlgHtmlOper::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (wParam == kFrontTimer) {
        BringToFront();
        KillTimer(kFrontTimer);
        if (m_totalCount == 0 && m_libraryOperation) OfferNewPublication();
        return 0;
    }
    if (wParam == kListTimer) {
        OnListTimer();
        return 0;
    }
    handled = FALSE;
    return 0;
}

// An empty list of a submission or writing window offers the journal library.
void CDlgHtmlOper::OfferNewPublication() {
    const wchar_t* content = nullptr;
    if (m_firstFocus.find("submit") != std::string::npos)
        content = L"当前没有出版物，请到“Vemo投稿中心”添加出版物。\r\n添加出版物后即可向该期刊投稿。\r\n";
    else if (m_firstFocus.find("writing") != std::string::npos)
        content = L"当前没有出版物，请到“Vemo投稿中心”添加出版物。\r\n添加出版物后即可打开该出版物的投稿模板并撰写论文。\r\n";
    if (!content) return;
    const TASKDIALOG_BUTTON buttons[] = {{1, L"添加"}, {2, L"关闭"}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = m_hWnd;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
    config.pszWindowTitle = L"提示";
    config.pszMainIcon = TD_WARNING_ICON;
    config.pszMainInstruction = L"添加新出版物";
    config.pszContent = content;
    config.pButtons = buttons;
    config.cButtons = 2;
    int button = 0;
    if (SUCCEEDED(ShowTaskDialog(&config, &button, nullptr, nullptr)) && button == 1) {
        unsigned result = 2;
        m_libraryOperation(result);
    }
}

void CDlgHtmlOper::FlushPendingTimers() {
    if (m_listTimerPending) OnListTimer();
}

LRESULT CDlgHtmlOper::OnBringToFront(UINT, WPARAM, LPARAM, BOOL&) {
    BringToFront();
    SetTimer(kFrontTimer, 200);
    return 0;
}

LRESULT CDlgHtmlOper::OnShowText(UINT, WPARAM, LPARAM lp, BOOL&) {
    std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(lp));
    if (text) Info(*text);
    return 0;
}

LRESULT CDlgHtmlOper::OnCopyFinishedMessage(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_tool) m_tool->m_nRefresh = 1;
    ShowRows();
    OnCopyFinished();
    if (g_observer) g_observer->CopyFinished(*this);
    return 0;
}

// ---- keys ----

void CDlgHtmlOper::InstallKeyboardHook() {
    if (!m_hook) m_hook = SetWindowsHookExW(WH_KEYBOARD, &CDlgHtmlOper::KeyboardHook, nullptr, GetCurrentThreadId());
}

void CDlgHtmlOper::RemoveKeyboardHook() {
    if (m_hook) UnhookWindowsHookEx(m_hook);
    m_hook = nullptr;
}

LRESULT CALLBACK CDlgHtmlOper::KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code != HC_ACTION) return 0;
    auto it = HookedDialogs().find(GetActiveWindow());
    if (it == HookedDialogs().end()) return 0;
    CDlgHtmlOper* dialog = it->second;
    if (dialog->OnKeyDown(wParam, lParam)) return 0;
    return CallNextHookEx(dialog->m_hook, code, wParam, lParam);
}

bool CDlgHtmlOper::OnKeyDown(WPARAM key, LPARAM data) {
    if (data & 0x80000000) return false;  // a release
    PageView* view = Page();
    if (!view) return false;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    if (ctrl && key == 'C') return view->ExecCommand(L"Copy"), true;
    if (ctrl && key == 'V') return view->ExecCommand(L"Paste"), true;
    if (ctrl && key == 'X') return view->ExecCommand(L"Cut"), true;
    if (!ctrl && key == VK_DELETE) return view->ExecCommand(L"Delete"), true;
    // A focused text field also takes Ctrl+A (all its text), Ctrl+Z (undo) and Ctrl+Y or
    // Ctrl+Shift+Z (redo); elsewhere these keys stay swallowed.
    PageNode* focus = view->Focused();
    if (ctrl && (key == 'A' || key == 'Z' || key == 'Y') && (IsTextInput(focus) || (focus && view->IsEditable(focus)))) {
        const bool redo = key == 'Y' || GetKeyState(VK_SHIFT) < 0;
        view->ExecCommand(key == 'A' ? L"SelectAll" : redo ? L"Redo" : L"Undo");
        return true;
    }
    return false;
}

// ---- the dispatch of page clicks ----

bool CDlgHtmlOper::OnPageEvent(PageView&, PageEvent& event) {
    if (event.type == L"contextmenu") return false;
    if (event.type == L"click" && event.src) OnHtmlEvent(event.src);
    return true;
}

void CDlgHtmlOper::OnHtmlEvent(PageNode* source) {
    // The source of a click is an element: a click on text is one on the element holding it.
    if (source && source->IsText()) source = source->Parent();
    if (!source) return;
    if (source->Parent() && source->Parent()->Tag() == L"tr") SelectRow(source->Parent());
    const std::wstring wid = source->Id();
    if (wid.empty()) return;
    const std::string id = vemo::text::WideToAnsi(wid);
    auto has = [&](const char* part) { return id.find(part) != std::string::npos; };
    if (has("checkID")) return OnCheckBox(source);
    if (has("idCheckAll")) return OnCheckAll(source);
    if (id == "IDOK") return OnOk();
    if (id == "IDCANCEL") return CloseDlg(2);
    if (id == "ID_CANCEL_SEL") return ClearSelectedRow();
    if (id == "CHECK_SEL_OK") {
        if (!m_selectedRowId.empty()) OnOk();
        else Info(L"请选择一条记录");
        return;
    }
    if (has("classify")) return OnClassify(id);
    if (has("download") || has("copyfile") || has("delete") || has("submit") || has("ID_STYLE")) return OnTableLink(id);
    if (has("ID_SORT")) return OnSort(source, id);
    if (id == "ID_BEGIN_WRITE") {
        ReportUsage(kUsageWrite);
        if (m_selectedRowId.empty()) return Info(L"请选择一条记录");
        const std::string key = GetSelectedKey();
        if (m_tool && !key.empty() && m_tool->WriteFromTemplate(key, 0, 0) == 0) return;
        OnOk();
        return;
    }
    if (id == "ID_BEGIN_SUBMIT") {
        ReportUsage(kUsageSubmit);
        if (m_selectedRowId.empty()) return Info(L"请选择一条记录");
        const std::string key = GetSelectedKey();
        if (m_tool && !key.empty() && m_tool->OpenSubmissionPage(key) != 0) OnOk();
        return;
    }
    if (id == "ID_DEL_ITEM") {
        ReportUsage(kUsageDelete);
        const std::string key = GetSelectedKey();
        if (key.empty() || !m_tool) return;
        m_tool->OnLinkClick("delete:" + key, nullptr);
        ShowRows();
        UpdateCounts();
        return;
    }
    if (id == "ID_DEL_CHECK_ITEM") {
        ReportUsage(kUsageDelete);
        if (!m_tool) return;
        m_tool->DeletePersonalRows(m_checked);
        m_checked.clear();
        ShowRows();
        UpdateCounts();
        return;
    }
    if (id == "ID_ADD_ITEM") {
        KeepCopyNotices();
        ReportUsage(kUsageAdd);
        OpenJournalLibrary();
        ResetSortMark();
        return;
    }
    if (id == "ID_NEW_ITEM") {
        ReportUsage(kUsageNew);
        OpenNewPage();
        ResetSortMark();
        return;
    }
    if (id == "ID_EDIT_ITEM") {
        ReportUsage(kUsageEdit);
        OpenEditPage();
        ResetSortMark();
        return;
    }
    if (id == "ID_EXPORT_ITEM") {
        ReportUsage(kUsageExport);
        return OnExportCommand();
    }
    if (id == "ID_IMPOTR_ITEM") {
        ReportUsage(kUsageImport);
        return OnImportCommand();
    }
    if (id == "ID_SAVE_HTML") return OnSaveHtml();
}

void CDlgHtmlOper::OnSaveHtml() {
    wchar_t file[MAX_PATH] = {0};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrFilter = L"text Files (*.txt)\0*.txt\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = OFN_OVERWRITEPROMPT;
    if (!GetSaveFileNameW(&ofn)) return;
    PageView* view = Page();
    if (!view || !view->Body()) return;
    std::ofstream out(vemo::platform::NativePath(file), std::ios::binary);
    out << vemo::text::WideToUtf8(L"<html>" + view->Body()->OuterHTML() + L"</html>");
}

// ---- registry and notices ----

bool CDlgHtmlOper::ParseWindowId(HWND* caller, unsigned* code) const {
    const EntryText e = ParseEntryText(m_entry);
    if (caller) *caller = e.caller;
    if (code) *code = e.number;
    return e.caller && ::IsWindow(e.caller);
}

bool CDlgHtmlOper::SendFileAnswer(HWND caller, unsigned code, bool* keepOpen) {
    *keepOpen = false;
    const int fileCode = static_cast<int>((code >> 16) & 0xF);
    const size_t position = code & 0xFFFF;
    std::vector<std::string> files;
    if (fileCode <= 5) m_tool->GetFilePathsByKey(GetSelectedKey(), files, fileCode);
    if (fileCode > 5 || position >= files.size()) {
        if (fileCode == 5) MessageBoxW(m_hWnd, L"选择的期刊没有样式文件", L"提示", MB_OK | MB_ICONINFORMATION);
        *keepOpen = true;
        return false;
    }
    // Only a file of the product folder is handed to the other program.
    const std::string path = files[position];
    const std::string base = GetProductDocumentsPathA();
    std::string normal = path, normalBase = base;
    NormalizePathSeparators(normal);
    NormalizePathSeparators(normalBase);
    if (normal.compare(0, normalBase.size(), normalBase) != 0 || normal.find("..") != std::string::npos) {
        VEMO_LOG_AS(L"DlgHtmlOper.cpp", L"CDlgHtmlOper::CloseDlg", CXLOG_LEVEL_ERROR, L"文件不在产品目录下: %s",
                    vemo::text::AnsiToWide(path).c_str());
        return false;
    }
    COPYDATASTRUCT cds{};
    cds.dwData = code;
    cds.cbData = static_cast<DWORD>(path.size() + 1);
    cds.lpData = const_cast<char*>(path.c_str());
    ::SendMessageW(caller, WM_COPYDATA, reinterpret_cast<WPARAM>(m_hWnd), reinterpret_cast<LPARAM>(&cds));
    return true;
}

void CDlgHtmlOper::CloseDlg(unsigned result) { EndWith(result); }

bool CDlgHtmlOper::EndWith(unsigned result) {
    if (!m_hWnd) return false;
    if (m_nMode == 1 && m_checkOperation && !m_checkOperation(this, result)) return false;
    for (auto& tool : m_connected)
        if (tool) tool->SetChangeCallback(nullptr);
    m_connected.clear();
    HWND caller = nullptr;
    unsigned code = 0;
    if (ParseWindowId(&caller, &code)) {
        if (result == 1 && m_tool && !GetSelectedKey().empty() && code >= kFileRequest) {
            bool keepOpen = false;
            SendFileAnswer(caller, code, &keepOpen);
            if (keepOpen) return false;
        }
        ::PostMessageW(caller, RegisterWindowMessageW(L"ClosePaperSubmitWnd"), code, static_cast<LPARAM>(result));
    }
    if (g_observer) g_observer->Ended(*this, result);
    if (m_modal) {
        m_result = result;
        m_ended = true;
        // A dialog shown during this one's modal loop still runs its own loop above it, so this
        // loop returns only after that one: meanwhile this window is gone for the user and for
        // the service's callers (hidden and out of the registry), as an ended dialog is.
        if (!::IsWindowEnabled(m_hWnd)) {
            if (!m_registered.empty()) RunningWindows::Remove(m_registered);
            m_registered.clear();
            ShowWindow(SW_HIDE);
        }
    } else {
        DestroyWindow();
    }
    return true;
}

// The OK check of the creator is asked by EndWith (style choices).
void CDlgHtmlOper::OnOk() { CloseDlg(1); }
