// Folder requests: folder records, counts, subfolders, folder changes and full paths.

#include <memory>
#include <set>
#include <vector>

#include "Code/RecordVault/Server/HandlerSupport.h"
#include "Code/RecordVault/Server/HandlersLibrary.h"
#include "Code/RecordVault/Server/RequestCodecs.h"
#include "Code/RecordVault/Server/RequestRows.h"
#include "Code/RecordVault/Server/RequestTable.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Common/Stream/RecordCodec.h"

using namespace handler_support;
using namespace request_rows;

namespace {

// Table name given to the upload tasks of the add, change and delete handlers below.
constexpr const wchar_t kFolderTable[] = L"category";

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
    // The counts carry a length word of their own, separate from that of the folder list. Three
    // folders holding 5, 0 and 2 records give the three folder records, then the words 3, 5, 0, 2.
    rq.reply.WriteInt32(static_cast<int32_t>(counts.size()));
    for (int n : counts) rq.reply.WriteInt32(n);
    return 0;
}

int GetAllSubCategorys(CRequestContext& rq) {
    // The set serves as argument and result: the sent keys go into the storage call, and the same
    // set, as the call leaves it, is written to the reply.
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
    // Read with the other arguments before anything is stored, though it decides only whether a
    // notice goes out at the end.
    int32_t announce = rq.I32();
    int rc = DBClient::Instance()->AddCategory(folder, vun, user);
    if (rc != 0) return rc;
    // Queued only after the folder was stored, and with the key the record holds after that call.
    QueueTask(kTaskAdd, kFolderTable, folder->sCategoryGuid, L"", user, vun);
    // The unit and user of the request replace those in the sent record, so the reply and the
    // notice carry the same values. This has to happen before either is written.
    folder->sVunGuid = vun;
    folder->sUserId = user;
    WriteLiteratureFolder(rq.reply, *folder);
    // With announce 0 the folder is still stored, queued for upload and returned to the caller;
    // only the broadcast is left out.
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
    // A copy, because the record that owns this text is handed to GetCategoryInfo to be filled
    // again, and the key is needed both during that call and for the task after it.
    const std::wstring key = folder->sCategoryGuid;
    // The folder is read back so that the notice shows the stored record instead of the sent one.
    // The change is already made at this point, so a failed read does not return early: the notice
    // goes out with that code as its result, the task is queued, and the caller gets the same
    // code.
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
    // The notice repeats the five arguments in request order. It is begun only after the storage
    // call succeeded, so a failed deletion is neither announced nor queued.
    rq.BeginNotice(0)
        .WriteString(folder)
        .WriteString(text)
        .WriteString(vun)
        .WriteString(user)
        .WriteInt32(toRecycleBin);
    // The task is a delete whatever toRecycleBin says; that choice is passed on in the notice but
    // not in the task.
    QueueTask(kTaskDelete, kFolderTable, folder, L"", user, vun);
    return 0;
}

}  // namespace

namespace library_handlers {

bool PlugFolderRequests(CRequestTable& t) {
    using D = DBClient;
    // Rows naming a plain function use the handlers above, which send notices, queue tasks or
    // build their reply by hand. The other rows are made from a storage method and a list of
    // argument kinds, so a change to that method's parameters must be matched in its row.
    static constexpr SRequestRow kRows[] = {
        {VaultRequest::GetLiteratureFolder,
         ShapedAs<&D::GetLiteratureFolder, Order<1, 0, 2, 3>, WsArg, WsArg, WsArg, I32Arg>},
        {VaultRequest::GetCategoryInfo, Shaped<&D::GetCategoryInfo, Skip<WsArg>, WsArg, WsArg, I32Arg, Fixed<1>>},
        {VaultRequest::GetLiteraNumFromCategory, Shaped<&D::GetLiteraNumFromCategory, WsArg, WsArg>},
        {VaultRequest::GetVunCategoryTree, GetVunCategoryTree},
        {VaultRequest::GetFolderNumFromCategory, Shaped<&D::GetFolderNumFromCategory, WsArg, WsArg>},
        {VaultRequest::GetAllSubCategorys, GetAllSubCategorys},
        {VaultRequest::AddCategory, AddCategory},
        {VaultRequest::UpdateCategory, UpdateCategory},
        {VaultRequest::DeleteCategory, DeleteCategory},
        {VaultRequest::GetAllContainedCategory,
         ShapedAs<&D::GetAllContainedCategory, Order<1, 0, 2>, WsArg, WsArg, I32Arg>},
        {VaultRequest::GetVunAllContainedCategory, Shaped<&D::GetVunAllContainedCategory, WsArg, WsArg, WsArg, I32Arg>},
        {VaultRequest::GetCategoryFullPath,
         Shaped<&D::GetCategoryFullPath, WsArg, WsArg, WsArg, I32Arg, I32Arg, I32Arg>},
    };
    return PlugRows(t, kRows);
}

}  // namespace library_handlers
