#pragma once
// The number rules of the reference-list format page, without its window: the Chinese type
// sizes and the stepping of its up-down controls.
//
// Contract:
//   - FontSizeTable holds the 31 sizes the size lists offer, in their order: the sixteen
//     Chinese type sizes "初号" (42 points) to "八号" (5), then "9" to "72".
//   - FontSizeFromName: the points of the entry named exactly so, 10 for any other text.
//     FontSizeToName: the name of the first entry of exactly those points, "10" for others.
//   - StepValue steps a value shown as text by one press of an up-down arrow: the text read as
//     a number (no number counts as 0), in hundredths cut toward zero to a multiple of the
//     step; a value beyond the range by more than a step starts again from 0; the upper arrow
//     (a negative position change) adds a step, the lower takes one away; the result is held
//     to the range. Minimum, step and maximum are hundredths.
//   - StepLineSpacing is the line-spacing up-down: single, 1.5 and double lines step as a
//     multiple (step 0.25) and a multiple stepped to 0 is single again; "at least" and
//     "exactly" step by whole points and keep their type.

#include <string>

#include "Header/CiteForge/LiteralStyle.h"

namespace shapecraft {

struct FontSize {
    const wchar_t* name;
    float points;
};
constexpr int kFontSizeCount = 31;
extern const FontSize FontSizeTable[kFontSizeCount];

float FontSizeFromName(const std::wstring& name);
std::wstring FontSizeToName(float points);

// The edit's text as the page reads a number: a decimal number with blanks around it; 0 for
// anything else.
float ReadNumber(const std::wstring& text);
// A number as the page shows it: the shortest general form of at most six significant digits.
std::wstring ShowNumber(float value);

// One press: `delta` is the up-down's position change (negative for the upper arrow).
float StepValue(const std::wstring& text, int minimum, int step, int maximum, int delta);

struct LineStep {
    literalstyle::LineSpacingType type;
    float value;
};
// One press on the line-spacing up-down with `type` selected and `text` in its edit.
LineStep StepLineSpacing(int type, const std::wstring& text, int delta);

// Whether a line-spacing type names a number of points (label "磅" shown).
inline bool InPoints(int type) { return type == literalstyle::LS_ATLEAST || type == literalstyle::LS_EXACTLY; }

}  // namespace shapecraft
