// Conflict copies of notes (note_conflicts) and literature comments (notes of type 10).

#include <mysql.h>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/RowMappers.h"
#include "Code/RecordVault/Storage/SqlBuilder.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Common/Log/CxLog.h"
#include "Header/Records/SharedRecords.h"

namespace {

const int kCommentType = 10;

// The copy's columns; the key only for an insert.
void ConflictColumns(MYSQL* conn, CSqlBuilder& b, const SNoteInfo& n, bool withKey) {
    storage_detail::NoteRowValues v;
    v.key = withKey ? &n.sNoteGuid : nullptr;
    v.vunId = n.sVunGuid;
    v.userId = n.sUserId;
    v.literatureId = n.sLiterGuid;
    v.recycled = n.nIsRecycled;
    v.withServerTime = true;
    storage_detail::AddNoteColumns(conn, b, n, v);
    b.AddColumn(L"is_removed", n.nIsRemoved);
}

}  // namespace

int DBClient::AddNoteConflict(const std::shared_ptr<SNoteInfo>& note) {
    if (!note) return DB_ERR_BAD_PARAMETER;
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    int count = 0;
    {
        MYSQL_RES* res = nullptr;
        unsigned storeErr = 0;
        int rc = storage_detail::QueryStore(
            conn, L"select count(*) from note_conflicts where note_id = " + Sql::Text(conn, note->sNoteGuid), res,
            storeErr);
        if (rc == -1) {
            std::wstring e = storage_detail::MysqlError(conn);
            CXLOG_MSG(L"mysql_store_result() Error, %s\n", e.c_str());
            return 0;
        }
        if (rc != 0) {
            std::wstring e = storage_detail::MysqlError(conn);
            CXLOG_MSG(L"ZyMysqlQuery() Error, %s\n", e.c_str());
            return rc;
        }
        storage_detail::ResultSet rs(res);
        if (rs.Next()) rs.Int(0, count);
    }
    CSqlBuilder b(L"note_conflicts", count < 1 ? CSqlBuilder::kInsert : CSqlBuilder::kUpdate);
    ConflictColumns(conn, b, *note, count < 1);
    if (count >= 1) b.AddCondition(L"note_id", Sql::Text(conn, note->sNoteGuid));
    int rc = ExecuteAll(conn, b.ToSql());
    if (rc != 0) {
        std::wstring e = storage_detail::MysqlError(conn);
        CXLOG_MSG(L"ZyMysqlQuery() Error, %s\n", e.c_str());
    }
    return rc;
}

int DBClient::GetNoteConflict(std::shared_ptr<SNoteInfo>& out, const std::wstring& key, int keyKind) {
    if (keyKind != 0 && keyKind != 1) {
        CXLOG_MSG(L"输入参数有误! ret=%d\n", DB_ERR_BAD_STATEMENT);
        return DB_ERR_BAD_STATEMENT;
    }
    std::vector<std::shared_ptr<SNoteInfo>> rows;
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        auto rs = storage_detail::Select(conn, Sql(L"select * from note_conflicts where is_removed = 0 and ") +
                                                   (keyKind == 0 ? Sql(L"note_id") : Sql(L"pos_id")) + L" = " +
                                                   Sql::Text(conn, key));
        if (!rs) return rs.Code();
        if (rs->Rows() == 1) storage_detail::MapNoteRows(*rs, rows, -1);
    }
    if (rows.size() != 1) {
        CXLOG_MSG(L"没有查询到结果！ ret=%d\n", DB_ERR_ROW_NOT_FOUND);
        return DB_ERR_ROW_NOT_FOUND;
    }
    out = rows.front();
    return 0;
}

int DBClient::GetNoteConflictCount(int& count, const std::wstring& vunId) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    auto rs = storage_detail::Select(
        conn, L"select count(distinct note_id) from note_conflicts where is_removed = 0 and vun_id = " +
                  Sql::Text(conn, vunId));
    if (!rs) return rs.Code();
    if (rs->Next()) rs->Int(0, count);
    return 0;
}

int DBClient::GetNoteConflictList(std::vector<std::shared_ptr<SNoteInfo>>& out, const std::wstring& vunId) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    auto rs = storage_detail::Select(
        conn, L"select * from note_conflicts where is_removed = 0 and vun_id = " + Sql::Text(conn, vunId));
    if (!rs) return rs.Code();
    if (rs->Rows() == 0) {
        CXLOG_MSG(L"没有用LiterGuid查询到笔记结果！ ret=%d\n", DB_ERR_ROW_NOT_FOUND);
        return 0;
    }
    storage_detail::MapNoteRows(*rs, out, -1);
    return 0;
}

int DBClient::GetNoteConflictListEx(std::vector<std::shared_ptr<SLiteratureNotes>>& out, const std::wstring& vunId,
                                    unsigned sortKind, int descending) {
    auto where = [&](MYSQL* conn) { return L" n.is_removed = 0 and n.vun_id = " + Sql::Text(conn, vunId) + L" "; };
    return ReadGroupedNotes(out, L"from note_conflicts n left join litera_info l on n.literature_id = l.literature_id",
                            where, sortKind, descending, -1);
}

int DBClient::GetLiteraCommentInfo(std::shared_ptr<SNoteInfo>& out, const std::wstring& vunId,
                                   const std::wstring& user, const std::wstring& key, int keyKind, int mask) {
    if (keyKind != 0 && keyKind != 1) {
        CXLOG_MSG(L"输入参数有误! ret=%d\n", DB_ERR_BAD_STATEMENT);
        return DB_ERR_BAD_STATEMENT;
    }
    std::vector<std::shared_ptr<SNoteInfo>> rows;
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        Sql sql = L"select * from note_content where user_id = " + Sql::Text(conn, user) + L" and type_id = " +
                  Sql::Number(kCommentType);
        if (keyKind == 0)
            sql += L" and note_id = " + Sql::Text(conn, key);
        else
            sql += L" and pos_id = " + Sql::Text(conn, key) + L" and vun_id = " + Sql::Text(conn, vunId);
        auto rs = storage_detail::Select(conn, sql);
        if (!rs) return rs.Code();
        if (rs->Rows() == 1) storage_detail::MapNoteRows(*rs, rows, mask);
    }
    if (rows.size() != 1) {
        CXLOG_MSG(L"没有查询到结果！ ret=%d\n", DB_ERR_ROW_NOT_FOUND);
        return DB_ERR_ROW_NOT_FOUND;
    }
    out = rows.front();
    return 0;
}

int DBClient::GetCommentsByLiterGuid(std::vector<std::shared_ptr<SNoteInfo>>& out, const std::wstring& vunId,
                                     const std::wstring& user, const std::wstring& literatureId, int mask) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    Sql sql = L"select * from note_content where vun_id = " + Sql::Text(conn, vunId) + L" and user_id = " +
              Sql::Text(conn, user) + L" and is_recycled = 0 and type_id = " + Sql::Number(kCommentType);
    if (!literatureId.empty()) sql += L" and literature_id = " + Sql::Text(conn, literatureId);
    auto rs = storage_detail::Select(conn, sql);
    if (!rs) return rs.Code();
    if (rs->Rows() == 0) {
        CXLOG_MSG(L"没有用LiterGuid查询到笔记结果！ ret=%d\n", DB_ERR_ROW_NOT_FOUND);
        return 0;
    }
    storage_detail::MapNoteRows(*rs, out, mask);
    return 0;
}

int DBClient::DeleteCommentCompletely(const std::wstring& vunId, const std::wstring& user, const std::wstring& key,
                                      int keyKind) {
    std::wstring noteId = key;
    if (keyKind != 0) {
        std::shared_ptr<SNoteInfo> comment;
        int rc = GetLiteraCommentInfo(comment, vunId, user, key, keyKind, -1);
        if (rc != 0) {
            CXLOG_MSG(L"GetNoteInfo() Error, ret=%d\n", rc);
            return rc;
        }
        noteId = comment->sNoteGuid;
    }
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    int rc = ExecuteAll(conn,
                        L"update note_content set is_recycled = 1, is_removed = 1, is_modify = 1, "
                        L"local_modify_time = now() where note_id = " +
                            Sql::Text(conn, noteId));
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}
