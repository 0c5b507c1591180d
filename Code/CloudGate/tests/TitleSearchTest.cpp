// Commands 162 and 163 behind the real command server: the search handler and the brief
// result page of a loopback literature site (the session cookie carried between them in this
// search's own cookie file), the result table read from the page, rows completed by the
// metadata service (162) or looked up by file name in the query service (163, notification
// 164).
#include <gtest/gtest.h>

#include <mutex>

#include "Code/CloudGate/Server/WebCommands.h"
#include "Code/CloudGate/Server/WebServiceMgrSrv.h"
#include "Code/CloudGate/Services/Url_BriefSearch.h"
#include "Code/CloudGate/Services/VemoServer.h"
#include "Code/CloudGate/tests/NotBuiltServices.h"
#include "tests/harness/CloudGateProcess.h"
#include "Common/Stream/WebRecords.h"
#include "Platform/Text/Unicode.h"
#include "tests/webservice/BriefSiteDouble.h"
#include "tests/webservice/CloudGateWebDouble.h"
#include "tests/webservice/ScholarQueryDouble.h"

using namespace cloudgate::test;
using vemo::test::BriefSiteDouble;

namespace {

std::wstring ReadS(CMsgBuffer& b) {
    std::wstring s;
    b.ReadString(s);
    return s;
}

class MetadataByName : public cloudgate_test::NotBuiltLoginService {
public:
    int GetLiteratureByFilename(const std::wstring& fileName, const std::wstring& dbCode,
                                std::shared_ptr<SLiteratureInfo>& out) override {
        std::lock_guard<std::mutex> g(lock);
        asked.push_back(dbCode + L":" + fileName);
        out->sTitle = L"title of " + fileName;
        return 1;
    }
    std::mutex lock;
    std::vector<std::wstring> asked;
};

TEST(BriefSearchTest, TimeStampAndResultTable) {
    SYSTEMTIME t{};
    t.wYear = 1970;
    t.wMonth = 1;
    t.wDay = 1;
    t.wSecond = 1;
    t.wMilliseconds = 5;
    EXPECT_EQ(MakeTimeStamp(t), L"1005");
    t.wYear = 2026;
    t.wMonth = 12;
    t.wDay = 17;
    t.wHour = 1;
    t.wMinute = 2;
    t.wSecond = 3;
    t.wMilliseconds = 40;
    EXPECT_EQ(MakeTimeStamp(t), L"1797469323040");
    t.wYear = 1969;
    EXPECT_EQ(MakeTimeStamp(t), L"");
    t.wYear = 2000;
    t.wMonth = 13;
    EXPECT_EQ(MakeTimeStamp(t), L"");

    std::vector<std::shared_ptr<SLiteratureInfo>> rows;
    Url_BriefSearch::ParseResultPage(
        vemo::text::Utf8ToWide(BriefSiteDouble::ResultPage({{"F1", "CJFD2001"}, {"", ""}, {"F3", "CMFD"}})), rows);
    ASSERT_EQ(rows.size(), 3u);  // the header row and the other table give nothing
    EXPECT_EQ(rows[0]->sFileName, L"F1");
    EXPECT_NE(rows[0]->sLink.find(L"/Vexta/detail/detail.aspx?QueryID=1&FileName=F1&DbName=CJFD2001&DbCode=VJFQ&pr=ab"),
              std::wstring::npos)
        << vemo::text::WideToUtf8(rows[0]->sLink);
    EXPECT_TRUE(rows[1]->sFileName.empty());
    EXPECT_TRUE(rows[1]->sLink.empty());
    EXPECT_EQ(rows[2]->sFileName, L"F3");
}

class TitleSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseLogFolder();
        web.Install(site.Configuration());
        server = std::make_unique<CWebServiceMgrSrv>();
        server->Services().login = std::make_unique<MetadataByName>();
        login = static_cast<MetadataByName*>(server->Services().login.get());
        ASSERT_TRUE(server->Start(L"127.0.0.1", L"0", AF_INET, SOCK_STREAM, 0));
        ASSERT_TRUE(client.Connect(server->ListeningPort()));
    }
    void TearDown() override { server.reset(); }

    vemo::test::CloudGateWebDouble web;
    BriefSiteDouble site;
    vemo::test::ScholarQueryDouble query{web.Server(), "/QueryService"};
    std::unique_ptr<CWebServiceMgrSrv> server;
    MetadataByName* login = nullptr;
    CommandClient client;
};

TEST_F(TitleSearchTest, QueuedSearchLooksEachFileNameUpOnceAndNotifies) {
    site.SetRows({{"F1", "CJFD"}, {"F2", "CJFD"}, {"F1", "CJFD"}});
    query.Answer("filename", "F1", {{{"title", "One"}}});
    query.Answer("filename", "F2", {{{"title", "Two"}}});
    CMsgBuffer args;
    args.WriteString(L"AB").WriteInt32(7).WriteInt32(9);
    ASSERT_TRUE(client.SendRequest(3, WebCommandId(WebCommand::BriefSearchAsyn), &args));
    auto reply = client.ReadFrame();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 1);
    EXPECT_EQ(reply->rest.GetRemaining(), 0u);

    auto note = client.ReadFrame();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->command, WebCommandId(WebCommand::NotifyTitleSearch));
    EXPECT_EQ(ReadS(note->rest), L"AB");
    EXPECT_EQ(note->rest.ReadInt32(), 7);
    EXPECT_EQ(note->rest.ReadInt32(), 9);
    RecordList<SLiteratureInfo> found;
    ReadLiteratureListWeb(note->rest, found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->sTitle, L"One");
    EXPECT_EQ(found[1]->sTitle, L"Two");
    EXPECT_EQ(note->rest.ReadInt32(), 0);

    auto log = site.Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].query["txt_1_value1"], "%41%42");
    EXPECT_NE(log[0].rawQuery.find("DbCatalog=%E4%B8%AD"), std::string::npos);
    EXPECT_EQ(log[1].cookie, "SID=s1");  // the handler's session reached the brief page
    EXPECT_EQ(log[1].query["keyValue"], "%41%42");
    EXPECT_EQ(site.Rejected(), 0);
    EXPECT_EQ(query.Texts("filename"), (std::vector<std::string>{"F1", "F2"}));
    auto* vemo = dynamic_cast<VemoServer*>(server->Services().titleSearch.get());
    ASSERT_TRUE(vemo);
    EXPECT_TRUE(Eventually([&] { return vemo->PendingCount() == 0; }));
}

TEST_F(TitleSearchTest, DirectSearchCompletesEveryRowAndTwoSearchesKeepTheirSessions) {
    site.SetRows({{"F1", "CJFD2001"}, {"F1", "CJFD2001"}, {"", ""}});
    CMsgBuffer args;
    args.WriteString(L"中").WriteInt32(1).WriteInt32(50);
    ASSERT_TRUE(client.SendRequest(4, WebCommandId(WebCommand::BriefSearch), &args));
    auto reply = client.ReadFrame();
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 1);
    RecordList<SLiteratureInfo> found;
    ReadLiteratureListWeb(reply->rest, found);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0]->sTitle, L"title of f1");
    {
        std::lock_guard<std::mutex> g(login->lock);
        // One metadata request per row, the code cut and mapped, empty names for the bare row.
        EXPECT_EQ(login->asked, (std::vector<std::wstring>{L"CJFQ:f1", L"CJFQ:f1", L":"}));
    }
    auto log = site.Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].query["txt_1_value1"], "%E4%B8%AD");
    EXPECT_NE(log[1].referer.find("/trel/brief/default_result.aspx"), std::string::npos);

    // A second client's search runs on its own session at the same time as a queued one.
    CommandClient other;
    ASSERT_TRUE(other.Connect(server->ListeningPort()));
    CMsgBuffer queued;
    queued.WriteString(L"x").WriteInt32(0).WriteInt32(0);
    ASSERT_TRUE(client.SendRequest(5, WebCommandId(WebCommand::BriefSearchAsyn), &queued));
    ASSERT_TRUE(other.SendRequest(6, WebCommandId(WebCommand::BriefSearch), &args));
    ASSERT_TRUE(other.ReadFrame());
    ASSERT_TRUE(Eventually([&] { return site.Log().size() == 6; }));
    EXPECT_EQ(site.Rejected(), 0);
}

}  // namespace
