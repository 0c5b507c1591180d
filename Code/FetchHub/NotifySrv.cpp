#include "Code/FetchHub/NotifySrv.h"

#include "Code/FetchHub/ServiceTrace.h"
#include "Common/Log/CxLog.h"
#include "Platform/Base/Root.h"
#include "Platform/Net/WinSock2.h"
#include "Platform/System/Error.h"
#include "Platform/System/Time.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

namespace fetchhub {

namespace {

// Ends a connection that outstays its time: its receive wakes up and ends, and the close
// resets the connection.
void DropConnection(SOCKET s) {
    LINGER abort{1, 0};
    setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof(abort));
    shutdown(s, SD_RECEIVE);
}

}  // namespace

UINT RegistClientMessage() {
    static const UINT message = RegisterWindowMessageW(L"Regist Client");
    return message;
}

CNotifySrv::~CNotifySrv() { Stop(); }

bool CNotifySrv::Start() {
    m_server.SetHandler(this);
    const std::wstring port = std::to_wstring(vemo::platform::LoopbackPort(9530));
    // A service started right after the last one must be able to listen while that one's
    // connections linger in TIME_WAIT.
    if (!m_server.Start(L"localhost", port.c_str(), AF_INET, SOCK_STREAM, SOCKWRAP_REUSEADDR)) {
        CXLOG_ERR(L"the notify port %s cannot be opened: %d", port.c_str(), static_cast<int>(GetLastError()));
        return false;
    }
    m_started = true;
    m_watch = std::thread([this] { Watch(); });
    return true;
}

void CNotifySrv::Stop() {
    if (!m_started) return;
    m_started = false;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_watch.joinable()) m_watch.join();
    m_server.Stop(INFINITE);
    m_server.SetHandler(nullptr);
}

// Drops connections that outstay their time: their receive then fails and ends them.
void CNotifySrv::Watch() {
    std::unique_lock<std::mutex> hold(m_lock);
    while (!m_stopping) {
        const ULONGLONG now = GetTickCount64();
        for (auto& [socket, c] : m_connections) {
            if (!c.timedOut && now - c.started >= kNotifyConnectionMs) {
                c.timedOut = c.dropped = true;
                DropConnection(socket);
            }
        }
        m_wake.wait_for(hold, std::chrono::milliseconds(250));
    }
}

void CNotifySrv::OnAddConnection(CSocketWrap&, SOCKET connection) {
    std::lock_guard<std::mutex> hold(m_lock);
    Connection& c = m_connections[connection];
    c = Connection{};
    c.started = GetTickCount64();
}

void CNotifySrv::OnBytesReceived(CSocketWrap&, const BYTE* bytes, DWORD count, SOCKET connection) {
    std::lock_guard<std::mutex> hold(m_lock);
    Connection& c = m_connections[connection];
    // Past the limit the rest is read and discarded, so that the sender is not left blocked on
    // a full window; the time limit still ends the connection.
    if (c.dropped) {
        c.dropped_bytes += count;
        return;
    }
    if (c.bytes.size() + count > kMaxNotifyText) {
        c.dropped = true;
        c.dropped_bytes = c.bytes.size() + count;
        std::string().swap(c.bytes);
        return;
    }
    c.bytes.append(reinterpret_cast<const char*>(bytes), count);
}

void CNotifySrv::OnRemoveConnection(CSocketWrap&, SOCKET connection) {
    Connection c;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        auto it = m_connections.find(connection);
        if (it == m_connections.end()) return;
        c = std::move(it->second);
        m_connections.erase(it);
    }
    if (c.dropped) {
        Trace({L"received", L"bad", std::to_wstring(c.dropped_bytes ? c.dropped_bytes : c.bytes.size())});
        return;
    }
    int length = 0;
    if (!c.bytes.empty()) {
        length = MultiByteToWideChar(CP_ACP, 0, c.bytes.data(), static_cast<int>(c.bytes.size()), nullptr, 0);
    }
    auto* text = new wchar_t[static_cast<size_t>(length) + 1]();
    if (length > 0)
        MultiByteToWideChar(CP_ACP, 0, c.bytes.data(), static_cast<int>(c.bytes.size()), text, length);
    if (!PostMessageW(m_frame, RegistClientMessage(), static_cast<WPARAM>(length) + 1, reinterpret_cast<LPARAM>(text)))
        delete[] text;
}

}  // namespace fetchhub
