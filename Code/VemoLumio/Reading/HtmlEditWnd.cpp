#include "Code/VemoLumio/Reading/HtmlEditWnd.h"

#include "Code/VemoLumio/Reading/HtmlEditText.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/System/Shell.h"

HRESULT CHtmlEditWnd::Sink::OnEvent(DISPID id, DISPPARAMS* p, VARIANT*) {
    if (m_id == 2 && id == DISPID_DOCUMENTCOMPLETE) m_owner->OnDocumentComplete();
    std::wstring href;
    if (m_id == 1 && id == DISPID_HTMLDOCUMENTEVENTS2_ONCLICK && p && p->cArgs &&
        vemo::platform::com::ArgText(p->rgvarg[p->cArgs - 1], &href))
        m_owner->OnDocClick(href);
    return S_OK;
}

CHtmlEditWnd::CHtmlEditWnd() { vemo::platform::html::RegisterWebBrowser(); }

CHtmlEditWnd::~CHtmlEditWnd() {
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
    DisconnectDocument();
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
    DisconnectDocument();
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

void CHtmlEditWnd::DisconnectDocument() {
    if (!m_connectedDoc) return;
    AtlUnadvise(m_connectedDoc, DIID_HTMLDocumentEvents2, m_docCookie);
    m_connectedDoc->Release();
    m_connectedDoc = nullptr;
    m_docCookie = 0;
}

void CHtmlEditWnd::OnDocumentComplete() {
    if (!m_spBrowser) return;
    // Each document is connected and wraps long words: later notes keep their link handling.
    if (IHTMLDocument2* doc = GetDocument()) {
        if (doc != m_connectedDoc) {
            DisconnectDocument();
            IHTMLElement* body = nullptr;
            IHTMLStyle* style = nullptr;
            if (SUCCEEDED(doc->get_body(&body)) && body && SUCCEEDED(body->get_style(&style)) && style) {
                BSTR wrap = SysAllocString(L"break-word");
                style->put_wordWrap(wrap);
                SysFreeString(wrap);
                style->Release();
            }
            if (body) body->Release();
            if (SUCCEEDED(AtlAdvise(doc, &m_docSink, DIID_HTMLDocumentEvents2, &m_docCookie))) {
                m_connectedDoc = doc;
                doc = nullptr;
            }
        }
        if (doc) doc->Release();
    }
    m_spBrowser->put_Silent(VARIANT_TRUE);
    READYSTATE state = READYSTATE_UNINITIALIZED;
    if (FAILED(m_spBrowser->get_ReadyState(&state)) || state != READYSTATE_COMPLETE) {
        m_bDocReady = 1;
        return;
    }
    // A document loaded for printing opens the print preview and stays unready.
    if (m_bPrintOnLoad) {
        m_spBrowser->ExecWB(OLECMDID_PRINTPREVIEW, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr);
        return;
    }
    if (m_bEditMode) SetEditMode(true);
    // The page's scripts never run (the browser has them off from the start): there is
    // nothing of the page's window to disable.
    m_bDocReady = 1;
}

void CHtmlEditWnd::OnDocClick(const std::wstring& href) {
    if (!m_bEditMode) OpenLink(href);
}

bool CHtmlEditWnd::ReadBody(std::wstring* html, std::wstring* text) {
    IHTMLDocument2* doc = GetDocument();
    if (!doc) return false;
    IHTMLElement* body = nullptr;
    const bool ok = SUCCEEDED(doc->get_body(&body));
    doc->Release();
    if (html) html->clear();
    if (text) text->clear();
    if (!body) return ok;
    BSTR b = nullptr;
    if (html && SUCCEEDED(body->get_innerHTML(&b)) && b) *html = b;
    SysFreeString(b);
    b = nullptr;
    if (text && SUCCEEDED(body->get_innerText(&b)) && b) *text = b;
    SysFreeString(b);
    body->Release();
    return ok;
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

enum { kExec, kState, kEnabled };

// True only when the document ran the call and answered VARIANT_TRUE.
bool CHtmlEditWnd::CommandAnswer(const std::wstring& command, int kind, bool showUI, const VARIANT* value) {
    IHTMLDocument2* doc = GetDocument();
    if (!doc) return false;
    BSTR name = SysAllocString(command.c_str());
    VARIANT_BOOL answer = VARIANT_FALSE;
    HRESULT hr = E_FAIL;
    if (kind == kExec) {
        VARIANT empty;
        VariantInit(&empty);
        hr = doc->execCommand(name, showUI ? VARIANT_TRUE : VARIANT_FALSE, value ? *value : empty, &answer);
    } else if (kind == kState) {
        hr = doc->queryCommandState(name, &answer);
    } else {
        hr = doc->queryCommandEnabled(name, &answer);
    }
    SysFreeString(name);
    doc->Release();
    return SUCCEEDED(hr) && answer == VARIANT_TRUE;
}

bool CHtmlEditWnd::ExecCommand(const std::wstring& command) {
    const bool ok = CommandAnswer(command, kExec, false, nullptr);
    FocusDocument();
    return ok;
}

bool CHtmlEditWnd::ExecCommandValue(const std::wstring& command, bool showUI, const VARIANT& value) {
    const bool ok = CommandAnswer(command, kExec, showUI, &value);
    FocusDocument();
    return ok;
}

bool CHtmlEditWnd::QueryCommandState(const std::wstring& command) { return CommandAnswer(command, kState, false, nullptr); }
bool CHtmlEditWnd::QueryCommandEnabled(const std::wstring& command) {
    return CommandAnswer(command, kEnabled, false, nullptr);
}

bool CHtmlEditWnd::QueryCommandValue(const std::wstring& command, std::wstring& value) {
    IHTMLDocument2* doc = GetDocument();
    if (!doc) return false;
    BSTR name = SysAllocString(command.c_str());
    VARIANT v;
    VariantInit(&v);
    const bool ok = SUCCEEDED(doc->queryCommandValue(name, &v)) && vemo::platform::com::ArgText(v, &value);
    VariantClear(&v);
    SysFreeString(name);
    doc->Release();
    return ok;
}

IHTMLTxtRange* CHtmlEditWnd::SelectionRange() {
    IHTMLDocument2* doc = GetDocument();
    if (!doc) return nullptr;
    IHTMLSelectionObject* selection = nullptr;
    IDispatch* disp = nullptr;
    IHTMLTxtRange* range = nullptr;
    if (SUCCEEDED(doc->get_selection(&selection)) && selection) {
        if (SUCCEEDED(selection->createRange(&disp)) && disp) {
            disp->QueryInterface(IID_IHTMLTxtRange, reinterpret_cast<void**>(&range));
            disp->Release();
        }
        selection->Release();
    }
    doc->Release();
    return range;
}

// The browser has no control ranges: a selected picture is part of the text range, and the
// paste replaces it.
bool CHtmlEditWnd::InsertHtml(const std::wstring& html) {
    if (IHTMLTxtRange* range = SelectionRange()) {
        BSTR fragment = SysAllocString(html.c_str());
        range->pasteHTML(fragment);
        SysFreeString(fragment);
        range->Release();
    }
    return true;
}

static std::wstring RangeText(IHTMLTxtRange* range, bool html) {
    if (!range) return L"";
    BSTR b = nullptr;
    std::wstring out;
    if (SUCCEEDED(html ? range->get_htmlText(&b) : range->get_text(&b)) && b) out = b;
    SysFreeString(b);
    range->Release();
    return out;
}

std::wstring CHtmlEditWnd::GetSelectedText() { return RangeText(SelectionRange(), false); }
std::wstring CHtmlEditWnd::GetSelectedLinkHref() {
    return HtmlEditText::SelectedLinkHref(RangeText(SelectionRange(), true));
}

HWND CHtmlEditWnd::FocusDocument() {
    HWND previous = m_hWnd ? ::SetFocus(m_hWnd) : nullptr;
    if (IHTMLDocument2* doc = GetDocument()) {
        doc->focus();
        doc->Release();
    }
    return previous;
}

bool CHtmlEditWnd::OpenLink(const std::wstring& href) {
    if (m_bEditMode || !HtmlEditText::IsOpenableLink(href)) return false;
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(::GetActiveWindow(), L"open", href.c_str(), nullptr, nullptr, SW_SHOW));
    return result > 32;
}
