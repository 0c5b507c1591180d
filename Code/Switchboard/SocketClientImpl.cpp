/*
 * Runs one connected socket on a thread of its own and passes what arrives to a handler. Connect
 * opens the socket inside a Shared block and starts ReceiveLoop with its own reference to that
 * block. Stop clears the handler, shuts the socket down and joins the thread. Whichever side drops
 * the last reference closes the socket.
 */
#include "Code/Switchboard/SocketClientImpl.h"

#include <system_error>

#include "Platform/Net/WinSock2.h"
#include "Platform/System/Error.h"

struct SocketClientImpl::Shared {
    CSocketWrap socket;
    std::atomic<ISocketClientHandler*> handler{nullptr};
    std::atomic<bool> stopping{false};
    ~Shared() { socket.Close(); }
};

SocketClientImpl::SocketClientImpl() = default;

SocketClientImpl::~SocketClientImpl() { Stop(); }

// Kept in m_handler for a later Connect, and also handed to a receive thread that is already
// running.
void SocketClientImpl::SetHandler(ISocketClientHandler* handler) {
    m_handler.store(handler);
    if (m_shared) m_shared->handler.store(handler);
}

bool SocketClientImpl::Connect(LPCWSTR localHost, LPCWSTR host, LPCWSTR port) {
    if (m_shared) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    auto shared = std::make_shared<Shared>();
    if (!shared->socket.ConnectTo(localHost, host, port, AF_INET, SOCK_STREAM)) return false;
    // Must come before the thread starts, because the loop's first act is to call
    // OnClientThreadStart on this handler.
    shared->handler.store(m_handler.load());
    try {
        m_thread = std::thread(&SocketClientImpl::ReceiveLoop, shared);
    } catch (const std::system_error& e) {
        shared->socket.Close();
        // A zero code is replaced, so a failed start never leaves "no error" behind.
        SetLastError(static_cast<DWORD>(e.code().value() ? e.code().value() : ERROR_NOT_ENOUGH_MEMORY));
        return false;
    }
    m_shared = std::move(shared);
    return true;
}

SOCKET SocketClientImpl::GetSocket() const {
    return m_shared ? m_shared->socket.GetSocket() : INVALID_SOCKET;
}

void SocketClientImpl::Stop() {
    if (!m_shared) return;
    m_shared->handler.store(nullptr);
    // Set before shutdown, so a Receive woken by it finds the flag and leaves the loop without
    // treating the wake-up as a connection error.
    m_shared->stopping.store(true);
    SOCKET s = m_shared->socket.GetSocket();
    if (s != INVALID_SOCKET) shutdown(s, SD_BOTH);
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id()) {
            m_thread.detach();
        } else {
            m_thread.join();
        }
    }
    m_shared.reset();  // the socket closes with the last holder
}

void SocketClientImpl::ReceiveLoop(std::shared_ptr<Shared> shared) {
    CSocketWrap& sock = shared->socket;
    if (auto* h = shared->handler.load()) h->OnClientThreadStart(sock);
    BYTE buffer[2048];
    while (!shared->stopping.load()) {
        int n = sock.Receive(buffer, sizeof(buffer));
        if (n > 0) {
            if (auto* h = shared->handler.load()) h->OnBytesReceived(sock, buffer, static_cast<DWORD>(n), nullptr);
            continue;
        }
        DWORD error = WSAGetLastError();
        if (shared->stopping.load()) break;
        if (IsConnectionEndingError(error, true)) {
            if (auto* h = shared->handler.load()) h->OnConnectionClosed(sock);
            break;
        }
        // Other errors are reported and the loop reads again.
        if (auto* h = shared->handler.load()) h->OnConnectionError(sock, error);
    }
    if (auto* h = shared->handler.load()) h->OnClientThreadEnd(sock);
}
