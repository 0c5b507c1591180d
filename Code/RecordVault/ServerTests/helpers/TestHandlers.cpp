// The data server with test handlers in a few request slots, for the tests of the dispatcher
// and of the notices (the real handlers of these ids are not part of this build):
//   10138 (B)  copies the rest of the request into notice 10214 (result 0, the request's
//              sequence number); reply: header only
//   10136 (E)  two words and a payload; notice 10194 with them goes out before the reply,
//              which carries the two words
//   10132 (C)  reply: the connection's socket value, then the list of SClientInfo of
//              GetRegistClients for the kind mask the request carries
//   10030 (A)  writes the output word 77 and fails with 0x20001F49
//   10039 (B)  prepares notice 10169, sets the broadcast flag, then reads past the request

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
    ok &= t.Plug(10138, RequestHandlerB([](CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice,
                                           int32_t seq) {
        notice.WriteInt32(10214).WriteInt32(0).WriteInt32(seq);
        CopyRest(req, notice);
        broadcast = true;
        return 0;
    }));
    ok &= t.Plug(10136, RequestHandlerE([](CMsgBuffer& req, CDataSendHelper& reply, int32_t&, bool& broadcast,
                                           CDataSendHelper& notice, int32_t seq) {
        int32_t first = req.ReadInt32();
        int32_t second = req.ReadInt32();
        notice.WriteInt32(10194).WriteInt32(0).WriteInt32(seq).WriteInt32(first).WriteInt32(second);
        CopyRest(req, notice);
        reply.WriteInt32(first).WriteInt32(second);
        broadcast = true;
        return 0;
    }));
    ok &= t.Plug(10132, RequestHandlerC([](CMsgBuffer& req, CDataSendHelper& reply, SOCKET s) {
        int32_t mask = req.ReadInt32();
        std::vector<std::shared_ptr<SClientInfo>> clients;
        CMysqlLocalSrv::Instance()->GetRegistClients(mask, s, clients);
        reply.WriteInt32(static_cast<int32_t>(s));
        WriteVector(reply, clients);
        return 0;
    }));
    ok &= t.Plug(10030, RequestHandlerA([](CMsgBuffer&, CDataSendHelper& reply) {
        reply.WriteInt32(77);
        return 0x20001F49;
    }));
    ok &= t.Plug(10039, RequestHandlerB([](CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice,
                                           int32_t seq) {
        notice.WriteInt32(10169).WriteInt32(0).WriteInt32(seq);
        broadcast = true;
        req.SetCursor(req.GetLength());
        return req.ReadInt32();
    }));
    if (!ok) return 70;
    return wmain();
}
