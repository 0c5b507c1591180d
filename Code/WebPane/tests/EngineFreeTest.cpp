// What works without the browser engine: the main message loop's tasks across threads, the
// host callback's detach while a page request uses it, switch parsing and the navigation and
// error-page rules of the client handler.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Code/WebPane/ClientHandler.h"
#include "Code/WebPane/HostCallback.h"
#include "Code/WebPane/MainContext.h"
#include "Code/WebPane/MainMessageLoop.h"
#include "Code/WebPane/RetrieveImpl.h"
#include "Platform/System/Thread.h"
#include "Platform/Window/Window.h"

namespace {

// Serves this thread's messages until done() (or 10 s).
template <class Done>
bool Pump(Done done) {
    // The clock is read only between messages, so one long handler can overrun the ten seconds. A
    // steady clock keeps the limit right when the system time is changed.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end) {
        MSG m;
        if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&m);
        } else {
            // Waits at most 20 ms even when no message comes, because done() may turn true through
            // another thread that sends this one nothing.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
    }
    // Asked once more after the loop, so a condition met by the last message before the deadline
    // still counts as success.
    return done();
}

TEST(MainMessageLoop, TasksFromOtherThreadsRunOnTheMainThreadInPostingOrderAlsoWhenPostedBeforeRun) {
    client::MainMessageLoopMultithreadedWtl loop(L"", SW_SHOW);
    EXPECT_EQ(client::MainMessageLoop::Get(), &loop);
    EXPECT_TRUE(loop.RunsTasksOnCurrentThread());
    const DWORD main = GetCurrentThreadId();
    std::vector<int> order;
    std::atomic<int> offMain{0};
    // Makes a task that records its number. The inner lambda copies n because that parameter is
    // gone once task() returns, long before the loop runs it; the rest are the test's own locals.
    // The vector needs no lock as long as the tasks run on one thread, which offMain checks.
    auto task = [&](int n) {
        return [&, n] {
            if (GetCurrentThreadId() != main) ++offMain;
            order.push_back(n);
        };
    };
    // Before Run (the start-up's window between the loop's creation and its run).
    std::thread early([&] {
        // The answer depends on the calling thread: the same loop said true to the thread that
        // created it.
        EXPECT_FALSE(loop.RunsTasksOnCurrentThread());
        for (int i = 0; i < 50; ++i) loop.PostTask(task(i));
    });
    // With all fifty posts finished, the empty vector shows that PostTask only queues and never
    // runs the task on the poster's thread.
    early.join();
    EXPECT_TRUE(order.empty());
    // Run comes back without a Quit, so the test serves the messages itself through Pump.
    EXPECT_EQ(loop.Run(), 0);
    ASSERT_TRUE(loop.Window());
    // This thread starts after the first was joined, so the posting order is exactly 0 to 99. With
    // both posting at once no single order could be expected.
    std::thread late([&] {
        for (int i = 50; i < 100; ++i) loop.PostTask(task(i));
    });
    late.join();
    // Has to be an ASSERT, since the next line indexes a hundred entries.
    ASSERT_TRUE(Pump([&] { return order.size() == 100; }));
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
    EXPECT_EQ(offMain.load(), 0);

    // After quit, tasks wait; a second run delivers them.
    loop.Quit();
    EXPECT_FALSE(loop.Window());
    loop.PostTask(task(100));
    // Empties the queue without waiting and stops at the first empty look. Task 100 must not come
    // out here, so the size stays at 100.
    for (MSG m; PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&m);
    EXPECT_EQ(order.size(), 100u);
    loop.Run();
    ASSERT_TRUE(Pump([&] { return order.size() == 101; }));
}

// A callback that keeps its caller inside until release is set. The flags are atomic because the
// request's thread and the test's thread both use them.
class Counting : public webpane_dll::ICallback {
public:
    void OnLiteratureJumpFulltext(std::wstring, std::wstring, std::wstring, std::wstring) override {
        inside = true;
        while (!release) std::this_thread::yield();
        ++calls;
        inside = false;
    }
    std::atomic<bool> inside{false}, release{false};
    std::atomic<int> calls{0};
};

TEST(HostCallback, DetachWaitsUntilARunningRequestHasLeftTheCallback) {
    Counting host;
    webpane::SetHostCallback(&host);
    std::thread request([&] {
        webpane::UseHostCallback([](webpane_dll::ICallback& c) { c.OnLiteratureJumpFulltext(L"", L"", L"", L""); });
    });
    while (!host.inside) std::this_thread::yield();
    std::atomic<bool> detached{false};
    std::thread detach([&] {
        // Detach hands back the pointer that was registered, and returns only after the running
        // use has ended.
        EXPECT_EQ(webpane::DetachHostCallback(), &host);
        detached = true;
    });
    // The detach cannot finish while the request is inside the callback.
    for (int i = 0; i < 1000 && !detached; ++i) std::this_thread::yield();
    // Must not be an ASSERT: returning here would destroy two joinable threads, which ends the
    // process.
    EXPECT_FALSE(detached.load());
    // Has to come before the joins, otherwise the request spins in the callback for ever and
    // neither thread ends.
    host.release = true;
    request.join();
    detach.join();
    EXPECT_TRUE(detached.load());
    EXPECT_EQ(host.calls.load(), 1);
    // Afterwards nothing reaches the object; a detach from inside a callback does not wait for itself.
    EXPECT_FALSE(webpane::UseHostCallback([](webpane_dll::ICallback&) { FAIL(); }));
    webpane::SetHostCallback(&host);
    // Here the thread that detaches is also the one using the callback, so waiting for all uses to
    // end would be a deadlock. The next line shows that this detach took effect: nothing is left
    // to return.
    EXPECT_TRUE(webpane::UseHostCallback([&](webpane_dll::ICallback&) { EXPECT_EQ(webpane::DetachHostCallback(), &host); }));
    EXPECT_EQ(webpane::DetachHostCallback(), nullptr);
}

TEST(Switches, ColoursAndValuesThatDoNotParseKeepTheirDefaults) {
    struct Case {
        const char* text;
        bool ok;
        // Alpha is the top byte: #336699 gets FF there, #80112233 brings its own 80 in front, and
        // rgba(255,0,0,0) gives 00FF0000. Not compared when ok is false.
        uint32_t argb;
    } cases[] = {
        {"#336699", true, 0xFF336699}, {"#fff", true, 0xFFFFFFFF},       {"#80112233", true, 0x80112233},
        {"rgb(1, 2, 3)", true, 0xFF010203}, {"rgba(255,0,0,0)", true, 0x00FF0000}, {"Black", true, 0xFF000000},
        {"zz", false, 0},               {"#12345", false, 0},           {"rgb(300,0,0)", false, 0},
        {"", false, 0},                 {"#ggg", false, 0},
    };
    for (const Case& c : cases) {
        uint32_t argb = 0;
        EXPECT_EQ(client::ParseCssColor(c.text, &argb), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(argb, c.argb) << c.text;
        }
    }
    struct Line {
        const wchar_t* line;
        std::string url;
        uint32_t background;
        std::wstring cache;
        int rate;
    } lines[] = {
        {L"p", client::kDefaultMainUrl, 0xFFFFFFFF, L"", 30},
        {L"p --url=http://a/ --background-color=#102030 --cache-path=/c --off-screen-frame-rate=12", "http://a/",
         0xFF102030, L"/c", 12},
        {L"p --url= --background-color=zz --cache-path= --off-screen-frame-rate=-5", client::kDefaultMainUrl,
         0xFFFFFFFF, L"", 30},
        {L"p --off-screen-frame-rate=abc", client::kDefaultMainUrl, 0xFFFFFFFF, L"", 30},
    };
    for (const Line& l : lines) {
        // An empty, unparsable or negative value gives the same result as a missing switch: rates
        // of -5 and abc both end as 30.
        client::MainContextImpl context(client::CommandLine::FromString(l.line), false);
        EXPECT_EQ(context.GetMainURL(), l.url);
        EXPECT_EQ(context.GetBackgroundColor(), l.background);
        EXPECT_EQ(context.GetCachePath(), l.cache);
        EXPECT_EQ(context.FrameRate(), l.rate);
    }
}

TEST(Switches, TheBrowserProcessAlwaysRunsWithoutTheGpuAndOffScreenAddsItsOwn) {
    struct Case {
        const wchar_t* line;
        // The whole list expected afterwards, including switches already on the line, in order and
        // with repeats. Off-screen mode names --disable-gpu twice because its own set follows the
        // general one; --enable-gpu removes only that second set's GPU and surface switches.
        std::vector<std::string> added;
    } cases[] = {
        {L"p", {"--disable-gpu", "--disable-gpu-compositing", "--disable-software-rasterizer"}},
        {L"p --off-screen-rendering-enabled",
         {"--off-screen-rendering-enabled", "--disable-gpu", "--disable-gpu-compositing", "--disable-software-rasterizer",
          "--disable-surfaces", "--disable-gpu", "--disable-gpu-compositing", "--enable-begin-frame-scheduling"}},
        {L"p --off-screen-rendering-enabled --enable-gpu --disable-extensions",
         {"--off-screen-rendering-enabled", "--enable-gpu", "--disable-extensions", "--disable-gpu",
          "--disable-gpu-compositing", "--disable-software-rasterizer", "--enable-begin-frame-scheduling"}},
    };
    for (const Case& c : cases) {
        auto line = client::CommandLine::FromString(c.line);
        // An empty process type means the browser process.
        client::ClientAppBrowser::OnBeforeCommandLineProcessing("", *line);
        EXPECT_EQ(line->Switches(), c.added);
    }
    auto renderer = client::CommandLine::FromString(L"p --off-screen-rendering-enabled");
    client::ClientAppBrowser::OnBeforeCommandLineProcessing("renderer", *renderer);
    // One switch was there before, so a renderer gains three where the browser process gains seven
    // from the same line.
    EXPECT_EQ(renderer->Switches().size(), 4u);
}

TEST(ClientHandler, ArchivePagesGoToTheArchiveSchemeAndErrorPagesEscapeWhatTheyShow) {
    struct Case {
        std::string url, archive;
    } cases[] = {
        {"file:///opt/lumio/lumio_html/esearch/index.html?a=1#x", "lumio://pages/lumio_html/esearch/index.html?a=1#x"},
        {"http://127.0.0.1:9/lumio_html/a.js", "lumio://pages/lumio_html/a.js"},
        {"https://example.org/page", "https://example.org/page"},
        {"ftp://host/lumio_html/a", "ftp://host/lumio_html/a"},
        {"lumio://pages/lumio_html/x.html", "lumio://pages/lumio_html/x.html"},
    };
    // For file and http addresses everything before lumio_html is replaced, while query and
    // fragment stay. An address already in the archive scheme comes back unchanged.
    for (const Case& c : cases) EXPECT_EQ(client::ClientHandler::ArchiveUrl(c.url), c.archive) << c.url;

    const std::string page = client::ClientHandler::ErrorPage("http://x/<script>alert(1)</script>", -102, "refused");
    EXPECT_NE(page.find("<title>Page failed to load</title>"), std::string::npos);
    EXPECT_NE(page.find("Page failed to load."), std::string::npos);
    EXPECT_NE(page.find("Error: ERR_CONNECTION_REFUSED (-102)<br/>refused"), std::string::npos);
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    // Together with the check above, this shows the address is escaped and not merely dropped.
    EXPECT_NE(page.find("&lt;script&gt;"), std::string::npos);

    vemo::platform::browser::CertificateInfo cert;
    cert.subject = "CN=a";
    cert.issuer = "CN=<b>";
    cert.flags = vemo::platform::browser::kCertUnknownCa;
    // Zero means no date and is shown as "Unspecified".
    cert.validFrom = 0;
    cert.validTo = 1735689600;  // 2025-01-01
    const std::string c = client::ClientHandler::CertificatePage("https://a/", cert);
    EXPECT_NE(c.find("X.509 Certificate Information:"), std::string::npos);
    EXPECT_NE(c.find("UNKNOWN_AUTHORITY<br/>"), std::string::npos);
    EXPECT_NE(c.find("Unspecified"), std::string::npos);
    EXPECT_NE(c.find("January 1, 2025 00:00:00"), std::string::npos);
    EXPECT_NE(c.find("CN=&lt;b&gt;"), std::string::npos);
}

TEST(LiteratureJson, TheArrayHoldsTheTwentyTextsOfEachRecordInOrder) {
    EXPECT_EQ(webpane::BuildLiteratureJson({}), "[]");
    // Only three texts are set; the others must still appear, as empty strings.
    auto r = std::make_shared<SLiteratureInfo>();
    r->sVunGuid = L"V";
    r->sTitle = L"题\"名";
    r->sReferenceNum = L"7";
    const std::string json = webpane::BuildLiteratureJson({r, nullptr});
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(json.rfind("[{\"sVunGuid\":\"V\",\"sLiterGuid\":\"\",\"sImportant\":\"\",\"sTitle\":\"题\\\"名\"", 0), 0u) << json;
    // The bracket follows the first record directly, so the null record leaves neither a comma nor
    // an empty object.
    EXPECT_NE(json.find("\"sModifiedDate\":\"\",\"sReferenceNum\":\"7\"}]"), std::string::npos) << json;
    size_t members = 0;
    // Every member has one quote-colon-quote between name and value, and no value here contains
    // that sequence, so the matches count the members.
    for (size_t p = 0; (p = json.find("\":\"", p)) != std::string::npos; ++p) ++members;
    EXPECT_EQ(members, 20u);
}

}  // namespace
