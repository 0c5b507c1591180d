// Server time against a loopback web-service double whose "Date" header the test controls;
// the service addresses come from the configuration (HostBook).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>

#include "Code/CloudGate/Resources/TimeServer.h"
#include "Platform/System/Time.h"
#include "tests/webservice/CloudGateConfig.h"

namespace {

using vemo::test::AnswerWithHeaders;
using vemo::test::HttpRequest;
using vemo::test::HttpResponse;
using vemo::test::LoopbackHttpServer;

class ServerTime : public testing::Test {
protected:
    void SetUp() override {
        m_server.Route("/odata", [this](const HttpRequest&) { return Current(); });
        m_server.Route("/webapi", [this](const HttpRequest&) { return Current(); });
        vemo::test::UseConfiguration(m_server, {{"OdataUrlWeb", m_server.Url("/odata")},
                                                {"WebApiIp", m_server.Url("/webapi")}});
    }
    void TearDown() override { vemo::platform::SetTickSourceForTests(nullptr); }

    void Answer(HttpResponse r) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_answer = std::move(r);
    }
    HttpResponse Current() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_answer;
    }

    LoopbackHttpServer m_server;
    std::mutex m_lock;
    HttpResponse m_answer = AnswerWithHeaders({});
};

TEST_F(ServerTime, DateHeaderSetsTheClockThatThenAdvancesWithTheTick) {
    Answer(AnswerWithHeaders({{"Date", "Mon, 01 Jan 2024 00:00:00 GMT"}}));
    std::atomic<ULONGLONG> tick{0xFFFFF000ull};  // just below the 32-bit wrap
    vemo::platform::SetTickSourceForTests([&] { return tick.load(); });

    TimeServer server;
    std::wstring date = L"untouched";
    ASSERT_EQ(server.GetServerTime(SERVER_KIND_ODATA, date), 0);
    EXPECT_EQ(date, L" 01 Jan 2024 00:00:00 ");

    CServerClock clock;
    int64_t now = 0;
    EXPECT_FALSE(clock.Now(now));
    ASSERT_EQ(clock.Fetch(SERVER_KIND_ODATA), 0);
    ASSERT_TRUE(clock.Now(now));
    EXPECT_EQ(now, 1704067200);
    tick += 5999;  // past the point where a 32-bit tick wraps
    ASSERT_TRUE(clock.Now(now));
    EXPECT_EQ(now, 1704067205);
    tick += 60ull * 24 * 3600 * 1000;  // 60 days on
    EXPECT_EQ(clock.NowOrLocal(), 1704067200 + 5 + 60LL * 24 * 3600);
    clock.Clear();
    EXPECT_FALSE(clock.Now(now));

    // Each kind asks its own address with its own application header.
    ASSERT_EQ(server.GetServerTime(SERVER_KIND_WEBAPI, date), 0);
    auto seen = m_server.Requests();
    std::vector<std::string> appIds, paths;
    for (const auto& r : seen) {
        if (r.path == "/PelagoIni.xml") continue;
        appIds.push_back(r.headers.at("app_id"));
        paths.push_back(r.path);
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.headers.at("content-type"), "application/json; charset=utf-8");
    }
    EXPECT_EQ(appIds, (std::vector<std::string>{"pelago", "pelago", "lumio"}));
    EXPECT_EQ(paths, (std::vector<std::string>{"/odata", "/odata", "/webapi"}));
}

TEST_F(ServerTime, AnswersWithoutAUsableDate) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> headers;
        int result;
        std::wstring date;
    } cases[] = {
        {{}, 9, L""},
        {{{"date", "Mon, 01 Jan 2024 00:00:00 GMT"}}, 9, L""},  // the name in lower case is not seen
        {{{"Date", "Mon, 01 Jan 2024 00:00:00 GMT"}, {"Last-Date", "x"}}, 9, L""},
        {{{"X-Date", "Sun, 01 Jan 2023 00:00:00 GMT"}, {"Date", "Tue, 15 Dec 2026 05:12:16 GMT"}}, 0,
         L" 15 Dec 2026 05:12:16 "},
    };
    for (const auto& c : cases) {
        Answer(AnswerWithHeaders(c.headers));
        TimeServer server;
        std::wstring date = L"untouched";
        EXPECT_EQ(server.GetServerTime(SERVER_KIND_WEBAPI, date), c.result);
        EXPECT_EQ(date, c.date);
    }
    // A date the parser cannot read leaves the clock unset.
    Answer(AnswerWithHeaders({{"Date", "Mon, someday GMT"}}));
    CServerClock clock;
    EXPECT_EQ(clock.Fetch(SERVER_KIND_WEBAPI), 0);
    EXPECT_FALSE(clock.IsSet());
}

TEST_F(ServerTime, ServiceThatDoesNotAnswerTimesOut) {
    Answer(HttpResponse::Hang());
    TimeServer server;
    std::wstring date = L"untouched";
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(server.GetServerTime(SERVER_KIND_ODATA, date), 28);
    EXPECT_EQ(date, L"untouched");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    CServerClock clock;
    EXPECT_EQ(clock.Fetch(SERVER_KIND_ODATA), 28);
    EXPECT_FALSE(clock.IsSet());
    m_server.Stop();
}

TEST(ServerTimeText, DateTexts) {
    struct Case {
        std::wstring text;
        int64_t seconds;
    } cases[] = {
        {L"Mon, 01 Jan 2024 00:00:00 GMT", 1704067200}, {L" 15 Dec 2026 05:12:16 ", 1797311536},
        {L"1 jan 1970 00:00:00", 0},                    {L"Thu, 29 Feb 2024 12:00:00 GMT", 1709208000},
        {L"", 0},                                       {L"15 Dex 2026 05:12:16", 0},
        {L"15 Dec 2026 25:12:16", 0},                   {L"15 Dec 2026 05:12:16 PST", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ServerTimeToSeconds(c.text), c.seconds);
}

}  // namespace
