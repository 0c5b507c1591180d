// The windows of the recycle-bin operations, drawn: the question before deleting for good
// (its boxes, OK storing both settings, cancel and closing storing nothing) and the progress
// window with its cancel button, headless and on a display.
#include <gtest/gtest.h>

#include <filesystem>

#include "Code/VemoLumio/tests/views/ViewsFixture.h"
#include "tests/support/DisplayedRun.h"

using namespace views_test;
namespace fs = std::filesystem;
namespace shown = vemo::test::displayed;

namespace {

// Runs the workspace host with a UI script; its report, the trace in `trace`.
std::string RunScripted(const std::vector<std::string>& args, const std::string& script, std::string* trace = nullptr) {
    const auto dir = vemo::test::Root();
    vemo::test::WriteFile(dir / "script.txt", script);
    fs::remove(dir / "trace.txt");
    setenv("VEMO_UI_SCRIPT", (dir / "script.txt").c_str(), 1);
    setenv("VEMO_UI_TRACE", (dir / "trace.txt").c_str(), 1);
    int status = -1;
    std::vector<std::string> all{"--user", U(kUser)};
    all.insert(all.end(), args.begin(), args.end());
    std::string out = vemo::test::ProgramOutput("host-vemolumio-workspace", all, &status);
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_UI_TRACE");
    EXPECT_EQ(status, 0) << out;
    if (trace) *trace = vemo::test::ReadFile(dir / "trace.txt");
    return out;
}

// Pixels of text: every channel dark.
int Dark(const std::vector<uint32_t>& px) {
    int n = 0;
    for (uint32_t c : px) n += GetRValue(c) < 110 && GetGValue(c) < 110 && GetBValue(c) < 110;
    return n;
}

// The tip's client area: 340 x 154; the boxes' squares at the left of rows 60 and 86, OK and
// cancel at x 188 and 260, y 116 to 142.
constexpr int kTipW = 340, kTipH = 154;
const std::string kQuestion = "确实要删除资料回收站中的所有内容吗？";

}  // namespace

TEST(DeleteTipWindow, DrawnWithTheStoredChoicesAndOkStoresBothBoxes) {
    const auto dir = vemo::test::Root();
    const std::string clear = (dir / "clear.png").string(), ticked = (dir / "ticked.png").string();
    // Both boxes clear by default; tick the files box, look, and confirm.
    EXPECT_EQ(RunScripted({"tip", kQuestion}, "snap " + clear + "\nclick 30 71\nsnap " + ticked + "\nclick 220 129\n"),
              "result 1 DelFileSet 1 DelFileTip 0\n");
    const auto a = shown::Rgb(clear, 0, 0, kTipW, kTipH), b = shown::Rgb(ticked, 0, 0, kTipW, kTipH);
    ASSERT_EQ(a.size(), static_cast<size_t>(kTipW * kTipH));
    ASSERT_EQ(b.size(), a.size());
    auto at = [&](const std::vector<uint32_t>& px, int x, int y) { return px[static_cast<size_t>(y) * kTipW + x]; };
    EXPECT_EQ(at(a, 170, 58), RGB(255, 255, 255));      // the window's ground
    EXPECT_EQ(at(a, 192, 120), RGB(236, 240, 246));     // OK's face
    EXPECT_EQ(at(a, 264, 120), RGB(236, 240, 246));     // cancel's face
    // The question and the captions are drawn (dark text).
    const auto question = shown::Rgb(clear, 16, 14, 300, 30);
    EXPECT_GT(Dark(question), 100);
    // Ticking changes the files box and nothing of the other one.
    int filesBox = 0, tipBox = 0;
    for (int y = 60; y < 82; ++y)
        for (int x = 16; x < 40; ++x) filesBox += at(a, x, y) != at(b, x, y);
    for (int y = 86; y < 108; ++y)
        for (int x = 16; x < 40; ++x) tipBox += at(a, x, y) != at(b, x, y);
    EXPECT_GT(filesBox, 4);
    EXPECT_EQ(tipBox, 0);

    // The window opens with what is stored; cancel stores nothing even after a change.
    const std::string reopened = (dir / "reopened.png").string();
    EXPECT_EQ(RunScripted({"tip", kQuestion}, "snap " + reopened + "\nclick 30 71\nclick 30 97\nclick 292 129\n"),
              "result 0 DelFileSet 1 DelFileTip 0\n");
    const auto r = shown::Rgb(reopened, 0, 0, kTipW, kTipH);
    ASSERT_EQ(r.size(), a.size());
    int reopenedFilesBox = 0;
    for (int y = 60; y < 82; ++y)
        for (int x = 16; x < 40; ++x) reopenedFilesBox += at(a, x, y) != at(r, x, y);
    EXPECT_GT(reopenedFilesBox, 4);  // ticked as stored
    // Closing otherwise is no confirmation.
    EXPECT_EQ(RunScripted({"tip", kQuestion}, "click 30 97\nclose\n"), "result 0 DelFileSet 1 DelFileTip 0\n");
    // OK with the files box cleared and the question switched off stores 0 and 1.
    EXPECT_EQ(RunScripted({"tip", kQuestion}, "click 30 71\nclick 30 97\nclick 220 129\n"),
              "result 1 DelFileSet 0 DelFileTip 1\n");
}

// What each answer leaves stored, read by a third process through the typed readers: nothing
// stored before the first OK (the defaults), OK stores both boxes, cancel and the close box
// keep what was stored.
TEST(DeleteTipWindow, EachAnswerLeavesTheStoredChoicesAnotherProcessReads) {
    auto typed = [](const char* name, const char* defaultValue) {
        int status = -1;
        const std::string out = vemo::test::ProgramOutput("host-vemolumio-settings", {"typed", name, defaultValue}, &status);
        EXPECT_EQ(status, 0);
        return out;
    };
    struct SAnswer {
        const char* name;
        const char* script;
        const char* printed;
        const char* set;  // DelFileSet read with default 5
        const char* tip;  // DelFileTip read with default 5
    };
    const SAnswer answers[] = {
        {"cancel before anything is stored", "click 30 71\nclick 292 129\n", "result 0 DelFileSet missing DelFileTip missing\n",
         "5\n", "5\n"},
        {"the close box", "click 30 97\nclose\n", "result 0 DelFileSet missing DelFileTip missing\n", "5\n", "5\n"},
        {"OK with the files box", "click 30 71\nclick 220 129\n", "result 1 DelFileSet 1 DelFileTip 0\n", "1\n", "0\n"},
        {"cancel after changing both", "click 30 71\nclick 30 97\nclick 292 129\n",
         "result 0 DelFileSet 1 DelFileTip 0\n", "1\n", "0\n"},
        {"OK with both changed", "click 30 71\nclick 30 97\nclick 220 129\n", "result 1 DelFileSet 0 DelFileTip 1\n",
         "0\n", "1\n"},
    };
    for (const SAnswer& a : answers) {
        EXPECT_EQ(RunScripted({"tip", kQuestion}, a.script), a.printed) << a.name;
        EXPECT_EQ(typed("DelFileSet", "5"), a.set) << a.name;
        EXPECT_EQ(typed("DelFileTip", "5"), a.tip) << a.name;
    }
}

TEST(DeleteTipWindow, ShownOnADisplayAsDrawnHeadless) {
    if (!shown::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const auto dir = vemo::test::Root();
    const std::string headless = (dir / "headless.png").string();
    RunScripted({"tip", kQuestion}, "snap " + headless + "\nclose\n");
    const auto on = dir / "shown";
    fs::create_directories(on);
    ASSERT_EQ(shown::RunDisplayed(on, vemo::test::TestBinDir() / "host-vemolumio-workspace", {"--user", U(kUser), "tip", kQuestion},
                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_EQ(shown::DifferingPixels(headless, on / "done.png", kTipW, kTipH), 0);
    EXPECT_NE(shown::FindPicture(on / "root.png", headless, kTipH).first, -1);
}

TEST(ProgressWindow, DrawnWithItsTextAndBarAndCancelEndsTheRunWithTheCountText) {
    const auto dir = vemo::test::Root();
    const std::string held = (dir / "held.png").string();
    std::string trace;
    // Operation 2 held at (40%, 2): the bar, the text, then the cancel button.
    EXPECT_EQ(RunScripted({"hold", "2"}, "wait 200\nsnap " + held + "\nclick 260 46\n", &trace), "closed\n");
    const auto px = shown::Rgb(held, 0, 0, 300, 70);
    ASSERT_EQ(px.size(), 300u * 70u);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * 300 + x]; };
    EXPECT_EQ(at(20, 44), RGB(63, 150, 230));    // the bar's filled part (40% of 208)
    EXPECT_EQ(at(150, 44), RGB(245, 245, 245));  // its empty part
    EXPECT_EQ(at(236, 46), RGB(236, 240, 246));  // the cancel button
    EXPECT_GT(Dark(shown::Rgb(held, 12, 8, 276, 20)), 100);
    // Two items were reported: the count text, not the cancel text.
    EXPECT_NE(trace.find("messagebox\t提示\t已删除2项资料。"), std::string::npos) << trace;
}
