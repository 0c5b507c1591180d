// Client, user and relay requests (10131, 10132, 10134, 10136, 10138 to 10146).

#include <memory>
#include <set>
#include <tuple>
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

int RegistClient(CMsgBuffer& req, CDataSendHelper&, SOCKET socket, bool& broadcast, CDataSendHelper& notice,
                 int32_t seq) {
    SClientInfo client;
    ReadClientInfo(req, client);
    client.nSocket = static_cast<int32_t>(socket);
    WriteClientInfo(BeginNotice(notice, broadcast, 10212, 0, seq), client);
    return 0;
}

int GetRegistClients(CMsgBuffer& req, CDataSendHelper& reply, SOCKET socket) {
    int32_t mask = I32(req);
    std::vector<std::shared_ptr<SClientInfo>> clients;
    if (CMysqlLocalSrv* server = CMysqlLocalSrv::Instance()) server->GetRegistClients(mask, socket, clients);
    WriteVector(reply, clients);
    return 0;
}

int GetUserLoginTime(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring user = Ws(req);
    std::wstring time;
    int rc = DBClient::Instance()->GetUserLoginTime(user, time);
    if (rc == 0) reply.WriteString(time);
    return rc;
}

int SendClientNotice(CMsgBuffer& req, CDataSendHelper& reply, int32_t&, bool& broadcast, CDataSendHelper& notice,
                     int32_t seq) {
    int32_t first = I32(req);
    int32_t second = I32(req);
    BeginNotice(notice, broadcast, 10194, 0, seq).WriteInt32(first).WriteInt32(second);
    // The payload goes unread; a notice that cannot hold it carries the two words alone.
    if (DWORD rest = req.GetRemaining()) notice.WriteBytes(req.ReadBytes(rest), rest);
    reply.WriteInt32(first).WriteInt32(second);
    return 0;
}

// The parts of a relay's payload, decoded and written again in the same order.
struct Text {
    std::wstring value;
    void Read(CMsgBuffer& b) { b.ReadString(value); }
    void Write(CMsgBuffer& b) const { b.WriteString(value); }
};
struct Int {
    int32_t value = 0;
    void Read(CMsgBuffer& b) { value = b.ReadInt32(); }
    void Write(CMsgBuffer& b) const { b.WriteInt32(value); }
};
struct TextSet {
    std::set<std::wstring> value;
    void Read(CMsgBuffer& b) { value = WsSet(b); }
    void Write(CMsgBuffer& b) const { WriteStringMap(b, value); }
};
template <class T>
struct Records {
    std::vector<std::shared_ptr<T>> value;
    void Read(CMsgBuffer& b) { ReadVector(b, value); }
    void Write(CMsgBuffer& b) const { WriteVector(b, value); }
};

template <int32_t NoticeId, class... Parts>
int Relay(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice, int32_t seq) {
    std::tuple<Parts...> parts;
    std::apply([&](auto&... p) { (p.Read(req), ...); }, parts);
    BeginNotice(notice, broadcast, NoticeId, 0, seq);
    std::apply([&](const auto&... p) { (p.Write(notice), ...); }, parts);
    return 0;
}

}  // namespace

namespace library_handlers {

bool PlugClientRequests(CRequestTable& t) {
    bool ok = t.Plug(10131, RequestHandlerD(RegistClient));
    ok &= t.Plug(10132, RequestHandlerC(GetRegistClients));
    ok &= t.Plug(10134, RequestHandlerA(GetUserLoginTime));
    ok &= t.Plug(10136, RequestHandlerE(SendClientNotice));
    ok &= t.Plug(10138, RequestHandlerB(Relay<10214, Text, Records<SLibraryLabelInfo>>));
    ok &= t.Plug(10139, RequestHandlerB(Relay<10215, Text, Text, Records<SLibraryColumnInfo>>));
    ok &= t.Plug(10140, RequestHandlerB(Relay<10216, Text, Text, Records<SLibraryChildColumnInfo>>));
    ok &= t.Plug(10141, RequestHandlerB(Relay<10217, Text, Text, Records<SLiteratureInfo>>));
    ok &= t.Plug(10142, RequestHandlerB(Relay<10218, Text, Records<SSubjectLibColumnInfo>>));
    ok &= t.Plug(10143, RequestHandlerB(Relay<10219, Text, Text, Int, Records<SLiteratureInfo>>));
    ok &= t.Plug(10144, RequestHandlerB(Relay<10220, TextSet, Int, Records<SCommentInfo>>));
    ok &= t.Plug(10145, RequestHandlerB(Relay<10221, Text, Records<SKnowledgeCategoryInfo>>));
    ok &= t.Plug(10146, RequestHandlerB(Relay<10222, Text, Int, Records<SViewKnowledgeInfo>>));
    return ok;
}

}  // namespace library_handlers
