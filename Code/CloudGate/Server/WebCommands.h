#pragma once
// The command server's words of port 7991: the notification frame's sequence word and the
// result codes of the replies. The command ids and notification kinds are WebCommand
// (Header/NetCourier/WebCommands.inc).

#include <cstdint>

#include "Header/NetCourier/WebCommands.h"

// The word in the place of the sequence number of a notification frame.
constexpr int32_t kNotifySequence = 100;
// A result word meaning: accepted, the outcome follows as a notification.
constexpr int32_t kWebResultPending = 1001;

// Result codes of the replies.
constexpr uint32_t WEB_ERR_UNKNOWN = 0x20001F37;          // also an exception inside a command
constexpr uint32_t WEB_ERR_NOT_IMPLEMENTED = 0x20001F39;  // no handler for the id
constexpr uint32_t WEB_ERR_NETWORK = 0x20001F5A;
constexpr uint32_t WEB_ERR_COMMENT = 0x20001F72;
constexpr uint32_t WEB_ERR_ORG_KNOWLEDGE = 0x20001F73;  // also the server time
constexpr uint32_t WEB_ERR_WEBAPI = 0x20001F75;
constexpr uint32_t WEB_ERR_TOKEN = 0x20001F85;
constexpr uint32_t WEB_ERR_USER_INFO = 0x20001F88;
