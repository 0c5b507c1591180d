// The command server in this process, on a real loopback socket, driven by a client written
// from the frame layout. Services are replaced by small doubles where a case needs an answer.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "Code/CloudGate/Resources/TimeServer.h"
#include "Code/CloudGate/Server/WebCommands.h"
#include "Code/CloudGate/Server/WebServiceMgrSrv.h"
#include "Code/CloudGate/tests/NotBuiltServices.h"
#include "tests/harness/CloudGateProcess.h"
#include "Common/Stream/WebRecords.h"
#include "Platform/Window/Window.h"
#include "tests/webservice/CloudGateWebDouble.h"

using namespace cloudgate::test;

namespace {

constexpr int32_t kNotImplemented = static_cast<int32_t>(0x20001F39);
constexpr int32_t kUnknown = static_cast<int32_t>(0x20001F37);

// The ids without a case, as the command table lists them.
const std::set<int32_t> kGaps = {2,  4,  5,   6,   7,   9,   16,  17,  18,  19,  20,  21, 22,
                                 23, 24, 25,  27,  43,  44,  45,  46,  47,  49,  50,  54, 55,
                                 57, 64, 124, 126, 128, 130, 132, 133, 134, 159, 161, 164};

std::shared_ptr<SLiteratureInfo> Literature(const std::wstring& title) {
    auto r = std::make_shared<SLiteratureInfo>();
    r->sTitle = title;
    return r;
}

RecordList<SLiteratureInfo> ReadLiteratureList(CMsgBuffer& b) {
    RecordList<SLiteratureInfo> v;
    ReadRecordVectorWeb(b, v);
    return v;
}

std::wstring ReadString(CMsgBuffer& b) {
    std::wstring s;
    b.ReadString(s);
    return s;
}

class FakeLiterature : public cloudgate_test::NotBuiltLiteratureService {
public:
    void GetLiteratureSearchResult(const std::wstring&, const std::wstring&, const std::wstring& literature,
                                   RecordList<SLiteratureInfo>& out) override {
        if (literature == L"cached") out = {Literature(L"found before")};
    }
    int AddLiteratureSearchTask(const std::wstring& unit, const std::wstring&, const TextSet& literatures,
                                SOCKET requester, int type, int) override {
        if (literatures.empty() || type != 1) return 0;
        auto task = std::make_shared<LiteratureSearchTask>();
        task->sVunGuid = unit;
        task->sLiterGuid = *literatures.begin();
        task->mapSearchClients[static_cast<int32_t>(requester)] = L"user";
        std::lock_guard<std::mutex> g(lock);
        queued = task;
        return 1;
    }
    std::mutex lock;
    std::shared_ptr<LiteratureSearchTask> queued;
};

class CommandServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseLogFolder();
        web.Install({{"TotalSize", "2048"}});
        server = std::make_unique<CWebServiceMgrSrv>();
    }
    void TearDown() override { server.reset(); }

    void Start() {
        ASSERT_TRUE(server->Start(L"127.0.0.1", L"0", AF_INET, SOCK_STREAM, 0));
        port = server->ListeningPort();
        ASSERT_GT(port, 0);
    }

    // One request, one reply, on a client of its own.
    Frame Ask(int32_t command, const CMsgBuffer* args = nullptr) {
        CommandClient c;
        EXPECT_TRUE(c.Connect(port));
        EXPECT_TRUE(c.SendRequest(7, command, args));
        auto f = c.ReadFrame();
        EXPECT_TRUE(f.has_value()) << "no reply to " << command;
        if (f) return std::move(*f);
        Frame none;
        return none;
    }

    vemo::test::CloudGateWebDouble web;
    std::unique_ptr<CWebServiceMgrSrv> server;
    int port = 0;
};

TEST_F(CommandServerTest, EveryIdAnswersInOrderByTheShapeOfItsCase) {
    Start();
    CommandClient c;
    ASSERT_TRUE(c.Connect(port));
    // Every request is sent before the first reply is read: the replies come back in order.
    std::vector<uint8_t> all;
    std::vector<int32_t> ids;
    for (int32_t id = 0; id <= 200; ++id) {
        if (id == WebCommandId(WebCommand::TerminateServer)) continue;
        ids.push_back(id);
        auto bytes = CommandClient::RequestBytes(1000 + id, id);
        all.insert(all.end(), bytes.begin(), bytes.end());
    }
    ASSERT_TRUE(c.SendBytes(all.data(), all.size()));
    for (int32_t id : ids) {
        auto f = c.ReadFrame();
        ASSERT_TRUE(f) << id;
        EXPECT_EQ(f->word1, 1);
        EXPECT_EQ(f->sequence, 1000 + id);
        ASSERT_EQ(f->command, id);
        if (id == WebCommandId(WebCommand::ConnectToWebServer)) {
            EXPECT_EQ(f->status, 1);
            EXPECT_EQ(f->bytes.size(), 20u);
            continue;
        }
        if (id == WebCommandId(WebCommand::GetServerTime)) {
            // No arguments: the web API's time from the double's "Date" header.
            EXPECT_EQ(f->status, 1);
            EXPECT_EQ(ReadString(f->rest), L"2026-12-15 13:12:16");
            continue;
        }
        EXPECT_EQ(f->status, 0) << id;
        // Without a case: the code and nothing else.
        // With a case: its arguments are missing, and the last error is 0.
        const bool noCase = id > LastServedWebCommand() || kGaps.count(id);
        ASSERT_EQ(f->bytes.size(), 24u) << id;
        EXPECT_EQ(f->rest.ReadInt32(), noCase ? kNotImplemented : kUnknown) << id;
    }
}

TEST_F(CommandServerTest, CachedSearchAnswersAtOnceOtherwiseKind2ReachesOnlyTheRequester) {
    auto* literature = new FakeLiterature;
    server->Services().literature.reset(literature);
    Start();

    CMsgBuffer args;
    args.WriteString(L"UNIT").WriteString(L"cached").WriteString(L"user");
    Frame f = Ask(WebCommandId(WebCommand::SearchLiterature), &args);
    ASSERT_EQ(f.status, 1);
    EXPECT_EQ(ReadString(f.rest), L"UNIT");
    EXPECT_EQ(ReadString(f.rest), L"cached");
    EXPECT_EQ(f.rest.ReadInt32(), 0);
    auto cached = ReadLiteratureList(f.rest);
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_EQ(cached[0]->sTitle, L"found before");

    CommandClient requester, other;
    ASSERT_TRUE(requester.Connect(port));
    ASSERT_TRUE(other.Connect(port));
    CMsgBuffer search;
    search.WriteString(L"UNIT").WriteString(L"LIT1").WriteString(L"user");
    ASSERT_TRUE(requester.SendRequest(8, WebCommandId(WebCommand::SearchLiterature), &search));
    auto reply = requester.ReadFrame();
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 1);
    EXPECT_EQ(ReadString(reply->rest), L"UNIT");
    EXPECT_EQ(ReadString(reply->rest), L"LIT1");
    EXPECT_EQ(reply->rest.ReadInt32(), kWebResultPending);

    std::shared_ptr<LiteratureSearchTask> task;
    {
        std::lock_guard<std::mutex> g(literature->lock);
        task = literature->queued;
    }
    ASSERT_TRUE(task);
    task->vecResults = {Literature(L"candidate")};
    server->NotifyTaskFinished(task);
    EXPECT_TRUE(task->mapSearchClients.empty());

    auto note = requester.ReadFrame();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->sequence, kNotifySequence);
    EXPECT_EQ(note->command, WebCommandId(WebCommand::NotifySearchLiterature));
    EXPECT_EQ(note->status, 1);
    EXPECT_EQ(ReadString(note->rest), L"UNIT");
    EXPECT_EQ(ReadString(note->rest), L"LIT1");
    EXPECT_EQ(note->rest.ReadInt32(), 0);
    auto found = ReadLiteratureList(note->rest);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->sTitle, L"candidate");

    // The other connection's next frame is the answer to its own request.
    ASSERT_TRUE(other.SendRequest(9, WebCommandId(WebCommand::ConnectToWebServer)));
    auto mine = other.ReadFrame();
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->sequence, 9);
}

TEST_F(CommandServerTest, MarkedTaskIsReportedAsKind57) {
    auto* literature = new FakeLiterature;
    server->Services().literature.reset(literature);
    Start();
    CommandClient c;
    ASSERT_TRUE(c.Connect(port));
    CMsgBuffer search;
    search.WriteString(L"U").WriteString(L"L").WriteString(L"user");
    ASSERT_TRUE(c.SendRequest(1, WebCommandId(WebCommand::SearchLiterature), &search));
    ASSERT_TRUE(c.ReadFrame());
    std::shared_ptr<LiteratureSearchTask> task;
    {
        std::lock_guard<std::mutex> g(literature->lock);
        task = literature->queued;
    }
    ASSERT_TRUE(task);
    task->nMode = 2;
    task->sUser = L"下载文件";
    server->NotifyTaskFinished(task);
    auto note = c.ReadFrame();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->command, WebCommandId(WebCommand::NotifyDownloadedFileMetadata));
    EXPECT_EQ(ReadString(note->rest), L"下载文件");
    EXPECT_EQ(note->rest.ReadInt32(), 0);
    EXPECT_TRUE(ReadLiteratureList(note->rest).empty());
    EXPECT_EQ(note->rest.GetRemaining(), 0u);
}

class BroadcastingScholar : public cloudgate_test::NotBuiltScholarSearchService {
public:
    explicit BroadcastingScholar(CWebServiceMgrSrv*& server) : m_server(server) {}
    int Search(const std::wstring& query, int kind, int first, int) override {
        if (kind < 0 || kind > 3) return 0;
        m_server->BroadcastScholarSearch(kind == 3 ? 17 : 16, query, kind, first, {Literature(query)});
        return 0;
    }

private:
    CWebServiceMgrSrv*& m_server;
};

TEST_F(CommandServerTest, ScholarResultReachesEveryConnectionBeforeTheReplyOfItsOwnRequest) {
    CWebServiceMgrSrv* self = server.get();
    server->Services().scholar = std::make_unique<BroadcastingScholar>(self);
    Start();
    CommandClient a, b;
    ASSERT_TRUE(a.Connect(port));
    ASSERT_TRUE(b.Connect(port));
    // b is registered once its own request was answered.
    ASSERT_TRUE(b.SendRequest(1, WebCommandId(WebCommand::ConnectToWebServer)));
    ASSERT_TRUE(b.ReadFrame());

    CMsgBuffer args;
    args.WriteString(L"citation graphs").WriteInt32(1).WriteInt32(20).WriteInt32(10);
    ASSERT_TRUE(a.SendRequest(2, WebCommandId(WebCommand::ScholarSearch), &args));
    for (CommandClient* c : {&a, &b}) {
        auto note = c->ReadFrame();
        ASSERT_TRUE(note);
        EXPECT_EQ(note->sequence, kNotifySequence);
        EXPECT_EQ(note->command, WebCommandId(WebCommand::NotifyScholarSearchPaged));
        EXPECT_EQ(ReadString(note->rest), L"citation graphs");
        EXPECT_EQ(note->rest.ReadInt32(), 1);
        EXPECT_EQ(note->rest.ReadInt32(), 0);
        EXPECT_EQ(note->rest.ReadInt32(), 20);
        EXPECT_EQ(ReadLiteratureList(note->rest).size(), 1u);
    }
    auto reply = a.ReadFrame();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->sequence, 2);
    EXPECT_EQ(ReadString(reply->rest), L"citation graphs");
    EXPECT_EQ(reply->rest.ReadInt32(), 1);
    EXPECT_EQ(reply->rest.ReadInt32(), kWebResultPending);

    // A kind outside 0 to 3 is answered the same way; no notification follows.
    CMsgBuffer odd;
    odd.WriteString(L"q").WriteInt32(9).WriteInt32(0).WriteInt32(1);
    ASSERT_TRUE(a.SendRequest(3, WebCommandId(WebCommand::ScholarSearch), &odd));
    reply = a.ReadFrame();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->sequence, 3);
    EXPECT_EQ(reply->status, 1);
}

struct CountedPayload : SOdataPushNotify {
    explicit CountedPayload(std::atomic<int>& freed) : m_freed(freed) {}
    ~CountedPayload() override { ++m_freed; }
    std::atomic<int>& m_freed;
};

TEST_F(CommandServerTest, PostedNotificationsAreBroadcastOnTheWindowThreadAndFreed) {
    Start();
    CommandClient c;
    ASSERT_TRUE(c.Connect(port));
    ASSERT_TRUE(c.SendRequest(1, WebCommandId(WebCommand::ConnectToWebServer)));
    ASSERT_TRUE(c.ReadFrame());

    std::atomic<int> freed{0};
    std::thread worker([&] {
        auto* unknown = new CountedPayload(freed);
        server->PostToSelf(99, unknown);
        auto* data = new CountedPayload(freed);
        data->sText1 = L"UNIT";
        data->sText2 = L"LIT";
        data->nValue = 5;
        server->PostToSelf(WebCommandId(WebCommand::NotifyOdataLoadPushData), data);
        EXPECT_FALSE(server->PostToSelf(WebCommandId(WebCommand::NotifyOdataLoadPushData), nullptr));
    });
    worker.join();
    // The notify window belongs to this thread: its messages are served here.
    ASSERT_TRUE(Eventually([&] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        return freed.load() == 2;
    }));
    auto note = c.ReadFrame();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->command, WebCommandId(WebCommand::NotifyOdataLoadPushData));
    EXPECT_EQ(ReadString(note->rest), L"UNIT");
    EXPECT_EQ(ReadString(note->rest), L"LIT");
    EXPECT_EQ(note->rest.ReadInt32(), 5);
    EXPECT_EQ(note->rest.ReadInt32(), 0);
    EXPECT_EQ(note->rest.GetRemaining(), 0u);
}

TEST_F(CommandServerTest, BadFramesCloseOnlyTheirConnection) {
    Start();
    CommandClient good;
    ASSERT_TRUE(good.Connect(port));
    ASSERT_TRUE(good.SendRequest(1, WebCommandId(WebCommand::ConnectToWebServer)));
    ASSERT_TRUE(good.ReadFrame());

    // Too short for 1, sequence and command id: no reply, connection closed, then a frame
    // behind it in the same bytes is not served.
    CommandClient shortFrame;
    ASSERT_TRUE(shortFrame.Connect(port));
    const uint8_t bytes[] = {8, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0};
    std::vector<uint8_t> both(bytes, bytes + sizeof(bytes));
    auto next = CommandClient::RequestBytes(2, WebCommandId(WebCommand::ConnectToWebServer));
    both.insert(both.end(), next.begin(), next.end());
    ASSERT_TRUE(shortFrame.SendBytes(both.data(), both.size()));
    size_t received = 99;
    EXPECT_TRUE(shortFrame.WaitClosed(20s, &received));
    EXPECT_EQ(received, 0u);

    // Longer than 64 MiB.
    CommandClient huge;
    ASSERT_TRUE(huge.Connect(port));
    const uint8_t big[] = {0x01, 0x00, 0x00, 0x04, 1, 0, 0, 0};
    ASSERT_TRUE(huge.SendBytes(big, sizeof(big)));
    EXPECT_TRUE(huge.WaitClosed(20s, &received));
    EXPECT_EQ(received, 0u);

    EXPECT_TRUE(Eventually([&] { return server->ConnectionCount() == 1; }));
    ASSERT_TRUE(good.SendRequest(3, WebCommandId(WebCommand::ConnectToWebServer)));
    auto reply = good.ReadFrame();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 1);
}

class RecordingKnowledge : public cloudgate_test::NotBuiltOrgKnowledgeService {
public:
    int QueryViewKnowledge(const std::wstring& text, const SQueryMaskAndOrder& mask,
                           const RecordList<SViewKnowledgeQuery>& conditions, int value1, int value2,
                           RecordList<SViewKnowledgeInfo>& out, int& total) override {
        seenText = text;
        seenMask = mask;
        seenConditions = conditions;
        seenValues = {value1, value2};
        auto item = std::make_shared<SViewKnowledgeInfo>();
        item->nMask = 1;
        item->sTitle = L"item";
        out = {item};
        total = 41;
        return 0;
    }
    std::wstring seenText;
    SQueryMaskAndOrder seenMask;
    RecordList<SViewKnowledgeQuery> seenConditions;
    std::pair<int, int> seenValues;
};

TEST_F(CommandServerTest, KnowledgeQueryReadsItsConditionsAndTrailingValues) {
    auto* knowledge = new RecordingKnowledge;
    server->Services().orgKnowledge.reset(knowledge);
    Start();
    for (int n : {0, 2}) {
        CMsgBuffer args;
        args.WriteString(L"kid").WriteInt32(3).WriteInt32(4).WriteInt32(5).WriteInt32(n);
        for (int i = 0; i < n; ++i) args.WriteInt32(1).WriteInt32(2).WriteString(L"value").WriteInt32(i);
        args.WriteInt32(11).WriteInt32(12);
        Frame f = Ask(WebCommandId(WebCommand::GetViewKnowledgeInfo), &args);
        ASSERT_EQ(f.status, 1) << n;
        EXPECT_EQ(knowledge->seenText, L"kid");
        EXPECT_EQ(knowledge->seenMask.nMask, 3);
        EXPECT_EQ(knowledge->seenMask.nSortDirection, 5);
        ASSERT_EQ(knowledge->seenConditions.size(), static_cast<size_t>(n));
        if (n) {
            EXPECT_EQ(knowledge->seenConditions[1]->nJoin, 1);
        }
        EXPECT_EQ(knowledge->seenValues, std::make_pair(11, 12));
        RecordList<SViewKnowledgeInfo> items;
        ReadRecordVectorWeb(f.rest, items);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0]->sTitle, L"item");
        EXPECT_EQ(f.rest.ReadInt32(), 41);
    }
}

class AnsweringComments : public cloudgate_test::NotBuiltCommentService {
public:
    int GetUserImages(const std::wstring& user, std::vector<std::wstring>& out) override {
        if (user == L"with") out = {L"a.png", L"b.png"};
        return 0;
    }
};

class FailingWebApi : public cloudgate_test::NotBuiltWebApiService {
public:
    int GetAllVun(const S&, int, const S&, RecordList<SVunInfo>&, SWebApiResult& result) override {
        result.nErrorCode = 401;
        return 401;
    }
    int AddVun(const SVunInfo&, const S&, int, const S&, SWebApiResult&) override { return 1234; }
    int UpdateVun(const SVunInfo& vun, const S& userId, int appType, const S& loginTime,
                  SWebApiResult& result) override {
        result.sKey = vun.sVunGuid + L"|" + userId + L"|" + std::to_wstring(appType) + L"|" + loginTime;
        return 0;
    }
};

TEST_F(CommandServerTest, FailureCodesFollowTheTable) {
    server->Services().comment = std::make_unique<AnsweringComments>();
    server->Services().webApi = std::make_unique<FailingWebApi>();
    Start();

    // Command 40: an empty answer leaves the reply without results.
    CMsgBuffer none;
    none.WriteString(L"without");
    Frame f = Ask(WebCommandId(WebCommand::GetUserImageInfo), &none);
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(f.bytes.size(), 20u);
    CMsgBuffer with;
    with.WriteString(L"with");
    f = Ask(WebCommandId(WebCommand::GetUserImageInfo), &with);
    ASSERT_EQ(f.status, 1);
    EXPECT_EQ(f.rest.ReadInt32(), 2);
    EXPECT_EQ(ReadString(f.rest), L"a.png");

    CMsgBuffer identity;
    identity.WriteString(L"user").WriteInt32(2).WriteString(L"2024-01-05 08:03:09");
    // A failed read answers 0x20001F75, not the web API's own code.
    f = Ask(WebCommandId(WebCommand::GetAllVun), &identity);
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.rest.ReadInt32(), static_cast<int32_t>(0x20001F75));

    SVunInfo vun;
    vun.sVunGuid = L"GUID";
    CMsgBuffer write;
    WriteRecordWeb(write, vun);
    write.WriteString(L"user").WriteInt32(2).WriteString(L"2024-01-05 08:03:09");
    // A failed write passes its code on.
    f = Ask(75, &write);
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.rest.ReadInt32(), 1234);
    // A write that succeeds answers its result record, its arguments read in order.
    f = Ask(77, &write);
    ASSERT_EQ(f.status, 1);
    SWebApiResult result;
    ReadRecordWeb(f.rest, result);
    EXPECT_EQ(result.sKey, L"GUID|user|2|2024-01-05 08:03:09");

    // 153 always fails, 154 always answers the configured size.
    f = Ask(WebCommandId(WebCommand::GetAccountNumber), &identity);
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.rest.ReadInt32(), static_cast<int32_t>(0x20001F75));
    f = Ask(WebCommandId(WebCommand::GetTotalSize), &identity);
    ASSERT_EQ(f.status, 1);
    EXPECT_EQ(f.rest.ReadInt32(), 2048);
    ReadRecordWeb(f.rest, result);
    EXPECT_EQ(result.nIsSuccess, 1);
}

TEST_F(CommandServerTest, StartSetsBothServerClocksFromTheDateHeaders) {
    Start();
    EXPECT_TRUE(CWebServiceMgrSrv::IsStarted());
    EXPECT_TRUE(Eventually([] { return CWebServiceMgrSrv::IsListening(); }));
    int64_t odata = 0, webApi = 0;
    ASSERT_TRUE(CServerClock::OData().Now(odata));
    ASSERT_TRUE(CServerClock::WebApi().Now(webApi));
    EXPECT_GE(odata, vemo::test::CloudGateWebDouble::kServerSeconds);
    EXPECT_LT(odata, vemo::test::CloudGateWebDouble::kServerSeconds + 600);
    EXPECT_GE(webApi, vemo::test::CloudGateWebDouble::kServerSeconds);
    ASSERT_EQ(web.RequestsTo("/odata/").size(), 1u);
    EXPECT_EQ(web.RequestsTo("/odata/")[0].headers["app_id"], "pelago");
    ASSERT_EQ(web.RequestsTo("/webapi/").size(), 1u);
    EXPECT_EQ(web.RequestsTo("/webapi/")[0].headers["app_id"], "lumio");
}

}  // namespace
