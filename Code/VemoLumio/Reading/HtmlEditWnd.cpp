#include "Code/VemoLumio/Reading/HtmlEditWnd.h"

#include "Code/VemoLumio/Reading/HtmlEditText.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Html/HtmlDocument.h"
#include "Platform/System/Shell.h"

HRESULT CHtmlEditWnd::Sink::OnEvent(DISPID id, DISPPARAMS*, VARIANT*) {
    if (id == DISPID_DOCUMENTCOMPLETE) m_owner->OnDocumentComplete();
    return S_OK;
}

CHtmlEditWnd::CHtmlEditWnd() { vemo::platform::html::RegisterWebBrowser(); }

CHtmlEditWnd::~CHtmlEditWnd() {
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
    if (m_spBrowser) m_spBrowser->Release();
    m_spBrowser = nullptr;
}

HWND CHtmlEditWnd::CreateIn(HWND parent, const RECT& rect) {
    RECT r = rect;
    return Create(parent, r, L"Shell.Explorer", WS_CHILD | WS_VISIBLE);
}

LRESULT CHtmlEditWnd::OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL&) {
    m_strHtmlCache.clear();
    m_strTextCache.clear();
    m_destroyed = false;
    DefWindowProc(uMsg, wParam, lParam);  // the host makes the control its text names
    IUnknown* unk = nullptr;
    if (SUCCEEDED(AtlAxGetControl(m_hWnd, &unk)) && unk) {
        unk->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&m_spBrowser));
        unk->Release();
    }
    if (m_spBrowser) {
        m_spBrowser->put_Silent(VARIANT_TRUE);
        AtlAdvise(m_spBrowser, &m_browserSink, DIID_DWebBrowserEvents2, &m_browserCookie);
    }
    return 0;
}

LRESULT CHtmlEditWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    // The last content, for an owner that reads it after the window is gone.
    std::wstring html, text;
    if (ReadBody(&html, &text)) {
        m_strHtmlCache = HtmlEditText::FixFirstParagraph(html);
        m_strTextCache = text;
    }
    m_destroyed = true;
    if (m_spBrowser) {
        AtlUnadvise(m_spBrowser, DIID_DWebBrowserEvents2, m_browserCookie);
        m_browserCookie = 0;
        m_spBrowser->Release();
        m_spBrowser = nullptr;
    }
    handled = FALSE;
    return 0;
}

IHTMLDocument2* CHtmlEditWnd::GetDocument() {
    if (!m_spBrowser) return nullptr;
    IDispatch* disp = nullptr;
    if (FAILED(m_spBrowser->get_Document(&disp)) || !disp) return nullptr;
    IHTMLDocument2* doc = nullptr;
    disp->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&doc));
    disp->Release();
    return doc;
}

bool CHtmlEditWnd::SetEditMode(bool on) {
    m_bEditMode = on ? 1 : 0;
    IHTMLDocument2* doc = GetDocument();
    if (!doc) return false;
    BSTR mode = SysAllocString(on ? L"On" : L"Off");
    const bool ok = SUCCEEDED(doc->put_designMode(mode));
    SysFreeString(mode);
    doc->Release();
    return ok;
}

bool CHtmlEditWnd::Navigate(const std::wstring& url, bool printWhenLoaded) {
    m_bPrintOnLoad = printWhenLoaded ? 1 : 0;
    m_bDocReady = 0;  // until this document completes
    if (!m_spBrowser) return true;
    VARIANT address = vemo::platform::com::TextVariant(url);
    m_spBrowser->Navigate2(&address, nullptr, nullptr, nullptr, nullptr);
    VariantClear(&address);
    return true;
}

void CHtmlEditWnd::OnDocumentComplete() {
    if (!m_spBrowser) return;
    m_spBrowser->put_Silent(VARIANT_TRUE);
    READYSTATE state = READYSTATE_UNINITIALIZED;
    if (FAILED(m_spBrowser->get_ReadyState(&state)) || state != READYSTATE_COMPLETE) {
        m_bDocReady = 1;
        return;
    }
    // The print preview does not exist here: a document loaded for printing stays unready.
    if (m_bPrintOnLoad) return;
    if (m_bEditMode) SetEditMode(true);
    m_bDocReady = 1;
}

bool CHtmlEditWnd::ReadBody(std::wstring* html, std::wstring* text) {
    IHTMLDocument2* doc = GetDocument();
    if (!doc) return false;
    const CHtmlDocument* page = doc->Page();
    const CHtmlElement body = page ? page->body() : CHtmlElement();
    if (body.IsValid()) {
        if (html) *html = body.innerHTML();
        if (text) *text = body.innerText();
    } else {
        if (html) html->clear();
        if (text) text->clear();
    }
    doc->Release();
    return true;
}

bool CHtmlEditWnd::GetBodyHtml(std::wstring& out) {
    if (m_destroyed || !m_strHtmlCache.empty()) {
        if (m_strHtmlCache.empty()) return false;
        out = m_strHtmlCache;
        return true;
    }
    std::wstring html;
    if (!ReadBody(&html, nullptr)) return false;
    // An emptied note reads back empty: the caller's old text must not stay.
    out = HtmlEditText::FixFirstParagraph(html);
    return true;
}

bool CHtmlEditWnd::GetBodyText(std::wstring& out) {
    if (m_destroyed || !m_strTextCache.empty()) {
        if (m_strTextCache.empty()) return false;
        out = m_strTextCache;
        return true;
    }
    std::wstring text;
    if (!ReadBody(nullptr, &text)) return false;
    out = text;
    return true;
}

// The platform's document has no editing engine: commands fail, as a failed command does.
bool CHtmlEditWnd::ExecCommand(const std::wstring&) {
    FocusDocument();
    return false;
}

bool CHtmlEditWnd::ExecCommandValue(const std::wstring&, bool, const VARIANT&) {
    FocusDocument();
    return false;
}

bool CHtmlEditWnd::QueryCommandState(const std::wstring&) { return false; }
bool CHtmlEditWnd::QueryCommandEnabled(const std::wstring&) { return false; }
bool CHtmlEditWnd::InsertHtml(const std::wstring&) { return false; }
std::wstring CHtmlEditWnd::GetSelectedText() { return L""; }
std::wstring CHtmlEditWnd::GetSelectedLinkHref() { return HtmlEditText::SelectedLinkHref(L""); }

HWND CHtmlEditWnd::FocusDocument() { return m_hWnd ? ::SetFocus(m_hWnd) : nullptr; }

bool CHtmlEditWnd::OpenLink(const std::wstring& href) {
    if (m_bEditMode || !HtmlEditText::IsOpenableLink(href)) return false;
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(::GetActiveWindow(), L"open", href.c_str(), nullptr, nullptr, SW_SHOW));
    return result > 32;
}
