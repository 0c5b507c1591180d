/*
 * Runs the firewall calls in order against one log, checking first the answers and then the
 * recorded text. Each query depends on the adds before it, and the exact line count needs a log
 * that starts empty.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Firewall/Firewall.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fw = vemo::platform::firewall;

TEST(Firewall, RecordsEveryCallAndAnswersFromWhatWasAdded) {
    const std::wstring app = L"/opt/lumio/CloudGate";
    EXPECT_FALSE(fw::IsApplicationAuthorized(app));
    EXPECT_EQ(fw::AddAuthorizedApplication(app, L"CloudGate.exe"), S_OK);
    EXPECT_TRUE(fw::IsApplicationAuthorized(L"/OPT/lumio/cloudgate"));  // image paths compare without case
    EXPECT_FALSE(fw::IsApplicationAuthorized(L"/opt/lumio/RecordVault"));

    EXPECT_FALSE(fw::IsPortOpen(80, NET_FW_IP_PROTOCOL_TCP));
    EXPECT_EQ(fw::AddOpenPort(80, NET_FW_IP_PROTOCOL_TCP, L"WWW"), S_OK);
    EXPECT_TRUE(fw::IsPortOpen(80, NET_FW_IP_PROTOCOL_TCP));
    // The entry for port 80 names TCP, so it does not answer for UDP.
    EXPECT_FALSE(fw::IsPortOpen(80, NET_FW_IP_PROTOCOL_UDP));
    EXPECT_EQ(fw::AddOpenPort(70000, NET_FW_IP_PROTOCOL_TCP, L"bad"), E_INVALIDARG);

    std::string log = vemo::test::ReadFile(fw::LogPath());
    size_t lines = 0;
    for (char c : log) lines += c == '\n';
    // Four application calls and five port calls make nine lines; the refused port 70000 is logged
    // too.
    EXPECT_EQ(lines, 9u);
    EXPECT_NE(log.find("\tAddAuthorizedApplication\t/opt/lumio/CloudGate\tCloudGate.exe\n"), std::string::npos);
    EXPECT_NE(log.find("\tAddOpenPort\t80\tTCP\tWWW\n"), std::string::npos);
    EXPECT_NE(log.find("\tIsPortOpen\t80\tTCP\tyes\n"), std::string::npos);
}

}  // namespace
