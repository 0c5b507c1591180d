#pragma once
// CNotifyClient: hands short texts to a notify port on loopback (9530, the download service;
// 9526, the main program). Each text travels over a connection of its own: the text's
// characters in the ANSI code page, with no header, length, terminator or reply; the
// connection is then closed, which is how the receiver knows the text is complete (it reads
// until the sender closes).
//
// Use: construct, send any number of texts one after another from one thread, destroy. A
// client is idle (no socket, no receive thread) between texts: SendText connects, sends,
// ends its sending side and waits (at most kPeerCloseWaitMs) for the receiver to close the
// connection before it closes its own end. Until then the socket stays this process's, so a
// receiver that checks which account a peer belongs to can still tell it when it accepts the
// connection late, after the whole text has arrived.
//
// The socket is closed exactly once: by SendText, or first by the receive thread when the
// server's end goes away (OnConnectionClosed), whichever takes it from the wrapper first.
// The receive thread closes it only while no send is in progress, so a send never writes to
// a descriptor that was closed under it.

#include <condition_variable>
#include <mutex>
#include <string>

#include "Common/Socket/SocketClientImpl.h"
#include "Common/Socket/SocketHandlers.h"

class CNotifyClient : public ISocketClientHandler {
public:
    // Starts Winsock 2.2 (a failure is logged; the client exists and its sends fail).
    CNotifyClient();
    // Closes a connection still open and releases Winsock.
    virtual ~CNotifyClient();
    CNotifyClient(const CNotifyClient&) = delete;
    CNotifyClient& operator=(const CNotifyClient&) = delete;

    // Sends one text to host:port from a socket bound to bindHost with any free port. The
    // port is a specified port number as text ("9530"): the layer's port offset is added.
    // False when no connection could be made (the last error holds the cause; WSAEACCES for a
    // host that is not this machine's loopback) or when not every byte could be written; true
    // otherwise, an empty text included (a connection is opened and closed, nothing sent).
    // Characters the ANSI code page cannot represent are sent as its default character.
    bool SendText(const std::wstring& text, const std::wstring& bindHost, const std::wstring& host,
                  const std::wstring& port);
    // The same to "localhost", "localhost", 9530 (the download service).
    bool SendText(const std::wstring& text);

    // ISocketClientHandler: incoming bytes are dropped; a connection the server ended is
    // closed here.
    void OnConnectionClosed(CSocketWrap& client) override;

    // How long a sent text waits for the receiver's close.
    static constexpr DWORD kPeerCloseWaitMs = 5000;

private:
    SocketClientImpl<ISocketClientHandler, 2048> m_client;
    std::mutex m_sendLock;  // held while a text is written; the receive thread's close waits
    std::condition_variable m_peerClosedChanged;
    bool m_peerClosed = false;  // under m_sendLock: the receiver ended the current connection
    bool m_started = false;
};
