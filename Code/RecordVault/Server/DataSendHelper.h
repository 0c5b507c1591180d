#pragma once
// CDataSendHelper: the record stream every reply and notice of the data server is built in
// (2048 bytes to start, growable). The first word is the frame's length placeholder.

#include <cstdint>

#include "Common/Stream/CMsgBuffer.h"
#include "Platform/Net/WinSockBase.h"

class CDataSendHelper : public CMsgBuffer {
public:
    static constexpr DWORD kInitialCapacity = 2048;

    explicit CDataSendHelper(DWORD capacity = kInitialCapacity) : CMsgBuffer(capacity, true) {}

    // Sets the length word to the valid length minus 4 and sends the whole frame (one message
    // under the socket's send lock, see Common/Socket/SocketSend.h).
    bool SendTo(SOCKET s) { return SendFrame(static_cast<UINT_PTR>(s)); }

    // Writes the length word without sending (a frame handed to several senders).
    void SealLength() {
        DWORD cursor = GetCursor();
        SetCursor(0);
        WriteInt32(static_cast<int32_t>(GetLength() - 4));
        SetCursor(cursor);
    }
};
