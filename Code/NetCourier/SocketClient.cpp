#include "Code/NetCourier/SocketClient.h"

#include <system_error>

#include "Platform/System/Error.h"

bool CSocketClient::Connect(LPCWSTR localHost, LPCWSTR host, LPCWSTR port) {
    if (m_socket.IsOpen() || m_thread.joinable()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (!m_socket.ConnectTo(localHost, host, port, AF_INET, SOCK_STREAM)) return false;
    try {
        m_thread = std::thread(&CSocketClient::ReceiveLoop, this);
    } catch (const std::system_error& e) {
        m_socket.Close();
        SetLastError(e.code().value() == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ERROR_GEN_FAILURE);
        return false;
    }
    return true;
}

void CSocketClient::Shutdown() {
    SOCKET s = m_socket.GetSocket();
    if (s != INVALID_SOCKET) shutdown(s, SD_BOTH);
}

void CSocketClient::Stop() {
    Shutdown();
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id()) {
            m_thread.detach();  // never wait for oneself
        } else {
            m_thread.join();
        }
    }
    m_socket.Close();
}

void CSocketClient::ReceiveLoop() {
    m_handler->OnClientThreadStart(m_socket);
    BYTE chunk[2048];
    for (;;) {
        int n = m_socket.Receive(chunk, sizeof(chunk));
        if (n > 0) {
            m_handler->OnBytesReceived(m_socket, chunk, static_cast<DWORD>(n), nullptr);
            continue;
        }
        DWORD error = n < 0 ? static_cast<DWORD>(WSAGetLastError()) : static_cast<DWORD>(WSAECONNRESET);
        if (IsConnectionEndingError(error, true)) {
            m_handler->OnConnectionClosed(m_socket);
            break;
        }
        m_handler->OnConnectionError(m_socket, error);
    }
    m_handler->OnClientThreadEnd(m_socket);
}
