#pragma once
// ReplaceAll: every occurrence of `from` in `text` replaced by `to`, found left to right
// without overlaps; what a replacement puts in is never searched again ("aaa", "aa" -> "b"
// gives "ba"; "a" -> "aa" gives each "a" doubled once). An empty `from` changes nothing. One
// pass over the text, whatever the number of occurrences.

#include <string>
#include <string_view>

namespace vemo::text {

void ReplaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to);

}  // namespace vemo::text
