/*
 * Shows a web page in a hosted browser control, connecting to the control once the host has made
 * it and to each top-level document as it completes.
 */
#include "Code/VemoLumio/Reading/WebWnd.h"

#include "Common/Log/CxLog.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Common/Log/DetailLog.h"

CWebWnd::CWebWnd() { vemo::platform::html::RegisterWebBrowser(); }

CWebWnd::~CWebWnd() {
    // Destroyed here, the window still finds this class's WM_DESTROY handler; in a base destructor
    // that would be too late.
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

LRESULT CWebWnd::OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL&) {
    // The host makes the control its window text names.
    DefWindowProc(uMsg, wParam, lParam);
    ConnectBrowser(m_hWnd);
    return 0;
}

LRESULT CWebWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    DisconnectBrowser();
    // Left unhandled so that the host window also does its own clean-up, after the browser is
    // disconnected.
    bHandled = FALSE;
    return 0;
}

LRESULT CWebWnd::OnRButtonUp(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

void CWebWnd::OnDocumentComplete(IDispatch* frame, const std::wstring&) {
    // Only the top-level page: frames inside it are not connected.
    if (!m_spBrowser || frame != static_cast<IDispatch*>(m_spBrowser)) return;
    ConnectTopDocument();
}

VARIANT_BOOL CWebWnd::OnContextMenu() {
    ++m_nContextMenusRefused;
    return VARIANT_FALSE;
}

void CWebWnd::ShowNewUrl(const std::wstring& url) {
    if (!m_spBrowser) return;
    // The address is kept only when there is a browser to show it.
    m_strUrl = url.empty() ? L"about:blank" : url;
    VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"CWebWnd::ShowNewUrl: %s", url.c_str());
    m_spBrowser->put_Silent(VARIANT_TRUE);
    VARIANT address;
    VariantInit(&address);
    address.vt = VT_BSTR;
    address.bstrVal = SysAllocString(m_strUrl.c_str());
    m_spBrowser->Navigate2(&address, nullptr, nullptr, nullptr, nullptr);
    VariantClear(&address);
}
