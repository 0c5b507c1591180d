// The CloudGate program of build/bin, started as a child of the test under the test's root
// and port offset, against the loopback web-service double; driven through its command port
// by a client written from the frame layout.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <regex>
#include <thread>
#include <string>

#include "Code/CloudGate/Resources/AppRegistry.h"
#include "Code/CloudGate/Services/OperationCollect.h"
#include "tests/harness/CloudGateProcess.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Common/Stream/WebRecords.h"
#include "tests/support/NeededTools.h"
#include "tests/support/TestSupport.h"
#include "tests/webservice/CloudGateConfig.h"
#include "tests/webservice/CloudGateWebDouble.h"

namespace fs = std::filesystem;
using namespace cloudgate::test;
using vemo::test::ReadFile;

namespace {

constexpr int32_t kPending = 1001;

fs::path ProductFolder() {
    return vemo::test::ProductFolder();
}
fs::path ProcessRecord() {
    return ProductFolder() / "CloudGate.exe.ini";
}

std::wstring ReadString(CMsgBuffer& b) {
    std::wstring s;
    b.ReadString(s);
    return s;
}

class CloudGateProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseLogFolder();
        web.Install();
    }

    // Starts the program and waits for its readiness mutex.
    std::unique_ptr<CloudGateProgram> StartReady() {
        auto program = std::make_unique<CloudGateProgram>();
        EXPECT_TRUE(program->Started());
        EXPECT_TRUE(program->WaitReady());
        return program;
    }

    vemo::test::CloudGateWebDouble web;
};

TEST_F(CloudGateProgramTest, ListensThenSignalsReadinessAndWritesItsRecord) {
    CloudGateProgram program;
    ASSERT_TRUE(program.Started());
    // Once the readiness mutex exists the port answers at once.
    ASSERT_TRUE(Eventually([] { return MutexExists(L"WebServerStart"); }, 30s));
    CommandClient c;
    ASSERT_TRUE(c.Connect(CommandPort(), 0ms));
    EXPECT_TRUE(MutexExists(L"CloudGate.exe"));

    ASSERT_TRUE(c.SendRequest(41, 0));
    auto reply = c.ReadFrame();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->sequence, 41);
    EXPECT_EQ(reply->status, 1);

    std::string record = ReadFile(ProcessRecord());
    EXPECT_NE(record.find("[CloudGate.exe]"), std::string::npos) << record;
    EXPECT_NE(record.find("ProcessName=CloudGate.exe"), std::string::npos);
    EXPECT_NE(record.find("ProcessId=" + std::to_string(program.Pid())), std::string::npos);
    EXPECT_NE(record.find("UserName="), std::string::npos);
    EXPECT_TRUE(std::regex_search(record, std::regex("Time=\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d")));

    EXPECT_TRUE(WaitForLog("获取vemo服务器时间： 15 Dec 2026 05:12:16 成功"));
    EXPECT_TRUE(WaitForLog("获取webapi服务器时间： 15 Dec 2026 05:12:16 成功"));
    EXPECT_TRUE(WaitForLog("初始化Switchboard"));
    // The firewall step authorises the program and opens no port.
    std::string firewall = ReadFile(vemo::test::Root() / "firewall.log");
    EXPECT_NE(firewall.find("CloudGate.exe"), std::string::npos) << firewall;
    EXPECT_NE(firewall.find("AddAuthorizedApplication"), std::string::npos) << firewall;
    EXPECT_EQ(firewall.find("Port"), std::string::npos) << firewall;
}

// 1,000 connections that send nothing and 300 that send the start of a request and then a byte
// now and then take no thread of the command server's: a new client's request is answered, and
// the silent and slow ones are still served when they do send.
TEST_F(CloudGateProgramTest, IdleAndSlowConnectionsLeaveThePortToANewClient) {
    struct rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
    if (!vemo::test::Needs(limit.rlim_cur >= 1500, "needs 1,500 open files for its clients"))
        GTEST_SKIP() << "needs 1,500 open files for its clients";
    auto program = StartReady();
    std::vector<std::unique_ptr<CommandClient>> idle(1000), slow(300);
    for (auto& c : idle) {
        c = std::make_unique<CommandClient>();
        ASSERT_TRUE(c->Connect(CommandPort()));
    }
    const std::vector<uint8_t> request = CommandClient::RequestBytes(7, 0);
    for (auto& c : slow) {
        c = std::make_unique<CommandClient>();
        ASSERT_TRUE(c->Connect(CommandPort()));
        ASSERT_TRUE(c->SendBytes(request.data(), 6));
    }
    std::atomic<bool> dripping{true};
    size_t next = 6;  // the first byte no slow request has sent yet
    std::thread drip([&] {
        // One more byte of each slow request in turn, the last one held back.
        for (; dripping && next + 1 < request.size(); ++next) {
            for (auto& c : slow) c->SendBytes(&request[next], 1);
            std::this_thread::sleep_for(100ms);
        }
    });
    CommandClient fresh;
    ASSERT_TRUE(fresh.Connect(CommandPort()));
    ASSERT_TRUE(fresh.SendRequest(41, 0));
    auto reply = fresh.ReadFrame();
    dripping = false;
    drip.join();
    ASSERT_TRUE(reply) << "a new client got no answer beside the idle and slow connections";
    EXPECT_EQ(reply->sequence, 41);
    EXPECT_EQ(reply->status, 1);

    ASSERT_TRUE(idle.back()->SendRequest(42, 0));
    auto late = idle.back()->ReadFrame();
    ASSERT_TRUE(late);
    EXPECT_EQ(late->sequence, 42);
    for (size_t at = next; at < request.size(); ++at) ASSERT_TRUE(slow.front()->SendBytes(&request[at], 1));
    auto slowReply = slow.front()->ReadFrame();
    ASSERT_TRUE(slowReply);
    EXPECT_EQ(slowReply->sequence, 7);
}

TEST_F(CloudGateProgramTest, SecondCopyShowsItsMessageAndLeavesTheFirstRecord) {
    auto first = StartReady();
    const std::string record = ReadFile(ProcessRecord());
    ASSERT_FALSE(record.empty());

    CloudGateProgram second;
    DWORD code = 99;
    ASSERT_TRUE(second.WaitExit(30s, &code));
    EXPECT_EQ(code, 0u);
    std::string boxes = ReadFile(vemo::test::Root() / "messagebox.log");
    EXPECT_NE(boxes.find("WebService服务已经在运行"), std::string::npos) << boxes;
    EXPECT_NE(boxes.find("提示"), std::string::npos);
    EXPECT_EQ(ReadFile(ProcessRecord()), record);
    EXPECT_TRUE(MutexExists(L"CloudGate.exe"));
}

TEST_F(CloudGateProgramTest, WithThePortTakenNoReadinessAndTheProcessStays) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(CommandPort()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    ASSERT_EQ(listen(fd, 4), 0);

    CloudGateProgram program;
    ASSERT_TRUE(program.Started());
    EXPECT_TRUE(WaitForLog("SocketServer启动失败"));
    EXPECT_TRUE(WaitForLog("题录对比窗口加载图标完成"));
    // Many ticks of the readiness timer pass meanwhile.
    EXPECT_FALSE(program.WaitExit(1500ms));
    EXPECT_FALSE(MutexExists(L"WebServerStart"));
    EXPECT_TRUE(MutexExists(L"CloudGate.exe"));
    close(fd);
}

TEST_F(CloudGateProgramTest, FeedbackIsPostedInTheServiceForm) {
    auto program = StartReady();
    CommandClient c;
    ASSERT_TRUE(c.Connect(CommandPort()));
    CMsgBuffer args;
    args.WriteString(L"张三")
        .WriteString(L"Ostar Lab")
        .WriteString(L"")
        .WriteString(L"138")
        .WriteString(L"Title")
        .WriteString(L"a<b & c");
    ASSERT_TRUE(c.SendRequest(5, 12, &args));
    auto reply = c.ReadFrame(60s);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 1);
    EXPECT_EQ(reply->rest.ReadInt32(), 1);
    EXPECT_EQ(ReadString(reply->rest), L"ok");

    auto posts = web.RequestsTo("/FeedBack");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(posts[0].headers["content-type"], "application/xml; charset=utf-8");
    EXPECT_EQ(
        posts[0].body,
        "<?xml version=\"1.0\"?>\r\n<FeedBack><Name>张三</Name><UnitName>Ostar Lab</UnitName><Email></Email>"
        "<MobilePhone>138</MobilePhone><Title>Title</Title><Content>a&lt;b &amp; c</Content>"
        "<Version>3.3.0.0</Version></FeedBack>");
}

TEST(UsageRecord, BodyCarriesTheValuesAsTheyStand) {
    SOperationTask t;
    t.opr = 12;
    t.obj = L"abc";
    EXPECT_EQ(OperationCollectWork::BuildRecord(L"3.3.0.0", L"00-1A-2B-3C-4D-5E", L"u1", t),
              "V=3.3.0.0&M=00-1A-2B-3C-4D-5E&u=u1&opr=12&obj=abc");
    t.opr = -5;
    t.obj = L"a&b=c 中文";
    EXPECT_EQ(OperationCollectWork::BuildRecord(L"3.3.0.0", L"", L"", t),
              "V=3.3.0.0&M=&u=&opr=-5&obj=a&b=c \xE4\xB8\xAD\xE6\x96\x87");
}

TEST_F(CloudGateProgramTest, UsageRecordsArePostedAfterTheReply) {
    ASSERT_TRUE(RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(L"张三")));
    auto program = StartReady();
    CommandClient c;
    ASSERT_TRUE(c.Connect(CommandPort()));
    for (int i = 0; i < 2; ++i) {
        CMsgBuffer args;
        args.WriteInt32(12 + i).WriteString(i == 0 ? L"abc" : L"x&y=z");
        ASSERT_TRUE(c.SendRequest(20 + i, 10, &args));
        auto reply = c.ReadFrame();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 1);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (web.RequestsTo("/PelagoAction").size() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto posts = web.RequestsTo("/PelagoAction");
    ASSERT_EQ(posts.size(), 2u);
    const std::string user = "&u=\xE5\xBC\xA0\xE4\xB8\x89";
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(posts[0].headers["content-type"], "application/x-www-form-urlencoded");
    EXPECT_EQ(posts[0].body.rfind("V=3.3.0.0&M=", 0), 0u);
    EXPECT_NE(posts[0].body.find(user + "&opr=12&obj=abc"), std::string::npos) << posts[0].body;
    EXPECT_NE(posts[1].body.find(user + "&opr=13&obj=x&y=z"), std::string::npos) << posts[1].body;
}

TEST_F(CloudGateProgramTest, DownloadedFileMetadataIsReportedAsKind57) {
    auto program = StartReady();
    CommandClient c;
    ASSERT_TRUE(c.Connect(CommandPort()));
    CMsgBuffer args;
    WriteStringSetWeb(args, {L"引文网络研究"});
    args.WriteString(L"D:\\Downloads\\paper.pdf").WriteInt32(0);
    ASSERT_TRUE(c.SendRequest(6, 56, &args));
    // The look-up may end before the reply is on its way: its notice can come first (a client
    // tells the two apart by their sequence numbers).
    std::optional<Frame> reply, note;
    while (!reply || !note) {
        auto frame = c.ReadFrame(60s);
        ASSERT_TRUE(frame) << (reply ? "no notice" : "no reply");
        (frame->sequence == 100 ? note : reply) = std::move(frame);
    }
    EXPECT_EQ(reply->sequence, 6);
    EXPECT_EQ(reply->command, 56);
    ASSERT_EQ(reply->status, 1);
    std::set<std::wstring> echoed;
    ReadStringSetWeb(reply->rest, echoed);
    EXPECT_EQ(echoed, std::set<std::wstring>{L"引文网络研究"});
    EXPECT_EQ(ReadString(reply->rest), L"D:\\Downloads\\paper.pdf");
    EXPECT_EQ(reply->rest.ReadInt32(), kPending);

    EXPECT_EQ(note->sequence, 100);
    EXPECT_EQ(note->command, 57);
    EXPECT_EQ(note->status, 1);
    EXPECT_EQ(ReadString(note->rest), L"D:\\Downloads\\paper.pdf");
    EXPECT_EQ(note->rest.ReadInt32(), 0);
    std::vector<std::shared_ptr<SLiteratureInfo>> found;
    ReadRecordVectorWeb(note->rest, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->sTitle, L"引文网络研究");
    EXPECT_FALSE(web.RequestsTo("/QueryService").empty());
}

TEST_F(CloudGateProgramTest, Command26EndsTheProcessWithoutReply) {
    auto program = StartReady();
    CommandClient c;
    ASSERT_TRUE(c.Connect(CommandPort()));
    ASSERT_TRUE(c.SendRequest(3, 26));
    size_t received = 99;
    EXPECT_TRUE(c.WaitClosed(30s, &received));
    EXPECT_EQ(received, 0u);
    DWORD code = 99;
    ASSERT_TRUE(program->WaitExit(30s, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_NE(ReadLogs().find("结束进程"), std::string::npos);
    // Its mutexes went with it: a new copy starts.
    EXPECT_FALSE(MutexExists(L"CloudGate.exe"));
    EXPECT_FALSE(MutexExists(L"WebServerStart"));
    auto next = StartReady();
}

TEST_F(CloudGateProgramTest, BadFramesCloseTheirConnectionAndNoPasswordIsLogged) {
    auto program = StartReady();
    CommandClient tooShort, good;
    ASSERT_TRUE(good.Connect(CommandPort()));
    ASSERT_TRUE(tooShort.Connect(CommandPort()));
    const uint8_t bytes[] = {4, 0, 0, 0, 1, 0, 0, 0};
    ASSERT_TRUE(tooShort.SendBytes(bytes, sizeof(bytes)));
    size_t received = 99;
    EXPECT_TRUE(tooShort.WaitClosed(20s, &received));
    EXPECT_EQ(received, 0u);

    // Log-in commands read their arguments; 171 answers with the cached record even when the
    // log-in service cannot be reached.
    CMsgBuffer login;
    login.WriteString(L"someone").WriteString(L"Secr3t-Pass").WriteInt32(1);
    ASSERT_TRUE(good.SendRequest(9, 171, &login));
    auto reply = good.ReadFrame();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 1);
    CMsgBuffer uid;
    uid.WriteNarrowString("someone").WriteNarrowString("Secr3t-Pass");
    ASSERT_TRUE(good.SendRequest(10, 8, &uid));
    ASSERT_TRUE(good.ReadFrame());
    ASSERT_TRUE(good.SendRequest(11, 0));
    ASSERT_TRUE(good.ReadFrame());
    EXPECT_TRUE(WaitForLog("OnRemoveConnection"));
    EXPECT_EQ(ReadLogs().find("Secr3t"), std::string::npos);
}

TEST_F(CloudGateProgramTest, ScholarConfigurationIsSavedAndUsedWhenTheServiceFails) {
    {
        auto program = StartReady();
        ASSERT_TRUE(Eventually([] { return fs::exists(ProductFolder() / "XueshuSearch.ini"); }));
        EXPECT_TRUE(WaitForLog("保存配置文件完成"));
        EXPECT_NE(ReadFile(ProductFolder() / "XueshuSearch.ini").find("t_title"), std::string::npos);
    }
    web.ServeScholarConfig(false);
    {
        auto program = StartReady();
        EXPECT_TRUE(WaitForLog("获取本地配置文件"));
    }
    fs::remove(ProductFolder() / "XueshuSearch.ini");
    {
        auto program = StartReady();
        EXPECT_TRUE(WaitForLog("打开本地配置文件失败"));
    }
}

}  // namespace
