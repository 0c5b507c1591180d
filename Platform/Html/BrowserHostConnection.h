#pragma once
// BrowserHostConnection<Owner>: what a window hosting the browser control (the host class
// "AtlAxWin140" created with the text "Shell.Explorer") keeps of it: the control's browser
// (m_spBrowser) with the owner's browser-event sink advised, and the top document (m_spDoc)
// with the owner's document-event sink advised (BrowserHostSink.h: DocumentComplete reaches
// Owner::OnDocumentComplete, the context menu Owner::OnContextMenu, a link clicked in the
// document Owner::OnDocClick). The owner derives from it beside its window class and calls:
// - ConnectBrowser(host) in WM_CREATE, once the host made its control: takes the control's
//   IWebBrowser2 and advises the browser sink; nothing is held when the host has no browser.
// - ConnectTopDocument() when the top-level frame completed: false, keeping what was
//   connected, when the browser gives no document; otherwise the document connected before
//   is disconnected, and the new one (when it is an HTML document; false when not) is held
//   with the document sink advised.
// - DisconnectDocument() and DisconnectBrowser() (the document first) in WM_DESTROY.
// The destructor disconnects the document and releases the browser it still holds (while the
// sinks the browser may still know are there). Used on the window's thread only.

#include <utility>

#include "Platform/Com/ComPtr.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Html/BrowserHostSink.h"
#include "Platform/Html/HtmlDocument.h"
#include "Platform/Html/WebBrowser.h"

namespace vemo::platform::html {

template <class Owner>
class BrowserHostConnection {
public:
    BrowserHostConnection(const BrowserHostConnection&) = delete;
    BrowserHostConnection& operator=(const BrowserHostConnection&) = delete;

    CComPtr<IWebBrowser2> m_spBrowser;
    CComPtr<IHTMLDocument2> m_spDoc;

protected:
    BrowserHostConnection() = default;
    ~BrowserHostConnection() {
        DisconnectDocument();
        m_spBrowser.Release();
    }

    void ConnectBrowser(HWND host) {
        {
            CComPtr<IUnknown> unk;
            if (SUCCEEDED(AtlAxGetControl(host, &unk)) && unk)
                unk->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&m_spBrowser));
        }
        if (m_spBrowser) AtlAdvise(m_spBrowser, &m_browserSink, DIID_DWebBrowserEvents2, &m_browserCookie);
    }

    bool ConnectTopDocument() {
        CComPtr<IHTMLDocument2> doc;
        {
            CComPtr<IDispatch> disp;
            if (!m_spBrowser || FAILED(m_spBrowser->get_Document(&disp)) || !disp) return false;
            DisconnectDocument();
            disp->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&doc));
        }
        if (!doc) return false;
        m_spDoc = std::move(doc);
        AtlAdvise(m_spDoc, &m_docSink, DIID_HTMLDocumentEvents2, &m_docCookie);
        return true;
    }

    void DisconnectDocument() {
        if (!m_spDoc) return;
        AtlUnadvise(m_spDoc, DIID_HTMLDocumentEvents2, m_docCookie);
        m_docCookie = 0;
        m_spDoc.Release();
    }

    void DisconnectBrowser() {
        DisconnectDocument();
        if (!m_spBrowser) return;
        AtlUnadvise(m_spBrowser, DIID_DWebBrowserEvents2, m_browserCookie);
        m_browserCookie = 0;
        m_spBrowser.Release();
    }

private:
    using Sink = BrowserHostSink<Owner>;
    // The sinks only keep the owner's address: it is used once events come, after the owner
    // is made.
    Sink m_docSink{static_cast<Owner*>(this), true};
    Sink m_browserSink{static_cast<Owner*>(this), false};
    DWORD m_docCookie = 0;
    DWORD m_browserCookie = 0;
};

}  // namespace vemo::platform::html
