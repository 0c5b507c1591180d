#pragma once
// CSocketClient: one loopback stream connection and its receive thread.
//
// The receive thread reads at most 2048 bytes at a time and hands each read to the handler;
// when the peer closes or the connection breaks it calls OnConnectionClosed and ends. It
// never closes the socket: the owner does, once, after the thread has ended (Connect of a
// new connection, Stop), so a descriptor is never reused while someone still sends on it.

#include <thread>

#include "Common/Socket/CSocketWrap.h"
#include "Common/Socket/SocketHandlers.h"

class CSocketClient {
public:
    explicit CSocketClient(ISocketClientHandler* handler) : m_handler(handler) {}
    ~CSocketClient() { Stop(); }
    CSocketClient(const CSocketClient&) = delete;
    CSocketClient& operator=(const CSocketClient&) = delete;

    // IPv4 stream socket bound to `localHost` with port "0", connected to host and port; then
    // the receive thread starts. Fails (last error set) with ERROR_ACCESS_DENIED while a
    // socket is still held, with the socket error, or with the thread-creation error.
    bool Connect(LPCWSTR localHost, LPCWSTR host, LPCWSTR port);
    bool HoldsSocket() const { return m_socket.IsOpen(); }
    SOCKET GetSocket() const { return m_socket.GetSocket(); }

    // Shuts both directions down without closing (any thread): the receive loop then ends.
    void Shutdown();
    // Shuts down, waits for the receive thread without limit, closes the socket. Owner only,
    // never from the receive thread.
    void Stop();

private:
    void ReceiveLoop();

    ISocketClientHandler* m_handler;
    CSocketWrap m_socket;
    std::thread m_thread;
};
