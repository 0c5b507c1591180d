// Bulk adds (10042) of many records, which the server writes in several multi-row statements
// per table: each record is stored as it was sent, and each gets the outcome it gets when the
// same records are added one by one (10041) into a unit of another user, also when one of them
// fails and every record of the batch is written again on its own.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Code/RecordVault/Server/tests/support/LibraryFixture.h"

using namespace recordvault_test;

namespace {

// Records of several shapes, so that the statements' values differ in number of characters
// and bytes from row to row: long abstracts, characters beyond the basic plane, records
// without DOI (found by their fields), long and empty fields.
std::vector<SLiteratureInfo> ManyRecords(int count, const std::wstring& tag) {
    std::vector<SLiteratureInfo> out;
    for (int i = 0; i < count; ++i) {
        const std::wstring n = tag + L"-" + std::to_wstring(i);
        SLiteratureInfo r = Literature(L"批量记录 " + n, L"10.55/" + n);
        switch (i % 5) {
            case 0:
                r.sSummary = std::wstring(1500 + i * 7, L'摘');
                r.sKeyWord = L"关键词;量子";
                break;
            case 1:
                r.sTitle += L" \U0001D11E 乐谱";
                r.sSource = L"Journal of Tests";
                r.sYear = L"2020";
                break;
            case 2:
                r.sDOI.clear();
                r.sSource = L"来源" + n;
                r.sYear = L"1999";
                break;
            case 3:
                r.sETitle = L"An English title " + n;
                r.sEAuthor = L"Author, A.";
                r.sPage = L"1-" + std::to_wstring(i);
                break;
            default:
                r.sAuthors = std::wstring(300, L'人');
                r.nDownloadNum = i;
                break;
        }
        out.push_back(r);
    }
    return out;
}

struct Added {
    std::vector<int32_t> results;
    std::vector<std::wstring> keys;  // the GUID of each record stored
};

// The record as read back (10030), without what differs between two users' copies (keys,
// owner, unit, times of change, a DOI made for it).
SLiteratureInfo ReadBack(Peer& peer, const std::wstring& unit, const std::wstring& user, const std::wstring& key) {
    SFrame r = peer.Call(10030, Args().Ws(unit).Ws(user).Ws(key).I32(-1).I32(-1));
    EXPECT_EQ(r.result, 0) << "reading " << Utf8(key);
    SLiteratureInfo l = Body(r.body).Rec<SLiteratureInfo>();
    EXPECT_EQ(l.sLiterGuid, key);
    l.sLiterGuid.clear();
    l.sUserId.clear();
    l.sVunGuid.clear();
    l.sLocalModifyTime.clear();
    l.sServerModifyTime.clear();
    if (l.sDOI.rfind(L"10.55/", 0) != 0) l.sDOI.clear();  // made for a record without one
    return l;
}

}  // namespace

TEST_F(LibraryRequests, BulkAddsStoreRecordsAsSentWithOneByOneOutcomes) {
    struct Case {
        const char* name;
        int count;
        int duplicate;  // a record of the fourth's shape with its DOI in another case (-1: none)
        int failing;  // a record whose key another user's record has (-1: none)
    };
    const Case cases[] = {
        {"one record", 1, -1, -1},
        {"records in several statements of each table", 150, 43, -1},
        {"a failing record among them", 150, 43, 77},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring tag = std::to_wstring(++number);
        auto unitAndFolder = [&](const std::wstring& who) {
            SFrame r = main.Call(10009, Args().Rec(Unit(who + L"的单元")).Ws(who).I32(0).I32(0));
            EXPECT_EQ(r.result, 0);
            const std::wstring unit = r.result == 0 ? Body(r.body).Rec<SVunInfo>().sVunGuid : L"";
            r = main.Call(10022, Args().Rec(Folder(who + L"的文件夹", unit)).Ws(unit).Ws(who).I32(0));
            EXPECT_EQ(r.result, 0);
            return std::make_pair(unit, r.result == 0 ? Body(r.body).Rec<SLiteratureFolder>().sCategoryGuid : L"");
        };
        const std::wstring batchUser = user + L"-b" + tag, singleUser = user + L"-s" + tag;
        const auto [batchUnit, batchFolder] = unitAndFolder(batchUser);
        const auto [singleUnit, singleFolder] = unitAndFolder(singleUser);

        std::vector<SLiteratureInfo> list = ManyRecords(c.count, tag);
        std::vector<int32_t> expected(list.size(), 0);
        if (c.duplicate >= 0) {
            list[c.duplicate].sDOI = L"10.55/" + tag + L"-3";
            expected[c.duplicate] = kLiteratureExists;
        }
        if (c.failing >= 0) {
            const std::wstring other = user + L"-o" + tag;
            const auto [otherUnit, otherFolder] = unitAndFolder(other);
            SLiteratureInfo taken = Literature(L"别人的" + tag, L"10.56/" + tag);
            taken.sLiterGuid = L"0000000000000000000000000000AB0" + tag;
            ASSERT_EQ(main.Call(10041, Args().Rec(taken).Ws(otherUnit).Ws(other).Ws(otherFolder).I32(0).I32(0)).result,
                      0);
            list[c.failing].sLiterGuid = taken.sLiterGuid;
            expected[c.failing] = DB_ERR_QUERY_FAILED;
        }

        // The batch asks for each record's outcome and key behind the records stored.
        SFrame reply = main.Call(10042, Args().Recs(list).Ws(batchUnit).Ws(batchUser).Ws(batchFolder).I32(0).I32(1));
        EXPECT_EQ(reply.result, 0);
        Body body(reply.body);
        const size_t kept = body.Recs<SLiteratureInfo>().size();
        ASSERT_EQ(body.I32(), static_cast<int32_t>(list.size()));
        Added batch, single;
        for (size_t i = 0; i < list.size(); ++i) {
            batch.results.push_back(body.I32());
            batch.keys.push_back(body.Ws());
        }
        EXPECT_TRUE(body.Done());
        for (const SLiteratureInfo& l : list) {
            SFrame one = main.Call(10041, Args().Rec(l).Ws(singleUnit).Ws(singleUser).Ws(singleFolder).I32(0).I32(0));
            single.results.push_back(one.result);
            single.keys.push_back(one.result == 0 ? Body(one.body).Rec<SLiteratureInfo>().sLiterGuid : L"");
        }
        EXPECT_EQ(batch.results, expected);
        EXPECT_EQ(single.results, expected);
        EXPECT_EQ(kept, static_cast<size_t>(std::count(expected.begin(), expected.end(), 0)));

        // Each record stored reads back as the same record added alone reads, and with the
        // fields it was sent with.
        for (size_t i = 0; i < list.size(); ++i) {
            if (expected[i] != 0 || batch.results[i] != 0 || single.results[i] != 0) continue;
            const SLiteratureInfo a = ReadBack(main, batchUnit, batchUser, batch.keys[i]);
            const SLiteratureInfo b = ReadBack(main, singleUnit, singleUser, single.keys[i]);
            EXPECT_TRUE(a == b) << "record " << i;
            const SLiteratureInfo& sent = list[i];
            for (auto [name, field] : {std::pair{"title", &SLiteratureInfo::sTitle},
                                       {"authors", &SLiteratureInfo::sAuthors},
                                       {"summary", &SLiteratureInfo::sSummary},
                                       {"source", &SLiteratureInfo::sSource},
                                       {"English title", &SLiteratureInfo::sETitle},
                                       {"pages", &SLiteratureInfo::sPage}})
                EXPECT_TRUE(a.*field == sent.*field) << "record " << i << ", " << name;
            EXPECT_EQ(a.nDownloadNum, sent.nDownloadNum) << "record " << i;
            if (!sent.sDOI.empty()) EXPECT_EQ(a.sDOI, sent.sDOI) << "record " << i;
        }
    }
}
