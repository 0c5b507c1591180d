// The test host over the real data server: the rows of a folder as the server holds them,
// the window drawn headless and on a display, typing into the search bar, the menu it offers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Code/VemoLumio/tests/views/ViewsFixture.h"
#include "tests/support/DisplayedRun.h"

using namespace views_test;

namespace {

class ViewsHost : public ViewsVault {};

}  // namespace

TEST_F(ViewsHost, DumpRowsAreTheFolderRecordsAsTheServerHoldsThem) {
    for (int i = 0; i < 30; ++i)
        Seed(i < 20 ? folderA : folderB, L"题" + std::to_wstring(i), i % 2 == 0, L"https://example.org/" + std::to_wstring(i));
    RecordList<SLiteratureListInfo> held;
    ASSERT_EQ(sb().GetLiteratureListInfo(held, unit, kUser, folderA), 0);
    ASSERT_EQ(held.size(), 20u);
    std::vector<std::string> expected;
    for (size_t i = 0; i < held.size(); ++i) {
        const auto& r = *held[i];
        expected.push_back(U(r.sLiterGuid) + "\t" + std::to_string(i + 1) + "\t" + U(r.sTitle) + "\t" + U(r.sAuthors) +
                           "\t" + U(r.sYear) + "\t" + U(r.sMedia.empty() ? r.sSource : r.sMedia) + "\t未读\t\t0");
    }
    int status = -1;
    EXPECT_EQ(RowLines(Host({"--folder", U(folderA), "--dump-rows"}, &status)), expected);
    EXPECT_EQ(status, 0);
    // The whole unit: all 30.
    EXPECT_EQ(RowLines(Host({"--dump-rows"}, &status)).size(), 30u);
    // A search filters the rows.
    const auto found = RowLines(Host({"--folder", U(folderA), "--search", "题1", "--dump-rows"}, &status));
    EXPECT_EQ(found.size(), 11u);  // 题1, 题10 to 题19
}

TEST_F(ViewsHost, SnapDrawsTheStripTheListHeaderRowsSelectionAndTheSortMark) {
    for (int i = 0; i < 5; ++i) Seed(folderA, L"题" + std::to_wstring(i));
    const auto dir = vemo::test::Root();
    // A click on the title column's header (the list starts 40 pixels down, its header is 30
    // high) sorts it; then the window is written.
    vemo::test::WriteFile(dir / "sort.txt", "click 240 55\nsnap " + (dir / "sorted.png").string() + "\nclose\n");
    setenv("VEMO_UI_SCRIPT", (dir / "sort.txt").c_str(), 1);
    int status = -1;
    Host({"--folder", U(folderA), "--select", "1"}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_EQ(status, 0);
    const auto px = vemo::test::displayed::Rgb(dir / "sorted.png", 0, 0, 900, 600);
    ASSERT_EQ(px.size(), 900u * 600u);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * 900 + x]; };
    EXPECT_EQ(at(300, 20), RGB(236, 240, 246));   // the search bar over the strip
    EXPECT_EQ(at(600, 45), RGB(245, 245, 245));   // the list's header
    EXPECT_EQ(at(240, 68), RGB(63, 150, 230));    // the ascending mark under "标题"
    // The selected record (row 1 before the sort) keeps its selection wherever the sort put
    // it; the other rows show their stripes.
    int selected = 0;
    for (int row = 0; row < 5; ++row) {
        const COLORREF c = at(600, 70 + row * 26 + 13);
        if (c == RGB(191, 219, 255)) ++selected;
        else EXPECT_EQ(c, row % 2 == 0 ? RGB(238, 239, 241) : RGB(251, 251, 251)) << row;
    }
    EXPECT_EQ(selected, 1);
    // The caption of the strip is drawn (dark text on the bar's ground, left of the search).
    int dark = 0;
    for (int y = 5; y < 35; ++y)
        for (int x = 10; x < 120; ++x) dark += at(x, y) == RGB(40, 40, 40);
    EXPECT_GT(dark, 10);
}

TEST_F(ViewsHost, TypingFiltersOnEveryKeystrokeAndTheClearButtonComesWithText) {
    Seed(folderA, L"alpha");
    Seed(folderA, L"beta");
    Seed(folderA, L"alps");
    const auto dir = vemo::test::Root();
    // The search edit lies at x 540 to 860, y 8 to 32 of the bar.
    vemo::test::WriteFile(dir / "type.txt", "click 700 20\ntype al\nsnap " + (dir / "al.png").string() +
                                                "\ntype p\nsnap " + (dir / "alp.png").string() +
                                                "\nclick 876 20\nsnap " + (dir / "cleared.png").string() + "\nclose\n");
    setenv("VEMO_UI_SCRIPT", (dir / "type.txt").c_str(), 1);
    int status = -1;
    Host({"--folder", U(folderA)}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_EQ(status, 0);
    // Rows drawn below the list's header: two rows after "al" (alpha, alps)... and "alp" too;
    // the third row's place stays the ground.
    for (const char* png : {"al.png", "alp.png"}) {
        const auto px = vemo::test::displayed::Rgb(dir / png, 0, 0, 900, 600);
        ASSERT_EQ(px.size(), 900u * 600u) << png;
        EXPECT_EQ(px[(70 + 13) * 900 + 600], RGB(238, 239, 241)) << png;
        EXPECT_EQ(px[(70 + 2 * 26 + 13) * 900 + 600], RGB(251, 251, 251)) << png;
        // The clear button is shown (its grey knob) where the search mark was.
        int knob = 0;
        for (int y = 10; y < 30; ++y)
            for (int x = 866; x < 886; ++x) knob += px[y * 900 + x] == RGB(160, 160, 160);
        EXPECT_GT(knob, 40) << png;
    }
    // The clear button empties the search: all three rows again, the search mark back.
    const auto cleared = vemo::test::displayed::Rgb(dir / "cleared.png", 0, 0, 900, 600);
    ASSERT_EQ(cleared.size(), 900u * 600u);
    EXPECT_EQ(cleared[(70 + 2 * 26 + 13) * 900 + 600], RGB(238, 239, 241));
    int mark = 0;
    for (int y = 10; y < 30; ++y)
        for (int x = 866; x < 886; ++x) mark += cleared[y * 900 + x] == RGB(70, 110, 200);
    EXPECT_GT(mark, 10);
}

TEST_F(ViewsHost, DumpMenuListsTheEntriesOfTheSelectionAndADoubleClickOpensTheRecordInTheFrame) {
    const std::wstring r = Seed(folderA, L"一", false, L"");
    int status = -1;
    const std::vector<std::string> menu =
        Lines(Host({"--folder", U(folderA), "--select", "0", "--dump-menu"}, &status));
    ASSERT_EQ(status, 0);
    const std::vector<std::string> expected = {
        "32920\t导出全文", "32921\t添加全文", "32870\t下载全文", "32922\t打开全文", "-", "32923\t更新题录信息",
        "32924\t插入题录到Word", "-", "32925\t打开原链接地址\tdisabled", "-", "32927\t打开文献所在本地位置", "-",
        "32928\t导出文献题录", "32979\t导出文献笔记", "-", "32929\t删除文献", "32930\t复制", "32971\t剪切",
        "32932\t属性", "-", "32951\t学习单元内查重", "32952\t学习单元间查重", "-", "32933\t全部选择",
        "32934\t反向选择"};
    std::vector<std::string> entries;
    for (const std::string& l : menu)
        if (l == "-" || (l.size() > 6 && l[5] == '\t')) entries.push_back(l);
    EXPECT_EQ(entries, expected);

    const auto dir = vemo::test::Root();
    const auto log = dir / "frame.log";
    vemo::test::WriteFile(dir / "open.txt", "click 300 83 double\nclose\n");
    setenv("VEMO_UI_SCRIPT", (dir / "open.txt").c_str(), 1);
    Host({"--folder", U(folderA), "--frame-log", log.string()}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_EQ(status, 0);
    const std::vector<std::string> frame = Lines(vemo::test::ReadFile(log));
    EXPECT_NE(std::find(frame.begin(), frame.end(), "2026\t4\t" + U(unit) + "\t" + U(r)), frame.end());
}

TEST_F(ViewsHost, ShownOnADisplayAsDrawnHeadless) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    for (int i = 0; i < 8; ++i) Seed(folderA, L"题" + std::to_wstring(i));
    vemo::test::TempDir dir("views-xvfb");
    const auto headless = dir.path() / "headless.png";
    int status = -1;
    Host({"--folder", U(folderA), "--snap", headless.string()}, &status);
    ASSERT_EQ(status, 0);
    const auto shown = dir.path() / "shown";
    std::filesystem::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-vemolumio-views",
                                                  {"--user", U(kUser), "--unit", U(unit), "--folder", U(folderA)},
                                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(headless, shown / "done.png", 900, 600), 0);
    const auto screen = vemo::test::displayed::Rgb(shown / "root.png", 0, 0, 1920, 1080);
    ASSERT_EQ(screen.size(), 1920u * 1080u);
    int stripes = 0;
    for (uint32_t c : screen) stripes += c == RGB(238, 239, 241);
    EXPECT_GT(stripes, 4 * 20 * 800);
}

TEST_F(ViewsHost, AClickOnTheReadMarkIsStoredAndASearchMarksItsMatches) {
    Seed(folderA, L"alpha");
    const auto dir = vemo::test::Root();
    // The read-state mark of the only row (its column from x 640; the row's middle at y 83).
    vemo::test::WriteFile(dir / "read.txt", "click 645 83\nsnap " + (dir / "read.png").string() + "\nclose\n");
    setenv("VEMO_UI_SCRIPT", (dir / "read.txt").c_str(), 1);
    int status = -1;
    Host({"--folder", U(folderA)}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_EQ(status, 0);
    const auto px = vemo::test::displayed::Rgb(dir / "read.png", 0, 0, 900, 600);
    ASSERT_EQ(px.size(), 900u * 600u);
    EXPECT_EQ(px[83 * 900 + 660], RGB(70, 110, 200));  // the filled read mark
    // A new process reads the record from the data server: read.
    const auto rows = RowLines(Host({"--folder", U(folderA), "--dump-rows"}, &status));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find("\t已读\t"), std::string::npos);
    // A search draws its matches in the match colour (red, smoothed at the glyphs' edges)
    // inside the title cell.
    Host({"--folder", U(folderA), "--search", "lph", "--snap", (dir / "found.png").string()}, &status);
    ASSERT_EQ(status, 0);
    const auto found = vemo::test::displayed::Rgb(dir / "found.png", 0, 0, 900, 600);
    ASSERT_EQ(found.size(), 900u * 600u);
    int marked = 0;
    for (int y = 70; y < 96; ++y)
        for (int x = 50; x < 350; ++x) {
            const uint32_t c = found[y * 900 + x];
            const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
            marked += r > g + 60 && r > b + 60;
        }
    EXPECT_GT(marked, 10);
}

// The importance chooser that a click on the importance cell opens shows the pictures of the
// levels: its field the row's level (0, a grey frame), drawn alike headless and on a display.
TEST_F(ViewsHost, TheImportanceChooserShowsItsLevelPictureAlikeHeadlessAndOnADisplay) {
    Seed(folderA, L"alpha");
    const auto dir = vemo::test::Root();
    // The importance cell of the only row (its column from x 740; the row's middle at y 83).
    vemo::test::WriteFile(dir / "chooser.txt", "click 760 83\nsnap " + (dir / "chooser.png").string() + "\nclose\n");
    setenv("VEMO_UI_SCRIPT", (dir / "chooser.txt").c_str(), 1);
    int status = -1;
    Host({"--folder", U(folderA)}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_EQ(status, 0);
    const auto px = vemo::test::displayed::Rgb(dir / "chooser.png", 0, 0, 900, 600);
    ASSERT_EQ(px.size(), 900u * 600u);
    int frame = 0;
    for (int y = 70; y < 100; ++y)
        for (int x = 740; x < 820; ++x) frame += px[y * 900 + x] == RGB(160, 160, 160);
    EXPECT_GT(frame, 40) << "the level-0 picture's frame in the chooser's field";
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const auto shown = dir / "shown";
    std::filesystem::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-vemolumio-views",
                                                  {"--user", U(kUser), "--unit", U(unit), "--folder", U(folderA)},
                                                  "wait 300\nclick 760 83\nwait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(dir / "chooser.png", shown / "done.png", 900, 600), 0);
}
