// The schema: CreateTable, the version row and the nine upgrade steps.

#include <mysql.h>
#include <string>
#include <vector>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/RowMappers.h"
#include "Code/RecordVault/Storage/SqlBuilder.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Common/Log/CxLog.h"
#include "Platform/Text/Unicode.h"

using storage_detail::MysqlError;
using storage_detail::OperationScope;

namespace {

std::string TableTail(const char* comment) {
    std::string s = std::string(" ENGINE=InnoDB DEFAULT CHARSET=") + kDbCharset + " COLLATE=" + kDbCollation;
    if (comment) s += std::string(" COMMENT='") + comment + "'";
    return s;
}

const char kNoteColumns[] =
    "`note_id` varchar(64) NOT NULL,"
    "`vun_id` varchar(64) DEFAULT NULL,"
    "`user_id` varchar(64) NOT NULL,"
    "`type_id` int(16) unsigned NOT NULL,"
    "`create_time` datetime NOT NULL DEFAULT '0000-00-00 00:00:00',"
    "`title` varchar(512) DEFAULT NULL,"
    "`content` text,"
    "`literature_id` varchar(64) DEFAULT NULL,"
    "`pos_id` varchar(64) DEFAULT NULL,"
    "`comments` text,"
    "`is_public` int(2) NOT NULL,"
    "`is_compiled` int(2) NOT NULL,"
    "`unit_id` varchar(64) DEFAULT NULL,"
    "`txt_content` text,"
    "`location` varchar(1024) DEFAULT NULL,"
    "`source` varchar(1024) DEFAULT NULL,"
    "`importance` int(2) DEFAULT NULL,"
    "`path` varchar(1024) DEFAULT NULL,"
    "`adjunct` text,"
    "`knowledge_id` varchar(64) DEFAULT NULL,"
    "`local_modify_time` datetime DEFAULT NULL,"
    "`server_modify_time` datetime DEFAULT NULL,"
    "`is_recycled` int(2) DEFAULT '0',"
    "`is_removed` int(2) unsigned DEFAULT '0',"
    "`is_modify` int(2) DEFAULT '0'";

struct TableDef {
    const char* name;
    std::string sql;
};

// The secondary indexes. They come with their tables when the schema is created, and the
// upgrade adds those an older database lacks; each serves a statement that otherwise reads the
// whole table for every row it concerns.
struct SecondaryIndex {
    const char* table;
    const char* name;
    const char* columns;
};
constexpr SecondaryIndex kSecondaryIndexes[] = {
    // A folder's records (its count, its list) are found by the folder.
    {"category_litera", "CategoryIndex", "`category_id`"},
    // A record's links, found by the record (the search over all units starts from the records).
    {"category_litera", "LiteratureIndex", "`literature_id`"},
    // A note's labels are found by the note.
    {"label_note", "NoteIndex", "`note_id`"},
    // A record by its DOI.
    {"litera_info", "DOIIndex", "`doi`"},
    // A record without a DOI by its bibliographic fields (the existence check of an import):
    // the user and the start of the title leave a row or two to compare.
    {"litera_info", "TitleIndex", "`user_id`,`title`(64)"},
    // The earlier task of a changed row, replaced by the new one.
    {"task", "GuidIndex", "`guid`"},
};

std::string CreateIndexSql(const SecondaryIndex& i) {
    return std::string("CREATE INDEX IF NOT EXISTS `") + i.name + "` ON `" + i.table + "` (" + i.columns + ")";
}

// ";CREATE INDEX IF NOT EXISTS ..." for every secondary index of `table`.
std::string IndexStatements(const char* table) {
    std::string out;
    for (const SecondaryIndex& i : kSecondaryIndexes)
        if (std::string(i.table) == table) out += ";" + CreateIndexSql(i);
    return out;
}

std::vector<TableDef> CreateTableStatements() {
    std::vector<TableDef> t;
    t.push_back({"adjunct_info",
                 "CREATE TABLE IF NOT EXISTS `adjunct_info` ("
                 "`adjunct_id` varchar(64) NOT NULL,"
                 "`adjunct_name` varchar(255) NOT NULL,"
                 "`adjunct_type` int(10) NOT NULL,"
                 "`literature_id` varchar(64) DEFAULT NULL,"
                 "`note_id` varchar(64) DEFAULT NULL,"
                 "`user_id` varchar(64) NOT NULL,"
                 "`md5` varchar(64) DEFAULT NULL,"
                 "`server_id` int(11) NOT NULL,"
                 "`server_modify_time` datetime DEFAULT NULL,"
                 "`file_size` int(32) DEFAULT NULL,"
                 "PRIMARY KEY (`server_id`))" + TableTail("adjunct information")});
    t.push_back({"category",
                 "CREATE TABLE IF NOT EXISTS `category` ("
                 "`category_id` varchar(64) NOT NULL,"
                 "`vun_id` varchar(64) NOT NULL,"
                 "`user_id` varchar(64) NOT NULL,"
                 "`category_name` varchar(64) NOT NULL,"
                 "`parent_id` varchar(64) NOT NULL,"
                 "`categoryliter_version_info` bigint(20) unsigned NOT NULL DEFAULT '0',"
                 "`category_path` text,"
                 "`recycle_id` int(10) DEFAULT NULL,"
                 "`local_modify_time` datetime DEFAULT NULL,"
                 "`server_modify_time` datetime DEFAULT NULL,"
                 "`create_time` datetime DEFAULT NULL,"
                 "`is_recycled` int(2) DEFAULT '0',"
                 "`is_removed` int(2) DEFAULT '0',"
                 "`is_modify` int(2) DEFAULT '0',"
                 "PRIMARY KEY (`category_id`))" + TableTail("category information")});
    t.push_back({"category_litera",
                 "CREATE TABLE IF NOT EXISTS `category_litera` ("
                 "`category_litera_id` varchar(64) NOT NULL,"
                 "`category_id` varchar(64) NOT NULL,"
                 "`vun_id` varchar(64) NOT NULL,"
                 "`user_id` varchar(64) NOT NULL,"
                 "`literature_id` varchar(64) NOT NULL,"
                 "`literature_path` text,"
                 "`recycle_id` int(10) DEFAULT NULL,"
                 "`recycle_literature_id` varchar(64) DEFAULT NULL,"
                 "`local_modify_time` datetime DEFAULT NULL,"
                 "`server_modify_time` datetime DEFAULT NULL,"
                 "`is_recycled` int(2) DEFAULT NULL,"
                 "`is_removed` int(2) DEFAULT NULL,"
                 "`is_modify` int(2) DEFAULT '0',"
                 "PRIMARY KEY (`category_litera_id`))" + TableTail("category and literature information") +
                     IndexStatements("category_litera")});
    t.push_back({"vun_info",
                 "CREATE TABLE IF NOT EXISTS `vun_info` ("
                 "`vun_id` varchar(64) NOT NULL,"
                 "`user_id` varchar(64) NOT NULL,"
                 "`vun_name` varchar(255) NOT NULL,"
                 "`create_time` datetime DEFAULT '0000-00-00 00:00:00',"
                 "`local_modify_time` datetime DEFAULT NULL,"
                 "`server_modify_time` datetime DEFAULT NULL,"
                 "`is_recycled` int(2) DEFAULT '0',"
                 "`is_removed` int(2) DEFAULT '0',"
                 "`is_modify` int(2) DEFAULT '0',"
                 "`is_closed` int(2) DEFAULT '0',"
                 "`parent_id` varchar(64) DEFAULT NULL,"
                 "PRIMARY KEY (`vun_id`))" + TableTail("vun information")});
    t.push_back({"download_info",
                 "CREATE TABLE IF NOT EXISTS `download_info` ("
                 "`literature_id` varchar(64) NOT NULL,"
                 "`vun_id` varchar(64) DEFAULT NULL,"
                 "`title` text NOT NULL,"
                 "`link` text,"
                 "`pub_year` text,"
                 "`show_text` text,"
                 "`path` text,"
                 "`download_time` datetime DEFAULT NULL,"
                 "`status` int(10) DEFAULT NULL,"
                 "`expand` int(10) DEFAULT NULL,"
                 "`error_url` text,"
                 "`user_id` varchar(64) NOT NULL DEFAULT '',"
                 "PRIMARY KEY (`literature_id`,`user_id`))" + TableTail(nullptr)});
    t.push_back({"label_note",
                 "CREATE TABLE IF NOT EXISTS `label_note` ("
                 "`label_text` varchar(255) NOT NULL,"
                 "`note_id` varchar(64) NOT NULL,"
                 "`vun_id` varchar(64) NOT NULL,"
                 "`user_id` varchar(64) NOT NULL,"
                 "`local_modify_time` datetime DEFAULT NULL,"
                 "`server_modify_time` datetime DEFAULT NULL,"
                 "`is_removed` int(2) DEFAULT '0',"
                 "`is_modify` int(2) DEFAULT '0',"
                 "PRIMARY KEY (`label_text`,`note_id`))" + TableTail("label and note information") +
                     IndexStatements("label_note")});
    {
        static const char* kText[] = {
            "title", "author", "source", "keyword", "summary", "etitle", "eauthor", "pub_year", "period",
            "issn", "file_name", "pub_time", "src_database", "page_count", "publisher", "file_path",
            "data_type", "link", "page", "reference_num", "degree", "teacher", "importanct_degree",
            "media_en", "epublocate", "epublisher", "media", "country", "versions", "prints", "country_en",
            "version_en", "media_addressen", "degree_type", "department", "application_num",
            "publication_date", "international_classification", "duty_personen", "modified_date", "lcid",
            "roll", "city", "publocate", "recent_read_time", "table_name"};
        std::string sql =
            "CREATE TABLE IF NOT EXISTS `litera_info` ("
            "`literature_id` varchar(64) NOT NULL,"
            "`vun_id` varchar(64) DEFAULT NULL,"
            "`user_id` varchar(64) NOT NULL,"
            "`doi` varchar(64) DEFAULT NULL,"
            "`old_doi` varchar(64) DEFAULT NULL,";
        for (const char* c : kText) sql += std::string("`") + c + "` text,";
        sql +=
            "`knowledge_id` varchar(64) DEFAULT NULL,"
            "`OdataCode` text,"
            "`local_modify_time` datetime DEFAULT NULL,"
            "`server_modify_time` datetime DEFAULT NULL,"
            "`is_modify` int(2) DEFAULT '0',"
            "`download_num` int(11) DEFAULT '0',"
            "PRIMARY KEY (`literature_id`))" + TableTail(nullptr) + IndexStatements("litera_info");
        t.push_back({"litera_info", sql});
    }
    t.push_back({"litera_reader_info",
                 "CREATE TABLE IF NOT EXISTS `litera_reader_info` ("
                 "`literature_id` varchar(64) NOT NULL,"
                 "`vun_id` varchar(64) DEFAULT NULL,"
                 "`user_id` varchar(64) NOT NULL,"
                 "`reading_progress` varchar(32) DEFAULT NULL,"
                 "`max_read_process` int(10) DEFAULT 0,"
                 "`locked` int(2) unsigned NOT NULL,"
                 "`last_read_pos` varchar(64) DEFAULT NULL,"
                 "`mark_pos` text DEFAULT NULL,"
                 "`remark` text,"
                 "`adjunct` text,"
                 "`last_read_time` datetime DEFAULT NULL,"
                 "`is_read` int(2) unsigned NOT NULL,"
                 "`file_type` varchar(255) DEFAULT NULL,"
                 "`create_time` datetime DEFAULT '0000-00-00 00:00:00',"
                 "`is_modify` int(2) DEFAULT '0',"
                 "`local_modify_time` datetime DEFAULT NULL,"
                 "`server_modify_time` datetime DEFAULT NULL,"
                 "PRIMARY KEY (`literature_id`))" + TableTail("literature reader information")});
    t.push_back({"note_conflicts", std::string("CREATE TABLE IF NOT EXISTS `note_conflicts` ("
                                               "`id` int(11) NOT NULL AUTO_INCREMENT,") +
                                       kNoteColumns + ",PRIMARY KEY (`id`))" + TableTail("note information")});
    t.push_back({"note_content", std::string("CREATE TABLE IF NOT EXISTS `note_content` (") + kNoteColumns +
                                     ",PRIMARY KEY (`note_id`))" + TableTail("note information")});
    t.push_back({"note_reply",
                 "CREATE TABLE IF NOT EXISTS `note_reply` ("
                 "`reply_id` varchar(64) NOT NULL,"
                 "`vun_id` varchar(64) NOT NULL,"
                 "`user_id` varchar(64) NOT NULL,"
                 "`title` varchar(512) NOT NULL,"
                 "`content` text,"
                 "`note_id` varchar(64) NOT NULL,"
                 "`create_time` datetime DEFAULT '0000-00-00 00:00:00',"
                 "`local_modify_time` datetime DEFAULT NULL,"
                 "`server_modify_time` datetime DEFAULT NULL,"
                 "`is_recycled` int(2) DEFAULT '0',"
                 "`is_removed` int(2) DEFAULT '0',"
                 "`is_modify` int(2) DEFAULT '0',"
                 "PRIMARY KEY (`reply_id`))" + TableTail("notes reply information")});
    t.push_back({"note_sort",
                 "CREATE TABLE IF NOT EXISTS `note_sort` ("
                 "`id` int(10) NOT NULL AUTO_INCREMENT,"
                 "`type` int(10) DEFAULT NULL,"
                 "`sort_id` int(2) DEFAULT '4',"
                 "`sort_desc` int(2) DEFAULT '1',"
                 "`node_text` varchar(64) DEFAULT NULL,"
                 "`vun_id` varchar(64) DEFAULT NULL,"
                 "PRIMARY KEY (`id`))" + TableTail(nullptr)});
    t.push_back({"push_item",
                 "CREATE TABLE IF NOT EXISTS `push_item` ("
                 "`push_item_id` varchar(64) NOT NULL,"
                 "`literature_id` varchar(64) DEFAULT NULL,"
                 "`push_type` int(64) DEFAULT NULL,"
                 "`update_time` datetime DEFAULT NULL,"
                 "`user_id` varchar(64) DEFAULT NULL,"
                 "PRIMARY KEY (`push_item_id`))" + TableTail(nullptr)});
    t.push_back({"push_litera_info",
                 "CREATE TABLE IF NOT EXISTS `push_litera_info` ("
                 "`push_info_id` varchar(64) NOT NULL,"
                 "`title` text,`author` text,`media` text,`pub_year` text,`period` text,`doi` text,"
                 "`data_type` text,`file_name` text,`src_database` text,`down_times` text,"
                 "`cite_times` text,`OdataCode` text,"
                 "`user_id` varchar(64) DEFAULT NULL,"
                 "PRIMARY KEY (`push_info_id`))" + TableTail(nullptr)});
    t.push_back({"push_relation",
                 "CREATE TABLE IF NOT EXISTS `push_relation` ("
                 "`push_item_id` varchar(64) NOT NULL DEFAULT '0',"
                 "`push_info_id` varchar(64) NOT NULL DEFAULT '0',"
                 "`position` int(64) DEFAULT NULL,"
                 "`user_id` varchar(64) DEFAULT NULL,"
                 "PRIMARY KEY (`push_info_id`,`push_item_id`))" + TableTail(nullptr)});
    t.push_back({"sort_type",
                 "CREATE TABLE IF NOT EXISTS `sort_type` ("
                 "`id` int(2) NOT NULL DEFAULT '0',"
                 "`type` varchar(64) DEFAULT NULL,"
                 "PRIMARY KEY (`id`))" + TableTail(nullptr)});
    t.push_back({"task",
                 "CREATE TABLE IF NOT EXISTS `task` ("
                 "`task_id` int(32) NOT NULL AUTO_INCREMENT,"
                 "`user_id` varchar(64) NOT NULL,"
                 "`table_name` varchar(64) NOT NULL,"
                 "`operation_type` varchar(64) NOT NULL,"
                 "`guid` varchar(64) NOT NULL,"
                 "`status` int(2) DEFAULT '0',"
                 "`param` varchar(64) DEFAULT NULL,"
                 "`vunguid` varchar(64) DEFAULT NULL,"
                 "PRIMARY KEY (`task_id`))" + TableTail(nullptr) + IndexStatements("task")});
    t.push_back({"user_info",
                 "CREATE TABLE IF NOT EXISTS `user_info` ("
                 "`username` varchar(64) NOT NULL,"
                 "`logintime` datetime DEFAULT NULL,"
                 "`appid` int(2) DEFAULT NULL,"
                 "PRIMARY KEY (`username`))" + TableTail(nullptr)});
    return t;
}

std::string FileTransferTable() {
    return "CREATE TABLE IF NOT EXISTS `file_transfer` ("
           "`id` int(32) NOT NULL AUTO_INCREMENT,"
           "`user_id` varchar(64) NOT NULL,"
           "`file_path` varchar(256) NOT NULL,"
           "`adjunct_type` int(2) NOT NULL,"
           "`literature_id` varchar(64) NOT NULL,"
           "`adjunct_id` varchar(64) DEFAULT NULL,"
           "`note_id` varchar(64) NOT NULL,"
           "`error_id` int(2) DEFAULT '0',"
           "`error_msg` varchar(200) DEFAULT NULL,"
           "`transfer_time` datetime DEFAULT NULL,"
           "PRIMARY KEY (`id`))" + TableTail("file_transfer information");
}

std::string VunSyncTable() {
    return "CREATE TABLE IF NOT EXISTS `vun_sync` ("
           "`id` int(32) NOT NULL AUTO_INCREMENT,"
           "`vun_id` varchar(64) NOT NULL,"
           "`last_sync_time` datetime DEFAULT NULL,"
           "`begin_sync_time` datetime DEFAULT NULL,"
           "`sync_success` int(1) DEFAULT 0,"
           "PRIMARY KEY (`id`))" + TableTail("vun_sync information");
}

std::string DbVersionTable() {
    return "CREATE TABLE IF NOT EXISTS `db_version` ("
           "`verson_id` int(32) NOT NULL AUTO_INCREMENT,"
           "`version_number` int(32) NOT NULL,"
           "PRIMARY KEY (`verson_id`))" + TableTail(nullptr);
}

const char kUserInfoSyncColumns[] =
    "alter table `user_info` add column `last_sync_time` datetime DEFAULT NULL AFTER `appid`,"
    " add column `begin_sync_time` datetime DEFAULT NULL AFTER `last_sync_time`,"
    " add column `sync_success` int(1) DEFAULT 0 AFTER `begin_sync_time`";

std::wstring W(const char* s) { return vemo::text::Utf8ToWide(s); }

// A statement of the schema: made from the program's own table definitions and character set
// names only, never from a value read at run time.
Sql Ddl(const std::string& statement) { return Sql::Unchecked(vemo::text::Utf8ToWide(statement)); }

}  // namespace

int DBClient::CreateTable() {
    OperationScope op;
    if (!op) return DB_ERR_CONNECT_FAILED;
    MYSQL* conn = op.conn();
    MysqlTransaction trans(conn);
    auto fail = [&](const wchar_t* what, const std::wstring& table) {
        std::wstring err = MysqlError(conn);
        CXLOG_MSG(L"%s%s失败,Error:[%s]\n", what, table.c_str(), err.c_str());
        return DB_ERR_CONNECT_FAILED;
    };
    for (const TableDef& t : CreateTableStatements()) {
        std::wstring name = W(t.name);
        if (trans.ExecuteSql(Ddl(t.sql)) != 0) return fail(L"创建表", name);
        CXLOG_MSG(L"创建表%s成功\r\n", name.c_str());
    }

    static const wchar_t* kSortTypes[] = {L"笔记标题", L"笔记上次学习时间", L"笔记创建时间", L"按空间位置",
                                         L"按文献标题"};
    Sql seed;
    for (int id = 0; id < 5; ++id) {
        const Sql n = Sql::QuotedNumber(id);
        seed += Sql(L"INSERT INTO `sort_type` (`id`, `type`) SELECT ") + n + L", " + Sql::Text(conn, kSortTypes[id]) +
                L" FROM DUAL WHERE NOT EXISTS (SELECT `id` from `sort_type` where `id`=" + n + L");";
    }
    if (ExecuteAll(conn, seed) != 0) return fail(L"插入数据库", L"sort_type");
    CXLOG_MSG(L"插入数据库sort_type成功\r\n");

    std::string lastRead = "CREATE TABLE IF NOT EXISTS `last_read_info` ("
                           "`literature_id` varchar(64) DEFAULT NULL,"
                           "`vun_id` varchar(64) DEFAULT NULL,"
                           "`user_id` varchar(64) DEFAULT NULL,"
                           "`local_modify_time` datetime DEFAULT NULL)" + TableTail(nullptr);
    if (trans.ExecuteSql(Ddl(lastRead)) != 0) return fail(L"插入数据库", L"last_read_info");
    CXLOG_MSG(L"插入数据库last_read_info成功\r\n");

    if (!IsTableFieldExists(conn, L"adjunct_info", L"server_modify_time")) {
        if (trans.ExecuteSql(Ddl("alter table `adjunct_info` add column `server_modify_time` datetime "
                                 "DEFAULT NULL AFTER `server_id`")) != 0)
            return fail(L"修改数据库", L"adjunct_info");
        CXLOG_MSG(L"修改数据库adjunct_info成功\r\n");
    }
    if (!IsTableFieldExists(conn, L"user_info", L"last_sync_time")) {
        if (trans.ExecuteSql(Ddl(kUserInfoSyncColumns)) != 0) return fail(L"修改数据库", L"user_info");
        CXLOG_MSG(L"修改数据库user_info成功\r\n");
    }
    if (!IsTableFieldExists(conn, L"task", L"vunguid")) {
        if (trans.ExecuteSql(Ddl("alter table `task` add column `vunguid` varchar(64) DEFAULT NULL AFTER `param`")) !=
            0)
            return fail(L"修改数据库", L"task");
        CXLOG_MSG(L"修改数据库task成功\r\n");
    }
    if (trans.Finish() != 0) return DB_ERR_CONNECT_FAILED;
    return 0;
}

// Reads the schema version, creating db_version and its row when missing. Unlike
// GetDBVersion, a failure is told apart from a new database.
int DBClient::ReadDBVersion(int& version) {
    version = 0;
    OperationScope op;
    if (!op) {
        CXLOG_MSG(L"获取mysql连接失败！");
        return DB_ERR_NO_CONNECTION;
    }
    MYSQL* conn = op.conn();
    if (ExecuteAll(conn, Ddl(DbVersionTable())) != 0) {
        std::wstring err = MysqlError(conn);
        CXLOG_MSG(L"创建表data_version失败,Error:[%s]\n", err.c_str());
        return DB_ERR_QUERY_FAILED;
    }
    MYSQL_RES* res = nullptr;
    unsigned storeErr = 0;
    int rc = storage_detail::QueryStore(conn, L"select version_number from db_version where verson_id = 1", res,
                                        storeErr);
    if (rc != 0) return rc == -1 ? DB_ERR_QUERY_FAILED : rc;
    storage_detail::ResultSet rs(res);
    if (!rs.Next()) return ExecuteAll(conn, L"insert into db_version values (1, 0)");
    int v = 0;
    if (!rs.Int(0, v)) return DB_ERR_QUERY_FAILED;
    version = v;
    return 0;
}

int DBClient::GetDBVersion() {
    int v = 0;
    return ReadDBVersion(v) == 0 ? v : 0;
}

int DBClient::WriteDBVersion(MYSQL* conn, int version, MysqlTransaction* trans) {
    CSqlBuilder b(L"db_version", CSqlBuilder::kInsert);
    b.AddColumn(L"verson_id", 1);
    b.AddColumn(L"version_number", version);
    b.AddCondition(L"version_number", version);
    int rc = trans ? trans->ExecuteSql(b.ToSql()) : ExecuteAll(conn, b.ToSql());
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}

int DBClient::RunUpdateSteps(int target, bool toVersion) {
    CXLOG_MSG(L"UpdateDB... \r\n");
    int v = 0;
    // A version that cannot be read is not a new database: creating it again would rebuild
    // the unit order of every user.
    int rc = ReadDBVersion(v);
    if (rc != 0) {
        CXLOG_MSG(L"UpdateDB faild, current version %d \r\n", v);
        return rc;
    }
    if (toVersion && (target > kNewestDbVersion || target < v)) return 1;
    if (m_steps[0] == nullptr) {
        static const UpdateStep kSteps[kNewestDbVersion] = {
            &DBClient::UpdateDBVersion1, &DBClient::UpdateDBVersion2, &DBClient::UpdateDBVersion3,
            &DBClient::UpdateDBVersion4, &DBClient::UpdateDBVersion5, &DBClient::UpdateDBVersion6,
            &DBClient::UpdateDBVersion7, &DBClient::UpdateDBVersion8, &DBClient::UpdateDBVersion9};
        for (int i = 0; i < kNewestDbVersion; ++i) m_steps[i] = kSteps[i];
    }
    if (v == 0) {
        CXLOG_MSG(L"CreateTable... \r\n");
        if (CreateTable() != 0) {
            CXLOG_MSG(L"CreateTable Failed \r\n");
            return 1;
        }
        std::wstring host = vemo::text::Utf8ToWide(m_param.sHost);
        CXLOG_MSG(L"Connect The Database Successfully! IP:%s, Port:%d\n", host.c_str(), static_cast<int>(m_param.nPort));
        CXLOG_MSG(L"CreateTable succeed \r\n");
    }
    while (v < target) {
        int r = (this->*m_steps[v])();
        ++v;
        if (r != 0) {
            if (toVersion)
                CXLOG_MSG(L"UpdateDB failed, current version %d \r\n", v);
            else
                CXLOG_MSG(L"UpdateDB faild, current version %d \r\n", v);
            return r;
        }
        CXLOG_MSG(L"UpdateDB to version: %d success \r\n", v);
    }
    if (target == kNewestDbVersion) {
        rc = EnsureSecondaryIndexes();
        if (rc != 0) return rc;
    }
    if (toVersion)
        CXLOG_MSG(L"UpdateDB To Vesion %d succeed \r\n", target);
    else
        CXLOG_MSG(L"UpdateDB succeed \r\n");
    return 0;
}

int DBClient::EnsureSecondaryIndexes() {
    OperationScope op;
    if (!op) return op.NoConnection();
    MYSQL* conn = op.conn();
    for (const SecondaryIndex& i : kSecondaryIndexes) {
        // A statement per index: a database that has them all changes nothing.
        if (ExecuteAll(conn, Ddl(CreateIndexSql(i))) != 0) {
            std::wstring err = MysqlError(conn);
            CXLOG_ERR(L"the index %s of %s could not be made: %s\r\n", W(i.name).c_str(), W(i.table).c_str(),
                      err.c_str());
            return DB_ERR_QUERY_FAILED;
        }
    }
    return 0;
}

int DBClient::UpdateDBVersion() { return RunUpdateSteps(kNewestDbVersion, false); }
int DBClient::UpdateDBToVersion(int target) { return RunUpdateSteps(target, true); }

int DBClient::RunUpgradeStep(int version, const UpgradePart& prepare, const UpgradePart& data) {
    OperationScope op;
    if (!op) return op.NoConnection();
    MYSQL* conn = op.conn();
    {
        MysqlTransaction schema(conn);
        if (int rc = prepare(conn, schema)) {
            schema.Abort(rc);
            return rc;
        }
        if (int rc = schema.Finish()) return rc;
    }
    MysqlTransaction t(conn);
    if (data) {
        if (int rc = data(conn, t)) {
            t.Abort(rc);
            return rc;
        }
    }
    int rc = WriteDBVersion(conn, version, &t);
    if (rc != 0) return rc;
    return t.Finish();
}

namespace {
int LogInsertFailed(MYSQL* conn, const wchar_t* prefix = L"") {
    std::wstring err = MysqlError(conn);
    CXLOG_MSG(L"%s插入数据库失败,Error:[%s]\n", prefix, err.c_str());
    return DB_ERR_QUERY_FAILED;
}
}  // namespace

int DBClient::UpdateDBVersion1() {
    return RunUpgradeStep(1, [&](MYSQL* conn, MysqlTransaction& t) {
        if (t.ExecuteSql(Ddl("delete from `label_note` where note_id is null or note_id=''")) != 0) return t.State();
        if (t.ExecuteSql(Ddl("alter table note_content modify column content longtext;"
                             "alter table note_content modify column comments longtext;"
                             "alter table note_content modify column txt_content longtext;"
                             "alter table note_conflicts modify column content longtext;"
                             "alter table note_conflicts modify column comments longtext;"
                             "alter table note_conflicts modify column txt_content longtext;")) != 0)
            return t.State();
        if (!IsTableFieldExists(conn, L"user_info", L"last_sync_time")) {
            if (t.ExecuteSql(Ddl(kUserInfoSyncColumns)) != 0) return LogInsertFailed(conn);
        }
        return 0;
    });
}

int DBClient::UpdateDBVersion2() {
    return RunUpgradeStep(2, [&](MYSQL* conn, MysqlTransaction& t) {
        if (!IsTableFieldExists(conn, L"adjunct_info", L"file_size")) {
            if (t.ExecuteSql(Ddl("alter table `adjunct_info` add column `file_size` int(32) DEFAULT 0 AFTER "
                                 "`server_modify_time`")) != 0)
                return LogInsertFailed(conn);
        }
        if (t.ExecuteSql(Ddl("alter table litera_reader_info modify column mark_pos TEXT")) != 0)
            return LogInsertFailed(conn);
        if (t.ExecuteSql(Ddl("ALTER TABLE adjunct_info DROP PRIMARY KEY ,ADD PRIMARY KEY (server_id)")) != 0)
            return LogInsertFailed(conn);
        return 0;
    });
}

int DBClient::UpdateDBVersion3() {
    return RunUpgradeStep(3, [&](MYSQL* conn, MysqlTransaction&) {
        if (!IsTableFieldExists(conn, L"category", L"create_time")) {
            if (ExecuteAll(conn, L"alter table `category` add column `create_time` DATETIME DEFAULT NULL AFTER "
                                 L"`server_modify_time`") != 0)
                return LogInsertFailed(conn);
        }
        return 0;
    });
}

int DBClient::UpdateDBVersion4() {
    return RunUpgradeStep(4, [&](MYSQL* conn, MysqlTransaction&) {
        int rc = ExecuteAll(conn, Ddl(FileTransferTable()));
        if (rc != 0) CXLOG_MSG(L"mysql_query() Error, ret=%d\n", rc);
        return rc;
    });
}

int DBClient::UpdateDBVersion5() {
    return RunUpgradeStep(5, [&](MYSQL* conn, MysqlTransaction& t) {
        if (!IsTableFieldExists(conn, L"litera_info", L"download_num")) {
            if (t.ExecuteSql(
                    Ddl("alter table `litera_info` add column `download_num` int(11) DEFAULT 0 AFTER `is_modify`")) != 0)
                return LogInsertFailed(conn);
        }
        return 0;
    });
}

int DBClient::UpdateDBVersion6() {
    return RunUpgradeStep(6, [&](MYSQL* conn, MysqlTransaction& t) {
        if (!IsTableFieldExists(conn, L"vun_info", L"is_closed")) {
            if (t.ExecuteSql(Ddl("alter table `vun_info` add column `is_closed` int(2) DEFAULT 0 AFTER `is_modify`")) != 0)
                return LogInsertFailed(conn);
        }
        if (!IsTableFieldExists(conn, L"litera_reader_info", L"max_read_process")) {
            if (t.ExecuteSql(Ddl("alter table `litera_reader_info` add column `max_read_process` int(10) DEFAULT 0 "
                                 "AFTER `reading_progress`")) != 0)
                return LogInsertFailed(conn);
        }
        return 0;
    });
}

// The units' order becomes a chain of parents: each unit of a user names the one before it
// ("Unit" for the first), all of them and the version row in one transaction.
int DBClient::UpdateDBVersion7() {
    auto schema = [&](MYSQL* conn, MysqlTransaction& t) {
        if (!IsTableFieldExists(conn, L"vun_info", L"parent_id")) {
            if (t.ExecuteSql(
                    Ddl("alter table `vun_info` add column `parent_id` varchar(64) DEFAULT NULL AFTER `is_closed`")) != 0)
                return LogInsertFailed(conn);
        }
        if (!IsTableFieldExists(conn, L"task", L"vunguid")) {
            if (ExecuteAll(conn, L"alter table `task` add column `vunguid` varchar(64) DEFAULT NULL AFTER `param`;") != 0) {
                LogInsertFailed(conn);
                return static_cast<int>(DB_ERR_CONNECT_FAILED);
            }
        }
        return 0;
    };
    auto chain = [&](MYSQL* conn, MysqlTransaction&) {
        std::vector<std::wstring> users;
        {
            MYSQL_RES* res = nullptr;
            unsigned storeErr = 0;
            int rc = storage_detail::QueryStore(conn, L"SELECT distinct user_id FROM vun_info", res, storeErr);
            if (rc == -1) {
                std::wstring err = MysqlError(conn);
                CXLOG_MSG(L"mysql_store_result() Error, %s\n", err.c_str());
                return static_cast<int>(storeErr);
            }
            if (rc != 0) {
                CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
                return rc;
            }
            storage_detail::ResultSet rs(res);
            int col = rs.Column("user_id");
            while (rs.Next()) users.push_back(rs.Text(col));
        }
        for (const std::wstring& user : users) {
            std::vector<std::shared_ptr<SVunInfo>> vuns;
            GetAllVunByTime(vuns, user, -1);
            std::vector<std::wstring> order = storage_detail::ChainOrderForUpgrade(vuns);
            std::wstring pred = L"Unit";
            for (const std::wstring& id : order) {
                int rc = ZyMysqlQuery(conn, L"update vun_info set parent_id = " + Sql::Text(conn, pred) +
                                                L" where vun_id = " + Sql::Text(conn, id));
                if (rc != 0) {
                    CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
                    return rc;
                }
                pred = id;
            }
        }
        return 0;
    };
    return RunUpgradeStep(7, schema, chain);
}

int DBClient::UpdateDBVersion8() {
    return RunUpgradeStep(8, [&](MYSQL* conn, MysqlTransaction& t) {
        if (!IsTableFieldExists(conn, L"vun_info", L"is_sync")) {
            if (t.ExecuteSql(Ddl("alter table `vun_info` add column `is_sync` int(2) DEFAULT 1 AFTER `parent_id`")) != 0)
                return LogInsertFailed(conn, L"is_sync");
        }
        if (t.ExecuteSql(Ddl(VunSyncTable())) != 0) {
            std::wstring err = MysqlError(conn);
            CXLOG_MSG(L"vun_sync创建失败,Error:[%s]\n", err.c_str());
            return static_cast<int>(DB_ERR_QUERY_FAILED);
        }
        return 0;
    });
}

namespace {
// Whether the download list is keyed by literature and user (folders made before that carry
// the literature alone as key, so one user's entry blocked every other user's).
bool DownloadKeyHasUser(MYSQL* conn) {
    MYSQL_RES* res = nullptr;
    unsigned err = 0;
    if (storage_detail::QueryStore(conn, L"show keys from download_info where Key_name = 'PRIMARY'", res, err) != 0)
        return false;
    storage_detail::ResultSet rs(res);
    const int col = rs.Column("Column_name");
    while (rs.Next())
        if (rs.Text(col) == L"user_id") return true;
    return false;
}
}  // namespace

int DBClient::UpdateDBVersion9() {
    return RunUpgradeStep(9, [&](MYSQL* conn, MysqlTransaction& t) {
        if (!DownloadKeyHasUser(conn)) {
            if (t.ExecuteSql(Ddl("update download_info set user_id = '' where user_id is null")) != 0 ||
                t.ExecuteSql(Ddl("alter table download_info modify user_id varchar(64) NOT NULL DEFAULT '', "
                                 "drop primary key, add primary key (literature_id, user_id)")) != 0)
                return LogInsertFailed(conn);
        }
        return 0;
    });
}
