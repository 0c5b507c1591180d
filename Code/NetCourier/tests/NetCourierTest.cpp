// NetCourier against a stand-in for CloudGate in another process (helpers/NetCourierPeer.cpp)
// and against the real CloudGate.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Code/NetCourier/DataRecvClient.h"
#include "Code/NetCourier/ReplyDecoders.h"
#include "Code/NetCourier/tests/PeerFixture.h"
#include "Code/NetCourier/tests/PeerProtocol.h"
#include "Common/Socket/CSocketWrap.h"
#include "Common/Stream/WebRecords.h"
#include "Platform/Base/Root.h"
#include "Platform/System/Error.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Sync.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"
#include "tests/support/TestSupport.h"
#include "tests/support/NeededTools.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using LiteratureList = std::vector<std::shared_ptr<SLiteratureInfo>>;

using namespace netcourier_test;

namespace {

// A null entry is written as "<null>", so a list holding an empty pointer gives a readable
// mismatch instead of a crash.
std::vector<std::wstring> Titles(const LiteratureList& v) {
    std::vector<std::wstring> t;
    for (const auto& r : v) t.push_back(r ? r->sTitle : L"<null>");
    return t;
}

// Entries are separated by commas without spaces: t2a and t2b give "[t2a,t2b]", an empty vector
// gives "[]". The expected strings in kAllNotifications depend on this exact form.
std::wstring Join(const std::vector<std::wstring>& v) {
    std::wstring s = L"[";
    for (size_t i = 0; i < v.size(); ++i) s += (i ? L"," : L"") + v[i];
    return s + L"]";
}

// Reply of the peer's list commands: its sequence number, then the records.
struct ListOutput {
    // Stays -1 until a reply is decoded, so a test can tell that no reply was read into this
    // object.
    int32_t seq = -1;
    LiteratureList records;
    // The decoder captures this object by pointer, so the ListOutput must stay alive and in place
    // while a command may still use the result. The reads must follow the order on the wire:
    // number first, then records.
    auto Output() {
        return MakeCmdOutput([this](CMsgBuffer& b) {
            b.ReadInt32(seq);
            ReadRecordVectorWeb(b, records);
        });
    }
};

// Makes a one-entry list with a recognisable title, put into an output beforehand to show later
// whether a command replaced or kept it.
LiteratureList OneRecord(const std::wstring& title) {
    auto r = std::make_shared<SLiteratureInfo>();
    r->sTitle = title;
    return {r};
}

// Records every call as text, with the thread it came on.
class RecordingObserver : public IWebServiceNotify {
public:
    // The shared log is optional and not owned. Given to several observers, it records the order
    // of calls across them, each paired with the address of the observer called.
    explicit RecordingObserver(std::vector<std::pair<const void*, std::wstring>>* shared = nullptr)
        : m_shared(shared) {}
    // Grows in step with threads: entry i of both vectors belongs to the same call.
    std::vector<std::wstring> calls;
    std::vector<std::thread::id> threads;

    void OnSearchLiteratureNotify(const std::wstring& vun, const std::wstring& liter, LiteratureList& found) override {
        Add(L"Search(" + vun + L"," + liter + L"," + Join(Titles(found)) + L")");
    }
    void OnTrelDataNotify(const std::wstring& a, const std::wstring& b, int32_t n) override {
        Add(L"Trel(" + a + L"," + b + L"," + std::to_wstring(n) + L")");
    }
    void OnScholarSearchNotify(const std::wstring& q, int32_t count, int32_t type, LiteratureList& found) override {
        Add(L"Scholar(" + q + L"," + std::to_wstring(count) + L"," + std::to_wstring(type) + L"," +
            Join(Titles(found)) + L")");
    }
    void OnFileLiteratureNotify(const std::wstring& text, LiteratureList& found) override {
        Add(L"File(" + text + L"," + Join(Titles(found)) + L")");
    }
    void OnLoadPushDataNotify(const std::wstring& vun, const std::wstring& liter, int32_t type) override {
        Add(L"LoadPush(" + vun + L"," + liter + L"," + std::to_wstring(type) + L")");
    }
    void OnUserImageInfoNotify(const std::wstring& a, const std::wstring& l, const std::wstring& m,
                               const std::wstring& s) override {
        Add(L"UserImage(" + a + L"," + l + L"," + m + L"," + s + L")");
    }
    void OnAnalyPushDataNotify(std::vector<std::shared_ptr<SAnalyPushData>>& items, const std::wstring& text,
                               int32_t n) override {
        Add(L"AnalyData(" + PushTitles(items) + L"," + text + L"," + std::to_wstring(n) + L")");
    }
    void OnAnalyPushListNotify(std::vector<std::shared_ptr<SAnalyPushData>>& items, const std::wstring& text) override {
        Add(L"AnalyList(" + PushTitles(items) + L"," + text + L")");
    }
    // Both the adjunct and the result are dereferenced, so an upload notification must carry both;
    // the same holds for downloads below.
    void OnUploadFileNotify(const std::wstring& text, std::shared_ptr<SAdjunctInfo>& a,
                            std::shared_ptr<SWebApiResult>& r) override {
        Add(L"Upload(" + text + L"," + a->sFileName + L"," + r->sKey + L")");
    }
    void OnDownloadFileNotify(const std::wstring& text, std::shared_ptr<SAdjunctInfo>& a,
                              std::shared_ptr<SWebApiResult>& r) override {
        Add(L"Download(" + text + L"," + a->sFileName + L"," + r->sKey + L")");
    }
    void OnBriefSearchNotify(const std::wstring& text, int32_t count, LiteratureList& found) override {
        Add(L"Brief(" + text + L"," + std::to_wstring(count) + L"," + Join(Titles(found)) + L")");
    }

private:
    static std::wstring PushTitles(const std::vector<std::shared_ptr<SAnalyPushData>>& v) {
        std::vector<std::wstring> t;
        for (const auto& r : v) t.push_back(r->sTitle);
        return Join(t);
    }
    // The shared log takes a copy first because the text is then moved into calls. No lock is
    // held: the vectors rely on the callbacks coming on the thread that pumps messages and reads
    // them afterwards.
    void Add(std::wstring call) {
        if (m_shared) m_shared->emplace_back(this, call);
        calls.push_back(std::move(call));
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::pair<const void*, std::wstring>>* m_shared;
};

// What every kind of the peer's kNotifyAll reaches, in the order sent; 44 to 47 reach nobody.
const std::vector<std::wstring> kAllNotifications = {
    L"Search(vun-2,liter-2,[t2a,t2b])",
    L"Trel(trel-a,trel-b,66)",
    L"Scholar(query-16,160,1,[t16])",
    L"Scholar(query-17,170,3,[])",
    L"UserImage(account,large,medium,small)",
    L"File(file-57,[t57])",
    L"LoadPush(vun-64,liter-64,3)",
    L"AnalyData([a1,a2],text-132,132)",
    L"AnalyList([a3],text-134)",
    L"Upload(up-159,file-159,key-159)",
    L"Download(down-161,file-161,key-161)",
    L"Brief(brief-164,164,[t164])",
};

// Inherits the set-up that starts a peer and initialises the client for each test, and adds
// wrappers for the two commands used most.
class NetCourierPeerTest : public PeerClientTest {
protected:
    // Returns the command's result; back changes only if a reply is decoded, so callers preset it
    // or check the result first.
    int Echo(int32_t x, int32_t& back) {
        auto out = MakeCmdOutput([&](CMsgBuffer& b) { b.ReadInt32(back); });
        return m_client->Command(peer::kEcho, &out, [x](CMsgBuffer& b) { b.WriteInt32(x); });
    }
    // Asks the peer for n records, which it titles rec0, rec1 and so on; the reply also carries
    // the command's sequence number.
    int List(int32_t n, ListOutput& out) {
        auto o = out.Output();
        return m_client->Command(peer::kList, &o, [n](CMsgBuffer& b) { b.WriteInt32(n); });
    }
};

}  // namespace

// Cold start from the library's own folder (not the host program's): the stand-in takes its
// single-instance mutex at once but listens only 400 ms later, so the first command succeeds
// only if the library also waits for "WebServerStart". The first instance then ends in the
// middle of the second command, which fails at once; the third starts it again.
TEST(NetCourierStart, StartsCloudGateBesideTheLibraryAndAgainAfterItEnded) {
    vemo::test::TempDir lib("netcourier-lib");
    const fs::path bin = vemo::test::BinDir();
    fs::copy_file(bin / "libNetCourier.so", lib.path() / "libNetCourier.so");
    fs::copy_file(vemo::test::TestBinDir() / "host-netcourier-peer", lib.path() / "CloudGate");
    const fs::path results = lib.path() / "results.txt";

    // The temporary folder comes first, so the loader takes the copied libNetCourier.so before the
    // one in the build folder, which still supplies other libraries.
    setenv("LD_LIBRARY_PATH", (lib.str() + ":" + bin.string()).c_str(), 1);
    setenv("VEMO_PEER_LISTEN_DELAY_MS", "400", 1);
    setenv("VEMO_PEER_DIE_AT", "2", 1);
    int rc = vemo::test::RunProgram("host-netcourier", {results.string(), "3"});
    // The variables belong to this test process and would be inherited by peers started in later
    // tests, which would then listen late or end at their second command.
    unsetenv("LD_LIBRARY_PATH");
    unsetenv("VEMO_PEER_LISTEN_DELAY_MS");
    unsetenv("VEMO_PEER_DIE_AT");

    EXPECT_EQ(rc, 0);
    // One line per command: the first succeeds, the second fails with the code whose text is
    // 客户端未知错误, the third succeeds again.
    EXPECT_EQ(vemo::test::ReadFile(results), "0x0\n0x20001F38\n0x0\n");
    // The log is counted by lines, one per launch: the cold start and the restart for the third
    // command make two.
    std::istringstream launches(vemo::test::ReadFile(vemo::test::Root() / peer::kLaunchLog));
    int count = 0;
    for (std::string line; std::getline(launches, line);) ++count;
    EXPECT_EQ(count, 2);
    // The restarted instance must be gone before the next test, since its mutex and port are
    // shared by the whole machine.
    EndCloudGate();
}

TEST(NetCourierCloudGate, CommandZeroRoundTripsAndUnhandledIdsFail) {
    if (!vemo::test::Needs(fs::exists(vemo::test::BinDir() / "CloudGate"), "CloudGate is not built"))
        GTEST_SKIP() << "CloudGate is not built";
    INetCourier::Initialize();
    auto& client = static_cast<CDataRecvClient&>(INetCourier::Instance());
    EXPECT_EQ(client.ConnectToWebServer(), 0);  // starts CloudGate
    EXPECT_TRUE(MutexExists(L"Global\\CloudGate.exe"));
    // A repeated call, with the process already running, must succeed as well.
    EXPECT_EQ(client.ConnectToWebServer(), 0);
    EXPECT_EQ(client.Command(200), NETCOURIER_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(client.GetErrorText(), L"服务端功能未实现");
    // A command that the server does not implement must leave the connection usable.
    EXPECT_EQ(client.ConnectToWebServer(), 0);
    INetCourier::Uninitialize();
    EndCloudGate();
}

TEST(NetCourierErrors, TextsOfTheLastError) {
    INetCourier::Initialize();
    INetCourier& client = INetCourier::Instance();
    const std::vector<std::pair<DWORD, std::wstring>> cases = {
        {0x20001F36, L"数据服务未启动"},   {0x20001F38, L"客户端未知错误"},
        {0x20001F39, L"服务端功能未实现"}, {0x20001F4C, L"粘贴的目标文献夹是源文献夹的子文献夹"},
        {0x20001F5A, L"网络质量差"},       {0x20001F50, L"未知错误"},
    };
    // GetErrorText works from the thread's last error, so the code is set directly before each
    // call. 0x20001F50 has no text of its own and falls back to 未知错误.
    for (const auto& [code, text] : cases) {
        SetLastError(code);
        EXPECT_EQ(client.GetErrorText(), text) << std::hex << code;
    }
    wchar_t system[261];
    // The expected text is fetched from the system rather than written out, so the check does not
    // depend on the system's language.
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, 10061, 0, system, 261, nullptr);
    // Set after FormatMessageW, because that call may itself change the last error.
    SetLastError(10061);
    EXPECT_EQ(client.GetErrorText(), system);
    INetCourier::Uninitialize();
}

TEST_F(NetCourierPeerTest, TimeOutFailsAndItsLateReplyIsDropped) {
    ListOutput kept;
    kept.records = OneRecord(L"kept");
    auto keptOut = kept.Output();
    // A marker value: the check for 0 below shows that Command cleared the last error even though
    // it timed out.
    SetLastError(0x1234);
    EXPECT_EQ(m_client->SetTimeOut(50), 1);
    EXPECT_EQ(m_client->Command(peer::kSilent, &keptOut), NETCOURIER_ERR_TIMEOUT);
    EXPECT_EQ(GetLastError(), 0u);

    // The peer answers the timed-out command first, then this one.
    m_client->SetTimeOut(0xFFFFFFFFu);
    ListOutput fresh;
    auto freshOut = fresh.Output();
    // Two replies arrive, the late one first. Matching by arrival order would hand the wrong one
    // to this command, so success here shows that replies are matched by sequence number.
    EXPECT_EQ(m_client->Command(peer::kLateThenList, &freshOut), 0);
    EXPECT_EQ(Titles(fresh.records), (std::vector<std::wstring>{L"fresh", L"fresh"}));
    EXPECT_EQ(Titles(kept.records), std::vector<std::wstring>{L"kept"});
    // Still the initial value, so the decoder of the timed-out command never ran, although its
    // output object is still alive.
    EXPECT_EQ(kept.seq, -1);

    // Time-out 0: sent, not waited for, outputs untouched; the reply finds nobody.
    m_client->SetTimeOut(0);
    ListOutput unwaited;
    unwaited.records = OneRecord(L"untouched");
    // The result 0 means only that the command was sent; it does not say that records were
    // received.
    EXPECT_EQ(List(3, unwaited), 0);
    // Waiting must be switched on again before Echo, which would otherwise return 0 at once and
    // leave back at 0.
    m_client->SetTimeOut(0xFFFFFFFFu);
    int32_t back = 0;
    EXPECT_EQ(Echo(77, back), 0);
    EXPECT_EQ(back, 77);
    EXPECT_EQ(Titles(unwaited.records), std::vector<std::wstring>{L"untouched"});
}

TEST_F(NetCourierPeerTest, FailedAndBrokenRepliesFailOnlyTheirOwnCommand) {
    // Each row is one command: arg is sent as its payload, result is expected both as return value
    // and as last error, and text is the message for it.
    struct Case {
        int id;
        int32_t arg;
        int result;
        const wchar_t* text;
        // False for the truncated reply: decoding has begun before the data runs out, so the
        // records may already have changed and are not checked.
        bool outputsKept;
    };
    const Case cases[] = {
        {peer::kFailNoCode, 0, NETCOURIER_ERR_CLIENT, L"客户端未知错误", true},
        {peer::kFailCode, NETCOURIER_ERR_NOT_IMPLEMENTED, NETCOURIER_ERR_NOT_IMPLEMENTED, L"服务端功能未实现", true},
        {peer::kFailCode, 0x20001F5A, 0x20001F5A, L"网络质量差", true},
        {peer::kTruncated, 0, NETCOURIER_ERR_CLIENT, L"客户端未知错误", false},
        {peer::kShortHeader, 0, NETCOURIER_ERR_CLIENT, L"客户端未知错误", true},  // connection closed
        {173, 0, NETCOURIER_ERR_NOT_IMPLEMENTED, L"服务端功能未实现", true},
    };
    // Each case echoes a different number, 1 to 6, so a leftover reply from an earlier case cannot
    // pass for the current one.
    int32_t next = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ListOutput out;
        out.records = OneRecord(L"before");
        auto o = out.Output();
        EXPECT_EQ(m_client->Command(c.id, &o, [&](CMsgBuffer& b) { b.WriteInt32(c.arg); }), c.result);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.result));
        // These checks must come before Echo, because a further command sets the last error anew.
        EXPECT_EQ(m_client->GetErrorText(), c.text);
        if (c.outputsKept) {
            EXPECT_EQ(Titles(out.records), std::vector<std::wstring>{L"before"});
        }
        // The client stays usable.
        int32_t back = 0;
        EXPECT_EQ(Echo(next, back), 0);
        // Compares with the number just sent, then raises it for the next case.
        EXPECT_EQ(back, next++);
    }
}

TEST_F(NetCourierPeerTest, ListOutputsAreReplacedWholeAndCountZeroEmptiesThem) {
    ListOutput out;
    out.records = OneRecord(L"old");
    // The old record must be gone, not followed by the new ones: three titles are expected, not
    // four.
    ASSERT_EQ(List(3, out), 0);
    EXPECT_EQ(Titles(out.records), (std::vector<std::wstring>{L"rec0", L"rec1", L"rec2"}));
    ASSERT_EQ(List(0, out), 0);
    EXPECT_TRUE(out.records.empty());
}

TEST_F(NetCourierPeerTest, MapOutputsKeepUnnamedEntriesAndDecodeOverNamedOnes) {
    std::map<std::wstring, std::shared_ptr<SLiteratureInfo>> map;
    map[L"a"] = std::make_shared<SLiteratureInfo>();
    map[L"a"]->sTitle = L"A";
    map[L"a"]->sAuthors = L"kept";
    map[L"b"] = std::make_shared<SLiteratureInfo>();
    map[L"b"]->sTitle = L"B";
    // Second references to the same objects, so the checks below can tell decoding into an
    // existing record from replacing it with a new one.
    const auto a = map[L"a"], b = map[L"b"];
    auto out = MakeCmdOutput([&](CMsgBuffer& buf) { ReadLiteratureMap(buf, map); });
    ASSERT_EQ(m_client->Command(peer::kMap, &out), 0);
    // Checked before the lookups below, since operator[] inserts a missing key and would change
    // the size.
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map[L"a"], a);
    EXPECT_EQ(a->sTitle, L"A2");
    EXPECT_EQ(a->sAuthors, L"kept");
    EXPECT_EQ(map[L"b"], b);
    EXPECT_EQ(b->sTitle, L"B");
    EXPECT_EQ(map[L"c"]->sTitle, L"C");
}

TEST_F(NetCourierPeerTest, SequenceNumbersSkip100AndNotificationsNeverCompleteACommand) {
    RecordingObserver observer;
    m_client->AttachNotify(&observer);
    // With the counter at 99, the first command gets 99, 100 is passed over, and the second gets
    // 101.
    SetNextSequenceForTests(99);
    ListOutput first, second;
    ASSERT_EQ(List(1, first), 0);
    // The peer sends kind 159 with this command's own sequence number and with 100 first.
    auto o = second.Output();
    ASSERT_EQ(m_client->Command(peer::kNotifyOwnSeq, &o), 0);
    EXPECT_EQ(first.seq, 99);
    EXPECT_EQ(second.seq, 101);
    EXPECT_EQ(Titles(second.records), std::vector<std::wstring>{L"own"});
    // The two notifications reach the observer through this thread's messages, so they are counted
    // only after pumping.
    EXPECT_TRUE(PumpUntil([&] { return observer.calls.size() == 2; }));

    // The counter wraps past 0.
    SetNextSequenceForTests(0xFFFFFFFFu);
    // The first command uses 0xFFFFFFFF, which reads as -1 in a signed 32-bit integer. The next
    // value would be 0, which is skipped, so the second command gets 1.
    ListOutput wrapped, after;
    ASSERT_EQ(List(0, wrapped), 0);
    ASSERT_EQ(List(0, after), 0);
    EXPECT_EQ(wrapped.seq, -1);
    EXPECT_EQ(after.seq, 1);
    // The client outlives this local observer until TearDown, so it must be detached before it
    // goes out of scope.
    m_client->DetachNotify(&observer);
}

TEST_F(NetCourierPeerTest, CommandsOfSeveralThreadsGetTheirOwnOutputs) {
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // Each thread has its own range, 0 to 49, 1000 to 1049, up to 7049, so a reply
                // delivered to the wrong thread shows as a wrong number.
                int32_t x = t * 1000 + i, back = -1;
                if (Echo(x, back) != 0 || back != x) ++wrong;
            }
        });
    }
    // Joining first makes the counter final before it is read.
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(NetCourierPeerTest, InitializeAndUninitializeCount) {
    // The fixture has already initialised once, so the count goes from 1 to 2 and back to 1. The
    // client must survive this Uninitialize; TearDown releases the last one.
    INetCourier::Initialize();
    EXPECT_EQ(&INetCourier::Instance(), m_client);
    INetCourier::Uninitialize();
    EXPECT_EQ(&INetCourier::Instance(), m_client);
    EXPECT_EQ(m_client->ConnectToWebServer(), 0);
}

TEST_F(NetCourierPeerTest, EveryKindReachesItsObserversOnTheInitialisingThread) {
    std::vector<std::pair<const void*, std::wstring>> order;
    RecordingObserver a(&order), b(&order);
    m_client->AttachNotify(&a);
    m_client->AttachNotify(&b);
    m_client->AttachNotify(&a);  // once is enough
    ASSERT_EQ(m_client->Command(peer::kNotifyAll), 0);
    ASSERT_TRUE(PumpUntil([&] { return b.calls.size() == kAllNotifications.size(); }));
    // Twelve calls, not twenty-four, although this observer was attached twice.
    EXPECT_EQ(a.calls, kAllNotifications);
    EXPECT_EQ(b.calls, kAllNotifications);
    for (auto id : a.threads) EXPECT_EQ(id, std::this_thread::get_id());
    // Each notification reaches the observers in ascending order of their addresses.
    const void* low = std::min<const void*>(&a, &b);
    ASSERT_EQ(order.size(), 2 * kAllNotifications.size());
    // The log holds 24 entries in pairs, one pair per notification. Every even entry being the
    // lower address, with 12 calls for each observer, leaves the other observer in every odd one.
    for (size_t i = 0; i < order.size(); i += 2) EXPECT_EQ(order[i].first, low);

    m_client->DetachNotify(&a);
    ASSERT_EQ(m_client->Command(peer::kNotifyAll), 0);
    // The remaining observer goes from 12 to 24 calls, which shows that the second round was
    // delivered while the detached one stayed at 12.
    ASSERT_TRUE(PumpUntil([&] { return b.calls.size() == 2 * kAllNotifications.size(); }));
    EXPECT_EQ(a.calls.size(), kAllNotifications.size());
    m_client->DetachNotify(&b);
}

TEST_F(NetCourierPeerTest, NotificationsWithoutObserverOrPayloadAreDropped) {
    // The command finishes before the observer is attached; a notification kept for later would
    // appear as an extra call in the final comparison.
    ASSERT_EQ(m_client->Command(peer::kNotifyBeforeAttach), 0);  // nobody attached yet
    RecordingObserver observer;
    m_client->AttachNotify(&observer);
    // A kind 2 that ends inside its vector, then a complete kind 57.
    ASSERT_EQ(m_client->Command(peer::kBadNotify), 0);
    ASSERT_TRUE(PumpUntil([&] { return !observer.calls.empty(); }));
    // The broken notification was sent first, so exactly one call shows that it was dropped
    // without reaching the observer and without stopping the one behind it.
    EXPECT_EQ(observer.calls, std::vector<std::wstring>{L"File(after-bad,[ok])"});
    m_client->DetachNotify(&observer);
}
