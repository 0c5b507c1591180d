// The download pass: the worker's run of a task, the chain of kinds, the web-result check and
// the eight record steps with their data notices.
#include "Code/RecordVault/Server/SyncDownloadSteps.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <exception>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "Code/RecordVault/Server/MsgSyncHelper.h"
#include "Code/RecordVault/Server/MsgSyncHelperLog.h"
#include "Code/RecordVault/Server/MysqlLocalSrv.h"
#include "Code/RecordVault/Server/ServiceHooks.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Header/NetCourier/INetCourier.h"
#include "Common/Stream/RecordCodec.h"
#include "Platform/Base/Root.h"
#include "Platform/System/Ini.h"
#include "Platform/Text/Unicode.h"

template <class T>
using List = std::vector<std::shared_ptr<T>>;
using ResultPtr = std::shared_ptr<SWebApiResult>;

namespace {

// Zero or less returns at once, so a pause set to 0 switches the waiting off.
void Sleep(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

ResultPtr NewResult() { return std::make_shared<SWebApiResult>(); }

// Null while the client is not initialised; each web step tests this first and ends with
// kNetCourierMissing.
INetCourier* Courier() { return NetCourierClient(); }

// Makes a task identity from 128 random bits. The engine is static and shared by the calling
// threads, hence the lock. If its seeding throws, the static stays uninitialised and the next call
// tries again.
bool NewTaskGuid(GUID& out) {
    try {
        static std::mutex lock;
        static std::mt19937_64 engine{std::random_device{}()};
        std::lock_guard<std::mutex> g(lock);
        uint64_t a = engine(), b = engine();
        // Two draws of 8 bytes fill the 16 bytes of the GUID.
        std::memcpy(&out, &a, 8);
        std::memcpy(reinterpret_cast<char*>(&out) + 8, &b, 8);
        return true;
    } catch (const std::exception& e) {
        // No source of randomness (std::random_device's system_error): the next task is not
        // queued and the step that wanted it reports a failure (-1), as for any queuing fault.
        VEMO_LOG_FROM("SyncDownloadWork", CXLOG_LEVEL_MESSAGE, L"no GUID for the next task (%hs); it is not queued\r\n",
                      e.what());
        return false;
    }
}

// A data notice: length, id, result, originating kind 0 (the data server's own sync).
std::shared_ptr<CDataSendHelper> Notice(int id, int result = 0) {
    // These four integers are the head of every notice; callers append the payload behind them, so
    // the order of their writes is part of the message.
    auto n = std::make_shared<CDataSendHelper>();
    n->WriteInt32(0).WriteInt32(id).WriteInt32(result).WriteInt32(0);
    return n;
}

void Broadcast(std::shared_ptr<CDataSendHelper> notice) {
    // Without a running server instance there is nobody to tell and the notice is dropped.
    if (CMysqlLocalSrv* server = CMysqlLocalSrv::Instance()) server->BroadcastNotice(std::move(notice));
}

// Records a page may carry that no merge should see: those of another user (a web record names
// its owner) and repeats of a key within the page (the first one is kept). Both are logged.
template <class Record, class Key>
void DropUnusable(List<Record>& records, const std::wstring& user, Key key, const wchar_t* kind) {
    // The predicate refers to this set by reference, so copies that remove_if makes of it still
    // share what was seen. The kept records stay in their order and contain no null, which lets
    // later code dereference them untested.
    std::set<std::wstring> seen;
    auto keep = std::remove_if(records.begin(), records.end(), [&](const std::shared_ptr<Record>& r) {
        if (!r) return true;
        // An empty owner passes as the task's own user. A foreign record is dropped before its key
        // is noted, so it cannot push out the user's own record with the same key.
        if (!r->sUserId.empty() && r->sUserId != user) {
            VEMO_LOG_FROM("SyncDownloadWork", CXLOG_LEVEL_MESSAGE, L"%s %s of another user (%s) skipped\r\n", kind,
                          key(*r).c_str(), r->sUserId.c_str());
            return true;
        }
        if (!seen.insert(key(*r)).second) {
            VEMO_LOG_FROM("SyncDownloadWork", CXLOG_LEVEL_MESSAGE, L"%s %s repeated in one answer skipped\r\n", kind,
                          key(*r).c_str());
            return true;
        }
        return false;
    });
    records.erase(keep, records.end());
}

// -1 stands for a key the merge did not report; the callers announce nothing for it.
int ChangeOf(const SWebChangeMap& changes, const std::wstring& key) {
    auto it = changes.find(key);
    return it == changes.end() ? -1 : it->second;
}

// What every web step needs: the client, the task's user, the sync user's login time, the last
// successful pass's time and the pause before each announced record.
struct SStepContext {
    // Login time and last sync time are read once when the step begins, so its count and all its
    // pages ask for the same span even if the side's values change meanwhile.
    INetCourier* courier = Courier();
    std::wstring user, login, since;
    int pause = SyncDownloadPause();
    SStepContext(WebSyncDownload& side, const TaskDownload& task)
        : user(task.sUserName), login(MsgSyncHelper::GetSyncLoginTime()), since(side.GetLastSyncTime()) {}
};

// A paged kind: the count, then pages of 400 from page 1 until the count is used up; an empty
// page before that fails the step with what was still expected. Every page is checked (no more
// records than asked, records of another user and repeats taken out), merged and announced.
template <class Record>
struct SPagedKind {
    // Holds what differs between the paged kinds, while PagedStep holds the common loop. A step
    // fills in the four callbacks, which capture its locals by reference and so must not outlive
    // it.
    SPagedKind(const wchar_t* step, const wchar_t* record, std::wstring (*keyOf)(const Record&))
        : name(step), kind(record), key(keyOf) {}
    const wchar_t* name;  // the step's name in the log lines
    const wchar_t* kind;  // the record's name in the log lines
    std::wstring (*key)(const Record&);
    // When true, a count above kReloadThreshold sets the side's reload flag, which the announcing
    // code then consults.
    bool reloadThreshold = true;
    // Failure has two channels here: the return value is the client's own code, and the result
    // object carries the web service's verdict.
    std::function<int(int32_t& count, ResultPtr& result)> count;
    std::function<int(List<Record>& page, int32_t number, ResultPtr& result)> page;
    // The merge's result; non-zero ends the step.
    std::function<int(List<Record>& page, SWebChangeMap& changes)> merge;
    // Announces a merged page (each step decides what the reload flag silences).
    std::function<void(const List<Record>& page, const SWebChangeMap& changes)> announce;
};

// Returns 0 once the expected pages are merged, otherwise the first error met. Pages merged before
// an error stay merged and announced; nothing here takes them back.
template <class Record>
int PagedStep(WebSyncDownload& side, TaskDownload& task, const SPagedKind<Record>& k) {
    int32_t count = 0;
    auto result = NewResult();
    // The client's code is checked before the web result, because the result says something only
    // after a call that went through.
    int rc = k.count(count, result);
    if (rc != 0) {
        VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"Error:INetCourier::Instance() count of %s: %d", k.name,
                    rc);
        return rc;
    }
    if ((rc = CheckWebResult(side, result, task)) != 0) return rc;
    VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"%s size:%d", k.name, count);
    // A negative count would skip the loop and look like a successful empty download, so it is
    // turned into an error.
    if (count < 0) {
        VEMO_LOG_FROM("SyncDownloadWork", CXLOG_LEVEL_MESSAGE, L"%s: the web service gave a count of %d\r\n", k.name,
                      count);
        return DB_ERR_BAD_PARAMETER;
    }
    // Set before the first page, so that the announcements of all pages already see the flag.
    if (k.reloadThreshold && count > kReloadThreshold) side.SetReloadTree(1);
    int remaining = count;
    int32_t number = 0;
    while (remaining > 0) {
        // Lowered before the request, so remaining is what should still follow this page. A count
        // of 900 with pages of 400 goes 500, 100, -300 and asks for three pages.
        remaining -= kDownloadPageSize;
        ++number;
        VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"%s page:%d size:%d", k.name, number, remaining);
        List<Record> page;
        result = NewResult();
        if ((rc = k.page(page, number, result)) != 0) {
            VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"Error:INetCourier::Instance() page of %s: %d",
                        k.name, rc);
            return rc;
        }
        if ((rc = CheckWebResult(side, result, task)) != 0) return rc;
        if (page.empty()) {
            // In the example of 900, an empty second page returns 100 as the error, while an empty
            // third page finds -300 and ends the step as a success.
            if (remaining >= 1) {
                VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"error: %s remaining size: %d", k.name,
                            remaining);
                return remaining;
            }
            return 0;
        }
        // Tested before the merge, so an answer that ignores the page size does not reach the
        // database.
        if (page.size() > static_cast<size_t>(kDownloadPageSize)) {
            VEMO_LOG_FROM("SyncDownloadWork", CXLOG_LEVEL_MESSAGE, L"%s: page %d holds more than %d records\r\n",
                          k.name, number, kDownloadPageSize);
            return DB_ERR_BAD_PARAMETER;
        }
        DropUnusable(page, task.sUserName, k.key, k.kind);
        // Empty only because all its records were filtered out; unlike an empty answer this says
        // nothing about the following pages, so the loop goes on.
        if (page.empty()) continue;
        // Fresh for each page, so that no change code of an earlier page is announced again.
        SWebChangeMap changes;
        if ((rc = k.merge(page, changes)) != 0) return rc;
        k.announce(page, changes);
    }
    return 0;
}

std::wstring LiteratureKey(const SLiteratureInfo& r) { return r.sLiterGuid; }
// A reading state has the key of the literature it belongs to; its change code is looked up under
// that same GUID.
std::wstring ReadingKey(const SLiteratureRelate& r) { return r.sLiterGuid; }
std::wstring LinkKey(const SCategoryLiteraInfo& r) { return r.sCategoryLiteraGuid; }
std::wstring NoteKey(const SNoteInfo& r) { return r.sNoteGuid; }
std::wstring VunKey(const SVunInfo& r) { return r.sVunGuid; }
std::wstring FolderKey(const SLiteratureFolder& r) { return r.sCategoryGuid; }
// The server id goes in front when there is one: id 12 gives "12#" and the GUID. Records with
// different ids are then no repeats of each other even if their GUIDs are equal.
std::wstring AdjunctKey(const SAdjunctInfo& r) {
    return r.nServerId ? std::to_wstring(r.nServerId) + L"#" + r.sAdjunctGuid : r.sAdjunctGuid;
}

}  // namespace

// ---- settings, result check, the worker's run ----------------------------------------------

int SyncDownloadPause() {
    // Read from the file at each call, so a changed value takes effect with the next task. A
    // missing key gives 10 ms and a negative value counts as 0.
    const std::wstring file = vemo::text::Utf8ToWide(vemo::platform::RootDir() + "/SyncSettings.ini");
    int ms = static_cast<int>(GetPrivateProfileIntW(L"Sync", L"DownloadPause", 10, file.c_str()));
    return ms < 0 ? 0 : ms;
}

// Turns the web service's verdict into a step's return code: 0 to go on, anything else to stop. A
// missing result object counts as success.
int CheckWebResult(WebSyncDownload& side, const std::shared_ptr<SWebApiResult>& result, const TaskDownload& task) {
    if (!result || result->nIsSuccess) return 0;
    int code = result->nErrorCode;
    std::wstring message;
    // A refused sign-in suspends the side whoever the task's user is; the off-line notice goes out
    // only if that user is still the one who is syncing.
    if (code == kWebCodeSignInRefused) {
        if (task.sUserName == GetSyncUserName()) MsgSyncHelper::SendNoticeOffLine(0);
        message = result->sErrorMessage;
        side.SuspendWork(1);
    } else if (code == 0) {
        // A failure without a code must not come back as 0, which the callers would take for
        // success.
        code = kWebErrNoCode;
    }
    VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"spResult->bSuccess=False, error %d, msg:%s", code,
                message.c_str());
    return code;
}

namespace {

using DownloadStep = int (*)(WebSyncDownload&, TaskDownload&);

// One kind, one step.
DownloadStep StepOf(int32_t kind) {
    // Kinds absent from this table, kDownloadStart among them, give null. SettleDownloadTask takes
    // that as a step that succeeded, which is how the start task leads straight on to the chain.
    static const std::map<int32_t, DownloadStep> steps = {
        {kDownloadVun, &DownLoadVun},
        {kDownloadCategory, &DownLoadCategory},
        {kDownloadCategoryLitera, &DownLoadCategoryLitera},
        {kDownloadLiterature, &DownLoadLiterature},
        {kDownloadReaderInfo, &DownLoadLiteraReaderInfo},
        {kDownloadNote, &DownLoadNote},
        {kDownloadLabel, &DownLoadLabel},
        {kDownloadAdjunctInfo, &DownloadAdjunctInfo},
        {kDownloadAdjunctFile, &DownLoadAdjunctFile},
        {kDownloadNoteAdjunctFile, &DownLoadNoteAdjunctFile},
    };
    auto it = steps.find(kind);
    return it == steps.end() ? nullptr : it->second;
}

// Tells the file steps from the record steps, whose failure ends the pass.
bool IsFileStep(int32_t kind) { return kind == kDownloadAdjunctFile || kind == kDownloadNoteAdjunctFile; }

}  // namespace

// Runs one task from pause to removal: the step itself, then either the following tasks or the
// clean-up after a failure, and last the erasure from the side's tasks.
void SettleDownloadTask(WebSyncDownload& side, const std::shared_ptr<TaskDownload>& task) {
    const int pause = SyncDownloadPause();
    Sleep(pause);
    if (!task) return;
    // Hands the same pause to the database client for its merging of notes, so one setting governs
    // both.
    DBClient::SetNoteMergePause(pause);
    VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"download task:%s begin",
                SyncGuidText(task->guidTask).c_str());
    DownloadStep step = StepOf(task->nType);
    const int rc = step ? step(side, *task) : 0;
    if (rc == 0) {
        DoNextDownload(side, *task);
    } else {
        // Later record steps build on earlier ones, so a failed record step drops the tasks still
        // waiting. A failed file step leaves them, since no other step depends on its files.
        if (!IsFileStep(task->nType)) {
            side.ClearWaitingTask();
            DBClient::Instance()->SetSyncStatus(task->sUserName, 0, 0);
            VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"obj:%d %s failed no next task to generate",
                        task->nType, SyncGuidText(task->guidTask).c_str());
        } else {
            VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"file download failed");
        }
        // Links waiting for their literature or reading state are given up after either sort of
        // failure.
        side.ClearPendingLinks();
        MsgSyncHelper::SendNoticeSyncFailed(0, kDownloadFailedText);
    }
    // The task goes only after its successors were added, so the side is not briefly without tasks
    // in the middle of a pass.
    side.EraseTask(*task);
}

// Queues what follows a finished task. The start leads to units and attachment records, units to
// folders, folders to literature, reading states, links and each unit's labels and notes; the file
// steps come at the ends. Returns 0 when there was nothing to add or all was added, -1 when a task
// could not be made.
int DoNextDownload(WebSyncDownload& side, const TaskDownload& done) {
    auto add = [&](int32_t kind, const std::wstring& unit) {
        auto next = std::make_shared<TaskDownload>();
        next->nType = kind;
        next->nWaiting = 1;
        next->sVunGuid = unit;
        next->sUserName = done.sUserName;
        // Without a GUID the task is not added; those added before it in the same chain stay
        // queued.
        if (!NewTaskGuid(next->guidTask)) return false;
        side.AddTask(next);
        return true;
    };
    auto chain = [&](std::initializer_list<int32_t> kinds) {
        // The following tasks inherit the finished task's unit; only labels and notes are given
        // units of their own.
        for (int32_t k : kinds)
            if (!add(k, done.sVunGuid)) return false;
        return true;
    };
    switch (done.nType) {
        case kDownloadStart:
            return chain({kDownloadVun, kDownloadAdjunctInfo}) ? 0 : -1;
        case kDownloadVun:
            return chain({kDownloadCategory}) ? 0 : -1;
        case kDownloadCategory: {
            // The attachment files wait for both the literature and the links.
            side.ExpectStepsBeforeFiles(2);
            // The count of two is set before the literature and link tasks that lower it are
            // queued, so neither can finish against an unset count. The reading states are not
            // counted.
            if (!chain({kDownloadLiterature, kDownloadReaderInfo, kDownloadCategoryLitera})) return -1;
            List<SVunInfo> units;
            // If the units cannot be read, no labels or notes are queued and the sync status is
            // reset, but the three tasks above still run.
            if (DBClient::Instance()->GetAllVun(units, done.sUserName, -1, 1) != 0) {
                DBClient::Instance()->SetSyncStatus(done.sUserName, 0, 0);
                return 0;
            }
            for (const auto& unit : units) {
                if (!unit) continue;
                VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"vun:%s\r\n", unit->sVunGuid.c_str());
                // Each unit gets two tasks, labels before notes; three units therefore add six.
                if (!add(kDownloadLabel, unit->sVunGuid) || !add(kDownloadNote, unit->sVunGuid)) return -1;
            }
            return 0;
        }
        case kDownloadLiterature:
            // A pass of the literature alone looks for no files.
            return side.EndStepBeforeFiles() != 0 || chain({kDownloadAdjunctFile}) ? 0 : -1;
        case kDownloadCategoryLitera:
            // Reads as (a || b) ? 0 : -1. While the other counted step is outstanding nothing is
            // queued; at zero the file step is. A negative remainder queues the files here,
            // whereas after the literature it does not.
            return side.EndStepBeforeFiles() > 0 || chain({kDownloadAdjunctFile}) ? 0 : -1;
        case kDownloadNote:
            return chain({kDownloadNoteAdjunctFile}) ? 0 : -1;
        // Reading states, labels, attachment records and the two file steps have no successor.
        default:
            return 0;
    }
}

// ---- units -------------------------------------------------------------------------------

int DownLoadVun(WebSyncDownload& side, TaskDownload& task) {
    // Units arrive in one answer without pages, and the last sync time is not part of the request.
    INetCourier* courier = Courier();
    if (!courier) return kNetCourierMissing;
    const std::wstring& user = task.sUserName;
    List<SVunInfo> units;
    auto result = NewResult();
    int rc = courier->GetAllVun(units, user, 0, MsgSyncHelper::GetSyncLoginTime(), result);
    if (rc != 0) {
        VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"Error:INetCourier::Instance().GetAllVun");
        return rc;
    }
    if ((rc = CheckWebResult(side, result, task)) != 0) return rc;
    // Also removes null entries, which the sort below would dereference.
    DropUnusable(units, user, VunKey, L"unit");
    VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"DownLoadVun size:%d", static_cast<int>(units.size()));
    if (units.empty()) return 0;
    // Older units first: a unit's place in the chain may name one made before it.
    std::stable_sort(units.begin(), units.end(),
                     [](const auto& a, const auto& b) { return a->sCreateTime < b->sCreateTime; });
    SWebChangeMap changes;
    // The sorted list is merged in one call, and the changes come back by unit GUID for the
    // notices below.
    if ((rc = DBClient::Instance()->UpdateVunFromWebData(units, changes, user)) != 0) {
        VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"DBClient::Instance()->UpdateVunFromWebData() failed");
        return rc;
    }
    // With the reload flag set the units are merged but not announced one by one.
    if (side.ReloadTree()) return 0;
    for (const auto& unit : units) {
        const int code = ChangeOf(changes, unit->sVunGuid);
        // Pairs each change code with its notice id. A code not listed, or the -1 of a unit
        // without a change, sends nothing.
        static const std::map<int, int> ids = {{eMergeAdded, 10148},          {eMergeAddedRecycled, 10155},
                                               {eMergeUpdated, 10150},        {eMergeRecycled, 10149},
                                               {eMergeRecycledRemoved, 10153}, {eMergeRemoved, 10154},
                                               {eMergeRestored, 10152}};
        auto id = ids.find(code);
        if (id == ids.end()) continue;
        auto n = Notice(id->second);
        // The payload has three forms: an added unit is its record and a 0, an updated one its
        // record and the user, and the remaining codes send just the GUID and the user.
        if (code == eMergeAdded) {
            WriteRecord(*n, *unit);
            n->WriteInt32(0);
        } else if (code == eMergeUpdated) {
            WriteRecord(*n, *unit);
            n->WriteString(user);
        } else {
            n->WriteString(unit->sVunGuid).WriteString(user);
        }
        Broadcast(std::move(n));
    }
    return 0;
}

// ---- folders -----------------------------------------------------------------------------

namespace {

// A node of the folder tree. bAttached means it already has a place, which keeps it from being
// hung under a second parent.
struct FolderStruct {
    bool bAttached = false;
    std::shared_ptr<SLiteratureFolder> spFolder;
    std::vector<std::shared_ptr<FolderStruct>> vecChildren;
};

// Top folders of their unit under the root, every other folder under its parent when the
// parent is in the list; a folder whose parent is not there stays out.
std::shared_ptr<FolderStruct> BuildFolderTree(const List<SLiteratureFolder>& folders) {
    auto root = std::make_shared<FolderStruct>();
    std::vector<std::shared_ptr<FolderStruct>> nodes;
    for (const auto& f : folders) {
        auto node = std::make_shared<FolderStruct>();
        node->spFolder = f;
        // A top folder is recognised by naming its unit as its parent.
        if (f->sParentGuid == f->sVunGuid) {
            node->bAttached = true;
            root->vecChildren.push_back(node);
        }
        nodes.push_back(node);
    }
    // Comparing every pair makes the order of the list irrelevant: a child listed before its
    // parent is still found. The time grows with the square of the number of folders.
    for (const auto& p : nodes)
        for (const auto& q : nodes) {
            if (q == p || q->bAttached) continue;
            if (q->spFolder->sParentGuid == p->spFolder->sCategoryGuid) {
                p->vecChildren.push_back(q);
                q->bAttached = true;
            }
        }
    return root;
}

// Announces a folder before going down to its children, so a receiver hears of a parent first.
// Folders without a place in the tree are not reached.
void NotifyFolderTree(const FolderStruct& node, const SWebChangeMap& changes, const std::wstring& user) {
    for (const auto& child : node.vecChildren) {
        const SLiteratureFolder& f = *child->spFolder;
        const int code = ChangeOf(changes, f.sCategoryGuid);
        // A folder without a change code ends the walk of its branch. One whose code merely has no
        // notice falls to the default below, and its children are still visited.
        if (code < 0) continue;
        std::shared_ptr<CDataSendHelper> n;
        switch (code) {
            case eMergeAdded:
                n = Notice(10157);
                WriteRecord(*n, f);
                break;
            case eMergeUpdated:
                n = Notice(10158);
                WriteRecord(*n, f);
                break;
            case eMergeRecycled:
                n = Notice(10159);
                n->WriteString(f.sCategoryGuid).WriteString(f.sParentGuid).WriteString(f.sVunGuid).WriteString(user);
                n->WriteInt32(1);
                break;
            case eMergeRecycledRemoved:
                n = Notice(10192);
                // The closing integer tells the two users of this id apart: 0 for a folder here, 1
                // for a link in LinkNotice. Id 10191 ends its common part in the same way.
                n->WriteString(f.sCategoryGuid).WriteString(f.sVunGuid).WriteString(user).WriteInt32(0);
                break;
            case eMergeRemoved:
                n = Notice(10160);
                n->WriteString(f.sCategoryGuid).WriteString(f.sParentGuid).WriteString(f.sVunGuid).WriteString(user);
                break;
            case eMergeRestored:
                n = Notice(10191);
                WriteRecordVector(*n, List<SLiteratureFolder>());
                n->WriteString(f.sCategoryGuid).WriteString(f.sVunGuid).WriteString(user).WriteInt32(0);
                break;
            default:
                break;
        }
        if (n) Broadcast(std::move(n));
        // Below a recycled or removed folder nothing is announced separately.
        if (!f.nIsRecycled && !f.nIsRemoved) NotifyFolderTree(*child, changes, user);
    }
}

}  // namespace

int DownLoadCategory(WebSyncDownload& side, TaskDownload& task) {
    INetCourier* courier = Courier();
    if (!courier) return kNetCourierMissing;
    const std::wstring& user = task.sUserName;
    List<SLiteratureFolder> folders;
    auto result = NewResult();
    int rc = courier->GetLiterFolderofUser(folders, user, 0, MsgSyncHelper::GetSyncLoginTime(), result);
    if (rc != 0) {
        VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"Error:INetCourier::Instance().GetLiterFolderofUser");
        return rc;
    }
    if ((rc = CheckWebResult(side, result, task)) != 0) return rc;
    // Repeats go by folder GUID, so BuildFolderTree finds at most one parent for each folder.
    DropUnusable(folders, user, FolderKey, L"folder");
    VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"DownLoadCategory size:%d", static_cast<int>(folders.size()));
    if (folders.empty()) return 0;
    SWebChangeMap changes;
    if ((rc = DBClient::Instance()->UpdateCategoryWebData(folders, changes, user)) != 0) return rc;
    if (side.ReloadTree()) return 0;
    // The tree serves only the order of the notices; the merge above worked on the flat list.
    NotifyFolderTree(*BuildFolderTree(folders), changes, user);
    return 0;
}

// ---- folder links ------------------------------------------------------------------------

namespace {

// The notice of a link's change code; null for the codes that send none.
std::shared_ptr<CDataSendHelper> LinkNotice(const SCategoryLiteraInfo& link, int code, const SLiteratureInfo& literature,
                                            const std::wstring& user) {
    // Stays null unless a case fills it, and the caller sends nothing for null.
    std::shared_ptr<CDataSendHelper> n;
    switch (code) {
        case eMergeAdded:
            // An added link may already lie in the recycle bin; it is then announced exactly as
            // eMergeAddedRecycled is. Any value other than 0 or 1 sends nothing.
            if (link.nIsRecycled == 0) {
                n = Notice(10167);
                WriteLiteratureInfo(*n, literature);
                n->WriteString(link.sCategoryGuid).WriteString(link.sVunGuid);
            } else if (link.nIsRecycled == 1) {
                n = Notice(10193);
                n->WriteString(link.sCategoryLiteraGuid).WriteString(link.sVunGuid).WriteString(user);
            }
            break;
        case eMergeAddedRecycled:
            n = Notice(10193);
            n->WriteString(link.sCategoryLiteraGuid).WriteString(link.sVunGuid).WriteString(user);
            break;
        case eMergeRecycled:
        case eMergeRemoved:
            // Both codes share one payload and differ only in the id.
            n = Notice(code == eMergeRecycled ? 10170 : 10171);
            n->WriteString(link.sLiterGuid).WriteString(link.sVunGuid).WriteString(user).WriteString(link.sCategoryGuid);
            break;
        case eMergeRecycledRemoved:
            n = Notice(10192);
            n->WriteString(link.sCategoryLiteraGuid).WriteString(link.sVunGuid).WriteString(user).WriteInt32(1);
            break;
        case eMergeRestored:
            n = Notice(10191);
            WriteRecordVector(*n, List<SLiteratureFolder>());
            n->WriteString(link.sCategoryLiteraGuid).WriteString(link.sVunGuid).WriteString(user).WriteInt32(1);
            // A restored link also carries its literature and folder, appended after the part it
            // has in common with a restored folder.
            WriteLiteratureInfo(*n, literature);
            n->WriteString(link.sCategoryGuid);
            break;
        default:
            break;
    }
    return n;
}

}  // namespace


int DownLoadCategoryLitera(WebSyncDownload& side, TaskDownload& task) {
    // The callbacks below refer to this context and to units by reference; they stay valid because
    // PagedStep runs before this function returns.
    SStepContext c(side, task);
    if (!c.courier) return kNetCourierMissing;
    List<SVunInfo> units;
    // Lets the units be read at the first page rather than up front, so a count of zero costs no
    // database call.
    bool unitsRead = false;
    SPagedKind<SCategoryLiteraInfo> k{L"DownLoadCategoryLitera", L"link", &LinkKey};
    k.count = [&](int32_t& count, ResultPtr& result) {
        return c.courier->GetCategoryLiteraNumByUserId(count, c.user, 0, c.login, c.since, result);
    };
    k.page = [&](List<SCategoryLiteraInfo>& page, int32_t n, ResultPtr& result) {
        // The live units, read once records are expected.
        if (!unitsRead) {
            // A database error comes back as the page's error and ends the step before the web
            // service is asked.
            if (int rc = DBClient::Instance()->GetAllVun(units, c.user, -1, 0)) return rc;
            unitsRead = true;
        }
        return c.courier->GetCategoryLiteraByUserId(page, c.user, 0, c.login, c.since, n, kDownloadPageSize, result);
    };
    k.merge = [&](List<SCategoryLiteraInfo>& page, SWebChangeMap& changes) {
        return DBClient::Instance()->UpdateCategoryLiteraWebData(page, changes, c.user);
    };
    // With the reload flag set, at most 21 notices a page; a link whose rows are not all there
    // yet waits in the side's table and is announced when they come.
    k.announce = [&](const List<SCategoryLiteraInfo>& page, const SWebChangeMap& changes) {
        // Counts notices really sent on this page, not links looked at. With the flag set the 21st
        // still goes out, as 20 is not above 20, and the next link ends the loop.
        int sent = 0;
        for (const auto& link : page) {
            if (sent > 20 && side.ReloadTree()) break;
            Sleep(c.pause);
            const int code = ChangeOf(changes, link->sCategoryLiteraGuid);
            if (code < 0) continue;
            // A link of a unit that is not live is merged but not announced.
            bool live = false;
            for (const auto& u : units)
                if (u && u->sVunGuid == link->sVunGuid) live = true;
            if (!live) continue;
            std::shared_ptr<SLiteratureInfo> literature;
            // Non-zero means the link is not to be announced now. The literature and reading steps
            // release waiting links through ReleasePendingLinks when the missing row arrives.
            if (side.AddPendingLink(link, literature) != 0) continue;
            // LinkNotice takes the literature by reference, so an empty record stands in when none
            // was handed back.
            if (!literature) literature = std::make_shared<SLiteratureInfo>();
            if (auto n = LinkNotice(*link, code, *literature, c.user)) {
                Broadcast(std::move(n));
                ++sent;
            }
        }
    };
    return PagedStep(side, task, k);
}

// ---- literature and reading states -------------------------------------------------------

int DownLoadLiterature(WebSyncDownload& side, TaskDownload& task) {
    SStepContext c(side, task);
    if (!c.courier) return kNetCourierMissing;
    SPagedKind<SLiteratureInfo> k{L"DownLoadLiterature", L"literature", &LiteratureKey};
    k.count = [&](int32_t& count, ResultPtr& result) {
        return c.courier->GetLiteratureNumofUser(count, c.user, 0, c.login, c.since, result);
    };
    k.page = [&](List<SLiteratureInfo>& page, int32_t n, ResultPtr& result) {
        return c.courier->GetLiteratureofUser(page, c.user, 0, c.login, c.since, n, kDownloadPageSize, result);
    };
    k.merge = [&](List<SLiteratureInfo>& page, SWebChangeMap& changes) {
        return DBClient::Instance()->UpdateLiteraWebData(page, changes, c.user);
    };
    k.announce = [&](const List<SLiteratureInfo>& page, const SWebChangeMap& changes) {
        // The flag silences the whole announcement, the release of waiting links included.
        if (side.ReloadTree()) return;
        for (const auto& record : page) {
            Sleep(c.pause);
            const int code = ChangeOf(changes, record->sLiterGuid);
            // New literature gets no notice of its own here: it releases the links that waited for
            // it, and the notice of an added link carries the literature record.
            if (code == eMergeAdded) {
                side.ReleasePendingLinks(WebSyncDownload::kMissingLiterature, record->sLiterGuid);
            } else if (code == eMergeUpdated) {
                // Once per live folder that holds it, with the folder's unit.
                std::vector<std::pair<std::wstring, std::wstring>> folders;
                DBClient::Instance()->GetUserAllContainedCategory(folders, c.user, record->sLiterGuid, 0);
                for (const auto& [folder, unit] : folders) {
                    // The unit differs from folder to folder, so it is set on a copy; the page's
                    // record is shared and stays as it was merged.
                    SLiteratureInfo copy = *record;
                    copy.sVunGuid = unit;
                    auto n = Notice(10163);
                    WriteLiteratureInfo(*n, copy);
                    n->WriteString(folder);
                    Broadcast(std::move(n));
                }
            }
        }
    };
    return PagedStep(side, task, k);
}

int DownLoadLiteraReaderInfo(WebSyncDownload& side, TaskDownload& task) {
    SStepContext c(side, task);
    if (!c.courier) return kNetCourierMissing;
    SPagedKind<SLiteratureRelate> k{L"DownLoadLiteraReaderInfo", L"reading state", &ReadingKey};
    k.count = [&](int32_t& count, ResultPtr& result) {
        return c.courier->GetLiterReadNumofUser(count, c.user, 0, c.login, c.since, result);
    };
    k.page = [&](List<SLiteratureRelate>& page, int32_t n, ResultPtr& result) {
        return c.courier->GetLiterReadofUser(page, c.user, 0, c.login, c.since, n, kDownloadPageSize, result);
    };
    k.merge = [&](List<SLiteratureRelate>& page, SWebChangeMap& changes) {
        return DBClient::Instance()->UpdateLiteraReaderInfoWebData(page, changes, c.user);
    };
    // An added reading state releases links waiting for that row, the counterpart to the
    // literature step. Only updated and restored states are announced themselves.
    k.announce = [&](const List<SLiteratureRelate>& page, const SWebChangeMap& changes) {
        if (side.ReloadTree()) return;
        for (const auto& record : page) {
            Sleep(c.pause);
            const int code = ChangeOf(changes, record->sLiterGuid);
            if (code == eMergeAdded) {
                // The kind passed here says which missing row has come; the same GUID also serves
                // the literature step, under kMissingLiterature.
                side.ReleasePendingLinks(WebSyncDownload::kMissingReading, record->sLiterGuid);
            } else if (code == eMergeUpdated || code == eMergeRestored) {
                auto n = Notice(10161);
                WriteRecord(*n, *record);
                Broadcast(std::move(n));
            }
        }
    };
    return PagedStep(side, task, k);
}

// ---- notes and labels of one unit --------------------------------------------------------

int DownLoadNote(WebSyncDownload& side, TaskDownload& task) {
    SStepContext c(side, task);
    if (!c.courier) return kNetCourierMissing;
    // Notes are fetched unit by unit; the unit comes from the task that DoNextDownload made.
    const std::wstring& unit = task.sVunGuid;
    SPagedKind<SNoteInfo> k{L"DownLoadNote", L"note", &NoteKey};
    k.count = [&](int32_t& count, ResultPtr& result) {
        return c.courier->GetNotesNumofVun(c.user, unit, 0, c.login, c.since, count, result);
    };
    k.page = [&](List<SNoteInfo>& page, int32_t n, ResultPtr& result) {
        return c.courier->GetNotesofVun(page, c.user, unit, 0, c.login, c.since, n, kDownloadPageSize, result);
    };
    // Shared by the merge and announce callbacks: the merge fills it and the announcement of the
    // same page reads it.
    List<SNoteInfo> conflicts;
    k.merge = [&](List<SNoteInfo>& page, SWebChangeMap& changes) {
        // Emptied for each page, or conflicts of an earlier page would be reported again.
        conflicts.clear();
        return DBClient::Instance()->UpdateNoteWebData(page, changes, c.user, conflicts);
    };
    // The change map is not announced; local copies kept as conflicts go to the main program.
    k.announce = [&](const List<SNoteInfo>&, const SWebChangeMap&) {
        if (side.ReloadTree()) return;
        for (const auto& conflict : conflicts) MsgSyncHelper::SendNoteConflictNotice(conflict);
    };
    const int rc = PagedStep(side, task, k);
    if (rc != 0) return rc;
    // One notice for the whole unit after its last page. It goes out even if no note was
    // downloaded and whatever the reload flag says; only a failed step leaves it out.
    auto n = Notice(10183);
    n->WriteString(unit).WriteString(c.user);
    Broadcast(std::move(n));
    return 0;
}

// Labels come in one answer and are merged one at a time, so an error in the middle leaves the
// earlier ones merged and announced.
int DownLoadLabel(WebSyncDownload& side, TaskDownload& task) {
    INetCourier* courier = Courier();
    if (!courier) return kNetCourierMissing;
    const std::wstring& user = task.sUserName;
    List<SLabelInfo> labels;
    auto result = NewResult();
    int rc = courier->GetLableByVunId(labels, user, task.sVunGuid, 0, MsgSyncHelper::GetSyncLoginTime(),
                                      side.GetLastSyncTime(), result);
    if (rc != 0) {
        VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"Error:INetCourier::Instance().GetLableByVunId");
        return rc;
    }
    if ((rc = CheckWebResult(side, result, task)) != 0) return rc;
    // A label has no key of its own here, so note and text together form it. The line break keeps
    // the parts distinct: "ab" with "c" is not the same key as "a" with "bc".
    DropUnusable(labels, user, [](const SLabelInfo& l) { return l.sNoteGuid + L"\n" + l.sLabelText; }, L"label");
    VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"DownLoadLabel size:%d", static_cast<int>(labels.size()));
    for (const auto& label : labels) {
        // Filled in before the merge because both the database and the notice below use the
        // label's owner.
        if (label->sUserId.empty()) label->sUserId = user;
        int code = eMergeNone;
        if ((rc = DBClient::Instance()->UpdateLabelWebDate(label, code)) != 0) return rc;
        // Goes on instead of leaving the loop: the flag silences the notices, while the remaining
        // labels must still be merged.
        if (side.ReloadTree()) continue;
        int id = 0;
        // Labels that exist after the merge share one id and those that are gone share the other;
        // any other code leaves 0 and sends nothing.
        if (code == eMergeAdded || code == eMergeUpdated || code == eMergeRestored) id = 10185;
        if (code == eMergeRecycled || code == eMergeRecycledRemoved || code == eMergeRemoved) id = 10187;
        if (!id) continue;
        auto n = Notice(id);
        n->WriteString(label->sLabelText).WriteString(label->sNoteGuid).WriteString(label->sVunGuid);
        n->WriteString(label->sUserId);
        Broadcast(std::move(n));
    }
    return 0;
}

// ---- attachment records ------------------------------------------------------------------

int DownloadAdjunctInfo(WebSyncDownload& side, TaskDownload& task) {
    // Comes first so the file steps are held back from the start. The gate opens when this object
    // is destroyed, at whichever return is taken.
    CSyncGate gate(true);
    INetCourier* courier = Courier();
    if (!courier) return kNetCourierMissing;
    const std::wstring& user = task.sUserName;
    const std::wstring login = MsgSyncHelper::GetSyncLoginTime();
    const std::wstring since = side.GetLastSyncTime();
    int32_t count = 0;
    auto result = NewResult();
    int rc = courier->GetUserAdjunctInfoCount(count, user, since, 0, login, result);
    if (rc != 0) {
        VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"INetCourier::Instance().GetUserAdjunctInfoCount ");
        return rc;
    }
    if ((rc = CheckWebResult(side, result, task)) != 0) return rc;
    VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"DownloadAdjunctInfo size:%d", count);
    if (count < 0) return DB_ERR_BAD_PARAMETER;
    int remaining = count;
    // Pages are counted as in PagedStep, but remaining is lowered only after a page has arrived,
    // so it still includes the page being asked for.
    for (int32_t page = 1; remaining >= 1; ++page) {
        VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"DownloadAdjunctInfo page:%d size:%d", page, remaining);
        List<SAdjunctInfo> records;
        result = NewResult();
        rc = courier->GetUserAdjunctInfo(records, user, since, 0, login, page, kDownloadPageSize, result);
        if (rc != 0) {
            VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__,
                        L"ERROR:INetCourier::Instance().GetUserAdjunctInfo page:%d", page);
            return rc;
        }
        if ((rc = CheckWebResult(side, result, task)) != 0) return rc;
        // Any empty answer is an error here, the last page included: a count of 900 whose third
        // page is empty returns 100.
        if (records.empty()) {
            VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"error: DownloadAdjunctInfo remaining size: %d",
                        remaining);
            return remaining;
        }
        if (records.size() > static_cast<size_t>(kDownloadPageSize)) return DB_ERR_BAD_PARAMETER;
        // Lowered by the page size, not by the records received, so a short page does not lead to
        // extra requests.
        remaining -= kDownloadPageSize;
        DropUnusable(records, user, AdjunctKey, L"attachment");
        if (records.empty()) continue;
        // Gives no change codes back, so attachment records are merged without notices; the file
        // steps read them from the database once the gate opens.
        if ((rc = DBClient::Instance()->UpdateAdjunctWebDate(records, user)) != 0) {
            VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__,
                        L"DBClient::Instance()->UpdateAdjunctWebDate 执行失败 \r\n");
            return rc;
        }
    }
    return 0;
}
