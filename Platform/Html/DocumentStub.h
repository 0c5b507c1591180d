#pragma once
// A page's document object known by a few of its members: derive DocumentStub and answer the
// members the object offers (get_URL, get_title, queryCommandEnabled...); every other member of
// IHTMLDocument2 answers E_NOTIMPL and Page() is null. A DispatchObject: one reference at
// first, QueryInterface for IUnknown, IDispatch and IHTMLDocument2, no names for Invoke.

#include "Platform/Com/DispatchObject.h"
#include "Platform/Html/WebBrowser.h"

namespace vemo::platform::html {

class DocumentStub : public vemo::platform::com::DispatchObject<IHTMLDocument2> {
public:
    DocumentStub() : DispatchObject<IHTMLDocument2>(IID_IHTMLDocument2) {}

    HRESULT get_URL(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_title(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_title(BSTR) override { return E_NOTIMPL; }
    const CHtmlDocument* Page() const override { return nullptr; }
    HRESULT put_designMode(BSTR) override { return E_NOTIMPL; }
    HRESULT get_designMode(BSTR*) override { return E_NOTIMPL; }
    HRESULT execCommand(BSTR, VARIANT_BOOL, VARIANT, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT queryCommandState(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT queryCommandEnabled(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT queryCommandValue(BSTR, VARIANT*) override { return E_NOTIMPL; }
    HRESULT get_selection(IHTMLSelectionObject**) override { return E_NOTIMPL; }
    HRESULT get_body(IHTMLElement**) override { return E_NOTIMPL; }
    HRESULT focus() override { return E_NOTIMPL; }
};

}  // namespace vemo::platform::html
