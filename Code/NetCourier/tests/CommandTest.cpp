// Every command operation of INetCourier against the stand-in for CloudGate: the exact bytes
// each one sends after the frame header, and the outputs it decodes from a scripted reply.
// Then the ids the real CloudGate does not serve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Code/NetCourier/DataRecvClient.h"
#include "Code/NetCourier/SeriesCodecs.h"
#include "Code/NetCourier/tests/PeerFixture.h"
#include "Code/NetCourier/tests/PeerProtocol.h"
#include "Common/Stream/WebRecords.h"
#include "Header/NetCourier/WebCommands.h"
#include "tests/support/NeededTools.h"

namespace fs = std::filesystem;
using namespace netcourier_test;

namespace {

template <class T>
using List = std::vector<std::shared_ptr<T>>;
using Texts = std::set<std::wstring>;
using TextList = std::vector<std::wstring>;
using ResultPtr = std::shared_ptr<SWebApiResult>;
using LiteratureList = List<SLiteratureInfo>;

// ---- the expected bytes, written value by value ----

void Put(CMsgBuffer& b, const std::wstring& s) { b.WriteString(s); }
void Put(CMsgBuffer& b, const wchar_t* s) { b.WriteString(s); }
void Put(CMsgBuffer& b, const std::string& s) { b.WriteNarrowString(s); }
void Put(CMsgBuffer& b, int32_t v) { b.WriteInt32(v); }
void Put(CMsgBuffer& b, const Texts& set) {
    b.WriteInt32(static_cast<int32_t>(set.size()));
    for (const auto& s : set) b.WriteString(s);
}
void Put(CMsgBuffer& b, const TextList& list) {
    b.WriteInt32(static_cast<int32_t>(list.size()));
    for (const auto& s : list) b.WriteString(s);
}
template <class T>
void Put(CMsgBuffer& b, const T& record) {
    WriteRecordWeb(b, record);
}
template <class T>
void Put(CMsgBuffer& b, const List<T>& list) {
    b.WriteInt32(static_cast<int32_t>(list.size()));
    for (const auto& r : list) WriteRecordWeb(b, *r);
}

template <class... A>
CMsgBuffer Wire(const A&... values) {
    CMsgBuffer b(256);
    (Put(b, values), ...);
    return b;
}

std::string Hex(const BYTE* p, size_t n) {
    std::string s;
    char x[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(x, sizeof x, "%02x ", p[i]);
        s += x;
    }
    return s;
}

// ---- values ----

const std::wstring kUser = L"读者-1";
constexpr int32_t kApp = 3;
const std::wstring kTime = L"2026-12-17 08:00:00";
const std::wstring kAfter = L"2026-12-01 00:00:00";

SWebApiResult Res(const wchar_t* key = L"key-9") {
    SWebApiResult r;
    r.nIsSuccess = 1;
    r.nResultValue = 9;
    r.sKey = key;
    r.sServerModifyTime = L"2026-12-17 09:00:00";
    return r;
}

template <class T>
List<T> Recs(int n) {
    List<T> v;
    for (int i = 0; i < n; ++i) v.push_back(std::make_shared<T>());
    return v;
}

List<SLiteratureInfo> Lits(std::initializer_list<const wchar_t*> titles) {
    List<SLiteratureInfo> v;
    for (const wchar_t* t : titles) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = t;
        v.push_back(r);
    }
    return v;
}

std::wstring Titles(const List<SLiteratureInfo>& v) {
    std::wstring s;
    for (const auto& r : v) s += (s.empty() ? L"" : L",") + r->sTitle;
    return s;
}

// A fresh result record, and one that held something before the call.
ResultPtr Stale() {
    auto r = std::make_shared<SWebApiResult>();
    r->sKey = L"stale";
    return r;
}

// ---- the stand-in ----

class NetCourierCommandTest : public PeerClientTest {
public:
    // The next command is answered with status 1 and `payload`.
    void Arm(const CMsgBuffer& payload) { Script(1, 0, payload); }
    void ArmFailure(int32_t error) { Script(0, error, CMsgBuffer(8)); }
    void Script(int32_t status, int32_t error, const CMsgBuffer& payload) {
        ASSERT_EQ(c->Command(peer::kScript, nullptr,
                             [&](CMsgBuffer& b) {
                                 b.WriteInt32(status).WriteInt32(error).WriteInt32(
                                     static_cast<int32_t>(payload.GetLength()));
                                 b.WriteBytes(payload.GetData(), payload.GetLength());
                             }),
                  0);
    }
    // The last command had `id` and carried exactly `expected` after its header.
    void Sent(int32_t id, const CMsgBuffer& expected) {
        int32_t lastId = -1;
        std::vector<BYTE> body;
        auto out = MakeCmdOutput([&](CMsgBuffer& b) {
            lastId = b.ReadInt32();
            const DWORD n = static_cast<DWORD>(b.ReadInt32());
            const BYTE* p = b.ReadBytes(n);
            body.assign(p, p + n);
        });
        ASSERT_EQ(c->Command(peer::kLastRequest, &out), 0);
        EXPECT_EQ(lastId, id);
        EXPECT_EQ(Hex(body.data(), body.size()), Hex(expected.GetData(), expected.GetLength()));
    }

protected:
    CDataRecvClient*& c = m_client;
};

struct Case {
    const char* name;
    void (*run)(NetCourierCommandTest&, CDataRecvClient&);
};

#define CASE(name) Case{#name, [](NetCourierCommandTest& t, CDataRecvClient& c)

class NetCourierGolden : public NetCourierCommandTest {
public:
    void Run(const std::vector<Case>& cases) {
        for (const auto& k : cases) {
            SCOPED_TRACE(k.name);
            k.run(*this, *c);
        }
    }
};

}  // namespace

// ---- accounts, login and services; literature search, update and push ----

TEST_F(NetCourierGolden, AccountServiceAndLiteratureCommands) {
    Run({
        CASE(SearchLiterature_cached) {
            auto found = Lits({L"old"});
            t.Arm(Wire(L"vun", L"lit", 0, Lits({L"a", L"b"})));
            ASSERT_EQ(c.SearchLiterature(L"vun", L"user", L"lit", found), 0);
            t.Sent(1, Wire(L"vun", L"lit", L"user"));  // not the parameter order
            EXPECT_EQ(Titles(found), L"a,b");
        }},
        CASE(SearchLiterature_queued) {
            auto found = Lits({L"old"});
            t.Arm(Wire(L"vun", L"lit", 1001));
            ASSERT_EQ(c.SearchLiterature(L"vun", L"user", L"lit", found), 0);
            EXPECT_EQ(Titles(found), L"old");
        }},
        CASE(ScholarSearch) {
            auto found = Lits({L"old"});
            t.Arm(Wire(L"q", 3, 1001));
            ASSERT_EQ(c.ScholarSearch(L"q", 3, 20, 10, found), 0);
            t.Sent(15, Wire(L"q", 3, 20, 10));
            EXPECT_EQ(Titles(found), L"old");
            t.Arm(Wire(L"q", 1, 0, Lits({L"s"})));
            ASSERT_EQ(c.ScholarSearch(L"q", 1, 0, 5, found), 0);
            EXPECT_EQ(Titles(found), L"s");
        }},
        CASE(UpdateLiterature_forcesMasks1And2) {
            auto liter = std::make_shared<SLiteratureInfo>();
            liter->nMask = 0x2;
            liter->nMask2 = 0;
            liter->nMask3 = 0x5;
            liter->sTitle = L"标题";
            auto result = Stale();
            t.Arm(Wire(Res()));
            ASSERT_EQ(c.UpdateLiterature(liter, kUser, kApp, kTime, result), 0);
            EXPECT_EQ(liter->nMask, -1);
            EXPECT_EQ(liter->nMask2, -1);
            EXPECT_EQ(liter->nMask3, 0x5);
            t.Sent(90, Wire(*liter, kUser, kApp, kTime));
            EXPECT_EQ(*result, Res());
        }},
        CASE(UpdateLiterature_failureLeavesResult) {
            auto liter = std::make_shared<SLiteratureInfo>();
            auto result = Stale();
            t.ArmFailure(0x20001F75);
            EXPECT_EQ(c.UpdateLiterature(liter, kUser, kApp, kTime, result), 0x20001F75);
            EXPECT_EQ(result->sKey, L"stale");
        }},
        CASE(UpdateLiteratureTask) {
            t.Arm(Wire(L"vun", Texts{L"b", L"a"}, 1001));
            ASSERT_EQ(c.UpdateLiteratureTask(L"vun", L"user", Texts{L"b", L"a"}, 4), 0);
            t.Sent(3, Wire(L"vun", Texts{L"a", L"b"}, 4, L"user"));
        }},
        CASE(LoadPushData) {
            int32_t type = 2;
            t.Arm(Wire());
            ASSERT_EQ(c.LoadPushData(L"vun", L"user", L"lit", type), 0);
            t.Sent(63, Wire(L"vun", L"lit", 2, L"user"));
        }},
        CASE(GetLiteratureByFilename_emptySet) {
            t.Arm(Wire(Texts{}, L"key", 1001));
            ASSERT_EQ(c.GetLiteratureByFilename(Texts{}, L"key", 7), 0);
            t.Sent(56, Wire(Texts{}, L"key", 7));
        }},
        CASE(GetOdataUserInfo_madeIfEmpty) {
            std::shared_ptr<SUserInfo> user;
            ResultPtr result;
            SUserInfo reply;
            reply.sUserName = L"reply-user";
            t.Arm(Wire(reply, Res()));
            ASSERT_EQ(c.GetOdataUserInfo(user, L"acct", L"pw", result, 5), 0);
            t.Sent(172, Wire(L"acct", L"pw", 5));
            ASSERT_TRUE(user && result);
            EXPECT_EQ(user->sUserName, L"reply-user");
            EXPECT_EQ(*result, Res());
            std::shared_ptr<SUserInfo> user2;
            ResultPtr result2;
            t.ArmFailure(0x20001F88);
            EXPECT_EQ(c.GetOdataUserInfo(user2, L"acct", L"pw", result2, 5), 0x20001F88);
            ASSERT_TRUE(user2 && result2);
            EXPECT_EQ(*user2, SUserInfo{});
            EXPECT_EQ(*result2, SWebApiResult{});
        }},
        CASE(GetOdataUserInfoByUid) {
            std::shared_ptr<SUserInfo> user;
            SUserInfo reply;
            reply.nMask = -1;
            reply.sUid = L"uid-reply";
            t.Arm(Wire(reply));
            ASSERT_EQ(c.GetOdataUserInfoByUid(user, L"uid", 1), 0);
            t.Sent(48, Wire(L"uid", 1));
            ASSERT_TRUE(user);
            EXPECT_EQ(user->sUid, L"uid-reply");
        }},
        CASE(GetOdataSID) {
            std::wstring sid = L"old";
            t.Arm(Wire(L"sid-1"));
            ASSERT_EQ(c.GetOdataSID(sid, L"acct", L"pw"), 0);
            t.Sent(136, Wire(L"acct", L"pw"));
            EXPECT_EQ(sid, L"sid-1");
        }},
        CASE(PasswordsDoNotStayInTheClient) {
            std::wstring sid;
            t.Arm(Wire(L"sid"));
            ASSERT_EQ(c.GetOdataSID(sid, L"acct", L"secret-pw"), 0);
            t.Sent(136, Wire(L"acct", L"secret-pw"));
            const CMsgBuffer& sendBuffer = c.SendBuffer();
            EXPECT_EQ(sendBuffer.GetLength(), 0u);
            const BYTE* p = sendBuffer.GetData();
            EXPECT_TRUE(std::all_of(p, p + 256, [](BYTE x) { return x == 0; }));
        }},
        CASE(GetDownloadUrl) {
            std::wstring a = L"a0", b = L"b0";
            t.ArmFailure(0x20001F37);
            EXPECT_EQ(c.GetDownloadUrl(a, b, L"sid", L"file", L"third", 1, 2), 0x20001F37);
            EXPECT_EQ(a + b, L"a0b0");
            t.Arm(Wire(L"third", L"url-1", L"url-2"));
            ASSERT_EQ(c.GetDownloadUrl(a, b, L"sid", L"file", L"third", 1, 2), 0);
            t.Sent(11, Wire(L"sid", L"file", L"third", 1, 2));
            EXPECT_EQ(a, L"url-1");
            EXPECT_EQ(b, L"url-2");
        }},
        CASE(GetDownloadPrice) {
            auto price = std::make_shared<SDownLoadPriceInfo>();
            t.Arm(Wire(L"10", L"2", L"3", L"ok"));
            ASSERT_EQ(c.GetDownloadPrice(price, L"x", L"y", L"z"), 0);
            t.Sent(135, Wire(L"x", L"y", L"z"));
            EXPECT_EQ(price->sBalance + price->sTickets + price->sExpenses + price->sMessage, L"1023ok");
        }},
        CASE(GetUid_narrow) {
            std::string uid;
            t.Arm(Wire(std::string("u-42")));
            ASSERT_EQ(c.GetUid(std::string("ab"), std::string(""), uid), 0);
            // Count of bytes plus one, the bytes, a zero byte.
            const BYTE expected[] = {3, 0, 0, 0, 'a', 'b', 0, 1, 0, 0, 0, 0};
            CMsgBuffer raw(16);
            raw.WriteBytes(expected, sizeof expected);
            t.Sent(8, raw);
            EXPECT_EQ(uid, "u-42");
        }},
        CASE(GetUid_wideGoesOutInTheAnsiCodePage) {
            std::wstring uid = L"old";
            t.Arm(Wire(std::string("\xe7\x94\xa8")));
            ASSERT_EQ(c.GetUid(L"\u7528", L"pw", uid), 0);
            t.Sent(8, Wire(std::string("\xe7\x94\xa8"), std::string("pw")));
            EXPECT_EQ(uid, L"\u7528");
            t.ArmFailure(0x20001F37);
            EXPECT_EQ(c.GetUid(L"a", L"b", uid), 0x20001F37);
            EXPECT_EQ(uid, L"");
        }},
        CASE(GetUid_charactersOutsideTheCodePage) {
            std::wstring uid;
            setenv("VEMO_ANSI_CODEPAGE", "1252", 1);
            t.Arm(Wire(std::string("\xe9")));
            const int rc = c.GetUid(L"\u00e9\u7528", L"pw", uid);
            unsetenv("VEMO_ANSI_CODEPAGE");
            ASSERT_EQ(rc, 0);
            t.Sent(8, Wire(std::string("\xe9?"), std::string("pw")));
            EXPECT_EQ(uid, L"\u00e9");
        }},
        CASE(OperationCollect) {
            t.Arm(Wire());
            ASSERT_EQ(c.OperationCollect(200, L"启动"), 0);
            t.Sent(10, Wire(200, L"启动"));
            SOperationTask task;
            task.opr = 201;
            task.obj = L"end";
            t.Arm(Wire());
            ASSERT_EQ(c.OperationCollect(task), 0);
            t.Sent(10, Wire(201, L"end"));
        }},
        CASE(FeedBack_sameRecordInAndOut) {
            SFeedBackInfo f{L"n", L"u", L"e", L"m", L"t", L"c", -1, L""};
            t.Arm(Wire(0, L"谢谢"));
            ASSERT_EQ(c.FeedBack(f), 0);
            t.Sent(12, Wire(L"n", L"u", L"e", L"m", L"t", L"c"));
            EXPECT_EQ(f.nResult, 0);
            EXPECT_EQ(f.sMessage, L"谢谢");
        }},
        CASE(GetJournalPicture) {
            std::wstring picture = L"old";
            t.ArmFailure(0x20001F5A);
            EXPECT_EQ(c.GetJournalPicture(picture, L"J1"), 0x20001F5A);
            EXPECT_EQ(picture, L"old");
            t.Arm(Wire(L"pic"));
            ASSERT_EQ(c.GetJournalPicture(picture, L"J1"), 0);
            t.Sent(13, Wire(L"J1"));
            EXPECT_EQ(picture, L"pic");
        }},
        CASE(JournalLogin) {
            std::wstring answer;
            t.Arm(Wire(L"ok"));
            ASSERT_EQ(c.JournalLogin(answer, L"J1", L"acct", L"pw"), 0);
            t.Sent(14, Wire(L"J1", L"acct", L"pw"));
            EXPECT_EQ(answer, L"ok");
        }},
    });
}

// ---- comments and organisation knowledge ----

TEST_F(NetCourierGolden, CommentAndKnowledgeCommands) {
    Run({
        CASE(AddComment_fieldsNotTheRecord) {
            auto cm = std::make_shared<SCommentInfo>();
            cm->sTitle = L"t";
            cm->nScore = 4;
            cm->sTag = L"tag";
            cm->sContent = L"body";
            cm->sUserName = L"who";
            cm->sRelationId = L"rel";
            cm->sSystemFlag = L"sys";
            cm->nType = 2;
            t.Arm(Wire());
            ASSERT_EQ(c.AddComment(cm, 0x1F), 0);
            t.Sent(28, Wire(L"t", L"who", L"rel", L"body", L"tag", 4, L"sys", 2));
            EXPECT_EQ(cm->nMask, 0x1F);
        }},
        CASE(DelComment) {
            t.Arm(Wire());
            ASSERT_EQ(c.DelComment(Texts{L"c2", L"c1"}), 0);
            t.Sent(29, Wire(Texts{L"c1", L"c2"}));
        }},
        CASE(GetCommentList_totalFromTheFirst) {
            List<SCommentInfo> list = Recs<SCommentInfo>(3);
            int32_t total = -5;
            t.Arm(Wire(List<SCommentInfo>{}));
            ASSERT_EQ(c.GetCommentList(Texts{L"r"}, 1, 20, list, total), 0);
            t.Sent(30, Wire(Texts{L"r"}, 1, 20));
            EXPECT_TRUE(list.empty());
            EXPECT_EQ(total, -5);
            auto first = std::make_shared<SCommentInfo>();
            first->nMask = -1;
            first->nTotal = 77;
            t.Arm(Wire(List<SCommentInfo>{first, std::make_shared<SCommentInfo>()}));
            ASSERT_EQ(c.GetCommentList(Texts{}, 1, 20, list, total), 0);
            EXPECT_EQ(list.size(), 2u);
            EXPECT_EQ(total, 77);
        }},
        CASE(GetCommentListAsyn) {
            t.Arm(Wire());
            ASSERT_EQ(c.GetCommentListAsyn(Texts{L"r"}, 2, 10), 0);
            t.Sent(31, Wire(Texts{L"r"}, 2, 10));
        }},
        CASE(GetCommentInfo) {
            SCommentInfo cm, reply;
            reply.nMask = 0x2;
            reply.sTitle = L"reply-title";
            t.Arm(Wire(reply));
            ASSERT_EQ(c.GetCommentInfo(L"cid", cm), 0);
            t.Sent(32, Wire(L"cid"));
            EXPECT_EQ(cm.sTitle, L"reply-title");
        }},
        CASE(CommentUpPraise) {
            t.Arm(Wire());
            ASSERT_EQ(c.CommentUpPraise(L"cid", L"who", 1), 0);
            t.Sent(33, Wire(L"cid", L"who", 1));
        }},
        CASE(GetCommentPraiseRate) {
            std::wstring rate;
            t.Arm(Wire(L"98%"));
            ASSERT_EQ(c.GetCommentPraiseRate(L"k", rate), 0);
            t.Sent(34, Wire(L"k"));
            EXPECT_EQ(rate, L"98%");
        }},
        CASE(AddReply) {
            auto r = std::make_shared<SReplyInfo>();
            r->sCommentId = L"cid";
            r->sContent = L"body";
            r->sUserName = L"who";
            t.Arm(Wire());
            ASSERT_EQ(c.AddReply(r, 7), 0);
            t.Sent(36, Wire(L"cid", L"who", L"body"));
            EXPECT_EQ(r->nMask, 7);
        }},
        CASE(GetReplyList) {
            auto list = Recs<SReplyInfo>(1);
            t.Arm(Wire(Recs<SReplyInfo>(2)));
            ASSERT_EQ(c.GetReplyList(L"cid", 1, 9, list), 0);
            t.Sent(38, Wire(L"cid", 1, 9));
            EXPECT_EQ(list.size(), 2u);
        }},
        CASE(DelReply) {
            t.Arm(Wire());
            ASSERT_EQ(c.DelReply(L"rid"), 0);
            t.Sent(37, Wire(L"rid"));
        }},
        CASE(GetMultiCommentList_emptySet) {
            auto list = Recs<SCommentInfo>(2);
            t.Arm(Wire(Recs<SCommentInfo>(1)));
            ASSERT_EQ(c.GetMultiCommentList(Texts{}, list), 0);
            t.Sent(39, Wire(0));
            EXPECT_EQ(list.size(), 1u);
        }},
        CASE(GetUserImageInfo_onlyThreeAddresses) {
            std::wstring l = L"L", m = L"M", s = L"S";
            t.Arm(Wire(TextList{L"a", L"b"}));
            ASSERT_EQ(c.GetUserImageInfo(L"acct", l, m, s), 0);
            t.Sent(40, Wire(L"acct"));
            EXPECT_EQ(l + m + s, L"LMS");
            t.Arm(Wire(TextList{L"a", L"b", L"c"}));
            ASSERT_EQ(c.GetUserImageInfo(L"acct", l, m, s), 0);
            EXPECT_EQ(l + m + s, L"abc");
        }},
        CASE(GetUserImageInfoAsyn) {
            t.Arm(Wire());
            ASSERT_EQ(c.GetUserImageInfoAsyn(L"acct"), 0);
            t.Sent(41, Wire(L"acct"));
        }},
        CASE(GetUserComments) {
            auto cm = std::make_shared<SCommentInfo>();
            cm->sUserName = L"who";
            cm->sSystemFlag = L"sys";
            cm->nType = 3;
            int32_t page = 2, count = 30;
            List<SUserCommentInfo> list;
            t.Arm(Wire(Recs<SUserCommentInfo>(2)));
            ASSERT_EQ(c.GetUserComments(cm, page, count, list), 0);
            t.Sent(42, Wire(L"who", L"sys", 3, 2, 30));
            EXPECT_EQ(list.size(), 2u);
        }},
        CASE(CheckPraise) {
            int32_t answer = 0;
            t.Arm(Wire(1));
            ASSERT_EQ(c.CheckPraise(L"k1", L"k2", answer), 0);
            t.Sent(35, Wire(L"k1", L"k2"));
            EXPECT_EQ(answer, 1);
        }},
        CASE(UpdateComment_wholeRecord) {
            auto cm = std::make_shared<SCommentInfo>();
            cm->nMask = 0x3;
            cm->sCommentId = L"cid";
            t.Arm(Wire());
            ASSERT_EQ(c.UpdateComment(cm), 0);
            EXPECT_EQ(cm->nMask, -1);
            t.Sent(70, Wire(*cm));
        }},
        CASE(GetKnowledgeTags) {
            List<SKnowledgeTag> tags;
            t.Arm(Wire(Recs<SKnowledgeTag>(3)));
            ASSERT_EQ(c.GetKnowledgeTags(L"x", 5, tags), 0);
            t.Sent(67, Wire(L"x", 5));
            EXPECT_EQ(tags.size(), 3u);
        }},
        CASE(GetTagList) {
            Texts tags{L"kept"};
            t.Arm(Wire(Texts{L"t1", L"t2"}));
            ASSERT_EQ(c.GetTagList(6, tags), 0);
            t.Sent(68, Wire(6));
            EXPECT_EQ(tags, (Texts{L"kept", L"t1", L"t2"}));
        }},
        CASE(GetKnowledgeInfo_appends) {
            auto items = Recs<SViewKnowledgeInfo>(1);
            int32_t total = 0;
            t.Arm(Wire(12, Recs<SViewKnowledgeInfo>(2)));
            ASSERT_EQ(c.GetKnowledgeInfo(items, L"x", Texts{L"k"}, 1, 2, total), 0);
            t.Sent(51, Wire(Texts{L"k"}, L"x", 1, 2));
            EXPECT_EQ(items.size(), 3u);
            EXPECT_EQ(total, 12);
            t.ArmFailure(0x20001F73);
            EXPECT_EQ(c.GetKnowledgeInfo(items, L"x", Texts{}, 1, 2, total), 0x20001F73);
            EXPECT_EQ(items.size(), 3u);
        }},
        CASE(GetKnowledgeInfoAsyn) {
            t.Arm(Wire());
            ASSERT_EQ(c.GetKnowledgeInfoAsyn(L"x", Texts{L"k"}, 1, 2), 0);
            t.Sent(52, Wire(Texts{L"k"}, L"x", 1, 2));
        }},
        CASE(GetOrgUserInfo_madeIfEmpty) {
            std::shared_ptr<SUserInfo> user;
            SUserInfo reply;
            reply.sUserName = L"org";
            t.Arm(Wire(reply));
            ASSERT_EQ(c.GetOrgUserInfo(user, L"x", 4), 0);
            t.Sent(53, Wire(L"x", 4));
            ASSERT_TRUE(user);
            EXPECT_EQ(user->sUserName, L"org");
        }},
        CASE(GetKnowledgeCategoryId) {
            Texts ids;
            t.Arm(Wire(Texts{L"c1"}));
            ASSERT_EQ(c.GetKnowledgeCategoryId(L"a", L"b", L"c", ids), 0);
            t.Sent(58, Wire(L"a", L"b", L"c"));
            EXPECT_EQ(ids, Texts{L"c1"});
        }},
        CASE(OrderCatagoryInfos) {
            List<SKnowledgeCategoryInfo> cats;
            t.Arm(Wire(Recs<SKnowledgeCategoryInfo>(2)));
            ASSERT_EQ(c.OrderCatagoryInfos(cats, L"a", Texts{L"k"}, L"b"), 0);
            t.Sent(59, Wire(L"a", Texts{L"k"}, L"b"));
            EXPECT_EQ(cats.size(), 2u);
        }},
        CASE(OrderCatagoryInfosAsyn) {
            t.Arm(Wire());
            ASSERT_EQ(c.OrderCatagoryInfosAsyn(L"a", Texts{L"k"}, L"b"), 0);
            t.Sent(60, Wire(L"a", Texts{L"k"}, L"b"));
        }},
        CASE(GetKnowledgeUseLastTime) {
            std::wstring time;
            t.Arm(Wire(L"2026"));
            ASSERT_EQ(c.GetKnowledgeUseLastTime(L"a", L"b", time), 0);
            t.Sent(61, Wire(L"a", L"b"));
            EXPECT_EQ(time, L"2026");
        }},
        CASE(GetViewKnowledgeInfo_dropsFields8_16_22_23) {
            auto items = Recs<SViewKnowledgeInfo>(1);
            int32_t total = 0;
            SQueryMaskAndOrder block{5, 6, 7};
            std::vector<SViewKnowledgeQuery> conditions{{1, 2, L"v", 0}, {3, 1, L"w", 2}};
            auto item = std::make_shared<SViewKnowledgeInfo>();
            item->nMask = -1;
            item->sTitle = L"kept";
            item->sAuthorsOrganization = L"f8";
            item->nSourceType = 16;
            item->sKid = L"f22";
            item->sId = L"f23";
            t.Arm(Wire(List<SViewKnowledgeInfo>{item}, 40));
            ASSERT_EQ(c.GetViewKnowledgeInfo(items, total, L"x", block, conditions, 1, 2), 0);
            t.Sent(62, Wire(L"x", 5, 6, 7, 2, 1, 2, L"v", 0, 3, 1, L"w", 2, 1, 2));
            ASSERT_EQ(items.size(), 2u);
            EXPECT_EQ(total, 40);
            const auto& got = *items[1];
            EXPECT_EQ(got.sTitle, L"kept");
            EXPECT_EQ(got.nMask, 0);
            EXPECT_EQ(got.sAuthorsOrganization + got.sKid + got.sId, L"");
            EXPECT_EQ(got.nSourceType, 0);
            t.Arm(Wire(List<SViewKnowledgeInfo>{}, 0));
            ASSERT_EQ(c.GetViewKnowledgeInfo(items, total, L"x", block, {}, 1, 2), 0);
            t.Sent(62, Wire(L"x", 5, 6, 7, 0, 1, 2));
        }},
        CASE(AddNoteStatistic) {
            t.Arm(Wire(L"ignored"));
            ASSERT_EQ(c.AddNoteStatistic(L"x"), 0);
            t.Sent(65, Wire(L"x"));
        }},
        CASE(ReduceNoteStatistic) {
            t.Arm(Wire(L"ignored"));
            ASSERT_EQ(c.ReduceNoteStatistic(L"x", L"y"), 0);
            t.Sent(66, Wire(L"x", L"y"));
        }},
        CASE(GetDepartmentInfo) {
            List<SDepartmentInfo> d;
            t.Arm(Wire(Recs<SDepartmentInfo>(2)));
            ASSERT_EQ(c.GetDepartmentInfo(d, L"x", 1, 2), 0);
            t.Sent(69, Wire(L"x", 1, 2));
            EXPECT_EQ(d.size(), 2u);
        }},
        CASE(GetContributorInfo) {
            List<SContributorInfo> d;
            t.Arm(Wire(Recs<SContributorInfo>(1)));
            ASSERT_EQ(c.GetContributorInfo(L"x", 1, 2, d), 0);
            t.Sent(73, Wire(L"x", 1, 2));
            EXPECT_EQ(d.size(), 1u);
        }},
        CASE(GetAssemblyInfo_madeIfEmpty) {
            std::shared_ptr<SAssemblyInfo> a;
            t.Arm(Wire(SAssemblyInfo{}));
            ASSERT_EQ(c.GetAssemblyInfo(L"x", a), 0);
            t.Sent(71, Wire(L"x"));
            EXPECT_TRUE(a);
        }},
        CASE(GetAllContributorInfo) {
            List<SContributorInfo> d = Recs<SContributorInfo>(2);
            t.Arm(Wire(Recs<SContributorInfo>(0)));
            ASSERT_EQ(c.GetAllContributorInfo(L"x", d), 0);
            t.Sent(72, Wire(L"x"));
            EXPECT_TRUE(d.empty());
        }},
    });
}

// ---- web API: units, folders, literature, reading states, folder links ----

TEST_F(NetCourierGolden, WebApiRecordCommands) {
    Run({
        CASE(GetAllVun_resultWithoutRecordIsDropped) {
            auto vuns = Recs<SVunInfo>(3);
            ResultPtr none;
            t.Arm(Wire(Recs<SVunInfo>(2), Res()));
            ASSERT_EQ(c.GetAllVun(vuns, kUser, kApp, kTime, none), 0);
            t.Sent(74, Wire(kUser, kApp, kTime));
            EXPECT_EQ(vuns.size(), 2u);
            EXPECT_FALSE(none);
        }},
        CASE(AddVun_maskAllOnes) {
            auto vun = std::make_shared<SVunInfo>();
            vun->sVunName = L"单元";
            auto result = Stale();
            t.Arm(Wire(Res()));
            ASSERT_EQ(c.AddVun(vun, kUser, kApp, kTime, result), 0);
            EXPECT_EQ(vun->nMask, -1);
            t.Sent(75, Wire(*vun, kUser, kApp, kTime));
            EXPECT_EQ(*result, Res());
        }},
        CASE(AddMultiVun) {
            auto vuns = Recs<SVunInfo>(2);
            List<SWebApiResult> results;
            t.Arm(Wire(List<SWebApiResult>{std::make_shared<SWebApiResult>(Res(L"1")),
                                           std::make_shared<SWebApiResult>(Res(L"2"))}));
            ASSERT_EQ(c.AddMultiVun(vuns, kUser, kApp, kTime, results), 0);
            EXPECT_EQ(vuns[0]->nMask & vuns[1]->nMask, -1);
            t.Sent(76, Wire(vuns, kUser, kApp, kTime));
            ASSERT_EQ(results.size(), 2u);
            EXPECT_EQ(results[1]->sKey, L"2");
        }},
        CASE(UpdateVun) {
            auto vun = std::make_shared<SVunInfo>();
            auto result = Stale();
            t.Arm(Wire(Res()));
            ASSERT_EQ(c.UpdateVun(vun, kUser, kApp, kTime, result), 0);
            t.Sent(77, Wire(*vun, kUser, kApp, kTime));
            EXPECT_EQ(vun->nMask, -1);
        }},
        CASE(GetLiterFolderofUser) {
            List<SLiteratureFolder> f;
            auto result = Stale();
            t.Arm(Wire(Recs<SLiteratureFolder>(2), Res()));
            ASSERT_EQ(c.GetLiterFolderofUser(f, kUser, kApp, kTime, result), 0);
            t.Sent(78, Wire(kUser, kApp, kTime));
            EXPECT_EQ(f.size(), 2u);
            EXPECT_EQ(*result, Res());
        }},
        CASE(GetLiterFolderofVun) {
            List<SLiteratureFolder> f;
            auto result = Stale();
            t.Arm(Wire(Recs<SLiteratureFolder>(1), Res()));
            ASSERT_EQ(c.GetLiterFolderofVun(f, kUser, L"vun", kApp, kTime, result), 0);
            t.Sent(79, Wire(kUser, L"vun", kApp, kTime));
            EXPECT_EQ(f.size(), 1u);
        }},
        CASE(AddLiterFolder) {
            auto f = std::make_shared<SLiteratureFolder>();
            auto result = Stale();
            t.Arm(Wire(Res()));
            ASSERT_EQ(c.AddLiterFolder(f, kUser, kApp, kTime, result), 0);
            t.Sent(80, Wire(*f, kUser, kApp, kTime));
            EXPECT_EQ(f->nMask, -1);
        }},
        CASE(AddMultiLiterFolder) {
            auto f = Recs<SLiteratureFolder>(1);
            List<SWebApiResult> results;
            t.Arm(Wire(Recs<SWebApiResult>(1)));
            ASSERT_EQ(c.AddMultiLiterFolder(f, kUser, kApp, kTime, results), 0);
            t.Sent(81, Wire(f, kUser, kApp, kTime));
            EXPECT_EQ(results.size(), 1u);
        }},
        CASE(UpdateLiterFolder) {
            auto f = std::make_shared<SLiteratureFolder>();
            auto result = Stale();
            t.Arm(Wire(Res()));
            ASSERT_EQ(c.UpdateLiterFolder(f, kUser, kApp, kTime, result), 0);
            t.Sent(82, Wire(*f, kUser, kApp, kTime));
        }},
        CASE(GetLiteratureNumofFolder) {
            int32_t total = 0;
            auto result = Stale();
            t.Arm(Wire(17, Res()));
            ASSERT_EQ(c.GetLiteratureNumofFolder(total, kUser, L"cat", kApp, kTime, result), 0);
            t.Sent(83, Wire(kUser, L"cat", kApp, kTime));
            EXPECT_EQ(total, 17);
            EXPECT_EQ(*result, Res());
        }},
        CASE(GetLiteratureofUser_pageAndCountBeforeLogin) {
            auto lits = Lits({L"old"});
            auto result = Stale();
            t.Arm(Wire(Lits({L"a"}), Res()));
            ASSERT_EQ(c.GetLiteratureofUser(lits, kUser, kApp, kTime, kAfter, 3, 50, result), 0);
            t.Sent(85, Wire(kUser, 3, 50, kApp, kTime, kAfter));
            EXPECT_EQ(Titles(lits), L"a");
        }},
        CASE(GetLiteratureNumofUser) {
            int32_t total = 0;
            auto result = Stale();
            t.Arm(Wire(5, Res()));
            ASSERT_EQ(c.GetLiteratureNumofUser(total, kUser, kApp, kTime, kAfter, result), 0);
            t.Sent(84, Wire(kUser, kApp, kTime, kAfter));
            EXPECT_EQ(total, 5);
        }},
        CASE(GetLiteratureofVun) {
            auto lits = Lits({L"old"});
            auto result = Stale();
            t.Arm(Wire(Lits({}), Res()));
            ASSERT_EQ(c.GetLiteratureofVun(lits, kUser, kApp, kTime, L"vun", 2, 10, result), 0);
            t.Sent(86, Wire(kUser, L"vun", 2, 10, kApp, kTime));
            EXPECT_TRUE(lits.empty());
        }},
        CASE(GetLiteratureofFolder) {
            LiteratureList lits;
            auto result = Stale();
            t.Arm(Wire(Lits({L"x", L"y"}), Res()));
            ASSERT_EQ(c.GetLiteratureofFolder(lits, kUser, L"cat", kApp, kTime, 2, 10, result), 0);
            t.Sent(87, Wire(kUser, L"cat", 2, 10, kApp, kTime));
            EXPECT_EQ(Titles(lits), L"x,y");
        }},
        CASE(AddLiteratureContext) {
            auto lit = std::make_shared<SLiteratureInfo>();
            lit->nMask = 1;
            lit->nMask2 = 1;
            lit->nMask3 = 0;
            auto relate = std::make_shared<SLiteratureRelate>();
            auto link = std::make_shared<SCategoryLiteraInfo>();
            auto result = Stale();
            t.Arm(Wire(Res()));
            ASSERT_EQ(c.AddLiteratureContext(lit, relate, link, kUser, kApp, kTime, result), 0);
            EXPECT_EQ(lit->nMask & lit->nMask2 & relate->nMask & link->nMask, -1);
            EXPECT_EQ(lit->nMask3, 0);
            t.Sent(91, Wire(*lit, *relate, *link, kUser, kApp, kTime));
            EXPECT_EQ(*result, Res());
        }},
        CASE(AddLiterature) {
            auto lit = std::make_shared<SLiteratureInfo>();
            lit->nMask2 = 0;
            auto result = Stale();
            t.Arm(Wire(Res()));
            ASSERT_EQ(c.AddLiterature(lit, kUser, kApp, kTime, result), 0);
            t.Sent(88, Wire(*lit, kUser, kApp, kTime));
            EXPECT_EQ(lit->nMask2, -1);
        }},
        CASE(AddMultiLiterature_empty) {
            LiteratureList lits;
            List<SWebApiResult> results = Recs<SWebApiResult>(1);
            t.Arm(Wire(Recs<SWebApiResult>(0)));
            ASSERT_EQ(c.AddMultiLiterature(lits, kUser, kApp, kTime, results), 0);
            t.Sent(89, Wire(0, kUser, kApp, kTime));
            EXPECT_TRUE(results.empty());
        }},
        CASE(GetLiterReadNumofUser) {
            int32_t total = 0;
            auto result = Stale();
            t.Arm(Wire(8, Res()));
            ASSERT_EQ(c.GetLiterReadNumofUser(total, kUser, kApp, kTime, kAfter, result), 0);
            t.Sent(93, Wire(kUser, kApp, kTime, kAfter));
            EXPECT_EQ(total, 8);
        }},
        CASE(GetLiterReadofUser) {
            List<SLiteratureRelate> r;
            auto result = Stale();
            t.Arm(Wire(Recs<SLiteratureRelate>(2), Res()));
            ASSERT_EQ(c.GetLiterReadofUser(r, kUser, kApp, kTime, kAfter, 1, 100, result), 0);
            t.Sent(92, Wire(kUser, 1, 100, kApp, kTime, kAfter));
            EXPECT_EQ(r.size(), 2u);
        }},
        CASE(GetLiterReadofVun) {
            List<SLiteratureRelate> r;
            auto result = Stale();
            t.Arm(Wire(Recs<SLiteratureRelate>(1), Res()));
            ASSERT_EQ(c.GetLiterReadofVun(r, kUser, L"vun", kApp, kTime, 2, 100, result), 0);
            t.Sent(94, Wire(kUser, L"vun", 2, 100, kApp, kTime));
        }},
        CASE(GetLiterReadofFolder) {
            List<SLiteratureRelate> r;
            auto result = Stale();
            t.Arm(Wire(Recs<SLiteratureRelate>(1), Res()));
            ASSERT_EQ(c.GetLiterReadofFolder(r, kUser, L"cat", kApp, kTime, 2, 100, result), 0);
            t.Sent(95, Wire(kUser, L"cat", 2, 100, kApp, kTime));
        }},
        CASE(AddLiterReadInfo) {
            auto r = std::make_shared<SLiteratureRelate>();
            auto result = Stale();
            t.Arm(Wire(Res()));
            ASSERT_EQ(c.AddLiterReadInfo(r, kUser, kApp, kTime, result), 0);
            t.Sent(96, Wire(*r, kUser, kApp, kTime));
        }},
        CASE(AddMultiLiterReadInfo) {
            auto r = Recs<SLiteratureRelate>(2);
            List<SWebApiResult> results;
            t.Arm(Wire(Recs<SWebApiResult>(2)));
            ASSERT_EQ(c.AddMultiLiterReadInfo(r, kUser, kApp, kTime, results), 0);
            t.Sent(97, Wire(r, kUser, kApp, kTime));
            EXPECT_EQ(results.size(), 2u);
        }},
        CASE(UpdateLiteratureReadInfo) {
            auto r = std::make_shared<SLiteratureRelate>();
            auto result = Stale();
            t.Arm(Wire(Res()));
            ASSERT_EQ(c.UpdateLiteratureReadInfo(r, kUser, kApp, kTime, result), 0);
            EXPECT_EQ(r->nMask, -1);
            t.Sent(98, Wire(*r, kUser, kApp, kTime));
        }},
        CASE(AddCategoryLitera) {
            auto l = std::make_shared<SCategoryLiteraInfo>();
            auto result = Stale();
            t.Arm(Wire(Res()));
            ASSERT_EQ(c.AddCategoryLitera(l, kUser, kApp, kTime, result), 0);
            t.Sent(143, Wire(*l, kUser, kApp, kTime));
            EXPECT_EQ(l->nMask, -1);
        }},
        CASE(AddMultiCategoryLitera) {
            auto l = Recs<SCategoryLiteraInfo>(1);
            List<SWebApiResult> results;
            t.Arm(Wire(Recs<SWebApiResult>(1)));
            ASSERT_EQ(c.AddMultiCategoryLitera(l, kUser, kApp, kTime, results), 0);
            t.Sent(144, Wire(l, kUser, kApp, kTime));
        }},
        CASE(UpdateCategoryLitera) {
            auto l = std::make_shared<SCategoryLiteraInfo>();
            auto result = Stale();
            t.Arm(Wire(Res()));
            ASSERT_EQ(c.UpdateCategoryLitera(l, kUser, kApp, kTime, result), 0);
            t.Sent(145, Wire(*l, kUser, kApp, kTime));
        }},
        CASE(GetCategoryLitera_pageAndCountAfterLogin) {
            List<SCategoryLiteraInfo> l;
            auto result = Stale();
            t.Arm(Wire(Recs<SCategoryLiteraInfo>(1), Res()));
            ASSERT_EQ(c.GetCategoryLitera(l, kUser, L"cat", kApp, kTime, 2, 100, result), 0);
            t.Sent(146, Wire(kUser, L"cat", kApp, kTime, 2, 100));
        }},
        CASE(GetCategoryLiteraNumByUserId) {
            int32_t total = 0;
            auto result = Stale();
            t.Arm(Wire(3, Res()));
            ASSERT_EQ(c.GetCategoryLiteraNumByUserId(total, kUser, kApp, kTime, kAfter, result), 0);
            t.Sent(148, Wire(kUser, kApp, kTime, kAfter));
            EXPECT_EQ(total, 3);
        }},
        CASE(GetCategoryLiteraByUserId_emptyAfterTime) {
            List<SCategoryLiteraInfo> l = Recs<SCategoryLiteraInfo>(4);
            auto result = Stale();
            t.Arm(Wire(Recs<SCategoryLiteraInfo>(2), Res()));
            ASSERT_EQ(c.GetCategoryLiteraByUserId(l, kUser, kApp, kTime, L"", 1, 50, result), 0);
            t.Sent(147, Wire(kUser, kApp, kTime, 1, 50, L""));
            EXPECT_EQ(l.size(), 2u);
        }},
        CASE(UpdateMultiCategoryLitera) {
            auto l = Recs<SCategoryLiteraInfo>(3);
            List<SWebApiResult> results;
            t.Arm(Wire(List<SWebApiResult>{std::make_shared<SWebApiResult>(Res(L"1")),
                                           std::make_shared<SWebApiResult>(Res(L"2")),
                                           std::make_shared<SWebApiResult>(Res(L"3"))}));
            ASSERT_EQ(c.UpdateMultiCategoryLitera(l, kUser, kApp, kTime, results), 0);
            t.Sent(149, Wire(l, kUser, kApp, kTime));
            ASSERT_EQ(results.size(), 3u);
            EXPECT_EQ(results[0]->sKey + results[1]->sKey + results[2]->sKey, L"123");
        }},
    });
}

// ---- web API: notes, labels, note replies ----

TEST_F(NetCourierGolden, WebApiNoteCommands) {
    Run({
        CASE(GetNotesofUser) {
            List<SNoteInfo> n = Recs<SNoteInfo>(1);
            auto result = Stale();
            t.Arm(Wire(Recs<SNoteInfo>(2), Res()));
            ASSERT_EQ(c.GetNotesofUser(n, kUser, kApp, kTime, 1, 20, result), 0);
            t.Sent(99, Wire(kUser, 1, 20, kApp, kTime));
            EXPECT_EQ(n.size(), 2u);
            EXPECT_EQ(*result, Res());
        }},
        CASE(GetNotesofVun) {
            List<SNoteInfo> n;
            auto result = Stale();
            t.Arm(Wire(Recs<SNoteInfo>(1), Res()));
            ASSERT_EQ(c.GetNotesofVun(n, kUser, L"vun", kApp, kTime, kAfter, 1, 20, result), 0);
            t.Sent(100, Wire(kUser, L"vun", 1, 20, kApp, kTime, kAfter));
        }},
        CASE(GetNotesofLiter) {
            List<SNoteInfo> n;
            auto result = Stale();
            t.Arm(Wire(Recs<SNoteInfo>(1), Res()));
            ASSERT_EQ(c.GetNotesofLiter(n, kUser, L"lit", kApp, kTime, 1, 20, result), 0);
            t.Sent(101, Wire(kUser, L"lit", 1, 20, kApp, kTime));
        }},
        CASE(GetNotesNumofLiter_literatureFirst) {
            int32_t total = 0;
            auto result = Stale();
            t.Arm(Wire(4, Res()));
            ASSERT_EQ(c.GetNotesNumofLiter(kUser, L"lit", kApp, kTime, total, result), 0);
            t.Sent(102, Wire(L"lit", kUser, kApp, kTime));
            EXPECT_EQ(total, 4);
        }},
        CASE(GetNotesNumofVun_unitFirst) {
            int32_t total = 0;
            auto result = Stale();
            t.Arm(Wire(6, Res()));
            ASSERT_EQ(c.GetNotesNumofVun(kUser, L"vun", kApp, kTime, kAfter, total, result), 0);
            t.Sent(106, Wire(L"vun", kUser, kApp, kTime, kAfter));
            EXPECT_EQ(total, 6);
        }},
        CASE(AddNoteInfo_mask1Only) {
            auto n = std::make_shared<SNoteInfo>();
            n->nMask2 = 0x3;
            auto result = Stale();
            t.Arm(Wire(Res()));
            ASSERT_EQ(c.AddNoteInfo(n, kUser, kApp, kTime, result), 0);
            EXPECT_EQ(n->nMask, -1);
            EXPECT_EQ(n->nMask2, 0x3);
            t.Sent(103, Wire(*n, kUser, kApp, kTime));
        }},
        CASE(AddMultiNoteInfo) {
            auto n = Recs<SNoteInfo>(2);
            n[1]->nMask2 = 0x1;
            List<SWebApiResult> results;
            t.Arm(Wire(Recs<SWebApiResult>(2)));
            ASSERT_EQ(c.AddMultiNoteInfo(n, kUser, kApp, kTime, results), 0);
            EXPECT_EQ(n[0]->nMask & n[1]->nMask, -1);
            EXPECT_EQ(n[1]->nMask2, 0x1);
            t.Sent(104, Wire(n, kUser, kApp, kTime));
        }},
        CASE(UpdateNoteInfo) {
            auto n = std::make_shared<SNoteInfo>();
            auto result = Stale();
            t.Arm(Wire(Res()));
            ASSERT_EQ(c.UpdateNoteInfo(n, kUser, kApp, kTime, result), 0);
            t.Sent(105, Wire(*n, kUser, kApp, kTime));
        }},
        CASE(GetNotesNumByVunandLiter) {
            int32_t total = 0;
            auto result = Stale();
            t.Arm(Wire(2, Res()));
            ASSERT_EQ(c.GetNotesNumByVunandLiter(kUser, L"vun", L"lit", kApp, kTime, total, result), 0);
            t.Sent(108, Wire(kUser, L"vun", L"lit", kApp, kTime));
            EXPECT_EQ(total, 2);
        }},
        CASE(GetNotesByVunandLiter) {
            List<SNoteInfo> n;
            auto result = Stale();
            t.Arm(Wire(Recs<SNoteInfo>(1), Res()));
            ASSERT_EQ(c.GetNotesByVunandLiter(n, kUser, L"vun", L"lit", kApp, kTime, 1, 20, result), 0);
            t.Sent(107, Wire(kUser, L"vun", L"lit", kApp, kTime, 1, 20));
        }},
        CASE(GetNotesbyState) {
            List<SNoteInfo> n;
            auto result = Stale();
            t.Arm(Wire(Recs<SNoteInfo>(1), Res()));
            ASSERT_EQ(c.GetNotesbyState(n, kUser, L"kid", 2, kApp, kTime, 1, 20, result), 0);
            t.Sent(137, Wire(kUser, L"kid", 2, 1, 20, kApp, kTime));
        }},
        CASE(GetNoteCountbyState) {
            int32_t total = 0;
            auto result = Stale();
            t.Arm(Wire(11, Res()));
            ASSERT_EQ(c.GetNoteCountbyState(kUser, L"kid", 2, kApp, kTime, 1, 20, total, result), 0);
            t.Sent(138, Wire(kUser, L"kid", 2, 1, 20, kApp, kTime));
            EXPECT_EQ(total, 11);
        }},
        CASE(GetNotesbyKids) {
            List<SNoteInfo> n;
            auto result = Stale();
            t.Arm(Wire(Recs<SNoteInfo>(1), Res()));
            ASSERT_EQ(c.GetNotesbyKids(n, Texts{L"k2", L"k1"}, L"created", kUser, kApp, kTime, result), 0);
            t.Sent(139, Wire(2, L"k1", L"k2", L"created", kUser, kApp, kTime));
        }},
        CASE(GetNotebyPosId_emptySet) {
            List<SNoteInfo> n;
            auto result = Stale();
            t.Arm(Wire(Recs<SNoteInfo>(0), Res()));
            ASSERT_EQ(c.GetNotebyPosId(n, Texts{}, kUser, kApp, kTime, 1, 20, result), 0);
            t.Sent(140, Wire(0, 1, 20, kUser, kApp, kTime));
        }},
        CASE(GetNotesbyTime) {
            List<SNoteInfo> n;
            auto result = Stale();
            t.Arm(Wire(Recs<SNoteInfo>(1), Res()));
            ASSERT_EQ(c.GetNotesbyTime(n, kUser, L"kid", L"time", kApp, kTime, 1, 20, result), 0);
            t.Sent(141, Wire(kUser, L"kid", L"time", 1, 20, kApp, kTime));
        }},
        CASE(GetNotebyNoteId_sameRecordObject) {
            auto n = std::make_shared<SNoteInfo>();
            SNoteInfo* before = n.get();
            SNoteInfo reply;
            reply.sNoteGuid = L"note-reply";
            auto result = Stale();
            t.Arm(Wire(reply, Res()));
            ASSERT_EQ(c.GetNotebyNoteId(n, L"nid", kUser, kApp, kTime, result), 0);
            t.Sent(142, Wire(L"nid", kUser, kApp, kTime));
            EXPECT_EQ(n.get(), before);
            EXPECT_EQ(n->sNoteGuid, L"note-reply");
            std::shared_ptr<SNoteInfo> none;
            t.Arm(Wire(reply, Res(L"second")));
            ASSERT_EQ(c.GetNotebyNoteId(none, L"nid", kUser, kApp, kTime, result), 0);
            EXPECT_FALSE(none);
            EXPECT_EQ(result->sKey, L"second");
        }},
        CASE(LabelWrites) {
            struct Row { int32_t id; int (CDataRecvClient::*op)(std::shared_ptr<SLabelInfo>&, const std::wstring&,
                                                               const std::wstring&, const std::wstring&, int32_t,
                                                               const std::wstring&, ResultPtr&); };
            for (Row row : {Row{109, &CDataRecvClient::AddNoteLable}, Row{111, &CDataRecvClient::DelNoteLable},
                            Row{113, &CDataRecvClient::UpdateNoteLable}}) {
                auto label = std::make_shared<SLabelInfo>();
                auto result = Stale();
                t.Arm(Wire(Res()));
                ASSERT_EQ((c.*row.op)(label, kUser, L"", L"nid", kApp, kTime, result), 0);
                EXPECT_EQ(label->nMask, -1);
                t.Sent(row.id, Wire(*label, kUser, L"", L"nid", kApp, kTime));
                EXPECT_EQ(*result, Res());
            }
        }},
        CASE(LabelBatchWrites) {
            for (int32_t id : {110, 112}) {
                auto labels = Recs<SLabelInfo>(2);
                List<SWebApiResult> results;
                t.Arm(Wire(Recs<SWebApiResult>(2)));
                ASSERT_EQ(id == 110 ? c.AddMultiNoteLable(labels, kUser, L"t", L"nid", kApp, kTime, results)
                                    : c.UpdateMultiNoteLable(labels, kUser, L"t", L"nid", kApp, kTime, results),
                          0);
                t.Sent(id, Wire(labels, kUser, L"t", L"nid", kApp, kTime));
                EXPECT_EQ(results.size(), 2u);
            }
        }},
        CASE(GetLabelsofNote_noteFirst) {
            List<SLabelInfo> l;
            auto result = Stale();
            t.Arm(Wire(Recs<SLabelInfo>(1), Res()));
            ASSERT_EQ(c.GetLabelsofNote(l, kUser, L"nid", kApp, kTime, result), 0);
            t.Sent(114, Wire(L"nid", kUser, kApp, kTime));
            EXPECT_EQ(l.size(), 1u);
        }},
        CASE(GetLableByVunId) {
            List<SLabelInfo> l;
            auto result = Stale();
            t.Arm(Wire(Recs<SLabelInfo>(1), Res()));
            ASSERT_EQ(c.GetLableByVunId(l, kUser, L"vun", kApp, kTime, kAfter, result), 0);
            t.Sent(115, Wire(L"vun", kUser, kApp, kTime, kAfter));
        }},
        CASE(AddNoteReply) {
            auto r = std::make_shared<SNoteReply>();
            auto result = Stale();
            t.Arm(Wire(Res()));
            ASSERT_EQ(c.AddNoteReply(r, kUser, kApp, kTime, result), 0);
            t.Sent(116, Wire(*r, kUser, kApp, kTime));
            EXPECT_EQ(r->nMask, -1);
        }},
        CASE(DelNoteReply) {
            t.Arm(Wire());
            ASSERT_EQ(c.DelNoteReply(L"rid", kUser, kApp, kTime), 0);
            t.Sent(117, Wire(L"rid", kUser, kApp, kTime));
        }},
        CASE(DelMultiNoteReply_ascending) {
            t.Arm(Wire());
            ASSERT_EQ(c.DelMultiNoteReply(Texts{L"r9", L"r1"}, kUser, kApp, kTime), 0);
            t.Sent(118, Wire(2, L"r1", L"r9", kUser, kApp, kTime));
        }},
        CASE(GetNoteReplyInfo_madeIfEmpty) {
            std::shared_ptr<SNoteReply> r;
            t.ArmFailure(0x20001F75);
            EXPECT_EQ(c.GetNoteReplyInfo(r, L"rid", kUser, kApp, kTime), 0x20001F75);
            ASSERT_TRUE(r);
            EXPECT_EQ(*r, SNoteReply{});
            SNoteReply reply;
            reply.nMask = 1;
            reply.sReplyGuid = L"rid";
            t.Arm(Wire(reply));
            ASSERT_EQ(c.GetNoteReplyInfo(r, L"rid", kUser, kApp, kTime), 0);
            t.Sent(119, Wire(L"rid", kUser, kApp, kTime));
            EXPECT_EQ(r->sReplyGuid, L"rid");
        }},
        CASE(GetNoteReplyList_noResult) {
            List<SNoteReply> r;
            t.Arm(Wire(Recs<SNoteReply>(2)));
            ASSERT_EQ(c.GetNoteReplyList(r, L"nid", kUser, kApp, kTime, 1, 20), 0);
            t.Sent(120, Wire(L"nid", 1, 20, kUser, kApp, kTime));
            EXPECT_EQ(r.size(), 2u);
        }},
        CASE(GetMultiNoteReplyList) {
            List<SNoteReply> r;
            t.Arm(Wire(Recs<SNoteReply>(1)));
            ASSERT_EQ(c.GetMultiNoteReplyList(r, Texts{L"n1"}, kUser, kApp, kTime, 1, 20), 0);
            t.Sent(121, Wire(Texts{L"n1"}, 1, 20, kUser, kApp, kTime));
        }},
        CASE(GetNoteReplyCount) {
            int32_t total = 0;
            t.Arm(Wire(5));
            ASSERT_EQ(c.GetNoteReplyCount(L"nid", kUser, kApp, kTime, total), 0);
            t.Sent(122, Wire(L"nid", kUser, kApp, kTime));
            EXPECT_EQ(total, 5);
        }},
    });
}

// ---- attachments, transfers, push analysis, search, login and tokens ----

TEST_F(NetCourierGolden, TransferSearchAndLoginCommands) {
    Run({
        CASE(GetUserAdjunctInfo) {
            List<SAdjunctInfo> a;
            auto result = Stale();
            t.Arm(Wire(Recs<SAdjunctInfo>(2), Res()));
            ASSERT_EQ(c.GetUserAdjunctInfo(a, kUser, L"", kApp, kTime, 1, 400, result), 0);
            t.Sent(150, Wire(kUser, L"", kApp, kTime, 1, 400));
            EXPECT_EQ(a.size(), 2u);
        }},
        CASE(GetUserAdjunctInfoCount) {
            int32_t total = 0;
            auto result = Stale();
            t.Arm(Wire(9, Res()));
            ASSERT_EQ(c.GetUserAdjunctInfoCount(total, kUser, kAfter, kApp, kTime, result), 0);
            t.Sent(151, Wire(kUser, kAfter, kApp, kTime));
            EXPECT_EQ(total, 9);
        }},
        CASE(AddAdjunctInfo_loginFieldsFirst) {
            auto a = std::make_shared<SAdjunctInfo>();
            a->sFileName = L"a.pdf";
            SAdjunctInfo back = *a;
            back.nServerId = 42;
            auto result = Stale();
            t.Arm(Wire(back, Res()));
            ASSERT_EQ(c.AddAdjunctInfo(a, kUser, kApp, kTime, result), 0);
            SAdjunctInfo sent;
            sent.sFileName = L"a.pdf";
            t.Sent(152, Wire(kUser, kApp, kTime, sent));
            EXPECT_EQ(a->nServerId, 42);
        }},
        CASE(GetAccountNumber) {
            int32_t value = -1;
            auto result = Stale();
            t.ArmFailure(0x20001F75);
            EXPECT_EQ(c.GetAccountNumber(value, kUser, kApp, kTime, result), 0x20001F75);
            t.Sent(153, Wire(kUser, kApp, kTime));
            EXPECT_EQ(value, -1);
        }},
        CASE(GetTotalSize) {
            int32_t size = 0;
            auto result = Stale();
            t.Arm(Wire(1024, Res()));
            ASSERT_EQ(c.GetTotalSize(size, kUser, kApp, kTime, result), 0);
            t.Sent(154, Wire(kUser, kApp, kTime));
            EXPECT_EQ(size, 1024);
        }},
        CASE(UploadFile_keyIntoTheThirdText) {
            auto a = std::make_shared<SAdjunctInfo>();
            a->nAdjunctType = 1;
            const SAdjunctInfo sent = *a;
            auto result = Stale();
            t.Arm(Wire(sent, Res(L"file-key")));
            ASSERT_EQ(c.UploadFile(L"/tmp/a.pdf", a, kUser, kApp, kTime, 1, result), 0);
            t.Sent(156, Wire(L"/tmp/a.pdf", sent, kUser, kApp, kTime, 1));
            EXPECT_EQ(a->sAdjunctGuid, L"file-key");
            ResultPtr none;
            auto b = std::make_shared<SAdjunctInfo>();
            t.Arm(Wire(sent, Res(L"dropped")));
            ASSERT_EQ(c.UploadFile(L"/tmp/a.pdf", b, kUser, kApp, kTime, 0, none), 0);
            EXPECT_EQ(b->sAdjunctGuid, L"");
        }},
        CASE(DownloadFile) {
            auto result = Stale();
            t.Arm(Wire(Res()));
            ASSERT_EQ(c.DownloadFile(L"/tmp/b.pdf", L"code", L"md5", kUser, kApp, kTime, result), 0);
            t.Sent(157, Wire(L"/tmp/b.pdf", L"code", L"md5", kUser, kApp, kTime));
            EXPECT_EQ(*result, Res());
        }},
        CASE(UploadFileTask) {
            auto a = std::make_shared<SAdjunctInfo>();
            t.Arm(Wire());
            ASSERT_EQ(c.UploadFileTask(L"/f", a, kUser, kApp, 1), 0);
            t.Sent(235, Wire(L"/f", *a, kUser, kApp, 1));
        }},
        CASE(UploadFileAsyn) {
            auto a = std::make_shared<SAdjunctInfo>();
            t.Arm(Wire());
            ASSERT_EQ(c.UploadFileAsyn(L"/f", a, kUser, kApp, kTime, 0), 0);
            t.Sent(158, Wire(L"/f", *a, kUser, kApp, kTime, 0));
        }},
        CASE(DownloadFileTask) {
            auto a = std::make_shared<SAdjunctInfo>();
            t.Arm(Wire());
            ASSERT_EQ(c.DownloadFileTask(kUser, a, kApp), 0);
            t.Sent(236, Wire(kUser, *a, kApp));
        }},
        CASE(DownloadFileAsyn) {
            auto a = std::make_shared<SAdjunctInfo>();
            t.Arm(Wire());
            ASSERT_EQ(c.DownloadFileAsyn(kUser, a, kApp, kTime), 0);
            t.Sent(160, Wire(kUser, *a, kApp, kTime));
            t.ArmFailure(0x20001F76);
            EXPECT_EQ(c.DownloadFileAsyn(kUser, a, kApp, kTime), 0x20001F76);
        }},
        CASE(PushAnalysis_keyOrders) {
            t.Arm(Wire());
            ASSERT_EQ(c.AddAnalyPushTask(L"A", L"B", L"C", 8), 0);
            t.Sent(123, Wire(L"A", L"B", L"C", 8));
            t.Arm(Wire());
            ASSERT_EQ(c.AddReferAnalyTask(L"A", L"B", L"C"), 0);
            t.Sent(125, Wire(L"B", L"A", L"C"));
            t.Arm(Wire());
            ASSERT_EQ(c.AddCitationAnalyTask(L"A", L"B", L"C"), 0);
            t.Sent(129, Wire(L"B", L"A", L"C"));
            t.Arm(Wire());
            ASSERT_EQ(c.AddRecommendAnalyTask(L"A", L"B", L"C"), 0);
            t.Sent(127, Wire(L"A", L"B", L"C"));
            t.Arm(Wire());
            ASSERT_EQ(c.AddFlaggedCitationAnalyTask(L"A", L"B", L"C"), 0);
            t.Sent(131, Wire(L"A", L"B", L"C"));
        }},
        CASE(BriefSearch) {
            auto lits = Lits({L"old"});
            t.Arm(Wire(Lits({})));
            ASSERT_EQ(c.BriefSearch(L"关键词", 1, 10, lits), 0);
            t.Sent(162, Wire(L"关键词", 1, 10));
            EXPECT_TRUE(lits.empty());
        }},
        CASE(BriefSearchAsyn) {
            t.Arm(Wire());
            ASSERT_EQ(c.BriefSearchAsyn(L"k", 2, 10), 0);
            t.Sent(163, Wire(L"k", 2, 10));
        }},
        CASE(GetUserLoginInfo) {
            auto result = Stale();
            t.Arm(Wire(Res()));
            ASSERT_EQ(c.GetUserLoginInfo(kUser, kApp, result), 0);
            t.Sent(155, Wire(kUser, kApp));
            EXPECT_EQ(*result, Res());
        }},
        CASE(Tokens) {
            STokenInfo token;
            token.nStatus = 1;
            token.sMessage = L"ok";
            token.sToken = L"tok";
            auto info = std::make_shared<STokenInfo>();
            t.Arm(Wire(token));
            ASSERT_EQ(c.GetLoginToken(L"n", L"p", L"org", L"code", 4, info), 0);
            t.Sent(165, Wire(L"n", L"p", L"org", L"code", 4));
            EXPECT_EQ(*info, token);
            t.Arm(Wire());
            ASSERT_EQ(c.RedirecttoUrl(L"tok", L"https://example.org/a?b=c d"), 0);
            t.Sent(166, Wire(L"tok", L"https://example.org/a?b=c d"));
            token.sToken = L"tok2";
            t.Arm(Wire(token));
            ASSERT_EQ(c.GetTokenStatus(L"tok", info), 0);
            t.Sent(167, Wire(L"tok"));
            EXPECT_EQ(info->sToken, L"tok2");
            token.sToken = L"tok3";
            t.Arm(Wire(token));
            ASSERT_EQ(c.RefreshToken(L"tok2", info), 0);
            t.Sent(168, Wire(L"tok2"));
            EXPECT_EQ(info->sToken, L"tok3");
            t.ArmFailure(0x20001F85);
            EXPECT_EQ(c.RefreshToken(L"tok3", info), 0x20001F85);
            EXPECT_EQ(info->sToken, L"tok3");
        }},
        CASE(GetServerTime_headerOnly) {
            std::wstring time = L"old";
            t.Arm(Wire(L"2026-12-17 09:10:11"));
            ASSERT_EQ(c.GetServerTime(time), 0);
            t.Sent(169, Wire());
            EXPECT_EQ(time, L"2026-12-17 09:10:11");
            t.ArmFailure(0x20001F73);
            EXPECT_EQ(c.GetServerTime(time), 0x20001F73);
            EXPECT_EQ(time, L"2026-12-17 09:10:11");
        }},
        CASE(GetLiteratureByFilename_metadata) {
            auto lit = std::make_shared<SLiteratureInfo>();
            t.Arm(Wire(*Lits({L"meta"})[0]));
            ASSERT_EQ(c.GetLiteratureByFilename(lit, L"a.caj", L"CJFD"), 0);
            t.Sent(170, Wire(L"a.caj", L"CJFD"));
            EXPECT_EQ(lit->sTitle, L"meta");
        }},
        CASE(GetOdataUserInfoByLogin_emptyNameStillSent) {
            auto user = std::make_shared<SUserInfo>();
            SUserInfo reply;
            reply.sUserName = L"ip-user";
            t.Arm(Wire(reply));
            ASSERT_EQ(c.GetOdataUserInfoByLogin(user, L"", L"", 0), 0);
            const BYTE expected[] = {2, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            CMsgBuffer raw(16);
            raw.WriteBytes(expected, sizeof expected);
            t.Sent(171, raw);
            EXPECT_EQ(user->sUserName, L"ip-user");
        }},
    });
}

// ---- the second series, shape by shape ----

namespace {

template <class T>
using ListOp = int (CDataRecvClient::*)(const std::wstring&, int32_t, int32_t, const std::wstring&, List<T>&,
                                        ResultPtr&);
template <class T>
using ByListOp = int (CDataRecvClient::*)(const std::wstring&, TextList, List<T>&, ResultPtr&);
template <class T>
using ByValueOp = int (CDataRecvClient::*)(std::shared_ptr<T>, ResultPtr&);
template <class T>
using ByRefOp = int (CDataRecvClient::*)(std::shared_ptr<T>&, ResultPtr&);
using CountOp = int (CDataRecvClient::*)(const std::wstring&, const std::wstring&, int32_t&, ResultPtr&);

// Lists: emptied and refilled, the result made.
template <class T>
void ListShape(NetCourierCommandTest& t, CDataRecvClient& c, int32_t id, ListOp<T> op) {
    SCOPED_TRACE(id);
    auto records = Recs<T>(3);
    ResultPtr result;
    t.Arm(Wire(Recs<T>(1), Res()));
    ASSERT_EQ((c.*op)(L"a", 4, 5, L"b", records, result), 0);
    t.Sent(id, Wire(L"a", 4, 5, L"b"));
    EXPECT_EQ(records.size(), 1u);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, Res());
}

template <class T>
void ByListShape(NetCourierCommandTest& t, CDataRecvClient& c, int32_t id, ByListOp<T> op) {
    SCOPED_TRACE(id);
    List<T> records;
    ResultPtr result;
    t.Arm(Wire(Recs<T>(2), Res()));
    ASSERT_EQ((c.*op)(L"a", TextList{L"z", L"y", L"x"}, records, result), 0);
    t.Sent(id, Wire(L"a", 3, L"z", L"y", L"x"));  // vector order
    EXPECT_EQ(records.size(), 2u);
    t.Arm(Wire(Recs<T>(0), Res()));
    ASSERT_EQ((c.*op)(L"a", TextList{}, records, result), 0);
    t.Sent(id, Wire(L"a", 0));
    EXPECT_TRUE(records.empty());
}

// Made if empty, not kept: a default record goes out, the caller's pointer stays empty.
template <class T>
void ByValueShape(NetCourierCommandTest& t, CDataRecvClient& c, int32_t id, ByValueOp<T> op) {
    SCOPED_TRACE(id);
    std::shared_ptr<T> none;
    ResultPtr result;
    t.Arm(Wire(Res()));
    ASSERT_EQ((c.*op)(none, result), 0);
    t.Sent(id, Wire(T{}));
    EXPECT_FALSE(none);
    ASSERT_TRUE(result);
}

// Made if empty and kept (or required): the record goes out with the masks it holds.
template <class T>
void ByRefShape(NetCourierCommandTest& t, CDataRecvClient& c, int32_t id, ByRefOp<T> op, bool made) {
    SCOPED_TRACE(id);
    auto record = std::make_shared<T>();
    if constexpr (requires { record->nMask; }) {
        record->nMask = 0x5;
    }
    ResultPtr result = Stale();
    t.Arm(Wire(Res()));
    ASSERT_EQ((c.*op)(record, result), 0);
    t.Sent(id, Wire(*record));
    if constexpr (requires { record->nMask; }) {
        EXPECT_EQ(record->nMask, 0x5);
    }
    EXPECT_EQ(*result, Res());
    if (made) {
        std::shared_ptr<T> none;
        t.Arm(Wire(Res()));
        ASSERT_EQ((c.*op)(none, result), 0);
        t.Sent(id, Wire(T{}));
        EXPECT_TRUE(none);
    }
}

}  // namespace

TEST_F(NetCourierGolden, SecondSeriesShapes) {
    for (auto [id, op] : std::vector<std::pair<int32_t, CountOp>>{
             {184, &CDataRecvClient::GetCategoryLiteraCount}, {189, &CDataRecvClient::GetLiteratureRelateCount},
             {194, &CDataRecvClient::GetLiteratureCount},     {205, &CDataRecvClient::GetAdjunctCount},
             {210, &CDataRecvClient::GetWqLabelCount},        {215, &CDataRecvClient::GetLabelRelationCount},
             {220, &CDataRecvClient::GetLabelRelationCountEx}, {225, &CDataRecvClient::GetNoteCount},
             {244, &CDataRecvClient::GetLiteratureCountEx}}) {
        SCOPED_TRACE(id);
        int32_t count = -1;
        ResultPtr result;
        Arm(Wire(31, Res()));
        ASSERT_EQ((c->*op)(L"a", L"b", count, result), 0);
        Sent(id, Wire(L"a", L"b"));
        EXPECT_EQ(count, 31);
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, Res());
    }

    ListShape<SCategoryLiteraInfo>(*this, *c, 185, &CDataRecvClient::GetCategoryLiteraList);
    ListShape<SLiteratureRelate>(*this, *c, 190, &CDataRecvClient::GetLiteratureRelateList);
    ListShape<SLiteratureInfo>(*this, *c, 195, &CDataRecvClient::GetLiteratureList);
    ListShape<SLiteratureInfo>(*this, *c, 247, &CDataRecvClient::GetLiteratureListEx);
    ListShape<SAdjunctInfo>(*this, *c, 206, &CDataRecvClient::GetAdjunctList);
    ListShape<SWqLabelInfo>(*this, *c, 211, &CDataRecvClient::GetWqLabelList);
    ListShape<SLabelRelation>(*this, *c, 216, &CDataRecvClient::GetLabelRelationList);
    ListShape<SLabelRelation>(*this, *c, 221, &CDataRecvClient::GetLabelRelationListEx);
    ListShape<SNoteInfo>(*this, *c, 226, &CDataRecvClient::GetNoteList);

    ByListShape<SCategoryLiteraInfo>(*this, *c, 186, &CDataRecvClient::GetCategoryLiteraByList);
    ByListShape<SLiteratureRelate>(*this, *c, 191, &CDataRecvClient::GetLiteratureRelateByList);
    ByListShape<SLiteratureInfo>(*this, *c, 196, &CDataRecvClient::GetLiteratureByList);
    ByListShape<SLiteratureInfo>(*this, *c, 245, &CDataRecvClient::GetLiteratureByListEx);
    ByListShape<SWqLabelInfo>(*this, *c, 212, &CDataRecvClient::GetWqLabelByList);
    ByListShape<SLabelRelation>(*this, *c, 217, &CDataRecvClient::GetLabelRelationByList);

    ByValueShape<SCategoryLiteraInfo>(*this, *c, 187, &CDataRecvClient::AddCategoryLiteraItem);
    ByValueShape<SCategoryLiteraInfo>(*this, *c, 188, &CDataRecvClient::UpdateCategoryLiteraItem);
    ByValueShape<SWqLabelInfo>(*this, *c, 213, &CDataRecvClient::AddWqLabelItem);
    ByValueShape<SWqLabelInfo>(*this, *c, 214, &CDataRecvClient::UpdateWqLabelItem);
    ByValueShape<SLabelRelation>(*this, *c, 218, &CDataRecvClient::AddLabelRelationItem);
    ByValueShape<SLabelRelation>(*this, *c, 219, &CDataRecvClient::UpdateLabelRelationItem);
    ByValueShape<SLabelRelation>(*this, *c, 223, &CDataRecvClient::AddLabelRelationItemEx);
    ByValueShape<SLabelRelation>(*this, *c, 224, &CDataRecvClient::UpdateLabelRelationItemEx);

    ByRefShape<SLiteratureFolder>(*this, *c, 178, &CDataRecvClient::AddLiterFolderItem, true);
    ByRefShape<SLiteratureFolder>(*this, *c, 179, &CDataRecvClient::UpdateLiterFolderItem, true);
    ByRefShape<SLiteratureRelate>(*this, *c, 192, &CDataRecvClient::AddLiteratureRelateItem, true);
    ByRefShape<SLiteratureRelate>(*this, *c, 193, &CDataRecvClient::UpdateLiteratureRelateItem, true);
    ByRefShape<SLiteratureInfo>(*this, *c, 197, &CDataRecvClient::AddLiteratureItem, true);
    ByRefShape<SLiteratureInfo>(*this, *c, 198, &CDataRecvClient::UpdateLiteratureItem, true);
    ByRefShape<SAdjunctInfo>(*this, *c, 208, &CDataRecvClient::AddAdjunctItem, true);
    ByRefShape<SAdjunctInfo>(*this, *c, 209, &CDataRecvClient::UpdateAdjunctItem, true);
    ByRefShape<SNoteInfo>(*this, *c, 228, &CDataRecvClient::AddNoteItem, true);
    ByRefShape<SNoteInfo>(*this, *c, 229, &CDataRecvClient::UpdateNoteItem, true);
    ByRefShape<SLiteratureInfo>(*this, *c, 242, &CDataRecvClient::AddLiteratureItemEx, false);
    ByRefShape<SLiteratureInfo>(*this, *c, 243, &CDataRecvClient::UpdateLiteratureItemEx, false);
    ByRefShape<SDataUpgradeInfo>(*this, *c, 248, &CDataRecvClient::SubmitDataUpgradeInfo, false);
}

TEST_F(NetCourierGolden, SecondSeriesOtherCommands) {
    Run({
        CASE(FolderItemsAndLists) {
            std::shared_ptr<SLiteratureFolder> folder;
            ResultPtr result;
            SLiteratureFolder reply;
            reply.sCategoryGuid = L"cat";
            t.Arm(Wire(reply, Res()));
            ASSERT_EQ(c.GetLiterFolderItem(L"a", L"b", folder, result), 0);
            t.Sent(180, Wire(L"a", L"b"));
            ASSERT_TRUE(folder && result);
            EXPECT_EQ(folder->sCategoryGuid, L"cat");
            int32_t total = 0;
            t.Arm(Wire(3, Res()));
            ASSERT_EQ(c.GetLiterFolderCount(L"a", 7, L"b", total, result), 0);
            t.Sent(181, Wire(L"a", 7, L"b"));
            EXPECT_EQ(total, 3);
            List<SLiteratureFolder> folders;
            t.Arm(Wire(Recs<SLiteratureFolder>(2), Res()));
            ASSERT_EQ(c.GetLiterFolderByList(L"a", TextList{L"3", L"1", L"2"}, folders, result), 0);
            t.Sent(182, Wire(L"a", 3, L"3", L"1", L"2"));
            EXPECT_EQ(folders.size(), 2u);
            t.Arm(Wire(Recs<SLiteratureFolder>(1), Res()));
            ASSERT_EQ(c.GetLiterFolderList(L"a", 1, 2, 3, L"b", folders, result), 0);
            t.Sent(183, Wire(L"a", 1, 2, 3, L"b"));
            EXPECT_EQ(folders.size(), 1u);
        }},
        CASE(TimeOutZeroReturnsAtOnceAndWritesNothing) {
            int32_t count = -1;
            ResultPtr result;
            t.Arm(Wire(31, Res()));
            c.SetTimeOut(0);
            const int rc = c.GetCategoryLiteraCount(L"a", L"b", count, result);
            c.SetTimeOut(0xFFFFFFFFu);
            EXPECT_EQ(rc, 0);
            t.Sent(184, Wire(L"a", L"b"));  // after the late reply, which finds no command
            EXPECT_EQ(count, -1);
            ASSERT_TRUE(result);
            EXPECT_EQ(*result, SWebApiResult{});
        }},
        CASE(GetLiteratureByLists) {
            LiteratureList records;
            ResultPtr result;
            t.Arm(Wire(Lits({L"r"}), Res()));
            ASSERT_EQ(c.GetLiteratureByLists(L"a", {L"1"}, {}, {L"2", L"3"}, records, result), 0);
            t.Sent(199, Wire(L"a", 1, L"1", 0, 2, L"2", L"3"));
            EXPECT_EQ(Titles(records), L"r");
        }},
        CASE(FillLiteratureMap_mergesByKey) {
            for (int32_t id : {200, 246}) {
                INetCourier::LiteratureMap entries;
                auto a = Lits({L"A"})[0];
                a->sAuthors = L"authors-A";
                entries[L"B"] = Lits({L"B"})[0];
                entries[L"A"] = a;
                ResultPtr result;
                SLiteratureInfo titleOnly;
                titleOnly.nMask = 0x2;
                titleOnly.nMask2 = 0;
                titleOnly.nMask3 = 0;
                titleOnly.sTitle = L"A2";
                SLiteratureInfo c2 = titleOnly;
                c2.sTitle = L"C";
                const CMsgBuffer sent = Wire(L"x", 2, L"A", *a, L"B", *entries[L"B"]);  // in key order
                t.Arm(Wire(2, L"A", titleOnly, L"C", c2, Res()));
                ASSERT_EQ(id == 200 ? c.FillLiteratureMap(entries, L"x", result)
                                    : c.FillLiteratureMapEx(entries, L"x", result),
                          0);
                t.Sent(id, sent);
                EXPECT_EQ(entries[L"A"].get(), a.get());
                EXPECT_EQ(a->sTitle + L"|" + a->sAuthors, L"A2|authors-A");
                EXPECT_EQ(entries[L"B"]->sTitle, L"B");
                ASSERT_TRUE(entries[L"C"]);
                EXPECT_EQ(entries[L"C"]->sTitle, L"C");
            }
        }},
        CASE(LiterExtras_wireOrder) {
            using Op = int (CDataRecvClient::*)(const std::wstring&, List<SLiterExtra>&, ResultPtr&);
            for (auto [id, op] : std::vector<std::pair<int32_t, Op>>{{201, &CDataRecvClient::GetLiterExtraListA},
                                                                     {202, &CDataRecvClient::GetLiterExtraListB},
                                                                     {203, &CDataRecvClient::GetLiterExtraListC},
                                                                     {204, &CDataRecvClient::GetLiterExtraListD}}) {
                List<SLiterExtra> records = Recs<SLiterExtra>(2);
                ResultPtr result;
                t.Arm(Wire(1, 1, L"1", L"2", L"7", L"5", L"6", L"4", L"3", Res()));
                ASSERT_EQ((c.*op)(L"a", records, result), 0);
                t.Sent(id, Wire(L"a"));
                ASSERT_EQ(records.size(), 1u);
                const auto& e = *records[0];
                EXPECT_EQ(e.sText1 + e.sText2 + e.sText3 + e.sText4 + e.sText5 + e.sText6 + e.sText7, L"1234567");
                t.Arm(Wire(0, Res()));
                ASSERT_EQ((c.*op)(L"a", records, result), 0);
                EXPECT_TRUE(records.empty());
            }
        }},
        CASE(ItemQueries) {
            std::shared_ptr<SAdjunctInfo> adjunct;
            ResultPtr result;
            SAdjunctInfo a;
            a.sFileName = L"f";
            t.Arm(Wire(a, Res()));
            ASSERT_EQ(c.GetAdjunctItem(L"a", L"b", adjunct, result), 0);
            t.Sent(207, Wire(L"a", L"b"));
            ASSERT_TRUE(adjunct);
            EXPECT_EQ(adjunct->sFileName, L"f");
            auto relation = std::make_shared<SLabelRelation>();
            SLabelRelation r;
            r.sText6 = L"six";
            r.nValue3 = 3;
            t.Arm(Wire(r, Res()));
            ASSERT_EQ(c.GetLabelRelationItemEx(L"a", L"b", relation, result), 0);
            t.Sent(222, Wire(L"a", L"b"));
            EXPECT_EQ(*relation, r);
            std::shared_ptr<SNoteInfo> note;
            t.Arm(Wire(SNoteInfo{}, Res()));
            ASSERT_EQ(c.GetNoteItem(L"a", L"b", note, result), 0);
            t.Sent(227, Wire(L"a", L"b"));
            EXPECT_TRUE(note);
        }},
        CASE(UserQueries) {
            using Op = int (CDataRecvClient::*)(std::shared_ptr<SUserInfo>&, const std::wstring&,
                                                const std::wstring&, ResultPtr&);
            for (auto [id, op] : std::vector<std::pair<int32_t, Op>>{{173, &CDataRecvClient::QueryUserInfo},
                                                                     {174, &CDataRecvClient::QueryUserInfoEx},
                                                                     {232, &CDataRecvClient::QueryUserInfoAlt}}) {
                std::shared_ptr<SUserInfo> user;
                ResultPtr result;
                SUserInfo reply;
                reply.sUserName = L"u" + std::to_wstring(id);
                t.Arm(Wire(reply, Res()));
                ASSERT_EQ((c.*op)(user, L"a", L"b", result), 0);
                t.Sent(id, Wire(L"a", L"b"));
                ASSERT_TRUE(user);
                EXPECT_EQ(user->sUserName, reply.sUserName);
            }
            std::shared_ptr<SUserInfo> user;
            ResultPtr result;
            t.Arm(Wire(SUserInfo{}, Res()));
            ASSERT_EQ(c.QueryUserInfoByKey(user, L"k", result), 0);
            t.Sent(175, Wire(L"k"));
            EXPECT_TRUE(user);
        }},
        CASE(UserExchange_decodesOverTheSentRecord) {
          for (int32_t id : {230, 233}) {
            auto user = std::make_shared<SUserInfo>();
            user->sUserName = L"sent";
            user->nMask = 0x8;
            user->sUid = L"uid-sent";
            const SUserInfo sent = *user;
            SUserInfo reply;
            reply.sUserName = L"back";  // bits clear: sUid keeps the sent value
            ResultPtr result;
            t.Arm(Wire(reply, Res()));
            ASSERT_EQ(id == 230 ? c.SubmitUserInfo(user, result) : c.SubmitUserInfoEx(user, result), 0);
            t.Sent(id, Wire(sent));
            EXPECT_EQ(user->sUserName, L"back");
            EXPECT_EQ(user->sUid, L"uid-sent");
          }
          std::shared_ptr<SUserInfo> none;
          ResultPtr result;
          t.Arm(Wire(SUserInfo{}, Res()));
          ASSERT_EQ(c.SubmitUserInfo(none, result), 0);
          t.Sent(230, Wire(SUserInfo{}));
          EXPECT_TRUE(none && result);
        }},
        CASE(UserTexts_headerOnly) {
            for (int32_t id : {231, 234}) {
                std::wstring text = L"old";
                ResultPtr result;
                t.Arm(Wire(L"text", Res()));
                ASSERT_EQ(id == 231 ? c.QueryUserText(text, result) : c.QueryUserTextEx(text, result), 0);
                t.Sent(id, Wire());
                EXPECT_EQ(text, L"text");
            }
        }},
        CASE(AttachmentSends) {
            auto a = std::make_shared<SAdjunctInfo>();
            a->sMd5 = L"md5";
            const SAdjunctInfo before = *a;
            t.Arm(Wire());
            ASSERT_EQ(c.SendAdjunctInfo(L"a", L"b", a, L"c", 1), 0);
            t.Sent(237, Wire(L"a", L"b", *a, L"c", 1));
            t.Arm(Wire());
            ASSERT_EQ(c.SendAdjunctInfoEx(L"a", L"b", L"c", a, L"d"), 0);
            t.Sent(239, Wire(L"a", L"b", L"c", *a, L"d"));
            t.Arm(Wire());
            ASSERT_EQ(c.SendAdjunctInfoAlt(L"a", L"b", a, L"c", 2), 0);
            t.Sent(241, Wire(L"a", L"b", *a, L"c", 2));
            EXPECT_EQ(*a, before);
        }},
        CASE(DataUpgrade) {
            std::shared_ptr<SDataUpgradeInfo> record;
            ResultPtr result;
            t.Arm(Wire(L"t1", 5, L"t2", L"t3", L"t4", Res()));
            ASSERT_EQ(c.GetDataUpgradeInfo(L"a", record, result), 0);
            t.Sent(249, Wire(L"a"));
            ASSERT_TRUE(record);
            EXPECT_EQ(record->nValue, 5);
            EXPECT_EQ(record->sText1 + record->sText4, L"t1t4");
        }},
    });
}

// Record layouts of the series (the encoders' exact bytes).
TEST(NetCourierSeriesRecords, DefaultRecordsAndWireOrders) {
    auto bytes = [](const CMsgBuffer& b) { return Hex(b.GetData(), b.GetLength()); };
    const std::wstring empty;
    EXPECT_EQ(bytes(Wire(SWqLabelInfo{})),
              bytes(Wire(1, empty, empty, empty, empty, empty, empty, empty, empty, 2, 0, 0, 0)));
    EXPECT_EQ(bytes(Wire(SLabelRelation{})), bytes(Wire(1, empty, empty, empty, empty, empty, empty, 0, 0, 0)));
    EXPECT_EQ(bytes(Wire(SDataUpgradeInfo{})), bytes(Wire(empty, 0, empty, empty, empty)));
    SLiterExtra extra{1, L"1", L"2", L"3", L"4", L"5", L"6", L"7"};
    EXPECT_EQ(bytes(Wire(extra)), bytes(Wire(1, L"1", L"2", L"7", L"5", L"6", L"4", L"3")));

    // A version other than 1 ends the record: its other fields keep their values.
    SWqLabelInfo label;
    label.sText1 = L"kept";
    CMsgBuffer in = Wire(2, L"x");
    in.SetCursor(0);
    ReadRecordWeb(in, label);
    EXPECT_EQ(label.nVersion, 2);
    EXPECT_EQ(label.sText1, L"kept");
    SLabelRelation relation;
    relation.nValue1 = 9;
    CMsgBuffer in2 = Wire(0);
    in2.SetCursor(0);
    ReadRecordWeb(in2, relation);
    EXPECT_EQ(relation.nValue1, 9);
}

// The stand-in ends on command 26 without a reply: the operation ends with the connection.
TEST_F(NetCourierCommandTest, TerminateServerEndsWhenTheConnectionDrops) {
    EXPECT_EQ(c->TerminateServer(), 0x20001F38);
    EXPECT_EQ(waitpid(m_peer, nullptr, 0), m_peer);
    m_peerReady = false;
    m_peer = -1;
}

// Every id the real CloudGate has no handler for (the second series, 173 to 249) answers
// status 0 with 0x20001F39; the operation returns it, its text is the server's, outputs stay
// and the records made before sending remain.
TEST(NetCourierCloudGate, UnservedIdsAnswerNotImplemented) {
    if (!vemo::test::Needs(fs::exists(vemo::test::BinDir() / "CloudGate"), "CloudGate is not built"))
        GTEST_SKIP() << "CloudGate is not built";
    INetCourier::Initialize();
    INetCourier& c = INetCourier::Instance();

    std::wstring text = L"kept";
    int32_t n = -7;
    TextList texts{L"t"};
    LiteratureList lits = Lits({L"kept"});
    INetCourier::LiteratureMap map{{L"k", Lits({L"kept"})[0]}};
    auto adjunct = std::make_shared<SAdjunctInfo>();
    auto lit = std::make_shared<SLiteratureInfo>();
    auto upgrade = std::make_shared<SDataUpgradeInfo>();
    auto relation = std::make_shared<SLabelRelation>();
    List<SCategoryLiteraInfo> links;
    List<SLiteratureRelate> relates;
    List<SAdjunctInfo> adjuncts;
    List<SWqLabelInfo> labels;
    List<SLabelRelation> relations;
    List<SNoteInfo> notes;
    List<SLiterExtra> extras;
    List<SLiteratureFolder> folders;
    std::shared_ptr<SLiteratureFolder> folder;
    std::shared_ptr<SLiteratureRelate> relate;
    std::shared_ptr<SLiteratureInfo> litMade;
    std::shared_ptr<SAdjunctInfo> adjunctMade;
    std::shared_ptr<SNoteInfo> note;
    std::shared_ptr<SUserInfo> user;
    std::shared_ptr<SDataUpgradeInfo> upgradeMade;
    ResultPtr r;

    const std::vector<std::pair<int32_t, std::function<int()>>> calls = {
        {235, [&] { return c.UploadFileTask(L"/f", adjunct, kUser, kApp, 0); }},
        {236, [&] { return c.DownloadFileTask(kUser, adjunct, kApp); }},
        {178, [&] { return c.AddLiterFolderItem(folder, r); }},
        {179, [&] { return c.UpdateLiterFolderItem(folder, r); }},
        {180, [&] { return c.GetLiterFolderItem(L"a", L"b", folder, r); }},
        {181, [&] { return c.GetLiterFolderCount(L"a", 1, L"b", n, r); }},
        {182, [&] { return c.GetLiterFolderByList(L"a", texts, folders, r); }},
        {183, [&] { return c.GetLiterFolderList(L"a", 1, 2, 3, L"b", folders, r); }},
        {184, [&] { return c.GetCategoryLiteraCount(L"a", L"b", n, r); }},
        {185, [&] { return c.GetCategoryLiteraList(L"a", 1, 2, L"b", links, r); }},
        {186, [&] { return c.GetCategoryLiteraByList(L"a", texts, links, r); }},
        {187, [&] { return c.AddCategoryLiteraItem(nullptr, r); }},
        {188, [&] { return c.UpdateCategoryLiteraItem(nullptr, r); }},
        {189, [&] { return c.GetLiteratureRelateCount(L"a", L"b", n, r); }},
        {190, [&] { return c.GetLiteratureRelateList(L"a", 1, 2, L"b", relates, r); }},
        {191, [&] { return c.GetLiteratureRelateByList(L"a", texts, relates, r); }},
        {192, [&] { return c.AddLiteratureRelateItem(relate, r); }},
        {193, [&] { return c.UpdateLiteratureRelateItem(relate, r); }},
        {194, [&] { return c.GetLiteratureCount(L"a", L"b", n, r); }},
        {196, [&] { return c.GetLiteratureByList(L"a", texts, lits, r); }},
        {195, [&] { return c.GetLiteratureList(L"a", 1, 2, L"b", lits, r); }},
        {197, [&] { return c.AddLiteratureItem(litMade, r); }},
        {198, [&] { return c.UpdateLiteratureItem(litMade, r); }},
        {199, [&] { return c.GetLiteratureByLists(L"a", texts, texts, texts, lits, r); }},
        {200, [&] { return c.FillLiteratureMap(map, L"a", r); }},
        {201, [&] { return c.GetLiterExtraListA(L"a", extras, r); }},
        {202, [&] { return c.GetLiterExtraListB(L"a", extras, r); }},
        {203, [&] { return c.GetLiterExtraListC(L"a", extras, r); }},
        {204, [&] { return c.GetLiterExtraListD(L"a", extras, r); }},
        {205, [&] { return c.GetAdjunctCount(L"a", L"b", n, r); }},
        {207, [&] { return c.GetAdjunctItem(L"a", L"b", adjunctMade, r); }},
        {208, [&] { return c.AddAdjunctItem(adjunctMade, r); }},
        {209, [&] { return c.UpdateAdjunctItem(adjunctMade, r); }},
        {206, [&] { return c.GetAdjunctList(L"a", 1, 2, L"b", adjuncts, r); }},
        {210, [&] { return c.GetWqLabelCount(L"a", L"b", n, r); }},
        {211, [&] { return c.GetWqLabelList(L"a", 1, 2, L"b", labels, r); }},
        {212, [&] { return c.GetWqLabelByList(L"a", texts, labels, r); }},
        {213, [&] { return c.AddWqLabelItem(nullptr, r); }},
        {214, [&] { return c.UpdateWqLabelItem(nullptr, r); }},
        {215, [&] { return c.GetLabelRelationCount(L"a", L"b", n, r); }},
        {216, [&] { return c.GetLabelRelationList(L"a", 1, 2, L"b", relations, r); }},
        {217, [&] { return c.GetLabelRelationByList(L"a", texts, relations, r); }},
        {218, [&] { return c.AddLabelRelationItem(nullptr, r); }},
        {219, [&] { return c.UpdateLabelRelationItem(nullptr, r); }},
        {223, [&] { return c.AddLabelRelationItemEx(nullptr, r); }},
        {224, [&] { return c.UpdateLabelRelationItemEx(nullptr, r); }},
        {220, [&] { return c.GetLabelRelationCountEx(L"a", L"b", n, r); }},
        {221, [&] { return c.GetLabelRelationListEx(L"a", 1, 2, L"b", relations, r); }},
        {222, [&] { return c.GetLabelRelationItemEx(L"a", L"b", relation, r); }},
        {228, [&] { return c.AddNoteItem(note, r); }},
        {229, [&] { return c.UpdateNoteItem(note, r); }},
        {225, [&] { return c.GetNoteCount(L"a", L"b", n, r); }},
        {226, [&] { return c.GetNoteList(L"a", 1, 2, L"b", notes, r); }},
        {227, [&] { return c.GetNoteItem(L"a", L"b", note, r); }},
        {173, [&] { return c.QueryUserInfo(user, L"a", L"b", r); }},
        {174, [&] { return c.QueryUserInfoEx(user, L"a", L"b", r); }},
        {175, [&] { return c.QueryUserInfoByKey(user, L"a", r); }},
        {230, [&] { return c.SubmitUserInfo(user, r); }},
        {231, [&] { return c.QueryUserText(text, r); }},
        {233, [&] { return c.SubmitUserInfoEx(user, r); }},
        {234, [&] { return c.QueryUserTextEx(text, r); }},
        {232, [&] { return c.QueryUserInfoAlt(user, L"a", L"b", r); }},
        {237, [&] { return c.SendAdjunctInfo(L"a", L"b", adjunct, L"c", 1); }},
        {239, [&] { return c.SendAdjunctInfoEx(L"a", L"b", L"c", adjunct, L"d"); }},
        {241, [&] { return c.SendAdjunctInfoAlt(L"a", L"b", adjunct, L"c", 1); }},
        {242, [&] { return c.AddLiteratureItemEx(lit, r); }},
        {245, [&] { return c.GetLiteratureByListEx(L"a", texts, lits, r); }},
        {246, [&] { return c.FillLiteratureMapEx(map, L"a", r); }},
        {243, [&] { return c.UpdateLiteratureItemEx(lit, r); }},
        {244, [&] { return c.GetLiteratureCountEx(L"a", L"b", n, r); }},
        {247, [&] { return c.GetLiteratureListEx(L"a", 1, 2, L"b", lits, r); }},
        {248, [&] { return c.SubmitDataUpgradeInfo(upgrade, r); }},
        {249, [&] { return c.GetDataUpgradeInfo(L"a", upgradeMade, r); }},
    };
    std::set<int32_t> ids;
    for (const auto& [id, call] : calls) {
        SCOPED_TRACE(id);
        ids.insert(id);
        r.reset();
        EXPECT_EQ(call(), 0x20001F39);
        EXPECT_EQ(c.GetErrorText(), L"服务端功能未实现");
        if (id != 235 && id != 236 && id != 237 && id != 239 && id != 241) {
            ASSERT_TRUE(r) << "the result record is made before sending";
            EXPECT_EQ(*r, SWebApiResult{});
        }
    }
    EXPECT_EQ(ids.size(), 73u);  // 173 to 249 but 176, 177, 238 and 240, which no operation sends
    EXPECT_EQ(n, -7);
    EXPECT_EQ(text, L"kept");
    EXPECT_EQ(Titles(lits), L"kept");
    EXPECT_EQ(map.size(), 1u);
    ASSERT_TRUE(folder && relate && litMade && adjunctMade && note && user && upgradeMade);
    EXPECT_EQ(*note, SNoteInfo{});
    EXPECT_EQ(*user, SUserInfo{});
    EXPECT_EQ(*folder, SLiteratureFolder{});

    INetCourier::Uninitialize();
    EndCloudGate();
}

// Other deliverables call the operations by slot: on this ABI a pointer to a virtual member
// holds 1 + the slot's byte offset in the table.
TEST(NetCourierSlots, OperationsSitInTheirSlots) {
    auto slot = [](auto member) {
        struct Raw {
            uintptr_t ptr;
            ptrdiff_t adj;
        };
        static_assert(sizeof(member) == sizeof(Raw));
        Raw raw;
        std::memcpy(&raw, &member, sizeof raw);
        return raw.ptr & 1 ? static_cast<long>((raw.ptr - 1) / sizeof(void*)) : -1L;
    };
    using N = INetCourier;
    using WideUid = int (N::*)(const std::wstring&, const std::wstring&, std::wstring&);
    using NarrowUid = int (N::*)(const std::string&, const std::string&, std::string&);
    using Collect = int (N::*)(int32_t, const std::wstring&);
    using CollectRecord = int (N::*)(const SOperationTask&);
    using ByFiles = int (N::*)(Texts, const std::wstring&, int32_t);
    using ByFile = int (N::*)(std::shared_ptr<SLiteratureInfo>&, const std::wstring&, const std::wstring&);
    EXPECT_EQ(slot(&N::SetTimeOut), 0);
    EXPECT_EQ(slot(&N::GetErrorText), 1);
    EXPECT_EQ(slot(&N::AttachNotify), 2);
    EXPECT_EQ(slot(&N::DetachNotify), 3);
    EXPECT_EQ(slot(&N::ConnectToWebServer), 4);
    EXPECT_EQ(slot(&N::SearchLiterature), 5);
    EXPECT_EQ(slot(&N::UpdateLiterature), 7);
    EXPECT_EQ(slot(static_cast<WideUid>(&N::GetUid)), 15);
    EXPECT_EQ(slot(static_cast<NarrowUid>(&N::GetUid)), 16);
    EXPECT_EQ(slot(static_cast<Collect>(&N::OperationCollect)), 17);
    EXPECT_EQ(slot(static_cast<CollectRecord>(&N::OperationCollect)), 18);
    EXPECT_EQ(slot(&N::UpdateComment), 37);
    EXPECT_EQ(slot(static_cast<ByFiles>(&N::GetLiteratureByFilename)), 41);
    EXPECT_EQ(slot(&N::TerminateServer), 53);
    EXPECT_EQ(slot(&N::GetAllVun), 56);
    EXPECT_EQ(slot(&N::AddMultiLiterature), 72);
    EXPECT_EQ(slot(&N::GetLiterReadNumofUser), 73);
    EXPECT_EQ(slot(&N::GetNotesofUser), 80);
    EXPECT_EQ(slot(&N::AddNoteLable), 90);
    EXPECT_EQ(slot(&N::GetNoteReplyCount), 103);
    EXPECT_EQ(slot(&N::GetNotebyNoteId), 109);
    EXPECT_EQ(slot(&N::AddCategoryLitera), 110);
    EXPECT_EQ(slot(&N::GetUserAdjunctInfo), 117);
    EXPECT_EQ(slot(&N::GetUserLoginInfo), 122);
    EXPECT_EQ(slot(&N::AddAnalyPushTask), 123);
    EXPECT_EQ(slot(&N::UploadFile), 128);
    EXPECT_EQ(slot(&N::BriefSearchAsyn), 135);
    EXPECT_EQ(slot(&N::GetLoginToken), 136);
    EXPECT_EQ(slot(static_cast<ByFile>(&N::GetLiteratureByFilename)), 141);
    EXPECT_EQ(slot(&N::AddLiterFolderItem), 143);
    EXPECT_EQ(slot(&N::GetCategoryLiteraCount), 149);
    EXPECT_EQ(slot(&N::FillLiteratureMap), 165);
    EXPECT_EQ(slot(&N::GetLiterExtraListA), 166);
    EXPECT_EQ(slot(&N::GetAdjunctCount), 170);
    EXPECT_EQ(slot(&N::GetNoteItem), 194);
    EXPECT_EQ(slot(&N::QueryUserInfo), 195);
    EXPECT_EQ(slot(&N::QueryUserInfoAlt), 202);
    EXPECT_EQ(slot(&N::SendAdjunctInfo), 203);
    EXPECT_EQ(slot(&N::AddLiteratureItemEx), 206);
    EXPECT_EQ(slot(&N::GetLiteratureListEx), 211);
    EXPECT_EQ(slot(&N::SubmitDataUpgradeInfo), 212);
    EXPECT_EQ(slot(&N::GetDataUpgradeInfo), 213);
}

// Every command operation of INetCourier has its row in the list of commands of port 7991.
#define NETCOURIER_COMMAND(name, ...) \
    static_assert(FindWebCommand(WebCommandId(WebCommand::name)) != nullptr, #name " has its row");
#include "Header/NetCourier/NetCourierCommands.inc"
#undef NETCOURIER_COMMAND

// The other way round: every command the list says NetCourier sends names one of its command
// operations (or the connection command, which INetCourier declares beside them), and
// CloudGate serves exactly the commands up to its last one.
TEST(NetCourierCommandIds, EveryCommandOfTheListNamesAnOperation) {
    const std::set<std::string> operations = {
#define NETCOURIER_COMMAND(name, ...) #name,
#include "Header/NetCourier/NetCourierCommands.inc"
#undef NETCOURIER_COMMAND
        "ConnectToWebServer",
    };
    for (const SWebCommandRow& row : kWebCommands) {
        SCOPED_TRACE(row.name);
        if (row.kind == WebCommandKind::Notification) {
            EXPECT_FALSE(operations.count(row.name)) << "a notification is no command";
            continue;
        }
        // The queued overload of GetLiteratureByFilename sends DownloadedFileMetadata.
        const std::string operation = row.command == WebCommand::DownloadedFileMetadata ? "GetLiteratureByFilename"
                                                                                        : row.name;
        EXPECT_TRUE(operations.count(operation)) << "no operation sends it";
        EXPECT_EQ(row.kind == WebCommandKind::Served, row.Id() <= LastServedWebCommand());
    }
}
