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
namespace {

std::wstring TakeText(BSTR b) {
    std::wstring s = b ? b : L"";
    SysFreeString(b);
    return s;
}

}  // namespace

CAssemblyWebWnd::CAssemblyWebWnd() { AtlAxWinInit(); }

CAssemblyWebWnd::~CAssemblyWebWnd() {
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
    DropDocument();
    if (m_browser) m_browser->Release();
    m_browser = nullptr;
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
    IUnknown* unk = nullptr;
    if (SUCCEEDED(AtlAxGetControl(m_hWnd, &unk)) && unk) {
        unk->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&m_browser));
        unk->Release();
    }
    if (m_browser) {
        m_browser->put_Silent(VARIANT_TRUE);
        AtlAdvise(m_browser, &m_browserSink, DIID_DWebBrowserEvents2, &m_browserCookie);
    }
    return 0;
}

LRESULT CAssemblyWebWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    DropDocument();
    if (m_browser) {
        AtlUnadvise(m_browser, DIID_DWebBrowserEvents2, m_browserCookie);
        m_browserCookie = 0;
        m_browser->Release();
        m_browser = nullptr;
    }
    handled = FALSE;
    return 0;
}

void CAssemblyWebWnd::DropDocument() {
    if (!m_document) return;
    AtlUnadvise(m_document, DIID_HTMLDocumentEvents2, m_documentCookie);
    m_documentCookie = 0;
    m_document->Release();
    m_document = nullptr;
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
    if (!m_browser) return;
    m_navigated = address.empty() ? L"about:blank" : address;
    VARIANT url;
    VariantInit(&url);
    url.vt = VT_BSTR;
    url.bstrVal = SysAllocString(m_navigated.c_str());
    m_browser->Navigate2(&url, nullptr, nullptr, nullptr, nullptr);
    VariantClear(&url);
}

void CAssemblyWebWnd::OnDocumentComplete(IDispatch* frame) {
    if (!m_browser || frame != static_cast<IDispatch*>(m_browser)) return;
    IDispatch* disp = nullptr;
    if (FAILED(m_browser->get_Document(&disp)) || !disp) return;
    DropDocument();
    IHTMLDocument2* document = nullptr;
    disp->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&document));
    disp->Release();
    if (!document) return;
    m_document = document;
    AtlAdvise(m_document, &m_documentSink, DIID_HTMLDocumentEvents2, &m_documentCookie);
    if (m_assembly && !m_assembly->sKATitle.empty()) {
        BSTR title = SysAllocString(m_assembly->sKATitle.c_str());
        m_document->put_title(title);
        SysFreeString(title);
    }
    HideElements();
    ++m_completed;
}

void CAssemblyWebWnd::HideElements() {
    m_hidden.clear();
    IHTMLDocument3* page = nullptr;
    m_document->QueryInterface(IID_IHTMLDocument3, reinterpret_cast<void**>(&page));
    if (!page) return;
    const SAssemblyConfig config = CUIFactoryHolder::Instance().AssemblyConfig();
    auto hide = [](IHTMLElement* element) {
        IHTMLStyle* style = nullptr;
        if (FAILED(element->get_style(&style)) || !style) return false;
        BSTR none = SysAllocString(L"none");
        style->put_display(none);
        SysFreeString(none);
        style->Release();
        return true;
    };
    for (const std::wstring& id : config.hideIds) {
        IHTMLElement* element = nullptr;
        BSTR name = SysAllocString(id.c_str());
        page->getElementById(name, &element);
        SysFreeString(name);
        if (!element) continue;
        if (hide(element)) m_hidden.push_back(L"id " + id);
        element->Release();
    }
    IHTMLElementCollection* divs = nullptr;
    BSTR tag = SysAllocString(L"div");
    page->getElementsByTagName(tag, &divs);
    SysFreeString(tag);
    LONG count = 0;
    if (divs) divs->get_length(&count);
    for (LONG i = 0; i < count; ++i) {
        VARIANT at, unused;
        VariantInit(&at);
        VariantInit(&unused);
        at.vt = VT_I4;
        at.lVal = i;
        IDispatch* item = nullptr;
        divs->item(at, unused, &item);
        IHTMLElement* element = nullptr;
        if (item) item->QueryInterface(IID_IHTMLElement, reinterpret_cast<void**>(&element));
        if (item) item->Release();
        if (!element) continue;
        VARIANT value;
        VariantInit(&value);
        BSTR name = SysAllocString(L"class");
        element->getAttribute(name, 0, &value);
        SysFreeString(name);
        // A div without a class attribute has an empty one, as the browser reads it.
        const std::wstring cls = value.vt == VT_BSTR && value.bstrVal ? value.bstrVal : L"";
        VariantClear(&value);
        if (config.hideClasses.count(cls) && hide(element)) m_hidden.push_back(L"class " + cls);
        element->Release();
    }
    if (divs) divs->Release();
    page->Release();
}

std::wstring CAssemblyWebWnd::PageTitle() const {
    if (!m_document) return L"";
    BSTR title = nullptr;
    m_document->get_title(&title);
    return TakeText(title);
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
    if (!m_document) return 1;
    IGatherNoteX64* clipper = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_GatherNoteX64, nullptr, CLSCTX_ALL, IID_IGatherNoteX64,
                                   reinterpret_cast<void**>(&clipper))) &&
        clipper) {
        clipper->SaveWebPageFromIE(m_document);
        clipper->Release();
    }
    return 1;
}

}  // namespace paperkit
