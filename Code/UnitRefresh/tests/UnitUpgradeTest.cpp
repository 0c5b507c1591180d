// Upgrading unit files of earlier releases: fixtures written in their old layouts by
// host-unitrefresh-probe make-old, upgraded by host-unitrefresh-probe prepare, checked with the sqlcipher
// command line and read back by the probe's readers and the main program's unit reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "Code/UnitRefresh/tests/UnitFiles.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace unitfiles;

namespace {

class UnitUpgrade : public ::testing::Test {
protected:
    vemo::test::TempDir dir{"unitupgrade"};
    fs::path File(const std::string& name) { return dir.path() / name; }

    fs::path Old(const std::string& name, int version) {
        const fs::path unit = File(name);
        int status = 0;
        Probe({"make-old", unit.string(), "--version", std::to_string(version)}, &status);
        EXPECT_EQ(status, 0) << "make-old " << version;
        return unit;
    }
    static std::string Prepare(const fs::path& unit, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"prepare", unit.string(), "--user", "alice", "--no-import", "--pace-ms", "0"};
        args.insert(args.end(), more.begin(), more.end());
        return Probe(args);
    }
    static std::vector<fs::path> Backups(const fs::path& unit) {
        std::vector<fs::path> found;
        const fs::path folder = unit.parent_path() / (unit.stem().string() + "_contents") / "VunBackup";
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec)) found.push_back(e.path());
        return found;
    }
};

// Every GUID is there and every GUID reference names a row.
const char* const kGuidChecks[] = {
    "select count(*) from Category where ifnull(CategoryGuid, '') = '';",
    "select count(*) from LiteraInfo where ifnull(LiterGuid, '') = '';",
    "select count(*) from NoteContent where ifnull(NoteGuid, '') = '';",
    "select count(*) from Trash where ifnull(TrashGuid, '') = '';",
    "select count(*) from Category c where ParentID <> 0 and not exists"
    " (select 1 from Category p where p.CategoryGuid = c.ParentGuid);",
    "select count(*) from CategoryLitera l where not exists (select 1 from LiteraInfo i where i.LiterGuid = l.LiterGuid);",
    "select count(*) from CategoryLitera l where CategoryId <> 0 and not exists"
    " (select 1 from Category c where c.CategoryGuid = l.CategoryGuid);",
    "select count(*) from NoteContent n where ifnull(DOI, '') <> '' and not exists"
    " (select 1 from LiteraInfo i where i.LiterGuid = n.LiterGuid);",
    "select count(*) from Label l where not exists (select 1 from NoteContent n where n.NoteGuid = l.NoteGuid);",
    "select count(*) from LiteraRelate r where not exists (select 1 from LiteraInfo i where i.LiterGuid = r.LiterGuid);",
    "select count(*) from Trash t where ParentID <> 0 and not exists"
    " (select 1 from Trash p where p.TrashGuid = t.TrashParentGuid);",
    "select count(*) from Trash t where pkid is not null and not exists"
    " (select 1 from LiteraInfo i where i.LiterGuid = t.LiterGuid);",
};

TEST_F(UnitUpgrade, EveryEarlierLayoutEndsAtVersion16WithItsLibraryWhole) {
    // What each upgraded unit answers: a query and what the command line prints for it.
    struct Answer {
        std::string sql, printed;
    };
    const char* const kSynced[] = {"LiteraInfo", "Category", "NoteContent", "CategoryLitera", "Label"};
    for (int version : {1, 5, 6, 11, 12, 13, 14, 15}) {
        SCOPED_TRACE("version " + std::to_string(version));
        const fs::path unit = Old("v" + std::to_string(version) + ".vun", version);
        EXPECT_EQ(LastLine(Prepare(unit)), "result 0x00000000");

        // One backup, named with the version it holds, which opens with the key.
        const auto backups = Backups(unit);
        ASSERT_EQ(backups.size(), 1u);
        const std::string name = backups[0].filename().string();
        EXPECT_TRUE(std::regex_match(name, std::regex("v" + std::to_string(version) + "_" + std::to_string(version) +
                                                      "_20[0-9]{6}_[0-9]{6}\\.back")))
            << name;
        EXPECT_EQ(Sql(backups[0], "select VersionNum from VersionInfo;"), std::to_string(version) + "\n");

        std::vector<Answer> answers = {{"select VersionNum from VersionInfo;", "16\n"}};
        for (const char* check : kGuidChecks) answers.push_back({check, "0\n"});
        answers.insert(answers.end(), {
            // The literature at the root went into 要学习的文献; the one in two folders is in both.
            {"select count(*) from CategoryLitera where CategoryId = 0;", "0\n"},
            {"select c.Name from CategoryLitera l join Category c on c.CategoryId = l.CategoryId where l.pkid = 4;",
             "要学习的文献\n"},
            {"select count(*) from CategoryLitera where pkid = 1;", "2\n"},
            // Marks: note a took item a, b referred to nothing the marks hold, the marks keep c.
            {"select Comments from NoteContent where PosID = 'a';",
             "<Comments><Note-Package ver=\"1\"><NoteItems page=\"1\"><Item id=\"a\" acp=\"1\">甲</Item>"
             "</NoteItems></Note-Package></Comments>\n"},
            {"select MarkPos from LiteraRelate where pkid = 1;",
             "<NoteSet><Note-Package ver=\"1\"><NoteItems page=\"1\"><Item id=\"c\" acp=\"1\">丙</Item>"
             "</NoteItems></Note-Package></NoteSet>\n"},
            // The reading state of the first literature reached its own row.
            {"select Remark, IsRead from LiteraRelate where pkid = 1;", "备注一|1\n"},
            // The labels: from the note types before version 6, kept from then on.
            {"select count(*) from Label;", "3\n"},
            // The reply table (the sync columns below).
            {"select count(*) from sqlite_master where name = 'NoteReply';", "1\n"},
        });
        if (version < 13) {
            // The saved web pages became literature: consecutive pkids above the others, the
            // binned one in the bin, the other in the new folder.
            answers.insert(answers.end(), {
                {"select pkid, Title, length(DOI), upper(DOI) = DOI from LiteraInfo where DataType = 6 order by pkid;",
                 "7|网页一|32|1\n8|网页二|32|1\n"},
                {"select c.Name from CategoryLitera l join Category c on c.CategoryId = l.CategoryId where l.pkid = 7;",
                 "网页资料\n"},
                {"select Path, IsDoc, ParentID, DelTime from Trash where pkid = 8;",
                 "网页资料\\|1|0|2019-04-05 08:00:00\n"},
                {"select count(*) from WebPage_Trash;", "0\n"},
                {"select FileType, CreateTime from LiteraRelate where pkid = 7;", "1|2019-04-01 08:00:00\n"},
            });
        }
        // Asked in one session of the command line (each session derives the key again).
        std::vector<std::string> queries;
        for (const Answer& a : answers) queries.push_back(a.sql);
        for (const char* table : kSynced) queries.push_back(std::string("PRAGMA table_info(") + table + ");");
        const std::vector<std::string> printed = SqlEach(unit, queries);
        ASSERT_EQ(printed.size(), queries.size()) << "the query after the first " << printed.size() << " failed";
        for (std::size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(printed[i], answers[i].printed) << answers[i].sql;
        // The sync columns.
        for (std::size_t i = 0; i < std::size(kSynced); ++i) {
            const std::string columns = ColumnNames(printed[answers.size() + i]);
            EXPECT_NE(columns.find("LocalModifyTime,ServerModifyTime,IsRemoved"), std::string::npos)
                << kSynced[i] << ": " << columns;
        }

        // Both readers of unit files take the upgraded unit.
        int status = 0;
        const std::string loaded = Probe({"load", unit.string()}, &status);
        EXPECT_EQ(status, 0) << loaded;
        vemo::test::ProgramOutput("host-vemolumio-vun", {"dump", unit.string()}, &status);
        EXPECT_EQ(status, 0);
    }
}

TEST_F(UnitUpgrade, TheReportsOfAVersion12FileAndOfACurrentOne) {
    const fs::path unit = Old("twelve.vun", 12);
    std::vector<std::string> driver;
    static const std::regex kDriver("report [0-9]+ [0-9]+ (备份学习单元|准备升级学习单元数据|更新文献夹信息|"
                                    "升级学习单元数据到版本.*|学习单元数据升级到版本.*)");
    for (const std::string& line : Lines(Prepare(unit)))
        if (std::regex_match(line, kDriver)) driver.push_back(line);
    EXPECT_EQ(driver, (std::vector<std::string>{
                          "report 0 10 备份学习单元", "report 0 4 准备升级学习单元数据",
                          "report 0 4 升级学习单元数据到版本13...", "report 0 4 学习单元数据升级到版本13...",
                          "report 1 4 升级学习单元数据到版本14...", "report 1 4 学习单元数据升级到版本14...",
                          "report 2 4 升级学习单元数据到版本15...", "report 2 4 学习单元数据升级到版本15...",
                          "report 3 4 升级学习单元数据到版本16...", "report 3 25 更新文献夹信息",
                          "report 3 4 学习单元数据升级到版本16...", "report 4 4 更新文献夹信息",
                      }));

    // A file of the current layout: no backup, no step, the folder move all the same.
    const fs::path current = File("current.vun");
    ASSERT_EQ(vemo::test::RunProgram("host-vemolumio-vun", {"new", current.string(), "--guid",
                                                       "0123456789ABCDEF0123456789ABCDEF"}),
              0);
    Sql(current, "insert into LiteraInfo (pkid, DOI, Title, LiterGuid) values (1, 'd', 't', 'G');"
                 "insert into CategoryLitera (CategoryId, pkid, LiterGuid) values (0, 1, 'G');");
    const std::string out = Prepare(current);
    EXPECT_NE(out.find("report 0 0 准备升级学习单元数据\nreport 0 0 更新文献夹信息\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("备份"), std::string::npos);
    EXPECT_TRUE(Backups(current).empty());
    EXPECT_EQ(Sql(current, "select c.Name from CategoryLitera l join Category c using (CategoryId);"),
              "要学习的文献\n");
}

TEST_F(UnitUpgrade, ACancelledChainResumesAtTheStepThatDidNotFinish) {
    const fs::path unit = Old("cancel.vun", 12);
    const std::string first = Prepare(unit, {"--cancel-at", "升级学习单元数据到版本14..."});
    EXPECT_EQ(LastLine(first), "result 0x00000000");
    EXPECT_NE(first.find("report 1 25 导入学习单元取消\n"), std::string::npos) << first;
    EXPECT_EQ(Sql(unit, "select VersionNum from VersionInfo;"), "13\n");
    // Step 14 did not start: the folders have no GUIDs yet.
    EXPECT_EQ(Sql(unit, "select count(*) > 1 from Category where ifnull(CategoryGuid, '') = '';"), "1\n");

    const std::string second = Prepare(unit);
    EXPECT_EQ(LastLine(second), "result 0x00000000");
    EXPECT_EQ(second.find("版本13..."), std::string::npos) << second;
    EXPECT_NE(second.find("report 0 3 升级学习单元数据到版本14..."), std::string::npos) << second;
    EXPECT_EQ(Sql(unit, "select VersionNum from VersionInfo;"), "16\n");
    EXPECT_EQ(Sql(unit, kGuidChecks[0]), "0\n");

    // Cancelled inside a step (between two of its sections): the step is undone whole.
    const fs::path inside = Old("inside.vun", 13);
    EXPECT_EQ(LastLine(Prepare(inside, {"--cancel-at", "更新笔记信息表"})), "result 0x00000000");
    EXPECT_EQ(Sql(inside, "select VersionNum from VersionInfo;"), "13\n");
    EXPECT_EQ(Columns(inside, "Category").find("CategoryGuid"), std::string::npos);
}

TEST_F(UnitUpgrade, AFailingStepIsUndoneAndNothingFollows) {
    // A reading state already in its own table clashes with the copy of step 12.
    const fs::path unit = Old("clash.vun", 11);
    Sql(unit, "create table LiteraRelate (pkid Integer primary key, ReadingProgress Integer null, Locked Integer null,"
              " LastReadPos VARCHAR null, MarkPos VARCHAR null, Remark VARCHAR null, Adjunct VARCHAR null,"
              " LastReadTime VARCHAR null, IsRead bit Default 0 not null);"
              "insert into LiteraRelate (pkid) values (1);");
    const std::string before = vemo::test::ReadFile(unit);
    for (int run = 0; run < 2; ++run) {
        int status = 0;
        const std::string out = Probe({"prepare", unit.string(), "--no-import", "--user", "alice", "--pace-ms", "0"}, &status);
        EXPECT_EQ(LastLine(out), "result 0x20001F46") << out;
        EXPECT_EQ(status, 1);
        EXPECT_NE(out.find("report 26 26 更新学习单元失败\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("学习单元数据升级到版本12"), std::string::npos);
        EXPECT_EQ(out.find("更新文献夹信息"), std::string::npos);
        // Nothing of the step stayed: its first statement added a column to the bin.
        EXPECT_EQ(Sql(unit, "select VersionNum from VersionInfo;"), "11\n");
        EXPECT_EQ(Columns(unit, "Trash").find("FolderId"), std::string::npos);
        // Nor anything before it: the file is the one that came, byte for byte.
        EXPECT_EQ(vemo::test::ReadFile(unit), before);
        EXPECT_FALSE(fs::exists(unit.string() + ".upgrading"));
    }
    std::string log;
    for (const auto& e : fs::recursive_directory_iterator(vemo::test::Root()))
        if (e.path().extension() == ".log") log += vemo::test::ReadFile(e.path());
    EXPECT_NE(log.find("CVunDB::UpdateVersionTo12"), std::string::npos);
    EXPECT_NE(log.find("the step to version 12 failed and was undone"), std::string::npos);
}

TEST_F(UnitUpgrade, PagesOfOneTitleSavedInOneSecondAllConvert) {
    const fs::path unit = Old("pages.vun", 12);
    Sql(unit, "update WebPage_Info set Title = '同名', CreateTime = '2019-04-01 08:00:00';"
              "insert into WebPage_Info (pkid, Title, Link, CreateTime) values (3, '同名', 'http://c', '2019-04-01 08:00:00');");
    EXPECT_EQ(LastLine(Prepare(unit)), "result 0x00000000");
    EXPECT_EQ(Sql(unit, "select count(distinct DOI) from LiteraInfo where DataType = 6;"), "3\n");
}

TEST_F(UnitUpgrade, TheStepToVersion7RunsWholeWhereTheBinExists) {
    const fs::path unit = Old("six.vun", 6);
    EXPECT_EQ(LastLine(Prepare(unit)), "result 0x00000000");
    EXPECT_EQ(Sql(unit, "select group_concat(ID || Type, ',') from (select * from SortType order by ID);"),
              "0笔记标题,1笔记上次学习时间,2笔记创建时间,3按空间位置,4按文献标题\n");
    std::string locked;
    for (const std::string& line : Lines(Sql(unit, "PRAGMA table_info(LiteraInfo);")))
        if (line.find("|Locked|") != std::string::npos) locked = line.substr(line.find('|') + 1);
    EXPECT_EQ(locked, "Locked|integer|0|0|0");
}

TEST_F(UnitUpgrade, VersionsOutsideTheChainRunNoStep) {
    for (const char* version : {"0", "-1", "99", "'abc'"}) {
        SCOPED_TRACE(version);
        const fs::path unit = File(std::string("odd") + version + ".vun");
        ASSERT_EQ(vemo::test::RunProgram("host-vemolumio-vun", {"new", unit.string(), "--guid",
                                                           "0123456789ABCDEF0123456789ABCDEF"}),
                  0);
        Sql(unit, std::string("update VersionInfo set VersionNum = ") + version + ";");
        const std::string out = Prepare(unit);
        EXPECT_EQ(LastLine(out), "result 0x00000000");
        EXPECT_EQ(out.find("升级学习单元数据到版本"), std::string::npos) << out;
        EXPECT_TRUE(Backups(unit).empty());
        if (std::string(version) == "0" || std::string(version) == "-1" || std::string(version) == "'abc'")
            EXPECT_NE(out.find("report 10 10 学习单元已经是最新版本，不需要升级\n"), std::string::npos) << out;
    }
}

}  // namespace
