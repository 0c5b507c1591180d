#pragma once
// Callback interfaces of the socket server and of connecting clients, and the frame consumer.
// Every operation has an empty body; an implementation overrides what it needs. The slot
// order is fixed. The first argument is the server's listening socket (or the client's own).

#include "Common/Socket/CSocketWrap.h"

class CMsgBuffer;

class ISocketServerHandler {
public:
    virtual void OnAcceptThreadStart(CSocketWrap& server) { (void)server; }
    virtual void OnAcceptThreadEnd(CSocketWrap& server) { (void)server; }
    virtual void OnConnectionLoopStart(CSocketWrap& server) { (void)server; }
    // Before the connection's socket is closed.
    virtual void OnConnectionLoopEnd(CSocketWrap& server) { (void)server; }
    // After a stream connection was registered / removed.
    virtual void OnAddConnection(CSocketWrap& server, SOCKET connection) {
        (void)server, (void)connection;
    }
    virtual void OnRemoveConnection(CSocketWrap& server, SOCKET connection) {
        (void)server, (void)connection;
    }
    // Every block received (up to 2048 bytes), on the thread serving the connection (one at a
    // time for each connection, so its blocks come in order).
    virtual void OnBytesReceived(CSocketWrap& server, const BYTE* bytes, DWORD count,
                                 SOCKET connection) {
        (void)server, (void)bytes, (void)count, (void)connection;
    }
    // Accepting failed (INVALID_SOCKET), or the accepted connection could not be handed to a
    // worker (that socket; the server closes it after this call).
    virtual void OnConnectionFailure(CSocketWrap& server, SOCKET connection) {
        (void)server, (void)connection;
    }
    // The peer closed the connection or it broke.
    virtual void OnConnectionClosed(CSocketWrap& server) { (void)server; }
    // A receive error that does not end the loop.
    virtual void OnConnectionError(CSocketWrap& server, DWORD error) { (void)server, (void)error; }

protected:
    ~ISocketServerHandler() = default;
};

class ISocketClientHandler {
public:
    virtual void OnClientThreadStart(CSocketWrap& client) { (void)client; }
    virtual void OnClientThreadEnd(CSocketWrap& client) { (void)client; }
    // Every block received (up to 2048 bytes), with the peer's address (a datagram's sender).
    virtual void OnBytesReceived(CSocketWrap& client, const BYTE* bytes, DWORD count,
                                 const SockAddrStore* sender) {
        (void)client, (void)bytes, (void)count, (void)sender;
    }
    virtual void OnConnectionClosed(CSocketWrap& client) { (void)client; }
    virtual void OnConnectionError(CSocketWrap& client, DWORD error) { (void)client, (void)error; }

protected:
    ~ISocketClientHandler() = default;
};

// Consumer of complete frames: called once per frame, in arrival order, with the frame
// (length word included) whose cursor stands behind the length word (byte 4). The consumer may
// take the frame's block (moving the buffer out and leaving another in its place): the next
// frames are assembled in whatever buffer is left.
class IDataRecvNotify {
public:
    virtual void OnFullDataReceived(CMsgBuffer& frame, SOCKET connection) = 0;

protected:
    ~IDataRecvNotify() = default;
};

// Errors that end a connection's receive loop: all of them on a stream socket, only
// WSAENOTSOCK and WSAENETDOWN on a datagram socket (the others are reported and the loop
// goes on).
bool IsConnectionEndingError(DWORD error, bool stream);
