#include "Code/RecordVault/Server/SyncUploadSteps.h"

#include <map>

#include "Code/RecordVault/Server/MsgSyncHelper.h"
#include "Code/RecordVault/Server/MsgSyncHelperLog.h"
#include "Code/RecordVault/Server/ServiceHooks.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Header/NetCourier/INetCourier.h"

#define TASK_LOG(...) SOURCE_LOG("SyncTask", __VA_ARGS__)
#define TASK_DETAIL_LOG(...) SOURCE_DETAIL_LOG("SyncTask", __VA_ARGS__)

namespace {

struct SStepRow {
    UploadStep step;  // null: not built yet
};

// One table, one step.
const std::map<std::wstring, SStepRow>& StepTable() {
    static const std::map<std::wstring, SStepRow> table = {
        {L"vun_info", {&DoVunTask}},
        {L"category", {&DoCategoryTask}},
        {L"litera_info", {nullptr}},
        {L"category_litera", {nullptr}},
        {L"litera_reader_info", {nullptr}},
        {L"note_content", {nullptr}},
        {L"label_note", {nullptr}},
        {L"adjunct_info", {nullptr}},
    };
    return table;
}

std::shared_ptr<SWebApiResult> NewResult() { return std::make_shared<SWebApiResult>(); }

// The common end of a step after its web call: the error code always, the web's time after an
// answered call; the result's success decides.
int AfterCall(TaskUpload& task, int call, const std::shared_ptr<SWebApiResult>& result, const std::wstring& failure) {
    task.nErrorCode = result->nErrorCode;
    if (call != 0) {
        TASK_LOG(L"%s", failure.c_str());
        return 0;
    }
    task.sServerModifyTime = result->sServerModifyTime;
    if (!result->nIsSuccess) TASK_LOG(L"%s\r\n", result->sErrorMessage.c_str());
    return result->nIsSuccess;
}

}  // namespace

bool IsUploadTable(const std::wstring& table) { return StepTable().count(table) > 0; }

UploadStep FindUploadStep(const std::wstring& table) {
    auto it = StepTable().find(table);
    return it == StepTable().end() ? nullptr : it->second.step;
}

namespace {

// The common form of a step: the record read (rc its result), operations 0 to 3 accepted, the
// add (operation 0) or the update (1 to 3) sent with the sync user's login time.
template <class Record, class Send>
int CommonStep(TaskUpload& task, int rc, std::shared_ptr<Record>& record, Send send, const std::wstring& addFailed,
               const std::wstring& updateFailed) {
    if (rc != 0 || !record) return 0;
    auto result = NewResult();
    if (task.nOperationType < 0 || task.nOperationType > 3) {
        TASK_LOG(L"unknown task\r\n");
        return 1;
    }
    INetCourier* courier = NetCourierClient();
    int call = courier ? send(*courier, task.nOperationType == 0, MsgSyncHelper::GetSyncLoginTime(), result)
                       : kNetCourierMissing;
    return AfterCall(task, call, result, task.nOperationType == 0 ? addFailed : updateFailed);
}

}  // namespace

int DoVunTask(TaskUpload& task) {
    std::shared_ptr<SVunInfo> vun;
    int rc = DBClient::Instance()->GetVun(vun, task.sGuid, task.sUserId, -1, 1);
    if (rc == DB_ERR_VUN_NOT_FOUND) return 1;  // the unit is gone
    const std::wstring name = vun ? vun->sVunName : std::wstring();
    return CommonStep(
        task, rc, vun,
        [&](INetCourier& c, bool add, const std::wstring& login, std::shared_ptr<SWebApiResult>& result) {
            return add ? c.AddVun(vun, task.sUserId, 0, login, result) : c.UpdateVun(vun, task.sUserId, 0, login, result);
        },
        L"INetCourier::Instance().AddVun()：" + name + L"\r\n", L"INetCourier::Instance().UpdateVun() " + name + L"\r\n");
}

int DoCategoryTask(TaskUpload& task) {
    std::shared_ptr<SLiteratureFolder> folder;
    int rc = DBClient::Instance()->GetCategoryInfo(folder, task.sUserId, task.sGuid, -1, 1);
    const std::wstring name = folder ? folder->sCategoryName : std::wstring();
    return CommonStep(
        task, rc, folder,
        [&](INetCourier& c, bool add, const std::wstring& login, std::shared_ptr<SWebApiResult>& result) {
            return add ? c.AddLiterFolder(folder, task.sUserId, 0, login, result)
                       : c.UpdateLiterFolder(folder, task.sUserId, 0, login, result);
        },
        L"INetCourier::Instance().AddLiterFolder() : " + name + L"\r\n",
        L"INetCourier::Instance().UpdateLiterFolder() " + name + L"\r\n");
}

void SettleUploadTask(WebSyncUpload& side, const std::shared_ptr<TaskUpload>& task) {
    auto row = StepTable().find(task->sTableName);
    if (row == StepTable().end()) {
        TASK_DETAIL_LOG(L"未知任务\n");
        side.OnTaskDone(*task);
        return;
    }
    if (!row->second.step) {
        // Kept for the step that will send it.
        TASK_LOG(L"no upload step for table %s yet: task %d kept as failed\r\n", task->sTableName.c_str(),
                 task->nTaskId);
        if (auto taken = side.EraseTask(*task)) DBClient::Instance()->SetWebSyncTaskFailed(taken);
        return;
    }
    if (row->second.step(*task)) {
        side.OnTaskDone(*task);
        return;
    }
    switch (task->nErrorCode) {
        case kWebCodeDone:
            side.OnTaskDone(*task);
            return;
        case kWebCodeAddInstead: {
            // Literature and reading states are added through their folder link.
            std::shared_ptr<TaskUpload> add;
            if (task->sTableName == L"litera_info" || task->sTableName == L"litera_reader_info") {
                std::wstring link;
                if (DBClient::Instance()->CategoryLiteraExist(task->sGuid, task->sParam, link, 0) == 0 &&
                    !link.empty()) {
                    add = std::make_shared<TaskUpload>();
                    add->sGuid = link;
                    add->sUserId = task->sUserId;
                    add->sTableName = L"category_litera";
                    add->sVunGuid = task->sVunGuid;
                }
            } else {
                add = std::make_shared<TaskUpload>(*task);
                add->nTaskId = 0;
                add->nOperationType = 0;
                add->nErrorCode = 0;
                add->sServerModifyTime.clear();
            }
            if (add) DBClient::Instance()->AddWebSyncTask(add);
            side.OnTaskDone(*task);
            return;
        }
        default:
            side.OnTaskFailed(*task);
    }
}
