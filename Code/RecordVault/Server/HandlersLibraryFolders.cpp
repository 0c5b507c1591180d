// Folder requests: folder records, counts, subfolders, folder changes and full paths.

#include <memory>
#include <set>
#include <vector>

#include "Code/RecordVault/Server/HandlerSupport.h"
#include "Code/RecordVault/Server/HandlersLibrary.h"
#include "Code/RecordVault/Server/RequestCodecs.h"
#include "Code/RecordVault/Server/RequestTable.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Common/Stream/RecordCodec.h"

using namespace handler_support;

namespace {

constexpr const wchar_t kFolderTable[] = L"category";

// The count goes out only when the storage call succeeded (call it before this).
int CountReply(int rc, int count, CDataSendHelper& reply) {
    if (rc == 0) reply.WriteInt32(count);
    return rc;
}

int KeysReply(int rc, const std::vector<std::wstring>& keys, CDataSendHelper& reply) {
    if (rc == 0) WriteVector(reply, keys);
    return rc;
}

int GetLiteratureFolder(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring text = rq.Ws();
    std::wstring parent = rq.Ws();
    int32_t mask = rq.I32();
    std::vector<std::shared_ptr<SLiteratureFolder>> folders;
    int rc = DBClient::Instance()->GetLiteratureFolder(folders, text, vun, parent, mask);
    if (rc == 0) WriteVector(rq.reply, folders);
    return rc;
}

int GetCategoryInfo(CRequestContext& rq) {
    rq.Ws();  // not used
    std::wstring user = rq.Ws();
    std::wstring folder = rq.Ws();
    int32_t mask = rq.I32();
    auto record = std::make_shared<SLiteratureFolder>();
    int rc = DBClient::Instance()->GetCategoryInfo(record, user, folder, mask, 1);
    if (rc == 0) WriteLiteratureFolder(rq.reply, *record);
    return rc;
}

int GetLiteraNumFromCategory(CRequestContext& rq) {
    std::wstring user = rq.Ws();
    std::wstring folder = rq.Ws();
    int count = 0;
    int rc = DBClient::Instance()->GetLiteraNumFromCategory(count, user, folder);
    return CountReply(rc, count, rq.reply);
}

// Request: unit key (ws), user (ws). Reply: the unit's folders outside the recycle bin (list
// of folder records, by creation time), then their record counts (list of i32, same order).
int GetVunCategoryTree(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::vector<std::shared_ptr<SLiteratureFolder>> folders;
    std::vector<int> counts;
    int rc = DBClient::Instance()->GetVunCategoryTree(folders, counts, vun, user);
    if (rc != 0) return rc;
    WriteVector(rq.reply, folders);
    rq.reply.WriteInt32(static_cast<int32_t>(counts.size()));
    for (int n : counts) rq.reply.WriteInt32(n);
    return 0;
}

int GetFolderNumFromCategory(CRequestContext& rq) {
    std::wstring user = rq.Ws();
    std::wstring parent = rq.Ws();
    int count = 0;
    int rc = DBClient::Instance()->GetFolderNumFromCategory(count, user, parent);
    return CountReply(rc, count, rq.reply);
}

int GetAllSubCategorys(CRequestContext& rq) {
    std::set<std::wstring> keys = rq.WsSet();
    std::wstring parent = rq.Ws();
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    int32_t includeRecycled = rq.I32();
    int32_t recursive = rq.I32();
    int rc = DBClient::Instance()->GetAllSubCategorys(keys, parent, vun, user, includeRecycled, recursive);
    if (rc == 0) WriteStringMap(rq.reply, keys);
    return rc;
}

int AddCategory(CRequestContext& rq) {
    auto folder = std::make_shared<SLiteratureFolder>();
    ReadLiteratureFolder(rq.request, *folder);
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    int32_t announce = rq.I32();
    int rc = DBClient::Instance()->AddCategory(folder, vun, user);
    if (rc != 0) return rc;
    QueueTask(kTaskAdd, kFolderTable, folder->sCategoryGuid, L"", user, vun);
    folder->sVunGuid = vun;
    folder->sUserId = user;
    WriteLiteratureFolder(rq.reply, *folder);
    if (announce != 0) WriteLiteratureFolder(rq.BeginNotice(0), *folder);
    return 0;
}

int UpdateCategory(CRequestContext& rq) {
    auto folder = std::make_shared<SLiteratureFolder>();
    ReadLiteratureFolder(rq.request, *folder);
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    DBClient* db = DBClient::Instance();
    int rc = db->UpdateCategory(folder, user);
    if (rc != 0) return rc;
    const std::wstring key = folder->sCategoryGuid;
    rc = db->GetCategoryInfo(folder, user, key, -1, 1);
    WriteLiteratureFolder(rq.BeginNotice(rc), *folder);
    QueueTask(kTaskChange, kFolderTable, key, L"", user, vun);
    return rc;
}

int DeleteCategory(CRequestContext& rq) {
    std::wstring folder = rq.Ws();
    std::wstring text = rq.Ws();
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    int32_t toRecycleBin = rq.I32();
    int rc = DBClient::Instance()->DeleteCategory(folder, text, vun, user, toRecycleBin);
    if (rc != 0) return rc;
    rq.BeginNotice(0)
        .WriteString(folder)
        .WriteString(text)
        .WriteString(vun)
        .WriteString(user)
        .WriteInt32(toRecycleBin);
    QueueTask(kTaskDelete, kFolderTable, folder, L"", user, vun);
    return 0;
}

int GetAllContainedCategory(CRequestContext& rq) {
    std::wstring literature = rq.Ws();
    std::wstring user = rq.Ws();
    int32_t includeRecycled = rq.I32();
    std::vector<std::wstring> keys;
    return KeysReply(DBClient::Instance()->GetAllContainedCategory(keys, user, literature, includeRecycled), keys,
                     rq.reply);
}

int GetVunAllContainedCategory(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring literature = rq.Ws();
    int32_t includeRecycled = rq.I32();
    std::vector<std::wstring> keys;
    return KeysReply(DBClient::Instance()->GetVunAllContainedCategory(keys, vun, user, literature, includeRecycled),
                     keys, rq.reply);
}

int GetCategoryFullPath(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring folder = rq.Ws();
    int32_t includeRecycled = rq.I32();
    int32_t withVunName = rq.I32();
    int32_t withOwnName = rq.I32();
    std::wstring path;
    int rc = DBClient::Instance()->GetCategoryFullPath(path, vun, user, folder, includeRecycled, withVunName,
                                                       withOwnName);
    if (rc == 0) rq.reply.WriteString(path);
    return rc;
}

}  // namespace

namespace library_handlers {

bool PlugFolderRequests(CRequestTable& t) {
    bool ok = t.Plug(VaultRequest::GetLiteratureFolder, GetLiteratureFolder);
    ok &= t.Plug(VaultRequest::GetCategoryInfo, GetCategoryInfo);
    ok &= t.Plug(VaultRequest::GetLiteraNumFromCategory, GetLiteraNumFromCategory);
    ok &= t.Plug(VaultRequest::GetVunCategoryTree, GetVunCategoryTree);
    ok &= t.Plug(VaultRequest::GetFolderNumFromCategory, GetFolderNumFromCategory);
    ok &= t.Plug(VaultRequest::GetAllSubCategorys, GetAllSubCategorys);
    ok &= t.Plug(VaultRequest::AddCategory, AddCategory);
    ok &= t.Plug(VaultRequest::UpdateCategory, UpdateCategory);
    ok &= t.Plug(VaultRequest::DeleteCategory, DeleteCategory);
    ok &= t.Plug(VaultRequest::GetAllContainedCategory, GetAllContainedCategory);
    ok &= t.Plug(VaultRequest::GetVunAllContainedCategory, GetVunAllContainedCategory);
    ok &= t.Plug(VaultRequest::GetCategoryFullPath, GetCategoryFullPath);
    return ok;
}

}  // namespace library_handlers
