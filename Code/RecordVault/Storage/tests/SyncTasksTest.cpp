// The upload task queue and the sync marks of user_info, on the real database.

#include <gtest/gtest.h>

#include <set>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/tests/support/StorageHarness.h"
#include "Header/Records/SharedRecords.h"

using namespace storage_test;

namespace {

// Drives the upload task queue on the real database. A task enters the task table through
// AddWebSyncTask with status 0, PickWebSyncTask hands it out and sets status 1, and it then either
// leaves through DeleteWebSyncTask or is marked 2 by SetWebSyncTaskFailed until
// ResetUploadTaskStatus makes it wait again. SetUp gives each test an account and one unit, and
// Task builds records on those two, so SetUp has to run first. Results are read from the tables
// with plain SQL rather than through the queue's own calls. The last test covers the login and
// sync times of user_info.
class TasksTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        user = TestUser();
        auto v = std::make_shared<SVunInfo>();
        v->sVunName = L"Sync";
        // AddVun returns the new unit's id in vun. A failed ASSERT in SetUp makes gtest skip the
        // test body, so no test runs with an empty unit id.
        ASSERT_EQ(db()->AddVun(v, user, vun), 0);
    }
    std::shared_ptr<TaskUpload> Task(const std::wstring& guid, int op = 1, const std::wstring& table = L"litera_info",
                                     const std::wstring& param = L"") {
        // nTaskId and sServerModifyTime stay unset here. The picked tasks carry their own id, and
        // a test that ends a task with a server time fills that time in itself.
        auto t = std::make_shared<TaskUpload>();
        t->sGuid = guid;
        t->nOperationType = op;
        t->sTableName = table;
        t->sParam = param;
        t->sUserId = user;
        t->sVunGuid = vun;
        return t;
    }
    // status,param of the user's rows of one object, oldest first.
    std::vector<std::string> RowsOf(const std::wstring& guid) {
        // The guid goes into the SQL text as it is, so a caller whose guid holds quotes or
        // backslashes must pass it already escaped. ifnull keeps a NULL param apart from an empty
        // one: "0," means a waiting row whose param is the empty string.
        std::vector<std::string> out;
        for (auto& r : Rows(L"select status, ifnull(param, 'NULL') from task where user_id = '" + user +
                            L"' and guid = '" + guid + L"' order by task_id"))
            out.push_back(r[0] + "," + r[1]);
        return out;
    }
    std::wstring user, vun;
};

}  // namespace

TEST_F(TasksTest, OnePendingTaskPerIdentity) {
    ASSERT_EQ(db()->AddWebSyncTask(Task(L"lit")), 0);
    // The second add succeeds like the first but must not leave a second row: the same change
    // waits for upload once.
    ASSERT_EQ(db()->AddWebSyncTask(Task(L"lit")), 0);
    EXPECT_EQ(RowsOf(L"lit"), (std::vector<std::string>{"0,"}));
    // Another operation or table is another identity.
    ASSERT_EQ(db()->AddWebSyncTask(Task(L"lit", 2)), 0);
    ASSERT_EQ(db()->AddWebSyncTask(Task(L"lit", 1, L"litera_reader_info")), 0);
    EXPECT_EQ(RowsOf(L"lit").size(), 3u);

    // A picked task stays beside the new one; a failed one is replaced.
    Exec(L"update task set status = 1 where guid = 'lit' and operation_type = '2'");
    ASSERT_EQ(db()->AddWebSyncTask(Task(L"lit", 2)), 0);
    // Only the rows of operation 2 are joined, in task_id order. "1,0" therefore means that the
    // picked row is the older one and the fresh waiting row came after it.
    EXPECT_EQ(Cell(L"select group_concat(status order by task_id) from task where guid = 'lit' and user_id = '" +
                   user + L"' and operation_type = '2'"),
              "1,0");
    // The rows are now 1,2. The next add drops the failed row and inserts a waiting one, which
    // gives 1,0 again; the picked row survives both times.
    Exec(L"update task set status = 2 where guid = 'lit' and operation_type = '2' and status = 0");
    ASSERT_EQ(db()->AddWebSyncTask(Task(L"lit", 2)), 0);
    EXPECT_EQ(Cell(L"select group_concat(status order by task_id) from task where guid = 'lit' and user_id = '" +
                   user + L"' and operation_type = '2'"),
              "1,0");

    // With a param only rows of that param go; without one every param goes.
    ASSERT_EQ(db()->AddWebSyncTask(Task(L"note", 0, L"label_note", L"red")), 0);
    ASSERT_EQ(db()->AddWebSyncTask(Task(L"note", 0, L"label_note", L"blue")), 0);
    ASSERT_EQ(db()->AddWebSyncTask(Task(L"note", 0, L"label_note", L"red")), 0);
    // Blue comes first although red was queued first: adding red again removed its old row and
    // inserted a new one with a higher task_id.
    EXPECT_EQ(RowsOf(L"note"), (std::vector<std::string>{"0,blue", "0,red"}));
    ASSERT_EQ(db()->AddWebSyncTask(Task(L"note", 0, L"label_note")), 0);
    EXPECT_EQ(RowsOf(L"note"), (std::vector<std::string>{"0,"}));

    // Values with quotes are data.
    ASSERT_EQ(db()->AddWebSyncTask(Task(L"it's \\ 'x'")), 0);
    EXPECT_EQ(RowsOf(L"it\\'s \\\\ \\'x\\'").size(), 1u);
}

TEST_F(TasksTest, LocalAccountsQueueNothingWhileBuiltInUnitsQueueWhatTheirCallersAsk) {
    // For a local account the call reports success and stores nothing, so callers need no special
    // case for it.
    for (const wchar_t* local : {kLocalAccount1, kLocalAccount2}) {
        auto t = Task(L"local");
        t->sUserId = local;
        EXPECT_EQ(db()->AddWebSyncTask(t), 0);
        EXPECT_EQ(Cell(L"select count(*) from task where user_id = '" + std::wstring(local) + L"'"), "0");
    }
    for (const wchar_t* builtIn : {kTempReadVun, kBrowserImportVun}) {
        auto t = Task(L"builtin");
        t->sVunGuid = builtIn;
        // Both tasks share guid, operation, table and param and differ only in the unit. One row
        // is left at the end, so the unit is not part of a task's identity and the second task
        // replaced the first.
        EXPECT_EQ(db()->AddWebSyncTask(t), 0);
    }
    // Whether a change inside a built-in unit uploads is its request's decision (a record also
    // linked into an ordinary unit does): the queue stores what it is given.
    EXPECT_EQ(RowsOf(L"builtin").size(), 1u);
    EXPECT_EQ(db()->AddWebSyncTask(nullptr), DB_ERR_NO_TASK);
}

TEST_F(TasksTest, AFailedInsertKeepsTheEarlierPendingTask) {
    ASSERT_EQ(db()->AddWebSyncTask(Task(L"lit")), 0);
    auto bad = Task(L"lit");
    bad->sVunGuid = std::wstring(65, L'v');  // longer than the column
    // The task has the same identity as the waiting one and would replace it. When its insert
    // fails, the removal of the old row must not stand either, or a change that still has to be
    // uploaded would be lost.
    EXPECT_NE(db()->AddWebSyncTask(bad), 0);
    EXPECT_EQ(RowsOf(L"lit"), (std::vector<std::string>{"0,"}));
}

TEST_F(TasksTest, PickingMarksExactlyTheTasksItReturns) {
    auto other = std::make_shared<SVunInfo>();
    other->sVunName = L"NoSync";
    std::wstring noSync;
    ASSERT_EQ(db()->AddVun(other, user, noSync), 0);
    Exec(L"update vun_info set is_sync = 0 where vun_id = '" + noSync + L"'");
    // The other account's name begins with this user's, so the like pattern further down covers
    // the rows of both accounts.
    const std::wstring someoneElse = user + L"-other";
    // Each round stores three rows with neighbouring ids, of which only the t row may be picked. A
    // limit counted before the rows are filtered would return fewer than nine.
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(db()->AddWebSyncTask(Task(L"t" + std::to_wstring(i))), 0);
        // Between them: rows of another user and of a unit without sync.
        auto t = Task(L"n" + std::to_wstring(i));
        t->sVunGuid = noSync;
        ASSERT_EQ(db()->AddWebSyncTask(t), 0);
        auto o = Task(L"o" + std::to_wstring(i));
        o->sUserId = someoneElse;
        ASSERT_EQ(db()->AddWebSyncTask(o), 0);
    }
    std::vector<std::shared_ptr<TaskUpload>> picked;
    ASSERT_EQ(db()->PickWebSyncTask(picked, user, 9), 0);
    ASSERT_EQ(picked.size(), 9u);
    std::set<int> ids;
    for (size_t i = 0; i < picked.size(); ++i) {
        EXPECT_EQ(picked[i]->sGuid, L"t" + std::to_wstring(i));  // oldest first
        EXPECT_EQ(picked[i]->sUserId, user);
        EXPECT_EQ(picked[i]->sVunGuid, vun);
        EXPECT_EQ(picked[i]->sTableName, L"litera_info");
        EXPECT_EQ(picked[i]->nOperationType, 1);
        ids.insert(picked[i]->nTaskId);
    }
    std::set<int> marked;
    for (auto& r : Rows(L"select task_id from task where status = 1 and user_id like '" + user + L"%'"))
        marked.insert(std::stoi(r[0]));
    // Equal sets prove both directions: every returned task was marked, and no row of the unit
    // without sync or of the other account was marked along with them.
    EXPECT_EQ(marked, ids);

    // The rest, then nothing; the vector is appended to.
    ASSERT_EQ(db()->PickWebSyncTask(picked, user, 9), 0);
    // Nine tasks were already marked, so the second pick finds t9 to t11 and the vector grows from
    // 9 to 12.
    EXPECT_EQ(picked.size(), 12u);
    ASSERT_EQ(db()->PickWebSyncTask(picked, user, 9), 0);
    EXPECT_EQ(picked.size(), 12u);
    EXPECT_EQ(db()->PickWebSyncTask(picked, user, 0), 0);

    // Failed, reset, ended.
    ASSERT_EQ(db()->SetWebSyncTaskFailed(picked[0]), 0);
    ASSERT_EQ(db()->SetWebSyncTaskFailed(picked[1]), 0);
    EXPECT_EQ(db()->SetWebSyncTaskFailed(nullptr), DB_ERR_NO_TASK);
    // The second argument names the status to set back to 0. With 2 only the two failed tasks wait
    // again; the ten picked ones stay at 1 until the next reset.
    ASSERT_EQ(db()->ResetUploadTaskStatus(user, 2), 0);
    EXPECT_EQ(Cell(L"select count(*) from task where status = 0 and user_id = '" + user + L"' and guid like 't%'"),
              "2");
    ASSERT_EQ(db()->ResetUploadTaskStatus(user, 1), 0);
    // 24 is the twelve t tasks plus the twelve of the unit without sync, which were never picked
    // and waited all along.
    EXPECT_EQ(Cell(L"select count(*) from task where status = 0 and user_id = '" + user + L"'"), "24");
    EXPECT_EQ(Cell(L"select count(*) from task where status = 0 and user_id = '" + someoneElse + L"'"), "12");
    ASSERT_EQ(db()->DeleteWebSyncTask(picked[2]), 0);
    EXPECT_TRUE(RowsOf(L"t2").empty());
}

TEST_F(TasksTest, EndingATaskClearsTheChangedMarkWithTheServerTime) {
    Exec(L"insert into vun_info (vun_id, user_id, vun_name, is_modify) values ('" + user + L"v2', '" + user +
         L"', 'x', 1)");
    auto t = Task(user + L"v2", 1, L"vun_info");
    ASSERT_EQ(db()->AddWebSyncTask(t), 0);
    std::vector<std::shared_ptr<TaskUpload>> picked;
    ASSERT_EQ(db()->PickWebSyncTask(picked, user, 9), 0);
    ASSERT_EQ(picked.size(), 1u);

    // Without a server time the row stays changed.
    auto noTime = std::make_shared<TaskUpload>(*picked[0]);
    // The task itself still goes, as the empty table at the end shows; only the unit's changed
    // mark stays, because there is no server time to store with it.
    ASSERT_EQ(db()->DeleteWebSyncTask(noTime), 0);
    EXPECT_EQ(Cell(L"select is_modify from vun_info where vun_id = '" + user + L"v2'"), "1");

    ASSERT_EQ(db()->AddWebSyncTask(t), 0);
    picked.clear();
    ASSERT_EQ(db()->PickWebSyncTask(picked, user, 9), 0);
    picked[0]->sServerModifyTime = L"2021-03-04 05:06:07";
    ASSERT_EQ(db()->DeleteWebSyncTask(picked[0]), 0);
    // With a server time, ending the task clears the mark and stores that time in the same row.
    EXPECT_EQ(Rows(L"select is_modify, server_modify_time from vun_info where vun_id = '" + user + L"v2'"),
              (std::vector<std::vector<std::string>>{{"0", "2021-03-04 05:06:07"}}));
    EXPECT_EQ(Cell(L"select count(*) from task where user_id = '" + user + L"'"), "0");

    // A table the key map does not know: only the task goes; a table name is never taken as text.
    for (const wchar_t* table : {L"adjunct_info", L"vun_info; drop table task"}) {
        auto a = Task(L"a1", 0, table);
        ASSERT_EQ(db()->AddWebSyncTask(a), 0);
        // These tasks are ended without having been picked, so their id is read from the table;
        // the highest one belongs to the row just added.
        a->nTaskId = std::stoi(Cell(L"select max(task_id) from task where user_id = '" + user + L"'"));
        a->sServerModifyTime = L"2021-01-01 00:00:00";
        EXPECT_EQ(db()->DeleteWebSyncTask(a), 0);
    }
    EXPECT_EQ(Cell(L"select count(*) from task where user_id = '" + user + L"'"), "0");
}

TEST_F(TasksTest, SyncPassesAndLoginTimes) {
    std::wstring time = L"unchanged";
    // On a user without a row this call empties its output and returns an error, while
    // GetUserLoginTime below returns 0 and leaves its output alone.
    EXPECT_EQ(db()->GetLastSyncTime(time, user), DB_ERR_NOT_RECORDED);
    EXPECT_EQ(time, L"");
    time = L"unchanged";
    EXPECT_EQ(db()->GetUserLoginTime(user, time), 0);
    EXPECT_EQ(time, L"unchanged");
    EXPECT_EQ(db()->UpdateUserLogin(L"", L"2021-01-01 00:00:00"), DB_ERR_EMPTY_USER);

    ASSERT_EQ(db()->UpdateUserLogin(user, L"2021-01-01 08:00:00"), 0);
    ASSERT_EQ(db()->UpdateUserLogin(user, L"2021-01-02 09:00:00"), 0);
    EXPECT_EQ(db()->GetUserLoginTime(user, time), 0);
    EXPECT_EQ(time, L"2021-01-02 09:00:00");
    EXPECT_EQ(Cell(L"select appid from user_info where username = '" + user + L"'"), "1");
    // The login created the user_info row, so the result is now 0 with an empty time instead of
    // DB_ERR_NOT_RECORDED.
    EXPECT_EQ(db()->GetLastSyncTime(time, user), 0);  // a row, no time yet
    EXPECT_EQ(time, L"");

    // A pass without failure advances the time; one with a failure does not.
    ASSERT_EQ(db()->UpdateSyncTime(L"2021-02-01 10:00:00", user), 0);
    ASSERT_EQ(db()->SetSyncStatus(user, 1, 0), 0);
    EXPECT_EQ(db()->GetLastSyncTime(time, user), 0);
    EXPECT_EQ(time, L"2021-02-01 10:00:00");
    ASSERT_EQ(db()->UpdateSyncTime(L"2021-02-02 10:00:00", user), 0);
    ASSERT_EQ(db()->SetSyncStatus(user, 0, 0), 0);
    // The pass had already reported a failure with 0. This later 1 must not cancel it, so the time
    // stays at the first of February.
    ASSERT_EQ(db()->SetSyncStatus(user, 1, 0), 0);
    EXPECT_EQ(db()->GetLastSyncTime(time, user), 0);
    EXPECT_EQ(time, L"2021-02-01 10:00:00");
}
