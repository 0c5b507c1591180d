#pragma once
// SocketClientImpl: one connecting socket and its receive thread, reporting to a handler
// (ISocketClientHandler or an interface with the same five callbacks). The data middle
// layer, the web-service client and the notify client all use it.
//
// Contract:
// - Connect binds a new socket to the local host with port "0", connects it and starts the
//   receive thread. It fails (last error set) while a socket or a receive thread is still
//   held (ERROR_ACCESS_DENIED: Close first), with the socket error, or with the thread's
//   creation error (the socket is then closed); on failure nothing is held.
// - The receive thread (Run) calls OnClientThreadStart, then, while the socket is held,
//   reads at most BufferSize bytes at a time without a time limit and hands every read to
//   OnBytesReceived (with the peer's address; a datagram socket's sender). A failed read (a
//   peer that closed counts as WSAECONNRESET) ends the loop without a handler; a
//   connection-ending error (IsConnectionEndingError) calls OnConnectionClosed and ends it;
//   any other error calls OnConnectionError and reads on. Last comes OnClientThreadEnd.
// - The socket is closed exactly once, by whoever takes it first from the wrapper (an atomic
//   exchange): Close, or a handler that closes the wrapper it is given (CSocketWrap::Close)
//   on the receive thread. Close takes the socket, shuts it down in both directions (which
//   ends a pending read), waits for the receive thread without a time limit and only then
//   closes the descriptor, so that the receive thread never reads from a descriptor that
//   was closed (and perhaps already reused). Called on the receive thread itself (from a
//   callback), Close does not wait: the thread ends once the callback returns.
// - Shutdown (any thread) only shuts the socket down: the receive loop then ends as for a
//   peer that closed, and the socket stays held until Close.
// - The handler is set by an atomic exchange; null stops the callbacks (a read failing then
//   ends the loop). Connect, Close and SetHandler belong to the owner's thread.
// The receive thread works on a state object it shares with the client, so a client may be
// destroyed from its own receive thread.

#include <atomic>
#include <memory>
#include <system_error>
#include <thread>

#include "Common/Socket/CSocketWrap.h"
#include "Common/Socket/SocketHandlers.h"
#include "Platform/System/Error.h"

template <class Handler = ISocketClientHandler, DWORD BufferSize = 2048>
class SocketClientImpl {
public:
    explicit SocketClientImpl(Handler* handler = nullptr) : m_state(std::make_shared<State>()) {
        m_state->handler.store(handler);
    }
    ~SocketClientImpl() { Close(); }
    SocketClientImpl(const SocketClientImpl&) = delete;
    SocketClientImpl& operator=(const SocketClientImpl&) = delete;

    void SetHandler(Handler* handler) { m_state->handler.exchange(handler); }

    bool Connect(LPCWSTR bindHost, LPCWSTR host, LPCWSTR port, int family = AF_INET, int type = SOCK_STREAM) {
        if (m_state->socket.IsOpen() || m_thread.joinable()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        if (!m_state->socket.ConnectTo(bindHost, host, port, family, type)) return false;
        try {
            m_thread = std::thread(&SocketClientImpl::Run, m_state);
        } catch (const std::system_error& e) {
            m_state->socket.Close();
            SetLastError(e.code().value() == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ERROR_GEN_FAILURE);
            return false;
        }
        return true;
    }

    bool HoldsSocket() const { return m_state->socket.IsOpen(); }
    SOCKET GetSocket() const { return m_state->socket.GetSocket(); }

    void Shutdown() {
        SOCKET s = m_state->socket.GetSocket();
        if (s != INVALID_SOCKET) shutdown(s, SD_BOTH);
    }

    void Close() {
        SOCKET s = m_state->socket.Detach();
        if (s != INVALID_SOCKET) {
            DWORD error = GetLastError();  // Close leaves the last error as it was
            shutdown(s, SD_BOTH);
            SetLastError(error);
        }
        if (m_thread.joinable()) {
            if (m_thread.get_id() == std::this_thread::get_id()) {
                // The running thread keeps its state; the next connection gets a new one.
                m_thread.detach();
                auto fresh = std::make_shared<State>();
                fresh->handler.store(m_state->handler.load());
                m_state = std::move(fresh);
            } else {
                m_thread.join();
            }
        }
        if (s != INVALID_SOCKET) {
            DWORD error = GetLastError();
            CSocketWrap::CloseConnection(s);
            SetLastError(error);
        }
    }

private:
    struct State {
        CSocketWrap socket;
        std::atomic<Handler*> handler{nullptr};
    };

    static DWORD Run(std::shared_ptr<State> state) {
        CSocketWrap& sock = state->socket;
        std::unique_ptr<BYTE[]> buffer(new BYTE[BufferSize]);
        if (Handler* h = state->handler.load()) h->OnClientThreadStart(sock);
        const bool stream = sock.GetSocketType() == SOCK_STREAM;
        SockAddrStore peer;
        if (stream) sock.GetPeerName(peer);
        while (sock.IsOpen()) {
            SockAddrStore sender;
            int n = sock.Receive(buffer.get(), BufferSize, stream ? nullptr : &sender);
            if (n > 0) {
                if (Handler* h = state->handler.load())
                    h->OnBytesReceived(sock, buffer.get(), static_cast<DWORD>(n), stream ? &peer : &sender);
                continue;
            }
            DWORD error = n < 0 ? static_cast<DWORD>(WSAGetLastError()) : static_cast<DWORD>(WSAECONNRESET);
            Handler* h = state->handler.load();
            if (!h) break;
            if (IsConnectionEndingError(error, stream)) {
                h->OnConnectionClosed(sock);
                break;
            }
            h->OnConnectionError(sock, error);
        }
        if (Handler* h = state->handler.load()) h->OnClientThreadEnd(sock);
        return 0;
    }

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};
