/*
 * Takes typed values off a request, starts a notice and wraps a change as an upload task, so that
 * the handlers share one way of doing each. The reads consume the request at its cursor, so a
 * handler must call them in the order the fields were sent.
 */
#include "Code/RecordVault/Server/HandlerSupport.h"

#include <memory>

#include "Code/RecordVault/Server/RequestCodecs.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Header/Records/SharedRecords.h"

namespace handler_support {

std::wstring Ws(CMsgBuffer& request) {
    std::wstring s;
    request.ReadString(s);
    return s;
}

int32_t I32(CMsgBuffer& request) { return request.ReadInt32(); }

std::vector<std::wstring> WsList(CMsgBuffer& request) {
    std::vector<std::wstring> out;
    ReadVector(request, out);
    return out;
}

std::set<std::wstring> WsSet(CMsgBuffer& request) {
    // Reads through WsList, so its count rule holds here too; a sent list b, a, b comes back as
    // the set {a, b}, sorted.
    std::vector<std::wstring> list = WsList(request);
    return std::set<std::wstring>(list.begin(), list.end());
}

CDataSendHelper& BeginNotice(CDataSendHelper& notice, bool& broadcast, int32_t id, int32_t result, int32_t sequence) {
    // The notice starts small (most requests announce nothing): room for a record now.
    notice.Reserve(CDataSendHelper::kInitialCapacity);
    // These three words precede the payload, so a caller may append only after this returns; the
    // returned reference lets it chain those writes.
    notice.WriteInt32(id).WriteInt32(result).WriteInt32(sequence);
    broadcast = true;
    return notice;
}

void QueueTask(int32_t operation, const wchar_t* table, const std::wstring& key, const std::wstring& param,
               const std::wstring& user, const std::wstring& vunId) {
    auto task = std::make_shared<TaskUpload>();
    task->nOperationType = operation;
    task->sTableName = table;
    task->sGuid = key;
    task->sParam = param;
    task->sUserId = user;
    task->sVunGuid = vunId;
    DBClient::Instance()->AddWebSyncTask(task);
}


}  // namespace handler_support
