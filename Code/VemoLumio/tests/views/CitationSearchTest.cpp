// The scholar search page and the retrieval page over the real web-access program: CloudGate
// runs as a child of the test on its port, its web services the loopback doubles (the scholar
// query service, the literature site of the library search); the records are imported into
// the real data server. The pages are drawn headless and on a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "Code/VemoLumio/Views/ViewCitationSearch.h"
#include "Code/VemoLumio/Views/ViewGlobalSearch.h"
#include "Code/VemoLumio/Workspace/UrlEncode.h"
#include "Code/VemoLumio/tests/views/ViewsFixture.h"
#include "Header/NetCourier/INetCourier.h"
#include "tests/harness/CloudGateProcess.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/DownloadServiceStandIn.h"
#include "tests/support/MessageBoxLog.h"
#include "tests/webservice/BriefSiteDouble.h"
#include "tests/webservice/CloudGateWebDouble.h"
#include "tests/webservice/ScholarQueryDouble.h"

using namespace views_test;
namespace fs = std::filesystem;

namespace {

using Article = vemo::test::ScholarQueryDouble::Article;

// Where the page's controls are in the 900 x 600 window: the page lies under the host's
// 25-pixel search tab strip.
constexpr int kStrip = 25;
constexpr int kSearchX = 590, kSearchY = kStrip + 60, kSelectAllX = 55, kSelectAllY = kStrip + 96, kImportX = 145,
              kImportY = kStrip + 96, kSiteX = 700, kSiteY = kStrip + 60;
constexpr int kRowTop = kStrip + 122, kRowStep = 138;
std::string RowImport(int n) { return "click 844 " + std::to_string(kRowTop + n * kRowStep + 16); }
std::string RowCheck(int n) { return "click 32 " + std::to_string(kRowTop + n * kRowStep + 16); }

std::vector<Article> Articles(int n, const std::string& word) {
    std::vector<Article> out;
    for (int i = 1; i <= n; ++i) {
        Article a{{"title", "关于" + word + "的研究" + std::to_string(i)},
                  {"author", "张三;李四"},
                  {"ds", "计算机学报"},
                  {"year", "2020"},
                  {"keyword", word + ";网络"},
                  {"abstract", "本文讨论" + word + "。"}};
        if (i % 2 == 0) a["abs_link"] = "http://paper.example/" + std::to_string(i);
        out.push_back(a);
    }
    return out;
}

class CitationSearch : public ViewsVault {
protected:
    static void SetUpTestSuite() {
        cloudgate::test::UseLogFolder();
        web = new vemo::test::CloudGateWebDouble;
        query = new vemo::test::ScholarQueryDouble(web->Server(), "/QueryService");
        site = new vemo::test::BriefSiteDouble;
        auto config = site->Configuration();
        config["VemoLiter"] = "http://scholar.example/s?q=";
        config["VemoSearch"] = "https://search.example/?kw=";
        config["BaiduXueshu"] = "http://xueshu.example/s?wd=%s&pn=%d";
        web->Install(config);
    }
    static void TearDownTestSuite() {
        delete site;
        delete query;
        delete web;
    }
    void TearDown() override {
        program.reset();
    }
    void SetUp() override {
        // CloudGate first: the data server's harness holds CloudGate's mutexes only while
        // none runs, and then the data server talks to the real one.
        program = std::make_unique<cloudgate::test::CloudGateProgram>();
        ASSERT_TRUE(program->Started());
        ASSERT_TRUE(program->WaitReady());
        ViewsVault::SetUp();
        vemo::test::TakeMessageBoxes();
    }
    std::string Page(const std::vector<std::string>& args, const std::string& script = "", int* status = nullptr) {
        const fs::path file = vemo::test::Root() / "page-script.txt";
        if (!script.empty()) {
            vemo::test::WriteFile(file, script);
            setenv("VEMO_UI_SCRIPT", file.c_str(), 1);
        }
        std::vector<std::string> all{"--user", U(kUser)};
        all.insert(all.end(), args.begin(), args.end());
        int rc = -1;
        std::string out = vemo::test::ProgramOutput("host-vemolumio-views", all, &rc);
        unsetenv("VEMO_UI_SCRIPT");
        if (status) *status = rc;
        else EXPECT_EQ(rc, 0) << out;
        return out;
    }
    static std::vector<std::vector<std::string>> Rows(const std::string& out) {
        std::vector<std::vector<std::string>> rows;
        for (const std::string& l : Lines(out)) {
            if (l.rfind("row\t", 0) == 0) rows.push_back(Fields(l));
        }
        return rows;
    }
    static std::string State(const std::string& out) {
        for (const std::string& l : Lines(out))
            if (l.rfind("state\t", 0) == 0) return l;
        return "";
    }
    // The literature of a folder, by title.
    std::vector<std::wstring> Titles(const std::wstring& folder) {
        RecordList<SLiteratureInfo> records;
        EXPECT_EQ(sb().GetLiteratureOfCategory(records, unit, kUser, folder, -1, -1), 0);
        std::vector<std::wstring> titles;
        for (const auto& r : records) titles.push_back(r->sTitle);
        std::sort(titles.begin(), titles.end());
        return titles;
    }

    static vemo::test::CloudGateWebDouble* web;
    static vemo::test::ScholarQueryDouble* query;
    static vemo::test::BriefSiteDouble* site;
    std::unique_ptr<cloudgate::test::CloudGateProgram> program;
};

vemo::test::CloudGateWebDouble* CitationSearch::web = nullptr;
vemo::test::ScholarQueryDouble* CitationSearch::query = nullptr;
vemo::test::BriefSiteDouble* CitationSearch::site = nullptr;

TEST(CitationSiteLinks, EveryByteIsEncodedAndTheTemplateIsFilledAsText) {
    struct Case {
        int source;
        std::wstring value, keyword, url;
    } cases[] = {
        {3, L"http://s.example/?q=", L"a b", L"http://s.example/?q=%61%20%62"},
        {4, L"https://v.example/kw=", L"中文", L"https://v.example/kw=%E4%B8%AD%E6%96%87"},
        {0, L"http://b.example/s?wd=%s&pn=%d&x=%s", L"a%s", L"http://b.example/s?wd=%61%25%73&pn=%d&x=%61%25%73"},
        {2, L"http://p.example/?term=%s", L"9", L"http://p.example/?term=%39"},
        {0, L"http://b.example/plain", L"a", L"http://b.example/plain"},
        {3, L"", L"a", L""},
        {1, L"http://x.example/%s", L"a", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(View::CitationSiteUrl(c.source, c.value, c.keyword), c.url) << U(c.keyword);
    EXPECT_EQ(UrlEncodeEveryByte(L"a b"), L"%61%20%62");
    EXPECT_STREQ(View::CitationSiteKey(0), L"BaiduXueshu");
    EXPECT_STREQ(View::CitationSiteKey(2), L"PubmedXueshu");
    EXPECT_STREQ(View::CitationSiteKey(3), L"VemoLiter");
    EXPECT_STREQ(View::CitationSiteKey(4), L"VemoSearch");
}

TEST_F(CitationSearch, FiftyScholarRowsShowTheirFieldsWithTheKeywordHighlighted) {
    query->Answer("keyword", "图谱", Articles(50, "图谱"));
    const fs::path png = vemo::test::Root() / "rows.png";
    const std::string out = Page({"--kind", "25", "--source", "3", "--search", "图谱", "--dump-rows", "--snap", png.string()});
    EXPECT_EQ(State(out), "state\t0\t\t") << out << cloudgate::test::ReadLogs();
    const auto rows = Rows(out);
    ASSERT_EQ(rows.size(), 50u) << out;
    // An odd record has no link: the plain title; an even one the title as a link.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"row", "0", "0", "关于图谱的研究1", "张三,李四.   ", "计算机学报.   ",
                                                  "2020.   ", "图谱;网络.   ", "关键词：图谱;网络", "摘要：本文讨论图谱。"}));
    ASSERT_GE(rows[1].size(), 5u);
    EXPECT_EQ(rows[1][3], "关于图谱的研究2");
    EXPECT_EQ(rows[1][4], "link");
    EXPECT_EQ(rows[49][3], "关于图谱的研究50");
    // The query service was asked for the keyword once.
    const auto texts = query->Texts("keyword");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "图谱"), 1);
    ASSERT_FALSE(query->Log().empty());
    EXPECT_EQ(query->Log().back().pageSize, 50);

    // Drawn: the keyword of the first title in pure red, the summary's text in grey.
    const auto px = vemo::test::displayed::Rgb(png, 0, 0, 900, 600);
    ASSERT_EQ(px.size(), 900u * 600u);
    int red = 0, titleDark = 0;
    for (int y = kRowTop; y < kRowTop + 30; ++y)
        for (int x = 40; x < 400; ++x) {
            const COLORREF c = px[static_cast<size_t>(y) * 900 + x];
            red += GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80;
            titleDark += GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80;
        }
    EXPECT_GT(red, 20);
    EXPECT_GT(titleDark, 20);
    int summaryGrey = 0;
    for (int y = kRowTop + 54; y < kRowTop + 80; ++y)
        for (int x = 40; x < 400; ++x) {
            const COLORREF c = px[static_cast<size_t>(y) * 900 + x];
            summaryGrey += GetRValue(c) > 80 && GetRValue(c) < 170 && GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c);
        }
    EXPECT_GT(summaryGrey, 20);
    // The second row lies below the first, 6 pixels apart.
    EXPECT_EQ(px[static_cast<size_t>(kRowTop + 132 + 3) * 900 + 450], RGB(246, 248, 252));
}

TEST_F(CitationSearch, NoRecordAnAnswerThatNeverComesAndTheLongKeywordOfTheLibrarySearch) {
    // No record: the status line says so, the count stays empty.
    std::string out = Page({"--kind", "25", "--source", "3", "--search", "无果", "--dump-rows"});
    EXPECT_EQ(State(out), "state\t0\t返回0条检索结果，请重新检索！\t");
    EXPECT_TRUE(Rows(out).empty());

    // Source 4 with 101 characters: the search goes out whole once; the next control event cuts
    // the keyword to 100 with the message, and a new search sends the 100.
    site->SetRows({{"F1", "CJFD"}});
    query->Answer("filename", "F1", {{{"title", "长词结果"}}});
    const std::string longWord(101, 'k');
    out = Page({"--kind", "25", "--source", "4", "--search", longWord, "--dump-rows"},
               "answer IDOK\nclick " + std::to_string(kSearchX) + " " + std::to_string(kSearchY) + "\nclose\n");
    EXPECT_EQ(Rows(out).size(), 1u) << out;
    EXPECT_EQ(vemo::test::TakeMessageBoxes(), std::vector<std::string>{"提示|Vemo检索的检索词不能超过100个字符。"});
    std::vector<std::string> sent;
    for (const auto& r : site->Log())
        if (r.query.count("txt_1_value1")) sent.push_back(r.query.at("txt_1_value1"));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], U(UrlEncodeEveryByte(W(longWord))));
    EXPECT_EQ(sent[1], U(UrlEncodeEveryByte(W(std::string(100, 'k')))));

    // Source 3 has no limit: 101 characters go out as they are and no box is shown.
    out = Page({"--kind", "25", "--source", "3", "--search", longWord, "--dump-rows"},
               "click " + std::to_string(kSearchX) + " " + std::to_string(kSearchY) + "\nclose\n");
    const auto texts = query->Texts("keyword");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), longWord), 2);
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());

    // The query service never answers (last: the service serves nothing behind it): the page
    // ends its search after the time-out.
    query->SetFault(vemo::test::ScholarQueryDouble::Fault::Hang);
    out = Page({"--kind", "25", "--source", "3", "--search", "慢", "--search-timeout", "1500", "--dump-rows"});
    EXPECT_EQ(State(out), "state\t0\t检索超时，请稍后重试！\t");
}

TEST_F(CitationSearch, FiftyLibraryRowsComeFromTheSiteAndTheirFileNames) {
    std::vector<vemo::test::BriefSiteDouble::Row> rows;
    auto name = [](int i) { return std::string(i < 10 ? "L0" : "L") + std::to_string(i); };
    for (int i = 1; i <= 50; ++i) {
        rows.push_back({name(i), "CJFD"});
        query->Answer("filename", name(i), {{{"title", "总库" + std::to_string(i)}, {"author", "王五"}}});
    }
    site->SetRows(rows);
    const std::string out = Page({"--kind", "25", "--source", "4", "--search", "总库", "--dump-rows"});
    const auto shown = Rows(out);
    ASSERT_EQ(shown.size(), 50u) << out;
    for (int i = 0; i < 50; ++i) EXPECT_EQ(shown[static_cast<size_t>(i)][3], "总库" + std::to_string(i + 1));
    EXPECT_EQ(shown[0][4], "王五.   ");
    EXPECT_EQ(shown[0][5], "不详.   ");  // no source given
}

TEST_F(CitationSearch, ChosenRowsAreImportedIntoTheChosenFolderOptionallyWithADownloadTask) {
    query->Answer("keyword", "导入", Articles(3, "导入"));
    // Nothing checked: the import button only says so.
    Page({"--kind", "25", "--source", "3", "--search", "导入"},
         "answer IDOK\nclick " + std::to_string(kImportX) + " " + std::to_string(kImportY) + "\nclose\n");
    EXPECT_EQ(vemo::test::TakeMessageBoxes(), std::vector<std::string>{"提示|当前未选中题录。"});

    // The row link imports its row into the first unit's first folder, as the chooser starts.
    RecordList<SLiteratureFolder> folders;
    ASSERT_EQ(sb().GetLiteratureFolder(folders, unit, kUser, unit, -1), 0);
    ASSERT_FALSE(folders.empty());
    const std::wstring first = folders.front()->sCategoryGuid;
    Page({"--kind", "25", "--source", "3", "--search", "导入"}, "answer IDOK\n" + RowImport(1) + "\nkey Return\nclose\n");
    EXPECT_EQ(vemo::test::TakeMessageBoxes(), std::vector<std::string>{"导入题录|成功导入题录。"});
    EXPECT_EQ(Titles(first), std::vector<std::wstring>{L"关于导入的研究2"});

    // Two checked rows with "导入并下载": both stored and handed to the download service.
    CDownloadServiceStandIn downloads;
    ASSERT_TRUE(downloads.ok());
    Page({"--kind", "25", "--source", "3", "--search", "导入"},
         "answer IDOK\n" + RowCheck(0) + "\n" + RowCheck(2) + "\nclick " + std::to_string(kImportX) + " " +
             std::to_string(kImportY) + "\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nkey Space\nclose\n");
    EXPECT_EQ(vemo::test::TakeMessageBoxes(), std::vector<std::string>{"导入题录|成功导入题录，并添加到下载列表。"});
    EXPECT_EQ(Titles(first), (std::vector<std::wstring>{L"关于导入的研究1", L"关于导入的研究2", L"关于导入的研究3"}));
    const auto texts = downloads.WaitTexts(1);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("<VunGuid sVunGuid=\"" + U(unit) + "\""), std::string::npos) << texts[0];
    EXPECT_EQ(std::count(texts[0].begin(), texts[0].end(), 'L') >= 2, true);
}

TEST_F(CitationSearch, OutsideLinksOpenOnlyWebAddressesAsDocuments) {
    query->Answer("keyword", "链接", {{{"title", "网页"}, {"abs_link", "http://paper.example/a"}},
                                      {{"title", "本地"}, {"abs_link", "file:///bin/sh"}}});
    setenv("VEMO_SHELL_RECORD", "1", 1);
    Page({"--kind", "25", "--source", "3", "--search", "链接"},
         "click 200 " + std::to_string(kRowTop + 16) + "\nclick 200 " + std::to_string(kRowTop + kRowStep + 16) +
             "\nclick " + std::to_string(kSiteX) + " " + std::to_string(kSiteY) + "\nclose\n");
    unsetenv("VEMO_SHELL_RECORD");
    const std::vector<std::string> opened = ShellOpened();
    // The record's link and the site with the keyword, as documents; the file address never.
    EXPECT_EQ(opened, (std::vector<std::string>{"|http://paper.example/a|", "|http://scholar.example/s?q=%E9%93%BE%E6%8E%A5|"}));
}

TEST_F(CitationSearch, ShownOnADisplayAsDrawnHeadless) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    query->Answer("keyword", "显示", Articles(5, "显示"));
    vemo::test::TempDir dir("citation-xvfb");
    const std::vector<std::string> args{"--user", U(kUser), "--kind", "25", "--source", "3", "--search", "显示"};
    std::vector<std::string> snapArgs = args;
    snapArgs.insert(snapArgs.end(), {"--snap", (dir.path() / "headless.png").string()});
    int status = -1;
    vemo::test::ProgramOutput("host-vemolumio-views", snapArgs, &status);
    ASSERT_EQ(status, 0);
    const fs::path shown = dir.path() / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-vemolumio-views", args,
                                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(dir.path() / "headless.png", shown / "done.png", 900, 600), 0);
    EXPECT_NE(vemo::test::displayed::FindPicture(shown / "root.png", dir.path() / "headless.png", 100).first, -1);
}

}  // namespace

namespace {

// In this process: which notices a view takes, the searching state's end, the page's target.
TEST_F(CitationSearch, EachViewTakesOnlyTheResultsOfItsOwnSearch) {
    INetCourier::Initialize();
    {
        HWND parent = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 900, 600, nullptr, nullptr, nullptr, nullptr);
        std::shared_ptr<View::IViewCommon> a, b;
        CreateView(a, parent, View::eViewCitationSearch);
        CreateView(b, parent, View::eViewCitationSearch);
        auto* scholar = dynamic_cast<View::CViewCitationSearch*>(a.get());
        auto* library = dynamic_cast<View::CViewCitationSearch*>(b.get());
        ASSERT_TRUE(scholar && library);
        auto item = [](int source, const std::wstring& text) {
            auto i = std::make_shared<SItemData>();
            i->nType = eItemScholarSearch;
            i->nCount = source;
            i->sSearchText = text;
            return i;
        };
        query->SetFault(vemo::test::ScholarQueryDouble::Fault::Hang);
        site->SetRows({});
        scholar->ShowItem(item(3, L"甲"), 0);
        library->ShowItem(item(4, L"乙"), 0);
        ASSERT_TRUE(scholar->Searching());
        ASSERT_TRUE(library->Searching());
        std::vector<std::shared_ptr<SLiteratureInfo>> one{std::make_shared<SLiteratureInfo>()};
        one[0]->sTitle = L"t";
        // The library result and a scholar result of another source leave the scholar view
        // searching; one of another keyword too.
        scholar->OnBriefSearchNotify(L"甲", 9, one);
        scholar->OnScholarSearchNotify(L"甲", 9, 0, one);
        scholar->OnScholarSearchNotify(L"别的", 9, 3, one);
        library->OnScholarSearchNotify(L"乙", 9, 3, one);
        EXPECT_TRUE(scholar->Searching());
        EXPECT_TRUE(library->Searching());
        EXPECT_EQ(scholar->Result(4), nullptr);
        // Its own: taken, with the count text.
        scholar->OnScholarSearchNotify(L"甲", 9, 3, one);
        EXPECT_FALSE(scholar->Searching());
        ASSERT_NE(scholar->Result(3), nullptr);
        EXPECT_EQ(scholar->RowCount(), 1);
        EXPECT_EQ(std::wstring(scholar->Ctrl(View::CViewCitationSearch::kCountText)->GetText()), L"共1/9条记录");
        library->OnBriefSearchNotify(L"乙", 0, one);
        EXPECT_FALSE(library->Searching());
        EXPECT_EQ(std::wstring(library->Ctrl(View::CViewCitationSearch::kCountText)->GetText()), L"");
        // The import button is back, the headers follow the source.
        EXPECT_TRUE(library->Ctrl(View::CViewCitationSearch::kImportButton)->IsEnabled());
        EXPECT_TRUE(library->Ctrl(View::CViewCitationSearch::kHeader4)->IsVisible());
        EXPECT_FALSE(library->Ctrl(View::CViewCitationSearch::kHeader3)->IsVisible());
        EXPECT_TRUE(scholar->Ctrl(View::CViewCitationSearch::kHeader3)->IsVisible());

        // A search that gets no answer ends after the time-out with its message.
        View::CViewCitationSearch::SetSearchTimeoutForTests(300);
        scholar->ShowItem(item(3, L"丙"), 0);
        ASSERT_TRUE(scholar->Searching());
        EXPECT_FALSE(scholar->Ctrl(View::CViewCitationSearch::kSearchButton)->IsEnabled());
        EXPECT_TRUE(PumpUntil([&] { return !scholar->Searching(); }));
        EXPECT_EQ(std::wstring(scholar->Ctrl(View::CViewCitationSearch::kStatus)->GetText()), L"检索超时，请稍后重试！");
        EXPECT_TRUE(scholar->Ctrl(View::CViewCitationSearch::kSearchButton)->IsEnabled());
        View::CViewCitationSearch::SetSearchTimeoutForTests(0);
        query->SetFault(vemo::test::ScholarQueryDouble::Fault::None);
        a.reset();
        b.reset();
        DestroyWindow(parent);
    }
    INetCourier::Uninitialize();
}

}  // namespace
