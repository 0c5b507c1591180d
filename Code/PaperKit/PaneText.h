#pragma once
// Small text helpers the panes share.

#include <string>

#include "Platform/Text/NoCase.h"

namespace paperkit {

// Equal ignoring letter case (simple Unicode case mapping).
using vemo::text::EqualsNoCase;
// The current user of the data middle layer.
std::wstring CurrentUser();

}  // namespace paperkit
