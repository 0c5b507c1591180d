// Learning-unit requests.

#include <memory>
#include <vector>

#include "Code/RecordVault/Server/HandlerSupport.h"
#include "Code/RecordVault/Server/HandlersLibrary.h"
#include "Code/RecordVault/Server/RequestCodecs.h"
#include "Code/RecordVault/Server/RequestTable.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Common/Stream/RecordCodec.h"

using namespace handler_support;

namespace {

constexpr const wchar_t kVunTable[] = L"vun_info";

using Units = std::vector<std::shared_ptr<SVunInfo>>;

int UnitsReply(int rc, const Units& units, CDataSendHelper& reply) {
    if (rc == 0) WriteVector(reply, units);
    return rc;
}

int GetAllVun(CRequestContext& rq) {
    std::wstring user = rq.Ws();
    int32_t mask = rq.I32();
    Units units;
    return UnitsReply(DBClient::Instance()->GetAllVun(units, user, mask, 0), units, rq.reply);
}

int GetAllOpenedVun(CRequestContext& rq) {
    std::wstring user = rq.Ws();
    int32_t mask = rq.I32();
    Units units;
    return UnitsReply(DBClient::Instance()->GetAllOpenedVun(units, user, mask), units, rq.reply);
}

int GetAllRecycleVun(CRequestContext& rq) {
    std::wstring user = rq.Ws();
    int32_t mask = rq.I32();
    Units units;
    return UnitsReply(DBClient::Instance()->GetAllRecycleVun(units, user, mask), units, rq.reply);
}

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

int GetVunUserId(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring owner;
    int rc = DBClient::Instance()->GetVunUserId(owner, vun);
    if (rc == 0) rq.reply.WriteString(owner);
    return rc;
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

int GetVun(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    int32_t mask = rq.I32();
    int32_t includeRecycled = rq.I32();
    auto unit = std::make_shared<SVunInfo>();
    int rc = DBClient::Instance()->GetVun(unit, vun, user, mask, includeRecycled);
    if (rc == 0) WriteVunInfo(rq.reply, *unit);
    return rc;
}

int GetAllVunByLiterature(CRequestContext& rq) {
    std::wstring user = rq.Ws();
    std::wstring literature = rq.Ws();
    Units units;
    return UnitsReply(DBClient::Instance()->GetAllVunByLiterature(units, user, literature), units, rq.reply);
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
    bool ok = t.Plug(VaultRequest::GetAllVun, GetAllVun);
    ok &= t.Plug(VaultRequest::GetAllOpenedVun, GetAllOpenedVun);
    ok &= t.Plug(VaultRequest::GetAllRecycleVun, GetAllRecycleVun);
    ok &= t.Plug(VaultRequest::RestoreRecycleVun, RestoreRecycleVun);
    ok &= t.Plug(VaultRequest::DeleteRecycleVun, DeleteRecycleVun);
    ok &= t.Plug(VaultRequest::DeleteOpenedVun, DeleteOpenedVun);
    ok &= t.Plug(VaultRequest::GetVunUserId, GetVunUserId);
    ok &= t.Plug(VaultRequest::AddVun, AddVun);
    ok &= t.Plug(VaultRequest::UpdateVun, UpdateVun);
    ok &= t.Plug(VaultRequest::UpdateVunPos, UpdateVunPos);
    ok &= t.Plug(VaultRequest::GetVun, GetVun);
    ok &= t.Plug(VaultRequest::GetAllVunByLiterature, GetAllVunByLiterature);
    ok &= t.Plug(VaultRequest::NotifyVunChanged, NotifyVunChanged);
    ok &= t.Plug(VaultRequest::DeleteOpenedVunQuiet, DeleteOpenedVunQuiet);
    return ok;
}

}  // namespace library_handlers
