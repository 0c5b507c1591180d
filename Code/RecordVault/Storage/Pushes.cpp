// Pushes: the literature the web service recommends for a literature of the user, kept as a
// push item per literature and type, the pushed literature (shared by the user's lists, found
// again by file name) and the relations with their positions.

#include <ctime>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Common/Log/CxLog.h"
#include "Header/Records/SharedRecords.h"

namespace {

// Runs one statement and hands its code back unchanged after logging a failure, so callers can
// ignore the code without losing the trace in the log.
int Run(MYSQL* conn, const Sql& sql) {
    int rc = DBClient::Instance()->ExecuteAll(conn, sql);
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}

// Builds the time from numbers without padding: 5 March 2024, 09:07:02 becomes "2024-3-5 9:7:2".
// As plain text such values do not sort by time. tm_year counts from 1900 and tm_mon from 0, hence
// the two additions.
std::wstring LocalTimeText() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return std::to_wstring(tm.tm_year + 1900) + L"-" + std::to_wstring(tm.tm_mon + 1) + L"-" +
           std::to_wstring(tm.tm_mday) + L" " + std::to_wstring(tm.tm_hour) + L":" + std::to_wstring(tm.tm_min) +
           L":" + std::to_wstring(tm.tm_sec);
}

}  // namespace

// Finds the item by type, literature and user. Without a match it returns 0 and leaves itemId as
// it was, so callers pass an empty string and test that string, not the code, to learn whether an
// item exists.
int DBClient::GetPushItem(int pushType, const std::wstring& literatureId, const std::wstring& user,
                          std::wstring& itemId) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    auto rs =
        storage_detail::Select(conn, L"select push_item_id from push_item where push_type = " + Sql::Number(pushType) +
                                         L" and literature_id = " + Sql::Text(conn, literatureId) + L" and user_id = " +
                                         Sql::Text(conn, user));
    if (!rs) return rs.Code(0);
    if (rs->Next()) rs->TextIfSet(0, itemId);
    return 0;
}

// Returns the id of the existing item, or creates one. An existing item keeps its update_time,
// because the time is written on insert alone. itemId must be empty on entry: a leftover value
// would pass for a found item and nothing would be inserted.
int DBClient::AddPushItem(int pushType, const std::wstring& literatureId, const std::wstring& user,
                          std::wstring& itemId) {
    int rc = GetPushItem(pushType, literatureId, user, itemId);
    if (!itemId.empty()) return rc;
    itemId = CreateGuidString();
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    return Run(conn, L"insert into push_item (push_item_id, literature_id, push_type, update_time, user_id) values (" +
                         Sql::Text(conn, itemId) + L", " + Sql::Text(conn, literatureId) + L", " +
                         Sql::Number(pushType) + L", " + Sql::Text(conn, LocalTimeText()) + L", " +
                         Sql::Text(conn, user) + L")");
}

// Removes one list of the user: first the item, then the relations that pointed to it. The
// literature rows stay, so a following save can find them again by file name. The code returned is
// that of the relation step; a failed item delete shows in the log.
int DBClient::DelPushItem(int pushType, const std::wstring& literatureId, const std::wstring& user) {
    {
        // This scope closes before DelFreeRelationship opens its own, so the two do not overlap.
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        Run(conn, L"delete from push_item where push_type = " + Sql::Number(pushType) + L" and literature_id = " +
                      Sql::Text(conn, literatureId) + L" and user_id = " + Sql::Text(conn, user));
    }
    return DelFreeRelationship();
}

// Drops relations whose item no longer exists. It has no user or type filter, so it sweeps the
// whole table. It has to run after the items are deleted and before DelFreePushLiteratures, which
// judges a literature by the relations still present.
int DBClient::DelFreeRelationship() {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    return Run(conn, L"delete from push_relation where push_item_id not in (select push_item_id from push_item);");
}

// A literature can stand in several lists, so it goes only when no relation refers to it any more.
// If two lists hold it and one is deleted, the other relation keeps the row alive.
int DBClient::DelFreePushLiteratures() {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    return Run(conn,
               L"delete from push_litera_info where push_info_id not in (select push_info_id from push_relation);");
}

// Looks a literature up by its file name within the rows of one user. pushInfoId is left untouched
// when nothing matches, and the first row is taken when several do.
int DBClient::GetPushInfoID(const std::wstring& fileName, const std::wstring& user, std::wstring& pushInfoId) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    // The words around Sql::Equal are joined without blanks, so the statement relies on Sql::Equal
    // to bring its own on both sides.
    auto rs = storage_detail::Select(conn, L"select push_info_id from push_litera_info where" +
                                               Sql::Equal(conn, L"file_name", fileName) + L"and" +
                                               Sql::Equal(conn, L"user_id", user));
    if (!rs) return rs.Code(0);
    if (rs->Next()) rs->TextIfSet(0, pushInfoId);
    return 0;
}

// Stores a new literature under a fresh id. The id is written into the caller's object, where
// SavePushInfo picks it up for the relation. The position is not stored here, as it belongs to the
// relation and can differ from list to list.
int DBClient::InsertSinglePushInfo(const std::shared_ptr<SPushLiterature>& push, const std::wstring& user) {
    if (!push) return DB_ERR_BAD_PARAMETER;
    push->sPushInfoGuid = CreateGuidString();
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    const SPushLiterature& p = *push;
    return Run(conn,
               L"insert into push_litera_info (push_info_id, title, author, media, pub_year, period, doi, "
               L"data_type, file_name, src_database, down_times, cite_times, user_id, OdataCode) values (" +
                   Sql::Text(conn, p.sPushInfoGuid) + L", " + Sql::Text(conn, p.sTitle) + L", " +
                   Sql::Text(conn, p.sAuthor) + L", " + Sql::Text(conn, p.sMedia) + L", " +
                   Sql::Text(conn, p.sPubYear) + L", " + Sql::Text(conn, p.sPeriod) + L", " + Sql::Text(conn, p.sDoi) +
                   L", " + Sql::Text(conn, p.sDataType) + L", " + Sql::Text(conn, p.sFileName) + L", " +
                   Sql::Text(conn, p.sSrcDatabase) + L", " + Sql::QuotedNumber(p.nDownTimes) + L", " +
                   Sql::QuotedNumber(p.nCiteTimes) + L", " + Sql::Text(conn, user) + L", " +
                   Sql::Text(conn, p.sOdataCode) + L")");
}

// Overwrites the row with the id in sPushInfoGuid, so that id must have been looked up before. The
// row is shared, so the new values show in every list that refers to it. The owner, user_id, stays
// unchanged.
int DBClient::UpdateSinglePushInfo(const std::shared_ptr<SPushLiterature>& push) {
    if (!push || push->sPushInfoGuid.empty()) return DB_ERR_NO_PUSH_KEY;
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    const SPushLiterature& p = *push;
    return Run(conn, L"update push_litera_info set title = " + Sql::Text(conn, p.sTitle) + L", author = " +
                         Sql::Text(conn, p.sAuthor) + L", media = " + Sql::Text(conn, p.sMedia) + L", pub_year = " +
                         Sql::Text(conn, p.sPubYear) + L", period = " + Sql::Text(conn, p.sPeriod) + L", doi = " +
                         Sql::Text(conn, p.sDoi) + L", data_type = " + Sql::Text(conn, p.sDataType) +
                         L", file_name = " + Sql::Text(conn, p.sFileName) + L", src_database = " +
                         Sql::Text(conn, p.sSrcDatabase) + L", down_times = " + Sql::QuotedNumber(p.nDownTimes) +
                         L", cite_times = " + Sql::QuotedNumber(p.nCiteTimes) + L", OdataCode = " +
                         Sql::Text(conn, p.sOdataCode) + L" where push_info_id = " + Sql::Text(conn, p.sPushInfoGuid));
}

// Reads a list in two steps, the item and then its literature in order of position. Rows are
// appended to out, which is not cleared first.
int DBClient::GetPushInfo(std::vector<std::shared_ptr<SPushLiterature>>& out, const std::wstring& /*vunId*/,
                          int pushType, const std::wstring& literatureId, const std::wstring& user) {
    std::wstring itemId;
    int rc = GetPushItem(pushType, literatureId, user, itemId);
    // No item means no list was saved; that is a success with nothing added to out.
    if (rc != 0 || itemId.empty()) return rc;
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    // p.* brings the literature and r.position the place in this list. The fields are then read by
    // column name, so the column order of the table does not matter.
    auto rs = storage_detail::Select(
        conn,
        L"select p.*, r.position from push_relation r join push_litera_info p on p.push_info_id = "
        L"r.push_info_id where r.push_item_id = " +
            Sql::Text(conn, itemId) + L" and r.user_id = " + Sql::Text(conn, user) + L" and p.user_id = " +
            Sql::Text(conn, user) + L" order by r.position");
    if (!rs) return rs.Code(0);
    while (rs->Next()) {
        auto p = std::make_shared<SPushLiterature>();
        rs->TextIfSet(rs->Column("push_info_id"), p->sPushInfoGuid);
        rs->TextIfSet(rs->Column("title"), p->sTitle);
        rs->TextIfSet(rs->Column("author"), p->sAuthor);
        rs->TextIfSet(rs->Column("media"), p->sMedia);
        rs->TextIfSet(rs->Column("pub_year"), p->sPubYear);
        rs->TextIfSet(rs->Column("period"), p->sPeriod);
        rs->TextIfSet(rs->Column("doi"), p->sDoi);
        rs->TextIfSet(rs->Column("data_type"), p->sDataType);
        rs->TextIfSet(rs->Column("src_database"), p->sSrcDatabase);
        rs->TextIfSet(rs->Column("file_name"), p->sFileName);
        rs->TextIfSet(rs->Column("OdataCode"), p->sOdataCode);
        rs->Int(rs->Column("down_times"), p->nDownTimes);
        rs->Int(rs->Column("cite_times"), p->nCiteTimes);
        rs->Int(rs->Column("position"), p->nPosition);
        out.push_back(std::move(p));
    }
    return 0;
}

// Gives the time the item was created, in the unpadded form of LocalTimeText. SavePushList deletes
// and recreates the item, so after a save this is the time of that save. time stays unchanged when
// there is no item.
int DBClient::GetPushInfoUpdateTime(std::wstring& time, int pushType, const std::wstring& literatureId,
                                    const std::wstring& user) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    auto rs = storage_detail::Select(conn, L"select update_time from push_item where literature_id = " +
                                               Sql::Text(conn, literatureId) + L" and push_type = " +
                                               Sql::Number(pushType) + L" and user_id = " + Sql::Text(conn, user));
    if (!rs) return rs.Code(0);
    if (rs->Next()) rs->TextIfSet(0, time);
    return 0;
}

// Removes the lists of a literature for every push type, as the delete has no push_type condition.
// The order matters: items first, then the relations left without an item, then the literature
// left without a relation. The first failure ends the chain.
int DBClient::DeletePushInfo(const std::wstring& literatureId, const std::wstring& user) {
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        int rc = Run(conn, L"delete from push_item where literature_id = " + Sql::Text(conn, literatureId) +
                               L" and user_id = " + Sql::Text(conn, user));
        if (rc != 0) return rc;
    }
    int rc = DelFreeRelationship();
    if (rc != 0) return rc;
    return DelFreePushLiteratures();
}

// Replaces a whole list: the old item and its relations go first, then the new entries are
// written. The first entry saved creates the new item and the later ones find it.
int DBClient::SavePushList(const std::vector<std::shared_ptr<SPushLiterature>>& pushes, const std::wstring& /*unused*/,
                           int pushType, const std::wstring& literatureId, const std::wstring& user) {
    DelPushItem(pushType, literatureId, user);
    int rc = 0;
    if (pushes.empty()) {
        std::wstring itemId;
        // An empty list still gets an item, so GetPushInfoUpdateTime can tell a saved list without
        // entries from one that was never saved.
        rc = AddPushItem(pushType, literatureId, user, itemId);
    } else {
        for (const auto& p : pushes) rc = SavePushInfo(p, pushType, literatureId, user);
    }
    // Runs last so that literature of the old list that is also in the new one is updated under
    // its old id. Run before the loop, it would delete such rows and they would come back with new
    // ids.
    DelFreePushLiteratures();
    return rc;
}

// Saves one entry in the order the ids are needed: the literature, the item, and then the relation
// that joins both. sPushInfoGuid of the caller's object is replaced on the way.
int DBClient::SavePushInfo(const std::shared_ptr<SPushLiterature>& push, int pushType,
                           const std::wstring& literatureId, const std::wstring& user) {
    if (!push) return DB_ERR_BAD_PARAMETER;
    // GetPushInfoID leaves the string alone when it finds nothing. A stale id would then select
    // the update branch for a row that may not exist.
    push->sPushInfoGuid.clear();
    GetPushInfoID(push->sFileName, user, push->sPushInfoGuid);
    int rc = push->sPushInfoGuid.empty() ? InsertSinglePushInfo(push, user) : UpdateSinglePushInfo(push);
    if (rc != 0) return rc;
    std::wstring itemId;
    rc = AddPushItem(pushType, literatureId, user, itemId);
    if (itemId.empty()) return rc;
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    // If the table's key already holds this pair, the entry moves instead of failing. With the key
    // on item and literature, a file name listed at positions 1 and 4 ends as one relation at
    // position 4.
    return Run(conn, L"insert into push_relation (push_item_id, push_info_id, position, user_id) values (" +
                         Sql::Text(conn, itemId) + L", " + Sql::Text(conn, push->sPushInfoGuid) + L", " +
                         Sql::Number(push->nPosition) + L", " + Sql::Text(conn, user) +
                         L") on duplicate key update position = " + Sql::Number(push->nPosition));
}
