// The download list of the download service (download_info) and the failed file transfers of
// the web sync (file_transfer).


#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/SqlBuilder.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Common/Log/CxLog.h"
#include "Header/Records/SharedRecords.h"

namespace {

// Keeps users' download entries and file transfer records in two tables, with the SQL text built
// for each call. For downloads, bit i of a mask stands for entry i of this array:
// DownloadColumnList turns the mask into a select, MapDownloadRows reads the fields by the same
// positions, and UpdateDownloadInfo lists its values in the same order, so a change of order here
// has to be made in both of those too. The operations get their connection from an OperationScope
// and return 0 or an error code.
const Sql kDownloadColumns[11] = {L"literature_id", L"vun_id",        L"title",  L"link",   L"pub_year", L"show_text",
                                  L"path",          L"download_time", L"status", L"expand", L"error_url"};

// "select c1,c2,..." for the mask; empty when it names no column.
Sql DownloadColumnList(int mask) {
    std::vector<Sql> cols;
    // Bits from 11 up are ignored, so -1 selects all eleven columns. Mask 5 (bits 0 and 2) gives
    // "select literature_id,title", to which the callers add the rest from " from" on.
    for (int i = 0; i < 11; ++i)
        if (mask & (1 << i)) cols.push_back(kDownloadColumns[i]);
    return cols.empty() ? Sql() : Sql(L"select ") + Sql::Join(cols, L",");
}

// Appends one new record per row, so what out already holds stays. Positions are looked up once,
// before the loop, and for all eleven names, also those the mask left out of the select: what
// Column answers for an absent name has to be something TextIfSet and Int accept.
void MapDownloadRows(storage_detail::ResultSet& rs, std::vector<std::shared_ptr<SDownloadInfo>>& out, int mask) {
    int c[11];
    for (int i = 0; i < 11; ++i) c[i] = rs.Column(WideToUtf8(kDownloadColumns[i].Str()).c_str());
    while (rs.Next()) {
        auto d = std::make_shared<SDownloadInfo>();
        // The record carries the mask it was read with; handed to UpdateDownloadInfo unchanged, it
        // writes those same columns.
        d->nMask = mask;
        rs.TextIfSet(c[0], d->sLiterGuid);
        rs.TextIfSet(c[1], d->sVunGuid);
        rs.TextIfSet(c[2], d->sTitle);
        rs.TextIfSet(c[3], d->sLink);
        rs.TextIfSet(c[4], d->sPubYear);
        rs.TextIfSet(c[5], d->sShowText);
        rs.TextIfSet(c[6], d->sPath);
        rs.TextIfSet(c[7], d->sDownloadTime);
        rs.Int(c[8], d->nStatus);
        rs.Int(c[9], d->nExpand);
        rs.TextIfSet(c[10], d->sErrUrl);
        out.push_back(std::move(d));
    }
}

}  // namespace

int DBClient::GetDownloadInfo(std::shared_ptr<SDownloadInfo>& out, const std::wstring& /*vunId*/,
                              const std::wstring& user, const std::wstring& literatureId, int mask) {
    Sql cols = DownloadColumnList(mask);
    if (cols.empty()) {
        CXLOG_MSG(L"SQL_SET error! ret=%d\n", DB_ERR_NOTHING_TO_SET);
        return DB_ERR_NOTHING_TO_SET;
    }
    // Declared outside the block because the result set and the operation scope end before the
    // record is chosen.
    std::vector<std::shared_ptr<SDownloadInfo>> rows;
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        auto rs = storage_detail::Select(conn, cols + L" from download_info where literature_id = " +
                                                   Sql::Text(conn, literatureId) + L" and user_id = " +
                                                   Sql::Text(conn, user));
        if (!rs) return rs.Code(0);
        MapDownloadRows(*rs, rows, mask);
    }
    // Only a single match replaces out. With no row, a record the caller passed in keeps its
    // contents apart from nMask, and a null pointer gets an empty record. The return is 0 then
    // too, so a missing entry shows by its empty sLiterGuid, provided the mask asked for bit 0.
    if (rows.size() == 1) out = rows.front();
    if (!out) out = std::make_shared<SDownloadInfo>();
    out->nMask = mask;
    return 0;
}

int DBClient::GetAllDownloadInfo(std::vector<std::shared_ptr<SDownloadInfo>>& out, const std::wstring& vunId,
                                 const std::wstring& user, int mask) {
    Sql cols = DownloadColumnList(mask);
    // Checked before the scope is opened, so a mask without columns takes no connection.
    if (cols.empty()) {
        CXLOG_MSG(L"SQL_SET error! ret=%d\n", DB_ERR_NOTHING_TO_SET);
        return DB_ERR_NOTHING_TO_SET;
    }
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    auto rs = storage_detail::Select(conn, cols + L" from download_info where user_id = " + Sql::Text(conn, user) +
                                               L" and vun_id = " + Sql::Text(conn, vunId));
    if (!rs) return rs.Code(0);
    // Finding no rows is no error here: out stays as it was and the call returns 0, unlike
    // GetFileTransferInfo.
    MapDownloadRows(*rs, out, mask);
    return 0;
}

int DBClient::AddDownloadInfo(const std::vector<std::shared_ptr<SDownloadInfo>>& entries, const std::wstring& vunId,
                              const std::wstring& user) {
    // The copy keeps the list and its records alive while the loop runs, even if the caller's
    // vector changes. The records themselves are shared, not copied.
    const std::vector<std::shared_ptr<SDownloadInfo>> copy = entries;
    for (const auto& e : copy) {
        if (!e) continue;
        auto found = std::make_shared<SDownloadInfo>();
        // Mask -1 reads every column, among them literature_id, which the next test needs. The
        // lookup goes by user and literature and ignores vunId, so an entry under another vun_id
        // counts as existing.
        int rc = GetDownloadInfo(found, vunId, user, e->sLiterGuid, -1);
        if (rc != 0) return rc;
        // The first entry already listed ends the call. Of A, B and C with B listed, the insert of
        // A has run and C is not reached.
        if (!found->sLiterGuid.empty()) return DB_ERR_DOWNLOAD_EXISTS;
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        CSqlBuilder b(L"download_info", CSqlBuilder::kInsert);
        b.AddColumn(L"literature_id", Sql::Text(conn, e->sLiterGuid));
        // Taken from the argument; the record's own sVunGuid is not used.
        b.AddColumn(L"vun_id", Sql::Text(conn, vunId));
        b.AddColumn(L"user_id", Sql::Text(conn, user));
        b.AddColumn(L"title", Sql::Text(conn, e->sTitle));
        b.AddColumn(L"link", Sql::Text(conn, e->sLink));
        b.AddColumn(L"pub_year", Sql::Text(conn, e->sPubYear));
        b.AddColumn(L"show_text", Sql::Text(conn, e->sShowText));
        b.AddColumn(L"path", Sql::Text(conn, e->sPath));
        // Left out when empty, so that the column takes the default of the table instead of an
        // empty text.
        if (!e->sDownloadTime.empty()) b.AddColumn(L"download_time", Sql::Text(conn, e->sDownloadTime));
        b.AddColumn(L"status", e->nStatus);
        b.AddColumn(L"expand", e->nExpand);
        b.AddColumn(L"error_url", Sql::Text(conn, e->sErrUrl));
        rc = ExecuteAll(conn, b.ToSql());
        if (rc != 0) {
            CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
            CXLOG_MSG(L"insert false\n");
            return rc;
        }
    }
    return 0;
}

int DBClient::DeleteDownloadInfo(const std::wstring& literatureId, const std::wstring& vunId, const std::wstring& user) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    // Narrower than GetDownloadInfo and UpdateDownloadInfo, which find an entry by user and
    // literature alone: here vun_id has to match as well.
    int rc =
        ExecuteAll(conn, L"delete from download_info where literature_id = " + Sql::Text(conn, literatureId) +
                             L" and vun_id = " + Sql::Text(conn, vunId) + L" and user_id = " + Sql::Text(conn, user));
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}

int DBClient::UpdateDownloadInfo(const std::shared_ptr<SDownloadInfo>& entry, const std::wstring& /*unused*/,
                                 const std::wstring& user) {
    if (!entry) return DB_ERR_BAD_PARAMETER;
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    const SDownloadInfo& e = *entry;
    // In the order of kDownloadColumns. Slots 8 and 9 are null because status and expand are
    // numbers; the loop handles those two indexes before it would dereference a slot.
    const std::wstring* texts[11] = {&e.sLiterGuid, &e.sVunGuid, &e.sTitle, &e.sLink, &e.sPubYear, &e.sShowText,
                                     &e.sPath, &e.sDownloadTime, nullptr, nullptr, &e.sErrUrl};
    Sql set;
    for (int i = 0; i < 11; ++i) {
        // A mask of 264 (bits 3 and 8) with nStatus 2 sets link to its text and status = 2, with
        // one comma between them.
        if (!(e.nMask & (1 << i))) continue;
        if (!set.empty()) set += L", ";
        set += kDownloadColumns[i] + L" = ";
        if (i == 8)
            set += Sql::Number(e.nStatus);
        else if (i == 9)
            set += Sql::Number(e.nExpand);
        else
            set += Sql::Text(conn, *texts[i]);
    }
    // Without a column the statement would have nothing between "set" and "where" and be invalid
    // SQL.
    if (set.empty()) {
        CXLOG_MSG(L"SQL_SET error! ret=%d\n", DB_ERR_NOTHING_TO_SET);
        return DB_ERR_NOTHING_TO_SET;
    }
    // The row is found by sLiterGuid whether or not bit 0 is in the mask, so a record read without
    // that column needs it filled in first.
    int rc = ExecuteAll(conn, Sql(L"update download_info set ") + set + L" where literature_id = " +
                                  Sql::Text(conn, e.sLiterGuid) + L" and user_id = " + Sql::Text(conn, user));
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}

int DBClient::ResetDownloadStatus(const std::wstring& user, int resume) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    // Moves all of the user's entries of one status to the other and leaves further statuses
    // alone. With resume 1, statuses 0, 3 and 1 become 0, 0 and 1; a later call with resume 0
    // gives 3, 3 and 1, so the first state does not come back.
    int rc = ExecuteAll(conn, (resume ? Sql(L"update download_info set status = 0 where status = 3")
                                      : Sql(L"update download_info set status = 3 where status = 0")) +
                                  L" and user_id = " + Sql::Text(conn, user));
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}

int DBClient::AddFileTransferInfo(const std::shared_ptr<SFileTransferInfo>& info) {
    if (!info) return DB_ERR_BAD_PARAMETER;
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    // An earlier record of the same user, type and path is removed first, so the new one replaces
    // it instead of standing beside it. If the delete fails, nothing is inserted.
    int rc = ExecuteAll(conn, L"delete from file_transfer where user_id=" + Sql::Text(conn, info->sUserId) +
                                  L" and adjunct_type=" + Sql::Number(info->nAdjunctType) + L" and file_path = " +
                                  Sql::Text(conn, info->sFilePath));
    if (rc != 0) return rc;
    CSqlBuilder b(L"file_transfer", CSqlBuilder::kInsert);
    b.AddColumn(L"user_id", Sql::Text(conn, info->sUserId));
    b.AddColumn(L"literature_id", Sql::Text(conn, info->sLiteratureGuid));
    b.AddColumn(L"note_id", Sql::Text(conn, info->sNoteGuid));
    b.AddColumn(L"error_id", info->nErrorId);
    b.AddColumn(L"file_path", Sql::Text(conn, info->sFilePath));
    b.AddColumn(L"adjunct_type", info->nAdjunctType);
    if (!info->sTransferTime.empty()) b.AddColumn(L"transfer_time", Sql::Text(conn, info->sTransferTime));
    // Keeps at most the first 200 characters; a shorter or empty message passes unchanged.
    b.AddColumn(L"error_msg", Sql::Text(conn, info->sErrorMsg.substr(0, 200)));
    b.AddColumn(L"adjunct_id", Sql::Text(conn, info->sAdjunctGuid));
    return ExecuteAll(conn, b.ToSql());
}

int DBClient::GetFileTransferInfo(std::vector<std::shared_ptr<SFileTransferInfo>>& out, const std::wstring& user,
                                  int /*unused*/) {
    size_t before = out.size();
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        auto rs = storage_detail::Select(conn, L"select * from file_transfer where user_id=" + Sql::Text(conn, user));
        if (!rs) return rs.Code(0);
        // The select takes every column and the fields are found by name, so the order of the
        // columns in the table does not matter.
        while (rs->Next()) {
            auto t = std::make_shared<SFileTransferInfo>();
            rs->Int(rs->Column("id"), t->nId);
            rs->TextIfSet(rs->Column("user_id"), t->sUserId);
            rs->TextIfSet(rs->Column("literature_id"), t->sLiteratureGuid);
            rs->TextIfSet(rs->Column("note_id"), t->sNoteGuid);
            rs->TextIfSet(rs->Column("file_path"), t->sFilePath);
            rs->Int(rs->Column("adjunct_type"), t->nAdjunctType);
            rs->Int(rs->Column("error_id"), t->nErrorId);
            rs->TextIfSet(rs->Column("transfer_time"), t->sTransferTime);
            rs->TextIfSet(rs->Column("error_msg"), t->sErrorMsg);
            rs->TextIfSet(rs->Column("adjunct_id"), t->sAdjunctGuid);
            out.push_back(std::move(t));
        }
    }
    // Compared with the size at entry because rows are appended: if out came in with 2 records and
    // the user has none, the result is DB_ERR_NO_TRANSFER although out is not empty.
    return out.size() == before ? DB_ERR_NO_TRANSFER : 0;
}

int DBClient::DeleteFileTransferInfo(const std::wstring& user, const std::wstring& filePath, int all) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    Sql sql = L"delete from file_transfer where user_id=" + Sql::Text(conn, user);
    // With all set, filePath is ignored and every record of the user goes. Otherwise the path
    // alone decides, so records of that path go whatever their adjunct_type, which
    // AddFileTransferInfo keeps apart.
    if (!all) sql += L" and file_path=" + Sql::Text(conn, filePath);
    return ExecuteAll(conn, sql);
}
