#pragma once
// Inside the HTML facility: the document object of the WebBrowser control (Html/WebBrowser.h)
// and the objects it hands out (its selection and range, its elements, their styles and
// collections), over the parsed page and, on the display, the web view's live page. Not a
// public header.

#include <atomic>
#include <cwctype>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Platform/Com/Dispatch.h"
#include "Platform/Controls/Clipboard.h"
#include "Platform/Html/EditingCommands.h"
#include "Platform/Html/HtmlDocument.h"
#include "Platform/Html/HtmlElements.h"
#include "Platform/Html/TextBits.h"
#include "Platform/Html/WebBrowser.h"
#include "Platform/Html/WebPage.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"

namespace vemo::platform::html::detail::browser {

using Point = vemo::platform::com::ConnectionPoint;

HRESULT NoTypeInfo(UINT* n);
HRESULT GiveText(BSTR* p, const std::wstring& text);
// A script's string literal of a text.
std::wstring Js(const std::wstring& text);
// Pasted plain text as markup: its lines (ended by a line feed, carriage returns dropped) as
// escaped text with a <br> between them, as the stand-in's editing pastes it.
std::wstring PastedTextHtml(const std::wstring& text);
// The value of an editing command as text: a text, or a number (a COLORREF for the colour
// commands, "#rrggbb"); false for anything else.
bool CommandValue(const std::wstring& command, const VARIANT& value, std::wstring* text);
// The same for the script: a string literal, or null.
std::wstring JsValue(const std::wstring& command, const VARIANT& value);
// The script that selects the first occurrence of a text in the page's text (its text nodes
// joined, as the stand-in's editing finds it), or only its start or end when `collapse` is
// "start" or "end"; true when it was found.
std::wstring JsSelectText(const std::wstring& text, const std::wstring& collapse);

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
    HRESULT findText(BSTR text, LONG count, LONG flags, VARIANT_BOOL* success) override;
    HRESULT collapse(VARIANT_BOOL start) override;
    HRESULT select() override;

private:
    ~TxtRange() override;
    Document* m_doc;
    std::wstring m_found;     // the text found last ("" before a find)
    std::wstring m_collapse;  // "start" or "end" after collapse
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
        // Plain text is pasted from the process's clipboard, which reads every text target of
        // another program by its charset: the view's own paste takes only text/plain ones, and
        // those as Latin-1. It is inserted as markup, a step of its own in the view's history
        // as the view's paste is (inserted text would join the typing around it). HTML goes
        // through the view's own paste.
        if (Lower(command) == L"paste" && !IsClipboardFormatAvailable(RegisterClipboardFormatW(L"HTML Format")) &&
            IsClipboardFormatAvailable(CF_UNICODETEXT)) {
            return Truth(L"document.execCommand('insertHTML', false, " + Js(PastedTextHtml(vemo::platform::controls::ClipboardText())) +
                             L")",
                         pfRet);
        }
        // Without a value the command has none (a null would be taken as the text "null": a
        // rule's id).
        const std::wstring v = JsValue(command, value);
        return Truth(L"document.execCommand(" + Js(command) + L", false" + (v == L"null" ? L"" : L", " + v) + L")", pfRet);
    }
    HRESULT queryCommandState(BSTR cmdID, VARIANT_BOOL* pfRet) override {
        if (!m_web) {
            if (!pfRet) return E_POINTER;
            Editing* e = StandInEditing();
            *pfRet = e && e->State(cmdID ? cmdID : L"") ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
        return Truth(L"document.queryCommandState(" + Js(cmdID ? cmdID : L"") + L")", pfRet);
    }
    HRESULT queryCommandEnabled(BSTR cmdID, VARIANT_BOOL* pfRet) override {
        if (!m_web) {
            if (!pfRet) return E_POINTER;
            Editing* e = StandInEditing();
            *pfRet = e && e->Enabled(cmdID ? cmdID : L"") ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
        return Truth(L"document.queryCommandEnabled(" + Js(cmdID ? cmdID : L"") + L")", pfRet);
    }
    HRESULT queryCommandValue(BSTR cmdID, VARIANT* pcmdValue) override {
        if (!pcmdValue) return E_POINTER;
        VariantInit(pcmdValue);
        std::wstring value;
        if (!m_web) {
            Editing* e = StandInEditing();
            if (!e || !e->Value(cmdID ? cmdID : L"", &value)) return E_FAIL;
        } else if (Lower(cmdID ? cmdID : L"") == L"fontname") {
            // The face the selection's start is written in: the view's own answer is its
            // computed font, a generic family name ("-webkit-standard") for text written in none.
            if (!Evaluate(L"(function () { var s = getSelection(); if (!s.rangeCount) return null;"
                          L" var n = s.getRangeAt(0).startContainer, e = n.nodeType == 1 ? n : n.parentElement;"
                          L" var f = e && e.closest('font[face]'); return f ? f.getAttribute('face') : null; })()",
                          &value))
                return E_FAIL;
        } else if (!Evaluate(L"String(document.queryCommandValue(" + Js(cmdID ? cmdID : L"") + L"))", &value)) {
            return E_FAIL;
        }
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
    using Editing = vemo::platform::html::EditingCommands;
    // The stand-in's editing of the body while the document is in design mode (null
    // otherwise): the body's tree, edited at its selection. Made again, the caret after the
    // body's last child, when the body's markup was replaced since the last command.
    Editing* StandInEditing() {
        const CHtmlElement body = m_page.body();
        if (m_web || !m_design || !body.IsValid()) return nullptr;
        const std::wstring markup = body.innerHTML();
        if (!m_editing || markup != m_editedMarkup) {
            m_editing.reset();
            m_editBody = vemo::platform::html::PageNode::Element(L"body");
            for (auto& n : vemo::platform::html::ParseFragment(markup)) m_editBody->AppendChild(std::move(n));
            m_editing = std::make_unique<Editing>(*m_editBody);
            m_editedMarkup = markup;
            m_editedTree = m_editBody->InnerHTML();
        }
        return m_editing.get();
    }
    // The edited tree becomes the page's body.
    void CommitEditing() {
        if (!m_editing) return;
        // The page's own markup stays until a command changed the tree.
        const std::wstring markup = m_editBody->InnerHTML();
        if (markup == m_editedTree) return;
        m_editedTree = markup;
        SetBodyMarkup(markup);
        m_editedMarkup = m_page.body().IsValid() ? m_page.body().innerHTML() : markup;
        Repaint();
    }
    // Replaces the stand-in's selection with the markup; false when the page is not being
    // edited.
    bool StandInPaste(const std::wstring& html) {
        Editing* e = StandInEditing();
        if (!e) return false;
        e->InsertHtml(html);
        CommitEditing();
        return true;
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
    // The stand-in's commands: its editing's, in design mode only.
    HRESULT StandInCommand(const std::wstring& command, const VARIANT& value, VARIANT_BOOL* pfRet) {
        if (!pfRet) return E_POINTER;
        std::wstring text;
        CommandValue(command, value, &text);
        Editing* e = StandInEditing();
        *pfRet = e && e->Exec(command, text) ? VARIANT_TRUE : VARIANT_FALSE;
        CommitEditing();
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
    std::unique_ptr<vemo::platform::html::PageNode> m_editBody;
    std::unique_ptr<Editing> m_editing;
    std::wstring m_editedMarkup;  // the body's markup when the editing last saw it
    std::wstring m_editedTree;    // the edited tree's markup then
    WebPage* m_web;
    HWND m_viewWnd;
    Point m_events;
};

}  // namespace vemo::platform::html::detail::browser
