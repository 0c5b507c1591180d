// The discovery commands that end in the data server: the CloudGate program and the real data
// server as children of the test, a second process of the data middle layer as an observer,
// and the discovery double. Pushed literature is stored and read back through the data
// server; comment and knowledge results reach the observer as data notices.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <cwctype>
#include <map>
#include <sstream>

#include "tests/harness/CloudGateProcess.h"
#include "tests/harness/DiscoveryFixture.h"
#include "tests/harness/FastMyIni.h"
#include "tests/harness/ReadyDatabase.h"
#include "tests/harness/RecordVaultProcess.h"
#include "Common/Stream/WebRecords.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "tests/harness/VaultSeed.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

using namespace cloudgate::test;
using Fault = vemo::test::DiscoveryDouble::Fault;
using PushItem = vemo::test::DiscoveryDouble::PushItem;
namespace rv = recordvault_test;
namespace fs = std::filesystem;

namespace {

// The list type that both GetPushInfo and ReadRecordVectorWeb fill, so rows from the data server
// and rows from a notification are handled alike.
template <class T>
using RecordList = std::vector<std::shared_ptr<T>>;

// Seeds the units and records and goes into the commands. The expected observer lines spell it out
// as "zhang", so a change here must be made there too.
const std::wstring kUser = L"zhang";

// Builds n rows that differ by index: Items("ref", 25) ends with file name "ref24", title "ref 题名
// 24" and 24 citations. File names stay distinct within a prefix, which matters because rows are
// stored one per file name.
std::vector<PushItem> Items(const std::string& prefix, int n) {
    std::vector<PushItem> out;
    for (int i = 0; i < n; ++i) {
        PushItem p;
        p.title = prefix + " 题名 " + std::to_string(i);
        // The doubled separator is deliberate: the row is expected back from the data server as
        // "甲;乙", with the empty author dropped.
        p.creator = "甲;;乙";
        p.source = "期刊";
        p.year = "2015";
        p.fileName = prefix + std::to_string(i);
        p.cited = std::to_string(i);
        out.push_back(p);
    }
    return out;
}

// Adds the data server and the observer to the CloudGate program and discovery double of the base
// fixture. A test seeds through sb, sends commands to the program, then checks the result through
// sb or in the observer's log.
class DiscoveryVaultTest : public DiscoveryProgramTest {
protected:
    static std::string Root() { return vemo::test::Root().string(); }
    static std::string ObserverLog() { return Root() + "/observer.log"; }

    void SetUp() override {
        DiscoveryProgramTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be checked before more processes are started.
        if (HasFatalFailure()) return;
        rv::WriteFastMyIni(Root());
        rv::PlaceReadyDatabase(Root());
        ASSERT_TRUE(vault.Start(rv::Program("RecordVault"), {}, Root() + "/vault-output.txt"));
        // Starting the process is not enough: the switchboard and the observer below need a server
        // that is up, and the named mutex is the sign of that.
        ASSERT_TRUE(rv::WaitForMutex(L"Global\\DataSrvDBStart", rv::kStartDeadline, &vault))
            << "the data server did not start";
        ISwitchboard::Initialize(-1);
        // Set only once the server is up. TearDown takes a null sb to mean that Initialize was not
        // reached.
        sb = &ISwitchboard::Instance();
        ASSERT_TRUE(observer.Start(rv::Program("host-switchboard"), {"observe"}, Root() + "/observer-output.txt"));
        // A notice sent before the observer listens could be missed, so no test body runs until
        // its log says so. The line break in the searched text keeps a half-written line from
        // matching.
        ASSERT_TRUE(rv::WaitUntil(rv::kDeadline, [] { return ReadLog().find("ready\n") != std::string::npos; }))
            << ReadLog();
    }

    // Runs after a failed SetUp as well, so it copes with a partly built fixture. The data
    // server's clients in the test go first, observer then switchboard, and the server after them;
    // a child that does not exit within the deadline is killed.
    void TearDown() override {
        // The file itself is the request to stop; it has no content.
        vemo::test::WriteFile(Root() + "/observer.stop", "");
        if (observer.Wait(rv::kDeadline) == -1) observer.Kill();
        if (sb) ISwitchboard::Uninitialize();
        vault.Signal(SIGTERM);
        if (vault.Wait(rv::kDeadline) == -1) vault.Kill();
        program.reset();
        if (HasFailure()) std::cerr << "---- observer:\n" << ReadLog() << "----\n";
    }

    // Reads the whole log afresh on each call, because another process is still appending to it. A
    // log that does not exist yet gives an empty string, so a polling caller simply tries again.
    static std::string ReadLog() {
        std::ifstream in(ObserverLog());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Counts lines, not occurrences: a line holding the fragment twice adds one.
    static size_t LinesWith(const std::string& fragment) {
        std::istringstream lines(ReadLog());
        std::string line;
        size_t n = 0;
        while (std::getline(lines, line)) n += line.find(fragment) != std::string::npos;
        return n;
    }

    std::wstring AddUnit() {
        // Shared by the tests of one process, so units get different names: 推送1, 推送2 and so on.
        static int n = 0;
        return recordvault_test::SeedUnit(*sb, kUser, L"推送" + std::to_wstring(++n));
    }
    std::wstring AddFolder(const std::wstring& vun, const std::wstring& name) {
        // The unit's id is passed a second time as the parent, which puts the folder at the top
        // level of the unit.
        return recordvault_test::SeedFolder(*sb, kUser, vun, vun, name);
    }
    std::wstring AddRecord(const std::wstring& vun, const std::wstring& folder, const std::wstring& title,
                           const std::wstring& link) {
        auto l = std::make_shared<SLiteratureInfo>();
        l->sTitle = title;
        // The link is what ties a record to the discovery service: the file name in it, in lower
        // case, is the one the double's lists are registered under.
        l->sLink = link;
        return recordvault_test::SeedRecord(*sb, kUser, vun, folder, l);
    }
    RecordList<SPushLiterature> Stored(const std::wstring& vun, int type, const std::wstring& literature) {
        RecordList<SPushLiterature> items;
        // Asks the data server through the test's own switchboard, not through CloudGate, so it
        // shows what was really stored. The check is an EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_EQ(sb->GetPushInfo(items, vun, kUser, type, literature), 0);
        return items;
    }
    // Command 63 and its notification 64 (unit, literature, mask).
    void LoadPush(const std::wstring& vun, const std::wstring& literature, int type) {
        CMsgBuffer a;
        // The type is a bit mask: 1 references, 2 citing literature, 4 similar literature, 8
        // recommendations.
        a.WriteString(vun).WriteString(literature).WriteInt32(type).WriteString(kUser);
        Frame f = Ask(63, a);
        ASSERT_EQ(f.status, 1);
        // Callers read the stored lists as soon as this helper returns, so they rely on the
        // notification being sent after the storing is done.
        auto n = Notification(64);
        ASSERT_TRUE(n.has_value()) << "notification 64";
        EXPECT_EQ(ReadText(n->rest), vun);
        EXPECT_EQ(ReadText(n->rest), literature);
        EXPECT_EQ(n->rest.ReadInt32(), type);
    }
    // Command 123 and its notification 132.
    RecordList<SAnalyPushData> Analyse(const std::wstring& vun, const std::wstring& folder, int type) {
        CMsgBuffer a;
        // The user comes before the folder here, whereas command 63 takes the user last.
        a.WriteString(vun).WriteString(kUser).WriteString(folder).WriteInt32(type);
        Frame f = Ask(123, a);
        EXPECT_EQ(f.status, 1);
        auto n = Notification(132);
        RecordList<SAnalyPushData> items;
        EXPECT_TRUE(n.has_value()) << "notification 132";
        // The EXPECT above does not stop the function, so this return keeps the missing
        // notification from being dereferenced.
        if (!n) return items;
        // The fields are read in sequence: the folder and type can only be found once the records
        // have been consumed.
        ReadRecordVectorWeb(n->rest, items);
        EXPECT_EQ(ReadText(n->rest), folder);
        EXPECT_EQ(n->rest.ReadInt32(), type);
        return items;
    }

    rv::ChildProcess vault, observer;
    ISwitchboard* sb = nullptr;
};

}  // namespace

TEST_F(DiscoveryVaultTest, CommentsAndKnowledgeReachAnotherProcess) {
    // 31 whose query finds nothing gives no notice; the next one does.
    CMsgBuffer none;
    WriteTextSet(none, {L"L9"}).WriteInt32(1).WriteInt32(10);
    ASSERT_EQ(Ask(31, none).status, 1);
    discovery.AddStoredComment("L1", "li", "一");
    discovery.AddStoredComment("L1", "wang", "二");
    CMsgBuffer some;
    WriteTextSet(some, {L"L1", L"L2"}).WriteInt32(1).WriteInt32(10);
    ASSERT_EQ(Ask(31, some).status, 1);
    // Both requested ids are echoed although the two comments belong to L1 alone.
    ASSERT_TRUE(rv::WaitUntil(rv::kDeadline, [] { return LinesWith("OnCommentResultNotice(2,<L1|L2>,[C1|C2])") == 1; }))
        << ReadLog();
    // Counted after the second notice has arrived: a late notice from the fruitless first request
    // would make it 2.
    EXPECT_EQ(LinesWith("OnCommentResultNotice"), 1u);

    // 52 and 60 answer at once; the items, then the categories, reach the observer.
    CMsgBuffer items;
    WriteTextSet(items, {L"CAT1", L"CAT2"}).WriteString(kUser).WriteInt32(1).WriteInt32(20);
    ASSERT_EQ(Ask(52, items).status, 1);
    CMsgBuffer categories;
    categories.WriteString(kUser);
    WriteTextSet(categories, {L"C7"}).WriteString(L"2026-12-01");
    ASSERT_EQ(Ask(60, categories).status, 1);
    ASSERT_TRUE(rv::WaitUntil(rv::kDeadline, [] {
        // One snapshot of the log serves both searches, so the two positions can be compared.
        const std::string log = ReadLog();
        const size_t a = log.find("OnRelayNotice10222(zhang,2,[知识1|知识2])");
        const size_t b = log.find("OnRelayNotice10221(zhang,[C7])");
        return a != std::string::npos && b != std::string::npos && a < b;
    })) << ReadLog();
    // A request that yields nothing sends no notice.
    discovery.SetFault("/api/category/", Fault::Message);
    ASSERT_EQ(Ask(60, categories).status, 1);
    CMsgBuffer more;
    // This request is a marker. A missing notice cannot be waited for, so the test waits for the
    // one-item notice of CAT3, sent after the failing request, and then counts the category
    // notices.
    WriteTextSet(more, {L"CAT3"}).WriteString(kUser).WriteInt32(1).WriteInt32(20);
    ASSERT_EQ(Ask(52, more).status, 1);
    ASSERT_TRUE(rv::WaitUntil(rv::kDeadline, [] { return LinesWith("OnRelayNotice10222(zhang,1,") == 1; }));
    EXPECT_EQ(LinesWith("OnRelayNotice10221"), 1u);
}

TEST_F(DiscoveryVaultTest, PushListsAreStoredAndAnnounced) {
    const std::wstring vun = AddUnit();
    const std::wstring folder = AddFolder(vun, L"F");
    const std::wstring record =
        AddRecord(vun, folder, L"一篇", L"http://kns.example/detail.aspx?FileName=ABCD2015.X1&DbName=CJFD2015");
    // The last argument is the total the service reports. With 25 rows and a first page of 20, a
    // second request has to fetch the remaining 5.
    discovery.SetPushList("refer", "abcd2015", Items("ref", 25), 25);
    discovery.SetPushList("citation", "abcd2015", Items("cite", 3));
    discovery.SetPushList("similar", "abcd2015.x1", Items("sim", 2));
    // The similar step clears the code, so recommendations are asked across every database.
    discovery.SetPushList("recommend-all", "abcd2015.x1", Items("rec", 4));

    // Connected before the command is sent, so that it is there when the notification goes out.
    CommandClient second;
    ASSERT_TRUE(second.Connect(CommandPort()));
    // 15 is 1 + 2 + 4 + 8, all four lists in one command.
    LoadPush(vun, record, 15);
    std::vector<Frame> secondEarly;
    auto toSecond = NextNotification(second, 64, secondEarly);
    ASSERT_TRUE(toSecond.has_value()) << "every client hears of it";
    EXPECT_EQ(ReadText(toSecond->rest), vun);
    EXPECT_EQ(discovery.SignFailures(), 0);
    auto refs = Stored(vun, 1, record);
    ASSERT_EQ(refs.size(), 25u) << "the first page and the rest";
    // Keyed by file name because the server's row order is not relied on; 25 keys also show that
    // the two pages do not overlap.
    std::map<std::wstring, std::shared_ptr<SPushLiterature>> byFile;
    for (const auto& r : refs) byFile[r->sFileName] = r;
    ASSERT_EQ(byFile.size(), 25u);
    EXPECT_EQ(byFile[L"ref0"]->sTitle, L"ref 题名 0");
    EXPECT_EQ(byFile[L"ref0"]->sAuthor, L"甲;乙");
    EXPECT_EQ(byFile[L"ref24"]->nCiteTimes, 24);
    EXPECT_EQ(byFile[L"ref24"]->sSrcDatabase, L"CJFDTOTAL");
    EXPECT_EQ(Stored(vun, 2, record).size(), 3u);
    EXPECT_EQ(Stored(vun, 4, record).size(), 2u);
    // Both answers were asked for; the data server keeps one row per file name.
    EXPECT_EQ(Stored(vun, 8, record).size(), 4u);
    EXPECT_EQ(discovery.RequestsTo("/v20/api/recommend/").size(), 2u);
    // Type 16 is not part of the mask 15, yet one row is stored under it, carrying the title of
    // the first reference.
    auto mark = Stored(vun, 16, record);
    ASSERT_EQ(mark.size(), 1u);
    EXPECT_EQ(mark[0]->sTitle, L"ref 题名 0");
    // References and citations name the file without its extension, the others with it; the
    // rest of the references start at 20.
    auto refer = discovery.RequestsTo("/v20/api/relation/abcd2015/refer");
    ASSERT_EQ(refer.size(), 2u);
    EXPECT_NE(refer[1].target.find("start=20&length=5"), std::string::npos) << refer[1].target;
    ASSERT_EQ(discovery.RequestsTo("/v20/api/similar/").size(), 2u) << "fewer than 20: completed from every database";
    // The empty segment between the two slashes is the cleared database code; a position of 0
    // means the target starts with this text.
    EXPECT_EQ(discovery.RequestsTo("/v20/api/similar/").back().target.find("/v20/api/similar//abcd2015.x1"), 0u);

    // The service gone: what was stored stays, the clients are still told.
    discovery.SetFault("/v20/api/", Fault::Drop);
    LoadPush(vun, record, 3);
    EXPECT_EQ(Stored(vun, 1, record).size(), 25u);
    EXPECT_EQ(Stored(vun, 2, record).size(), 3u);
    discovery.SetFault("/v20/api/", Fault::None);

    // An answer with no rows replaces the list.
    discovery.SetPushList("citation", "abcd2015", {}, 0);
    LoadPush(vun, record, 2);
    EXPECT_TRUE(Stored(vun, 2, record).empty());
    EXPECT_EQ(Stored(vun, 1, record).size(), 25u);

    // Incomplete requests and a record that cannot be read are announced all the same.
    const size_t before = discovery.RequestsTo("/v20/api/").size();
    LoadPush(vun, record, 0);
    LoadPush(vun, L"no-such-record", 1);
    EXPECT_EQ(discovery.RequestsTo("/v20/api/").size(), before);
}

TEST_F(DiscoveryVaultTest, FolderAnalysisMergesCounts) {
    const std::wstring vun = AddUnit();
    const std::wstring folder = AddFolder(vun, L"分析");
    const std::wstring empty = AddFolder(vun, L"空");
    const std::wstring first = AddRecord(vun, folder, L"甲", L"filename=AAAA2001&dbname=CJFD");
    AddRecord(vun, folder, L"乙", L"filename=BBBB2002&dbname=CJFD");
    // Without a link there is no file name to ask for: three records in the folder lead to only
    // two requests below.
    AddRecord(vun, folder, L"无链接", L"");
    auto a = Items("shared", 2);
    auto b = Items("other", 1);
    // The copy keeps the file name "shared0" and differs only in its title, so both lists hold the
    // same literature.
    PushItem shared = a[0];
    shared.title = "SHARED 题名 0";  // the same literature in another letter case
    b.push_back(shared);
    discovery.SetPushList("refer", "aaaa2001", a);
    discovery.SetPushList("refer", "bbbb2002", b);

    // Sums the counts by lower-cased title, since either spelling may survive the merge. Summing
    // would hide an entry that was split in two, which is why the list size is asserted
    // separately.
    auto counts = [](const std::vector<std::shared_ptr<SAnalyPushData>>& list) {
        std::map<std::wstring, int> out;
        for (const auto& i : list) {
            std::wstring title = i->sTitle;
            for (auto& ch : title) ch = std::towlower(ch);
            out[title] += i->nCount;
        }
        return out;
    };
    auto items = Analyse(vun, folder, 1);
    ASSERT_EQ(items.size(), 3u) << "the shared literature once, whatever its letter case";
    auto c = counts(items);
    EXPECT_EQ(c[L"shared 题名 0"], 2);
    EXPECT_EQ(c[L"shared 题名 1"], 1);
    EXPECT_EQ(c[L"other 题名 0"], 1);
    EXPECT_EQ(items[0]->nMask, -1);
    EXPECT_EQ(discovery.SignFailures(), 0);
    const auto asked = discovery.RequestsTo("/api/relation/");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[0].target.find("start=0&length=10"), std::string::npos);

    // Within a day the stored lists are read: nothing is asked again.
    auto again = Analyse(vun, folder, 1);
    EXPECT_EQ(counts(again), c);
    EXPECT_EQ(discovery.RequestsTo("/api/relation/").size(), 2u);

    // Recommendations: fewer than 10 are completed from every database.
    discovery.SetPushList("recommend", "aaaa2001", Items("rec", 4));
    discovery.SetPushList("recommend-all", "aaaa2001", Items("all", 6));
    auto recommended = Analyse(vun, folder, 8);
    EXPECT_EQ(recommended.size(), 10u);
    auto all = discovery.RequestsTo("/api/recommend/aaaa2001");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NE(all[1].target.find("range=&start=0&length=6"), std::string::npos) << all[1].target;

    // A folder without literature: no items, the folder and the type all the same.
    EXPECT_TRUE(Analyse(vun, empty, 2).empty());

    // 125, 127, 129 and 131 name the type by their id: references, recommendations, and
    // citing literature twice (131 does the work of 129).
    discovery.SetPushList("citation", "bbbb2002", Items("cited by", 3));
    struct Case {
        int32_t command;
        int32_t type;
    };
    // The order matters: 129 fetches and stores the citing literature, and 131 must then find it
    // stored. 125 and 127 repeat types already analysed above.
    for (const Case& k : {Case{129, 2}, Case{131, 2}, Case{125, 1}, Case{127, 8}}) {
        SCOPED_TRACE(k.command);
        CMsgBuffer a;
        // No type is written, unlike command 123; the notification must still carry the one the
        // command stands for.
        a.WriteString(vun).WriteString(kUser).WriteString(folder);
        ASSERT_EQ(Ask(k.command, a).status, 1);
        auto n = Notification(132);
        ASSERT_TRUE(n.has_value());
        std::vector<std::shared_ptr<SAnalyPushData>> got;
        ReadRecordVectorWeb(n->rest, got);
        EXPECT_EQ(ReadText(n->rest), folder);
        EXPECT_EQ(n->rest.ReadInt32(), k.type);
        if (k.type == 2) EXPECT_EQ(got.size(), 3u);
    }
    auto cited = discovery.RequestsTo("/api/relation/bbbb2002/citation");
    ASSERT_EQ(cited.size(), 1u) << "the second request found the stored list fresh";
    EXPECT_NE(cited[0].target.find("start=0&length=20"), std::string::npos);

    // Type 4 is never fetched by the analysis: the similar literature stored by command 63 counts.
    discovery.SetPushList("similar", "aaaa2001", Items("similar", 3), 25);
    LoadPush(vun, first, 4);
    // Taken after LoadPush, so the requests of command 63 are not blamed on the analysis.
    const size_t before = discovery.RequestsTo("/api/").size();
    auto similar = Analyse(vun, folder, 4);
    EXPECT_EQ(similar.size(), 3u);
    EXPECT_EQ(discovery.RequestsTo("/api/").size(), before);
}
