/*
 * Cuts a connection's byte stream into frames and dispatches them from Append, whatever sizes the
 * bytes arrive in. Append first gathers the four length bytes, then the number of bytes they
 * announce, storing both through Take, and calls the target once nothing is outstanding. A frame
 * that is too long or cannot be stored ends in Refuse, and from then on m_broken makes Append
 * return false.
 */
#include "Common/Socket/CDataRecvHelper.h"

#include "Common/Log/CxLog.h"

namespace {

// Empties the frame buffer when a frame's consumer is done with it, even by an exception.
class FrameReset {
public:
    FrameReset(CMsgBuffer& b, uint32_t& remaining, uint32_t& total)
        : m_b(b), m_remaining(remaining), m_total(total) {}
    ~FrameReset() {
        m_b.Reset();
        m_remaining = 0;
        m_total = 0;
    }

private:
    CMsgBuffer& m_b;
    uint32_t& m_remaining;
    uint32_t& m_total;
};

}  // namespace

CDataRecvHelper::CDataRecvHelper(IDataRecvNotify* target, DWORD capacity, uint32_t maxFrameBytes)
    : m_buffer(capacity, true), m_target(target), m_maxFrameBytes(maxFrameBytes < 4 ? 4 : maxFrameBytes) {}

bool CDataRecvHelper::Refuse(SOCKET connection) {
    m_broken = true;
    m_buffer.Reset();
    m_remaining = 0;
    m_total = 0;
    shutdown(connection, SD_BOTH);
    return false;
}

bool CDataRecvHelper::Take(const BYTE* bytes, DWORD n, SOCKET connection) {
    uint64_t need = static_cast<uint64_t>(m_buffer.GetLength()) + n;
    // With a capacity of 2048, 2000 bytes held and 100 arriving, need is 2100 and 3150 bytes are
    // reserved.
    if (need > m_buffer.GetCapacity()) {
        // Grows by half again over what is needed; the frame bound (at most 1 GB) keeps this
        // below 4 GB.
        uint64_t grown = need * 3 / 2;
        if (!m_buffer.Reserve(static_cast<DWORD>(grown))) {
            CXLOG_ERR(L"no memory for a frame of %u bytes on connection %d; connection closed",
                      static_cast<unsigned>(need), static_cast<int>(connection));
            return Refuse(connection);
        }
    }
    m_buffer.WriteBytes(bytes, n);
    m_total += n;
    return true;
}

bool CDataRecvHelper::Append(const void* data, DWORD count, SOCKET connection) {
    if (m_broken) return false;
    const BYTE* p = static_cast<const BYTE*>(data);
    DWORD left = data ? count : 0;
    // One call can finish several frames or only part of one; between calls the buffer's length
    // and m_remaining tell where the stream stands.
    while (left > 0) {
        DWORD held = m_buffer.GetLength();
        if (held < 4) {
            DWORD take = 4 - held < left ? 4 - held : left;
            if (!Take(p, take, connection)) return false;
            p += take;
            left -= take;
            if (m_buffer.GetLength() < 4) return true;
            const BYTE* w = m_buffer.GetData();
            uint32_t word = static_cast<uint32_t>(w[0]) |
                   static_cast<uint32_t>(w[1]) << 8 |
                   static_cast<uint32_t>(w[2]) << 16 |
                   static_cast<uint32_t>(w[3]) << 24;
            // The bound includes the length word, so four is taken off; the constructor keeps it
            // at 4 or more, so this cannot wrap. With a bound of 67108864, the largest word taken
            // is 67108860.
            if (word > m_maxFrameBytes - 4) {
                CXLOG_ERR(L"frame of %u bytes announced on connection %d exceeds %u bytes; "
                          L"connection closed",
                          word, static_cast<int>(connection), m_maxFrameBytes);
                return Refuse(connection);
            }
            m_remaining = word;
            if (left == 0) return true;
        }
        DWORD take = m_remaining < left ? m_remaining : left;
        if (take > 0) {
            if (!Take(p, take, connection)) return false;
            p += take;
            left -= take;
            m_remaining -= take;
        }
        if (m_remaining != 0) return true;
        // Declared before the callback, so the next pass finds an empty buffer and reads a new
        // length word.
        FrameReset reset(m_buffer, m_remaining, m_total);
        m_buffer.SetCursor(4);
        if (m_target) m_target->OnFullDataReceived(m_buffer, connection);
    }
    return true;
}
