// Recycle-bin requests of folders and literature links (10048 to 10057).

#include <memory>
#include <vector>

#include "Code/RecordVault/Server/HandlerSupport.h"
#include "Code/RecordVault/Server/HandlersLibrary.h"
#include "Code/RecordVault/Server/MysqlLocalSrv.h"
#include "Code/RecordVault/Server/RequestCodecs.h"
#include "Code/RecordVault/Server/RequestTable.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Header/Records/RecordCodec.h"

using namespace handler_support;

namespace {

constexpr const wchar_t kFolderTable[] = L"category";
constexpr const wchar_t kLinkTable[] = L"category_litera";
constexpr int kNotInRecycleBin = -1;
constexpr int32_t kFolderItem = 0;
constexpr int32_t kLinkItem = 1;

// Reads the item of the bin with that key; -1 when neither a recycled folder nor a recycled
// link has it.
int ReadItem(std::shared_ptr<STrash>& item, const std::wstring& key, const std::wstring& vun, const std::wstring& user) {
    item = std::make_shared<STrash>();
    int rc = DBClient::Instance()->GetRecycleInfo(item, vun, user, key, -1);
    if (rc != 0) return rc;
    const bool found = (item->nType == kFolderItem && !item->sCategoryGuid.empty()) ||
                       (item->nType == kLinkItem && !item->sCategoryLiteraGuid.empty());
    return found ? 0 : kNotInRecycleBin;
}

// Removes one item of the bin for good and queues its task; `item` tells the notice's kind.
int DeleteOneItem(const std::wstring& key, const std::wstring& vun, const std::wstring& user,
                  std::shared_ptr<STrash>& item) {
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

void WriteDeletedNotice(CDataSendHelper& notice, bool& broadcast, int32_t seq, const std::wstring& key,
                                    const std::wstring& vun, const std::wstring& user, int32_t kind) {
    BeginNotice(notice, broadcast, 10192, 0, seq)
        .WriteString(key)
        .WriteString(vun)
        .WriteString(user)
        .WriteInt32(kind);
}

int GetRecycleInfo(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    std::wstring key = Ws(req);
    int32_t mask = I32(req);
    auto item = std::make_shared<STrash>();
    int rc = DBClient::Instance()->GetRecycleInfo(item, vun, user, key, mask);
    if (rc == 0) WriteTrash(reply, *item);
    return rc;
}

int GetMultiRecycleInfo(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int32_t mask = I32(req);
    std::vector<std::shared_ptr<STrash>> items;
    int rc = DBClient::Instance()->GetMultiRecycleInfo(items, vun, user, mask);
    if (rc == 0) WriteVector(reply, items);
    return rc;
}

int RestoreRecycleItem(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice, int32_t seq) {
    std::wstring key = Ws(req);
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    DBClient* db = DBClient::Instance();
    auto item = std::make_shared<STrash>();
    int rc = db->GetRecycleInfo(item, vun, user, key, -1);
    if (rc != 0) return rc;
    std::vector<std::shared_ptr<SLiteratureFolder>> made;
    rc = db->RestoreRecycleItem(made, key, vun, user);
    if (rc != 0 && rc != DB_ERR_LITERATURE_EXISTS) return rc;
    // The notice is complete only once the literature of a link is read; until then it is not
    // raised.
    bool ready = false;
    BeginNotice(notice, ready, 10191, rc, seq);
    WriteVector(notice, made).WriteString(key).WriteString(vun).WriteString(user).WriteInt32(item->nType);
    if (item->nType == kLinkItem) {
        auto link = std::make_shared<SCategoryLiteraInfo>();
        rc = db->GetCategoryLitera(link, user, key);
        if (rc != 0) return rc;
        auto record = std::make_shared<SLiteratureInfo>();
        rc = db->GetLiteratureInfo(record, user, link->sLiterGuid, vun, -1, -1);
        if (rc != 0) return rc;
        WriteLiteratureInfo(notice, *record).WriteString(link->sCategoryGuid);
        QueueTask(kTaskRestore, kLinkTable, item->sCategoryLiteraGuid, L"", user, vun);
    } else if (item->nType == kFolderItem) {
        QueueTask(kTaskRestore, kFolderTable, item->sCategoryGuid, L"", user, vun);
    }
    broadcast = ready;
    return 0;
}

int DeleteRecycleItem(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice, int32_t seq) {
    std::wstring key = Ws(req);
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    std::shared_ptr<STrash> item;
    int rc = DeleteOneItem(key, vun, user, item);
    if (rc != 0) return rc;
    WriteDeletedNotice(notice, broadcast, seq, key, vun, user, item->nType);
    return 0;
}

// Each item as 10053 removes it, with its task and its notice; the first failure is the result
// and the other items are still removed.
int DeleteMultiRecycleItem(CMsgBuffer& req, CDataSendHelper&, bool&, CDataSendHelper&, int32_t seq) {
    std::vector<std::wstring> keys = WsList(req);
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int first = 0;
    for (const std::wstring& key : keys) {
        std::shared_ptr<STrash> item;
        int rc = DeleteOneItem(key, vun, user, item);
        if (rc != 0) {
            if (first == 0) first = rc;
            continue;
        }
        if (CMysqlLocalSrv* server = CMysqlLocalSrv::Instance()) {
            auto notice = std::make_shared<CDataSendHelper>();
            notice->WriteInt32(0);
            bool unused = false;
            WriteDeletedNotice(*notice, unused, seq, key, vun, user, item->nType);
            server->BroadcastNotice(std::move(notice));
        }
    }
    return first;
}

int RestoreAllInRecycleBin(CMsgBuffer& req, CDataSendHelper&) {
    std::vector<int32_t> ids;
    ReadVector(req, ids);
    std::wstring first = Ws(req);
    std::wstring second = Ws(req);
    DBClient::Instance()->RestoreAllInRecycleBin(std::vector<int>(ids.begin(), ids.end()), first, second);
    return 0;
}

int DeleteAllInRecycleBin(CMsgBuffer& req, CDataSendHelper&) {
    std::wstring user = Ws(req);
    return DBClient::Instance()->DeleteAllInRecycleBin(user);
}

int GetTrashNum(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int count = 0;
    int rc = DBClient::Instance()->GetTrashNum(count, vun, user);
    if (rc == 0) reply.WriteInt32(count);
    return rc;
}

int GetRecycleVunNum(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring user = Ws(req);
    int count = 0;
    int rc = DBClient::Instance()->GetRecycleVunNum(count, user);
    if (rc == 0) reply.WriteInt32(count);
    return rc;
}

int GetLiteratureOfCategoryContainRecycle(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    std::wstring folder = Ws(req);
    int32_t recursive = I32(req);
    std::vector<std::wstring> keys;
    int rc = DBClient::Instance()->CollectLiteratureIdsContainRecycle(keys, vun, user, folder, recursive);
    if (rc == 0) WriteVector(reply, keys);
    return rc;
}

}  // namespace

namespace library_handlers {

bool PlugRecycleRequests(CRequestTable& t) {
    bool ok = t.Plug(10048, RequestHandlerA(GetRecycleInfo));
    ok &= t.Plug(10049, RequestHandlerA(GetMultiRecycleInfo));
    ok &= t.Plug(10050, RequestHandlerB(RestoreRecycleItem));
    ok &= t.Plug(10051, RequestHandlerA(RestoreAllInRecycleBin));
    ok &= t.Plug(10052, RequestHandlerA(DeleteAllInRecycleBin));
    ok &= t.Plug(10053, RequestHandlerB(DeleteRecycleItem));
    ok &= t.Plug(10054, RequestHandlerB(DeleteMultiRecycleItem));
    ok &= t.Plug(10055, RequestHandlerA(GetTrashNum));
    ok &= t.Plug(10056, RequestHandlerA(GetRecycleVunNum));
    ok &= t.Plug(10057, RequestHandlerA(GetLiteratureOfCategoryContainRecycle));
    return ok;
}

}  // namespace library_handlers
