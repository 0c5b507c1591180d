#include "Code/ManuscriptPost/Dialogs/DlgHtmlOper.h"

#include <fstream>
#include <sstream>

#include "Code/ManuscriptPost/Data/DataManager.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Code/ManuscriptPost/Dialogs/HtmlTableDataTool.h"
#include "Code/ManuscriptPost/Dialogs/SharedRoutines.h"
#include "Common/Log/CxLog.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Html/HtmlDocument.h"
#include "Platform/System/Path.h"
#include "Platform/System/SysInfo.h"
#include "Platform/System/Thread.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Window/PopupWindows.h"
#include "Platform/Window/WindowFunctions.h"

namespace {

constexpr UINT_PTR kFrontTimer = 300;
constexpr int kMargin = 12, kButtonW = 88, kButtonH = 28, kTitleH = 24, kLineH = 20;

// The page's text as the page shows it, at most this many characters.
constexpr size_t kShownText = 4000;

std::string ReadWhole(const std::wstring& path) {
    std::ifstream in(vemo::platform::NativePath(path), std::ios::binary);
    if (!in) return std::string();
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

bool HasClass(const std::wstring& classes, const std::wstring& name) {
    std::wistringstream words(classes);
    std::wstring w;
    while (words >> w)
        if (w == name) return true;
    return false;
}

std::wstring FileNameOf(const std::wstring& path) {
    const size_t at = path.find_last_of(L"\\/");
    return at == std::wstring::npos ? path : path.substr(at + 1);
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

CDlgHtmlOper::CDlgHtmlOper(const std::wstring& pagePath, const std::string& firstFocus, const std::string&, int, int)
    : m_pagePath(pagePath), m_firstFocus(firstFocus) {}

CDlgHtmlOper::~CDlgHtmlOper() {
    if (m_manager) m_manager->SetCopyFinishNotify(nullptr);
    if (m_hWnd) DestroyWindow();
}

void CDlgHtmlOper::SetDataManager(std::shared_ptr<CDataManager> manager) {
    m_manager = std::move(manager);
    if (m_manager)
        m_manager->SetCopyFinishNotify(
            [this](const std::string& from, const std::string& to) { CopyFinishNotify(from, to); });
}

void CDlgHtmlOper::CopyFinishNotify(const std::string& source, const std::string& target) {
    CxLog::Instance().WriteFormat(L"DlgHtmlOper", L"CDlgHtmlOper::CopyFinishNotify", __LINE__, CXLOG_LEVEL_MESSAGE,
                                  L"Copy Finish From: %s\r\nTo: %s\r\n", vemo::text::AnsiToWide(source).c_str(),
                                  vemo::text::AnsiToWide(target).c_str());
    OutputDebugStringA(("CDlgHtmlOper::CopyFinishNotify " + source + " " + target).c_str());
    if (m_hWnd) PostMessageW(m_hWnd, WM_COPY_FINISHED, 0, 0);
}

void CDlgHtmlOper::LoadPage() {
    m_page = Page();
    m_page.title = FileNameOf(m_pagePath);
    CHtmlDocument doc;
    const std::string bytes = ReadWhole(m_pagePath);
    if (bytes.empty() || !doc.writeUtf8(bytes)) return;
    const CHtmlElement root = doc.documentElement();
    if (!root.IsValid()) return;
    bool haveSelected = false, haveView = false, haveHandOn = false;
    for (const CHtmlElement& e : root.all()) {
        if (e.tagName() == L"TITLE" && !e.innerText().empty()) m_page.title = e.innerText();
        if (!haveHandOn && e.id() == L"handon") m_page.handOn = e.innerText(), haveHandOn = true;
        if (!haveSelected && HasClass(e.className(), L"selected")) m_page.selected = e.id(), haveSelected = true;
        if (!haveView && e.hasAttribute(L"data-view")) m_page.view = e.getAttribute(L"data-view"), haveView = true;
    }
    const CHtmlElement body = doc.body();
    if (body.IsValid()) m_page.text = body.shownText().substr(0, kShownText);
}

std::string CDlgHtmlOper::HandOnText() const { return vemo::text::WideToAnsi(m_page.handOn); }

std::string CDlgHtmlOper::SelectedRowKey() const {
    if (m_page.selected.size() <= 4) return std::string();
    return vemo::text::WideToAnsi(m_page.selected.substr(4));
}

std::shared_ptr<CHtmlTableDataTool> CDlgHtmlOper::TableTool() const {
    if (!m_manager || m_page.view.empty()) return nullptr;
    return m_manager->GetTableTool(vemo::text::WideToAnsi(m_page.view));
}

INT_PTR CDlgHtmlOper::DoModal(HWND owner) {
    if (m_hWnd) return -1;
    LoadPage();
    vemo::platform::controls::RegisterStandardControls();
    RECT rc = {0, 0, kWidth, kHeight};
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    AdjustWindowRectEx(&rc, style, FALSE, WS_EX_DLGMODALFRAME);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    RECT work = {0, 0, 1920, 1080};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT place = {work.left + (work.right - work.left - w) / 2, work.top + (work.bottom - work.top - h) / 2, 0, 0};
    place.right = place.left + w;
    place.bottom = place.top + h;
    HWND ownerTop = owner && ::IsWindow(owner) ? owner : nullptr;
    m_modal = true;
    m_ended = false;
    m_result = IDCANCEL;
    if (!Create(ownerTop, place, m_page.title.c_str(), style, WS_EX_DLGMODALFRAME)) {
        m_modal = false;
        return -1;
    }
    const bool disabledOwner = ownerTop && IsWindowEnabled(ownerTop) && ::GetWindowThreadProcessId(ownerTop, nullptr) == GetCurrentThreadId();
    if (disabledOwner) ::EnableWindow(ownerTop, FALSE);
    ShowWindow(SW_SHOW);
    ::SetActiveWindow(m_hWnd);
    ::SetFocus(::GetDlgItem(m_hWnd, IDOK));
    MSG msg;
    while (!m_ended) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            m_result = 0;
            break;
        }
        if (msg.message == WM_KEYDOWN && (msg.hwnd == m_hWnd || ::IsChild(m_hWnd, msg.hwnd)) &&
            (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) {
            EndWith(msg.wParam == VK_RETURN ? IDOK : IDCANCEL);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    const INT_PTR result = m_result;
    if (disabledOwner) ::EnableWindow(ownerTop, TRUE);
    m_modal = false;
    if (m_hWnd) DestroyWindow();
    return result;
}

HWND CDlgHtmlOper::ShowModeless() {
    if (!m_hWnd) {
        LoadPage();
        vemo::platform::controls::RegisterStandardControls();
        RECT rc = {0, 0, kWidth, kHeight};
        const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_MINIMIZEBOX;
        AdjustWindowRectEx(&rc, style, FALSE, 0);
        RECT place = {100, 100, 100 + rc.right - rc.left, 100 + rc.bottom - rc.top};
        m_modal = false;
        if (!Create(nullptr, place, m_page.title.c_str(), style, 0)) return nullptr;
    }
    ShowWindow(SW_SHOW);
    ::BringWindowToTop(m_hWnd);
    return m_hWnd;
}

bool CDlgHtmlOper::EndWith(unsigned code) {
    if (m_nMode == 1 && m_checkOperation && !m_checkOperation(this, code)) return false;
    if (m_modal) {
        m_result = code;
        m_ended = true;
    } else if (m_hWnd) {
        DestroyWindow();
    }
    return true;
}

void CDlgHtmlOper::TellCaller(const wchar_t* message) {
    if (m_caller && ::IsWindow(m_caller))
        ::PostMessageW(m_caller, RegisterWindowMessageW(message), m_callerNumber, reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CDlgHtmlOper::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    auto child = [&](const wchar_t* cls, const std::wstring& text, DWORD style, int x, int y, int w, int h, int id) {
        HWND c = CreateWindowExW(0, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, w, h, m_hWnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        if (c) ::SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return c;
    };
    const int buttonsTop = kHeight - kMargin - kButtonH;
    child(L"Static", m_page.title, SS_LEFT | SS_NOPREFIX, kMargin, kMargin, kWidth - 2 * kMargin, kTitleH, kTitleId);
    const int textTop = kMargin + kTitleH + 4, incomingTop = buttonsTop - kMargin - kLineH;
    child(L"Static", m_page.text, SS_LEFT | SS_NOPREFIX, kMargin, textTop, kWidth - 2 * kMargin,
          incomingTop - 4 - textTop, kTextId);
    child(L"Static", vemo::text::AnsiToWide(m_incoming), SS_LEFT | SS_NOPREFIX, kMargin, incomingTop,
          kWidth - 2 * kMargin, kLineH, kIncomingId);
    child(L"Button", L"确定", BS_DEFPUSHBUTTON | WS_TABSTOP, kWidth - 2 * (kMargin + kButtonW), buttonsTop, kButtonW,
          kButtonH, IDOK);
    child(L"Button", L"取消", BS_PUSHBUTTON | WS_TABSTOP, kWidth - kMargin - kButtonW, buttonsTop, kButtonW, kButtonH,
          IDCANCEL);
    m_registered = m_entry;
    const EntryText entry = ParseEntryText(m_entry);
    m_caller = entry.caller;
    m_callerNumber = entry.number;
    if (!m_registered.empty()) RunningWindows::Add(m_registered, m_hWnd);
    TellCaller(L"InitPaperSubmitWnd");
    return 0;
}

LRESULT CDlgHtmlOper::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (!m_registered.empty()) RunningWindows::Remove(m_registered);
    TellCaller(L"ClosePaperSubmitWnd");
    m_registered.clear();
    m_caller = nullptr;
    if (m_modal) m_ended = true;  // destroyed from outside: the loop ends as cancelled
    handled = FALSE;
    return 0;
}

LRESULT CDlgHtmlOper::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    const UINT id = LOWORD(wParam);
    if ((id == IDOK || id == IDCANCEL) && HIWORD(wParam) == BN_CLICKED) {
        EndWith(id);
        return 0;
    }
    handled = FALSE;
    return 0;
}

LRESULT CDlgHtmlOper::OnClose(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_modal) EndWith(IDCANCEL);
    else DestroyWindow();
    return 0;
}

LRESULT CDlgHtmlOper::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (wParam != kFrontTimer) {
        handled = FALSE;
        return 0;
    }
    KillTimer(kFrontTimer);
    return 0;
}

LRESULT CDlgHtmlOper::OnBringToFront(UINT, WPARAM, LPARAM, BOOL&) {
    SwitchToThisWindow(m_hWnd, TRUE);
    const bool wasTopMost = (GetExStyle() & WS_EX_TOPMOST) != 0;
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (!wasTopMost) ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetTimer(kFrontTimer, 200);
    return 0;
}
