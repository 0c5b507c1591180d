// The organisation-knowledge commands of port 7991 (51 to 53, 58 to 62, 65, 66, 69, 71 to 73):
// the CloudGate program as a child of the test, against the knowledge service of the
// discovery double; every command's outputs in order, with the request the double saw.
#include <gtest/gtest.h>

#include <json/json.h>

#include "tests/harness/CloudGateProcess.h"
#include "tests/harness/DiscoveryFixture.h"
#include "Common/Stream/WebRecords.h"
#include "Platform/Text/Unicode.h"

using namespace cloudgate::test;
using Fault = vemo::test::DiscoveryDouble::Fault;

namespace {

template <class T>
using RecordList = std::vector<std::shared_ptr<T>>;

constexpr int32_t kKnowledgeFailed = 0x20001F73;

class OrgKnowledgeCommandsTest : public DiscoveryProgramTest {
protected:
    // The one request of the path the command made.
    vemo::test::HttpRequest Seen(const std::string& path) {
        auto r = discovery.RequestsTo(path);
        EXPECT_EQ(r.size(), 1u) << path;
        return r.empty() ? vemo::test::HttpRequest{} : r.back();
    }

    void ExpectFailed(Frame f) {
        ASSERT_EQ(f.status, 0);
        EXPECT_EQ(f.rest.ReadInt32(), kKnowledgeFailed);
    }

};

}  // namespace

TEST_F(OrgKnowledgeCommandsTest, KnowledgeItemsAndCategories) {
    // 51: the total before the items; the ids in order as an array.
    CMsgBuffer a;
    WriteTextSet(a, {L"b", L"a"}).WriteString(L"zhang").WriteInt32(2).WriteInt32(20);
    Frame f = Ask(51, a);
    ASSERT_EQ(f.status, 1);
    EXPECT_EQ(f.rest.ReadInt32(), 2);
    RecordList<SViewKnowledgeInfo> items;
    ReadRecordVectorWeb(f.rest, items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->nMask, -1);
    EXPECT_EQ(items[0]->sCategoryId, L"a");
    EXPECT_EQ(items[1]->sTitle, L"知识2");
    EXPECT_EQ(items[1]->nSourceType, 2);
    EXPECT_EQ(items[1]->nQuotedCount, 20);
    auto r = Seen("/api/knowledge/getorderKnowledgeInfo");
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.headers["authorization"], "pelago 804937");
    Json::Value body = JsonBody(r);
    EXPECT_EQ(body["UserName"].asString(), "zhang");
    ASSERT_TRUE(body["CategoryIds"].isArray());
    EXPECT_EQ(body["CategoryIds"][0].asString(), "a");
    EXPECT_EQ(body["CategoryIds"][1].asString(), "b");
    EXPECT_EQ(body["Page"].asString(), "2");
    EXPECT_EQ(body["Count"].asString(), "20");
    EXPECT_EQ(body["SortKey"].asString(), "PostTime");
    EXPECT_EQ(body["SortDirection"].asString(), "desc");
    EXPECT_LT(r.body.find("\"UserName\""), r.body.find("\"SortDirection\""));

    // No ids: an empty string, not an array. A total of 0 is an empty list.
    discovery.SetAnswer("/api/knowledge/getorderKnowledgeInfo", R"({"Result":[],"Total":0})");
    CMsgBuffer empty;
    WriteTextSet(empty, {}).WriteString(L"zhang").WriteInt32(1).WriteInt32(20);
    Frame none = Ask(51, empty);
    ASSERT_EQ(none.status, 1);
    EXPECT_EQ(none.rest.ReadInt32(), 0);
    EXPECT_EQ(none.rest.ReadInt32(), 0);
    EXPECT_EQ(JsonBody(discovery.RequestsTo("/api/knowledge/getorderKnowledgeInfo").back())["CategoryIds"].asString(), "");
    // Without "Result" the answer is refused.
    discovery.SetAnswer("/api/knowledge/getorderKnowledgeInfo", R"({"Message":"no"})");
    ExpectFailed(Ask(51, empty));

    // 58: category ids, duplicates merged.
    CMsgBuffer ids;
    ids.WriteString(L"zhang").WriteString(L"U 1").WriteString(L"uid&1");
    Frame idf = Ask(58, ids);
    ASSERT_EQ(idf.status, 1);
    ASSERT_EQ(idf.rest.ReadInt32(), 2);
    EXPECT_EQ(ReadText(idf.rest), L"CAT1");
    EXPECT_EQ(ReadText(idf.rest), L"CAT2");
    EXPECT_EQ(Seen("/Lib/GetKnowledgeCategoryData").target,
              "/Lib/GetKnowledgeCategoryData?userName=zhang&unitID=U%201&categoryTypeID=0&UID=uid%261");

    // 59: the categories.
    CMsgBuffer cats;
    cats.WriteString(L"zhang");
    WriteTextSet(cats, {L"C1", L"C2"}).WriteString(L"2026-12-01");
    Frame cf = Ask(59, cats);
    ASSERT_EQ(cf.status, 1);
    RecordList<SKnowledgeCategoryInfo> categories;
    ReadRecordVectorWeb(cf.rest, categories);
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_EQ(categories[1]->sCategoryId, L"C2");
    EXPECT_EQ(categories[1]->nUnitId, 7);
    EXPECT_EQ(categories[1]->nUpdateCount, 3);
    EXPECT_EQ(categories[0]->sPostTime, L"2026-12-01");
    EXPECT_EQ(JsonBody(Seen("/api/category/getordercatagoryInfos"))["Time"].asString(), "2026-12-01");

    // 61: the date of the quoted time.
    CMsgBuffer last;
    last.WriteString(L"zhang").WriteString(L"uid-1");
    Frame lf = Ask(61, last);
    ASSERT_EQ(lf.status, 1);
    EXPECT_EQ(ReadText(lf.rest), L"2017-05-12");
}

TEST_F(OrgKnowledgeCommandsTest, TheItemViewQuery) {
    CMsgBuffer a;
    a.WriteString(L"uid-1").WriteInt32(9).WriteInt32(2).WriteInt32(1);
    a.WriteInt32(3);
    a.WriteInt32(1).WriteInt32(2).WriteString(L"ab").WriteInt32(2);
    a.WriteInt32(4).WriteInt32(1).WriteString(L"2017").WriteInt32(0);
    a.WriteInt32(2).WriteInt32(1).WriteString(L"x' or '1'='1&y").WriteInt32(1);
    a.WriteInt32(3).WriteInt32(20);
    Frame f = Ask(62, a);
    ASSERT_EQ(f.status, 1);
    RecordList<SViewKnowledgeInfo> items;
    ReadRecordVectorWeb(f.rest, items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(f.rest.ReadInt32(), 42) << "the total after the items";
    EXPECT_EQ(items[0]->nViewCount, 101);
    EXPECT_EQ(items[1]->sAddUserRealName, L"添加人2");
    EXPECT_EQ(items[1]->sSource, L"来源2");
    const std::string target = Seen("/api/Knowledge/GetViewKnowledgeInfo").target;
    EXPECT_EQ(target,
              "/api/Knowledge/GetViewKnowledgeInfo?uid=uid-1&fields=title,author"
              "&query=Title%20like%20'%61%62'%20and%20Year%20eq%20'2017'%20%20FileCode%20eq%20"
              "'x%27%27%20or%20%27%271%27%27%3D%27%271%26y'&group=&order=PublishTime%20ASC&page=3&pagecount=20");

    // A mask that selects no name: a single blank.
    CMsgBuffer b;
    b.WriteString(L"uid-1").WriteInt32(0).WriteInt32(0).WriteInt32(0).WriteInt32(0).WriteInt32(1).WriteInt32(10);
    ASSERT_EQ(Ask(62, b).status, 1);
    EXPECT_NE(discovery.RequestsTo("/api/Knowledge/").back().target.find("fields=%20&query=&group=&order=PostTime%20DESC"),
              std::string::npos);
}

TEST_F(OrgKnowledgeCommandsTest, PeopleAssembliesAndNotes) {
    // 53: the user with the flag sent as 0 for other values, null texts empty.
    CMsgBuffer u;
    u.WriteString(L"zhang").WriteInt32(5);
    Frame uf = Ask(53, u);
    ASSERT_EQ(uf.status, 1);
    SUserInfo user;
    ReadRecordWeb(uf.rest, user);
    EXPECT_EQ(user.sUserName, L"zhang");
    EXPECT_EQ(user.sRealName, L"张三");
    EXPECT_EQ(user.sSuperiorName, L"");
    EXPECT_EQ(user.sUid, L"uid-1001");
    EXPECT_EQ(user.sDeptID, L"D2");
    EXPECT_EQ(user.nUserFlag, 0);
    EXPECT_NE(Seen("/api/userinfo/getuserinfo").target.find("userflag=0"), std::string::npos);
    CMsgBuffer nobody;
    nobody.WriteString(L"").WriteInt32(1);
    ExpectFailed(Ask(53, nobody));

    // 69: departments.
    CMsgBuffer d;
    d.WriteString(L"zhang").WriteInt32(1).WriteInt32(0);
    Frame df = Ask(69, d);
    ASSERT_EQ(df.status, 1);
    RecordList<SDepartmentInfo> depts;
    ReadRecordVectorWeb(df.rest, depts);
    ASSERT_EQ(depts.size(), 2u);
    EXPECT_EQ(depts[1]->sParentId, L"D1");
    EXPECT_EQ(depts[1]->nSortNo, 2);
    EXPECT_NE(Seen("/api/department/").target.find("username=zhang&direction=1&isself=0"), std::string::npos);

    // 71: an assembly; NULL is a failure.
    CMsgBuffer as;
    as.WriteString(L"A9");
    Frame af = Ask(71, as);
    ASSERT_EQ(af.status, 1);
    SAssemblyInfo assembly;
    ReadRecordWeb(af.rest, assembly);
    EXPECT_EQ(assembly.sID, L"A9");
    EXPECT_EQ(assembly.nDealStatus, 2);
    EXPECT_EQ(assembly.sContent, L"内容");
    CMsgBuffer noAssembly;
    noAssembly.WriteString(L"");
    ExpectFailed(Ask(71, noAssembly));

    // 72, 73: every contributor, one page.
    Frame all = Ask(72, as);
    ASSERT_EQ(all.status, 1);
    RecordList<SContributorInfo> contributors;
    ReadRecordVectorWeb(all.rest, contributors);
    EXPECT_EQ(contributors.size(), 3u);
    CMsgBuffer page;
    page.WriteString(L"A9").WriteInt32(2).WriteInt32(2);
    Frame pf = Ask(73, page);
    ASSERT_EQ(pf.status, 1);
    contributors.clear();
    ReadRecordVectorWeb(pf.rest, contributors);
    ASSERT_EQ(contributors.size(), 1u);
    EXPECT_EQ(contributors[0]->sConRealName, L"贡献者3");
    EXPECT_EQ(contributors[0]->sAid, L"A9");

    // 65, 66: the counters of notes, the answer without its quotes.
    CMsgBuffer add;
    add.WriteString(L"K1");
    for (const wchar_t* expected : {L"1", L"2"}) {
        Frame nf = Ask(65, add);
        ASSERT_EQ(nf.status, 1);
        EXPECT_EQ(ReadText(nf.rest), expected);
    }
    CMsgBuffer reduce;
    reduce.WriteString(L"K1").WriteString(L"2026-12-17 08:00:00");
    Frame rf = Ask(66, reduce);
    ASSERT_EQ(rf.status, 1);
    EXPECT_EQ(ReadText(rf.rest), L"1");
    EXPECT_EQ(discovery.NoteCount("K1"), 1);
    Json::Value body = JsonBody(Seen("/api/knowledgestatistics/reducenote"));
    EXPECT_EQ(body["KId"].asString(), "K1");
    EXPECT_EQ(body["OldTime"].asString(), "2026-12-17 08:00:00");
}

TEST_F(OrgKnowledgeCommandsTest, AServiceThatCannotBeReachedIsAFailure) {
    struct Case {
        int32_t command;
        const char* path;
    };
    const Case cases[] = {{61, "/Lib/GetKnowledgeUseLastTime"},
                          {59, "/api/category/"},
                          {65, "/api/knowledgestatistics/addnote"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.command);
        discovery.SetFault(k.path, Fault::Drop);
        CMsgBuffer a;
        if (k.command == 61) a.WriteString(L"zhang").WriteString(L"uid");
        if (k.command == 59) WriteTextSet(a.WriteString(L"zhang"), {L"C1"}).WriteString(L"t");
        if (k.command == 65) a.WriteString(L"K1");
        ExpectFailed(Ask(k.command, a));
    }
    // An answer that declares a message is refused; one that merely contains the word is not.
    discovery.SetAnswer("/api/knowledgestatistics/addnote", R"({"Message":"denied"})");
    CMsgBuffer add;
    add.WriteString(L"K2");
    discovery.SetFault("/api/knowledgestatistics/addnote", Fault::None);
    ExpectFailed(Ask(65, add));
    discovery.SetAnswer("/api/knowledgestatistics/addnote", "\"Message Error 3\"");
    Frame ok = Ask(65, add);
    ASSERT_EQ(ok.status, 1);
    EXPECT_EQ(ReadText(ok.rest), L"Message Error 3");
}
