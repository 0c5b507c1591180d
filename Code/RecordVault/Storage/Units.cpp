// Learning units (vun_info): creation, the user's order kept as a chain over parent_id, reads,
// recycle and removal, counts, updates and the repair of broken chains.

#include <algorithm>
#include <map>
#include <mysql.h>
#include <set>
#include <unordered_map>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/RowMappers.h"
#include "Code/RecordVault/Storage/SqlBuilder.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Common/Log/CxLog.h"

using storage_detail::MapVunRows;
using storage_detail::ResultSet;
using storage_detail::VunOrderLock;

namespace {

// Stands in parent_id of the first unit in place of a unit id. Every other linked unit holds the
// id of the unit before it, so the order A, B, C is stored as A=Unit, B=A, C=B.
constexpr wchar_t kHead[] = L"Unit";
constexpr wchar_t kRemoved[] = L"Remove";

// The first cell of the first row, or empty.
std::wstring FirstText(ResultSet& rs) {
    // No row and an empty cell give the same answer. The chain code reads an empty text as "no
    // such unit", so look-ups through here can't tell the two apart.
    if (!rs.Next()) return L"";
    return rs.Text(0);
}

int CountRows(ResultSet& rs) { return static_cast<int>(rs.Rows()); }

}  // namespace

// ----------------------------------------------------------------------------------------------
// Checks

int DBClient::IsVunNameExist(const std::wstring& name, const std::wstring& user) {
    // Answers 0 when the name is free and an error code when it is taken, so callers can pass the
    // result straight on. Recycled units don't count: their names may be used again.
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    Sql sql = L"select count(*) from vun_info where" + Sql::Equal(conn, L"user_id", user) + L"and" +
              Sql::Equal(conn, L"vun_name", name) + L"and is_recycled = '0'";
    auto rs = storage_detail::Select(conn, sql);
    if (!rs) return rs.Code(0);
    int count = 0;
    if (rs->Next()) rs->Int(0, count);
    return count > 0 ? DB_ERR_VUN_NAME_EXISTS : 0;
}

// ----------------------------------------------------------------------------------------------
// Creating and ordering

int DBClient::AddVun(const std::shared_ptr<SVunInfo>& vun, const std::wstring& user, std::wstring& vunId) {
    // Inserts the row and then links it in at the front of the user's order. The name is tested
    // first, so a taken name leaves both the table and vunId untouched.
    if (!vun) return DB_ERR_BAD_PARAMETER;
    int rc = IsVunNameExist(vun->sVunName, user);
    if (rc != 0) return rc;
    // An id brought along by the caller is kept, otherwise a new one is made. It is handed out
    // before the insert runs, so vunId is filled even when the insert then fails.
    vunId = vun->sVunGuid.empty() ? CreateGuidString() : vun->sVunGuid;

    std::lock_guard<std::recursive_mutex> order(VunOrderLock());
    {
        // This scope covers the insert alone and ends before the unit is placed, because
        // UpdateVunPos opens a scope of its own.
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        CSqlBuilder b(L"vun_info", CSqlBuilder::kInsert);
        b.AddColumn(L"vun_id", Sql::Text(conn, vunId));
        b.AddColumn(L"user_id", Sql::Text(conn, user));
        b.AddColumn(L"vun_name", Sql::Text(conn, vun->sVunName));
        b.AddColumn(L"create_time", Sql(L"now()"));
        b.AddColumn(L"local_modify_time", Sql(L"now()"));
        b.AddColumn(L"is_modify", 1);
        b.AddColumn(L"is_recycled", 0);
        b.AddColumn(L"is_removed", 0);
        rc = ExecuteAll(conn, b.ToSql());
        if (rc != 0) {
            CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
            return rc;
        }
    }
    // The insert names no parent_id, so the unit gets its place only here. UpdateVunPos takes the
    // order lock a second time on this thread, which works because the mutex is recursive.
    UpdateVunPos(vunId, kHead, user);
    return 0;
}

// Moves a unit directly behind afterVunId, or to the front when that is "Unit", as in a linked
// list: close the gap it leaves, link it to its new predecessor, hang that one's old follower
// behind it. With A, B, C, moving A behind B finds before=Unit, follower=B, afterFollower=C and
// writes B=Unit, A=B, C=A, which reads B, A, C.
int DBClient::UpdateVunPos(const std::wstring& vunId, const std::wstring& afterVunId, const std::wstring& user) {
    if (vunId == afterVunId) return 0;
    std::lock_guard<std::recursive_mutex> order(VunOrderLock());
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    const Sql qUser = Sql::Text(conn, user), qVun = Sql::Text(conn, vunId), qAfter = Sql::Text(conn, afterVunId);

    // All three neighbours are read before anything is written. Once the first link has changed,
    // the same look-ups would describe a half-moved chain.
    std::wstring before, follower, afterFollower;
    {
        auto rs = storage_detail::Select(
            conn, L"select parent_id from vun_info where vun_id = " + qVun + L" and user_id = " + qUser);
        if (!rs) return rs.Code();
        before = FirstText(*rs);
    }
    // Already in place: the moves below would make the unit its own predecessor.
    if (before == afterVunId) return 0;
    {
        auto rs = storage_detail::Select(conn, L"select vun_id from vun_info where parent_id = " + qVun +
                                                   L" and user_id = " + qUser + L" and vun_id <> " + qVun);
        if (!rs) return rs.Code();
        follower = FirstText(*rs);
    }
    {
        // Leaving out the unit itself matters for a row that already names the target or itself:
        // it must never be picked as its own follower, or the last update would link it to itself.
        auto rs = storage_detail::Select(conn, L"select vun_id from vun_info where parent_id = " + qAfter +
                                                   L" and user_id = " + qUser + L" and vun_id <> " + qVun);
        if (!rs) return rs.Code();
        afterFollower = FirstText(*rs);
    }
    // The three links change together, so a failure leaves the chain as it was.
    MysqlTransaction trans(conn);
    if (!follower.empty()) {
        // Two units naming each other: the follower is left without a place for the repair.
        const std::wstring newParent = follower == before ? std::wstring() : before;
        trans.ExecuteSql(L"update vun_info set parent_id = " + Sql::Text(conn, newParent) + L" where vun_id = " +
                         Sql::Text(conn, follower) + L" and user_id = " + qUser);
    }
    trans.ExecuteSql(L"update vun_info set parent_id = " + qAfter + L" where vun_id = " + qVun + L" and user_id = " +
                     qUser);
    // With no follower behind the target the unit becomes the end of the chain, and no third link
    // has to change.
    if (!afterFollower.empty())
        trans.ExecuteSql(L"update vun_info set parent_id = " + qVun + L" where vun_id = " +
                         Sql::Text(conn, afterFollower) + L" and user_id = " + qUser);
    // The single statements are not looked at one by one; the outcome of the whole move is taken
    // from here.
    int rc = trans.Finish();
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}

// Makes sure that the user's chain has a start. If no unit that is not removed names "Unit", the
// links of all of them are blanked, which gives up the old order and lets FixVunPos build a new
// one. Several starts pass this test; PreDealVunInfo deals with those. It has to run before
// FixVunPos, which only looks at blank links.
int DBClient::CheckVunUnit(const std::wstring& user) {
    std::lock_guard<std::recursive_mutex> order(VunOrderLock());
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    const Sql qUser = Sql::Text(conn, user);
    int rc = ZyMysqlQuery(conn, L"select count(*) from vun_info where user_id = " + qUser +
                                    L" and is_removed = 0 and parent_id = 'Unit'");
    if (rc != 0) {
        std::wstring err = storage_detail::MysqlError(conn);
        CXLOG_MSG(L"ZyMysqlQuery() Error, %s\n", err.c_str());
        return rc;
    }
    MYSQL_RES* res = mysql_store_result(conn);
    if (!res) return 0;
    // The count is read inside its own block so that the ResultSet is gone before the connection
    // is drained and used for the update.
    int count = 0;
    {
        ResultSet rs(res);
        if (rs.Next()) rs.Int(0, count);
    }
    DrainResults(conn);
    if (count >= 1) return 0;
    // For a user without units the count is 0 as well; the update then simply matches no row.
    rc = ExecuteAll(conn, L"update vun_info set parent_id = '' where user_id = " + qUser + L" and is_removed = 0");
    if (rc != 0) {
        std::wstring err = storage_detail::MysqlError(conn);
        CXLOG_MSG(L"ZyMysqlQuery() Error, %s\n", err.c_str());
    }
    return rc;
}

// Gives units with a blank parent_id a place; units that have a link keep it. Each one is moved to
// the front, so the last one moved ends up first. The list comes newest first: with open N2, N1
// and recycled R2, R1 (2 being the newer) the moves run R2, R1, N2, N1 and leave N1, N2, R1, R2,
// open units before recycled ones and the oldest of each group first.
int DBClient::FixVunPos(const std::wstring& user) {
    std::lock_guard<std::recursive_mutex> order(VunOrderLock());
    std::vector<std::shared_ptr<SVunInfo>> vuns;
    int rc = GetAllVunByTime(vuns, user, -1);
    std::vector<std::wstring> moves;
    for (const auto& v : vuns)
        if (v->sParentId.empty() && v->nIsRecycled == 1) moves.push_back(v->sVunGuid);
    for (const auto& v : vuns)
        if (v->sParentId.empty() && v->nIsRecycled != 1) moves.push_back(v->sVunGuid);
    for (const std::wstring& id : moves) UpdateVunPos(id, kHead, user);
    return rc;
}

namespace {

// Comparing the two members shows whether the chain is whole: fewer ordered units than total means
// that some rows can't be reached from the start.
struct ChainWalk {
    std::vector<std::shared_ptr<SVunInfo>> ordered;  // the units the walk reaches, in order
    size_t total = 0;                                 // units read
};

// Walks the chain from the unit whose parent is "Unit" (the last such row read).
ChainWalk WalkChain(const std::vector<std::shared_ptr<SVunInfo>>& rows) {
    ChainWalk w;
    w.total = rows.size();
    std::shared_ptr<SVunInfo> head;
    std::unordered_map<std::wstring, std::shared_ptr<SVunInfo>> byParent;
    for (const auto& r : rows) {
        if (r->sParentId == kHead) head = r;
        // A later row replaces an earlier one with the same predecessor. For A=Unit, B=A, C=A the
        // walk gives A, C out of a total of 3, and B counts as not reached.
        if (!r->sParentId.empty()) byParent[r->sParentId] = r;
    }
    if (byParent.empty() || !head) return w;
    std::set<std::wstring> seen;
    // The set of seen ids ends the walk when links lead back to a unit already visited; without it
    // a loop would never finish.
    for (auto cur = head; cur && seen.insert(cur->sVunGuid).second;) {
        w.ordered.push_back(cur);
        auto it = byParent.find(cur->sVunGuid);
        cur = it == byParent.end() ? nullptr : it->second;
    }
    return w;
}

}  // namespace

// Appends the user's units to out in chain order, without clearing it first. Blank links are
// repaired before the read, and unreachable units trigger one full repair and a second pass. The
// second pass returns what its walk reaches, without a further repair, so the call ends even if
// the chain is still broken.
int DBClient::GetAllVun(std::vector<std::shared_ptr<SVunInfo>>& out, const std::wstring& user, int mask,
                        int includeRecycled) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        {
            // The order lock covers the repair only and is released before the rows are read.
            std::lock_guard<std::recursive_mutex> order(VunOrderLock());
            int rc = CheckVunUnit(user);
            if (rc != 0) {
                CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
                return rc;
            }
            rc = FixVunPos(user);
            if (rc != 0) {
                CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
                return rc;
            }
        }
        std::vector<std::shared_ptr<SVunInfo>> rows;
        {
            storage_detail::OperationScope operation;
            if (!operation) return operation.NoConnection();
            MYSQL* conn = operation.conn();
            auto rs = storage_detail::Select(
                conn, L"select * from vun_info where user_id = " + Sql::Text(conn, user) + L" and is_removed = 0");
            if (!rs) return rs.Code(0);
            MapVunRows(*rs, rows, mask, storage_detail::kVunAll);
        }
        ChainWalk walk = WalkChain(rows);
        // Units the walk does not reach (a second head, a loop, a link to a unit that is gone)
        // are relinked into the one chain once, and the chain is read again.
        if (walk.ordered.size() < walk.total && attempt == 0) {
            PreDealVunInfo(user);
            continue;
        }
        // Recycled units are dropped only now, after the walk. They are still links of the chain,
        // so leaving them out of the query would cut off every unit behind them.
        for (const auto& v : walk.ordered)
            if (includeRecycled || v->nIsRecycled == 0) out.push_back(v);
        return 0;
    }
    return 0;
}

// Relinks every unit that can't be reached from the chosen head, while the reachable ones keep
// their order among themselves. It works on one snapshot of the rows, and each placement goes
// through UpdateVunPos. The lock is held throughout, so other holders can't move units between the
// snapshot and the last placement.
int DBClient::PreDealVunInfo(const std::wstring& user) {
    std::lock_guard<std::recursive_mutex> order(VunOrderLock());
    int rc = CheckVunUnit(user);
    if (rc != 0) {
        CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
        return rc;
    }
    rc = FixVunPos(user);
    if (rc != 0) {
        CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
        return rc;
    }
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    std::vector<std::shared_ptr<SVunInfo>> rows;
    {
        auto rs = storage_detail::Select(
            conn, L"select * from vun_info where user_id = " + Sql::Text(conn, user) + L" and is_removed = '0'");
        if (!rs) return rs.Code(0);
        MapVunRows(*rs, rows, -1, storage_detail::kVunAll);
    }
    // One head: the last row naming "Unit". Every unit the walk from it does not reach (other
    // heads, second claimants of a predecessor, loops, links to units that are gone) is a
    // stray: strays are placed after the last open (or closed) unit, each stray sub-chain in its
    // own order.
    std::shared_ptr<SVunInfo> head;
    for (const auto& r : rows)
        if (r->sParentId == kHead) head = r;
    std::unordered_map<std::wstring, std::shared_ptr<SVunInfo>> byParent;  // first claimant
    // emplace keeps the first row that names a predecessor, so a second claimant isn't reached and
    // becomes a stray. Rows naming "Unit" stay out because they are starts, not followers.
    for (const auto& r : rows)
        if (!r->sParentId.empty() && r->sParentId != kHead) byParent.emplace(r->sParentId, r);
    if (byParent.empty() && !head && rows.empty()) return 0;

    // Anchors for the placing below: the last open and the last closed unit that are not recycled,
    // and the last unit of the chain in whatever state.
    std::wstring lastOpen, lastClosed, tail;
    std::set<std::wstring> reached;
    for (auto cur = head; cur && reached.insert(cur->sVunGuid).second;) {
        tail = cur->sVunGuid;
        // The conditional picks which of the two variables is assigned. Recycled units set
        // neither, so they serve as an anchor only through tail.
        if (cur->nIsRecycled == 0) (cur->nIsClosed == 1 ? lastClosed : lastOpen) = cur->sVunGuid;
        auto it = byParent.find(cur->sVunGuid);
        cur = it == byParent.end() ? nullptr : it->second;
    }
    std::set<std::wstring> strayIds;
    for (const auto& r : rows)
        if (!reached.count(r->sVunGuid)) strayIds.insert(r->sVunGuid);
    if (strayIds.empty()) return 0;

    // Starts of stray sub-chains first (other heads, then units whose predecessor is no stray),
    // then whatever is left (loops, second claimants).
    std::vector<std::shared_ptr<SVunInfo>> starts;
    // The order of the three passes keeps sub-chains together. If Y=X is read before X and X's
    // predecessor is gone, the second pass takes X alone, and Y follows it in the walk; taking Y
    // first would split the pair. The last pass adds every stray again, and the placed set skips
    // those already done.
    for (const auto& r : rows)
        if (strayIds.count(r->sVunGuid) && r->sParentId == kHead) starts.push_back(r);
    for (const auto& r : rows)
        if (strayIds.count(r->sVunGuid) && r->sParentId != kHead && !strayIds.count(r->sParentId)) starts.push_back(r);
    for (const auto& r : rows)
        if (strayIds.count(r->sVunGuid)) starts.push_back(r);

    std::set<std::wstring> placed;
    // Puts one stray behind the last unit of its kind and makes it the new anchor, so the next of
    // that kind lands behind it. With open A, B and closed C, an open stray X goes behind B and a
    // closed stray Y behind C, giving A, B, X, C, Y.
    auto place = [&](const std::shared_ptr<SVunInfo>& v) -> int {
        std::wstring after;
        if (v->nIsClosed != 0) {
            // Without a closed unit so far, the first closed stray goes behind the last open one,
            // else behind the end of the chain, else to the front.
            if (lastClosed.empty()) lastClosed = !lastOpen.empty() ? lastOpen : (!tail.empty() ? tail : kHead);
            after = lastClosed;
            lastClosed = v->sVunGuid;
        } else {
            // With no open unit as anchor, the first open stray goes to the front, ahead of any
            // closed units.
            if (lastOpen.empty()) lastOpen = kHead;
            after = lastOpen;
            lastOpen = v->sVunGuid;
        }
        return UpdateVunPos(v->sVunGuid, after, user);
    };
    for (const auto& start : starts) {
        // Followers come from the snapshot map, not from the table, whose links change with each
        // placement. The insert into placed both skips units taken by an earlier start and ends a
        // loop among strays.
        for (auto cur = start; cur && strayIds.count(cur->sVunGuid) && placed.insert(cur->sVunGuid).second;) {
            rc = place(cur);
            if (rc != 0) {
                CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
                return rc;
            }
            auto it = byParent.find(cur->sVunGuid);
            cur = it == byParent.end() ? nullptr : it->second;
        }
    }
    return 0;
}

// ----------------------------------------------------------------------------------------------
// Reads

int DBClient::GetAllVunByTime(std::vector<std::shared_ptr<SVunInfo>>& out, const std::wstring& user, int mask) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    auto rs = storage_detail::Select(conn, L"select * from vun_info where user_id = " + Sql::Text(conn, user) +
                                               L" and is_removed = 0 order by create_time desc");
    if (!rs) return rs.Code(0);
    MapVunRows(*rs, out, mask, storage_detail::kVunNoSync);
    return 0;
}

// The statement filters on the user alone, so recycled, removed and closed units are returned too,
// in no set order.
int DBClient::GetAllOpenedVun(std::vector<std::shared_ptr<SVunInfo>>& out, const std::wstring& user, int mask) {
    storage_detail::OperationScope op;
    if (!op) {
        CXLOG_MSG(L"GetAllOpenedVun获取mysql连接失败！");
        return DB_ERR_NO_CONNECTION;
    }
    MYSQL* conn = op.conn();
    Sql sql = L"select * from vun_info where user_id = " + Sql::Text(conn, user);
    MYSQL_RES* res = nullptr;
    unsigned storeErr = 0;
    int rc = storage_detail::QueryStore(conn, sql, res, storeErr);
    // A result of -1 counts as success here and leaves out as it was; other non-zero codes are
    // logged with the statement and returned.
    if (rc == -1) return 0;
    if (rc != 0) {
        CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d, sql=%s", rc, sql.Str().c_str());
        return rc;
    }
    ResultSet rs(res);
    MapVunRows(rs, out, mask, storage_detail::kVunNoParentSync);
    return 0;
}

// Units in the recycle bin: recycled but not yet removed for good. DeleteRecycleVun sets
// is_removed, which takes a unit off this list while its row stays.
int DBClient::GetAllRecycleVun(std::vector<std::shared_ptr<SVunInfo>>& out, const std::wstring& user, int mask) {
    storage_detail::OperationScope op;
    if (!op) {
        CXLOG_MSG(L"GetAllRecycleVun获取mysql连接失败！");
        return DB_ERR_NO_CONNECTION;
    }
    MYSQL* conn = op.conn();
    Sql sql =
        L"select * from vun_info where user_id = " + Sql::Text(conn, user) + L" and is_recycled = 1 and is_removed = 0";
    MYSQL_RES* res = nullptr;
    unsigned storeErr = 0;
    int rc = storage_detail::QueryStore(conn, sql, res, storeErr);
    if (rc == -1) return 0;
    if (rc != 0) {
        CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d, sql=%s", rc, sql.Str().c_str());
        return rc;
    }
    ResultSet rs(res);
    MapVunRows(rs, out, mask, storage_detail::kVunRecycleList);
    return 0;
}

// Looks up one unit of the user; out is assigned only when a row is found. A non-zero
// includeRecycled drops the only state condition, so removed rows match as well.
int DBClient::GetVun(std::shared_ptr<SVunInfo>& out, const std::wstring& vunId, const std::wstring& user, int mask,
                     int includeRecycled) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    Sql sql =
        L"select * from vun_info where user_id = " + Sql::Text(conn, user) + L" and vun_id = " + Sql::Text(conn, vunId);
    if (!includeRecycled) sql += L" and is_recycled = 0";
    auto rs = storage_detail::Select(conn, sql);
    if (!rs) return rs.Code(0);
    std::vector<std::shared_ptr<SVunInfo>> rows;
    MapVunRows(*rs, rows, mask, storage_detail::kVunAll);
    if (rows.empty()) return DB_ERR_VUN_NOT_FOUND;
    out = rows.front();
    return 0;
}

int DBClient::GetVunName(const std::wstring& vunId, std::wstring& name) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    auto rs = storage_detail::Select(
        conn, L"select vun_name from vun_info where vun_id = " + Sql::Text(conn, vunId) + L" limit 1");
    if (!rs) return rs.Code();
    // An unknown id is no error: the call returns 0 and leaves name as the caller passed it in.
    // GetVunUserId does the same with user.
    if (rs->Next()) rs->TextIfSet(0, name);
    return 0;
}

int DBClient::GetVunUserId(std::wstring& user, const std::wstring& vunId) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    auto rs = storage_detail::Select(
        conn, L"select user_id from vun_info where vun_id = " + Sql::Text(conn, vunId) + L" and is_recycled = 0");
    // Recycled units are left out by the query, so their owner is not reported.
    if (!rs) return rs.Code();
    if (rs->Next()) rs->TextIfSet(0, user);
    return 0;
}

// ----------------------------------------------------------------------------------------------
// Recycle bin and removal

int DBClient::DeleteOpenedVun(const std::wstring& vunId, const std::wstring& user, int toRecycleBin) {
    (void)user;
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    Sql sql = L"update vun_info set is_modify = 1, is_recycled = 1, local_modify_time = now()";
    if (!toRecycleBin) sql += L", is_removed = 1";
    sql += L" where vun_id = " + Sql::Text(conn, vunId) + L" and is_recycled = 0";
    int rc = ExecuteAll(conn, sql);
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}

// Takes a unit out of the chain for good by handing its predecessor to its follower. For A, R, B
// (R=A, B=R), removing R writes B=A and R=Remove. The row itself stays, with is_removed set.
int DBClient::DeleteRecycleVun(const std::wstring& vunId, const std::wstring& user) {
    std::lock_guard<std::recursive_mutex> order(VunOrderLock());
    std::wstring before;
    {
        std::shared_ptr<SVunInfo> vun;
        // The predecessor must be read before the update overwrites parent_id. Recycled units have
        // to be included, or the unit would not be found. If the read fails, before stays empty
        // and the follower gets a blank link, which FixVunPos later turns into a place at the
        // front.
        if (GetVun(vun, vunId, user, -1, 1) == 0 && vun) before = vun->sParentId;
    }
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    std::wstring follower;
    {
        auto rs =
            storage_detail::Select(conn, L"select vun_id from vun_info where parent_id = " + Sql::Text(conn, vunId));
        if (!rs) return rs.Code();
        follower = FirstText(*rs);
    }
    // Both updates belong in one transaction: with only the second one done, the follower would
    // still name a unit that has left the chain.
    MysqlTransaction trans(conn);
    if (!follower.empty())
        trans.ExecuteSql(L"update vun_info set parent_id = " + Sql::Text(conn, before) + L" where vun_id = " +
                         Sql::Text(conn, follower));
    int rc = trans.ExecuteSql(
        L"update vun_info set parent_id = 'Remove', is_removed = 1, local_modify_time = now(), "
        L"is_modify = 1 where user_id = " +
        Sql::Text(conn, user) + L" and vun_id = " + Sql::Text(conn, vunId));
    if (trans.State() != 0) {
        rc = trans.Finish();
        CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
        return rc;
    }
    (void)kRemoved;
    return trans.Finish();
}

int DBClient::GetRecycleVunNum(int& count, const std::wstring& user) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    auto rs = storage_detail::Select(conn, L"select vun_id from vun_info where user_id = " + Sql::Text(conn, user) +
                                               L" and is_recycled = 1 and is_removed = 0");
    if (!rs) return rs.Code();
    count = CountRows(*rs);
    return 0;
}

// Adds up the recycled, not removed rows of two tables, for example 2 + 3 = 5. An empty vunId
// counts over all units of the user, and the join then skips rows whose unit is itself recycled or
// removed. With a vunId the state of the unit is not looked at.
int DBClient::GetTrashNum(int& count, const std::wstring& vunId, const std::wstring& user) {
    count = 0;
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    const Sql qUser = Sql::Text(conn, user);
    for (const Sql& t : {Sql(L"category_litera"), Sql(L"category")}) {
        Sql sql;
        if (vunId.empty())
            sql = Sql(L"select t.vun_id from ") + t +
                  L" t join vun_info v on t.vun_id = v.vun_id where v.is_recycled = 0 and "
                  L"v.is_removed = 0 and t.is_recycled = 1 and t.is_removed = 0 and t.user_id = " +
                  qUser;
        else
            sql = Sql(L"select vun_id from ") + t + L" where is_recycled = 1 and is_removed = 0 and vun_id = " +
                  Sql::Text(conn, vunId) + L" and user_id = " + qUser;
        auto rs = storage_detail::Select(conn, sql);
        if (!rs) return rs.Code();
        count += CountRows(*rs);
    }
    return 0;
}

// ----------------------------------------------------------------------------------------------
// Updates

int DBClient::UpdateVun(const std::shared_ptr<SVunInfo>& vun, const std::wstring& user) {
    if (!vun) return DB_ERR_BAD_PARAMETER;
    // 512 is the bit given with is_closed below, so a call that only opens or closes a unit skips
    // the name test, which would otherwise find the unit's own name. The mask must be exactly 512:
    // 516 (512 + 4) includes the name and is tested.
    if (vun->nMask != 512) {
        int rc = IsVunNameExist(vun->sVunName, user);
        if (rc != 0) return rc;
    }
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    CSqlBuilder b(L"vun_info", CSqlBuilder::kUpdate, vun->nMask);
    b.AddColumn(L"vun_name", Sql::Text(conn, vun->sVunName), 4);
    b.AddColumn(L"local_modify_time", Sql(L"now()"));
    b.AddColumn(L"is_modify", 1);
    b.AddColumn(L"is_sync", vun->nIsSync, 2048);
    // Any value other than 1 is stored as 0, so the column holds just the two states.
    b.AddColumn(L"is_closed", vun->nIsClosed == 1 ? 1 : 0, 512);
    b.AddCondition(L"vun_id", Sql::Text(conn, vun->sVunGuid));
    // A unit in the recycle bin is not matched and stays unchanged.
    b.AddCondition(L"is_recycled", 0);
    int rc = ExecuteAll(conn, b.ToSql());
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}
