#pragma once
// The two event sinks a window hosting the browser control connects: one to the control's
// browser events, whose DocumentComplete hands the owner the frame that completed (and its
// URL, when the owner takes one), and one to the top document's events, whose context-menu
// event answers what the owner's OnContextMenu says (an owner without one shows no menu) and
// whose click on a link hands the owner the link's address.
//
// Owner: OnDocumentComplete(IDispatch* frame) or OnDocumentComplete(IDispatch* frame, const
// std::wstring& url); optionally VARIANT_BOOL OnContextMenu() and OnDocClick(const
// std::wstring& href). The sink counts no references and lives as long as its owner.

#include <string>

#include "Platform/Com/Dispatch.h"
#include "Platform/Html/WebBrowser.h"

namespace vemo::platform::html {

template <class Owner>
class BrowserHostSink : public vemo::platform::com::EventSink {
public:
    // document: the top document's events, else the browser's.
    BrowserHostSink(Owner* owner, bool document)
        : EventSink(document ? DIID_HTMLDocumentEvents2 : DIID_DWebBrowserEvents2), m_owner(owner), m_document(document) {}

protected:
    HRESULT OnEvent(DISPID id, DISPPARAMS* p, VARIANT* result) override {
        if (m_document && id == DISPID_HTMLDOCUMENTEVENTS2_ONCONTEXTMENU) {
            if (result) {
                VariantInit(result);
                result->vt = VT_BOOL;
                if constexpr (requires(Owner* o) { o->OnContextMenu(); }) result->boolVal = m_owner->OnContextMenu();
                else result->boolVal = VARIANT_FALSE;
            }
            return S_OK;
        }
        if constexpr (requires(Owner* o, const std::wstring& href) { o->OnDocClick(href); }) {
            // The clicked link's address is the first argument (the last in the array).
            std::wstring href;
            if (m_document && id == DISPID_HTMLDOCUMENTEVENTS2_ONCLICK && p && p->cArgs &&
                vemo::platform::com::ArgText(p->rgvarg[p->cArgs - 1], &href))
                m_owner->OnDocClick(href);
        }
        if (!m_document && id == DISPID_DOCUMENTCOMPLETE && p && p->cArgs == 2) {
            // Arguments last first: the URL, then the frame.
            IDispatch* frame = p->rgvarg[1].vt == VT_DISPATCH ? p->rgvarg[1].pdispVal : nullptr;
            if constexpr (requires(Owner* o, IDispatch* f, const std::wstring& u) { o->OnDocumentComplete(f, u); }) {
                std::wstring url;
                vemo::platform::com::ArgText(p->rgvarg[0], &url);
                m_owner->OnDocumentComplete(frame, url);
            } else {
                m_owner->OnDocumentComplete(frame);
            }
        }
        return S_OK;
    }

private:
    Owner* m_owner;
    bool m_document;
};

}  // namespace vemo::platform::html
