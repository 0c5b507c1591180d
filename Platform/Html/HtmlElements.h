#pragma once
// The element interfaces of the HTML document object model, as pages are read through them:
// a collection of elements (IHTMLElementCollection) whose items answer IHTMLElement
// (WebBrowser.h; an item's markup and style are not offered: put_innerHTML and get_style E_NOTIMPL), and
// IHTMLInputElement for an <input> or IHTMLTable for a <table>, over a parsed CHtmlDocument.
//
// - CreateElementCollection makes a collection of elements of one document (one reference);
//   the document lives as long as the collection or any item taken from it.
// - item(name, index): a VT_I4 name is the position; a VT_BSTR name chooses the elements
//   whose id or name attribute is that text, and index (VT_I4, else 0) the position among
//   them. An item not there gives E_INVALIDARG and null.
// - The interfaces read the document as it was parsed (no property is written); their
//   IDispatch answers no names (GetIDsOfNames DISP_E_UNKNOWNNAME).

#include <memory>
#include <vector>

#include "Platform/Com/Dispatch.h"
#include "Platform/Html/HtmlDocument.h"
#include "Platform/Html/WebBrowser.h"

extern const IID IID_IHTMLElementCollection;
extern const IID IID_IHTMLInputElement;
extern const IID IID_IHTMLTable;

struct IHTMLInputElement : IDispatch {
    virtual HRESULT get_type(BSTR* p) = 0;
    virtual HRESULT get_value(BSTR* p) = 0;
    virtual HRESULT get_checked(VARIANT_BOOL* p) = 0;
};

struct IHTMLElementCollection : IDispatch {
    virtual HRESULT get_length(LONG* p) = 0;
    virtual HRESULT item(VARIANT name, VARIANT index, IDispatch** pdisp) = 0;
};

struct IHTMLTable : IDispatch {
    // The table's <tr> elements in document order.
    virtual HRESULT get_rows(IHTMLElementCollection** p) = 0;
};

namespace vemo::platform::html {

HRESULT CreateElementCollection(std::shared_ptr<CHtmlDocument> document, std::vector<CHtmlElement> elements,
                                IHTMLElementCollection** collection);

}  // namespace vemo::platform::html
