// The web API's JSON forms: bodies byte for byte, the readers' codes and fields, the header
// and date rules of the request engine, the token and the query encoding.
#include <gtest/gtest.h>

#include <json/json.h>

#include <fstream>
#include <regex>
#include <sstream>

#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include <boost/property_tree/json_parser.hpp>

#include "Code/CloudGate/Services/ParseWebApi.h"
#include "Code/CloudGate/Services/Url_WebApi.h"
#include "Code/CloudGate/Services/WebApiJson.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace {

// Shorthand for the program's own writer, the one under test.
std::string Text(const WTree& tree) {
    return PtreeToJsonUtf8(tree);
}

// Parses with a second JSON parser and returns the root.
Json::Value Independent(const std::string& text) {
    Json::Value root;
    Json::CharReaderBuilder b;
    // The parser is set strict so that it does not forgive the writer: comments, text after the
    // root, and a root that is neither object nor array are errors.
    b["allowComments"] = false;
    b["failIfExtra"] = true;
    b["strictRoot"] = true;
    std::string errors;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    EXPECT_TRUE(r->parse(text.data(), text.data() + text.size(), &root, &errors)) << errors << "\n" << text;
    return root;
}

// Boost's own writer in its indented form gives the yardstick for the program's writer.
std::string BoostJson(const WTree& tree) {
    std::wostringstream out;
    boost::property_tree::write_json(out, tree, true);
    return vemo::text::WideToUtf8(out.str());
}

}  // namespace

// ---- writers ---------------------------------------------------------------------------------

TEST(WebApiForms, UnitBodyIsTheGoldenText) {
    auto vun = std::make_shared<SVunInfo>();
    vun->sVunGuid = L"V1";
    vun->sUserId = L"u1";
    vun->sVunName = L"a\"b\\c/d\te\x01";
    vun->sCreateTime = L"2017-03-08 14:05:09";
    vun->nIsRecycled = 1;
    vun->nIsModify = -1;
    WTree tree;
    ASSERT_EQ(VunToJson(vun, tree), 0);
    // The comparison covers key order, the indent of four spaces and the final line feed. Numbers
    // go out as quoted text, so -1 becomes "-1", and members left alone appear as "" or "0"
    // instead of being dropped.
    EXPECT_EQ(Text(tree),
              "{\n"
              "    \"VunId\": \"V1\",\n"
              "    \"UserId\": \"u1\",\n"
              "    \"VunName\": \"a\\\"b\\\\c\\/d\\te\\u0001\",\n"
              "    \"CreateTime\": \"2017-03-08 14:05:09\",\n"
              "    \"LocalModifyTime\": \"\",\n"
              "    \"ServerModifyTime\": \"\",\n"
              "    \"IsRecycled\": \"1\",\n"
              "    \"IsRemoved\": \"0\",\n"
              "    \"IsModify\": \"-1\"\n"
              "}\n");
}

TEST(WebApiForms, WriterMatchesThePropertyTreeWriterAndSplitsAstralCharacters) {
    auto lit = std::make_shared<SLiteratureInfo>();
    // The GUID is set by hand because the writer would fill an empty one with a generated value.
    lit->sLiterGuid = L"L1";
    lit->sTitle = L"引文网络 é [J] \b\f\n\r";
    WTree tree;
    LiteratureListToJson({lit, lit}, tree);
    EXPECT_EQ(Text(tree), BoostJson(tree));

    // For U+20000, subtracting 0x10000 leaves 0x10000. Its upper ten bits are 0x40, giving D840,
    // and its lower ten bits are 0, giving DC00. The text must hold this pair, not a single escape
    // capped at FFFF.
    lit->sTitle = std::wstring(L"x") + wchar_t(0x20000) + L"y";
    WTree astral;
    LiteratureToJson(lit, astral);
    std::string text = Text(astral);
    EXPECT_NE(text.find("\"Title\": \"x\\uD840\\uDC00y\""), std::string::npos) << text;
    EXPECT_EQ(text.find("\\uFFFF"), std::string::npos);
    // A parser that shares no code with the writer must join the pair into the one character
    // again.
    Json::Value back = Independent(text);
    EXPECT_EQ(vemo::text::Utf8ToWide(back["Title"].asString()), lit->sTitle);
    // Chinese text goes as upper-case escapes, Latin-1 as it is.
    WTree chinese;
    // 中 is U+4E2D and becomes an escape; é is U+00E9 and stays as its two UTF-8 bytes, C3 A9.
    lit->sTitle = L"中é";
    LiteratureToJson(lit, chinese);
    EXPECT_NE(Text(chinese).find("\"Title\": \"\\u4E2D\xC3\xA9\""), std::string::npos);
}

// The writer changes its input: an empty GUID is generated and stored in the record itself, so the
// caller knows the id that was sent. The 56 keys are counted so that one added or lost is noticed.
TEST(WebApiForms, LiteratureFormKeysAndGuid) {
    auto lit = std::make_shared<SLiteratureInfo>();
    lit->sDutyPersonEn = L"duty";
    lit->nDownloadNum = 35;
    WTree tree;
    LiteratureToJson(lit, tree);
    ASSERT_EQ(tree.size(), 56u);
    // The generated form is 32 upper-case hex digits without dashes or braces.
    EXPECT_TRUE(std::regex_match(lit->sLiterGuid, std::wregex(L"[0-9A-F]{32}")));
    EXPECT_EQ(tree.begin()->first, L"LiteratureId");
    EXPECT_EQ(tree.begin()->second.data(), lit->sLiterGuid);
    // Property tree keys are case-sensitive, and get throws when a key is absent, so a respelled
    // key fails here.
    EXPECT_EQ(tree.get<std::wstring>(L"DutyPersonen"), L"duty");
    EXPECT_EQ(tree.get<std::wstring>(L"DownloadNum"), L"35");
    std::vector<std::wstring> keys;
    for (auto& kv : tree) keys.push_back(kv.first);
    // These spellings are part of the wire format. Tidying one in the writer would break this
    // check.
    const std::vector<std::wstring> spelled = {L"ImpotanceDegree", L"Epublocate", L"DepartMent", L"Etitle",
                                               L"Eauthor", L"Roll", L"PubYear", L"OldDoi"};
    for (auto& k : spelled) EXPECT_NE(std::find(keys.begin(), keys.end(), k), keys.end()) << k;
    // A record with a GUID keeps it.
    std::wstring guid = lit->sLiterGuid;
    WTree again;
    LiteratureToJson(lit, again);
    EXPECT_EQ(lit->sLiterGuid, guid);
}

TEST(WebApiForms, LinkReplyAndNoteFillIns) {
    // A link without an id gets one in the same way as a literature record, and the tree carries
    // the value stored in the record.
    auto link = std::make_shared<SCategoryLiteraInfo>();
    WTree t1;
    CategoryLiteraToJson(link, t1);
    EXPECT_TRUE(std::regex_match(link->sCategoryLiteraGuid, std::wregex(L"[0-9A-F]{32}")));
    EXPECT_EQ(t1.get<std::wstring>(L"CategoryLiteraId"), link->sCategoryLiteraGuid);

    // A blank reply gets three values while it is written: its GUID, the creation time and the
    // local modification time. They land in the record as well as in the tree.
    auto reply = std::make_shared<SNoteReply>();
    WTree t2;
    NoteReplyToJson(reply, t2);
    EXPECT_EQ(reply->sReplyGuid.size(), 32u);
    EXPECT_TRUE(std::regex_match(reply->sCreateTime, std::wregex(L"\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d")));
    EXPECT_FALSE(reply->sLocalModifyTime.empty());
    std::vector<std::wstring> keys;
    for (auto& kv : t2) keys.push_back(kv.first);
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"VunId", L"UserId", L"Title", L"Content", L"NoteId", L"ReplyId",
                                                L"CreateTime", L"LocalModifyTime"}));

    auto note = std::make_shared<SNoteInfo>();
    WTree t3;
    NoteToJson(note, t3);
    EXPECT_EQ(t3.size(), 24u);
    // A note nobody filled in goes out with type 1 and public state 3, the defaults a caller gets
    // without setting them.
    EXPECT_EQ(t3.get<std::wstring>(L"TypeId"), L"1");
    EXPECT_EQ(t3.get<std::wstring>(L"IsPublic"), L"3");

    auto folder = std::make_shared<SLiteratureFolder>();
    WTree t4;
    LiterFolderToJson(folder, t4);
    auto it = t4.begin();
    // Five steps from the start lead to the sixth key. Its value is "0" for a folder that was not
    // filled in.
    std::advance(it, 5);
    EXPECT_EQ(it->first, L"CategoryLiterVersionInfo");
    EXPECT_EQ(it->second.data(), L"0");

    auto adjunct = std::make_shared<SAdjunctInfo>();
    adjunct->sMd5 = L"ABC";
    WTree t5;
    AdjunctInfoToJson(adjunct, t5);
    EXPECT_EQ(t5.get<std::wstring>(L"MD5"), L"ABC");
}

TEST(WebApiForms, ListWrappersAndBatchBodies) {
    struct Case {
        std::string json;
        std::string key;
    };
    // Each list writer has a wrapper key of its own. Property trees have no empty array, so a list
    // without entries is written as an empty text; that is why the expected body ends in "" and
    // not in [].
    WTree a, b, c, d, e, f, g;
    VunListToJson({}, a);
    LiterFolderListToJson({}, b);
    CategoryLiteraListToJson({}, c);
    NoteLableListToJson({}, d);
    LiteratureListToJson({}, e);
    LiteraReadListToJson({}, f);
    NoteListToJson({}, g);
    const Case cases[] = {{Text(a), "VunList"},        {Text(b), "FolderInfo"},     {Text(c), "categoryLiteraList"},
                          {Text(d), "LableNoteInfo"},  {Text(e), "LiteratureList"}, {Text(f), "Literis_readInfo"},
                          {Text(g), "NoteInfo"}};
    for (const auto& cs : cases) {
        EXPECT_EQ(cs.json, "{\n    \"" + cs.key + "\": \"\"\n}\n");
        // With no array the whole object is sent.
        EXPECT_EQ(BatchArrayText(cs.json), cs.json);
    }

    auto l1 = std::make_shared<SLabelInfo>();
    // The brackets inside the labels test how the array is cut out of its wrapper. A cut at the
    // first closing bracket would end in the middle of the first label.
    l1->sLabelText = L"first]";
    auto l2 = std::make_shared<SLabelInfo>();
    l2->sLabelText = L"[second";
    WTree labels;
    NoteLableListToJson({l1, l2}, labels);
    std::string body = BatchArrayText(Text(labels));
    // The strict parser accepts an array as root, so this shows that the wrapper object is gone
    // and nothing is left behind the array.
    Json::Value array = Independent(body);
    ASSERT_TRUE(array.isArray());
    ASSERT_EQ(array.size(), 2u);
    EXPECT_EQ(array[0]["LabelText"].asString(), "first]");
    EXPECT_EQ(array[1]["LabelText"].asString(), "[second");

    auto lit = std::make_shared<SLiteratureInfo>();
    auto rel = std::make_shared<SLiteratureRelate>();
    auto link = std::make_shared<SCategoryLiteraInfo>();
    WTree context;
    // Three records go into one body under three keys. The writer does not link them: the reading
    // state's literature GUID is still empty afterwards.
    LiteratureContextToJson(lit, rel, link, context);
    std::vector<std::wstring> keys;
    for (auto& kv : context) keys.push_back(kv.first);
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"LiteraInfo", L"LiteraReadInfo", L"CategoryLitera"}));
    EXPECT_TRUE(rel->sLiterGuid.empty());

    // A node with both a value and a child has no form in JSON. The writer reports it with Boost's
    // own exception type instead of dropping one of the two.
    WTree bad(L"value");
    bad.put(L"child", L"x");
    EXPECT_THROW(PtreeToJsonText(bad), boost::property_tree::json_parser::json_parser_error);
}

TEST(WebApiForms, EveryFormPutsItsKeysInTableOrder) {
    // A property tree keeps the order of insertion, so comparing the key lists checks order,
    // spelling and completeness in one go.
    auto keys = [](const WTree& t) {
        std::vector<std::wstring> out;
        for (auto& kv : t) out.push_back(kv.first);
        return out;
    };
    WTree folder, link, label, adjunct, relate, note;
    LiterFolderToJson(std::make_shared<SLiteratureFolder>(), folder);
    CategoryLiteraToJson(std::make_shared<SCategoryLiteraInfo>(), link);
    NoteLableToJson(std::make_shared<SLabelInfo>(), label);
    AdjunctInfoToJson(std::make_shared<SAdjunctInfo>(), adjunct);
    LiteraReadToJson(std::make_shared<SLiteratureRelate>(), relate);
    NoteToJson(std::make_shared<SNoteInfo>(), note);
    using K = std::vector<std::wstring>;
    EXPECT_EQ(keys(folder), (K{L"CategoryId", L"VunId", L"UserId", L"CategoryName", L"ParentGuid",
                               L"CategoryLiterVersionInfo", L"CategoryPath", L"RecycleId", L"LocalModifyTime",
                               L"ServerModifyTime", L"IsRecycled", L"IsRemoved", L"IsModify", L"CreateTime"}));
    // The link form is not a cut-down folder form: it ends with IsRemoved and has no IsModify.
    EXPECT_EQ(keys(link), (K{L"CategoryLiteraId", L"CategoryId", L"VunId", L"UserId", L"LiteratureId",
                             L"LiteraturePath", L"RecycleId", L"LocalModifyTime", L"ServerModifyTime", L"IsRecycled",
                             L"IsRemoved"}));
    // Here IsRemoved comes before IsRecycled, the reverse of the folder and link forms.
    EXPECT_EQ(keys(label), (K{L"UserId", L"VunId", L"NoteId", L"LabelText", L"LocalModifyTime", L"ServerModifyTime",
                              L"IsRemoved", L"IsRecycled"}));
    EXPECT_EQ(keys(adjunct), (K{L"UserId", L"AdjunctGuid", L"LiteratureGuid", L"NoteGuid", L"AdjunctType", L"FileName",
                                L"MD5", L"Id", L"ServerModifyTime", L"FileSize"}));
    EXPECT_EQ(keys(relate), (K{L"LiteratureId", L"UserId", L"ReadingProgress", L"Locked", L"LastReadPos", L"MarkPos",
                               L"Remark", L"Adjunct", L"LastReadTime", L"IsRead", L"FileType", L"CreateTime",
                               L"ServerModifyTime", L"IsModify", L"MaxReadProcess"}));
    EXPECT_EQ(keys(note), (K{L"UserId", L"VunId", L"NoteId", L"TypeId", L"CreateTime", L"Title", L"Content",
                             L"LiteratureId", L"PosId", L"Comments", L"IsPublic", L"IsCompiled", L"UnitId",
                             L"TxtContent", L"Location", L"Source", L"Importance", L"Path", L"Adjunct", L"KnowledgeId",
                             L"LocalModifyTime", L"ServerModifyTime", L"IsRecycled", L"IsRemoved"}));
    // Every value is text.
    for (const WTree* t : {&folder, &link, &label, &adjunct, &relate, &note}) {
        // On a property tree, empty asks about children, not about the value. True therefore means
        // a plain text leaf, even when that text is long.
        for (auto& kv : *t) EXPECT_TRUE(kv.second.empty());
    }
}

// ---- readers of envelopes, units, folders, links, labels, attachments -----------------------

TEST(WebApiReaders, EmptyAnswers) {
    ParseWebApi p;
    // The pointer stays null on purpose: an empty answer has to be dealt with before the record is
    // touched. Some readers return 0 for it and leave the pointer null, so their callers must look
    // at the pointer and not just at the code. Others return 2.
    std::shared_ptr<SWebApiResult> none;
    EXPECT_EQ(p.ParseJsonComResult("", none), 0);
    EXPECT_FALSE(none);
    WebRecords<SWebApiResult> results;
    EXPECT_EQ(p.ParseJsonMultiResult("", results), 0);
    std::shared_ptr<SAdjunctInfo> adjunct;
    EXPECT_EQ(p.ParseJsonUploadFileResult("", none, adjunct), 0);
    EXPECT_FALSE(none);
    EXPECT_EQ(p.ParseTreeComResult("", none), 2);
    EXPECT_EQ(p.ParseTrueResult(""), 2);
    auto r = std::make_shared<SWebApiResult>();
    adjunct = std::make_shared<SAdjunctInfo>();
    EXPECT_EQ(p.ParseJsonAdjunctInfo("", r, adjunct), 2);
    WebRecords<SVunInfo> vuns;
    EXPECT_EQ(p.ParseJsonVunList("", vuns), 2);
    WebRecords<SLabelInfo> labels;
    EXPECT_EQ(p.ParseJsonLabelList("", labels), 2);
}

TEST(WebApiReaders, EnvelopesOfWrites) {
    ParseWebApi p;
    auto r = std::make_shared<SWebApiResult>();
    // A refusal by the service is still a well-formed answer. The reader returns 0, and the
    // refusal itself is found in the record.
    EXPECT_EQ(p.ParseJsonComResult(R"({"IsSuccess": false, "ErrorCode": 1001, "ErrorMessage": "重复"})", r), 0);
    EXPECT_EQ(r->nIsSuccess, 0);
    EXPECT_EQ(r->nErrorCode, 1001);
    EXPECT_EQ(r->sErrorMessage, L"重复");

    r = std::make_shared<SWebApiResult>();
    // For this reader a missing IsSuccess means failure: the flag goes from its default of 1 to 0.
    EXPECT_EQ(p.ParseJsonComResult(R"({"ErrorCode": 0})", r), 0);
    EXPECT_EQ(r->nIsSuccess, 0);
    // The same envelope read after a failed request has no "IsSuccess": 3, the record unchanged.
    r = std::make_shared<SWebApiResult>();
    EXPECT_EQ(p.ParseTreeComResult(R"({"ErrorCode": 0})", r), 3);
    EXPECT_EQ(r->nIsSuccess, 1);

    r = std::make_shared<SWebApiResult>();
    // This reader is strict about kinds: an error code sent as text gives 3, although the tree
    // reader below turns the same "12" into 12.
    EXPECT_EQ(p.ParseJsonComResult(R"({"IsSuccess": true, "ErrorCode": "12"})", r), 3);
    EXPECT_EQ(r->nIsSuccess, 1);
    // A number in a text field is malformed, but null is accepted and becomes an empty text. The
    // two must not be treated alike.
    EXPECT_EQ(p.ParseJsonComResult(R"({"IsSuccess": true, "ServerModifyTime": 0})", r), 3);
    EXPECT_EQ(p.ParseJsonComResult(R"({"IsSuccess": true, "ServerModifyTime": null, "Key": "K"})", r), 0);
    EXPECT_EQ(r->sServerModifyTime, L"");
    EXPECT_EQ(r->sKey, L"K");
    // Text that is not JSON and JSON of the wrong shape share the code 3.
    EXPECT_EQ(p.ParseJsonComResult("<html>500</html>", r), 3);
    EXPECT_EQ(p.ParseJsonComResult("[1]", r), 3);
}

TEST(WebApiReaders, TreeEnvelopeConversions) {
    ParseWebApi p;
    struct Case {
        const char* isSuccess;
        int flag;
    };
    // The tree reader sees values as text, so true with and without quotes is the same, in upper
    // or lower case. Anything else in the table, even 1, counts as false and not as an error.
    const Case cases[] = {{"true", 1}, {"\"true\"", 1}, {"\"TRUE\"", 1}, {"false", 0}, {"1", 0}, {"\"yes\"", 0}};
    for (const auto& c : cases) {
        auto r = std::make_shared<SWebApiResult>();
        std::string text = std::string("{\"IsSuccess\": ") + c.isSuccess + ", \"ErrorCode\": \"12\", \"ErrorMessage\": null}";
        EXPECT_EQ(p.ParseTreeComResult(text, r), 0) << text;
        EXPECT_EQ(r->nIsSuccess, c.flag) << text;
        EXPECT_EQ(r->nErrorCode, 12);
        // Null has no kind of its own in a property tree, so it arrives as the four letters null.
        EXPECT_EQ(r->sErrorMessage, L"null");
    }
    auto r = std::make_shared<SWebApiResult>();
    // The 7 is there to be overwritten: an absent error code resets the member to 0, while an
    // absent IsSuccess is an error.
    r->nErrorCode = 7;
    EXPECT_EQ(p.ParseTreeComResult(R"({"IsSuccess": false})", r), 0);
    EXPECT_EQ(r->nErrorCode, 0);
    EXPECT_EQ(p.ParseTreeComResult("not json", r), 1);
    // Nesting that would exhaust the reader's stack is refused as malformed.
    EXPECT_EQ(p.ParseTreeComResult(std::string(100000, '['), r), 1);
    // Both families of readers need a depth limit, as a recursive one goes a level deeper for each
    // bracket. They report it by their own code for malformed text: 1 from the tree reader, 3 from
    // the list reader.
    WebRecords<SVunInfo> deep;
    EXPECT_EQ(p.ParseJsonVunList(std::string(100000, '['), deep), 3);

    // The start value cannot come from the answer, so a count left untouched would show. Text that
    // is no number yields 0 with a return of 0, while a missing key yields 3 and leaves the count
    // as it was. The key is case-sensitive.
    int count = -5;
    EXPECT_EQ(p.ParseTreeTotal(R"({"Total": 7})", count), 0);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(p.ParseTreeTotal(R"({"Total": "12"})", count), 0);
    EXPECT_EQ(count, 12);
    EXPECT_EQ(p.ParseTreeTotal(R"({"Total": "abc"})", count), 0);
    EXPECT_EQ(count, 0);
    count = 4;
    EXPECT_EQ(p.ParseTreeTotal(R"({"total": 7})", count), 3);
    EXPECT_EQ(count, 4);
}

TEST(WebApiReaders, TrueAndCountTexts) {
    ParseWebApi p;
    // The whole text must be the word true, in upper or lower case. A line feed or quotes around
    // it are enough for 3.
    EXPECT_EQ(p.ParseTrueResult("True"), 0);
    EXPECT_EQ(p.ParseTrueResult("TRUE"), 0);
    EXPECT_EQ(p.ParseTrueResult("true\n"), 3);
    EXPECT_EQ(p.ParseTrueResult("\"true\""), 3);
    EXPECT_EQ(p.ParseTrueResult("false"), 3);
    EXPECT_EQ(p.ParseTrueResult("1"), 3);
    int count = 99;
    EXPECT_EQ(p.ParseCountText("12", count), 0);
    EXPECT_EQ(count, 12);
    // A negative count returns 3 but has already been stored, so the output may change on failure.
    // Text without leading digits reads as 0 and passes; an empty text gives 2 and leaves the
    // count alone.
    EXPECT_EQ(p.ParseCountText("-1", count), 3);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(p.ParseCountText("x7", count), 0);
    EXPECT_EQ(count, 0);
    count = 5;
    EXPECT_EQ(p.ParseCountText("", count), 2);
    EXPECT_EQ(count, 5);
}

TEST(WebApiReaders, UploadAndAttachmentAnswers) {
    ParseWebApi p;
    auto r = std::make_shared<SWebApiResult>();
    auto a = std::make_shared<SAdjunctInfo>();
    a->sFileName = L"keep.pdf";
    // With IsSuccess false the reader returns 3 and does not touch the attachment, so the caller's
    // values survive a refused upload.
    EXPECT_EQ(p.ParseJsonUploadFileResult(R"({"IsSuccess": false, "ErrorMessage": "no"})", r, a), 3);
    EXPECT_EQ(a->sFileName, L"keep.pdf");
    EXPECT_TRUE(a->sAdjunctGuid.empty());
    EXPECT_EQ(p.ParseJsonUploadFileResult(
                  R"({"IsSuccess": true, "Key": "G1", "Id": 9, "Md5": "AB", "FileSize": 10, "ServerModifyTime": "t"})", r,
                  a),
              0);
    // On success the answer's Key becomes the attachment's GUID and its Id the server id. The file
    // name is not in the answer and stays.
    EXPECT_EQ(a->sAdjunctGuid, L"G1");
    EXPECT_EQ(a->nServerId, 9);
    EXPECT_EQ(a->sMd5, L"AB");
    EXPECT_EQ(a->nFileSize, 10);
    EXPECT_EQ(a->sFileName, L"keep.pdf");

    auto b = std::make_shared<SAdjunctInfo>();
    // This reader takes the GUID from AdjunctGuid, not from Key as after an upload. A key spelled
    // MD5 leaves sMd5 empty.
    EXPECT_EQ(p.ParseJsonAdjunctInfo(R"({"IsSuccess": true, "MD5": "X", "AdjunctGuid": "A", "Id": 3})", r, b), 0);
    EXPECT_TRUE(b->sMd5.empty());
    EXPECT_EQ(b->sAdjunctGuid, L"A");
    EXPECT_EQ(b->nServerId, 3);
}

TEST(WebApiReaders, ListsOfUnitsFoldersAndLinks) {
    ParseWebApi p;
    WebRecords<SLiteratureFolder> folders;
    // The text NULL and a real null both become an empty time. A flag sent as text gives 1 even
    // when the text is "false"; the JSON value false gives 0. Fractions are cut, so 2.9 becomes 2.
    EXPECT_EQ(p.ParseJsonFolderList(R"([{"CategoryId": "F1", "CreateTime": "NULL", "IsRecycled": "false"},
                                        {"CategoryId": "F2", "CreateTime": null, "IsRecycled": false, "RecycleId": 2.9}])",
                                    folders),
              0);
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0]->sCreateTime, L"");
    EXPECT_EQ(folders[0]->nIsRecycled, 1);
    EXPECT_EQ(folders[0]->nMask, -1);
    EXPECT_EQ(folders[1]->nIsRecycled, 0);
    EXPECT_EQ(folders[1]->nRecycleId, 2);

    WebRecords<SCategoryLiteraInfo> links;
    // The third entry is malformed. The reader returns 3 but keeps the two read before it, so a
    // list may hold entries after a failure.
    EXPECT_EQ(p.ParseJsonCategoryLiteraList(
                  R"({"Total": 3, "Result": [{"CategoryLiteraId": "a"}, {"CategoryLiteraId": "b"}, {"RecycleId": "x"}]})",
                  links),
              3);
    EXPECT_EQ(links.size(), 2u);
    links.clear();
    // A missing Result is an empty list, not an error. A Total sent as text is an error, even with
    // a valid Result beside it.
    EXPECT_EQ(p.ParseJsonCategoryLiteraList(R"({"Total": 3})", links), 0);
    EXPECT_TRUE(links.empty());
    EXPECT_EQ(p.ParseJsonCategoryLiteraList(R"({"Total": "5", "Result": []})", links), 3);
    // Other kinds than the reader expects are malformed.
    WebRecords<SVunInfo> vuns;
    EXPECT_EQ(p.ParseJsonVunList(R"({"VunId": "x"})", vuns), 3);
    EXPECT_EQ(p.ParseJsonVunList(R"(["x"])", vuns), 3);
    EXPECT_EQ(p.ParseJsonCategoryLiteraList(R"({"Result": {"a": 1}})", links), 3);
    // A comment in front of the array is accepted by this reader, unlike by the strict parser at
    // the top of the file.
    EXPECT_EQ(p.ParseJsonVunList(R"(/* c */ [{"VunId": "V", "VunName": "名"}])", vuns), 0);
    ASSERT_EQ(vuns.size(), 1u);
    EXPECT_EQ(vuns[0]->sVunName, L"名");

    WebRecords<SWebApiResult> results;
    EXPECT_EQ(p.ParseJsonMultiResult(R"([{"IsSuccess": true}, {"IsSuccess": false, "ErrorCode": 3}, {"ErrorCode": "x"}])",
                                     results),
              3);
    // The entries before the bad one are kept here too. The 3 in the second entry comes from the
    // body and is not the reader's return code.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1]->nErrorCode, 3);
}

// ---- readers of literature, reading states, notes, replies ----------------------------------

TEST(WebApiReaders, LiteratureAndReadingStates) {
    ParseWebApi p;
    WebRecords<SLiteratureInfo> lits;
    int total = 0;
    // The total is delivered even when the answer carries no records.
    EXPECT_EQ(p.ParseJsonLiterature(R"({"Total": 25})", lits, total), 0);
    EXPECT_EQ(total, 25);
    EXPECT_TRUE(lits.empty());
    EXPECT_EQ(p.ParseJsonLiterature(
                  R"({"Total": 1, "Result": [{"LiteratureId": "L", "OldDoi": "o", "DutyPersonen": "d", "Title": "\ud840\udc00",
                     "IsModify": "x", "DownloadNum": 4}]})",
                  lits, total),
              0);
    ASSERT_EQ(lits.size(), 1u);
    EXPECT_TRUE(lits[0]->sInternationalDOI.empty());
    EXPECT_TRUE(lits[0]->sDutyPersonEn.empty());
    EXPECT_EQ(lits[0]->sTitle, std::wstring(1, wchar_t(0x20000)));
    EXPECT_EQ(lits[0]->nIsModify, 1);
    EXPECT_EQ(lits[0]->nDownloadNum, 4);
    EXPECT_EQ(p.ParseJsonLiterature("{bad", lits, total), 3);

    struct Case {
        const char* progress;
        int rc;
        int value;
    };
    // Reading progress has to come as text: the bare number 35 is malformed. In a text the leading
    // digits count, so "35abc" gives 35 and an empty text 0.
    const Case cases[] = {{"35", 3, 0}, {"\"35\"", 0, 35}, {"\"35abc\"", 0, 35}, {"\"\"", 0, 0}};
    for (const auto& c : cases) {
        WebRecords<SLiteratureRelate> states;
        std::string text = std::string(R"({"Total": 2, "Result": [{"LiteratureId": "a"}, {"ReadingProgress": )") +
                           c.progress + "}]}";
        EXPECT_EQ(p.ParseJsonLiteraReadList(text, states, total), c.rc) << text;
        EXPECT_EQ(total, 2);
        // The total is set before the entries are read, so it is 2 in either case. When the second
        // entry fails, the first one is already in the list.
        ASSERT_EQ(states.size(), c.rc == 0 ? 2u : 1u);
        if (c.rc == 0) {
            EXPECT_EQ(states[1]->nReadingProgress, c.value);
        }
    }
}

TEST(WebApiReaders, NotesAndReplies) {
    ParseWebApi p;
    WebRecords<SNoteInfo> notes;
    int total = 0;
    // For notes the rule is the other way round than for reading progress: the type must be a
    // number, and "2" as text is refused.
    EXPECT_EQ(p.ParseJsonNoteList(R"({"Total": 1, "Result": [{"TypeId": "2"}]})", notes, total), 3);
    EXPECT_TRUE(notes.empty());
    // The note reader takes the key Recycled, while the note writer puts IsRecycled. The type 2.9
    // is cut to 2, and true is stored as 1.
    EXPECT_EQ(p.ParseJsonNoteList(R"({"Total": 1, "Result": [{"TypeId": 2.9, "Recycled": 1, "IsModify": true,
                                     "IsPublic": 3, "Location": "p"}]})",
                                  notes, total),
              0);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->nTypeId, 2);
    EXPECT_EQ(notes[0]->nRecycled, 1);
    EXPECT_EQ(notes[0]->nIsModify, 1);
    EXPECT_EQ(notes[0]->sLocation, L"p");

    auto note = std::make_shared<SNoteInfo>();
    // The reader fills the record it is handed, so values already there are replaced by those in
    // the answer.
    note->sTitle = L"old";
    EXPECT_EQ(p.ParseJsonNote(R"({"NoteId": "N", "Title": "new"})", note), 0);
    EXPECT_EQ(note->sTitle, L"new");
    EXPECT_EQ(note->nMask, -1);

    auto reply = std::make_shared<SNoteReply>();
    EXPECT_EQ(p.ParseJsonNoteReply(R"({"ReplyId": "R", "Content": "c"})", reply), 0);
    EXPECT_EQ(reply->sReplyGuid, L"R");
    WebRecords<SNoteReply> replies;
    // An id sent as a number is not converted to text; the list is reported as malformed.
    EXPECT_EQ(p.ParseJsonNoteReplyList(R"({"Total": 1, "Result": [{"ReplyId": 5}]})", replies, total), 3);
}

// ---- request engine rules --------------------------------------------------------------------

TEST(WebApiEngine, StatusLines) {
    struct Case {
        std::vector<std::string> lines;
        int status;
    };
    // A 200 with a body length of 0 is judged 404, whatever the case or spacing of the header.
    // Other final codes become 400. After 100 Continue the later status line decides, and a 200
    // inside the reason text does not count.
    const Case cases[] = {
        {{"HTTP/1.1 200 OK\r\n", "Content-Length: 12\r\n"}, 200},
        {{"HTTP/1.1 200 OK\r\n", "Content-Length: 0\r\n"}, 404},
        {{"HTTP/1.1 200 OK\r\n", "content-length:   0 \r\n"}, 404},
        {{"HTTP/1.1 204 No Content\r\n"}, 400},
        {{"HTTP/1.1 404 Not Found\r\n"}, 400},
        {{"HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/1.1 200 OK\r\n", "Transfer-Encoding: chunked\r\n"}, 200},
        {{"HTTP/1.1 500 Internal Server Error 200\r\n"}, 400},
        {{"HTTP/1.0 200 OK\r\n"}, 200},
    };
    for (const auto& c : cases) {
        // The verdict builds up over the lines of one answer, so each case needs a fresh object.
        Url_WebApi api;
        for (const auto& line : c.lines) api.JudgeHeaderLine(line);
        EXPECT_EQ(api.m_iHttpCode, c.status) << c.lines[0];
    }
}

TEST(WebApiEngine, HttpDates) {
    std::tm t{};
    // The result is in UTC+8: 08:49 GMT becomes 16:49. As usual for std::tm, the year counts from
    // 1900 and the month from 0, so November is 10.
    ASSERT_TRUE(ParseHttpDate(L"Sun, 06 Nov 1994 08:49:37 GMT", t));
    EXPECT_EQ(t.tm_year, 94);
    EXPECT_EQ(t.tm_mon, 10);
    EXPECT_EQ(t.tm_mday, 6);
    EXPECT_EQ(t.tm_hour, 16);
    EXPECT_EQ(t.tm_min, 49);
    EXPECT_EQ(t.tm_sec, 37);
    // At -0500 the time 08:49 is 13:49 GMT, and eight hours more make 21:49.
    ASSERT_TRUE(ParseHttpDate(L"Sun, 06 Nov 1994 08:49:37 -0500", t));
    EXPECT_EQ(t.tm_hour, 21);
    // Weekday and seconds may be absent and the year may have two digits. 08:49 PST is 16:49 GMT,
    // and eight hours more pass midnight, which gives 00:49 on the 7th.
    ASSERT_TRUE(ParseHttpDate(L"  6 Nov 94 08:49 PST ", t));
    EXPECT_EQ(t.tm_hour, 0);
    EXPECT_EQ(t.tm_mday, 7);
    EXPECT_EQ(t.tm_sec, 0);
    // Day and hour are checked against their ranges, and the month name must have its usual
    // capital.
    EXPECT_FALSE(ParseHttpDate(L"Sun, 32 Nov 1994 08:49:37 GMT", t));
    EXPECT_FALSE(ParseHttpDate(L"Sun, 06 Nov 1994 24:49:37 GMT", t));
    EXPECT_FALSE(ParseHttpDate(L"Sun, 06 nov 1994 08:49:37 GMT", t));

    Url_WebApi api;
    // A date line that is understood leaves the status at 0 and stores the time in UTC+8, so 03
    // becomes 11.
    api.ReadServerTimeLine("Date: Tue, 05 Sep 2017 03:04:05 GMT\r\n");
    EXPECT_EQ(api.m_iHttpCode, 0);
    EXPECT_EQ(api.m_serverTime.tm_hour, 11);
    // ParseHttpDate reads this same date, yet here it sets the status to -1000. The header rule is
    // narrower than the parser, so the status has to be checked before the time is used.
    api.ReadServerTimeLine("Date: Sun, 06 Nov 1994 08:49:37 -0500\r\n");
    EXPECT_EQ(api.m_iHttpCode, -1000);
}

TEST(WebApiEngine, TokenEncodingAndMasking) {
    // This is the well-known digest of abc. It also fixes the lower-case hex form.
    EXPECT_EQ(Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // The hash covers the three parts in exactly this order, with the key at the end. Changing the
    // order or a name would give another token.
    EXPECT_EQ(WebApiToken("1500000000", "K"), Sha1Hex("timestamp=1500000000&appid=lumio&appkey=K"));
    // A space becomes %20 and not a plus sign, while colons and commas stay as they are.
    EXPECT_EQ(EncodeQueryValue(L"2019-01-01 10:00:00"), L"2019-01-01%2010:00:00");
    // Escaping & and = keeps the value in one piece; unescaped, this one would add a second userId
    // to the query. 中 is escaped byte by byte in its UTF-8 form.
    EXPECT_EQ(EncodeQueryValue(L"a&userId=b+c/中"), L"a%26userId%3Db%2Bc%2F%E4%B8%AD");
    EXPECT_EQ(EncodeQueryValue(L"a,b,c"), L"a,b,c");
    // Just the value between token= and the next & is replaced, so the rest of the address stays
    // readable in a log.
    EXPECT_EQ(MaskToken(L"http://h/x?appId=lumio&timestamp=1&token=abc&userId=u"),
              L"http://h/x?appId=lumio&timestamp=1&token=***&userId=u");
}

