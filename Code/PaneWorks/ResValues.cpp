/*
 * Turns the text values of a skin into strings, colours and fonts. ColorFromText is the one parser
 * behind CResColor, which keeps the result as 0xAARRGGBB and converts to and from GDI's COLORREF.
 * CResFont parses into a LOGFONTW and creates the GDI font only when GetHFont is called; the
 * methods that change the LOGFONTW drop the handle afterwards, so the two stay tied. Each CResFont
 * owns its handle alone, which is why copying leaves it out.
 */
#include "Code/PaneWorks/ResValues.h"

#include <cstring>

#include "Code/PaneWorks/ValueText.h"

namespace Oru {

// Copies at most LF_FACESIZE - 1 characters, 31 of 32, and cuts the rest. Everything after them is
// zeroed, so the name is always terminated and no tail of a longer old name remains. Null gives an
// empty name.
void SetFaceName(LOGFONTW& lf, const wchar_t* face) {
    size_t n = 0;
    if (face)
        for (; n < LF_FACESIZE - 1 && face[n]; ++n) lf.lfFaceName[n] = face[n];
    for (size_t i = n; i < LF_FACESIZE; ++i) lf.lfFaceName[i] = 0;
}

LOGFONTW DefaultGuiLogFont() {
    LOGFONTW lf;
    // If GetObjectW fails, the caller gets an all-zero structure instead of stack contents.
    std::memset(&lf, 0, sizeof(lf));
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    return lf;
}

HFONT MakeFontHandle(const LOGFONTW& lf) { return CreateFontIndirectW(&lf); }
// DeleteObject refuses, for example, a font still selected into a device context; DropHandle
// depends on this result.
bool DeleteFontHandle(HFONT font) { return DeleteObject(font) != FALSE; }

// Each part keeps its low 8 bits, so 256 becomes 0 and -1 becomes 255. The casts come before the
// shifts because an alpha of 128 or more moved up 24 bits would overflow an int. MakeArgb(255, 51,
// 153, 255) is 0xFF3399FF.
DWORD MakeArgb(int alpha, int red, int green, int blue) {
    return (static_cast<DWORD>(alpha & 0xFF) << 24) | (static_cast<DWORD>(red & 0xFF) << 16) |
           (static_cast<DWORD>(green & 0xFF) << 8) | static_cast<DWORD>(blue & 0xFF);
}

// ---- strings -------------------------------------------------------------------------------

void CResString::SetText(int id, const wchar_t* text) {
    m_id = id;
    m_text = text ? text : L"";
    // Replaces the four typed characters \r\n by a real line break of two characters: a
    // six-character a\r\nb becomes four. The search resumes at + 2, just behind the inserted
    // break.
    for (size_t at = m_text.find(L"\\r\\n"); at != std::wstring::npos; at = m_text.find(L"\\r\\n", at + 2))
        m_text.replace(at, 4, L"\r\n");
}

// Unlike SetText, takes the text as it stands, without replacing typed line breaks, and keeps the
// id.
void CResString::Assign(const wchar_t* text) { m_text = text ? text : L""; }

std::shared_ptr<CResString> NewResString() { return CUIObjPool<CResString>::Create(); }

// ---- colours -------------------------------------------------------------------------------

namespace {

// rgb is 0x00RRGGBB without alpha; ColorFromText adds an opaque one.
struct SColorName {
    const wchar_t* name;
    DWORD rgb;
};

// Ascending by name without case; three rows keep their own values (BlanchedAlmond, Gray,
// YellowGreen).
const SColorName kColorNames[] = {
    {L"AliceBlue", 0xF0F8FF},      {L"AntiqueWhite", 0xFAEBD7},   {L"Aqua", 0x00FFFF},
    {L"Aquamarine", 0x7FFFD4},     {L"Azure", 0xF0FFFF},          {L"Beige", 0xF5F5DC},
    {L"Bisque", 0xFFE4C4},         {L"Black", 0x000000},          {L"BlanchedAlmond", 0xFFFFCD},
    {L"Blue", 0x0000FF},           {L"BlueViolet", 0x8A2BE2},     {L"Brown", 0xA52A2A},
    {L"Burlywood", 0xDEB887},      {L"CadetBlue", 0x5F9EA0},      {L"Chartreuse", 0x7FFF00},
    {L"Chocolate", 0xD2691E},      {L"Coral", 0xFF7F50},          {L"CornflowerBlue", 0x6495ED},
    {L"Cornsilk", 0xFFF8DC},       {L"Crimson", 0xDC143C},        {L"Cyan", 0x00FFFF},
    {L"DarkBlue", 0x00008B},       {L"DarkCyan", 0x008B8B},       {L"DarkGoldenRod", 0xB8860B},
    {L"DarkGray", 0xA9A9A9},       {L"DarkGreen", 0x006400},      {L"DarkKhaki", 0xBDB76B},
    {L"DarkMagenta", 0x8B008B},    {L"DarkOliveGreen", 0x556B2F}, {L"DarkOrange", 0xFF8C00},
    {L"DarkOrchid", 0x9932CC},     {L"DarkRed", 0x8B0000},        {L"DarkSalmon", 0xE9967A},
    {L"DarkSeaGreen", 0x8FBC8F},   {L"DarkSlateBlue", 0x483D8B},  {L"DarkSlateGray", 0x2F4F4F},
    {L"DarkTurquoise", 0x00CED1},  {L"DarkViolet", 0x9400D3},     {L"DeepPink", 0xFF1493},
    {L"DeepSkyBlue", 0x00BFFF},    {L"DimGray", 0x696969},        {L"DodgerBlue", 0x1E90FF},
    {L"FireBrick", 0xB22222},      {L"FloralWhite", 0xFFFAF0},    {L"ForestGreen", 0x228B22},
    {L"Fuchsia", 0xFF00FF},        {L"Gainsboro", 0xDCDCDC},      {L"GhostWhite", 0xF8F8FF},
    {L"Gold", 0xFFD700},           {L"GoldenRod", 0xDAA520},      {L"Gray", 0x7F7F7F},
    {L"Green", 0x008000},          {L"GreenYellow", 0xADFF2F},    {L"HoneyDew", 0xF0FFF0},
    {L"HotPink", 0xFF69B4},        {L"IndianRed", 0xCD5C5C},      {L"Indigo", 0x4B0082},
    {L"Ivory", 0xFFFFF0},          {L"Khaki", 0xF0E68C},          {L"Lavender", 0xE6E6FA},
    {L"LavenderBlush", 0xFFF0F5},  {L"Lawngreen", 0x7CFC00},      {L"LemonChiffon", 0xFFFACD},
    {L"LightBlue", 0xADD8E6},      {L"LightCoral", 0xF08080},     {L"LightCyan", 0xE0FFFF},
    {L"LightGoldenRodYellow", 0xFAFAD2}, {L"LightGreen", 0x90EE90}, {L"LightGrey", 0xD3D3D3},
    {L"LightPink", 0xFFB6C1},      {L"LightSalmon", 0xFFA07A},    {L"LightSeaGreen", 0x20B2AA},
    {L"LightSkyBlue", 0x87CEFA},   {L"LightSlateGray", 0x778899}, {L"LightSteelBlue", 0xB0C4DE},
    {L"LightYellow", 0xFFFFE0},    {L"Lime", 0x00FF00},           {L"LimeGreen", 0x32CD32},
    {L"Linen", 0xFAF0E6},          {L"Magenta", 0xFF00FF},        {L"Maroon", 0x800000},
    {L"MediumAquamarine", 0x66CDAA}, {L"MediumBlue", 0x0000CD},   {L"MediumOrchid", 0xBA55D3},
    {L"MediumPurple", 0x9370DB},   {L"MediumSeaGreen", 0x3CB371}, {L"MediumSlateBlue", 0x7B68EE},
    {L"MediumSpringGreen", 0x00FA9A}, {L"MediumTurquoise", 0x48D1CC}, {L"MediumVioletRed", 0xC71585},
    {L"MidnightBlue", 0x191970},   {L"MintCream", 0xF5FFFA},      {L"MistyRose", 0xFFE4E1},
    {L"Moccasin", 0xFFE4B5},       {L"NavajoWhite", 0xFFDEAD},    {L"Navy", 0x000080},
    {L"OldLace", 0xFDF5E6},        {L"Olive", 0x808000},          {L"OliveDrab", 0x6B8E23},
    {L"Orange", 0xFFA500},         {L"OrangeRed", 0xFF4500},      {L"Orchid", 0xDA70D6},
    {L"PaleGoldenRod", 0xEEE8AA},  {L"PaleGreen", 0x98FB98},      {L"PaleTurquoise", 0xAFEEEE},
    {L"PaleVioletRed", 0xDB7093},  {L"PapayaWhip", 0xFFEFD5},     {L"PeachPuff", 0xFFDAB9},
    {L"Peru", 0xCD853F},           {L"Pink", 0xFFC0CB},           {L"Plum", 0xDDA0DD},
    {L"PowderBlue", 0xB0E0E6},     {L"Purple", 0x800080},         {L"Red", 0xFF0000},
    {L"RosyBrown", 0xBC8F8F},      {L"RoyalBlue", 0x4169E1},      {L"SaddleBrown", 0x8B4513},
    {L"Salmon", 0xFA8072},         {L"SandyBrown", 0xF4A460},     {L"SeaGreen", 0x2E8B57},
    {L"SeaShell", 0xFFF5EE},       {L"Sienna", 0xA0522D},         {L"Silver", 0xC0C0C0},
    {L"SkyBlue", 0x87CEEB},        {L"SlateBlue", 0x6A5ACD},      {L"SlateGray", 0x708090},
    {L"Snow", 0xFFFAFA},           {L"SpringGreen", 0x00FF7F},    {L"SteelBlue", 0x4682B4},
    {L"Tan", 0xD2B48C},            {L"Teal", 0x008080},           {L"Thistle", 0xD8BFD8},
    {L"Tomato", 0xFF6347},         {L"Turquoise", 0x40E0D0},      {L"Violet", 0xEE82EE},
    {L"Wheat", 0xF5DEB3},          {L"White", 0xFFFFFF},          {L"WhiteSmoke", 0xF5F5F5},
    {L"Yellow", 0xFFFF00},         {L"YellowGreen", 0x8BCD32},
};
// Stops the build when a row is lost or added by accident; change the number together with the
// table.
static_assert(sizeof(kColorNames) / sizeof(kColorNames[0]) == 140);

// Folds only a to z, so the result does not depend on the locale. Whole names must match: "blue"
// equals "Blue" but not "BlueViolet", where the end of one meets the V of the other.
bool SameName(const wchar_t* a, const wchar_t* b) {
    for (;; ++a, ++b) {
        wchar_t x = *a, y = *b;
        if (x >= L'a' && x <= L'z') x = static_cast<wchar_t>(x - 32);
        if (y >= L'a' && y <= L'z') y = static_cast<wchar_t>(y - 32);
        if (x != y) return false;
        if (!x) return true;
    }
}

// The copy ends after two digits, so ReadHexValue cannot run on into the next pair. Both
// characters must be readable; ColorFromText checks the length first.
int HexPair(const wchar_t* p) {
    wchar_t two[3] = {p[0], p[1], 0};
    return static_cast<int>(ReadHexValue(two) & 0xFF);
}

}  // namespace

// Reads three forms, alpha first in the numeric ones: "255,51,153,255" and "#FF3399FF" both give
// 0xFF3399FF, and a name gives its colour with alpha 255. Null, an unknown name or a lone number
// without a comma gives 0, which is fully transparent. Names are not trimmed, so a leading blank
// makes one unknown.
DWORD ColorFromText(const wchar_t* text) {
    if (!text) return 0;
    const std::wstring s = text;
    // Tested before "#", so a text with both is read as a list.
    if (s.find(L',') != std::wstring::npos) {
        int parts[4] = {0, 0, 0, 0};
        size_t at = 0;
        // Parts that are not given stay 0 and parts after the fourth are ignored: "255,10" gives
        // 0xFF0A0000. After a trailing comma, `at` equals the length and points at the terminator,
        // which reads as empty text.
        for (int i = 0; i < 4; ++i) {
            parts[i] = ReadDecimal(s.c_str() + at);
            size_t comma = s.find(L',', at);
            if (comma == std::wstring::npos) break;
            at = comma + 1;
        }
        return MakeArgb(parts[0], parts[1], parts[2], parts[3]);
    }
    if (s.find(L'#') != std::wstring::npos) {
        // The digits follow a leading "#": a "#" elsewhere in nine characters is no colour.
        if (s.size() != 9 || s[0] != L'#') return 0;
        return MakeArgb(HexPair(text + 1), HexPair(text + 3), HexPair(text + 5), HexPair(text + 7));
    }
    // A linear search that does not rely on the table's order.
    for (const SColorName& row : kColorNames)
        if (SameName(text, row.name)) return 0xFF000000u | row.rgb;
    return 0;
}

// Null text changes the id but keeps the colour; an empty text sets the colour to 0.
void CResColor::Parse(int id, const wchar_t* text, CResHolder*) {
    m_id = id;
    if (!text) return;
    m_argb = ColorFromText(text);
}

// COLORREF holds red in the lowest byte, the reverse of m_argb, so the parts are taken out one by
// one: 0x00FF9933 becomes 0xFF3399FF. A COLORREF has no alpha, so the colour becomes opaque.
void CResColor::SetColorRef(COLORREF c) { m_argb = MakeArgb(255, GetRValue(c), GetGValue(c), GetBValue(c)); }

// Drops the alpha, so passing the result back to SetColorRef makes a translucent colour opaque.
COLORREF CResColor::GetColorRef() const { return RGB((m_argb >> 16) & 0xFF, (m_argb >> 8) & 0xFF, m_argb & 0xFF); }

// ---- fonts ---------------------------------------------------------------------------------

CResFont::CResFont() { ResetLogFont(); }

CResFont::~CResFont() { DropHandle(); }

// The handle is not copied: two objects holding the same HFONT would both delete it. The copy
// makes its own on first use.
CResFont::CResFont(const CResFont& other) : CUIObjPoolSupport<CResFont>(other), m_lf(other.m_lf), m_id(other.m_id) {}

// The old handle belongs to the old description and is dropped; self-assignment changes nothing
// and keeps it.
CResFont& CResFont::operator=(const CResFont& other) {
    if (this != &other) {
        m_lf = other.m_lf;
        m_id = other.m_id;
        DropHandle();
    }
    return *this;
}

// Not the same defaults as Parse: the positive height here asks GDI for the cell height, while
// Parse starts from a negative one, the character height.
void CResFont::ResetLogFont() {
    std::memset(&m_lf, 0, sizeof(m_lf));
    m_lf.lfHeight = 12;
    m_lf.lfCharSet = 1;  // DEFAULT_CHARSET
    SetFaceName(m_lf, L"宋体");
    DropHandle();
}

// Starts from the defaults, so the text names only what differs. "f:Arial,h:14,b:1" gives Arial,
// lfHeight -14 and weight 700; when a key is repeated, the last one wins. Null or empty text
// leaves the defaults.
void CResFont::Parse(int id, const wchar_t* text, CResHolder*) {
    m_id = id;
    std::memset(&m_lf, 0, sizeof(m_lf));
    m_lf = DefaultGuiLogFont();
    SetFaceName(m_lf, L"微软雅黑");
    m_lf.lfHeight = -12;
    for (const std::wstring& piece : SplitText(text ? text : L"", L',')) {
        const size_t colon = piece.find(L':');
        // A piece without a colon is skipped and the rest is still read.
        if (colon == std::wstring::npos) continue;
        const std::wstring key = TrimText(piece.substr(0, colon));
        const std::wstring value = TrimText(piece.substr(colon + 1));
        if (key.empty()) continue;
        const int n = ReadDecimal(value);
        // Only the first letter of the key counts, and it must be lower case: "b:1" and "bold:1"
        // do the same, "Bold:1" nothing.
        switch (key[0]) {
        case L'b': m_lf.lfWeight = n ? 700 : 400; break;
        case L'f': SetFaceName(m_lf, value.c_str()); break;
        // (negated as the machine's arithmetic does, -2147483648 staying itself)
        case L'h': m_lf.lfHeight = static_cast<int>(0u - static_cast<unsigned>(n)); break;
        case L'i': m_lf.lfItalic = n ? 1 : 0; break;
        case L's': m_lf.lfStrikeOut = n ? 1 : 0; break;
        case L'u': m_lf.lfUnderline = n ? 1 : 0; break;
        default: break;
        }
    }
    DropHandle();
}

// Creates the font on the first call and then returns the same handle. It stays owned by this
// object, so callers must not delete it or keep it past a change of the font.
HFONT CResFont::GetHFont() {
    if (!m_font) m_font = MakeFontHandle(m_lf);
    return m_font;
}

void CResFont::SetLogFont(const LOGFONTW& lf, int id) {
    m_lf = lf;
    m_id = id;
    DropHandle();
}

// The handle is forgotten only when GDI really deleted it; after a refusal it is kept, so a later
// drop or the destructor can try again.
void CResFont::DropHandle() {
    if (m_font && DeleteFontHandle(m_font)) m_font = nullptr;
}

}  // namespace Oru
