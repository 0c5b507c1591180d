// CDataRecvMiddle: construction, the connection pool, the start of the data server, the
// request transport and the error texts.
#include "Code/Switchboard/CDataRecvMiddle.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwctype>

#include "Code/Switchboard/ClientSettings.h"
#include "Code/Switchboard/NoticeWnd.h"
#include "Common/Log/CxLog.h"
#include "Common/Stream/RecordCodec.h"
#include "Platform/Net/WinSock2.h"
#include "Platform/Base/Root.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Path.h"
#include "Platform/System/Process.h"
#include "Platform/System/Shell.h"
#include "Platform/System/Sync.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/NoCase.h"
#include "Platform/Window/Window.h"
#include "Platform/System/CaughtException.h"

namespace {

constexpr int kDataServerPort = 7995;
constexpr wchar_t kReadyMutex[] = L"Global\\DataSrvDBStart";
constexpr wchar_t kInstanceMutex[] = L"Global\\RecordVault.exe";
constexpr DWORD kLaunchPollMs = 100;
// A cold start on a loaded machine takes far longer than the 10 s a fixed wait gave it; a start
// is waited for while the data server runs (or another start of it does), up to this limit.
constexpr DWORD kLaunchLimitMs = 300000;
constexpr auto kReplyLimit = std::chrono::seconds(200);
constexpr auto kServerCheck = std::chrono::seconds(15);
// Client kind of a host that is none of the four programs.
constexpr int kOtherHostKind = 0;

// The library's sequence counter: the first request of a process carries 1; it wraps without
// overflow and never hands out 0.
std::atomic<uint32_t> g_sequence{0};
std::atomic<uint64_t> g_requestsSent{0};

int32_t NextSequence() {
    for (;;) {
        uint32_t v = g_sequence.fetch_add(1, std::memory_order_relaxed) + 1;
        if (v != 0) return static_cast<int32_t>(v);
    }
}

bool MutexExists(const wchar_t* name) {
    HANDLE h = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name);
    if (!h) return false;
    CloseHandle(h);
    return true;
}

std::wstring FileTitle(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos && dot != 0) name.resize(dot);
    return name;
}

int KindOfHost() {
    static const struct {
        const wchar_t* name;
        int kind;
    } kHosts[] = {{L"Vemo Lumio", 1}, {L"WordLink", 2}, {L"FetchHub", 4}, {L"CloudGate", 8}};
    std::wstring title = FileTitle(vemo::platform::ExecutablePath());
    for (const auto& h : kHosts)
        if (vemo::text::EqualsNoCaseInLocale(title, h.name)) return h.kind;
    return kOtherHostKind;
}

std::wstring SystemText(DWORD code) {
    wchar_t buf[260] = {};
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buf, 260,
                             nullptr);
    if (n == 0) return std::wstring();
    return std::wstring(buf, n);
}

// Starts the data server hidden; its process, or null when it could not be started.
HANDLE LaunchDataSrv() {
    std::wstring module = vemo::platform::ModuleOfAddress(reinterpret_cast<const void*>(&LaunchDataSrv));
    if (module.empty()) module = vemo::platform::ExecutablePath();
    size_t slash = module.find_last_of(L"\\/");
    std::wstring dir = slash == std::wstring::npos ? std::wstring() : module.substr(0, slash + 1);
    std::wstring program = dir + L"RecordVault.exe";
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = L"Open";
    info.lpFile = program.c_str();
    info.nShow = SW_HIDE;
    if (!ShellExecuteExW(&info)) {
        VEMO_LOG(CXLOG_LEVEL_ERROR, L"(%u): cannot start %s", GetLastError(), program.c_str());
        return nullptr;
    }
    return info.hProcess;
}

// Waits until the data server is ready: its readiness mutex exists. A start is watched while
// it runs; one that ended (a second copy ends at once) leaves the wait to the copy that runs,
// as long as one does. False, with the reason logged, when no copy runs any more, or at the
// limit.
bool WaitForDataSrv(HANDLE started) {
    DWORD waited = 0;
    bool ended = started == nullptr;
    DWORD exitCode = 0;
    for (;;) {
        if (MutexExists(kReadyMutex)) return true;
        if (!ended && WaitForSingleObject(started, 0) == WAIT_OBJECT_0) {
            ended = true;
            GetExitCodeProcess(started, &exitCode);
            continue;  // it may have become ready just before it ended
        }
        if (ended && !MutexExists(kInstanceMutex)) {
            // Looked at again: a copy may have become ready and ended between the two looks.
            if (MutexExists(kReadyMutex)) return true;
            if (started)
                VEMO_LOG(CXLOG_LEVEL_ERROR, L"the data server ended before it was ready (exit code %u; its log says why)",
                        static_cast<unsigned>(exitCode));
            else
                VEMO_LOG(CXLOG_LEVEL_ERROR, L"the data server is not running and could not be started");
            return false;
        }
        if (waited >= kLaunchLimitMs) {
            VEMO_LOG(CXLOG_LEVEL_ERROR, L"the data server was not ready after %u s", static_cast<unsigned>(waited / 1000));
            return false;
        }
        Sleep(kLaunchPollMs);
        waited += kLaunchPollMs;
    }
}

}  // namespace

// One caller waiting for its reply.
struct CDataRecvMiddle::PendingReply {
    int32_t nRequestId = 0;
    int32_t nSequence = 0;
    SockConnect* connection = nullptr;
    bool done = false;
    bool lost = false;  // its connection closed before the reply came
    ReplyRecord reply;
    std::condition_variable wake;
};

// ---- Construction ---------------------------------------------------------------------

CDataRecvMiddle::CDataRecvMiddle() {
    m_clientInfo.nVersion = 1;
    m_clientInfo.nSocket = 0;
    m_clientInfo.nValue = 0;
    WSADATA data;
    int rc = WSAStartup(MAKEWORD(2, 2), &data);
    if (rc != 0) {
        VEMO_LOG_AS(L"SendAndRecvData", L"CDataRecvMiddle::CDataRecvMiddle", CXLOG_LEVEL_ERROR, L"(%d):%s", rc, SystemText(static_cast<DWORD>(rc)).c_str());
    } else {
        m_wsaStarted = true;
    }
    m_clientKind.store(KindOfHost());
    m_clientInfo.nClientKind = m_clientKind.load();
}

void CDataRecvMiddle::CreateNoticeWindow() {
    auto wnd = switchboard::CNoticeWnd::Create(weak_from_this());
    if (!wnd) VEMO_LOG(CXLOG_LEVEL_ERROR, L"(%u): the notice window could not be made", GetLastError());
    m_noticeWnd = std::move(wnd);
}

CDataRecvMiddle::~CDataRecvMiddle() {
    // No receive thread may run once the members go: stop every connection first.
    std::vector<std::shared_ptr<SockConnect>> all;
    {
        std::lock_guard<std::mutex> g(m_poolLock);
        all.insert(all.end(), m_pooled.begin(), m_pooled.end());
        all.insert(all.end(), m_extra.begin(), m_extra.end());
        if (m_noticeConn) all.push_back(m_noticeConn);
        m_pooled.clear();
        m_extra.clear();
        m_noticeConn.reset();
    }
    StopConnections(all);
    if (m_noticeWnd) {
        m_noticeWnd->Close();
        m_noticeWnd.reset();
    }
    if (m_wsaStarted) WSACleanup();
}

void CDataRecvMiddle::SetPoolSize(int size) {
    std::lock_guard<std::mutex> g(m_poolLock);
    m_poolSize = size;
    m_poolReady.store(true);
}

// ---- The pool -------------------------------------------------------------------------

void CDataRecvMiddle::StopConnections(std::vector<std::shared_ptr<SockConnect>>& connections) {
    for (auto& c : connections) c->Stop();
    connections.clear();
}

std::shared_ptr<SockConnect> CDataRecvMiddle::takeFreeSockConnect(bool* droppedAny) {
    std::vector<std::shared_ptr<SockConnect>> dropped;
    std::shared_ptr<SockConnect> found;
    {
        std::lock_guard<std::mutex> g(m_poolLock);
        for (auto it = m_pooled.begin(); it != m_pooled.end();) {
            if ((*it)->state == SockConnect::Broken) {
                dropped.push_back(*it);
                it = m_pooled.erase(it);
                continue;
            }
            if ((*it)->state == SockConnect::Free) {
                (*it)->state = SockConnect::Busy;
                found = *it;
                break;
            }
            ++it;
        }
    }
    if (droppedAny) *droppedAny = !dropped.empty();
    StopConnections(dropped);
    return found;
}

void CDataRecvMiddle::addSockConnect(const std::shared_ptr<SockConnect>& connection) {
    std::lock_guard<std::mutex> g(m_poolLock);
    if (static_cast<int>(m_pooled.size()) < m_poolSize) {
        m_pooled.push_back(connection);
    } else {
        m_extra.push_back(connection);
    }
}

void CDataRecvMiddle::releaseSockConnect(const std::shared_ptr<SockConnect>& connection) {
    if (!connection) return;
    std::vector<std::shared_ptr<SockConnect>> dropped;
    {
        std::lock_guard<std::mutex> g(m_poolLock);
        bool pooled = false;
        for (auto it = m_pooled.begin(); it != m_pooled.end(); ++it) {
            if (*it != connection) continue;
            pooled = true;
            if (connection->state == SockConnect::Broken) {
                dropped.push_back(*it);
                m_pooled.erase(it);
            } else {
                connection->state = SockConnect::Free;
            }
            break;
        }
        if (!pooled) {
            for (auto it = m_extra.begin(); it != m_extra.end(); ++it) {
                if (*it != connection) continue;
                dropped.push_back(*it);
                m_extra.erase(it);
                break;
            }
        }
    }
    StopConnections(dropped);
}

void CDataRecvMiddle::clearSockConnects() {
    std::vector<std::shared_ptr<SockConnect>> dropped;
    {
        std::lock_guard<std::mutex> g(m_poolLock);
        dropped.assign(m_pooled.begin(), m_pooled.end());
        m_pooled.clear();
    }
    StopConnections(dropped);
}

std::shared_ptr<SockConnect> CDataRecvMiddle::findSockConnect(SOCKET s) {
    std::lock_guard<std::mutex> g(m_poolLock);
    for (const auto& c : m_pooled)
        if (c->client.GetSocket() == s) return c;
    for (const auto& c : m_extra)
        if (c->client.GetSocket() == s) return c;
    if (m_noticeConn && m_noticeConn->client.GetSocket() == s) return m_noticeConn;
    return nullptr;
}

int CDataRecvMiddle::ConnectDataSrv(std::shared_ptr<SockConnect>& connection) {
    auto c = std::make_shared<SockConnect>(static_cast<IDataRecvNotify*>(this));
    c->client.SetHandler(this);
    std::wstring port = std::to_wstring(vemo::platform::LoopbackPort(kDataServerPort));
    if (!c->client.Connect(L"0.0.0.0", L"localhost", port.c_str())) return SWB_ERR_DATASRV_NOT_STARTED;
    connection = std::move(c);
    return 0;
}

std::shared_ptr<SockConnect> CDataRecvMiddle::OpenDataServerConnection(bool mayLaunch) {
    if (!MutexExists(kReadyMutex)) {
        if (!mayLaunch) return nullptr;
        // One thread of the process starts the data server; the others wait for it here and
        // then find it ready.
        static std::mutex launchLock;
        std::lock_guard<std::mutex> launching(launchLock);
        if (!MutexExists(kReadyMutex)) {
            std::wstring folder = switchboard::GetDataSrvFolder();
            if (!PathIsDirectoryW(folder.c_str()))
                SetLastError(static_cast<DWORD>(SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr)));
            if (!PathIsDirectoryW(folder.c_str())) {
                VEMO_LOG_AS(L"SendAndRecvData", L"CDataRecvMiddle::getSockConnect", CXLOG_LEVEL_MESSAGE, L"数据同步路径：%s不存在。", folder.c_str());
                return nullptr;
            }
            bool ready = MutexExists(kReadyMutex);
            if (!ready) {
                HANDLE started = LaunchDataSrv();
                ready = WaitForDataSrv(started);
                if (started) CloseHandle(started);
            }
            // Connections made before the data server started again are of no use, and the
            // new one holds no registration of ours.
            clearSockConnects();
            SuspectServerChange();
            if (!ready) return nullptr;
        }
    }
    std::shared_ptr<SockConnect> c;
    int rc = ConnectDataSrv(c);
    if (rc != 0) {
        VEMO_LOG(CXLOG_LEVEL_ERROR, L"ConnectToMysqlSrv error! ret=%d", rc);
        return nullptr;
    }
    return c;
}

std::shared_ptr<SockConnect> CDataRecvMiddle::getSockConnect() {
    // A connection the data server closed, or one made anew, may mean that the data server
    // ended and another started: the notice connection is looked at too.
    bool dropped = false;
    if (auto c = takeFreeSockConnect(&dropped)) {
        if (dropped) CheckNoticeConnection();
        return c;
    }
    auto c = OpenDataServerConnection(true);
    if (!c) return nullptr;
    c->state = SockConnect::Busy;
    addSockConnect(c);
    CheckNoticeConnection();
    return c;
}

// ---- Receiving ------------------------------------------------------------------------

void CDataRecvMiddle::OnBytesReceived(CSocketWrap& client, const BYTE* bytes, DWORD count, const SockAddrStore*) {
    SOCKET s = client.GetSocket();
    auto c = findSockConnect(s);
    if (!c) return;  // no longer one of ours
    c->assembler.Append(bytes, count, s);
}

void CDataRecvMiddle::OnConnectionClosed(CSocketWrap& client) {
    auto c = findSockConnect(client.GetSocket());
    if (!c) return;
    bool notice;
    {
        std::lock_guard<std::mutex> g(m_poolLock);
        c->state = SockConnect::Broken;
        notice = c == m_noticeConn;
    }
    if (notice) SuspectServerChange();
    std::lock_guard<std::mutex> g(m_replyLock);
    c->closed = true;
    for (PendingReply* p : m_pending) {
        if (p->connection != c.get() || p->done) continue;
        p->lost = true;
        p->wake.notify_one();
    }
}

void CDataRecvMiddle::OnFullDataReceived(CMsgBuffer& frame, SOCKET connection) {
    try {
        OnNotifyPacket(frame, connection);
    } catch (const CMsgBufferError& e) {
        VEMO_LOG(CXLOG_LEVEL_WARNING, L"a frame could not be read (%hs) and was dropped", e.what());
    } catch (...) {
        VEMO_LOG(CXLOG_LEVEL_ERROR, L"a frame failed and was dropped: %s", vemo::platform::CaughtExceptionText().c_str());
    }
}

bool CDataRecvMiddle::NoticesComeFrom(SOCKET connection) {
    auto listening = [](const std::shared_ptr<SockConnect>& c) {
        return c && c->asked && c->state != SockConnect::Broken;
    };
    std::lock_guard<std::mutex> g(m_poolLock);
    const SockConnect* chosen = listening(m_noticeConn) ? m_noticeConn.get() : nullptr;
    for (const auto& c : m_pooled)
        if (!chosen && listening(c)) chosen = c.get();
    for (const auto& c : m_extra)
        if (!chosen && listening(c)) chosen = c.get();
    return chosen && chosen->client.GetSocket() == connection;
}

void CDataRecvMiddle::OnNotifyPacket(CMsgBuffer& frame, SOCKET connection) {
    int32_t id = frame.ReadInt32();
    int32_t result = frame.ReadInt32();
    int32_t third = frame.ReadInt32();
    if (IsNoticeId(id)) {
        // The same notice comes on the process's other connections too.
        if (NoticesComeFrom(connection)) HandleNotice(frame, id, result);
        return;
    }
    ReplyRecord reply;
    reply.nRequestId = id;
    reply.nResult = result;
    reply.nSequence = third;
    reply.nOutputLength = static_cast<int32_t>(frame.GetRemaining());
    std::lock_guard<std::mutex> g(m_replyLock);
    for (PendingReply* p : m_pending) {
        if (p->done || p->nRequestId != id || p->nSequence != third) continue;
        // The outputs are handed over in the frame's own block, the connection's next frames
        // assembled in a new one: a whole library's records are not copied on their way.
        reply.outputs = std::make_shared<CMsgBuffer>(std::move(frame));
        frame = CMsgBuffer(CDataRecvHelper::kInitialCapacity, true);
        p->reply = std::move(reply);
        p->done = true;
        p->wake.notify_one();
        return;
    }
    // Nobody waits for it (its caller gave up): dropped, so it is never handed to anyone.
}

// ---- Sending --------------------------------------------------------------------------

uint64_t ISwitchboard::RequestsSent() { return g_requestsSent.load(std::memory_order_relaxed); }

void CDataRecvMiddle::BeginRequest(VaultRequest request, CMsgBuffer& buffer, RequestHeader& header) {
    g_requestsSent.fetch_add(1, std::memory_order_relaxed);
    const int32_t requestId = VaultRequestId(request);
    int32_t seq = NextSequence();
    buffer.WriteInt32(requestId);
    buffer.WriteInt32(0);
    buffer.WriteInt32(seq);
    buffer.WriteInt32(m_clientKind.load());
    header.nRequestId = requestId;
    header.nZero = 0;
    header.nSequence = seq;
}

int CDataRecvMiddle::SendRequest(const RequestHeader& header, std::shared_ptr<SockConnect>& connection,
                                 CMsgBuffer& buffer, ReplyRecord& reply) {
    PendingReply pending;
    pending.nRequestId = header.nRequestId;
    pending.nSequence = header.nSequence;
    auto forget = [&] {
        std::lock_guard<std::mutex> g(m_replyLock);
        m_pending.remove(&pending);
    };
    auto markBroken = [&](const std::shared_ptr<SockConnect>& c) {
        std::lock_guard<std::mutex> g(m_poolLock);
        c->state = SockConnect::Broken;
    };
    // Listed before the frame goes out, so that no reply can come before its caller waits.
    auto sendOn = [&](const std::shared_ptr<SockConnect>& c) -> bool {
        {
            // From now on the data server sends its notices on this connection too.
            std::lock_guard<std::mutex> g(m_poolLock);
            c->asked = true;
        }
        {
            std::lock_guard<std::mutex> g(m_replyLock);
            pending.connection = c.get();
            pending.lost = false;
            if (c->closed) {
                WSASetLastError(WSAECONNRESET);
                return false;
            }
            if (std::find(m_pending.begin(), m_pending.end(), &pending) == m_pending.end())
                m_pending.push_back(&pending);
        }
        return buffer.SendFrame(static_cast<UINT_PTR>(c->client.GetSocket()));
    };

    bool sent;
    try {
        sent = sendOn(connection);
    } catch (...) {
        VEMO_LOG(CXLOG_LEVEL_WARNING, L"request %d could not be sent: %s", header.nRequestId,
                vemo::platform::CaughtExceptionText().c_str());
        forget();
        markBroken(connection);
        DWORD e = GetLastError();
        int code = e != 0 ? static_cast<int>(e) : SWB_ERR_CLIENT_UNKNOWN;
        SetLastError(static_cast<DWORD>(code));
        return code;
    }
    if (!sent) {
        DWORD e = GetLastError();
        markBroken(connection);
        std::shared_ptr<SockConnect> fresh;
        if (static_cast<int>(e) > 0) {
            // One new connection straight to the port (the data server is not started here).
            releaseSockConnect(connection);
            if (ConnectDataSrv(fresh) == 0) {
                fresh->state = SockConnect::Busy;
                addSockConnect(fresh);
                connection = fresh;
                sent = sendOn(fresh);
                if (!sent) markBroken(fresh);
            }
        }
        if (!sent) {
            forget();
            SetLastError(static_cast<DWORD>(SWB_ERR_DATASRV_NOT_STARTED));
            return SWB_ERR_DATASRV_NOT_STARTED;
        }
    }

    auto start = std::chrono::steady_clock::now();
    auto lastCheck = start;
    std::unique_lock<std::mutex> g(m_replyLock);
    for (;;) {
        if (pending.done) {
            m_pending.remove(&pending);
            reply = std::move(pending.reply);
            g.unlock();
            if (reply.nResult != 0) SetLastError(static_cast<DWORD>(reply.nResult));
            return 0;
        }
        auto now = std::chrono::steady_clock::now();
        if (pending.lost || now - start > kReplyLimit) {
            m_pending.remove(&pending);
            g.unlock();
            SetLastError(static_cast<DWORD>(SWB_ERR_WAIT_FAILED));
            return SWB_ERR_WAIT_FAILED;
        }
        if (now - lastCheck > kServerCheck) {
            g.unlock();
            bool alive = MutexExists(kInstanceMutex);
            g.lock();
            if (!alive && !pending.done) {
                m_pending.remove(&pending);
                g.unlock();
                SetLastError(static_cast<DWORD>(SWB_ERR_WAIT_FAILED));
                return SWB_ERR_WAIT_FAILED;
            }
            lastCheck = std::chrono::steady_clock::now();
            continue;
        }
        auto until = std::min(start + kReplyLimit, lastCheck + kServerCheck) + std::chrono::milliseconds(1);
        pending.wake.wait_until(g, until);
    }
}

int CDataRecvMiddle::DoRequest(VaultRequest request, const std::function<void(CMsgBuffer&)>& writeArgs,
                               const std::function<void(CMsgBuffer&)>& readOutputs) {
    if (!readOutputs) return DoRequestEx(request, writeArgs, {}, 0);
    return DoRequestEx(request, writeArgs, [&](int32_t, CMsgBuffer& b) { readOutputs(b); }, 0);
}

int CDataRecvMiddle::DoRequestEx(VaultRequest request, const std::function<void(CMsgBuffer&)>& writeArgs,
                                 const std::function<void(int32_t, CMsgBuffer&)>& readOutputs, int32_t alsoReadOn) {
    const int32_t requestId = VaultRequestId(request);
    auto keep = weak_from_this().lock();  // the object outlives the call
    std::shared_ptr<SockConnect> connection;
    try {
        CMsgBuffer buffer(2048, true);
        buffer.WriteInt32(0);
        connection = getSockConnect();
        if (!connection) {
            SetLastError(static_cast<DWORD>(SWB_ERR_NO_CONNECTION));
            return SWB_ERR_NO_CONNECTION;
        }
        RequestHeader header;
        BeginRequest(request, buffer, header);
        if (writeArgs) writeArgs(buffer);
        ReplyRecord reply;
        int rc = SendRequest(header, connection, buffer, reply);
        releaseSockConnect(connection);
        connection.reset();
        const bool answered = rc == 0;
        if (rc == 0) rc = reply.nResult;
        const bool read = rc == 0 || (answered && (alsoReadOn == kReadOnAnyResult || (alsoReadOn != 0 && rc == alsoReadOn)));
        if (read && readOutputs) {
            CMsgBuffer none(0, true);
            CMsgBuffer& out = reply.outputs ? *reply.outputs : none;
            try {
                readOutputs(rc, out);
            } catch (const CMsgBufferError&) {
                VEMO_LOG(CXLOG_LEVEL_WARNING, L"the reply to request %d is shorter than its outputs", requestId);
                SetLastError(static_cast<DWORD>(SWB_ERR_CLIENT_UNKNOWN));
                return SWB_ERR_CLIENT_UNKNOWN;
            }
        }
        if (m_needRegister.load()) {
            DWORD kept = GetLastError();
            RefreshRegistration();
            SetLastError(kept);
        }
        return rc;
    } catch (...) {
        // The request stream could not grow (241), or writing an argument failed.
        VEMO_LOG(CXLOG_LEVEL_WARNING, L"request %d failed: %s", requestId, vemo::platform::CaughtExceptionText().c_str());
        if (connection) releaseSockConnect(connection);
        SetLastError(static_cast<DWORD>(SWB_ERR_CLIENT_UNKNOWN));
        return SWB_ERR_CLIENT_UNKNOWN;
    }
}

// ---- Registration ---------------------------------------------------------------------

int CDataRecvMiddle::SendRegistration(bool refresh) {
    // Under the registration lock. The registration travels on a connection of its own that
    // no other request uses and that stays open, so the data server keeps sending notices.
    std::shared_ptr<SockConnect> connection;
    {
        std::lock_guard<std::mutex> g(m_poolLock);
        if (m_noticeConn && m_noticeConn->state != SockConnect::Broken) connection = m_noticeConn;
    }
    if (!connection) {
        // A refresh never starts the data server: it follows a request that reached it.
        connection = OpenDataServerConnection(!refresh);
        if (!connection) {
            SetLastError(static_cast<DWORD>(SWB_ERR_NO_CONNECTION));
            return SWB_ERR_NO_CONNECTION;
        }
        connection->state = SockConnect::Busy;
        std::shared_ptr<SockConnect> old;
        {
            std::lock_guard<std::mutex> g(m_poolLock);
            old = std::move(m_noticeConn);
            m_noticeConn = connection;
        }
        if (old) old->Stop();
    }
    CMsgBuffer buffer(2048, true);
    buffer.WriteInt32(0);
    RequestHeader header;
    BeginRequest(VaultRequest::RegistClient, buffer, header);
    WriteClientInfo(buffer, m_clientInfo);
    ReplyRecord reply;
    std::shared_ptr<SockConnect> used = connection;
    int rc = SendRequest(header, used, buffer, reply);
    if (used != connection) {
        // The send failed and went out on a new connection: that one carries the registration.
        std::vector<std::shared_ptr<SockConnect>> moved;
        {
            std::lock_guard<std::mutex> g(m_poolLock);
            m_pooled.remove(used);
            m_extra.remove(used);
            if (m_noticeConn) moved.push_back(m_noticeConn);
            m_noticeConn = used;
        }
        StopConnections(moved);
    }
    if (rc == 0) rc = reply.nResult;
    return rc;
}

bool CDataRecvMiddle::NoticeConnectionLost() {
    std::lock_guard<std::mutex> g(m_poolLock);
    return m_noticeConn && m_noticeConn->state == SockConnect::Broken;
}

void CDataRecvMiddle::SuspectServerChange() {
    if (m_registered.load()) m_needRegister.store(true);
}

void CDataRecvMiddle::CheckNoticeConnection() {
    if (!m_registered.load() || m_needRegister.load()) return;
    // Under the registration lock the notice connection is neither replaced nor closed.
    std::unique_lock<std::mutex> g(m_registerLock, std::try_to_lock);
    if (!g.owns_lock()) return;  // the registration is being sent
    std::shared_ptr<SockConnect> notice;
    bool closed = false;
    {
        std::lock_guard<std::mutex> pool(m_poolLock);
        notice = m_noticeConn;
        closed = notice && notice->state == SockConnect::Broken;
    }
    if (!notice) return;
    if (!closed) {
        // Readable with nothing to read: the data server's end of the stream has come, though
        // the receive thread may not have handled it yet.
        WSAPOLLFD p{};
        p.fd = notice->client.GetSocket();
        p.events = POLLRDNORM;
        ULONG waiting = 1;
        closed = WSAPoll(&p, 1, 0) == 1 && (p.revents & (POLLRDNORM | POLLHUP | POLLERR)) != 0 &&
                 ioctlsocket(p.fd, FIONREAD, &waiting) == 0 && waiting == 0;
    }
    if (closed) m_needRegister.store(true);
}

void CDataRecvMiddle::RefreshRegistration() {
    std::unique_lock<std::mutex> g(m_registerLock, std::try_to_lock);
    if (!g.owns_lock()) return;  // another thread is sending it
    if (!m_needRegister.exchange(false)) return;
    int rc = SendRegistration(true);
    if (rc == SWB_ERR_WAIT_FAILED && NoticeConnectionLost()) {
        // The notice connection led to the data server that ended, its close not seen yet, and
        // was lost on the way: the registration goes out once more, on a new one.
        rc = SendRegistration(true);
    }
    if (rc != 0) {
        m_needRegister.store(true);
        VEMO_LOG(CXLOG_LEVEL_WARNING, L"the registration could not be sent again (0x%X)", static_cast<unsigned>(rc));
    }
}

int CDataRecvMiddle::RegistClient(int kind, const std::wstring& text1, const std::wstring& text2, int value) {
    auto keep = weak_from_this().lock();
    std::lock_guard<std::mutex> g(m_registerLock);
    m_clientInfo.nClientKind = kind;
    m_clientInfo.sText1 = text1;
    m_clientInfo.sText2 = text2;
    m_clientInfo.nValue = value;
    m_clientKind.store(kind);
    int rc;
    try {
        rc = SendRegistration(false);
    } catch (...) {
        VEMO_LOG(CXLOG_LEVEL_WARNING, L"the registration failed: %s", vemo::platform::CaughtExceptionText().c_str());
        SetLastError(static_cast<DWORD>(SWB_ERR_CLIENT_UNKNOWN));
        return SWB_ERR_CLIENT_UNKNOWN;
    }
    if (rc == 0) {
        m_registered.store(true);
        m_needRegister.store(false);
    }
    return rc;
}

// ---- Operations -----------------------------------------------------------------------

int CDataRecvMiddle::TestConnect() { return DoRequest(VaultRequest::TestConnect, {}); }

int CDataRecvMiddle::GetCategoryLitera(std::shared_ptr<SCategoryLiteraInfo>& link, const std::wstring& folderGuid,
                                       const std::wstring& literGuid, const std::wstring& user) {
    return DoRequest(
        VaultRequest::GetCategoryLitera,
        [&](CMsgBuffer& b) { b.WriteString(folderGuid).WriteString(literGuid).WriteString(user); },
        [&](CMsgBuffer& b) {
            SCategoryLiteraInfo rec = link ? *link : SCategoryLiteraInfo{};
            ReadCategoryLiteraInfo(b, rec);
            if (!link) link = std::make_shared<SCategoryLiteraInfo>();
            *link = std::move(rec);
        });
}

int CDataRecvMiddle::GetNoteInfo(std::shared_ptr<SNoteInfo>& note, const std::wstring& vunGuid,
                                 const std::wstring& user, const std::wstring& key, int keyKind, int fieldMask) {
    return DoRequest(
        VaultRequest::GetNoteInfo,
        [&](CMsgBuffer& b) {
            b.WriteString(vunGuid).WriteString(user).WriteString(key).WriteInt32(keyKind).WriteInt32(fieldMask);
        },
        [&](CMsgBuffer& b) {
            SNoteInfo rec = note ? *note : SNoteInfo{};
            ReadNoteInfo(b, rec);
            if (!note) note = std::make_shared<SNoteInfo>();
            *note = std::move(rec);
        });
}

// ---- Error texts ----------------------------------------------------------------------

std::wstring CDataRecvMiddle::GetErrorText(uint32_t code) {
    if (code & 0x20000000u) {
        switch (code) {
            case 0x20001F36: return L"数据服务未启动";
            case 0x20001F37: return L"服务端未知错误";
            case 0x20001F38: return L"客户端未知错误";
            case 0x20001F39: return L"服务端功能未实现";
            case 0x20001F3C: return L"获取网络连接失败";
            case 0x20001F3D: return L"sql执行失败";
            case 0x20001F3E: return L"学习单元已经存在";
            case 0x20001F3F: return L"学习单元名称已经存在";
            case 0x20001F40: return L"文献夹已经存在";
            case 0x20001F41: return L"文献夹不存在";
            case 0x20001F42: return L"文献夹源数据信息不全";
            case 0x20001F43: return L"学习单元不存在";
            case 0x20001F44: return L"学习单元路径未改变";
            case 0x20001F48: return L"非法字符";
            case 0x20001F49: return L"文献不存在";
            case 0x20001F4A: return L"文献已经存在";
            case 0x20001F4C: return L"粘贴的目标文献夹是源文献夹的子文献夹";
            case 0x20001F54: return L"标签不能为空";
            case 0x20001F55: return L"笔记ID不能为空";
            case 0x20001F5A: return L"网络质量差";
            case 0x20001F77: return L"参数错误";
            case 0x20001F79: return L"获取数据库链接失败";
            case 0x20001F89: return L"标题不能为空";
            default: return L"未知错误";
        }
    }
    wchar_t buf[260] = {};
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buf, 260,
                             nullptr);
    if (n != 0) return std::wstring(buf, n);
    std::wstring text = vemo::text::FormatW(L"获得系统错误描述失败：0x%x", GetLastError());
    SetLastError(code);
    return text;
}

std::wstring CDataRecvMiddle::GetLastErrorText() { return GetErrorText(GetLastError()); }
