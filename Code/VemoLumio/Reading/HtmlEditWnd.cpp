/*
 * Hosts the browser control in a child window and moves a note's content between it and the owner.
 * Creation connects the browser, Navigate starts a load, and OnDocumentComplete wires and prepares
 * whatever document arrives. Commands, selections and body reads each fetch the current document
 * afresh through GetDocument, so none of them holds on to a document that a later load replaces.
 * On destruction the body is copied into two caches, which GetBodyHtml and GetBodyText then answer
 * from.
 */
#include "Code/VemoLumio/Reading/HtmlEditWnd.h"

#include "Code/VemoLumio/Reading/HtmlEditText.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/System/Shell.h"

CHtmlEditWnd::CHtmlEditWnd() { vemo::platform::html::RegisterWebBrowser(); }

CHtmlEditWnd::~CHtmlEditWnd() {
    // The window must go while this object's members still exist, because OnDestroy reads the body
    // and writes the caches.
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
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
    // This has to follow the default handling above: before it there is no control to connect to.
    ConnectBrowser(m_hWnd);
    if (m_spBrowser) m_spBrowser->put_Silent(VARIANT_TRUE);
    return 0;
}

LRESULT CHtmlEditWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    // The last content, for an owner that reads it after the window is gone.
    std::wstring html, text;
    // The body is read before DisconnectBrowser, while the document can still be reached. If the
    // read fails, the caches keep what they had.
    if (ReadBody(&html, &text)) {
        m_strHtmlCache = HtmlEditText::FixFirstParagraph(html);
        m_strTextCache = text;
    }
    m_destroyed = true;
    DisconnectBrowser();
    // Leaving the message unhandled lets the superclassed host window do its own cleanup too.
    handled = FALSE;
    return 0;
}

IHTMLDocument2* CHtmlEditWnd::GetDocument() {
    if (!m_spBrowser) return nullptr;
    CComPtr<IDispatch> disp;
    if (FAILED(m_spBrowser->get_Document(&disp)) || !disp) return nullptr;
    IHTMLDocument2* doc = nullptr;
    // The caller gets a reference of its own, separate from the one disp drops on return. Callers
    // here take it over with Attach, which adds no second count; a plain assignment would leak
    // one.
    disp->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&doc));
    return doc;
}

bool CHtmlEditWnd::SetEditMode(bool on) {
    // The wish is stored before the document is looked up. A call made ahead of any load returns
    // false, yet OnDocumentComplete still applies the mode later.
    m_bEditMode = on ? 1 : 0;
    CComPtr<IHTMLDocument2> doc;
    doc.Attach(GetDocument());
    if (!doc) return false;
    const CComBSTR mode(on ? L"On" : L"Off");
    return SUCCEEDED(doc->put_designMode(mode));
}

bool CHtmlEditWnd::Navigate(const std::wstring& url, bool printWhenLoaded) {
    // Both flags are set before Navigate2, since the completion handler reads the print flag to
    // choose between preview and normal preparation.
    m_bPrintOnLoad = printWhenLoaded ? 1 : 0;
    m_bDocReady = 0;  // until this document completes
    if (!m_spBrowser) return true;
    CComVariant address(url.c_str());
    m_spBrowser->Navigate2(&address, nullptr, nullptr, nullptr, nullptr);
    return true;
}

void CHtmlEditWnd::OnDocumentComplete(IDispatch*) {
    if (!m_spBrowser) return;
    // Each new document is connected and wraps long words: later notes keep their link handling.
    {
        CComPtr<IHTMLDocument2> doc;
        doc.Attach(GetDocument());
        // Completion can arrive several times for one page, for instance once per frame. Comparing
        // with the connected document keeps the same one from being wired again.
        if (doc && doc.p != m_spDoc.p) {
            CComPtr<IHTMLElement> body;
            CComPtr<IHTMLStyle> style;
            if (SUCCEEDED(doc->get_body(&body)) && body && SUCCEEDED(body->get_style(&style)) && style) {
                const CComBSTR wrap(L"break-word");
                style->put_wordWrap(wrap);
            }
            ConnectTopDocument();
        }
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
    // Design mode belongs to a document, not to the browser, so each newly loaded one needs it
    // switched on again.
    if (m_bEditMode) SetEditMode(true);
    // The page's scripts never run (the browser has them off from the start): there is
    // nothing of the page's window to disable.
    m_bDocReady = 1;
}

void CHtmlEditWnd::OnDocClick(const std::wstring& href) {
    if (!m_bEditMode) OpenLink(href);
}

// Either output pointer may be null when the caller wants only the other form. Without a document
// the outputs stay untouched and the result is false; with a document but no body they are cleared
// and the result is that of get_body.
bool CHtmlEditWnd::ReadBody(std::wstring* html, std::wstring* text) {
    CComPtr<IHTMLElement> body;
    bool ok = false;
    {
        CComPtr<IHTMLDocument2> doc;
        doc.Attach(GetDocument());
        if (!doc) return false;
        ok = SUCCEEDED(doc->get_body(&body));
    }
    if (html) html->clear();
    if (text) text->clear();
    if (!body) return ok;
    {
        CComBSTR b;
        if (html && SUCCEEDED(body->get_innerHTML(&b)) && b) *html = b;
    }
    {
        CComBSTR b;
        if (text && SUCCEEDED(body->get_innerText(&b)) && b) *text = b;
    }
    return ok;
}

bool CHtmlEditWnd::GetBodyHtml(std::wstring& out) {
    // A filled cache wins over the live document. OnCreate empties it and OnDestroy fills it, so a
    // living window normally reads from the browser. Once destroyed, an empty cache gives false
    // and leaves out alone.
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
    // Same order as GetBodyHtml, but on the text cache and without the paragraph fix, which
    // concerns markup only.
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

// Selects the document call in CommandAnswer.
enum { kExec, kState, kEnabled };

// True only when the document ran the call and answered VARIANT_TRUE.
bool CHtmlEditWnd::CommandAnswer(const std::wstring& command, int kind, bool showUI, const VARIANT* value) {
    CComPtr<IHTMLDocument2> doc;
    doc.Attach(GetDocument());
    if (!doc) return false;
    const CComBSTR name(command.c_str());
    VARIANT_BOOL answer = VARIANT_FALSE;
    HRESULT hr = E_FAIL;
    if (kind == kExec) {
        // execCommand takes its argument by value, so a command without one passes an empty
        // VARIANT.
        VARIANT empty;
        VariantInit(&empty);
        hr = doc->execCommand(name, showUI ? VARIANT_TRUE : VARIANT_FALSE, value ? *value : empty, &answer);
    } else if (kind == kState) {
        hr = doc->queryCommandState(name, &answer);
    } else {
        hr = doc->queryCommandEnabled(name, &answer);
    }
    return SUCCEEDED(hr) && answer == VARIANT_TRUE;
}

bool CHtmlEditWnd::ExecCommand(const std::wstring& command) {
    const bool ok = CommandAnswer(command, kExec, false, nullptr);
    // Focus goes back to the note even when the command failed, so typing continues there after a
    // click on a button elsewhere. The answer is taken first and is not affected.
    FocusDocument();
    return ok;
}

bool CHtmlEditWnd::ExecCommandValue(const std::wstring& command, bool showUI, const VARIANT& value) {
    const bool ok = CommandAnswer(command, kExec, showUI, &value);
    FocusDocument();
    return ok;
}

// Unlike the two Exec methods, state queries leave the focus where it is, so they can run while
// the user is in another control.
bool CHtmlEditWnd::QueryCommandState(const std::wstring& command) { return CommandAnswer(command, kState, false, nullptr); }
bool CHtmlEditWnd::QueryCommandEnabled(const std::wstring& command) {
    return CommandAnswer(command, kEnabled, false, nullptr);
}

bool CHtmlEditWnd::QueryCommandValue(const std::wstring& command, std::wstring& value) {
    CComPtr<IHTMLDocument2> doc;
    doc.Attach(GetDocument());
    if (!doc) return false;
    const CComBSTR name(command.c_str());
    CComVariant v;
    return SUCCEEDED(doc->queryCommandValue(name, &v)) && vemo::platform::com::ArgText(v, &value);
}

IHTMLTxtRange* CHtmlEditWnd::SelectionRange() {
    CComPtr<IHTMLDocument2> doc;
    doc.Attach(GetDocument());
    if (!doc) return nullptr;
    // Stays null when there is no selection object, or when the created range is not a text range.
    IHTMLTxtRange* range = nullptr;
    CComPtr<IHTMLSelectionObject> selection;
    if (SUCCEEDED(doc->get_selection(&selection)) && selection) {
        CComPtr<IDispatch> disp;
        if (SUCCEEDED(selection->createRange(&disp)) && disp)
            disp->QueryInterface(IID_IHTMLTxtRange, reinterpret_cast<void**>(&range));
    }
    return range;
}

// The browser has no control ranges: a selected picture is part of the text range, and the
// paste replaces it.
bool CHtmlEditWnd::InsertHtml(const std::wstring& html) {
    CComPtr<IHTMLTxtRange> range;
    range.Attach(SelectionRange());
    if (range) {
        const CComBSTR fragment(html.c_str());
        range->pasteHTML(fragment);
    }
    return true;
}

// Takes over the reference to the range.
static std::wstring RangeText(IHTMLTxtRange* given, bool html) {
    CComPtr<IHTMLTxtRange> range;
    range.Attach(given);
    if (!range) return L"";
    CComBSTR b;
    std::wstring out;
    if (SUCCEEDED(html ? range->get_htmlText(&b) : range->get_text(&b)) && b) out = b;
    return out;
}

std::wstring CHtmlEditWnd::GetSelectedText() { return RangeText(SelectionRange(), false); }
std::wstring CHtmlEditWnd::GetSelectedLinkHref() {
    // The markup form is needed here: the href is found only if the selected HTML itself starts
    // with the anchor tag and ends with its closing tag.
    return HtmlEditText::SelectedLinkHref(RangeText(SelectionRange(), true));
}

HWND CHtmlEditWnd::FocusDocument() {
    // The window takes the keyboard focus first, then the document inside it. The result is the
    // window that had the focus before, or null if there was none.
    HWND previous = m_hWnd ? ::SetFocus(m_hWnd) : nullptr;
    CComPtr<IHTMLDocument2> doc;
    doc.Attach(GetDocument());
    if (doc) doc->focus();
    return previous;
}

bool CHtmlEditWnd::OpenLink(const std::wstring& href) {
    // The mode and the scheme are checked here as well as in OnDocClick's path, so direct callers
    // come under the same rule.
    if (m_bEditMode || !HtmlEditText::IsOpenableLink(href)) return false;
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(::GetActiveWindow(), L"open", href.c_str(), nullptr, nullptr, SW_SHOW));
    // ShellExecute reports success as a value above 32; a missing file, for example, gives 2 and
    // so false.
    return result > 32;
}
