// The data server with test handlers in a few request slots, for the tests of the dispatcher
// and of the notices (the real handlers of these ids are not in this build):
//   10138 RelayNotice10214      copies the rest of the request into notice 10214 (result 0, the request's
//                               sequence number); reply: header only
//   10136 SendClientNotice      two words and a payload; notice 10194 with them goes out before the reply,
//                               which carries the two words
//   10132 GetRegistClients      reply: the connection's socket value, then the list of SClientInfo of
//                               GetRegistClients for the kind mask the request carries
//   10030 GetLiteratureInfo     writes the output word 77 and fails with 0x20001F49
//   10039 DeleteLiterature      prepares notice 10169, sets the broadcast flag, then reads past the request

#include <string>
#include <vector>

#include "Code/RecordVault/Server/MysqlLocalSrv.h"
#include "Code/RecordVault/Server/RequestCodecs.h"
#include "Code/RecordVault/Server/RequestTable.h"
#include "Code/RecordVault/Server/ZyMysqlSrv.h"

namespace {

void CopyRest(CMsgBuffer& from, CMsgBuffer& to) {
    DWORD n = from.GetRemaining();
    if (n > 0) to.WriteBytes(from.ReadBytes(n), n);
}

}  // namespace

int main() {
    CRequestTable& t = CRequestTable::Instance();
    bool ok = true;
    ok &= t.Plug(VaultRequest::RelayNotice10214, [](CRequestContext& rq) {
        rq.notice.WriteInt32(10214).WriteInt32(0).WriteInt32(rq.sequence);
        CopyRest(rq.request, rq.notice);
        rq.broadcast = true;
        return 0;
    });
    ok &= t.Plug(VaultRequest::SendClientNotice, [](CRequestContext& rq) {
        int32_t first = rq.request.ReadInt32();
        int32_t second = rq.request.ReadInt32();
        rq.notice.WriteInt32(10194).WriteInt32(0).WriteInt32(rq.sequence).WriteInt32(first).WriteInt32(second);
        CopyRest(rq.request, rq.notice);
        rq.reply.WriteInt32(first).WriteInt32(second);
        rq.broadcast = true;
        return 0;
    });
    ok &= t.Plug(VaultRequest::GetRegistClients, [](CRequestContext& rq) {
        int32_t mask = rq.request.ReadInt32();
        std::vector<std::shared_ptr<SClientInfo>> clients;
        CMysqlLocalSrv::Instance()->GetRegistClients(mask, rq.socket, clients);
        rq.reply.WriteInt32(static_cast<int32_t>(rq.socket));
        WriteVector(rq.reply, clients);
        return 0;
    });
    ok &= t.Plug(VaultRequest::GetLiteratureInfo, [](CRequestContext& rq) {
        rq.reply.WriteInt32(77);
        return 0x20001F49;
    });
    ok &= t.Plug(VaultRequest::DeleteLiterature, [](CRequestContext& rq) {
        rq.notice.WriteInt32(10169).WriteInt32(0).WriteInt32(rq.sequence);
        rq.broadcast = true;
        rq.request.SetCursor(rq.request.GetLength());
        return rq.request.ReadInt32();
    });
    if (!ok) return 70;
    return wmain();
}
