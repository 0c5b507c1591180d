// The pushed-literature pane over the real data server, shown by the test host: its four lists
// and their positions, the import of one position into the chosen folder, the staleness of push
// update times and the position table.
#include <gtest/gtest.h>

#include <filesystem>

#include "Code/PaperKit/LiterPushProp.h"
#include "Code/PaperKit/TrelWnd.h"
#include "Code/PaperKit/UIFactoryHolder.h"
#include "Code/PaperKit/tests/PaneFixture.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/DownloadServiceStandIn.h"
#include "tests/webservice/UsageCodes.h"

using namespace paperkit_test;

namespace {

std::shared_ptr<SPushLiterature> Push(const std::string& title, const std::string& db, const std::string& file,
                                      const std::string& type = "", int position = 0) {
    auto p = std::make_shared<SPushLiterature>();
    p->nPosition = position;  // the web service's order
    p->sTitle = W(title);
    p->sAuthor = L"王一;李二";
    p->sMedia = L"情报学报";
    p->sPubYear = L"2021";
    p->sPeriod = L"4";
    p->sDataType = W(type);
    p->sSrcDatabase = W(db);
    p->sFileName = W(file);
    p->nCiteTimes = 3;
    p->nDownTimes = 12;
    return p;
}

class PushPane : public PaneVault {
protected:
    void SetUp() override {
        Seed(1, 2, 2);
        if (HasFatalFailure()) return;
        unit = Unit();
        liter = Record(0, 0, 0);
        std::shared_ptr<SLiteratureInfo> record;
        ASSERT_EQ(sb().GetLiteratureInfo(record, W(unit), W(kUser), W(liter), -1, -1), 0);
        record->nMask = 1 << 10;  // the link alone
        record->nMask2 = 0;
        record->sLink = L"http://search.vemolumio.example/vexta/detail/detail.aspx?dbname=CJFD2021&filename=QBXB202104001";
        ASSERT_EQ(sb().UpdateLiteratureInfo(record, W(unit), W(kUser), L""), 0);
    }
    // Three references, no citing literature, two similar items, one recommendation.
    void SavePushes() {
        ASSERT_EQ(sb().SavePushInfo(W(unit), W(kUser), 1, W(liter),
                                    {Push("参考一 [b]粗[/b]", "CJFD", "R1"), Push("参考二", "CMFD", "R2", "", 1),
                                     Push("参考三", "", "R3", "1", 2)}),
                  0);
        ASSERT_EQ(sb().SavePushInfo(W(unit), W(kUser), 2, W(liter), {}), 0);
        ASSERT_EQ(sb().SavePushInfo(W(unit), W(kUser), 4, W(liter), {Push("相似一", "CCND", "S1"), Push("相似二", "XXXX", "S2", "", 1)}),
                  0);
        ASSERT_EQ(sb().SavePushInfo(W(unit), W(kUser), 8, W(liter), {Push("推荐一", "CJFQ", "T1", "5")}), 0);
    }
    // The host headless with --snap (some dark ink in it), then on the display: the shown window
    // equals the headless picture and is found on the screen.
    void ShowBoth(const std::vector<std::string>& args, const std::string& name, int minDark) {
        const auto dir = vemo::test::Root() / name;
        std::filesystem::create_directories(dir / "shown");
        int status = -1;
        std::vector<std::string> headless = args;
        headless.push_back("--snap");
        headless.push_back((dir / "headless.png").string());
        RunHost(headless, &status);
        ASSERT_EQ(status, 0);
        const auto px = vemo::test::displayed::Rgb(dir / "headless.png", 0, 0, 600, 400);
        ASSERT_EQ(px.size(), 600u * 400u);
        int dark = 0;
        for (COLORREF c : px) dark += GetRValue(c) < 100 && GetGValue(c) < 100;
        EXPECT_GT(dark, minDark) << name;
        ASSERT_EQ(vemo::test::displayed::RunDisplayed(dir / "shown", vemo::test::TestBinDir() / "host-paperkit-pane", args,
                                                      "wait 300\nsnap done.png\nwait 600000\n"),
                  0);
        EXPECT_EQ(vemo::test::displayed::DifferingPixels(dir / "headless.png", dir / "shown" / "done.png", 600, 400), 0);
        EXPECT_NE(vemo::test::displayed::FindPicture(dir / "shown" / "root.png", dir / "headless.png", 60).first, -1);
    }
    std::vector<std::string> Args(std::vector<std::string> more = {}) {
        std::vector<std::string> a{"push", "--user", kUser, "--unit", unit, "--literature", liter};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
    std::string unit, liter;
};

}  // namespace

TEST_F(PushPane, FreshListsShowAtOnceWithTheirHeadersRowsAndPositions) {
    SavePushes();
    int status = -1;
    const std::string out = RunHost(Args({"--dump"}), &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(Items(out, "state")[0][1], "list");
    EXPECT_EQ(Items(out, "mask")[0][1], "0");  // every type fresh: nothing asked of the web
    const auto headers = Items(out, "header");
    ASSERT_EQ(headers.size(), 4u);
    const char* counts[4][2] = {{"1", "共3条"}, {"2", "共0条"}, {"4", "共2条"}, {"8", "共1条"}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(headers[k][1], counts[k][0]);
        EXPECT_EQ(headers[k][2], counts[k][1]);
    }
    std::map<int, std::string> lines;
    for (const auto& f : Items(out, "item")) {
        EXPECT_EQ(f[1], f[2]);  // position and id agree
        lines[std::stoi(f[1])] = f[4];
    }
    const std::vector<int> positions{1, 2, 3, 5, 7, 8, 10};
    ASSERT_EQ(lines.size(), positions.size()) << out;
    for (int p : positions) EXPECT_TRUE(lines.count(p)) << p;
    EXPECT_EQ(lines[1], "王一,李二.  参考一 [b]粗[/b][J].情报学报,2021(4)  被引：3  下载：12  ");
    EXPECT_EQ(lines[2], "王一,李二,  参考二[D].情报学报 2021  被引：3  下载：12  ");
    EXPECT_EQ(lines[3], "王一,李二,  参考三[M].情报学报 2021  被引：3  下载：12  ");
    EXPECT_EQ(lines[5], "没有相符的推送文献");
    EXPECT_EQ(lines[7], "王一,李二.  相似一[N].情报学报,2021(4)  被引：3  下载：12  ");
    EXPECT_EQ(lines[8], "王一,李二.  相似二[Z].情报学报.2021  被引：3  下载：12  ");
    EXPECT_EQ(lines[10], "王一,李二.  推荐一[J].情报学报,2021(4)  被引：3  下载：12  ");
}

TEST_F(PushPane, ImportingPositionTenStoresTheRecommendationInTheChosenFolder) {
    SavePushes();
    int status = -1;
    // The chooser opens on the record's folder; "import only".
    const std::string out = RunHost(Args({"--import", "10", "--dump"}), &status, "wait 200\nclick 141 376\nwait 100\n");
    ASSERT_EQ(status, 0) << out;
    RecordList<SLiteratureInfo> records;
    ASSERT_EQ(sb().GetLiteratureOfCategory(records, W(unit), W(kUser), W(Folder(0, 0)), -1, -1), 0);
    int found = 0;
    for (const auto& r : records)
        if (r->sTitle == L"推荐一") {
            ++found;
            EXPECT_EQ(r->sStyle, L"5");
            EXPECT_NE(r->sLink.find(L"filename=T1"), std::wstring::npos);
        }
    EXPECT_EQ(found, 1);
    const std::string boxes = vemo::test::ReadFile(vemo::test::Root() / "messagebox.log");
    EXPECT_NE(boxes.find("导入题录成功。"), std::string::npos) << boxes;
}

TEST_F(PushPane, ImportWithNothingCheckedWarnsAndOpensNoChooser) {
    SavePushes();
    int status = -1;
    const std::string traceFile = (vemo::test::Root() / "trace.txt").string();
    setenv("VEMO_UI_TRACE", traceFile.c_str(), 1);
    const std::string out = RunHost(Args({"--import", "checked", "--dump"}), &status);
    unsetenv("VEMO_UI_TRACE");
    ASSERT_EQ(status, 0) << out;
    const std::string boxes = vemo::test::ReadFile(vemo::test::Root() / "messagebox.log");
    EXPECT_NE(boxes.find("当前未选中文献。"), std::string::npos) << boxes;
    EXPECT_EQ(vemo::test::ReadFile(traceFile).find("导入题录"), std::string::npos);  // no chooser came up
}

TEST(PushPaneRules, PositionsMapToTheirListAndRecord) {
    const struct {
        std::array<int, 4> sizes;
        int position, list, index;  // list -1: no record there
    } cases[] = {
        {{3, 0, 2, 1}, 0, -1, 0},  {{3, 0, 2, 1}, 1, 0, 0},  {{3, 0, 2, 1}, 3, 0, 2},  {{3, 0, 2, 1}, 4, -1, 0},
        {{3, 0, 2, 1}, 5, -1, 0},  {{3, 0, 2, 1}, 6, -1, 0}, {{3, 0, 2, 1}, 7, 2, 0},  {{3, 0, 2, 1}, 8, 2, 1},
        {{3, 0, 2, 1}, 9, -1, 0},  {{3, 0, 2, 1}, 10, 3, 0}, {{3, 0, 2, 1}, 11, -1, 0}, {{0, 1, 0, 0}, 3, 1, 0},
        {{0, 0, 0, 0}, 1, -1, 0},  {{0, 0, 0, 2}, 8, 3, 1},  {{1, 1, 1, 1}, -1, -1, 0},
    };
    for (const auto& c : cases) {
        int list = -1, index = 0;
        const bool hit = paperkit::PushPositionRecord(c.sizes, c.position, &list, &index);
        EXPECT_EQ(hit, c.list >= 0) << c.position;
        if (hit) {
            EXPECT_EQ(list, c.list) << c.position;
            EXPECT_EQ(index, c.index) << c.position;
        }
    }
}

TEST(PushPaneRules, AnUpdateTimeIsStaleFromTwentyFourWholeHours) {
    SYSTEMTIME now{};
    now.wYear = 2026, now.wMonth = 3, now.wDay = 1, now.wHour = 12, now.wMinute = 0, now.wSecond = 0;
    const struct {
        const wchar_t* time;
        bool stale;
    } cases[] = {
        {L"", true},
        {L"not a time", true},
        {L"2026-2-28 12:00:01", false},  // 23:59:59 ago (no leap day in 2026)
        {L"2026-2-28 12:00:00", true},
        {L"2026-02-28 11:00:00", true},
        {L"2026-3-1 11:59:59", false},
        {L"2026-3-2 12:00:00", false},  // in the future
        {L"2025-3-1 12:00:00", true},
    };
    for (const auto& c : cases) EXPECT_EQ(paperkit::IsStalePushTime(c.time, now), c.stale) << U(c.time);
}

TEST_F(PushPane, DrawnHeadlessAsOnTheDisplay) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    SavePushes();
    // Headers are tinted, rows white with dark text.
    ShowBoth(Args(), "drawn", 500);
}

namespace {

// Counts the data server's change notices of one record.
struct SChangeCounter : IZyDataNotice {
    std::wstring liter;
    int changes = 0;
    std::wstring lastTitle;
    bool linkCleared = false;  // a notice of the record without its link came
    void OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> record) override {
        if (!record || record->sLiterGuid != liter) return;
        ++changes;
        lastTitle = record->sTitle;
        if (record->sLink.empty()) linkCleared = true;
    }
};

}  // namespace

TEST_F(PushPane, ASingleCandidateIsMergedOnceAndOnlyWhenItsLinkIdentifiesIt) {
    using Face = paperkit::CWndLiterPushProp::EFace;
    // The record loses its link: the pane searches (no web-access client in this process, so
    // the answers come as the notifications below).
    // Notices come in order: once the one of the cleared link is here, the set-up's link
    // notice is too, and nothing of either is counted afterwards.
    SChangeCounter counter;
    counter.liter = W(liter);
    sb().AttachDataNotice(&counter);
    std::shared_ptr<SLiteratureInfo> record;
    ASSERT_EQ(sb().GetLiteratureInfo(record, W(unit), W(kUser), W(liter), -1, -1), 0);
    record->nMask = 1 << 10;
    record->nMask2 = 0;
    record->sLink.clear();
    ASSERT_EQ(sb().UpdateLiteratureInfo(record, W(unit), W(kUser), L""), 0);
    ASSERT_TRUE(PumpUntil([&] { return counter.linkCleared; }, 10000)) << "changes " << counter.changes;
    counter.changes = 0;

    HWND top = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
    auto pane = std::make_shared<paperkit::CWndLiterPushProp>();
    pane->Create(top);
    pane->SetLiterature(W(unit), W(liter));
    EXPECT_EQ(pane->Face(), Face::kWait);

    // Notices of another record change nothing.
    auto other = std::make_shared<SLiteratureInfo>();
    other->sTitle = L"别的候选";
    other->sLink = L"http://s/detail.aspx?dbname=CJFD&filename=OTHER1";
    std::vector<std::shared_ptr<SLiteratureInfo>> found{other};
    pane->OnSearchLiteratureNotify(W(unit), W(Record(0, 0, 1)), found);
    EXPECT_EQ(pane->Face(), Face::kWait);

    // Two candidates are offered for the user to choose.
    auto second = std::make_shared<SLiteratureInfo>(*other);
    found = {other, second};
    pane->OnSearchLiteratureNotify(W(unit), W(liter), found);
    EXPECT_EQ(pane->Face(), Face::kCandidates);

    // A candidate without a link would leave the record unidentified: offered, not written.
    auto unlinked = std::make_shared<SLiteratureInfo>();
    unlinked->sTitle = L"无链接候选";
    found = {unlinked};
    pane->OnSearchLiteratureNotify(W(unit), W(liter), found);
    EXPECT_EQ(pane->Face(), Face::kCandidates);

    // One that identifies it is merged; the change notice reloads the pane, which now waits
    // for the pushes of the identified record. The same answer again writes nothing.
    auto linked = std::make_shared<SLiteratureInfo>();
    linked->sTitle = L"有链接候选";
    linked->sLink = L"http://s/detail.aspx?dbname=CJFD2020&filename=MATCH01";
    found = {linked};
    pane->OnSearchLiteratureNotify(W(unit), W(liter), found);
    ASSERT_TRUE(PumpUntil([&] { return counter.changes == 1 && pane->Face() == Face::kWait; }, 10000));
    EXPECT_EQ(pane->LastRequestMask(), 15);  // nothing stored yet: every type is asked for
    ASSERT_EQ(sb().GetLiteratureInfo(record, W(unit), W(kUser), W(liter), -1, -1), 0);
    EXPECT_EQ(record->sLink, linked->sLink);
    found = {linked};
    pane->OnSearchLiteratureNotify(W(unit), W(liter), found);
    EXPECT_EQ(pane->Face(), Face::kLists);

    // Another record's write, as a marker: every notice before it has been delivered.
    std::shared_ptr<SLiteratureInfo> mark;
    ASSERT_EQ(sb().GetLiteratureInfo(mark, W(unit), W(kUser), W(liter), -1, -1), 0);
    mark->nMask = 1 << 1;
    mark->nMask2 = 0;
    mark->sTitle = L"标记";
    ASSERT_EQ(sb().UpdateLiteratureInfo(mark, W(unit), W(kUser), L""), 0);
    ASSERT_TRUE(PumpUntil([&] { return counter.lastTitle == L"标记"; }, 10000));
    EXPECT_EQ(counter.changes, 2);  // the merge and the marker

    sb().DetachDataNotice(&counter);
    pane.reset();
    DestroyWindow(top);
    if (auto factory = paperkit::CUIFactoryHolder::Instance().GetUIFactory()) factory->UnloadSkins();
}

namespace {

class TrelPane : public PushPane {
protected:
    std::vector<std::string> Trel(int kind, std::vector<std::string> more = {}) {
        std::vector<std::string> a{"trel", "--user", kUser, "--unit", unit, "--literature", liter, "--kind",
                                   std::to_string(kind)};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
    void LinkElsewhere() {
        std::shared_ptr<SLiteratureInfo> record;
        ASSERT_EQ(sb().GetLiteratureInfo(record, W(unit), W(kUser), W(liter), -1, -1), 0);
        record->nMask = 1 << 10;
        record->nMask2 = 0;
        record->sLink = L"http://elsewhere.example/paper?id=7";
        ASSERT_EQ(sb().UpdateLiteratureInfo(record, W(unit), W(kUser), L""), 0);
    }
};

}  // namespace

TEST_F(TrelPane, LinesOfAKindNumberedExceptReferencesAndTheEmptyStateByKind) {
    SavePushes();
    int status = -1;
    struct {
        int kind;
        bool elsewhere;
        std::string state;
        std::vector<std::string> lines;  // the list's lines, or the empty state's text
    } cases[] = {
        {1, false, "list",
         {"王一,李二.  参考一 [b]粗[/b][J].情报学报,2021(4)  被引：3  下载：12  ",
          "王一,李二,  参考二[D].情报学报 2021  被引：3  下载：12  ", ""}},  // no database: no line
        {4, false, "list", {"[1]王一,李二.  相似一[N].情报学报,2021(4)  被引：3  下载：12  ", "[2]"}},
        {2, false, "wait", {}},  // a platform record without pushes waits for them
        {2, true, "empty", {"暂无引证文献"}},
        {16, true, "empty", {"暂无相关文献"}},
        {8, true, "list", {"[1]王一,李二.  推荐一[J].情报学报,2021(4)  被引：3  下载：12  "}},
    };
    for (const auto& c : cases) {
        if (c.elsewhere) LinkElsewhere();
        const std::string out = RunHost(Trel(c.kind, {"--dump"}), &status);
        ASSERT_EQ(status, 0) << out;
        EXPECT_EQ(Items(out, "state")[0][1], c.state) << c.kind;
        std::vector<std::string> lines;
        for (const auto& f : Items(out, c.state == "empty" ? "ctrl" : "item")) lines.push_back(f.back());
        if (c.state == "list")
            for (size_t i = 0; i < Items(out, "item").size(); ++i)
                EXPECT_EQ(Items(out, "item")[i][2], std::to_string(paperkit::kTrelFirstItemId + static_cast<int>(i)));
        EXPECT_EQ(lines, c.lines) << c.kind << "\n" << out;
    }
}

TEST_F(TrelPane, ImportAndDownloadAddsTheCheckedRowsAndSendsOneTaskWithTheirGuids) {
    SavePushes();
    // The usage record goes through the web-access program the pane's process starts.
    vault.ReleaseCloudGateStandIn();
    vemo::test::UsageCodes usage;
    CDownloadServiceStandIn downloads;
    ASSERT_TRUE(downloads.ok());
    int status = -1;
    // Rows 0 and 1 checked; the chooser's "import and download".
    const std::string out =
        RunHost(Trel(1, {"--check", "0,1", "--import", "checked", "--dump"}), &status, "wait 200\nclick 256 376\nwait 100\n");
    ASSERT_EQ(status, 0) << out;
    RecordList<SLiteratureInfo> records;
    ASSERT_EQ(sb().GetLiteratureOfCategory(records, W(unit), W(kUser), W(Folder(0, 0)), -1, -1), 0);
    std::vector<std::string> added;
    for (const auto& r : records)
        if (r->sTitle == L"参考一 [b]粗[/b]" || r->sTitle == L"参考二") added.push_back(U(r->sLiterGuid));
    ASSERT_EQ(added.size(), 2u);
    const auto texts = downloads.WaitTexts(1);
    ASSERT_EQ(texts.size(), 1u);
    for (const auto& guid : added) EXPECT_NE(texts[0].find(guid), std::string::npos) << texts[0];
    EXPECT_NE(vemo::test::ReadFile(vemo::test::Root() / "messagebox.log").find("导入题录成功，并添加到下载列表。"),
              std::string::npos);
    // The import's usage record: the kind plus 800, with the shown record's detail link.
    ASSERT_TRUE(usage.WaitFor(1));
    const std::string record = usage.Records()[0];
    EXPECT_EQ(record.rfind("801 http://", 0), 0u) << record;
    const std::string tail = "/vexta/detail/detail.aspx?dbname=cjfd2021&filename=qbxb202104001";
    EXPECT_EQ(record.substr(record.size() - std::min(record.size(), tail.size())), tail) << record;
}

TEST_F(TrelPane, DrawnHeadlessAsOnTheDisplayWithItsListAndItsEmptyState) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    SavePushes();
    for (int kind : {1, 16}) {
        ShowBoth(Trel(kind), "trel" + std::to_string(kind), kind == 1 ? 500 : 50);
        if (kind == 1) LinkElsewhere();  // kind 16 then shows the empty state
    }
}

namespace {

bool g_marked = false;
LRESULT CALLBACK MarkerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_APP + 7) g_marked = true;
    return DefWindowProcW(h, m, w, l);
}

}  // namespace

TEST_F(PushPane, OnlyTheNotificationOfThisRecordEndsTheWait) {
    using Face = paperkit::CWndLiterPushProp::EFace;
    // Nothing stored: every type is asked for (no web-access client here) and the pane waits.
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = MarkerProc;
    wc.lpszClassName = L"PushPaneMarker";
    RegisterClassExW(&wc);
    HWND top = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
    auto pane = std::make_shared<paperkit::CWndLiterPushProp>();
    pane->Create(top);
    pane->SetLiterature(W(unit), W(liter));
    EXPECT_EQ(pane->Face(), Face::kWait);
    EXPECT_EQ(pane->LastRequestMask(), 15);
    // Another record's notification, then a marker behind anything it could have posted.
    pane->OnLoadPushDataNotify(W(unit), W(Record(0, 0, 1)), 15);
    PostMessageW(top, WM_APP + 7, 0, 0);
    ASSERT_TRUE(PumpUntil([] { return g_marked; }, 10000));
    EXPECT_EQ(pane->Face(), Face::kWait);
    pane->OnLoadPushDataNotify(W(unit), W(liter), 15);
    ASSERT_TRUE(PumpUntil([&] { return pane->Face() == Face::kLists; }, 10000));
    EXPECT_EQ(pane->ListCounts(), (std::array<int, 4>{0, 0, 0, 0}));
    pane.reset();
    DestroyWindow(top);
    if (auto factory = paperkit::CUIFactoryHolder::Instance().GetUIFactory()) factory->UnloadSkins();
}

TEST_F(TrelPane, ACancelledChooserAddsNothingAndSaysNothing) {
    SavePushes();
    RecordList<SLiteratureInfo> before, after;
    ASSERT_EQ(sb().GetLiteratureOfCategory(before, W(unit), W(kUser), W(Folder(0, 0)), -1, -1), 0);
    int status = -1;
    const std::string out = RunHost(Trel(1, {"--import", "0", "--dump"}), &status, "wait 200\nkey Escape\nwait 100\n");
    ASSERT_EQ(status, 0) << out;
    ASSERT_EQ(sb().GetLiteratureOfCategory(after, W(unit), W(kUser), W(Folder(0, 0)), -1, -1), 0);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_FALSE(std::filesystem::exists(vemo::test::Root() / "messagebox.log"));
    EXPECT_EQ(Items(out, "state")[0][1], "list");  // the pane shows its record as before
}
