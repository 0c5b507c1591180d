#pragma once
// SocketClientImpl: one stream socket and its receive thread, reporting to an
// ISocketClientHandler. The receive thread reads at most 2048 bytes at a time and makes one
// data call per read; a connection-ending error ends it after one OnConnectionClosed.
//
// Stopping shuts the socket down in both directions and waits for the receive thread; the
// socket is closed only after the thread has stopped using it, so a descriptor is never used
// after it was closed. Stopped on its own receive thread, it does not wait for itself: the
// thread ends on its own and closes the socket as it goes.

#include <atomic>
#include <memory>
#include <thread>

#include "Common/Socket/SocketHandlers.h"

class SocketClientImpl {
public:
    SocketClientImpl();
    ~SocketClientImpl();
    SocketClientImpl(const SocketClientImpl&) = delete;
    SocketClientImpl& operator=(const SocketClientImpl&) = delete;

    // Published before the receive thread starts; null stops the callbacks.
    void SetHandler(ISocketClientHandler* handler);

    // IPv4 stream socket bound to localHost with port "0", connected to host and port, then the
    // receive thread. Refuses with ERROR_ACCESS_DENIED while a socket is held; on failure
    // nothing is held and the last error tells why.
    bool Connect(LPCWSTR localHost, LPCWSTR host, LPCWSTR port);

    SOCKET GetSocket() const;
    // Ends the receive thread and closes the socket (idempotent).
    void Stop();

private:
    struct Shared;
    static void ReceiveLoop(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
    std::atomic<ISocketClientHandler*> m_handler{nullptr};
};
