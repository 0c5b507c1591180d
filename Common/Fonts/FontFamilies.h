#pragma once
// The installed font families a font box offers, by kind: bit 1 Chinese (TrueType fonts of
// GB2312, any font of Big5), bit 2 Western (TrueType fonts of the ANSI set); a mask with both
// gives both in one set. Vertical faces ("@" names) are never listed. Each call enumerates the
// display's families afresh; callers keep their own caches.

#include <set>
#include <string>

namespace vemo::fonts {

enum : unsigned { kChineseFaces = 1, kWesternFaces = 2 };

std::set<std::wstring> CollectFaceNames(unsigned kinds);

}  // namespace vemo::fonts
