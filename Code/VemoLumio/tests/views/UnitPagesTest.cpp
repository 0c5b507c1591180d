// The learning units' start page and the closed-unit page over the real data server: the
// entries as the server holds them, drawn headless and on a display, and the clicks that reach
// the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Code/VemoLumio/Views/ViewVunPages.h"
#include "Code/VemoLumio/tests/views/ViewsFixture.h"
#include "tests/support/DisplayedRun.h"

using namespace views_test;

namespace {

constexpr COLORREF kGround = RGB(248, 250, 253), kEntry = RGB(228, 236, 248);

// Text pixels, smoothed at their edges: dark text and the blue of the links.
bool Dark(COLORREF c) { return GetRValue(c) < 110 && GetGValue(c) < 110 && GetBValue(c) < 110; }
bool LinkBlue(COLORREF c) { return GetBValue(c) > GetRValue(c) + 60 && GetBValue(c) < 230; }

class UnitPages : public ViewsVault {
protected:
    // Eleven more units (twelve with the fixture's), the second closed; three records of the
    // fixture's unit read, the last one read most recently.
    void SetUp() override {
        ViewsVault::SetUp();
        for (int i = 1; i <= 11; ++i) units.push_back(rv::SeedUnit(sb(), kUser, L"单元" + std::to_wstring(i)));
        auto closed = std::make_shared<SVunInfo>();
        closed->sVunGuid = units[1];
        closed->nIsClosed = 1;
        closed->nMask = 512;
        ASSERT_EQ(sb().UpdateVun(closed, kUser), 0);
        for (int i = 0; i < 3; ++i) {
            read.push_back(Seed(folderA, L"读过" + std::to_wstring(i)));
            auto r = std::make_shared<SLiteratureInfo>();
            r->sLiterGuid = read.back();
            r->sVunGuid = unit;
            ASSERT_EQ(sb().AddLastReadInfo(r, unit, kUser), 0);
        }
    }
    std::string Page(const std::vector<std::string>& args, int* status) {
        std::vector<std::string> all{"--user", U(kUser)};
        all.insert(all.end(), args.begin(), args.end());
        return vemo::test::ProgramOutput("host-vemolumio-views", all, status);
    }
    // The page's lines of --dump-rows (an id, a tab, a 32-digit GUID).
    static std::vector<std::string> Entries(const std::string& out) {
        std::vector<std::string> rows;
        for (const std::string& l : Lines(out)) {
            const size_t tab = l.find('\t');
            if (tab != std::string::npos && tab > 0 && l.find_first_not_of("0123456789") == tab && l.size() > tab + 33 &&
                l[tab + 33] == '\t')
                rows.push_back(l);
        }
        return rows;
    }
    std::vector<std::wstring> units, read;
};

TEST_F(UnitPages, RootShowsTheFirstTenSortedUnitsAndTheLastReadRecordsFromId11) {
    RecordList<SVunInfo> all;
    ASSERT_EQ(sb().GetAllVun(all, kUser, -1), 0);
    ASSERT_EQ(all.size(), 12u);
    sb().SortVun(all, 0x10010);
    RecordList<SLiteratureInfo> last;
    ASSERT_EQ(sb().GetLastReadInfo(last, kUser), 0);
    ASSERT_EQ(last.size(), 3u);
    std::vector<std::string> expected;
    for (int i = 0; i < 10; ++i)
        expected.push_back(std::to_string(i + 1) + "\t" + U(all[i]->sVunGuid) + "\t" + U(all[i]->sVunName));
    for (size_t i = 0; i < last.size(); ++i)
        expected.push_back(std::to_string(11 + i) + "\t" + U(last[i]->sLiterGuid) + "\t" + U(last[i]->sTitle) +
                           "\t所属学习单元：单元甲");
    int status = -1;
    EXPECT_EQ(Entries(Page({"--kind", "0", "--dump-rows"}, &status)), expected);
    EXPECT_EQ(status, 0);

    // Without any unit or record read: both lists are empty, the page is still drawn.
    int quiet = -1;
    const std::string none = vemo::test::ProgramOutput("host-vemolumio-views", {"--user", "nobody", "--kind", "0", "--dump-rows"},
                                                       &quiet);
    EXPECT_EQ(quiet, 0);
    EXPECT_TRUE(Entries(none).empty()) << none;
}

TEST_F(UnitPages, RootIsDrawnWithTenUnitEntriesTheRecordsAndTheLinks) {
    const auto dir = vemo::test::Root();
    int status = -1;
    Page({"--kind", "0", "--snap", (dir / "root.png").string()}, &status);
    ASSERT_EQ(status, 0);
    const auto px = vemo::test::displayed::Rgb(dir / "root.png", 0, 0, 900, 600);
    ASSERT_EQ(px.size(), 900u * 600u);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * 900 + x]; };
    EXPECT_EQ(at(5, 5), kGround);
    EXPECT_EQ(at(440, 300), kGround);  // between the two lists
    // Ten unit entries of 30 pixels, 6 apart, from y 86; nothing below the tenth.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(at(395, 86 + i * 36 + 15), kEntry) << "unit entry " << i;
    EXPECT_EQ(at(395, 86 + 10 * 36 + 15), kGround);
    // Each entry carries its name in dark text.
    for (int i = 0; i < 10; ++i) {
        int dark = 0;
        for (int y = 86 + i * 36; y < 116 + i * 36; ++y)
            for (int x = 40; x < 120; ++x) dark += Dark(at(x, y));
        EXPECT_GT(dark, 10) << "unit entry " << i;
    }
    // Three last-read lines (a rule under each), and none after them.
    for (int j = 0; j < 3; ++j) EXPECT_EQ(at(860, 58 + j * 28 + 25), kEntry) << "record " << j;
    EXPECT_EQ(at(860, 58 + 3 * 28 + 25), kGround);
    // The two links in link colour.
    int link = 0;
    for (int y = 52; y < 74; ++y)
        for (int x = 30; x < 236; ++x) link += LinkBlue(at(x, y));
    EXPECT_GT(link, 40);
}

TEST_F(UnitPages, ClicksHandTheUnitOrTheRecordToTheFrameAndTheLinksAskForANewUnit) {
    RecordList<SVunInfo> all;
    ASSERT_EQ(sb().GetAllVun(all, kUser, -1), 0);
    sb().SortVun(all, 0x10010);
    const auto closedAt = std::find_if(all.begin(), all.end(), [&](auto& v) { return v->sVunGuid == units[1]; }) - all.begin();
    ASSERT_LT(closedAt, 10);  // among the ten shown
    const int openAt = closedAt == 0 ? 1 : 0;
    RecordList<SLiteratureInfo> last;
    ASSERT_EQ(sb().GetLastReadInfo(last, kUser), 0);
    const auto dir = vemo::test::Root();
    auto entryY = [](long i) { return std::to_string(86 + i * 36 + 15); };
    vemo::test::WriteFile(dir / "clicks.txt", "click 200 " + entryY(closedAt) + "\nclick 200 " + entryY(openAt) +
                                                  "\nclick 600 " + std::to_string(58 + 28 + 12) +
                                                  "\nclick 60 62\nclick 200 " + entryY(11) + "\nclose\n");
    setenv("VEMO_UI_SCRIPT", (dir / "clicks.txt").c_str(), 1);
    int status = -1;
    Page({"--kind", "0", "--frame-log", (dir / "frame.log").string()}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_EQ(status, 0);
    std::vector<std::string> frame;
    for (const std::string& l : Lines(vemo::test::ReadFile(dir / "frame.log")))
        if (l.rfind("2026\t", 0) == 0 || l.rfind("2038\t", 0) == 0) frame.push_back(l);
    const std::vector<std::string> expected{
        "2026\t2\t" + U(units[1]) + "\t",                             // the closed unit: kind 2
        "2026\t1\t" + U(all[openAt]->sVunGuid) + "\t",                // an open unit: kind 1
        "2026\t4\t" + U(unit) + "\t" + U(last[1]->sLiterGuid),        // a record: kind 4, its unit
        "2038\t0\t0",                                                 // the new-unit link
    };  // a click below the last unit entry reaches nothing
    EXPECT_EQ(frame, expected);
}

TEST_F(UnitPages, TheClosedUnitLineKeepsItsBlanksIsDrawnAndOpensTheUnit) {
    const auto dir = vemo::test::Root();
    int status = -1;
    const std::string out = Page({"--kind", "2", "--unit", U(units[1]), "--dump-rows", "--snap", (dir / "closed.png").string()},
                                 &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Entries(out), std::vector<std::string>{"9001523\t" + U(units[1]) + "\t当前《单元2》已经关闭，点击打开该学习单元    "});
    EXPECT_EQ(View::VunClosedText(L"x").substr(View::VunClosedText(L"x").size() - 5), L"元    ");
    const auto px = vemo::test::displayed::Rgb(dir / "closed.png", 0, 0, 900, 600);
    ASSERT_EQ(px.size(), 900u * 600u);
    int link = 0;
    for (int y = 40; y < 70; ++y)
        for (int x = 40; x < 400; ++x) link += LinkBlue(px[static_cast<size_t>(y) * 900 + x]);
    EXPECT_GT(link, 100);
    EXPECT_EQ(px[300 * 900 + 300], kGround);

    // A unit that cannot be read: the line with an empty name.
    const std::string gone = Page({"--kind", "2", "--unit", std::string(32, 'a'), "--dump-rows"}, &status);
    EXPECT_EQ(Entries(gone), std::vector<std::string>{"9001523\t" + std::string(32, 'a') + "\t当前《》已经关闭，点击打开该学习单元    "});

    // A click on the line sends the frame an empty text with 1; a click beside it nothing.
    vemo::test::WriteFile(dir / "open.txt", "click 100 55\nclick 100 300\nclose\n");
    setenv("VEMO_UI_SCRIPT", (dir / "open.txt").c_str(), 1);
    Page({"--kind", "2", "--unit", U(units[1]), "--frame-log", (dir / "frame.log").string()}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_EQ(status, 0);
    std::vector<std::string> sent;
    for (const std::string& l : Lines(vemo::test::ReadFile(dir / "frame.log")))
        if (l.rfind("2055\t", 0) == 0) sent.push_back(l);
    EXPECT_EQ(sent, std::vector<std::string>{"2055\t\t1"});
}

TEST_F(UnitPages, ShownOnADisplayAsDrawnHeadless) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    vemo::test::TempDir dir("unitpages-xvfb");
    for (const auto& [name, args] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"root", {"--user", U(kUser), "--kind", "0"}}, {"closed", {"--user", U(kUser), "--kind", "2", "--unit", U(units[1])}}}) {
        const auto headless = dir.path() / (name + ".png");
        std::vector<std::string> snapArgs = args;
        snapArgs.insert(snapArgs.end(), {"--snap", headless.string()});
        int status = -1;
        vemo::test::ProgramOutput("host-vemolumio-views", snapArgs, &status);
        ASSERT_EQ(status, 0);
        const auto shown = dir.path() / name;
        std::filesystem::create_directories(shown);
        ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-vemolumio-views", args,
                                                      "wait 300\nsnap done.png\nwait 600000\n"),
                  0);
        EXPECT_EQ(vemo::test::displayed::DifferingPixels(headless, shown / "done.png", 900, 600), 0) << name;
        EXPECT_NE(vemo::test::displayed::FindPicture(shown / "root.png", headless, 100).first, -1) << name;
    }
}

}  // namespace

namespace {

// In this process, over the same data server: every show reads both lists afresh.
TEST_F(UnitPages, EveryShowRebuildsBothListsWithIdsFrom1And11) {
    HWND parent = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 900, 600, nullptr, nullptr, nullptr, nullptr);
    std::shared_ptr<View::IViewCommon> view;
    CreateView(view, parent, View::eViewVunRoot);
    auto* root = dynamic_cast<View::CViewVunRoot*>(view.get());
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->GetHwnd(), nullptr);
    auto ids = [](const auto& map) {
        std::vector<int> out;
        for (const auto& [id, value] : map) out.push_back(id);
        return out;
    };
    EXPECT_EQ(root->ShowItem(std::make_shared<SItemData>(), 0), 1);
    EXPECT_EQ(ids(root->Units()), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(ids(root->Literature()), (std::vector<int>{11, 12, 13}));
    // One more record read: the second show has four, again from 11, and ten units from 1.
    auto r = std::make_shared<SLiteratureInfo>();
    r->sLiterGuid = Seed(folderB, L"又读");
    r->sVunGuid = unit;
    ASSERT_EQ(sb().AddLastReadInfo(r, unit, kUser), 0);
    EXPECT_EQ(root->ShowItem(nullptr, 0), 1);
    EXPECT_EQ(ids(root->Units()), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(ids(root->Literature()), (std::vector<int>{11, 12, 13, 14}));
    ASSERT_TRUE(root->Ctrl(14));
    EXPECT_FALSE(root->Ctrl(15));
    std::shared_ptr<Oru::ICtrlUnit> box = root->Ctrl(View::CViewVunRoot::kLiterBox);
    ASSERT_TRUE(box);
    EXPECT_EQ(dynamic_cast<Oru::ICtrlContainer*>(box.get())->GetChildCount(0), 4);
    view.reset();
    DestroyWindow(parent);
}

}  // namespace
