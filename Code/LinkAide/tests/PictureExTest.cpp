// CPictureEx on real windows (headless surfaces): GIFs of giflib's encoder played with a clock
// of the test's own, still pictures, stopping and damaged data; and host-linkaide-select's picture
// scene, headless and on Xvfb.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "Code/LinkAide/PictureEx.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Resource.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/GifBuilder.h"
#include "tests/support/TestSupport.h"

namespace {

namespace gif = vemo::test::gif;
using vemo::test::BinDir;
using vemo::test::ProgramPath;
using vemo::test::TestBinDir;
using vemo::test::ReadFile;
using vemo::test::TempDir;
using vemo::test::WriteFile;

// Drives a CPictureEx that subclasses a real child window and checks what it paints, how long it
// waits and when its thread lives. Load hands it bytes made by the encoder or by Bmp, Draw starts
// the animation thread, and Pixel forces a paint and reads the result back. Where timing matters,
// a StepClock replaces the thread's waits: the test awaits wait n, looks at frame n - 1 while the
// thread is held, then lets it pass. The wait function and the observer have to be set before
// Draw, and the thread stopped before anything they refer to goes. The last tests run the host
// program as a separate process instead.
const COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kYellow = RGB(255, 255, 0),
               kWhite = RGB(255, 255, 255);
// Indices 0 to 3 are red, green, blue and yellow, matching kRed to kYellow. The values here are
// 0xRRGGBB, whereas a COLORREF keeps red in the low byte, so the two can't be compared directly.
const std::vector<uint32_t> kPalette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};

HGLOBAL Block(const std::string& bytes) {
    // At least one byte is allocated, so that empty input also yields a real block; its true size
    // of 0 reaches the picture through the separate length argument. The caller frees the handle.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size() ? bytes.size() : 1);
    if (!bytes.empty()) std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

// A frame of one colour at a place, with its delay and disposal.
gif::Frame At(int left, int top, int width, int height, uint8_t colour, int delay, int disposal) {
    gif::Frame f = gif::Solid(width, height, colour, delay);
    f.left = left;
    f.top = top;
    f.disposal = disposal;
    return f;
}

// Linux keeps one directory per thread under /proc/self/task. The count covers the whole process,
// so tests compare it with an earlier count and never with a fixed number.
size_t ThreadCount() {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                             std::filesystem::directory_iterator()));
}

// The animation thread's waits: each blocks until the test lets it pass (as a delay that ran
// out) or the handle is signalled.
class StepClock {
public:
    // Auto-reset and initially unset: one Pass releases one wait and the event clears itself. A
    // Pass that comes before the wait is kept, but two in a row without a wait between them count
    // as one.
    StepClock() : m_step(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~StepClock() { CloseHandle(m_step); }

    // The returned function runs on the animation thread and captures this, so the clock must stay
    // alive until that thread has ended.
    CPictureEx::WaitFunction Function() {
        return [this](HANDLE exit, DWORD ms) {
            {
                // The wait is recorded and the lock released before blocking; if the lock were
                // held during the wait, AwaitWait could never see the new entry.
                std::lock_guard<std::mutex> l(m_lock);
                m_waits.push_back(ms);
            }
            m_changed.notify_all();
            // The exit handle comes first because the lowest signalled index is the one returned:
            // if a Pass and a stop are both pending, the stop wins. The delay itself is only
            // recorded, never slept.
            const HANDLE handles[2] = {exit, m_step};
            return WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
        };
    }

    // The n-th wait (from 1): the thread has drawn its n-th frame and waits its delay.
    DWORD AwaitWait(size_t n) {
        std::unique_lock<std::mutex> l(m_lock);
        // The predicate also covers a wait that began before this call, so no notification can be
        // missed. After 20 seconds the test fails instead of hanging, and the 0 returned matches
        // none of the delays expected here. n must be at least 1.
        if (!m_changed.wait_for(l, std::chrono::seconds(20), [&] { return m_waits.size() >= n; })) {
            ADD_FAILURE() << "the animation thread never began wait " << n;
            return 0;
        }
        return m_waits[n - 1];
    }

    void Pass() { SetEvent(m_step); }

private:
    HANDLE m_step;
    std::mutex m_lock;
    std::condition_variable m_changed;
    // Every delay asked for so far, in order and never trimmed, so an index stays valid for the
    // whole test. Guarded by m_lock, since the animation thread appends while the test reads.
    std::vector<DWORD> m_waits;
};

class PictureExTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A class name can be registered only once per process, while SetUp runs for each test;
        // the static keeps the first result for all of them.
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = L"PictureExTestWnd";
            return RegisterClassExW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        m_frame = CreateWindowExW(0, L"PictureExTestWnd", L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 200, 120, nullptr,
                                  nullptr, nullptr, nullptr);
        // The 100 x 50 given here is only a starting size: loading a picture resizes the control
        // to the picture, which the tests check through ControlSize.
        HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 20, 100, 50, m_frame, nullptr,
                                     nullptr, nullptr);
        ASSERT_TRUE(child);
        ASSERT_TRUE(m_picture.SubclassWindow(child));
        ShowWindow(m_frame, SW_SHOW);
    }
    void TearDown() override {
        // The thread is stopped while the window still exists. m_frame is null if the test has
        // already destroyed the window itself.
        m_picture.Stop();
        if (m_frame) DestroyWindow(m_frame);
    }

    // The block is freed as soon as the picture has loaded, so whatever a test does afterwards,
    // playing included, happens without the caller's memory.
    BOOL Load(const std::string& bytes) {
        HGLOBAL h = Block(bytes);
        const BOOL ok = m_picture.Load(h, static_cast<DWORD>(bytes.size()));
        GlobalFree(h);
        return ok;
    }

    // The control's pixel as painted now.
    COLORREF Pixel(int x, int y) {
        // RDW_UPDATENOW makes the paint happen inside this call. Without it the pixel read below
        // could still belong to an earlier frame.
        RedrawWindow(m_picture.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        HDC dc = GetDC(m_picture.m_hWnd);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(m_picture.m_hWnd, dc);
        return c;
    }

    SIZE ControlSize() {
        RECT r{};
        GetClientRect(m_picture.m_hWnd, &r);
        return SIZE{r.right, r.bottom};
    }

    HWND m_frame = nullptr;
    StepClock m_clock;  // outlives the picture's thread (TearDown stops it)
    // Declared after the clock, so it is destroyed before it: members go in reverse order.
    CPictureEx m_picture;
};

// The library's waiting animation: 12 frames of 32 x 32, each 50 ms, round after round.
TEST_F(PictureExTest, TheWaitingAnimationPlaysItsTwelveFramesEvery50Ms) {
    ASSERT_TRUE(m_picture.Load());
    EXPECT_TRUE(m_picture.IsAnimatedGIF());
    EXPECT_EQ(m_picture.GetFrameCount(), 12u);
    EXPECT_EQ(m_picture.GetSize().cx, 32);
    EXPECT_EQ(m_picture.GetSize().cy, 32);
    EXPECT_EQ(ControlSize().cx, 32);
    EXPECT_EQ(ControlSize().cy, 32);
    StepClock& clock = m_clock;
    m_picture.SetWaitForTests(clock.Function());
    std::mutex lock;
    std::vector<size_t> frames;
    // Called on the animation thread, hence the lock around the list. It refers to locals of this
    // test, so Stop has to come before the test returns.
    m_picture.SetFrameObserver([&](size_t n) {
        std::lock_guard<std::mutex> l(lock);
        frames.push_back(n);
    });
    // Draw returns true only when a still picture was drawn. It is false here, where a thread has
    // been started, and also false when nothing is loaded.
    EXPECT_FALSE(m_picture.Draw());
    EXPECT_TRUE(m_picture.IsPlaying());
    std::vector<std::vector<COLORREF>> shown;
    // Thirteen waits are one full round of 12 plus the first frame of the next. Once AwaitWait
    // returns, the thread is blocked, so the 256 sampled pixels all come from the same frame.
    for (size_t n = 1; n <= 13; ++n) {
        EXPECT_EQ(clock.AwaitWait(n), 50u) << "frame " << n - 1;
        std::vector<COLORREF> pixels;
        for (int y = 0; y < 32; y += 2)
            for (int x = 0; x < 32; x += 2) pixels.push_back(Pixel(x, y));
        shown.push_back(pixels);
        if (n < 13) clock.Pass();
    }
    m_picture.Stop();  // ends the 13th wait
    EXPECT_FALSE(m_picture.IsPlaying());
    {
        std::lock_guard<std::mutex> l(lock);
        ASSERT_EQ(frames.size(), 13u);
        for (size_t i = 0; i < 13; ++i) EXPECT_EQ(frames[i], i % 12);
    }
    EXPECT_NE(shown[0], shown[1]);      // the dot moves
    EXPECT_EQ(shown[0], shown[12]);     // and the second round shows the first frame again
}

// Disposal: 1 keeps, 2 clears to the background, 3 puts back what was under the frame; each
// round starts on the background colour.
TEST_F(PictureExTest, DisposalMethodsAndTheRoundsBackground) {
    gif::Layout layout{8, 8, kPalette, {}};
    // Red fills the top left quarter and stays, green the bottom right quarter and is cleared, a
    // small blue square covers the red corner and is undone, and yellow in the top right corner
    // stays.
    layout.frames = {At(0, 0, 4, 4, 0, 5, DISPOSE_DO_NOT), At(4, 4, 4, 4, 1, 7, DISPOSE_BACKGROUND),
                     At(0, 0, 2, 2, 2, 0, DISPOSE_PREVIOUS), At(6, 0, 2, 2, 3, -1, DISPOSE_DO_NOT)};
    ASSERT_TRUE(Load(gif::Encode(layout)));
    // The first frame reaches only to 3,3, so 7,7 shows the background, which is the button face
    // until SetBkColor changes it.
    EXPECT_EQ(Pixel(7, 7), GetSysColor(COLOR_BTNFACE));  // as loaded
    m_picture.SetBkColor(kWhite);
    StepClock& clock = m_clock;
    m_picture.SetWaitForTests(clock.Function());
    m_picture.Draw();
    struct Step {
        DWORD delay;
        std::vector<std::pair<POINT, COLORREF>> pixels;
    };
    // One step per wait. Step 3 shows green cleared to white at 5,5 and blue over the red; step 4
    // has red back at 0,0. Step 5 is frame 0 again: yellow asked to be kept, yet 7,1 is white
    // because the new round cleared everything. The delays 0 and -1 of frames 2 and 3 both become
    // 100 ms.
    const Step steps[] = {
        {50, {{{1, 1}, kRed}, {{7, 7}, kWhite}}},
        {70, {{{1, 1}, kRed}, {{5, 5}, kGreen}}},
        {100, {{{0, 0}, kBlue}, {{5, 5}, kWhite}, {{3, 3}, kRed}}},
        {100, {{{0, 0}, kRed}, {{7, 1}, kYellow}}},
        {50, {{{1, 1}, kRed}, {{7, 1}, kWhite}, {{7, 7}, kWhite}}},
    };
    size_t n = 0;
    for (const Step& step : steps) {
        // Counted up first because AwaitWait numbers the waits from 1.
        ++n;
        SCOPED_TRACE(n);
        EXPECT_EQ(clock.AwaitWait(n), step.delay);
        for (const auto& [at, colour] : step.pixels) EXPECT_EQ(Pixel(at.x, at.y), colour) << at.x << "," << at.y;
        clock.Pass();
    }
    m_picture.Stop();  // before the clock goes
}

TEST_F(PictureExTest, FrameDelays) {
    const int delays[] = {-1, 0, 1, 4, 5, 7, 100};
    // GIF delays are in hundredths of a second, so 7 becomes 70 ms. Anything below 5, and a frame
    // without a delay (-1), becomes 100 ms; 5 is the smallest value taken as it is.
    const DWORD want[] = {100, 100, 100, 100, 50, 70, 1000};
    gif::Layout layout{2, 2, kPalette, {}};
    for (int d : delays) layout.frames.push_back(gif::Solid(2, 2, 0, d));
    ASSERT_TRUE(Load(gif::Encode(layout)));
    ASSERT_EQ(m_picture.GetFrameCount(), std::size(delays));
    for (size_t i = 0; i < std::size(delays); ++i) EXPECT_EQ(m_picture.FrameDelay(i), want[i]) << delays[i];
}

// A 24-bit BMP of width x height in one colour.
std::string Bmp(int width, int height, COLORREF colour) {
    // BMP rows are padded to a multiple of 4 bytes: a width of 7 needs 21 bytes and gets 24. With
    // 4 rows that makes 96 bytes of pixels and a file of 150.
    const int stride = (width * 3 + 3) & ~3;
    const uint32_t pixels = static_cast<uint32_t>(stride * height), size = 54 + pixels;
    std::string b(size, '\0');
    // memcpy because some fields, such as the size at offset 2, aren't aligned for a 32-bit store.
    // The bytes go in host order, which is the file's order on a little-endian machine.
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    // The pixels start after the 14-byte file header and the 40-byte info header. Fields not
    // written here stay 0, which for the compression field means plain RGB.
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    put16(26, 1);
    put16(28, 24);
    put32(34, pixels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            char* p = &b[54 + static_cast<size_t>(y) * stride + x * 3];
            // BMP stores blue first, then green, then red.
            p[0] = static_cast<char>(GetBValue(colour));
            p[1] = static_cast<char>(GetGValue(colour));
            p[2] = static_cast<char>(GetRValue(colour));
        }
    return b;
}

TEST_F(PictureExTest, StillPicturesDrawWithoutAThread) {
    gif::Layout one{5, 3, kPalette, {gif::Solid(5, 3, 1, 10)}};
    struct Case {
        const char* name;
        std::string bytes;
        bool isGif;
        SIZE size;
        COLORREF colour;
    };
    const Case cases[] = {
        {"one-image GIF", gif::Encode(one), true, {5, 3}, kGreen},
        {"BMP", Bmp(7, 4, kBlue), false, {7, 4}, kBlue},
    };
    // Counted once before both cases, so a thread started by either would show. The second Load
    // replaces the first picture without an Unload between them.
    const size_t threads = ThreadCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Load(c.bytes));
        EXPECT_EQ(m_picture.IsGIF(), c.isGif);
        EXPECT_FALSE(m_picture.IsAnimatedGIF());
        EXPECT_EQ(m_picture.GetSize().cx, c.size.cx);
        EXPECT_EQ(m_picture.GetSize().cy, c.size.cy);
        EXPECT_EQ(ControlSize().cx, c.size.cx);
        EXPECT_TRUE(m_picture.Draw());
        EXPECT_FALSE(m_picture.IsPlaying());
        EXPECT_EQ(ThreadCount(), threads);
        EXPECT_EQ(Pixel(0, 0), c.colour);
        // The far corner proves that the picture is painted over its whole size, not just at the
        // origin.
        EXPECT_EQ(Pixel(c.size.cx - 1, c.size.cy - 1), c.colour);
    }
}

// A JPEG made with ImageMagick: a still picture sized from its extent.
TEST_F(PictureExTest, JpegIsAStillPicture) {
    if (!vemo::test::displayed::OnPath("convert")) GTEST_SKIP() << "ImageMagick's convert missing";
    TempDir dir;
    const auto jpg = dir.path() / "blue.jpg";
    ASSERT_EQ(vemo::test::RunProgram("/bin/sh", {"-c", "convert -size 9x6 'xc:#0000ff' '" + jpg.string() + "'"}), 0);
    ASSERT_TRUE(Load(ReadFile(jpg)));
    EXPECT_FALSE(m_picture.IsGIF());
    EXPECT_EQ(m_picture.GetSize().cx, 9);
    EXPECT_EQ(m_picture.GetSize().cy, 6);
    EXPECT_TRUE(m_picture.Draw());
    const COLORREF c = Pixel(4, 3);
    // JPEG is lossy, so each channel may be off by up to 15.
    EXPECT_LT(GetRValue(c), 16);
    EXPECT_LT(GetGValue(c), 16);
    EXPECT_GT(GetBValue(c), 239);
}

// The thread draws frame after frame without pause while the window paints: every paint shows
// one whole frame, never the top of one over the bottom of another.
TEST_F(PictureExTest, PaintsNeverShowHalfAFrame) {
    gif::Layout layout{64, 64, kPalette, {gif::Solid(64, 64, 0, 5), gif::Solid(64, 64, 1, 5)}};
    ASSERT_TRUE(Load(gif::Encode(layout)));
    std::atomic<int> drawn{0};
    HANDLE first = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Asks only whether the exit handle is signalled and returns at once. The thread therefore
    // never pauses between frames, but still notices Stop.
    m_picture.SetWaitForTests([](HANDLE exit, DWORD) { return WaitForSingleObject(exit, 0); });
    m_picture.SetFrameObserver([&](size_t) {
        ++drawn;
        SetEvent(first);
    });
    m_picture.Draw();
    ASSERT_EQ(WaitForSingleObject(first, 20000), WAIT_OBJECT_0);
    CloseHandle(first);
    int red = 0, green = 0, paints = 0;
    // At least 400 paints over at least 20 frames (a loaded machine draws fewer in a while).
    for (int i = 0; (i < 400 || drawn.load() < 20) && i < 1000000; ++i, ++paints) {
        RedrawWindow(m_picture.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        HDC dc = GetDC(m_picture.m_hWnd);
        // One pixel from the first row and one from the last: if a paint mixed two frames, one
        // would be red and the other green.
        const COLORREF top = GetPixel(dc, 10, 0), bottom = GetPixel(dc, 50, 63);
        ReleaseDC(m_picture.m_hWnd, dc);
        ASSERT_EQ(top, bottom) << "paint " << i;
        red += top == kRed;
        green += top == kGreen;
    }
    m_picture.Stop();
    // Each paint must have been wholly red or wholly green; a paint showing only the background
    // would pass the comparison in the loop but be missed by both counters.
    EXPECT_EQ(red + green, paints);
    // The loop gives up after a million paints, so a stalled thread ends up as a failure here and
    // not as an endless test.
    EXPECT_GE(drawn.load(), 20);
}

TEST_F(PictureExTest, StoppingAndUnloadingAreHarmlessAtAnyTime) {
    m_picture.Stop();
    m_picture.Stop();
    m_picture.Unload();
    EXPECT_FALSE(m_picture.Draw());  // nothing loaded
    ASSERT_TRUE(m_picture.Load());
    // Counted after loading and before Draw, so the difference is the animation thread alone.
    const size_t threads = ThreadCount();
    m_picture.Draw();
    m_picture.Draw();  // one thread only
    EXPECT_EQ(ThreadCount(), threads + 1);
    // Stop waits for the thread (its handle is closed and forgotten).
    m_picture.Stop();
    EXPECT_FALSE(m_picture.IsPlaying());
    m_picture.Stop();
    // Playing again after a stop, then destroyed while playing.
    m_picture.Draw();
    EXPECT_TRUE(m_picture.IsPlaying());
    // Destroying the frame destroys the picture's window with it, and that alone must end the
    // playing. m_frame is then cleared so that TearDown doesn't destroy it a second time.
    DestroyWindow(m_frame);
    m_frame = nullptr;
    EXPECT_FALSE(m_picture.IsPlaying());
    m_picture.Unload();
    EXPECT_EQ(m_picture.GetFrameCount(), 0u);
}

TEST_F(PictureExTest, DamagedDataLoadsAsFarAsValidOrNotAtAll) {
    gif::Layout three{6, 6, kPalette, {gif::Solid(6, 6, 0, 5), gif::Solid(6, 6, 1, 5), gif::Solid(6, 6, 2, 5)}};
    const std::string whole = gif::Encode(three);
    gif::Layout zero{0, 0, kPalette, {gif::Solid(2, 2, 0, 5), gif::Solid(2, 2, 1, 5)}};
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
        size_t frames;
    };
    // 13 + 12 is where the header and the global table end. Cutting 4 bytes takes the trailer and
    // the tail of the third frame, which leaves 2. A frames value of 0 on a case that loads means
    // its count isn't checked. The zero-sized screen is refused here although SplitGif accepts it.
    const Case cases[] = {
        {"empty", "", false, 0},
        {"text", "GIF89a but not really", false, 0},
        {"header only", whole.substr(0, 13 + 12), false, 0},
        {"cut in the second frame", whole.substr(0, 13 + 12 + (whole.size() - 13 - 12) / 2), true, 0},
        {"cut in the third frame", whole.substr(0, whole.size() - 4), true, 2},
        {"no trailer", whole.substr(0, whole.size() - 1), true, 3},
        {"zero-sized screen", gif::Encode(zero), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(c.bytes) != FALSE, c.loads);
        if (c.frames) {
            EXPECT_EQ(m_picture.GetFrameCount(), c.frames);
        }
        // The same picture object goes through all cases, so a failed load must also drop what the
        // case before left: the last one follows a GIF of 3 frames and must report 0.
        if (!c.loads) {
            EXPECT_FALSE(m_picture.IsGIF());
            EXPECT_EQ(m_picture.GetFrameCount(), 0u);
            EXPECT_FALSE(m_picture.Draw());
        }
    }
}

TEST_F(PictureExTest, HugeFrameCountsArePlayedUpToTheCap) {
    gif::Layout many{1, 1, kPalette, {}};
    // 50 frames more than the cap; loading must still succeed and simply leave out the rest.
    for (int i = 0; i < 10050; ++i) many.frames.push_back(gif::Solid(1, 1, static_cast<uint8_t>(i % 4), 5));
    ASSERT_TRUE(Load(gif::Encode(many)));
    EXPECT_EQ(m_picture.GetFrameCount(), 10000u);
}

// A newline at the end of the text adds no empty line, so the size of the result is the number of
// log entries.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The scene host in a process of its own: the frame log on the fake clock and the snapshot.
TEST(PictureScene, HostLogsEachFrameChangeAndSnapsTheWindow) {
    TempDir dir;
    const auto gifPath = dir.path() / "wait.gif";
    gif::Layout layout{32, 32, kPalette, {}};
    for (int i = 0; i < 12; ++i) layout.frames.push_back(At(0, 0, 32, 32, static_cast<uint8_t>(i % 4), 5, 1));
    WriteFile(gifPath, gif::Encode(layout));
    const auto log = dir.path() / "frames.txt", png = dir.path() / "scene.png";
    // The variables in front of the command apply to the host process only. The paths are quoted
    // for the shell.
    const std::string cmd = "VEMO_HEADLESS=1 VEMO_FAKE_CLOCK=1 '" + (TestBinDir() / "host-linkaide-select").string() +
                            "' --scene picture '" + gifPath.string() + "' --frames 14 --frames-log '" + log.string() +
                            "' --snap '" + png.string() + "'";
    ASSERT_EQ(vemo::test::RunProgram("/bin/sh", {"-c", cmd}), 0);
    const auto lines = Lines(ReadFile(log));
    ASSERT_EQ(lines.size(), 14u);
    // Each line holds the frame index and the time in ms on the fake clock. The last one, i = 13,
    // is "1 650": the second frame of the second round, after 13 delays of 50 ms.
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], std::to_string(i % 12) + " " + std::to_string(50 * i));
    // The 14th frame (index 1, green) at 32,16 of the button face.
    const auto inside = vemo::test::displayed::Rgb(png, 40, 20, 1, 1), outside = vemo::test::displayed::Rgb(png, 5, 5, 1, 1);
    ASSERT_EQ(inside.size(), 1u);
    ASSERT_EQ(outside.size(), 1u);
    EXPECT_EQ(inside[0], kGreen);
    EXPECT_EQ(outside[0], GetSysColor(COLOR_BTNFACE));
    // A file that is no picture.
    WriteFile(dir.path() / "bad.gif", "GIF89a");
    // Six bytes of signature are no picture, so the host must exit with 1; its error output is
    // dropped.
    EXPECT_EQ(vemo::test::RunProgram("/bin/sh", {"-c", "VEMO_HEADLESS=1 '" + (TestBinDir() / "host-linkaide-select").string() +
                                                           "' --scene picture '" + (dir.path() / "bad.gif").string() +
                                                           "' 2>/dev/null"}),
              1);
}

TEST(PictureScene, ShownOnXvfb) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or import missing";
    TempDir dir;
    const auto gifPath = dir.path() / "still.gif";
    // Two equal blue frames: the GIF counts as animated, but the moment of the snapshot makes no
    // difference to the colour.
    gif::Layout layout{32, 32, kPalette, {At(0, 0, 32, 32, 2, 5, 1), At(0, 0, 32, 32, 2, 5, 1)}};
    WriteFile(gifPath, gif::Encode(layout));
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(dir.path(), TestBinDir() / "host-linkaide-select",
                                                  {"--scene", "picture", gifPath.string()},
                                                  "wait 300\nsnap done.png\nwait 60000\n"),
              0);
    // The client area the program wrote, found on the screen, with the blue picture in it.
    const auto done = vemo::test::displayed::Rgb(dir.path() / "done.png", 40, 24, 1, 1);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0], kBlue);
    const auto at = vemo::test::displayed::FindPicture(dir.path() / "root.png", dir.path() / "done.png", 64);
    // A negative position means that the snapshot wasn't found on the screen; the program's error
    // output is then added to the message.
    EXPECT_GE(at.first, 0) << ReadFile(dir.path() / "stderr");
}

}  // namespace
