/*
 * Answers HTML object model calls for text ranges, the selection, elements, styles and element
 * collections on behalf of one Document. Most methods build a JavaScript expression, splice texts
 * in as literals through Js, and run it with Document::Evaluate; without a live page, or when
 * Evaluate fails, they turn to StandInEditing, the parsed elements or values kept on the Document.
 * Objects take a reference on the Document when constructed and release it when destroyed, so it
 * outlives them. A TxtRange stores what findText and collapse were given, and the page's selection
 * moves only in select, so the calls must come in that order.
 */
#include "Platform/Html/BrowserDocument.h"

#include <cstdio>
#include <cwchar>
#include <cwctype>

namespace vemo::platform::html::detail::browser {

// A count of zero tells a caller that there is no type information to ask for.
HRESULT NoTypeInfo(UINT* n) {
    if (n) *n = 0;
    return S_OK;
}

// The BSTR is newly allocated and belongs to the caller, who frees it. An empty text gives an
// empty string, not a null pointer.
HRESULT GiveText(BSTR* p, const std::wstring& text) {
    if (!p) return E_POINTER;
    *p = SysAllocString(text.c_str());
    return S_OK;
}

// Reads the input once and appends to a separate string, so an ampersand written as part of an
// entity is not escaped again. Carriage returns are dropped, so a CR LF pair gives one line break.
std::wstring PastedTextHtml(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        switch (c) {
            case L'&': out += L"&amp;"; break;
            case L'<': out += L"&lt;"; break;
            case L'>': out += L"&gt;"; break;
            case L'\n': out += L"<br>"; break;
            case L'\r': break;
            default: out += c;
        }
    }
    return out;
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

// The value of an editing command as text: a text, or a number (a COLORREF for the colour
// commands, "#rrggbb"); false for anything else.
bool CommandValue(const std::wstring& command, const VARIANT& value, std::wstring* text) {
    // Text is tried first; the number and colour handling below is reached only when the value
    // cannot be read as text.
    if (vemo::platform::com::ArgText(value, text)) return true;
    LONG n = 0;
    if (!vemo::platform::com::ArgInt(value, &n)) return false;
    std::wstring lower = command;
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    if (lower == L"forecolor" || lower == L"backcolor") {
        wchar_t buf[16];
        // A COLORREF keeps red in its lowest byte, so the bytes are written from low to high:
        // 0x00112233 becomes "#332211".
        std::swprintf(buf, 16, L"#%02x%02x%02x", static_cast<unsigned>(n & 0xFF), static_cast<unsigned>((n >> 8) & 0xFF),
                      static_cast<unsigned>((n >> 16) & 0xFF));
        *text = buf;
    } else {
        *text = std::to_wstring(n);
    }
    return true;
}

// The same for the script: a string literal, or null.
std::wstring JsValue(const std::wstring& command, const VARIANT& value) {
    // The null is unquoted, so the script can tell a missing value from an empty text, which
    // becomes a pair of quotes.
    std::wstring text;
    return CommandValue(command, value, &text) ? Js(text) : L"null";
}

// The script that selects the first occurrence of a text in the page's text (its text nodes
// joined, as the stand-in's editing finds it), or only its start or end when `collapse` is
// "start" or "end"; true when it was found.
std::wstring JsSelectText(const std::wstring& text, const std::wstring& collapse) {
    // Each text node is stored with its offset in the joined text. With nodes "ab" and "cd", the
    // text "bc" has i = 1 and j = 3, so the range runs from offset 1 in "ab" to offset 1 in "cd".
    // The start test is i < e but the end test is j <= e, so a match that ends exactly at a node's
    // end stays in that node. An empty text returns false.
    return L"(function (t, c) { var w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT), nodes = [], all = '';"
           L" while (w.nextNode()) { nodes.push([w.currentNode, all.length]); all += w.currentNode.data; }"
           L" var i = all.indexOf(t); if (!t || i < 0) return false; var j = i + t.length, a = null, b = null;"
           L" for (var k = 0; k < nodes.length; k++) { var s = nodes[k][1], e = s + nodes[k][0].data.length;"
           L" if (!a && i >= s && i < e) a = [nodes[k][0], i - s]; if (j > s && j <= e) { b = [nodes[k][0], j - s]; break; } }"
           L" var r = document.createRange(); r.setStart(a[0], a[1]); r.setEnd(b[0], b[1]);"
           L" if (c) r.collapse(c == 'start'); var sel = getSelection(); sel.removeAllRanges(); sel.addRange(r); return true; })(" +
           Js(text) + L", " + Js(collapse) + L")";
}

TxtRange::TxtRange(Document* doc) : Object(IID_IHTMLTxtRange), m_doc(doc) { m_doc->AddRef(); }
TxtRange::~TxtRange() { m_doc->Release(); }

HRESULT TxtRange::get_htmlText(BSTR* p) {
    if (!m_doc->Live()) {
        auto* e = m_doc->StandInEditing();
        return GiveText(p, e ? e->SelectedHtml() : L"");
    }
    // The selected markup; inside a link, the whole link.
    std::wstring html;
    // A text node has no closest(), so the search for a link begins at its parent element.
    // Otherwise the selection is cloned into a detached div, which leaves the page itself
    // unchanged.
    m_doc->Evaluate(L"(function () { var s = getSelection(); if (!s.rangeCount) return ''; var r = s.getRangeAt(0);"
                    L" var n = r.commonAncestorContainer; var e = n.nodeType == 1 ? n : n.parentElement;"
                    L" var a = e && e.closest('a'); if (a) return a.outerHTML;"
                    L" var d = document.createElement('div'); d.appendChild(r.cloneContents()); return d.innerHTML; })()",
                    &html);
    return GiveText(p, html);
}

HRESULT TxtRange::get_text(BSTR* p) {
    if (!m_doc->Live()) {
        auto* e = m_doc->StandInEditing();
        return GiveText(p, e ? e->SelectedText() : L"");
    }
    std::wstring text;
    m_doc->Evaluate(L"getSelection().toString()", &text);
    return GiveText(p, text);
}

HRESULT TxtRange::pasteHTML(BSTR html) {
    if (!m_doc->Live()) return m_doc->StandInPaste(html ? html : L"") ? S_OK : E_FAIL;
    std::wstring done;
    // Evaluate succeeding only means that the script ran; execCommand's own answer comes back in
    // done and must be "true" as well.
    if (!m_doc->Evaluate(L"document.execCommand('insertHTML', false, " + Js(html ? html : L"") + L")", &done)) return E_FAIL;
    return done == L"true" ? S_OK : E_FAIL;
}

HRESULT TxtRange::findText(BSTR text, LONG, LONG, VARIANT_BOOL* success) {
    if (!success) return E_POINTER;
    const std::wstring wanted = text ? text : L"";
    // An earlier collapse must not carry over to a newly found text.
    m_collapse.clear();
    std::wstring found;
    if (m_doc->Live()) {
        m_doc->Evaluate(L"(function (t) { return !!t && document.body.textContent.indexOf(t) >= 0; })(" + Js(wanted) + L")",
                        &found);
    } else if (auto* e = m_doc->StandInEditing()) {
        // Found in the text as the editing sees it; the selection stays until select().
        const auto kept = e->Selection();
        // FindText moves the selection to the match, so the saved one is put back right after.
        found = e->FindText(wanted) ? L"true" : L"false";
        e->Select(kept);
    }
    *success = found == L"true" ? VARIANT_TRUE : VARIANT_FALSE;
    // After a failed search this is empty, which makes select() return E_FAIL instead of selecting
    // an older match.
    m_found = *success ? wanted : L"";
    return S_OK;
}

HRESULT TxtRange::collapse(VARIANT_BOOL start) {
    // Only noted here; select() applies it.
    m_collapse = start ? L"start" : L"end";
    return S_OK;
}

HRESULT TxtRange::select() {
    if (m_found.empty()) return E_FAIL;
    if (m_doc->Live()) {
        std::wstring done;
        return m_doc->Evaluate(JsSelectText(m_found, m_collapse), &done) && done == L"true" ? S_OK : E_FAIL;
    }
    auto* e = m_doc->StandInEditing();
    // findText restored the old selection, so the text has to be found again to select it.
    // Collapsing then works on that match.
    if (!e || !e->FindText(m_found)) return E_FAIL;
    if (!m_collapse.empty()) e->Collapse(m_collapse == L"start");
    return S_OK;
}

Selection::Selection(Document* doc) : Object(IID_IHTMLSelectionObject), m_doc(doc) { m_doc->AddRef(); }
Selection::~Selection() { m_doc->Release(); }

// The range holds no copy of the current selection; its getters read whatever is selected at the
// time they are called.
HRESULT Selection::createRange(IDispatch** range) {
    if (!range) return E_POINTER;
    *range = new TxtRange(m_doc);
    return S_OK;
}

// A bare caret counts as "None", as does a script that could not be evaluated.
HRESULT Selection::get_type(BSTR* p) {
    if (!m_doc->Live()) {
        auto* e = m_doc->StandInEditing();
        return GiveText(p, e && !e->Selection().Collapsed() ? L"Text" : L"None");
    }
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

// The body is looked up on every call instead of being stored, so it belongs to the page the
// document holds now. Without a page the result is an empty element.
CHtmlElement Element::Target() const {
    const CHtmlDocument* page = m_doc->Page();
    return m_body ? (page ? page->body() : CHtmlElement()) : m_element;
}

// The body's markup comes from the document. Other elements are asked in the page first, and the
// parsed element answers when Evaluate fails.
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
    // The comma expression makes the script return true rather than the whole assigned markup.
    // Elements other than the body can be changed only this way, hence E_NOTIMPL when it fails.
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
    // The comparison is exact, so other letter cases are refused, and so is null, which was turned
    // into an empty text above.
    if (value != L"normal" && value != L"break-word") return E_INVALIDARG;
    const std::wstring e = m_doc->ElementExpression(m_element, m_body);
    std::wstring done;
    if (m_doc->Evaluate(L"(function (e) { return e ? (e.style.wordWrap = " + Js(value) + L") : null; })(" + e + L")", &done))
        return S_OK;
    // Reached only when the script failed. The document holds a single value, which get_wordWrap
    // returns when its own script fails.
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
    // Recorded whether or not the script below succeeds, because get_display reads this map and
    // never asks the page.
    m_doc->m_display[m_body ? m_doc->Page()->body().key() : m_element.key()] = value;
    const std::wstring e = m_doc->ElementExpression(m_element, m_body);
    std::wstring done;
    m_doc->Evaluate(L"(function (e) { return e ? (e.style.display = " + Js(value) + L") : null; })(" + e + L")", &done);
    m_doc->Repaint();
    return S_OK;
}

HRESULT ElementStyle::get_display(BSTR* p) {
    // Uses find rather than the index operator so that reading adds no entry. A display that was
    // never set here reads as an empty text.
    auto it = m_doc->m_display.find(m_body ? m_doc->Page()->body().key() : m_element.key());
    return GiveText(p, it == m_doc->m_display.end() ? L"" : it->second);
}

// The list is handed over at construction, so its length and order stay fixed for the life of the
// collection.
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
    // An index outside the list is not an error: with three elements, 3 or -1 gives S_OK and a
    // null element, so callers must check the pointer. A name that cannot be read as a number is
    // refused above.
    if (index < 0 || static_cast<size_t>(index) >= m_elements.size()) return S_OK;
    *element = static_cast<IHTMLElement*>(new Element(m_doc, m_elements[static_cast<size_t>(index)], false));
    return S_OK;
}

}  // namespace vemo::platform::html::detail::browser
