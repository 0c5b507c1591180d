#pragma once
// The skin's value resources: texts (CResString), colours held as one ARGB value (CResColor)
// and fonts held as a logical-font record with the handle made from it on first use
// (CResFont). All three are pooled; a pack files them by id, an attribute value makes one
// with id -1.
//
// Colour values: "A,R,G,B" (decimal, alpha first, low 8 bits of each), "#AARRGGBB" (exactly
// 9 characters, "#" first), or one of 140 colour names (letter case ignored); anything else
// is 0. Font values: comma-separated 'key:value' pairs chosen by the key's first letter, b
// bold, f face, h height in pixels, i italic, s strike-out, u underline, over the default GUI
// font with face "微软雅黑" and height -12. String values turn the four characters "\r\n"
// into a line break.

#include <memory>
#include <string>

#include "Code/PaneWorks/ObjPool.h"
#include "Header/PaneWorks/PaneWorksExport.h"
#include "Platform/Gdi/Gdi.h"

namespace Oru {

// The logical-font records and font handles the engine's fonts are made of: the stock
// DEFAULT_GUI_FONT's record; a handle made from a record, or null; DeleteFontHandle reports
// whether the handle went; SetFaceName copies at most LF_FACESIZE - 1 characters and
// terminates.
LOGFONTW DefaultGuiLogFont();
HFONT MakeFontHandle(const LOGFONTW& lf);
bool DeleteFontHandle(HFONT font);
void SetFaceName(LOGFONTW& lf, const wchar_t* face);

class CResHolder;

PANEWORKS_API DWORD MakeArgb(int alpha, int red, int green, int blue);

class PANEWORKS_API CResString : public CUIObjPoolSupport<CResString> {
public:
    // Stores the id and the text with its "\r\n" escapes made line breaks.
    void SetText(int id, const wchar_t* text);
    // Stores the text unchanged (null: empty); the id stays.
    void Assign(const wchar_t* text);
    int GetLength() const { return static_cast<int>(m_text.size()); }
    const wchar_t* GetText() const { return m_text.c_str(); }
    const std::wstring& Text() const { return m_text; }
    int GetID() const { return m_id; }
    void PoolReset() { m_text.clear(); }

private:
    std::wstring m_text;
    int m_id = -1;
};

PANEWORKS_API std::shared_ptr<CResString> NewResString();

class PANEWORKS_API CResColor : public CUIObjPoolSupport<CResColor> {
public:
    CResColor() = default;
    explicit CResColor(COLORREF c) { SetColorRef(c); }
    // Stores the id; a null text keeps the colour, any other sets it from the text.
    void Parse(int id, const wchar_t* text, CResHolder* holder = nullptr);
    void SetArgb(DWORD argb) { m_argb = argb; }
    void SetColorRef(COLORREF c);
    COLORREF GetColorRef() const;
    DWORD GetArgb() const { return m_argb; }
    int GetID() const { return m_id; }

private:
    DWORD m_argb = 0xFF000000;
    int m_id = -1;
};

// The colour a text gives (the rules of CResColor::Parse).
PANEWORKS_API DWORD ColorFromText(const wchar_t* text);

class PANEWORKS_API CResFont : public CUIObjPoolSupport<CResFont> {
public:
    CResFont();
    ~CResFont() override;
    CResFont(const CResFont& other);
    CResFont& operator=(const CResFont& other);

    void Parse(int id, const wchar_t* text, CResHolder* holder = nullptr);
    // Made on the first request and kept (a failure is retried next time); the font owns it.
    HFONT GetHFont();
    // Writable: changing it keeps a cached handle.
    LOGFONTW& GetLogFont() { return m_lf; }
    void SetLogFont(const LOGFONTW& lf, int id);
    void ResetLogFont();
    int GetID() const { return m_id; }
    void PoolReset() { ResetLogFont(); }

private:
    void DropHandle();

    LOGFONTW m_lf;
    int m_id = -1;
    HFONT m_font = nullptr;
};

}  // namespace Oru
