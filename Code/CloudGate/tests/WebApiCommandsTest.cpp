// The web-API commands of port 7991: the CloudGate program as a child of the test, driven by
// the frame client, against the web-API double.
#include <gtest/gtest.h>

#include <thread>

#include "Code/CloudGate/tests/support/CloudGateTestSupport.h"
#include "Common/Stream/WebRecords.h"
#include "Platform/Text/Unicode.h"
#include "tests/webservice/CloudGateWebDouble.h"
#include "tests/webservice/WebApiDouble.h"

using namespace cloudgate::test;
using Fault = vemo::test::WebApiDouble::Fault;
using vemo::test::WebApiDouble;

namespace {

template <class T>
using RecordList = std::vector<std::shared_ptr<T>>;

constexpr uint32_t kWebApiFailed = 0x20001F75;
const std::wstring kUser = L"user-01";
const std::wstring kLogin = L"2019-01-01 10:00:00";
const std::wstring kAstral(1, wchar_t(0x20000));

std::wstring ReadString(CMsgBuffer& b) {
    std::wstring s;
    b.ReadString(s);
    return s;
}

void WriteUser(CMsgBuffer& b) {
    b.WriteString(kUser).WriteInt32(1).WriteString(kLogin);
}

// Every field the literature form carries, each with a text of its own.
using Field = std::wstring SLiteratureInfo::*;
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

std::shared_ptr<SLiteratureInfo> FullRecord(const std::wstring& id, const std::wstring& title) {
    auto r = std::make_shared<SLiteratureInfo>();
    int i = 0;
    for (Field f : FormFields()) (*r).*f = L"字段" + std::to_wstring(i++) + L" \"/\\" + kAstral;
    r->sLiterGuid = id;
    r->sUserId = kUser;
    r->sTitle = title;
    r->nIsModify = 1;
    r->nDownloadNum = 35;
    return r;
}

class WebApiCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { UseLogFolder(); }

    void StartProgram() {
        web.Install({{"WebApiIp", api.BaseUrl()}});
        program = std::make_unique<CloudGateProgram>();
        ASSERT_TRUE(program->Started());
        ASSERT_TRUE(program->WaitReady());
        ASSERT_TRUE(client.Connect(CommandPort()));
    }

    Frame Ask(int32_t command, const CMsgBuffer& args, int32_t sequence = 7) {
        EXPECT_TRUE(client.SendRequest(sequence, command, &args));
        auto f = client.ReadFrame(60s);
        EXPECT_TRUE(f.has_value()) << command;
        if (!f) return Frame();
        EXPECT_EQ(f->sequence, sequence);
        EXPECT_EQ(f->command, command);
        return std::move(*f);
    }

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

    int Count(const std::wstring& after) {
        CMsgBuffer args;
        WriteUser(args);
        args.WriteString(after);
        Frame f = Ask(84, args);
        EXPECT_EQ(f.status, 1);
        return f.rest.ReadInt32();
    }

    vemo::test::CloudGateWebDouble web;
    WebApiDouble api;
    std::unique_ptr<CloudGateProgram> program;
    CommandClient client;
};

}  // namespace

TEST_F(WebApiCommandsTest, SyncOfLiteratureThroughThePort) {
    StartProgram();
    const std::wstring before = vemo::text::Utf8ToWide(api.NowText());
    // A batch of three, one refused by the service.
    CMsgBuffer batch;
    WriteRecordVectorWeb(batch, RecordList<SLiteratureInfo>{FullRecord(L"L1", L"引文网络 [J]" + kAstral),
                                                            FullRecord(L"L2", L""), FullRecord(L"L3", L"third")});
    WriteUser(batch);
    Frame f = Ask(89, batch);
    ASSERT_EQ(f.status, 1);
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
    auto sent = FullRecord(L"L1", L"引文网络 [J]" + kAstral);
    for (Field field : FormFields()) EXPECT_EQ((*page[0]).*field, (*sent).*field);
    EXPECT_EQ(page[0]->nIsModify, 1);
    EXPECT_EQ(page[0]->nDownloadNum, 35);
    EXPECT_FALSE(page[0]->sServerModifyTime.empty());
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
    const std::wstring first = page[0]->sServerModifyTime;
    EXPECT_EQ(Count(first), 1);
    EXPECT_EQ(Count(before.substr(0, 4) + L"-01-01 00:00:00"), 2);
    auto after = ReadPage(first);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]->sTitle, L"第三篇（修订）");
    EXPECT_EQ(api.Rejected(), 0);
}

TEST_F(WebApiCommandsTest, FailuresReachTheClientAsTheTableSays) {
    StartProgram();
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
    EXPECT_EQ(f.rest.ReadInt32(), 3);

    // A refusal with an envelope: a read answers status 1, no records and the verdict.
    api.SetFault(Fault::Unauthorized);
    f = Ask(74, read);
    ASSERT_EQ(f.status, 1);
    RecordList<SVunInfo> vuns;
    ReadRecordVectorWeb(f.rest, vuns);
    EXPECT_TRUE(vuns.empty());
    SWebApiResult result;
    ReadRecordWeb(f.rest, result);
    EXPECT_EQ(result.nIsSuccess, 0);
    EXPECT_EQ(result.nErrorCode, 401);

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
        ASSERT_EQ(token.size(), 40u);
        EXPECT_EQ(logs.find(token), std::string::npos);
    }
}

TEST_F(WebApiCommandsTest, AShiftedServerClockIsFollowedFromTheStart) {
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
            if (!c.SendRequest(connection * 1000 + i, command, &args)) *failure = "send failed";
            sent.push_back(command);
        }
        for (int i = 0; i < 50; ++i) {
            auto f = c.ReadFrame(60s);
            if (!f || f->sequence != connection * 1000 + i || f->command != sent[i] || f->status != 1) {
                *failure = "reply " + std::to_string(i) + " of connection " + std::to_string(connection);
                return;
            }
        }
    };
    std::vector<std::string> failures(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back(run, i + 1, &failures[i]);
    for (auto& t : threads) t.join();
    for (const auto& f : failures) EXPECT_EQ(f, "");
    EXPECT_EQ(api.MostAtOnce(), 1);
    EXPECT_EQ(api.Rejected(), 0);
    EXPECT_EQ(api.ApiRequests().size(), 160u);
}
