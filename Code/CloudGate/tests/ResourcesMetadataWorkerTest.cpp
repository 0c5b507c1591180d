// The downloaded-file metadata service: command 56 tasks looked up by the pool's workers in a
// loopback scholar query service, finished tasks handed to the notify.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "Code/CloudGate/Resources/DLiteratureServer.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Xml/Markup.h"
#include "tests/webservice/CloudGateConfig.h"

namespace {

using vemo::test::HttpRequest;
using vemo::test::HttpResponse;
using vemo::test::LoopbackHttpServer;

std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out.push_back(c);
    }
    return out;
}

// The condition of a query envelope, read the way the service reads it.
std::wstring WhereOf(const std::string& envelope) {
    CMarkup outer;
    if (!outer.SetDoc(vemo::text::Utf8ToWide(envelope))) return L"<bad envelope>";
    if (!outer.FindElem(L"soap:Envelope") || !outer.IntoElem() || !outer.FindElem(L"soap:Body") ||
        !outer.IntoElem() || !outer.FindElem(L"Execute") || !outer.IntoElem() || !outer.FindElem(L"data"))
        return L"<no data>";
    CMarkup inner;
    if (!inner.SetDoc(outer.GetData())) return L"<bad query>";
    if (!inner.FindElem(L"superlink") || !inner.IntoElem() || !inner.FindElem(L"data") || !inner.IntoElem() ||
        !inner.FindElem(L"where"))
        return L"<no where>";
    return inner.GetData();
}

// The service knows the file names "known-*": one record each, titled after the name.
HttpResponse QueryService(const HttpRequest& r) {
    std::wstring where = WhereOf(r.body);
    std::string name = vemo::text::WideToUtf8(where);
    std::string data = "<token>t</token><maxcount>0</maxcount>";
    const std::string prefix = "filename=\"known-";
    if (name.rfind(prefix, 0) == 0) {
        std::string title = name.substr(prefix.size(), name.size() - prefix.size() - 1);
        data = "<token>t</token><maxcount>1</maxcount><pagesize>1</pagesize><articleSet><article type=\"Journal\">"
               "<field name=\"title\">" + Escape(title) + "</field></article></articleSet>";
    }
    std::string inner = "<superlink><request/><response><success>true</success><data>" + data +
                        "</data></response></superlink>";
    return HttpResponse::Answer(200,
                                "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                                "<ExecuteResponse><ExecuteResult>" + Escape(inner) +
                                    "</ExecuteResult></ExecuteResponse></s:Body></s:Envelope>");
}

class MetadataWorker : public testing::Test {
protected:
    void SetUp() override {
        m_web.Route("/superlink/QueryService.svc", QueryService);
        vemo::test::UseConfiguration(m_web, {{"PelagoQueryService", m_web.Url("/superlink/QueryService.svc")}});
        m_server.SetFinishNotify([this](const std::shared_ptr<LiteratureSearchTask>& task) {
            std::lock_guard<std::mutex> lock(m_lock);
            Finished f;
            f.task = task;
            f.busy = task->nBusy;
            f.clients = task->mapSearchClients;
            for (const auto& r : task->vecResults) f.titles.insert(r->sTitle);
            m_finished.push_back(f);
            m_changed.notify_all();
        });
    }

    struct Finished {
        std::shared_ptr<LiteratureSearchTask> task;
        int32_t busy = -1;
        std::map<int32_t, std::wstring> clients;
        std::set<std::wstring> titles;
    };

    bool WaitFinished(size_t n) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_finished.size() >= n; });
    }

    size_t QueriesSeen() {
        size_t n = 0;
        for (const auto& r : m_web.Requests()) n += r.path == "/superlink/QueryService.svc";
        return n;
    }

    LoopbackHttpServer m_web;
    DLiteratureServer m_server;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Finished> m_finished;
};

TEST_F(MetadataWorker, NewNamesAreLookedUpOnceAndReported) {
    ASSERT_TRUE(m_server.Start());
    EXPECT_TRUE(m_server.AddFileSearchTask({L"known-a", L"known-b", L"unknown"}, L"user1", 5, 56, 0));
    ASSERT_TRUE(WaitFinished(1));
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const Finished& f = m_finished[0];
        EXPECT_EQ(f.busy, 0);
        EXPECT_EQ(f.task->nMode, 2);
        EXPECT_EQ(f.task->sUser, L"user1");
        EXPECT_EQ(f.task->setNames.size(), 3u);
        EXPECT_EQ(f.clients, (std::map<int32_t, std::wstring>{{5, L"user1"}}));
        EXPECT_EQ(f.titles, (std::set<std::wstring>{L"a", L"b"}));
    }
    EXPECT_EQ(QueriesSeen(), 3u);  // one query per name; records found, so no second pass

    // A finished look-up frees its names: a second request asks for each of its names again.
    EXPECT_EQ(m_server.RegisteredCount(), 0u);
    EXPECT_TRUE(m_server.AddFileSearchTask({L"known-b", L"known-c"}, L"user2", 6, 56, 1));
    ASSERT_TRUE(WaitFinished(2));
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const Finished& f = m_finished[1];
        EXPECT_EQ(f.task->setNames, (std::set<std::wstring>{L"known-b", L"known-c"}));
        EXPECT_EQ(f.clients, (std::map<int32_t, std::wstring>{{6, L"user2"}}));
        EXPECT_EQ(f.titles, (std::set<std::wstring>{L"b", L"c"}));
        EXPECT_EQ(f.task->nNoReport, 1);
    }
    EXPECT_EQ(QueriesSeen(), 5u);

    // A name that found nothing is asked again (twice per request: a second pass while empty).
    EXPECT_TRUE(m_server.AddFileSearchTask({L"unknown"}, L"user3", 7, 56, 0));
    ASSERT_TRUE(WaitFinished(3));
    EXPECT_EQ(QueriesSeen(), 7u);
    m_server.Stop();
    EXPECT_EQ(m_server.RegisteredCount(), 0u);

    // After a restart the same name is looked up again.
    ASSERT_TRUE(m_server.Start());
    EXPECT_TRUE(m_server.AddFileSearchTask({L"known-a"}, L"user1", 8, 56, 0));
    ASSERT_TRUE(WaitFinished(4));
    m_server.Stop();
}

// A name whose look-up is still running is not asked twice; the newer task of a name is not
// removed by the finish of an older one.
TEST_F(MetadataWorker, PendingNamesAreNotAskedTwice) {
    auto older = std::make_shared<LiteratureSearchTask>();
    older->setNames = {L"known-a"};
    auto newer = std::make_shared<LiteratureSearchTask>();
    newer->setNames = {L"known-a"};
    m_server.TaskMap()[L"known-a"] = newer;
    m_server.OnTaskFinish(older);
    EXPECT_EQ(m_server.RegisteredCount(), 1u);
    ASSERT_TRUE(m_server.Start());
    EXPECT_TRUE(m_server.AddFileSearchTask({L"known-a"}, L"u", 5, 56, 0));
    m_server.Stop();
    EXPECT_EQ(QueriesSeen(), 0u);
    EXPECT_EQ(m_finished.size(), 1u);  // only the older task's finish above
}

TEST_F(MetadataWorker, RefusedCommands) {
    ASSERT_TRUE(m_server.Start());
    EXPECT_FALSE(m_server.AddFileSearchTask({}, L"u", 5, 56, 0));
    EXPECT_FALSE(m_server.AddFileSearchTask({L"known-a"}, L"u", 5, 57, 0));
    m_server.Stop();
    EXPECT_TRUE(m_finished.empty());
    EXPECT_EQ(QueriesSeen(), 0u);
}

// The worker on its own: a request whose task is held by another worker, or whose name is not
// registered, takes nothing; a task that already has candidates is not queried again.
TEST_F(MetadataWorker, WorkerTakesOnlyAFreeTask) {
    auto busy = std::make_shared<LiteratureSearchTask>();
    busy->setNames = {L"known-x"};
    busy->nBusy = 1;
    auto ready = std::make_shared<LiteratureSearchTask>();
    ready->setNames = {L"known-y", L"known-z"};
    ready->nMode = 9;
    ready->vecResults.push_back(std::make_shared<SLiteratureInfo>());
    m_server.TaskMap()[L"known-x"] = busy;
    m_server.TaskMap()[L"known-y"] = ready;
    m_server.TaskMap()[L"known-z"] = ready;

    DLiteratureServerWork worker;
    ASSERT_TRUE(worker.Initialize(&m_server));
    auto request = [](std::set<std::wstring> names) {
        auto* r = new LiteratureSearchRequest;
        r->setNames = std::move(names);
        return r;
    };
    worker.Execute(request({}), &m_server, nullptr);
    worker.Execute(request({L"known-x"}), &m_server, nullptr);
    worker.Execute(request({L"known-y", L"missing"}), &m_server, nullptr);
    EXPECT_TRUE(m_finished.empty());

    worker.Execute(request({L"known-y", L"known-z"}), &m_server, nullptr);
    ASSERT_EQ(m_finished.size(), 1u);
    EXPECT_EQ(m_finished[0].task, ready);
    EXPECT_EQ(ready->nMode, 9);
    EXPECT_EQ(ready->nBusy, 0);
    EXPECT_EQ(QueriesSeen(), 0u);

    // A cancelled task loses its candidates at the finish.
    m_server.TaskMap()[L"known-y"] = ready;
    m_server.TaskMap()[L"known-z"] = ready;
    ready->nErrorCode = 1005;
    worker.Execute(request({L"known-y", L"known-z"}), &m_server, nullptr);
    ASSERT_EQ(m_finished.size(), 2u);
    EXPECT_TRUE(ready->vecResults.empty());

    // A task taken once is not taken by a second request while it is held.
    EXPECT_EQ(m_server.StopTaskByFileName(busy), 0);  // its file name is not registered
}

TEST(QueryEnvelope, NamesCannotLeaveTheirQuotes) {
    struct Case {
        std::wstring name;
        std::wstring where;
    } cases[] = {
        {L"plain", L"filename=\"plain\""},
        {L"a\"b", L"filename=\"a\"\"b\""},
        {L"</where><where>x", L"filename=\"</where><where>x\""},
        {L"&amp; 文件", L"filename=\"&amp; 文件\""},
    };
    for (const auto& c : cases) EXPECT_EQ(WhereOf(Url_QueryService::BuildEnvelope(c.name)), c.where);
}

}  // namespace
