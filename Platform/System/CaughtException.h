#pragma once
// The text of the exception a catch block is handling, for its log line.

#include <string>

namespace vemo::platform {

// What the catch block that calls this is handling: the what() text of a standard exception
// (the record stream's error among them), "int N" for a thrown integer, "unknown exception"
// for anything else; empty outside a catch block. Never throws.
std::wstring CaughtExceptionText() noexcept;

}  // namespace vemo::platform
