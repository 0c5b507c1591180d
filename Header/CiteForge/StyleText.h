#pragma once
// Text held in a style (bytes of the ANSI code page) as wide text. Each distinct text is
// converted once per code page and kept, so formatting many records on one style does not
// convert the same bytes again; the cache is shared by all threads and holds only short texts.

#include <string>

namespace citeforge {

std::wstring StyleText(const std::string& ansiBytes);

// Wide text into the bytes a style holds.
std::string ToStyleText(const std::wstring& text);

}  // namespace citeforge
