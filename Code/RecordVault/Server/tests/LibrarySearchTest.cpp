// Search and statement requests against the real data server over a library of 10,000
// records (made in the database before the server starts): totals against the unpaged hits,
// pages against the whole list, and which statements request 10225 runs.

#include <mysql.h>
#include <signal.h>

#include <string>
#include <vector>

#include "Code/RecordVault/Server/HandlersLibrarySearch.h"
#include "Code/RecordVault/Server/tests/support/InDatabase.h"
#include "Code/RecordVault/Server/tests/support/RequestPeer.h"
#include "Code/RecordVault/Server/tests/support/ServerFixture.h"
#include "Header/Records/SharedRecords.h"

using namespace recordvault_test;

namespace {

const std::wstring kUser = L"searcher";
const std::wstring kUnit = L"5EA7C400000000000000000000000001";
const std::wstring kFolder = L"5EA7C4000000000000000000000000F1";
constexpr int kRecords = 10000;
constexpr int kBadParameter = 0x20001F77;

// Every third record has "量子" in its title.
constexpr int kQuantum = kRecords / 3;

// "seeded", or the start of the statement that failed and the error.
template <class Statements>
std::string RunAll(DBClient* db, const Statements& statements) {
    MYSQL* conn = db->GetConnect();
    std::string out = "seeded";
    for (const std::string& sql : statements)
        if (mysql_real_query(conn, sql.data(), sql.size()) != 0) out = sql.substr(0, 60) + ": " + mysql_error(conn);
    db->ReleaseConnect(conn);
    return out;
}

std::string Seed(DBClient* db) {
    auto vun = std::make_shared<SVunInfo>();
    vun->sVunGuid = kUnit;
    vun->nMask = -1;
    vun->sVunName = L"检索单元";
    std::wstring id;
    if (int rc = db->AddVun(vun, kUser, id)) return "no unit: " + std::to_string(rc);
    auto folder = std::make_shared<SLiteratureFolder>();
    folder->sCategoryGuid = kFolder;
    folder->nMask = -1;
    folder->sCategoryName = L"全部";
    folder->sParentGuid = kUnit;
    if (db->AddCategory(folder, kUnit, kUser) != 0) return "no folder";
    const std::string seq = " with recursive seq(n) as (select 1 union all select n + 1 from seq where n < " +
                            std::to_string(kRecords) + ") ";
    const std::string statements[] = {
        "set max_recursive_iterations = " + std::to_string(kRecords + 1),
        // The folder under the key the test knows.
        "update category set category_id = '" + WideToUtf8(kFolder) + "' where category_id = '" +
            WideToUtf8(folder->sCategoryGuid) + "'",
        "insert into litera_info (literature_id, user_id, doi, title, author, data_type, is_modify)" + seq +
            "select concat('L', lpad(n, 8, '0')), 'searcher', concat('10.9/', n), "
            "if(n % 3 = 0, concat('量子记录', n), concat('记录', n)), '作者', '1', 0 from seq",
        "insert into category_litera (category_litera_id, category_id, vun_id, user_id, literature_id, "
        "is_recycled, is_removed, is_modify, local_modify_time)" +
            seq + "select concat('K', lpad(n, 8, '0')), '" + WideToUtf8(kFolder) + "', '" + WideToUtf8(kUnit) +
            "', 'searcher', concat('L', lpad(n, 8, '0')), 0, 0, 0, now() from seq",
    };
    return RunAll(db, statements);
}

// A second user's small library for the title searches: two live units, a removed and a
// recycled one, a record linked into two folders, a recycled and a removed link, a link whose
// record is gone, a record without a title, and a third user's record that would match. The
// link keys run against the record keys, so that an order by record shows.
const std::wstring kTitler = L"titler";

std::string SeedTitles(DBClient* db) {
    std::wstring units[4], folders[5];
    const int folderUnit[5] = {0, 0, 1, 2, 3};
    for (int u = 0; u < 4; ++u) {
        auto vun = std::make_shared<SVunInfo>();
        vun->sVunName = L"题名单元" + std::to_wstring(u);
        if (int rc = db->AddVun(vun, kTitler, units[u])) return "no unit: " + std::to_string(rc);
    }
    for (int f = 0; f < 5; ++f) {
        auto folder = std::make_shared<SLiteratureFolder>();
        folder->sCategoryName = L"题名" + std::to_wstring(f);
        // The second folder lies below the first.
        folder->sParentGuid = f == 1 ? folders[0] : units[folderUnit[f]];
        if (db->AddCategory(folder, units[folderUnit[f]], kTitler) != 0) return "no folder";
        folders[f] = folder->sCategoryGuid;
    }
    auto other = std::make_shared<SVunInfo>();
    other->sVunName = L"别人";
    std::wstring otherUnit;
    if (db->AddVun(other, L"intruder", otherUnit) != 0) return "no unit of the other user";
    auto otherFolder = std::make_shared<SLiteratureFolder>();
    otherFolder->sCategoryName = L"别人的";
    otherFolder->sParentGuid = otherUnit;
    if (db->AddCategory(otherFolder, otherUnit, L"intruder") != 0) return "no folder of the other user";

    struct Record {
        const char* id;
        const char* title;  // nullptr: no title
    };
    const Record records[] = {
        {"T01", "量子计算 Quantum Computing for Chemistry"},
        {"T02", "quantum COMPUTING"},
        {"T03", "QuantumComputing"},
        {"T04", "量子 Quantum recycled link"},
        {"T05", "量子纠缠 removed link"},
        {"T06", "量子场论 in a removed unit"},
        {"T07", "Quantum field in a recycled unit"},
        {"T08", "50% of_cases"},
        {"T09", nullptr},
        {"T10", "量子计算 Quantum Computing of the other user"},
        {"T11", "子 ofxcases 50x"},
    };
    struct Link {
        const char* id;
        const char* record;
        int folder;  // 5: the other user's
        int recycled, removed;
    };
    const Link links[] = {
        {"TK90", "T01", 0, 0, 0}, {"TK80", "T02", 1, 0, 0}, {"TK85", "T02", 2, 0, 0}, {"TK70", "T03", 0, 0, 0},
        {"TK60", "T04", 0, 1, 0}, {"TK50", "T05", 0, 0, 1}, {"TK40", "T06", 3, 0, 0}, {"TK30", "T07", 4, 0, 0},
        {"TK20", "T08", 2, 0, 0}, {"TK10", "T09", 0, 0, 0}, {"TK05", "T10", 5, 0, 0}, {"TK15", "T11", 1, 0, 0},
        {"TK01", "T99", 0, 0, 0},
    };
    std::vector<std::string> statements;
    for (const Record& r : records) {
        const std::string user = std::string(r.id) == "T10" ? "intruder" : "titler";
        statements.push_back(std::string("insert into litera_info (literature_id, user_id, title, author, data_type) "
                                         "values ('") +
                             r.id + "', '" + user + "', " + (r.title ? std::string("'") + r.title + "'" : "NULL") +
                             ", '作者', '1')");
    }
    for (const Link& l : links) {
        const std::wstring& folder = l.folder == 5 ? otherFolder->sCategoryGuid : folders[l.folder];
        const std::wstring& unit = l.folder == 5 ? otherUnit : units[folderUnit[l.folder]];
        statements.push_back(std::string("insert into category_litera (category_litera_id, category_id, vun_id, "
                                         "user_id, literature_id, is_recycled, is_removed) values ('") +
                             l.id + "', '" + WideToUtf8(folder) + "', '" + WideToUtf8(unit) + "', '" +
                             (l.folder == 5 ? "intruder" : "titler") + "', '" + l.record + "', " +
                             std::to_string(l.recycled) + ", " + std::to_string(l.removed) + ")");
    }
    statements.push_back("update vun_info set is_removed = 1 where vun_id = '" + WideToUtf8(units[2]) + "'");
    statements.push_back("update vun_info set is_recycled = 1 where vun_id = '" + WideToUtf8(units[3]) + "'");
    return RunAll(db, statements);
}

const std::vector<std::wstring> kNoConditions;
const std::vector<std::wstring> kQuantumTitles = {L"sTitle", L"量子", L"AND"};

}  // namespace

class LibrarySearch : public QuickServerTest {
protected:
    static void SetUpTestSuite() { s_seeded = false; }

    void SetUp() override {
        QuickServerTest::SetUp();
        // Tests run in one process share the root: the library is made once.
        if (!s_seeded) {
            // The server makes the database; the library goes in while none runs.
            ASSERT_TRUE(StartReady(server));
            server.Signal(SIGTERM);
            ASSERT_NE(server.Wait(kDeadline), -1);
            ASSERT_EQ(InDatabase(Seed), "seeded");
            ASSERT_EQ(InDatabase(SeedTitles), "seeded");
            s_seeded = true;
        }
        ASSERT_TRUE(StartReady(server));
        ASSERT_TRUE(Connect(main.Client()));
    }

    int Total(const std::wstring& unit, const std::vector<std::wstring>& conditions) {
        SFrame r = main.Call(10227, Args().Ws(kUser).Ws(unit).List(conditions).I32(0));
        EXPECT_EQ(r.result, 0);
        Body b(r.body);
        int n = b.I32();
        EXPECT_TRUE(b.Done());
        return n;
    }

    std::vector<std::wstring> Hits(const std::vector<std::wstring>& conditions, const std::wstring& start,
                                   const std::wstring& count) {
        SFrame r = main.Call(10226, Args().Ws(kUser).Ws(L"ALL").List(conditions).Ws(start).Ws(count).I32(0));
        EXPECT_EQ(r.result, 0);
        Body b(r.body);
        std::vector<std::wstring> keys;
        for (const SLiteratureInfoEx& l : b.Recs<SLiteratureInfoEx>()) {
            EXPECT_EQ(l.sHitVunGuid, kUnit);
            EXPECT_EQ(l.sCategoryGuid, kFolder);
            keys.push_back(l.sLiterGuid);
        }
        EXPECT_TRUE(b.Done());
        return keys;
    }

    static bool s_seeded;
    ChildProcess server;
    Peer main{1};
};

bool LibrarySearch::s_seeded = false;

TEST_F(LibrarySearch, TotalsAgreeWithTheHitsAndPagesMakeTheWholeList) {
    for (const auto* conditions : {&kNoConditions, &kQuantumTitles}) {
        const int total = Total(L"ALL", *conditions);
        EXPECT_EQ(total, conditions->empty() ? kRecords : kQuantum);
        for (const wchar_t* unit : {L"all", L"", kUnit.c_str()}) EXPECT_EQ(Total(unit, *conditions), total) << unit;

        const std::vector<std::wstring> all = Hits(*conditions, L"", L"");
        EXPECT_EQ(static_cast<int>(all.size()), total);
        // A count without a start is no page.
        EXPECT_EQ(Hits(*conditions, L"", L"20"), all);

        std::vector<std::wstring> paged;
        const int page = 1500;
        for (int start = 0; start < total; start += page) {
            std::vector<std::wstring> part = Hits(*conditions, std::to_wstring(start), std::to_wstring(page));
            EXPECT_EQ(static_cast<int>(part.size()), std::min(page, total - start));
            paged.insert(paged.end(), part.begin(), part.end());
        }
        EXPECT_EQ(paged, all);
    }
}

TEST_F(LibrarySearch, NoteSearchWithoutMatchesAnswersAnEmptyList) {
    SFrame r = main.Call(10228, Args().Ws(kUser).Ws(L"ALL").List({L"sTitle", L"没有", L"AND"}).Ws(L"0").Ws(L"20").I32(0));
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.body, Args().I32(0).Bytes());
    r = main.Call(10229, Args().Ws(kUser).Ws(L"ALL").List({}).I32(1));
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.body, Args().I32(0).Bytes());
}

TEST_F(LibrarySearch, StatementsRunOnlyWhenTheyAreOneReadOnlyStatement) {
    struct SCase {
        const wchar_t* sql;
        int result;
    };
    const SCase cases[] = {
        {L"", 1},
        {L"select count(*) from litera_info;", 0},
        {L"show tables", 0},
        {L"select * from no_such_table", 0x20001F7A},
        {L"select (select 1 union select 2)", 0x20001F7A},
        {L"delete from category_litera", kBadParameter},
        {L"update litera_info set title = ''", kBadParameter},
        {L"drop table task", kBadParameter},
        {L"select 1; delete from category_litera", kBadParameter},
        {L"select * from litera_info into outfile '/tmp/lumio-rows'", kBadParameter},
        {L"select 1 /*!99999 ; delete from category_litera */", kBadParameter},
    };
    for (const SCase& c : cases) {
        SFrame r = main.Call(10225, Args().Ws(c.sql));
        EXPECT_EQ(r.result, c.result) << WideToUtf8(c.sql);
        EXPECT_TRUE(r.body.empty());
    }
    EXPECT_EQ(Total(L"ALL", kNoConditions), kRecords);
}

// A file the server's account can read stays out of reach: a statement that reads it would
// tell its content bit by bit through its result or its run time.
TEST_F(LibrarySearch, StatementsCannotReadFilesOutsideTheDatabase) {
    const std::string secret = Root() + "/outside-secret.txt";
    {
        FILE* f = fopen(secret.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs("s3cret", f);
        fclose(f);
    }
    const std::wstring q = L"('" + Utf8ToWide(secret) + L"')";
    const std::wstring reads[] = {
        L"select if(load_file" + q + L" = 's3cret', (select 1 union select 2), 1)",
        L"select LOAD_FILE /* */ " + q + L" is null",
        L"select `load_file`" + q,
    };
    for (const std::wstring& sql : reads) {
        SFrame r = main.Call(10225, Args().Ws(sql));
        EXPECT_EQ(r.result, kBadParameter) << WideToUtf8(sql);
    }
}

// What the statement check lets through, without a server.
TEST(ReadOnlyStatement, OneSelectOrShowAndNothingElse) {
    struct SCase {
        const wchar_t* sql;
        bool accepted;
    };
    const SCase cases[] = {
        {L"select 1", true},
        {L"  SELECT title FROM litera_info WHERE title = 'a;b' ;  ", true},
        {L"select 'it''s; fine', \"x\\\";y\" -- a comment; here\n", true},
        {L"select /* ; */ 1 # ; delete\n", true},
        {L"Show Tables;", true},
        {L"(select 1)", true},
        {L"select 1;;", true},
        {L"select 1; select 2", false},
        {L"select 1 /*! ; drop table task */", false},
        {L"select 1 /*M!100000 ; drop table task */", false},
        {L"select * from task for update", false},
        {L"select * from task lock in share mode", false},
        {L"select 1 into @x", false},
        {L"select load_file('/etc/passwd')", false},
        {L"select `LOAD_FILE`('/etc/passwd')", false},
        {L"select 'load_file(x)' as t", true},
        {L"select 'unterminated", false},
        {L"select 1 /* unterminated", false},
        {L"insert into task values (1)", false},
        {L"with t as (select 1) select * from t", false},
        {L"   ", false},
    };
    for (const SCase& c : cases) EXPECT_EQ(IsSingleReadOnlyStatement(c.sql), c.accepted) << WideToUtf8(c.sql);
}

// Searches over all units answer what reading every link of the scope and then its record
// finds: the same links in the same order, and as many. The reference statement is run on the
// database the server leaves.
TEST_F(LibrarySearch, SearchesAnswerWhatReadingEveryLinkFinds) {
    const std::vector<std::vector<std::wstring>> queries = {
        {L"sTitle", L"量子", L"AND"},
        {L"sTitle", L"quantum computing", L"AND"},  // mixed case, across a word break
        {L"sTitle", L"子", L"AND"},
        {L"sTitle", L"Q", L"OR"},
        {L"sTitle", L"ing f", L"AND"},
        {L"sTitle", L"没有这个题名", L"AND"},
        {L"sTitle", L"50%", L"AND"},
        {L"sTitle", L"f_c", L"AND"},
        {L"sTitle", L"量子", L"AND", L"sTitle", L"Computing", L"NOT"},
        {L"sTitle", L"Computing", L"NOT"},
        {L"sTitle", L"quantum", L"AND", L"sAuthors", L"作者", L"OR"},
    };
    // "record|folder" of each hit, in the order given; then the total and a page of two at 1.
    auto answer = [&](const std::vector<std::wstring>& conditions, int recycle) {
        std::string out;
        SFrame r = main.Call(10226, Args().Ws(kTitler).Ws(L"ALL").List(conditions).Ws(L"").Ws(L"").I32(recycle));
        EXPECT_EQ(r.result, 0);
        std::vector<std::string> hits;
        for (const SLiteratureInfoEx& l : Body(r.body).Recs<SLiteratureInfoEx>())
            hits.push_back(WideToUtf8(l.sLiterGuid) + "|" + WideToUtf8(l.sCategoryGuid));
        r = main.Call(10227, Args().Ws(kTitler).Ws(L"ALL").List(conditions).I32(recycle));
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(Body(r.body).I32(), static_cast<int>(hits.size()));
        r = main.Call(10226, Args().Ws(kTitler).Ws(L"ALL").List(conditions).Ws(L"1").Ws(L"2").I32(recycle));
        std::vector<std::string> page;
        for (const SLiteratureInfoEx& l : Body(r.body).Recs<SLiteratureInfoEx>())
            page.push_back(WideToUtf8(l.sLiterGuid) + "|" + WideToUtf8(l.sCategoryGuid));
        const size_t from = std::min<size_t>(1, hits.size()), to = std::min<size_t>(3, hits.size());
        EXPECT_EQ(page, std::vector<std::string>(hits.begin() + from, hits.begin() + to));
        for (const std::string& h : hits) out += h + "\n";
        return out;
    };
    std::vector<std::string> answers;
    for (const auto& q : queries)
        for (int recycle : {0, 1}) answers.push_back(answer(q, recycle));
    auto records = [](const std::string& hits) {
        std::string out;
        for (size_t at = 0; at < hits.size(); at = hits.find('\n', at) + 1) out += hits.substr(at, 3) + " ";
        return out;
    };
    // What the library holds: live links only unless recycled ones are asked for, a record once
    // for each of its folders, in the order of the links.
    EXPECT_EQ(records(answers[0]), "T01 ");
    EXPECT_EQ(records(answers[1]), "T04 T01 ");
    EXPECT_EQ(records(answers[2]), "T02 T02 T01 ");
    EXPECT_EQ(records(answers[4]), "T11 T01 ");
    EXPECT_EQ(records(answers[7]), "T07 T04 T03 T02 T02 T01 ");
    EXPECT_EQ(records(answers[12]), "T08 ");
    EXPECT_EQ(records(answers[14]), "T08 ");

    server.Signal(SIGTERM);
    ASSERT_NE(server.Wait(kDeadline), -1);
    const std::string reference = InDatabase([&](DBClient* db) {
        MYSQL* conn = db->GetConnect();
        std::string out;
        for (const auto& q : queries)
            for (int recycle : {0, 1}) {
                std::vector<std::wstring> conditions = q;
                Sql where;
                db->BuildResearchCondition(where, conditions, conn);
                db->BuildResearchScope(L"ALL", L"ALL", where, kTitler, &recycle, conn);
                const std::string sql = WideToUtf8(
                    (Sql(L"select c_l.literature_id, c_l.category_id from category_litera as c_l left join vun_info as "
                         L"c on c_l.vun_id = c.vun_id left join litera_info as l on c_l.literature_id = "
                         L"l.literature_id") +
                     where + L" AND l.literature_id IS NOT NULL order by c_l.category_litera_id")
                        .Str());
                if (mysql_real_query(conn, sql.data(), sql.size()) != 0) return std::string("failed: ") + mysql_error(conn);
                MYSQL_RES* res = mysql_store_result(conn);
                while (MYSQL_ROW row = mysql_fetch_row(res)) out += std::string(row[0]) + "|" + row[1] + "\n";
                mysql_free_result(res);
                out += "--\n";
            }
        db->ReleaseConnect(conn);
        return out;
    });
    std::string expected;
    for (const std::string& a : answers) expected += a + "--\n";
    EXPECT_EQ(expected, reference);
}
