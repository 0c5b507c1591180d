// Bulletin as a process against a loopback push server named in its "ConfigUrl.ini": its
// schedule on the time scale (VEMO_BULLETIN_TIME_SCALE) and, once its pop-up is shown, on the
// window layer's fake clock driven by a UI script; what each push description gives; the
// single instance and the end with its window; the pop-up drawn headless and on a display.
// What it does is read from its lines in the UI trace ("bulletin" TIME EVENT ...).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/System/Handle.h"
#include "Platform/System/Ini.h"
#include "Platform/System/Sync.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/WindowFunctions.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"
#include "tests/webservice/LoopbackHttpServer.h"

namespace vemo::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The work area of the default screen (1920 x 1080 with a 40-pixel task bar).
constexpr int kWorkRight = 1920, kWorkBottom = 1040;

struct Line {
    long long time = 0;
    std::string event;
    std::vector<std::string> fields;
};

std::vector<Line> BulletinLines(const fs::path& trace) {
    std::vector<Line> out;
    std::istringstream in(ReadFile(trace));
    for (std::string text; std::getline(in, text);) {
        std::vector<std::string> parts;
        std::stringstream split(text);
        for (std::string p; std::getline(split, p, '\t');) parts.push_back(p);
        if (parts.size() < 3 || parts[0] != "bulletin") continue;
        out.push_back({std::stoll(parts[1]), parts[2], std::vector<std::string>(parts.begin() + 3, parts.end())});
    }
    return out;
}

std::vector<Line> Only(const std::vector<Line>& lines, const std::string& event) {
    std::vector<Line> out;
    for (const Line& l : lines)
        if (l.event == event) out.push_back(l);
    return out;
}

bool WaitFor(std::chrono::milliseconds limit, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

RECT RectOf(const std::string& text) {
    RECT r{};
    std::sscanf(text.c_str(), "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom);
    return r;
}

bool MutexHeld() {
    HANDLE h = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, L"Bulletin");
    if (h) CloseHandle(h);
    return h != nullptr;
}

fs::path ConfigFolder() {
    const fs::path p = Root() / "User" / "AppData" / "Roaming" / "Ostar" / "Bulletin";
    fs::create_directories(p);
    return p;
}

void PointAt(const std::string& address) { WriteFile(ConfigFolder() / "ConfigUrl.ini", "[PushIni]\nPushUrl=" + address + "\n"); }

// One Bulletin with its trace (and a UI script when given, on the fake clock).
struct Bulletin {
    fs::path trace;
    std::unique_ptr<ChildProcess> process;
    Bulletin(int scale, const std::string& script = "", const std::string& name = "run") {
        const fs::path dir = Root() / name;
        fs::create_directories(dir);
        trace = dir / "trace.txt";
        ChildProcess::Options o;
        o.env["VEMO_BULLETIN_TIME_SCALE"] = std::to_string(scale);
        o.env["VEMO_UI_TRACE"] = trace.string();
        o.env["VEMO_HEADLESS"] = "1";
        if (!script.empty()) {
            WriteFile(dir / "script.txt", script);
            o.env["VEMO_UI_SCRIPT"] = (dir / "script.txt").string();
            o.env["VEMO_FAKE_CLOCK"] = "1";
        }
        process = std::make_unique<ChildProcess>("Bulletin", std::vector<std::string>{}, o);
    }
    std::vector<Line> Lines() const { return BulletinLines(trace); }
    bool WaitLines(const std::string& event, size_t count, std::chrono::milliseconds limit = 30s) const {
        return WaitFor(limit, [&] { return Only(Lines(), event).size() >= count; });
    }
};

std::string Section(const std::string& name, const std::string& body) { return "[" + name + "]\r\n" + body; }

TEST(Bulletin, ShowsTheEntriesOneAfterTheOtherAndChecksAgainOnItsSchedule) {
    LoopbackHttpServer server;
    const std::string description =
        Section("first", "PushUrl=" + server.Url("/a.html") + "\r\nHeight=200\r\nWidth=300\r\n") +
        Section("second", "PushUrl=" + server.Url("/b.html") + "\r\nWidth=333\r\nWaitTime=20000\r\n");
    server.Route("/push.ini", HttpResponse::Answer(200, description, "text/plain"));
    server.Route("/a.html", HttpResponse::Answer(200, "<html><head><title>期刊推送一</title></head><body>第一条</body></html>",
                                                 "text/html; charset=utf-8"));
    server.Route("/b.html", HttpResponse::Answer(200, "<html><head><title>二</title></head><body>b</body></html>",
                                                 "text/html; charset=utf-8"));
    PointAt(server.Url("/push.ini"));
    // The script starts with the pop-up: its slides step by step, then the ten minutes of each
    // entry and the half hour of the check after the last, on the fake clock (scale 100).
    const fs::path png = Root() / "first.png";
    // (The layer's timers fire at most every 10 ms; each wait ends where a timer is due, so
    // the times traced are exact.)
    std::string script;
    for (int i = 0; i < 10; ++i) script += "wait 10\n";
    script += "snap " + png.string() + " about:blank\nwait 5900\n";
    for (int i = 0; i < 40; ++i) script += "wait 10\n";
    script += "wait 5610\nwait 18000\n";
    const auto started = std::chrono::steady_clock::now();
    Bulletin run(100, script);
    ASSERT_TRUE(run.WaitLines("check", 1, 60s));
    // Nothing before its ten minutes (6 s on this scale).
    EXPECT_GE(std::chrono::steady_clock::now() - started, 5900ms);
    ASSERT_TRUE(run.WaitLines("check", 3, 60s)) << ReadFile(run.trace);
    const auto lines = run.Lines();
    // (An entry after the first is placed once when it is chosen and again when it comes up.)
    const auto checks = Only(lines, "check");
    std::vector<Line> shows;
    for (const Line& l : Only(lines, "show"))
        if (shows.empty() || shows.back().fields[0] != l.fields[0]) shows.push_back(l);
    ASSERT_EQ(shows.size(), 2u) << ReadFile(run.trace);
    EXPECT_EQ(checks[0].fields, (std::vector<std::string>{server.Url("/push.ini"), "200", "2"}));
    EXPECT_EQ(shows[0].fields, (std::vector<std::string>{"0", server.Url("/a.html")}));
    EXPECT_EQ(shows[1].fields, (std::vector<std::string>{"1", server.Url("/b.html")}));
    // The first one second after the check, the second ten minutes later, the next check ten
    // minutes after the second came up (one second after it was chosen), and unchanged: nothing.
    // Up to the first show the times are the scaled real clock's, a hundredth of a millisecond
    // each, late by what the machine's load holds back: only their least is exact. The fake
    // clock starts as the pop-up shows, after the first "show" line: from the first step of its
    // rise (one wait of the script, a second on this scale) the times are exact.
    EXPECT_GE(shows[0].time - checks[0].time, 1000);
    EXPECT_LT(shows[0].time - checks[0].time, 60000);
    EXPECT_GE(shows[1].time - shows[0].time, 600000);
    // (The first entry's first "place" after its "show" sets it below the edge, before it shows.)
    long long risen = -1;
    bool shown = false;
    for (const Line& l : lines) {
        shown = shown || l.event == "show";
        if (shown && l.event == "place" && RectOf(l.fields[0]).top != kWorkBottom - 2) {
            risen = l.time;
            break;
        }
    }
    ASSERT_GE(risen, 0) << ReadFile(run.trace);
    EXPECT_NEAR(shows[1].time - risen, 600000 - 1000, 200);
    EXPECT_NEAR(checks[1].time - shows[1].time, 601000, 200);
    EXPECT_EQ(checks[1].fields[2], "0");
    EXPECT_NEAR(checks[2].time - checks[1].time, 1800000, 200);
    EXPECT_EQ(checks[2].fields[2], "0");  // half an hour later: the same description, nothing
    // The places: each entry rises from the bottom edge 30 pixels a step to its height, 2
    // pixels in from the right; the second (a width without a height) at 270 x 191, sliding
    // down after its wait and hidden at the bottom.
    std::vector<std::vector<RECT>> places(2);
    int entry = -1;
    bool hidden = false;
    for (const Line& l : lines) {
        if (l.event == "show") entry = std::stoi(l.fields[0]);
        if (l.event == "place" && entry >= 0 && entry < 2) places[static_cast<size_t>(entry)].push_back(RectOf(l.fields[0]));
        if (l.event == "hide") hidden = entry == 1;
    }
    const SIZE sizes[2] = {{300, 200}, {270, 191}};
    for (size_t e = 0; e < 2; ++e) {
        ASSERT_GE(places[e].size(), 3u) << e;
        for (const RECT& r : places[e]) {
            EXPECT_EQ(r.right, kWorkRight - 2) << e;
            EXPECT_EQ(r.right - r.left, sizes[e].cx) << e;
            EXPECT_EQ(r.bottom - r.top, sizes[e].cy) << e;
        }
        EXPECT_EQ(places[e][0].top, kWorkBottom - 2) << e;  // placed below the edge before it shows
        // The slides: up from 30 pixels visible by 30 to the whole height (the last step what is
        // left), then, for the second, down again the same way.
        std::vector<int> tops;
        for (const RECT& r : places[e])
            if (r.top != kWorkBottom - 2 && (tops.empty() || tops.back() != r.top)) tops.push_back(r.top);
        std::vector<int> want;
        for (int visible = 30;; visible += 30) {
            want.push_back(kWorkBottom - std::min(visible, static_cast<int>(sizes[e].cy)));
            if (visible >= sizes[e].cy) break;
        }
        if (e == 1)
            for (int visible = sizes[e].cy - 30;; visible -= 30) {
                want.push_back(kWorkBottom - std::max(visible, 0));
                if (visible <= 0) break;
            }
        EXPECT_EQ(tops, want) << e;
    }
    EXPECT_EQ(places[0].back().top, kWorkBottom - 200);  // no wait time: it stays up
    EXPECT_EQ(places[1].back().top, kWorkBottom);        // slid down to the edge
    EXPECT_TRUE(hidden);
    // The standard trace: the pop-up class, shown; its page's title painted headless.
    EXPECT_NE(ReadFile(run.trace).find("\tCWebWnd\tabout:blank\t"), std::string::npos);
    EXPECT_GT(displayed::DarkPixels(png, 0, 0, 300, 40), 30);
    // The copy of the description: FF FE, then the text the ini functions read back.
    const fs::path copy = ConfigFolder() / "Bulletin.ini";
    const std::string bytes = ReadFile(copy);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    wchar_t value[256] = {};
    GetPrivateProfileStringW(L"second", L"WaitTime", L"", value, 256, vemo::text::Utf8ToWide(copy.string()).c_str());
    EXPECT_STREQ(value, L"20000");
}

// Push descriptions against the entries they give (scale 10,000: entries and checks follow
// each other within a fifth of a second, while the day after which the shown entries are
// forgotten stays 8.6 s away; at 100,000 it was 864 ms, which a check of the megabyte row
// outlasted on a loaded machine, so that its entries were forgotten before they showed).
// Each row: the answer, then the URLs shown and the sizes of their pop-ups, and the URLs
// skipped.
TEST(Bulletin, EachDescriptionGivesItsEntriesAsClampedAndKeepsItsSchedule) {
    LoopbackHttpServer server;
    const std::string u = server.Url("/p");
    std::string manySections;
    for (int i = 0; i < 10000; ++i) manySections += "[s" + std::to_string(i) + "]\nPushUrl=" + u + std::to_string(i) + "\n";
    std::string megabyte = Section("big", "PushUrl=" + u + "big\n") + "; " + std::string(1 << 20, 'x') + "\n";
    const std::string gbk = vemo::text::ConvertToCodePage(vemo::text::Utf8ToWide("[推送]\nPushUrl=" + u + "gbk\n"), 936);
    HttpResponse loop = HttpResponse::Answer(302, "", "text/plain");
    loop.headers.push_back({"Location", server.Url("/push" + std::to_string(9) + ".ini")});  // the row's own address
    struct Case {
        const char* name;
        HttpResponse answer;
        std::vector<std::string> shown;
        std::vector<SIZE> sizes;
        std::vector<std::string> skipped;  // the reasons
        const char* status;
    } cases[] = {
        {"404", HttpResponse::Answer(404, "[a]\nPushUrl=" + u + "1\n", "text/plain"), {}, {}, {}, "404"},
        {"empty", HttpResponse::Answer(200, "", "text/plain"), {}, {}, {}, "200"},
        {"not an ini", HttpResponse::Answer(200, "<html>not an ini</html>", "text/html"), {}, {}, {}, "200"},
        {"sizes and waits",
         HttpResponse::Answer(200,
                              "[none]\nHeight=50\n"
                              "[neg]\nPushUrl=" + u + "neg\nHeight=-5\nWidth=-7\nWaitTime=-3\n"
                              "[zero]\nPushUrl=" + u + "zero\nHeight=0\nWaitTime=abc\n"
                              "[huge]\nPushUrl=" + u + "huge\nHeight=100000\nWidth=100000\n"
                              "[again]\nPushUrl=" + u + "neg\n",
                              "text/plain"),
         {u + "neg", u + "zero", u + "huge"},
         {{270, 191}, {270, 191}, {1920, 1040}},
         {},
         "200"},
        {"addresses",
         HttpResponse::Answer(200,
                              "[file]\nPushUrl=file:///etc/passwd\n[script]\nPushUrl=javascript:alert(1)\n"
                              "[other]\nPushUrl=http://elsewhere.example/x\n[long]\nPushUrl=" + u + std::string(10000, 'q') +
                                  "\n[ok]\nPushUrl=" + u + "ok\n",
                              "text/plain"),
         {u + "ok"},
         {{270, 191}},
         {"address", "address", "address", "long"},
         "200"},
        {"UTF-8 with its mark", HttpResponse::Answer(200, "\xEF\xBB\xBF[中文]\nPushUrl=" + u + "bom\n", "text/plain"),
         {u + "bom"}, {{270, 191}}, {}, "200"},
        {"GBK", HttpResponse::Answer(200, gbk, "text/plain; charset=gbk"), {u + "gbk"}, {{270, 191}}, {}, "200"},
        {"a megabyte", HttpResponse::Answer(200, megabyte, "text/plain"), {u + "big"}, {{270, 191}}, {}, "200"},
        {"a server that stalls (the request's time-out)", HttpResponse::Hang(), {}, {}, {}, "0"},
        {"redirects in a loop", loop, {}, {}, {}, "0"},
    };
    int n = 0;
    for (const Case& c : cases) {
        server.Route("/push" + std::to_string(n) + ".ini", c.answer);
        PointAt(server.Url("/push" + std::to_string(n) + ".ini"));
        Bulletin run(10000, "", "case" + std::to_string(n++));
        // Two checks: the entries of the first have all been shown by the second.
        ASSERT_TRUE(run.WaitLines("check", 2)) << c.name << "\n" << ReadFile(run.trace);
        run.process->Kill();
        const auto lines = run.Lines();
        const auto checks = Only(lines, "check");
        EXPECT_EQ(checks[0].fields[1], c.status) << c.name;
        EXPECT_TRUE(Only(lines, "forget").empty()) << c.name << ": the day was over before the second check";
        std::vector<std::string> shown, skipped;
        std::vector<SIZE> sizes;
        bool placed = true;
        std::string entry;  // (an entry after the first shows when it is chosen and again when it comes up)
        for (const Line& l : lines) {
            if (l.event == "show" && (shown.empty() || l.fields[0] != entry)) {
                entry = l.fields[0];
                shown.push_back(l.fields[1]);
                placed = false;
            }
            if (l.event == "place" && !placed) {
                const RECT r = RectOf(l.fields[0]);
                sizes.push_back({r.right - r.left, r.bottom - r.top});
                placed = true;
            }
            if (l.event == "skip") skipped.push_back(l.fields[1]);
        }
        EXPECT_EQ(shown, c.shown) << c.name;
        ASSERT_EQ(sizes.size(), c.sizes.size()) << c.name;
        for (size_t i = 0; i < sizes.size(); ++i) {
            EXPECT_EQ(sizes[i].cx, c.sizes[i].cx) << c.name << " " << i;
            EXPECT_EQ(sizes[i].cy, c.sizes[i].cy) << c.name << " " << i;
        }
        if (!c.skipped.empty()) EXPECT_EQ(skipped, c.skipped) << c.name;
        // Nothing shown: the next check half an hour later.
        if (c.shown.empty()) EXPECT_GE(checks[1].time - checks[0].time, 1700000) << c.name;
    }
    // A refused connection and 10,000 sections (the section list is read as far as it fits).
    PointAt("http://127.0.0.1:1/push.ini");
    {
        Bulletin run(100000, "", "refused");
        ASSERT_TRUE(run.WaitLines("check", 2));
        EXPECT_EQ(Only(run.Lines(), "check")[0].fields[1], "0");
        EXPECT_TRUE(Only(run.Lines(), "show").empty());
    }
    // No configuration: the product site's push description (HostBook's product site is http here).
    fs::remove(ConfigFolder() / "ConfigUrl.ini");
    {
        Bulletin run(100000, "", "default");
        ASSERT_TRUE(run.WaitLines("check", 1));
        EXPECT_EQ(Only(run.Lines(), "check")[0].fields[0], "http://www.vemolumio.example/PelagoPush.ini");
    }
    server.Route("/many.ini", HttpResponse::Answer(200, manySections, "text/plain"));
    PointAt(server.Url("/many.ini"));
    {
        Bulletin run(100000, "", "many");
        ASSERT_TRUE(run.WaitLines("check", 1));
        const auto first = Only(run.Lines(), "check")[0];
        EXPECT_GT(std::stoi(first.fields[2]), 100);
        EXPECT_LT(std::stoi(first.fields[2]), 10000);
    }
}

TEST(Bulletin, AfterADayAnEntryComesBackInAChangedDescription) {
    LoopbackHttpServer server;
    std::string text = "[a]\nPushUrl=" + server.Url("/a.html") + "\n";
    std::mutex lock;
    server.Route("/push.ini", [&](const HttpRequest&) {
        std::lock_guard<std::mutex> g(lock);
        return HttpResponse::Answer(200, text, "text/plain");
    });
    PointAt(server.Url("/push.ini"));
    Bulletin run(100000);  // a day is 864 ms here
    ASSERT_TRUE(run.WaitLines("show", 1));
    {
        std::lock_guard<std::mutex> g(lock);
        text += "; changed\n";
    }
    const size_t checksBefore = Only(run.Lines(), "check").size();
    // The changed description is read, but its URL was shown today.
    ASSERT_TRUE(WaitFor(30s, [&] {
        const auto checks = Only(run.Lines(), "check");
        return checks.size() > checksBefore + 1;
    }));
    EXPECT_EQ(Only(run.Lines(), "show").size(), 1u);
    ASSERT_TRUE(run.WaitLines("forget", 1));
    {
        std::lock_guard<std::mutex> g(lock);
        text += "; changed again\n";
    }
    ASSERT_TRUE(run.WaitLines("show", 2)) << ReadFile(run.trace);
    EXPECT_EQ(Only(run.Lines(), "show")[1].fields[1], server.Url("/a.html"));
}

TEST(Bulletin, OneInstanceAndClosingItsWindowEndsIt) {
    LoopbackHttpServer server;
    server.Route("/push.ini", HttpResponse::Answer(404, "", "text/plain"));
    PointAt(server.Url("/push.ini"));
    Bulletin first(100000, "", "first");
    ASSERT_TRUE(first.WaitLines("check", 1));
    EXPECT_TRUE(MutexHeld());
    {
        Bulletin second(100000, "", "second");
        EXPECT_EQ(second.process->Wait(), 0);  // ends at once
        EXPECT_TRUE(Only(second.Lines(), "check").empty());
    }
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor(10s, [&] { return (window = FindWindowW(L"CWebWnd", nullptr)) != nullptr; }));
    // A topmost tool window (a palette window) with its caption.
    const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    EXPECT_EQ(exStyle & WS_EX_PALETTEWINDOW, WS_EX_PALETTEWINDOW) << std::hex << exStyle;
    EXPECT_EQ(GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION, WS_CAPTION);
    ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
    EXPECT_EQ(first.process->Wait(), 0);
    EXPECT_FALSE(MutexHeld());
}

TEST(Bulletin, ThePopUpIsShownOnADisplayWithItsPage) {
    if (!displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    LoopbackHttpServer server;
    server.Route("/push.ini", HttpResponse::Answer(200, "[a]\nPushUrl=" + server.Url("/a.html") + "\n", "text/plain"));
    server.Route("/a.html",
                 HttpResponse::Answer(200,
                                      "<html><head><title>期刊推送</title></head><body style=\"margin:0;background:#ffffff\">"
                                      "<div style=\"background:#102080;width:100%;height:120px\"></div></body></html>",
                                      "text/html; charset=utf-8"));
    PointAt(server.Url("/push.ini"));
    const fs::path dir = Root() / "shown";
    fs::create_directories(dir);
    setenv("VEMO_BULLETIN_TIME_SCALE", "600", 1);
    const fs::path trace = dir / "trace.txt";
    // The page is drawn by the browser's own processes, which a loaded machine starts late:
    // the screen is taken again until the page's band shows where the pop-up last stood (the
    // check below), while the program runs, for at most two minutes (however long each picture
    // takes on a loaded machine).
    const std::string band =
        "band() { p=$(grep \"\tplace\t\" trace.txt | tail -1 | cut -f4); l=${p%%,*}; b=${p##*,}; [ -n \"$p\" ] && "
        "[ \"$(convert root.png -crop 100x40+$((l+20))+$((b-100)) +repage -fx '(b>100/255)*(r<60/255)' "
        "-format '%[fx:int(mean*w*h+0.5)]' info: 2>/dev/null)\" -gt 1000 ] 2>/dev/null; }\n"
        "end=$(( $(date +%s) + 120 )); n=0\n"
        "until band || [ $n -ge 2400 ] || [ $(date +%s) -ge $end ] || ! kill -0 $pid 2>/dev/null; do\n"
        "  sleep 0.05; import -window root root.png; n=$((n+1))\n"
        "done\n";
    ASSERT_EQ(displayed::RunDisplayed(dir, BinDir() / "Bulletin", {}, "wait 3000\nsnap done.png about:blank\nwait 600000\n",
                                      band),
              0);
    unsetenv("VEMO_BULLETIN_TIME_SCALE");
    const auto places = Only(BulletinLines(trace), "place");
    ASSERT_FALSE(places.empty()) << ReadFile(trace) << ReadFile(dir / "stderr");
    const RECT r = RectOf(places.back().fields[0]);
    EXPECT_EQ(r.right, kWorkRight - 2);
    // The page's dark band in the pop-up's place on the screen.
    int dark = 0;
    for (uint32_t c : displayed::Rgb(dir / "root.png", r.left + 20, r.bottom - 100, 100, 40))
        dark += GetBValue(c) > 100 && GetRValue(c) < 60;
    EXPECT_GT(dark, 1000) << ReadFile(trace);
}

}  // namespace
}  // namespace vemo::test
