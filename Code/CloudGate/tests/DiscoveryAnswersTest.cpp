// The readers of the discovery services' answers, the bodies and query pieces they send, and
// the one-day refresh rule of the push analysis: pure functions, no process.
#include <gtest/gtest.h>

#include "Code/CloudGate/Services/AnalyPushClient.h"
#include "Code/CloudGate/Services/LoginServerDetail.h"
#include "Code/CloudGate/Services/ServiceRequest.h"
#include "Code/CloudGate/Services/Url_Comment.h"
#include "Code/CloudGate/Services/Url_OrgKnowledge.h"
#include "Code/CloudGate/Services/Url_TrelOdata.h"

namespace {

// Each row gives a stored time, a current time and the expected answer. The rule goes by elapsed
// time and not by the calendar day: 23:59:59 crosses midnight and still asks for no refresh, while
// exactly 24:00:00 does.
TEST(DiscoveryAnswersTest, RefreshAfterTwentyFourHours) {
    struct Case {
        const wchar_t* stored;
        const wchar_t* now;
        bool refresh;
    };
    // An empty or unreadable stored time asks for a refresh, so a first run or a damaged entry
    // fetches again. In the month's-end row 2026 is no leap year, so February 28 to March 1 is
    // exactly 24 hours; its months and day also come without a leading zero.
    const Case cases[] = {
        {L"", L"2026-12-17 10:00:00", true},
        {L"2026-12-16 10:00:01", L"2026-12-17 10:00:00", false},  // 23:59:59
        {L"2026-12-16 10:01:00", L"2026-12-17 10:00:00", false},  // 23:59
        {L"2026-12-16 10:00:00", L"2026-12-17 10:00:00", true},   // 24:00
        {L"2026-2-28 23:00:00", L"2026-3-1 23:00:00", true},      // over a month's end
        {L"not a date", L"2026-12-17 10:00:00", true},
        {L"2026-12-18 10:00:00", L"2026-12-17 10:00:00", false},  // stored in the future
        {L"2026-12-16 09:00:00", L"2026-12-17 10:00:00", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnalyPushClient::NeedRefresh(c.stored, c.now), c.refresh) << c.stored << " / " << c.now;
    }
}

// Repeats inside one Add stay separate items; a match with an item from an earlier Add raises that
// item's count instead.
TEST(DiscoveryAnswersTest, MergeCountsRecordsNotRepeats) {
    // Author and medium are the same in all items, so only title and year can tell two of them
    // apart here.
    auto item = [](const std::wstring& title, const std::wstring& year = L"2001") {
        auto p = std::make_shared<SPushLiterature>();
        p->sTitle = title;
        p->sAuthor = L"甲";
        p->sMedia = L"刊";
        p->sPubYear = year;
        return p;
    };
    std::vector<std::shared_ptr<SAnalyPushData>> items;
    // The merge works on the caller's vector and not on a copy: the checks below read the results
    // from items.
    CPushMerge merge(items);
    merge.Add({item(L"a"), item(L"a"), item(L"b")});  // the first record: appended as they come
    // "A" raises the first "a" to 2, so titles match without regard to case and the earlier
    // spelling stays. The two "c" are compared with the earlier items only, not with each other.
    merge.Add({item(L"A"), item(L"c"), item(L"c")});  // a matches the first "a"; the two c are new
    merge.Add({item(L"c"), item(L"b", L"2002")});      // c matches the first c; b of another year is new
    ASSERT_EQ(items.size(), 6u);
    // The order is that of first arrival: three items from the first Add, two from the second, one
    // from the third. Only the first of several equal items takes the count, so the second "a" and
    // the second "c" stay at 1.
    const std::vector<std::pair<std::wstring, int>> expected = {{L"a", 2}, {L"a", 1}, {L"b", 1},
                                                                {L"c", 2}, {L"c", 1}, {L"b", 1}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(items[i]->sTitle, expected[i].first) << i;
        EXPECT_EQ(items[i]->nCount, expected[i].second) << i;
        EXPECT_EQ(items[i]->nMask, -1);
    }
}

// The count is both input and output: the caller's value survives an answer that does not declare
// one.
TEST(DiscoveryAnswersTest, PushRowsAndCells) {
    PushList items;
    int count = 20;
    // No "Count": the count stays; cell names in any case; a row without cells keeps its keys.
    ASSERT_TRUE(Url_TrelOdata::ParseJsonText(
        R"({"Rows":[{"Id":"F1","Type":"CJFD","Cells":[{"Name":"TITLE","Value":"题名"},{"Name":"creator","Value":"甲,乙"},)"
        R"({"Name":"DownloadedTimes","Value":"x"},{"Name":"CitedTimes","Value":"12"},{"Name":"Other","Value":"?"}]},)"
        R"({"Id":"F2","Type":"CDFD"}]})",
        items, count));
    EXPECT_EQ(count, 20);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->sTitle, L"题名");
    // The comma between the creators becomes a semicolon.
    EXPECT_EQ(items[0]->sAuthor, L"甲;乙");
    // A number cell that cannot be read gives 0; the row and the rest of its cells are still
    // taken.
    EXPECT_EQ(items[0]->nDownTimes, 0);
    EXPECT_EQ(items[0]->nCiteTimes, 12);
    EXPECT_EQ(items[0]->sOdataCode, L"CJFD");
    // The file name comes from the row's Id and not from a cell, so a row without cells can still
    // be identified.
    EXPECT_EQ(items[1]->sFileName, L"F2");
    EXPECT_TRUE(items[1]->sTitle.empty());
    // Declared errors and other texts give nothing.
    for (const char* bad : {"", "<html>500</html>", R"({"ErrorCode":5,"Rows":[{"Id":"x"}]})",
                            R"({"error":"12 bad","Rows":[{"Id":"x"}]})"}) {
        // A new list for each text, so a row added by a refused answer would show at once.
        PushList none;
        EXPECT_FALSE(Url_TrelOdata::ParseJsonText(bad, none, count)) << bad;
        EXPECT_TRUE(none.empty());
    }
    count = 0;
    PushList counted;
    // ErrorCode 0 is no error, unlike the 5 above. An empty Rows is a success too, and the
    // declared 35 is reported although no row came with it.
    EXPECT_TRUE(Url_TrelOdata::ParseJsonText(R"({"Count":35,"ErrorCode":0,"Rows":[]})", counted, count));
    EXPECT_EQ(count, 35);
}

TEST(DiscoveryAnswersTest, AnswersNestedTooDeeplyAreNoJson) {
    // A million open brackets, and nesting just past the bound inside a valid answer: refused
    // as malformed by every reader of web answers, without exhausting the stack.
    const std::string deep[] = {std::string(1000000, '['),
                                "{\"Rows\":" + std::string(600, '[') + std::string(600, ']') + "}"};
    // All three readers get the same texts, because each has to hold the depth bound for itself.
    for (const std::string& text : deep) {
        Json::Value root;
        EXPECT_FALSE(ReadJsonAnswer(text, root));
        EXPECT_FALSE(login_detail::ParseJson(text, root));
        PushList none;
        int count = 0;
        EXPECT_FALSE(Url_TrelOdata::ParseJsonText(text, none, count));
    }
    // The counterpart of the second text above: the same shape with 100 brackets is read, so the
    // refusal at 600 comes from the depth and not from the form.
    Json::Value root;
    EXPECT_TRUE(ReadJsonAnswer("{\"Rows\":" + std::string(100, '[') + std::string(100, ']') + "}", root));
}

// ParsePushText replaces length with the declared count, which need not equal the number of items
// added.
TEST(DiscoveryAnswersTest, RelationRows) {
    PushList items;
    int length = 10;
    ASSERT_TRUE(AnalyPushClient::ParsePushText(R"({"Count":0,"Rows":[{"Cells":[{"Name":"Title","Value":"t"}]}]})",
                                               items, length));
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(items.empty()) << "a count of 0 reads no rows";
    // The first call left 0 here, so the start value is set again. The next answer declares its
    // count as the quoted text "4", which is read as a number.
    length = 10;
    ASSERT_TRUE(AnalyPushClient::ParsePushText(
        R"({"Count":"4","Rows":[{"Id":"no cells"},{"Cells":[{"Name":"title","Value":"t"},{"Name":"Year","Value":"2001"}]}]})",
        items, length));
    // The declared 4 is reported although only one row could be used.
    EXPECT_EQ(length, 4);
    ASSERT_EQ(items.size(), 1u) << "a row without cells adds nothing";
    EXPECT_EQ(items[0]->sTitle, L"t");
    EXPECT_EQ(items[0]->sPubYear, L"2001");
    EXPECT_FALSE(AnalyPushClient::ParsePushText("", items, length));
    EXPECT_FALSE(AnalyPushClient::ParsePushText("not json", items, length));
}

// The result codes checked here are 0 for a usable answer, 1 for an Error, 2 for no content and 3
// for a Message or an answer of the wrong form.
TEST(DiscoveryAnswersTest, CommentAnswers) {
    EXPECT_EQ(Url_Comment::CheckResult(""), 2);
    EXPECT_EQ(Url_Comment::CheckResult(R"({"Message":"denied"})"), 3);
    EXPECT_EQ(Url_Comment::CheckResult(R"({"Error":"x"})"), 1);
    // The words stand inside a value and not as keys, so a plain text search for them would refuse
    // this answer wrongly.
    EXPECT_EQ(Url_Comment::CheckResult(R"({"Result":"Message and Error in a text"})"), 0);
    EXPECT_EQ(Url_Comment::CheckResult("true"), 0);

    SCommentInfo c;
    EXPECT_EQ(Url_Comment::ParseCommentInfo("NULL", c), 2);
    EXPECT_EQ(Url_Comment::ParseCommentInfo(R"({"Message":"x"})", c), 3);
    // The numbers come as quoted text and are read up to the first character that does not fit, so
    // "3x" gives 3.
    const std::string full =
        R"({"CommentID":"C1","Content":"c","PostTime":"t","PraiseCount":"3x","RelationID":"L","ReplayCount":"2",)"
        R"("Score":"-4","SystemFlag":"s","Tag":"g","Title":"T","Type":"1","UserName":"u"})";
    ASSERT_EQ(Url_Comment::ParseCommentInfo(full, c), 0);
    EXPECT_EQ(c.nMask, -1);
    EXPECT_EQ(c.nPraiseCount, 3);
    EXPECT_EQ(c.nScore, -4);
    std::string noTag = full;
    // The erased piece "Tag":"g", is exactly 10 characters long, so what remains is valid JSON
    // that lacks just this key; a missing key makes the answer malformed.
    noTag.erase(noTag.find(R"("Tag":"g",)"), 10);
    EXPECT_EQ(Url_Comment::ParseCommentInfo(noTag, c), 3);

    Url_Comment::List<SCommentInfo> list;
    EXPECT_EQ(Url_Comment::ParseCommentList(R"({"Total":3})", list), 0);
    EXPECT_TRUE(list.empty());
    // A JSON null as user name and the text "null" as tag both become empty, but a title "null" is
    // kept as a real title. The Total of the answer is copied into the item.
    const std::string nulls =
        R"({"Total":1,"Result":[{"CommentID":"C1","Content":"null","PostTime":"t","PraiseCount":"0","RelationID":"L",)"
        R"("ReplayCount":"0","Score":"1","SystemFlag":"s","Tag":"null","Title":"null","Type":"1","UserName":null}]})";
    ASSERT_EQ(Url_Comment::ParseCommentList(nulls, list), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->sUserName, L"");
    EXPECT_EQ(list[0]->sTag, L"");
    EXPECT_EQ(list[0]->sTitle, L"null");
    EXPECT_EQ(list[0]->nTotal, 1);

    Url_Comment::TextSet tags;
    EXPECT_EQ(Url_Comment::ParseTagList(R"([{"TagName":"a","TotalCount":1},{"TagName":"a","TotalCount":2}])", tags), 0);
    // The two entries differ only in TotalCount, so the name alone decides what is a repeat.
    EXPECT_EQ(tags.size(), 1u);
    EXPECT_EQ(Url_Comment::ParseTagList(R"([{"TagName":"b"}])", tags), 3);

    std::vector<std::wstring> images;
    // An empty object means that there are no images, which is a success; an object with only some
    // of the addresses is malformed.
    EXPECT_EQ(Url_Comment::ParseUserImageInfo("{}", images), 0);
    EXPECT_TRUE(images.empty());
    EXPECT_EQ(Url_Comment::ParseUserImageInfo(R"({"LargeImageUrl":"l","MediumImageUrl":"m"})", images), 3);

    // The start value shows that an empty answer leaves the output untouched.
    std::wstring rate = L"kept";
    EXPECT_EQ(Url_Comment::ReadTextResult("", rate), 2);
    EXPECT_EQ(rate, L"kept");
    EXPECT_EQ(Url_Comment::ReadTextResult("75", rate), 0);
    EXPECT_EQ(rate, L"75");

    // No id gives an object with an empty id, while ids give an array in sorted order, whatever
    // order they were passed in. The texts are compared exactly, line breaks and indentation
    // included.
    EXPECT_EQ(Url_Comment::DeleteBody({}), "{\n    \"sCommentId\": \"\"\n}\n");
    EXPECT_EQ(Url_Comment::DeleteBody({L"b", L"a"}), "[\n        \"a\",\n        \"b\"\n    ]");
}

TEST(DiscoveryAnswersTest, JsonBodiesEscapeAsTheServicesRead) {
    EXPECT_EQ(JsonQuoted(L"a/b\"c\\\n"), "\"a\\/b\\\"c\\\\\\n\"");
    EXPECT_EQ(JsonQuoted(L"中"), "\"\\u4E2D\"");
    // One character above 0xFFFF becomes two escapes: 0x1F600 - 0x10000 = 0xF600, whose upper ten
    // bits 0x3D give D83D and whose lower ten bits 0x200 give DE00. The test needs a wchar_t wide
    // enough to hold the value.
    EXPECT_EQ(JsonQuoted(std::wstring(1, wchar_t(0x1F600))), "\"\\uD83D\\uDE00\"");
    // Fields keep the order in which they were added, B before A, and the integer 7 is written as
    // quoted text.
    EXPECT_EQ(CJsonBody().Add("B", 7).Add("A", L"x").Text(), "{\n    \"B\": \"7\",\n    \"A\": \"x\"\n}\n");
}

TEST(DiscoveryAnswersTest, KnowledgeQueryPiecesAndAnswers) {
    EXPECT_EQ(Url_OrgKnowledge::BuildFieldList(-1), L"*");
    // The mask 9 is 1 + 8, title and author. All bits set give the star, and no bits give a single
    // blank, not an empty text.
    EXPECT_EQ(Url_OrgKnowledge::BuildFieldList(9), L"title,author");
    EXPECT_EQ(Url_OrgKnowledge::BuildFieldList(8), L"author");
    EXPECT_EQ(Url_OrgKnowledge::BuildFieldList(0), L" ");
    EXPECT_EQ(Url_OrgKnowledge::BuildFieldList(0x40000000 | 0x40 | 0x800000), L"source,posttime,adduserid");
    EXPECT_EQ(Url_OrgKnowledge::BuildOrderText(1, 0), L"PostTime DESC");
    EXPECT_EQ(Url_OrgKnowledge::BuildOrderText(2, 1), L"PublishTime ASC");
    auto cond = [](int field, int op, const std::wstring& value, int join) {
        auto q = std::make_shared<SViewKnowledgeQuery>();
        q->nField = field;
        q->nOperator = op;
        q->sValue = value;
        q->nJoin = join;
        return q;
    };
    // A condition's join links it to the one after it: the 2 of the first gives "and". The title
    // is written as percent codes of its characters, even for plain letters (a is 61, b is 62),
    // while the year is left as it is.
    EXPECT_EQ(Url_OrgKnowledge::BuildQueryText({cond(1, 2, L"ab", 2), cond(4, 1, L"2017", 0)}),
              L"Title like '%61%62' and Year eq '2017'");
    // The condition with field 9 is dropped whole. Join 0 and operator 7 give no word, but the
    // blanks around them stay, hence the doubled blanks.
    EXPECT_EQ(Url_OrgKnowledge::BuildQueryText({cond(3, 3, L"a\n", 0), cond(9, 1, L"x", 1), cond(2, 7, L"f", 0)}),
              L"Authors vq '%61%0A'  FileCode  'f'");
    EXPECT_EQ(Url_OrgKnowledge::BuildQueryText({}), L"");

    std::wstring date = L"kept";
    EXPECT_EQ(Url_OrgKnowledge::ParseLastTime("\"2017/05/12 10:20:30\"", date), 0);
    EXPECT_EQ(date, L"2017-05-12");
    // An unreadable date also returns 0 but empties the output, so a caller has to look at the
    // text and not only at the code.
    EXPECT_EQ(Url_OrgKnowledge::ParseLastTime("x", date), 0);
    EXPECT_EQ(date, L"");

    SUserInfo user;
    EXPECT_EQ(Url_OrgKnowledge::ParseOrgUserInfo(
                  R"([{"UserName":"a","UserID":"1","RealName":"A","UserFlag":"1","PostTime":"p","Status":"1","UnitID":"U",)"
                  R"("DeptID":"D","SuperiorName":"s","PositionName":"P","Uid":"u1"},)"
                  R"({"UserName":"b","UserID":"2","RealName":"B","UserFlag":"2","PostTime":"p","Status":"0","UnitID":"U",)"
                  R"("DeptID":"D","SuperiorName":"null","PositionName":"P","Uid":"u2"}])",
                  user),
              0);
    // With two users in the answer the last one is returned; its superior "null" becomes empty.
    EXPECT_EQ(user.sUserName, L"b");
    EXPECT_EQ(user.sSuperiorName, L"");
    EXPECT_EQ(user.nMask, -1);

    SAssemblyInfo assembly;
    EXPECT_NE(Url_OrgKnowledge::ParseAssemblyInfo("NULL", assembly), 0);
    EXPECT_NE(Url_OrgKnowledge::ParseAssemblyInfo(
                  R"({"ID":"1","KID":"k","ClaimTime":"c","DownLoadTime":"d","UploadTime":"u","DealStatus":"1",)"
                  R"("DealUserName":"n","DealRealName":"r","PositionName":"p","KATitle":"t"})",
                  assembly),
              0)
        << "without Content";

    Url_OrgKnowledge::List<SViewKnowledgeInfo> items;
    int total = -1;
    EXPECT_EQ(Url_OrgKnowledge::ParseKnowledgeInfos(R"({"Result":[{"Title":"t"}],"Total":0})", items, total), 0);
    EXPECT_EQ(total, 0);
    EXPECT_TRUE(items.empty()) << "a total of 0 is an empty list";
    // Here a bad integer refuses the whole answer, unlike the download count of the push rows,
    // which becomes 0.
    EXPECT_EQ(Url_OrgKnowledge::ParseKnowledgeInfos(R"({"Result":[{"Title":"t","FileType":"x"}],"Total":1})", items,
                                                    total),
              3)
        << "an integer that is not one";
    // Cleared so that the size checked next counts only the rows of the following answer.
    items.clear();
    EXPECT_EQ(Url_OrgKnowledge::ParseKnowledgeInfos(R"({"Result":[{"Title":"t"}],"Total":1})", items, total), 0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->nMask, -1);
    EXPECT_TRUE(items[0]->sAuthors.empty());

    Url_OrgKnowledge::List<SContributorInfo> contributors;
    EXPECT_EQ(Url_OrgKnowledge::ParseContributorInfos(R"({"Result":[],"Total":0})", contributors), 0);
    EXPECT_EQ(Url_OrgKnowledge::ParseContributorInfos(R"({"Other":1})", contributors), 0);
    std::wstring answer;
    // The quotes around a plain text answer are removed; an object with a Message is a refusal.
    EXPECT_EQ(Url_OrgKnowledge::ParseMessageResult("\"12\"", answer), 0);
    EXPECT_EQ(answer, L"12");
    EXPECT_EQ(Url_OrgKnowledge::ParseMessageResult(R"({"Message":"no"})", answer), 3);
}

}  // namespace
