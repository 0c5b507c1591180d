// A whole unit's records in one reply, as the Word add-in reads its library (GetLiteratureOfCategory
// without a folder), against the real data server: every record as GetLiteratureInfo reads it
// alone, byte for byte, whatever the rows before it held.

#include <set>
#include <string>
#include <vector>

#include "Code/RecordVault/Server/tests/support/LibraryFixture.h"

using namespace recordvault_test;

TEST_F(LibraryRequests, AWholeUnitAnswersEachRecordAsItIsReadAlone) {
    const std::wstring unit = AddUnit(L"整个单元");
    const std::wstring top = AddFolder(unit, L"甲", unit), below = AddFolder(unit, L"乙", top);

    // A record of many fields, one with forty authors and characters beyond the BMP, and one of
    // a title alone; the second is filed in both folders and is answered once.
    SLiteratureInfo full = Literature(L"量子纠缠的实验 — études", L"10.1000/full");
    full.sSummary = L"摘要：" + std::wstring(300, L'长');
    full.sMedia = L"物理学报";
    full.sYear = L"2021";
    full.sVolume = L"70";
    full.sPeriod = L"3";
    full.sPage = L"1-12";
    full.sLCID = L"2052";
    SLiteratureInfo many = Literature(L"𠀀𝄞 and a long list of authors", L"10.1000/many");
    many.sAuthors.clear();
    for (int i = 0; i < 40; ++i) many.sAuthors += (i ? L";" : L"") + std::wstring(L"作者") + std::to_wstring(i) + L", Ñ.";
    many.sKeyWord = L"纠缠;量子";
    SLiteratureInfo bare;
    bare.sTitle = L"只有标题";
    std::vector<std::wstring> keys;
    for (const auto& [record, folder] : {std::pair{full, top}, std::pair{many, top}, std::pair{many, below}, std::pair{bare, below}}) {
        SFrame r = main.Call(10041, Args().Rec(record).Ws(unit).Ws(user).Ws(folder).I32(0).I32(0));
        ASSERT_EQ(r.result, 0);
        keys.push_back(Body(r.body).Rec<SLiteratureInfo>().sLiterGuid);
    }
    ASSERT_EQ(keys[1], keys[2]);
    // A unit without records answers the count alone.
    const SFrame none = main.Call(10029, Args().Ws(AddUnit(L"空单元")).Ws(user).Ws(L"").I32(-1).I32(-1));
    ASSERT_EQ(none.result, 0);
    EXPECT_EQ(none.body, Int32Bytes(0));

    // Each record holds a field the others leave NULL, so whatever order the rows come in, a row
    // follows one that had a value where it has none; the bare one has no DOI either (one is
    // made when it is read), no data type and a knowledge id of "0".
    StopServer();
    const std::string nulls = InDatabase([&](DBClient* db) {
        const std::string all = "'" + Utf8(keys[0]) + "','" + Utf8(keys[1]) + "','" + Utf8(keys[3]) + "'";
        std::string out;
        for (const auto& [column, key] : {std::pair{"summary", keys[0]}, std::pair{"media", keys[0]},
                                          std::pair{"keyword", keys[1]}, std::pair{"city", keys[3]}}) {
            out += QueryLines(db, std::string("update litera_info set ") + column + " = NULL where literature_id in (" +
                                      all + ") and literature_id <> '" + Utf8(key) + "'");
        }
        out += QueryLines(db, "update litera_info set city = '某城', doi = NULL, knowledge_id = '0', data_type = NULL where "
                              "literature_id = '" + Utf8(keys[3]) + "'");
        return out;
    });
    ASSERT_EQ(nulls, "");
    ChildProcess again;
    ASSERT_TRUE(StartReady(again));
    Peer reader(1);
    ASSERT_TRUE(Connect(reader.Client()));

    // The first read makes the bare record's DOI (and so changes its row's time); the second
    // answers what is stored.
    const Args wholeUnit = Args().Ws(unit).Ws(user).Ws(L"").I32(-1).I32(-1);
    const SFrame first = reader.Call(10029, wholeUnit);
    ASSERT_EQ(first.result, 0);
    std::vector<std::wstring> dois;
    for (const SLiteratureInfo& r : Body(first.body).Recs<SLiteratureInfo>()) dois.push_back(r.sDOI);
    const SFrame whole = reader.Call(10029, wholeUnit);
    ASSERT_EQ(whole.result, 0);
    const std::vector<SLiteratureInfo> records = Body(whole.body).Recs<SLiteratureInfo>();
    ASSERT_EQ(records.size(), 3u);
    std::vector<std::wstring> stored;
    for (const SLiteratureInfo& r : records) stored.push_back(r.sDOI);
    EXPECT_EQ(dois, stored);
    std::string alone = Int32Bytes(3);
    for (const SLiteratureInfo& r : records) {
        const SFrame one = reader.Call(10030, Args().Ws(unit).Ws(user).Ws(r.sLiterGuid).I32(-1).I32(-1));
        ASSERT_EQ(one.result, 0);
        alone += one.body;
    }
    EXPECT_EQ(whole.body, alone);

    std::set<std::wstring> titles;
    for (const SLiteratureInfo& r : records) {
        titles.insert(r.sTitle);
        EXPECT_EQ(r.sVunGuid, unit);
        if (r.sLiterGuid == keys[0]) {
            EXPECT_EQ(r.sSummary, full.sSummary);
            EXPECT_EQ(r.sMedia, L"物理学报");
            EXPECT_EQ(r.sKeyWord, L"");
            EXPECT_EQ(r.sCity, L"");
        } else if (r.sLiterGuid == keys[1]) {
            EXPECT_EQ(r.sAuthors, many.sAuthors);
            EXPECT_EQ(r.sKeyWord, L"纠缠;量子");
            EXPECT_EQ(r.sSummary, L"");
            EXPECT_EQ(r.sMedia, L"");
            EXPECT_EQ(r.sCity, L"");
        } else {
            EXPECT_EQ(r.sLiterGuid, keys[3]);
            EXPECT_FALSE(r.sDOI.empty());
            EXPECT_EQ(r.sKnowledgeID, L"");
            EXPECT_EQ(r.sStyle, L"5");
            EXPECT_EQ(r.sCity, L"某城");
            EXPECT_EQ(r.sSummary + r.sKeyWord + r.sMedia + r.sYear + r.sPage, L"");
        }
    }
    EXPECT_EQ(titles, (std::set<std::wstring>{full.sTitle, many.sTitle, bare.sTitle}));
    again.Signal(SIGTERM);
    ASSERT_NE(again.Wait(kDeadline), -1);
}
