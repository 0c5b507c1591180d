#include "Common/Notify/CNotifyClient.h"

#include <chrono>
#include <string>

#include "Common/Log/CxLog.h"
#include "Common/Socket/SocketSend.h"
#include "Platform/Base/Root.h"
#include "Platform/System/Error.h"
#include "Platform/Text/CodePage.h"

namespace {

// The service with the layer's port offset added to a port number.
std::wstring LoopbackService(const std::wstring& port) {
    if (port.empty() || port.find_first_not_of(L"0123456789") != std::wstring::npos || port.size() > 5) return port;
    return std::to_wstring(vemo::platform::LoopbackPort(std::stoi(port)));
}

// Texts go to this machine only: false (last error set) for a host that does not resolve or
// is not a loopback address.
bool CheckLoopbackHost(const std::wstring& host, const std::wstring& service) {
    SockAddrStore address;
    if (!address.Resolve(host.c_str(), service.c_str(), AF_INET)) return false;
    if ((ntohl(address.in4.sin_addr.S_un.S_addr) >> 24) == 127) return true;
    SetLastError(WSAEACCES);
    return false;
}

}  // namespace

CNotifyClient::CNotifyClient() : m_client(this) {
    WSADATA data;
    int rc = WSAStartup(MAKEWORD(2, 2), &data);
    if (rc != 0) {
        CXLOG_ERR(L"WSAStartup 失败,返回值为%d", rc);
        return;
    }
    m_started = true;
}

CNotifyClient::~CNotifyClient() {
    m_client.Close();
    if (m_started) WSACleanup();
}

bool CNotifyClient::SendText(const std::wstring& text) {
    return SendText(text, L"localhost", L"localhost", L"9530");
}

bool CNotifyClient::SendText(const std::wstring& text, const std::wstring& bindHost, const std::wstring& host,
                             const std::wstring& port) {
    if (!m_client.HoldsSocket()) {
        {
            std::lock_guard<std::mutex> hold(m_sendLock);
            m_peerClosed = false;
        }
        const std::wstring service = LoopbackService(port);
        if (!CheckLoopbackHost(host, service)) return false;
        if (!m_client.Connect(bindHost.c_str(), host.c_str(), service.c_str(), AF_INET, SOCK_STREAM)) return false;
    }
    const std::string bytes = vemo::text::WideToAnsi(text);
    bool sent = true;
    DWORD error = 0;
    {
        std::unique_lock<std::mutex> hold(m_sendLock);
        SOCKET s = m_client.GetSocket();
        // The server may have gone already: then the receive thread took the socket.
        if (s == INVALID_SOCKET) {
            if (!bytes.empty()) {
                SetLastError(WSAECONNRESET);
                sent = false;
            }
        } else {
            if (!bytes.empty())
                sent = vemo::socket::SendWhole(s, bytes.data(), bytes.size(), vemo::socket::SendStallTimeout());
            error = GetLastError();
            // The end of the text; the receiver closes once it has read it.
            if (sent && shutdown(s, SD_SEND) == 0)
                m_peerClosedChanged.wait_for(hold, std::chrono::milliseconds(kPeerCloseWaitMs),
                                             [&] { return m_peerClosed; });
            SetLastError(error);
        }
    }
    error = GetLastError();
    m_client.Close();
    SetLastError(error);
    return sent;
}

void CNotifyClient::OnConnectionClosed(CSocketWrap& client) {
    std::lock_guard<std::mutex> hold(m_sendLock);
    client.Close();
    m_peerClosed = true;
    m_peerClosedChanged.notify_all();
}
