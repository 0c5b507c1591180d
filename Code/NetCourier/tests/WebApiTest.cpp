// The road of a local edit to the web service: UpdateLiterature through the real CloudGate,
// started by the library, to the loopback web-API double.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <json/json.h>

#include "Code/NetCourier/tests/PeerFixture.h"
#include "Header/NetCourier/INetCourier.h"
#include "Platform/Text/Unicode.h"
#include "tests/webservice/CloudGateWebDouble.h"
#include "tests/webservice/WebApiDouble.h"
#include "tests/support/NeededTools.h"

namespace fs = std::filesystem;
using namespace netcourier_test;

TEST(NetCourierWebApi, UpdateLiteratureReachesTheWebApiAsUtf8Json) {
    if (!vemo::test::Needs(fs::exists(vemo::test::BinDir() / "CloudGate"), "CloudGate is not built"))
        GTEST_SKIP() << "CloudGate is not built";
    vemo::test::WebApiDouble api;
    vemo::test::CloudGateWebDouble web;
    web.Install({{"WebApiIp", api.BaseUrl()}});

    INetCourier::Initialize();
    INetCourier& c = INetCourier::Instance();
    const std::wstring title = L"中文标题 “引号” \U0001F600 & a=b";
    const std::wstring user = L"读者 1&x=2";
    auto liter = std::make_shared<SLiteratureInfo>();
    liter->nMask = 0x2;  // the operation sends every field of masks 1 and 2
    liter->nMask2 = 0;
    liter->sLiterGuid = L"lit-guid-1";
    liter->sTitle = title;
    liter->sAuthors = L"作者甲";
    auto result = std::make_shared<SWebApiResult>();
    result->nIsSuccess = 0;
    const int rc = c.UpdateLiterature(liter, user, 0, L"2026-12-17 08:00:00", result);
    INetCourier::Uninitialize();
    EndCloudGate();

    ASSERT_EQ(rc, 0);
    EXPECT_EQ(api.Rejected(), 0);
    EXPECT_EQ(result->nIsSuccess, 1);
    const vemo::test::HttpRequest* update = nullptr;
    const auto requests = api.ApiRequests();
    for (const auto& r : requests) {
        if (r.path.find("/api/Literature/UpdateLiterature") != std::string::npos) update = &r;
    }
    ASSERT_NE(update, nullptr) << requests.size() << " web-API requests, none an update";
    EXPECT_EQ(update->method, "POST");
    // Query values arrive whole: the user's blank, "&" and "=" were encoded in the URL.
    EXPECT_EQ(vemo::test::WebApiDouble::QueryValue(update->target, "userId"), vemo::text::WideToUtf8(user));
    EXPECT_EQ(vemo::test::WebApiDouble::QueryValue(update->target, "logintime"), "2026-12-17 08:00:00");
    EXPECT_NE(update->headers.at("content-type").find("utf-8"), std::string::npos);

    Json::Value body;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    ASSERT_TRUE(reader->parse(update->body.data(), update->body.data() + update->body.size(), &body, &errors))
        << errors << "\n" << update->body;
    EXPECT_EQ(body["Title"].asString(), vemo::text::WideToUtf8(title));
    EXPECT_EQ(body["Author"].asString(), "作者甲");
}

namespace {

template <class T>
using List = std::vector<std::shared_ptr<T>>;
using ResultPtr = std::shared_ptr<SWebApiResult>;

template <class T>
std::shared_ptr<T> Guid(std::wstring T::*field, const std::wstring& value) {
    auto r = std::make_shared<T>();
    (*r).*field = value;
    return r;
}

}  // namespace

// Every web-API command CloudGate serves, sent by the library and read whole by CloudGate:
// the web-API double answers each, and nothing is refused for its signature or user keys.
TEST(NetCourierWebApi, EveryServedWebApiCommandIsReadWholeByCloudGate) {
    if (!vemo::test::Needs(fs::exists(vemo::test::BinDir() / "CloudGate"), "CloudGate is not built"))
        GTEST_SKIP() << "CloudGate is not built";
    vemo::test::WebApiDouble api;
    vemo::test::CloudGateWebDouble web;
    web.Install({{"WebApiIp", api.BaseUrl()}});
    INetCourier::Initialize();
    INetCourier& c = INetCourier::Instance();

    const std::wstring u = L"reader-1";
    const std::wstring t = L"2026-12-17 08:00:00";
    const std::wstring after;
    auto lit = Guid(&SLiteratureInfo::sLiterGuid, L"lit-1");
    lit->sTitle = L"标题";
    lit->sVunGuid = L"vun-1";
    List<SLiteratureInfo> lits{lit};
    auto vun = Guid(&SVunInfo::sVunGuid, L"vun-1");
    vun->sVunName = L"单元";
    List<SVunInfo> vuns{vun};
    auto folder = Guid(&SLiteratureFolder::sCategoryGuid, L"cat-1");
    folder->sVunGuid = L"vun-1";
    List<SLiteratureFolder> folders{folder};
    auto relate = Guid(&SLiteratureRelate::sLiterGuid, L"lit-1");
    List<SLiteratureRelate> relates{relate};
    auto link = Guid(&SCategoryLiteraInfo::sCategoryLiteraGuid, L"link-1");
    link->sCategoryGuid = L"cat-1";
    List<SCategoryLiteraInfo> links{link};
    auto note = Guid(&SNoteInfo::sNoteGuid, L"note-1");
    note->sVunGuid = L"vun-1";
    note->sLiterGuid = L"lit-1";
    List<SNoteInfo> notes{note};
    auto label = std::make_shared<SLabelInfo>();
    label->sNoteGuid = L"note-1";
    label->sLabelText = L"标签";
    List<SLabelInfo> labels{label};
    auto reply = Guid(&SNoteReply::sReplyGuid, L"reply-1");
    reply->sNoteGuid = L"note-1";
    List<SNoteReply> replies;
    auto adjunct = Guid(&SAdjunctInfo::sAdjunctGuid, L"adj-1");
    List<SAdjunctInfo> adjuncts;
    ResultPtr r = std::make_shared<SWebApiResult>();
    List<SWebApiResult> rs;
    int32_t n = 0;
    const std::set<std::wstring> ids{L"note-1"};

    const std::vector<std::pair<int32_t, std::function<int()>>> calls = {
        {75, [&] { return c.AddVun(vun, u, 0, t, r); }},
        {76, [&] { return c.AddMultiVun(vuns, u, 0, t, rs); }},
        {77, [&] { return c.UpdateVun(vun, u, 0, t, r); }},
        {74, [&] { return c.GetAllVun(vuns, u, 0, t, r); }},
        {80, [&] { return c.AddLiterFolder(folder, u, 0, t, r); }},
        {81, [&] { return c.AddMultiLiterFolder(folders, u, 0, t, rs); }},
        {82, [&] { return c.UpdateLiterFolder(folder, u, 0, t, r); }},
        {78, [&] { return c.GetLiterFolderofUser(folders, u, 0, t, r); }},
        {79, [&] { return c.GetLiterFolderofVun(folders, u, L"vun-1", 0, t, r); }},
        {88, [&] { return c.AddLiterature(lit, u, 0, t, r); }},
        {89, [&] { return c.AddMultiLiterature(lits, u, 0, t, rs); }},
        {90, [&] { return c.UpdateLiterature(lit, u, 0, t, r); }},
        {91, [&] { return c.AddLiteratureContext(lit, relate, link, u, 0, t, r); }},
        {83, [&] { return c.GetLiteratureNumofFolder(n, u, L"cat-1", 0, t, r); }},
        {84, [&] { return c.GetLiteratureNumofUser(n, u, 0, t, after, r); }},
        {85, [&] { return c.GetLiteratureofUser(lits, u, 0, t, after, 1, 10, r); }},
        {86, [&] { return c.GetLiteratureofVun(lits, u, 0, t, L"vun-1", 1, 10, r); }},
        {87, [&] { return c.GetLiteratureofFolder(lits, u, L"cat-1", 0, t, 1, 10, r); }},
        {96, [&] { return c.AddLiterReadInfo(relate, u, 0, t, r); }},
        {97, [&] { return c.AddMultiLiterReadInfo(relates, u, 0, t, rs); }},
        {98, [&] { return c.UpdateLiteratureReadInfo(relate, u, 0, t, r); }},
        {93, [&] { return c.GetLiterReadNumofUser(n, u, 0, t, after, r); }},
        {92, [&] { return c.GetLiterReadofUser(relates, u, 0, t, after, 1, 10, r); }},
        {94, [&] { return c.GetLiterReadofVun(relates, u, L"vun-1", 0, t, 1, 10, r); }},
        {95, [&] { return c.GetLiterReadofFolder(relates, u, L"cat-1", 0, t, 1, 10, r); }},
        {103, [&] { return c.AddNoteInfo(note, u, 0, t, r); }},
        {104, [&] { return c.AddMultiNoteInfo(notes, u, 0, t, rs); }},
        {105, [&] { return c.UpdateNoteInfo(note, u, 0, t, r); }},
        {99, [&] { return c.GetNotesofUser(notes, u, 0, t, 1, 10, r); }},
        {100, [&] { return c.GetNotesofVun(notes, u, L"vun-1", 0, t, after, 1, 10, r); }},
        {101, [&] { return c.GetNotesofLiter(notes, u, L"lit-1", 0, t, 1, 10, r); }},
        {102, [&] { return c.GetNotesNumofLiter(u, L"lit-1", 0, t, n, r); }},
        {106, [&] { return c.GetNotesNumofVun(u, L"vun-1", 0, t, after, n, r); }},
        {108, [&] { return c.GetNotesNumByVunandLiter(u, L"vun-1", L"lit-1", 0, t, n, r); }},
        {107, [&] { return c.GetNotesByVunandLiter(notes, u, L"vun-1", L"lit-1", 0, t, 1, 10, r); }},
        {137, [&] { return c.GetNotesbyState(notes, u, L"kid", 1, 0, t, 1, 10, r); }},
        {138, [&] { return c.GetNoteCountbyState(u, L"kid", 1, 0, t, 1, 10, n, r); }},
        {139, [&] { return c.GetNotesbyKids(notes, ids, t, u, 0, t, r); }},
        {140, [&] { return c.GetNotebyPosId(notes, ids, u, 0, t, 1, 10, r); }},
        {141, [&] { return c.GetNotesbyTime(notes, u, L"kid", t, 0, t, 1, 10, r); }},
        {109, [&] { return c.AddNoteLable(label, u, L"", L"note-1", 0, t, r); }},
        {110, [&] { return c.AddMultiNoteLable(labels, u, L"", L"note-1", 0, t, rs); }},
        {113, [&] { return c.UpdateNoteLable(label, u, L"", L"note-1", 0, t, r); }},
        {112, [&] { return c.UpdateMultiNoteLable(labels, u, L"", L"note-1", 0, t, rs); }},
        {114, [&] { return c.GetLabelsofNote(labels, u, L"note-1", 0, t, r); }},
        {115, [&] { return c.GetLableByVunId(labels, u, L"vun-1", 0, t, after, r); }},
        {111, [&] { return c.DelNoteLable(label, u, L"", L"note-1", 0, t, r); }},
        {116, [&] { return c.AddNoteReply(reply, u, 0, t, r); }},
        {120, [&] { return c.GetNoteReplyList(replies, L"note-1", u, 0, t, 1, 10); }},
        {121, [&] { return c.GetMultiNoteReplyList(replies, ids, u, 0, t, 1, 10); }},
        {122, [&] { return c.GetNoteReplyCount(L"note-1", u, 0, t, n); }},
        {143, [&] { return c.AddCategoryLitera(link, u, 0, t, r); }},
        {144, [&] { return c.AddMultiCategoryLitera(links, u, 0, t, rs); }},
        {145, [&] { return c.UpdateCategoryLitera(link, u, 0, t, r); }},
        {149, [&] { return c.UpdateMultiCategoryLitera(links, u, 0, t, rs); }},
        {146, [&] { return c.GetCategoryLitera(links, u, L"cat-1", 0, t, 1, 10, r); }},
        {148, [&] { return c.GetCategoryLiteraNumByUserId(n, u, 0, t, after, r); }},
        {147, [&] { return c.GetCategoryLiteraByUserId(links, u, 0, t, after, 1, 10, r); }},
        {152, [&] { return c.AddAdjunctInfo(adjunct, u, 0, t, r); }},
        {150, [&] { return c.GetUserAdjunctInfo(adjuncts, u, after, 0, t, 1, 400, r); }},
        {151, [&] { return c.GetUserAdjunctInfoCount(n, u, after, 0, t, r); }},
        {154, [&] { return c.GetTotalSize(n, u, 0, t, r); }},
    };
    for (const auto& [id, call] : calls) {
        SCOPED_TRACE(id);
        const int before = api.Rejected();
        EXPECT_EQ(call(), 0) << std::hex << c.GetErrorText();
        EXPECT_EQ(api.Rejected(), before);
    }
    INetCourier::Uninitialize();
    EndCloudGate();
}
