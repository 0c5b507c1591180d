// The web-API commands of port 7991: the CloudGate program as a child of the test, driven by
// the frame client, against the web-API double.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <thread>

#include "tests/harness/CloudGateProcess.h"
#include "Common/Stream/WebRecords.h"
#include "Platform/Text/Unicode.h"
#include "tests/webservice/CloudGateWebDouble.h"
#include "tests/webservice/WebApiDouble.h"

using namespace cloudgate::test;
using Fault = vemo::test::WebApiDouble::Fault;
using vemo::test::WebApiDouble;

namespace {

// The program's record readers fill lists of this shape and its writers take them, so entries are
// reached through a pointer.
template <class T>
using RecordList = std::vector<std::shared_ptr<T>>;

constexpr uint32_t kWebApiFailed = 0x20001F75;
const std::wstring kUser = L"user-01";
const std::wstring kLogin = L"2019-01-01 10:00:00";
// This is one code point above U+FFFF. It needs a wchar_t of 32 bits; with 16 bits the value would
// be cut to 0.
const std::wstring kAstral(1, wchar_t(0x20000));

std::wstring ReadString(CMsgBuffer& b) {
    std::wstring s;
    b.ReadString(s);
    return s;
}

// The block is user, app type 1 and login time, in this order. Commands place it before or after
// their own arguments, so the position of the call in a test is part of the wire format.
void WriteUser(CMsgBuffer& b) {
    b.WriteString(kUser).WriteInt32(1).WriteString(kLogin);
}

// Every field the literature form carries, each with a text of its own.
using Field = std::wstring SLiteratureInfo::*;
// One table drives both the filling in FullRecord and the comparison after a page read, so a
// member missing here is neither set nor checked. The integer members and sServerModifyTime are
// not in it and need checks of their own.
const std::vector<Field>& FormFields() {
    static const std::vector<Field> fields = {
        &SLiteratureInfo::sLiterGuid, &SLiteratureInfo::sVunGuid, &SLiteratureInfo::sUserId,
        &SLiteratureInfo::sDOI, &SLiteratureInfo::sTitle, &SLiteratureInfo::sAuthors,
        &SLiteratureInfo::sSource, &SLiteratureInfo::sKeyWord, &SLiteratureInfo::sSummary,
        &SLiteratureInfo::sETitle, &SLiteratureInfo::sEAuthor, &SLiteratureInfo::sYear,
        &SLiteratureInfo::sPeriod, &SLiteratureInfo::sISSN, &SLiteratureInfo::sFileName,
        &SLiteratureInfo::sPubTime, &SLiteratureInfo::sType, &SLiteratureInfo::sPageCount,
        &SLiteratureInfo::sPublisher, &SLiteratureInfo::sPath, &SLiteratureInfo::sStyle,
        &SLiteratureInfo::sLink, &SLiteratureInfo::sPage, &SLiteratureInfo::sReferenceNum,
        &SLiteratureInfo::sDegree, &SLiteratureInfo::sTeacher, &SLiteratureInfo::sImportant,
        &SLiteratureInfo::sMediaEn, &SLiteratureInfo::sEPubLocate, &SLiteratureInfo::sEPublisher,
        &SLiteratureInfo::sMedia, &SLiteratureInfo::sCountry, &SLiteratureInfo::sVersions,
        &SLiteratureInfo::sPrints, &SLiteratureInfo::sCountryEn, &SLiteratureInfo::sVersionEn,
        &SLiteratureInfo::sMediaAddressEn, &SLiteratureInfo::sDegreeType, &SLiteratureInfo::sDepartment,
        &SLiteratureInfo::sApplicationNum, &SLiteratureInfo::sPublicationDate,
        &SLiteratureInfo::sInternationalClassification, &SLiteratureInfo::sDutyPersonEn,
        &SLiteratureInfo::sModifiedDate, &SLiteratureInfo::sLCID, &SLiteratureInfo::sVolume,
        &SLiteratureInfo::sCity, &SLiteratureInfo::sPubLocate, &SLiteratureInfo::sAccessedTime,
        &SLiteratureInfo::sTableName, &SLiteratureInfo::sKnowledgeID, &SLiteratureInfo::sLocalModifyTime};
    return fields;
}

// The result depends on nothing but the two arguments, so a second call with the same ones
// rebuilds the record that was sent and can serve as the expected value.
std::shared_ptr<SLiteratureInfo> FullRecord(const std::wstring& id, const std::wstring& title) {
    auto r = std::make_shared<SLiteratureInfo>();
    int i = 0;
    // The running number tells the fields apart: sVunGuid, at index 1, gets 字段1 followed by a
    // space, a quote, a slash, a backslash and the astral character. A swapped or badly escaped
    // field therefore shows up in the comparison.
    for (Field f : FormFields()) (*r).*f = L"字段" + std::to_wstring(i++) + L" \"/\\" + kAstral;
    // These assignments must follow the loop, which has just written numbered texts into the same
    // three string members.
    r->sLiterGuid = id;
    r->sUserId = kUser;
    r->sTitle = title;
    r->nIsModify = 1;
    r->nDownloadNum = 35;
    return r;
}

// GoogleTest builds a new fixture for each test, so records, faults and clock shifts set on the
// doubles do not carry over to the next one.
class WebApiCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { UseLogFolder(); }

    // The double's address is installed before the child starts. A test that wants another clock
    // or no date at start must set that on the double before this call. The method returns void
    // because the ASSERT macros require it.
    void StartProgram() {
        web.Install({{"WebApiIp", api.BaseUrl()}});
        program = std::make_unique<CloudGateProgram>();
        ASSERT_TRUE(program->Started());
        ASSERT_TRUE(program->WaitReady());
        ASSERT_TRUE(client.Connect(CommandPort()));
    }

    // One request, one reply: the next frame on the connection is taken as the answer, so no
    // earlier reply may still be waiting. EXPECT is used since ASSERT cannot stand in a function
    // that returns a value. The caller then reads the frame's rest from its start.
    Frame Ask(int32_t command, const CMsgBuffer& args, int32_t sequence = 7) {
        EXPECT_TRUE(client.SendRequest(sequence, command, &args));
        auto f = client.ReadFrame(60s);
        EXPECT_TRUE(f.has_value()) << command;
        if (!f) return Frame();
        EXPECT_EQ(f->sequence, sequence);
        EXPECT_EQ(f->command, command);
        return std::move(*f);
    }

    // The user block is split here: page and count stand between the user and the app type. The
    // reply holds the records first and the verdict after them, and must be read in that order. An
    // empty time sets no lower limit.
    RecordList<SLiteratureInfo> ReadPage(const std::wstring& after, int page = 1, int count = 20) {
        CMsgBuffer args;
        args.WriteString(kUser).WriteInt32(page).WriteInt32(count).WriteInt32(1).WriteString(kLogin).WriteString(after);
        Frame f = Ask(85, args);
        EXPECT_EQ(f.status, 1);
        RecordList<SLiteratureInfo> list;
        ReadRecordVectorWeb(f.rest, list);
        SWebApiResult result;
        ReadRecordWeb(f.rest, result);
        return list;
    }

    // Unlike the page read, this command takes the whole user block first and the time last. The
    // reply is a single integer.
    int Count(const std::wstring& after) {
        CMsgBuffer args;
        WriteUser(args);
        args.WriteString(after);
        Frame f = Ask(84, args);
        EXPECT_EQ(f.status, 1);
        return f.rest.ReadInt32();
    }

    // Members are destroyed in reverse order: the client first, then the program, then the
    // doubles. The doubles thus outlive the program that talks to them.
    vemo::test::CloudGateWebDouble web;
    WebApiDouble api;
    std::unique_ptr<CloudGateProgram> program;
    CommandClient client;
};

}  // namespace

TEST_F(WebApiCommandsTest, SyncOfLiteratureThroughThePort) {
    StartProgram();
    // Taken from the double's clock; the later count uses just its first four characters, the
    // year.
    const std::wstring before = vemo::text::Utf8ToWide(api.NowText());
    // A batch of three, one refused by the service.
    CMsgBuffer batch;
    // L2 has an empty title, which the service refuses, while its neighbours must still be stored.
    WriteRecordVectorWeb(batch, RecordList<SLiteratureInfo>{FullRecord(L"L1", L"引文网络 [J]" + kAstral),
                                                            FullRecord(L"L2", L""), FullRecord(L"L3", L"third")});
    WriteUser(batch);
    Frame f = Ask(89, batch);
    ASSERT_EQ(f.status, 1);
    // Results come in the order of the batch, so the index links a verdict to its record: 0 is L1,
    // 1 is L2, 2 is L3.
    RecordList<SWebApiResult> results;
    ReadRecordVectorWeb(f.rest, results);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0]->nIsSuccess, 1);
    EXPECT_EQ(results[0]->sKey, L"L1");
    EXPECT_EQ(results[1]->nIsSuccess, 0);
    EXPECT_EQ(results[1]->nErrorCode, 1001);
    EXPECT_EQ(results[1]->sErrorMessage, L"文献标题不能为空");
    EXPECT_EQ(results[2]->nIsSuccess, 1);

    EXPECT_EQ(Count(L""), 2);
    // A page read returns every field as it was sent.
    auto page = ReadPage(L"");
    ASSERT_EQ(page.size(), 2u);
    // Built again with the same arguments, this equals the record sent as L1, numbered texts
    // included.
    auto sent = FullRecord(L"L1", L"引文网络 [J]" + kAstral);
    for (Field field : FormFields()) EXPECT_EQ((*page[0]).*field, (*sent).*field);
    EXPECT_EQ(page[0]->nIsModify, 1);
    EXPECT_EQ(page[0]->nDownloadNum, 35);
    // FullRecord leaves this member empty, so a value here comes from the service. It is the time
    // limit for the counts below.
    EXPECT_FALSE(page[0]->sServerModifyTime.empty());
    // With one record to a page, page 2 is the second stored record. That is L3, since L2 was
    // refused.
    EXPECT_EQ(ReadPage(L"", 2, 1).at(0)->sLiterGuid, L"L3");

    // Two minutes later one record changes: counts after the first writes see only it.
    api.ShiftClock(120);
    CMsgBuffer update;
    auto changed = FullRecord(L"L3", L"第三篇（修订）");
    WriteRecordWeb(update, *changed);
    WriteUser(update);
    f = Ask(90, update);
    ASSERT_EQ(f.status, 1);
    SWebApiResult result;
    ReadRecordWeb(f.rest, result);
    EXPECT_EQ(result.nIsSuccess, 1);
    // L1 keeps the stamp of its first write, and the count after that very time is 1. The limit is
    // therefore exclusive: L1 itself drops out and the changed L3 stays.
    const std::wstring first = page[0]->sServerModifyTime;
    EXPECT_EQ(Count(first), 1);
    // From the start of the current year both records count. It is still 2, not 3, because the
    // update replaced L3 instead of adding a record.
    EXPECT_EQ(Count(before.substr(0, 4) + L"-01-01 00:00:00"), 2);
    auto after = ReadPage(first);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]->sTitle, L"第三篇（修订）");
    // The refusal of L2 was a verdict inside an answer and does not count as a rejected request.
    // Zero also means that requests sent after the clock shift were accepted.
    EXPECT_EQ(api.Rejected(), 0);
}

TEST_F(WebApiCommandsTest, FailuresReachTheClientAsTheTableSays) {
    StartProgram();
    // The fault stays in force until the next SetFault, so it covers both the read and the write
    // below.
    api.SetFault(Fault::ServerError);
    CMsgBuffer read;
    WriteUser(read);
    Frame f = Ask(74, read);
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.rest.ReadInt32(), static_cast<int32_t>(kWebApiFailed));
    CMsgBuffer write;
    WriteRecordWeb(write, *FullRecord(L"L9", L"t"));
    WriteUser(write);
    f = Ask(90, write);
    EXPECT_EQ(f.status, 0);
    // A write that fails this way carries 3 after status 0, where the read carries kWebApiFailed.
    EXPECT_EQ(f.rest.ReadInt32(), 3);

    // A refusal with an envelope: a read answers status 1, no records and the verdict.
    api.SetFault(Fault::Unauthorized);
    f = Ask(74, read);
    ASSERT_EQ(f.status, 1);
    // The empty list is still on the wire ahead of the verdict. Skipping it would make the
    // verdict's fields come out wrong.
    RecordList<SVunInfo> vuns;
    ReadRecordVectorWeb(f.rest, vuns);
    EXPECT_TRUE(vuns.empty());
    SWebApiResult result;
    ReadRecordWeb(f.rest, result);
    EXPECT_EQ(result.nIsSuccess, 0);
    EXPECT_EQ(result.nErrorCode, 401);

    // Command 169 takes no arguments and depends on the date served at the base address. Without
    // it the client gets status 0 and a code other than kWebApiFailed; with it, a text of 19
    // characters, the length of 2019-01-01 10:00:00.
    api.SetFault(Fault::None);
    api.ServeDateAtBase(false);
    f = Ask(169, CMsgBuffer());
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.rest.ReadInt32(), 0x20001F73);
    api.ServeDateAtBase(true);
    f = Ask(169, CMsgBuffer());
    ASSERT_EQ(f.status, 1);
    EXPECT_EQ(ReadString(f.rest).size(), 19u);

    // No token reaches the log.
    ASSERT_FALSE(api.ApiRequests().empty());
    std::string logs = ReadLogs();
    for (const auto& r : api.ApiRequests()) {
        std::string token = WebApiDouble::QueryValue(r.target, "token");
        // A SHA-1 in hex has 40 characters. The length is asserted first because a search for an
        // empty token would match at position 0.
        ASSERT_EQ(token.size(), 40u);
        EXPECT_EQ(logs.find(token), std::string::npos);
    }
}

TEST_F(WebApiCommandsTest, AShiftedServerClockIsFollowedFromTheStart) {
    // The shift comes before the start, so a program signing by its own clock would be an hour
    // off. No rejected request and no fallback line in the log show that it took the service's
    // time.
    api.ShiftClock(3600);
    StartProgram();
    CMsgBuffer args;
    WriteUser(args);
    Frame f = Ask(74, args);
    ASSERT_EQ(f.status, 1);
    EXPECT_EQ(api.Rejected(), 0);
    EXPECT_EQ(ReadLogs().find("获取服务器时间失败，获取本地时间"), std::string::npos);
}

TEST_F(WebApiCommandsTest, WithoutADateAtStartTheLocalClockSigns) {
    // The date is withheld before the start, which forces the fallback. The double's clock is not
    // shifted here, so a token signed with local time is still accepted.
    api.ServeDateAtBase(false);
    StartProgram();
    CMsgBuffer args;
    WriteUser(args);
    Frame f = Ask(74, args);
    ASSERT_EQ(f.status, 1);
    EXPECT_EQ(api.Rejected(), 0);
    EXPECT_TRUE(WaitForLog("获取服务器时间失败，获取本地时间"));
}

TEST_F(WebApiCommandsTest, FourConnectionsOfMixedCommandsNeverOverlap) {
    StartProgram();
    // The worker reports through a string instead of using assertions. The main thread compares
    // the strings after the join, and an empty one means success.
    auto run = [&](int connection, std::string* failure) {
        CommandClient c;
        if (!c.Connect(CommandPort())) {
            *failure = "no connection";
            return;
        }
        const int32_t commands[] = {74, 84, 103, 169, 122};
        std::vector<int32_t> sent;
        for (int i = 0; i < 50; ++i) {
            int32_t command = commands[i % 5];
            CMsgBuffer args;
            switch (command) {
                case 74:
                    WriteUser(args);
                    break;
                case 84:
                    WriteUser(args);
                    args.WriteString(L"");
                    break;
                case 103: {
                    SNoteInfo note;
                    // The GUID joins connection and index, so no two threads write the same note.
                    // Connection 1 writes its first one at i = 2, as N1-2.
                    note.sNoteGuid = L"N" + std::to_wstring(connection) + L"-" + std::to_wstring(i);
                    WriteRecordWeb(args, note);
                    WriteUser(args);
                    break;
                }
                case 122:
                    args.WriteString(L"N1");
                    WriteUser(args);
                    break;
                default:
                    break;
            }
            // Connection 2 at i = 7 sends sequence 2007. The ranges of the connections lie 1000
            // apart and do not meet, so a reply sent to the wrong connection is noticed.
            if (!c.SendRequest(connection * 1000 + i, command, &args)) *failure = "send failed";
            sent.push_back(command);
        }
        // Reading starts after the fifty requests are sent, so they queue up in the program.
        // Replies must come back in sending order.
        for (int i = 0; i < 50; ++i) {
            auto f = c.ReadFrame(60s);
            if (!f || f->sequence != connection * 1000 + i || f->command != sent[i] || f->status != 1) {
                *failure = "reply " + std::to_string(i) + " of connection " + std::to_string(connection);
                return;
            }
        }
    };
    // The vector has its full size before the first thread starts and must not grow while they
    // run, since each thread holds a pointer to its own element.
    std::vector<std::string> failures(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back(run, i + 1, &failures[i]);
    for (auto& t : threads) t.join();
    for (const auto& f : failures) EXPECT_EQ(f, "");
    // One request at a time is the rule across the four connections together, not just within one.
    EXPECT_EQ(api.MostAtOnce(), 1);
    EXPECT_EQ(api.Rejected(), 0);
    // Of 50 requests per connection, the ten with command 169 do not show up in this list. That
    // leaves 40 for each of four connections, 160 in total.
    EXPECT_EQ(api.ApiRequests().size(), 160u);
}

TEST_F(WebApiCommandsTest, EveryWebApiCommandIsAnsweredWithOneSignedRequest) {
    StartProgram();
    using W = std::function<void(CMsgBuffer&)>;
    auto u = [](CMsgBuffer& b) { WriteUser(b); };
    // The lambda keeps the pointer, not the text, so the text must outlive the table. Literals and
    // the constants at the top of the file do.
    auto s = [](const wchar_t* text) { return [text](CMsgBuffer& b) { b.WriteString(text); }; };
    auto i = [](int32_t value) { return [value](CMsgBuffer& b) { b.WriteInt32(value); }; };
    auto set = [](CMsgBuffer& b) { WriteStringSetWeb(b, {L"K2", L"K1"}); };
    auto paged = [&](std::vector<W> front) {  // user, [texts...], page, count, app type, login time
        front.push_back(i(1));
        front.push_back(i(10));
        front.push_back(i(1));
        front.push_back(s(kLogin.c_str()));
        return front;
    };
    auto rec = [](auto record) { return [record](CMsgBuffer& b) { WriteRecordWeb(b, record); }; };
    auto vec = [](auto record) {
        return [record](CMsgBuffer& b) {
            using T = decltype(record);
            // decltype gives the declared type of the captured variable, without the const it has
            // inside this lambda, so T fits the list type the writer expects.
            WriteRecordVectorWeb(b, std::vector<std::shared_ptr<T>>{std::make_shared<T>(record)});
        };
    };
    SLiteratureInfo lit = *FullRecord(L"L1", L"题名");
    SNoteInfo note;
    note.sNoteGuid = L"N1";
    SLabelInfo label;
    label.sNoteGuid = L"N1";
    label.sLabelText = L"标签";
    SNoteReply reply;
    reply.sNoteGuid = L"N1";
    const W user = s(kUser.c_str());
    auto labelArgs = [&](W first) { return std::vector<W>{first, user, s(L"x"), s(L"y"), i(1), s(kLogin.c_str())}; };
    // The map runs the commands in ascending number, whatever the order written here. The
    // service's state builds up that way: 103 stores note N1 before later commands name it. A
    // number entered twice would silently keep its first entry.
    const std::map<int32_t, std::vector<W>> commands = {
        {74, {u}},
        {75, {rec(SVunInfo{}), u}},
        {76, {vec(SVunInfo{}), u}},
        {77, {rec(SVunInfo{}), u}},
        {78, {u}},
        {79, {s(L"V1"), u}},
        {80, {rec(SLiteratureFolder{}), u}},
        {81, {vec(SLiteratureFolder{}), u}},
        {82, {rec(SLiteratureFolder{}), u}},
        {83, {s(L"F1"), u}},
        {84, {u, s(L"")}},
        {85, {user, i(1), i(10), i(1), s(kLogin.c_str()), s(L"")}},
        {86, paged({user, s(L"V1")})},
        {87, paged({user, s(L"F1")})},
        {88, {rec(lit), u}},
        {89, {vec(lit), u}},
        {90, {rec(lit), u}},
        {91, {rec(lit), rec(SLiteratureRelate{}), rec(SCategoryLiteraInfo{}), u}},
        {92, {user, i(1), i(10), i(1), s(kLogin.c_str()), s(L"2019-01-01 00:00:00")}},
        {93, {u, s(L"")}},
        {94, paged({user, s(L"V1")})},
        {95, paged({user, s(L"F1")})},
        {96, {rec(SLiteratureRelate{}), u}},
        {97, {vec(SLiteratureRelate{}), u}},
        {98, {rec(SLiteratureRelate{}), u}},
        {99, paged({user})},
        {100, {user, s(L"V1"), i(1), i(10), i(1), s(kLogin.c_str()), s(L"")}},
        {101, paged({user, s(L"L1")})},
        {102, {s(L"L1"), u}},
        {103, {rec(note), u}},
        {104, {vec(note), u}},
        {105, {rec(note), u}},
        {106, {s(L"V1"), u, s(L"")}},
        {107, {user, s(L"V1"), s(L""), i(1), s(kLogin.c_str()), i(1), i(10)}},
        {108, {user, s(L"V1"), s(L"L1"), i(1), s(kLogin.c_str())}},
        {109, labelArgs(rec(label))},
        {110, labelArgs(vec(label))},
        {111, labelArgs(rec(label))},
        {112, labelArgs(vec(label))},
        {113, labelArgs(rec(label))},
        {114, {s(L"N1"), u}},
        {115, {s(L"V1"), u, s(L"")}},
        {116, {rec(reply), u}},
        {117, {s(L"R1"), u}},
        {118, {set, u}},
        {120, {s(L"N1"), i(1), i(10), u}},
        {121, {set, i(1), i(10), u}},
        {122, {s(L"N1"), u}},
        {137, {user, s(L"K1"), i(0), i(1), i(10), i(1), s(kLogin.c_str())}},
        {138, {user, s(L"K1"), i(0), i(1), i(10), i(1), s(kLogin.c_str())}},
        {139, {set, s(L""), u}},
        {140, {set, i(1), i(10), u}},
        {141, {user, s(L"K1"), s(L"2019-01-01 00:00:00"), i(1), i(10), i(1), s(kLogin.c_str())}},
        {143, {rec(SCategoryLiteraInfo{}), u}},
        {144, {vec(SCategoryLiteraInfo{}), u}},
        {145, {rec(SCategoryLiteraInfo{}), u}},
        {146, {s(L"F1"), u, i(1), i(10)}},
        {147, {u, i(1), i(10), s(L"")}},
        {148, {u, s(L"")}},
        {149, {vec(SCategoryLiteraInfo{}), u}},
        {150, {user, s(L""), i(1), s(kLogin.c_str()), i(1), i(10)}},
        {151, {user, s(L""), i(1), s(kLogin.c_str())}},
        {152, {u, rec(SAdjunctInfo{})}},
        {155, {user, i(1)}},
    };
    int32_t sequence = 100;
    for (const auto& [command, writers] : commands) {
        CMsgBuffer args;
        for (const auto& w : writers) w(args);
        // The difference is checked, not the total, so a command that sends nothing, or sends
        // twice, is named in the failure.
        size_t before = api.ApiRequests().size();
        Frame f = Ask(command, args, ++sequence);
        EXPECT_EQ(f.status, 1) << command;
        EXPECT_EQ(api.ApiRequests().size(), before + 1) << command;
    }
    EXPECT_EQ(api.Rejected(), 0);
    // The reply read (119) and the note read (142) of records that exist.
    CMsgBuffer args;
    // Note N1 was stored by command 103 in the loop, so this read needs the same running program
    // and double.
    args.WriteString(L"N1");
    WriteUser(args);
    Frame f = Ask(142, args);
    ASSERT_EQ(f.status, 1);
    SNoteInfo back;
    ReadRecordWeb(f.rest, back);
    EXPECT_EQ(back.sNoteGuid, L"N1");
}
