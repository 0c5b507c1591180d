#pragma once
// Equality of texts without case, in the three senses the code compares names, keys and file
// extensions. Each is true only for texts of the same length.
//
// - EqualsNoCase: the simple Unicode case mapping (vemo::text::ToLowerChar), the same whatever
//   the process locale ("Ä" equals "ä").
// - EqualsAsciiNoCase: only A-Z and a-z fold; every other character compares as it is.
// - EqualsNoCaseInLocale: towlower of the process locale. A headless program keeps the C
//   locale, where only A-Z fold; the display back end's start takes the environment's locale
//   (GTK's), where a UTF-8 locale folds the other letters as well.

#include <string_view>

namespace vemo::text {

bool EqualsNoCase(std::wstring_view a, std::wstring_view b);
bool EqualsAsciiNoCase(std::wstring_view a, std::wstring_view b);
bool EqualsNoCaseInLocale(std::wstring_view a, std::wstring_view b);

}  // namespace vemo::text
