// Whether a literature record is stored already (by key, DOI, the digest of its file name or
// its bibliographic fields), how many ordinary units hold it, and statements run read-only.

#include <algorithm>
#include <cwctype>
#include <string>
#include <utility>
#include <vector>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/Md5Helper.h"
#include "Code/RecordVault/Storage/SqlBuilder.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Code/RecordVault/Storage/StoragePaths.h"
#include "Common/Log/CxLog.h"
#include "Header/Records/LiteratureInfo.h"

namespace {

// The file name with its extension: what follows the last separator.
std::wstring FileNameOf(const std::wstring& path) {
    size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

std::wstring Lower(std::wstring s) {
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return s;
}

}  // namespace

int DBClient::IsLiteratureExist(const std::shared_ptr<SLiteratureInfo>& record, const std::wstring& user,
                                std::wstring& foundId, const std::wstring& prefix) {
    foundId.clear();
    if (!record) return DB_ERR_BAD_PARAMETER;
    // Rows a batch holds back are written first only when one of them may be the record.
    storage_detail::OperationScope operation(storage_detail::OperationScope::kBatchKeepingRows);
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    Sql sql;
    std::vector<std::pair<std::wstring, std::wstring>> compared;
    bool selectsPath = true;
    if (!record->sLiterGuid.empty()) {
        sql = L"select literature_id from litera_info where literature_id = " + Sql::Text(conn, record->sLiterGuid) +
              L" and user_id = " + Sql::Text(conn, user);
        compared = {{L"literature_id", record->sLiterGuid}, {L"user_id", user}};
        selectsPath = false;
    } else {
        if (record->sDOI.empty() && !record->sPath.empty() && PathExists(record->sPath)) {
            std::wstring digest;
            if (!CMd5Helper().GetStringMd5(prefix + FileNameOf(record->sPath), digest) || digest.empty())
                return DB_ERR_BAD_PARAMETER;
            record->sDOI = digest;
        }
        // A batch that looked its DOIs up together knows most of them are not stored.
        if (!record->sDOI.empty() && storage_detail::BatchDoiKnownAbsent(user, record->sDOI)) return 0;
        if (!record->sDOI.empty()) {
            sql = L"select literature_id, file_path from litera_info where user_id = " + Sql::Text(conn, user) +
                  L" and doi = " + Sql::Text(conn, record->sDOI);
            compared = {{L"user_id", user}, {L"doi", record->sDOI}};
        } else if (record->sTitle.empty() || record->sAuthors.empty() || record->sStyle.empty()) {
            record->sDOI = NewGuidString();
            return 0;
        } else {
            sql = L"select literature_id, file_path from litera_info where user_id = " + Sql::Text(conn, user) +
                  L" and title = " + Sql::Text(conn, record->sTitle) + L" and author = " + Sql::Text(conn, record->sAuthors) +
                  L" and source = " + Sql::Text(conn, record->sSource) + L" and pub_year = " +
                  Sql::Text(conn, record->sYear) + L" and data_type = " + Sql::Text(conn, record->sStyle);
            compared = {{L"user_id", user},          {L"title", record->sTitle},   {L"author", record->sAuthors},
                        {L"source", record->sSource}, {L"pub_year", record->sYear}, {L"data_type", record->sStyle}};
        }
    }
    // A batch looks DOIs up through one prepared statement; the statement as text otherwise.
    const bool byDoi = record->sLiterGuid.empty() && !record->sDOI.empty();
    if (storage_detail::PendingLiteratureMayMatch(compared) && storage_detail::WritePendingRows() == DB_ERR_DISK_FULL)
        return DB_ERR_DISK_FULL;
    std::wstring foundPath;
    if (!byDoi || storage_detail::BatchLookupByDoi(conn, user, record->sDOI, foundId, foundPath) != 0) {
        foundId.clear();
        foundPath.clear();
        auto rs = storage_detail::Select(conn, sql);
        if (!rs) return rs.Code();
        if (rs->Next()) {
            foundId = rs->Text(rs->Column("literature_id"));
            if (selectsPath) foundPath = rs->Text(rs->Column("file_path"));
        }
    }
    if (!foundId.empty() && !foundPath.empty() && !record->sPath.empty() &&
        Lower(FileNameOf(foundPath)) != Lower(FileNameOf(record->sPath))) {
        record->sDOI = NewGuidString();
        foundId.clear();
    }
    return 0;
}

int DBClient::IsliteratureInVun(const std::wstring& literatureId, int& count) {
    count = 0;
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    CSqlBuilder select(L"category_litera", CSqlBuilder::kSelect);
    select.AddSelectColumn(L"vun_id");
    select.AddCondition(L"literature_id", Sql::Text(conn, literatureId));
    select.AddCondition(L"is_removed", 0);
    select.AddCondition(L"is_recycled", 0);
    auto rs = storage_detail::Select(conn, select.ToSql());
    if (!rs) return rs.Code(0);
    while (rs->Next()) {
        std::wstring vun = rs->Text(0);
        if (!IsBuiltInVun(vun)) ++count;
    }
    return 0;
}

int DBClient::QuerryReadOnly(const std::wstring& sql) {
    if (sql.empty()) return DB_ERR_BAD_STATEMENT;
    // A transaction of its own: never the one of a batch of this thread.
    storage_detail::OperationScope op(storage_detail::OperationScope::kOwnConnection);
    if (!op) {
        CXLOG_MSG(L"获取mysql连接失败！");
        return DB_ERR_NO_CONNECTION;
    }
    MYSQL* conn = op.conn();
    int rc = ExecuteAll(conn, L"start transaction read only");
    // The statement the caller asked to run is the job (inside a read-only transaction).
    if (rc == 0) rc = ExecuteAll(conn, Sql::Unchecked(sql));
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    ExecuteAll(conn, rc == 0 ? Sql(L"commit") : Sql(L"rollback"));
    return rc;
}
