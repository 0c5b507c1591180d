#pragma once
// Fonts and text (included by Gdi/Gdi.h), drawn and measured with Pango over fontconfig.
//
// The faces the skins name ("微软雅黑", "宋体", "新宋体", "Arial", "Tahoma"...) are mapped to
// installed families by the project's fontconfig file (resources/fonts/fonts.conf beside the
// programs or in the source tree), loaded once before the first font on top of the system's
// configuration; without it fontconfig's own choice is used and a line is logged once.
// A font of lfHeight < 0 has that character height in pixels, > 0 that cell height, 0 the
// default (-12). Text is UTF-32 wchar_t; UTF-16 surrogate pairs are joined, lone surrogates
// and NULs are drawn as U+FFFD.

#include <string>

#include "Platform/Gdi/Gdi.h"

#define LF_FACESIZE 32
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define GREEK_CHARSET 161
#define TURKISH_CHARSET 162
#define VIETNAMESE_CHARSET 163
#define HEBREW_CHARSET 177
#define ARABIC_CHARSET 178
#define BALTIC_CHARSET 186
#define RUSSIAN_CHARSET 204
#define THAI_CHARSET 222
#define EASTEUROPE_CHARSET 238
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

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
typedef LOGFONTW LOGFONT;

typedef struct tagTEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICW, *PTEXTMETRICW, *LPTEXTMETRICW;
typedef TEXTMETRICW TEXTMETRIC;

// A face name longer than 31 characters is cut to 31.
HFONT CreateFontIndirectW(const LOGFONTW* lplf);
HFONT CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName);
#define CreateFontIndirect CreateFontIndirectW
#define CreateFont CreateFontW
BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm);
#define GetTextMetrics GetTextMetricsW
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl);
#define GetTextExtentPoint32 GetTextExtentPoint32W
// Fit count of the characters within nMaxExtent (when lpnFit is given) and the extent after
// each character (lpnDx).
BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR lpszString, int cchString, int nMaxExtent, LPINT lpnFit, LPINT lpnDx,
                           LPSIZE lpSize);
BOOL GetCharWidth32W(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer);
// The face name as created (the name the caller asked for).
int GetTextFaceW(HDC hdc, int c, LPWSTR lpName);

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define TA_RTLREADING 256
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c);
#define TextOut TextOutW

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
#define ETO_GLYPH_INDEX 0x0010
// ETO_OPAQUE fills lprect with the background colour (with no text too); ETO_CLIPPED clips the
// text to it. lpDx is not used.
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c,
                 const INT* lpDx);
#define ExtTextOut ExtTextOutW

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_NOFULLWIDTHCHARBREAK 0x00080000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

typedef struct tagDRAWTEXTPARAMS {
    UINT cbSize;
    int iTabLength;
    int iLeftMargin;
    int iRightMargin;
    UINT uiLengthDrawn;
} DRAWTEXTPARAMS, *LPDRAWTEXTPARAMS;

// Draws text formatted in the rectangle; returns the text's height (from the top of lprc, or
// the offset of its bottom for DT_VCENTER/DT_BOTTOM as Windows gives), 0 on failure. cchText -1
// means NUL-terminated. DT_CALCRECT measures only: the rectangle's bottom (and, without
// DT_WORDBREAK, its right) is set to the text's. A line is laid out up to its 65,536th character.
int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format);
int DrawTextExW(HDC hdc, LPWSTR lpchText, int cchText, LPRECT lprc, UINT format, LPDRAWTEXTPARAMS lpdtp);
#define DrawText DrawTextW
#define DrawTextEx DrawTextExW

// ---- Font families ----
// EnumFontFamiliesExW reports, once per face and character set, the families installed for
// fontconfig plus the Windows face names the project's fontconfig file maps (its
// <alias binding="same"> families: "宋体", "微软雅黑", "Times New Roman", "Arial" ...), each
// mapped name with the character sets of the family it resolves to. A family's character sets
// come from the languages it covers (zh-cn GB2312_CHARSET, zh-tw CHINESEBIG5_CHARSET, en
// ANSI_CHARSET, ja, ko, ru, el, tr, he, ar, th, vi, cs and the Baltic languages their sets);
// faces with a CJK set also come in their vertical form, "@" before the name, as on Windows.
// Outline fonts (TrueType and OpenType) are TRUETYPE_FONTTYPE. lfCharSet DEFAULT_CHARSET asks
// for every set, another value for that one; an empty lfFaceName for every face, else the
// faces of that name (without regard to case). Faces come in ordinal order of their names.
// The list is read once per process (FontFamiliesForTests rereads it). The callback gets an
// ENUMLOGFONTEXW and a NEWTEXTMETRICEXW; the enumeration stops when it answers 0. The result
// is the callback's last answer, 1 when nothing matched; 0 with ERROR_INVALID_PARAMETER
// without a context, a LOGFONTW or a callback.
#define LF_FULLFACESIZE 64
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004
#define NTM_REGULAR 0x00000040
#define NTM_TT_OPENTYPE 0x00020000
typedef struct tagENUMLOGFONTEXW {
    LOGFONTW elfLogFont;
    WCHAR elfFullName[LF_FULLFACESIZE];
    WCHAR elfStyle[LF_FACESIZE];
    WCHAR elfScript[LF_FACESIZE];
} ENUMLOGFONTEXW, *LPENUMLOGFONTEXW;
typedef struct tagNEWTEXTMETRICW {
    TEXTMETRICW tm;  // the TEXTMETRICW fields, in order
    DWORD ntmFlags;
    UINT ntmSizeEM;
    UINT ntmCellHeight;
    UINT ntmAvgWidth;
} NEWTEXTMETRICW;
typedef struct tagFONTSIGNATURE {
    DWORD fsUsb[4];
    DWORD fsCsb[2];
} FONTSIGNATURE;
typedef struct tagNEWTEXTMETRICEXW {
    NEWTEXTMETRICW ntmTm;
    FONTSIGNATURE ntmFontSig;
} NEWTEXTMETRICEXW;
typedef int(CALLBACK* FONTENUMPROCW)(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM);
int EnumFontFamiliesExW(HDC hdc, LPLOGFONTW lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam, DWORD dwFlags);
#define EnumFontFamiliesEx EnumFontFamiliesExW
#define ENUMLOGFONTEX ENUMLOGFONTEXW
#define NEWTEXTMETRICEX NEWTEXTMETRICEXW

namespace vemo::platform::gdi {
// Whether an ellipsis shortened the last text DrawTextW drew (or measured) on this thread.
bool LastDrawTextWasCut();
// The fontconfig family a face name resolves to ("WenQuanYi Micro Hei" for "宋体"...).
std::wstring ResolvedFamily(const std::wstring& face);
// The number of characters of the text that the font of the context has no glyph for.
int UnknownGlyphCount(HDC hdc, const std::wstring& text);
// Drops what drawing keeps for reuse (laid-out texts, the lines of DrawTextW, the masks of round
// shapes), so that tests can set kept drawing beside fresh drawing.
void ForgetDrawingCaches();
// Reads the list of font families again (for tests and benchmarks of the first read).
void FontFamiliesForTests();
}  // namespace vemo::platform::gdi
