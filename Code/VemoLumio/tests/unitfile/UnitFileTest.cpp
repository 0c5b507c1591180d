/*
 * Checks new unit files from two sides: through the host program and the sqlcipher command line,
 * which read the file from outside, and through CVunDB in the test process. Each test that needs a
 * file makes its own in a fresh temporary folder, so the tests share no state and can run in any
 * order. The table list from VunTableNames() drives both the queries and the expected counts, so
 * the two sides line up row by row.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Code/VemoLumio/UnitFile/VunDB.h"
#include "Platform/System/Error.h"
#include "Code/VemoLumio/tests/unitfile/VunTestSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using vun_test::Sqlcipher;

std::string Keyed(const std::string& script) { return "PRAGMA key = 'C07F2B64E1DA';\n" + script; }

fs::path SourceDir() { return fs::path(VUN_TEST_SOURCE_DIR); }

// Every table's columns and indexes as the command line lists them.
std::string LayoutScript() {
    std::string s;
    // The title row in front of each table's block keeps the blocks apart, so a difference from
    // the golden text can be traced to its table.
    for (const std::string& t : VunTableNames())
        s += "select 'table " + t + "';\nPRAGMA table_info(" + t + ");\nPRAGMA index_list(" + t + ");\n";
    return s;
}

}  // namespace

TEST(UnitFile, NewFileHasTheLayoutTheFixedRowsAndAnEmptyContentsFolder) {
    vemo::test::TempDir dir;
    fs::path file = dir.path() / "O'Brien 单元.vun";  // an apostrophe and Han in the path
    ASSERT_EQ(vemo::test::RunProgram("host-vemolumio-vun", {"new", file.string(), "--guid", "{UNIT-1}"}), 0);

    EXPECT_EQ(Sqlcipher(file, Keyed("PRAGMA encoding;\n"), dir.path()), "UTF-16le\n");
    std::string layout = Sqlcipher(file, Keyed(LayoutScript()), dir.path());
    EXPECT_EQ(vemo::test::ReadFile(SourceDir() / "layout.golden"), layout);

    std::string counts;
    for (const std::string& t : VunTableNames()) counts += "select '" + t + "', count(*) from " + t + ";\n";
    std::string got = Sqlcipher(file, Keyed(counts), dir.path());
    std::string want;
    for (const std::string& t : VunTableNames()) {
        // A table not named here must start empty. The named ones add up to 1 + 7 + 8 + 5 + 4 = 25
        // rows.
        int n = t == "VersionInfo" ? 1 : t == "LiteraStyles" ? 7 : t == "NoteSort" ? 8 : t == "SortType" ? 5
                : t == "NoteType" ? 4 : 0;
        want += t + "|" + std::to_string(n) + "\n";
    }
    EXPECT_EQ(got, want);
    // The empty field between the last two bars is a null Userkey, which the command line prints
    // as nothing.
    EXPECT_EQ(Sqlcipher(file, Keyed("select * from VersionInfo;\n"), dir.path()),
              "1|16|{UNIT-1}|" + file.string() + "||vun\n");
    // quote() tells a null NodeText (NULL) from an empty one (''), which would otherwise print
    // alike.
    EXPECT_EQ(Sqlcipher(file, Keyed("select ID, Type, SortID, desc, quote(NodeText) from NoteSort where ID in (4, 8);\n"
                                    "select * from SortType where ID = 0;\nselect * from NoteType where ID = 4;\n"
                                    "select Format from LiteraStyles where DataType = 5;\n"),
                        dir.path()),
              "4|4|2|1|NULL\n8|9|4|1|'回收站'\n0|笔记标题\n4|读后感|Impression\n"
              "(Author).(Title)[J].(Source),(Year),(Roll)((Period)).\n");

    fs::path contents = dir.path() / "O'Brien 单元_contents";
    EXPECT_TRUE(fs::is_directory(contents));
    EXPECT_TRUE(fs::is_empty(contents));

    // Without the key, or with another, the tables cannot be read.
    EXPECT_NE(Sqlcipher(file, "select count(*) from VersionInfo;\n", dir.path()).find("not a database"), std::string::npos);
    // This key differs from the right one in its last character only.
    EXPECT_NE(Sqlcipher(file, "PRAGMA key = 'C07F2B64E1DB';\nselect count(*) from VersionInfo;\n", dir.path())
                  .find("not a database"), std::string::npos);
}

TEST(UnitFile, ColumnDefaultsAndUniqueKeysHoldInANewFile) {
    vemo::test::TempDir dir;
    fs::path file = dir.path() / "u.vun";
    CVunDB vun;
    ASSERT_EQ(vun.NewVun(file.wstring(), L"{U}", nullptr), 1) << vun.Error();
    auto& db = vun.Db();
    ASSERT_TRUE(db.Exec("insert into LiteraInfo (DOI) values ('');"));
    // Unique indexes treat nulls as distinct but compare empty strings as equal, so the second row
    // is refused and one row is left for the query below.
    EXPECT_FALSE(db.Exec("insert into LiteraInfo (DOI) values ('');"));  // the empty DOI is a value too
    auto q = db.Prepare("select LCID, DataType, ImportantDegree from LiteraInfo;");
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(q.Text(0), L"2052");
    EXPECT_EQ(q.Int(1), 5);
    EXPECT_EQ(q.Int(2), 0);
    ASSERT_TRUE(db.Exec("insert into LiteraRelate (Pkid) values (1);"));
    auto r = db.Prepare("select CreateTime from LiteraRelate;");
    ASSERT_TRUE(r.Step());
    EXPECT_EQ(r.Int(0), 0);
    ASSERT_TRUE(db.Exec("insert into NoteContent (PosID) values ('p1');"));
    EXPECT_FALSE(db.Exec("insert into NoteContent (PosID) values ('p1');"));

    // A creator that checks for its table leaves it alone; one that does not fails and logs.
    EXPECT_EQ(vun.CreateTable("NoteSort"), 1);
    // Cleared first, so that the code read afterwards must come from the failed CreateTable.
    SetLastError(0);
    EXPECT_EQ(vun.CreateTable("LiteraStyles"), 0);
    EXPECT_EQ(GetLastError(), VUN_ERROR_SQL);
    // Still 8 rows: the repeated call neither emptied the table nor added its fixed rows again,
    // which would give 16.
    auto n = db.Prepare("select count(*) from NoteSort;");
    ASSERT_TRUE(n.Step());
    EXPECT_EQ(n.Int(0), 8);
}

TEST(UnitFile, ContentsFolderAndQuoting) {
    struct Case { const wchar_t* path; bool ok; const wchar_t* folder; };
    // The dot in the folder "/a.b" shows that the extension is cut at the last dot; cutting at the
    // first would give "/a_contents".
    for (const Case& c : {Case{L"/a.b/unit.vun", true, L"/a.b/unit_contents"},
                          Case{L"/units/Thesis.vun", true, L"/units/Thesis_contents"},
                          Case{L".vun", true, L"_contents"}, Case{L"/units/noext", false, L""},
                          Case{L"", false, L""}}) {
        // Starts non-empty, so the failing cases prove that the output is cleared and not just
        // left alone.
        std::wstring folder = L"x";
        EXPECT_EQ(GetContentsFolderPath(c.path, folder), c.ok) << c.path;
        EXPECT_EQ(folder, c.folder);
    }
    EXPECT_EQ(SqlQuote(L"O'Brien"), L"'O''Brien'");
    EXPECT_EQ(SqlQuote(L""), L"''");
}

TEST(UnitFile, DumpListsRowsAndRefusesWhatIsNoUnitFile) {
    vemo::test::TempDir dir;
    fs::path file = dir.path() / "u.vun";
    ASSERT_EQ(vemo::test::RunProgram("host-vemolumio-vun", {"new", file.string(), "--guid", "G"}), 0);
    int status = -1;
    std::string out = vemo::test::ProgramOutput("host-vemolumio-vun", {"dump", file.string()}, &status);
    EXPECT_EQ(status, 0);
    std::istringstream lines(out);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) ++n;
    // One line per row, so empty tables add nothing to the output.
    EXPECT_EQ(n, 1 + 7 + 8 + 5 + 4);
    EXPECT_EQ(out.substr(0, out.find('\n')),
              "{\"table\":\"VersionInfo\",\"ID\":\"1\",\"VersionNum\":\"16\",\"VunId\":\"G\",\"VunPath\":\"" +
                  file.string() + "\",\"Userkey\":null,\"FileType\":\"vun\"}");

    // A second new onto the same target refuses and leaves the file as it was.
    std::string before = vemo::test::ReadFile(file);
    // The different GUID would show in the file if the refused call had written it.
    EXPECT_EQ(vemo::test::RunProgram("host-vemolumio-vun", {"new", file.string(), "--guid", "H"}), 1);
    EXPECT_EQ(vemo::test::ReadFile(file), before);

    vemo::test::WriteFile(dir.path() / "junk.vun", std::string(8192, 'j'));
    // The first 1024 bytes of a valid file: a genuine beginning with the rest cut off, unlike the
    // junk file.
    vemo::test::WriteFile(dir.path() / "damaged.vun", before.substr(0, 1024));
    for (const char* bad : {"junk.vun", "damaged.vun", "missing.vun"})
        EXPECT_EQ(vemo::test::RunProgram("host-vemolumio-vun", {"dump", (dir.path() / bad).string()}), 1) << bad;
    // A missing argument exits with 2, apart from the 1 for a file that cannot be dumped.
    EXPECT_EQ(vemo::test::RunProgram("host-vemolumio-vun", {"dump"}), 2);
}
