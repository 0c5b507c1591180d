// Existence checks of labels, notes, attachments and literature files.

#include <filesystem>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Common/Log/CxLog.h"
#include "Header/Records/LiteratureInfo.h"
#include "Code/RecordVault/Storage/StoragePaths.h"

int DBClient::IsHaveSameLabel(int& found, const std::wstring& vunId, const std::wstring& user,
                              const std::wstring& label) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    Sql sql =
        L"select 1 from label_note l join note_content n on l.note_id = n.note_id where "
        L"l.label_text = " +
        Sql::Text(conn, label) + L" and l.vun_id = " + Sql::Text(conn, vunId) + L" and l.user_id = " +
        Sql::Text(conn, user) +
        L" and l.is_removed = '0' and n.is_recycled = '0' and n.type_id <> 10 and n.type_id <> 2 "
        L"limit 1";
    auto rs = storage_detail::Select(conn, sql);
    if (!rs) return rs.Code();
    found = rs->Rows() > 0 ? 1 : 0;
    return 0;
}

int DBClient::IsNoteExist(int& found, const std::wstring& noteId, const std::wstring& /*user*/) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    Sql sql =
        L"select n.vun_id from note_content n join vun_info v on n.vun_id = v.vun_id where "
        L"v.is_removed = 0 and n.is_removed = 0 and n.note_id = " +
        Sql::Text(conn, noteId);
    auto rs = storage_detail::Select(conn, sql);
    if (!rs) return rs.Code();
    found = rs->Next() && !rs->Text(0).empty() ? 1 : 0;
    return 0;
}

int DBClient::IsAdjunctExist(const std::wstring& nameOrMd5, const std::wstring& user, const std::wstring& noteId) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    Sql sql = L"select count(*) from adjunct_info where";
    if (!noteId.empty()) {
        sql += Sql::Equal(conn, L"adjunct_name", nameOrMd5) + L"and" + Sql::Equal(conn, L"note_id", noteId) + L"and" +
               Sql::Equal(conn, L"user_id", user);
    } else {
        sql += Sql::Equal(conn, L"md5", nameOrMd5) + L"and" + Sql::Equal(conn, L"user_id", user);
    }
    auto rs = storage_detail::Select(conn, sql);
    if (!rs) return rs.Code(0);
    int count = 0;
    if (rs->Next()) rs->Int(0, count);
    return count >= 1 ? DB_ERR_ADJUNCT_EXISTS : 0;
}

int DBClient::IsLiteratureFileMissing(int& missing, const std::wstring& literatureId, const std::wstring& vunId,
                                      const std::wstring& user) {
    std::shared_ptr<SLiteratureInfo> record;
    int rc = GetLiteratureInfo(record, user, literatureId, vunId, -1, -1);
    if (rc != 0) return rc;
    if (!record || record->sPath.empty()) {
        missing = 1;
        return 0;
    }
    std::error_code ec;
    missing = std::filesystem::is_regular_file(std::filesystem::path(NativeFilePath(record->sPath)), ec) ? 0 : 1;
    return 0;
}
