// Preparing a unit file, checked from outside: fixtures are written with the sqlcipher command
// line or the main program's writer, prepared by host-unitrefresh-probe, and read back with the
// sqlcipher command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Code/UnitRefresh/tests/UnitFiles.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using vemo::test::ProgramOutput;
using vemo::test::ReadFile;

using namespace unitfiles;

namespace {

// Each test makes its files in a folder of its own, runs the probe's prepare command as a separate
// process, and judges it by the exit status, the report and result lines, and what the file holds
// afterwards. Sql with false as its last argument writes a plain file, while the calls without it
// work on keyed ones, so reading a prepared file back also shows that it was keyed. A refusal is
// checked by comparing the file's bytes from before and after the run. This VersionInfo row has an
// empty VunId and no FileType or Userkey column, so preparation has something to complete.
const char kVersionInfo[] =
    "create table VersionInfo (ID Integer primary key, VersionNum Integer UNIQUE, VunId Text, VunPath Text);"
    "insert into VersionInfo (ID, VersionNum, VunId) values (1, 16, '');";

class UnitPrepare : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so file names need to differ only
    // within one test.
    vemo::test::TempDir dir{"unitprep"};
    fs::path File(const std::string& name) { return dir.path() / name; }
};

TEST_F(UnitPrepare, APlainFileIsKeyedAndCompletedAndASecondRunChangesNothing) {
    const fs::path unit = File("plain.vun");
    Sql(unit,
        std::string(kVersionInfo) +
            "create table Label (LabelText Text not null, NoteID Text not null, NoteGuid Text, CreateTime TIMESTAMP,"
            " LocalModifyTime Text, ServerModifyTime Text, IsRemoved bit Default 0 not null,"
            " primary key (LabelText, NoteID));"
            "insert into Label (LabelText, NoteID) values ('a', '1'), ('a', '2'), ('b', '1');",
        false);
    // The length 16 is given because the literal's last byte is a NUL, which a plain string
    // conversion would drop. The check also gives the later one its meaning: a changed header
    // proves keying only if the file began as plain SQLite.
    ASSERT_EQ(ReadFile(unit).substr(0, 16), std::string("SQLite format 3\0", 16));

    const std::string out = Probe({"prepare", unit.string(), "--no-import", "--user", "alice"});
    EXPECT_EQ(LastLine(out), "result 0x00000000");
    EXPECT_NE(ReadFile(unit).substr(0, 16), std::string("SQLite format 3\0", 16));
    EXPECT_FALSE(fs::exists(unit.string() + ".keying"));

    // The count has no filter on names, so adding a table to the layout or dropping one changes
    // this number.
    EXPECT_EQ(Sql(unit, "select count(*) from sqlite_master where type='table';"), "23\n");
    // SQLite stores no sql text for the indexes it makes itself for UNIQUE and PRIMARY KEY, so the
    // condition leaves just the ones created by name.
    EXPECT_EQ(Sql(unit, "select name from sqlite_master where type='index' and sql is not null order by name;"),
              "DOIIndex\nIDIndex\nPosIDIndex\n");
    // The guid and the time differ from run to run, so only their form is tested: 32 characters
    // without lower-case letters, and 19 characters.
    EXPECT_EQ(Sql(unit, "select Name, ParentID, length(CategoryGuid), upper(CategoryGuid) = CategoryGuid,"
                        " length(LocalModifyTime), Recycled, IsRemoved from Category;"),
              "要学习的文献|0|32|1|19|0|0\n");
    EXPECT_EQ(Sql(unit, "select group_concat(DataType) from (select DataType from LiteraStyles order by rowid);"),
              "1,2,3,4,5,6,7\n");
    EXPECT_EQ(Sql(unit, "select StyleName from LiteraStyles where DataType = 7;"), "各种未定义类型的文献\n");
    // The three Label rows hold two distinct texts, so a and b get one Type 6 row each, after the
    // eight fixed rows. The ifnull is needed because joining a NULL with || would turn the whole
    // line into NULL.
    EXPECT_EQ(Sql(unit, "select Type || ',' || SortID || ',' || ifnull(NodeText, '') from NoteSort order by ID;"),
              "1,4,今天\n2,4,本周\n3,4,本月\n4,2,\n5,4,所有标签\n7,4,加星标签\n8,4,所有笔记\n9,4,回收站\n6,4,a\n6,4,b\n");
    // The fixture had an empty VunId and no FileType column, so both values come from the
    // preparation.
    EXPECT_EQ(Sql(unit, "select FileType, length(VunId) from VersionInfo;"), "vun|32\n");
    int status = 0;
    // SQLite reads a file only when a statement needs it, so a query is run here; opening alone
    // would not fail.
    ProgramOutput("/usr/bin/sqlite3", {unit.string(), "select count(*) from sqlite_master;"}, &status);
    EXPECT_NE(status, 0) << "a plain sqlite3 reads the keyed file";

    // The second run starts from the keyed file. One folder and ten sort rows (eight fixed, two
    // labels) must remain, not two and twenty.
    const std::string again = Probe({"prepare", unit.string(), "--no-import", "--user", "alice"});
    EXPECT_EQ(LastLine(again), "result 0x00000000");
    EXPECT_EQ(Sql(unit, "select count(*) from Category;"), "1\n");
    EXPECT_EQ(Sql(unit, "select count(*) from NoteSort;"), "10\n");
}

TEST_F(UnitPrepare, AFileOfTheWriterGetsNothingAdded) {
    const fs::path unit = File("new.vun");
    ASSERT_EQ(vemo::test::RunProgram("host-vemolumio-vun", {"new", unit.string(), "--guid", "0123456789ABCDEF0123456789ABCDEF"}), 0);
    const std::string before = ProgramOutput("host-vemolumio-vun", {"dump", unit.string()});
    // Two empty dumps would compare equal, so a dump that failed here would let the comparison
    // below pass.
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(LastLine(Probe({"prepare", unit.string(), "--no-import", "--user", "alice"})), "result 0x00000000");
    EXPECT_EQ(ProgramOutput("host-vemolumio-vun", {"dump", unit.string()}), before);
}

TEST_F(UnitPrepare, OldLayoutsAreCompletedAndKeepTheirRows) {
    // Each case creates a single table in an older layout beside VersionInfo, then names the table
    // whose columns are listed and a query for the rows that must survive. The text in what labels
    // failures and also supplies the file name.
    struct Case {
        const char* what;
        std::string tables;
        std::string columnsQuery;  // the table
        std::string columns;
        std::string rowsQuery;
        std::string rows;
    } cases[] = {
        {"LiteraInfo without MediaEn",
         "create table LiteraInfo (pkid integer primary key, DOI text not null UNIQUE, Title text null,"
         " DataType integer Default 5 not null, Meeting text null);"
         "insert into LiteraInfo values (1, 'd1', 't1', 4, 'conf'), (2, 'd2', 't2', 5, 'x');",
         "LiteraInfo",
         // Meeting stays where the library cannot drop a column (its value moved to Media).
         "pkid,DOI,Title,DataType,Meeting,MediaEn,EPubLocate,EPublisher,Media,Country,Version,Prints,CountryEn,VersionEn,"
         "MediaAddressEn,DegreeType,Department,ApplicationNum,PublicationDate,InternationalClassification,"
         "DutyPersonEn,ModifiedDate,City,LastReadPage,LCID,TableName,KnowledgeID,Locked,OdataCode\n",
         "select pkid || ':' || ifnull(Media, '') from LiteraInfo order by pkid;", "1:conf\n2:\n"},
        {"NoteType without TypeRemarks",
         "create table NoteType (ID Integer primary key, Type Text UNIQUE);"
         "insert into NoteType (Type) values ('知识点'), ('注释'), ('问题'), ('读后感'), ('自定义');",
         "NoteType", "ID,Type,TypeRemarks\n",
         "select Type || ':' || ifnull(TypeRemarks, '') from NoteType order by ID;",
         "知识点:KnowledgePoint\n注释:Note\n问题:Question\n读后感:Impression\n自定义:\n"},
        {"WebPage_Info with DOI",
         "create table WebPage_Info (pkid integer primary key, Title text null, Author text null, Link text null,"
         " FilePath text null, IsDownload bit Default 0 not null, CreateTime text null, LastReadTime text null,"
         " Recycle bit Default 0 not null, DOI text null);"
         "insert into WebPage_Info (pkid, Title, Link, DOI) values (4, 'p', 'http://a', 'x'), (9, 'q''s', 'b', 'y');",
         "WebPage_Info",
         "pkid,Title,Author,Link,FilePath,IsDownload,CreateTime,LastReadTime,Recycle\n",
         "select pkid || ':' || Title || ':' || Link from WebPage_Info order by pkid;", "4:p:http://a\n9:q's:b\n"},
    };
    for (const Case& c : cases) {
        // The first eight characters give LiteraIn, NoteType and WebPage_. A new case must differ
        // from these within that length, or it would write into a file already used by another
        // case.
        const fs::path unit = File(std::string(c.what).substr(0, 8) + ".vun");
        Sql(unit, std::string(kVersionInfo) + c.tables, false);
        EXPECT_EQ(LastLine(Probe({"prepare", unit.string(), "--no-import"})), "result 0x00000000") << c.what;
        // The whole list is compared as one string, so the order of the columns counts as well as
        // their names.
        EXPECT_EQ(Columns(unit, c.columnsQuery), c.columns) << c.what;
        // In LiteraInfo, row 1 with DataType 4 shows its Meeting text conf in Media, while row 2
        // with DataType 5 shows nothing although its Meeting held x. In WebPage_Info the pkids 4
        // and 9 and the quote in q's must come through the loss of the DOI column.
        EXPECT_EQ(Sql(unit, c.rowsQuery), c.rows) << c.what;
    }
}

TEST_F(UnitPrepare, TheOwnerCheckRefusesBeforeAnythingIsWritten) {
    // The owner stored in the file and the user given are compared without regard to case, and an
    // empty name on either side passes. Only two different, non-empty names are refused.
    struct Case {
        const char* key;
        const char* user;
        bool passes;
    } cases[] = {{"Alice", "alice", true}, {"Alice", "bob", false}, {"", "bob", true}, {"Alice", "", true}};
    int n = 0;
    for (const Case& c : cases) {
        const fs::path unit = File("owner" + std::to_string(n++) + ".vun");
        Sql(unit,
            "create table VersionInfo (ID Integer primary key, VersionNum Integer UNIQUE, VunId Text, VunPath Text,"
            " Userkey Text);"
            "insert into VersionInfo values (1, 16, '', '', '" + std::string(c.key) + "');",
            false);
        // The fixture is plain, so comparing these bytes later also proves that a refused file was
        // not even keyed.
        const std::string before = ReadFile(unit);
        int status = 0;
        const std::string out = Probe({"prepare", unit.string(), "--no-import", "--user", c.user}, &status);
        if (c.passes) {
            EXPECT_EQ(LastLine(out), "result 0x00000000") << c.key << "/" << c.user;
            EXPECT_EQ(status, 0);
        } else {
            // Refusal over the owner has its own result code, apart from the 0x20001F3D given for
            // files that cannot be used as a unit.
            EXPECT_EQ(LastLine(out), "result 0x20001F46");
            EXPECT_NE(out.find("report 0 0 导入学习单元失败，您没有权限读取该学习单元数据。\n"), std::string::npos);
            EXPECT_EQ(status, 1);
            EXPECT_EQ(ReadFile(unit), before) << "a refused file was changed";
        }
    }
}

TEST_F(UnitPrepare, WhatIsNoUnitFileIsLeftAsItIs) {
    vemo::test::WriteFile(File("text.vun"), "just some text\n");
    vemo::test::WriteFile(File("empty.vun"), "");
    // The length 10 keeps the NUL bytes of the literal, which would otherwise end the string after
    // five characters.
    vemo::test::WriteFile(File("zip.vun"), std::string("PK\x03\x04\x14\0\0\0\0\0", 10) + std::string(200, 'z'));
    // This is a sound database under a different key. The false keeps Sql from treating it as one
    // of the program's own keyed files.
    Sql(File("other.vun"), "PRAGMA key='another';" + std::string(kVersionInfo), false);
    {
        // Cut in the middle of a page.
        const fs::path whole = File("whole.vun");
        ASSERT_EQ(vemo::test::RunProgram("host-vemolumio-vun", {"new", whole.string(), "--guid", "0123456789ABCDEF0123456789ABCDEF"}), 0);
        const std::string bytes = ReadFile(whole);
        // The extra 100 bytes keep the cut off a page boundary even when half the size falls on
        // one: 20480 bytes in pages of 4096 would be cut at 10340, which is 2148 bytes into the
        // third page.
        vemo::test::WriteFile(File("cut.vun"), bytes.substr(0, bytes.size() / 2 + 100));
    }
    fs::create_directories(File("folder.vun"));
    for (const char* name : {"text.vun", "empty.vun", "zip.vun", "other.vun", "cut.vun", "folder.vun"}) {
        const fs::path unit = File(name);
        // A folder has no bytes to compare, so for it only the result, the status and the absence
        // of a .keying file are checked.
        const std::string before = fs::is_directory(unit) ? "" : ReadFile(unit);
        int status = 0;
        EXPECT_EQ(LastLine(Probe({"prepare", unit.string(), "--no-import", "--user", "alice"}, &status)), "result 0x20001F3D") << name;
        EXPECT_EQ(status, 1) << name;
        if (!fs::is_directory(unit)) {
            EXPECT_EQ(ReadFile(unit), before) << name;
        }
        EXPECT_FALSE(fs::exists(unit.string() + ".keying")) << name;
    }
    // The logs are searched for by extension under the whole test root, so the test does not
    // depend on a log's name or folder.
    const std::string log = [] {
        std::string all;
        for (const auto& e : fs::recursive_directory_iterator(vemo::test::Root()))
            if (e.path().extension() == ".log") all += ReadFile(e.path());
        return all;
    }();
    // The six inputs share one result code, so the log is where the cause can be told. The second
    // text is SQLite's own message for a file it cannot read as a database.
    EXPECT_NE(log.find("Error VunDB(CVunDB::Init"), std::string::npos);
    EXPECT_NE(log.find("not a database"), std::string::npos);

    const std::string missing = Probe({"prepare", File("none.vun").string(), "--no-import"});
    // A path that does not exist ends with result 0, so the reports alone tell it from a
    // successful run. The whole output is compared to show that no further step was reported.
    EXPECT_EQ(missing, "report 0 0 判断路径是否存在\nreport 0 0 学习单元路径不存在\nresult 0x00000000\n");
    // SQLite by default creates a missing file when it opens one, so a check of the path that came
    // too late would leave an empty unit here.
    EXPECT_FALSE(fs::exists(File("none.vun")));
}

TEST_F(UnitPrepare, ACancelStopsAtTheNextGroup) {
    const fs::path unit = File("cancel.vun");
    Sql(unit, kVersionInfo, false);
    const std::string out = Probe({"prepare", unit.string(), "--no-import", "--cancel-at", "创建下载信息表"});
    auto lines = Lines(out);
    // The size is unsigned, so with fewer than two lines the index below would wrap round to a
    // huge number.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "report 0 0 导入学习单元取消");
    EXPECT_EQ(lines.back(), "result 0x00000000");
    // The groups before the cancel ran, the later ones did not.
    EXPECT_EQ(Sql(unit, "select count(*) from sqlite_master where name in ('Category', 'CategoryLitera', 'DownInfo');"),
              "3\n");
    // A cancel also ends with result 0, and the file stays as far as it got: keyed, with the
    // earlier tables in place and these two absent.
    EXPECT_EQ(Sql(unit, "select count(*) from sqlite_master where name in ('Label', 'LiteraInfo');"), "0\n");
}

// The updater applies the readers' rule: a file they refuse it refuses before anything is
// written, the file byte for byte as it came and the reason the one the readers give.
TEST_F(UnitPrepare, AFileTheReadersRefuseIsRefusedUnchanged) {
    // Each reason must appear in the output of prepare and of load, so a change to its wording has
    // to reach both.
    struct {
        const char* name;
        const char* sql;
        const char* reason;
    } cases[] = {
        {"a view for Label", "create view Label as select 1 as LabelText, 2 as NoteID;", "Label is a view, not a table"},
        {"a trigger", "create table Label (LabelText Text, NoteID Text);"
                      "create trigger t after insert on Label begin delete from Label; end;",
         "it holds a trigger (t)"},
        {"a virtual table", "create virtual table Trash using fts4(Path);", "Trash is a virtual table, not a table"},
    };
    for (const auto& c : cases) {
        // Skipping the leading article gives the names "view f", "trigge" and "virtua". The first
        // holds a space, which is why the shell commands below put the path in quotes.
        const fs::path unit = File(std::string(c.name).substr(2, 6) + ".vun");
        // Keyed with a full identity row, as the readers take it; an older layout's tables.
        Sql(unit, "create table VersionInfo (ID Integer primary key, VersionNum Integer UNIQUE, VunId Text,"
                  " FileType Text, Userkey Text); insert into VersionInfo values (1, 15, '', 'vun', '');" +
                      std::string(c.sql));
        const std::string before = vemo::test::ReadFile(unit);
        int status = 0;
        const std::string probe = (vemo::test::TestBinDir() / "host-unitrefresh-probe").string();
        // The shell is used for its 2>&1, so that the reason is found whether it is written to
        // standard output or to standard error.
        const std::string out = vemo::test::ProgramOutput(
            "/bin/sh", {"-c", "'" + probe + "' prepare '" + unit.string() + "' --no-import 2>&1"}, &status);
        EXPECT_EQ(status, 1) << c.name;
        EXPECT_EQ(LastLine(out), "result 0x20001F3D") << c.name;
        EXPECT_NE(out.find(c.reason), std::string::npos) << c.name << ": " << out;
        EXPECT_EQ(vemo::test::ReadFile(unit), before) << c.name;
        EXPECT_FALSE(fs::exists(unit.string() + ".upgrading")) << c.name;
        // The readers say the same.
        const std::string load = vemo::test::ProgramOutput(
            "/bin/sh", {"-c", "'" + probe + "' load '" + unit.string() + "' 2>&1"}, &status);
        EXPECT_NE(load.find(c.reason), std::string::npos) << c.name << ": " << load;
    }
}

}  // namespace
