// The retrieval browser in its test host, headless: real pages from a loopback server, the
// engine's start and its absence (" -no_load_cef"), reloads, load errors and the drawn page.
#include <gtest/gtest.h>

#include "Platform/Gdi/AtlImage.h"
#include "tests/support/TestSupport.h"
#include "Code/WebPane/tests/PageServer.h"
#include "tests/webservice/LoopbackHttpServer.h"

namespace {

using vemo::test::HttpResponse;
using webpane_test::Html;
using webpane_test::Lines;


struct HostRun {
    // Stays -1 unless the run stores an exit code, so it cannot pass for success.
    int status = -1;
    std::vector<std::string> lines;
};

HostRun Host(const std::vector<std::string>& args) {
    // Set in this process before the start so that the host inherits it.
    setenv("VEMO_HEADLESS", "1", 1);
    HostRun r;
    r.lines = Lines(vemo::test::ProgramOutput("host-webpane", args, &r.status));
    return r;
}


// Counts exact matches of the path; each comparison adds 0 or 1.
size_t Count(const std::vector<vemo::test::HttpRequest>& requests, const std::string& path) {
    size_t n = 0;
    for (const auto& r : requests) n += r.path == path;
    return n;
}

TEST(WebPaneHost, APageFromTheServerShowsItsTitleAndAReloadFetchesItAgain) {
    vemo::test::LoopbackHttpServer server;
    server.Route("/a.html", Html("<html><head><title>甲页</title></head><body><p>正文一段</p></body></html>"));
    const std::string url = server.Url("/a.html");
    const HostRun r = Host({"--url", url, "--dump", "--reload", "--quit-after-load"});
    EXPECT_EQ(r.status, 0);
    // The lines below are indexed, so a wrong count has to end the test here.
    ASSERT_EQ(r.lines.size(), 4u) << ::testing::PrintToString(r.lines);
    EXPECT_EQ(r.lines[0], "init 0");
    EXPECT_EQ(r.lines[1].rfind("browser ", 0), 0u);
    EXPECT_NE(r.lines[1], "browser null");
    // The text after the eight characters of "browser " is the window's handle, which differs per
    // run. The root line must repeat it: "browser 12" goes with "root 12 url ...".
    EXPECT_EQ(r.lines[2], "root " + r.lines[1].substr(8) + " url " + url + " title 甲页 loading 0 page 1");
    EXPECT_EQ(r.lines[3], "reload 1");
    // Waits for both the first load and the reload, so that the count below does not depend on
    // when the server noted them.
    EXPECT_TRUE(server.WaitForRequests(2, std::chrono::seconds(10)));
    EXPECT_EQ(Count(server.Requests(), "/a.html"), 2u);

    // The library is registered with the firewall; no port is opened.
    const std::string firewall = vemo::test::ReadFile(vemo::test::Root() / "firewall.log");
    EXPECT_NE(firewall.find("libWebPane.so"), std::string::npos) << firewall;
    EXPECT_EQ(firewall.find("Port"), std::string::npos) << firewall;
}

TEST(WebPaneHost, WithoutTheEngineNothingStartsAndNothingIsWritten) {
    const auto cache = vemo::test::Root() / "cache";
    const HostRun r = Host({"--no-load-cef", "--switch", "cache-path=" + cache.string(), "--dump", "--reload",
                        "--quit-after-load"});
    EXPECT_EQ(r.status, 0);
    // The dump gives no root line at all here, and the reload reports 0, yet the host still ends
    // with status 0.
    EXPECT_EQ(r.lines, (std::vector<std::string>{"init 0", "browser null", "reload 0"}));
    // The path was passed as a switch, so a missing folder shows that the setting alone creates
    // nothing.
    EXPECT_FALSE(std::filesystem::exists(cache));
    EXPECT_FALSE(std::filesystem::exists(vemo::test::Root() / "firewall.log"));
}

TEST(WebPaneHost, AClosedRootWindowIsNoLongerReloaded) {
    vemo::test::LoopbackHttpServer server;
    server.Route("/a.html", Html("<title>a</title>"));
    const HostRun r = Host({"--url", server.Url("/a.html"), "--reload-closed", "--quit-after-load"});
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.lines.size(), 3u);
    // The page did load; the 0 comes from the window having been closed before the reload.
    EXPECT_EQ(r.lines[2], "reload 0");
}

TEST(WebPaneHost, LoadsThatFailOrNeverEndDoNotHoldTheHost) {
    vemo::test::LoopbackHttpServer server;
    // The response never completes, so only the timeout of 1500 ms given below ends that run. Its
    // dump still says loading 1 and has an empty title, hence the two spaces in the expected text.
    server.Route("/slow.html", HttpResponse::Hang());
    // An address nobody answers: the project's error page with the address.
    vemo::test::LoopbackHttpServer gone;
    // The address is taken while the server runs and the server is stopped afterwards, which
    // leaves a well-formed loopback address that refuses connections.
    const std::string unreachable = gone.Url("/x.html?q=1");
    gone.Stop();
    struct Case {
        std::vector<std::string> args;
        std::string root;  // the dump's line after "root HWND "
    } cases[] = {
        {{"--url", unreachable}, "url " + unreachable + " title Page failed to load loading 0 page 1"},
        {{"--url", server.Url("/slow.html"), "--timeout-ms", "1500"}, "url " + server.Url("/slow.html") + " title  loading 1 page 1"},
        // A scheme nobody handles is not followed (nor handed to another program).
        {{"--url", "spotify:track:1"}, "url about:blank title  loading 0 page 1"},
    };
    setenv("VEMO_SHELL_RECORD", "1", 1);
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--dump", "--quit-after-load"});
        const HostRun r = Host(args);
        EXPECT_EQ(r.status, 0);
        ASSERT_EQ(r.lines.size(), 3u) << c.args[1];
        // Cuts off "root" and the handle, which changes with each run; the +1 also drops the
        // leading space, so the rest can be compared whole.
        const size_t after = r.lines[2].find(" url ");
        ASSERT_NE(after, std::string::npos) << r.lines[2];
        EXPECT_EQ(r.lines[2].substr(after + 1), c.root);
    }
    unsetenv("VEMO_SHELL_RECORD");
    // Checked once after all three runs: none of them, the unknown scheme included, left a record
    // of a program being started.
    EXPECT_FALSE(std::filesystem::exists(vemo::test::Root() / "shell.log"));
}

TEST(WebPaneHost, TheSnapShowsTheTitleDrawnOnTheBackgroundColour) {
    vemo::test::LoopbackHttpServer server;
    server.Route("/a.html", Html("<html><head><title>甲页</title></head><body><p>text</p></body></html>"));
    const auto png = vemo::test::Root() / "snap.png";
    const HostRun r = Host({"--url", server.Url("/a.html"), "--size", "640x400", "--switch", "background-color=#336699",
                        "--snap", png.string()});
    EXPECT_EQ(r.status, 0);
    CImage image;
    ASSERT_TRUE(SUCCEEDED(image.Load(png.wstring().c_str())));
    // The size must be exact before the loops below read pixels up to 640 by 400.
    ASSERT_EQ(image.GetWidth(), 640);
    ASSERT_EQ(image.GetHeight(), 400);
    int background = 0, ink = 0;
    for (int y = 0; y < 400; y += 2)
        for (int x = 0; x < 640; x += 2) {
            const COLORREF c = image.GetPixel(x, y);
            background += c == RGB(0x33, 0x66, 0x99);
            // Looks only at the top left 100 by 40 pixels, which is 1000 samples at every second
            // pixel. The background's 51, 102, 153 is above all three limits, so only darker text
            // pixels count.
            ink += y < 40 && x < 100 && GetRValue(c) < 40 && GetGValue(c) < 40 && GetBValue(c) < 60;
        }
    // Every second pixel both ways gives 320 * 200 = 64000 samples, of which more than 57600 must
    // have exactly the background colour; the rest leaves room for text and its smoothed edges.
    EXPECT_GT(background, 320 * 200 * 9 / 10);  // the page's background fills the browser
    EXPECT_GT(ink, 20);                          // the title at its top left
}

TEST(WebPaneHost, BadArgumentsEndWithTwo) {
    // A zero width, a missing value, a negative time, a switch without a name and an unknown
    // option: each must be refused with status 2 before the host prints even its "init" line.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--size", "0x5"}, {"--url"}, {"--timeout-ms", "-1"}, {"--switch", "=x"}, {"--frobnicate"}}) {
        int status = -1;
        const std::string out = vemo::test::ProgramOutput("host-webpane", args, &status);
        EXPECT_EQ(status, 2) << args[0];
        EXPECT_TRUE(out.empty()) << out;
    }
}

}  // namespace
