// The annotation list as host-vemolumio-annotlist draws it: zebra rows, the selected row's own
// colour and each row's kind icon in its left 30 pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Code/VemoLumio/OwerDrawControl/ListCtrl.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kW = 400, kH = 200;
const std::vector<std::string> kArgs = {"--rows", "highlight|1|第一处高亮,underline|2|下划线,note|3|一条笔记,rectangle|5|矩形,unknown|9|无图标",
                                        "--select", "2", "--width", std::to_string(kW), "--height", std::to_string(kH)};

// The middle of each row: the rows start below the header, where the first one's grey begins.
std::vector<int> RowMiddles(const std::vector<uint32_t>& px, int rows) {
    int top = -1, height = -1;
    for (int y = 0; y < kH && height < 0; ++y) {
        const uint32_t c = px[size_t(y) * kW + 350];
        if (top < 0 && c == ListCtrl::kEvenRow) top = y;
        else if (top >= 0 && c != ListCtrl::kEvenRow) height = y - top;
    }
    std::vector<int> mids;
    for (int i = 0; i < rows && top >= 0 && height > 0; ++i) mids.push_back(top + height * i + height / 2);
    return mids;
}

}  // namespace

TEST(AnnotListHost, ZebraRowsTheSelectedRowsColourAndKindIcons) {
    const std::filesystem::path png = vemo::test::Root() / "list.png";
    std::vector<std::string> args = kArgs;
    args.insert(args.end(), {"--snap", png.string()});
    ASSERT_EQ(vemo::test::RunProgram("host-vemolumio-annotlist", args), 0);
    const auto px = vemo::test::displayed::Rgb(png, 0, 0, kW, kH);
    ASSERT_EQ(px.size(), size_t(kW) * kH);
    const std::vector<int> mid = RowMiddles(px, 5);
    ASSERT_EQ(mid.size(), 5u);
    auto at = [&](int x, int y) { return px[size_t(y) * kW + x]; };
    const COLORREF white = GetSysColor(COLOR_WINDOW);
    // Even rows grey, odd rows the window's colour, the selected row (2) light yellow over its
    // whole width instead of the system highlight.
    const COLORREF ground[5] = {ListCtrl::kEvenRow, white, ListCtrl::kSelectedRow, white, ListCtrl::kEvenRow};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(at(350, mid[i]), ground[i]) << i;
        EXPECT_EQ(at(2, mid[i]), ground[i]) << i;
    }
    // The kind icons (the skin's colours) in the left 30 px, the selected row's too; a row
    // whose kind has no entry shows none.
    const COLORREF icon[4] = {RGB(240, 200, 40), RGB(40, 120, 220), RGB(250, 150, 30), RGB(60, 160, 90)};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(at(15, mid[i]), icon[i]) << i;
    EXPECT_EQ(at(15, mid[4]), ListCtrl::kEvenRow);
    for (int y = mid[0] - 8; y < mid[4] + 8; ++y)
        for (int x = 30; x < 40; ++x) {
            const COLORREF c = at(x, y);
            ASSERT_TRUE(c == ListCtrl::kEvenRow || c == white || c == ListCtrl::kSelectedRow) << x << "," << y;
        }
}

TEST(AnnotListHost, ShownOnADisplayAsDrawnHeadless) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const std::filesystem::path dir = vemo::test::Root() / "xvfb";
    std::filesystem::create_directories(dir / "shown");
    std::vector<std::string> headless = kArgs;
    headless.insert(headless.end(), {"--snap", (dir / "headless.png").string()});
    ASSERT_EQ(vemo::test::RunProgram("host-vemolumio-annotlist", headless), 0);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(dir / "shown", vemo::test::TestBinDir() / "host-vemolumio-annotlist", kArgs,
                                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(dir / "headless.png", dir / "shown" / "done.png", kW, kH), 0);
    EXPECT_GE(vemo::test::displayed::FindPicture(dir / "shown" / "root.png", dir / "headless.png", 40).first, 0);
}
