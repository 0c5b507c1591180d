// The library in this process, headless: its states, browsers that go and come back, request
// contexts, page scripts and queries, a renderer that ends.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "Code/WebPane/CommandLine.h"
#include "Code/WebPane/MainMessageLoop.h"
#include "Code/WebPane/RetrieveImpl.h"
#include "Header/WebPane/IWebPane.h"
#include "Platform/Browser/Browser.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"
#include "tests/support/ProcessLog.h"
#include "tests/support/TestSupport.h"
#include "tests/webservice/LoopbackHttpServer.h"

namespace {

namespace browser = vemo::platform::browser;
using vemo::test::HttpResponse;

template <class Done>
bool Pump(Done done, int ms = 15000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < end) {
        MSG m;
        if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        else MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return done();
}

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VEMO_HEADLESS", "1", 1);
        setenv("VEMO_UI_TRACE", (vemo::test::Root() / "trace.txt").c_str(), 1);
        top = CreateWindowExW(0, L"Static", L"view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 600, nullptr, nullptr,
                              nullptr, nullptr);
        server.Route("/a.html", HttpResponse::Answer(200, "<title>A</title><p>a</p>", "text/html"));
        server.Route("/b.html", HttpResponse::Answer(200, "<title>B</title><p>b</p>", "text/html"));
    }
    void TearDown() override {
        pane->CefRelease();
        pane.reset();
        webpane_dll::IWebPane::Free();
        if (IsWindow(top)) DestroyWindow(top);
    }
    // The view of a root window.
    static std::shared_ptr<browser::View> ViewOf(HWND root) {
        for (auto& v : browser::Views())
            if (GetParent(v->Window()) == root) return v;
        return nullptr;
    }
    static bool Loaded(HWND root) {
        auto v = ViewOf(root);
        return v && !v->Loading() && !v->Title().empty();
    }
    HWND Browser(HWND parent, const std::string& url) {
        HWND h = pane->CreateBrowser(parent, RECT{0, 0, 400, 300}, url);
        EXPECT_TRUE(h && Pump([&] { return Loaded(h); })) << url;
        return h;
    }
    std::vector<std::string> Trace(const char* kind) {
        std::vector<std::string> out;
        const std::string all = vemo::test::ReadFile(vemo::test::Root() / "trace.txt");
        size_t p = 0;
        for (size_t e; (e = all.find('\n', p)) != std::string::npos; p = e + 1) {
            const std::string l = all.substr(p, e - p);
            if (l.rfind(std::string(kind) + "\t", 0) == 0) out.push_back(l.substr(std::strlen(kind) + 1));
        }
        return out;
    }

    std::shared_ptr<webpane_dll::IWebPane> pane = webpane_dll::IWebPane::Instance();
    vemo::test::LoopbackHttpServer server;
    HWND top = nullptr;
};

TEST_F(Lifecycle, TheThreeStatesAnswerAsTheInterfaceSays) {
    EXPECT_EQ(pane->CreateBrowser(top, RECT{0, 0, 10, 10}, server.Url("/a.html")), nullptr);
    EXPECT_EQ(pane->ReloadBrowser(nullptr), 0);
    pane->CloseAllBrowsers();
    pane->CefRelease();  // nothing to release yet

    EXPECT_EQ(pane->CefInit(nullptr, SW_SHOW, nullptr), 0);
    EXPECT_EQ(pane->CefInit(nullptr, SW_SHOW, nullptr), 0);  // once
    EXPECT_EQ(pane->ReloadBrowser(nullptr), 1);              // with no browser at all
    EXPECT_EQ(pane->CreateBrowser(reinterpret_cast<HWND>(0x7ffffff0), RECT{0, 0, 10, 10}, "about:blank"), nullptr);
    EXPECT_EQ(pane->CreateBrowser(top, RECT{0, 0, 10, 10}, "http://x/" + std::string(2u << 20, 'a')), nullptr);
    const HWND a = Browser(top, server.Url("/a.html"));
    EXPECT_EQ(GetParent(a), top);
    RECT r{};
    GetWindowRect(a, &r);
    EXPECT_EQ(r.right - r.left, 400);
    // The root window's text is the page's title; the browser fills the root window.
    wchar_t text[32] = {};
    GetWindowTextW(a, text, 32);
    EXPECT_STREQ(text, L"A");
    RECT v{};
    GetWindowRect(ViewOf(a)->Window(), &v);
    EXPECT_EQ(v.right - v.left, 400);
    EXPECT_EQ(v.bottom - v.top, 300);
    EXPECT_EQ(pane->ReloadBrowser(top), 0);  // no root window of ours

    pane->CefRelease();
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(browser::EngineRunning());
    pane->CefRelease();
    EXPECT_EQ(pane->CefInit(nullptr, SW_SHOW, nullptr), 0);
    EXPECT_FALSE(browser::EngineRunning());
    EXPECT_EQ(pane->CreateBrowser(top, RECT{0, 0, 10, 10}, server.Url("/a.html")), nullptr);
    EXPECT_EQ(pane->ReloadBrowser(nullptr), 0);

    void* lib = dlopen((vemo::test::BinDir() / "../lib/libWebPane.so").c_str(), RTLD_NOW);
    if (!lib) lib = dlopen("libWebPane.so", RTLD_NOW);
    ASSERT_TRUE(lib) << dlerror();
    auto test = reinterpret_cast<int (*)()>(dlsym(lib, "dll_test"));
    ASSERT_TRUE(test);
    EXPECT_EQ(test(), 119);
}

TEST_F(Lifecycle, AViewOpenedAgainAfterTheLastWindowWentLoadsAndItsTasksRun) {
    ASSERT_EQ(pane->CefInit(nullptr, SW_SHOW, nullptr), 0);
    HWND first = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, top, nullptr, nullptr, nullptr);
    const HWND a = Browser(first, server.Url("/a.html"));
    DestroyWindow(first);  // the view goes, and its browser with it
    EXPECT_FALSE(IsWindow(a));
    EXPECT_TRUE(browser::Views().empty());
    EXPECT_EQ(pane->ReloadBrowser(a), 0);

    HWND second = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, top, nullptr, nullptr, nullptr);
    const HWND b = Browser(second, server.Url("/b.html"));
    EXPECT_EQ(ViewOf(b)->Title(), L"B");
    bool ran = false;
    std::thread([&] { client::MainMessageLoop::Get()->PostTask([&] { ran = true; }); }).join();
    EXPECT_TRUE(Pump([&] { return ran; }));
    // The page scripts go to the new page window.
    pane->AddDownloadTask({});
    EXPECT_EQ(Trace("browser-script"), std::vector<std::string>{"addDownloadTask([])"});
    EXPECT_EQ(pane->ReloadBrowser(b), 1);
    EXPECT_TRUE(server.WaitForRequests(3, std::chrono::seconds(10)));
}

TEST_F(Lifecycle, OnlyThePageWindowAnswersQueriesAndAScriptWithoutAPageIsKept) {
    ASSERT_EQ(pane->CefInit(nullptr, SW_SHOW, nullptr), 0);
    pane->AddDownloadTask({});  // no page window yet
    EXPECT_EQ(vemo::test::ReadFile(vemo::test::Root() / "webpane.log"), "addDownloadTask([])\n");
    const HWND a = Browser(top, server.Url("/a.html"));
    struct Answer {
        bool ok = false;
        int code = 0;
        std::string text = "none";
    };
    auto ask = [&](HWND root, const std::string& request) {
        Answer a;
        ViewOf(root)->DeliverQueryForTests(request, [&](bool ok, int code, const std::string& text) {
            a.ok = ok, a.code = code, a.text = text;
        });
        return a;
    };
    Answer prompt = ask(a, "Prompt.FPS:30");
    EXPECT_TRUE(prompt.ok);
    EXPECT_EQ(prompt.text, "");
    Answer other = ask(a, "Wq_WebSearch:{\"cmd\":\"getUser\"}");
    EXPECT_FALSE(other.ok);
    EXPECT_EQ(other.code, -1);
    EXPECT_EQ(other.text, "The query has been canceled");
    EXPECT_EQ(pane->ReloadBrowser(a), 1);
}

TEST_F(Lifecycle, ARendererThatEndsIsReloadedOnceOnTheStartPage) {
    ASSERT_EQ(pane->CefInit(nullptr, SW_SHOW, nullptr), 0);
    const HWND a = Browser(top, server.Url("/a.html"));
    auto view = ViewOf(a);
    view->EndRendererForTests();  // on the start page: nothing to do
    EXPECT_FALSE(view->Loading());
    auto away = [&] {
        view->Load(server.Url("/b.html"));
        ASSERT_TRUE(Pump([&] { return !view->Loading() && view->Title() == L"B"; }));
        view->EndRendererForTests();
    };
    away();
    EXPECT_TRUE(Pump([&] { return !view->Loading() && view->Title() == L"A"; }));
    away();
    EXPECT_FALSE(view->Loading());  // the second end is only logged
    EXPECT_EQ(view->Title(), L"B");
}

TEST_F(Lifecycle, ACancelledLoadLeavesThePageAsItWas) {
    server.Route("/slow.html", HttpResponse::Hang());
    ASSERT_EQ(pane->CefInit(nullptr, SW_SHOW, nullptr), 0);
    const HWND a = Browser(top, server.Url("/a.html"));
    auto view = ViewOf(a);
    ASSERT_TRUE(view->Load(server.Url("/slow.html")));
    EXPECT_TRUE(view->Loading());
    view->Stop();  // the engine gives the load up: "cancelled", which shows nothing
    EXPECT_FALSE(view->Loading());
    for (MSG m; PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&m);
    EXPECT_EQ(view->Title(), L"A");
    // A URL over 2 MB is not loaded at all.
    EXPECT_FALSE(view->Load("http://x/" + std::string(2u << 20, 'a')));
    EXPECT_EQ(view->Title(), L"A");
}

TEST_F(Lifecycle, DetailedEntriesOnlyWhenAskedAndNoQueryStringsOtherwise) {
    vemo::test::LoopbackHttpServer gone;
    const std::string secret = gone.Url("/x.html?token=secret");
    gone.Stop();
    ASSERT_EQ(pane->CefInit(nullptr, SW_SHOW, nullptr), 0);
    HWND h = pane->CreateBrowser(top, RECT{0, 0, 300, 200}, secret);
    ASSERT_TRUE(h && Pump([&] { return Loaded(h); }));
    std::string log = vemo::test::ProcessLogText();
    EXPECT_NE(log.find("/x.html did not load"), std::string::npos) << log;
    EXPECT_EQ(log.find("token=secret"), std::string::npos) << log;
    EXPECT_EQ(log.find("CefInit() begin"), std::string::npos);

    vemo::test::WriteFile(vemo::test::Root() / "SiteSettings.ini", "[SiteSettings]\nNeedWriteDetailLog=1\n");
    SendMessageW(h, WM_CLOSE, 0, 0);
    ASSERT_TRUE(Pump([&] { return !IsWindow(h); }));
    pane->CefRelease();
    log = vemo::test::ProcessLogText();
    for (const char* entry : {"RootWindowWtl::OnClose()", "RootWindowWtl::OnDestroy()",
                              "RootWindowWtl::OnBrowserWindowDestroyed()", "CefRelease() begin", "CefRelease() finish"})
        EXPECT_NE(log.find(entry), std::string::npos) << entry;
}

// Two browsers, the second showing the cookie the first one's page set.
std::wstring CookieSeen(Lifecycle& t, vemo::test::LoopbackHttpServer& server, webpane_dll::IWebPane& pane, HWND top,
                        const std::vector<std::wstring>& switches) {
    std::wstring line = L"p";
    for (const auto& s : switches) line += L" " + s;
    client::CommandLine::SetGlobalForTests(client::CommandLine::FromString(line));
    HttpResponse set = HttpResponse::Answer(200, "<title>set</title>", "text/html");
    set.headers.push_back({"Set-Cookie", "k=v; Path=/"});
    server.Route("/set", set);
    server.Route("/echo", [](const vemo::test::HttpRequest& r) {
        auto c = r.headers.find("cookie");
        return HttpResponse::Answer(200, "<title>cookie:" + (c == r.headers.end() ? std::string() : c->second) + "</title>",
                                    "text/html");
    });
    EXPECT_EQ(pane.CefInit(nullptr, SW_SHOW, nullptr), 0);
    (void)t;
    std::wstring seen;
    for (const char* path : {"/set", "/echo"}) {
        HWND h = pane.CreateBrowser(top, RECT{0, 0, 300, 200}, server.Url(path));
        Pump([&] {
            for (auto& v : browser::Views())
                if (GetParent(v->Window()) == h && !v->Loading() && !v->Title().empty()) return seen = v->Title(), true;
            return false;
        });
    }
    return seen;
}

TEST_F(Lifecycle, BrowsersWithContextsOfTheirOwnDoNotShareCookiesAndEachHasItsOwnFolder) {
    const auto cache = vemo::test::Root() / "cache";
    EXPECT_EQ(CookieSeen(*this, server, *pane, top,
                         {L"--request-context-per-browser", L"--cache-path=" + cache.wstring()}),
              L"cookie:");
    std::vector<std::string> folders;
    for (const auto& e : std::filesystem::directory_iterator(cache)) folders.push_back(e.path().filename().string());
    EXPECT_EQ(folders.size(), 2u);
    for (const auto& f : folders) EXPECT_EQ(f.rfind("browser-", 0), 0u) << f;
}

TEST_F(Lifecycle, BrowsersOfTheSharedContextShareCookies) {
    const auto cache = vemo::test::Root() / "cache";
    EXPECT_EQ(CookieSeen(*this, server, *pane, top, {L"--cache-path=" + cache.wstring()}), L"cookie:k=v");
    EXPECT_TRUE(std::filesystem::is_directory(cache));
    EXPECT_TRUE(std::filesystem::is_empty(cache));
}

}  // namespace
