// The schema on a real data folder, checked through information_schema.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "Code/RecordVault/Storage/StoragePaths.h"
#include "Code/RecordVault/Storage/tests/support/StorageHarness.h"
#include "Platform/Base/Root.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

using namespace storage_test;

namespace {

// Every column, key and index of the database, as text lines.
std::vector<std::string> Snapshot() {
    std::vector<std::string> out;
    for (auto& r : Rows(L"select table_name, column_name, ordinal_position, column_type, is_nullable, "
                        L"ifnull(column_default, '-'), column_key, extra, character_set_name from "
                        L"information_schema.columns where table_schema = database() order by table_name, "
                        L"ordinal_position")) {
        std::string line;
        for (auto& c : r) line += c + "|";
        out.push_back(line);
    }
    for (auto& r : Rows(L"select table_name, index_name, seq_in_index, column_name from information_schema.statistics "
                        L"where table_schema = database() order by table_name, index_name, seq_in_index")) {
        out.push_back("index|" + r[0] + "|" + r[1] + "|" + r[2] + "|" + r[3]);
    }
    for (auto& r : Rows(L"select id, type from sort_type order by id")) out.push_back("sort|" + r[0] + "|" + r[1]);
    return out;
}

}  // namespace

TEST_F(StorageTest, FreshDataFolderHasTheTwentyTwoTables) {
    auto tables = Rows(L"select table_name, engine, table_collation, ifnull(table_comment, '') from "
                       L"information_schema.tables where table_schema = database() order by table_name");
    std::set<std::string> names;
    for (auto& t : tables) {
        names.insert(t[0]);
        EXPECT_EQ(t[1], "InnoDB") << t[0];
        EXPECT_EQ(t[2], "utf8mb4_unicode_520_ci") << t[0];
    }
    const std::set<std::string> expected = {
        "adjunct_info", "category", "category_litera", "db_version", "download_info", "file_transfer",
        "label_note", "last_read_info", "litera_info", "litera_reader_info", "note_conflicts", "note_content",
        "note_reply", "note_sort", "push_item", "push_litera_info", "push_relation", "sort_type", "task",
        "user_info", "vun_info", "vun_sync"};
    EXPECT_EQ(names, expected);

    // Every text column holds four-byte characters.
    EXPECT_EQ(Cell(L"select count(*) from information_schema.columns where table_schema = database() and "
                   L"character_set_name is not null and character_set_name <> 'utf8mb4'"),
              "0");
    EXPECT_EQ(Cell(L"select comment_text from (select table_comment comment_text from information_schema.tables "
                   L"where table_schema = database() and table_name = 'category_litera') t"),
              "category and literature information");
    EXPECT_EQ(Cell(L"select count(*) from information_schema.columns where table_schema = database() and "
                   L"table_name = 'litera_info'"),
              "57");
    EXPECT_EQ(Cell(L"select group_concat(column_name order by ordinal_position) from information_schema.columns "
                   L"where table_schema = database() and table_name = 'user_info'"),
              "username,logintime,appid,last_sync_time,begin_sync_time,sync_success");
    EXPECT_EQ(Cell(L"select concat(column_type, ' ', column_default) from information_schema.columns where "
                   L"table_schema = database() and table_name = 'vun_info' and column_name = 'is_sync'"),
              "int(2) 1");
    EXPECT_EQ(Cell(L"select data_type from information_schema.columns where table_schema = database() and "
                   L"table_name = 'note_content' and column_name = 'content'"),
              "longtext");
    // Keys and the secondary indexes (records by DOI and by user and title, folder links by
    // folder and by record, labels by note, tasks by the changed row).
    EXPECT_EQ(Cell(L"select group_concat(column_name order by seq_in_index) from information_schema.statistics "
                   L"where table_schema = database() and table_name = 'label_note' and index_name = 'PRIMARY'"),
              "label_text,note_id");
    EXPECT_EQ(Cell(L"select group_concat(distinct concat(table_name, '.', index_name) order by table_name, index_name) from "
                   L"information_schema.statistics where table_schema = database() and index_name <> 'PRIMARY'"),
              "category_litera.CategoryIndex,category_litera.LiteratureIndex,label_note.NoteIndex,litera_info.DOIIndex,"
              "litera_info.TitleIndex,"
              "task.GuidIndex");
    EXPECT_EQ(Cell(L"select count(*) from information_schema.statistics where table_schema = database() and "
                   L"table_name = 'last_read_info'"),
              "0");
    EXPECT_EQ(Cell(L"select extra from information_schema.columns where table_schema = database() and "
                   L"table_name = 'task' and column_name = 'task_id'"),
              "auto_increment");
    // Seeds and the version row.
    auto sorts = Rows(L"select id, type from sort_type order by id");
    ASSERT_EQ(sorts.size(), 5u);
    EXPECT_EQ(sorts[0][1], "笔记标题");
    EXPECT_EQ(sorts[4][1], "按文献标题");
    EXPECT_EQ(Cell(L"select group_concat(concat(verson_id, ':', version_number)) from db_version"), "1:9");
}

TEST_F(StorageTest, SecondRunChangesNothing) {
    Exec(L"update sort_type set type = 'kept' where id = 2");
    Exec(L"delete from sort_type where id = 3");
    auto before = Snapshot();
    ASSERT_EQ(db()->CreateTable(), 0);
    ASSERT_EQ(db()->UpdateDBVersion(), 0);
    EXPECT_EQ(db()->UpdateDBToVersion(10), 1);
    EXPECT_EQ(db()->UpdateDBToVersion(3), 1);
    auto after = Snapshot();
    // The one missing seed row came back; nothing else changed.
    std::vector<std::string> expected = before;
    expected.insert(std::find(expected.begin(), expected.end(), "sort|4|按文献标题"), "sort|3|按空间位置");
    EXPECT_EQ(after, expected);
    EXPECT_EQ(Cell(L"select type from sort_type where id = 2"), "kept");
    EXPECT_EQ(db()->GetDBVersion(), kNewestDbVersion);
}

// A database made before the title, task and record-link indexes gets them from the upgrade,
// and the lookups that read a whole table without them use them: the existence check of a
// record without a DOI, the search for a row's earlier task and the links of a record found
// by the search over all units.
TEST_F(StorageTest, TheUpgradeAddsTheLookupIndexesTheStatementsUse) {
    ASSERT_EQ(Exec(L"drop index TitleIndex on litera_info"), 0);
    ASSERT_EQ(Exec(L"drop index GuidIndex on task"), 0);
    ASSERT_EQ(Exec(L"drop index LiteratureIndex on category_litera"), 0);
    ASSERT_EQ(db()->UpdateDBVersion(), 0);
    EXPECT_EQ(Cell(L"select group_concat(concat(index_name, ':', column_name, ':', ifnull(sub_part, '-')) order by "
                   L"index_name, seq_in_index) from information_schema.statistics where table_schema = database() "
                   L"and ((table_name = 'litera_info' and index_name = 'TitleIndex') or (table_name = 'task' and "
                   L"index_name = 'GuidIndex') or (table_name = 'category_litera' and index_name = "
                   L"'LiteratureIndex'))"),
              "GuidIndex:guid:-,LiteratureIndex:literature_id:-,TitleIndex:user_id:-,TitleIndex:title:64");

    // A folder's worth of rows of two users, so that a plan reading the whole table shows.
    std::wstring rows, tasks, links;
    for (int i = 0; i < 300; ++i) {
        const std::wstring n = std::to_wstring(i), user = i % 2 ? L"'u1'" : L"'u2'";
        rows += std::wstring(rows.empty() ? L"" : L",") + L"('L" + n + L"', " + user + L", 'T" + n +
                L"', 'A', 'S', '2000', '1')";
        tasks += std::wstring(tasks.empty() ? L"" : L",") + L"(" + user + L", 'litera_info', '1', 'G" + n + L"')";
        links += std::wstring(links.empty() ? L"" : L",") + L"('K" + n + L"', 'F" + std::to_wstring(i % 3) +
                 L"', 'V', " + user + L", 'L" + n + L"')";
    }
    ASSERT_EQ(Exec(L"insert into category_litera (category_litera_id, category_id, vun_id, user_id, literature_id) "
                   L"values " + links),
              0);
    ASSERT_EQ(Exec(L"insert into litera_info (literature_id, user_id, title, author, source, pub_year, data_type) "
                   L"values " + rows),
              0);
    ASSERT_EQ(Exec(L"insert into task (user_id, table_name, operation_type, guid) values " + tasks), 0);
    ASSERT_EQ(Exec(L"analyze table litera_info, task, category_litera"), 0);
    const struct {
        const wchar_t* statement;
        const char* key;
    } kPlans[] = {
        {L"select literature_id, file_path from litera_info where user_id = 'u1' and title = 'T7' and author = 'A' "
         L"and source = 'S' and pub_year = '2000' and data_type = '1'",
         "TitleIndex"},
        {L"delete from task where guid = 'G7' and user_id = 'u1' and table_name = 'litera_info' and "
         L"operation_type = '1' and status <> 1",
         "GuidIndex"},
        {L"select category_litera_id, category_id from category_litera where literature_id = 'L7'", "LiteratureIndex"},
    };
    for (const auto& p : kPlans) {
        auto plan = Rows(std::wstring(L"explain ") + p.statement);
        ASSERT_EQ(plan.size(), 1u);
        // id, select_type, table, type, possible_keys, key, ...: the rows the key finds, not all.
        EXPECT_NE(plan[0][3], "ALL") << vemo::text::WideToUtf8(p.statement);
        EXPECT_EQ(plan[0][5], p.key) << vemo::text::WideToUtf8(p.statement);
    }
}

TEST_F(StorageTest, ServerRunsWithTheOptionsOfItsOwnFile) {
    // The test "my.ini" asks for the general log and a Windows-only flush method: neither is used.
    EXPECT_EQ(Cell(L"select @@general_log"), "0");
    if (!IsRemote()) {
        EXPECT_EQ(Cell(L"select @@innodb_log_file_size"), std::to_string(8 * 1024 * 1024));
        EXPECT_NE(Cell(L"select @@innodb_flush_method"), "normal");
        EXPECT_FALSE(std::filesystem::exists(NativeFilePath(GetDataDirPath()) + "/Lumio.log"));
    }
    EXPECT_EQ(Cell(L"select @@character_set_connection"), "utf8mb4");
    EXPECT_EQ(Cell(L"select @@collation_connection"), "utf8mb4_unicode_520_ci");
    if (!IsRemote()) {
        EXPECT_EQ(Cell(L"select @@sql_mode"), "STRICT_TRANS_TABLES,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION");
    }
}

// The real start on an empty root, twice, in processes of their own: the first run creates the
// folders, "my.ini" and the schema, the second finds version 9 and succeeds.
TEST(SchemaFromScratch, DBInitCreatesFoldersIniAndSchema) {
    if (IsRemote()) GTEST_SKIP() << "the embedded start is tested by the embedded build";
    vemo::test::TempDir root("vemo-fresh-root");
    ASSERT_EQ(RunTemplateMaker(root.str(), "-"), 0);
    std::string data;
    for (auto& e : std::filesystem::recursive_directory_iterator(root.path()))
        if (e.is_directory() && e.path().filename() == "data" && e.path().parent_path().filename() == "vunlibrary")
            data = e.path().string();
    ASSERT_FALSE(data.empty());
    EXPECT_TRUE(std::filesystem::is_directory(data + "/lumio"));
    EXPECT_TRUE(std::filesystem::is_directory(data + "/zy"));
    EXPECT_TRUE(std::filesystem::exists(root.str() + "/Documents/Ostar/Vemo Lumio/vunsupport/my.ini"));
    // The support folder was unpacked aside and moved in: nothing of the unpacking is left.
    for (auto& e : std::filesystem::directory_iterator(root.str() + "/Documents/Ostar/Vemo Lumio"))
        EXPECT_EQ(e.path().filename().string().find("vunsupport-unpack"), std::string::npos) << e.path();
    EXPECT_TRUE(std::filesystem::exists(data + "/zy/vun_sync.ibd"));
    ASSERT_EQ(RunTemplateMaker(root.str(), "-"), 0);
}
