#pragma once
// Request arguments and reply bodies of port 7995 in the record stream, and a client that
// keeps apart the frames that came before a reply.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Code/RecordVault/Server/RequestCodecs.h"
#include "Code/RecordVault/ServerTests/support/FrameClient.h"
#include "Common/Stream/CMsgBuffer.h"
#include "Header/Records/RecordCodec.h"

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
        WriteVector(m_b, v);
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
        ReadVector(m_b, v);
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

// One connection of a client kind. Call sends a request and returns its reply; frames that
// arrive before the reply are kept in `early`.
class Peer {
public:
    explicit Peer(int32_t kind) : m_kind(kind), m_seq(kind * 100000) {}
    FrameClient& Client() { return m_client; }
    int32_t Kind() const { return m_kind; }
    int32_t LastSequence() const { return m_seq; }

    SFrame Call(int32_t id, const Args& args = Args()) { return Call(id, args.Bytes()); }
    SFrame Call(int32_t id, const std::string& args) {
        ++m_seq;
        SFrame f;
        if (!m_client.Send(id, m_seq, m_kind, args)) {
            ADD_FAILURE() << "request " << id << " not sent";
            return f;
        }
        while (m_client.Read(f)) {
            if (f.id == id && f.sequence == m_seq) return f;
            early.push_back(f);
        }
        ADD_FAILURE() << "no reply to request " << id;
        return SFrame{};
    }

    // The next frame is notice `id` caused by the request of `sequence`.
    ::testing::AssertionResult NextNotice(int32_t id, int32_t sequence, SFrame* out = nullptr) {
        SFrame f;
        if (!early.empty()) {
            f = early.front();
            early.pop_front();
        } else if (!m_client.Read(f)) {
            return ::testing::AssertionFailure() << "no frame instead of notice " << id;
        }
        if (f.id != id || f.sequence != sequence)
            return ::testing::AssertionFailure() << "frame " << f.id << " (sequence " << f.sequence
                                                 << ") instead of notice " << id << " of request " << sequence;
        if (out) *out = f;
        return ::testing::AssertionSuccess();
    }

    // No notice is waiting: the next frame is the reply to a connection test.
    ::testing::AssertionResult NothingWaiting() {
        if (!early.empty()) return ::testing::AssertionFailure() << "frame " << early.front().id << " is waiting";
        SFrame f = Call(10001);
        if (!early.empty()) return ::testing::AssertionFailure() << "frame " << early.front().id << " came first";
        return f.id == 10001 ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "no ping reply";
    }

    std::deque<SFrame> early;

private:
    int32_t m_kind;
    int32_t m_seq;
    FrameClient m_client;
};

inline std::string Bytes(const CMsgBuffer& b) {
    return std::string(reinterpret_cast<const char*>(b.GetData()), b.GetLength());
}

}  // namespace recordvault_test
