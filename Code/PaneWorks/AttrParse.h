#pragma once
// The attribute readers every draw object, control and window uses, so a value's syntax is
// the same everywhere in a skin. Each reads the attribute of the element the document is
// positioned on (missing: empty), trims it, and writes the target only when the text is not
// blank; the result tells a given attribute (TRUE) from an absent one (FALSE).
//
//   integer   decimal ("42", "-7", "3.9" is 3), clamped to 32 bits
//   number    decimal, "0x" hexadecimal (read unsigned, 0x80000000 and up keep their bits),
//             or a named constant in any letter case (an unknown name is -1 and is logged)
//   flags     numbers joined by "|", OR-ed
//   boolean   "0" and "false" (any case) are false, any other text true
//   real      decimal floating point
//   rectangle one to four integers joined by ","; one number is all four
//   colour, font, image, GIF, string   "@id" (the skin's resource, shared) or a value
//   string list   texts joined by "|", or "@id" of a string holding such a list
//   draw list     "@id|@id..." of draw objects
//   position  a position text; an element without one takes the last position text read in
//             the same skin load
#include <memory>
#include <string>
#include <vector>

#include "Header/PaneWorks/PaneWorksExport.h"
#include "Platform/Base/Geometry.h"
#include "Platform/Base/WinTypes.h"
#include "Platform/Xml/Markup.h"

namespace Oru {

class CUIResMgr;
class CResColor;
class CResFont;
class CResImage;
class CResGifImage;
class CResString;
class CUIDrawSet;
class CUIPositionEx;

PANEWORKS_API BOOL ParseNumberText(int* target, const std::wstring& text);

PANEWORKS_API BOOL ParseAttrInt(int* target, const wchar_t* name, CMarkup& doc, CUIResMgr* mgr);
PANEWORKS_API BOOL ParseAttrNumber(int* target, const wchar_t* name, CMarkup& doc, CUIResMgr* mgr);
PANEWORKS_API BOOL ParseAttrFlags(UINT* target, const wchar_t* name, CMarkup& doc, CUIResMgr* mgr);
PANEWORKS_API BOOL ParseAttrBool(BOOL* target, const wchar_t* name, CMarkup& doc, CUIResMgr* mgr);
PANEWORKS_API BOOL ParseAttrReal(double* target, const wchar_t* name, CMarkup& doc, CUIResMgr* mgr);
PANEWORKS_API BOOL ParseAttrRect(RECT* target, const wchar_t* name, CMarkup& doc, CUIResMgr* mgr);
PANEWORKS_API BOOL ParseAttrColor(std::shared_ptr<CResColor>* target, const wchar_t* name, CMarkup& doc,
                                  CUIResMgr* mgr);
PANEWORKS_API BOOL ParseAttrFont(std::shared_ptr<CResFont>* target, const wchar_t* name, CMarkup& doc,
                                 CUIResMgr* mgr);
PANEWORKS_API BOOL ParseAttrImage(std::shared_ptr<CResImage>* target, const wchar_t* name, CMarkup& doc,
                                  CUIResMgr* mgr);
PANEWORKS_API BOOL ParseAttrGifImage(std::shared_ptr<CResGifImage>* target, const wchar_t* name, CMarkup& doc,
                                     CUIResMgr* mgr);
PANEWORKS_API BOOL ParseAttrString(std::shared_ptr<CResString>* target, const wchar_t* name, CMarkup& doc,
                                   CUIResMgr* mgr);
PANEWORKS_API BOOL ParseAttrStringList(std::vector<std::shared_ptr<CResString>>* target, const wchar_t* name,
                                       CMarkup& doc, CUIResMgr* mgr);
PANEWORKS_API BOOL ParseAttrDrawList(std::shared_ptr<CUIDrawSet>* target, const wchar_t* name, CMarkup& doc,
                                     CUIResMgr* mgr);
PANEWORKS_API BOOL ParseAttrPos(CUIPositionEx* target, const wchar_t* name, CMarkup& doc, CUIResMgr* mgr);

// The text forms of the readers above, for values that do not come from an element.
PANEWORKS_API BOOL ParseIntText(int* target, const std::wstring& text);
PANEWORKS_API BOOL ParseFlagsText(UINT* target, const std::wstring& text);
PANEWORKS_API BOOL ParseBoolText(BOOL* target, const std::wstring& text);
PANEWORKS_API BOOL ParseRealText(double* target, const std::wstring& text);
PANEWORKS_API BOOL ParseRectText(RECT* target, const std::wstring& text);
PANEWORKS_API BOOL ParseStringListText(std::vector<std::shared_ptr<CResString>>* target, const std::wstring& text,
                                       CUIResMgr* mgr);
PANEWORKS_API BOOL ParseDrawListText(std::shared_ptr<CUIDrawSet>* target, const std::wstring& text, CUIResMgr* mgr);

}  // namespace Oru
