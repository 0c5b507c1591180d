#pragma once
// What the merges of downloaded records share: the statement conventions (escaped text,
// now() for an empty stamp, the server time only when known), the guard that keys an update
// to the row state its decision saw, and the look again under lock when that state changed.

#include <memory>
#include <string>
#include <vector>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/SqlBuilder.h"
#include "Code/RecordVault/Storage/StorageInternal.h"

namespace web_merge {

// One merge call's connection and user, with the column helpers of its statements.
struct Writer {
    MYSQL* conn;
    std::wstring user;

    Sql Esc(const std::wstring& v) const { return Sql::Text(conn, v); }
    void Text(CSqlBuilder& b, const Sql& column, const std::wstring& v) const {
        b.AddColumn(column, Sql::Text(conn, v));
    }
    void Number(CSqlBuilder& b, const Sql& column, int v) const { b.AddColumn(column, v); }
    // An empty stamp is the database's current time; the record keeps its empty text.
    void Stamp(CSqlBuilder& b, const Sql& column, const std::wstring& v) const {
        if (v.empty())
            b.AddColumn(column, Sql(L" now() "));
        else
            Text(b, column, v);
    }
    // Written only when known (an update keeps the stored one, an insert leaves NULL).
    void IfSet(CSqlBuilder& b, const Sql& column, const std::wstring& v) const {
        if (!v.empty()) Text(b, column, v);
    }
    // key = guid and the user's row in the state `seen` (is_modify and server_modify_time).
    void Guard(CSqlBuilder& b, const Sql& keyColumn, const std::wstring& guid, const SVersionData& seen) const;
};

// ", '<escaped>'" per key, the leading comma trimmed.
Sql GuidList(MYSQL* conn, const std::vector<std::wstring>& guids);

// The rows the last statement on the connection matched (an update that writes the values a
// row already holds still matches it).
long long MatchedRows(MYSQL* conn);

// The version of one row of the user, read on the merge's own connection and locked until its
// transaction ends; null when the user has no such row. `failed` gets the query's code.
std::shared_ptr<SVersionData> LockedVersion(MYSQL* conn, const Sql& table, const Sql& keyColumn,
                                            const std::wstring& guid, const std::wstring& user, bool longForm,
                                            int& failed);

// Whether a record's time text can be stored: empty, or a date and time ParseServerTime reads.
bool TimeOk(const std::wstring& text);

// What a merge answers for records it cannot take (logged under the merge's name).
int BadRecords(const wchar_t* merge, const wchar_t* why);

// A guarded update that matched no row: the row changed after its version was looked up.
constexpr int kLostRace = -2;

// Runs a statement in the merge's transaction (or, without one, directly); a guarded update
// that matched no row answers kLostRace.
int Run(MysqlTransaction& trans, MYSQL* conn, const CSqlBuilder& b, bool guarded);
int RunDirect(MYSQL* conn, const CSqlBuilder& b, bool guarded);

// The record's version in the map, or null; a key another account holds answers `foreign`.
std::shared_ptr<SVersionData> Found(const SVersionMap& versions, const std::wstring& guid, bool& foreign);

// Runs a record's merge on the version found (null: no row); when its guarded update lost the
// row to a local change, once more on the version read again under lock, and when even that
// loses, the record counts as kept.
template <class F>
int MergeOne(MYSQL* conn, const Sql& table, const Sql& key, const std::wstring& guid, const std::wstring& user,
             bool longForm, const std::shared_ptr<SVersionData>& found, int& code, F&& merge) {
    int rc = merge(found.get(), code);
    if (rc != kLostRace) return rc;
    int failed = 0;
    auto fresh = LockedVersion(conn, table, key, guid, user, longForm, failed);
    if (failed) return failed;
    rc = merge(fresh.get(), code);
    if (rc == kLostRace) {
        code = eMergeNone;
        return 0;
    }
    return rc;
}

// The decision of the tree merges (units, folders, links) for a downloaded row against the
// version the lookup saw (null: no local row). False, with code eMergeNone, when nothing is
// written: a removed row that is not here, or a local version that wins. Otherwise true with
// the change code; the caller inserts (no version) or updates.
inline bool DecideTreeMerge(int removed, int recycled, const std::wstring& serverTime, const SVersionData* seen,
                            int& code) {
    code = eMergeNone;
    if (!seen) {
        if (removed) return false;
        code = recycled ? eMergeAddedRecycled : eMergeAdded;
        return true;
    }
    if (CompareServerTime(serverTime, seen->sServerModifyTime, seen->nIsModify) == eVersionKeepLocal) return false;
    code = GetMergeAction(removed, seen->nIsRemoved, recycled, seen->nIsRecycled);
    return true;
}

// The version map of the records' keys, read on a pooled connection of its own.
template <class R>
int LookUp(SVersionMap& versions, const Sql& table, const Sql& key, const std::vector<std::shared_ptr<R>>& records,
           std::wstring R::*guid, const std::wstring& user) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    std::vector<std::wstring> guids;
    for (const auto& r : records) guids.push_back((*r).*guid);
    return DBClient::Instance()->GetSVersionData(versions, table, key, GuidList(operation.conn(), guids), user);
}

}  // namespace web_merge
