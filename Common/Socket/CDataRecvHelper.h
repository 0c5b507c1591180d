#pragma once
// CDataRecvHelper: cuts one connection's bytes into frames by their length word (little-endian,
// the byte count of the rest of the frame) and hands each complete frame to its target.
//
// A frame longer than the helper's bound (length word included) is not taken: the connection is
// shut down (its receive loop then ends and closes it), a line is logged, and the helper drops
// everything it is given afterwards. A server takes requests up to kMaxFrameBytes; a client
// takes what its own server answers up to kMaxReplyFrameBytes (the records of a whole library,
// abstracts and all, can make one reply of some hundred megabytes). The buffer grows only as
// the frame's bytes arrive, never to what a length word announces, and growth is computed in
// 64 bits, so it never wraps.

#include <cstdint>

#include "Common/Socket/SocketHandlers.h"
#include "Common/Stream/CMsgBuffer.h"

class CDataRecvHelper {
public:
    static constexpr uint32_t kMaxFrameBytes = 64u << 20;
    static constexpr uint32_t kMaxReplyFrameBytes = 1u << 30;
    static constexpr DWORD kInitialCapacity = 2048;

    explicit CDataRecvHelper(IDataRecvNotify* target, DWORD capacity = kInitialCapacity,
                             uint32_t maxFrameBytes = kMaxFrameBytes);
    CDataRecvHelper(const CDataRecvHelper&) = delete;
    CDataRecvHelper& operator=(const CDataRecvHelper&) = delete;

    // Feeds received bytes; complete frames are dispatched on this thread, in order. A frame
    // whose length word is 0 is dispatched when the next bytes arrive. False once the stream
    // was refused (oversized frame, or no memory for it).
    bool Append(const void* bytes, DWORD count, SOCKET connection);

    DWORD BufferCapacity() const { return m_buffer.GetCapacity(); }
    bool IsBroken() const { return m_broken; }

private:
    bool Take(const BYTE* bytes, DWORD n, SOCKET connection);
    bool Refuse(SOCKET connection);

    CMsgBuffer m_buffer;
    IDataRecvNotify* m_target;
    uint32_t m_remaining = 0;  // frame bytes still expected after the length word
    uint32_t m_total = 0;      // bytes taken into the current frame
    uint32_t m_maxFrameBytes;
    bool m_broken = false;
};
