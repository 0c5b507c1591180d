#pragma once
// Requests sent from a process of another account (uid and gid 65534): needs root.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace recordvault_test {

// Sends the bytes to 127.0.0.1:port from a child running as nobody and returns what came back,
// up to `limit` bytes or the end of the connection; nothing when the child could not connect.
std::optional<std::string> ExchangeAsOtherAccount(int port, const std::string& bytes, size_t limit);

// The same for a request frame of port 7995: the result word of the reply; nothing when the
// child could not connect or got no whole reply header.
std::optional<int32_t> ResultAsOtherAccount(int port, const std::string& frame);

}  // namespace recordvault_test
