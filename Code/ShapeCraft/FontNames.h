#pragma once
// The installed font families the pages' font boxes offer, by kind: bit 1 Chinese (TrueType
// fonts of GB2312, any font of Big5), bit 2 Western (TrueType fonts of the ANSI set); a mask
// with both gives both in one set. Vertical faces ("@" names) are never listed. The sets are
// made on first use and shared by every caller; an empty set is enumerated again on the next
// call, so a machine that gains such fonts offers them once a set is no longer empty.

#include <memory>
#include <set>
#include <string>

#include "Common/Fonts/FontFamilies.h"

namespace shapecraft {

enum : unsigned { kChineseFonts = vemo::fonts::kChineseFaces, kWesternFonts = vemo::fonts::kWesternFaces };
std::shared_ptr<std::set<std::wstring>> GetFontNames(unsigned kinds);

}  // namespace shapecraft
