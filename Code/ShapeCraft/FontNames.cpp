// The font-name cache over the display's font families.

#include "Code/ShapeCraft/FontNames.h"

#include <map>
#include <mutex>

#include "Platform/Gdi/GdiText.h"
#include "Platform/Window/WindowFunctions.h"

namespace shapecraft {
namespace {

struct FontCollect {
    unsigned kinds;
    std::set<std::wstring>* names;
};

int CALLBACK OnFont(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM param) {
    auto* c = reinterpret_cast<FontCollect*>(param);
    const std::wstring face = font->lfFaceName;
    if (face.empty() || face[0] == L'@') return 1;
    const bool trueType = (type & TRUETYPE_FONTTYPE) != 0;
    if ((c->kinds & kChineseFonts) && ((trueType && font->lfCharSet == GB2312_CHARSET) || font->lfCharSet == CHINESEBIG5_CHARSET))
        c->names->insert(face);
    if ((c->kinds & kWesternFonts) && trueType && font->lfCharSet == ANSI_CHARSET) c->names->insert(face);
    return 1;
}

}  // namespace

std::shared_ptr<std::set<std::wstring>> GetFontNames(unsigned kinds) {
    static std::mutex lock;
    static std::map<unsigned, std::shared_ptr<std::set<std::wstring>>> cache;
    std::lock_guard<std::mutex> hold(lock);
    auto& set = cache[kinds];
    if (!set) set = std::make_shared<std::set<std::wstring>>();
    if (set->empty()) {
        HWND desktop = GetDesktopWindow();
        HDC dc = GetDC(desktop);
        LOGFONTW want{};
        want.lfCharSet = DEFAULT_CHARSET;
        FontCollect collect{kinds, set.get()};
        EnumFontFamiliesExW(dc, &want, OnFont, reinterpret_cast<LPARAM>(&collect), 0);
        ReleaseDC(desktop, dc);
    }
    return set;
}

}  // namespace shapecraft
