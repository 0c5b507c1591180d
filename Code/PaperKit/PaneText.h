#pragma once
// Small text helpers the panes share.

#include <string>

namespace paperkit {

// Equal ignoring letter case (simple Unicode case mapping).
bool EqualsNoCase(const std::wstring& a, const std::wstring& b);
// The current user of the data middle layer.
std::wstring CurrentUser();

}  // namespace paperkit
