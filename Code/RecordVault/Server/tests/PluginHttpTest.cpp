// The browser plug-in service of the real data server, with curl (and, where a request must
// stay open or be cut, a plain socket) as the client: "/SaveRefs" and "/AttachFile" with their
// notices on port 7995, the reply bytes, request heads and bodies the transport must cope
// with, and the requests it refuses.

#include <mysql.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/wait.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "Code/RecordVault/Server/PluginHttp.h"
#include "Code/RecordVault/Server/tests/support/InDatabase.h"
#include "Code/RecordVault/Server/tests/support/OtherAccount.h"
#include "Code/RecordVault/Server/tests/support/ServerFixture.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/DbSettings.h"
#include "Code/RecordVault/Storage/StoragePaths.h"
#include "Common/Stream/CMsgBuffer.h"
#include "Header/Records/SharedRecords.h"
#include "Common/Stream/RecordCodec.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/System/Registry.h"
#include "tests/support/NeededTools.h"

using namespace recordvault_test;
namespace fs = std::filesystem;

namespace {

const std::string kOkReply =
    "HTTP/1.1 200 OK\r\nServer: vemohttpd/0.1.0\r\nConnection: close\r\nContent-Type: json\r\n"
    "Content-Length: 26\r\n\r\n{\"msg\":\"ok\",\"status\":200}\n";
const std::string kNotFoundReply =
    "HTTP/1.1 404 NOT FOUND\r\nServer: vemohttpd/0.1.0\r\nConnection: close\r\nContent-Type: json\r\n"
    "Content-Length: 18\r\n\r\n{ msg: not found }";

std::string Base64(const std::string& in) {
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        unsigned v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
        out += {a[v >> 18], a[(v >> 12) & 63], a[(v >> 6) & 63], a[v & 63]};
    }
    if (i + 1 == in.size()) {
        unsigned v = uint8_t(in[i]) << 16;
        out += {a[v >> 18], a[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == in.size()) {
        unsigned v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8);
        out += {a[v >> 18], a[(v >> 12) & 63], a[(v >> 6) & 63], '='};
    }
    return out;
}

// Raw HTTP over a plain socket: what was sent is answered (or not) exactly as read.
class RawHttp {
public:
    explicit RawHttp(int port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RawHttp() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool ok() const { return m_fd >= 0; }
    bool Send(const std::string& s) {
        size_t sent = 0;
        while (sent < s.size()) {
            ssize_t n = ::send(m_fd, s.data() + sent, s.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    void EndSending() { ::shutdown(m_fd, SHUT_WR); }
    // Everything until the server closes, or what came by the deadline.
    std::string ReadAll(int timeoutMs = 30000) {
        std::string out;
        char buf[4096];
        for (;;) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) break;
            ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            out.append(buf, static_cast<size_t>(n));
        }
        return out;
    }
    // True when nothing arrives within the short wait (the request is left unanswered).
    bool Silent(int waitMs = 500) {
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, waitMs) == 0;
    }

private:
    int m_fd = -1;
};

// A unit of the user with a folder that holds the literature; the unit's GUID.
std::string AddSecondUnit(DBClient* db, const std::wstring& literature, const std::wstring& name) {
    auto vun = std::make_shared<SVunInfo>();
    vun->sVunName = name;
    vun->sUserId = L"tester";
    std::wstring vunId, link;
    if (db->AddVun(vun, L"tester", vunId) != 0) return "failed";
    auto folder = std::make_shared<SLiteratureFolder>();
    folder->sCategoryName = L"Folder";
    folder->sVunGuid = vunId;
    folder->sUserId = L"tester";
    folder->sCategoryGuid = NewGuidString();
    if (db->AddCategory(folder, vunId, L"tester") != 0 ||
        db->AddCategoryLitera(link, vunId, folder->sCategoryGuid, L"tester", literature) != 0)
        return "failed";
    return WideToUtf8(vunId);
}

// The stored title and summary of a literature, and the number of queued sync tasks.
std::string Stored(DBClient* db, const std::wstring& literature) {
    std::shared_ptr<SLiteratureInfo> rec;
    if (db->GetLiteratureInfo(rec, L"tester", literature, L"BroswerImport", -1, -1) != 0 || !rec) return "failed";
    std::string tasks = "?";
    if (MYSQL* conn = db->GetConnect()) {
        if (mysql_query(conn, "select count(*) from task") == 0) {
            if (MYSQL_RES* r = mysql_store_result(conn)) {
                if (MYSQL_ROW row = mysql_fetch_row(r)) tasks = row[0];
                mysql_free_result(r);
            }
        }
        db->ReleaseConnect(conn);
    }
    return WideToUtf8(rec->sTitle) + "|" + WideToUtf8(rec->sSummary) + "|tasks " + tasks;
}

}  // namespace

class PluginHttp : public QuickServerTest {
protected:
    void SetUp() override {
        QuickServerTest::SetUp();
        // The user the main program remembers.
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"software\\Ostar\\Vemo Lumio\\SyncroSet", 0, nullptr, 0,
                                  KEY_READ | KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const std::wstring v = vemo::switchboard::ShiftScramble(L"tester");
        ASSERT_EQ(RegSetValueExW(key, L"SyncroName", 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                                 static_cast<DWORD>((v.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        ASSERT_TRUE(StartReady(server));
        ASSERT_TRUE(Connect(observer));
        ASSERT_TRUE(observer.Ping(1, 1));
    }

    int HttpPort() const { return vemo::platform::LoopbackPort(7998); }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(HttpPort()) + path;
    }

    // curl's whole reply (head and body) to a POST of the body file's bytes.
    std::string Curl(const std::string& path, const std::string& body, const std::vector<std::string>& extra = {}) {
        const std::string bodyFile = Root() + "/curl-body.bin", outFile = Root() + "/curl-out.bin";
        vemo::test::WriteFile(bodyFile, body);
        std::vector<std::string> args = {"-s", "-i", "--max-time", "60", "-H", "Expect:", "--data-binary",
                                         "@" + bodyFile, "-o", outFile};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(Url(path));
        if (vemo::test::RunProgram("/usr/bin/curl", args) != 0) return "curl failed";
        return vemo::test::ReadFile(outFile);
    }

    std::string SaveRefs(const std::string& json, const std::vector<std::string>& extra = {}) {
        return Curl("/SaveRefs", "Refs=" + Base64(json), extra);
    }

    // The next notice on the observer: its id and payload.
    bool NextNotice(int32_t id, CMsgBuffer& payload) {
        SFrame f;
        if (!observer.Read(f)) return false;
        if (f.id != id) {
            ADD_FAILURE() << "notice " << f.id << " instead of " << id;
            return false;
        }
        payload.WriteBytes(reinterpret_cast<const BYTE*>(f.body.data()), static_cast<DWORD>(f.body.size()));
        payload.SetCursor(0);
        return true;
    }

    bool NextImport(SLiteratureInfo& rec) {
        CMsgBuffer b;
        if (!NextNotice(10166, b)) return false;
        ReadLiteratureInfo(b, rec);
        std::wstring unit, folder;
        b.ReadString(unit).ReadString(folder);
        EXPECT_EQ(unit, L"BroswerImport");
        EXPECT_EQ(folder, L"BroswerImport");
        return true;
    }

    ::testing::AssertionResult NothingWaiting() {
        if (!observer.Send(10001, 999, 1)) return ::testing::AssertionFailure() << "send failed";
        SFrame f;
        if (!observer.Read(f)) return ::testing::AssertionFailure() << "no frame";
        if (f.id != 10001) return ::testing::AssertionFailure() << "frame " << f.id << " was waiting";
        return ::testing::AssertionSuccess();
    }

    // With the server stopped, a unit of that name holding the literature is stored; then the
    // server runs again with the observer connected. The unit's GUID, or "failed".
    std::string AddUnitWhileStopped(const std::wstring& literature, const std::wstring& name) {
        observer.Close();
        server.Kill();
        const std::string unit = InDatabase([&](DBClient* db) { return AddSecondUnit(db, literature, name); });
        if (!StartReady(server) || !Connect(observer) || !observer.Ping(1, 1)) return "failed";
        return unit;
    }

    ChildProcess server;
    FrameClient observer;
};

TEST_F(PluginHttp, SaveRefsStoresNotifiesAndUpdatesOnlyTheFieldsItCarries) {
    EXPECT_EQ(SaveRefs("[]"), kOkReply);
    EXPECT_TRUE(NothingWaiting());
    // A null element is a record with every field empty.
    EXPECT_EQ(SaveRefs("[null]"), kOkReply);
    SLiteratureInfo empty;
    ASSERT_TRUE(NextImport(empty));
    EXPECT_TRUE(empty.sTitle.empty());

    const std::string first =
        R"([{"uuid":"AAAA0000BBBB1111CCCC2222DDDD3333","sTitle":"标题 One","sSummary":"kept","sAuthors":"A. Author",)"
        R"("nDownloadNum":"5x"},{"sTitle":"Two","sYear":"2020"}])";
    EXPECT_EQ(SaveRefs(first), kOkReply);
    SLiteratureInfo a, b;
    ASSERT_TRUE(NextImport(a));
    ASSERT_TRUE(NextImport(b));
    EXPECT_EQ(a.sLiterGuid, L"AAAA0000BBBB1111CCCC2222DDDD3333");
    EXPECT_EQ(a.sTitle, L"标题 One");
    EXPECT_EQ(a.nDownloadNum, 5);
    EXPECT_EQ(b.sTitle, L"Two");
    EXPECT_FALSE(b.sLiterGuid.empty());

    // The same uuid again, without a summary: the stored literature is updated, not doubled,
    // and its summary stays.
    EXPECT_EQ(SaveRefs(R"([{"uuid":"AAAA0000BBBB1111CCCC2222DDDD3333","sTitle":"One, again"}])"), kOkReply);
    SLiteratureInfo again;
    ASSERT_TRUE(NextImport(again));
    EXPECT_EQ(again.sLiterGuid, a.sLiterGuid);
    EXPECT_EQ(again.sTitle, L"One, again");
    EXPECT_EQ(again.nMask & (1 << 8), 0) << "the summary was not sent and is not written";

    // Percent-encoded "=" and a target with a query and a fragment.
    EXPECT_EQ(Curl("/SaveRefs?x=1#top", "Refs%3D" + Base64("[]")), kOkReply);
    EXPECT_TRUE(NothingWaiting());
    // What is stored: the new title, the summary kept, and no upload task.
    observer.Close();
    server.Kill();
    EXPECT_EQ(InDatabase([](DBClient* db) { return Stored(db, L"AAAA0000BBBB1111CCCC2222DDDD3333"); }),
              "One, again|kept|tasks 0");
}

TEST_F(PluginHttp, RequestsThatCannotBeServedGetTheirMessages) {
    struct Case {
        std::string path, body, reply;
    };
    auto reply501 = [](const std::string& msg) {
        const std::string body = "{\"msg\":\"" + msg + "\",\"status\":500}\n";
        return "HTTP/1.1 501 Method Not Implemented\r\nServer: vemohttpd/0.1.0\r\nConnection: close\r\n"
               "Content-Type: json\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    const Case cases[] = {
        {"/saverefs", "Refs=" + Base64("[]"), reply501("uri resource not found")},
        {"/SaveRefs", "Data=" + Base64("[]"), reply501("body data is not complete")},
        {"/SaveRefs", "Refs=" + Base64("[{"), reply501("json parser error")},
        {"/SaveRefs", "Refs=" + Base64(R"([{"sTitle":"N","nDownloadNum":5}])"),
         reply501("json parser error:Type is not convertible to string")},
        {"/AttachFile", Base64("{nope"), reply501("reader.parse false")},
        {"/AttachFile", Base64(R"({"uuid":7,"FileName":"/x"})"), reply501("json error")},
        {"/AttachFile", Base64(R"({"uuid":"NOSUCHRECORD","FileName":"/x"})"),
         reply501("copyfile failed : getcell error")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + c.body);
        EXPECT_EQ(Curl(c.path, c.body), c.reply);
    }
    EXPECT_TRUE(NothingWaiting());
}

TEST_F(PluginHttp, AttachFileCopiesARegularFileWithoutExecuteBitsOnlyAndKeepsAnExistingCopy) {
    ASSERT_EQ(SaveRefs(R"([{"uuid":"FEED0000FEED0000FEED0000FEED0000","sTitle":"With file"}])"), kOkReply);
    SLiteratureInfo rec;
    ASSERT_TRUE(NextImport(rec));

    const std::string file = Root() + "/paper one.pdf";
    vemo::test::WriteFile(file, "first content");
    fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);  // 0755
    auto attach = [&](const std::string& path) {
        return Curl("/AttachFile",
                    Base64(R"({"uuid":"FEED0000FEED0000FEED0000FEED0000","FileName":")" + path + "\"}"));
    };
    ASSERT_EQ(attach(file), kOkReply);
    CMsgBuffer b;
    ASSERT_TRUE(NextNotice(10164, b));
    std::wstring literature, unit, destination;
    b.ReadString(literature).ReadString(unit).ReadString(destination);
    EXPECT_EQ(literature, L"FEED0000FEED0000FEED0000FEED0000");
    EXPECT_EQ(unit, L"BroswerImport");
    EXPECT_NE(destination.find(L"tester\\Literature\\BroswerImport\\paper one.pdf"), std::wstring::npos);

    // The copy lies in the unit's folder under the sync folder.
    std::string copy;
    for (auto& e : fs::recursive_directory_iterator(Root()))
        if (e.path().filename() == "paper one.pdf" && e.path().parent_path().filename() == "BroswerImport")
            copy = e.path().string();
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(vemo::test::ReadFile(copy), "first content");
    // A document to open, never a program to run: the copy has the file's modes but execute.
    EXPECT_EQ(fs::status(copy).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                                  fs::perms::others_read);

    // Again with other content: the copy there is kept, and the request still succeeds.
    vemo::test::WriteFile(file, "second content");
    ASSERT_EQ(attach(file), kOkReply);
    ASSERT_TRUE(NextNotice(10164, b));
    EXPECT_EQ(vemo::test::ReadFile(copy), "first content");

    // Devices, folders and links are not taken.
    const std::string link = Root() + "/link.pdf";
    fs::create_symlink(file, link);
    for (const std::string& path : {std::string("/dev/zero"), Root(), link}) {
        SCOPED_TRACE(path);
        EXPECT_NE(attach(path).find("copyfile failed : not a regular file"), std::string::npos);
    }
    EXPECT_TRUE(NothingWaiting());
}

TEST_F(PluginHttp, RequestsWithoutAUsableLengthAreAnsweredOnlyWhenTheClientEnds) {
    const std::string heads[] = {
        "GET /SaveRefs HTTP/1.1\r\nHost: x\r\n\r\n",
        "POST /SaveRefs HTTP/1.1\r\ncontent-length: 9\r\n\r\nRefs=W10=",
        "POST /SaveRefs HTTP/1.1\r\nContent-Length: abc\r\n\r\nRefs=W10=",
        "NOPE / HTTP/1.1\r\n\r\n",
    };
    for (const std::string& h : heads) {
        SCOPED_TRACE(h);
        RawHttp c(HttpPort());
        ASSERT_TRUE(c.ok());
        ASSERT_TRUE(c.Send(h));
        EXPECT_TRUE(c.Silent());
        c.EndSending();
        EXPECT_EQ(c.ReadAll(), kNotFoundReply);
    }
}

TEST_F(PluginHttp, BodiesAreCutAtTheAnnouncedLengthAndMayComeInPieces) {
    {
        // "12abc" announces 12 bytes; what follows them is not part of the body.
        RawHttp c(HttpPort());
        ASSERT_TRUE(c.Send("POST /SaveRefs HTTP/1.1\r\nContent-Length:  9abc\r\n\r\nRefs=W10=garbage"));
        EXPECT_EQ(c.ReadAll(), kOkReply);
    }
    {
        // A head longer than one read, and a body in pieces.
        RawHttp c(HttpPort());
        ASSERT_TRUE(c.Send("POST /SaveRefs HTTP/1.1\r\nX-Pad: " + std::string(5000, 'p') + "\r\n"));
        ASSERT_TRUE(c.Send("Content-Length: 9\r\n\r\nRefs"));
        EXPECT_TRUE(c.Silent(200));
        ASSERT_TRUE(c.Send("=W10="));
        EXPECT_EQ(c.ReadAll(), kOkReply);
    }
    {
        // keep-alive: answered, and the connection stays open until the client ends it.
        RawHttp c(HttpPort());
        ASSERT_TRUE(c.Send("POST /SaveRefs HTTP/1.1\r\nConnection: keep-alive\r\nContent-Length: 9\r\n\r\nRefs=W10="));
        std::string got;
        ASSERT_TRUE(WaitUntil(kDeadline, [&] {
            got += c.ReadAll(100);
            return got.size() >= kOkReply.size();
        }));
        EXPECT_EQ(got, kOkReply);
        c.EndSending();
        EXPECT_EQ(c.ReadAll(), kNotFoundReply);
    }
    // A 20 MB body (text ends at its first NUL).
    std::string big = "Refs=" + Base64("[]");
    big.resize(20u << 20, '\0');
    EXPECT_EQ(Curl("/SaveRefs", big), kOkReply);
}

TEST_F(PluginHttp, WebPagesAreRefusedAndExtensionsServed) {
    for (const std::string origin : {"https://evil.example", "http://127.0.0.1:8080", "null"}) {
        SCOPED_TRACE(origin);
        const std::string reply = SaveRefs(R"([{"sTitle":"injected"}])", {"-H", "Origin: " + origin});
        EXPECT_EQ(reply.rfind("HTTP/1.1 403 Forbidden\r\n", 0), 0u) << reply;
    }
    EXPECT_TRUE(NothingWaiting());
    EXPECT_EQ(SaveRefs(R"([{"sTitle":"from the extension"}])", {"-H", "Origin: chrome-extension://abcdef"}),
              kOkReply);
    SLiteratureInfo rec;
    ASSERT_TRUE(NextImport(rec));
    EXPECT_EQ(rec.sTitle, L"from the extension");
}

TEST_F(PluginHttp, AttachFileCopiesIntoEveryUnitThatHoldsTheRecord) {
    const std::wstring id = L"0123456789ABCDEF0123456789ABCDEF";
    ASSERT_EQ(SaveRefs(R"([{"uuid":"0123456789ABCDEF0123456789ABCDEF","sTitle":"Twice"}])"), kOkReply);
    SLiteratureInfo rec;
    ASSERT_TRUE(NextImport(rec));
    const std::string unitText = AddUnitWhileStopped(id, L"Unit Two");
    ASSERT_NE(unitText, "failed");
    const std::wstring unit = Utf8ToWide(unitText);

    const std::string file = Root() + "/two.pdf";
    vemo::test::WriteFile(file, "twice");
    ASSERT_EQ(Curl("/AttachFile", Base64(R"({"uuid":"0123456789ABCDEF0123456789ABCDEF","FileName":")" + file + "\"}")),
              kOkReply);
    std::set<std::wstring> units, destinations;
    for (int i = 0; i < 2; ++i) {
        CMsgBuffer b;
        ASSERT_TRUE(NextNotice(10164, b));
        std::wstring literature, u, destination;
        b.ReadString(literature).ReadString(u).ReadString(destination);
        EXPECT_EQ(literature, id);
        units.insert(u);
        destinations.insert(destination);
    }
    EXPECT_EQ(units, (std::set<std::wstring>{L"BroswerImport", unit}));
    EXPECT_EQ(destinations.size(), 2u);
    std::set<std::string> folders;
    for (auto& e : fs::recursive_directory_iterator(Root()))
        if (e.path().filename() == "two.pdf" && e.path().parent_path() != fs::path(Root())) {
            EXPECT_EQ(vemo::test::ReadFile(e.path().string()), "twice");
            folders.insert(e.path().parent_path().filename().string());
        }
    EXPECT_EQ(folders, (std::set<std::string>{"BroswerImport", "Unit Two_" + WideToUtf8(unit)}));
    EXPECT_TRUE(NothingWaiting());
}

TEST_F(PluginHttp, AnUnfinishedRequestDelaysNoOtherClient) {
    RawHttp slow(HttpPort());
    ASSERT_TRUE(slow.Send("POST /SaveRefs HTTP/1.1\r\nContent-Length: 9\r\n\r\nRefs="));
    EXPECT_EQ(SaveRefs("[]"), kOkReply);
    EXPECT_TRUE(slow.Silent(100));
    ASSERT_TRUE(slow.Send("W10="));
    EXPECT_EQ(slow.ReadAll(), kOkReply);
}

TEST_F(PluginHttp, AnOverlongHeadIsAnsweredAtOnce) {
    RawHttp c(HttpPort());
    ASSERT_TRUE(c.ok());
    // One byte past the bound, and no end of the head: the reply comes without waiting for
    // the client to end.
    ASSERT_TRUE(c.Send("POST /SaveRefs HTTP/1.1\r\nX-Pad: " + std::string(65536, 'p')));
    const std::string reply = c.ReadAll();
    EXPECT_EQ(reply.rfind("HTTP/1.1 431 Request Header Fields Too Large\r\n", 0), 0u) << reply.substr(0, 200);
    EXPECT_NE(reply.find("{\"msg\":\"request header too large\",\"status\":431}\n"), std::string::npos);
}

TEST_F(PluginHttp, ABurstOfClientsIsServed) {
    // More clients than a small backlog holds, all connecting before any is served.
    constexpr int kClients = 48;
    std::vector<std::unique_ptr<RawHttp>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<RawHttp>(HttpPort()));
        ASSERT_TRUE(clients.back()->ok()) << "client " << i;
    }
    for (auto& c : clients) ASSERT_TRUE(c->Send("POST /SaveRefs HTTP/1.1\r\nContent-Length: 9\r\n\r\nRefs=W10="));
    // The requests are served in no set order and each writes to the database, so the first
    // client may wait for all the others: its wait is the whole burst's.
    for (auto& c : clients) EXPECT_EQ(c->ReadAll(180000), kOkReply);
}

// The listener alone, with a handler that ends each connection at its first bytes: the
// handler lets go of a connection while its socket is still open. Closed first, the socket's
// number could come back with the next connection before the late close, which then took that
// connection's state away, and its request was never answered.
TEST(PluginListener, AConnectionEndsInItsHandlerWhileItsSocketIsStillOpen) {
    struct Ending : http_vemo::IHttpServerHandler {
        std::mutex lock;
        std::condition_variable ended;
        int closes = 0, openAtClose = 0;
        void OnHttpConnect(SOCKET) override {}
        void OnHttpData(const char*, int, SOCKET, int32_t* closeAfter) override { *closeAfter = 1; }
        void OnHttpError(SOCKET, int) override {}
        void OnHttpClose(SOCKET s) override {
            int type = 0;
            socklen_t size = sizeof type;
            const bool open = ::getsockopt(static_cast<int>(s), SOL_SOCKET, SO_TYPE, &type, &size) == 0;
            std::lock_guard<std::mutex> g(lock);
            ++closes;
            openAtClose += open ? 1 : 0;
            ended.notify_all();
        }
    } handler;
    http_vemo::CHttpServerImpl<http_vemo::IHttpServerHandler, 2048> listener;
    listener.SetHandler(&handler);
    const int port = vemo::platform::LoopbackPort(7998);
    ASSERT_TRUE(listener.Start("localhost", port, AF_INET));
    constexpr int kConnections = 20;
    for (int i = 0; i < kConnections; ++i) {
        RawHttp c(port);
        ASSERT_TRUE(c.ok());
        ASSERT_TRUE(c.Send("x"));
        EXPECT_EQ(c.ReadAll(), "");  // ended unanswered
    }
    std::unique_lock<std::mutex> g(handler.lock);
    ASSERT_TRUE(handler.ended.wait_for(g, std::chrono::seconds(30), [&] { return handler.closes == kConnections; }));
    EXPECT_EQ(handler.openAtClose, kConnections);
    g.unlock();
    listener.Stop();
}

// The threads of a process, from /proc.
int ThreadsOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
    return -1;
}

// As many descriptors as the account allows (a test of many connections holds them all).
void RaiseOwnDescriptorLimit() {
    struct rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Many idle connections take no thread each, and past the bound the one idle the longest is
// closed for the new one; the newest is still served.
TEST(PluginListener, IdleConnectionsTakeNoThreadAndTheOldestIdleMakesRoom) {
    RaiseOwnDescriptorLimit();
    struct Answering : http_vemo::IHttpServerHandler {
        void OnHttpConnect(SOCKET) override {}
        void OnHttpData(const char*, int, SOCKET s, int32_t* closeAfter) override {
            ::send(static_cast<int>(s), "ok", 2, MSG_NOSIGNAL);
            *closeAfter = 1;
        }
        void OnHttpError(SOCKET, int) override {}
        void OnHttpClose(SOCKET) override {}
    } handler;
    http_vemo::CHttpServerImpl<http_vemo::IHttpServerHandler, 2048> listener;
    listener.SetHandler(&handler);
    const int port = vemo::platform::LoopbackPort(7998);
    ASSERT_TRUE(listener.Start("localhost", port, AF_INET));
    const size_t most = listener.MostConnections();
    const int threadsBefore = ThreadsOf(getpid());
    std::vector<std::unique_ptr<RawHttp>> idle;
    for (size_t i = 0; i < most + 40; ++i) {
        idle.push_back(std::make_unique<RawHttp>(port));
        ASSERT_TRUE(idle.back()->ok()) << i;
        // Each is taken in before the next, so that their age is their order.
        for (int wait = 0; wait < 2000 && listener.OpenConnections() < std::min(i + 1, most); ++wait) Sleep(1);
    }
    EXPECT_LE(ThreadsOf(getpid()), threadsBefore + 1);
    EXPECT_EQ(listener.OpenConnections(), most);
    // The first forty were closed, the later ones are still open.
    for (size_t i = 0; i < 40; ++i) EXPECT_EQ(idle[i]->ReadAll(5000), "") << i;
    EXPECT_TRUE(idle[40]->Silent(50));
    RawHttp last(port);
    ASSERT_TRUE(last.Send("x"));
    EXPECT_EQ(last.ReadAll(), "ok");
    idle.clear();
    listener.Stop();
}

// 1,500 connections to the plug-in port: the data server keeps its thread count and its
// request port answers, and the plug-in port still serves a new request.
TEST_F(PluginHttp, ThousandsOfPluginConnectionsLeaveTheRequestPortAnswering) {
    RaiseOwnDescriptorLimit();
    const int threadsBefore = ThreadsOf(server.Pid());
    std::vector<std::unique_ptr<RawHttp>> clients;
    for (int i = 0; i < 1500; ++i) {
        clients.push_back(std::make_unique<RawHttp>(HttpPort()));
        ASSERT_TRUE(clients.back()->ok()) << i;
    }
    FrameClient another;
    ASSERT_TRUE(Connect(another));
    EXPECT_TRUE(another.Ping(2, 2));
    EXPECT_EQ(SaveRefs("[]"), kOkReply);
    EXPECT_LE(ThreadsOf(server.Pid()), threadsBefore + 8);
}

TEST_F(PluginHttp, ProcessesOfAnotherAccountAreNotServed) {
    if (!vemo::test::Needs(geteuid() == 0, "needs root to start a process as another user")) GTEST_SKIP() << "needs root to start a process as another user";
    const std::string request = "POST /SaveRefs HTTP/1.1\r\nContent-Length: 9\r\n\r\nRefs=W10=";
    // Closed unanswered.
    EXPECT_EQ(ExchangeAsOtherAccount(HttpPort(), request, 1 << 20), std::optional<std::string>(""))
        << "the other account's request was answered";
    // This account's processes still are.
    EXPECT_EQ(SaveRefs("[]"), kOkReply);
}
TEST_F(PluginHttp, DeeplyNestedBodiesAreMalformedAndTheServerGoesOn) {
    auto reply501 = [](const std::string& msg) {
        const std::string body = "{\"msg\":\"" + msg + "\",\"status\":500}\n";
        return "HTTP/1.1 501 Method Not Implemented\r\nServer: vemohttpd/0.1.0\r\nConnection: close\r\n"
               "Content-Type: json\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    const std::string million(1000000, '[');
    EXPECT_EQ(SaveRefs(million), reply501("json parser error"));
    EXPECT_EQ(Curl("/AttachFile", Base64("{\"uuid\":" + million)), reply501("reader.parse false"));
    // Both ports still answer.
    EXPECT_TRUE(observer.Ping(2, 2));
    EXPECT_TRUE(NothingWaiting());
    EXPECT_EQ(SaveRefs("[]"), kOkReply);
}

TEST_F(PluginHttp, AUnitNamedToClimbOutKeepsTheCopyUnderTheRoot) {
    const std::wstring id = L"0123456789ABCDEF0123456789ABCDE0";
    ASSERT_EQ(SaveRefs(R"([{"uuid":"0123456789ABCDEF0123456789ABCDE0","sTitle":"Climber"}])"), kOkReply);
    SLiteratureInfo rec;
    ASSERT_TRUE(NextImport(rec));
    std::wstring climb;
    for (int i = 0; i < 7; ++i) climb += L"../";
    const std::string unitText = AddUnitWhileStopped(id, climb + L"vemo-escaped");
    ASSERT_NE(unitText, "failed");

    const std::string file = Root() + "/climb.pdf";
    vemo::test::WriteFile(file, "stays");
    ASSERT_EQ(Curl("/AttachFile", Base64(R"({"uuid":"0123456789ABCDEF0123456789ABCDE0","FileName":")" + file + "\"}")),
              kOkReply);
    std::vector<std::wstring> destinations;
    for (int i = 0; i < 2; ++i) {
        CMsgBuffer b;
        ASSERT_TRUE(NextNotice(10164, b));
        std::wstring literature, u, destination;
        b.ReadString(literature).ReadString(u).ReadString(destination);
        destinations.push_back(destination);
    }
    // Both copies lie inside the root, the climbing unit's in a folder of its own there.
    const fs::path root = fs::weakly_canonical(Root());
    int copies = 0;
    for (const std::wstring& d : destinations) {
        const fs::path native = fs::weakly_canonical(NativeFilePath(d));
        EXPECT_EQ(native.string().rfind(root.string() + "/", 0), 0u) << native;
        if (fs::exists(native)) ++copies;
    }
    EXPECT_EQ(copies, 2);
    // Where the unit's folder would have been made had its name been taken as a path.
    fs::path literatureFolder;
    for (const std::wstring& d : destinations)
        if (d.find(L"\\BroswerImport\\") != std::wstring::npos)
            literatureFolder = fs::path(NativeFilePath(d)).parent_path().parent_path();
    ASSERT_FALSE(literatureFolder.empty());
    const fs::path climbed = fs::weakly_canonical(literatureFolder / (WideToUtf8(climb) + "vemo-escaped_" + unitText));
    EXPECT_FALSE(fs::exists(climbed)) << climbed;
    EXPECT_TRUE(NothingWaiting());
}
