// Client, user and relay requests: registration, the registered clients, login times, client
// notices and the relays, whose notice carries their payload as decoded.

#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "Code/RecordVault/Server/HandlerSupport.h"
#include "Code/RecordVault/Server/HandlersLibrary.h"
#include "Code/RecordVault/Server/MysqlLocalSrv.h"
#include "Code/RecordVault/Server/RequestCodecs.h"
#include "Code/RecordVault/Server/RequestRows.h"
#include "Code/RecordVault/Server/RequestTable.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Common/Stream/RecordCodec.h"

using namespace handler_support;
using namespace request_rows;

namespace {

int RegistClient(CRequestContext& rq) {
    SClientInfo client;
    ReadClientInfo(rq.request, client);
    // The socket is taken from the connection, replacing whatever ReadClientInfo left in the
    // field, so the record in the notice names the connection the request arrived on.
    client.nSocket = static_cast<int32_t>(rq.socket);
    // From now on its process hears the notices on this connection (its own 10212 included).
    if (CMysqlLocalSrv* server = CMysqlLocalSrv::Instance()) server->SetRegistered(rq.socket);
    // The record goes into the notice only; the reply gets no outputs from this handler.
    WriteClientInfo(rq.BeginNotice(0), client);
    return 0;
}

int GetRegistClients(CRequestContext& rq) {
    int32_t mask = rq.I32();
    std::vector<std::shared_ptr<SClientInfo>> clients;
    // Without a server instance the list stays empty, and the request still succeeds with an empty
    // list in its reply.
    if (CMysqlLocalSrv* server = CMysqlLocalSrv::Instance()) server->GetRegistClients(mask, rq.socket, clients);
    WriteVector(rq.reply, clients);
    return 0;
}

int GetUserLoginTime(CRequestContext& rq) {
    std::wstring user = rq.Ws();
    std::wstring time;
    int rc = DBClient::Instance()->GetUserLoginTime(user, time);
    // The time is written only on success; otherwise the storage call's code is returned and the
    // reply stays without outputs.
    if (rc == 0) rq.reply.WriteString(time);
    return rc;
}

int SendClientNotice(CRequestContext& rq) {
    int32_t first = rq.I32();
    int32_t second = rq.I32();
    rq.BeginNotice(0).WriteInt32(first).WriteInt32(second);
    // The payload goes unread; a notice that cannot hold it carries the two words alone.
    if (DWORD rest = rq.request.GetRemaining()) rq.notice.WriteBytes(rq.request.ReadBytes(rest), rest);
    // The reply repeats the two words but not the payload, which travels in the notice alone.
    rq.reply.WriteInt32(first).WriteInt32(second);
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
// Unlike the other parts this one can change what it relays: duplicates merge and the texts leave
// in the set's sorted order, so the notice may hold fewer texts than the request did.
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

// Parts lists the payload's fields in the order they travel. Relay<Text, Int,
// Records<SViewKnowledgeInfo>> reads a string, an int32 and a list of records, then writes those
// three to the notice in the same order. A new kind of part needs a default constructor, Read and
// a const Write.
template <class... Parts>
int Relay(CRequestContext& rq) {
    std::tuple<Parts...> parts;
    // A fold over the comma operator runs left to right, which keeps the reads in field order;
    // passing the reads as function arguments would not guarantee that.
    std::apply([&](auto&... p) { (p.Read(rq.request), ...); }, parts);
    // The notice is begun only once every part is decoded, so a request that ends early throws
    // before a broadcast is raised.
    rq.BeginNotice(0);
    std::apply([&](const auto&... p) { (p.Write(rq.notice), ...); }, parts);
    return 0;
}

}  // namespace

namespace library_handlers {

bool PlugClientRequests(CRequestTable& t) {
    // The template arguments of a relay row are its wire format: swapping or dropping one changes
    // both what is read and what the notice carries. RelayNotice10219, for example, takes two
    // strings, an int32 and then literature records.
    static constexpr SRequestRow kRows[] = {
        {VaultRequest::RegistClient, RegistClient},
        {VaultRequest::GetRegistClients, GetRegistClients},
        {VaultRequest::GetUserLoginTime, GetUserLoginTime},
        {VaultRequest::SendClientNotice, SendClientNotice},
        {VaultRequest::RelayNotice10214, Relay<Text, Records<SLibraryLabelInfo>>},
        {VaultRequest::RelayNotice10215, Relay<Text, Text, Records<SLibraryColumnInfo>>},
        {VaultRequest::RelayNotice10216, Relay<Text, Text, Records<SLibraryChildColumnInfo>>},
        {VaultRequest::RelayNotice10217, Relay<Text, Text, Records<SLiteratureInfo>>},
        {VaultRequest::RelayNotice10218, Relay<Text, Records<SSubjectLibColumnInfo>>},
        {VaultRequest::RelayNotice10219, Relay<Text, Text, Int, Records<SLiteratureInfo>>},
        {VaultRequest::RelayCommentResult, Relay<TextSet, Int, Records<SCommentInfo>>},
        {VaultRequest::RelayNotice10221, Relay<Text, Records<SKnowledgeCategoryInfo>>},
        {VaultRequest::RelayNotice10222, Relay<Text, Int, Records<SViewKnowledgeInfo>>},
    };
    return PlugRows(t, kRows);
}

}  // namespace library_handlers
