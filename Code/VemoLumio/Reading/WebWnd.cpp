#include "Code/VemoLumio/Reading/WebWnd.h"

#include "Common/Log/CxLog.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/SiteSettings/SiteSettings.h"

CWebWnd::CWebWnd() { vemo::platform::html::RegisterWebBrowser(); }

CWebWnd::~CWebWnd() {
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
    if (m_spDoc) m_spDoc->Release();
    m_spDoc = nullptr;
    if (m_spBrowser) m_spBrowser->Release();
    m_spBrowser = nullptr;
}

LRESULT CWebWnd::OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL&) {
    // The host makes the control its window text names.
    DefWindowProc(uMsg, wParam, lParam);
    IUnknown* unk = nullptr;
    if (SUCCEEDED(AtlAxGetControl(m_hWnd, &unk)) && unk) {
        unk->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&m_spBrowser));
        unk->Release();
    }
    if (m_spBrowser) AtlAdvise(m_spBrowser, &m_browserSink, DIID_DWebBrowserEvents2, &m_browserCookie);
    return 0;
}

void CWebWnd::DisconnectDocument() {
    if (!m_spDoc) return;
    AtlUnadvise(m_spDoc, DIID_HTMLDocumentEvents2, m_docCookie);
    m_docCookie = 0;
    m_spDoc->Release();
    m_spDoc = nullptr;
}

LRESULT CWebWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    if (m_spBrowser) {
        DisconnectDocument();
        AtlUnadvise(m_spBrowser, DIID_DWebBrowserEvents2, m_browserCookie);
        m_browserCookie = 0;
        m_spBrowser->Release();
        m_spBrowser = nullptr;
    }
    bHandled = FALSE;
    return 0;
}

LRESULT CWebWnd::OnRButtonUp(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

void CWebWnd::OnDocumentComplete(IDispatch* frame, const std::wstring&) {
    // Only the top-level page: frames inside it are not connected.
    if (!m_spBrowser || frame != static_cast<IDispatch*>(m_spBrowser)) return;
    IDispatch* disp = nullptr;
    if (FAILED(m_spBrowser->get_Document(&disp)) || !disp) return;
    DisconnectDocument();
    IHTMLDocument2* doc = nullptr;
    disp->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&doc));
    disp->Release();
    if (!doc) return;
    m_spDoc = doc;
    AtlAdvise(m_spDoc, &m_docSink, DIID_HTMLDocumentEvents2, &m_docCookie);
}

VARIANT_BOOL CWebWnd::OnContextMenu() {
    ++m_nContextMenusRefused;
    return VARIANT_FALSE;
}

void CWebWnd::ShowNewUrl(const std::wstring& url) {
    if (!m_spBrowser) return;
    m_strUrl = url.empty() ? L"about:blank" : url;
    if (ISiteSettings::Instance()->NeedWriteDetailLog()) CXLOG_MSG(L"CWebWnd::ShowNewUrl: %s", url.c_str());
    m_spBrowser->put_Silent(VARIANT_TRUE);
    VARIANT address;
    VariantInit(&address);
    address.vt = VT_BSTR;
    address.bstrVal = SysAllocString(m_strUrl.c_str());
    m_spBrowser->Navigate2(&address, nullptr, nullptr, nullptr, nullptr);
    VariantClear(&address);
}
