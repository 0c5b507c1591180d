#pragma once
// CDataRecvClient: the process-wide client behind INetCourier. One loopback connection to
// CloudGate (made by the first command, made again after a loss, starting CloudGate from the
// library's folder when it is not running), one command in flight at a time, replies decoded
// straight into the waiting caller's objects on the receive thread, and unasked frames
// posted to the hidden window "FakeNotify", whose thread hands them to the observers.
//
// Locks, always in this order: the send lock (a command holds it from its header until its
// reply has been handled), then the pending lock (pending commands, the free pool, writing a
// reply's outputs). The receive thread takes only the pending lock. The observers' lock is
// taken by the window thread (dispatch, shared) and by attach and detach (exclusive).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "Common/Sync/ReadWriteLock.h"
#include "Common/Socket/SocketClientImpl.h"
#include "Common/Log/CxLog.h"
#include "Common/Socket/CDataRecvHelper.h"
#include "Common/Stream/CMsgBuffer.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/NetCourier/IWebServiceNotify.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/System/CaughtException.h"
#include "Platform/System/Error.h"
#include "Platform/System/Sync.h"
#include "Platform/Window/Window.h"

// Failures are logged at level Error under the source name "DataRecvClient" (VEMO_LOG_FROM);
// logging leaves the thread's last error as it was.

// Error codes of the library.
constexpr int NETCOURIER_ERR_NOT_STARTED = 0x20001F36;  // CloudGate unreachable, or send failed
constexpr int NETCOURIER_ERR_SERVER = 0x20001F37;
constexpr int NETCOURIER_ERR_CLIENT = 0x20001F38;       // client error, lost connection
constexpr int NETCOURIER_ERR_NOT_IMPLEMENTED = 0x20001F39;
constexpr int NETCOURIER_ERR_TIMEOUT = 0x20001F50;

// Window message of the posted notifications (WM_USER + 1911).
constexpr UINT WM_NETCOURIER_NOTIFY = 2935;
// Sequence word of every frame CloudGate sends unasked; never used by a command.
constexpr int32_t NETCOURIER_NOTIFY_SEQUENCE = 100;

// The sequence number of the process's next command (tests).
void SetNextSequenceForTests(uint32_t seq);

// True for the kinds of CloudGate's unasked frames; every other kind is a command's reply.
bool IsNotifyKind(int32_t kind);

// Output reference of a pending command: decodes the reply's outputs, in wire order, into
// the caller's objects. Runs on the receive thread under the pending lock; may throw the
// record stream's errors (the command then fails with 0x20001F38).
class ICmdOutput {
public:
    virtual void Decode(CMsgBuffer& reply) = 0;

protected:
    ~ICmdOutput() = default;
};

template <class F>
class CCmdOutput final : public ICmdOutput {
public:
    explicit CCmdOutput(F f) : m_f(std::move(f)) {}
    void Decode(CMsgBuffer& reply) override { m_f(reply); }

private:
    F m_f;
};

template <class F>
CCmdOutput<F> MakeCmdOutput(F f) {
    return CCmdOutput<F>(std::move(f));
}

// A command waiting for its reply (pending), or a record kept for reuse (free).
struct CCmdEvent {
    uint32_t nSeq = 0;
    ICmdOutput* pOutput = nullptr;
    int32_t nStatus = 0;
    int32_t nError = 0;
    bool bSignalled = false;
    bool bFree = false;  // in the free pool
    std::condition_variable signal;  // waited on with the pending lock
};

class CFakeNotifyWnd;

class CDataRecvClient final : public ISocketClientHandler, public IDataRecvNotify, public INetCourier {
public:
    using LiteratureList = std::vector<std::shared_ptr<SLiteratureInfo>>;
    using AnalyPushList = std::vector<std::shared_ptr<SAnalyPushData>>;
    using UploadPair = std::pair<std::shared_ptr<SWebApiResult>, std::shared_ptr<SAdjunctInfo>>;

    // One posted notification: made on the receive thread, owned by the client until the
    // window's thread has dispatched it.
    struct SCommandNotify {
        int32_t nKind = 0;
        int32_t nCount = 0;  // kinds 16, 17, 164
        std::wstring sText;
        // Second text (2, 6, 45, 46, 47, 64), number (16, 17, 132) or attachment (161).
        std::variant<std::monostate, std::wstring, int64_t, std::shared_ptr<SAdjunctInfo>> extra;
        std::variant<std::monostate, LiteratureList, AnalyPushList, std::vector<std::wstring>,
                     std::vector<std::shared_ptr<SLibraryLabelInfo>>,
                     std::vector<std::shared_ptr<SLibraryColumnInfo>>,
                     std::vector<std::shared_ptr<SLibraryChildColumnInfo>>, UploadPair,
                     std::shared_ptr<SWebApiResult>, int64_t>
            payload;
    };

    CDataRecvClient();
    ~CDataRecvClient() override;
    CDataRecvClient(const CDataRecvClient&) = delete;
    CDataRecvClient& operator=(const CDataRecvClient&) = delete;

    // INetCourier.
    int SetTimeOut(uint32_t milliseconds) override;
    std::wstring GetErrorText() override;
    void AttachNotify(IWebServiceNotify* notify) override;
    void DetachNotify(IWebServiceNotify* notify) override;
    int ConnectToWebServer() override;
#define NETCOURIER_COMMAND(name, ...) int name(__VA_ARGS__) override;
#include "Header/NetCourier/NetCourierCommands.inc"
#undef NETCOURIER_COMMAND

    // One command: the header, the arguments `writeArgs` writes into the send buffer, the
    // reply's outputs through `output` (null: none). Returns 0 or the error code.
    template <class WriteArgs>
    int Command(int id, ICmdOutput* output, WriteArgs&& writeArgs);
    int Command(int id, ICmdOutput* output = nullptr) {
        return Command(id, output, [](CMsgBuffer&) {});
    }

    // Transport steps of a command (Command runs them in this order).
    bool BeginSend(int id, std::shared_ptr<CCmdEvent>& cmd, int& error, ICmdOutput* output);
    bool EndSend(uint32_t timeOut, const std::shared_ptr<CCmdEvent>& cmd, int& error);
    // The arguments could not be written: withdraws the command, releases the send lock.
    int AbandonSend(const std::shared_ptr<CCmdEvent>& cmd);
    uint32_t ReplyTimeOut() const { return m_timeOut.load(std::memory_order_relaxed); }
    // The command buffer (tests: it is emptied and wiped after every command).
    const CMsgBuffer& SendBuffer() const { return m_sendBuffer; }

    // Connection.
    int Connect(LPCWSTR localHost, LPCWSTR host, LPCWSTR port);
    static void LaunchCloudGate(LPCWSTR programFile);

    bool HasNotifyTarget() const;
    // On the window's thread: calls the observers for a notification posted by this client,
    // then frees it. Pointers this client did not post (or has freed) are ignored.
    void DispatchNotify(SCommandNotify* notify);

    // One complete frame, cursor behind the length word (receive thread).
    void OnRecvData(CMsgBuffer& frame);

private:
    // ISocketClientHandler, IDataRecvNotify (receive thread).
    void OnBytesReceived(CSocketWrap& client, const BYTE* bytes, DWORD count,
                         const SockAddrStore* sender) override;
    void OnConnectionClosed(CSocketWrap& client) override;
    void OnConnectionError(CSocketWrap& client, DWORD error) override;
    void OnFullDataReceived(CMsgBuffer& frame, SOCKET connection) override;
    void OnConnectionLost();

    std::shared_ptr<CCmdEvent> RegisterCommand(uint32_t seq, ICmdOutput* output);
    void WithdrawLocked(const std::shared_ptr<CCmdEvent>& cmd);
    void SignalLocked(uint32_t seq, int32_t status, int32_t error);
    void CancelAllCommands();

    std::unique_ptr<SCommandNotify> DecodeNotify(int32_t kind, CMsgBuffer& frame);
    void PostNotify(std::unique_ptr<SCommandNotify> notify);

    std::recursive_mutex m_sendLock;
    SocketClientImpl<> m_socket{this};
    CMsgBuffer m_sendBuffer{2048};
    CDataRecvHelper m_assembler{this, 2048};
    std::atomic<uint32_t> m_timeOut{0xFFFFFFFFu};

    CReadWriteLock m_observerLock;
    std::set<IWebServiceNotify*> m_observers;
    std::atomic<int> m_observerCount{0};

    std::mutex m_pendingLock;
    std::map<uint32_t, std::shared_ptr<CCmdEvent>> m_pending;
    std::deque<std::shared_ptr<CCmdEvent>> m_freePool;
    std::atomic<int> m_connectionLost{0};

    std::mutex m_postedLock;
    std::unordered_set<SCommandNotify*> m_posted;  // posted, not yet dispatched

    std::unique_ptr<CFakeNotifyWnd> m_notifyWnd;
    std::atomic<HWND> m_notifyHwnd{nullptr};
    bool m_networkStarted = false;
};

template <class WriteArgs>
int CDataRecvClient::Command(int id, ICmdOutput* output, WriteArgs&& writeArgs) {
    std::shared_ptr<CCmdEvent> cmd;
    int error = 0;
    if (!BeginSend(id, cmd, error, output)) return error;
    try {
        writeArgs(m_sendBuffer);
    } catch (...) {
        VEMO_LOG_FROM("DataRecvClient", CXLOG_LEVEL_ERROR, L"the arguments of command %d cannot be written (%s)", id,
                      vemo::platform::CaughtExceptionText().c_str());
        return AbandonSend(cmd);
    }
    return EndSend(ReplyTimeOut(), cmd, error) ? 0 : error;
}
