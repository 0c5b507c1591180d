// GifPlayer drawing real GIFs (made with giflib's encoder) into a window's surface, with a
// clock of the test's own driving the frame delays.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Header/Toolbox/GifPlayer.h"
#include "Platform/Gdi/Gdi.h"
#include "tests/support/GifBuilder.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Sync.h"

using vemo::test::gif::Encode;
using vemo::test::gif::Solid;
using vemo::test::gif::Layout;
using namespace std::chrono_literals;

namespace {

const std::vector<uint32_t> kPalette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
const COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255);

// Frames of 4x3 pixels in red, green, blue... with the delays given (-1: none).
std::string Gif(const std::vector<int>& delays) {
    Layout layout{4, 3, kPalette, {}};
    for (size_t i = 0; i < delays.size(); ++i) layout.frames.push_back(Solid(4, 3, static_cast<uint8_t>(i % 3), delays[i]));
    return Encode(layout);
}

HGLOBAL Block(const std::string& bytes) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!bytes.empty()) {
        std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
        GlobalUnlock(h);
    }
    return h;
}

HWND MakeWindow() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"GifPlayerTestWnd";
        return RegisterClassExW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    return CreateWindowExW(0, L"GifPlayerTestWnd", L"", WS_POPUP, 0, 0, 120, 80, nullptr, nullptr, nullptr, nullptr);
}

COLORREF Pixel(HWND hwnd, int x, int y) {
    HDC dc = GetDC(hwnd);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return c;
}

size_t ThreadCount() {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                             std::filesystem::directory_iterator()));
}

// The animation thread's clock: a wait with a time limit ends when the test has advanced the
// clock to its end (or its handle is signalled); waits without a limit are real waits.
class FakeClock {
public:
    struct Call {
        DWORD ms;
        ULONGLONG at;  // the clock when the wait began
    };

    FakeClock() : m_step(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~FakeClock() { CloseHandle(m_step); }

    GifPlayer::WaitFunction Function() {
        return [this](HANDLE h, DWORD ms) { return Wait(h, ms); };
    }

    // The n-th wait (from 1) once the thread has begun it.
    Call AwaitCall(size_t n) {
        std::unique_lock<std::mutex> l(m_lock);
        if (!m_changed.wait_for(l, 20s, [&] { return m_calls.size() >= n; })) {
            ADD_FAILURE() << "the animation thread never began wait " << n;
            return {0, 0};
        }
        return m_calls[n - 1];
    }

    size_t Calls() {
        std::lock_guard<std::mutex> l(m_lock);
        return m_calls.size();
    }

    size_t Returned() {
        std::lock_guard<std::mutex> l(m_lock);
        return m_returned;
    }

    void Advance(DWORD ms) {
        {
            std::lock_guard<std::mutex> l(m_lock);
            m_now += ms;
        }
        SetEvent(m_step);
    }

private:
    DWORD Wait(HANDLE h, DWORD ms) {
        const DWORD r = WaitInner(h, ms);
        std::lock_guard<std::mutex> l(m_lock);
        ++m_returned;
        return r;
    }

    DWORD WaitInner(HANDLE h, DWORD ms) {
        ULONGLONG deadline = 0;
        {
            std::lock_guard<std::mutex> l(m_lock);
            m_calls.push_back({ms, m_now});
            deadline = m_now + ms;
            m_changed.notify_all();
        }
        if (ms == INFINITE) return WaitForSingleObject(h, INFINITE);
        for (;;) {
            HANDLE handles[2] = {h, m_step};
            const DWORD r = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
            if (r == WAIT_OBJECT_0) return WAIT_OBJECT_0;
            if (r != WAIT_OBJECT_0 + 1) return WAIT_FAILED;
            std::lock_guard<std::mutex> l(m_lock);
            if (m_now >= deadline) return WAIT_TIMEOUT;
        }
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Call> m_calls;
    size_t m_returned = 0;
    ULONGLONG m_now = 0;
    HANDLE m_step;
};

class GifPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_hwnd = MakeWindow();
        ASSERT_NE(m_hwnd, nullptr);
        m_player.SetWaitForTests(m_clock.Function());
    }
    void TearDown() override { DestroyWindow(m_hwnd); }

    HWND m_hwnd = nullptr;
    FakeClock m_clock;
    GifPlayer m_player;
};

}  // namespace

// Each frame is drawn at the rectangle's left and top and stays for its delay; the frames
// wrap around after the last.
TEST_F(GifPlayerTest, PlaysFramesWithTheirDelays) {
    RECT rect{10, 20, 60, 70};
    ASSERT_EQ(m_player.Play(Block(Gif({10, 20, 30})), m_hwnd, rect), 1);
    const COLORREF colours[] = {kRed, kGreen, kBlue};
    const DWORD delays[] = {100, 200, 300};
    ULONGLONG shownAt = 0;
    size_t call = 0;
    for (int shown = 0; shown < 6; ++shown) {
        const int frame = shown % 3;
        SCOPED_TRACE("frame " + std::to_string(frame) + " shown " + std::to_string(shown));
        EXPECT_EQ(m_clock.AwaitCall(++call).ms, INFINITE);  // the pause event
        const FakeClock::Call delay = m_clock.AwaitCall(++call);
        EXPECT_EQ(delay.ms, delays[frame]);
        EXPECT_EQ(delay.at, shownAt);
        EXPECT_EQ(Pixel(m_hwnd, 10, 20), colours[frame]);
        EXPECT_EQ(Pixel(m_hwnd, 13, 22), colours[frame]);
        EXPECT_EQ(Pixel(m_hwnd, 14, 20), kWhite);  // the image's own size, not the rectangle's
        EXPECT_EQ(Pixel(m_hwnd, 10, 23), kWhite);
        EXPECT_EQ(Pixel(m_hwnd, 9, 20), kWhite);
        // Short of the delay the frame stays; at its end the next one comes.
        m_clock.Advance(delay.ms - 1);
        m_clock.Advance(1);
        shownAt += delay.ms;
    }
    EXPECT_EQ(m_player.Stop(), 1);
    EXPECT_EQ(m_clock.Returned(), m_clock.Calls());
    EXPECT_EQ(m_player.Pause(TRUE), 0);
}

TEST_F(GifPlayerTest, PlayOncePauseResumeMoveAndStopWhilePaused) {
    EXPECT_EQ(m_player.Pause(TRUE), 0);  // not playing
    ASSERT_EQ(m_player.Play(Block(Gif({10, 20, 30})), m_hwnd, RECT{10, 20, 60, 70}), 1);
    ASSERT_EQ(m_clock.AwaitCall(2).ms, 100u);

    // Playing again changes nothing and starts no thread; the block stays the caller's.
    const size_t threads = ThreadCount();
    HGLOBAL other = Block(Gif({50, 50}));
    EXPECT_EQ(m_player.Play(other, m_hwnd, RECT{0, 0, 5, 5}), 1);
    EXPECT_EQ(ThreadCount(), threads);
    EXPECT_EQ(GlobalFree(other), nullptr);
    RECT r = m_player.GetRect();
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);

    // Paused: the thread stops before its next frame.
    EXPECT_EQ(m_player.Pause(TRUE), 1);
    m_clock.Advance(100);
    EXPECT_EQ(m_clock.AwaitCall(3).ms, INFINITE);
    EXPECT_EQ(Pixel(m_hwnd, 10, 20), kRed);
    EXPECT_EQ(m_player.Pause(FALSE), 1);
    EXPECT_EQ(m_clock.AwaitCall(4).ms, 200u);
    EXPECT_EQ(Pixel(m_hwnd, 10, 20), kGreen);

    // A new rectangle is used from the next frame on.
    EXPECT_EQ(m_player.SetRect(RECT{30, 40, 90, 70}), 1);
    r = m_player.GetRect();
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.bottom, 70);
    EXPECT_EQ(Pixel(m_hwnd, 30, 40), kWhite);
    m_clock.Advance(200);
    EXPECT_EQ(m_clock.AwaitCall(6).ms, 300u);
    EXPECT_EQ(Pixel(m_hwnd, 30, 40), kBlue);
    EXPECT_EQ(Pixel(m_hwnd, 10, 20), kGreen);  // the old place keeps what was drawn there

    // Stop on a paused player wakes the thread, which ends without drawing again.
    EXPECT_EQ(m_player.Pause(TRUE), 1);
    m_clock.Advance(300);
    EXPECT_EQ(m_clock.AwaitCall(7).ms, INFINITE);
    EXPECT_EQ(m_player.Stop(), 1);
    EXPECT_EQ(m_clock.Calls(), 7u);
    EXPECT_EQ(m_clock.Returned(), 7u);
    EXPECT_EQ(Pixel(m_hwnd, 30, 40), kBlue);
    EXPECT_EQ(m_player.Pause(FALSE), 0);
    EXPECT_EQ(m_player.Stop(), 1);  // again: nothing to do

    // The player plays again after a stop, from the first frame.
    ASSERT_EQ(m_player.Play(Block(Gif({10, 20, 30})), m_hwnd, RECT{50, 10, 60, 20}), 1);
    EXPECT_EQ(m_clock.AwaitCall(9).ms, 100u);
    EXPECT_EQ(Pixel(m_hwnd, 50, 10), kRed);
}

// Images with nothing to animate are drawn once, then the thread waits for Stop; delays of 0
// count 100 ms.
TEST_F(GifPlayerTest, StillImagesAndZeroDelays) {
    struct Case {
        const char* name;
        std::vector<int> delays;
    } stills[] = {{"one frame", {50}}, {"one frame without a delay", {-1}}, {"frames without delays", {-1, -1, -1}}};
    size_t call = 0;
    int left = 0;
    for (const Case& c : stills) {
        SCOPED_TRACE(c.name);
        left += 10;  // a fresh place for each case
        ASSERT_EQ(m_player.Play(Block(Gif(c.delays)), m_hwnd, RECT{left, 2, left + 4, 5}), 1);
        EXPECT_EQ(m_clock.AwaitCall(call + 1).ms, INFINITE);
        EXPECT_EQ(m_clock.AwaitCall(call + 2).ms, INFINITE);  // no delay: idle until Stop
        EXPECT_EQ(Pixel(m_hwnd, left, 2), kRed);
        EXPECT_EQ(m_player.Stop(), 1);
        call += 2;
        EXPECT_EQ(m_clock.Calls(), call);
        EXPECT_EQ(m_clock.Returned(), call);
    }
    EXPECT_FALSE(m_player.TestForAnimatedGIF(Block(Gif({50}))));

    ASSERT_EQ(m_player.Play(Block(Gif({0, 0})), m_hwnd, RECT{5, 5, 9, 9}), 1);
    EXPECT_EQ(m_clock.AwaitCall(call + 2).ms, 100u);
    m_clock.Advance(100);
    EXPECT_EQ(m_clock.AwaitCall(call + 4).ms, 100u);
    EXPECT_EQ(Pixel(m_hwnd, 5, 5), kGreen);
    EXPECT_EQ(m_player.Stop(), 1);
}

TEST_F(GifPlayerTest, DamagedDataIsNotPlayed) {
    const std::string good = Gif({10, 20, 30});
    EXPECT_TRUE(m_player.TestForAnimatedGIF(Block(good)));
    EXPECT_FALSE(m_player.TestForAnimatedGIF(nullptr));

    const std::string damaged[] = {"", "garbage, not a picture", good.substr(0, 6), good.substr(0, good.size() / 2),
                                   good.substr(0, 30) + std::string(40, '\x7f')};
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(std::to_string(bytes.size()) + " bytes");
        HGLOBAL block = Block(bytes);
        EXPECT_FALSE(m_player.TestForAnimatedGIF(block));
        EXPECT_EQ(GlobalFree(block), block);  // the stream freed it
        EXPECT_EQ(m_player.Play(Block(bytes), m_hwnd, RECT{0, 0, 10, 10}), 0);
        EXPECT_EQ(m_player.Pause(TRUE), 0);  // not playing
        EXPECT_EQ(m_player.Stop(), 1);
    }
    EXPECT_EQ(m_clock.Calls(), 0u);
    EXPECT_EQ(Pixel(m_hwnd, 0, 0), kWhite);

    // The player is not stuck: good data plays.
    ASSERT_EQ(m_player.Play(Block(good), m_hwnd, RECT{0, 0, 10, 10}), 1);
    EXPECT_EQ(m_clock.AwaitCall(2).ms, 100u);
    EXPECT_EQ(Pixel(m_hwnd, 0, 0), kRed);
}

// With the real clock: the frames change by themselves, Stop ends a long delay at once, and
// a player destroyed while playing stops its thread first.
TEST(GifPlayerRealClockTest, AnimatesAndStopsWithoutWaitingOutADelay) {
    HWND hwnd = MakeWindow();
    ASSERT_NE(hwnd, nullptr);
    auto seen = [&](COLORREF colour, int x = 0) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (Pixel(hwnd, x, 0) == colour) return true;
            std::this_thread::yield();
        }
        return false;
    };
    {
        GifPlayer player;
        ASSERT_EQ(player.Play(Block(Gif({1, 1})), hwnd, RECT{0, 0, 4, 3}), 1);
        EXPECT_TRUE(seen(kGreen));
        EXPECT_TRUE(seen(kRed));
        EXPECT_EQ(player.Stop(), 1);
    }
    {
        GifPlayer player;
        ASSERT_EQ(player.Play(Block(Gif({60000, 1})), hwnd, RECT{20, 0, 24, 3}), 1);  // ten minutes
        EXPECT_TRUE(seen(kRed, 20));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(player.Stop(), 1);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
        ASSERT_EQ(player.Play(Block(Gif({60000, 1})), hwnd, RECT{0, 0, 4, 3}), 1);
    }  // destroyed while playing
    DestroyWindow(hwnd);
}
