// The browser's stand-in (headless): what a view loads from the program's schemes, files and
// a loopback server, downloads, the close handshake and the query test entry.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "Platform/Browser/Browser.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"
#include "tests/support/TestSupport.h"
#include "tests/webservice/LoopbackHttpServer.h"

namespace {

namespace browser = vemo::platform::browser;
using vemo::test::HttpResponse;

template <class Done>
bool Pump(Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done() && std::chrono::steady_clock::now() < end) {
        MSG m;
        if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        else MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return done();
}

struct Recorder : browser::Handler {
    std::vector<std::string> events;
    bool mayClose = true;
    std::wstring folder;
    void OnLoadError(browser::View&, int code, const std::string& url, const std::string&) override {
        events.push_back("error " + std::to_string(code) + " " + url);
    }
    std::wstring OnDownloadStarted(browser::View&, const browser::Download& d) override {
        events.push_back("download " + d.suggestedName + " " + d.mimeType + " " + std::to_string(d.total));
        return d.suggestedName == "refused.bin" ? L"" : folder + vemo::text::Utf8ToWide("/" + d.suggestedName);
    }
    void OnDownloadFinished(browser::View&, const browser::Download& d, bool ok) override {
        events.push_back("finished " + std::to_string(d.received) + (ok ? " ok" : " failed"));
    }
    bool OnCloseRequested(browser::View&) override {
        events.push_back("may close");
        return mayClose;
    }
    void OnClosed(browser::View&) override { events.push_back("closed"); }
};

class StandIn : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VEMO_HEADLESS", "1", 1);
        browser::RegisterScheme("lumio", [](const std::string& url, std::string& bytes, std::string& mime) {
            if (url.find("missing") != std::string::npos) return false;
            bytes = "<title>archive</title>" + url;
            mime = "text/html";
            return true;
        });
        ASSERT_TRUE(browser::StartEngine({}));
        EXPECT_STREQ(browser::EngineKind(), "standin");
        top = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr,
                              nullptr, nullptr);
        handler.folder = vemo::test::Root().wstring();
    }
    void TearDown() override {
        browser::StopEngine();
        DestroyWindow(top);
    }
    std::shared_ptr<browser::View> Open(const std::string& url) {
        browser::ViewOptions o;
        o.parent = top;
        o.rect = RECT{0, 0, 300, 200};
        o.url = url;
        o.handler = &handler;
        auto v = browser::View::Create(o);
        EXPECT_TRUE(v && Pump([&] { return !v->Loading(); })) << url;
        return v;
    }
    HWND top = nullptr;
    Recorder handler;
    vemo::test::LoopbackHttpServer server;
};

TEST_F(StandIn, PagesComeFromTheProgramsSchemesFilesAndTheNetwork) {
    const auto file = vemo::test::Root() / "page 1.html";
    vemo::test::WriteFile(file, "<html><head><title>文件</title></head><body>x</body></html>");
    server.Route("/p", HttpResponse::Answer(200, "<title>网页</title>", "text/html; charset=utf-8"));
    struct Case {
        std::string url;
        std::wstring title;
        std::string error;
    } cases[] = {
        {"lumio://pages/lumio_html/a.html?x=1", L"archive", ""},
        {"lumio://pages/missing.html", L"", "error -2 lumio://pages/missing.html"},
        {"file://" + file.string().substr(0, file.string().size() - 11) + "page%201.html", L"文件", ""},
        {server.Url("/p"), L"网页", ""},
        {"spotify:track:1", L"", "error -302 spotify:track:1"},
    };
    for (const Case& c : cases) {
        handler.events.clear();
        auto v = Open(c.url);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->Title(), c.title) << c.url;
        EXPECT_EQ(v->Url(), c.url);
        EXPECT_EQ(handler.events, c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error}) << c.url;
        v->Close(true);
    }
    EXPECT_FALSE(browser::View::Create(browser::ViewOptions{}));  // no parent
}

TEST_F(StandIn, ResponsesThatAreNoPageAndStartedDownloadsGoWhereTheOwnerSays) {
    HttpResponse attachment = HttpResponse::Answer(200, "12345", "application/octet-stream");
    attachment.headers.push_back({"Content-Disposition", "attachment; filename=\"../../evil.bin\""});
    server.Route("/shown.html", HttpResponse::Answer(200, "<title>S</title>", "text/html"));
    server.Route("/file", attachment);
    server.Route("/refused.bin", HttpResponse::Answer(200, "no", "application/zip"));
    auto v = Open(server.Url("/shown.html"));
    ASSERT_TRUE(v);
    // A navigation to a download leaves the page as it was.
    v->Load(server.Url("/file"));
    ASSERT_TRUE(Pump([&] { return handler.events.size() >= 3; }));
    EXPECT_EQ(handler.events, (std::vector<std::string>{"error -3 " + server.Url("/file"),
                                                         "download evil.bin application/octet-stream 5", "finished 5 ok"}));
    EXPECT_EQ(v->Title(), L"S");
    EXPECT_EQ(vemo::test::ReadFile(vemo::test::Root() / "evil.bin"), "12345");
    handler.events.clear();
    v->StartDownload(server.Url("/refused.bin"));
    ASSERT_TRUE(Pump([&] { return !handler.events.empty(); }));
    EXPECT_EQ(handler.events, std::vector<std::string>{"download refused.bin application/zip 2"});
    EXPECT_FALSE(std::filesystem::exists(vemo::test::Root() / "refused.bin"));
}

TEST_F(StandIn, AClosedViewIsAskedFirstAndTellsOnceAndQueriesAreAnsweredOnce) {
    auto v = Open("about:blank");
    ASSERT_TRUE(v);
    std::vector<std::string> answers;
    v->DeliverQueryForTests("x", [&](bool ok, int code, const std::string& text) {
        answers.push_back((ok ? "ok " : "fail ") + std::to_string(code) + " " + text);
    });
    EXPECT_EQ(answers, std::vector<std::string>{"fail -1 The query has been canceled"});

    handler.mayClose = false;
    v->Close(false);
    for (MSG m; PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&m);
    EXPECT_FALSE(v->Closed());
    handler.mayClose = true;
    v->Close(false);
    EXPECT_FALSE(v->Closed());  // the close comes later, as engines do
    ASSERT_TRUE(Pump([&] { return v->Closed(); }));
    v->Close(true);
    EXPECT_EQ(handler.events, (std::vector<std::string>{"may close", "may close", "closed"}));
    EXPECT_TRUE(browser::Views().empty());
}

}  // namespace
