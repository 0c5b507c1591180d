#pragma once
// The requests the data server serves on port 7995: one entry per served request of the list
// in Header/RecordVault/VaultRequests.inc, with the notice its handler may send and one handler
// slot. Handlers are plugged into their slots before the request server starts; an id without
// an entry, or whose slot is empty, is answered as an id without a handler.
//
// Every handler has one form: it gets the request's context, reads its arguments from the
// frame through it in request order (a request that ends early throws the record stream's
// error and changes nothing), appends its outputs to the reply and returns its result code
// (0 success). A handler that announces a change writes its notice with BeginNotice and
// appends the payload; the dispatcher sends the notice after the reply.
//
// The handlers that read their arguments, make one storage call and reply what it filled in
// are rows of one template (RequestRows.h); the others are functions of their own.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Code/RecordVault/Server/DataSendHelper.h"
#include "Header/RecordVault/VaultRequests.h"
#include "Platform/Net/WinSockBase.h"

struct SRequestEntry;

// Where a request whose change was stored in one transaction with those of other requests
// (JoinedBatches::Result) sits in that batch: its notice goes out with theirs.
struct SBatchSeat {
    uint64_t batch = 0;  // 0: none
    size_t together = 1;
    size_t place = 0;
};

// One request as its handler sees it.
class CRequestContext {
public:
    CRequestContext(const SRequestEntry& entry, CMsgBuffer& request, CDataSendHelper& reply,
                    CDataSendHelper& notice, SOCKET socket, int32_t sequence);

    CMsgBuffer& request;      // the arguments, cursor behind the request header
    CDataSendHelper& reply;   // cursor behind the reply header
    CDataSendHelper& notice;  // holds the notice's length word
    bool broadcast = false;   // set: the notice is whole and goes out after the reply
    const SOCKET socket;      // the requesting connection
    const int32_t sequence;   // the request's sequence number
    SBatchSeat* batchSeat = nullptr;  // set by the dispatcher when it can send notices together

    VaultRequest Request() const;
    // The notice of the request's row, 0 for none.
    int32_t NoticeId() const;

    // The next argument: a wide string, an int32, a list of wide strings, or such a list as a
    // set (duplicates merge).
    std::wstring Ws();
    int32_t I32();
    std::vector<std::wstring> WsList();
    std::set<std::wstring> WsSet();

    // Writes the row's notice id, `result` and the sequence number behind the notice's length
    // word and raises `broadcast`; the caller appends the payload.
    CDataSendHelper& BeginNotice(int32_t result);
    // The request's change was stored in one batch with others; called as soon as the batch
    // has answered (the request's notice, or its absence, then completes that batch's).
    void SitInBatch(uint64_t batch, size_t together, size_t place);

private:
    const SRequestEntry& m_entry;
};

using RequestHandler = std::function<int(CRequestContext& request)>;

struct SRequestEntry {
    int32_t id;
    VaultRequest request;
    int32_t notice;    // the notice the handler may send, 0 for none
    const char* name;  // the request's name in the list
    RequestHandler handler;

    bool HasHandler() const { return static_cast<bool>(handler); }
};

class CRequestTable {
public:
    // The process's table.
    static CRequestTable& Instance();

    // The entry of a served id, null for every other id.
    const SRequestEntry* Find(int32_t id) const;
    const std::vector<SRequestEntry>& Entries() const { return m_entries; }

    // Puts a handler into the slot of `request`. False when the data server does not serve it.
    // Not synchronised: plug before the server starts.
    bool Plug(VaultRequest request, RequestHandler handler);

    CRequestTable(const CRequestTable&) = delete;
    CRequestTable& operator=(const CRequestTable&) = delete;

private:
    CRequestTable();

    std::vector<SRequestEntry> m_entries;  // ascending ids
    int32_t m_firstId = 0;
    std::vector<int16_t> m_index;          // id - m_firstId -> entry, -1
};
