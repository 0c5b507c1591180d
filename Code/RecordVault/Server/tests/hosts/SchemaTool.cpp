// Arranges and reads the data folder of the current VEMO_ROOT for the upgrade tests (run while
// no data server uses the folder):
//   host-recordvault-schema prepare N FILE [R]  creates the newest schema on a fresh folder,
//                                            writes its description to FILE, adds a few units
//                                            (and R records with their reading states, links,
//                                            notes, labels, attachments and tasks) and takes the
//                                            schema back to what version N had
//   host-recordvault-schema describe FILE    writes the description of the current schema
//   host-recordvault-schema checksum FILE [REF] writes each table's row count and a checksum
//                                            of its rows, over the columns it has or, with REF
//                                            (an earlier checksum file), over those of REF
//   host-recordvault-schema query FILE SQL   writes the rows of the query, one line each
//                                            ("row|value|value...")
// A description lists every column and index from information_schema, the version row and
// the units with their predecessors (once units have them), one item per line, sorted.

#include <mysql.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness/FastMyIni.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/DbSettings.h"
#include "Platform/Base/Root.h"

namespace {

struct Failure {
    std::string what;
};

MYSQL* g_conn = nullptr;

void Exec(const std::string& sql) {
    if (mysql_real_query(g_conn, sql.data(), sql.size()) != 0)
        throw Failure{sql + ": " + mysql_error(g_conn)};
    do {
        if (MYSQL_RES* r = mysql_store_result(g_conn)) mysql_free_result(r);
    } while (mysql_next_result(g_conn) == 0);
}

std::vector<std::string> Lines(const std::string& sql, const std::string& prefix) {
    if (mysql_real_query(g_conn, sql.data(), sql.size()) != 0)
        throw Failure{sql + ": " + mysql_error(g_conn)};
    MYSQL_RES* r = mysql_store_result(g_conn);
    // A statement that returns no rows (an update of a test's fixture) gives no lines.
    if (!r && mysql_field_count(g_conn) == 0) return {};
    if (!r) throw Failure{sql + ": no result"};
    std::vector<std::string> out;
    unsigned fields = mysql_num_fields(r);
    while (MYSQL_ROW row = mysql_fetch_row(r)) {
        unsigned long* len = mysql_fetch_lengths(r);
        std::string line = prefix;
        for (unsigned i = 0; i < fields; ++i) {
            line += '|';
            line += row[i] ? std::string(row[i], len[i]) : std::string("NULL");
        }
        out.push_back(line);
    }
    mysql_free_result(r);
    return out;
}

void Describe(const std::string& file) {
    std::vector<std::string> all = Lines(
        "select table_name, column_name, ordinal_position, column_type, is_nullable, column_default, column_key, "
        "extra, character_set_name, collation_name from information_schema.columns where table_schema = database()",
        "column");
    for (const std::string& l : Lines("select table_name, index_name, seq_in_index, column_name, non_unique from "
                                      "information_schema.statistics where table_schema = database()",
                                      "index"))
        all.push_back(l);
    for (const std::string& l : Lines("select verson_id, version_number from db_version", "version")) all.push_back(l);
    const bool chained = Lines("select 1 from information_schema.columns where table_schema = database() and "
                               "table_name = 'vun_info' and column_name = 'parent_id'",
                               "")
                             .size() == 1;
    if (chained)
        for (const std::string& l : Lines("select user_id, vun_id, parent_id from vun_info", "unit")) all.push_back(l);
    std::sort(all.begin(), all.end());
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    for (const std::string& l : all) f << l << '\n';
    if (!f) throw Failure{"cannot write " + file};
}

// Units of two users, for the unit chain that step 7 builds.
void AddUnits() {
    Exec("insert into vun_info (vun_id, user_id, vun_name, create_time, is_recycled, is_removed) values "
         "('A', 'u1', 'unit a', '2020-03-01 00:00:00', 0, 0),"
         "('B', 'u1', 'unit b', '2020-02-01 00:00:00', 1, 0),"
         "('C', 'u1', 'unit c', '2020-01-01 00:00:00', 0, 0),"
         "('TempRead', 'u1', '临时阅读', '2019-01-01 00:00:00', 0, 0),"
         "('D', 'u2', 'unit d', '2020-01-01 00:00:00', 1, 0)");
}

// `count` records of user u1 in unit A with everything that hangs on them, in batches.
void AddRecords(int count) {
    const int batch = 250;
    for (int from = 0; from < count; from += batch) {
        std::string lit, reader, link, note, label, adjunct, task;
        for (int k = from; k < std::min(count, from + batch); ++k) {
            const std::string id = "'L" + std::to_string(k) + "'", n = std::to_string(k);
            const char* sep = k == from ? "" : ",";
            lit += sep + ("(" + id + ", 'A', 'u1', '10.1000/" + n + "', 'Title " + n + " 标题', 'Author " + n +
                          "', '2020-01-01 00:00:" + std::to_string(k % 60) + "', " + std::to_string(k % 3) + ")");
            reader += sep + ("(" + id + ", 'A', 'u1', '" + std::to_string(k % 100) + "%', " + std::to_string(k % 7) +
                             ", 0, " + std::to_string(k % 2) + ", 'pos " + n + "')");
            link += sep + ("('CL" + n + "', 'F" + std::to_string(k % 4) + "', 'A', 'u1', " + id + ")");
            note += sep + ("('N" + n + "', 'A', 'u1', 1, 'note " + n + "', " + id + ", 0, 0, 'text " + n + "')");
            label += sep + ("('label " + std::to_string(k % 10) + "', 'N" + n + "', 'A', 'u1')");
            adjunct += sep + ("('J" + n + "', 'file " + n + ".pdf', 1, " + id + ", 'u1', " + std::to_string(k + 1) +
                              ", " + std::to_string(k * 10) + ")");
            task += sep + ("('u1', 'litera_info', 'add', " + id + ")");
        }
        Exec("insert into litera_info (literature_id, vun_id, user_id, doi, title, author, local_modify_time, "
             "is_modify) values " + lit);
        Exec("insert into litera_reader_info (literature_id, vun_id, user_id, reading_progress, max_read_process, "
             "locked, is_read, last_read_pos) values " + reader);
        Exec("insert into category_litera (category_litera_id, category_id, vun_id, user_id, literature_id) values " +
             link);
        Exec("insert into note_content (note_id, vun_id, user_id, type_id, title, literature_id, is_public, "
             "is_compiled, content) values " + note);
        Exec("insert into label_note (label_text, note_id, vun_id, user_id) values " + label);
        Exec("insert into adjunct_info (adjunct_id, adjunct_name, adjunct_type, literature_id, user_id, server_id, "
             "file_size) values " + adjunct);
        Exec("insert into task (user_id, table_name, operation_type, guid) values " + task);
    }
    for (int f = 0; f < 4; ++f)
        Exec("insert into category (category_id, vun_id, user_id, category_name, parent_id) values ('F" +
             std::to_string(f) + "', 'A', 'u1', 'folder " + std::to_string(f) + "', 'A')");
}

// One line per table: "sum|table|rows|checksum|columns", the columns those of `reference`
// when given (a table missing there is left out).
void Checksum(const std::string& file, const std::string& reference) {
    std::vector<std::pair<std::string, std::string>> tables;
    if (reference.empty()) {
        for (const std::string& l : Lines("select table_name, group_concat(column_name order by ordinal_position) "
                                          "from information_schema.columns where table_schema = database() "
                                          "group by table_name order by table_name",
                                          "")) {
            size_t a = l.find('|', 1);
            tables.emplace_back(l.substr(1, a - 1), l.substr(a + 1));
        }
    } else {
        std::ifstream in(reference);
        for (std::string l; std::getline(in, l);) {
            std::vector<std::string> f;
            size_t pos = 0;
            for (size_t bar; (bar = l.find('|', pos)) != std::string::npos; pos = bar + 1) f.push_back(l.substr(pos, bar - pos));
            f.push_back(l.substr(pos));
            if (f.size() == 5) tables.emplace_back(f[1], f[4]);
        }
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (const auto& [table, columns] : tables) {
        std::string row;
        size_t pos = 0;
        for (;;) {
            size_t comma = columns.find(',', pos);
            const std::string c = columns.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
            row += (row.empty() ? "" : ", ") + ("ifnull(cast(`" + c + "` as char), '<null>')");
            if (comma == std::string::npos) break;
            pos = comma + 1;
        }
        const std::vector<std::string> got =
            Lines("select count(*), ifnull(sum(cast(conv(left(md5(concat_ws(0x1f, " + row +
                      ")), 15), 16, 10) as unsigned)), 0) from `" + table + "`",
                  "sum|" + table);
        out << got.at(0) << '|' << columns << '\n';
    }
    if (!out) throw Failure{"cannot write " + file};
}

// Undoes the schema changes of the steps above `version`, newest first.
void TakeBackTo(int version) {
    if (version < 9) {
        // Download entries keyed by the literature alone.
        Exec("alter table download_info drop primary key, modify user_id varchar(64) DEFAULT NULL, "
             "add primary key (literature_id)");
    }
    if (version < 8) {
        Exec("alter table vun_info drop column is_sync");
        Exec("drop table vun_sync");
    }
    if (version < 7) {
        Exec("alter table vun_info drop column parent_id");
        Exec("alter table task drop column vunguid");
    }
    if (version < 6) {
        Exec("alter table vun_info drop column is_closed");
        Exec("alter table litera_reader_info drop column max_read_process");
    }
    if (version < 5) Exec("alter table litera_info drop column download_num");
    if (version < 4) Exec("drop table file_transfer");
    if (version < 3) Exec("alter table category drop column create_time");
    if (version < 2) {
        Exec("alter table adjunct_info drop column file_size");
        Exec("alter table litera_reader_info modify column mark_pos varchar(255) DEFAULT NULL");
        Exec("alter table adjunct_info drop primary key, add primary key (adjunct_id)");
    }
    if (version < 1) {
        for (const char* table : {"note_content", "note_conflicts"})
            for (const char* column : {"content", "comments", "txt_content"})
                Exec(std::string("alter table ") + table + " modify column " + column + " text");
        Exec("alter table user_info drop column last_sync_time, drop column begin_sync_time, drop column sync_success");
    }
    if (version == 0) {
        // A database from before the version table.
        Exec("drop table db_version");
    } else {
        Exec("update db_version set version_number = " + std::to_string(version) + " where verson_id = 1");
    }
}

int Usage() {
    std::fprintf(stderr,
                 "usage: host-recordvault-schema prepare N FILE [R] | describe FILE | checksum FILE [REF] | query FILE SQL\n");
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    if (!(command == "prepare" && (argc == 4 || argc == 5)) && !(command == "describe" && argc == 3) &&
        !(command == "checksum" && (argc == 3 || argc == 4)) && !(command == "query" && argc == 4))
        return Usage();
    recordvault_test::WriteFastMyIni(vemo::platform::RootDir());
    SDbSettings& settings = GetDbSettings();
    LoadDbSettingsFile("/nonexistent/ZyClient.ini", settings);
    DBClient* db = DBClient::Instance();
    db->LoadConnectParam();
    if (db->DBInit() != 0) return 3;
    int rc = 0;
    std::thread worker([&] {
        MysqlThreadInit();
        if (db->InitConnectPool(1) != 0) {
            rc = 4;
        } else if (!(g_conn = db->GetConnect())) {
            rc = 4;
        } else {
            try {
                if (command == "prepare") {
                    if (db->UpdateDBVersion() != 0) throw Failure{"UpdateDBVersion failed"};
                    Describe(argv[3]);
                    AddUnits();
                    if (argc == 5) AddRecords(std::atoi(argv[4]));
                    TakeBackTo(std::atoi(argv[2]));
                } else if (command == "checksum") {
                    Checksum(argv[2], argc == 4 ? argv[3] : "");
                } else if (command == "query") {
                    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
                    for (const std::string& line : Lines(argv[3], "row")) out << line << "\n";
                } else {
                    Describe(argv[2]);
                }
            } catch (const Failure& f) {
                // Standard output: the embedded server sends the error stream to its log.
                std::printf("%s\n", f.what.c_str());
                rc = 5;
            }
            db->ReleaseConnect(g_conn);
        }
        db->ClosePool();
        MysqlThreadEnd();
    });
    worker.join();
    mysql_library_end();
    return rc;
}
