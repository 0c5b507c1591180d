// The shared tools of the discovery servers: the request digest, the link keys with the
// database-code table, and the task-server pool with its cooperative stop.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <atomic>
#include <string>
#include <thread>

#include "Code/CloudGate/Services/LinkParse.h"
#include "Code/CloudGate/Services/SignDigest.h"
#include "Code/CloudGate/Services/TaskServer.h"
#include "tests/harness/CloudGateProcess.h"
#include "tests/webservice/LoopbackHttpServer.h"

namespace {

using cloudgate::test::Eventually;

TEST(SignDigestTest, FortyLowerCaseDigitsOfTheBytes) {
    EXPECT_EQ(Sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // The first digest word begins with zeros, which are kept.
    EXPECT_EQ(Sha1Hex("6117"), "00078f66cd4321af437c7d9486bacb3b3b187328");
    for (const char* text : {"a", "timestamp=1&appid=x&appkey=y", "\xB9\xFA\xC7\xE9.pdf"}) {
        std::string digest = Sha1Hex(text);
        EXPECT_EQ(digest.size(), 40u) << text;
        EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
    }
    // Bytes above 127 are hashed unchanged (not re-encoded).
    EXPECT_NE(Sha1Hex("\xE4\xB8\xAD"), Sha1Hex("\xD6\xD0"));
}

TEST(LinkParseTest, TableHoldsFiveHundredCodesOfSixTypes) {
    EXPECT_EQ(DbCodeCount(ELiteratureDbType::Journal), 367u);
    EXPECT_EQ(DbCodeCount(ELiteratureDbType::Newspaper), 24u);
    EXPECT_EQ(DbCodeCount(ELiteratureDbType::Yearbook), 19u);
    EXPECT_EQ(DbCodeCount(ELiteratureDbType::Conference), 48u);
    EXPECT_EQ(DbCodeCount(ELiteratureDbType::Master), 23u);
    EXPECT_EQ(DbCodeCount(ELiteratureDbType::Doctoral), 19u);
    ELiteratureDbType type;
    ASSERT_TRUE(LookupDbCodeType(L"journal", type));
    EXPECT_EQ(type, ELiteratureDbType::Journal);
    ASSERT_TRUE(LookupDbCodeType(L"NEWSPAPER", type));
    EXPECT_EQ(type, ELiteratureDbType::Newspaper);
    ASSERT_TRUE(LookupDbCodeType(L"Conference", type));
    EXPECT_EQ(type, ELiteratureDbType::Conference);
    EXPECT_FALSE(LookupDbCodeType(L"zzzz", type));
}

TEST(LinkParseTest, KeysOfLinks) {
    const std::wstring detail = L"detail.scholar.example/detail";
    struct Case {
        const wchar_t* text;
        const wchar_t* db;
        const wchar_t* file;
    } cases[] = {
        // Both keys, upper case, a code of more than 4 letters: cut, then mapped.
        {L"http://x/download.aspx?FileName=ABCD2001&DbName=CJFDLAST2001&x=1", L"CJFQ", L"abcd2001"},
        {L"dbname=CMFD201701&filename=1017.nh", L"CMFD", L"1017.nh"},
        {L"filename=f1&dbname=cdfd", L"CDFD", L"f1"},
        {L"filename=f1&dbname=ipfdx", L"CPFD", L"f1"},
        // Not in the table: lower case, cut.
        {L"filename=F2&dbname=ZZZZQ", L"zzzz", L"f2"},
        {L"filename=F2&dbname=abc", L"abc", L"f2"},
        // Only one key: the scholar form is tried, which is not there either.
        {L"filename=F3", L"keep", L"keep"},
        {L"dbname=CJFD", L"keep", L"keep"},
        {L"", L"keep", L"keep"},
        // Scholar detail links: as they appear, neither cut nor mapped.
        {L"http://detail.scholar.example/detail/SSJDLONG/ABC123", L"ssjdlong", L"abc123"},
        {L"http://detail.scholar.example/detail/SJES/X9/more", L"sjes", L"x9"},
        {L"http://detail.scholar.example/detail/CJFDLAST", L"cjfdlast", L"keep"},
        {L"http://detail.scholar.example/detail", L"keep", L"keep"},
    };
    for (const Case& c : cases) {
        std::wstring db = L"keep", file = L"keep";
        ParseFileNameAndDbCode(c.text, db, file, 1, 0, detail);
        EXPECT_EQ(db, c.db) << c.text;
        EXPECT_EQ(file, c.file) << c.text;
    }
    // Without truncation or the table.
    std::wstring db, file;
    ParseFileNameAndDbCode(L"filename=a&dbname=CJFDLAST2001", db, file, 0, 1, detail);
    EXPECT_EQ(db, L"cjfdlast2001");
    ParseFileNameAndDbCode(L"filename=a&dbname=CJFDLAST2001", db, file, 0, 0, detail);
    EXPECT_EQ(db, L"CJFQ");
    ParseFileNameAndDbCode(L"filename=a&dbname=newspaper", db, file, 0, 0, detail);
    EXPECT_EQ(db, L"CCND");
}

// A worker that counts what it ran and, for request 7, waits in a transfer to a server that
// never answers until the pool stops.
struct CountingServer;
struct CountingWorker {
    typedef intptr_t RequestType;
    CountingServer* server = nullptr;
    BOOL Initialize(void* param);
    void Execute(RequestType request, void*, OVERLAPPED*);
    void Terminate(void*) {}
};

struct CountingServer {
    CTaskServerPool<CountingWorker> pool{2};
    std::atomic<int> executed{0};
    std::atomic<int> dropped{0};
    std::atomic<int> aborted{0};
    std::atomic<int> initialised{0};
    std::string stallUrl;
};

BOOL CountingWorker::Initialize(void* param) {
    server = static_cast<CountingServer*>(param);
    ++server->initialised;
    return TRUE;
}

void CountingWorker::Execute(RequestType request, void*, OVERLAPPED*) {
    if (!server->pool.Running()) {
        ++server->dropped;
        return;
    }
    if (request == 7) {
        CURL* curl = curl_easy_init();
        STransferStop watch{server->pool.StopFlag(), nullptr};
        ApplyTransferStop(curl, &watch);
        curl_easy_setopt(curl, CURLOPT_URL, server->stallUrl.c_str());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
        if (curl_easy_perform(curl) == CURLE_ABORTED_BY_CALLBACK) ++server->aborted;
        curl_easy_cleanup(curl);
    }
    ++server->executed;
}

TEST(TaskServerPoolTest, StartsOnceRunsQueuedWorkAndStopsATransferCooperatively) {
    vemo::test::LoopbackHttpServer http;
    std::atomic<bool> entered{false};
    http.Route("/stall", [&](const vemo::test::HttpRequest&) {
        entered = true;
        return vemo::test::HttpResponse::Hang();
    });
    CountingServer server;
    server.stallUrl = http.Url("/stall");
    ASSERT_TRUE(server.pool.Start(&server));
    ASSERT_TRUE(server.pool.Start(&server));  // started already: no second pool
    EXPECT_EQ(server.initialised.load(), 2);
    EXPECT_FALSE(server.pool.Queue(0) == FALSE);
    EXPECT_TRUE(Eventually([&] { return server.executed.load() == 1; }));

    ASSERT_TRUE(server.pool.Queue(7));
    ASSERT_TRUE(Eventually([&] { return entered.load(); }));
    auto begin = std::chrono::steady_clock::now();
    server.pool.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
    EXPECT_EQ(server.aborted.load(), 1);
    EXPECT_FALSE(server.pool.Queue(1));  // stopped: nothing is queued
}

}  // namespace
