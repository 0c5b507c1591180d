// Journal tables through the probe program, checked against the file with the stock sqlite3
// program after every operation.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

#include "Code/ManuscriptPost/tests/ProductFolder.h"
#include "Common/CipherDb/CipherDb.h"

namespace vemo::test {
namespace {

namespace fs = std::filesystem;

// Runs the journal table code in a child process and compares two results: the lines it prints and
// what sqlite3 then reads from the database file. The fixture writes this configuration and a
// three-row journals.db; Edit then passes a script to the probe, which loads the tables from disk
// at each start, so state passes between runs through the files alone. Some tests hold a lock from
// this process or damage the file first, to see that a failed load or commit leaves the stored
// rows as they were. The busy time-out reaches the probe through the environment, so it has to be
// set before the probe starts.
const char* kConfig = R"(<root>
<sqls><sql id="ca">create table journal(p_id text, name text, n integer)</sql>
<sql id="cb">create table favourite(p_id text, note text)</sql>
<sql id="sb">select * from favourite order by p_id</sql></sqls>
<DatabaseTables>
<DatabaseTable id="j" filename="journals.db" tablename="journal" sqlCreate="ca"/>
<DatabaseTable id="f" filename="user\fav.db" tablename="favourite" sqlCreate="cb" sqlSelect="sb"/>
<DatabaseTable id="j" filename="other.db" tablename="journal" sqlCreate="ca"/>
<DatabaseTable id="bad" filename="..\outside.db" tablename="x" sqlCreate="ca"/>
</DatabaseTables>
<DbDelRelations><DbDelRelation db1="j" db2="f"/><DbDelRelation db1="j" db2="missing"/></DbDelRelations>
</root>)";

// Returns the standard output alone: the exit status is dropped and a failed start gives an empty
// string. A caller that needs the status or the error text adds "echo status=$?" or "2>&1" to the
// command.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// The SQL stands between double quotes in a shell command, so it may hold single quotes and line
// breaks, but a double quote, a dollar sign or a backtick would be taken by the shell.
std::string Sqlite(const fs::path& db, const std::string& sql) {
    return Shell("sqlite3 '" + db.string() + "' \"" + sql + "\"");
}

// Runs the script against table "j" in one probe process. The status is 1 as soon as one command
// of the script is refused, even when others succeed.
std::string Edit(const std::string& script, int* status = nullptr) {
    fs::path file = Root() / "script.txt";
    WriteFile(file, script);
    return ProgramOutput("host-manuscriptpost-probe", {"edit", "j", file.string()}, status);
}

class JournalTables : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(ProductDir() / "config.xml", kConfig);
        fs::create_directories(ProductDir() / "user");
        // Two rows share the key 1000000009 on purpose: the file holds three rows while the loaded
        // table counts two, the first of the pair being kept out of any doubt only in the file's
        // own listing.
        Sqlite(db, "create table journal(p_id text, name text, n integer);"
                   "insert into journal values('1000000005','Acta',3),('1000000009','Beta',9),('1000000009','dup',1);");
    }
    fs::path db = ProductDir() / "journals.db";
    fs::path fav = ProductDir() / "user" / "fav.db";
};

TEST_F(JournalTables, EveryOperationReachesTheFile) {
    // The fields are id, rows, columns and the largest key. The second "j" of the configuration
    // adds no line, an empty table reports 1000000001, and "bad", whose path climbs out of the
    // product folder, is listed with nothing loaded and no file made.
    EXPECT_EQ(ProgramOutput("host-manuscriptpost-probe", {"tables"}),
              "j\t2\t3\t1000000009\nf\t0\t2\t1000000001\nbad\t0\t0\t0\n");
    EXPECT_TRUE(fs::exists(fav));  // made by its create statement
    EXPECT_FALSE(fs::exists(ProductDir().parent_path() / "outside.db"));
    // Ordering by rowid shows the stored order, so a row that was deleted and written again
    // instead of updated in place could show up as moved.
    const std::string q = "select p_id, name, n from journal order by rowid";
    struct Step {
        const char* script;
        const char* printed;
        const char* file;
    } steps[] = {
        {"insert name=Gamma's;n=4\n", "inserted 1000000010\ncommitted\ninsert 2\n",
         "1000000005|Acta|3\n1000000009|Beta|9\n1000000009|dup|1\n1000000010|Gamma's|4\n"},
        // Only the named column changes; the others keep their values.
        {"update 1000000005 n=30\n", "updated 1000000005 1000000005\ncommitted\nupdate 1\n",
         "1000000005|Acta|30\n1000000009|Beta|9\n1000000009|dup|1\n1000000010|Gamma's|4\n"},
        // A key change finds the stored row by its old key.
        {"rekey 1000000010 42\n", "updated 1000000010 42\ncommitted\nrekey 1\n",
         "1000000005|Acta|30\n1000000009|Beta|9\n1000000009|dup|1\n42|Gamma's|4\n"},
        {"delete 1000000009\n", "deleted 1000000009\ncommitted\ndelete 1\n",
         "1000000005|Acta|30\n42|Gamma's|4\n"},
        {"begin\nbegin\ninsert p_id=7;name=N\nend\nupdate 7 name=M\nend\n",
         "begin 1\nbegin 2\ninserted 7\ninsert 2\nend 1\nupdated 7 7\nupdate 1\ncommitted\nend 1\n",
         "1000000005|Acta|30\n42|Gamma's|4\n7|M|\n"},
    };
    // The steps build on one another, as each starts from the file the last one left. The number
    // after "insert" is the zero-based row index: Gamma's is row 2 because the doubled key counts
    // once in memory. Deleting 1000000009 removes both stored rows. In the nested step the inner
    // "end" reports success without "committed"; the outer one commits.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.script);
        int status = -1;
        EXPECT_EQ(Edit(s.script, &status), s.printed);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(Sqlite(db, q), s.file);
    }
    // The largest key follows the rows: with 1000000009 deleted and 42 and 7 present, it falls
    // back to 1000000005.
    EXPECT_EQ(ProgramOutput("host-manuscriptpost-probe", {"tables"}).substr(0, 16), "j\t3\t3\t1000000005");
}

TEST_F(JournalTables, RefusedChangesPrintTheirFailureAndLeaveTheFile) {
    const std::string before = Sqlite(db, "select * from journal");
    struct {
        const char* script;
        const char* printed;
    } cases[] = {
        {"insert p_id=1000000005;name=again\n", "insert -1\n"},  // key present
        {"update 123 name=x\n", "update 0\n"},                   // key absent
        {"rekey 1000000005 1000000009\n", "rekey 0\n"},          // would share a key
        {"delete 123\n", "delete 0\n"},
        {"update 1000000005 nocolumn=1\n", "update 0\n"},
    };
    // The expected output has neither an "inserted" nor an "updated" line, so a refusal comes
    // before listeners are told of a change. The file is compared after every case, which lets all
    // cases share one starting state.
    for (const auto& c : cases) {
        int status = -1;
        EXPECT_EQ(Edit(c.script, &status), c.printed) << c.script;
        EXPECT_EQ(status, 1);
        EXPECT_EQ(Sqlite(db, "select * from journal"), before);
    }
}

// A new key is the largest key plus one, and an empty table counts as 1000000001, so the first
// insert gets 1000000002 and the second 1000000003.
TEST_F(JournalTables, EmptyTableGivesTheFirstKeyAndDeletesFollowRelations) {
    Sqlite(db, "delete from journal");
    EXPECT_EQ(Edit("insert name=A\ninsert name=B\n"),
              "inserted 1000000002\ncommitted\ninsert 0\ninserted 1000000003\ncommitted\ninsert 1\n");
    // The favourite table exists by now because the probe run above created it. Deleting
    // 1000000002 from "j" also removes the row with that key from "f"; the relation to the unknown
    // id "missing" does not stop the delete.
    Sqlite(fav, "insert into favourite values('1000000002','mine'),('1000000003','also')");
    EXPECT_EQ(Edit("delete 1000000002\n"), "deleted 1000000002\ncommitted\ndelete 1\n");
    EXPECT_EQ(Sqlite(fav, "select * from favourite"), "1000000003|also\n");
    EXPECT_EQ(Sqlite(db, "select p_id from journal"), "1000000003\n");
}

// A run of inserts inside one level reaches the file at its end, in one commit: a second
// connection sees none of them before.
TEST_F(JournalTables, InsertsInsideOneLevelCommitAtItsEnd) {
    fs::path fifo = Root() / "script.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string cmd = (TestBinDir() / "host-manuscriptpost-probe").string() + " edit j '" + fifo.string() + "'";
    // The probe has to be started before the FIFO is opened for writing, because that open blocks
    // until a reader has the other end.
    FILE* out = popen(cmd.c_str(), "r");
    ASSERT_NE(out, nullptr);
    FILE* in = std::fopen(fifo.c_str(), "w");
    ASSERT_NE(in, nullptr);
    std::fputs("begin\ninsert name=a\ninsert name=b\ninsert name=c\n", in);
    // Without the flush the commands would stay in this process's buffer, and the read loop below
    // would wait for ever.
    std::fflush(in);
    char line[256];
    // Reading up to "insert 4" proves that the probe has handled all three inserts and now waits
    // for more input with its level still open. Only then does the count of 3 show that nothing
    // was committed early.
    std::string seen;
    while (seen.find("insert 4\n") == std::string::npos && std::fgets(line, sizeof(line), out)) seen += line;
    EXPECT_EQ(seen, "begin 1\ninserted 1000000010\ninsert 2\ninserted 1000000011\ninsert 3\n"
                    "inserted 1000000012\ninsert 4\n");
    EXPECT_EQ(Sqlite(db, "select count(*) from journal"), "3\n");
    std::fputs("end\n", in);
    // Closing the writing end gives the probe its end of input; without it the loop below and
    // pclose would not return.
    std::fclose(in);
    std::string rest;
    while (std::fgets(line, sizeof(line), out)) rest += line;
    EXPECT_EQ(pclose(out), 0);
    EXPECT_EQ(rest, "committed\nend 1\n");
    EXPECT_EQ(Sqlite(db, "select count(*) from journal"), "6\n");
}

// A commit another connection keeps from finishing is rolled back, and the table reads the
// file again: the rows of the failed run are gone from memory too.
TEST_F(JournalTables, FailedCommitRollsBackAndReloads) {
    setenv("VEMO_JOURNAL_BUSY_MS", "50", 1);
    vemo::db::CipherDb reader;
    ASSERT_TRUE(reader.Open(db.wstring(), "", true));
    ASSERT_TRUE(reader.Begin());
    // The shared lock lets the probe begin its transaction and insert, but SQLite needs an
    // exclusive lock to finish the commit. The failure therefore appears at "end 0" and not at the
    // insert.
    auto hold = reader.Prepare("select count(*) from journal");
    ASSERT_TRUE(hold.Step());  // a shared lock, held until the reader ends
    int status = -1;
    std::string out = Edit("begin\ninsert p_id=5;name=x\nend\nupdate 5 name=y\ninsert p_id=6;name=z\n", &status);
    // The statement goes first, since a live statement keeps its read open and hinders closing the
    // connection.
    hold = vemo::db::Statement();
    reader.Rollback();
    reader.Close();
    std::string after = Edit("insert p_id=7;name=w\n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out.substr(0, out.find("update")), "begin 1\ninserted 5\ninsert 2\nend 0\n");
    EXPECT_NE(out.find("update 0\n"), std::string::npos) << out;  // 5 is gone from memory
    // A change on its own fails with its commit.
    EXPECT_NE(out.find("inserted 6\ninsert -1\n"), std::string::npos) << out;
    // Row index 2 confirms that neither 5 nor 6 was stored. Note that "inserted 6" was printed
    // although its commit failed: "committed" is the line that tells of stored data.
    EXPECT_EQ(after, "inserted 7\ncommitted\ninsert 2\n");
    EXPECT_EQ(Sqlite(db, "select p_id from journal order by rowid"), "1000000005\n1000000009\n1000000009\n7\n");
}

TEST_F(JournalTables, RowRecordLayoutAndBadRecords) {
    Sqlite(db, "update journal set name='Ω' where p_id='1000000005'");
    fs::path rec = Root() / "row.bin";
    ASSERT_EQ(RunProgram("host-manuscriptpost-probe", {"row", "write", "j", "1000000005", rec.string()}), 0);
    // The record is a pair count, then for each pair the name's length, the name, the value's
    // length and the value. Numbers are four bytes, low byte first, and lengths count bytes, so
    // "Ω" has length 2 in UTF-8. The explicit size 4 keeps the zero bytes, which would otherwise
    // end the string.
    const std::string expected = std::string("\x03\0\0\0", 4) + std::string("\x04\0\0\0", 4) + "p_id" +
                                 std::string("\x0a\0\0\0", 4) + "1000000005" + std::string("\x04\0\0\0", 4) + "name" +
                                 std::string("\x02\0\0\0", 4) + "Ω" + std::string("\x01\0\0\0", 4) + "n" +
                                 std::string("\x01\0\0\0", 4) + "3";
    EXPECT_EQ(ReadFile(rec), expected);
    EXPECT_EQ(ProgramOutput("host-manuscriptpost-probe", {"row", "read", rec.string()}), "p_id\t1000000005\nname\tΩ\nn\t3\n");
    struct {
        const char* name;
        std::string bytes;
    } bad[] = {
        {"cut inside a value", expected.substr(0, expected.size() - 1)},
        {"cut before a pair", expected.substr(0, 4 + 8 + 4 + 10)},
        {"length past 64 MB", std::string("\x01\0\0\0", 4) + std::string("\x01\0\0\x05", 4)},
        {"empty", ""},
    };
    // The second case keeps 4 + 8 + 4 + 10 = 26 bytes, the count of 3 and one whole pair; that
    // pair is still not printed, so a record is read whole or refused. The third claims a name of
    // 0x05000001 = 83,886,081 bytes, above the limit of 67,108,864.
    for (const auto& b : bad) {
        WriteFile(rec, b.bytes);
        int status = -1;
        EXPECT_EQ(ProgramOutput("host-manuscriptpost-probe", {"row", "read", rec.string()}, &status), "") << b.name;
        EXPECT_EQ(status, 1) << b.name;
    }
}

// A file another process keeps locked past the busy time-out loads empty; the next start reads it.
TEST_F(JournalTables, LockedFileLoadsEmptyAndIsLeftAsItWas) {
    setenv("VEMO_JOURNAL_BUSY_MS", "50", 1);
    {
        vemo::db::CipherDb holder;
        ASSERT_TRUE(holder.Open(db.wstring(), "", true));
        // An exclusive transaction shuts out readers too, so the probe cannot even learn the
        // columns and reports 0 for them. The block ends the holder before the second run.
        ASSERT_TRUE(holder.Exec("begin exclusive transaction;"));
        EXPECT_EQ(ProgramOutput("host-manuscriptpost-probe", {"tables"}).substr(0, 8), "j\t0\t0\t0\n");
        holder.Rollback();
    }
    EXPECT_EQ(ProgramOutput("host-manuscriptpost-probe", {"tables"}).substr(0, 17), "j\t2\t3\t1000000009\n");
}

TEST_F(JournalTables, FilesThatAreNoDatabaseLoadEmpty) {
    WriteFile(db, std::string(4096, 'x'));
    EXPECT_EQ(ProgramOutput("host-manuscriptpost-probe", {"tables"}).substr(0, 8), "j\t0\t0\t0\n");
    // The create statement of the configuration must not be run over such a file: its bytes stay
    // as they were.
    EXPECT_EQ(ReadFile(db), std::string(4096, 'x'));
}

// A table file made elsewhere with a trigger that empties the table on every insert and a view
// that recurses for ever: neither runs, the insert stays, the edit says what the file held, and
// a damaged file is not used at all.
TEST_F(JournalTables, TriggersAndViewsOfTheFileNeverRunAndADamagedFileIsNotUsed) {
    Sqlite(db, "create trigger wipe after insert on journal begin delete from journal; end;"
               "create view endless as with recursive r(x) as (select 1 union all select x + 1 from r) select x from r;");
    const std::string before = ReadFile(db);
    // The "-" makes the probe read its script from standard input, and the quoted EOF stops the
    // shell from expanding anything in it. Standard error is merged in so that the notices about
    // the file can be found.
    const std::string out = Shell("'" + (TestBinDir() / "host-manuscriptpost-probe").string() + "' edit j - 2>&1 <<'EOF'\n"
                                  "insert p_id=1000000010;name=Gamma;n=1\nEOF\n");
    EXPECT_NE(out.find("insert 2"), std::string::npos) << out;
    EXPECT_NE(out.find("j: the file holds trigger wipe: not run"), std::string::npos) << out;
    EXPECT_NE(out.find("j: the file holds view endless: not run"), std::string::npos) << out;
    // Three rows plus the new one; had the trigger run, the table would be empty.
    EXPECT_EQ(Sqlite(db, "select count(*) from journal;"), "4\n");
    EXPECT_NE(ReadFile(db), before);

    // A page of the table's tree overwritten: the check refuses the file before any use, and
    // an edit is refused with the reason, the file left byte for byte.
    Sqlite(db, "drop trigger wipe; drop view endless; insert into journal select p_id || 'x', hex(randomblob(300)), n "
               "from journal, (select 1 union all select 2 union all select 3), (select 1 union all select 2 union all "
               "select 3 union all select 4), (select 1 union all select 2 union all select 3 union all select 4);");
    std::string bytes = ReadFile(db);
    ASSERT_GT(bytes.size(), 4u * 4096);
    // Offsets 8292 to 8791 lie in the third block of 4096 bytes. The file header stays intact, so
    // the file still looks like a database and the damage has to be found by checking its content.
    for (size_t i = 2 * 4096 + 100; i < 2 * 4096 + 600; ++i) bytes[i] = static_cast<char>(0xA5);
    WriteFile(db, bytes);
    const std::string refused = Shell("'" + (TestBinDir() / "host-manuscriptpost-probe").string() +
                                      "' edit j - 2>&1 <<'EOF'\ninsert p_id=7;name=x;n=1\nEOF\necho status=$?");
    EXPECT_NE(refused.find("the database file is damaged"), std::string::npos) << refused;
    EXPECT_NE(refused.find("status=1"), std::string::npos) << refused;
    EXPECT_EQ(ReadFile(db), bytes);
}

// A table of the configuration without an id is left out, and the others still load.
TEST_F(JournalTables, ATableWithoutAnIdIsLeftOut) {
    std::string config = kConfig;
    // The 21 characters replaced are exactly the tag's start up to the closing quote of its id.
    // The delete relation still names "f", which now matches no table, and the load succeeds all
    // the same.
    config.replace(config.find("<DatabaseTable id=\"f\""), 21, "<DatabaseTable id=\"\"");
    WriteFile(ProductDir() / "config.xml", config);
    int status = -1;
    const std::string out = ProgramOutput("host-manuscriptpost-probe", {"tables"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.substr(0, 17), "j\t2\t3\t1000000009\n") << out;
    EXPECT_EQ(out.find("\t", 0) , 1u);
}

}  // namespace
}  // namespace vemo::test
