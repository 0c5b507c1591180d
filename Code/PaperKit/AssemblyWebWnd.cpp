#include "Code/PaperKit/AssemblyWebWnd.h"

#include <thread>

#include "Code/PaperKit/AssemblyConfig.h"
#include "Code/PaperKit/UIFactoryHolder.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Header/WebClipX64/IGatherNote.h"
#include "Platform/Com/ClassTable.h"
#include "Platform/Controls/AxHost.h"

namespace paperkit {

CAssemblyWebWnd::CAssemblyWebWnd() { AtlAxWinInit(); }

CAssemblyWebWnd::~CAssemblyWebWnd() {
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

HWND CAssemblyWebWnd::Create(HWND parent) {
    // The thread holds the store, not the pane: either may go first.
    std::shared_ptr<CAssemblyStore> store = CUIFactoryHolder::Instance().AssemblyStore();
    std::thread([store] { LoadAssemblyConfig(store); }).detach();
    if (auto factory = CUIFactoryHolder::Instance().GetUIFactory()) {
        m_strip = factory->CreateUIWindow(kStripWindow, nullptr, FALSE);
        if (m_strip) {
            m_strip->SetEventHandler([this](Oru::EVENTTYPE, const std::shared_ptr<Oru::ICtrlUnit>&, WPARAM, LPARAM) {
                return OnStripEvent();
            });
            const RECT r{0, 0, 30, 140};
            m_hStrip = m_strip->Create(parent, WS_CHILD, 0, &r);
        }
    }
    RECT rc{0, 0, 200, 200};
    return CWindowImpl<CAssemblyWebWnd>::Create(parent, rc, L"Shell.Explorer", WS_CHILD | WS_VISIBLE, 0);
}

LRESULT CAssemblyWebWnd::OnCreate(UINT msg, WPARAM wp, LPARAM lp, BOOL&) {
    // The host makes the control its window text names.
    DefWindowProc(msg, wp, lp);
    ConnectBrowser(m_hWnd);
    if (m_spBrowser) m_spBrowser->put_Silent(VARIANT_TRUE);
    return 0;
}

LRESULT CAssemblyWebWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    DisconnectBrowser();
    handled = FALSE;
    return 0;
}

void CAssemblyWebWnd::SetLiterature(const std::wstring& vunGuid, const std::wstring& literGuid) {
    if (vunGuid == m_vunGuid && literGuid == m_literGuid) return;
    m_vunGuid = vunGuid;
    m_literGuid = literGuid;
    m_assembly.reset();
    std::shared_ptr<SLiteratureInfo> record;
    std::wstring kid;
    if (ISwitchboard::Instance().GetLiteratureInfo(record, vunGuid, ZySysUser::Instance().GetUser(), literGuid, -1, -1) == 0 &&
        record)
        kid = record->sKnowledgeID;
    if (kid.empty()) {
        Navigate(L"");
        return;
    }
    if (INetCourier* courier = INetCourier::Running()) courier->GetAssemblyInfo(kid, m_assembly);
    // The signed-in account's user id as the program holds it: no password is read or sent.
    const std::wstring uid = ZySysUser::Instance().GetUserId();
    const std::wstring format = CUIFactoryHolder::Instance().AssemblyConfig().detailUrlFormat;
    const std::wstring address = DetailAddress(format, kid, uid);
    Navigate(IsUsableAddress(address) ? address : L"");
}

void CAssemblyWebWnd::Navigate(const std::wstring& address) {
    if (!m_spBrowser) return;
    m_navigated = address.empty() ? L"about:blank" : address;
    CComVariant url(m_navigated.c_str());
    m_spBrowser->Navigate2(&url, nullptr, nullptr, nullptr, nullptr);
}

void CAssemblyWebWnd::OnDocumentComplete(IDispatch* frame) {
    if (!m_spBrowser || frame != static_cast<IDispatch*>(m_spBrowser)) return;
    if (!ConnectTopDocument()) return;
    if (m_assembly && !m_assembly->sKATitle.empty()) {
        const CComBSTR title(m_assembly->sKATitle.c_str());
        m_spDoc->put_title(title);
    }
    HideElements();
    ++m_completed;
}

void CAssemblyWebWnd::HideElements() {
    m_hidden.clear();
    CComPtr<IHTMLDocument3> page;
    m_spDoc->QueryInterface(IID_IHTMLDocument3, reinterpret_cast<void**>(&page));
    if (!page) return;
    const SAssemblyConfig config = CUIFactoryHolder::Instance().AssemblyConfig();
    auto hide = [](IHTMLElement* element) {
        CComPtr<IHTMLStyle> style;
        if (FAILED(element->get_style(&style)) || !style) return false;
        const CComBSTR none(L"none");
        style->put_display(none);
        return true;
    };
    for (const std::wstring& id : config.hideIds) {
        CComPtr<IHTMLElement> element;
        {
            const CComBSTR name(id.c_str());
            page->getElementById(name, &element);
        }
        if (!element) continue;
        if (hide(element)) m_hidden.push_back(L"id " + id);
    }
    CComPtr<IHTMLElementCollection> divs;
    {
        const CComBSTR tag(L"div");
        page->getElementsByTagName(tag, &divs);
    }
    LONG count = 0;
    if (divs) divs->get_length(&count);
    for (LONG i = 0; i < count; ++i) {
        CComVariant at;
        const CComVariant unused;
        at.vt = VT_I4;
        at.lVal = i;
        CComPtr<IHTMLElement> element;
        {
            CComPtr<IDispatch> item;
            divs->item(at, unused, &item);
            if (item) item->QueryInterface(IID_IHTMLElement, reinterpret_cast<void**>(&element));
        }
        if (!element) continue;
        CComVariant value;
        {
            const CComBSTR name(L"class");
            element->getAttribute(name, 0, &value);
        }
        // A div without a class attribute has an empty one, as the browser reads it.
        const std::wstring cls = value.vt == VT_BSTR && value.bstrVal ? value.bstrVal : L"";
        value.Clear();
        if (config.hideClasses.count(cls) && hide(element)) m_hidden.push_back(L"class " + cls);
    }
}

std::wstring CAssemblyWebWnd::PageTitle() const {
    if (!m_spDoc) return L"";
    CComBSTR title;
    m_spDoc->get_title(&title);
    return title ? std::wstring(title) : std::wstring();
}

int CAssemblyWebWnd::Move(const RECT* rect) {
    if (!rect || !m_hWnd) return 0;
    // The browser fills the rectangle right of the strip.
    ::MoveWindow(m_hWnd, rect->left + 30, rect->top, std::max(0L, static_cast<long>(rect->right - rect->left - 30)),
                 rect->bottom - rect->top, TRUE);
    if (m_hStrip) ::SetWindowPos(m_hStrip, nullptr, rect->left, rect->top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return 1;
}

BOOL CAssemblyWebWnd::Show(BOOL show) {
    BOOL last = FALSE;
    if (m_hWnd) last = ::ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE);
    if (m_hStrip) last = ::ShowWindow(m_hStrip, show ? SW_SHOW : SW_HIDE);
    return last;
}

int CAssemblyWebWnd::OnStripEvent() {
    // The browser clipper saves the page: it hands it to the main program, or to JotPad when
    // none runs. Without the clipper, or when its call fails, the event is consumed all the same.
    if (!m_spDoc) return 1;
    CComPtr<IGatherNoteX64> clipper;
    if (SUCCEEDED(CoCreateInstance(CLSID_GatherNoteX64, nullptr, CLSCTX_ALL, IID_IGatherNoteX64,
                                   reinterpret_cast<void**>(&clipper))) &&
        clipper)
        clipper->SaveWebPageFromIE(m_spDoc);
    return 1;
}

}  // namespace paperkit
