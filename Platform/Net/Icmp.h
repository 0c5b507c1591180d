#pragma once
// An ICMP echo probe (IPv4), for connection checks.
//
// The echo goes out on an unprivileged ping socket (SOCK_DGRAM, IPPROTO_ICMP, allowed by the
// kernel's net.ipv4.ping_group_range) and, where that is refused, on a raw socket (which needs
// the right to open one). True when a matching echo reply came back within the time-out; false
// when the host cannot be resolved, no socket can be opened or no reply came.

#include "Platform/Base/WinTypes.h"

namespace vemo::platform::net {

bool IcmpEcho(const char* host, DWORD payloadBytes, DWORD timeoutMs);

}  // namespace vemo::platform::net
