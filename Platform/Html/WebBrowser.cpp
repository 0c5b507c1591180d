#include "Platform/Html/WebBrowser.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "Platform/Controls/AxHost.h"
#include "Platform/Gdi/AtlImage.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Html/BrowserDocument.h"
#include "Platform/Html/HtmlDocument.h"
#include "Platform/Html/HtmlElements.h"
#include "Platform/Html/StandInEdit.h"
#include "Platform/Html/WebPage.h"
#include "Platform/Http/XmlHttp.h"
#include "Platform/Base/Root.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"

// {8856F961-340A-11D0-A96B-00C04FD705A2}
const CLSID CLSID_WebBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
// {D30C1661-CDAF-11D0-8A3E-00C04FC9E26E}
const IID IID_IWebBrowser2 = {0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};
// {34A715A0-6587-11D0-924A-0020AFC7AC4D}
const IID DIID_DWebBrowserEvents2 = {0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};
// {332C4425-26CB-11D0-B483-00C04FD90119}
const IID IID_IHTMLDocument2 = {0x332C4425, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};
// {3050F613-98B5-11CF-BB82-00AA00BDCE0B}
const IID DIID_HTMLDocumentEvents2 = {0x3050F613, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
// {3050F485-98B5-11CF-BB82-00AA00BDCE0B}
const IID IID_IHTMLDocument3 = {0x3050F485, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
// {3050F1FF-98B5-11CF-BB82-00AA00BDCE0B}
const IID IID_IHTMLElement = {0x3050F1FF, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
// {3050F25E-98B5-11CF-BB82-00AA00BDCE0B}
const IID IID_IHTMLStyle = {0x3050F25E, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
// {3050F25A-98B5-11CF-BB82-00AA00BDCE0B}
const IID IID_IHTMLSelectionObject = {0x3050F25A, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
// {3050F220-98B5-11CF-BB82-00AA00BDCE0B}
const IID IID_IHTMLTxtRange = {0x3050F220, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};


namespace {

using namespace vemo::platform::html::detail::browser;
using vemo::platform::html::detail::WebPage;

const wchar_t kViewClass[] = L"VemoWebBrowserView";
// Posted by the fetch thread with no data of its own: the receiver looks in m_fetch for the
// result, so a message from a superseded fetch does no harm.
const UINT kFetchedMessage = WM_USER + 0x3A1;

bool IsWebAddress(const std::wstring& address) {
    std::wstring lower = address.substr(0, 8);
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return lower.rfind(L"http://", 0) == 0 || lower.rfind(L"https://", 0) == 0;
}

// The document of a web address as UTF-8 (decoded by its charset); empty for an answer other
// than 200, a failure, a time-out or a body above 4 MB. Nothing it names is fetched.
std::string FetchPage(const std::wstring& address) {
    IXMLHTTPRequestPtr request = CreateXMLHTTPRequest();
    if (!request || FAILED(request->open(L"GET", address, false))) return "";
    request->setTimeouts(10000, 10000, 10000, 10000);
    // 4,194,304 bytes; the limit is set before send so that it governs the transfer.
    request->setMaxResponseSize(4 * 1024 * 1024);
    if (FAILED(request->send()) || request->status() != 200) return "";
    // The response text is already wide, so the caller gets UTF-8 whatever charset the server
    // used, the same form Load gives for local files.
    return vemo::text::WideToUtf8(request->responseText());
}

// The control object itself: what the host holds, the source of the browser events and the
// listener of its web view, all in one. It owns its window, document, web view and editing, and
// its window holds only a plain pointer back to it.
class Browser final : public Object<IWebBrowser2, IConnectionPointContainer, IAxHostedControl>, WebPage::Listener {
public:
    Browser() : Object(IID_IWebBrowser2), m_events(static_cast<IWebBrowser2*>(this), this, DIID_DWebBrowserEvents2) {}

    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** pp) override {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        // The browser has a single outgoing interface; asking for another leaves null in the
        // result.
        if (!IsEqualIID(riid, DIID_DWebBrowserEvents2)) return CONNECT_E_NOCONNECTION;
        m_events.AddRef();
        *pp = &m_events;
        return S_OK;
    }

    HWND CreateControlWindow(HWND host, const RECT& rc) override {
        static std::once_flag once;
        // The window class belongs to the process, so it is registered by the first control and
        // shared by later ones.
        std::call_once(once, [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            // Without this style a second quick click would arrive as a plain button press, and
            // the editing could not select a word by double click.
            wc.style = CS_DBLCLKS;
            wc.lpfnWndProc = ViewProc;
            wc.lpszClassName = kViewClass;
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            RegisterClassExW(&wc);
        });
        // The last argument reaches ViewProc in WM_NCCREATE and is kept as the window's user data.
        // No reference is taken for it, which is why HostDestroyed clears it.
        m_view = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, rc.left, rc.top, rc.right - rc.left,
                                 rc.bottom - rc.top, host, nullptr, nullptr, this);
        if (m_view) m_web = vemo::platform::html::detail::MakeWebPage(m_view, this);
        return m_view;
    }
    void HostDestroyed() override {
        if (!m_webFile.empty()) std::remove(vemo::platform::NativePath(m_webFile).c_str());
        m_webFile.clear();
        // The document was given the raw web view pointer, so it is detached before the web view
        // is destroyed.
        SetDocument(nullptr);
        m_web.reset();
        m_edit.reset();
        if (m_view && IsWindow(m_view)) {
            // Cleared before the window goes, so that the messages sent during its destruction
            // find no browser and get the default handling.
            SetWindowLongPtrW(m_view, GWLP_USERDATA, 0);
            DestroyWindow(m_view);
        }
        m_view = nullptr;
        m_events.DropAll();
    }
    bool ShowsWebView() const { return m_web != nullptr; }

    HRESULT Navigate2(VARIANT* URL, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override {
        std::wstring address;
        // A missing URL counts as an empty one and becomes about:blank; one that is not a text is
        // refused before the current page or state is touched.
        if (URL && !vemo::platform::com::ArgText(*URL, &address)) return E_INVALIDARG;
        if (address.empty()) address = L"about:blank";
        m_state = READYSTATE_LOADING;
        m_picture.reset();
        // The old thread keeps its own share of its result. When its message comes, m_fetch is
        // null or a newer fetch: after A and then B, A's message finds B not done and is ignored.
        m_fetch.reset();  // a fetch still running is superseded
        if (IsWebAddress(address)) {
            // With no window there is nothing to post the answer to, so the caller waits for it.
            if (!m_view) {
                Complete(address, FetchPage(address), true);
                return S_OK;
            }
            // The answer comes on a thread of its own; the window hears of it.
            auto fetch = std::make_shared<SFetch>();
            // Written before the thread starts, so the thread can read it without the lock.
            fetch->address = address;
            m_fetch = fetch;
            // The thread gets a copy of the handle and a share of the fetch, never the browser,
            // which may therefore be gone before the answer comes.
            const HWND view = m_view;
            std::thread([fetch, view] {
                std::string bytes = FetchPage(fetch->address);
                {
                    std::lock_guard<std::mutex> g(fetch->lock);
                    fetch->bytes = std::move(bytes);
                    fetch->done = true;
                }
                // Posted after done is set and the lock released, so the handler finds the result
                // complete.
                PostMessageW(view, kFetchedMessage, 0, 0);
            }).detach();
            // The previous document and address stay in place until Complete replaces them.
            return S_OK;
        }
        const std::wstring path = LocalPath(address);
        const bool picture = IsPicturePath(path);
        if (picture) {
            // A picture is its own page: shown at its size, the page's text empty.
            auto image = std::make_unique<CImage>();
            if (SUCCEEDED(image->Load(path.c_str()))) m_picture = std::move(image);
        }
        const std::string bytes = picture ? std::string() : Load(path);
        // The web view shows the file itself (a picture too); an empty or missing one is an
        // empty page.
        // The view is given the file by its native path (a layer path may use "\\").
        const std::wstring native = vemo::platform::WidePath(vemo::platform::NativePath(path));
        if (m_web && !m_web->Load(picture || !bytes.empty() ? native : std::wstring())) {
            std::fprintf(stderr, "browser: the page is drawn by the stand-in instead of the web view\n");
            m_web.reset();
        }
        Complete(address, bytes, false);
        return S_OK;
    }

    // The document of the address is the page; DocumentComplete is raised. A web page is shown
    // by the web view from a file of its own (the view never fetches).
    void Complete(const std::wstring& address, const std::string& bytes, bool web) {
        // Only fetched pages are handed over here; Navigate2 has already loaded a local one into
        // the web view.
        if (web && m_web) {
            std::wstring file;
            if (!bytes.empty()) {
                // One file per control, replaced by each page and removed when the host goes.
                if (m_webFile.empty())
                    m_webFile = vemo::text::Utf8ToWide(vemo::platform::RootSubdir("tmp")) + L"/page-" +
                                std::to_wstring(::getpid()) + L"-" + std::to_wstring(reinterpret_cast<uintptr_t>(this)) +
                                L".html";
                file = m_webFile;
                // The stream closes at the end of this block, so the file is fully written before
                // the web view loads it.
                std::ofstream out(vemo::platform::NativePath(file), std::ios::binary | std::ios::trunc);
                out << bytes;
            }
            if (!m_web->Load(file)) {
                std::fprintf(stderr, "browser: the page is drawn by the stand-in instead of the web view\n");
                m_web.reset();
            }
        }
        // SetDocument takes over the reference that comes with the new document.
        SetDocument(new Document(address, bytes, m_web.get(), m_view));
        m_url = address;
        m_scroll = 0;
        // Address and state are set before the event, so a sink that asks during DocumentComplete
        // sees the finished page.
        m_state = READYSTATE_COMPLETE;
        if (m_view) InvalidateRect(m_view, nullptr, TRUE);
        VARIANT frame, url;
        VariantInit(&frame);
        VariantInit(&url);
        frame.vt = VT_DISPATCH;
        frame.pdispVal = static_cast<IWebBrowser2*>(this);
        // The event passes its URL by reference: url points to inner, which holds the string. Only
        // inner is cleared at the end, since frame carries a pointer without a reference of its
        // own.
        url.vt = VT_BYREF | VT_VARIANT;
        VARIANT inner;
        VariantInit(&inner);
        inner.vt = VT_BSTR;
        inner.bstrVal = SysAllocString(address.c_str());
        url.pvarVal = &inner;
        // A sink may release the last outside reference to the browser; this one keeps it alive
        // until Fire has returned. After Release only locals are used.
        AddRef();
        m_events.Fire(DISPID_DOCUMENTCOMPLETE, {frame, url});
        Release();
        VariantClear(&inner);
    }

    // A fetch on its thread, kept while it is the browser's latest.
    struct SFetch {
        // Fixed before the thread starts; bytes and done are shared between the threads and are
        // guarded by lock.
        std::wstring address;
        std::mutex lock;
        std::string bytes;
        bool done = false;
    };
    void OnFetched() {
        // This share keeps the address and the mutex alive after m_fetch is dropped below.
        std::shared_ptr<SFetch> fetch = m_fetch;
        if (!fetch) return;
        std::string bytes;
        {
            std::lock_guard<std::mutex> g(fetch->lock);
            // The message came from an older fetch; the current one will post its own.
            if (!fetch->done) return;
            bytes = std::move(fetch->bytes);
        }
        // Dropped before Complete, because a sink of DocumentComplete may call Navigate2 and store
        // a new fetch that must not be lost.
        m_fetch.reset();
        Complete(fetch->address, bytes, true);
    }

    HRESULT put_Silent(VARIANT_BOOL b) override {
        m_silent = b;
        return S_OK;
    }
    HRESULT get_Silent(VARIANT_BOOL* p) override {
        if (!p) return E_POINTER;
        *p = m_silent;
        return S_OK;
    }
    HRESULT get_ReadyState(READYSTATE* p) override {
        if (!p) return E_POINTER;
        *p = m_state;
        return S_OK;
    }
    HRESULT get_Document(IDispatch** pp) override {
        if (!pp) return E_POINTER;
        *pp = m_doc ? static_cast<IHTMLDocument2*>(m_doc) : nullptr;
        // The caller gets a reference of its own, so the document it holds outlasts the next
        // navigation.
        if (m_doc) m_doc->AddRef();
        return S_OK;
    }
    HRESULT get_LocationURL(BSTR* p) override {
        if (!p) return E_POINTER;
        *p = SysAllocString(m_url.c_str());
        return S_OK;
    }
    HRESULT ExecWB(OLECMDID cmdID, OLECMDEXECOPT, VARIANT*, VARIANT*) override {
        // Plain printing is refused like any other command; only the preview, and only with a web
        // view, is answered.
        if (cmdID != OLECMDID_PRINTPREVIEW || !m_web) return OLECMDERR_E_NOTSUPPORTED;
        return m_web->PrintPreview() ? S_OK : E_FAIL;
    }

private:
    void* Other(REFIID riid) override {
        if (IsEqualIID(riid, IID_IConnectionPointContainer)) return static_cast<IConnectionPointContainer*>(this);
        if (IsEqualIID(riid, IID_IAxHostedControl)) return static_cast<IAxHostedControl*>(this);
        return nullptr;
    }
    ~Browser() override {
        m_events.DropAll();
        SetDocument(nullptr);
    }

    // The stand-in's editing of the document shown, while it is in design mode without the
    // web view (null otherwise).
    vemo::platform::html::detail::StandInEdit* Editing() {
        // Needs a document and a window; without either there is nothing to edit.
        auto* editing = m_doc && m_view ? m_doc->StandInEditing() : nullptr;
        if (!editing) return nullptr;
        if (!m_edit) {
            // The callback may capture the browser because m_edit belongs to it and cannot outlive
            // it.
            m_edit = std::make_unique<vemo::platform::html::detail::StandInEdit>(m_view, [this] {
                if (m_doc) m_doc->CommitEditing();
            });
        }
        // Done at each call, since the editing object remembers the commands only by pointer.
        m_edit->Attach(*editing);
        return m_edit.get();
    }

    void SetDocument(Document* doc) {
        // The editing points into the old document's commands, so it goes first and is made again
        // by Editing when needed.
        m_edit.reset();
        if (m_doc) {
            // Others may still hold the document after the browser's reference is gone, so it is
            // cut off from the browser before the release.
            m_doc->Detach();
            m_doc->Release();
        }
        m_doc = doc;
    }

    // The web view's events, for the document shown.
    void LinkClicked(const std::wstring& href) override {
        if (!m_doc) return;
        // The sink may navigate, which replaces m_doc, or release the browser. Both are held over
        // the call, and the local pointer makes sure that the document released is the one that
        // was held.
        AddRef();
        Document* doc = m_doc;
        doc->AddRef();
        doc->Click(href);
        doc->Release();
        Release();
    }
    void ContextMenu() override {
        if (m_doc) m_doc->ContextMenu();
    }

    static std::wstring Lower(std::wstring s) {
        for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        return s;
    }

    // The file of a local address: a path or a file: URL; "" for anything else.
    static std::wstring LocalPath(const std::wstring& address) {
        // Used for the tests only; the path returned keeps its case.
        const std::wstring lower = Lower(address);
        if (lower.rfind(L"file:///", 0) == 0) return address.substr(7);
        if (lower.rfind(L"file://", 0) == 0) return address.substr(7);
        // "about:blank" contains no "://", so it needs a test of its own or it would be taken for
        // a file name.
        if (lower.find(L"://") == std::wstring::npos && lower.rfind(L"about:", 0) != 0) return address;
        return L"";
    }

    // By the lower-case extension of the file name.
    static bool IsPicturePath(const std::wstring& path) {
        const size_t dot = path.rfind(L'.');
        // A dot followed by a separator belongs to a folder: "pages.old/index" has no extension,
        // while "pages.old/photo.JPG" gives "jpg".
        if (dot == std::wstring::npos || path.find_first_of(L"\\/", dot) != std::wstring::npos) return false;
        const std::wstring ext = Lower(path.substr(dot + 1));
        for (const wchar_t* t : {L"jpg", L"jpeg", L"png", L"bmp", L"gif", L"ico"})
            if (ext == t) return true;
        return false;
    }

    // A local page's bytes; nothing else is fetched.
    static std::string Load(const std::wstring& path) {
        if (path.empty()) return "";
        std::ifstream in(vemo::platform::NativePath(path), std::ios::binary);
        if (!in) return "";
        // The extra parentheses around the first iterator keep this line from being read as a
        // function declaration.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Pages are UTF-8 here, or a UTF-16LE file with its mark.
        if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
            // The two bytes of the mark are skipped and the rest is counted in 16-bit units; an
            // odd last byte is dropped, so 7 bytes give 2 units.
            std::u16string u(reinterpret_cast<const char16_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
            return vemo::text::WideToUtf8(vemo::text::Utf16ToWide(u));
        }
        // The UTF-8 mark is removed so that it does not become the first character of the page.
        if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
        return bytes;
    }

    static LRESULT CALLBACK ViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_NCCREATE)
            SetWindowLongPtrW(h, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<const CREATESTRUCTW*>(lp)->lpCreateParams));
        // Null before WM_NCCREATE has stored the pointer and again after HostDestroyed has cleared
        // it; the default handling serves both times.
        auto* self = reinterpret_cast<Browser*>(GetWindowLongPtrW(h, GWLP_USERDATA));
        if (!self || msg == WM_NCCREATE) return DefWindowProcW(h, msg, wp, lp);
        // A document being edited without the web view: the stand-in's editing draws it and
        // takes the pointer and the keys.
        const bool input = (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && msg != WM_RBUTTONUP) || msg == WM_KEYDOWN ||
                           msg == WM_CHAR || msg == WM_SETFOCUS || msg == WM_KILLFOCUS || msg == WM_GETDLGCODE ||
                           msg == WM_CAPTURECHANGED;
        // The release of the right button is left out of the input above, so that a right click
        // reaches the document's context menu event while editing too.
        if (msg == WM_PAINT || input) {
            if (vemo::platform::html::detail::StandInEdit* edit = self->Editing()) {
                if (msg == WM_PAINT) {
                    PAINTSTRUCT ps;
                    HDC dc = BeginPaint(h, &ps);
                    edit->Paint(dc);
                    EndPaint(h, &ps);
                    return 0;
                }
                LRESULT result = 0;
                // What the editing does not handle goes on to the common cases below.
                if (edit->Handle(msg, wp, lp, &result)) return result;
            }
        }
        switch (msg) {
            case WM_PAINT: {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(h, &ps);
                self->Paint(dc);
                EndPaint(h, &ps);
                return 0;
            }
            case WM_ERASEBKGND:
                // Reports the background as erased: Paint fills the whole client area itself, and
                // erasing first would flicker.
                return 1;
            case kFetchedMessage:
                // Completing the page runs the sinks, which may drop the last reference to the
                // browser while this handler is still working on it.
                self->AddRef();
                self->OnFetched();
                self->Release();
                return 0;
            case WM_KEYDOWN:
                // A key of the web view that nobody took on its way here goes back to it.
                if (self->m_web) self->m_web->PassKey(static_cast<UINT>(wp));
                return 0;
            case WM_MOUSEWHEEL:
                // The wheel distance is signed, hence the cast. One notch is 48 pixels: turning
                // down gives -120 and adds 48, turning up at offset 30 gives -18, which is held at
                // 0.
                self->m_scroll = std::max(0, self->m_scroll - static_cast<short>(HIWORD(wp)) / WHEEL_DELTA * 48);
                InvalidateRect(h, nullptr, FALSE);
                return 0;
            case WM_RBUTTONUP:
            case WM_CONTEXTMENU:
                // WM_RBUTTONUP is not passed on, because the default handling would answer it with
                // WM_CONTEXTMENU and one click would raise the event twice.
                if (self->m_doc) self->m_doc->ContextMenu();
                return 0;
            default:
                return DefWindowProcW(h, msg, wp, lp);
        }
    }

    void Paint(HDC dc) {
        RECT rc{};
        GetClientRect(m_view, &rc);
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(dc, &rc, white);
        DeleteObject(white);
        // A loaded picture takes the place of the document's text, which is empty then.
        if (m_picture) {
            m_picture->Draw(dc, 8, 8 - m_scroll, m_picture->GetWidth(), m_picture->GetHeight());
            return;
        }
        if (!m_doc) return;
        const std::wstring text = m_doc->Text();
        // The negative height asks for characters 14 units high, not for a line cell of that
        // height.
        HFONT font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"宋体");
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        // The width sets where the lines wrap. The bottom lies far below the window so that long
        // text is not cut off by the rectangle when it is scrolled up; the window itself clips it.
        RECT area{rc.left + 8, rc.top + 8 - m_scroll, rc.right - 8, rc.bottom + 100000};
        // DT_NOPREFIX keeps an ampersand in the page's text from being drawn as an underline.
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
        // The font must be out of the device context before it can be deleted.
        SelectObject(dc, old);
        DeleteObject(font);
    }

    Point m_events;
    HWND m_view = nullptr;
    // A counted reference, replaced only through SetDocument; null before the first page.
    Document* m_doc = nullptr;
    std::wstring m_url = L"about:blank";
    VARIANT_BOOL m_silent = VARIANT_FALSE;
    READYSTATE m_state = READYSTATE_UNINITIALIZED;
    int m_scroll = 0;
    // Set only while the page is a picture file that could be loaded.
    std::unique_ptr<CImage> m_picture;
    // Made on first use by Editing and dropped whenever the document changes.
    std::unique_ptr<vemo::platform::html::detail::StandInEdit> m_edit;
    std::unique_ptr<WebPage> m_web;
    // The fetch whose answer is still wanted; null when none is.
    std::shared_ptr<SFetch> m_fetch;
    std::wstring m_webFile;  // the web view's copy of the last web page
};

IUnknown* MakeBrowser() { return static_cast<IWebBrowser2*>(new Browser); }

// The comma expression runs the three registrations while the library's statics are initialised,
// and its value is the final true.
const bool g_registered = (vemo::platform::com::RegisterClassMaker(CLSID_WebBrowser, &MakeBrowser),
                           vemo::platform::com::RegisterProgId(L"Shell.Explorer", CLSID_WebBrowser),
                           vemo::platform::com::RegisterProgId(L"Shell.Explorer.2", CLSID_WebBrowser), true);

}  // namespace

namespace vemo::platform::html {

bool RegisterWebBrowser() { return g_registered; }

// The cast is unchecked, so the pointer must come from a browser made by this class; null answers
// false.
bool ShowsWebView(IWebBrowser2* browser) { return browser && static_cast<Browser*>(browser)->ShowsWebView(); }

}  // namespace vemo::platform::html
