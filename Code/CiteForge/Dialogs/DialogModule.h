#pragma once
// The module that holds the library's dialog templates (the module of this code).

#include "Platform/Windows.h"

namespace citeforge {

HINSTANCE DialogModule();

}  // namespace citeforge
