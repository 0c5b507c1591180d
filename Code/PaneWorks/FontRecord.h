#pragma once
// The logical-font record and font handles the engine's fonts are made of. They come from
// Platform/Gdi; until that facility offers fonts, the record is declared here with the
// platform's layout and font handles are not made (GetHFont answers null).

#include "Platform/Gdi/Gdi.h"

struct HFONT__;
typedef HFONT__* HFONT;

#ifndef LF_FACESIZE
#define PANEWORKS_GDI_HAS_NO_FONTS 1
#define LF_FACESIZE 32
typedef struct tagLOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, *PLOGFONTW, *LPLOGFONTW;
#endif

namespace Oru {

// The stock DEFAULT_GUI_FONT's record (a fixed record while the platform has no fonts).
LOGFONTW DefaultGuiLogFont();
// A handle made from the record, or null; DeleteFontHandle reports whether it went.
HFONT MakeFontHandle(const LOGFONTW& lf);
bool DeleteFontHandle(HFONT font);
// Copies at most LF_FACESIZE - 1 characters and terminates.
void SetFaceName(LOGFONTW& lf, const wchar_t* face);

}  // namespace Oru
