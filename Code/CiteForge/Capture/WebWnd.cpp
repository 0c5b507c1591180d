#include "Code/CiteForge/Capture/WebWnd.h"

#include <cwctype>
#include <memory>

#include "Platform/Controls/AxHost.h"
#include "Platform/Html/WebLoad.h"
#include "Platform/Html/HtmlDocument.h"

namespace citeforge {

CWebWnd::CWebWnd() { vemo::platform::html::RegisterWebBrowser(); }

CWebWnd::~CWebWnd() {
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

bool CWebWnd::CreateHidden() {
    RECT empty{0, 0, 0, 0};
    m_thread = GetCurrentThreadId();
    return Create(nullptr, empty, L"Shell.Explorer", WS_POPUP, 0) != nullptr;
}

LRESULT CWebWnd::OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL&) {
    // The host makes the control its window text names.
    DefWindowProc(uMsg, wParam, lParam);
    ConnectBrowser(m_hWnd);
    return 0;
}

LRESULT CWebWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    DisconnectBrowser();
    bHandled = FALSE;
    return 0;
}

void CWebWnd::ShowNewUrl(const std::wstring& url) {
    const unsigned generation = ++m_asked;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_bComplete = 0;
        m_sHtml.clear();
    }
    if (!m_hWnd || !m_spBrowser) return;
    if (GetCurrentThreadId() == m_thread) {
        Navigate(url, generation);
        return;
    }
    // The control belongs to the window's thread.
    auto* text = new std::wstring(url);
    if (!::PostMessageW(m_hWnd, WM_SHOW_URL, generation, reinterpret_cast<LPARAM>(text))) delete text;
}

LRESULT CWebWnd::OnShowUrl(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    std::unique_ptr<std::wstring> url(reinterpret_cast<std::wstring*>(lParam));
    if (url && static_cast<unsigned>(wParam) == m_asked.load()) Navigate(*url, static_cast<unsigned>(wParam));
    return 0;
}

void CWebWnd::Navigate(const std::wstring& url, unsigned generation) {
    if (!m_spBrowser) return;
    m_strUrl = url.empty() ? L"about:blank" : url;
    m_navigating = generation;
    std::wstring lower = m_strUrl.substr(0, 8);
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    std::wstring html;
    if ((lower.rfind(L"http://", 0) == 0 || lower.rfind(L"https://", 0) == 0) &&
        vemo::platform::html::LoadPageAsBrowser(m_strUrl, m_loadLimitMs.load(), &html)) {
        // Asked again meanwhile (the engine served the window's events): that page counts.
        if (generation != m_asked.load()) return;
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_sHtml = std::move(html);
            m_bComplete = 1;
        }
        m_completed.notify_all();
        return;
    }
    m_spBrowser->put_Silent(VARIANT_TRUE);
    VARIANT address;
    VariantInit(&address);
    address.vt = VT_BSTR;
    address.bstrVal = SysAllocString(m_strUrl.c_str());
    m_spBrowser->Navigate2(&address, nullptr, nullptr, nullptr, nullptr);
    VariantClear(&address);
}

void CWebWnd::OnDocumentComplete(IDispatch* frame) {
    // Only the top-level page counts; frames inside it complete on their own.
    if (!m_spBrowser || frame != static_cast<IDispatch*>(m_spBrowser)) return;
    if (m_navigating != m_asked.load()) return;
    if (!ConnectTopDocument()) return;
    std::wstring html;
    if (const CHtmlDocument* page = m_spDoc->Page()) {
        const CHtmlElement root = page->documentElement();
        if (root.IsValid()) html = root.outerHTML();
    }
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_sHtml = std::move(html);
        m_bComplete = 1;
    }
    m_completed.notify_all();
}

std::wstring CWebWnd::GetHtml() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_sHtml;
}

bool CWebWnd::WaitComplete(std::chrono::milliseconds limit, std::chrono::milliseconds step,
                           const std::function<void()>& tick) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::unique_lock<std::mutex> g(m_lock);
    while (!m_bComplete.load()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return false;
        m_completed.wait_for(g, std::min<std::chrono::steady_clock::duration>(step, end - now));
        if (!m_bComplete.load() && tick) {
            g.unlock();
            tick();
            g.lock();
        }
    }
    return true;
}

}  // namespace citeforge
