#pragma once
// Base64 (RFC 4648, standard alphabet, "=" padding) as the shared code writes it: a CR LF
// pair after every 76 output characters of full groups; the padded final group is never
// followed by CR LF.

#include <cstddef>
#include <string>

#include "Platform/Base/WinTypes.h"

std::string Base64Encode(const BYTE* bytes, size_t n);

// Reads groups of four characters, skipping CR and LF between groups; "=" as the third or
// fourth character ends a group early; characters outside the alphabet count as 0. A short
// group at the end of the text gives the bytes its characters hold. Adds the number of bytes
// produced to `count`.
std::string Base64Decode(const char* text, size_t length, size_t& count);
