// Reading a prepared unit file: a unit written by the main program's writer, filled with the
// sqlcipher command line, read by host-unitrefresh-probe load and by the readers themselves.
#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Code/UnitRefresh/VunDB.h"
#include "Platform/System/Error.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using vemo::test::ProgramOutput;

namespace {

// The rows are chosen so that reading rules meet a case that tests them: folders 4 and 5 are each
// other's parent, folder 6 names a parent that does not exist, folder 7 is recycled, and some
// literature lacks a title, path or type. SetUp puts them into a new unit, prepares it and then
// adds one more row. One test checks the JSON lines and closing counts that load prints, the other
// calls CVunDB in its own process. The expected numbers follow from these rows, so a row added
// here changes them.
const char kFixture[] = R"SQL(
PRAGMA key='C07F2B64E1DA';
insert into Category (CategoryId, Name, ParentID, CategoryGuid) values
  (1, 'A', 0, 'GA'), (2, 'B', 1, 'GB'), (3, 'C', 2, 'GC'),
  (4, 'D', 5, 'GD'), (5, 'E', 4, 'GE'), (6, 'F', 999, 'GF');
insert into Category (CategoryId, Name, ParentID, Recycled) values (7, 'gone', 1, 1);
insert into LiteraInfo (pkid, DOI, Title, FilePath, DataType, LiterGuid, LastReadPage, NoteSets) values
  (1, 'd1', 'one', '/nowhere/a.htm', 1, 'L1', '3', '<m/>'),
  (2, 'd2', 'two', '/nowhere/b.pdf', '', 'L2', NULL, NULL),
  (3, 'd3', 'three', '/nowhere/c.docx', 2, 'L3', NULL, NULL),
  (4, 'd4', NULL, NULL, 3, NULL, NULL, NULL),
  (5, 'd5', 'five', '/nowhere/e.MHT', 4, 'L5', NULL, NULL);
insert into LiteraRelate (Pkid, ReadingProgress, FileType, LiterGuid) values (1, 50, 9, 'L1');
insert into CategoryLitera (CategoryId, pkid) values (1, 1), (3, 1), (2, 3), (7, 4);
insert into NoteContent (ID, TypeID, Title, PosID, IsPublic, LiterGuid) values
  (1, 1, 'n1', 'p''1', 0, 'L1'), (2, 10, 'n2', 'p2', 1, 'L1'), (3, 1, NULL, 'p3', 3, NULL);
insert into Label (LabelText, NoteID, IsRemoved) values ('x', 'p''1', 0), ('y', 'p''1', 0), ('z', 'p''1', 1),
  ('x', 'p2', 0);
insert into WebPage_Info (pkid, Title, Link) values (1, 'w1', 'http://a'), (2, 'w2', 'http://b');
)SQL";

class UnitReaders : public ::testing::Test {
protected:
    // GoogleTest skips the test body when an ASSERT fails in SetUp, so the tests can rely on a
    // filled and prepared unit.
    void SetUp() override {
        ASSERT_EQ(vemo::test::RunProgram("host-vemolumio-vun", {"new", unit.string(), "--guid",
                                                           "0123456789ABCDEF0123456789ABCDEF"}),
                  0);
        int status = 0;
        ProgramOutput("/usr/bin/sqlcipher", {"-batch", unit.string(), kFixture}, &status);
        ASSERT_EQ(status, 0);
        const std::string prepared = ProgramOutput("host-unitrefresh-probe", {"prepare", unit.string(), "--no-import", "--user", "alice"});
        ASSERT_NE(prepared.find("result 0x00000000\n"), std::string::npos) << prepared;
        // A literature at the root, which the preparation would have moved into a folder.
        ProgramOutput("/usr/bin/sqlcipher",
                      {"-batch", unit.string(), "PRAGMA key='C07F2B64E1DA'; insert into CategoryLitera (CategoryId, "
                                                "pkid) values (0, 2);"},
                      &status);
        ASSERT_EQ(status, 0);
    }
    vemo::test::TempDir dir{"unitread"};
    // Members are initialised in the order they are declared, so dir must stay above unit, whose
    // path is built from it.
    fs::path unit = dir.path() / "readers.vun";
};

TEST_F(UnitReaders, LoadPrintsTheRecordsTheReadersKeep) {
    int status = -1;
    const std::string out = ProgramOutput("host-unitrefresh-probe", {"load", unit.string()}, &status);
    EXPECT_EQ(status, 0);
    std::map<std::string, std::vector<Json::Value>> kinds;
    std::string last;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        last = line;
        // Only lines that begin with a brace are parsed. The closing summary is no JSON, but it
        // has already been kept in last.
        if (line.empty() || line[0] != '{') continue;
        Json::Value v;
        std::istringstream one(line);
        one >> v;
        kinds[v["kind"].asString()].push_back(v);
    }
    // The writer's Category table starts empty: the six folders that are not recycled and the
    // root record.
    EXPECT_EQ(last, "loaded folders 7 literature 5 notes 3 webpages 2");
    std::map<int, Json::Value> folders;
    for (const auto& f : kinds["folder"]) folders[f["CategoryId"].asInt()] = f;
    ASSERT_EQ(folders.size(), 7u);
    EXPECT_EQ(folders[1]["children"].asInt(), 1);  // the recycled child does not count
    EXPECT_EQ(folders[1]["literature"].asInt(), 1);
    // Literature 1 lies in folders 1 and 3 and counts in each of them.
    EXPECT_EQ(folders[3]["literature"].asInt(), 1);
    EXPECT_EQ(folders[0]["ParentID"].asInt(), 0);
    // Only folder 1 has 0 as its parent. Folder 6, whose parent 999 does not exist, is still
    // loaded but is not counted under the root.
    EXPECT_EQ(folders[0]["children"].asInt(), 1);
    // Folder 4 keeps its stored parent although 4 and 5 form a cycle; loading does not repair it.
    EXPECT_EQ(folders[4]["ParentID"].asInt(), 5);

    std::map<int, Json::Value> literature, relate;
    for (const auto& l : kinds["literature"]) literature[l["pkid"].asInt()] = l;
    for (const auto& r : kinds["relate"]) relate[r["pkid"].asInt()] = r;
    // The fixture stores an empty DataType for this row, which is read as 5, while row 1 keeps its
    // stored 1.
    EXPECT_EQ(literature[2]["DataType"].asString(), "5");
    EXPECT_EQ(literature[1]["DataType"].asString(), "1");
    EXPECT_FALSE(literature[4].isMember("Title"));  // NULL reads as empty
    // The fixture holds one LiteraRelate row, so four of these five records were made for
    // literature that had none.
    ASSERT_EQ(relate.size(), 5u);
    // An existing reading state is kept; missing ones are made from the literature row.
    EXPECT_EQ(relate[1]["ReadingProgress"].asInt(), 50);
    // The stored 9 stays as it is and is not worked out again from the row's .htm path.
    EXPECT_EQ(relate[1]["FileType"].asInt(), 9);
    EXPECT_EQ(relate[2]["FileType"].asInt(), 0);  // a document the reader opens
    // The file's extension decides: .pdf gave 0 above, .docx gives 2, and .MHT gives 1 below
    // although it is in capitals.
    EXPECT_EQ(relate[3]["FileType"].asInt(), 2);
    EXPECT_EQ(relate[4]["FileType"].asInt(), 0);  // no file
    EXPECT_EQ(relate[5]["FileType"].asInt(), 1);  // a saved page
    EXPECT_EQ(relate[2]["LiterGuid"].asString(), "L2");

    std::map<int, Json::Value> notes;
    for (const auto& n : kinds["note"]) notes[n["ID"].asInt()] = n;
    // The stored values 0, 1 and 3 are read as 3, 2 and 3.
    EXPECT_EQ(notes[1]["IsPublic"].asInt(), 3);
    EXPECT_EQ(notes[2]["IsPublic"].asInt(), 2);
    EXPECT_EQ(notes[3]["IsPublic"].asInt(), 3);
    std::vector<std::string> labels;
    for (const auto& l : kinds["label"]) labels.push_back(l["PosID"].asString() + ":" + l["LabelText"].asString());
    // Label z is marked removed and is left out. The quote in p'1 shows that labels are still
    // found when a PosID holds a character that SQL treats specially.
    EXPECT_EQ(labels, (std::vector<std::string>{"p'1:x", "p'1:y", "p2:x"}));
    // This is an ASSERT because the next line reads the second element.
    ASSERT_EQ(kinds["webpage"].size(), 2u);
    EXPECT_EQ(kinds["webpage"][1]["Link"].asString(), "http://b");
}

TEST_F(UnitReaders, FolderWalksEndOnCyclesAndDanglingParents) {
    using namespace vemo::unitrefresh;
    CVunDB vun;
    std::string why;
    ASSERT_TRUE(vun.OpenPrepared(unit.wstring(), why)) << why;
    std::set<int> ids;
    // The result includes the starting folder. From 4 the walk reaches 5, whose child is 4 again,
    // and it must stop there.
    EXPECT_EQ(vun.GetAllSubCategoryIds(ids, 4), 1);
    EXPECT_EQ(ids, (std::set<int>{4, 5}));
    ids.clear();
    // With -1 the search covers the folders below the root. Literature 1 is found in both A and C,
    // but the set holds it once.
    EXPECT_EQ(vun.GetLiteratureInfoIdList(ids, -1), 1);
    EXPECT_EQ(ids, (std::set<int>{1, 3}));  // under A, B and C; not the root's nor the recycled folder's
    ids.clear();
    // With 0 only the literature directly at the root is returned, without going down into folder
    // A.
    EXPECT_EQ(vun.GetLiteratureInfoIdList(ids, 0), 1);
    EXPECT_EQ(ids, (std::set<int>{2}));
    std::shared_ptr<SPersonalLiteratureLiteraRelate> relate;
    EXPECT_EQ(vun.GetLiteratureRelate(relate, 77), 0);
    // The return value 0 says only that the call failed. The reason is in the last error, which
    // must be read before another call can replace it.
    EXPECT_EQ(GetLastError(), kVunErrorNoLiterature);
}

}  // namespace
