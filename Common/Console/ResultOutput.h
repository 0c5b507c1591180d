#pragma once
// A command-line tool's standard output is its result: the lines its reference documents and
// nothing else (Platform/System/ResultOutput.h, where the platform's own programs take it from).

#include "Platform/System/ResultOutput.h"

namespace vemo::console {

using vemo::platform::ResultLine;
using vemo::platform::ResultOutput;

}  // namespace vemo::console
