#pragma once
// The walkers of a record's wire table. Each record's table is written once, as a
// function template over the walker (see RecordCodec.cpp), so that a writer always emits
// exactly what its reader consumes.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Common/Stream/CMsgBuffer.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Base/WinTypes.h"

namespace vemo::records {

inline bool HasBit(uint32_t mask, int bit) { return ((mask >> bit) & 1u) != 0; }

// The binary GUID layout: Data1, Data2, Data3 little-endian, then Data4.
inline void GuidToBytes(const GUID& g, BYTE out[16]) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<BYTE>(g.Data1 >> (8 * i));
    out[4] = static_cast<BYTE>(g.Data2);
    out[5] = static_cast<BYTE>(g.Data2 >> 8);
    out[6] = static_cast<BYTE>(g.Data3);
    out[7] = static_cast<BYTE>(g.Data3 >> 8);
    std::memcpy(out + 8, g.Data4, 8);
}

inline void GuidFromBytes(const BYTE in[16], GUID& g) {
    g.Data1 = static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) |
              (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[3]) << 24);
    g.Data2 = static_cast<uint16_t>(in[4] | (in[5] << 8));
    g.Data3 = static_cast<uint16_t>(in[6] | (in[7] << 8));
    std::memcpy(g.Data4, in + 8, 8);
}

class WireWriter {
public:
    explicit WireWriter(CMsgBuffer& buf) : m_buf(buf) {}

    // Writers never look at the version: a record is always written whole.
    bool Version(int32_t v, bool /*checked*/ = true) {
        m_buf.WriteInt32(v);
        return true;
    }
    void Mask(int32_t m) {
        m_mask = static_cast<uint32_t>(m);
        m_buf.WriteInt32(m);
    }
    void Mask2(int32_t m) {
        m_mask2 = static_cast<uint32_t>(m);
        m_buf.WriteInt32(m);
    }
    void Field(int32_t v) { m_buf.WriteInt32(v); }
    void Field(const std::wstring& s) { m_buf.WriteString(s); }
    void Field(const GUID& g) {
        BYTE raw[16];
        GuidToBytes(g, raw);
        m_buf.Write16(raw);
    }
    template <class T>
    void Bit(int bit, const T& x) {
        if (HasBit(m_mask, bit)) Field(x);
    }
    template <class T>
    void Bit2(int bit, const T& x) {
        if (HasBit(m_mask2, bit)) Field(x);
    }
    template <class T>
    void Records(const std::vector<std::shared_ptr<T>>& v);  // RecordCodec.h

    CMsgBuffer& Buffer() { return m_buf; }

private:
    CMsgBuffer& m_buf;
    uint32_t m_mask = 0;
    uint32_t m_mask2 = 0;
};

class WireReader {
public:
    explicit WireReader(CMsgBuffer& buf) : m_buf(buf) {}

    // False when the record stops here: a checked version other than 1.
    bool Version(int32_t& v, bool checked = true) {
        v = m_buf.ReadInt32();
        return !checked || v == 1;
    }
    void Mask(int32_t& m) {
        m = m_buf.ReadInt32();
        m_mask = static_cast<uint32_t>(m);
    }
    void Mask2(int32_t& m) {
        m = m_buf.ReadInt32();
        m_mask2 = static_cast<uint32_t>(m);
    }
    void Field(int32_t& v) { v = m_buf.ReadInt32(); }
    void Field(std::wstring& s) { m_buf.ReadString(s); }
    void Field(GUID& g) {
        BYTE raw[16];
        m_buf.Read16(raw);
        GuidFromBytes(raw, g);
    }
    template <class T>
    void Bit(int bit, T& x) {
        if (HasBit(m_mask, bit)) Field(x);
    }
    template <class T>
    void Bit2(int bit, T& x) {
        if (HasBit(m_mask2, bit)) Field(x);
    }
    template <class T>
    void Records(std::vector<std::shared_ptr<T>>& v);  // RecordCodec.h

    CMsgBuffer& Buffer() { return m_buf; }

private:
    CMsgBuffer& m_buf;
    uint32_t m_mask = 0;
    uint32_t m_mask2 = 0;
};

// The third walker: counts the bytes of the smallest whole encoding of a record (every mask
// clear, so no optional field; every string empty; every list empty).
class WireSizer {
public:
    template <class V>
    bool Version(const V&, bool /*checked*/ = true) {
        m_bytes += 4;
        return true;
    }
    template <class V>
    void Mask(const V&) { m_bytes += 4; }
    template <class V>
    void Mask2(const V&) { m_bytes += 4; }
    void Field(const int32_t&) { m_bytes += 4; }
    void Field(const std::wstring&) { m_bytes += 4; }  // count 0 within the data reads as empty
    void Field(const GUID&) { m_bytes += 16; }
    template <class T>
    void Bit(int, const T&) {}
    template <class T>
    void Bit2(int, const T&) {}
    template <class T>
    void Records(const std::vector<std::shared_ptr<T>>&) { m_bytes += 4; }

    size_t Bytes() const { return m_bytes; }

private:
    size_t m_bytes = 0;
};

// The bytes a record takes as WireWriter writes it, its masks as they stand (a record of
// nested lists is not counted by it).
class WireCounter {
public:
    template <class V>
    bool Version(const V&, bool /*checked*/ = true) {
        m_bytes += 4;
        return true;
    }
    void Mask(int32_t m) {
        m_mask = static_cast<uint32_t>(m);
        m_bytes += 4;
    }
    void Mask2(int32_t m) {
        m_mask2 = static_cast<uint32_t>(m);
        m_bytes += 4;
    }
    void Field(const int32_t&) { m_bytes += 4; }
    void Field(const std::wstring& s) { m_bytes += 6 + 2 * vemo::text::Utf16Units(s); }
    void Field(const GUID&) { m_bytes += 16; }
    template <class T>
    void Bit(int bit, const T& x) {
        if (HasBit(m_mask, bit)) Field(x);
    }
    template <class T>
    void Bit2(int bit, const T& x) {
        if (HasBit(m_mask2, bit)) Field(x);
    }

    size_t Bytes() const { return m_bytes; }

private:
    size_t m_bytes = 0;
    uint32_t m_mask = 0;
    uint32_t m_mask2 = 0;
};

}  // namespace vemo::records
