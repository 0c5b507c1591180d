// CDataRecvClient: construction, connection and CloudGate start, command transport, texts.
#include "Code/NetCourier/DataRecvClient.h"

#include <chrono>
#include <cstring>

#include "Code/NetCourier/FakeNotifyWnd.h"
#include "Header/NetCourier/WebCommands.h"
#include "Platform/Base/Root.h"
#include "Platform/System/CaughtException.h"
#include "Platform/System/Error.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Process.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Format.h"

namespace {

constexpr const wchar_t* kCloudGateProgram = L"CloudGate.exe";
constexpr const wchar_t* kReadyMutex = L"Global\\WebServerStart";

// Sequence numbers of the process's commands. They skip 0 and the sequence word of
// unasked frames, so a notification never looks like a reply. Changed under the send lock.
uint32_t g_nextSequence = 101;

uint32_t TakeSequence() {
    uint32_t seq = g_nextSequence;
    do {
        ++g_nextSequence;
    } while (g_nextSequence == 0 || g_nextSequence == static_cast<uint32_t>(NETCOURIER_NOTIFY_SEQUENCE));
    return seq;
}

bool MutexExists(const std::wstring& name) {
    HANDLE h = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name.c_str());
    if (!h) return false;
    CloseHandle(h);
    return true;
}

// "(code):" and the system's text for it, for the log.
std::wstring CodeWithText(DWORD code) {
    wchar_t text[261] = {0};
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, 261,
                   nullptr);
    return vemo::text::FormatW(L"(%d):%s", static_cast<int>(code), text);
}

}  // namespace

void SetNextSequenceForTests(uint32_t seq) { g_nextSequence = seq; }

bool IsNotifyKind(int32_t kind) {
    switch (kind) {
    case 2: case 6: case 16: case 17: case 43: case 44: case 45: case 46: case 47:
    case 57: case 64: case 132: case 134: case 159: case 161: case 164:
        return true;
    default:
        return false;
    }
}

CDataRecvClient::CDataRecvClient() {
    if (!CSocketWrap::StartupNetwork(MAKEWORD(2, 2))) {
        VEMO_LOG_FROM("DataRecvClient", CXLOG_LEVEL_ERROR, L"%s", CodeWithText(GetLastError()).c_str());
    } else {
        m_networkStarted = true;
    }
    m_notifyWnd = std::make_unique<CFakeNotifyWnd>(this);
    m_notifyHwnd.store(m_notifyWnd->CreateHidden());
    if (!m_notifyHwnd.load())
        VEMO_LOG_FROM("DataRecvClient", CXLOG_LEVEL_ERROR, L"FakeNotify %s", CodeWithText(GetLastError()).c_str());
}

CDataRecvClient::~CDataRecvClient() {
    // The receive thread ends first (its connection-lost call included).
    m_socket.Close();
    HWND hwnd = m_notifyHwnd.exchange(nullptr);
    if (hwnd && !::DestroyWindow(hwnd)) {
        // Another thread owns the window: unbind it so that it never reaches this object.
        vemo::platform::window::SetWindowObject(hwnd, nullptr);
        m_notifyWnd->m_hWnd = nullptr;
    }
    m_notifyWnd.reset();
    if (m_networkStarted) CSocketWrap::CleanupNetwork();
    // Notifications still waiting in the window's queue are freed here.
    std::lock_guard<std::mutex> g(m_postedLock);
    for (SCommandNotify* n : m_posted) delete n;
    m_posted.clear();
}

// ---- INetCourier ------------------------------------------------------------------------

int CDataRecvClient::SetTimeOut(uint32_t milliseconds) {
    m_timeOut.store(milliseconds, std::memory_order_relaxed);
    return 1;
}

std::wstring CDataRecvClient::GetErrorText() {
    const DWORD code = GetLastError();
    if (code & 0x20000000u) {
        switch (code) {
        case 0x20001F36: return L"数据服务未启动";
        case 0x20001F37: return L"服务端未知错误";
        case 0x20001F38: return L"客户端未知错误";
        case 0x20001F39: return L"服务端功能未实现";
        case 0x20001F3D: return L"sql执行失败";
        case 0x20001F3E: return L"专题已经存在";
        case 0x20001F40: return L"文献夹已经存在";
        case 0x20001F41: return L"文献夹不存在";
        case 0x20001F42: return L"文献夹源数据信息不全";
        case 0x20001F43: return L"专题不存在";
        case 0x20001F44: return L"专题路径未改变";
        case 0x20001F48: return L"非法字符";
        case 0x20001F49: return L"文献不存在";
        case 0x20001F4A: return L"文献已经存在";
        case 0x20001F4C: return L"粘贴的目标文献夹是源文献夹的子文献夹";
        case 0x20001F5A: return L"网络质量差";
        default: return L"未知错误";
        }
    }
    wchar_t text[261] = {0};
    if (FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, 261,
                       nullptr) == 0) {
        std::wstring failed = vemo::text::FormatW(L"获得系统错误描述失败：0x%x", GetLastError());
        SetLastError(code);
        return failed;
    }
    return text;
}

void CDataRecvClient::AttachNotify(IWebServiceNotify* notify) {
    if (!notify) return;
    CWriteLock g(m_observerLock);
    m_observers.insert(notify);
    m_observerCount.store(static_cast<int>(m_observers.size()));
}

void CDataRecvClient::DetachNotify(IWebServiceNotify* notify) {
    CWriteLock g(m_observerLock);
    m_observers.erase(notify);
    m_observerCount.store(static_cast<int>(m_observers.size()));
}

int CDataRecvClient::ConnectToWebServer() { return Command(WebCommandId(WebCommand::ConnectToWebServer)); }

// ---- Connection -------------------------------------------------------------------------

int CDataRecvClient::Connect(LPCWSTR localHost, LPCWSTR host, LPCWSTR port) {
    // The old connection's receive thread has ended or ends now; only then is it closed.
    m_socket.Close();
    if (m_socket.Connect(localHost, host, port)) return 0;

    const std::wstring instanceMutex = vemo::text::FormatW(L"Global\\%s", kCloudGateProgram);
    if (!MutexExists(instanceMutex)) LaunchCloudGate(kCloudGateProgram);
    // CloudGate takes its single-instance mutex early and the readiness mutex once it
    // listens: wait for both, at most 100 pauses of 100 ms.
    for (int attempt = 1;; ++attempt) {
        if (MutexExists(instanceMutex) && MutexExists(kReadyMutex)) break;
        if (attempt > 100) break;
        Sleep(100);
    }
    if (m_socket.Connect(localHost, host, port)) return 0;
    DWORD e = GetLastError();
    return e ? static_cast<int>(e) : NETCOURIER_ERR_NOT_STARTED;
}

void CDataRecvClient::LaunchCloudGate(LPCWSTR programFile) {
    std::wstring module =
        vemo::platform::ModuleOfAddress(reinterpret_cast<const void*>(&CDataRecvClient::LaunchCloudGate));
    if (module.empty()) module = vemo::platform::ExecutablePath();
    size_t cut = module.find_last_of(L"/\\");
    std::wstring path = (cut == std::wstring::npos ? std::wstring() : module.substr(0, cut + 1)) + programFile;
    ShellExecuteW(nullptr, L"Open", path.c_str(), nullptr, nullptr, SW_HIDE);
}

void CDataRecvClient::OnBytesReceived(CSocketWrap& client, const BYTE* bytes, DWORD count, const SockAddrStore*) {
    m_assembler.Append(bytes, count, client.GetSocket());
}

void CDataRecvClient::OnConnectionClosed(CSocketWrap&) { OnConnectionLost(); }

void CDataRecvClient::OnConnectionError(CSocketWrap&, DWORD) { OnConnectionLost(); }

void CDataRecvClient::OnFullDataReceived(CMsgBuffer& frame, SOCKET) { OnRecvData(frame); }

void CDataRecvClient::OnConnectionLost() {
    // Only shut down here: the socket is closed by the next Connect or by destruction, after
    // this thread has ended, so no sender ever writes to a reused descriptor.
    m_socket.Shutdown();
    m_connectionLost.store(1);
    CancelAllCommands();
}

bool CDataRecvClient::HasNotifyTarget() const {
    return m_observerCount.load() > 0 && m_notifyHwnd.load() != nullptr;
}

// ---- Commands ---------------------------------------------------------------------------

std::shared_ptr<CCmdEvent> CDataRecvClient::RegisterCommand(uint32_t seq, ICmdOutput* output) {
    std::lock_guard<std::mutex> g(m_pendingLock);
    std::shared_ptr<CCmdEvent> cmd;
    if (m_freePool.empty()) {
        cmd = std::make_shared<CCmdEvent>();
    } else {
        cmd = std::move(m_freePool.front());
        m_freePool.pop_front();
    }
    cmd->nSeq = seq;
    cmd->pOutput = output;
    cmd->nStatus = 0;
    cmd->nError = 0;
    cmd->bSignalled = false;
    cmd->bFree = false;
    m_pending[seq] = cmd;
    return cmd;
}

void CDataRecvClient::WithdrawLocked(const std::shared_ptr<CCmdEvent>& cmd) {
    if (cmd->bFree) return;
    auto it = m_pending.find(cmd->nSeq);
    if (it != m_pending.end() && it->second == cmd) m_pending.erase(it);
    cmd->pOutput = nullptr;
    cmd->bFree = true;
    m_freePool.push_back(cmd);
}

void CDataRecvClient::SignalLocked(uint32_t seq, int32_t status, int32_t error) {
    auto it = m_pending.find(seq);
    if (it == m_pending.end()) return;
    CCmdEvent& cmd = *it->second;
    cmd.nStatus = status;
    cmd.nError = error;
    cmd.bSignalled = true;
    cmd.signal.notify_all();
}

void CDataRecvClient::CancelAllCommands() {
    std::lock_guard<std::mutex> g(m_pendingLock);
    for (auto& [seq, cmd] : m_pending) {
        cmd->nStatus = 0;
        cmd->nError = 0;
        cmd->bSignalled = true;
        cmd->signal.notify_all();
    }
    m_pending.clear();
}

bool CDataRecvClient::BeginSend(int id, std::shared_ptr<CCmdEvent>& cmd, int& error, ICmdOutput* output) {
    m_sendLock.lock();
    try {
        if (!m_socket.HoldsSocket() || m_connectionLost.load()) {
            const std::wstring port = std::to_wstring(vemo::platform::LoopbackPort(7991));
            if (Connect(L"0.0.0.0", L"localhost", port.c_str()) != 0) {
                m_sendLock.unlock();
                error = static_cast<int>(GetLastError());
                if (error == 0) {
                    VEMO_LOG_FROM("DataRecvClient", CXLOG_LEVEL_ERROR, L"无法连接数据服务");
                    SetLastError(NETCOURIER_ERR_NOT_STARTED);
                    error = NETCOURIER_ERR_NOT_STARTED;
                } else {
                    VEMO_LOG_FROM("DataRecvClient", CXLOG_LEVEL_ERROR, L"%s",
                                  CodeWithText(static_cast<DWORD>(error)).c_str());
                }
                return false;
            }
            m_connectionLost.store(0);
        }
        SetLastError(0);
        m_sendBuffer.Reset();
        const uint32_t seq = g_nextSequence;
        m_sendBuffer.WriteInt32(0).WriteInt32(1).WriteInt32(static_cast<int32_t>(seq)).WriteInt32(id);
        cmd = RegisterCommand(seq, output);
        TakeSequence();
        return true;
    } catch (...) {
        VEMO_LOG_FROM("DataRecvClient", CXLOG_LEVEL_ERROR, L"command %d cannot be started (%s)", id,
                      vemo::platform::CaughtExceptionText().c_str());
        m_sendLock.unlock();
        error = NETCOURIER_ERR_CLIENT;
        return false;
    }
}

int CDataRecvClient::AbandonSend(const std::shared_ptr<CCmdEvent>& cmd) {
    {
        std::lock_guard<std::mutex> g(m_pendingLock);
        WithdrawLocked(cmd);
    }
    m_sendBuffer.Reset();
    m_sendLock.unlock();
    SetLastError(NETCOURIER_ERR_CLIENT);
    return NETCOURIER_ERR_CLIENT;
}

bool CDataRecvClient::EndSend(uint32_t timeOut, const std::shared_ptr<CCmdEvent>& cmd, int& error) {
    error = 0;
    try {
        if (timeOut == 0) {
            // Not waited for: withdrawn before the frame goes out, so that a quick reply can
            // never write the outputs; the reply then finds no pending command.
            {
                std::lock_guard<std::mutex> g(m_pendingLock);
                WithdrawLocked(cmd);
            }
            if (!m_sendBuffer.SendFrame(m_socket.GetSocket())) error = NETCOURIER_ERR_NOT_STARTED;
        } else if (!m_sendBuffer.SendFrame(m_socket.GetSocket())) {
            error = NETCOURIER_ERR_NOT_STARTED;  // the last error keeps the socket error
            std::lock_guard<std::mutex> g(m_pendingLock);
            WithdrawLocked(cmd);
        } else {
            std::unique_lock<std::mutex> g(m_pendingLock);
            bool signalled;
            if (timeOut == 0xFFFFFFFFu) {
                cmd->signal.wait(g, [&] { return cmd->bSignalled; });
                signalled = true;
            } else {
                signalled = cmd->signal.wait_for(g, std::chrono::milliseconds(timeOut),
                                                 [&] { return cmd->bSignalled; });
            }
            if (!signalled) {
                error = NETCOURIER_ERR_TIMEOUT;
            } else if (cmd->nStatus == 0) {
                error = cmd->nError != 0 ? cmd->nError : NETCOURIER_ERR_CLIENT;
                SetLastError(static_cast<DWORD>(error));
            }
            WithdrawLocked(cmd);
        }
        if (error == NETCOURIER_ERR_TIMEOUT) VEMO_LOG_FROM("DataRecvClient", CXLOG_LEVEL_ERROR, L"命令超时");
    } catch (...) {
        DWORD last = GetLastError();
        VEMO_LOG_FROM("DataRecvClient", CXLOG_LEVEL_ERROR, L"%s (%s)", CodeWithText(last).c_str(),
                      vemo::platform::CaughtExceptionText().c_str());
        error = last != 0 ? static_cast<int>(last) : NETCOURIER_ERR_CLIENT;
        std::lock_guard<std::mutex> g(m_pendingLock);
        WithdrawLocked(cmd);
    }
    // Passwords travel in some frames: no command's bytes stay behind in the buffer.
    std::memset(m_sendBuffer.GetData(), 0, m_sendBuffer.GetLength());
    m_sendBuffer.Reset();
    m_sendLock.unlock();
    return error == 0 && m_connectionLost.load() == 0;
}
