#pragma once
#include <string>

namespace switchboard {

// True when both files open and their whole contents are equal.
bool SameFileContent(const std::wstring& a, const std::wstring& b);

}  // namespace switchboard
