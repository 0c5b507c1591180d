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
    MYSQL* conn = db->GetConnect();
    std::string out = "seeded";
    for (const std::string& sql : statements)
        if (mysql_real_query(conn, sql.data(), sql.size()) != 0) out = sql.substr(0, 40) + ": " + mysql_error(conn);
    db->ReleaseConnect(conn);
    return out;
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
