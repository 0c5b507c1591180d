#include "Code/PaneWorks/FontRecord.h"

#include <cstring>

namespace Oru {

void SetFaceName(LOGFONTW& lf, const wchar_t* face) {
    size_t n = 0;
    if (face)
        for (; n < LF_FACESIZE - 1 && face[n]; ++n) lf.lfFaceName[n] = face[n];
    for (size_t i = n; i < LF_FACESIZE; ++i) lf.lfFaceName[i] = 0;
}

#ifdef PANEWORKS_GDI_HAS_NO_FONTS

LOGFONTW DefaultGuiLogFont() {
    LOGFONTW lf;
    std::memset(&lf, 0, sizeof(lf));
    lf.lfHeight = -12;
    lf.lfWeight = 400;
    lf.lfCharSet = 1;  // DEFAULT_CHARSET
    SetFaceName(lf, L"微软雅黑");
    return lf;
}

HFONT MakeFontHandle(const LOGFONTW&) { return nullptr; }
bool DeleteFontHandle(HFONT font) { return font == nullptr; }

#else

LOGFONTW DefaultGuiLogFont() {
    LOGFONTW lf;
    std::memset(&lf, 0, sizeof(lf));
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    return lf;
}

HFONT MakeFontHandle(const LOGFONTW& lf) { return CreateFontIndirectW(&lf); }
bool DeleteFontHandle(HFONT font) { return DeleteObject(font) != FALSE; }

#endif

}  // namespace Oru
