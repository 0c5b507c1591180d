// The font-name cache over the display's font families.

#include "Code/ShapeCraft/FontNames.h"

#include <map>
#include <mutex>

#include "Common/Fonts/FontFamilies.h"

namespace shapecraft {

std::shared_ptr<std::set<std::wstring>> GetFontNames(unsigned kinds) {
    static std::mutex lock;
    static std::map<unsigned, std::shared_ptr<std::set<std::wstring>>> cache;
    std::lock_guard<std::mutex> hold(lock);
    auto& set = cache[kinds];
    if (!set) set = std::make_shared<std::set<std::wstring>>();
    if (set->empty()) *set = vemo::fonts::CollectFaceNames(kinds);
    return set;
}

}  // namespace shapecraft
