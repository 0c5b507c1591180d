#pragma once
// A client of one client kind that keeps apart the frames that came before a reply.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>

#include "tests/harness/FrameClient.h"
#include "tests/harness/RequestArgs.h"

namespace recordvault_test {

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

}  // namespace recordvault_test
