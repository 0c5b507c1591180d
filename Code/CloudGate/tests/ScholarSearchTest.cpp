// Command 15 behind the real command server: Baidu Scholar pages, PubMed's esearch and efetch,
// and the keyword query of the scholar query service, each on loopback doubles; notifications
// 16 and 17 to every client; the result-page parse rules on pages of their own.
#include <gtest/gtest.h>

#include "Code/CloudGate/Resources/GlobalRes.h"
#include "Code/CloudGate/Resources/UrlTemplate.h"
#include "Code/CloudGate/Server/WebCommands.h"
#include "Code/CloudGate/Server/WebServiceMgrSrv.h"
#include "Code/CloudGate/Services/BaiduScholar.h"
#include "Code/CloudGate/Services/BaiduServer.h"
#include "tests/harness/CloudGateProcess.h"
#include "Common/Stream/WebRecords.h"
#include "Platform/Text/Unicode.h"
#include "tests/webservice/CloudGateWebDouble.h"
#include "tests/webservice/ScholarQueryDouble.h"
#include "tests/webservice/ScholarSitesDouble.h"

using namespace cloudgate::test;
using vemo::test::ScholarSitesDouble;

namespace {

std::wstring ReadS(CMsgBuffer& b) {
    std::wstring s;
    b.ReadString(s);
    return s;
}

// The class names of the double's pages, read from its scholar-search configuration.
SBaiduPageClasses Classes() {
    CGlobalRes::Instance().SetScholarConfig(vemo::text::Utf8ToWide(ScholarSitesDouble::PageClassesConfig()));
    return SBaiduPageClasses::FromConfiguration();
}

std::vector<ScholarSitesDouble::BaiduResult> Results(int n) {
    std::vector<ScholarSitesDouble::BaiduResult> out;
    for (int i = 1; i <= n; ++i)
        out.push_back({"Paper " + std::to_string(i), "http://paper.example/" + std::to_string(i),
                       "张三, 李四 - 计算机学报 - 2020", "2020", "摘要" + std::to_string(i) + " 关键词：a/b",
                       "关键词：图/网络", std::to_string(i)});
    return out;
}

TEST(BaiduPageTest, RecordsOfAPageFollowTheLayoutRules) {
    auto results = Results(12);
    results[1].time = "2019, (3)";
    results[1].authorsLine = "Smith - Nature - 2019, (3)";
    results[2].time = "2018年第4期";
    results[2].authorsLine = "期刊名 - 2018年第4期";
    results[3].time = "2021年5月3日";
    results[3].keywords = "无冒号";
    results[4].abstractText = "";  // no abstract: dropped
    std::string page = ScholarSitesDouble::BaiduPage(results, 1, 12, 1230);
    // A second block with id 1 gives nothing more.
    page.insert(page.find("</div><img"), "<div class=\"result sc_default_result\" id=\"1\"><h3 class=\"t c_font\">"
                                         "dup</h3><div class=\"c_abstract\">x</div></div>");
    CHttpSession session;
    session.m_firstWantedNo = 2;
    session.m_pageSize = 50;
    session.m_endNo = 12;
    std::vector<std::shared_ptr<SLiteratureInfo>> out;
    ParseBaiduScholarPage(session, vemo::text::Utf8ToWide(page), Classes(), out);
    EXPECT_EQ(session.m_totalFound, 1230);
    EXPECT_EQ(session.m_lastResultNo, 12);
    ASSERT_EQ(out.size(), 10u);  // 2..12 without 5; id 1 lies before the first wanted
    const SLiteratureInfo& b = *out[0];
    EXPECT_EQ(b.sTitle, L"Paper 2");
    EXPECT_EQ(b.sLink, L"http://paper.example/2");
    EXPECT_EQ(b.sYear, L"2019");
    EXPECT_EQ(b.sPeriod, L"3");
    EXPECT_EQ(b.sAuthors, L"Smith");
    EXPECT_EQ(b.sSource, L" Nature ");
    EXPECT_EQ(b.sSummary, L"摘要2");
    EXPECT_EQ(b.sKeyWord, L"图,网络");
    EXPECT_EQ(b.sReferenceNum, L"2");
    const SLiteratureInfo& c = *out[1];
    EXPECT_EQ(c.sYear, L"2018");
    EXPECT_EQ(c.sPeriod, L"4");
    EXPECT_EQ(c.sAuthors, L"不详");
    EXPECT_EQ(c.sSource, L"期刊名 ");
    const SLiteratureInfo& d = *out[2];
    EXPECT_EQ(d.sYear, L"2021");
    EXPECT_EQ(d.sPublicationDate, L"2021-5-3");
    EXPECT_EQ(d.sKeyWord, L"不详");
    const SLiteratureInfo& f = *out[3];
    EXPECT_EQ(f.sTitle, L"Paper 6");
    EXPECT_EQ(f.sAuthors, L"张三, 李四");
    EXPECT_EQ(f.sSource, L" 计算机学报 ");
    EXPECT_EQ(f.sYear, L"2020");
    EXPECT_EQ(EncodeEveryByte(L"ab\t中"), L"%61%62%09%E4%B8%AD");
}

class ScholarSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseLogFolder();
        web.Install({{"BaiduXueshu", sites.BaiduTemplate(false)}, {"PubmedSearch", sites.PubmedSearchTemplate()}});
        CGlobalRes::Instance().SetScholarConfig(vemo::text::Utf8ToWide(ScholarSitesDouble::PageClassesConfig()));
        server = std::make_unique<CWebServiceMgrSrv>();
        ASSERT_TRUE(server->Start(L"127.0.0.1", L"0", AF_INET, SOCK_STREAM, 0));
        ASSERT_TRUE(client.Connect(server->ListeningPort()));
    }
    void TearDown() override { server.reset(); }

    void Ask(const std::wstring& query, int type, int first, int count) {
        CMsgBuffer args;
        args.WriteString(query).WriteInt32(type).WriteInt32(first).WriteInt32(count);
        ASSERT_TRUE(client.SendRequest(5, WebCommandId(WebCommand::ScholarSearch), &args));
        auto reply = client.ReadFrame();
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->status, 1);
        EXPECT_EQ(ReadS(reply->rest), query);
        EXPECT_EQ(reply->rest.ReadInt32(), type);
        EXPECT_EQ(reply->rest.ReadInt32(), 1001);
    }
    struct Note {
        int32_t kind = 0;
        std::wstring query;
        int32_t type = -1, zero = -1, total = -1;
        RecordList<SLiteratureInfo> records;
    };
    Note Next() {
        Note n;
        auto f = client.ReadFrame();
        EXPECT_TRUE(f);
        if (!f) return n;
        EXPECT_EQ(f->sequence, 100);
        n.kind = f->command;
        n.query = ReadS(f->rest);
        n.type = f->rest.ReadInt32();
        n.zero = f->rest.ReadInt32();
        n.total = f->rest.ReadInt32();
        ReadLiteratureListWeb(f->rest, n.records);
        return n;
    }

    vemo::test::CloudGateWebDouble web;
    ScholarSitesDouble sites;
    vemo::test::ScholarQueryDouble query{web.Server(), "/QueryService"};
    std::unique_ptr<CWebServiceMgrSrv> server;
    CommandClient client;
};

TEST_F(ScholarSearchTest, BaiduPagesOfARangeAreGatheredWithTheirOffsets) {
    sites.SetBaiduResults(Results(120), 1230);
    Ask(L"ab", 0, 10, 51);
    Note n = Next();
    EXPECT_EQ(n.kind, 16);
    EXPECT_EQ(n.query, L"ab");
    EXPECT_EQ(n.type, 0);
    EXPECT_EQ(n.zero, 0);
    EXPECT_EQ(n.total, 1230);
    ASSERT_EQ(n.records.size(), 51u);
    EXPECT_EQ(n.records.front()->sTitle, L"Paper 10");
    EXPECT_EQ(n.records.back()->sTitle, L"Paper 60");
    auto log = sites.Log();
    ASSERT_EQ(log.size(), 2u);
    // Every byte of the query is encoded; the fixed offset of the template follows the page.
    EXPECT_NE(log[0].rawQuery.find("wd=%61%62&pn=0&"), std::string::npos) << log[0].rawQuery;
    EXPECT_NE(log[1].rawQuery.find("pn=50&"), std::string::npos) << log[1].rawQuery;

    // Type 1 searches nothing; an unknown type queues nothing (the next note is PubMed's).
    Ask(L"none", 1, 1, 50);
    n = Next();
    EXPECT_EQ(n.kind, 16);
    EXPECT_EQ(n.type, 1);
    EXPECT_EQ(n.total, 0);
    EXPECT_TRUE(n.records.empty());
    Ask(L"ignored", 4, 1, 50);

    ScholarSitesDouble::PubmedArticle a;
    a.title = "Gene <i>x</i>";  // an inline child element: no title text
    a.journal = "Cell";
    a.year = "2020";
    a.month = "Jan";
    a.day = "5";
    a.doi = "10.1/abc";
    a.language = "ENG";
    a.authors = {{"Ann", "Lee"}, {"", "Kim"}};
    a.keywords = {"k1", "k2"};
    ScholarSitesDouble::PubmedArticle b = a;
    b.title = "Second";
    b.month.clear();
    b.day.clear();
    b.language = "chi";
    sites.SetPubmed({a, a, b}, 4321);
    Ask(L"gene", 2, 1, 2);
    n = Next();
    EXPECT_EQ(n.kind, 16);
    EXPECT_EQ(n.query, L"gene");
    EXPECT_EQ(n.type, 2);
    EXPECT_EQ(n.total, 4321);
    ASSERT_EQ(n.records.size(), 2u);
    EXPECT_EQ(n.records[0]->sTitle, L"");
    EXPECT_EQ(n.records[0]->sPubTime, L"5 Jan,2020");
    EXPECT_EQ(n.records[0]->sAuthors, L"Ann Lee; Kim;");
    EXPECT_EQ(n.records[0]->sDOI, L"10.1/abc");
    EXPECT_EQ(n.records[0]->sLCID, L"en");
    EXPECT_EQ(n.records[0]->sKeyWord, L"k1;k2;");
    EXPECT_EQ(n.records[0]->sMedia, L"Cell");
    EXPECT_EQ(n.records[1]->sTitle, L"Second");
    EXPECT_EQ(n.records[1]->sPubTime, L"2020");
    EXPECT_EQ(n.records[1]->sLCID, L"chi");
    log = sites.Log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2].query["usehistory"], "y");
    EXPECT_EQ(log[2].query["term"], "gene");
    EXPECT_EQ(log[3].query["retstart"], "1");
    EXPECT_EQ(log[3].query["retmax"], "2");

    // Type 3: the scholar query service by keyword, reported as kind 17.
    query.Answer("keyword", "graphs", {{{"title", "On Graphs"}}});
    Ask(L"graphs", 3, 1, 10);
    n = Next();
    EXPECT_EQ(n.kind, 17);
    EXPECT_EQ(n.query, L"graphs");
    EXPECT_EQ(n.type, 3);
    EXPECT_EQ(n.zero, 0);
    EXPECT_EQ(n.total, 0);
    ASSERT_EQ(n.records.size(), 1u);
    EXPECT_EQ(n.records[0]->sTitle, L"On Graphs");
    EXPECT_EQ(query.Texts("keyword"), (std::vector<std::string>{"graphs"}));
    // Reported tasks leave the server.
    auto* baidu = dynamic_cast<BaiduServer*>(server->Services().scholar.get());
    ASSERT_TRUE(baidu);
    EXPECT_TRUE(Eventually([&] { return baidu->PendingCount() == 0; }));
}

TEST_F(ScholarSearchTest, FailingSitesStillNotifyAndAStopDropsQueuedSearches) {
    sites.SetFault(ScholarSitesDouble::Fault::Status500);
    Ask(L"x", 2, 1, 5);
    Note n = Next();
    EXPECT_EQ(n.kind, 16);
    EXPECT_EQ(n.total, 0);
    EXPECT_TRUE(n.records.empty());
    sites.SetFault(ScholarSitesDouble::Fault::Hang);
    Ask(L"slow", 0, 1, 50);
    Ask(L"queued", 0, 1, 50);
    // esearch and efetch of the failed search (a 500 page is no result set), then the hang.
    ASSERT_TRUE(Eventually([&] { return sites.Log().size() == 3; }));
    auto begin = std::chrono::steady_clock::now();
    server->Services().scholar->Stop();  // ends the hanging transfer; the queued one is dropped
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
    EXPECT_EQ(sites.Log().size(), 3u);
    // The stopped search still reports what it had; nothing comes for the dropped one.
    n = Next();
    EXPECT_EQ(n.query, L"slow");
    // The worker is done: the next frame is the answer to a new request, no notification.
    ASSERT_TRUE(Eventually([&] { return dynamic_cast<BaiduServer*>(server->Services().scholar.get())->PendingCount() == 0; }));
    ASSERT_TRUE(client.SendRequest(77, WebCommandId(WebCommand::ConnectToWebServer)));
    auto next = client.ReadFrame();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->sequence, 77);
}

}  // namespace

namespace {

TEST_F(ScholarSearchTest, PagesOfARangeFollowItsFirstAndLastIndex) {
    sites.SetBaiduResults(Results(150), 150);
    struct Case {
        int first, count;
        std::vector<std::string> offsets;
        size_t records;
    } cases[] = {
        {1, 50, {"0"}, 50},
        {1, 100, {"0", "50"}, 100},
        {51, 50, {"50"}, 50},
        {51, 0, {}, 0},  // the last page lies before the first: nothing is fetched
    };
    size_t seen = 0;
    for (const Case& c : cases) {
        Ask(L"q", 0, c.first, c.count);
        Note n = Next();
        EXPECT_EQ(n.records.size(), c.records) << c.first << "/" << c.count;
        auto log = sites.Log();
        std::vector<std::string> offsets;
        for (size_t i = seen; i < log.size(); ++i) offsets.push_back(log[i].query["pn"]);
        seen = log.size();
        EXPECT_EQ(offsets, c.offsets) << c.first << "/" << c.count;
    }
}

}  // namespace
