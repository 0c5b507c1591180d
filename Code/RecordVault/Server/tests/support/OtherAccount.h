#pragma once
// A request sent from a process of another account (uid and gid 65534): needs root.

#include <cstdint>
#include <optional>
#include <string>

namespace recordvault_test {

// Sends the frame to 127.0.0.1:port from a child running as nobody and returns the result word
// of the reply; nothing when the child could not connect or got no whole reply header.
std::optional<int32_t> ResultAsOtherAccount(int port, const std::string& frame);

}  // namespace recordvault_test
