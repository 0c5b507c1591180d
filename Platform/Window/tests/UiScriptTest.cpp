// The scripted test interface: VEMO_UI_SCRIPT replayed into host-uiprobe as a real process
// (its events file, its PNG and the trace), bad lines stopping the replay, and in this process
// the idle synchronisation with the fake clock and the message-box answers.

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Window/UiScript.h"
#include "tests/support/DisplayedRun.h"
#include "Platform/Window/Window.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using vemo::test::ReadFile;
using vemo::test::WriteFile;
using vemo::test::displayed::OnPath;
using vemo::test::displayed::Rgb;

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) out.push_back(l);
    return out;
}

// Runs host-uiprobe headless with the script; stderr goes to <dir>/stderr.
int RunProbe(const fs::path& dir, const std::string& script, const std::vector<std::string>& args) {
    WriteFile(dir / "script.txt", script);
    std::string cmd = "VEMO_HEADLESS=1 VEMO_FAKE_CLOCK=1 VEMO_UI_SCRIPT='" + (dir / "script.txt").string() +
                      "' VEMO_UI_TRACE='" + (dir / "trace.txt").string() + "' '" +
                      (vemo::test::TestBinDir() / "host-uiprobe").string() + "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    cmd += " 2>'" + (dir / "stderr").string() + "'";
    return vemo::test::RunProgram("/bin/sh", {"-c", cmd});
}

COLORREF PngPixel(cairo_surface_t* png, int x, int y) {
    const unsigned char* row = cairo_image_surface_get_data(png) + y * cairo_image_surface_get_stride(png);
    uint32_t px;
    std::memcpy(&px, row + x * 4, 4);
    return RGB((px >> 16) & 0xff, (px >> 8) & 0xff, px & 0xff);
}

const char kScript[] =
    "# every kind of input once\n"
    "click 30 30\n"
    "click 50 40 double\n"
    "click 150 50 right\n"
    "\n"
    "drag 300 200 320 230\n"
    "wheel 200 150 -240\n"
    "key ctrl+a\n"
    "key Return\n"
    "type abc中文\xF0\xA0\x80\x80\n"
    "wait 600\n"
    "snap SNAP\n"
    "close\n";

const std::vector<std::string> kEvents = {
    "WM_ACTIVATEAPP", "WM_ACTIVATE", "WM_SETFOCUS",
    "WM_MOUSEMOVE 30 30 0", "WM_LBUTTONDOWN 30 30 1", "WM_LBUTTONUP 30 30 0",
    "WM_MOUSEMOVE 50 40 0", "WM_LBUTTONDOWN 50 40 1", "WM_LBUTTONUP 50 40 0",
    "WM_LBUTTONDBLCLK 50 40 1", "WM_LBUTTONUP 50 40 0",
    "WM_MOUSEMOVE 150 50 0", "WM_RBUTTONDOWN 150 50 2", "WM_RBUTTONUP 150 50 0",
    // A drag moves through its middle, each move and the release after the one before.
    "WM_MOUSEMOVE 300 200 0", "WM_LBUTTONDOWN 300 200 1", "WM_MOUSEMOVE 310 215 1", "WM_MOUSEMOVE 320 230 1",
    "WM_LBUTTONUP 320 230 0",
    "WM_MOUSEMOVE 200 150 0", "WM_MOUSEWHEEL -120 200 150", "WM_MOUSEWHEEL -120 200 150",
    "WM_KEYDOWN 17", "WM_KEYDOWN 65", "WM_CHAR U+0001", "WM_KEYUP 65 up", "WM_KEYUP 17 up",
    "WM_KEYDOWN 13", "WM_CHAR U+000D", "WM_KEYUP 13 up",
    "WM_KEYDOWN 65", "WM_CHAR U+0061", "WM_KEYUP 65 up",
    "WM_KEYDOWN 66", "WM_CHAR U+0062", "WM_KEYUP 66 up",
    "WM_KEYDOWN 67", "WM_CHAR U+0063", "WM_KEYUP 67 up",
    "WM_IME_CHAR U+4E2D", "WM_CHAR U+4E2D", "WM_IME_CHAR U+6587", "WM_CHAR U+6587",
    "WM_IME_CHAR U+20000", "WM_CHAR U+20000",
};

TEST(UiScript, ProbeReplaysTheScriptAndDrawsTheBasicScene) {
    vemo::test::TempDir dir;
    std::string script = kScript;
    script.replace(script.find("SNAP"), 4, (dir.path() / "snap.png").string());
    ASSERT_EQ(RunProbe(dir.path(), script,
                       {"--scene", "basic", "--events", (dir.path() / "events.txt").string(), "--png",
                        (dir.path() / "out.png").string()}),
              0)
        << ReadFile(dir.path() / "stderr");
    EXPECT_EQ(Lines(ReadFile(dir.path() / "events.txt")), kEvents);

    // The trace: the window shown and destroyed with its rectangle on the screen.
    const auto trace = Lines(ReadFile(dir.path() / "trace.txt"));
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_TRUE(trace[0].rfind("shown\t#", 0) == 0) << trace[0];
    EXPECT_NE(trace[0].find("\tVemoUiProbe\thost-uiprobe\t100,100,500,400"), std::string::npos) << trace[0];
    EXPECT_TRUE(trace[1].rfind("destroyed\t#", 0) == 0) << trace[1];

    // The snapshot and the PNG written on exit are the scene.
    const std::string snap = ReadFile(dir.path() / "snap.png");
    ASSERT_FALSE(snap.empty());
    EXPECT_EQ(snap, ReadFile(dir.path() / "out.png"));
    cairo_surface_t* png = cairo_image_surface_create_from_png((dir.path() / "out.png").c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 400);
    EXPECT_EQ(cairo_image_surface_get_height(png), 300);
    struct Probe {
        int x, y;
        COLORREF colour;
    };
    const Probe kPixels[] = {
        {0, 0, RGB(255, 255, 255)},   {19, 19, RGB(255, 255, 255)}, {20, 20, RGB(0, 0, 0)},
        {21, 21, RGB(255, 0, 0)},     {118, 98, RGB(255, 0, 0)},    {119, 99, RGB(0, 0, 0)},
        {120, 100, RGB(255, 255, 255)}, {190, 60, RGB(0, 255, 0)},  {310, 60, RGB(0, 0, 255)},
        {100, 200, RGB(255, 255, 0)}, {300, 200, RGB(0, 128, 128)}, {399, 299, RGB(255, 255, 255)},
    };
    for (const Probe& p : kPixels) EXPECT_EQ(PngPixel(png, p.x, p.y), p.colour) << p.x << "," << p.y;
    cairo_surface_destroy(png);
}

// Under Xvfb the same program shows the window through GTK: the screen shows the pixels the
// headless run writes, and the script's input (through the X server by XTest) arrives as the
// same messages.
TEST(UiScript, DisplayedAndHeadlessRunsAgreeOnPixelsAndEvents) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    vemo::test::TempDir dir;
    const fs::path shown = dir.path() / "shown", headless = dir.path() / "headless";
    fs::create_directories(shown);
    fs::create_directories(headless);
    // The displayed run waits after its snapshots until the screen has been taken.
    std::string script = kScript;
    script.replace(script.find("snap SNAP"), 9, "snap snap.png\nsnap done.png");
    script.replace(script.find("close"), 5, "wait 600000");
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-uiprobe",
                                                   {"--events", "events.txt"}, script),
              0);
    const std::string err = ReadFile(shown / "stderr");
    ASSERT_NE(err.find("display gtk"), std::string::npos) << err;
    // The input went out through the X server and came back through GDK.
    EXPECT_NE(err.find("VEMO_UI_SCRIPT: input through the X server (XTest)"), std::string::npos) << err;

    script.replace(script.find("snap snap.png"), 13, "snap " + (headless / "snap.png").string());
    script.replace(script.find("snap done.png"), 13, "snap " + (headless / "done.png").string());
    ASSERT_EQ(RunProbe(headless, script, {"--events", (headless / "events.txt").string()}), 0)
        << ReadFile(headless / "stderr");

    EXPECT_EQ(Lines(ReadFile(shown / "events.txt")), kEvents);
    EXPECT_EQ(Lines(ReadFile(shown / "events.txt")), Lines(ReadFile(headless / "events.txt")));
    // The window where the trace says, showing what the headless run drew.
    const auto trace = Lines(ReadFile(shown / "trace.txt"));
    ASSERT_FALSE(trace.empty());
    EXPECT_NE(trace[0].find("\t100,100,500,400"), std::string::npos) << trace[0];
    const auto screen = Rgb(shown / "root.png", 100, 100, 400, 300);
    const auto drawn = Rgb(headless / "snap.png", 0, 0, 400, 300);
    ASSERT_EQ(drawn.size(), 400u * 300u);
    ASSERT_EQ(screen.size(), drawn.size());
    size_t differing = 0;
    for (size_t i = 0; i < drawn.size(); ++i) differing += screen[i] != drawn[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(Rgb(shown / "snap.png", 0, 0, 400, 300), drawn);
}

// The first frame asked for (--first-frame) is traced once, after the window is shown: headless
// once the window and the controls inside it have painted, on a display once GTK has drawn it.
TEST(UiScript, TheFirstFrameIsTracedOnceHeadlessAndOnADisplay) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    vemo::test::TempDir shown, headless;
    const std::vector<std::string> args = {"--scene", "controls", "--first-frame"};
    ASSERT_EQ(RunProbe(headless.path(), "close\n", args), 0) << ReadFile(headless.path() / "stderr");
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown.path(), vemo::test::TestBinDir() / "host-uiprobe", args,
                                                   "snap done.png\nwait 600000\n"),
              0);
    ASSERT_NE(ReadFile(shown.path() / "stderr").find("display gtk"), std::string::npos);
    for (const fs::path& dir : {headless.path(), shown.path()}) {
        SCOPED_TRACE(dir == shown.path() ? "on a display" : "headless");
        // The probe's own lines (the controls' pop-ups are top-level windows of their own).
        std::vector<std::string> probe;
        for (const std::string& line : Lines(ReadFile(dir / "trace.txt")))
            if (line.find("\tVemoUiProbe\thost-uiprobe\t") != std::string::npos) probe.push_back(line.substr(0, line.find('\t')));
        ASSERT_GE(probe.size(), 2u) << ReadFile(dir / "trace.txt");
        EXPECT_EQ(probe[0], "shown");
        EXPECT_EQ(probe[1], "painted");
        EXPECT_EQ(std::count(probe.begin(), probe.end(), "painted"), 1);
    }
    EXPECT_EQ(Lines(ReadFile(headless.path() / "trace.txt")).back().rfind("destroyed\t", 0), 0u);
}

// Under a display each command starts only once the input of the one before has come back
// from the X server and been handled (GDK holds a last motion event back for its next frame):
// scripts that close the window straight after their input give the events of the headless
// run.
TEST(UiScript, DisplayedInputIsHandledBeforeTheNextCommand) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    struct Case {
        const char* scene;
        const char* script;
    };
    const Case kCases[] = {
        {"caption", "drag 100 10 150 60\nmove 20 200\nclose\n"},
        // Input-method characters between keys keep their place.
        {"basic", "click 20 20\ntype ab中c\nmove 60 60\nclose\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.scene) + ": " + c.script);
        vemo::test::TempDir shown, headless;
        ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown.path(), vemo::test::TestBinDir() / "host-uiprobe",
                                                       {"--scene", c.scene, "--events", "events.txt"}, c.script),
                  0);
        ASSERT_NE(ReadFile(shown.path() / "stderr").find("display gtk"), std::string::npos);
        ASSERT_EQ(RunProbe(headless.path(), c.script, {"--scene", c.scene, "--events", (headless.path() / "events.txt").string()}), 0);
        const auto events = Lines(ReadFile(headless.path() / "events.txt"));
        ASSERT_GT(events.size(), 3u);
        EXPECT_EQ(Lines(ReadFile(shown.path() / "events.txt")), events);
    }
}

// Under a display, GLib's main context is served inside GetMessageW, a modal loop and
// MsgWaitForMultipleObjects, and a post from another thread wakes its poll.
TEST(UiScript, DisplayedLoopsServeGlib) {
    if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    EXPECT_EQ(vemo::test::RunProgram("/bin/sh", {"-c", "unset VEMO_HEADLESS; " + vemo::test::displayed::OnOwnXServer(
                                                                "'" + (vemo::test::TestBinDir() / "host-glib-loops").string() + "'",
                                                                "1280x800x24")}),
              0);
}

// A worker's 1,000 sends and 1,000 posts to a window of a thread waiting in GetMessageW, in
// WaitMessage, in MsgWaitForMultipleObjects, and in a wait for the worker's end are each
// answered (handled) long before a send's 10 s time-out, headless and under a display. A send
// that came while the display's events were being dispatched used to wait for its whole
// time-out there.
TEST(UiScript, SendsFromAWorkerAreServedInEveryWait) {
    const std::string helper = (vemo::test::TestBinDir() / "host-worker-sends").string();
    EXPECT_EQ(vemo::test::RunProgram("/bin/sh", {"-c", "VEMO_HEADLESS=1 '" + helper + "' headless"}), 0);
    if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    EXPECT_EQ(vemo::test::RunProgram("/bin/sh", {"-c", "unset VEMO_HEADLESS; " + vemo::test::displayed::OnOwnXServer("'" + helper + "' gtk", "1280x800x24")}),
              0);
}

TEST(UiScript, ABadLineStopsTheReplayWithItsLineNumber) {
    struct Case {
        const char* line;
        const char* why;
    };
    const Case kCases[] = {
        {"jump 1 2", "unknown command"},
        {"click 10", "too few arguments"},
        {"move 10 40000", "out of range"},
        {"click 1 2 sideways", "unknown click"},
        {"wheel 5 5 100", "not a multiple of 120"},
        {"key ctrl+Nothing", "unknown key"},
        {"wait soon", "not a number"},
        {"answer IDMAYBE", "unknown button"},
        {"snap x.png #DEADBEEF", "no window"},
    };
    for (const Case& c : kCases) {
        vemo::test::TempDir dir;
        // The commands before the bad line run, those after it do not.
        const std::string script = "click 5 6\n\n" + std::string(c.line) + "\nclick 7 8\n";
        EXPECT_EQ(RunProbe(dir.path(), script, {"--events", (dir.path() / "events.txt").string()}), 3) << c.line;
        const std::string err = ReadFile(dir.path() / "stderr");
        EXPECT_NE(err.find("script.txt:3: "), std::string::npos) << c.line << ": " << err;
        EXPECT_NE(err.find(c.why), std::string::npos) << c.line << ": " << err;
        const std::string events = ReadFile(dir.path() / "events.txt");
        EXPECT_NE(events.find("WM_LBUTTONDOWN 5 6"), std::string::npos) << c.line;
        EXPECT_EQ(events.find("WM_LBUTTONDOWN 7 8"), std::string::npos) << c.line;
    }
}

// A program replays the script named for its own file (host-uiprobe: VEMO_UI_SCRIPT_host_uiprobe)
// in place of VEMO_UI_SCRIPT, and VEMO_UI_SCRIPT without one; "await" holds the replay until its
// file exists (written here once the probe has shown it reached the line before).
TEST(UiScript, AProgramsOwnScriptComesBeforeTheSharedOneAndAwaitHoldsTheReplay) {
    vemo::test::TempDir dir;
    const fs::path shared = dir.path() / "shared.txt", own = dir.path() / "own.txt", go = dir.path() / "go";
    WriteFile(shared, "snap " + (dir.path() / "shared.png").string() + "\nclose\n");
    WriteFile(own, "snap " + (dir.path() / "own.png").string() + "\nawait " + go.string() + "\nsnap " +
                       (dir.path() / "after.png").string() + "\nclose\n");
    const std::string probe = (vemo::test::TestBinDir() / "host-uiprobe").string();
    for (const bool withOwn : {true, false}) {
        SCOPED_TRACE(withOwn ? "with its own" : "shared only");
        for (const char* png : {"shared.png", "own.png", "after.png"}) fs::remove(dir.path() / png);
        fs::remove(go);
        std::thread writer;
        if (withOwn)
            writer = std::thread([&] {
                // The probe waits at "await" however long the file takes to come.
                for (int i = 0; i < 6000 && !fs::exists(dir.path() / "own.png"); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                EXPECT_FALSE(fs::exists(dir.path() / "after.png"));
                WriteFile(go, "");
            });
        const int status = vemo::test::RunProgram(
            "/bin/sh", {"-c", "VEMO_HEADLESS=1 VEMO_UI_SCRIPT='" + shared.string() + "' " +
                                  (withOwn ? "VEMO_UI_SCRIPT_host_uiprobe='" + own.string() + "' " : std::string()) +
                                  "timeout 60 '" + probe + "'"});
        if (writer.joinable()) writer.join();
        EXPECT_EQ(status, 0);
        EXPECT_EQ(fs::exists(dir.path() / "shared.png"), !withOwn);
        EXPECT_EQ(fs::exists(dir.path() / "own.png"), withOwn);
        EXPECT_EQ(fs::exists(dir.path() / "after.png"), withOwn);
    }
}

// A window of no size and one beyond the largest backing store are shown without a crash
// (the larger one draws nothing: its store is refused).
TEST(UiScript, ExtremeWindowSizesAreShown) {
    for (const char* size : {"0x0", "40000x40000"}) {
        vemo::test::TempDir dir;
        EXPECT_EQ(RunProbe(dir.path(), "move 1 1\nclose\n", {"--size", size}), 0) << size;
        EXPECT_NE(ReadFile(dir.path() / "trace.txt").find("shown\t"), std::string::npos) << size;
    }
}

// ---- In this process: idle synchronisation, the fake clock, answers ----------------------

std::vector<std::string> g_log;
bool g_ended = false;

LRESULT CALLBACK LoggingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_TIMER:
            g_log.push_back("timer " + std::to_string(w));
            KillTimer(h, w);
            // Posted work of the timer is done before the next command.
            PostMessageW(h, WM_USER, 0, 0);
            return 0;
        case WM_USER:
            g_log.push_back("posted");
            return 0;
        case WM_KEYDOWN:
            g_log.push_back("key " + std::to_string(w));
            if (w == 'M') g_log.push_back("box " + std::to_string(MessageBoxW(h, L"Sure?", L"Probe", MB_YESNO)));
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(h, m, w, l);
    }
}

TEST(UiScript, CommandsWaitForIdleAndTheFakeClockDrivesTimers) {
    vemo::test::TempDir dir;
    WriteFile(dir.path() / "s.txt",
              "key a\n"
              "wait 999\n"
              "key b\n"
              "wait 1\n"
              "key c\n"
              "answer IDNO\n"
              "key m\n"
              "key m\n"
              "answer C:\\\\some\\\\file.txt\n");
    setenv("VEMO_UI_SCRIPT", (dir.path() / "s.txt").c_str(), 1);
    setenv("VEMO_UI_TRACE", (dir.path() / "trace.txt").c_str(), 1);
    setenv("VEMO_FAKE_CLOCK", "1", 1);
    HWND h = nullptr;
    vemo::platform::window::SetUiScriptEndHandler([&h](bool completed) {
        g_ended = completed;
        PostMessageW(h, WM_CLOSE, 0, 0);
    });

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = LoggingProc;
    wc.lpszClassName = L"UiScriptTestWnd";
    ASSERT_TRUE(RegisterClassExW(&wc));
    h = CreateWindowExW(0, L"UiScriptTestWnd", L"Logging", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_TRUE(h);
    ShowWindow(h, SW_SHOW);  // the replay starts, on the fake clock
    SetTimer(h, 7, 1000, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // The timer of 1000 ms fires only when the fake clock has passed it, before the next key.
    const std::vector<std::string> expected = {"key 65", "key 66", "timer 7", "posted", "key 67",
                                               "key 77", "box 7",  "key 77",  "box 6"};
    EXPECT_EQ(g_log, expected);
    EXPECT_TRUE(g_ended);
    std::wstring path;
    EXPECT_TRUE(vemo::platform::window::TakeScriptPathAnswer(&path));
    EXPECT_EQ(path, L"C:\\\\some\\\\file.txt");
    const auto trace = Lines(ReadFile(dir.path() / "trace.txt"));
    ASSERT_EQ(trace.size(), 4u);
    EXPECT_TRUE(trace[0].rfind("shown\t", 0) == 0);
    EXPECT_EQ(trace[1], "messagebox\tProbe\tSure?\t0x00000004\t7\t0,0,0,0");
    EXPECT_EQ(trace[2], "messagebox\tProbe\tSure?\t0x00000004\t6\t0,0,0,0");
    EXPECT_TRUE(trace[3].rfind("destroyed\t", 0) == 0);
}

}  // namespace

// The layered scene: UpdateLayeredWindow's straight-alpha bands. The headless snapshot keeps
// their alpha; Xvfb has no compositing manager, so the screen shows them opaque, each colour
// times its alpha (over black).
TEST(UiScript, ALayeredWindowShowsItsAlphaOverBlackWithoutACompositor) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    vemo::test::TempDir dir;
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(dir.path(), vemo::test::TestBinDir() / "host-uiprobe",
                                                   {"--scene", "layered"}, "snap done.png\nwait 600000\n"),
              0);
    ASSERT_NE(ReadFile(dir.path() / "stderr").find("display gtk"), std::string::npos) << ReadFile(dir.path() / "stderr");
    struct Band {
        int y;
        COLORREF shown;
        uint32_t alpha;
    };
    const Band kBands[] = {{30, RGB(255, 0, 0), 255}, {100, RGB(0, 0, 128), 128}, {180, RGB(0, 0, 0), 0},
                           {260, RGB(64, 64, 64), 64}};
    cairo_surface_t* snap = cairo_image_surface_create_from_png((dir.path() / "done.png").c_str());
    ASSERT_EQ(cairo_surface_status(snap), CAIRO_STATUS_SUCCESS);
    for (const Band& b : kBands) {
        SCOPED_TRACE(b.y);
        const auto screen = Rgb(dir.path() / "root.png", 100 + 50, 100 + b.y, 1, 1);
        ASSERT_EQ(screen.size(), 1u);
        EXPECT_EQ(screen[0], b.shown);
        uint32_t px;
        std::memcpy(&px, cairo_image_surface_get_data(snap) + b.y * cairo_image_surface_get_stride(snap) + 50 * 4, 4);
        EXPECT_EQ(px >> 24, b.alpha);
    }
    cairo_surface_destroy(snap);
}

// A drag on a part answering HTCAPTION moves the shown window by the drag distance, and a
// drag of its HTBOTTOMRIGHT corner far up and left sizes it down to its minimum tracking
// size (200x150): the X server has it there, and the trace of the window's end says so.
TEST(UiScript, ACaptionDragMovesTheShownWindowAndSizingStopsAtTheMinimum) {
    if (!vemo::test::displayed::Available() || !OnPath("xwininfo")) GTEST_SKIP() << "xvfb-run, imagemagick or xwininfo missing";
    const std::string drags = "drag 60 20 160 70\ndrag 392 292 50 50\n";
    vemo::test::TempDir shown, closed, headless;
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown.path(), vemo::test::TestBinDir() / "host-uiprobe",
                                                   {"--scene", "caption"}, drags + "snap done.png\nwait 600000\n",
                                                   "xwininfo -root -tree > xwininfo.txt"),
              0);
    // The probe's window among the root's children (GTK's own leader window is named alike).
    const std::string tree = ReadFile(shown.path() / "xwininfo.txt");
    EXPECT_NE(tree.find("\"host-uiprobe\": (\"host-uiprobe\" \"Host-uiprobe\")  200x150+200+150"), std::string::npos)
        << tree;

    // Closed after the drags: the trace's last line has the rectangle, as the headless run's.
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(closed.path(), vemo::test::TestBinDir() / "host-uiprobe",
                                                   {"--scene", "caption"}, drags + "close\n"),
              0);
    ASSERT_EQ(RunProbe(headless.path(), drags + "close\n", {"--scene", "caption"}), 0) << ReadFile(headless.path() / "stderr");
    for (const fs::path& dir : {closed.path(), headless.path()}) {
        const auto trace = Lines(ReadFile(dir / "trace.txt"));
        ASSERT_EQ(trace.size(), 2u) << dir;
        EXPECT_NE(trace[0].find("\t100,100,500,400"), std::string::npos) << trace[0];
        EXPECT_TRUE(trace[1].rfind("destroyed\t", 0) == 0) << trace[1];
        EXPECT_NE(trace[1].find("\t200,150,400,300"), std::string::npos) << trace[1];
    }
}

// Another program's window taking the focus deactivates the program: its active window gets
// WM_ACTIVATE (inactive) and WM_ACTIVATEAPP, its focus window WM_KILLFOCUS.
TEST(UiScript, AnotherProgramTakingTheFocusDeactivatesTheWindow) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    vemo::test::TempDir dir;
    const std::string probe = (vemo::test::TestBinDir() / "host-uiprobe").string();
    const std::string other =
        "printf 'wait 600000\\n' > other.txt\n"
        "VEMO_UI_SCRIPT=other.txt VEMO_UI_TRACE=other-trace.txt '" + probe + "' --title other 2>other-stderr &\n"
        "other=$!\n"
        "n=0; while ! grep -q WM_KILLFOCUS events.txt && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done\n"
        "{ kill $other; wait $other; } 2>/dev/null\n";
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(dir.path(), probe, {"--events", "events.txt"},
                                                   "snap done.png\nwait 600000\n", other),
              0);
    ASSERT_NE(ReadFile(dir.path() / "other-stderr").find("display gtk"), std::string::npos)
        << ReadFile(dir.path() / "other-stderr");
    EXPECT_EQ(Lines(ReadFile(dir.path() / "events.txt")),
              (std::vector<std::string>{"WM_ACTIVATEAPP", "WM_ACTIVATE", "WM_SETFOCUS", "WM_ACTIVATE", "WM_ACTIVATEAPP",
                                        "WM_KILLFOCUS"}));
}

// The X server going away ends the program with the display named, not a hang.
TEST(UiScript, ALostDisplayEndsTheProgramNamingIt) {
    if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    vemo::test::TempDir dir;
    WriteFile(dir.path() / "script.txt", "wait 600000\n");
    WriteFile(dir.path() / "run.sh",
              "cd '" + dir.path().string() + "'\n"
              "unset VEMO_HEADLESS VEMO_FAKE_CLOCK\n"
              "VEMO_UI_SCRIPT=script.txt '" + (vemo::test::TestBinDir() / "host-uiprobe").string() + "' 2>stderr &\n"
              "pid=$!\n"
              "n=0; while ! grep -q 'display gtk' stderr 2>/dev/null && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done\n"
              "echo \"$DISPLAY\" > display\n"
              "kill \"$VEMO_TEST_XVFB_PID\"\n"
              "n=0; while kill -0 $pid 2>/dev/null && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done\n"
              "kill -0 $pid 2>/dev/null && { echo still running > hung; kill -9 $pid; }\n"
              "wait $pid; echo $? > rc\n"
              "exit 0\n");
    vemo::test::RunProgram("/bin/sh", {"-c", vemo::test::displayed::OnOwnXServer("sh '" + (dir.path() / "run.sh").string() + "'", "1280x800x24")});
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "hung"));
    std::string display = ReadFile(dir.path() / "display");
    while (!display.empty() && display.back() == '\n') display.pop_back();
    ASSERT_FALSE(display.empty());
    EXPECT_EQ(ReadFile(dir.path() / "rc"), "1\n");
    EXPECT_NE(ReadFile(dir.path() / "stderr").find("the connection to the X display " + display + " was lost"),
              std::string::npos)
        << ReadFile(dir.path() / "stderr");
}

// A GTK widget embedded in a child window is shown over the child's rectangle, follows the
// child when it moves and is hidden with it.
TEST(UiScript, AnEmbeddedWidgetIsShownWhereItsChildWindowIs) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const COLORREF kGreen = RGB(0, 255, 0), kWhite = RGB(255, 255, 255);
    struct Case {
        std::vector<std::string> args;
        POINT green, white;  // client points
    };
    const Case kCases[] = {
        {{}, {60, 50}, {200, 200}},
        {{"--move", "200", "150"}, {250, 200}, {60, 50}},
        {{"--hide"}, {-1, -1}, {60, 50}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.args.empty() ? "placed" : c.args[0]);
        vemo::test::TempDir dir;
        ASSERT_EQ(vemo::test::displayed::RunDisplayed(dir.path(), vemo::test::TestBinDir() / "host-foreign-embed",
                                                       c.args, "snap done.png\nwait 600000\n"),
                  0);
        ASSERT_NE(ReadFile(dir.path() / "stderr").find("display gtk"), std::string::npos) << ReadFile(dir.path() / "stderr");
        if (c.green.x >= 0) EXPECT_EQ(Rgb(dir.path() / "root.png", 100 + c.green.x, 100 + c.green.y, 1, 1),
                                      std::vector<uint32_t>{kGreen});
        EXPECT_EQ(Rgb(dir.path() / "root.png", 100 + c.white.x, 100 + c.white.y, 1, 1), std::vector<uint32_t>{kWhite});
    }
}
