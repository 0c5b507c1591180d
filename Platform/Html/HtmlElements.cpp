#include "Platform/Html/HtmlElements.h"

#include <string>

#include "Platform/Com/DispatchObject.h"

// The interface ids of the document object model.
const IID IID_IHTMLElementCollection = {0x3050F21F, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
const IID IID_IHTMLInputElement = {0x3050F5D2, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
const IID IID_IHTMLTable = {0x3050F21E, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};

namespace {

using Document = std::shared_ptr<CHtmlDocument>;

HRESULT Text(const std::wstring& text, BSTR* p) {
    if (!p) return E_POINTER;
    *p = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return S_OK;
}

using vemo::platform::com::DispatchObject;

class Element;

class Collection : public DispatchObject<IHTMLElementCollection> {
public:
    Collection(Document document, std::vector<CHtmlElement> elements)
        : DispatchObject(IID_IHTMLElementCollection), m_document(std::move(document)), m_elements(std::move(elements)) {}
    HRESULT get_length(LONG* p) override {
        if (!p) return E_POINTER;
        *p = static_cast<LONG>(m_elements.size());
        return S_OK;
    }
    HRESULT item(VARIANT name, VARIANT index, IDispatch** pdisp) override;

private:
    Document m_document;
    std::vector<CHtmlElement> m_elements;
};

// One element with the faces its tag has.
class Element : public DispatchObject<IHTMLElement>, public IHTMLInputElement, public IHTMLTable {
    using Base = DispatchObject<IHTMLElement>;

public:
    Element(Document document, CHtmlElement element)
        : Base(IID_IHTMLElement), m_document(std::move(document)), m_element(element), m_tag(element.tagName()) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (ppv && IsEqualIID(riid, IID_IHTMLInputElement) && m_tag == L"INPUT") {
            *ppv = static_cast<IHTMLInputElement*>(this);
        } else if (ppv && IsEqualIID(riid, IID_IHTMLTable) && m_tag == L"TABLE") {
            *ppv = static_cast<IHTMLTable*>(this);
        } else {
            return Base::QueryInterface(riid, ppv);
        }
        Base::AddRef();
        return S_OK;
    }
    // The other faces share the element's count and its dispatch.
    ULONG AddRef() override { return Base::AddRef(); }
    ULONG Release() override { return Base::Release(); }
    HRESULT GetTypeInfoCount(UINT* n) override { return Base::GetTypeInfoCount(n); }
    HRESULT GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override { return Base::GetTypeInfo(i, l, t); }
    HRESULT GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID l, DISPID* d) override {
        return Base::GetIDsOfNames(r, n, c, l, d);
    }
    HRESULT Invoke(DISPID d, REFIID r, LCID l, WORD f, DISPPARAMS* p, VARIANT* v, EXCEPINFO* e, UINT* a) override {
        return Base::Invoke(d, r, l, f, p, v, e, a);
    }

    HRESULT get_id(BSTR* p) override { return Text(m_element.id(), p); }
    HRESULT get_className(BSTR* p) override { return Text(m_element.className(), p); }
    HRESULT get_tagName(BSTR* p) override { return Text(m_tag, p); }
    HRESULT get_innerHTML(BSTR* p) override { return Text(m_element.innerHTML(), p); }
    HRESULT get_innerText(BSTR* p) override { return Text(m_element.innerText(), p); }
    HRESULT put_innerHTML(BSTR) override { return E_NOTIMPL; }
    HRESULT get_style(IHTMLStyle** p) override {
        if (p) *p = nullptr;
        return E_NOTIMPL;
    }
    HRESULT getAttribute(BSTR name, LONG, VARIANT* value) override {
        if (!value) return E_POINTER;
        VariantInit(value);
        const std::wstring n = name ? std::wstring(name, SysStringLen(name)) : std::wstring();
        if (!m_element.hasAttribute(n)) {
            value->vt = VT_NULL;
            return S_OK;
        }
        *value = vemo::platform::com::TextVariant(m_element.getAttribute(n));
        return S_OK;
    }
    HRESULT get_type(BSTR* p) override {
        std::wstring type = m_element.getAttribute(L"type");
        return Text(type.empty() ? L"text" : type, p);
    }
    HRESULT get_value(BSTR* p) override { return Text(m_element.getAttribute(L"value"), p); }
    HRESULT get_checked(VARIANT_BOOL* p) override {
        if (!p) return E_POINTER;
        *p = m_element.hasAttribute(L"checked") ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_rows(IHTMLElementCollection** p) override {
        std::vector<CHtmlElement> rows;
        for (const CHtmlElement& e : m_element.all())
            if (e.tagName() == L"TR") rows.push_back(e);
        return vemo::platform::html::CreateElementCollection(m_document, std::move(rows), p);
    }

private:
    Document m_document;
    CHtmlElement m_element;
    std::wstring m_tag;
};

HRESULT Collection::item(VARIANT name, VARIANT index, IDispatch** pdisp) {
    if (!pdisp) return E_POINTER;
    *pdisp = nullptr;
    LONG position = 0;
    std::wstring wanted;
    const CHtmlElement* found = nullptr;
    if (vemo::platform::com::ArgText(name, &wanted) && name.vt == VT_BSTR) {
        LONG nth = 0;
        vemo::platform::com::ArgInt(index, &nth);
        for (const CHtmlElement& e : m_elements)
            if ((e.id() == wanted || e.getAttribute(L"name") == wanted) && nth-- == 0) {
                found = &e;
                break;
            }
    } else if (vemo::platform::com::ArgInt(name, &position)) {
        if (position >= 0 && static_cast<size_t>(position) < m_elements.size()) found = &m_elements[static_cast<size_t>(position)];
    } else {
        return E_INVALIDARG;
    }
    if (!found) return E_INVALIDARG;
    *pdisp = static_cast<IHTMLElement*>(new Element(m_document, *found));
    return S_OK;
}

}  // namespace

namespace vemo::platform::html {

HRESULT CreateElementCollection(std::shared_ptr<CHtmlDocument> document, std::vector<CHtmlElement> elements,
                                IHTMLElementCollection** collection) {
    if (!collection) return E_POINTER;
    *collection = new Collection(std::move(document), std::move(elements));
    return S_OK;
}

}  // namespace vemo::platform::html
