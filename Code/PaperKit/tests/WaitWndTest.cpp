// The wait window: the picture and the text laid out side by side and drawn (the animation
// thread draws the picture), pauses that never add a thread, and a destruction that wakes the
// thread from the longest frame delay and leaves no thread behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "Code/PaperKit/UIFactoryHolder.h"
#include "Code/PaperKit/WaitWnd.h"
#include "Code/PaperKit/tests/PaneFixture.h"
#include "Platform/System/GlobalMemory.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/GifBuilder.h"

using namespace paperkit_test;

namespace {

// The threads that wait in a player, and how many waits they made.
struct SWaitLog {
    std::mutex lock;
    std::condition_variable changed;
    std::set<std::thread::id> threads;
    int waits = 0;

    GifPlayer::WaitFunction Hook() {
        return [this](HANDLE h, DWORD ms) {
            {
                std::lock_guard<std::mutex> g(lock);
                threads.insert(std::this_thread::get_id());
                ++waits;
            }
            changed.notify_all();
            return WaitForSingleObject(h, ms);
        };
    }
    int Count() {
        std::lock_guard<std::mutex> g(lock);
        return waits;
    }
    // Waits until `total` waits were made (false after 10 s).
    bool AwaitWaits(int total) {
        std::unique_lock<std::mutex> g(lock);
        return changed.wait_for(g, std::chrono::seconds(10), [&] { return waits >= total; });
    }
};

// A two-frame GIF of 32 x 32, red then blue, each shown for `delay` hundredths.
HGLOBAL TwoFrames(int delay) {
    vemo::test::gif::Layout layout;
    layout.width = layout.height = 32;
    layout.palette = {0xFF0000, 0x0000FF};
    layout.frames = {vemo::test::gif::Solid(32, 32, 0, delay), vemo::test::gif::Solid(32, 32, 1, delay)};
    const std::string bytes = vemo::test::gif::Encode(layout);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

class WaitWindow : public ::testing::Test {
protected:
    void SetUp() override {
        host = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        paperkit::WaitWnd::SetImageSourceForTests(nullptr);
        DestroyWindow(host);
        // The skin (read for the font) goes before the drawing layer's tables at exit.
        if (auto factory = paperkit::CUIFactoryHolder::Instance().GetUIFactory()) factory->UnloadSkins();
    }
    HWND host = nullptr;
};

}  // namespace

TEST_F(WaitWindow, PausingAndResumingKeepsTheOneAnimationThreadAndDestroyingEndsItFromALongDelay) {
    const RECT all{0, 0, 600, 400};
    {
        // Frames 10 ms apart: ten pauses and resumes while the thread draws.
        paperkit::WaitWnd::SetImageSourceForTests([] { return TwoFrames(1); });
        SWaitLog log;
        paperkit::WaitWnd wait;
        wait.Player().SetWaitForTests(log.Hook());
        ASSERT_TRUE(wait.Create(host, all, WS_CHILD | WS_VISIBLE));
        for (int i = 0; i < 10; ++i) {
            const int seen = log.Count();
            EXPECT_EQ(wait.PauseAnimation(TRUE), 1);
            EXPECT_EQ(wait.PauseAnimation(FALSE), 1);
            ASSERT_TRUE(log.AwaitWaits(seen + 2));
        }
        EXPECT_EQ(log.threads.size(), 1u);
        // Paused, then destroyed: the thread ends without a resume.
        wait.PauseAnimation(TRUE);
        DestroyWindow(wait.GetHWND());
        EXPECT_EQ(wait.PauseAnimation(FALSE), 0);  // stopped: its events are gone with its thread
    }
    {
        // Destroyed with its pane while the first frame waits its delay of 655 s.
        paperkit::WaitWnd::SetImageSourceForTests([] { return TwoFrames(65535); });
        SWaitLog log;
        auto wait = std::make_unique<paperkit::WaitWnd>();
        wait->Player().SetWaitForTests(log.Hook());
        ASSERT_TRUE(wait->Create(host, all, WS_CHILD | WS_VISIBLE));
        ASSERT_TRUE(log.AwaitWaits(2));  // the pause check, then the frame's delay
        wait.reset();
        EXPECT_EQ(log.threads.size(), 1u);
    }
}

TEST_F(WaitWindow, APictureThatDoesNotDecodeLeavesTheTextAlone) {
    paperkit::WaitWnd::SetImageSourceForTests([] {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
        std::memset(GlobalLock(block), 0x47, 16);
        GlobalUnlock(block);
        return block;
    });
    paperkit::WaitWnd wait;
    const RECT all{0, 0, 600, 400};
    SWaitLog log;
    wait.Player().SetWaitForTests(log.Hook());
    ASSERT_TRUE(wait.Create(host, all, WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(wait.PauseAnimation(TRUE), 0);  // nothing to play: the player did not start
    wait.Layout(all);
    EXPECT_GT(wait.TextRect().right, wait.TextRect().left);
}

TEST(WaitWindowHost, ThePictureAndTheTextAreDrawnSideBySideInTheMiddle) {
    const auto dir = vemo::test::Root() / "wait";
    std::filesystem::create_directories(dir);
    int status = -1;
    // The picture is drawn by the animation thread at its frames (120 ms apart), not by paints.
    const std::string out =
        RunHost({"wait", "--pause-cycles", "10", "--dump", "--snap", (dir / "wait.png").string()}, &status, "wait 400\n", false);
    ASSERT_EQ(status, 0) << out;
    const auto picture = Items(out, "picture"), text = Items(out, "text");
    ASSERT_EQ(picture.size(), 1u);
    ASSERT_EQ(text.size(), 1u);
    const int px = std::stoi(picture[0][1]), py = std::stoi(picture[0][2]);
    const int tl = std::stoi(text[0][1]), tt = std::stoi(text[0][2]), tr = std::stoi(text[0][3]), tb = std::stoi(text[0][4]);
    EXPECT_EQ(std::stoi(picture[0][3]) - px, 32);
    EXPECT_EQ(py, 200 - 16);
    EXPECT_EQ(tl, px + 37);
    EXPECT_EQ((tt + tb) / 2, 200);
    EXPECT_NEAR((px + tr) / 2, 300, 2);  // picture and text centred together
    EXPECT_EQ(text[0][5], "网络上的数据加载可能长达几秒钟，请稍等...");
    const auto shot = vemo::test::displayed::Rgb(dir / "wait.png", 0, 0, 600, 400);
    ASSERT_EQ(shot.size(), 600u * 400u);
    int inked = 0, pictured = 0;
    for (int y = tt; y < tb; ++y)
        for (int x = tl; x < tr; ++x) inked += GetRValue(shot[static_cast<size_t>(y) * 600 + x]) < 128;
    for (int y = py; y < py + 32; ++y)
        for (int x = px; x < px + 32; ++x) pictured += shot[static_cast<size_t>(y) * 600 + x] != RGB(255, 255, 255);
    EXPECT_GT(inked, 50);
    EXPECT_GT(pictured, 10);  // the animation thread drew the skin's picture
}
