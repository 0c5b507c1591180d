#pragma once
// The firewall's exception lists, as a recording stand-in: nothing on the machine changes.
//
// Every call appends one line to VEMO_ROOT/firewall.log (UTF-8, fields separated by tabs:
// local time, process id, the call, its arguments, and for queries the answer "yes"/"no").
// The lists are what the log's "add" lines say, so a query after an add, from any process of
// the root, answers as the firewall would: a program added once is authorised and enabled from
// then on, a port opened once stays open.

#include <string>

#include "Platform/Base/WinTypes.h"

typedef enum NET_FW_IP_PROTOCOL_ {
    NET_FW_IP_PROTOCOL_TCP = 6,
    NET_FW_IP_PROTOCOL_UDP = 17,
    NET_FW_IP_PROTOCOL_ANY = 256,
} NET_FW_IP_PROTOCOL;

namespace vemo::platform::firewall {

// True when the program (by its image path, compared case-insensitively) is an authorised,
// enabled application of the current profile.
bool IsApplicationAuthorized(const std::wstring& imagePath);
// Adds the program as an enabled authorised application under the name. S_OK.
HRESULT AddAuthorizedApplication(const std::wstring& imagePath, const std::wstring& name);

// True when the port is among the globally open ports for the protocol.
bool IsPortOpen(long port, NET_FW_IP_PROTOCOL protocol);
// Opens the port globally for the protocol under the name. S_OK; E_INVALIDARG for a port
// outside 1..65535.
HRESULT AddOpenPort(long port, NET_FW_IP_PROTOCOL protocol, const std::wstring& name);

// The log file (VEMO_ROOT/firewall.log).
std::string LogPath();

}  // namespace vemo::platform::firewall
