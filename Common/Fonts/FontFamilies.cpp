#include "Common/Fonts/FontFamilies.h"

#include "Platform/Gdi/GdiText.h"
#include "Platform/Window/WindowFunctions.h"

namespace vemo::fonts {
namespace {

struct FaceCollect {
    unsigned kinds;
    std::set<std::wstring>* names;
};

int CALLBACK OnFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM param) {
    auto* c = reinterpret_cast<FaceCollect*>(param);
    const std::wstring face = font->lfFaceName;
    if (face.empty() || face[0] == L'@') return 1;
    const bool trueType = (type & TRUETYPE_FONTTYPE) != 0;
    if ((c->kinds & kChineseFaces) &&
        ((trueType && font->lfCharSet == GB2312_CHARSET) || font->lfCharSet == CHINESEBIG5_CHARSET))
        c->names->insert(face);
    if ((c->kinds & kWesternFaces) && trueType && font->lfCharSet == ANSI_CHARSET) c->names->insert(face);
    return 1;
}

}  // namespace

std::set<std::wstring> CollectFaceNames(unsigned kinds) {
    std::set<std::wstring> names;
    HWND desktop = GetDesktopWindow();
    HDC dc = GetDC(desktop);
    LOGFONTW want{};
    want.lfCharSet = DEFAULT_CHARSET;
    FaceCollect collect{kinds, &names};
    EnumFontFamiliesExW(dc, &want, OnFace, reinterpret_cast<LPARAM>(&collect), 0);
    ReleaseDC(desktop, dc);
    return names;
}

}  // namespace vemo::fonts
