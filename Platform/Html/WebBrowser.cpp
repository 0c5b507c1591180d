#include "Platform/Html/WebBrowser.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "Platform/Controls/AxHost.h"
#include "Platform/Gdi/AtlImage.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Html/HtmlDocument.h"
#include "Platform/Html/HtmlElements.h"
#include "Platform/Html/WebPage.h"
#include "Platform/Http/XmlHttp.h"
#include "Platform/Base/Root.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"

// {8856F961-340A-11D0-A96B-00C04FD705A2}
const CLSID CLSID_WebBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
// {D30C1661-CDAF-11D0-8A3E-00C04FC9E26E}
const IID IID_IWebBrowser2 = {0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};
// {34A715A0-6587-11D0-924A-0020AFC7AC4D}
const IID DIID_DWebBrowserEvents2 = {0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};
// {332C4425-26CB-11D0-B483-00C04FD90119}
const IID IID_IHTMLDocument2 = {0x332C4425, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};
// {3050F613-98B5-11CF-BB82-00AA00BDCE0B}
const IID DIID_HTMLDocumentEvents2 = {0x3050F613, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
// {3050F485-98B5-11CF-BB82-00AA00BDCE0B}
const IID IID_IHTMLDocument3 = {0x3050F485, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
// {3050F1FF-98B5-11CF-BB82-00AA00BDCE0B}
const IID IID_IHTMLElement = {0x3050F1FF, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
// {3050F25E-98B5-11CF-BB82-00AA00BDCE0B}
const IID IID_IHTMLStyle = {0x3050F25E, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
// {3050F25A-98B5-11CF-BB82-00AA00BDCE0B}
const IID IID_IHTMLSelectionObject = {0x3050F25A, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
// {3050F220-98B5-11CF-BB82-00AA00BDCE0B}
const IID IID_IHTMLTxtRange = {0x3050F220, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};

namespace {

using Point = vemo::platform::com::ConnectionPoint;
using vemo::platform::html::detail::WebPage;

HRESULT NoTypeInfo(UINT* n) {
    if (n) *n = 0;
    return S_OK;
}

HRESULT GiveText(BSTR* p, const std::wstring& text) {
    if (!p) return E_POINTER;
    *p = SysAllocString(text.c_str());
    return S_OK;
}

// A script's string literal of a text.
std::wstring Js(const std::wstring& text) {
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        if (c == L'"' || c == L'\\') {
            out += L'\\';
            out += c;
        } else if (c < 0x20 || c == 0x2028 || c == 0x2029) {
            wchar_t buf[8];
            std::swprintf(buf, 8, L"\\u%04x", static_cast<unsigned>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    return out + L"\"";
}

// The value of an editing command for the script: a text, a number (a COLORREF for the colour
// commands), or null.
std::wstring JsValue(const std::wstring& command, const VARIANT& value) {
    std::wstring text;
    if (vemo::platform::com::ArgText(value, &text)) return Js(text);
    LONG n = 0;
    if (!vemo::platform::com::ArgInt(value, &n)) return L"null";
    std::wstring lower = command;
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    if (lower == L"forecolor" || lower == L"backcolor") {
        wchar_t buf[16];
        std::swprintf(buf, 16, L"\"#%02x%02x%02x\"", static_cast<unsigned>(n & 0xFF),
                      static_cast<unsigned>((n >> 8) & 0xFF), static_cast<unsigned>((n >> 16) & 0xFF));
        return buf;
    }
    return std::to_wstring(n);
}

// IUnknown and an IDispatch without members for the layer's own objects: interface I (by
// `iid`, with IUnknown and IDispatch) and the further interfaces More, which Other hands out.
template <class I, class... More>
class Object : public I, public More... {
public:
    explicit Object(const IID& iid) : m_iid(iid) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, m_iid))
            *ppv = static_cast<I*>(this);
        else if (!(*ppv = Other(riid)))
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG r = --m_refs;
        if (!r) delete this;
        return r;
    }
    HRESULT GetTypeInfoCount(UINT* n) override { return NoTypeInfo(n); }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }

protected:
    ~Object() override = default;
    // One of the further interfaces (no reference added), or null.
    virtual void* Other(REFIID) { return nullptr; }

private:
    std::atomic<ULONG> m_refs{1};
    IID m_iid;
};

class Document;

// The selection's range, the selection and the body: each reads the document when asked.
class TxtRange final : public Object<IHTMLTxtRange> {
public:
    explicit TxtRange(Document* doc);
    HRESULT get_htmlText(BSTR* p) override;
    HRESULT get_text(BSTR* p) override;
    HRESULT pasteHTML(BSTR html) override;

private:
    ~TxtRange() override;
    Document* m_doc;
};

class Selection final : public Object<IHTMLSelectionObject> {
public:
    explicit Selection(Document* doc);
    HRESULT createRange(IDispatch** range) override;
    HRESULT get_type(BSTR* p) override;

private:
    ~Selection() override;
    Document* m_doc;
};

// An element of the page (the body among them): the parsed element, and in the web view the
// same element found by a script expression.
class Element final : public Object<IHTMLElement> {
public:
    Element(Document* doc, CHtmlElement element, bool body);
    HRESULT get_tagName(BSTR* p) override { return GiveText(p, m_body ? L"BODY" : m_element.tagName()); }
    // The element read now: the body of the page as it stands (its markup may have been set).
    CHtmlElement Target() const;
    HRESULT get_innerHTML(BSTR* p) override;
    HRESULT get_innerText(BSTR* p) override;
    HRESULT put_innerHTML(BSTR v) override;
    HRESULT get_style(IHTMLStyle** p) override;
    HRESULT get_id(BSTR* p) override { return GiveText(p, Target().id()); }
    HRESULT get_className(BSTR* p) override { return GiveText(p, Target().className()); }
    HRESULT getAttribute(BSTR name, LONG, VARIANT* value) override {
        if (!value) return E_POINTER;
        VariantInit(value);
        const std::wstring n = name ? std::wstring(name, SysStringLen(name)) : std::wstring();
        const CHtmlElement e = Target();
        if (!e.hasAttribute(n)) {
            value->vt = VT_NULL;
            return S_OK;
        }
        *value = vemo::platform::com::TextVariant(e.getAttribute(n));
        return S_OK;
    }

private:
    ~Element() override;
    Document* m_doc;
    CHtmlElement m_element;
    bool m_body;
};

// An element's style: in the web view the element's own; the stand-in keeps the values.
class ElementStyle final : public Object<IHTMLStyle> {
public:
    ElementStyle(Document* doc, CHtmlElement element, bool body);
    HRESULT put_wordWrap(BSTR v) override;
    HRESULT get_wordWrap(BSTR* p) override;
    HRESULT put_display(BSTR v) override;
    HRESULT get_display(BSTR* p) override;

private:
    ~ElementStyle() override;
    Document* m_doc;
    CHtmlElement m_element;
    bool m_body;
};

class Collection final : public Object<IHTMLElementCollection> {
public:
    Collection(Document* doc, std::vector<CHtmlElement> elements);
    HRESULT get_length(LONG* p) override {
        if (!p) return E_POINTER;
        *p = static_cast<LONG>(m_elements.size());
        return S_OK;
    }
    HRESULT item(VARIANT name, VARIANT, IDispatch** element) override;

private:
    ~Collection() override;
    Document* m_doc;
    std::vector<CHtmlElement> m_elements;
};

class Document final : public Object<IHTMLDocument2, IConnectionPointContainer, IHTMLDocument3> {
public:
    Document(std::wstring url, const std::string& bytes, WebPage* web, HWND view)
        : Object(IID_IHTMLDocument2), m_url(std::move(url)), m_web(web), m_viewWnd(view),
          m_events(static_cast<IHTMLDocument2*>(this), this, DIID_HTMLDocumentEvents2) {
        m_page.writeUtf8(bytes);
        // The title is the text of the first <title> element.
        const size_t open = bytes.find("<title");
        if (open != std::string::npos) {
            const size_t start = bytes.find('>', open);
            const size_t end = start == std::string::npos ? std::string::npos : bytes.find("</title", start);
            if (end != std::string::npos) m_title = vemo::text::Utf8ToWide(bytes.substr(start + 1, end - start - 1));
        }
    }
    HRESULT get_URL(BSTR* p) override { return GiveText(p, m_url); }
    HRESULT get_title(BSTR* p) override { return GiveText(p, m_title); }
    HRESULT put_title(BSTR v) override {
        m_title = v ? v : L"";
        std::wstring done;
        Evaluate(L"(document.title = " + Js(m_title) + L")", &done);
        return S_OK;
    }
    HRESULT getElementById(BSTR id, IHTMLElement** element) override {
        if (!element) return E_POINTER;
        *element = nullptr;
        const std::wstring wanted = id ? id : L"";
        const CHtmlElement root = m_page.documentElement();
        if (wanted.empty() || !root.IsValid()) return S_OK;
        if (root.id() == wanted) {
            *element = new Element(this, root, false);
            return S_OK;
        }
        for (const CHtmlElement& e : root.all())
            if (e.id() == wanted) {
                *element = new Element(this, e, false);
                break;
            }
        return S_OK;
    }
    HRESULT getElementsByTagName(BSTR tag, IHTMLElementCollection** collection) override {
        if (!collection) return E_POINTER;
        std::wstring wanted = tag ? tag : L"";
        for (wchar_t& c : wanted) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
        std::vector<CHtmlElement> found;
        const CHtmlElement root = m_page.documentElement();
        if (root.IsValid()) {
            if (wanted == L"*" || root.tagName() == wanted) found.push_back(root);
            for (const CHtmlElement& e : root.all())
                if (wanted == L"*" || e.tagName() == wanted) found.push_back(e);
        }
        *collection = new Collection(this, std::move(found));
        return S_OK;
    }
    // The web view's script expression of a parsed element: the body, the element of its id,
    // else the element of its tag at its position among those of the page.
    std::wstring ElementExpression(const CHtmlElement& element, bool body) const {
        if (body) return L"document.body";
        if (!element.id().empty()) return L"document.getElementById(" + Js(element.id()) + L")";
        const std::wstring tag = element.tagName();
        size_t position = 0;
        const CHtmlElement root = m_page.documentElement();
        if (root.IsValid())
            for (const CHtmlElement& e : root.all()) {
                if (e.key() == element.key()) break;
                if (e.tagName() == tag) ++position;
            }
        return L"document.getElementsByTagName(" + Js(tag) + L")[" + std::to_wstring(position) + L"]";
    }
    // The stand-in's display of the elements ("" when never set).
    std::map<const void*, std::wstring> m_display;
    const CHtmlDocument* Page() const override { return &m_page; }
    HRESULT put_designMode(BSTR mode) override {
        std::wstring m = mode ? mode : L"";
        for (wchar_t& c : m) c = static_cast<wchar_t>(std::towlower(c));
        if (m != L"on" && m != L"off") return E_INVALIDARG;
        m_design = m == L"on";
        if (m_web) m_web->SetEditable(m_design);
        return S_OK;
    }
    HRESULT get_designMode(BSTR* mode) override {
        return GiveText(mode, (m_web ? m_web->Editable() : m_design) ? L"On" : L"Off");
    }
    HRESULT execCommand(BSTR cmdID, VARIANT_BOOL, VARIANT value, VARIANT_BOOL* pfRet) override {
        const std::wstring command = cmdID ? cmdID : L"";
        if (!m_web) return StandInCommand(command, value, pfRet);
        return Truth(L"document.execCommand(" + Js(command) + L", false, " + JsValue(command, value) + L")", pfRet);
    }
    HRESULT queryCommandState(BSTR cmdID, VARIANT_BOOL* pfRet) override {
        return Truth(L"document.queryCommandState(" + Js(cmdID ? cmdID : L"") + L")", pfRet);
    }
    HRESULT queryCommandEnabled(BSTR cmdID, VARIANT_BOOL* pfRet) override {
        if (!m_web) {
            if (!pfRet) return E_POINTER;
            *pfRet = m_design && StandInInsertion(cmdID ? cmdID : L"", L"x", nullptr) ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
        return Truth(L"document.queryCommandEnabled(" + Js(cmdID ? cmdID : L"") + L")", pfRet);
    }
    HRESULT queryCommandValue(BSTR cmdID, VARIANT* pcmdValue) override {
        if (!pcmdValue) return E_POINTER;
        VariantInit(pcmdValue);
        std::wstring value;
        if (!Evaluate(L"String(document.queryCommandValue(" + Js(cmdID ? cmdID : L"") + L"))", &value)) return E_FAIL;
        *pcmdValue = vemo::platform::com::TextVariant(value);
        return S_OK;
    }
    HRESULT get_selection(IHTMLSelectionObject** p) override {
        if (!p) return E_POINTER;
        *p = new Selection(this);
        return S_OK;
    }
    HRESULT get_body(IHTMLElement** p) override {
        if (!p) return E_POINTER;
        *p = nullptr;
        if (m_web) {
            std::wstring ignored;
            if (!m_web->Evaluate(L"document.body ? true : null", &ignored)) return S_OK;
        } else if (!m_page.body().IsValid()) {
            return S_OK;
        }
        *p = new Element(this, m_page.body(), true);
        return S_OK;
    }
    HRESULT focus() override {
        if (m_web) m_web->Focus();
        return S_OK;
    }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** pp) override {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        if (!IsEqualIID(riid, DIID_HTMLDocumentEvents2)) return CONNECT_E_NOCONNECTION;
        m_events.AddRef();
        *pp = &m_events;
        return S_OK;
    }
    // The page's context menu is asked for: the sinks answer; none is shown either way.
    void ContextMenu() {
        VARIANT answer;
        VariantInit(&answer);
        m_events.Fire(DISPID_HTMLDOCUMENTEVENTS2_ONCONTEXTMENU, {}, &answer);
        VariantClear(&answer);
    }
    // A link was clicked: the sinks hear of its address.
    void Click(const std::wstring& href) {
        VARIANT address = vemo::platform::com::TextVariant(href), answer;
        VariantInit(&answer);
        m_events.Fire(DISPID_HTMLDOCUMENTEVENTS2_ONCLICK, {address}, &answer);
        VariantClear(&answer);
        VariantClear(&address);
    }
    std::wstring Text() const {
        std::wstring text = m_title.empty() ? L"" : m_title + L"\n\n";
        const CHtmlElement body = m_page.body();
        std::set<const void*> hidden;
        for (const auto& [key, display] : m_display)
            if (display == L"none") hidden.insert(key);
        if (body.IsValid() && !hidden.count(body.key())) text += body.shownText(hidden);
        return text;
    }
    // The browser shows another page, or goes: the live page is no longer this document's.
    void Detach() {
        m_web = nullptr;
        m_viewWnd = nullptr;
    }
    // The stand-in's picture of the page is drawn again.
    void Repaint() {
        if (m_viewWnd && IsWindow(m_viewWnd)) InvalidateRect(m_viewWnd, nullptr, TRUE);
    }
    bool Live() const { return m_web != nullptr; }
    std::wstring m_wordWrap = L"normal";  // the stand-in's body style

    // The value of the page's script expression as text; false without a live page.
    bool Evaluate(const std::wstring& script, std::wstring* value) const {
        return m_web && m_web->Evaluate(script, value);
    }
    // The stand-in's caret stays at the end of the body: the markup goes there (in design mode
    // only). False when the page has no body or is not being edited.
    bool AppendToBody(const std::wstring& html) {
        const CHtmlElement body = m_page.body();
        if (!m_design || !body.IsValid()) return false;
        return SetBodyMarkup(body.innerHTML() + html);
    }
    // The body's markup replaced (the stand-in keeps the title; the rest of the head goes).
    bool SetBodyMarkup(const std::wstring& html) {
        if (m_web) {
            std::wstring done;
            return Evaluate(L"document.body ? (document.body.innerHTML = " + Js(html) + L", true) : null", &done);
        }
        m_display.clear();  // the elements are new
        return m_page.write(L"<html><head></head><body>" + html + L"</body></html>");
    }
    std::wstring BodyMarkup(bool html) const {
        std::wstring value;
        if (m_web) {
            Evaluate(html ? L"document.body ? document.body.innerHTML : null" : L"document.body ? document.body.innerText : null",
                     &value);
            return value;
        }
        const CHtmlElement body = m_page.body();
        return !body.IsValid() ? L"" : html ? body.innerHTML() : body.innerText();
    }

private:
    ~Document() override { m_events.DropAll(); }
    void* Other(REFIID riid) override {
        if (IsEqualIID(riid, IID_IConnectionPointContainer)) return static_cast<IConnectionPointContainer*>(this);
        if (IsEqualIID(riid, IID_IHTMLDocument3)) return static_cast<IHTMLDocument3*>(this);
        return nullptr;
    }
    // The markup a stand-in insertion command puts at the caret ("" for other commands).
    static bool StandInInsertion(const std::wstring& command, const std::wstring& value, std::wstring* html) {
        std::wstring lower = command;
        for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        std::wstring out;
        if (lower == L"insertimage" && !value.empty()) {
            out = L"<img src=\"";
            for (wchar_t c : value) {
                if (c == L'&') out += L"&amp;";
                else if (c == L'"') out += L"&quot;";
                else if (c == L'<') out += L"&lt;";
                else out += c;
            }
            out += L"\">";
        } else if (lower == L"inserthorizontalrule") {
            out = L"<hr>";
        } else {
            return false;
        }
        if (html) *html = out;
        return true;
    }
    // The stand-in's commands: the insertions above, at the caret; every other command
    // answers VARIANT_FALSE.
    HRESULT StandInCommand(const std::wstring& command, const VARIANT& value, VARIANT_BOOL* pfRet) {
        if (!pfRet) return E_POINTER;
        std::wstring text, html;
        vemo::platform::com::ArgText(value, &text);
        *pfRet = StandInInsertion(command, text, &html) && AppendToBody(html) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    // A truth value of the live page; without one VARIANT_FALSE.
    HRESULT Truth(const std::wstring& script, VARIANT_BOOL* pfRet) {
        if (!pfRet) return E_POINTER;
        std::wstring value;
        *pfRet = Evaluate(script, &value) && value == L"true" ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    std::wstring m_url, m_title;
    CHtmlDocument m_page;
    bool m_design = false;
    WebPage* m_web;
    HWND m_viewWnd;
    Point m_events;
};

TxtRange::TxtRange(Document* doc) : Object(IID_IHTMLTxtRange), m_doc(doc) { m_doc->AddRef(); }
TxtRange::~TxtRange() { m_doc->Release(); }

HRESULT TxtRange::get_htmlText(BSTR* p) {
    // The selected markup; inside a link, the whole link.
    std::wstring html;
    m_doc->Evaluate(L"(function () { var s = getSelection(); if (!s.rangeCount) return ''; var r = s.getRangeAt(0);"
                    L" var n = r.commonAncestorContainer; var e = n.nodeType == 1 ? n : n.parentElement;"
                    L" var a = e && e.closest('a'); if (a) return a.outerHTML;"
                    L" var d = document.createElement('div'); d.appendChild(r.cloneContents()); return d.innerHTML; })()",
                    &html);
    return GiveText(p, html);
}

HRESULT TxtRange::get_text(BSTR* p) {
    std::wstring text;
    m_doc->Evaluate(L"getSelection().toString()", &text);
    return GiveText(p, text);
}

HRESULT TxtRange::pasteHTML(BSTR html) {
    if (!m_doc->Live()) return m_doc->AppendToBody(html ? html : L"") ? S_OK : E_FAIL;
    std::wstring done;
    if (!m_doc->Evaluate(L"document.execCommand('insertHTML', false, " + Js(html ? html : L"") + L")", &done)) return E_FAIL;
    return done == L"true" ? S_OK : E_FAIL;
}

Selection::Selection(Document* doc) : Object(IID_IHTMLSelectionObject), m_doc(doc) { m_doc->AddRef(); }
Selection::~Selection() { m_doc->Release(); }

HRESULT Selection::createRange(IDispatch** range) {
    if (!range) return E_POINTER;
    *range = new TxtRange(m_doc);
    return S_OK;
}

HRESULT Selection::get_type(BSTR* p) {
    std::wstring type;
    if (!m_doc->Evaluate(L"(function () { var s = getSelection(); return s.rangeCount && !s.isCollapsed ? 'Text' : 'None'; })()",
                         &type))
        type = L"None";
    return GiveText(p, type);
}

Element::Element(Document* doc, CHtmlElement element, bool body)
    : Object(IID_IHTMLElement), m_doc(doc), m_element(element), m_body(body) {
    m_doc->AddRef();
}
Element::~Element() { m_doc->Release(); }

CHtmlElement Element::Target() const {
    const CHtmlDocument* page = m_doc->Page();
    return m_body ? (page ? page->body() : CHtmlElement()) : m_element;
}

HRESULT Element::get_innerHTML(BSTR* p) {
    if (m_body) return GiveText(p, m_doc->BodyMarkup(true));
    std::wstring value;
    if (!m_doc->Evaluate(L"(function (e) { return e ? e.innerHTML : null; })(" + m_doc->ElementExpression(m_element, false) + L")",
                         &value))
        value = m_element.innerHTML();
    return GiveText(p, value);
}

HRESULT Element::get_innerText(BSTR* p) {
    if (m_body) return GiveText(p, m_doc->BodyMarkup(false));
    std::wstring value;
    if (!m_doc->Evaluate(L"(function (e) { return e ? e.innerText : null; })(" + m_doc->ElementExpression(m_element, false) + L")",
                         &value))
        value = m_element.innerText();
    return GiveText(p, value);
}

HRESULT Element::put_innerHTML(BSTR v) {
    const std::wstring html = v ? v : L"";
    if (m_body) return m_doc->SetBodyMarkup(html) ? S_OK : E_FAIL;
    std::wstring done;
    if (m_doc->Evaluate(L"(function (e) { return e ? (e.innerHTML = " + Js(html) + L", true) : null; })(" +
                            m_doc->ElementExpression(m_element, false) + L")",
                        &done))
        return S_OK;
    return E_NOTIMPL;
}

HRESULT Element::get_style(IHTMLStyle** p) {
    if (!p) return E_POINTER;
    *p = new ElementStyle(m_doc, m_element, m_body);
    return S_OK;
}

ElementStyle::ElementStyle(Document* doc, CHtmlElement element, bool body)
    : Object(IID_IHTMLStyle), m_doc(doc), m_element(element), m_body(body) {
    m_doc->AddRef();
}
ElementStyle::~ElementStyle() { m_doc->Release(); }

HRESULT ElementStyle::put_wordWrap(BSTR v) {
    const std::wstring value = v ? v : L"";
    if (value != L"normal" && value != L"break-word") return E_INVALIDARG;
    const std::wstring e = m_doc->ElementExpression(m_element, m_body);
    std::wstring done;
    if (m_doc->Evaluate(L"(function (e) { return e ? (e.style.wordWrap = " + Js(value) + L") : null; })(" + e + L")", &done))
        return S_OK;
    m_doc->m_wordWrap = value;
    return S_OK;
}

HRESULT ElementStyle::get_wordWrap(BSTR* p) {
    std::wstring value;
    const std::wstring e = m_doc->ElementExpression(m_element, m_body);
    if (!m_doc->Evaluate(L"(function (e) { return e ? (e.style.wordWrap || 'normal') : null; })(" + e + L")", &value))
        value = m_doc->m_wordWrap;
    return GiveText(p, value);
}

HRESULT ElementStyle::put_display(BSTR v) {
    const std::wstring value = v ? v : L"";
    m_doc->m_display[m_body ? m_doc->Page()->body().key() : m_element.key()] = value;
    const std::wstring e = m_doc->ElementExpression(m_element, m_body);
    std::wstring done;
    m_doc->Evaluate(L"(function (e) { return e ? (e.style.display = " + Js(value) + L") : null; })(" + e + L")", &done);
    m_doc->Repaint();
    return S_OK;
}

HRESULT ElementStyle::get_display(BSTR* p) {
    auto it = m_doc->m_display.find(m_body ? m_doc->Page()->body().key() : m_element.key());
    return GiveText(p, it == m_doc->m_display.end() ? L"" : it->second);
}

Collection::Collection(Document* doc, std::vector<CHtmlElement> elements)
    : Object(IID_IHTMLElementCollection), m_doc(doc), m_elements(std::move(elements)) {
    m_doc->AddRef();
}
Collection::~Collection() { m_doc->Release(); }

HRESULT Collection::item(VARIANT name, VARIANT, IDispatch** element) {
    if (!element) return E_POINTER;
    *element = nullptr;
    LONG index = 0;
    if (!vemo::platform::com::ArgInt(name, &index)) return E_INVALIDARG;
    if (index < 0 || static_cast<size_t>(index) >= m_elements.size()) return S_OK;
    *element = static_cast<IHTMLElement*>(new Element(m_doc, m_elements[static_cast<size_t>(index)], false));
    return S_OK;
}

const wchar_t kViewClass[] = L"VemoWebBrowserView";
const UINT kFetchedMessage = WM_USER + 0x3A1;

bool IsWebAddress(const std::wstring& address) {
    std::wstring lower = address.substr(0, 8);
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return lower.rfind(L"http://", 0) == 0 || lower.rfind(L"https://", 0) == 0;
}

// The document of a web address as UTF-8 (decoded by its charset); empty for an answer other
// than 200, a failure, a time-out or a body above 4 MB. Nothing it names is fetched.
std::string FetchPage(const std::wstring& address) {
    IXMLHTTPRequestPtr request = CreateXMLHTTPRequest();
    if (!request || FAILED(request->open(L"GET", address, false))) return "";
    request->setTimeouts(10000, 10000, 10000, 10000);
    request->setMaxResponseSize(4 * 1024 * 1024);
    if (FAILED(request->send()) || request->status() != 200) return "";
    return vemo::text::WideToUtf8(request->responseText());
}

class Browser final : public Object<IWebBrowser2, IConnectionPointContainer, IAxHostedControl>, WebPage::Listener {
public:
    Browser() : Object(IID_IWebBrowser2), m_events(static_cast<IWebBrowser2*>(this), this, DIID_DWebBrowserEvents2) {}

    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** pp) override {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        if (!IsEqualIID(riid, DIID_DWebBrowserEvents2)) return CONNECT_E_NOCONNECTION;
        m_events.AddRef();
        *pp = &m_events;
        return S_OK;
    }

    HWND CreateControlWindow(HWND host, const RECT& rc) override {
        static std::once_flag once;
        std::call_once(once, [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.style = CS_DBLCLKS;
            wc.lpfnWndProc = ViewProc;
            wc.lpszClassName = kViewClass;
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            RegisterClassExW(&wc);
        });
        m_view = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, rc.left, rc.top, rc.right - rc.left,
                                 rc.bottom - rc.top, host, nullptr, nullptr, this);
        if (m_view) m_web = vemo::platform::html::detail::MakeWebPage(m_view, this);
        return m_view;
    }
    void HostDestroyed() override {
        if (!m_webFile.empty()) std::remove(vemo::platform::NativePath(m_webFile).c_str());
        m_webFile.clear();
        SetDocument(nullptr);
        m_web.reset();
        if (m_view && IsWindow(m_view)) {
            SetWindowLongPtrW(m_view, GWLP_USERDATA, 0);
            DestroyWindow(m_view);
        }
        m_view = nullptr;
        m_events.DropAll();
    }
    bool ShowsWebView() const { return m_web != nullptr; }

    HRESULT Navigate2(VARIANT* URL, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override {
        std::wstring address;
        if (URL && !vemo::platform::com::ArgText(*URL, &address)) return E_INVALIDARG;
        if (address.empty()) address = L"about:blank";
        m_state = READYSTATE_LOADING;
        m_picture.reset();
        m_fetch.reset();  // a fetch still running is superseded
        if (IsWebAddress(address)) {
            if (!m_view) {
                Complete(address, FetchPage(address), true);
                return S_OK;
            }
            // The answer comes on a thread of its own; the window hears of it.
            auto fetch = std::make_shared<SFetch>();
            fetch->address = address;
            m_fetch = fetch;
            const HWND view = m_view;
            std::thread([fetch, view] {
                std::string bytes = FetchPage(fetch->address);
                {
                    std::lock_guard<std::mutex> g(fetch->lock);
                    fetch->bytes = std::move(bytes);
                    fetch->done = true;
                }
                PostMessageW(view, kFetchedMessage, 0, 0);
            }).detach();
            return S_OK;
        }
        const std::wstring path = LocalPath(address);
        const bool picture = IsPicturePath(path);
        if (picture) {
            // A picture is its own page: shown at its size, the page's text empty.
            auto image = std::make_unique<CImage>();
            if (SUCCEEDED(image->Load(path.c_str()))) m_picture = std::move(image);
        }
        const std::string bytes = picture ? std::string() : Load(path);
        // The web view shows the file itself (a picture too); an empty or missing one is an
        // empty page.
        // The view is given the file by its native path (a layer path may use "\\").
        const std::wstring native = vemo::platform::WidePath(vemo::platform::NativePath(path));
        if (m_web && !m_web->Load(picture || !bytes.empty() ? native : std::wstring())) {
            std::fprintf(stderr, "browser: the page is drawn by the stand-in instead of the web view\n");
            m_web.reset();
        }
        Complete(address, bytes, false);
        return S_OK;
    }

    // The document of the address is the page; DocumentComplete is raised. A web page is shown
    // by the web view from a file of its own (the view never fetches).
    void Complete(const std::wstring& address, const std::string& bytes, bool web) {
        if (web && m_web) {
            std::wstring file;
            if (!bytes.empty()) {
                // One file per control, replaced by each page and removed when the host goes.
                if (m_webFile.empty())
                    m_webFile = vemo::text::Utf8ToWide(vemo::platform::RootSubdir("tmp")) + L"/page-" +
                                std::to_wstring(::getpid()) + L"-" + std::to_wstring(reinterpret_cast<uintptr_t>(this)) +
                                L".html";
                file = m_webFile;
                std::ofstream out(vemo::platform::NativePath(file), std::ios::binary | std::ios::trunc);
                out << bytes;
            }
            if (!m_web->Load(file)) {
                std::fprintf(stderr, "browser: the page is drawn by the stand-in instead of the web view\n");
                m_web.reset();
            }
        }
        SetDocument(new Document(address, bytes, m_web.get(), m_view));
        m_url = address;
        m_scroll = 0;
        m_state = READYSTATE_COMPLETE;
        if (m_view) InvalidateRect(m_view, nullptr, TRUE);
        VARIANT frame, url;
        VariantInit(&frame);
        VariantInit(&url);
        frame.vt = VT_DISPATCH;
        frame.pdispVal = static_cast<IWebBrowser2*>(this);
        url.vt = VT_BYREF | VT_VARIANT;
        VARIANT inner;
        VariantInit(&inner);
        inner.vt = VT_BSTR;
        inner.bstrVal = SysAllocString(address.c_str());
        url.pvarVal = &inner;
        AddRef();
        m_events.Fire(DISPID_DOCUMENTCOMPLETE, {frame, url});
        Release();
        VariantClear(&inner);
    }

    // A fetch on its thread, kept while it is the browser's latest.
    struct SFetch {
        std::wstring address;
        std::mutex lock;
        std::string bytes;
        bool done = false;
    };
    void OnFetched() {
        std::shared_ptr<SFetch> fetch = m_fetch;
        if (!fetch) return;
        std::string bytes;
        {
            std::lock_guard<std::mutex> g(fetch->lock);
            if (!fetch->done) return;
            bytes = std::move(fetch->bytes);
        }
        m_fetch.reset();
        Complete(fetch->address, bytes, true);
    }

    HRESULT put_Silent(VARIANT_BOOL b) override {
        m_silent = b;
        return S_OK;
    }
    HRESULT get_Silent(VARIANT_BOOL* p) override {
        if (!p) return E_POINTER;
        *p = m_silent;
        return S_OK;
    }
    HRESULT get_ReadyState(READYSTATE* p) override {
        if (!p) return E_POINTER;
        *p = m_state;
        return S_OK;
    }
    HRESULT get_Document(IDispatch** pp) override {
        if (!pp) return E_POINTER;
        *pp = m_doc ? static_cast<IHTMLDocument2*>(m_doc) : nullptr;
        if (m_doc) m_doc->AddRef();
        return S_OK;
    }
    HRESULT get_LocationURL(BSTR* p) override {
        if (!p) return E_POINTER;
        *p = SysAllocString(m_url.c_str());
        return S_OK;
    }
    HRESULT ExecWB(OLECMDID cmdID, OLECMDEXECOPT, VARIANT*, VARIANT*) override {
        if (cmdID != OLECMDID_PRINTPREVIEW || !m_web) return OLECMDERR_E_NOTSUPPORTED;
        return m_web->PrintPreview() ? S_OK : E_FAIL;
    }

private:
    void* Other(REFIID riid) override {
        if (IsEqualIID(riid, IID_IConnectionPointContainer)) return static_cast<IConnectionPointContainer*>(this);
        if (IsEqualIID(riid, IID_IAxHostedControl)) return static_cast<IAxHostedControl*>(this);
        return nullptr;
    }
    ~Browser() override {
        m_events.DropAll();
        SetDocument(nullptr);
    }

    void SetDocument(Document* doc) {
        if (m_doc) {
            m_doc->Detach();
            m_doc->Release();
        }
        m_doc = doc;
    }

    // The web view's events, for the document shown.
    void LinkClicked(const std::wstring& href) override {
        if (!m_doc) return;
        AddRef();
        Document* doc = m_doc;
        doc->AddRef();
        doc->Click(href);
        doc->Release();
        Release();
    }
    void ContextMenu() override {
        if (m_doc) m_doc->ContextMenu();
    }

    static std::wstring Lower(std::wstring s) {
        for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        return s;
    }

    // The file of a local address: a path or a file: URL; "" for anything else.
    static std::wstring LocalPath(const std::wstring& address) {
        const std::wstring lower = Lower(address);
        if (lower.rfind(L"file:///", 0) == 0) return address.substr(7);
        if (lower.rfind(L"file://", 0) == 0) return address.substr(7);
        if (lower.find(L"://") == std::wstring::npos && lower.rfind(L"about:", 0) != 0) return address;
        return L"";
    }

    // By the lower-case extension of the file name.
    static bool IsPicturePath(const std::wstring& path) {
        const size_t dot = path.rfind(L'.');
        if (dot == std::wstring::npos || path.find_first_of(L"\\/", dot) != std::wstring::npos) return false;
        const std::wstring ext = Lower(path.substr(dot + 1));
        for (const wchar_t* t : {L"jpg", L"jpeg", L"png", L"bmp", L"gif", L"ico"})
            if (ext == t) return true;
        return false;
    }

    // A local page's bytes; nothing else is fetched.
    static std::string Load(const std::wstring& path) {
        if (path.empty()) return "";
        std::ifstream in(vemo::platform::NativePath(path), std::ios::binary);
        if (!in) return "";
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Pages are UTF-8 here, or a UTF-16LE file with its mark.
        if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
            std::u16string u(reinterpret_cast<const char16_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
            return vemo::text::WideToUtf8(vemo::text::Utf16ToWide(u));
        }
        if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
        return bytes;
    }

    static LRESULT CALLBACK ViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_NCCREATE)
            SetWindowLongPtrW(h, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<const CREATESTRUCTW*>(lp)->lpCreateParams));
        auto* self = reinterpret_cast<Browser*>(GetWindowLongPtrW(h, GWLP_USERDATA));
        if (!self || msg == WM_NCCREATE) return DefWindowProcW(h, msg, wp, lp);
        switch (msg) {
            case WM_PAINT: {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(h, &ps);
                self->Paint(dc);
                EndPaint(h, &ps);
                return 0;
            }
            case WM_ERASEBKGND:
                return 1;
            case kFetchedMessage:
                self->AddRef();
                self->OnFetched();
                self->Release();
                return 0;
            case WM_MOUSEWHEEL:
                self->m_scroll = std::max(0, self->m_scroll - static_cast<short>(HIWORD(wp)) / WHEEL_DELTA * 48);
                InvalidateRect(h, nullptr, FALSE);
                return 0;
            case WM_RBUTTONUP:
            case WM_CONTEXTMENU:
                if (self->m_doc) self->m_doc->ContextMenu();
                return 0;
            default:
                return DefWindowProcW(h, msg, wp, lp);
        }
    }

    void Paint(HDC dc) {
        RECT rc{};
        GetClientRect(m_view, &rc);
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(dc, &rc, white);
        DeleteObject(white);
        if (m_picture) {
            m_picture->Draw(dc, 8, 8 - m_scroll, m_picture->GetWidth(), m_picture->GetHeight());
            return;
        }
        if (!m_doc) return;
        const std::wstring text = m_doc->Text();
        HFONT font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"宋体");
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        RECT area{rc.left + 8, rc.top + 8 - m_scroll, rc.right - 8, rc.bottom + 100000};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        DeleteObject(font);
    }

    Point m_events;
    HWND m_view = nullptr;
    Document* m_doc = nullptr;
    std::wstring m_url = L"about:blank";
    VARIANT_BOOL m_silent = VARIANT_FALSE;
    READYSTATE m_state = READYSTATE_UNINITIALIZED;
    int m_scroll = 0;
    std::unique_ptr<CImage> m_picture;
    std::unique_ptr<WebPage> m_web;
    std::shared_ptr<SFetch> m_fetch;
    std::wstring m_webFile;  // the web view's copy of the last web page
};

IUnknown* MakeBrowser() { return static_cast<IWebBrowser2*>(new Browser); }

const bool g_registered = (vemo::platform::com::RegisterClassMaker(CLSID_WebBrowser, &MakeBrowser),
                           vemo::platform::com::RegisterProgId(L"Shell.Explorer", CLSID_WebBrowser),
                           vemo::platform::com::RegisterProgId(L"Shell.Explorer.2", CLSID_WebBrowser), true);

}  // namespace

namespace vemo::platform::html {

bool RegisterWebBrowser() { return g_registered; }

bool ShowsWebView(IWebBrowser2* browser) { return browser && static_cast<Browser*>(browser)->ShowsWebView(); }

#ifndef VEMO_WITH_WEBKIT
namespace detail {
std::unique_ptr<WebPage> MakeWebPage(HWND, WebPage::Listener*) { return nullptr; }
}  // namespace detail
#endif

}  // namespace vemo::platform::html
