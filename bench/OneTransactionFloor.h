#pragma once
// The least a batch of 1,000 records can cost: 1,000 task rows inserted in one transaction,
// each statement made as the storage layer makes its statements (values escaped into the
// text, run through MysqlTransaction). bench/storage reports it on its own; the library
// benchmark compares the data server's batch request with it, and with the rows such a batch
// writes inserted the same way.

#include <string>

#include "Code/RecordVault/Storage/DBClient.h"

namespace bench {

// 0 when every row was stored.
inline int InsertThousandInOneTransaction(MYSQL* conn, const std::wstring& user, const std::wstring& unit) {
    MysqlTransaction t(conn);
    for (int i = 0; i < 1000; ++i)
        t.ExecuteSql(Sql(L"insert into task (user_id, table_name, operation_type, guid, vunguid) values (") +
                     Sql::Text(conn, user) + L", 'litera_info', '0', " + Sql::Text(conn, CreateGuidString()) +
                     L", " + Sql::Text(conn, unit) + L")");
    return t.Finish();
}

// The rows 10042 writes for 1,000 new records, each statement made as above: a record, its
// reading state, its link into a folder and its upload task, 4,000 inserts in one transaction.
// What a batch of adds costs beyond it is the data server's own. 0 when every row was stored.
inline int InsertThousandRecordsRowsInOneTransaction(MYSQL* conn, const std::wstring& user, const std::wstring& unit) {
    MysqlTransaction t(conn);
    const Sql u = Sql::Text(conn, user), v = Sql::Text(conn, unit);
    for (int i = 0; i < 1000; ++i) {
        const Sql key = Sql::Text(conn, CreateGuidString()), link = Sql::Text(conn, CreateGuidString());
        t.ExecuteSql(Sql(L"insert into litera_info (literature_id, vun_id, user_id, doi, title, author, data_type, "
                         L"summary, local_modify_time, is_modify) values (") +
                     key + L", '', " + u + L", " + Sql::Text(conn, L"10.6/floor-" + CreateGuidString()) +
                     L", " + Sql::Text(conn, L"导入记录 " + std::to_wstring(i)) + L", '作者', '1', " +
                     Sql::Text(conn, std::wstring(600, L'要')) + L", now(), 1)");
        t.ExecuteSql(Sql(L"insert into litera_reader_info (literature_id, vun_id, user_id, locked, is_read, create_time, "
                         L"is_modify, local_modify_time) values (") +
                     key + L", " + v + L", " + u + L", 0, 0, now(), 1, now())");
        t.ExecuteSql(Sql(L"insert into category_litera (category_litera_id, category_id, vun_id, user_id, literature_id, "
                         L"local_modify_time, is_recycled, is_removed, is_modify) values (") +
                     link + L", " + v + L", " + v + L", " + u + L", " + key + L", now(), 0, 0, 1)");
        t.ExecuteSql(Sql(L"insert into task (user_id, table_name, operation_type, guid, vunguid) values (") + u +
                     L", 'category_litera', '0', " + link + L", " + v + L")");
    }
    return t.Finish();
}

}  // namespace bench
