#pragma once
// The request ids of port 7995: for every served id its argument set, the notice its handler
// may send and one handler slot. Handlers are plugged into their slots before the request
// server starts; an id whose slot is empty is answered as an id without a handler.

#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

#include "Code/RecordVault/Server/DataSendHelper.h"
#include "Platform/Net/WinSockBase.h"

// The argument sets the dispatcher calls handlers with.
enum class ArgSet { A, B, C, D, E, F, G };

// Every handler returns its result code (0 success). `request` stands behind the request
// header, `reply` behind the reply header; a handler that sets `broadcast` has written a
// whole notice (id, result, sequence number, payload) behind the notice's length word.
using RequestHandlerA = std::function<int(CMsgBuffer& request, CDataSendHelper& reply)>;
using RequestHandlerB = std::function<int(CMsgBuffer& request, CDataSendHelper& reply, bool& broadcast,
                                          CDataSendHelper& notice, int32_t sequence)>;
using RequestHandlerC = std::function<int(CMsgBuffer& request, CDataSendHelper& reply, SOCKET socket)>;
using RequestHandlerD = std::function<int(CMsgBuffer& request, CDataSendHelper& reply, SOCKET socket,
                                          bool& broadcast, CDataSendHelper& notice, int32_t sequence)>;
using RequestHandlerE = std::function<int(CMsgBuffer& request, CDataSendHelper& reply, int32_t& requestId,
                                          bool& broadcast, CDataSendHelper& notice, int32_t sequence)>;
using RequestHandlerF = std::function<int(CMsgBuffer& request, CDataSendHelper& reply, CDataSendHelper& notice,
                                          bool& broadcast)>;
using RequestHandlerG = std::function<int(CMsgBuffer& request, CDataSendHelper& reply, SOCKET socket,
                                          CDataSendHelper& notice, bool& broadcast)>;

using RequestHandler = std::variant<std::monostate, RequestHandlerA, RequestHandlerB, RequestHandlerC,
                                    RequestHandlerD, RequestHandlerE, RequestHandlerF, RequestHandlerG>;

struct SRequestEntry {
    int32_t id;
    ArgSet args;
    int32_t notice;            // the notice the handler may send, 0 for none
    const wchar_t* operation;  // the client operation that sends the request
    RequestHandler handler;

    bool HasHandler() const { return handler.index() != 0; }
};

class CRequestTable {
public:
    static constexpr int32_t kFirstId = 10001;
    static constexpr int32_t kLastId = 10229;
    // The id clients send to test the connection; it has no handler.
    static constexpr int32_t kConnectionTest = 10001;
    // The request whose notice goes out before its reply.
    static constexpr int32_t kSendClientNotice = 10136;

    // The process's table.
    static CRequestTable& Instance();

    // The entry of a served id, null for every other id.
    const SRequestEntry* Find(int32_t id) const;
    const std::vector<SRequestEntry>& Entries() const { return m_entries; }

    // Puts a handler into the slot of `id`. False when the id is not served or the handler's
    // argument set is not the id's. Not synchronised: plug before the server starts. Pass
    // lambdas as their RequestHandlerX (those of D and E convert into each other).
    bool Plug(int32_t id, RequestHandlerA handler);
    bool Plug(int32_t id, RequestHandlerB handler);
    bool Plug(int32_t id, RequestHandlerC handler);
    bool Plug(int32_t id, RequestHandlerD handler);
    bool Plug(int32_t id, RequestHandlerE handler);
    bool Plug(int32_t id, RequestHandlerF handler);
    bool Plug(int32_t id, RequestHandlerG handler);

    CRequestTable(const CRequestTable&) = delete;
    CRequestTable& operator=(const CRequestTable&) = delete;

private:
    CRequestTable();
    bool PlugAs(int32_t id, ArgSet args, RequestHandler handler);

    std::vector<SRequestEntry> m_entries;                      // ascending ids
    std::vector<int16_t> m_index;                              // id - kFirstId -> entry, -1
};
