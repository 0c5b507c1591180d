// Learning-unit requests.

#include <memory>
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

constexpr const wchar_t kVunTable[] = L"vun_info";

// The unit changes of RestoreRecycleVun, DeleteRecycleVun and DeleteOpenedVun: the storage
// call, then the notice of the request (unit key, user) and the task.
template <class Change>
int UnitChange(CRequestContext& rq, int32_t operation, Change change) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    int rc = change(vun, user);
    if (rc != 0) return rc;
    rq.BeginNotice(0).WriteString(vun).WriteString(user);
    QueueTask(operation, kVunTable, vun, L"", user, vun);
    return 0;
}

int RestoreRecycleVun(CRequestContext& rq) {
    return UnitChange(rq, kTaskRestore, [](const std::wstring& v, const std::wstring& u) {
        return DBClient::Instance()->RestoreRecycleVun(v, u);
    });
}

int DeleteRecycleVun(CRequestContext& rq) {
    // Removing a unit for good travels as a change of its row.
    return UnitChange(rq, kTaskChange, [](const std::wstring& v, const std::wstring& u) {
        return DBClient::Instance()->DeleteRecycleVun(v, u);
    });
}

int DeleteOpenedVun(CRequestContext& rq) {
    return UnitChange(rq, kTaskDelete, [](const std::wstring& v, const std::wstring& u) {
        return DBClient::Instance()->DeleteOpenedVun(v, u, 1);
    });
}

int AddVun(CRequestContext& rq) {
    auto unit = std::make_shared<SVunInfo>();
    ReadVunInfo(rq.request, *unit);
    std::wstring user = rq.Ws();
    int32_t echo = rq.I32();
    int32_t announce = rq.I32();
    std::wstring key;
    int rc = DBClient::Instance()->AddVun(unit, user, key);
    if (rc != 0) return rc;
    QueueTask(kTaskAdd, kVunTable, key, L"", user, key);
    unit->sVunGuid = key;
    unit->sUserId = user;
    WriteVunInfo(rq.reply, *unit);
    if (announce != 0) WriteVunInfo(rq.BeginNotice(0), *unit).WriteInt32(echo);
    return 0;
}

int UpdateVun(CRequestContext& rq) {
    auto unit = std::make_shared<SVunInfo>();
    ReadVunInfo(rq.request, *unit);
    std::wstring user = rq.Ws();
    DBClient* db = DBClient::Instance();
    int rc = db->UpdateVun(unit, user);
    if (rc != 0) return rc;
    const std::wstring key = unit->sVunGuid;
    // The notice carries the unit as stored, or as sent when it cannot be read back.
    rc = db->GetVun(unit, key, user, -1, 0);
    WriteVunInfo(rq.BeginNotice(rc), *unit).WriteString(user);
    QueueTask(kTaskChange, kVunTable, key, L"", user, key);
    return rc;
}

int UpdateVunPos(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring after = rq.Ws();
    std::wstring user = rq.Ws();
    int32_t first = rq.I32();
    int32_t second = rq.I32();
    int rc = DBClient::Instance()->UpdateVunPos(vun, after, user);
    rq.BeginNotice(rc)
        .WriteString(vun)
        .WriteString(after)
        .WriteString(user)
        .WriteInt32(first)
        .WriteInt32(second);
    return rc;
}

int NotifyVunChanged(CRequestContext& rq) {
    std::wstring first = rq.Ws();
    std::wstring second = rq.Ws();
    rq.BeginNotice(0).WriteString(first).WriteString(second);
    return 0;
}

int DeleteOpenedVunQuiet(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    int rc = DBClient::Instance()->DeleteOpenedVun(vun, user, 0);
    if (rc != 0) return rc;
    QueueTask(kTaskDelete, kVunTable, vun, L"", user, vun);
    return 0;
}

}  // namespace

namespace library_handlers {

bool PlugUnitRequests(CRequestTable& t) {
    using D = DBClient;
    static constexpr SRequestRow kRows[] = {
        {VaultRequest::GetAllVun, Shaped<&D::GetAllVun, WsArg, I32Arg, Fixed<0>>},
        {VaultRequest::GetAllOpenedVun, Shaped<&D::GetAllOpenedVun, WsArg, I32Arg>},
        {VaultRequest::GetAllRecycleVun, Shaped<&D::GetAllRecycleVun, WsArg, I32Arg>},
        {VaultRequest::RestoreRecycleVun, RestoreRecycleVun},
        {VaultRequest::DeleteRecycleVun, DeleteRecycleVun},
        {VaultRequest::DeleteOpenedVun, DeleteOpenedVun},
        {VaultRequest::GetVunUserId, Shaped<&D::GetVunUserId, WsArg>},
        {VaultRequest::AddVun, AddVun},
        {VaultRequest::UpdateVun, UpdateVun},
        {VaultRequest::UpdateVunPos, UpdateVunPos},
        {VaultRequest::GetVun, Shaped<&D::GetVun, WsArg, WsArg, I32Arg, I32Arg>},
        {VaultRequest::GetAllVunByLiterature, Shaped<&D::GetAllVunByLiterature, WsArg, WsArg>},
        {VaultRequest::NotifyVunChanged, NotifyVunChanged},
        {VaultRequest::DeleteOpenedVunQuiet, DeleteOpenedVunQuiet},
    };
    return PlugRows(t, kRows);
}

}  // namespace library_handlers
