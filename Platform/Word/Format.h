#pragma once
// Character and paragraph formats of the object model over w:rPr and w:pPr.
//
// Font: Name -> w:rFonts @ascii @hAnsi, NameFarEast -> @eastAsia, Size -> w:sz/w:szCs (half
// points), Bold w:b, Italic w:i, Underline 6 -> w:u "thick" (1 "single", 0 none), Color ->
// w:color (the object model's colours are 0x00BBGGRR), UnderlineColor -> w:u @w:color,
// Superscript -> w:vertAlign "superscript".
// ParagraphFormat: Alignment 0-4 -> w:jc left/center/right/both/distribute; indents in points
// -> w:ind twips (FirstLineIndent > 0 @firstLine, < 0 @hanging); character units ->
// @leftChars/@rightChars/@firstLineChars|@hangingChars (100 x value); line units -> w:spacing
// @beforeLines/@afterLines (100 x value); SpaceBefore/After -> @before/@after twips; line
// rules single/1.5/double -> @line 240/360/480 auto, multiple -> @line 20 x points auto, at
// least / exactly -> atLeast / exact with 20 x points.
// Children of w:rPr and w:pPr are put in the schema's order.

#include <string>

#include <pugixml.hpp>

namespace vemo::platform::word {

// A property value: a number or a text.
struct FormatValue {
    bool isText = false;
    double number = 0;
    std::u16string text;
};

constexpr double kUndefined = 9999999;  // the object model's "mixed" value

// false for a property the format does not have.
bool IsFontProperty(const std::string& name);
bool IsParagraphProperty(const std::string& name);
// rPr may be empty (then the defaults).
FormatValue GetFontProperty(pugi::xml_node rPr, const std::string& name);
// Sets the property in rPr (made by the caller under its run).
void SetFontProperty(pugi::xml_node rPr, const std::string& name, const FormatValue& value);
FormatValue GetParagraphProperty(pugi::xml_node pPr, const std::string& name);
void SetParagraphProperty(pugi::xml_node pPr, const std::string& name, const FormatValue& value);

// The child of parent with that name, made in the schema's place when missing.
pugi::xml_node RunChild(pugi::xml_node rPr, const char* name);
pugi::xml_node ParagraphChild(pugi::xml_node pPr, const char* name);
// w:rPr of a run element / w:pPr of a paragraph element, made in front when missing.
pugi::xml_node EnsureFirstChild(pugi::xml_node parent, const char* name);

}  // namespace vemo::platform::word
