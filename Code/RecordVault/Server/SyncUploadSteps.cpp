#include "Code/RecordVault/Server/SyncUploadSteps.h"

#include <map>

#include "Code/RecordVault/Server/MsgSyncHelper.h"
#include "Code/RecordVault/Server/MsgSyncHelperLog.h"
#include "Code/RecordVault/Server/ServiceHooks.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Header/NetCourier/INetCourier.h"

namespace {

struct SStepRow {
    UploadStep step;  // sends a task of the table
};

// One table, one step.
const std::map<std::wstring, SStepRow>& StepTable() {
    static const std::map<std::wstring, SStepRow> table = {
        {L"vun_info", {&DoVunTask}},
        {L"category", {&DoCategoryTask}},
        {L"litera_info", {&DoLiteratureTask}},
        {L"category_litera", {&DoCategoryLiteraTask}},
        {L"litera_reader_info", {&DoLiteraReaderInfoTask}},
        {L"note_content", {&DoNoteTask}},
        {L"label_note", {&DoNoteLabelTask}},
        {L"adjunct_info", {&DoUpLoadFile}},
    };
    return table;
}

std::shared_ptr<SWebApiResult> NewResult() { return std::make_shared<SWebApiResult>(); }

// The common end of a step after its web call: the error code always, the web's time after an
// answered call; the result's success decides.
int AfterCall(TaskUpload& task, int call, const std::shared_ptr<SWebApiResult>& result, const std::wstring& failure) {
    task.nErrorCode = result->nErrorCode;
    if (call != 0) {
        VEMO_LOG_FROM("SyncTask", CXLOG_LEVEL_MESSAGE, L"%s", failure.c_str());
        return 0;
    }
    task.sServerModifyTime = result->sServerModifyTime;
    if (!result->nIsSuccess) VEMO_LOG_FROM("SyncTask", CXLOG_LEVEL_MESSAGE, L"%s\r\n", result->sErrorMessage.c_str());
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
        VEMO_LOG_FROM("SyncTask", CXLOG_LEVEL_MESSAGE, L"unknown task\r\n");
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

namespace {

// The path of a literature file as the web service keeps it: a saved web page relative to the
// data folder (from "webpage" on), any other file by its name.
std::wstring WebPath(const std::wstring& stored, bool webPage) {
    if (stored.empty()) return stored;
    if (webPage) {
        size_t at = stored.find(L"webpage");
        return at == std::wstring::npos ? stored : stored.substr(at);
    }
    size_t slash = stored.find_last_of(L"\\/");
    return slash == std::wstring::npos ? stored : stored.substr(slash + 1);
}

// Queues a follow-up task of the same user and unit.
void QueueTask(const TaskUpload& from, const std::wstring& table, const std::wstring& guid, const std::wstring& param) {
    auto t = std::make_shared<TaskUpload>();
    t->sTableName = table;
    t->sGuid = guid;
    t->sParam = param;
    t->sUserId = from.sUserId;
    t->sVunGuid = from.sVunGuid;
    t->nOperationType = 0;
    DBClient::Instance()->AddWebSyncTask(t);
}

INetCourier* Courier() { return NetCourierClient(); }

}  // namespace

int DoLiteratureTask(TaskUpload& task) {
    std::shared_ptr<SLiteratureInfo> literature;
    int rc = DBClient::Instance()->GetLiteratureInfo(literature, task.sUserId, task.sGuid, task.sVunGuid, -1, -1);
    if (rc != 0 || !literature) return 0;
    if (task.nOperationType < 0 || task.nOperationType > 3) {
        VEMO_LOG_FROM("SyncTask", CXLOG_LEVEL_MESSAGE, L"unknown task\r\n");
        return 1;
    }
    // A new literature reaches the web service with its folder link.
    if (task.nOperationType == 0) return 1;
    const std::wstring stored = literature->sPath;
    const bool webPage = stored.find(L"webpage") != std::wstring::npos;
    auto sent = std::make_shared<SLiteratureInfo>(*literature);
    sent->sPath = WebPath(stored, webPage);
    auto result = NewResult();
    INetCourier* c = Courier();
    int call = c ? c->UpdateLiterature(sent, task.sUserId, 0, MsgSyncHelper::GetSyncLoginTime(), result)
                 : kNetCourierMissing;
    int done = AfterCall(task, call, result, L"INetCourier::Instance().UpdateLiterature()\r\n");
    if (done && !stored.empty()) QueueTask(task, L"adjunct_info", literature->sLiterGuid, webPage ? L"webpage" : L"literature");
    return done;
}

int DoCategoryLiteraTask(TaskUpload& task) {
    DBClient* db = DBClient::Instance();
    std::shared_ptr<SCategoryLiteraInfo> link;
    if (db->GetCategoryLitera(link, task.sUserId, task.sGuid) != 0 || !link) return 0;
    std::shared_ptr<SLiteratureInfo> literature;
    if (db->GetLiteratureInfo(literature, task.sUserId, link->sLiterGuid, task.sVunGuid, -1, -1) != 0 || !literature)
        return 0;
    std::shared_ptr<SLiteratureRelate> relate;
    if (db->GetLiteratureAppendix(relate, task.sUserId, link->sLiterGuid, -1) != 0 || !relate) return 0;
    const std::wstring stored = literature->sPath;
    const bool webPage = relate->nFileType == 1;
    auto sent = std::make_shared<SLiteratureInfo>(*literature);
    sent->sPath = WebPath(stored, webPage);
    auto result = NewResult();
    INetCourier* c = Courier();
    const std::wstring login = MsgSyncHelper::GetSyncLoginTime();
    switch (task.nOperationType) {
        case 0: {
            int call = c ? c->AddLiteratureContext(sent, relate, link, task.sUserId, 0, login, result) : kNetCourierMissing;
            task.nErrorCode = result->nErrorCode;
            if (call != 0) {
                VEMO_LOG_FROM("SyncTask", CXLOG_LEVEL_MESSAGE, L"INetCourier::Instance().AddLiterature(), %s\r\n",
                              literature->sTitle.c_str());
                return 0;
            }
            task.sServerModifyTime = result->sServerModifyTime;
            if (result->nIsSuccess && !stored.empty())
                QueueTask(task, L"adjunct_info", literature->sLiterGuid, webPage ? L"webpage" : L"literature");
            return result->nIsSuccess;
        }
        case 1:
        case 2:
        case 3: {
            int call = c ? c->UpdateCategoryLitera(link, task.sUserId, 0, login, result) : kNetCourierMissing;
            task.nErrorCode = result->nErrorCode;
            if (call != 0) {
                if (task.nOperationType == 3)
                    VEMO_LOG_FROM("SyncTask", CXLOG_LEVEL_MESSAGE,
                                  L"restore INetCourier::Instance().UpdateCategoryLitera()\r\n");
                else
                    VEMO_LOG_FROM("SyncTask", CXLOG_LEVEL_MESSAGE,
                                  L"update or delete INetCourier::Instance().UpdateCategoryLitera(), %s\r\n",
                                  link->sLiteraturePath.c_str());
                return 0;
            }
            task.sServerModifyTime = result->sServerModifyTime;
            return result->nIsSuccess;
        }
        default:
            VEMO_LOG_FROM("SyncTask", CXLOG_LEVEL_MESSAGE, L"unknown task \r\n");
            return 1;
    }
}

int DoLiteraReaderInfoTask(TaskUpload& task) {
    std::shared_ptr<SLiteratureRelate> relate;
    int rc = DBClient::Instance()->GetLiteratureAppendix(relate, task.sUserId, task.sGuid, -1);
    if (rc == 0 && relate && task.nOperationType == 0) return 1;  // added with its folder link
    return CommonStep(
        task, rc, relate,
        [&](INetCourier& c, bool, const std::wstring& login, std::shared_ptr<SWebApiResult>& result) {
            return c.UpdateLiteratureReadInfo(relate, task.sUserId, 0, login, result);
        },
        L"INetCourier::Instance().UpdateLiteratureReadInfo()\r\n", L"INetCourier::Instance().UpdateLiteratureReadInfo()\r\n");
}

int DoNoteLabelTask(TaskUpload& task) {
    std::shared_ptr<SLabelInfo> label;
    int rc = DBClient::Instance()->GetLabelInfo(label, task.sGuid, task.sUserId, task.sParam);
    if (rc != 0 || !label) return 0;
    if (task.nOperationType < 0 || task.nOperationType > 2) {
        VEMO_LOG_FROM("SyncTask", CXLOG_LEVEL_MESSAGE, L"unknown task \r\n");
        return 1;
    }
    auto result = NewResult();
    INetCourier* c = Courier();
    int call = c ? c->UpdateNoteLable(label, task.sUserId, L"", task.sGuid, 0, MsgSyncHelper::GetSyncLoginTime(), result)
                 : kNetCourierMissing;
    return AfterCall(task, call, result, L"INetCourier::Instance().UpdateNoteLable()\r\n");
}

int DoNoteTask(TaskUpload& task) {
    DBClient* db = DBClient::Instance();
    std::shared_ptr<SNoteInfo> note;
    if (db->GetNoteInfo(note, L"", task.sUserId, task.sGuid, 0, -1, 1) != 0 || !note) return 0;
    INetCourier* c = Courier();
    const std::wstring login = MsgSyncHelper::GetSyncLoginTime();
    if (task.nOperationType != 0) {
        // The web copy first: a newer one there wins over a change made here.
        auto web = std::make_shared<SNoteInfo>();
        auto result = NewResult();
        int call = c ? c->GetNotebyNoteId(web, note->sNoteGuid, task.sUserId, 0, login, result) : kNetCourierMissing;
        task.nErrorCode = result->nErrorCode;
        if (call != 0 || result->nErrorCode != 0) {
            VEMO_LOG_FROM("SyncTask", CXLOG_LEVEL_MESSAGE, L"INetCourier::Instance().GetNotebyNoteId()\r\n");
            return 0;
        }
        if (web && !web->sNoteGuid.empty()) {
            if (web->sUserId.empty()) web->sUserId = task.sUserId;
            int change = eMergeNone, compare = -1;
            if (db->UpdateNoteFromWebData(web, change, compare) != 0) return 0;
            if (compare == eVersionConflict) {
                MsgSyncHelper::SendNoteConflictNotice(note);
                return 1;
            }
            if (compare == eVersionTakeWeb) return 1;
        }
    }
    auto result = NewResult();
    int call = 0;
    const wchar_t* failure = L"INetCourier::Instance().UpdateNoteInfo()\r\n";
    switch (task.nOperationType) {
        case 0:
            failure = L"INetCourier::Instance().AddNoteInfo()\r\n";
            call = c ? c->AddNoteInfo(note, task.sUserId, 0, login, result) : kNetCourierMissing;
            break;
        case 1:
        case 2:
        case 3:
            call = c ? c->UpdateNoteInfo(note, task.sUserId, 0, login, result) : kNetCourierMissing;
            break;
        default:
            VEMO_LOG_FROM("SyncTask", CXLOG_LEVEL_MESSAGE, L"unknown task \r\n");
            return 1;
    }
    int done = AfterCall(task, call, result, failure);
    if (!done) return 0;
    if (task.nOperationType == 0 || task.nOperationType == 1) QueueTask(task, L"adjunct_info", note->sNoteGuid, L"note");
    if (task.nOperationType == 0) {
        std::vector<std::shared_ptr<SLabelInfo>> labels;
        db->GetAllLabelInfoByNote(labels, note->sVunGuid, task.sUserId, note->sNoteGuid);
        for (const auto& l : labels) QueueTask(task, L"label_note", note->sNoteGuid, l->sLabelText);
    }
    return 1;
}

void SettleUploadTask(WebSyncUpload& side, const std::shared_ptr<TaskUpload>& task) {
    auto row = StepTable().find(task->sTableName);
    if (row == StepTable().end()) {
        VEMO_DETAIL("SyncTask", __PRETTY_FUNCTION__, L"未知任务\n");
        side.OnTaskDone(*task);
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
