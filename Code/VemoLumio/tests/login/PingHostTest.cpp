// The connection probe: the request and its checksum, the checks a received datagram must
// pass, and host-vemolumio-ping against this machine and against an address that never answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Code/VemoLumio/Login/PingHost.h"
#include "tests/support/TestSupport.h"
#include "tests/support/NeededTools.h"

namespace {

using namespace vemo::lumio;

// The reply a host sends for `request`, behind an IPv4 header of `headerBytes`.
std::vector<uint8_t> ReplyTo(const uint8_t* request, size_t headerBytes = 20) {
    std::vector<uint8_t> d(headerBytes + kEchoRequestBytes, 0);
    d[0] = static_cast<uint8_t>(0x40 | (headerBytes / 4));
    std::memcpy(d.data() + headerBytes, request, kEchoRequestBytes);
    uint8_t* icmp = d.data() + headerBytes;
    icmp[0] = 0;
    icmp[2] = icmp[3] = 0;
    uint16_t sum = InternetChecksum(icmp, kEchoRequestBytes);
    icmp[2] = static_cast<uint8_t>(sum >> 8);
    icmp[3] = static_cast<uint8_t>(sum);
    return d;
}

TEST(PingHost, RequestCarriesItsFieldsAndAChecksumThatVerifies) {
    uint8_t request[kEchoRequestBytes];
    BuildEchoRequest(0xBEEF, 2, request);
    EXPECT_EQ(request[0], 8);
    EXPECT_EQ(request[1], 0);
    EXPECT_EQ(request[4], 0xBE);
    EXPECT_EQ(request[5], 0xEF);
    EXPECT_EQ(request[6], 0);
    EXPECT_EQ(request[7], 2);
    for (size_t i = 8; i < kEchoRequestBytes; ++i) EXPECT_EQ(request[i], 'x');
    EXPECT_TRUE(VerifyChecksum(request, kEchoRequestBytes));
    // RFC 1071's example words 0001 f203 f4f5 f6f7 sum to ddf2, complemented 220d.
    const uint8_t sample[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
    EXPECT_EQ(InternetChecksum(sample, sizeof(sample)), 0x220d);
    request[20] ^= 1;
    EXPECT_FALSE(VerifyChecksum(request, kEchoRequestBytes));
}

TEST(PingHost, OnlyTheValidReplyToThisRequestIsAccepted) {
    uint8_t request[kEchoRequestBytes];
    BuildEchoRequest(0x1234, 1, request);
    struct Case {
        const char* what;
        std::vector<uint8_t> datagram;
        bool header;
        bool valid;
    };
    auto with = [&](auto change, size_t header = 20) {
        std::vector<uint8_t> d = ReplyTo(request, header);
        change(d);
        return d;
    };
    auto resum = [](std::vector<uint8_t>& d, size_t header) {
        uint8_t* icmp = d.data() + header;
        icmp[2] = icmp[3] = 0;
        uint16_t sum = InternetChecksum(icmp, d.size() - header);
        icmp[2] = static_cast<uint8_t>(sum >> 8);
        icmp[3] = static_cast<uint8_t>(sum);
    };
    const std::vector<uint8_t> full = ReplyTo(request);
    const std::vector<uint8_t> bare(full.begin() + 20, full.end());
    std::vector<Case> cases = {
        {"the reply", ReplyTo(request), true, true},
        {"behind a header with options", ReplyTo(request, 24), true, true},
        {"without header (datagram socket)", bare, false, true},
        {"another identifier", with([&](auto& d) { d[24] ^= 1; resum(d, 20); }), true, false},
        {"another sequence number", with([&](auto& d) { d[27] = 2; resum(d, 20); }), true, false},
        {"one data byte differs", with([&](auto& d) { d[40] = 'y'; resum(d, 20); }), true, false},
        {"a damaged checksum", with([&](auto& d) { d[22] ^= 0x10; }), true, false},
        {"an echo request", with([&](auto& d) { d[20] = 8; resum(d, 20); }), true, false},
        {"cut short", with([&](auto& d) { d.resize(30); }), true, false},
        {"shorter than a header and 8 bytes", with([&](auto& d) { d.resize(27); }), true, false},
        {"header length beyond the datagram", with([&](auto& d) { d[0] = 0x4F; d.resize(40); }), true, false},
        {"header length below 20", with([&](auto& d) { d[0] = 0x44; }), true, false},
        {"not IPv4", with([&](auto& d) { d[0] = 0x65; }), true, false},
        {"more data than sent", with([&](auto& d) { d.push_back('x'); d.push_back('x'); resum(d, 20); }), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Copied so that a read past the end shows under the sanitizers.
        std::vector<uint8_t> exact(c.datagram);
        EXPECT_EQ(IsEchoReply(exact.data(), exact.size(), c.header, request), c.valid);
    }
    // A datagram socket's kernel puts its own identifier into the reply.
    std::vector<uint8_t> kernelId(bare);
    kernelId[4] ^= 0x55;
    resum(kernelId, 0);
    EXPECT_TRUE(IsEchoReply(kernelId.data(), kernelId.size(), false, request, false));
}

TEST(PingHost, ProbeOfThisMachineAnswersAndASilentAddressTimesOut) {
    int status = -1;
    std::string out = vemo::test::ProgramOutput("host-vemolumio-ping", {"127.0.0.1"}, &status);
    if (!vemo::test::Needs(status != 2, "no ICMP socket may be opened here")) GTEST_SKIP() << "no ICMP socket may be opened here";
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("Pinging 127.0.0.1 [127.0.0.1] with 32 bytes of data."), std::string::npos) << out;
    EXPECT_EQ(out.find("statistics"), std::string::npos) << out;

    // A documentation address nobody answers for.
    out = vemo::test::ProgramOutput("host-vemolumio-ping", {"192.0.2.123", "--tries", "3", "--timeout-ms", "100"}, &status);
    if (!vemo::test::Needs(out.find("Request timed out.") != std::string::npos || status != 1, "no route: " + out))
        GTEST_SKIP() << "no route: " << out;
    EXPECT_EQ(status, 1) << out;
    size_t timeouts = 0;
    for (size_t at = out.find("Request timed out."); at != std::string::npos; at = out.find("Request timed out.", at + 1))
        ++timeouts;
    EXPECT_EQ(timeouts, 3u) << out;
    EXPECT_NE(out.find("Ping statistics for 192.0.2.123:\n\tPackets: Sent = 3, Received = 0, Lost = 3 (100% loss)"),
              std::string::npos)
        << out;
}

TEST(PingHost, UsageErrorsAndUnknownNames) {
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {{{}, 2}, {{"127.0.0.1", "--tries"}, 2}, {{"127.0.0.1", "--tries", "0"}, 2},
                 {{"127.0.0.1", "--wait", "5"}, 2}, {{"no-such-host.invalid"}, 1}};
    for (const auto& c : cases) {
        int status = -1;
        std::string out = vemo::test::ProgramOutput("host-vemolumio-ping", c.args, &status);
        EXPECT_EQ(status, c.status) << out;
        EXPECT_EQ(out.find("Pinging"), std::string::npos) << out;
    }
}

}  // namespace
