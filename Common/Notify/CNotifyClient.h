#pragma once
// CNotifyClient: sends one text to the download service's notify port (9530 on loopback):
// the text in the ANSI code page, without length or terminator, then the connection closes.

#include <string>

#include "Common/Socket/CSocketWrap.h"

class CNotifyClient {
public:
    // Starts Winsock 2.2 (a failure is logged; the client stays usable).
    CNotifyClient();
    // Closes an open connection and stops Winsock.
    ~CNotifyClient();
    CNotifyClient(const CNotifyClient&) = delete;
    CNotifyClient& operator=(const CNotifyClient&) = delete;

    // Connects when not connected (0 when that fails). A text that converts to no bytes
    // returns 1 without sending; otherwise the bytes are sent, the connection is closed and
    // the result is 1.
    int SendText(const std::wstring& text);

private:
    CSocketWrap m_socket;
    bool m_started = false;
};
