// The WebBrowser control with web addresses, against a loopback server: the page fetched
// alone, on a thread of its own for a hosted control (the window's loop goes on meanwhile),
// its elements found and hidden from the drawn page, its title replaced, and failures and a
// page that never answers giving an empty page.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "Platform/Controls/AxHost.h"
#include "Platform/Gdi/AtlImage.h"
#include "Platform/Html/HtmlElements.h"
#include "Platform/Html/WebBrowser.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"
#include "tests/support/TestSupport.h"
#include "tests/webservice/LoopbackHttpServer.h"

namespace {

using vemo::test::HttpResponse;

// Copies the text and frees the BSTR, so a getter's result can be compared in one expression
// without leaking; a null BSTR reads as L"".
std::wstring Take(BSTR b) {
    std::wstring s = b ? b : L"";
    SysFreeString(b);
    return s;
}

// The count only grows and is never reset, so a wait for one page compares it with the value noted
// before that navigation.
class Completions : public vemo::platform::com::EventSink {
public:
    Completions() : EventSink(DIID_DWebBrowserEvents2) {}
    int count = 0;

protected:
    HRESULT OnEvent(DISPID id, DISPPARAMS*, VARIANT*) override {
        if (id == DISPID_DOCUMENTCOMPLETE) ++count;
        return S_OK;
    }
};

// Runs the thread's message loop until done() holds or ms have passed. The condition is tested
// before the clock, so one met just at the deadline still gives true; after WM_QUIT or a
// GetMessageW error the result is the false of the last test.
bool Serve(const std::function<bool()>& done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // GetMessageW blocks while the queue is empty. A thread timer yields a WM_TIMER about every 10
    // ms, so the condition and the deadline are looked at again even when nothing else arrives.
    UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr);
    bool ok = false;
    while (!(ok = done()) && std::chrono::steady_clock::now() < end) {
        MSG msg;
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
        DispatchMessageW(&msg);
    }
    KillTimer(nullptr, timer);
    return ok;
}

class WebPageFetch : public ::testing::Test {
protected:
    void SetUp() override {
        // Registers the AtlAxWin140 window class, which has to exist before the host is created;
        // that class takes the window text as the name of the control to create.
        AtlAxWinInit();
        top = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        host = CreateWindowExW(0, L"AtlAxWin140", L"Shell.Explorer", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, top, nullptr,
                               nullptr, nullptr);
        IUnknown* unk = nullptr;
        ASSERT_TRUE(SUCCEEDED(AtlAxGetControl(host, &unk)) && unk);
        unk->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser));
        unk->Release();
        ASSERT_TRUE(browser);
        ASSERT_EQ(AtlAdvise(browser, &sink, DIID_DWebBrowserEvents2, &cookie), S_OK);
    }
    void TearDown() override {
        // TearDown runs also after a failed assertion in SetUp, when there may be no browser to
        // disconnect.
        if (browser) {
            AtlUnadvise(browser, DIID_DWebBrowserEvents2, cookie);
            browser->Release();
        }
        DestroyWindow(top);
    }
    // Navigates and waits for the page; the document.
    IHTMLDocument2* Open(const std::string& url, int ms = 20000) {
        // Noted before Navigate2, so that a completion reported during the call itself is counted
        // too.
        const int before = sink.count;
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(vemo::text::Utf8ToWide(url).c_str());
        EXPECT_EQ(browser->Navigate2(&v, nullptr, nullptr, nullptr, nullptr), S_OK);
        VariantClear(&v);
        EXPECT_TRUE(Serve([&] { return sink.count > before; }, ms)) << url;
        IDispatch* disp = nullptr;
        browser->get_Document(&disp);
        IHTMLDocument2* doc = nullptr;
        if (disp) disp->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&doc));
        if (disp) disp->Release();
        return doc;
    }
    std::vector<uint32_t> Picture() {
        // Paints the window and its children at once; otherwise the saved surface could still show
        // the page as it was before the last change.
        RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        const auto png = vemo::test::Root() / "page.png";
        EXPECT_TRUE(vemo::platform::gdi::SaveWindowSurfacePng(top, png.wstring()));
        CImage image;
        EXPECT_EQ(image.Load(png.wstring().c_str()), S_OK);
        std::vector<uint32_t> px;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) px.push_back(image.GetPixel(x, y));
        return px;
    }

    vemo::test::LoopbackHttpServer server;
    HWND top = nullptr, host = nullptr;
    IWebBrowser2* browser = nullptr;
    Completions sink;
    DWORD cookie = 0;
};

// Names a style sheet, a script and an image besides its own text, so that a request for one of
// them would show in the server's count.
const char kPage[] =
    "<html><head><title>Page</title><link rel=\"stylesheet\" href=\"/x.css\"><script src=\"/x.js\"></script></head>"
    "<body><p>Kept text</p><div id=\"ad\">Advertisement text</div><div class=\"a b\">Two classes</div>"
    "<img src=\"/x.png\"></body></html>";
// The same page without the advertisement, and without the style sheet, script and image, so its
// drawing equals the other's only if those leave no trace either.
const char kWithout[] =
    "<html><head><title>Page</title></head><body><p>Kept text</p><div class=\"a b\">Two classes</div></body></html>";

}  // namespace

TEST_F(WebPageFetch, ThePageAloneItsElementsHiddenFromThePicture) {
    server.Route("/page", HttpResponse::Answer(200, kPage, "text/html; charset=utf-8"));
    server.Route("/without", HttpResponse::Answer(200, kWithout, "text/html; charset=utf-8"));
    IHTMLDocument2* doc = Open(server.Url("/page"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(server.Requests().size(), 1u) << "nothing the page names is fetched";
    BSTR url = nullptr;
    doc->get_URL(&url);
    EXPECT_EQ(Take(url), vemo::text::Utf8ToWide(server.Url("/page")));
    IHTMLDocument3* page = nullptr;
    ASSERT_EQ(doc->QueryInterface(IID_IHTMLDocument3, reinterpret_cast<void**>(&page)), S_OK);
    IHTMLElement* ad = nullptr;
    BSTR id = SysAllocString(L"ad");
    page->getElementById(id, &ad);
    SysFreeString(id);
    ASSERT_TRUE(ad);
    IHTMLElement* none = nullptr;
    id = SysAllocString(L"nothing");
    page->getElementById(id, &none);
    SysFreeString(id);
    EXPECT_EQ(none, nullptr);
    IHTMLElementCollection* divs = nullptr;
    BSTR tag = SysAllocString(L"DIV");
    page->getElementsByTagName(tag, &divs);
    SysFreeString(tag);
    ASSERT_TRUE(divs);
    LONG n = 0;
    divs->get_length(&n);
    EXPECT_EQ(n, 2);
    VARIANT at, unused;
    VariantInit(&at);
    VariantInit(&unused);
    at.vt = VT_I4;
    // Collection indexes start at 0, so of the two div elements 0 is the advertisement and 1 the
    // one with two classes.
    at.lVal = 1;
    IDispatch* second = nullptr;
    divs->item(at, unused, &second);
    ASSERT_TRUE(second);
    IHTMLElement* two = nullptr;
    second->QueryInterface(IID_IHTMLElement, reinterpret_cast<void**>(&two));
    second->Release();
    ASSERT_TRUE(two);
    BSTR cls = nullptr;
    two->get_className(&cls);
    EXPECT_EQ(Take(cls), L"a b");
    VARIANT missing;
    BSTR name = SysAllocString(L"title");
    two->getAttribute(name, 0, &missing);
    SysFreeString(name);
    // An attribute the element lacks reads as VT_NULL, not as an empty string.
    EXPECT_EQ(missing.vt, VT_NULL);

    // Hiding the element takes it out of the picture: the page as if it never had it.
    IHTMLStyle* style = nullptr;
    ASSERT_EQ(ad->get_style(&style), S_OK);
    BSTR display = SysAllocString(L"none");
    style->put_display(display);
    SysFreeString(display);
    BSTR shown = nullptr;
    style->get_display(&shown);
    EXPECT_EQ(Take(shown), L"none");
    // Taken now, because the second Open below puts another page into the same window.
    const auto hidden = Picture();
    BSTR title = SysAllocString(L"新标题");
    doc->put_title(title);
    SysFreeString(title);
    title = nullptr;
    doc->get_title(&title);
    EXPECT_EQ(Take(title), L"新标题");
    style->Release();
    ad->Release();
    two->Release();
    divs->Release();
    page->Release();
    doc->Release();
    IHTMLDocument2* plain = Open(server.Url("/without"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(Picture(), hidden);
    plain->Release();
}

TEST_F(WebPageFetch, FailuresAndAPageThatNeverAnswersGiveAnEmptyPage) {
    server.Route("/missing", HttpResponse::Answer(404, "<html><body>gone</body></html>", "text/html"));
    server.Route("/hang", HttpResponse::Hang());
    // The first address answers 404 with a text of its own, the second is a port where no server
    // is expected. Both still have to complete, since Open waits for that event, and the 404 text
    // must not appear in the body.
    for (const std::string& url : {server.Url("/missing"), std::string("http://127.0.0.1:1/refused")}) {
        IHTMLDocument2* doc = Open(url);
        ASSERT_TRUE(doc) << url;
        IHTMLElement* body = nullptr;
        doc->get_body(&body);
        BSTR text = nullptr;
        if (body) body->get_innerText(&text);
        EXPECT_EQ(Take(text), L"") << url;
        if (body) body->Release();
        doc->Release();
    }
    // Hosted, the fetch runs on its own thread: Navigate2 returns at once and the window's
    // messages are served until the time-out ends it.
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(vemo::text::Utf8ToWide(server.Url("/hang")).c_str());
    const int before = sink.count;
    ASSERT_EQ(browser->Navigate2(&v, nullptr, nullptr, nullptr, nullptr), S_OK);
    // Under COM's rules an input argument stays the caller's, so it is freed here although the
    // fetch is still going on.
    VariantClear(&v);
    READYSTATE state = READYSTATE_UNINITIALIZED;
    browser->get_ReadyState(&state);
    EXPECT_EQ(state, READYSTATE_LOADING);
    EXPECT_EQ(sink.count, before) << "no page yet";
    // The 30 seconds only bound the test's wait; the fetch's own time-out has to end it sooner,
    // and that too is reported as a completed document.
    EXPECT_TRUE(Serve([&] { return sink.count > before; }, 30000));
    browser->get_ReadyState(&state);
    EXPECT_EQ(state, READYSTATE_COMPLETE);
}
