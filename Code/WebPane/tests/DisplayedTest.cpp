// The retrieval browser on an X display (Xvfb): WebKitGTK shows loopback pages inside the host
// window, runs their scripts, and the client handler's policies hold against real input.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "Code/WebPane/tests/PageServer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/ProcessLog.h"
#include "tests/support/TestSupport.h"
#include "tests/webservice/LoopbackHttpServer.h"

namespace {

using vemo::test::HttpResponse;
using webpane_test::Html;
using webpane_test::Lines;



// A word for sh, quoted.
std::string Quoted(const std::string& word) {
    std::string out = "'";
    // A single quote cannot be escaped inside single quotes, so it closes the string, adds \' and
    // opens it again: it's becomes 'it'\''s'.
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// host-webpane under xvfb-run with its output; the UI script (if any) and its trace in the root.
std::vector<std::string> Displayed(const std::vector<std::string>& args, const std::string& script, int* status) {
    const auto dir = vemo::test::Root();
    // An inherited VEMO_HEADLESS must not reach the host, which has to draw on the X server
    // started here.
    std::string run = "unset VEMO_HEADLESS\n";
    if (!script.empty()) {
        vemo::test::WriteFile(dir / "script.txt", script);
        run += "export VEMO_UI_SCRIPT=" + Quoted((dir / "script.txt").string()) + "\n";
    }
    run += "export VEMO_UI_TRACE=" + Quoted((dir / "trace.txt").string()) + "\n";
    run += "exec " + Quoted((vemo::test::TestBinDir() / "host-webpane").string());
    for (const std::string& a : args) run += " " + Quoted(a);
    // Error output goes to a file: the returned lines are the host's standard output alone, and
    // the tests count them.
    run += " 2>" + Quoted((dir / "stderr").string()) + "\n";
    // Written to a file so that only one path, and not the whole command with its quoted
    // arguments, has to pass through the outer shell.
    vemo::test::WriteFile(dir / "displayed.sh", run);
    return Lines(vemo::test::ProgramOutput(
        "/bin/sh", {"-c", vemo::test::displayed::OnOwnXServer("sh " + Quoted((dir / "displayed.sh").string()))}, status));
}

class DisplayedBrowser : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so a machine without the tools
    // reports skipped tests rather than failures.
    void SetUp() override {
        if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or import missing";
    }
};

TEST_F(DisplayedBrowser, ThePageIsDrawnInsideTheHostWindowAndItsScriptsRun) {
    vemo::test::LoopbackHttpServer server;
    // The script replaces the title with 'js:2', which appears nowhere in the markup, so this
    // title proves that the sum was evaluated. The body's green is the colour the pixel search
    // below looks for.
    server.Route("/p.html",
                 Html("<html><head><title>乙页</title></head><body style=\"margin:0;background:#00aa00\">"
                      "<h1 style=\"color:#ffffff\">DISPLAYED</h1>"
                      "<script>setTimeout(function () { document.title = 'js:' + (1 + 1); }, 0);</script></body></html>"));
    const auto dir = vemo::test::Root();
    // The screen is taken once the page's script has run and the page is shown.
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(dir, vemo::test::TestBinDir() / "host-webpane",
                                                  {"--url", server.Url("/p.html"), "--size", "800x500"},
                                                  "wait 1000\nsnap done.png\nwait 60000\n"),
              0);
    const auto px = vemo::test::displayed::Rgb(dir / "root.png", 0, 0, 1920, 1080);
    ASSERT_EQ(px.size(), 1920u * 1080u);
    // left and top start past the screen and right and bottom before it, so the first green pixel
    // sets all four. The count must pass 320000 of the 400000 pixels, which leaves room for the
    // heading.
    int left = 1920, top = 1080, right = -1, bottom = -1, green = 0;
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x)
            if (px[static_cast<size_t>(y) * 1920 + x] == RGB(0, 0xaa, 0)) {
                ++green;
                left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
            }
    // One green area of the browser's size: the page fills the host's client area, in no window of its own.
    EXPECT_GT(green, 800 * 500 * 8 / 10);
    // The edges are inclusive: columns 100 to 899 give 899 - 100 + 1 = 800.
    EXPECT_NEAR(right - left + 1, 800, 4);
    EXPECT_NEAR(bottom - top + 1, 500, 4);
    const std::string trace = vemo::test::ReadFile(dir / "trace.txt");
    // Root windows of their own appear in the trace under this class name; the page window, a
    // child of the host, must not.
    EXPECT_EQ(trace.find("WebPaneRootWindow"), std::string::npos) << trace;
    // Only pure white counts, so the softened edges of the letters are left out; just over 100 of
    // the 18000 pixels searched are enough.
    int white = 0;  // the heading's text
    for (int y = top; y < top + 60; ++y)
        for (int x = left; x < left + 300; ++x) white += px[static_cast<size_t>(y) * 1920 + x] == RGB(255, 255, 255);
    EXPECT_GT(white, 100);

    int status = -1;
    const auto lines = Displayed({"--url", server.Url("/p.html"), "--wait-title", "js:", "--quit-after-load"}, "", &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "init 0");
    EXPECT_EQ(lines[2], "title js:2");
}

TEST_F(DisplayedBrowser, NoMenuNewTabsAndPopUpsAsRootWindowsAndTheSpaceKeyOnlyInFields) {
    vemo::test::LoopbackHttpServer server;
    // The new tab's and the pop-up's pages set cookies of the shared context, which the page
    // window watches for.
    HttpResponse tab = Html("<title>B</title>B");
    // The page window can see both cookies only because tabs and pop-ups use the shared context;
    // it reads them in document.cookie as the sign that both pages were answered.
    tab.headers.push_back({"Set-Cookie", "tab=1; Path=/"});
    server.Route("/b.html", tab);
    HttpResponse popped = Html("<title>C</title>C");
    popped.headers.push_back({"Set-Cookie", "popped=1; Path=/"});
    server.Route("/c.html", popped);
    // spaces counts blanks that reach the body, outside any field. The title is set only once both
    // cookies are there, and reports that count, the field's text with blanks as underscores, and
    // the address, which shows whether the page window itself navigated.
    server.Route("/p.html", Html(R"(<html><head><title>p</title><style>
        body { margin: 0; height: 600px } a, input { position: absolute; font-size: 30px }</style></head><body>
        <a id="l" href="/b.html" style="left:20px;top:20px">LINKLINK</a>
        <a href="/c.html" target="_blank" style="left:20px;top:120px">BLANKBLANK</a>
        <input id="i" style="left:20px;top:220px;width:300px">
        <script>
        var spaces = 0;
        document.addEventListener('keydown', function (e) { if (e.keyCode == 32 && e.target === document.body) spaces++; });
        var done = setInterval(function () {
          if (document.cookie.indexOf('popped=1') < 0 || document.cookie.indexOf('tab=1') < 0) return;
          clearInterval(done);
          document.title = 'done s=' + spaces + ' v=' + document.getElementById('i').value.replace(/ /g, '_') +
                           ' at=' + location.pathname;
        }, 20);
        </script></body></html>)"));
    // The points fall on the elements placed above: (60, 40) on the first link at (20, 20), (100,
    // 240) in the field at (20, 220), (60, 140) on the _blank link at (20, 120), and (500, 450) on
    // bare body. The pop-up comes last, so its cookie cannot end the wait before the field is
    // filled.
    const std::string script =
        "click 500 450\nkey Space\nkey Space\n"  // the body: nothing reaches the page
        "click 60 40 right\n"                    // no menu
        "press 60 40 middle\nrelease 60 40 middle\n"  // a new tab: a root window of its own
        "click 100 240\ntype a b\n"             // a blank in a field
        "click 60 140\n";                        // target=_blank: a pop-up root window
    int status = -1;
    const auto lines = Displayed({"--url", server.Url("/p.html"), "--size", "800x600", "--wait-title", "done",
                                  "--timeout-ms", "60000", "--quit-after-load"},
                                 script, &status);
    EXPECT_EQ(status, 0) << vemo::test::ReadFile(vemo::test::Root() / "stderr");
    ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
    // s=0: neither Space pressed on the body was seen; v=a_b: the blank typed in the field was;
    // at=/p.html: the middle click did not navigate this window.
    EXPECT_EQ(lines[2], "title done s=0 v=a_b at=/p.html");
    // Two root windows came (the new tab's and the pop-up's); no menu window came at all.
    int roots = 0, others = 0;
    // Trace lines are tab-separated, and the one for a window's appearance starts with shown. The
    // host's own window is passed over, and a window of another class, as a menu would be, counts
    // in others.
    for (const std::string& l : Lines(vemo::test::ReadFile(vemo::test::Root() / "trace.txt"))) {
        if (l.rfind("shown\t", 0) != 0) continue;
        if (l.find("\tWebPaneRootWindow\t") != std::string::npos) ++roots;
        else if (l.find("\tWebPaneHost\t") == std::string::npos) ++others;
    }
    EXPECT_EQ(roots, 2);
    EXPECT_EQ(others, 0);
    // The new windows loaded their links.
    EXPECT_TRUE(server.WaitForRequests(3, std::chrono::seconds(20)));
    size_t b = 0, c = 0;
    for (const auto& r : server.Requests()) b += r.path == "/b.html", c += r.path == "/c.html";
    EXPECT_EQ(b, 1u);
    EXPECT_EQ(c, 1u);
}

// Ctrl+click on a link opens its page in a tab behind: a root window of its own that is not
// activated, so that the keys typed next still reach the page clicked in.
TEST_F(DisplayedBrowser, ACtrlClickOpensATabBehindAndTheKeysStayWithThePage) {
    vemo::test::LoopbackHttpServer server;
    HttpResponse tab = Html("<title>B</title>B");
    tab.headers.push_back({"Set-Cookie", "behind=1; Path=/"});
    server.Route("/b.html", tab);
    // The key filter takes one-character names, so the Control of the ctrl+click is not counted as
    // typed. If the tab took the focus, xyz would go there, typed would stay short and the wait
    // would run out.
    server.Route("/p.html", Html(R"(<html><head><title>p</title><style>
        body { margin: 0; height: 600px } a { position: absolute; font-size: 30px }</style></head><body>
        <a href="/b.html" style="left:20px;top:20px">LINKLINK</a>
        <script>
        var typed = '';
        document.addEventListener('keydown', function (e) { if (e.key.length == 1) typed += e.key; });
        var done = setInterval(function () {
          if (document.cookie.indexOf('behind=1') < 0 || typed.length < 3) return;
          clearInterval(done);
          document.title = 'done typed=' + typed + ' at=' + location.pathname;
        }, 20);
        </script></body></html>)"));
    int status = -1;
    const auto lines = Displayed({"--url", server.Url("/p.html"), "--size", "800x600", "--wait-title", "done",
                                  "--timeout-ms", "60000", "--quit-after-load"},
                                 "click 60 40 ctrl+left\ntype xyz\n", &status);
    EXPECT_EQ(status, 0) << vemo::test::ReadFile(vemo::test::Root() / "stderr");
    ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[2], "title done typed=xyz at=/p.html");
    int roots = 0;
    for (const std::string& l : Lines(vemo::test::ReadFile(vemo::test::Root() / "trace.txt")))
        roots += l.rfind("shown\t", 0) == 0 && l.find("\tWebPaneRootWindow\t") != std::string::npos;
    EXPECT_EQ(roots, 1);
    EXPECT_TRUE(server.WaitForRequests(2, std::chrono::seconds(20)));
}

}  // namespace

namespace {

TEST_F(DisplayedBrowser, APdfOpensInTheEnginesViewerRatherThanDownloading) {
    vemo::test::LoopbackHttpServer server;
    // A document with one empty page of 200 by 200 points; served as application/pdf, it leaves
    // the engine to choose between showing and downloading.
    server.Route("/doc.pdf", HttpResponse::Answer(200,
                                                  "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                                                  "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                                                  "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\n"
                                                  "trailer<</Root 1 0 R>>\n%%EOF\n",
                                                  "application/pdf"));
    const auto dir = vemo::test::Root();
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(dir, vemo::test::TestBinDir() / "host-webpane",
                                                  {"--url", server.Url("/doc.pdf"), "--size", "800x500"},
                                                  "wait 1500\nsnap done.png\nwait 60000\n"),
              0);
    // The viewer's grey surround beside the white page: the document is shown, not downloaded.
    const auto px = vemo::test::displayed::Rgb(dir / "root.png", 0, 0, 1920, 1080);
    ASSERT_EQ(px.size(), 1920u * 1080u);
    int grey = 0;
    for (uint32_t c : px) {
        const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
        // Light grey with at most a slight blue tint: (214, 214, 218) counts, while the white of
        // the page fails r <= 230.
        grey += r == g && r >= 200 && r <= 230 && b >= r && b - r <= 5;
    }
    EXPECT_GT(grey, 5000);
}


TEST_F(DisplayedBrowser, ThePageWindowsQueriesAreAnsweredOnceAndFramesHaveNoChannel) {
    vemo::test::LoopbackHttpServer server;
    // typeof gives the string 'undefined' where the channel is missing; that string is not empty,
    // so the page's test of window.framed still passes.
    server.Route("/frame.html", Html("<script>parent.framed = typeof window.cefQuery;</script>"));
    // The queries wait for the load event, which comes after the iframe has loaded, so framed is
    // set before an answer calls done(). Otherwise the last answer could find it unset and the
    // title would never change. The sort makes the title independent of the order of the answers.
    server.Route("/q.html", Html(R"(<title>q</title><iframe src="/frame.html"></iframe><script>
        var out = [];
        function done() { if (out.length == 2 && window.framed) document.title = 'q ' + out.sort().join(' ') + ' frame:' + window.framed; }
        window.addEventListener('load', function () {
          cefQuery({request: 'Prompt.FPS:1', onSuccess: function (r) { out.push('ok:' + r); done(); },
                    onFailure: function (c, t) { out.push('bad:' + c); done(); }});
          cefQuery({request: 'Wq_Nothing:{}', onSuccess: function (r) { out.push('bad:' + r); done(); },
                    onFailure: function (c, t) { out.push('fail:' + c + ':' + t.replace(/ /g, '_')); done(); }});
        });
        </script>)"));
    int status = -1;
    const auto lines = Displayed({"--url", server.Url("/q.html"), "--wait-title", "q ", "--quit-after-load"}, "", &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
    // Sorted, fail comes before ok: Wq_Nothing fails with -1 and the cancel text, whose blanks are
    // now underscores, and Prompt.FPS:1 succeeds with an empty answer.
    EXPECT_EQ(lines[2], "title q fail:-1:The_query_has_been_canceled ok: frame:undefined");
}


TEST_F(DisplayedBrowser, AnUnreachableAddressShowsTheProjectsErrorPage) {
    // The server is started only to obtain a loopback address, then stopped, so that nothing
    // answers there and the connection fails.
    vemo::test::LoopbackHttpServer gone;
    const std::string url = gone.Url("/x.html");
    gone.Stop();
    int status = -1;
    const auto lines = Displayed({"--url", url, "--wait-title", "Page failed", "--quit-after-load"}, "",
                                 &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[2], "title Page failed to load");
}


TEST_F(DisplayedBrowser, AnUntrustedCertificateShowsItsFactsAndThePageIsNotLoaded) {
    const auto dir = vemo::test::Root();
    // A TLS server on loopback with a certificate of its own (signed by nobody we trust).
    ASSERT_EQ(vemo::test::RunProgram("/bin/sh", {"-c", "cd '" + dir.string() +
                                                           "' && openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem"
                                                           " -out cert.pem -days 2 -subj /CN=vemo-test.invalid 2>/dev/null"}),
              0);
    // The word secret is in both title and body, so finding it later would show that the page got
    // through.
    vemo::test::WriteFile(dir / "a.html", "<title>secret</title>secret");
    // Port 0 lets the system choose a free port. The script prints it as its first line and
    // flushes, as output to a pipe would otherwise stay in the buffer and ReadLine would wait.
    vemo::test::WriteFile(dir / "tls.py",
                          "import http.server, ssl, sys, os\n"
                          "os.chdir(sys.argv[1])\n"
                          "s = http.server.HTTPServer(('127.0.0.1', 0), http.server.SimpleHTTPRequestHandler)\n"
                          "c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\nc.load_cert_chain('cert.pem', 'key.pem')\n"
                          "s.socket = c.wrap_socket(s.socket, server_side=True)\n"
                          "print(s.server_address[1], flush=True)\ns.serve_forever()\n");
    vemo::test::ChildProcess server("/usr/bin/python3", {(dir / "tls.py").string(), dir.string()});
    std::string port;
    // The line comes after the socket is bound and wrapped, so the server can be reached once it
    // is read.
    ASSERT_TRUE(server.ReadLine(&port));
    int status = -1;
    // The script copies the visible text of whatever page is shown into the title, with runs of
    // white space, line breaks included, reduced to one blank; the title stays one output line and
    // the facts can be searched in it.
    const auto lines = Displayed({"--url", "https://127.0.0.1:" + port + "/a.html", "--script",
                                  "document.title = 'page ' + document.body.innerText.replace(/\\s+/g, ' ')",
                                  "--wait-title", "page ", "--quit-after-load"},
                                 "", &status);
    server.Kill();
    EXPECT_EQ(status, 0);
    ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
    const std::string& page = lines[2];
    EXPECT_EQ(page.find("secret"), std::string::npos) << page;
    for (const char* fact : {"Page failed to load.", "URL: https://127.0.0.1:", "X.509 Certificate Information:",
                             "Subject CN=vemo-test.invalid", "UNKNOWN_AUTHORITY", "-----BEGIN CERTIFICATE-----"})
        EXPECT_NE(page.find(fact), std::string::npos) << fact << "\n" << page;
}


// The page window sets a cookie, then opens a pop-up; the server tells the page when the
// pop-up's page was asked for. Answers the Cookie header that request carried.
std::string PopUpCookie(const std::vector<std::string>& switches) {
    vemo::test::LoopbackHttpServer server;
    // Set in a route handler while this thread waits for the host, hence atomic.
    std::atomic<bool> popped{false};
    server.Route("/c.html", [&](const vemo::test::HttpRequest&) {
        popped = true;
        return Html("<title>C</title>C");
    });
    // The page asks the server whether the pop-up was requested, because with separate contexts it
    // could not see a cookie set by the pop-up's page.
    server.Route("/state", [&](const vemo::test::HttpRequest&) {
        return HttpResponse::Answer(200, popped ? "1" : "0", "text/plain");
    });
    server.Route("/p.html", Html(R"(<title>p</title><style>a { position: absolute; left: 20px; top: 20px; font-size: 30px }</style>
        <a href="/c.html" target="_blank">BLANKBLANK</a><script>
        document.cookie = 'main=1; path=/';
        var t = setInterval(function () {
          fetch('/state').then(function (r) { return r.text(); }).then(function (v) {
            if (v == '1') { clearInterval(t); document.title = 'done'; }
          });
        }, 50);
        </script>)"));
    std::vector<std::string> args{"--url", server.Url("/p.html"), "--wait-title", "done", "--timeout-ms", "60000",
                                  "--quit-after-load"};
    for (const std::string& s : switches) args.insert(args.end(), {"--switch", s});
    int status = -1;
    const auto lines = Displayed(args, "click 60 40\n", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
    for (const auto& r : server.Requests())
        if (r.path == "/c.html") {
            // An absent Cookie header gives an empty string, which a caller can tell from the 'no
            // request' returned when the pop-up's page was not asked for.
            auto c = r.headers.find("cookie");
            return c == r.headers.end() ? "" : c->second;
        }
    return "no request";
}

TEST_F(DisplayedBrowser, PopUpsShareTheCookiesOfTheSharedContextAndNotThoseOfAnotherOne) {
    EXPECT_EQ(PopUpCookie({}), "main=1");
    const auto cache = vemo::test::Root() / "cache";
    // With a context per browser the pop-up has a cookie store of its own, so main=1 from the page
    // window is not sent.
    EXPECT_EQ(PopUpCookie({"request-context-per-browser", "cache-path=" + cache.string()}), "");
    int folders = 0;
    for (const auto& e : std::filesystem::directory_iterator(cache)) folders += e.is_directory();
    // One folder for the page window and one for the pop-up, named by RootWindowManager with the
    // counters 1 and 2.
    EXPECT_EQ(folders, 2);
}


TEST_F(DisplayedBrowser, GeolocationIsDenied) {
    vemo::test::LoopbackHttpServer server;
    server.Route("/geo.html", Html("<title>g</title><script>navigator.geolocation.getCurrentPosition("
                                   "function () { document.title = 'geo granted'; },"
                                   "function (e) { document.title = 'geo ' + e.code; });</script>"));
    int status = -1;
    const auto lines = Displayed({"--url", server.Url("/geo.html"), "--wait-title", "geo", "--quit-after-load"}, "", &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[2], "title geo 1");  // PERMISSION_DENIED
    // The title alone does not tell who refused; the log line shows that the request was seen for
    // this page and denied by the program.
    EXPECT_NE(vemo::test::ProcessLogText().find("/geo.html asked for geolocation: denied"), std::string::npos);
}

TEST_F(DisplayedBrowser, TheWebSearchPageComesFromThePageArchiveAndShowsTheSignedInUser) {
    const auto dir = vemo::test::Root();
    const auto shared = dir / "Documents/Ostar/Vemo Lumio";
    std::filesystem::create_directories(shared);
    std::filesystem::copy_file(vemo::test::BinDir() / "lumio_html.zip", shared / "lumio_html.zip");
    // The main program's start URL: a file URL that the archive's scheme serves.
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(
                  dir, vemo::test::TestBinDir() / "host-webpane",
                  {"--url", "file:///opt/vemo/lumio_html/esearch/index.html", "--size", "800x500", "--user", "reader",
                   "--wait-title", "文献检索 · reader"},
                  "wait 1500\nsnap done.png\nwait 60000\n"),
              0);
    const auto px = vemo::test::displayed::Rgb(dir / "root.png", 0, 0, 1920, 1080);
    ASSERT_EQ(px.size(), 1920u * 1080u);
    // The page's header band across the browser, and the user's box in it once getUser came back.
    int header = 0, user = 0, left = 1920, right = -1;
    // The header band and the user's box are told apart by exact colour. left and right follow the
    // header only, so that their distance is the band's width.
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x) {
            const uint32_t c = px[static_cast<size_t>(y) * 1920 + x];
            if (c == RGB(0x2d, 0x6d, 0xb5)) {
                ++header;
                left = std::min(left, x), right = std::max(right, x);
            }
            user += c == RGB(0x3a, 0x9a, 0x4a);
        }
    // More than 16000 pixels, the area of 20 full rows of 800; text drawn in the band is not part
    // of the count.
    EXPECT_GT(header, 800 * 20);
    EXPECT_NEAR(right - left + 1, 800, 4);
    EXPECT_GT(user, 200) << vemo::test::ReadFile(dir / "stderr");
}

}  // namespace
