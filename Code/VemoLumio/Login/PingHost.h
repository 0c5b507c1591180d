#pragma once
// The connection probe: an ICMP echo of one host, and the connection check built on it.
//
// PingHost sends up to `tries` echo requests of 40 bytes (type 8, a random identifier per
// probe, sequence numbers 0, 1, 2, 32 data bytes 'x', the RFC 1071 checksum) and waits up to
// `timeoutMs` for each; true as soon as one valid echo reply arrives. It writes the classic
// ping lines ("Pinging ...", "Request timed out.", "The echo reply is not correct!", the
// statistics) to standard output and its failures to standard error, each framed by line ends.
//
// The echo goes out on a raw ICMP socket; where the process may not open one it uses an ICMP
// datagram socket (allowed by net.ipv4.ping_group_range), saying so on standard error. The
// kernel then hands over the ICMP message without the IP header and puts its own identifier
// (the socket's port) into the echo. A failure to open either socket, to resolve the name or
// to send is a false probe, never an exception. No state survives a call; any thread may call.

#include <cstddef>
#include <cstdint>

namespace vemo::lumio {

struct ProbeOptions {
    int tries = 3;
    uint32_t timeoutMs = 5000;
};

// Why a probe answered false, for the callers that tell the reasons apart (the test host).
enum class ProbeFailure { None, NoReply, Resolve, Socket };

bool PingHost(const char* host, const ProbeOptions& options = {}, ProbeFailure* failure = nullptr);

// The ones'-complement sum of RFC 1071 over the big-endian 16-bit words of `bytes` (an odd
// last byte padded with zero), complemented; returned in host order.
uint16_t InternetChecksum(const uint8_t* bytes, size_t length);
// True when the sum over the message, its checksum field included, folds to 0xFFFF.
bool VerifyChecksum(const uint8_t* message, size_t length);

inline constexpr size_t kEchoDataBytes = 32;
inline constexpr size_t kEchoRequestBytes = 8 + kEchoDataBytes;

// Builds the echo request of the probe into `out` (kEchoRequestBytes).
void BuildEchoRequest(uint16_t identifier, uint16_t sequence, uint8_t* out);

// Whether a received datagram is the valid reply to `request`. With `withIpHeader` (a raw
// socket) the datagram starts with an IPv4 header whose length field is read (20 to 60
// bytes); replies shorter than that header plus 8 bytes, of another IP version or with a header
// length the datagram cannot hold are rejected without reading past `length`. The reply must
// be type 0, carry the request's identifier (unless `checkIdentifier` is false: the datagram
// socket's kernel sets it) and sequence number, pass VerifyChecksum and carry exactly the
// request's data.
bool IsEchoReply(const uint8_t* datagram, size_t length, bool withIpHeader, const uint8_t* request,
                 bool checkIdentifier = true);

// The connection check: connected when the site settings switch the check off, when PingHost
// of the web API's host answers, or when the platform's Internet connection test of the
// library site succeeds (in this order, stopping at the first that answers).
bool ConnectionCheck();

}  // namespace vemo::lumio
