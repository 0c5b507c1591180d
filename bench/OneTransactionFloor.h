#pragma once
// The least a batch of 1,000 records can cost: 1,000 task rows inserted in one transaction,
// each statement made as the storage layer makes its statements (values escaped into the
// text, run through MysqlTransaction). bench/storage reports it on its own; the library
// benchmark compares the data server's batch request with it.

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

}  // namespace bench
