#pragma once
// CMysqlLocalSrv: the data server's request server on localhost port 7995 (plus the port
// offset of the root). It serves every accepted connection, cuts its bytes into request
// frames, dispatches each frame to the handler of its request id and sends the reply, then
// the notice the handler prepared.
//
// Who hears a notice: the connections of each client kind recorded (a connection has sent a
// request). A process that registers (10131) hears the notices on its registration's
// connection, so of a kind with registered connections only those get them, each once (two
// add-ins that registered both hear them, and the main program's import over eight pooled
// connections gets one copy of each, not nine). Of a kind that no connection registered,
// every connection gets them (a client hands on those of one of its connections), so clients
// that never register still hear them. A connection that has sent no request hears none.
//
// Threads: the socket server's accept thread, and one thread per connection that receives and
// runs that connection's requests one after another (so the number of open connections is not
// bounded by a thread pool). Notices are queued into the outboxes of their target connections
// under the connection table's lock and written by each connection's writer, so a client that
// stops reading delays nobody else (Code/RecordVault/Server/ConnectionOutbox.h).
//
// Notices go to the connections in batches where they come together: the notices of the adds
// that were stored in one transaction (JoinedBatches) go out together once each of those adds
// has its reply made, and broadcasts that threads make at once are handed to each connection
// in one post (one wake of its writer, one write). Each requester still gets its reply before
// its own notice (its reply's place is kept in its outbox), every connection gets the notices
// in one order, and a notice is posted before the request that caused it ends.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Code/RecordVault/Server/ConnectionOutbox.h"
#include "Code/RecordVault/Server/DataSendHelper.h"
#include "Code/RecordVault/Server/MsgSyncHelper.h"
#include "Common/Socket/CDataRecvHelper.h"
#include "Common/Socket/CSocketServer.h"
#include "Common/Socket/SocketHandlers.h"
#include "Header/NetCourier/IWebServiceNotify.h"
#include "Header/Records/SharedRecords.h"

// One connection of the table.
struct SRecvHelper {
    explicit SRecvHelper(IDataRecvNotify* target, SOCKET s) : assembler(std::make_shared<CDataRecvHelper>(target)), outbox(s) {}

    // -1 until the first request; then the client kind word of the latest request
    // (1 main program, 2 Word add-in, 4 download service, 8 web-access process).
    std::atomic<int32_t> clientKind{-1};
    // The connection carried a registration (10131): its process hears the notices on it.
    std::atomic<bool> registered{false};
    std::shared_ptr<CDataRecvHelper> assembler;
    CConnectionOutbox outbox;
};

class CMysqlLocalSrv : public ISocketServerHandler, public IDataRecvNotify, public IWebServiceNotify {
public:
    CMysqlLocalSrv();
    ~CMysqlLocalSrv();
    CMysqlLocalSrv(const CMysqlLocalSrv&) = delete;
    CMysqlLocalSrv& operator=(const CMysqlLocalSrv&) = delete;

    // The request server of the process while one exists (handlers reach the connection
    // table through it), else null.
    static CMysqlLocalSrv* Instance();

    // 0 when the listener is open, 1 when not. Called once.
    int Start(LPCWSTR host, LPCWSTR port, int family, int type, DWORD flags);

    // The connection table.
    void SetClientKind(SOCKET s, int32_t kind);
    // Every connection but `asking` whose client kind shares a bit with the mask (a connection
    // that has sent no request matches every mask), ascending; returns the count.
    int GetRegistClients(int32_t mask, SOCKET asking, std::vector<std::shared_ptr<SClientInfo>>& out);

    // The connection carried a registration (10131); a connection without an entry is ignored.
    void SetRegistered(SOCKET s);

    // Sends a notice to the connections that hear notices (above), the requester's included.
    // The notice must not change afterwards.
    void BroadcastNotice(std::shared_ptr<CDataSendHelper> notice);
    // The notice (null: none) of the item at `place` of a batch of `together` items stored in
    // one transaction (JoinedBatches::Result); once every item of the batch has come, their
    // notices are broadcast together, in the items' order.
    void BroadcastWithBatch(uint64_t batch, size_t together, size_t place, std::shared_ptr<CDataSendHelper> notice);
    // Sends a notice to the connection of `s` alone; false when it has no table entry.
    bool SendNoticeTo(SOCKET s, std::shared_ptr<CDataSendHelper> notice);
    // Sends a notice to the connections of client kind `kind` that hear notices (the notices
    // meant for the main program); false when there is none.
    bool SendNoticeToKind(int32_t kind, std::shared_ptr<CDataSendHelper> notice);

    // The notices sent for the plug-in HTTP service (result 0, sequence number 0).
    void NotifyBrowserImport(const SLiteratureInfo& literature);
    void NotifyAttachFileCopied(const std::wstring& literatureGuid, const std::wstring& unitGuid,
                                const std::wstring& destination);

    // ISocketServerHandler
    void OnAddConnection(CSocketWrap& server, SOCKET connection) override;
    void OnRemoveConnection(CSocketWrap& server, SOCKET connection) override;
    void OnBytesReceived(CSocketWrap& server, const BYTE* bytes, DWORD count, SOCKET connection) override;
    void OnConnectionFailure(CSocketWrap& server, SOCKET connection) override;

    // IDataRecvNotify: dispatches one request frame (cursor behind its length word).
    void OnFullDataReceived(CMsgBuffer& frame, SOCKET connection) override;

    void OnReceive(const BYTE* bytes, DWORD count, SOCKET connection);

    // The web sync this server owns (started once the listener is open).
    MsgSyncHelper& SyncHelper() { return m_sync; }

    // IWebServiceNotify: ends of the web sync's file transfers (Code/RecordVault/Server/WebFileNotify.cpp).
    void OnUploadFileNotify(const std::wstring& filePath, std::shared_ptr<SAdjunctInfo>& adjunct,
                            std::shared_ptr<SWebApiResult>& result) override;
    void OnDownloadFileNotify(const std::wstring& filePath, std::shared_ptr<SAdjunctInfo>& adjunct,
                              std::shared_ptr<SWebApiResult>& result) override;
    // Records a failed upload in `file_transfer`; the main program hears of codes 1000 to 1002.
    void NotifyUploadFailed(const std::wstring& user, const std::wstring& filePath, int adjunctType,
                            const std::wstring& literatureGuid, const std::wstring& adjunctGuid,
                            const std::wstring& noteGuid, int errorCode, const std::wstring& message);
    // Forgets a transfer row (the main program hears of it with code 1004).
    void NotifyTransferInfoDeleted(const std::wstring& user, const std::wstring& filePath);
    // One copy of the literature record per ordinary unit that holds it, each with the file
    // path of its unit; the number of copies.
    int CollectLiteratureUnits(std::vector<std::shared_ptr<SLiteratureInfo>>& out, const std::wstring& user,
                               const std::wstring& literatureGuid);

private:
    std::shared_ptr<SRecvHelper> Entry(SOCKET s);
    void Forget(SOCKET s);
    void PostLocked(const std::shared_ptr<SRecvHelper>& target, const std::shared_ptr<const CDataSendHelper>& notice);
    // Queues the sealed notices for every connection and posts what is queued, unless a thread
    // that held the table's lock meanwhile has posted them along with its own.
    void BroadcastAll(std::vector<std::shared_ptr<const CDataSendHelper>> notices);
    // Posts the queued broadcasts to the connections that hear notices; under the table's lock.
    void PostBroadcastsLocked();
    // The client kinds that have a registered connection, and whether a connection hears
    // notices with these; under the table's lock.
    std::vector<int32_t> RegisteredKindsLocked() const;
    static bool HearsNotices(const SRecvHelper& entry, const std::vector<int32_t>& registeredKinds);

    CSocketServer m_listener;
    bool m_networkStarted = false;

    std::mutex m_tableLock;
    std::map<SOCKET, std::shared_ptr<SRecvHelper>> m_table;  // ascending socket values

    // Broadcasts queued and not yet posted, and the count of all ever queued (under
    // m_broadcastLock, which is taken alone or inside m_tableLock); the count posted (under
    // m_tableLock).
    std::mutex m_broadcastLock;
    std::vector<std::shared_ptr<const CDataSendHelper>> m_broadcasts;
    uint64_t m_broadcastsQueued = 0;
    uint64_t m_broadcastsPosted = 0;

    // The batches whose items have not all come yet: how many have, and their notices by place.
    struct SBatchNotices {
        size_t come = 0;
        std::vector<std::shared_ptr<const CDataSendHelper>> notices;
    };
    std::mutex m_batchLock;
    std::map<uint64_t, SBatchNotices> m_batches;

    // Last member: destroyed first, after the destructor has stopped its threads.
    MsgSyncHelper m_sync;
};
