// Compare reading through the views host over the real data server: two records' PDFs side by
// side, the one-tab strips naming them, the in-pane failure texts, and closing either tab
// opening the other document.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "Code/VemoLumio/OwerDrawControl/ViewTabLayout.h"
#include "Code/VemoLumio/Views/ReadCompare.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/tests/views/ViewsFixture.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "tests/support/ChooserLayout.h"
#include "tests/support/DisplayedRun.h"

using namespace views_test;
namespace pdf = vemo::platform::reader::testing;

namespace {

// Size in pixels of the view as the host draws it. Pictures are read as kW * kH values, row after
// row, so pixel (x, y) is at y * kW + x. The fixed positions in these tests follow from this
// width: left pane 0-449, bar 450-453, right pane from 454.
constexpr int kW = 900, kH = 600;

// Record() prepares a record and the file behind it through the test's own data client. State()
// then runs the host as a separate process on the records' ids, so the two share nothing but the
// server and the disk.
class CompareReading : public ViewsVault {
protected:
    // None files a record without a path. The other three are filed alike and differ in the name's
    // extension and in the bytes written afterwards.
    enum class File { None, Pdf, Damaged, Doc };

    // A record of folder A with its full text filed by the server and written as asked.
    std::wstring Record(const std::wstring& title, File file, int pages = 3) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = title;
        const char* name = file == File::Doc ? "full.doc" : "full.pdf";
        // The counter keeps the sources of one test apart: src1-full.pdf, src2-full.pdf and so on.
        const auto source = vemo::test::Root() / ("src" + std::to_string(++m_records) + "-" + name);
        if (file != File::None) {
            // The content does not matter yet. The file gives the server something to file; the
            // real bytes go to the stored path further down.
            vemo::test::WriteFile(source, "x");
            r->sPath = source.wstring();
        }
        const std::wstring guid = rv::SeedRecord(sb(), kUser, unit, folderA, r);
        if (file == File::None) return guid;
        std::shared_ptr<SLiteratureInfo> stored;
        // The server decides where the full text lives, so the path is read back instead of being
        // derived from the source name.
        EXPECT_EQ(sb().GetLiteratureInfo(stored, unit, kUser, guid, 512, 0), 0);
        std::string path = U(stored->sPath);
        // The stored path may use backslashes. std::filesystem does not split at them here, and
        // parent_path() below would miss the folder.
        std::replace(path.begin(), path.end(), '\\', '/');
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        if (file == File::Pdf) EXPECT_TRUE(pdf::WriteTextPdf(path, pages, pdf::kA4Width, pdf::kA4Height));
        else if (file == File::Damaged) vemo::test::WriteFile(path, "%PDF-1.4\n1 0 obj garbage\n");
        else vemo::test::WriteFile(path, "\xD0\xCF\x11\xE0 a word file");
        return guid;
    }
    // Joins the ids with commas in pane order, left first, and returns the host's key=value output
    // as a map. Options in more go after --state. A key the host did not print reads as an empty
    // string through operator[], so a comparison with an expected text fails instead of crashing.
    std::map<std::string, std::string> State(const std::vector<std::wstring>& guids, std::vector<std::string> more = {}) {
        std::string list;
        for (const std::wstring& g : guids) list += (list.empty() ? "" : ",") + U(g);
        std::vector<std::string> args{"--compare", list, "--state"};
        args.insert(args.end(), more.begin(), more.end());
        int status = -1;
        const std::string out = Host(args, &status);
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        EXPECT_EQ(status, 0) << out;
        std::map<std::string, std::string> kv;
        // Splits at the first '=', so "left_title=甲" gives left_title and 甲, and a value may
        // itself hold a '='. Lines without one are skipped.
        for (const std::string& l : Lines(out))
            if (const size_t eq = l.find('='); eq != std::string::npos) kv[l.substr(0, eq)] = l.substr(eq + 1);
        return kv;
    }
    int m_records = 0;
};

// Dark in all three channels. Black text and its darker edges count; the light pane background
// (242, 245, 250) and strongly coloured pixels do not.
bool Ink(uint32_t c) { return GetRValue(c) < 120 && GetGValue(c) < 120 && GetBValue(c) < 120; }

}  // namespace

TEST_F(CompareReading, TwoDocumentsSideBySideUnderTheirOneTabStrips) {
    const std::wstring a = Record(L"第一篇文献", File::Pdf, 3);
    const std::wstring b = Record(L"一个二十个字符长的标题用来测试截断显示效果", File::Pdf, 300);
    const auto png = vemo::test::Root() / "compare.png";
    // State and picture come from the same run, so the titles checked next belong to the strips in
    // the picture.
    auto s = State({a, b}, {"--snap", png.string()});
    EXPECT_EQ(s["left_title"], "第一篇文献");
    EXPECT_EQ(s["left_opened"], "1");
    EXPECT_EQ(s["right_opened"], "1");
    // Twenty characters: the first twelve and " ...", the whole title as the tooltip.
    EXPECT_EQ(s["right_title"], "一个二十个字符长的标题用 ...");
    EXPECT_EQ(s["right_tip"], "一个二十个字符长的标题用来测试截断显示效果");

    const auto px = vemo::test::displayed::Rgb(png, 0, 0, kW, kH);
    ASSERT_EQ(px.size(), size_t(kW) * kH);
    auto at = [&](int x, int y) { return px[size_t(y) * kW + x]; };
    // Both strips: 25 px, the selected tab from x 7 (each pane's own), the base line.
    for (int left : {0, 454}) {
        // Offsets count from each pane's own left edge: 1, 12 and 300 for the left pane, 455, 466
        // and 754 for the right one. Row 24 is the last of the strip's 25 rows.
        EXPECT_EQ(at(left + 1, 10), OwerDrawControl::ViewTabLayout::kBackground) << left;
        EXPECT_EQ(at(left + 12, 10), OwerDrawControl::ViewTabLayout::kSelectedTab) << left;
        EXPECT_EQ(at(left + 300, 24), OwerDrawControl::ViewTabLayout::kButtonFace) << left;
    }
    // The bar in the middle (450-453), and page 1's text drawn in each reader below the strip.
    EXPECT_EQ(at(451, 300), GetSysColor(COLOR_BTNFACE));
    int leftInk = 0, rightInk = 0;
    for (int y = 25; y < kH; ++y)
        for (int x = 0; x < 450; ++x) leftInk += Ink(at(x, y)), rightInk += Ink(at(x + 454, y));
    EXPECT_GT(leftInk, 50);
    EXPECT_GT(rightInk, 50);
}

TEST_F(CompareReading, OneEntryFillsBothPanesAndAThirdIsIgnored) {
    const std::wstring a = Record(L"甲", File::Pdf), b = Record(L"乙", File::Pdf), c = Record(L"丙", File::Pdf);
    // A single id is used for both panes, and the document opens twice. With three ids the first
    // two are taken in list order.
    auto one = State({a});
    EXPECT_EQ(one["left_title"], "甲");
    EXPECT_EQ(one["right_title"], "甲");
    EXPECT_EQ(one["right_opened"], "1");
    auto three = State({a, b, c});
    EXPECT_EQ(three["left_title"], "甲");
    EXPECT_EQ(three["right_title"], "乙");
}

TEST_F(CompareReading, TheTwoRecordsArePickedInTheLiteratureChooser) {
    const std::wstring a = Record(L"甲", File::Pdf), b = Record(L"乙", File::Pdf);
    int status = -1;
    // The chooser's component is registered before the host starts. The output compared here ends
    // in the HRESULT, and 0x00000000 is success.
    ASSERT_EQ(vemo::test::ProgramOutput("vemo-regsvr", {(vemo::test::BinDir() / "libQueryField.so").string()}, &status),
              "DllRegisterServer 0x00000000\n");
    vemo::test::chooser::Layout layout;
    // Click positions come from the measured layout, so the script does not depend on fixed dialog
    // coordinates.
    ASSERT_TRUE(vemo::test::chooser::Measure(&layout));
    // The unit checked (both records of its folder), OK; then the compare view closes.
    const auto script = vemo::test::Root() / "choose.txt";
    // One script serves both windows in turn: the clicks go to the chooser, and "close" after the
    // wait reaches the compare view.
    vemo::test::WriteFile(script, "wait 50\n" + layout.Click(layout.CheckBox(0, 0)) + layout.Click(layout.Ok()) +
                                      "wait 300\nclose\n");
    const auto trace = vemo::test::Root() / "choose-trace.txt";
    setenv("VEMO_UI_SCRIPT", script.c_str(), 1);
    setenv("VEMO_UI_TRACE", trace.c_str(), 1);
    // Calls Host() directly because "choose" stands where State() would put the joined ids.
    const std::string out = Host({"--compare", "choose", "--state"}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_UI_TRACE");
    EXPECT_EQ(status, 0) << out;
    // The chooser's text in the trace shows that the window really came up, and that the two
    // records were not found some other way.
    EXPECT_NE(vemo::test::ReadFile(trace).find("选择对比文献"), std::string::npos);
    // Left the first in the chooser's order (by literature id), right the second.
    const bool aFirst = a < b;
    // The closing line break makes the whole value match, not just its beginning.
    EXPECT_NE(out.find(std::string("left_title=") + (aFirst ? "甲" : "乙") + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find(std::string("right_title=") + (aFirst ? "乙" : "甲") + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("left_opened=1"), std::string::npos) << out;
}

TEST_F(CompareReading, APaneStatesWhyItCannotShowItsDocument) {
    const struct {
        File file;
        const char* message;
    } cases[] = {
        {File::None, "全文不存在"},
        {File::Doc, "不支持该全文文件类型"},
        {File::Damaged, "全文打开失败，该全文可能是加密文件或文件已经损坏"},
    };
    // A sound record on the right in each round shows that one pane's failure does not keep the
    // other from opening.
    const std::wstring good = Record(L"正常", File::Pdf);
    for (const auto& c : cases) {
        const std::wstring bad = Record(L"有问题的文献", c.file);
        const auto png = vemo::test::Root() / "failed.png";
        auto s = State({bad, good}, {"--snap", png.string()});
        EXPECT_EQ(s["left_opened"], "0") << c.message;
        EXPECT_EQ(s["left_message"], c.message);
        EXPECT_EQ(s["left_title"], "有问题的文献") << c.message;
        EXPECT_EQ(s["right_opened"], "1") << c.message;
        // The message is drawn centred over the pane's picture.
        const auto px = vemo::test::displayed::Rgb(png, 0, 0, kW, kH);
        ASSERT_EQ(px.size(), size_t(kW) * kH);
        // The area searched, x 100-349 and y 280-319, lies around the middle of the left pane.
        // More than 20 of its 10,000 pixels must be dark.
        int ink = 0;
        for (int y = 280; y < 320; ++y)
            for (int x = 100; x < 350; ++x) ink += Ink(px[size_t(y) * kW + x]);
        EXPECT_GT(ink, 20) << c.message;
        // A point far from the text still has the pane's background colour, so the message does
        // not sit on a blackened or half-drawn pane.
        EXPECT_EQ(px[size_t(100) * kW + 20], RGB(242, 245, 250)) << c.message;
    }
}

TEST_F(CompareReading, ClosingEitherTabOpensTheOtherDocument) {
    const std::wstring a = Record(L"Left", File::Pdf), b = Record(L"Right", File::Pdf);
    // Where the cross of each pane's tab is: the darkened grey in the strip's row 12.
    const auto png = vemo::test::Root() / "tabs.png";
    // This run is made for its picture; the state it returns is not needed.
    State({a, b}, {"--snap", png.string()});
    const auto px = vemo::test::displayed::Rgb(png, 0, 0, kW, kH);
    ASSERT_EQ(px.size(), size_t(kW) * kH);
    const COLORREF grey = OwerDrawControl::ViewTabLayout::DarkenGrey(GetSysColor(COLOR_GRAYTEXT));
    // Columns are scanned from left to right, so last ends as the rightmost one holding the grey.
    // Five pixels back from there is the point to click: a last of 130 gives 125. If the colour is
    // not found the result is -1 - 5 = -6, which the two assertions below catch before a click is
    // sent.
    auto crossAt = [&](int from, int to) {
        int last = -1;
        for (int x = from; x < to; ++x)
            for (int y = 8; y < 18; ++y)
                if (px[size_t(y) * kW + x] == grey) last = x;
        return last - 5;
    };
    // The two ranges leave out the bar at 450-453, so a grey pixel there can't be taken for a
    // cross.
    const int leftCross = crossAt(0, 450), rightCross = crossAt(454, kW);
    ASSERT_GT(leftCross, 20);
    ASSERT_GT(rightCross, 474);
    // Each click closes the tab at x, and other is the document that must then be opened: the one
    // from the opposite pane.
    const struct {
        int x;
        std::wstring other;
    } cases[] = {{leftCross, b}, {rightCross, a}};
    for (const auto& c : cases) {
        const auto dir = vemo::test::Root();
        const auto log = dir / "frame.log";
        // Without this, lines left by the first round could satisfy the checks of the second.
        std::filesystem::remove(log);
        vemo::test::WriteFile(dir / "close.txt", "click " + std::to_string(c.x) + " 12\nclose\n");
        setenv("VEMO_UI_SCRIPT", (dir / "close.txt").c_str(), 1);
        State({a, b}, {"--frame-log", log.string()});
        unsetenv("VEMO_UI_SCRIPT");
        const std::string text = vemo::test::ReadFile(log);
        const size_t bus = text.find("bus\t9\n");
        // A log line has its fields separated by tabs: message number, item type, unit id,
        // literature id.
        const std::string show = std::to_string(WM_USER_SHOW_ITEM) + "\t" + std::to_string(eItemLiterature) + "\t" +
                                 U(unit) + "\t" + U(c.other);
        const size_t shown = text.find(show);
        EXPECT_NE(bus, std::string::npos) << text;
        EXPECT_NE(shown, std::string::npos) << text;
        // The bus line must come before the request to show the document. A missing bus line fails
        // here too, since npos is the largest size_t; a missing request would pass, so it has its
        // own check above.
        EXPECT_LT(bus, shown) << text;
    }
}

TEST_F(CompareReading, AGhostBarFollowsTheDraggedBarAndThePanesMoveWhenItIsLetGo) {
    const std::wstring a = Record(L"左", File::Pdf), b = Record(L"右", File::Pdf);
    const auto dir = vemo::test::Root();
    const auto during = dir / "ghost.png", after = dir / "after.png";
    // The first picture is taken with the button still down, the second after the release. Both
    // come from one run, so they show the same drag.
    vemo::test::WriteFile(dir / "drag.txt", "press 451 300\nmove 300 300\nmove 200 300\nsnap " + during.string() +
                                                "\nrelease 200 300\nsnap " + after.string() + "\nclose\n");
    setenv("VEMO_UI_SCRIPT", (dir / "drag.txt").c_str(), 1);
    auto s = State({a, b});
    unsetenv("VEMO_UI_SCRIPT");
    // The bar is centred on the pointer: 200 less half its 4 pixels is 198. Keeping the grip from
    // the press, one pixel into the bar, would give 199.
    EXPECT_EQ(s["bar"], "198");

    const auto px = vemo::test::displayed::Rgb(during, 0, 0, kW, kH);
    ASSERT_EQ(px.size(), size_t(kW) * kH);
    auto at = [&](const std::vector<uint32_t>& p, int x, int y) { return p[size_t(y) * kW + x]; };
    // The ghost (198-201) over the left pane, every other pixel black, down to the bottom;
    // the bar and the panes have not moved.
    for (int y : {0, 12, 300, 301, kH - 1})
        for (int x = 198; x < 202; ++x)
            EXPECT_EQ(at(px, x, y), ((x + y) & 1) ? RGB(255, 255, 255) : RGB(0, 0, 0)) << x << "," << y;
    EXPECT_NE(at(px, 197, 300), RGB(0, 0, 0));
    EXPECT_EQ(at(px, 451, 300), GetSysColor(COLOR_BTNFACE));
    // The right pane still starts at 454 during the drag, so its selected tab is found at 466.
    EXPECT_EQ(at(px, 454 + 12, 10), OwerDrawControl::ViewTabLayout::kSelectedTab);

    // Let go: the bar at 198, the right pane from 202 with its strip, the ghost gone.
    const auto moved = vemo::test::displayed::Rgb(after, 0, 0, kW, kH);
    ASSERT_EQ(moved.size(), size_t(kW) * kH);
    // Column 199 is inside the new bar (198-201). Rows 300 and 301 are both checked because a
    // ghost left behind would be white in one and black in the other.
    for (int y : {12, 300, 301}) EXPECT_EQ(at(moved, 199, y), GetSysColor(COLOR_BTNFACE)) << y;
    // The right pane now starts just after the bar, at 198 + 4 = 202.
    EXPECT_EQ(at(moved, 202 + 1, 10), OwerDrawControl::ViewTabLayout::kBackground);
    EXPECT_EQ(at(moved, 202 + 12, 10), OwerDrawControl::ViewTabLayout::kSelectedTab);
    EXPECT_NE(at(moved, 451, 300), GetSysColor(COLOR_BTNFACE));
}

TEST_F(CompareReading, ShownOnADisplayAsDrawnHeadless) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    // One pane with a page and one with a failure text, so both kinds of content are compared.
    const std::wstring a = Record(L"第一篇", File::Pdf), b = Record(L"缺少全文", File::None);
    const auto dir = vemo::test::Root() / "xvfb";
    std::filesystem::create_directories(dir / "shown");
    const auto headless = dir / "headless.png";
    const std::string list = U(a) + "," + U(b);
    State({a, b}, {"--snap", headless.string()});
    // The snapshot lands in the run's own folder, and the long last wait keeps the window up after
    // it is taken.
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(dir / "shown", vemo::test::TestBinDir() / "host-vemolumio-views",
                                                  {"--user", U(kUser), "--unit", U(unit), "--compare", list},
                                                  "wait 500\nsnap done.png\nwait 600000\n"),
              0);
    // No tolerance: a single differing pixel fails the test.
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(headless, dir / "shown" / "done.png", kW, kH), 0);
}
