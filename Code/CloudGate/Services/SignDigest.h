#pragma once
// The digest of signed web requests: the "sign:" header of the push and relation requests and
// the tokens of the log-in and web-API requests.

#include <string>

// SHA-1 of the bytes of `text` (already in the code page the request is sent in, no
// terminator) as 40 lower-case hexadecimal digits. Pure; any thread.
std::string Sha1Hex(const std::string& text);
