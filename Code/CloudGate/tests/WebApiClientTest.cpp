// The web-API client against the loopback web-API double, in this process: signed URLs, the
// status and transfer rules on real answers, the server clock and the server-time command.
#include <gtest/gtest.h>

#include <json/json.h>

#include <thread>

#include "Code/CloudGate/Resources/TimeServer.h"
#include "Code/CloudGate/Services/Url_WebApi.h"
#include "tests/harness/CloudGateProcess.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Unicode.h"
#include "tests/webservice/CloudGateWebDouble.h"
#include "tests/webservice/WebApiDouble.h"
#include "Common/Log/CxLog.h"
#include "tests/support/TestSupport.h"

using Fault = vemo::test::WebApiDouble::Fault;
using vemo::test::WebApiDouble;

namespace {

const std::wstring kUser = L"u 1&x";
const std::wstring kLogin = L"2019-01-01 10:00:00";

class WebApiClientTest : public ::testing::Test {
protected:
    void SetUp() override { Configure({}); }

    void Configure(std::map<std::string, std::string> extra) {
        extra["WebApiIp"] = api.BaseUrl();
        web.Install(extra);
        CServerClock::WebApi().SetBase(api.Now());
    }

    std::shared_ptr<SLiteratureInfo> Literature(const std::wstring& title) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = title;
        r->sUserId = kUser;
        return r;
    }

    vemo::test::CloudGateWebDouble web;
    WebApiDouble api;
    Url_WebApi client;
};

}  // namespace

TEST_F(WebApiClientTest, SignedUrlEncodesEveryValueAndTheDoubleAcceptsIt) {
    std::wstring url = client.MakeSignedUrl(L"GetLiterofUserUrl", {UrlArg::Raw(EncodeQueryValue(kUser)), UrlArg(2), UrlArg(10)},
                                            kUser, 3, kLogin);
    std::string target = vemo::text::WideToUtf8(url.substr(url.find(L"/lumio")));
    EXPECT_EQ(WebApiDouble::QueryValue(target, "userName"), "u 1&x");
    EXPECT_EQ(WebApiDouble::QueryValue(target, "userId"), "u 1&x");
    EXPECT_EQ(WebApiDouble::QueryValue(target, "x"), "");
    EXPECT_NE(target.find("&logintime=2019-01-01%2010:00:00"), std::string::npos) << target;
    EXPECT_NE(target.find("userName=u%201%26x&page=2&count=10&appId=lumio&timestamp="), std::string::npos);
    EXPECT_EQ(target.find(' '), std::string::npos);

    WebRecords<SLiteratureInfo> out;
    auto result = std::make_shared<SWebApiResult>();
    EXPECT_EQ(client.GetLiteratureofUser(kUser, 3, kLogin, 1, 10, L"2017-06-01 08:30:00", out, result), 0);
    EXPECT_EQ(api.Rejected(), 0);
    auto seen = api.ApiRequests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].target.find("&afterModifyTime=2017-06-01%2008:30:00"), std::string::npos);
    EXPECT_EQ(seen[0].method, "GET");
}

TEST_F(WebApiClientTest, TemplatesWithForeignPlaceholdersAreNotFilled) {
    // Per process configuration: a second configuration is written before any lookup.
    Configure({{"GetAllVunUrl", "%s/api/Vun/GetAllVun?userName=%s%n&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
               {"AddVunUrl", "%s/api/Vun/AddVun?appId=lumio&timestamp=%s&token=%s"}});
    WebRecords<SVunInfo> vuns;
    auto result = std::make_shared<SWebApiResult>();
    EXPECT_EQ(client.GetAllVun(kUser, 1, kLogin, vuns, result), 2);
    auto vun = std::make_shared<SVunInfo>();
    EXPECT_EQ(client.AddVun(vun, kUser, 1, kLogin, result), 3);
    EXPECT_TRUE(api.ApiRequests().empty());
}

TEST_F(WebApiClientTest, TimestampFollowsTheCapturedServerClock) {
    CServerClock::WebApi().Set(1500000000, GetTickCount64() - 2500);
    std::wstring token, stamp;
    client.GetTokenandTimestamp(token, stamp);
    EXPECT_EQ(stamp, L"1500000002");
    EXPECT_EQ(vemo::text::WideToUtf8(token), WebApiToken("1500000002", WebApiAppKey()));
    EXPECT_EQ(WebApiAppKey(), WebApiDouble::kAppKey);

    // A shifted server clock is followed once it was read from the "Date" header.
    api.ShiftClock(3600);
    ASSERT_EQ(CServerClock::WebApi().Fetch(SERVER_KIND_WEBAPI), 0);
    auto result = std::make_shared<SWebApiResult>();
    EXPECT_EQ(client.AddLiterature(Literature(L"t"), kUser, 1, kLogin, result), 0);
    EXPECT_EQ(result->nIsSuccess, 1);
    EXPECT_EQ(api.Rejected(), 0);
    // Without a captured clock the local one is used, which the shifted double refuses.
    CServerClock::WebApi().Clear();
    result = std::make_shared<SWebApiResult>();
    EXPECT_EQ(client.AddLiterature(Literature(L"t"), kUser, 1, kLogin, result), 0);
    EXPECT_EQ(result->nIsSuccess, 0);
    EXPECT_EQ(result->nErrorCode, 401);
    EXPECT_EQ(api.Rejected(), 1);
}

TEST_F(WebApiClientTest, ReadsFollowTheStatusRule) {
    auto link = std::make_shared<SCategoryLiteraInfo>();
    link->sCategoryGuid = L"F1";
    link->sLiterGuid = L"L1";
    auto result = std::make_shared<SWebApiResult>();
    ASSERT_EQ(client.AddCategoryLitera(link, kUser, 1, kLogin, result), 0);
    ASSERT_EQ(result->nIsSuccess, 1);

    struct Case {
        Fault fault;
        int rc;
        size_t links;
        int success;
    };
    const Case cases[] = {
        {Fault::None, 0, 1, 1},         {Fault::Continue, 0, 1, 1},  {Fault::Chunked, 0, 1, 1},
        {Fault::NoContent, 2, 0, 1},    {Fault::EmptyLength, 2, 0, 1}, {Fault::Drop, 2, 0, 1},
        {Fault::Unauthorized, 0, 0, 0}, {Fault::ServerError, 1, 0, 1},
    };
    for (const auto& c : cases) {
        api.SetFault(c.fault);
        WebRecords<SCategoryLiteraInfo> links;
        auto r = std::make_shared<SWebApiResult>();
        EXPECT_EQ(client.GetCategoryLitera(L"F1", kUser, 1, kLogin, 1, 10, links, r), c.rc) << static_cast<int>(c.fault);
        EXPECT_EQ(links.size(), c.links) << static_cast<int>(c.fault);
        EXPECT_EQ(r->nIsSuccess, c.success) << static_cast<int>(c.fault);
    }
    // A status line the answer does not carry leaves no status of an earlier request.
    EXPECT_NE(client.m_iHttpCode, 200);
}

TEST_F(WebApiClientTest, WritesFollowTheTransferRule) {
    struct Case {
        Fault fault;
        int rc;
        int success;
    };
    const Case cases[] = {
        {Fault::Unauthorized, 0, 0}, {Fault::ServerError, 3, 0}, {Fault::Drop, 3, 1},
        {Fault::EmptyLength, 0, 1},  {Fault::Continue, 0, 1},    {Fault::Chunked, 0, 1},
    };
    for (const auto& c : cases) {
        api.SetFault(c.fault);
        auto r = std::make_shared<SWebApiResult>();
        EXPECT_EQ(client.UpdateLiterature(Literature(L"标题"), kUser, 1, kLogin, r), c.rc) << static_cast<int>(c.fault);
        EXPECT_EQ(r->nIsSuccess, c.success) << static_cast<int>(c.fault);
    }
    api.SetFault(Fault::None);
    WebRecords<SWebApiResult> results;
    EXPECT_EQ(client.AddMultiLiterature({Literature(L"a"), Literature(L""), Literature(L"c[J]")}, kUser, 1, kLogin,
                                        results),
              0);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0]->nIsSuccess, 1);
    EXPECT_EQ(results[1]->nIsSuccess, 0);
    EXPECT_EQ(results[1]->nErrorCode, 1001);
    EXPECT_EQ(results[2]->nIsSuccess, 1);
    // Only the array was sent.
    auto posts = api.ApiRequests();
    EXPECT_EQ(posts.back().body.front(), '[');
    EXPECT_EQ(posts.back().body.back(), ']');
    EXPECT_EQ(posts.back().headers["content-type"], "application/json; charset=utf-8");
}

TEST_F(WebApiClientTest, NotesRepliesAndCounts) {
    auto note = std::make_shared<SNoteInfo>();
    note->sNoteGuid = L"N1";
    note->sVunGuid = L"V1";
    note->sKnowledgeId = L"K1";
    note->sTitle = L"笔记 [1]";
    auto result = std::make_shared<SWebApiResult>();
    ASSERT_EQ(client.AddNoteInfo(note, kUser, 1, kLogin, result), 0);
    int count = -1;
    EXPECT_EQ(client.GetNotesNumofVun(L"V1", kUser, 1, kLogin, L"", count, result), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(client.GetNoteCountbyState(L"K1", 0, kUser, 1, kLogin, 0, 0, count, result), 0);
    EXPECT_EQ(count, 1);
    WebRecords<SNoteInfo> notes;
    EXPECT_EQ(client.GetNotesbyKids({L"K2", L"K1"}, L"", kUser, 1, kLogin, notes, result), 0);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->sTitle, L"笔记 [1]");
    // A literature GUID of none is sent as null.
    notes.clear();
    EXPECT_EQ(client.GetNotesByVunandLiter(L"V1", L"", kUser, 1, kLogin, 1, 10, notes, result), 0);
    EXPECT_EQ(notes.size(), 1u);
    EXPECT_EQ(WebApiDouble::QueryValue(api.ApiRequests().back().target, "literatureId"), "null");

    auto reply = std::make_shared<SNoteReply>();
    reply->sNoteGuid = L"N1";
    ASSERT_EQ(client.AddNoteReply(reply, kUser, 1, kLogin, result), 0);
    ASSERT_EQ(reply->sReplyGuid.size(), 32u);
    EXPECT_EQ(client.GetNoteReplyCount(L"N1", kUser, 1, kLogin, count), 0);
    EXPECT_EQ(count, 1);
    auto back = std::make_shared<SNoteReply>();
    EXPECT_EQ(client.GetNoteReplyInfo(reply->sReplyGuid, kUser, 1, kLogin, back), 0);
    EXPECT_EQ(back->sCreateTime, reply->sCreateTime);
    EXPECT_EQ(client.DelMultiNoteReply({L"Z9", reply->sReplyGuid, L"00"}, kUser, 1, kLogin), 0);
    EXPECT_EQ(WebApiDouble::QueryValue(api.ApiRequests().back().target, "replyIDs"),
              "00," + vemo::text::WideToUtf8(reply->sReplyGuid) + ",Z9");
    EXPECT_EQ(client.GetNoteReplyCount(L"N1", kUser, 1, kLogin, count), 0);
    EXPECT_EQ(count, 0);
    // A failed read without result record answers 3 whatever the envelope says.
    api.SetFault(Fault::Unauthorized);
    WebRecords<SNoteReply> replies;
    EXPECT_EQ(client.GetNoteReplyList(L"N1", kUser, 1, kLogin, 1, 10, replies), 3);
    // The count that reads its failure as a write envelope still fails without an answer.
    api.SetFault(Fault::Drop);
    EXPECT_EQ(client.GetNotesNumByVunandLiter(L"V1", L"", kUser, 1, kLogin, count, result), 2);
}

TEST_F(WebApiClientTest, LabelsAttachmentsAndLoginRecord) {
    auto label = std::make_shared<SLabelInfo>();
    label->sNoteGuid = L"N1";
    label->sVunGuid = L"V1";
    label->sLabelText = L"重要";
    auto result = std::make_shared<SWebApiResult>();
    ASSERT_EQ(client.AddNoteLable(label, kUser, 1, kLogin, result), 0);
    WebRecords<SLabelInfo> labels;
    EXPECT_EQ(client.GetLabelsofVun(L"V1", kUser, 1, kLogin, L"", labels, result), 0);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->sLabelText, L"重要");
    EXPECT_EQ(client.DelNoteLable(label, kUser, 1, kLogin, result), 0);
    labels.clear();
    EXPECT_EQ(client.GetLabelsofNote(L"N1", kUser, 1, kLogin, labels, result), 0);
    EXPECT_TRUE(labels.empty());

    auto adjunct = std::make_shared<SAdjunctInfo>();
    adjunct->sFileName = L"附件.pdf";
    adjunct->sMd5 = L"D41D8CD98F00B204E9800998ECF8427E";
    EXPECT_EQ(client.AddAdjunctInfo(adjunct, kUser, 1, kLogin, result), 0);
    EXPECT_EQ(result->nIsSuccess, 1);
    EXPECT_EQ(adjunct->sAdjunctGuid.size(), 32u);
    EXPECT_EQ(adjunct->nServerId, 1);
    EXPECT_EQ(adjunct->sMd5, L"D41D8CD98F00B204E9800998ECF8427E");
    int count = 0;
    EXPECT_EQ(client.GetUserAdjunctInfoCount(kUser, L"", 1, kLogin, count, result), 0);
    EXPECT_EQ(count, 1);

    auto login = std::make_shared<SWebApiResult>();
    EXPECT_EQ(client.GetUserLoginInfo(kUser, 1, login), 0);
    EXPECT_EQ(login->nIsSuccess, 1);
    EXPECT_EQ(vemo::text::WideToUtf8(login->sServerModifyTime).size(), 19u);
    EXPECT_EQ(api.Rejected(), 0);
}

TEST_F(WebApiClientTest, ServerTimeIsTheDateHeaderInChinaTime) {
    api.ShiftClock(1504580645 - api.Now());  // Tue, 05 Sep 2017 03:04:05 GMT
    std::wstring time = L"before";
    ASSERT_EQ(client.GetServerTime(time), 0);
    EXPECT_EQ(time.substr(0, 16), L"2017-09-05 11:04");
    api.ServeDateAtBase(false);
    time = L"kept";
    EXPECT_EQ(client.GetServerTime(time), 3);
    EXPECT_EQ(time, L"kept");
}

TEST_F(WebApiClientTest, DetailedLogLinesCarryNoToken) {
    cloudgate::test::UseLogFolder();
    vemo::test::WriteFile(vemo::test::Root() / "SiteSettings.ini", "[SiteSettings]\r\nNeedWriteDetailLog=1\r\n");
    auto vun = std::make_shared<SVunInfo>();
    vun->sVunName = L"单元";
    auto result = std::make_shared<SWebApiResult>();
    ASSERT_EQ(client.AddVun(vun, kUser, 1, kLogin, result), 0);
    api.SetFault(Fault::Drop);
    EXPECT_EQ(client.UpdateVun(vun, kUser, 1, kLogin, result), 3);
    api.SetFault(Fault::None);
    WebRecords<SLiteratureRelate> states;
    EXPECT_EQ(client.GetLiterReadofFolder(L"F1", kUser, 1, kLogin, 1, 10, states, result), 0);
    EXPECT_NE(api.ApiRequests().back().target.find("&afterModifyTime=2016-6-22%2000:12:12"), std::string::npos);

    CxLog::Instance().Flush();
    std::string logs = cloudgate::test::ReadLogs();
    EXPECT_NE(logs.find("Url_WebApi::Init() 1 \tELAPSE:"), std::string::npos);
    EXPECT_NE(logs.find("添加学习单元：单元请求成功"), std::string::npos);
    EXPECT_NE(logs.find("POST:" + api.BaseUrl() + "/api/Vun/UpdateVun?appId=lumio&timestamp="), std::string::npos);
    EXPECT_NE(logs.find("&token=***&userId="), std::string::npos);
    EXPECT_NE(logs.find("Field:{"), std::string::npos);
    for (const auto& r : api.ApiRequests()) {
        std::string token = WebApiDouble::QueryValue(r.target, "token");
        ASSERT_EQ(token.size(), 40u);
        EXPECT_EQ(logs.find(token), std::string::npos);
    }
}

TEST_F(WebApiClientTest, AStalledAnswerEndedByThePeerIsAFailedTransfer) {
    api.SetFault(Fault::Stall);
    std::thread stopper([&] {
        api.Server().WaitForRequests(1, std::chrono::seconds(20));
        api.Server().Stop();
    });
    WebRecords<SVunInfo> vuns;
    auto result = std::make_shared<SWebApiResult>();
    EXPECT_EQ(client.GetAllVun(kUser, 1, kLogin, vuns, result), 2);
    stopper.join();
    EXPECT_TRUE(vuns.empty());
    EXPECT_EQ(result->nIsSuccess, 1);
}
