// The task list and the error details window on a display (Xvfb): what the screen shows at the
// window's place is what the program drew, rows and tree included.
#include <gtest/gtest.h>

#include "Code/FetchHub/DownloadWnd.h"
#include "Code/FetchHub/tests/TaskListFixture.h"
#include "tests/support/DisplayedRun.h"

namespace fetchhub_test {

namespace {
using vemo::test::displayed::Rgb;

int CountNot(const std::vector<uint32_t>& pixels, uint32_t colour) {
    int n = 0;
    for (uint32_t p : pixels) n += p != colour;
    return n;
}
}  // namespace

class DisplayedWindows : public TaskListTest {};

TEST_F(DisplayedWindows, TheTaskListShowsItsRowsOnTheScreen) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    setenv("VEMO_FETCHHUB_WORKER", "0", 1);
    const std::wstring unit = AddUnit(L"单元");
    Seed(unit, AddRecord(unit, L"第一篇"), fetchhub::kFailed, 4);
    Seed(unit, AddRecord(unit, L"第二篇"), fetchhub::kStopped);
    const fs::path shown = vemo::test::Root() / "shown";
    fs::create_directories(shown);
    // "All", then the picture once the rows are laid out.
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, ServiceFolder() / "FetchHub", {},
                                                  "click 50 55\nsnap done.png\nwait 600000\n"),
              0);
    unsetenv("VEMO_FETCHHUB_WORKER");
    const auto at = vemo::test::displayed::FindPicture(shown / "root.png", shown / "done.png", 120);
    EXPECT_NE(at.first, -1) << vemo::test::ReadFile(shown / "stderr");
    // Two rows with their icons, none below them; the checked filter.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CountNot(Rgb(shown / "done.png", 48, 88 + 52 * i, 26, 26), RGB(255, 255, 255)) > 300, i < 2) << i;
    EXPECT_EQ(Rgb(shown / "done.png", 11, 44, 1, 1), std::vector<uint32_t>{RGB(77, 96, 130)});
}

TEST_F(DisplayedWindows, TheErrorDetailsWindowShowsItsTreeAndPageOnTheScreen) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const std::wstring unit = AddUnit(L"单元");
    const std::wstring literature = AddRecord(unit, L"被拒绝的下载");
    auto e = fetchhub::MakeEntry(unit, literature, fetchhub::kFailed, fetchhub::EntryTimeNow());
    e->nExpand = 4;
    e->sErrUrl = L"https://publisher.example/refused";
    ASSERT_EQ(sb().AddDownloadInfo({e}, unit, kUser), 0);
    const fs::path shown = vemo::test::Root() / "errors";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-fetchhub-errors",
                                                  {"--user", "reader", "--title", "被拒绝的下载"},
                                                  "snap done.png\nwait 600000\n"),
              0);
    const std::string trace = vemo::test::ReadFile(shown / "trace.txt");
    EXPECT_NE(trace.find("详细错误"), std::string::npos) << trace;
    const auto at = vemo::test::displayed::FindPicture(shown / "root.png", shown / "done.png", 100);
    EXPECT_NE(at.first, -1) << vemo::test::ReadFile(shown / "stderr");
    // The tree's selected item is drawn.
    EXPECT_GT(CountNot(Rgb(shown / "done.png", 12, 12, 190, 30), RGB(255, 255, 255)), 50);
}

}  // namespace fetchhub_test
