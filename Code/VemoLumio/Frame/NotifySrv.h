#pragma once
// CNotifySrv: the main program's notify port (loopback, 9526 plus the port offset). Other
// programs of this account hand it short texts: a file path (a second start with "-o"), an
// <OpenLiterInfo> record (the download service), a <Param> record (the browser clipper). One
// text per connection, UTF-8, no header, no terminator, no reply: the sender's close ends it.
//
// Contract:
// - Connections of other accounts are refused by the socket server before any byte is read.
// - Each connection's bytes are joined until the connection ends; the whole text is then
//   posted once to the target window as the registered message "IE ContextMenu" (wParam the
//   length in UTF-16 units plus one, lParam a zero-terminated buffer made with new[], which the
//   receiver frees with delete[]). An empty connection posts nothing; a text longer than
//   kMaxTextBytes is dropped whole and logged. Bytes that are not UTF-8 become U+FFFD.
// - Receiving runs on the socket server's pool threads and touches only the connection's own
//   buffer and the target window handle, which is set before Start and not changed while the
//   server runs.
// - Stop shuts the listening socket down (no thread is killed) and waits for the accept thread;
//   a Stop of a server that never started returns at once. The destructor stops.

#include <map>
#include <mutex>
#include <string>

#include "Common/Socket/CSocketServer.h"
#include "Platform/Windows.h"

class CNotifySrv : public ISocketServerHandler {
public:
    CNotifySrv();
    virtual ~CNotifySrv();
    CNotifySrv(const CNotifySrv&) = delete;
    CNotifySrv& operator=(const CNotifySrv&) = delete;

    void SetTargetWnd(HWND wnd) { m_target = wnd; }
    // Listens on host (IPv4, stream) at the specified port plus the port offset. False when
    // the port cannot be bound; the program carries on without the port.
    bool Start(const std::wstring& host = L"localhost", int specifiedPort = 9526);
    void Stop();
    bool IsRunning() const { return m_server.IsRunning(); }

    // The registered message the texts travel in.
    static UINT TextMessage();

    static constexpr size_t kMaxTextBytes = 1 << 20;

    // ISocketServerHandler.
    void OnAddConnection(CSocketWrap& server, SOCKET connection) override;
    void OnBytesReceived(CSocketWrap& server, const BYTE* bytes, DWORD count, SOCKET connection) override;
    void OnRemoveConnection(CSocketWrap& server, SOCKET connection) override;

private:
    struct SPending {
        std::string bytes;
        bool tooLong = false;
    };
    void Post(const std::string& bytes);

    HWND m_target = nullptr;
    std::mutex m_lock;
    std::map<SOCKET, SPending> m_pending;
    CSocketServer m_server;
    bool m_wsa = false;
};
