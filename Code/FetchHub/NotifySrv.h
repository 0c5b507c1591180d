#pragma once
// CNotifySrv: the service's notify port (9530 plus the port offset, loopback only). Each
// connection carries one text in the sender's ANSI code page, with no framing: the text is the
// whole of what the peer sends until it shuts the connection down, however the network splits
// it. The whole text, converted from the ANSI code page, is then posted once to the frame as
// the registered message "Regist Client" (wParam: its length + 1 in UTF-16 units; lParam: the
// zero-terminated text, allocated with new[], which the frame deletes).
//
// Limits: the text of a connection that sends more than 1 MB is discarded (the rest is read
// and thrown away, so the sender is not left blocked), and a connection open longer than 10 s
// is reset; either is traced "received bad N", N the bytes read. Connections of other
// accounts are closed unread by the socket server.

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "Common/Socket/CSocketServer.h"
#include "Platform/Window/Window.h"

namespace fetchhub {

constexpr size_t kMaxNotifyText = 1 << 20;
constexpr DWORD kNotifyConnectionMs = 10000;

// The frame's message for texts from the port.
UINT RegistClientMessage();

class CNotifySrv : public ISocketServerHandler {
public:
    explicit CNotifySrv(HWND frame) : m_frame(frame) {}
    ~CNotifySrv();
    CNotifySrv(const CNotifySrv&) = delete;
    CNotifySrv& operator=(const CNotifySrv&) = delete;

    // Listens on the notify port; false when it cannot be bound.
    bool Start();
    // Stops the listener and waits for every connection to end. Once only; later calls do nothing.
    void Stop();

    void OnAddConnection(CSocketWrap& server, SOCKET connection) override;
    void OnBytesReceived(CSocketWrap& server, const BYTE* bytes, DWORD count, SOCKET connection) override;
    void OnRemoveConnection(CSocketWrap& server, SOCKET connection) override;

private:
    struct Connection {
        std::string bytes;
        size_t dropped_bytes = 0;  // the bytes read once over the limit
        ULONGLONG started = 0;
        bool dropped = false;   // its text is not handed over
        bool timedOut = false;  // reset at the time limit
    };
    void Watch();

    HWND m_frame;
    CSocketServer m_server;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::map<SOCKET, Connection> m_connections;
    std::thread m_watch;
    bool m_stopping = false;
    bool m_started = false;
};

}  // namespace fetchhub
