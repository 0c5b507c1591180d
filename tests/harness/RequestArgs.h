#pragma once
// Request arguments and reply bodies of port 7995 in the record stream (link Common::Stream).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Common/Stream/CMsgBuffer.h"
#include "Common/Stream/RecordCodec.h"

namespace recordvault_test {

// The arguments of one request, in the order its handler reads them.
class Args {
public:
    Args& Ws(const std::wstring& s) {
        m_b.WriteString(s);
        return *this;
    }
    Args& I32(int32_t v) {
        m_b.WriteInt32(v);
        return *this;
    }
    Args& List(const std::vector<std::wstring>& v) {
        m_b.WriteInt32(static_cast<int32_t>(v.size()));
        for (const std::wstring& s : v) m_b.WriteString(s);
        return *this;
    }
    template <class T>
    Args& Rec(const T& r) {
        WriteRecord(m_b, r);
        return *this;
    }
    template <class T>
    Args& Recs(const std::vector<T>& v) {
        m_b.WriteInt32(static_cast<int32_t>(v.size()));
        for (const T& r : v) WriteRecord(m_b, r);
        return *this;
    }
    Args& Raw(const std::string& bytes) {
        m_b.WriteBytes(bytes.data(), static_cast<DWORD>(bytes.size()));
        return *this;
    }
    std::string Bytes() const { return std::string(reinterpret_cast<const char*>(m_b.GetData()), m_b.GetLength()); }

private:
    CMsgBuffer m_b;
};

// A reply body or notice payload read in order; reading past it throws 242.
class Body {
public:
    explicit Body(const std::string& bytes) {
        m_b.WriteBytes(bytes.data(), static_cast<DWORD>(bytes.size()));
        m_b.SetCursor(0);
    }
    std::wstring Ws() {
        std::wstring s;
        m_b.ReadString(s);
        return s;
    }
    int32_t I32() { return m_b.ReadInt32(); }
    std::vector<std::wstring> List() {
        std::vector<std::wstring> v;
        for (int32_t n = m_b.ReadInt32(); n > 0; --n) v.push_back(Ws());
        return v;
    }
    template <class T>
    T Rec() {
        T r{};
        ReadRecord(m_b, r);
        return r;
    }
    template <class T>
    std::vector<T> Recs() {
        std::vector<T> v;
        int32_t n = m_b.ReadInt32();
        for (int32_t i = 0; i < n; ++i) v.push_back(Rec<T>());
        return v;
    }
    bool Done() const { return m_b.GetRemaining() == 0; }
    CMsgBuffer& Stream() { return m_b; }

private:
    CMsgBuffer m_b;
};

inline std::string Bytes(const CMsgBuffer& b) {
    return std::string(reinterpret_cast<const char*>(b.GetData()), b.GetLength());
}

}  // namespace recordvault_test
