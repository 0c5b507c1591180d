// The comment commands of port 7991 (28 to 42, 67, 68, 70): the CloudGate program as a child
// of the test, driven by the frame client, against the comment and avatar services of the
// discovery double.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <json/json.h>
#include <thread>

#include "Code/CloudGate/Resources/AppRegistry.h"
#include "tests/harness/CloudGateProcess.h"
#include "tests/harness/DiscoveryFixture.h"
#include "Common/Stream/WebRecords.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

using namespace cloudgate::test;
using Fault = vemo::test::DiscoveryDouble::Fault;
namespace fs = std::filesystem;

namespace {

// Vectors of shared records, the shape that ReadRecordVectorWeb fills from an answer.
template <class T>
using RecordList = std::vector<std::shared_ptr<T>>;

// The code that follows status 0 in the answer of a failed comment command. The tests read it as
// the first 32-bit word of the rest, so a failure is told by status and code together.
constexpr int32_t kCommentFailed = 0x20001F72;

// The program's texts are wide, while the JSON bodies and the keys of the double are UTF-8. Values
// pass through here before the two sides are compared.
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

fs::path ImageFolder() { return vemo::test::Root() / "User" / "Documents" / "Lumio" / "Img"; }

// Opened as binary so that image bytes compare exactly. A file that does not exist gives an empty
// string and no error, which then differs from the expected bytes.
std::string FileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class CommentCommandsTest : public DiscoveryProgramTest {
protected:
    // Sends command 28 with its arguments in the order it reads them: five texts, then score 5,
    // system flag and type 1. The fixed values turn up again in the body checks as the strings "5"
    // and "1". An omitted tag is sent as an empty text, not left out, so the later fields keep
    // their places.
    Frame AddComment(const std::wstring& title, const std::wstring& user, const std::wstring& relation,
                     const std::wstring& content, const std::wstring& tag = L"") {
        CMsgBuffer a;
        a.WriteString(title).WriteString(user).WriteString(relation).WriteString(content).WriteString(tag);
        a.WriteInt32(5).WriteString(L"lumio").WriteInt32(1);
        return Ask(28, a);
    }

    // Asks command 30 for one page of the comments of the given records. A failed status is
    // reported with EXPECT, since ASSERT cannot be used in a function that returns a value, and
    // the list then comes back empty. That report is what separates a failed request from a list
    // that is really empty, as in the check after the deletion.
    RecordList<SCommentInfo> List(const std::vector<std::wstring>& relations, int page = 1, int count = 10) {
        CMsgBuffer a;
        WriteTextSet(a, relations).WriteInt32(page).WriteInt32(count);
        Frame f = Ask(30, a);
        EXPECT_EQ(f.status, 1);
        RecordList<SCommentInfo> out;
        if (f.status == 1) ReadRecordVectorWeb(f.rest, out);
        return out;
    }

};

}  // namespace

// One long sequence over the same stored comments: each step relies on what the earlier ones left
// behind. Moving a step changes the expected counts, for instance the two comments of L1, which
// the list, the tags and the deletion all use.
TEST_F(CommentCommandsTest, CommentsRoundTripThroughTheService) {
    // One character outside the basic plane. It fits one wchar_t because that type has 32 bits
    // here, and it becomes four bytes in UTF-8.
    const std::wstring astral(1, wchar_t(0x1F600));
    // Quotes, a slash, a backslash and non-ASCII text in one value: the JSON writer must escape
    // them and the reader must restore them, or the comparisons with content below fail.
    const std::wstring content = L"引文 \"好\" / \\ Message Error " + astral;
    Frame added = AddComment(L"评论一", L"zhang", L"L1", content, L"方法");
    ASSERT_EQ(added.status, 1) << "a text that holds \"Message\" is not a failure";
    ASSERT_EQ(AddComment(L"second", L"li", L"L1", L"two", L"方法").status, 1);
    ASSERT_EQ(AddComment(L"other", L"zhang", L"L2", L"three", L"数据").status, 1);

    // The body: every value a string, keys in the service's order, the credential sent.
    auto adds = discovery.RequestsTo("/api/comment/add");
    ASSERT_EQ(adds.size(), 3u);
    EXPECT_EQ(adds[0].headers["authorization"], "pelago 804937");
    EXPECT_EQ(adds[0].headers["content-type"], "application/json; charset=utf-8");
    Json::Value body = JsonBody(adds[0]);
    EXPECT_EQ(body["Content"].asString(), U(content));
    EXPECT_EQ(body["Score"].asString(), "5");
    EXPECT_EQ(body["Type"].asString(), "1");
    std::vector<std::string> keys;
    // The names are searched with their quotes, so that "Type" cannot match inside a longer key.
    for (const char* k : {"\"Title\"", "\"UserName\"", "\"RelationID\"", "\"Content\"", "\"Tag\"", "\"Score\"",
                          "\"SystemFlag\"", "\"Type\""})
        keys.push_back(k);
    // Each search starts where the previous key was found, so a key that exists but comes too
    // early in the body is not found and fails the test. Parsing the JSON would not show this, as
    // the parsed object does not keep the order of the text.
    size_t at = 0;
    for (const auto& k : keys) {
        size_t next = adds[0].body.find(k, at);
        ASSERT_NE(next, std::string::npos) << k;
        at = next;
    }

    auto list = List({L"L1"});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->sContent, content);
    EXPECT_EQ(list[0]->nTotal, 2);
    // -1 has every bit of the mask set, so the record arrives with all its fields marked as
    // present.
    EXPECT_EQ(list[0]->nMask, -1);
    EXPECT_EQ(list[0]->sUserName, L"zhang");
    // The id of the first comment, by zhang. Updates, praise, replies and the deletion below all
    // address this one.
    const std::wstring id = list[0]->sCommentId;

    // 32: the record with every bit set.
    CMsgBuffer one;
    one.WriteString(id);
    Frame info = Ask(32, one);
    ASSERT_EQ(info.status, 1);
    SCommentInfo c;
    ReadRecordWeb(info.rest, c);
    EXPECT_EQ(c.nMask, -1);
    EXPECT_EQ(c.sTitle, L"评论一");
    EXPECT_EQ(c.nScore, 5);

    // 70: changed fields reach the store.
    c.sTitle = L"改过的";
    c.nScore = 2;
    CMsgBuffer upd;
    // The whole record read by command 32 goes back, mask included, with only title and score
    // altered.
    WriteRecordWeb(upd, c);
    ASSERT_EQ(Ask(70, upd).status, 1);
    EXPECT_EQ(discovery.CommentField(U(id), "Title"), "改过的");
    EXPECT_EQ(discovery.CommentField(U(id), "Score"), "2");

    // 33 to 35: praise, check, rate; withdrawing it again.
    CMsgBuffer praise;
    // The last number acts as a flag: 7 reaches the service as the text "true", so a nonzero value
    // need not be 1. The withdrawal further down sends 0.
    praise.WriteString(id).WriteString(L"wang").WriteInt32(7);
    ASSERT_EQ(Ask(33, praise).status, 1);
    EXPECT_EQ(JsonBody(discovery.RequestsTo("/api/comment/updatepraisecount").back())["isPraise"].asString(), "true");
    CMsgBuffer check;
    check.WriteString(id).WriteString(L"wang");
    Frame checked = Ask(35, check);
    ASSERT_EQ(checked.status, 1);
    EXPECT_EQ(checked.rest.ReadInt32(), 1);
    CMsgBuffer rate;
    rate.WriteString(L"L1");
    Frame rated = Ask(34, rate);
    ASSERT_EQ(rated.status, 1);
    EXPECT_EQ(ReadText(rated.rest), L"50");
    CMsgBuffer withdraw;
    withdraw.WriteString(id).WriteString(L"wang").WriteInt32(0);
    ASSERT_EQ(Ask(33, withdraw).status, 1);
    // The same request as before the withdrawal, so the change from 1 to 0 can only come from the
    // command between them.
    Frame unchecked = Ask(35, check);
    EXPECT_EQ(unchecked.rest.ReadInt32(), 0);

    // 36 to 38: replies.
    for (const wchar_t* text : {L"回复一", L"回复二"}) {
        CMsgBuffer reply;
        reply.WriteString(id).WriteString(L"wang").WriteString(text);
        ASSERT_EQ(Ask(36, reply).status, 1);
    }
    CMsgBuffer replies;
    replies.WriteString(id).WriteInt32(1).WriteInt32(10);
    Frame rl = Ask(38, replies);
    ASSERT_EQ(rl.status, 1);
    RecordList<SReplyInfo> rs;
    ReadRecordVectorWeb(rl.rest, rs);
    ASSERT_EQ(rs.size(), 2u);
    // Replies come in the order they were written, and each one carries the total of 2.
    EXPECT_EQ(rs[1]->sContent, L"回复二");
    EXPECT_EQ(rs[1]->nTotal, 2);
    CMsgBuffer del;
    // Removes the first reply, which takes the stored count from 2 to 1. The same buffer is then
    // sent a second time and has to fail, because the id no longer exists.
    del.WriteString(rs[0]->sReplyId);
    ASSERT_EQ(Ask(37, del).status, 1);
    EXPECT_EQ(discovery.CommentField(U(id), "ReplayCount"), "1");
    EXPECT_EQ(Ask(37, del).status, 0) << "the reply is gone";

    // 67, 68: tags of a record and the tag list (names merged).
    CMsgBuffer tags;
    tags.WriteString(L"L1").WriteInt32(5);
    Frame t = Ask(67, tags);
    ASSERT_EQ(t.status, 1);
    RecordList<SKnowledgeTag> kt;
    ReadRecordVectorWeb(t.rest, kt);
    // Both comments of L1 carry the same tag, so they merge into one entry with the count 2. The
    // tag list after it covers all records and has two names, since the comment of L2 brought in
    // the other tag.
    ASSERT_EQ(kt.size(), 1u);
    EXPECT_EQ(kt[0]->sTagName, L"方法");
    EXPECT_EQ(kt[0]->nTotalCount, 2);
    CMsgBuffer tagList;
    tagList.WriteInt32(10);
    Frame tl = Ask(68, tagList);
    ASSERT_EQ(tl.status, 1);
    ASSERT_EQ(tl.rest.ReadInt32(), 2);

    // 42: the comments of one user per record.
    CMsgBuffer mine;
    mine.WriteString(L"zhang").WriteString(L"lumio").WriteInt32(1).WriteInt32(1).WriteInt32(10);
    Frame uc = Ask(42, mine);
    ASSERT_EQ(uc.status, 1);
    RecordList<SUserCommentInfo> ucs;
    ReadRecordVectorWeb(uc.rest, ucs);
    // zhang wrote under L1 and L2 and li only under L1, so two rows come back for zhang.
    ASSERT_EQ(ucs.size(), 2u);
    EXPECT_EQ(ucs[0]->sRelationId, L"L1");
    EXPECT_EQ(ucs[0]->nTotal, 2);

    // 39: every comment of the records; the second request asks for the total.
    for (int i = 0; i < 12; ++i) discovery.AddStoredComment("L3", "u" + std::to_string(i), "t");
    CMsgBuffer all;
    WriteTextSet(all, {L"L3"});
    Frame everything = Ask(39, all);
    ASSERT_EQ(everything.status, 1);
    RecordList<SCommentInfo> allOf;
    ReadRecordVectorWeb(everything.rest, allOf);
    EXPECT_EQ(allOf.size(), 12u);
    // The earlier calls of List went to the same address, so the two requests of command 39 are
    // taken from the end. The first asks for 10, and the second repeats the query with the total,
    // 12.
    auto lists = discovery.RequestsTo("/api/comment/getlist");
    ASSERT_GE(lists.size(), 2u);
    EXPECT_EQ(JsonBody(lists[lists.size() - 2])["Count"].asString(), "10");
    EXPECT_EQ(JsonBody(lists.back())["Count"].asString(), "12");
    EXPECT_TRUE(JsonBody(lists.back()).isMember("arrRelationId"));

    // 29: a bare array of ids; the comments are gone.
    CMsgBuffer gone;
    // Both comments of L1, the second one listed and the one used throughout, so the list of L1
    // must be empty afterwards.
    WriteTextSet(gone, {list[1]->sCommentId, id});
    ASSERT_EQ(Ask(29, gone).status, 1);
    EXPECT_TRUE(JsonBody(discovery.RequestsTo("/api/comment/delete").back()).isArray());
    EXPECT_TRUE(List({L"L1"}).empty());
    Frame missing = Ask(32, one);
    EXPECT_EQ(missing.status, 0) << "a comment of the answer null";
    EXPECT_EQ(missing.rest.ReadInt32(), kCommentFailed);
}

// Repeats one valid request under different faults of the service. The argument values stay the
// same, so a different outcome can only come from the fault.
TEST_F(CommentCommandsTest, FailuresOfTheServiceFailTheCommand) {
    struct Case {
        const char* name;
        Fault fault;
    };
    const Case cases[] = {{"declared message", Fault::Message}, {"dropped", Fault::Drop},
                          {"empty answer", Fault::Empty}, {"html 500", Fault::Html500}};
    for (const auto& k : cases) {
        // Names the current case in every failure message of this pass, as the assertions
        // themselves are the same for all cases.
        SCOPED_TRACE(k.name);
        discovery.SetFault("/api/comment/add", k.fault);
        Frame f = AddComment(L"t", L"zhang", L"L1", L"c");
        // An HTML page declares nothing and is taken as accepted; every other case fails.
        if (k.fault == Fault::Html500) {
            EXPECT_EQ(f.status, 1);
        } else {
            ASSERT_EQ(f.status, 0);
            EXPECT_EQ(f.rest.ReadInt32(), kCommentFailed);
        }
    }
    // Clears the last fault of the loop, so that only the list address misbehaves from here on.
    discovery.SetFault("/api/comment/add", Fault::None);
    // A list that fails to arrive is a failure, not an empty list.
    discovery.SetFault("/api/comment/getlist", Fault::Drop);
    CMsgBuffer a;
    WriteTextSet(a, {L"L1"}).WriteInt32(1).WriteInt32(10);
    Frame f = Ask(30, a);
    ASSERT_EQ(f.status, 0);
    EXPECT_EQ(f.rest.ReadInt32(), kCommentFailed);
}

// The values contain characters that have a meaning in an address. Unencoded, the user name would
// add a second username parameter and the # would cut off the rest. Encoded, & becomes %26, =
// becomes %3D, / becomes %2F, a space becomes %20, and the Chinese character becomes its three
// UTF-8 bytes.
TEST_F(CommentCommandsTest, ValuesAreEncodedInTheAddress) {
    const std::wstring user = L"a&username=admin b/中";
    CMsgBuffer a;
    a.WriteString(L"C 1#x").WriteString(user);
    // The answer is not looked at: only the address that reached the double matters here.
    Ask(35, a);
    auto seen = discovery.RequestsTo("/api/comment/checkpraise");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target.find(' '), std::string::npos);
    EXPECT_EQ(seen[0].target.find("&username=admin"), std::string::npos) << seen[0].target;
    EXPECT_NE(seen[0].target.find("commentid=C%201%23x&username=a%26username%3Dadmin%20b%2F%E4%B8%AD"),
              std::string::npos)
        << seen[0].target;
}

TEST_F(CommentCommandsTest, HeadImagesAreCachedAndAnnounced) {
    // 40 without addresses: status 1 and no further word.
    CMsgBuffer nobody;
    nobody.WriteString(L"nobody");
    Frame none = Ask(40, nobody);
    ASSERT_EQ(none.status, 1);
    EXPECT_EQ(none.rest.GetLength(), 0u);

    discovery.SetAvatar("zhang");
    CMsgBuffer zhang;
    zhang.WriteString(L"zhang");
    Frame addresses = Ask(40, zhang);
    ASSERT_EQ(addresses.status, 1);
    // The number of addresses comes first, then the addresses themselves, beginning with the large
    // image.
    ASSERT_EQ(addresses.rest.ReadInt32(), 3);
    EXPECT_NE(ReadText(addresses.rest).find(L"/img/zhang/100.jpg"), std::wstring::npos);

    // 41: three files under the user's documents, then notification 43 with their paths.
    ASSERT_EQ(Ask(41, zhang).status, 1);
    auto n = Notification(43);
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(ReadText(n->rest), L"zhang");
    // Separate declarators are evaluated from left to right, so the three reads follow the order
    // of the notification. As arguments of one call their order would not be fixed.
    std::wstring large = ReadText(n->rest), medium = ReadText(n->rest), small = ReadText(n->rest);
    EXPECT_EQ(fs::path(vemo::platform::NativePath(large)), ImageFolder() / "zhang100.jpg");
    EXPECT_EQ(fs::path(vemo::platform::NativePath(small)), ImageFolder() / "zhang20.jpg");
    EXPECT_EQ(FileBytes(ImageFolder() / "zhang50.jpg"), vemo::test::DiscoveryDouble::ImageBytes("zhang", "50"));
    // One download for each size: 100, 50 and 20. The count has to be the same after the repeat
    // below, which proves that the files on disk were used.
    EXPECT_EQ(discovery.RequestsTo("/img/").size(), 3u);

    // A repeat downloads nothing and announces the same paths.
    ASSERT_EQ(Ask(41, zhang).status, 1);
    auto again = Notification(43);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(ReadText(again->rest), L"zhang");
    EXPECT_EQ(ReadText(again->rest), large);
    EXPECT_EQ(discovery.RequestsTo("/img/").size(), 3u);

    // A failed large image: nothing written, the paths still announced.
    discovery.SetAvatar("li");
    discovery.FailImage("100");
    CMsgBuffer li;
    li.WriteString(L"li");
    ASSERT_EQ(Ask(41, li).status, 1);
    auto failed = Notification(43);
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(ReadText(failed->rest), L"li");
    // Only the image of size 100 is made to fail, yet the small one is absent as well: a failed
    // large image leaves the whole set unwritten.
    EXPECT_FALSE(fs::exists(ImageFolder() / "li100.jpg"));
    EXPECT_FALSE(fs::exists(ImageFolder() / "li20.jpg"));

    // A user without addresses and names that are not plain file names get no files and no
    // notification.
    ASSERT_EQ(Ask(41, nobody).status, 1);
    for (const wchar_t* bad : {L"..", L"a?b", L"x/../../evil"}) {
        discovery.SetAvatar(U(bad));
        CMsgBuffer b;
        b.WriteString(bad);
        ASSERT_EQ(Ask(41, b).status, 1);
    }
    // A plain user queued behind them is announced first: the bad ones were skipped.
    ASSERT_EQ(Ask(41, zhang).status, 1);
    auto next = Notification(43);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(ReadText(next->rest), L"zhang");
    EXPECT_FALSE(fs::exists(vemo::test::Root() / "User" / "evil20.jpg"));
}

TEST_F(CommentCommandsTest, AddressesOtherThanWebOnesAreNotFetched) {
    fs::create_directories(vemo::test::Root() / "secret");
    const fs::path secret = vemo::test::Root() / "secret" / "file.txt";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the program could read it.
    std::ofstream(secret) << "private";
    Json::Value v;
    v["LargeImageUrl"] = "file://" + secret.string();
    v["MediumImageUrl"] = "file://" + secret.string();
    v["SmallImageUrl"] = "file://" + secret.string();
    Json::StreamWriterBuilder w;
    discovery.Server().Route("/api/useravatar/info/mallory",
                           vemo::test::HttpResponse::Answer(200, Json::writeString(w, v), "application/json"));
    CMsgBuffer m;
    m.WriteString(L"mallory");
    ASSERT_EQ(Ask(41, m).status, 1);
    // Waiting for the notification comes before the check for the file. Without it the file might
    // be absent merely because the command had not been worked off yet.
    auto n = Notification(43);
    ASSERT_TRUE(n.has_value());
    EXPECT_FALSE(fs::exists(ImageFolder() / "mallory100.jpg"));
}

TEST_F(CommentCommandsTest, TheCredentialIsASettingAndNeverLogged) {
    // Changed while the program is running: the next request already carries the new value, and
    // after the old value is put back the next one succeeds, both without a restart.
    ASSERT_TRUE(RegWriteAppString(L"MainSetting", L"ServiceAuthorization", L"271828"));
    Frame f = AddComment(L"t", L"zhang", L"L1", L"c");
    ASSERT_EQ(f.status, 0) << "the double knows only its own credential";
    EXPECT_EQ(discovery.AuthFailures(), 1);
    EXPECT_EQ(discovery.RequestsTo("/api/comment/add").back().headers["authorization"], "pelago 271828");
    ASSERT_TRUE(RegWriteAppString(L"MainSetting", L"ServiceAuthorization", L"804937"));
    EXPECT_EQ(AddComment(L"t", L"zhang", L"L1", L"c").status, 1);
    // Read after the refused request and the accepted one, so the logs of both outcomes are
    // searched for both values.
    EXPECT_EQ(ReadLogs().find("804937"), std::string::npos);
    EXPECT_EQ(ReadLogs().find("271828"), std::string::npos);
}

// Two connections ask for different records at the same time. Each answer must match its request
// in sequence number and in title, so an answer that reached the wrong client or the wrong request
// is counted.
TEST_F(CommentCommandsTest, RepliesOfConcurrentClientsStayApart) {
    // The double numbers its comments from C1 in the order they are added, so title0 belongs to C1
    // and title9 to C10.
    for (int i = 0; i < 10; ++i) discovery.AddStoredComment("L" + std::to_string(i), "u", "title" + std::to_string(i));
    CommandClient second;
    ASSERT_TRUE(second.Connect(CommandPort()));
    std::atomic<int> wrong{0};
    // Runs on two threads, each with a client of its own, and counts errors in an atomic instead
    // of asserting. A request that cannot be sent ends the run, while a bad answer is counted and
    // the loop goes on.
    auto run = [&](CommandClient& c, int offset) {
        for (int i = 0; i < 100; ++i) {
            // Offsets 1 and 5 keep the clients four records apart at equal steps: at i = 3 one
            // asks for C5 and expects title4, the other asks for C9 and expects title8.
            const int n = (i + offset) % 10;
            CMsgBuffer a;
            a.WriteString(L"C" + std::to_wstring(n + 1));
            // The ranges are 1000 to 1099 and 5000 to 5099 and never meet, so a sequence number
            // also tells which client asked.
            const int32_t sequence = 1000 * offset + i;
            if (!c.SendRequest(sequence, 32, &a)) {
                ++wrong;
                return;
            }
            auto f = c.ReadFrame(60s);
            SCommentInfo info;
            if (!f || f->sequence != sequence || f->status != 1) {
                ++wrong;
                continue;
            }
            ReadRecordWeb(f->rest, info);
            if (info.sTitle != L"title" + std::to_wstring(n)) ++wrong;
        }
    };
    std::thread a([&] { run(client, 1); });
    std::thread b([&] { run(second, 5); });
    // Both threads must have ended before the count is read and before the clients and the
    // captured locals go away.
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}
