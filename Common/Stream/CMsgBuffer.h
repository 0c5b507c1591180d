#pragma once
// CMsgBuffer: the byte buffer in which every frame of the local TCP protocols is built and
// read, and in which the shared records are encoded.
//
// Wire encodings:
//   int32        4 bytes, little-endian two's complement
//   wide string  32-bit byte count (2 * UTF-16 units + 2), the UTF-16LE units, a 2-byte zero
//   narrow       32-bit byte count (n + 1), the n bytes, one zero byte
//   raw block    the bytes as they are, no count (Write16/Read16: 16 bytes)
//
// One cursor serves reads and writes. The length is a high-water mark: after every read or
// write it is raised to the cursor when the cursor has passed it, and no stream operation
// lowers it. Errors are thrown as CMsgBufferError, the stream's one exception type, which
// carries the code: 241 when a write does not fit (the buffer may not grow, or growing
// failed), 242 when a read would pass the length. The step that throws leaves cursor and
// length unchanged. A wide or narrow string is written in three steps (count, characters,
// terminator), so a fixed buffer may throw 241 after the count was written; the frame is then
// abandoned by its writer. The stream never catches its own errors: whoever decodes a frame
// catches CMsgBufferError around the whole decode and treats the frame as failed.
//
// Not thread-safe: one thread at a time.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Base/WinTypes.h"

// The codes of CMsgBufferError.
constexpr int MSGBUF_ERR_WRITE = 241;  // a write does not fit and the buffer cannot grow
constexpr int MSGBUF_ERR_READ = 242;   // a read would pass the valid length

// The error of the record stream: a read past the valid data (242) or a write that does not
// fit (241). what() names the code, for logs.
class CMsgBufferError : public std::exception {
public:
    explicit CMsgBufferError(int code) noexcept : m_code(code) {}
    int Code() const noexcept { return m_code; }
    const char* what() const noexcept override;

private:
    int m_code;
};

class CMsgBuffer {
public:
    // Allocates `capacity` bytes (none for 0); cursor and length 0.
    explicit CMsgBuffer(DWORD capacity = 2048, bool growable = true);
    ~CMsgBuffer();
    CMsgBuffer(const CMsgBuffer& other);
    CMsgBuffer& operator=(const CMsgBuffer& other);
    CMsgBuffer(CMsgBuffer&& other) noexcept;
    CMsgBuffer& operator=(CMsgBuffer&& other) noexcept;

    // When capacity >= size: true if a block exists. Otherwise reallocates the block to exactly
    // `size` bytes; false (block and capacity unchanged) when that fails.
    bool Reserve(DWORD size);

    // Writing. Every write but WriteBytes throws CMsgBufferError(241) when it does not fit.
    CMsgBuffer& WriteInt32(int32_t value);
    // Never throws: when the bytes do not fit, nothing is written and the cursor stays.
    CMsgBuffer& WriteBytes(const void* bytes, DWORD n);
    CMsgBuffer& WriteBytes(const std::vector<BYTE>& bytes);
    CMsgBuffer& Write16(const void* bytes);
    CMsgBuffer& WriteString(std::wstring_view s);
    CMsgBuffer& WriteNarrowString(std::string_view s);

    // Reading. Every read throws CMsgBufferError(242) when it would pass the length.
    int32_t ReadInt32();
    CMsgBuffer& ReadInt32(int32_t& value);
    CMsgBuffer& Read16(void* out);
    // Pointer to the next n bytes inside the buffer (valid until the buffer changes), cursor
    // advanced by n; nullptr for n == 0 with the cursor at or past the length.
    const BYTE* ReadBytes(DWORD n);
    // Count, then the counted bytes. Count 1 is the empty string; otherwise the whole UTF-16
    // units within the counted bytes up to the first zero unit. The cursor ends after all
    // counted bytes. Count 0 at the end of the data throws 242; a count larger than the rest
    // throws 242 after the count was consumed.
    CMsgBuffer& ReadString(std::wstring& out);
    // The same with single bytes.
    CMsgBuffer& ReadNarrowString(std::string& out);

    // For the frame layer.
    const BYTE* GetData() const { return m_data; }
    BYTE* GetData() { return m_data; }
    DWORD GetLength() const { return m_length; }
    DWORD GetCapacity() const { return m_capacity; }
    DWORD GetCursor() const { return m_cursor; }
    // Places the cursor anywhere; a later write past the length zero-fills the gap.
    void SetCursor(DWORD cursor) { m_cursor = cursor; }
    bool IsGrowable() const { return m_growable; }
    void SetGrowable(bool growable) { m_growable = growable; }
    // Empties the buffer for reuse (cursor and length 0); keeps the block.
    void Reset() { m_cursor = 0; m_length = 0; }
    // Valid bytes not yet read.
    DWORD GetRemaining() const { return m_cursor < m_length ? m_length - m_cursor : 0; }
    bool SendFrame(UINT_PTR socket);  // a SOCKET; in Common/Socket/SendFrame.cpp (Common::Socket)

private:
    bool MakeRoom(DWORD size);
    void RoomOrThrow(DWORD size);
    void Advance(DWORD n);
    void RequireReadable(DWORD n) const;

    BYTE* m_data = nullptr;
    DWORD m_length = 0;
    DWORD m_capacity = 0;
    DWORD m_cursor = 0;
    bool m_growable = true;
};
