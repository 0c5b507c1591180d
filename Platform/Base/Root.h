#pragma once
// The one root of all machine-wide and per-user state, and the loopback port offset.

#include <string>

namespace vemo::platform {

// VEMO_ROOT, else $HOME/.local/share/VemoLumio (UTF-8, no trailing slash). Read on every call,
// so a test may change it.
std::string RootDir();

// A folder below the root, created (with parents) when missing: RootSubdir("registry").
std::string RootSubdir(const std::string& name);

// VEMO_PORT_OFFSET (default 0).
int PortOffset();

// A specified loopback port (7991, 7995, 7998, 9526, 9530, 3306) plus the offset.
int LoopbackPort(int specifiedPort);

}  // namespace vemo::platform
