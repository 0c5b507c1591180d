// The storage core: settings, the statement builder, the pool, escaping, transactions.

#include <gtest/gtest.h>
#include <mysql.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <type_traits>

#include "Code/RecordVault/Storage/DbSettings.h"
#include "Code/RecordVault/Storage/Md5Helper.h"
#include "Code/RecordVault/Storage/SqlBuilder.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Code/RecordVault/Storage/tests/support/StorageHarness.h"
#include "Platform/Base/Root.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

using namespace storage_test;

// Statement text is made of literals and escaped values only: nothing read at run time
// becomes statement text without passing through the driver's escaping.
static_assert(!std::is_constructible_v<Sql, std::wstring>);
// A pointer is refused although a literal such as Sql(L"4") compiles: a literal still has its
// array type, while a pointer could lead to text built at run time.
static_assert(!std::is_constructible_v<Sql, const wchar_t*>);
static_assert(!std::is_convertible_v<std::wstring, Sql>);
// The cast picks the AddColumn overload that takes a value and a mask; the check then shows that
// it cannot be called with a pointer as column name and a std::wstring as value.
static_assert(!std::is_invocable_v<
              decltype(static_cast<void (CSqlBuilder::*)(const Sql&, const Sql&, int)>(&CSqlBuilder::AddColumn)),
              CSqlBuilder&, const wchar_t*, std::wstring, int>);

TEST(SqlBuilder, WritesTheFourKinds) {
    CSqlBuilder ins(L"db_version", CSqlBuilder::kInsert);
    ins.AddColumn(L"verson_id", 1);
    ins.AddColumn(L"version_number", 9);
    EXPECT_EQ(ins.ToSql().Str(), L"insert into db_version (verson_id,version_number) values (1,9)");
    // On an insert, conditions do not become a where clause but the assignments after ON DUPLICATE
    // KEY UPDATE. ToSql does not use the builder up, so this adds to the statement already
    // checked.
    ins.AddCondition(L"version_number", 9);
    ins.AddCondition(L"x", Sql::Text(nullptr, L"a"));  // no connection: an empty text
    EXPECT_EQ(ins.ToSql().Str(),
              L"insert into db_version (verson_id,version_number) values (1,9) ON DUPLICATE KEY UPDATE "
              L"version_number=9 , x=''");

    // The mask 6 is binary 110. A column is written when its own mask shares a bit with it: 2 and
    // 4 do, 8 and 16 do not. Column "e", given without a mask, is written.
    CSqlBuilder upd(L"t", CSqlBuilder::kUpdate, 6);
    upd.AddColumn(L"a", Sql::QuotedNumber(1), 2);
    upd.AddColumn(L"b", 2, 4);
    upd.AddColumn(L"c", 3, 8);           // outside the mask
    upd.AddColumn(L"d", Sql(L"4"), 16);  // outside the mask
    upd.AddColumn(L"", 5);               // no name
    upd.AddColumn(L"e", Sql(L"now()"));
    upd.AddCondition(L"id", Sql(L"'k'"));
    upd.AddCondition(L"n", 0);
    EXPECT_EQ(upd.ToSql().Str(), L"update t set a='1',b=2,e=now() where id='k' and n=0");

    CSqlBuilder del(L"t", CSqlBuilder::kDelete);
    // A delete without conditions ends in a bare "where", which the server rejects as a syntax
    // error, so a forgotten condition cannot empty the table.
    EXPECT_EQ(del.ToSql().Str(), L"delete from t where ");
    CSqlBuilder sel(L"t", CSqlBuilder::kSelect);
    // A select without columns gives an empty text, which ZyMysqlQuery refuses.
    EXPECT_EQ(sel.ToSql().Str(), L"");
    sel.AddSelectColumn(L"a");
    sel.AddSelectColumn(L"b");
    sel.AddSelectColumn(L"c");
    sel.AddCondition(L"k", Sql(L"'v'"));
    EXPECT_EQ(sel.ToSql().Str(), L"select a, b, c from t where k='v'");
    // Reset also drops the old conditions; otherwise k='v' would show up in the delete.
    sel.Reset(L"u", CSqlBuilder::kDelete);
    sel.AddCondition(L"k", 1);
    EXPECT_EQ(sel.ToSql().Str(), L"delete from u where k=1");
}

TEST(SqlText, PiecesJoinAndNamesComeFromAFixedList) {
    // Number writes bare digits and QuotedNumber puts them in quotes; neither needs a connection,
    // as digits and a sign need no escaping.
    Sql s = Sql(L"select ") + Sql::Number(-12) + L", " + Sql::QuotedNumber(7);
    s += L" from t";
    EXPECT_EQ(s.Str(), L"select -12, '7' from t");
    EXPECT_EQ(Sql::Join({Sql(L"a"), Sql::Number(1), Sql(L"b")}, L", ").Str(), L"a, 1, b");
    EXPECT_TRUE(Sql::Join({}, L",").empty());
    // The blanks on both sides let the piece be joined to its neighbours without running into
    // them.
    EXPECT_EQ(Sql::EqualNumber(L"n", -3).Str(), L" n = '-3' ");
    // OneOf is the way for a run-time name to become statement text. It must equal a listed name
    // exactly; otherwise the result is empty, and the caller has to handle that.
    EXPECT_EQ(Sql::OneOf(L"title", {L"title", L"author"}).Str(), L"title");
    EXPECT_TRUE(Sql::OneOf(L"title; drop table t", {L"title", L"author"}).empty());
}

TEST(StorageHelpers, GuidMd5AndQuotes) {
    std::wstring g = CreateGuidString();
    ASSERT_EQ(g.size(), 32u);
    EXPECT_EQ(g.find_first_not_of(L"0123456789ABCDEF"), std::wstring::npos);
    EXPECT_NE(g, CreateGuidString());
    // Random GUIDs (version 4, the standard variant), all different across many pages of the
    // random bytes they are made of, and a forked process's differ from its parent's.
    std::set<std::wstring> made;
    for (int i = 0; i < 2000; ++i) {
        const std::wstring one = CreateGuidString();
        ASSERT_EQ(one.size(), 32u);
        // Without dashes, index 12 is the version digit and index 16 the variant digit, whose two
        // top bits are 10, hence 8, 9, A or B.
        EXPECT_EQ(one[12], L'4') << vemo::text::WideToUtf8(one);
        EXPECT_NE(std::wstring(L"89AB").find(one[16]), std::wstring::npos) << vemo::text::WideToUtf8(one);
        made.insert(one);
    }
    EXPECT_EQ(made.size(), 2000u);
    int link[2];
    ASSERT_EQ(pipe(link), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string theirs = vemo::text::WideToUtf8(CreateGuidString());
        // The child leaves with _exit, so it neither runs the remaining tests nor the parent's
        // exit handlers and buffered output.
        _exit(write(link[1], theirs.data(), theirs.size()) == 32 ? 0 : 1);
    }
    // The parent closes its copy of the write end first; otherwise the read would wait forever if
    // the child ended without writing.
    close(link[1]);
    // One byte more than is read, all zero, so the text is always terminated.
    char theirs[33] = {};
    EXPECT_EQ(read(link[0], theirs, 32), 32);
    close(link[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Random bytes buffered before the fork would exist in both processes, and both would then
    // make the same next GUID.
    EXPECT_NE(std::string(theirs), vemo::text::WideToUtf8(CreateGuidString()));

    CMd5Helper md5;
    std::wstring out = L"unchanged";
    // Here 1 is success and 0 means nothing was done, the reverse of the database codes. Empty
    // input leaves `out` as it was.
    EXPECT_EQ(md5.GetStringMd5(L"", out), 0);
    EXPECT_EQ(out, L"unchanged");
    EXPECT_EQ(md5.GetStringMd5(L"abc", out), 1);
    EXPECT_EQ(out, L"900150983CD24FB0D6963F7D28E17F72");  // RFC 1321
    EXPECT_EQ(md5.GetStringMd5(L"中文", out), 1);
    EXPECT_EQ(out, L"A7BAC2239FCDCB3A067903D8077C4A07");

    std::wstring q = L"O'Brien";
    EXPECT_EQ(DoubleApostrophes(q), L"O''Brien");
    std::wstring plain = L"plain";
    EXPECT_EQ(DoubleSingleQuotes(plain), L"plain");

    int v = 7;
    EXPECT_TRUE(storage_detail::ParseInt("-12", 3, v));
    EXPECT_EQ(v, -12);
    // The whole text must be a number: "12a" is refused rather than read as 12.
    EXPECT_FALSE(storage_detail::ParseInt("12a", 3, v));
    EXPECT_FALSE(storage_detail::ParseInt("", 0, v));
    EXPECT_FALSE(storage_detail::ParseInt("99999999999", 11, v));
    // None of the three failures touched `v`: neither the trailing letter, nor the empty text, nor
    // the value beyond an int's 2147483647.
    EXPECT_EQ(v, -12);
}

// Which statements the room on the disk holds back, and which failures of the engine (their
// numbers and texts as the engine gives them) were for want of room.
TEST(DiskRoom, ChangesAreToldFromOtherStatementsAndRoomFailuresFromOthers) {
    using storage_detail::ChangesRows;
    // Leading blanks, tabs and line breaks are skipped, and letter case does not matter.
    for (const char* change : {"insert into t values (1)", "  UPDATE t set a = 1", "replace into t values (1)",
                               "delete from t", "\n\tInsert ignore into t values (1)"})
        EXPECT_TRUE(ChangesRows(change, std::strlen(change))) << change;
    // The keyword must be a whole word, so "inserted" does not count as insert. Commit and
    // rollback are not held back either, which lets a transaction end when room is short.
    for (const char* other : {"select * from t", "savepoint batch_rows", "rollback to savepoint t1", "commit",
                              "create table t (a int)", "inserted", "", "   "})
        EXPECT_FALSE(ChangesRows(other, std::strlen(other))) << other;

    using storage_detail::IsRoomFailure;
    EXPECT_TRUE(IsRoomFailure(1114, "The table 'litera_info' is full"));
    EXPECT_TRUE(IsRoomFailure(1021, "Disk full (./x); waiting for someone to free some space..."));
    EXPECT_TRUE(IsRoomFailure(20, "Disk got full writing '.(temporary)' (Errcode: 28 \"No space left on device\")"));
    // Error 1026 alone does not decide: the same number counts as lack of room with errno 28 in
    // its text and as another failure with errno 5 in the next line.
    EXPECT_TRUE(IsRoomFailure(1026, "Error writing file './zy/t.ibd' (errno: 28 \"No space left on device\")"));
    EXPECT_FALSE(IsRoomFailure(1026, "Error writing file './zy/t.ibd' (errno: 5 \"Input/output error\")"));
    EXPECT_FALSE(IsRoomFailure(1062, "Duplicate entry '1' for key 'PRIMARY'"));
    // A null text must be tolerated, as the number may come without one.
    EXPECT_FALSE(IsRoomFailure(1406, nullptr));
}

TEST(DbSettingsFile, KeysDefaultsAndMissingFile) {
    const std::string path = vemo::platform::RootDir() + "/settings.ini";
    {
        // The block closes the stream, so the text is on disk before the file is loaded.
        std::ofstream f(path);
        // The section name is matched in exactly this spelling; under another one the connect
        // count would fall back to its default of 10 instead of 4.
        f << "[database]\nip=db.example\nport=notanumber\nuser=alice\ndbname=lumio\nconcount=3\n"
             "[conmmunication]\nsocketpool_connect_count=4\n";
    }
    SDbSettings s;
    EXPECT_TRUE(LoadDbSettingsFile(path, s));
    EXPECT_EQ(s.sIp, "db.example");
    EXPECT_EQ(s.nPort, 3306);  // a bad number takes its default
    EXPECT_EQ(s.sUser, "alice");
    EXPECT_EQ(s.sPassword, "");  // no built-in password
    EXPECT_EQ(s.sDbName, "lumio");
    EXPECT_EQ(s.nConCount, 3);
    EXPECT_EQ(s.nSocketPoolConnectCount, 4);

    testing::internal::CaptureStderr();
    SDbSettings d;
    // False means that no file was read, yet the settings are usable: every value checked below is
    // filled with its default.
    EXPECT_FALSE(LoadDbSettingsFile(vemo::platform::RootDir() + "/missing.ini", d));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("读取配置文件失败，配置信息使用默认值..."), std::string::npos) << err;
    EXPECT_EQ(d.sIp, "localhost");
    EXPECT_EQ(d.nPort, 3306);
    EXPECT_EQ(d.sUser, "root");
    EXPECT_EQ(d.sDbName, "zy");
    EXPECT_EQ(d.nConCount, 20);
    EXPECT_EQ(d.nSocketPoolConnectCount, 10);
}

// A password written in the settings as it is: sealed in the file for this account, every other
// line kept, and opened again from the sealed form at the next read; a password with the
// characters of an ini line (";", "=", "#", quotes, blanks) survives both.
TEST(DbSettingsFile, ThePasswordIsSealedInTheFileAndOpenedAgain) {
    const std::string path = vemo::platform::RootDir() + "/sealed.ini";
    // An ordinary ini reader could cut this value at ";" or "#", split it at the second "=" or
    // strip the quotes.
    const std::string password = "p;w=\"x\" y#1";
    const std::string before = "; the shared library's server\n[database]\nip=db.example\npassword=" + password +
                               "\nuser=alice\n";
    vemo::test::WriteFile(path, before);
    SDbSettings s;
    ASSERT_TRUE(LoadDbSettingsFile(path, s));
    // Works on both sides: the file gets the sealed form, while the settings in memory keep the
    // readable password.
    SealDbPassword(path, s);
    EXPECT_EQ(s.sPassword, password);
    const std::string after = vemo::test::ReadFile(path);
    EXPECT_EQ(after.find("p;w"), std::string::npos) << after;
    EXPECT_NE(after.find("; the shared library's server"), std::string::npos) << after;
    EXPECT_NE(after.find("password=protected:"), std::string::npos) << after;

    SDbSettings again;
    ASSERT_TRUE(LoadDbSettingsFile(path, again));
    EXPECT_EQ(again.sIp, "db.example");
    EXPECT_EQ(again.sUser, "alice");
    // After loading a sealed file this call is what opens the password, so it has to follow each
    // load before the password is used.
    SealDbPassword(path, again);
    EXPECT_EQ(again.sPassword, password);
    // A second sealing would change the text, so an equal file shows that it was not rewritten
    // with other contents.
    EXPECT_EQ(vemo::test::ReadFile(path), after);  // a sealed password is left as it stands
}

TEST_F(StorageTest, ValuesSurviveTheRoundTripUnchanged) {
    const std::wstring user = TestUser();
    // The second value needs its explicit length of 10, since a literal with a NUL would otherwise
    // be cut to "nul".
    const std::wstring values[] = {
        L"O'Brien \"quote\" back\\slash",
        std::wstring(L"nul\0inside", 10),
        L"emoji \U0001F4DA\U0001F393 and CJK Ext-B \U00020000\U0002A6D6",
        L"中文标题 — naïve",
        L"'; drop table vun_info; --",
    };
    // An ASSERT in here leaves only the lambda, not the test; the row counts below then fail if an
    // insert did not happen.
    OnWorker([&] {
        storage_detail::OperationScope op;
        ASSERT_TRUE(op);
        for (size_t i = 0; i < std::size(values); ++i) {
            std::wstring id = user + std::to_wstring(i);
            ASSERT_EQ(db()->ExecuteAll(op.conn(), L"insert into vun_info (vun_id, user_id, vun_name) values (" +
                                                      Sql::Text(op.conn(), id) + L", " + Sql::Text(op.conn(), user) +
                                                      L", " + Sql::Text(op.conn(), values[i]) + L")"),
                      0);
        }
    });
    for (size_t i = 0; i < std::size(values); ++i) {
        // The ids are the user name and the index, so each value is read back by its own key. The
        // result is compared as wide text, which would reveal a cut at the NUL or a lost four-byte
        // character.
        auto rows = Rows(L"select vun_name from vun_info where vun_id = '" + user + std::to_wstring(i) + L"'");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(vemo::text::Utf8ToWide(rows[0][0]), values[i]) << i;
    }
    // Names differing only in four-byte characters are different names.
    EXPECT_EQ(Cell(L"select count(*) from vun_info where user_id = '" + user + L"' and vun_name = 'emoji \U0001F4DA\U0001F4DA and CJK Ext-B \U00020000\U0002A6D6'"), "0");
}

TEST_F(StorageTest, EscapingEdgeCases) {
    storage_detail::OperationScope op;
    ASSERT_TRUE(op);
    EXPECT_EQ(Sql::Escaped(op.conn(), L"").Str(), L"");
    // Without a connection the result is empty, never the unescaped text.
    EXPECT_EQ(Sql::Escaped(nullptr, L"x").Str(), L"");
    EXPECT_EQ(Sql::Escaped(op.conn(), L"a'b\\c").Str(), L"a\\'b\\\\c");
    EXPECT_EQ(Sql::Equal(op.conn(), L"user_id", L"o'b").Str(), L" user_id = 'o\\'b' ");
    EXPECT_EQ(Sql::Text(op.conn(), std::wstring(L"a\0b", 3)).Str(), L"'a\\0b'");
    // The percent sign and the underscore are left alone, so in a LIKE pattern an escaped value
    // still acts as a wildcard.
    EXPECT_EQ(Sql::Escaped(op.conn(), L"50%_\"x\"").Str(), L"50%_\\\"x\\\"");
    EXPECT_EQ(db()->ZyMysqlQuery(nullptr, L"select 1"), DB_ERR_BAD_STATEMENT);
    EXPECT_EQ(db()->ZyMysqlQuery(op.conn(), L""), DB_ERR_BAD_STATEMENT);
    // Three different refusals: a null connection and an empty text are bad statements, while a
    // statement the server rejects is a failed query.
    EXPECT_EQ(db()->ZyMysqlQuery(op.conn(), L"select * from no_such_table"), DB_ERR_QUERY_FAILED);
    EXPECT_EQ(db()->IsTableFieldExists(op.conn(), L"vun_info", L"parent_id"), 1);
    EXPECT_EQ(db()->IsTableFieldExists(op.conn(), L"vun_info", L"no_column"), 0);
}

TEST_F(StorageTest, MultiStatementTextsFailOnAnyStatement) {
    const std::wstring user = TestUser();
    storage_detail::OperationScope op;
    ASSERT_TRUE(op);
    // The second statement fails: the call fails and the connection stays usable.
    EXPECT_EQ(db()->ExecuteAll(op.conn(), Sql(L"insert into task (user_id, table_name, operation_type, guid) values (") +
                                              Sql::Text(op.conn(), user) +
                                              L", 't', '0', 'g'); insert into no_such_table values (1)"),
              DB_ERR_QUERY_FAILED);
    // Both result sets must be read to the end; one left pending would make the next query on this
    // connection fail.
    EXPECT_EQ(db()->ExecuteAll(op.conn(), L"select 1; select 2"), 0);
    // Outside a transaction the first insert is kept although the second statement failed, hence
    // 1.
    EXPECT_EQ(Cell(L"select count(*) from task where user_id = '" + user + L"'"), "1");

    // The same pattern inside a transaction: the insert succeeds, the select fails, and the
    // failure has to undo both.
    MysqlTransaction t(op.conn());
    EXPECT_EQ(t.ExecuteSql(Sql(L"insert into task (user_id, table_name, operation_type, guid) values (") +
                           Sql::Text(op.conn(), user) + L", 't', '1', 'g'); select * from no_such_table"),
              DB_ERR_QUERY_FAILED);
    EXPECT_EQ(t.ExecuteSql(Sql(L"select 1")), DB_ERR_QUERY_FAILED);  // nothing runs after a failure
    // Finish reports the earlier failure and rolls back, so its result must be checked even when
    // the last statement looks harmless.
    EXPECT_NE(t.Finish(), 0);
    EXPECT_EQ(Cell(L"select count(*) from task where user_id = '" + user + L"'"), "1");  // rolled back
}

TEST_F(StorageTest, TransactionCommitsOrRollsBack) {
    const std::wstring user = TestUser();
    storage_detail::OperationScope op;
    ASSERT_TRUE(op);
    {
        // There is no call to Finish in this test: the destructor ends the transaction at the
        // closing brace, by a commit if every statement succeeded.
        MysqlTransaction t(op.conn());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(t.ExecuteSql(Sql(L"insert into task (user_id, table_name, operation_type, guid) values (") +
                                   Sql::Text(op.conn(), user) + L", 't', '0', 'g')"),
                      0);
    }
    EXPECT_EQ(Cell(L"select count(*) from task where user_id = '" + user + L"'"), "3");
    {
        MysqlTransaction t(op.conn());
        // The delete itself succeeds; the failing statement after it makes the destructor roll
        // back, which is why the count is 3 again.
        t.ExecuteSql(Sql(L"delete from task where user_id = ") + Sql::Text(op.conn(), user));
        t.ExecuteSql(Sql(L"this is no statement"));
    }
    EXPECT_EQ(Cell(L"select count(*) from task where user_id = '" + user + L"'"), "3");
    // A transaction without a connection runs nothing.
    MysqlTransaction none(nullptr);
    // Answers an error instead of using the null connection.
    EXPECT_NE(none.ExecuteSql(Sql(L"select 1")), 0);
}

TEST_F(StorageTest, ReleasedConnectionIsRolledBackAndDrained) {
    const std::wstring user = TestUser();
    MYSQL* conn = nullptr;
    {
        storage_detail::OperationScope op;
        ASSERT_TRUE(op);
        // Kept only to compare pointers once the scope has given the connection back.
        conn = op.conn();
        // Left mid-transaction with unread result sets, as an operation that threw would.
        ASSERT_EQ(mysql_query(conn, "start transaction"), 0);
        ASSERT_EQ(db()->ZyMysqlQuery(conn, Sql(L"insert into task (user_id, table_name, operation_type, guid) values (") +
                                               Sql::Text(conn, user) + L", 't', '0', 'g')"),
                  0);
        // Three result sets are left unread. Without draining them, the next user of the
        // connection would get an "out of sync" error from the client library.
        ASSERT_EQ(db()->ZyMysqlQuery(conn, L"select 1; select 2; select 3"), 0);
    }
    // The same connection comes out next, clean: no open transaction, no pending result.
    storage_detail::OperationScope again;
    // The later checks mean something only if this is the very connection left dirty, so the test
    // stops when the pool hands out another.
    ASSERT_EQ(again.conn(), conn);
    EXPECT_EQ(conn->server_status & SERVER_STATUS_IN_TRANS, 0u);
    // The insert was never committed, so 0 shows that the release rolled it back rather than
    // committing.
    EXPECT_EQ(Cell(L"select count(*) from task where user_id = '" + user + L"'"), "0");
    EXPECT_EQ(db()->ExecuteAll(conn, L"select 1"), 0);
}

TEST_F(StorageTest, PoolGivesEveryConnectionBackAndGrowsToItsLimit) {
    const int before = db()->PoolSize();
    std::vector<MYSQL*> taken;
    // This test takes connections straight from the pool instead of through OperationScope, so it
    // starts and ends the client library's thread state itself.
    MysqlThreadInit();
    for (;;) {
        MYSQL* c = db()->GetConnect();
        if (!c) break;
        taken.push_back(c);
        // Ends the loop with a failure if the pool were to grow past its limit of 100 without ever
        // answering null.
        ASSERT_LE(taken.size(), 100u);
    }
    EXPECT_EQ(db()->OpenedCount(), 100);
    EXPECT_EQ(static_cast<int>(taken.size()), db()->PoolSize());
    // Every connection taken: an operation fails at once.
    int count = -1;
    // Fails with its own code while the pool is empty; if it waited, the test would hang, since
    // this thread holds all the connections.
    EXPECT_EQ(db()->GetRecycleVunNum(count, TestUser()), DB_ERR_NO_CONNECTION);
    db()->ReleaseConnect(nullptr);
    db()->ReleaseConnect(reinterpret_cast<MYSQL*>(0x1));  // unknown: nothing changes
    // Still null, so neither the null pointer nor the unknown one was taken in as a free
    // connection.
    EXPECT_EQ(db()->GetConnect(), nullptr);
    for (MYSQL* c : taken) db()->ReleaseConnect(c);
    MysqlThreadEnd();
    EXPECT_GE(db()->PoolSize(), before);
    EXPECT_EQ(db()->GetRecycleVunNum(count, TestUser()), 0);
    EXPECT_EQ(count, 0);

    // Operations from many threads at once all get their connection back.
    std::atomic<int> failures{0};
    // Eight threads with 20 operations each make 160, more than the pool's limit, so connections
    // that were not returned would run it dry.
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                int n = 0;
                // Each thread asks for a user of its own. The thread number is captured by value,
                // as the loop variable changes while the threads run.
                if (db()->GetRecycleVunNum(n, TestUser(std::to_wstring(t))) != 0) ++failures;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    int free = 0;
    MysqlThreadInit();
    // Taking every connection again and counting them shows whether one was lost: the number must
    // equal the pool's size.
    std::vector<MYSQL*> again;
    while (MYSQL* c = db()->GetConnect()) again.push_back(c);
    free = static_cast<int>(again.size());
    for (MYSQL* c : again) db()->ReleaseConnect(c);
    MysqlThreadEnd();
    EXPECT_EQ(free, db()->PoolSize());
}
