#pragma once
// Helpers of the tests of the discovery commands: texts and string sets of the frames, the
// JSON body a double received, and replies read among notifications.

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/harness/CloudGateProcess.h"
#include "tests/webservice/CloudGateWebDouble.h"
#include "tests/webservice/DiscoveryDouble.h"
#include "tests/webservice/LoopbackHttpServer.h"

namespace cloudgate::test {

// The word in the place of the sequence number of a notification frame.
constexpr int32_t kNotificationSequence = 100;

inline std::wstring ReadText(CMsgBuffer& b) {
    std::wstring s;
    b.ReadString(s);
    return s;
}

inline CMsgBuffer& WriteTextSet(CMsgBuffer& b, const std::vector<std::wstring>& items) {
    b.WriteInt32(static_cast<int32_t>(items.size()));
    for (const auto& s : items) b.WriteString(s);
    return b;
}

inline Json::Value JsonBody(const vemo::test::HttpRequest& r) {
    Json::Value v;
    Json::CharReaderBuilder b;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    reader->parse(r.body.data(), r.body.data() + r.body.size(), &v, &errors);
    return v;
}

// The reply to a request; notifications that arrive first are kept in `early`.
inline std::optional<Frame> AskKeeping(CommandClient& client, int32_t sequence, int32_t command,
                                       const CMsgBuffer& args, std::vector<Frame>& early) {
    if (!client.SendRequest(sequence, command, &args)) return std::nullopt;
    for (;;) {
        auto f = client.ReadFrame(std::chrono::seconds(60));
        if (!f) return std::nullopt;
        if (f->sequence != kNotificationSequence) return f;
        early.push_back(std::move(*f));
    }
}

// The next notification of the kind: one kept in `early` first, then from the connection.
inline std::optional<Frame> NextNotification(CommandClient& client, int32_t kind, std::vector<Frame>& early,
                                             std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
    for (auto it = early.begin(); it != early.end(); ++it) {
        if (it->command == kind) {
            Frame f = std::move(*it);
            early.erase(it);
            return f;
        }
    }
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        auto f = client.ReadFrame(
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()));
        if (!f) return std::nullopt;
        if (f->sequence == kNotificationSequence && f->command == kind) return f;
    }
    return std::nullopt;
}

// The CloudGate program started against the discovery double, with one connected client.
class DiscoveryProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseLogFolder();
        web.Install(discovery.Config());
        program = std::make_unique<CloudGateProgram>();
        ASSERT_TRUE(program->Started());
        ASSERT_TRUE(program->WaitReady());
        ASSERT_TRUE(client.Connect(CommandPort()));
    }

    // The reply to a command (sequence 7); notifications that come first are kept.
    Frame Ask(int32_t command, const CMsgBuffer& args) {
        auto f = AskKeeping(client, 7, command, args, early);
        EXPECT_TRUE(f.has_value()) << command;
        if (!f) return Frame();
        EXPECT_EQ(f->sequence, 7);
        EXPECT_EQ(f->command, command);
        return std::move(*f);
    }

    std::optional<Frame> Notification(int32_t kind) { return NextNotification(client, kind, early); }

    vemo::test::DiscoveryDouble discovery;
    vemo::test::CloudGateWebDouble web;
    std::unique_ptr<CloudGateProgram> program;
    CommandClient client;
    std::vector<Frame> early;
};

}  // namespace cloudgate::test
