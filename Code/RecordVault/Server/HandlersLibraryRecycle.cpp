// Recycle-bin requests of folders and literature links.

#include <memory>
#include <vector>

#include "Code/RecordVault/Server/HandlerSupport.h"
#include "Code/RecordVault/Server/HandlersLibrary.h"
#include "Code/RecordVault/Server/MysqlLocalSrv.h"
#include "Code/RecordVault/Server/RequestCodecs.h"
#include "Code/RecordVault/Server/RequestRows.h"
#include "Code/RecordVault/Server/RequestTable.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Common/Stream/RecordCodec.h"

using namespace handler_support;
using namespace request_rows;

namespace {

// Serves recycle-bin requests by reading, restoring or deleting items through DBClient, where an
// item is either a folder or a link of a literature record to a folder. The handlers for one item
// first load it as an STrash, because its type and GUIDs decide which table the upload task names
// and what the notice carries. Deletion, single or in bulk, runs through one shared helper.
// Requests that need no task or notice are bound straight to storage calls in the table at the
// end.
constexpr const wchar_t kFolderTable[] = L"category";
constexpr const wchar_t kLinkTable[] = L"category_litera";
constexpr int kNotInRecycleBin = -1;
// These two values are compared with STrash::nType as storage fills it and are also written into
// notices, so a change here alters both how items are matched and what receivers read.
constexpr int32_t kFolderItem = 0;
constexpr int32_t kLinkItem = 1;

// Reads the item of the bin with that key; -1 when neither a recycled folder nor a recycled
// link has it.
int ReadItem(std::shared_ptr<STrash>& item, const std::wstring& key, const std::wstring& vun, const std::wstring& user) {
    // A fresh object replaces whatever the caller passed, so callers may hand in a null pointer,
    // and it is set even when the read fails.
    item = std::make_shared<STrash>();
    int rc = DBClient::Instance()->GetRecycleInfo(item, vun, user, key, -1);
    if (rc != 0) return rc;
    // The type picks which GUID must be filled: type 0 with only a link GUID set gives -1, and so
    // does a type other than 0 or 1, even though the storage call itself returned 0.
    const bool found = (item->nType == kFolderItem && !item->sCategoryGuid.empty()) ||
                       (item->nType == kLinkItem && !item->sCategoryLiteraGuid.empty());
    return found ? 0 : kNotInRecycleBin;
}

// Removes one item of the bin for good and queues its task; `item` tells the notice's kind.
int DeleteOneItem(const std::wstring& key, const std::wstring& vun, const std::wstring& user,
                  std::shared_ptr<STrash>& item) {
    // The item is read before it is deleted because the task below and the caller's notice need
    // its type and GUID.
    int rc = ReadItem(item, key, vun, user);
    if (rc != 0) return rc;
    rc = DBClient::Instance()->DeleteRecycleItem(key, vun, user);
    if (rc != 0) return rc;
    if (item->nType == kLinkItem) {
        QueueTask(kTaskDelete, kLinkTable, item->sCategoryLiteraGuid, L"", user, vun);
    } else if (item->nType == kFolderItem) {
        QueueTask(kTaskDelete, kFolderTable, item->sCategoryGuid, L"", user, vun);
    }
    return 0;
}

// The notice of DeleteRecycleItem, also sent once per item by DeleteMultiRecycleItem.
void WriteDeletedNotice(CDataSendHelper& notice, bool& broadcast, int32_t id, int32_t seq, const std::wstring& key,
                        const std::wstring& vun, const std::wstring& user, int32_t kind) {
    // The result in the header is fixed at 0, since both callers get here only after a successful
    // deletion.
    BeginNotice(notice, broadcast, id, 0, seq)
        .WriteString(key)
        .WriteString(vun)
        .WriteString(user)
        .WriteInt32(kind);
}

int RestoreRecycleItem(CRequestContext& rq) {
    std::wstring key = rq.Ws();
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    DBClient* db = DBClient::Instance();
    auto item = std::make_shared<STrash>();
    int rc = db->GetRecycleInfo(item, vun, user, key, -1);
    if (rc != 0) return rc;
    std::vector<std::shared_ptr<SLiteratureFolder>> made;
    rc = db->RestoreRecycleItem(made, key, vun, user);
    // DB_ERR_LITERATURE_EXISTS does not stop the restore: the code travels in the notice's header,
    // while the request itself can still return 0.
    if (rc != 0 && rc != DB_ERR_LITERATURE_EXISTS) return rc;
    // The notice is complete only once the literature of a link is read; until then it is not
    // raised.
    rq.BeginNotice(rc);
    rq.broadcast = false;
    // The type comes last because it tells the reader what follows: after 1 come the literature
    // record and its folder's GUID, after 0 nothing more.
    WriteVector(rq.notice, made).WriteString(key).WriteString(vun).WriteString(user).WriteInt32(item->nType);
    if (item->nType == kLinkItem) {
        auto link = std::make_shared<SCategoryLiteraInfo>();
        rc = db->GetCategoryLitera(link, user, key);
        if (rc != 0) return rc;
        auto record = std::make_shared<SLiteratureInfo>();
        rc = db->GetLiteratureInfo(record, user, link->sLiterGuid, vun, -1, -1);
        if (rc != 0) return rc;
        WriteLiteratureInfo(rq.notice, *record).WriteString(link->sCategoryGuid);
        QueueTask(kTaskRestore, kLinkTable, item->sCategoryLiteraGuid, L"", user, vun);
    } else if (item->nType == kFolderItem) {
        QueueTask(kTaskRestore, kFolderTable, item->sCategoryGuid, L"", user, vun);
    }
    rq.broadcast = true;
    return 0;
}

int DeleteRecycleItem(CRequestContext& rq) {
    std::wstring key = rq.Ws();
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::shared_ptr<STrash> item;
    int rc = DeleteOneItem(key, vun, user, item);
    if (rc != 0) return rc;
    WriteDeletedNotice(rq.notice, rq.broadcast, rq.NoticeId(), rq.sequence, key, vun, user, item->nType);
    return 0;
}

// Each item as DeleteRecycleItem removes it, with its task and its notice; the first failure is the result
// and the other items are still removed.
int DeleteMultiRecycleItem(CRequestContext& rq) {
    std::vector<std::wstring> keys = rq.WsList();
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    int first = 0;
    for (const std::wstring& key : keys) {
        std::shared_ptr<STrash> item;
        int rc = DeleteOneItem(key, vun, user, item);
        if (rc != 0) {
            // Results of 0, -1 and 5 for three keys return -1, with the third key still tried; an
            // empty list returns 0.
            if (first == 0) first = rc;
            continue;
        }
        // The request has a single notice of its own, so each item gets a separate one, sent
        // directly. Without a server instance the notice is skipped, but the deletion and its task
        // stand.
        if (CMysqlLocalSrv* server = CMysqlLocalSrv::Instance()) {
            auto notice = std::make_shared<CDataSendHelper>();
            notice->WriteInt32(0);
            bool unused = false;
            WriteDeletedNotice(*notice, unused, rq.NoticeId(), rq.sequence, key, vun, user, item->nType);
            server->BroadcastNotice(std::move(notice));
        }
    }
    return first;
}

int RestoreAllInRecycleBin(CRequestContext& rq) {
    // The list is read as fixed 32-bit values ahead of the two strings, then copied into the
    // vector of int that the storage call takes.
    std::vector<int32_t> ids;
    ReadVector(rq.request, ids);
    std::wstring first = rq.Ws();
    std::wstring second = rq.Ws();
    DBClient::Instance()->RestoreAllInRecycleBin(std::vector<int>(ids.begin(), ids.end()), first, second);
    return 0;
}

}  // namespace

namespace library_handlers {

bool PlugRecycleRequests(CRequestTable& t) {
    using D = DBClient;
    // The argument types follow the order of the storage call's parameters: GetRecycleInfo's three
    // strings and number are the unit, user, key and trailing number that the handlers above pass
    // as -1.
    static constexpr SRequestRow kRows[] = {
        {VaultRequest::GetRecycleInfo, Shaped<&D::GetRecycleInfo, WsArg, WsArg, WsArg, I32Arg>},
        {VaultRequest::GetMultiRecycleInfo, Shaped<&D::GetMultiRecycleInfo, WsArg, WsArg, I32Arg>},
        {VaultRequest::RestoreRecycleItem, RestoreRecycleItem},
        {VaultRequest::RestoreAllInRecycleBin, RestoreAllInRecycleBin},
        {VaultRequest::DeleteAllInRecycleBin, Done<&D::DeleteAllInRecycleBin, WsArg>},
        {VaultRequest::DeleteRecycleItem, DeleteRecycleItem},
        {VaultRequest::DeleteMultiRecycleItem, DeleteMultiRecycleItem},
        {VaultRequest::GetTrashNum, Shaped<&D::GetTrashNum, WsArg, WsArg>},
        {VaultRequest::GetRecycleVunNum, Shaped<&D::GetRecycleVunNum, WsArg>},
        {VaultRequest::GetLiteratureOfCategoryContainRecycle,
         Shaped<&D::CollectLiteratureIdsContainRecycle, WsArg, WsArg, WsArg, I32Arg>},
    };
    return PlugRows(t, kRows);
}

}  // namespace library_handlers
