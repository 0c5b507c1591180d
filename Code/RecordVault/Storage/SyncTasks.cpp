// The upload task queue (task) and the sync marks and login times of user_info; the shared
// statement fragments.

#include <mysql.h>
#include <string>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/SqlBuilder.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Common/Log/CxLog.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Common/Log/DetailLog.h"

namespace {

// The tables whose rows a finished task marks synchronised, with their key columns.
struct SyncedTable {
    Sql table;
    Sql key;
};

// Exact, case-sensitive lookup; null for a table that is not listed. The pointer stays valid
// because the list is static.
const SyncedTable* FindSyncedTable(const std::wstring& name) {
    static const SyncedTable kTables[] = {
        {L"vun_info", L"vun_id"},      {L"category", L"category_id"},      {L"category_litera", L"category_litera_id"},
        {L"label_note", L"note_id"},   {L"litera_info", L"literature_id"}, {L"litera_reader_info", L"literature_id"},
        {L"note_content", L"note_id"},
    };
    for (const SyncedTable& t : kTables)
        if (t.table.Str() == name) return &t;
    return nullptr;
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// Tasks

int DBClient::AddWebSyncTask(const std::shared_ptr<TaskUpload>& task) {
    // A task row starts with status 0, becomes 1 when PickWebSyncTask takes it and 2 when
    // SetWebSyncTaskFailed marks it; DeleteWebSyncTask removes it. The functions below rely on
    // these three values.
    if (!task) return DB_ERR_NO_TASK;
    // The two local accounts queue nothing, and the caller sees that as success.
    if (task->sUserId == kLocalAccount1 || task->sUserId == kLocalAccount2) return 0;
    CXLOG_MSG(L"生成上传任务...\r\n");
    // A key made in this batch or a moment ago has no earlier task to replace; in an item of a
    // batch its task row is deferred.
    const bool fresh = storage_detail::TakeNewKey(task->sGuid);
    storage_detail::OperationScope op(fresh ? storage_detail::OperationScope::kBatchKeepingRows
                                            : storage_detail::OperationScope::kBatchOrPool);
    if (!op) {
        CXLOG_ERR(L"生成上传任务失败，链接为空\r\n");
        return DB_ERR_NO_CONNECTION;
    }
    MYSQL* conn = op.conn();
    CInsertRow ins(L"task");
    ins.Fixed(L"status", L"0");
    ins.Text(L"operation_type", std::to_wstring(task->nOperationType));
    ins.Text(L"user_id", task->sUserId);
    ins.Text(L"table_name", task->sTableName);
    ins.Text(L"guid", task->sGuid);
    ins.Text(L"param", task->sParam);
    ins.Text(L"vunguid", task->sVunGuid);
    int rc;
    if (fresh && storage_detail::DeferringRows()) {
        // Its failure leaves the change without a task, as a failed insert does.
        rc = storage_detail::DeferRow(std::move(ins), false) ? 0 : DB_ERR_BAD_STATEMENT;
    } else if (fresh) {
        // A fresh key needs no delete first, so this single insert does without the transaction of
        // the branch below.
        rc = ExecuteAll(conn, ins.ToSql(conn));
    } else {
        // A task already taken (status 1) is left alone, since its upload may be under way; the
        // new task is queued beside it. Waiting and failed tasks for the same change are replaced,
        // so a row is not uploaded once per edit.
        Sql del = L"delete from task where guid = " + Sql::Text(conn, task->sGuid) + L" and user_id = " +
                  Sql::Text(conn, task->sUserId) + L" and table_name = " + Sql::Text(conn, task->sTableName) +
                  L" and operation_type = " + Sql::QuotedNumber(task->nOperationType) + L" and status <> 1";
        // With a param, only the earlier task with that same param goes: queued "a" survives a new
        // "b". With an empty param, the earlier tasks go whatever their param.
        if (!task->sParam.empty()) del += L" and param = " + Sql::Text(conn, task->sParam);
        // One transaction: a failed insert must not leave the change without any task. The
        // earlier task is found by its key (GuidIndex); read committed locks only the rows it
        // deletes, so concurrent changes do not queue behind each other's searches.
        if (conn != storage_detail::BatchConnection())
            ExecuteAll(conn, L"set transaction isolation level read committed");
        // The isolation level set above holds for the next transaction only, so no other statement
        // may run on this connection between the two.
        MysqlTransaction trans(conn);
        trans.ExecuteSql(del);
        trans.ExecuteSql(ins.ToSql(conn));
        rc = trans.Finish();
    }
    if (rc != 0) {
        CXLOG_ERR(L"ZyMysqlQuery() Error 生成任务失败, %d", rc);
        return rc;
    }
    CXLOG_MSG(L"生成上传任务成功-->[reslut]:%d, [table]:%s, [type]:%d, [guid]:%s [param]:%s\r\n", 0,
              task->sTableName.c_str(), task->nOperationType, task->sGuid.c_str(), task->sParam.c_str());
    return 0;
}

// Called with a finished task: removes it and, when the server gave a modify time and the table is
// listed, marks the uploaded row as synchronised in the same round trip.
int DBClient::DeleteWebSyncTask(const std::shared_ptr<TaskUpload>& task) {
    if (!task) return DB_ERR_NO_TASK;
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    // The id is the only condition, so a newer task queued for the same row meanwhile stays in the
    // queue.
    Sql sql = L"delete from task where task_id = " + Sql::Number(task->nTaskId);
    const SyncedTable* synced = FindSyncedTable(task->sTableName);
    if (!task->sServerModifyTime.empty() && synced) {
        // The table name is one of the list's, never the task's own text.
        sql += Sql(L";update ") + synced->table + L" set is_modify = 0, server_modify_time = " +
               Sql::Text(conn, task->sServerModifyTime) + L" where " + synced->key + L" = " +
               Sql::Text(conn, task->sGuid);
    }
    // One string may hold two statements here. This code tells only how the first one, the delete,
    // went; the update's outcome arrives with the later results.
    int rc = ZyMysqlQuery(conn, sql);
    if (rc != 0) {
        CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
        return rc;
    }
    // A delete yields no rows, so this is normally null. The results of both statements must be
    // read off before the connection can take another query.
    if (MYSQL_RES* r = mysql_store_result(conn)) mysql_free_result(r);
    DrainResults(conn);  // a failed update of the synchronised row leaves the result as it is
    return 0;
}

// Takes up to limit waiting tasks of the user, lowest task_id first, in three steps: select with
// row locks, mark as taken, commit. The tasks are appended to the caller's list, which keeps what
// it already held.
int DBClient::PickWebSyncTask(std::vector<std::shared_ptr<TaskUpload>>& tasks, const std::wstring& user, int limit) {
    storage_detail::OperationScope op;
    if (!op) return DB_ERR_NO_CONNECTION;
    if (limit <= 0) return 0;
    MYSQL* conn = op.conn();
    // The rows are locked until they are marked, so two scans never take the same task.
    MysqlTransaction trans(conn);
    if (trans.State() != 0) return trans.State();
    std::vector<std::shared_ptr<TaskUpload>> picked;
    {
        // The inner join leaves out tasks whose unit has is_sync other than 1 or has no vun_info
        // row; they stay at status 0 and can be picked once the unit is synchronised.
        Sql sql =
            L"select t.* from task as t inner join vun_info as c on t.vunguid = c.vun_id where c.is_sync=1 and "
            L"t.status=0 and t.user_id=" +
            Sql::Text(conn, user) + L" order by t.task_id limit " + Sql::Number(limit) + L" for update";
        MYSQL_RES* res = nullptr;
        unsigned storeErr = 0;
        int rc = storage_detail::QueryStore(conn, sql, res, storeErr);
        // -1 means the query ran but its result could not be stored, and the code to return is
        // then in storeErr rather than in rc.
        if (rc == -1) {
            std::wstring e = storage_detail::MysqlError(conn);
            CXLOG_MSG(L"mysql_store_result() Error, %s\n", e.c_str());
            return static_cast<int>(storeErr);
        }
        if (rc != 0) {
            CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
            return rc;
        }
        storage_detail::ResultSet rs(res);
        const int cId = rs.Column("task_id"), cOp = rs.Column("operation_type"), cTable = rs.Column("table_name"),
                  cParam = rs.Column("param"), cUser = rs.Column("user_id"), cGuid = rs.Column("guid"),
                  cVun = rs.Column("vunguid");
        while (rs.Next()) {
            auto t = std::make_shared<TaskUpload>();
            rs.Int(cId, t->nTaskId);
            rs.Int(cOp, t->nOperationType);
            rs.TextIfSet(cTable, t->sTableName);
            rs.TextIfSet(cParam, t->sParam);
            rs.TextIfSet(cUser, t->sUserId);
            rs.TextIfSet(cGuid, t->sGuid);
            rs.TextIfSet(cVun, t->sVunGuid);
            picked.push_back(std::move(t));
        }
    }
    // Also keeps the update below from being built with an empty "in ()", which is a syntax error.
    if (picked.empty()) return 0;
    std::vector<Sql> ids;
    for (const auto& t : picked) ids.push_back(Sql::Number(t->nTaskId));
    trans.ExecuteSql(Sql(L"update task set status=1 where task_id in (") + Sql::Join(ids, L",") + L")");
    int rc = trans.Finish();
    if (rc != 0) {
        CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
        return rc;
    }
    // Handed over only after the commit succeeded, so the caller never uploads a task that is not
    // marked as taken.
    tasks.insert(tasks.end(), picked.begin(), picked.end());
    return 0;
}

// A failed task is not picked again by itself. It waits for ResetUploadTaskStatus with status 2,
// or for AddWebSyncTask to replace it with a newer change.
int DBClient::SetWebSyncTaskFailed(const std::shared_ptr<TaskUpload>& task) {
    storage_detail::OperationScope op;
    if (!op) return DB_ERR_NO_CONNECTION;
    if (!task) return DB_ERR_NO_TASK;
    int rc = ExecuteAll(op.conn(), L"update task set status=2 where task_id=" + Sql::Number(task->nTaskId));
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}

int DBClient::ReturnWebSyncTask(const std::shared_ptr<TaskUpload>& task) {
    storage_detail::OperationScope op;
    if (!op) return DB_ERR_NO_CONNECTION;
    if (!task) return DB_ERR_NO_TASK;
    // The status=1 condition puts back only a task that is still taken; one already marked failed
    // stays failed. When no row matches, nothing changes and the result is still 0.
    int rc =
        ExecuteAll(op.conn(), L"update task set status=0 where status=1 and task_id=" + Sql::Number(task->nTaskId));
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}

// Puts all the user's tasks of one status back to waiting: 2 retries the failed ones, 1 releases
// the taken ones. With 1, a task still being uploaded elsewhere would be picked a second time.
int DBClient::ResetUploadTaskStatus(const std::wstring& user, int status) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    int rc = ExecuteAll(conn, L"update task set status=0 where status=" + Sql::Number(status) + L" and user_id=" +
                                  Sql::Text(conn, user));
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}

// ----------------------------------------------------------------------------------------------
// Sync marks and login times

int DBClient::GetLastSyncTime(std::wstring& time, const std::wstring& user) {
    // Cleared before anything can fail, so an error leaves an empty time rather than the caller's
    // old value.
    time.clear();
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    auto rs =
        storage_detail::Select(conn, L"select last_sync_time from user_info where username = " + Sql::Text(conn, user));
    if (!rs) return rs.Code(0);
    if (!rs->Next()) {
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"上次同步时间记录不存在\n");
        return DB_ERR_NOT_RECORDED;
    }
    rs->TextIfSet(0, time);
    return 0;
}

int DBClient::GetUserLoginTime(const std::wstring& user, std::wstring& time) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    auto rs =
        storage_detail::Select(conn, L"select logintime from user_info where username = " + Sql::Text(conn, user));
    if (!rs) return rs.Code();
    // Unlike GetLastSyncTime, a user without a row is no error here: the result is 0 and time
    // keeps what the caller passed in.
    if (rs->Next()) rs->TextIfSet(0, time);
    return 0;
}

// Works with UpdateSyncTime, which opens a run by storing its begin time and setting sync_success
// to 1. A call with commit 0 and success 0 records a failure; a call with commit set closes the
// run, and success is then ignored.
int DBClient::SetSyncStatus(const std::wstring& user, int commit, int success) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    // The commit copies the begin time, not the current time: a run from 10:00 to 10:07 leaves
    // 10:00, so changes made during it still count as later. After a recorded failure sync_success
    // is 0, no row matches and the previous last_sync_time stands.
    Sql sql = commit ? L"update user_info set last_sync_time = begin_sync_time where username = " +
                           Sql::Text(conn, user) + L" and sync_success = 1"
                     : L"update user_info set sync_success = " + Sql::Number(success) + L" where username = " +
                           Sql::Text(conn, user);
    int rc = ExecuteAll(conn, sql);
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}

int DBClient::UpdateSyncTime(const std::wstring& beginTime, const std::wstring& user) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    // Both columns change in one statement, so a new begin time never stands beside the failure
    // mark of an earlier run.
    int rc = ExecuteAll(conn, L"update user_info set begin_sync_time = " + Sql::Text(conn, beginTime) +
                                  L", sync_success = 1 where username = " + Sql::Text(conn, user));
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}

int DBClient::UpdateUserLogin(const std::wstring& user, const std::wstring& loginTime) {
    if (user.empty()) return DB_ERR_EMPTY_USER;
    storage_detail::OperationScope op;
    if (!op) return DB_ERR_NO_CONNECTION;
    MYSQL* conn = op.conn();
    const Sql qUser = Sql::Text(conn, user), qTime = Sql::Text(conn, loginTime);
    // Creates the user's row at the first login, with appid 1; later logins change logintime alone
    // and keep the sync columns. This relies on a unique key over username. The other writes to
    // user_info here are plain updates, which do nothing until this row exists.
    int rc = ExecuteAll(conn, L"INSERT INTO user_info (username, logintime, appid) VALUES ( " + qUser + L", " + qTime +
                                  L", 1 ) ON DUPLICATE KEY UPDATE logintime=" + qTime + L" ");
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}
