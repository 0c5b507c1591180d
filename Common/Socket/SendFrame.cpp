// CMsgBuffer::SendFrame: the frame's length word and its complete write.
#include "Common/Socket/SocketSend.h"
#include "Common/Stream/CMsgBuffer.h"
#include "Platform/System/Error.h"

bool CMsgBuffer::SendFrame(UINT_PTR socket) {
    SOCKET s = static_cast<SOCKET>(socket);
    DWORD length = GetLength();
    if (length < 4) {
        // No room for the length word: this is not a frame.
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    SetCursor(0);
    WriteInt32(static_cast<int32_t>(length - 4));
    vemo::socket::SocketSendLock lock(s);
    return vemo::socket::SendWhole(s, GetData(), length, vemo::socket::SendStallTimeout());
}
