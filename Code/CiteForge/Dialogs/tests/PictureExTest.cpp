// The animated picture window: frame times and composition as host-citeforge-dialog picture plays a
// GIF on the script's clock, the same picture on a real X server, and the window's own rules
// (one thread, Stop, still pictures, refused data) in this process.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Code/CiteForge/Dialogs/PictureExWnd.h"
#include "Platform/Gdi/AtlImage.h"
#include "Platform/System/GlobalMemory.h"
#include "Platform/Windows.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/GifBuilder.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
namespace gif = vemo::test::gif;

namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00, kCyan = 0x00FFFF;
constexpr COLORREF kGrey = RGB(0x80, 0x80, 0x80);

gif::Frame At(int left, int top, int w, int h, uint8_t index, int delay, int disposal = DISPOSAL_UNSPECIFIED) {
    gif::Frame f = gif::Solid(w, h, index, delay);
    f.left = left;
    f.top = top;
    f.disposal = disposal;
    return f;
}

// 40 x 20: a red screen, then four 10 x 10 squares; the second is disposed to the background,
// the third restores what lay under it, the last has no control extension.
std::string Animation() {
    gif::Layout l;
    l.width = 40;
    l.height = 20;
    l.palette = {kRed, kGreen, kBlue, kYellow, kCyan};
    l.frames = {At(0, 0, 40, 20, 0, 0), At(0, 0, 10, 10, 1, 4, DISPOSE_BACKGROUND),
                At(10, 0, 10, 10, 2, 5, DISPOSE_PREVIOUS), At(20, 0, 10, 10, 3, 20), At(30, 10, 10, 10, 4, -1)};
    return gif::Encode(l);
}

COLORREF Rgb(uint32_t rrggbb) { return RGB(rrggbb >> 16, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF); }

// The colour in the middle of each 10 x 10 square of the picture's top and bottom rows, read
// from a snap of the host (the picture sits at 10, 10 of its client area).
std::vector<COLORREF> Squares(const fs::path& png) {
    std::vector<COLORREF> out;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col) {
            const auto px = vemo::test::displayed::Rgb(png, 10 + col * 10 + 5, 10 + row * 10 + 5, 1, 1);
            out.push_back(px.empty() ? 0xFFFFFFFFu : px[0]);
        }
    return out;
}

std::string RunHost(const fs::path& dir, const std::vector<std::string>& args, const std::string& script, int* rc) {
    vemo::test::WriteFile(dir / "script.txt", script);
    std::string cmd = "cd '" + dir.string() + "' && VEMO_HEADLESS=1 VEMO_FAKE_CLOCK=1 VEMO_UI_SCRIPT=script.txt '" +
                      (vemo::test::TestBinDir() / "host-citeforge-dialog").string() + "' picture";
    for (const auto& a : args) cmd += " '" + a + "'";
    return vemo::test::ProgramOutput("/bin/sh", {"-c", cmd}, rc);
}

TEST(PictureEx, FramesPlayTheirDelaysAndDisposalsOnTheScriptsClock) {
    vemo::test::TempDir dir;
    vemo::test::WriteFile(dir.path() / "a.gif", Animation());
    // A snap after each wait: the frame due by then, composed as the GIF says.
    const std::string script =
        "snap f0.png\nwait 99\nsnap f0b.png\nwait 1\nsnap f1.png\nwait 100\nsnap f2.png\nwait 50\nsnap f3.png\n"
        "wait 200\nsnap f4.png\nwait 100\nsnap f5.png\nwait 250\nsnap f7.png\n";
    int rc = -1;
    const std::string out = RunHost(dir.path(), {(dir.path() / "a.gif").string(), "--bk", "808080"}, script, &rc);
    ASSERT_EQ(rc, 0) << out;
    // Delays 0 and 4 play 100 ms, 5 plays 50 ms, 20 plays 200 ms, none plays 100 ms.
    EXPECT_NE(out.find("frames 5 delays 100,100,50,200,100\n"), std::string::npos) << out;

    const COLORREF R = Rgb(kRed), G = Rgb(kGreen), B = Rgb(kBlue), Y = Rgb(kYellow), C = Rgb(kCyan), K = kGrey;
    const struct {
        const char* snap;
        std::vector<COLORREF> squares;  // top row, then bottom row
    } cases[] = {
        {"f0.png", {R, R, R, R, R, R, R, R}},
        {"f0b.png", {R, R, R, R, R, R, R, R}},  // 99 ms: still the first frame
        {"f1.png", {G, R, R, R, R, R, R, R}},
        {"f2.png", {K, B, R, R, R, R, R, R}},   // the green square went to the background
        {"f3.png", {K, R, Y, R, R, R, R, R}},   // what lay under the blue square came back
        {"f4.png", {K, R, Y, R, R, R, R, C}},
        {"f5.png", {R, R, R, R, R, R, R, R}},   // a new round on the background, then red
        {"f7.png", {K, R, Y, R, R, R, R, R}},   // and on without end
    };
    for (const auto& c : cases) {
        const fs::path png = dir.path() / c.snap;
        ASSERT_TRUE(fs::exists(png)) << c.snap << "\n" << out;
        EXPECT_EQ(Squares(png), c.squares) << c.snap;
    }
}

TEST(PictureEx, StillPicturesAndRefusedData) {
    vemo::test::TempDir dir;
    // A one-frame GIF is drawn once, a PNG takes its own size.
    gif::Layout one;
    one.width = 20;
    one.height = 10;
    one.palette = {kBlue};
    one.frames = {gif::Solid(20, 10, 0, 10)};
    vemo::test::WriteFile(dir.path() / "one.gif", gif::Encode(one));
    CImage image;
    ASSERT_TRUE(SUCCEEDED(image.Create(30, 12, 32)));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 30; ++x) image.SetPixel(x, y, RGB(0, 0x80, 0));
    ASSERT_TRUE(SUCCEEDED(image.Save((dir.path() / "p.png").wstring().c_str())));
    std::string cut = Animation();
    cut.resize(cut.size() / 2);
    vemo::test::WriteFile(dir.path() / "cut.gif", cut);
    vemo::test::WriteFile(dir.path() / "text.gif", "GIF89a but nothing else");

    const struct {
        const char* file;
        const char* printed;
        int rc;
    } cases[] = {
        {"one.gif", "frames 1 delays 0\n", 0},
        {"p.png", "frames 1 delays 0\n", 0},
        {"cut.gif", "frames 0\n", 3},
        {"text.gif", "frames 0\n", 3},
        {"missing.gif", "frames 0\n", 3},
    };
    for (const auto& c : cases) {
        int rc = -1;
        const std::string out = RunHost(dir.path(), {(dir.path() / c.file).string()}, "snap s.png\n", &rc);
        EXPECT_EQ(rc, c.rc) << c.file << "\n" << out;
        EXPECT_NE(out.find(c.printed), std::string::npos) << c.file << "\n" << out;
    }
    int rc = -1;
    RunHost(dir.path(), {(dir.path() / "p.png").string()}, "snap s.png\n", &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(vemo::test::displayed::Rgb(dir.path() / "s.png", 10 + 29, 10 + 11, 1, 1),
              std::vector<uint32_t>{RGB(0, 0x80, 0)});
    // Only the picture's own size is drawn: beyond it the host's face.
    EXPECT_NE(vemo::test::displayed::Rgb(dir.path() / "s.png", 10 + 30, 10 + 11, 1, 1),
              std::vector<uint32_t>{RGB(0, 0x80, 0)});
}

TEST(PictureEx, TheSkinsBusyAnimationPlays) {
    vemo::test::TempDir dir;
    int rc = -1;
    const std::string out = RunHost(dir.path(), {"--skin-image", "20024"}, "snap s.png\n", &rc);
    ASSERT_EQ(rc, 0) << out;
    unsigned frames = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "frames %u", &frames), 1) << out;
    EXPECT_GT(frames, 1u);
    EXPECT_EQ(RunHost(dir.path(), {"--skin-image", "99999"}, "", &rc), "frames 0\n");
    EXPECT_EQ(rc, 3);
}

HGLOBAL Block(const std::string& bytes) {
    return vemo::platform::GlobalBlockOf(bytes.data(), bytes.size());
}

TEST(PictureEx, OneThreadStoppedByStopOrByItsWindowsEnd) {
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent);
    auto picture = IPictureEx::NewObj();
    HWND window = picture->Create(parent, RECT{10, 10, 150, 50});
    ASSERT_TRUE(window);
    EXPECT_EQ(picture->Create(parent, RECT{0, 0, 5, 5}), window);
    wchar_t cls[32] = {};
    GetClassNameW(window, cls, 32);
    EXPECT_STREQ(cls, L"PICTUREEXWND");
    EXPECT_FALSE(IsWindowVisible(window));

    EXPECT_FALSE(picture->Draw());  // nothing loaded
    HGLOBAL block = Block(Animation());
    ASSERT_TRUE(picture->Load(block, static_cast<DWORD>(GlobalSize(block))));
    GlobalFree(block);  // the caller's block: the window keeps a copy of its own
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.right - r.left, 40);
    EXPECT_EQ(r.bottom - r.top, 20);

    // Each frame's wait lasts until the play is ended: Stop must end it at once.
    auto* wnd = static_cast<citeforge::CPictureExWnd*>(picture.get());
    HANDLE waiting = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::atomic<int> waits{0};
    wnd->SetWaitForTests([&](HANDLE exitEvent, DWORD ms) -> DWORD {
        EXPECT_EQ(ms, 100u);  // the first frame's delay 0 plays 100 ms
        ++waits;
        SetEvent(waiting);
        return WaitForSingleObject(exitEvent, INFINITE);
    });
    EXPECT_FALSE(picture->Draw());  // an animation answers FALSE
    EXPECT_TRUE(picture->IsPlaying());
    EXPECT_FALSE(picture->Draw());  // no second thread
    ASSERT_EQ(WaitForSingleObject(waiting, 10000), WAIT_OBJECT_0);
    picture->Stop();
    EXPECT_FALSE(picture->IsPlaying());
    EXPECT_EQ(waits.load(), 1);  // one thread, stopped in its first wait

    // Ending the window stops the play.
    EXPECT_FALSE(picture->Draw());
    EXPECT_TRUE(picture->IsPlaying());
    ASSERT_EQ(WaitForSingleObject(waiting, 10000), WAIT_OBJECT_0);
    DestroyWindow(parent);
    EXPECT_FALSE(picture->IsPlaying());
    EXPECT_EQ(waits.load(), 2);
    CloseHandle(waiting);
}

TEST(PictureEx, TenThousandFramesAreRefused) {
    gif::Layout many;
    many.width = 1;
    many.height = 1;
    many.palette = {kRed, kGreen};
    for (int i = 0; i < 10000; ++i) many.frames.push_back(gif::Solid(1, 1, static_cast<uint8_t>(i % 2), 1));
    auto picture = IPictureEx::NewObj();
    HGLOBAL block = Block(gif::Encode(many));
    EXPECT_FALSE(picture->Load(block, static_cast<DWORD>(GlobalSize(block))));
    many.frames.pop_back();
    GlobalFree(block);
    block = Block(gif::Encode(many));
    EXPECT_TRUE(picture->Load(block, static_cast<DWORD>(GlobalSize(block))));
    GlobalFree(block);
    EXPECT_FALSE(picture->Load(L"/nonexistent/picture.gif"));
}

TEST(PictureEx, ShownOnTheDisplayAsHeadless) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "no xvfb-run";
    vemo::test::TempDir dir;
    // A still picture (the display runs on real time): red with a blue square.
    gif::Layout still;
    still.width = 40;
    still.height = 20;
    still.palette = {kRed, kBlue};
    gif::Frame f = gif::Solid(40, 20, 0, 10);
    for (int y = 5; y < 15; ++y)
        for (int x = 10; x < 20; ++x) f.pixels[static_cast<size_t>(y) * 40 + x] = 1;
    still.frames = {f};
    vemo::test::WriteFile(dir.path() / "a.gif", gif::Encode(still));
    int rc = -1;
    RunHost(dir.path(), {(dir.path() / "a.gif").string()}, "snap headless.png\n", &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(Squares(dir.path() / "headless.png")[1], Rgb(kBlue));
    const fs::path shown = dir.path() / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-citeforge-dialog",
                                                  {"picture", (dir.path() / "a.gif").string()},
                                                  "snap snap.png\nsnap done.png\nwait 600000\n"),
              0);
    const auto at = vemo::test::displayed::FindPicture(shown / "root.png", shown / "snap.png", 40);
    EXPECT_GE(at.first, 0) << vemo::test::ReadFile(shown / "stderr");
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(dir.path() / "headless.png", shown / "snap.png", 160, 60), 0);
}

}  // namespace
