#include "Common/Stream/CMsgBuffer.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "Platform/Text/Unicode.h"

namespace {

constexpr uint64_t kMaxSize = 0xFFFFFFFFull;

inline void StoreLE32(BYTE* p, uint32_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, 4);
    } else {
        p[0] = static_cast<BYTE>(v);
        p[1] = static_cast<BYTE>(v >> 8);
        p[2] = static_cast<BYTE>(v >> 16);
        p[3] = static_cast<BYTE>(v >> 24);
    }
}

inline uint32_t LoadLE32(const BYTE* p) {
    if constexpr (std::endian::native == std::endian::little) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    } else {
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
}

}  // namespace

const char* CMsgBufferError::what() const noexcept {
    switch (m_code) {
        case MSGBUF_ERR_WRITE: return "record stream error 241: a write does not fit";
        case MSGBUF_ERR_READ: return "record stream error 242: a read passes the end of the data";
    }
    return "record stream error";
}

CMsgBuffer::CMsgBuffer(DWORD capacity, bool growable) : m_growable(growable) {
    if (capacity > 0) {
        m_data = static_cast<BYTE*>(std::malloc(capacity));
        if (m_data) m_capacity = capacity;
    }
}

CMsgBuffer::~CMsgBuffer() { std::free(m_data); }

CMsgBuffer::CMsgBuffer(const CMsgBuffer& other)
    : m_length(other.m_length), m_cursor(other.m_cursor), m_growable(other.m_growable) {
    if (other.m_capacity > 0) {
        m_data = static_cast<BYTE*>(std::malloc(other.m_capacity));
        if (!m_data) throw CMsgBufferError(MSGBUF_ERR_WRITE);
        m_capacity = other.m_capacity;
        if (m_length > 0) std::memcpy(m_data, other.m_data, m_length);
    }
}

CMsgBuffer& CMsgBuffer::operator=(const CMsgBuffer& other) {
    if (this != &other) {
        CMsgBuffer copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CMsgBuffer::CMsgBuffer(CMsgBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_length(std::exchange(other.m_length, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)),
      m_cursor(std::exchange(other.m_cursor, 0)),
      m_growable(other.m_growable) {}

CMsgBuffer& CMsgBuffer::operator=(CMsgBuffer&& other) noexcept {
    if (this != &other) {
        std::free(m_data);
        m_data = std::exchange(other.m_data, nullptr);
        m_length = std::exchange(other.m_length, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_cursor = std::exchange(other.m_cursor, 0);
        m_growable = other.m_growable;
    }
    return *this;
}

bool CMsgBuffer::Reserve(DWORD size) {
    if (m_capacity >= size) return m_data != nullptr;
    void* block = std::realloc(m_data, size);
    if (!block) return false;  // the old block stays valid
    m_data = static_cast<BYTE*>(block);
    m_capacity = size;
    return true;
}

// Room rule: fits, or grows to (cursor + size) * 3 / 2. The sums are taken in 64 bits so that a
// huge cursor or size can never wrap to a small block.
bool CMsgBuffer::MakeRoom(DWORD size) {
    uint64_t need = static_cast<uint64_t>(m_cursor) + size;
    if (need <= m_capacity && m_data) return true;
    if (!m_growable || need > kMaxSize) return false;
    uint64_t grown = need * 3 / 2;
    if (grown > kMaxSize) grown = kMaxSize;
    return Reserve(static_cast<DWORD>(grown));
}

void CMsgBuffer::RoomOrThrow(DWORD size) {
    if (!MakeRoom(size)) throw CMsgBufferError(MSGBUF_ERR_WRITE);
    // A cursor placed past the length leaves a gap: never send stale heap bytes.
    if (m_cursor > m_length) std::memset(m_data + m_length, 0, m_cursor - m_length);
}

void CMsgBuffer::Advance(DWORD n) {
    m_cursor += n;
    if (m_cursor > m_length) m_length = m_cursor;
}

void CMsgBuffer::RequireReadable(DWORD n) const {
    if (static_cast<uint64_t>(m_cursor) + n > m_length) throw CMsgBufferError(MSGBUF_ERR_READ);
}

CMsgBuffer& CMsgBuffer::WriteInt32(int32_t value) {
    RoomOrThrow(4);
    StoreLE32(m_data + m_cursor, static_cast<uint32_t>(value));
    Advance(4);
    return *this;
}

CMsgBuffer& CMsgBuffer::WriteBytes(const void* bytes, DWORD n) {
    if (n == 0 || !bytes) return *this;
    if (!MakeRoom(n)) return *this;
    if (m_cursor > m_length) std::memset(m_data + m_length, 0, m_cursor - m_length);
    std::memcpy(m_data + m_cursor, bytes, n);
    Advance(n);
    return *this;
}

CMsgBuffer& CMsgBuffer::WriteBytes(const std::vector<BYTE>& bytes) {
    if (bytes.size() > kMaxSize) return *this;
    return WriteBytes(bytes.data(), static_cast<DWORD>(bytes.size()));
}

CMsgBuffer& CMsgBuffer::Write16(const void* bytes) {
    RoomOrThrow(16);
    std::memcpy(m_data + m_cursor, bytes, 16);
    Advance(16);
    return *this;
}

CMsgBuffer& CMsgBuffer::WriteString(std::wstring_view s) {
    size_t units = vemo::text::Utf16Units(s);
    if (units > (kMaxSize - 2) / 2) throw CMsgBufferError(MSGBUF_ERR_WRITE);
    DWORD bytes = static_cast<DWORD>(units * 2);
    WriteInt32(static_cast<int32_t>(bytes + 2));
    if (bytes > 0) {
        RoomOrThrow(bytes);
        vemo::text::EncodeUtf16LE(s, m_data + m_cursor);
        Advance(bytes);
    }
    RoomOrThrow(2);
    m_data[m_cursor] = 0;
    m_data[m_cursor + 1] = 0;
    Advance(2);
    return *this;
}

CMsgBuffer& CMsgBuffer::WriteNarrowString(std::string_view s) {
    if (s.size() > kMaxSize - 1) throw CMsgBufferError(MSGBUF_ERR_WRITE);
    DWORD n = static_cast<DWORD>(s.size());
    WriteInt32(static_cast<int32_t>(n + 1));
    if (n > 0) {
        RoomOrThrow(n);
        std::memcpy(m_data + m_cursor, s.data(), n);
        Advance(n);
    }
    RoomOrThrow(1);
    m_data[m_cursor] = 0;
    Advance(1);
    return *this;
}

int32_t CMsgBuffer::ReadInt32() {
    RequireReadable(4);
    uint32_t v = LoadLE32(m_data + m_cursor);
    Advance(4);
    return static_cast<int32_t>(v);
}

CMsgBuffer& CMsgBuffer::ReadInt32(int32_t& value) {
    value = ReadInt32();
    return *this;
}

CMsgBuffer& CMsgBuffer::Read16(void* out) {
    RequireReadable(16);
    std::memcpy(out, m_data + m_cursor, 16);
    Advance(16);
    return *this;
}

const BYTE* CMsgBuffer::ReadBytes(DWORD n) {
    if (n == 0 && m_cursor >= m_length) return nullptr;
    RequireReadable(n);
    const BYTE* p = m_data + m_cursor;
    Advance(n);
    return p;
}

CMsgBuffer& CMsgBuffer::ReadString(std::wstring& out) {
    DWORD count = static_cast<DWORD>(ReadInt32());
    const BYTE* p = ReadBytes(count);
    if (count == 1) {
        out.clear();
        return *this;
    }
    if (!p) throw CMsgBufferError(MSGBUF_ERR_READ);
    if (count < 2 || (p[0] == 0 && p[1] == 0)) {  // no unit, or the first unit is the zero
        out.clear();
        return *this;
    }
    out = vemo::text::DecodeUtf16LE(p, count / 2, true);
    return *this;
}

CMsgBuffer& CMsgBuffer::ReadNarrowString(std::string& out) {
    DWORD count = static_cast<DWORD>(ReadInt32());
    const BYTE* p = ReadBytes(count);
    if (count == 1) {
        out.clear();
        return *this;
    }
    if (!p) throw CMsgBufferError(MSGBUF_ERR_READ);
    const void* zero = std::memchr(p, 0, count);
    size_t n = zero ? static_cast<size_t>(static_cast<const BYTE*>(zero) - p) : count;
    out.assign(reinterpret_cast<const char*>(p), n);
    return *this;
}
