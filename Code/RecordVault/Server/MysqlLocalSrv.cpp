#include "Code/RecordVault/Server/MysqlLocalSrv.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <utility>

#include "Common/Log/DetailLog.h"
#include "Code/RecordVault/Server/RequestTable.h"
#include "Code/RecordVault/Server/ServiceHooks.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/DatabaseTurn.h"
#include "Header/RecordVault/VaultNotices.h"
#include "Common/Stream/RecordCodec.h"
#include "Platform/Net/WinSock2.h"
#include "Platform/System/Error.h"
#include "Platform/System/SysInfo.h"

namespace {

// Each connection gets a thread of its own for its whole life.
BOOL StartConnectionThread(LPTHREAD_START_ROUTINE function, PVOID context, ULONG /*flags*/) {
    try {
        std::thread([function, context] { function(context); }).detach();
        return TRUE;
    } catch (const std::system_error&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

std::atomic<CMysqlLocalSrv*> g_server{nullptr};

// The entry of the connection whose bytes this thread is dispatching.
thread_local SRecvHelper* t_dispatching = nullptr;
thread_local SOCKET t_dispatchingSocket = INVALID_SOCKET;

// The entry of the connection this thread serves: a connection's thread adds it, receives all
// its bytes and removes it, so its receives need not look it up in the shared table.
thread_local std::shared_ptr<SRecvHelper> t_served;
thread_local SOCKET t_servedSocket = INVALID_SOCKET;

}  // namespace

CMysqlLocalSrv::CMysqlLocalSrv() {
    m_listener.SetLoopPerConnection(&StartConnectionThread);
    WSADATA data;
    int rc = WSAStartup(0x0202, &data);
    if (rc != 0) {
        CXLOG_ERR(L"WSAStartup 失败,返回值为%d", rc);
    } else {
        m_networkStarted = true;
    }
    m_listener.SetHandler(this);
    g_server.store(this);
}

CMysqlLocalSrv* CMysqlLocalSrv::Instance() { return g_server.load(); }

CMysqlLocalSrv::~CMysqlLocalSrv() {
    CMysqlLocalSrv* self = this;
    g_server.compare_exchange_strong(self, nullptr);
    m_sync.StopHelper();
    // Ends the accept thread, which ends every connection and waits for their threads.
    m_listener.Stop(INFINITE);
    m_listener.SetHandler(nullptr);
    if (m_networkStarted) WSACleanup();
    DetachWebServiceNotify(this);
}

int CMysqlLocalSrv::Start(LPCWSTR host, LPCWSTR port, int family, int type, DWORD flags) {
    VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"启动监听服务\r\n");
    if (!m_networkStarted || !m_listener.Start(host, port, family, type, flags)) {
        DWORD e = GetLastError();
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"启动监听服务失败\r\n");
        CXLOG_ERR(L"the request server cannot listen on %s:%s (error %u)", host, port, static_cast<unsigned>(e));
        return 1;
    }
    VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"启动监听服务完成\r\n");
    VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"启动同步\r\n");
    m_sync.StartHelper();
    VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"启动同步完成\r\n");
    VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"注册webservice服务\r\n");
    AttachWebServiceNotify(this);
    VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"连接webservice服务\r\n");
    ConnectToWebServer();
    VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"连接webservice服务完成\r\n");
    return 0;
}

// ---- connection table ------------------------------------------------------------------

void CMysqlLocalSrv::OnAddConnection(CSocketWrap&, SOCKET connection) {
    OutputDebugStringW(L"收到连接! ");
    std::lock_guard<std::mutex> g(m_tableLock);
    if (m_table.count(connection)) return;
    auto entry = std::make_shared<SRecvHelper>(this, connection);
    m_table.emplace(connection, entry);
    t_served = std::move(entry);
    t_servedSocket = connection;
}

void CMysqlLocalSrv::Forget(SOCKET s) {
    if (t_servedSocket == s) {
        t_served.reset();
        t_servedSocket = INVALID_SOCKET;
    }
    std::shared_ptr<SRecvHelper> gone;
    {
        std::lock_guard<std::mutex> g(m_tableLock);
        auto it = m_table.find(s);
        if (it == m_table.end()) return;
        gone = std::move(it->second);
        m_table.erase(it);
    }
    // Before the socket is closed: nothing is written to it afterwards.
    gone->outbox.Close();
}

void CMysqlLocalSrv::OnRemoveConnection(CSocketWrap&, SOCKET connection) { Forget(connection); }

void CMysqlLocalSrv::OnConnectionFailure(CSocketWrap&, SOCKET connection) { Forget(connection); }

std::shared_ptr<SRecvHelper> CMysqlLocalSrv::Entry(SOCKET s) {
    std::lock_guard<std::mutex> g(m_tableLock);
    auto it = m_table.find(s);
    return it == m_table.end() ? nullptr : it->second;
}

void CMysqlLocalSrv::OnBytesReceived(CSocketWrap&, const BYTE* bytes, DWORD count, SOCKET connection) {
    OnReceive(bytes, count, connection);
}

void CMysqlLocalSrv::OnReceive(const BYTE* bytes, DWORD count, SOCKET connection) {
    std::shared_ptr<SRecvHelper> entry = t_servedSocket == connection ? t_served : Entry(connection);
    if (!entry) return;
    struct Scope {
        SRecvHelper* entry;
        SOCKET s;
        Scope(SRecvHelper* e, SOCKET c) : entry(t_dispatching), s(t_dispatchingSocket) {
            t_dispatching = e;
            t_dispatchingSocket = c;
        }
        ~Scope() {
            t_dispatching = entry;
            t_dispatchingSocket = s;
        }
    } scope(entry.get(), connection);
    // An exception of a request (its arguments ran out, a reply could not grow) ends the
    // connection: the socket server's receive loop catches it and closes the connection.
    try {
        entry->assembler->Append(bytes, count, connection);
    } catch (const CMsgBufferError& e) {
        CXLOG_WARN(L"a request on connection %d could not be read (%hs): no reply, the connection is closed",
                   static_cast<int>(connection), e.what());
        throw;
    }
}

void CMysqlLocalSrv::SetClientKind(SOCKET s, int32_t kind) {
    // The kind seldom changes: the connection being dispatched keeps it without the table's lock.
    if (t_dispatchingSocket == s && t_dispatching && t_dispatching->clientKind.load() == kind) return;
    std::lock_guard<std::mutex> g(m_tableLock);
    auto it = m_table.find(s);
    if (it != m_table.end()) it->second->clientKind = kind;
}

void CMysqlLocalSrv::SetRegistered(SOCKET s) {
    std::lock_guard<std::mutex> g(m_tableLock);
    auto it = m_table.find(s);
    if (it != m_table.end()) it->second->registered = true;
}

std::vector<int32_t> CMysqlLocalSrv::RegisteredKindsLocked() const {
    std::vector<int32_t> kinds;
    for (const auto& [s, entry] : m_table) {
        const int32_t kind = entry->clientKind;
        if (entry->registered && kind >= 0 && std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
            kinds.push_back(kind);
    }
    return kinds;
}

bool CMysqlLocalSrv::HearsNotices(const SRecvHelper& entry, const std::vector<int32_t>& registeredKinds) {
    const int32_t kind = entry.clientKind;
    if (kind < 0) return false;
    return entry.registered || std::find(registeredKinds.begin(), registeredKinds.end(), kind) == registeredKinds.end();
}

int CMysqlLocalSrv::GetRegistClients(int32_t mask, SOCKET asking, std::vector<std::shared_ptr<SClientInfo>>& out) {
    std::lock_guard<std::mutex> g(m_tableLock);
    for (const auto& [s, entry] : m_table) {
        if (s == asking || (entry->clientKind & mask) == 0) continue;
        auto info = std::make_shared<SClientInfo>();
        info->nVersion = 1;
        info->nSocket = static_cast<int32_t>(s);
        info->nClientKind = entry->clientKind;
        out.push_back(std::move(info));
    }
    return static_cast<int>(out.size());
}

// ---- notices ---------------------------------------------------------------------------

void CMysqlLocalSrv::PostLocked(const std::shared_ptr<SRecvHelper>& target,
                                const std::shared_ptr<const CDataSendHelper>& notice) {
    // Queuing never blocks; a connection that cannot take it is shut down by its outbox.
    target->outbox.Post(notice);
}

void CMysqlLocalSrv::PostBroadcastsLocked() {
    std::vector<std::shared_ptr<const CDataSendHelper>> notices;
    {
        std::lock_guard<std::mutex> g(m_broadcastLock);
        if (m_broadcasts.empty()) return;
        notices.swap(m_broadcasts);
        m_broadcastsPosted = m_broadcastsQueued;
    }
    const std::vector<int32_t> registered = RegisteredKindsLocked();
    for (const auto& [s, entry] : m_table)
        if (HearsNotices(*entry, registered)) entry->outbox.PostAll(notices);
}

void CMysqlLocalSrv::BroadcastAll(std::vector<std::shared_ptr<const CDataSendHelper>> notices) {
    if (notices.empty()) return;
    uint64_t last;
    {
        std::lock_guard<std::mutex> g(m_broadcastLock);
        for (auto& notice : notices) m_broadcasts.push_back(std::move(notice));
        last = m_broadcastsQueued += notices.size();
    }
    // Posted under the table's lock, so every connection sees the notices in one order.
    std::lock_guard<std::mutex> g(m_tableLock);
    if (m_broadcastsPosted < last) PostBroadcastsLocked();
}

void CMysqlLocalSrv::BroadcastNotice(std::shared_ptr<CDataSendHelper> notice) {
    if (!notice || notice->GetLength() < 4) return;
    notice->SealLength();
    std::vector<std::shared_ptr<const CDataSendHelper>> one;
    one.push_back(std::move(notice));
    BroadcastAll(std::move(one));
}

void CMysqlLocalSrv::BroadcastWithBatch(uint64_t batch, size_t together, size_t place,
                                        std::shared_ptr<CDataSendHelper> notice) {
    if (notice && notice->GetLength() >= 4) {
        notice->SealLength();
    } else {
        notice.reset();
    }
    if (batch == 0 || together <= 1 || place >= together) return BroadcastNotice(std::move(notice));
    std::vector<std::shared_ptr<const CDataSendHelper>> notices;
    {
        std::lock_guard<std::mutex> g(m_batchLock);
        SBatchNotices& waiting = m_batches[batch];
        if (waiting.notices.empty()) waiting.notices.resize(together);
        waiting.notices[place] = std::move(notice);
        if (++waiting.come < together) return;
        for (auto& n : waiting.notices)
            if (n) notices.push_back(std::move(n));
        m_batches.erase(batch);
    }
    BroadcastAll(std::move(notices));
}

bool CMysqlLocalSrv::SendNoticeTo(SOCKET s, std::shared_ptr<CDataSendHelper> notice) {
    if (!notice || notice->GetLength() < 4) return false;
    notice->SealLength();
    std::shared_ptr<const CDataSendHelper> frame = std::move(notice);
    std::lock_guard<std::mutex> g(m_tableLock);
    PostBroadcastsLocked();
    auto it = m_table.find(s);
    if (it == m_table.end()) return false;
    return it->second->outbox.Post(frame);
}

bool CMysqlLocalSrv::SendNoticeToKind(int32_t kind, std::shared_ptr<CDataSendHelper> notice) {
    if (!notice || notice->GetLength() < 4) return false;
    notice->SealLength();
    std::shared_ptr<const CDataSendHelper> frame = std::move(notice);
    bool sent = false;
    std::lock_guard<std::mutex> g(m_tableLock);
    PostBroadcastsLocked();
    const std::vector<int32_t> registered = RegisteredKindsLocked();
    for (const auto& [s, entry] : m_table) {
        if (entry->clientKind != kind || !HearsNotices(*entry, registered)) continue;
        PostLocked(entry, frame);
        sent = true;
    }
    return sent;
}

void CMysqlLocalSrv::NotifyBrowserImport(const SLiteratureInfo& literature) {
    auto notice = std::make_shared<CDataSendHelper>();
    notice->WriteInt32(0).WriteInt32(VaultNoticeId(VaultNotice::AddLiterature)).WriteInt32(0).WriteInt32(0);
    WriteLiteratureInfo(*notice, literature);
    notice->WriteString(L"BroswerImport").WriteString(L"BroswerImport");
    BroadcastNotice(std::move(notice));
}

void CMysqlLocalSrv::NotifyAttachFileCopied(const std::wstring& literatureGuid, const std::wstring& unitGuid,
                                            const std::wstring& destination) {
    auto notice = std::make_shared<CDataSendHelper>();
    notice->WriteInt32(0).WriteInt32(VaultNoticeId(VaultNotice::UpdateLiteraturePath)).WriteInt32(0).WriteInt32(0);
    notice->WriteString(literatureGuid).WriteString(unitGuid).WriteString(destination);
    BroadcastNotice(std::move(notice));
}

// ---- dispatch --------------------------------------------------------------------------

void CMysqlLocalSrv::OnFullDataReceived(CMsgBuffer& frame, SOCKET connection) {
    // A header word beyond the frame throws 242, which ends the connection without a reply.
    int32_t requestId = frame.ReadInt32();
    int32_t zeroWord = frame.ReadInt32();
    int32_t sequence = frame.ReadInt32();
    int32_t clientKind = frame.ReadInt32();
    SetClientKind(connection, clientKind);

    // A block the allocator keeps at hand for its size (most replies are a few words; a record
    // list grows it).
    CDataSendHelper reply(1024);
    reply.WriteInt32(0).WriteInt32(requestId).WriteInt32(0).WriteInt32(sequence);
    // Room for the length word only: the handler's BeginNotice makes room for what it announces.
    auto notice = std::make_shared<CDataSendHelper>(16);
    notice->WriteInt32(0);
    bool broadcast = false;
    // A request stored in one batch with others: the batch's notices wait for its own, so it
    // comes, with a notice or without, however the request ends.
    struct SSeat : SBatchSeat {
        CMysqlLocalSrv* server;
        explicit SSeat(CMysqlLocalSrv* s) : server(s) {}
        bool Taken() const { return batch != 0; }
        void Come(std::shared_ptr<CDataSendHelper> n) {
            const SBatchSeat seat = *this;
            batch = 0;
            server->BroadcastWithBatch(seat.batch, seat.together, seat.place, std::move(n));
        }
        ~SSeat() {
            if (Taken()) Come(nullptr);
        }
    } seat(this);

    int result = zeroWord;
    const SRequestEntry* entry = CRequestTable::Instance().Find(requestId);
    const bool handled = entry && entry->HasHandler();
    if (handled) {
        CRequestContext request(*entry, frame, reply, *notice, connection, sequence);
        request.batchSeat = &seat;
        DatabaseTurn turn;
        DBClient::TakeDiskFull();
        result = entry->handler(request);
        // A statement that failed for want of room on the disk: the answer names the cause.
        if (DBClient::TakeDiskFull() && result == DB_ERR_QUERY_FAILED) result = DB_ERR_DISK_FULL;
        broadcast = request.broadcast;
        // What the reply confirms is on disk before the reply goes out.
        DBClient::Instance()->MakeCommitsDurable();
    }
    if (result != 0) SetLastError(static_cast<DWORD>(result));

    std::shared_ptr<SRecvHelper> own;
    SRecvHelper* target = t_dispatchingSocket == connection ? t_dispatching : nullptr;
    if (!target) {
        own = Entry(connection);
        target = own.get();
    }
    if (handled && entry->request == VaultRequest::SendClientNotice && result == 0 && broadcast) {
        // This notice reaches the others before its sender's reply.
        BroadcastNotice(std::move(notice));
        broadcast = false;
    }
    if (seat.Taken()) {
        // Its notice may go out with the batch's before this reply does: the reply keeps its
        // place ahead of it.
        if (broadcast && target) target->outbox.KeepReplyPlace();
        seat.Come(broadcast ? std::move(notice) : nullptr);
        broadcast = false;
    }
    DWORD end = reply.GetCursor();
    reply.SetCursor(8);
    reply.WriteInt32(result);
    reply.SetCursor(end);
    if (target) target->outbox.SendReply(reply);
    if (broadcast) BroadcastNotice(std::move(notice));
}
