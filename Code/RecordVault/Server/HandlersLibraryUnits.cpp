// Learning-unit requests (10002 to 10016).

#include <memory>
#include <vector>

#include "Code/RecordVault/Server/HandlerSupport.h"
#include "Code/RecordVault/Server/HandlersLibrary.h"
#include "Code/RecordVault/Server/RequestCodecs.h"
#include "Code/RecordVault/Server/RequestTable.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Header/Records/RecordCodec.h"

using namespace handler_support;

namespace {

constexpr const wchar_t kVunTable[] = L"vun_info";

using Units = std::vector<std::shared_ptr<SVunInfo>>;

int UnitsReply(int rc, const Units& units, CDataSendHelper& reply) {
    if (rc == 0) WriteVector(reply, units);
    return rc;
}

int GetAllVun(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring user = Ws(req);
    int32_t mask = I32(req);
    Units units;
    return UnitsReply(DBClient::Instance()->GetAllVun(units, user, mask, 0), units, reply);
}

int GetAllOpenedVun(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring user = Ws(req);
    int32_t mask = I32(req);
    Units units;
    return UnitsReply(DBClient::Instance()->GetAllOpenedVun(units, user, mask), units, reply);
}

int GetAllRecycleVun(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring user = Ws(req);
    int32_t mask = I32(req);
    Units units;
    return UnitsReply(DBClient::Instance()->GetAllRecycleVun(units, user, mask), units, reply);
}

// The unit changes of 10005 to 10007: the storage call, then notice (unit key, user) and task.
template <class Change>
int UnitChange(CMsgBuffer& req, bool& broadcast, CDataSendHelper& notice, int32_t seq, int32_t noticeId,
               int32_t operation, Change change) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int rc = change(vun, user);
    if (rc != 0) return rc;
    BeginNotice(notice, broadcast, noticeId, 0, seq).WriteString(vun).WriteString(user);
    QueueTask(operation, kVunTable, vun, L"", user, vun);
    return 0;
}

int RestoreRecycleVun(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice, int32_t seq) {
    return UnitChange(req, broadcast, notice, seq, 10152, kTaskRestore, [](const std::wstring& v, const std::wstring& u) {
        return DBClient::Instance()->RestoreRecycleVun(v, u);
    });
}

int DeleteRecycleVun(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice, int32_t seq) {
    // Removing a unit for good travels as a change of its row.
    return UnitChange(req, broadcast, notice, seq, 10153, kTaskChange, [](const std::wstring& v, const std::wstring& u) {
        return DBClient::Instance()->DeleteRecycleVun(v, u);
    });
}

int DeleteOpenedVun(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice, int32_t seq) {
    return UnitChange(req, broadcast, notice, seq, 10149, kTaskDelete, [](const std::wstring& v, const std::wstring& u) {
        return DBClient::Instance()->DeleteOpenedVun(v, u, 1);
    });
}

int GetVunUserId(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring owner;
    int rc = DBClient::Instance()->GetVunUserId(owner, vun);
    if (rc == 0) reply.WriteString(owner);
    return rc;
}

int AddVun(CMsgBuffer& req, CDataSendHelper& reply, bool& broadcast, CDataSendHelper& notice, int32_t seq) {
    auto unit = std::make_shared<SVunInfo>();
    ReadVunInfo(req, *unit);
    std::wstring user = Ws(req);
    int32_t echo = I32(req);
    int32_t announce = I32(req);
    std::wstring key;
    int rc = DBClient::Instance()->AddVun(unit, user, key);
    if (rc != 0) return rc;
    QueueTask(kTaskAdd, kVunTable, key, L"", user, key);
    unit->sVunGuid = key;
    unit->sUserId = user;
    WriteVunInfo(reply, *unit);
    if (announce != 0) WriteVunInfo(BeginNotice(notice, broadcast, 10147, 0, seq), *unit).WriteInt32(echo);
    return 0;
}

int UpdateVun(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice, int32_t seq) {
    auto unit = std::make_shared<SVunInfo>();
    ReadVunInfo(req, *unit);
    std::wstring user = Ws(req);
    DBClient* db = DBClient::Instance();
    int rc = db->UpdateVun(unit, user);
    if (rc != 0) return rc;
    const std::wstring key = unit->sVunGuid;
    // The notice carries the unit as stored, or as sent when it cannot be read back.
    rc = db->GetVun(unit, key, user, -1, 0);
    WriteVunInfo(BeginNotice(notice, broadcast, 10150, rc, seq), *unit).WriteString(user);
    QueueTask(kTaskChange, kVunTable, key, L"", user, key);
    return rc;
}

int UpdateVunPos(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice, int32_t seq) {
    std::wstring vun = Ws(req);
    std::wstring after = Ws(req);
    std::wstring user = Ws(req);
    int32_t first = I32(req);
    int32_t second = I32(req);
    int rc = DBClient::Instance()->UpdateVunPos(vun, after, user);
    BeginNotice(notice, broadcast, 10151, rc, seq)
        .WriteString(vun)
        .WriteString(after)
        .WriteString(user)
        .WriteInt32(first)
        .WriteInt32(second);
    return rc;
}

int GetVun(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int32_t mask = I32(req);
    int32_t includeRecycled = I32(req);
    auto unit = std::make_shared<SVunInfo>();
    int rc = DBClient::Instance()->GetVun(unit, vun, user, mask, includeRecycled);
    if (rc == 0) WriteVunInfo(reply, *unit);
    return rc;
}

int GetAllVunByLiterature(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring user = Ws(req);
    std::wstring literature = Ws(req);
    Units units;
    return UnitsReply(DBClient::Instance()->GetAllVunByLiterature(units, user, literature), units, reply);
}

int NotifyVunChanged(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice, int32_t seq) {
    std::wstring first = Ws(req);
    std::wstring second = Ws(req);
    BeginNotice(notice, broadcast, 10156, 0, seq).WriteString(first).WriteString(second);
    return 0;
}

int DeleteOpenedVunQuiet(CMsgBuffer& req, CDataSendHelper&) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int rc = DBClient::Instance()->DeleteOpenedVun(vun, user, 0);
    if (rc != 0) return rc;
    QueueTask(kTaskDelete, kVunTable, vun, L"", user, vun);
    return 0;
}

}  // namespace

namespace library_handlers {

bool PlugUnitRequests(CRequestTable& t) {
    bool ok = t.Plug(10002, RequestHandlerA(GetAllVun));
    ok &= t.Plug(10003, RequestHandlerA(GetAllOpenedVun));
    ok &= t.Plug(10004, RequestHandlerA(GetAllRecycleVun));
    ok &= t.Plug(10005, RequestHandlerB(RestoreRecycleVun));
    ok &= t.Plug(10006, RequestHandlerB(DeleteRecycleVun));
    ok &= t.Plug(10007, RequestHandlerB(DeleteOpenedVun));
    ok &= t.Plug(10008, RequestHandlerA(GetVunUserId));
    ok &= t.Plug(10009, RequestHandlerB(AddVun));
    ok &= t.Plug(10010, RequestHandlerB(UpdateVun));
    ok &= t.Plug(10011, RequestHandlerB(UpdateVunPos));
    ok &= t.Plug(10012, RequestHandlerA(GetVun));
    ok &= t.Plug(10014, RequestHandlerA(GetAllVunByLiterature));
    ok &= t.Plug(10015, RequestHandlerB(NotifyVunChanged));
    ok &= t.Plug(10016, RequestHandlerA(DeleteOpenedVunQuiet));
    return ok;
}

}  // namespace library_handlers
