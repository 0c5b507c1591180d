#pragma once
// The font-size table of the word-processor add-in's format pages: 31 entries, the 16 Chinese
// size names ("初号" to "八号") and then plain point numbers.

#include <string>
#include <string_view>

namespace citeforge {

// The name of entry `index`, empty outside 0..30.
std::wstring FontSizeName(int index);
// The points of the first entry named exactly `name` (case-sensitive); 10 when none is.
float FontSizeFromName(std::wstring_view name);
// The name of the first entry of exactly `points`; "10" when none has them.
std::wstring FontNameFromSize(float points);

}  // namespace citeforge
