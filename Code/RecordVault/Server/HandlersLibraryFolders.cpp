// Folder requests (10017 to 10028).

#include <memory>
#include <set>
#include <vector>

#include "Code/RecordVault/Server/HandlerSupport.h"
#include "Code/RecordVault/Server/HandlersLibrary.h"
#include "Code/RecordVault/Server/RequestCodecs.h"
#include "Code/RecordVault/Server/RequestTable.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Header/Records/RecordCodec.h"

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

int GetLiteratureFolder(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring text = Ws(req);
    std::wstring parent = Ws(req);
    int32_t mask = I32(req);
    std::vector<std::shared_ptr<SLiteratureFolder>> folders;
    int rc = DBClient::Instance()->GetLiteratureFolder(folders, text, vun, parent, mask);
    if (rc == 0) WriteVector(reply, folders);
    return rc;
}

int GetCategoryInfo(CMsgBuffer& req, CDataSendHelper& reply) {
    Ws(req);  // not used
    std::wstring user = Ws(req);
    std::wstring folder = Ws(req);
    int32_t mask = I32(req);
    auto record = std::make_shared<SLiteratureFolder>();
    int rc = DBClient::Instance()->GetCategoryInfo(record, user, folder, mask, 1);
    if (rc == 0) WriteLiteratureFolder(reply, *record);
    return rc;
}

int GetLiteraNumFromCategory(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring user = Ws(req);
    std::wstring folder = Ws(req);
    int count = 0;
    int rc = DBClient::Instance()->GetLiteraNumFromCategory(count, user, folder);
    return CountReply(rc, count, reply);
}

int GetFolderNumFromCategory(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring user = Ws(req);
    std::wstring parent = Ws(req);
    int count = 0;
    int rc = DBClient::Instance()->GetFolderNumFromCategory(count, user, parent);
    return CountReply(rc, count, reply);
}

int GetAllSubCategorys(CMsgBuffer& req, CDataSendHelper& reply) {
    std::set<std::wstring> keys = WsSet(req);
    std::wstring parent = Ws(req);
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int32_t includeRecycled = I32(req);
    int32_t recursive = I32(req);
    int rc = DBClient::Instance()->GetAllSubCategorys(keys, parent, vun, user, includeRecycled, recursive);
    if (rc == 0) WriteStringMap(reply, keys);
    return rc;
}

int AddCategory(CMsgBuffer& req, CDataSendHelper& reply, bool& broadcast, CDataSendHelper& notice, int32_t seq) {
    auto folder = std::make_shared<SLiteratureFolder>();
    ReadLiteratureFolder(req, *folder);
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int32_t announce = I32(req);
    int rc = DBClient::Instance()->AddCategory(folder, vun, user);
    if (rc != 0) return rc;
    QueueTask(kTaskAdd, kFolderTable, folder->sCategoryGuid, L"", user, vun);
    folder->sVunGuid = vun;
    folder->sUserId = user;
    WriteLiteratureFolder(reply, *folder);
    if (announce != 0) WriteLiteratureFolder(BeginNotice(notice, broadcast, 10157, 0, seq), *folder);
    return 0;
}

int UpdateCategory(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice, int32_t seq) {
    auto folder = std::make_shared<SLiteratureFolder>();
    ReadLiteratureFolder(req, *folder);
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    DBClient* db = DBClient::Instance();
    int rc = db->UpdateCategory(folder, user);
    if (rc != 0) return rc;
    const std::wstring key = folder->sCategoryGuid;
    rc = db->GetCategoryInfo(folder, user, key, -1, 1);
    WriteLiteratureFolder(BeginNotice(notice, broadcast, 10158, rc, seq), *folder);
    QueueTask(kTaskChange, kFolderTable, key, L"", user, vun);
    return rc;
}

int DeleteCategory(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice, int32_t seq) {
    std::wstring folder = Ws(req);
    std::wstring text = Ws(req);
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int32_t toRecycleBin = I32(req);
    int rc = DBClient::Instance()->DeleteCategory(folder, text, vun, user, toRecycleBin);
    if (rc != 0) return rc;
    BeginNotice(notice, broadcast, 10159, 0, seq)
        .WriteString(folder)
        .WriteString(text)
        .WriteString(vun)
        .WriteString(user)
        .WriteInt32(toRecycleBin);
    QueueTask(kTaskDelete, kFolderTable, folder, L"", user, vun);
    return 0;
}

int GetAllContainedCategory(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring literature = Ws(req);
    std::wstring user = Ws(req);
    int32_t includeRecycled = I32(req);
    std::vector<std::wstring> keys;
    return KeysReply(DBClient::Instance()->GetAllContainedCategory(keys, user, literature, includeRecycled), keys,
                     reply);
}

int GetVunAllContainedCategory(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    std::wstring literature = Ws(req);
    int32_t includeRecycled = I32(req);
    std::vector<std::wstring> keys;
    return KeysReply(DBClient::Instance()->GetVunAllContainedCategory(keys, vun, user, literature, includeRecycled),
                     keys, reply);
}

int GetCategoryFullPath(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    std::wstring folder = Ws(req);
    int32_t includeRecycled = I32(req);
    int32_t withVunName = I32(req);
    int32_t withOwnName = I32(req);
    std::wstring path;
    int rc = DBClient::Instance()->GetCategoryFullPath(path, vun, user, folder, includeRecycled, withVunName,
                                                       withOwnName);
    if (rc == 0) reply.WriteString(path);
    return rc;
}

}  // namespace

namespace library_handlers {

bool PlugFolderRequests(CRequestTable& t) {
    bool ok = t.Plug(10017, RequestHandlerA(GetLiteratureFolder));
    ok &= t.Plug(10018, RequestHandlerA(GetCategoryInfo));
    ok &= t.Plug(10019, RequestHandlerA(GetLiteraNumFromCategory));
    ok &= t.Plug(10020, RequestHandlerA(GetFolderNumFromCategory));
    ok &= t.Plug(10021, RequestHandlerA(GetAllSubCategorys));
    ok &= t.Plug(10022, RequestHandlerB(AddCategory));
    ok &= t.Plug(10023, RequestHandlerB(UpdateCategory));
    ok &= t.Plug(10024, RequestHandlerB(DeleteCategory));
    ok &= t.Plug(10026, RequestHandlerA(GetAllContainedCategory));
    ok &= t.Plug(10027, RequestHandlerA(GetVunAllContainedCategory));
    ok &= t.Plug(10028, RequestHandlerA(GetCategoryFullPath));
    return ok;
}

}  // namespace library_handlers
