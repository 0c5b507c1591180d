#pragma once
// Texts of the field grid's cells: line-break clean-up, breaking a text into lines of a width,
// and the checks an edited value passes before the grid stores it.

#include <cstddef>
#include <string>

namespace wordlink {

// Collapses doubled line breaks until the length no longer changes: "\r\n\r\n" becomes
// "\r\n", "\n\r\n\r" "\n\r", "\n\n" "\n" and "\r\r" "\r".
std::wstring NormalizeLineBreaks(const std::wstring& text);

// The longest piece of the text from `start` whose extent in the default GUI font stays
// within `width` (at least one character); *next is the position after it.
std::wstring BreakLine(const std::wstring& text, size_t start, int width, size_t* next);
// The number of such pieces that cover the text (0 for an empty text).
int CountLines(const std::wstring& text, int width);

// Every character a digit (the empty text counts as all digits).
bool IsAllDigits(const std::wstring& text);
// Digits at both ends, only digits, "+" and "-" between, no two of "+" and "-" side by side.
bool IsPageRange(const std::wstring& text);
// The text without its trailing "\n", "\r" and spaces.
std::wstring TrimLineEnd(const std::wstring& text);

// Whether the grid takes `value` as the new value of the field `field` (the row's column-0
// text): dates must parse as automation dates, "出版年" is a number up to 9999, "页数" all
// digits, "页码范围" a page range; the four title fields refuse the empty value, every other
// field takes it.
bool IsAcceptedFieldValue(const std::wstring& field, const std::wstring& value);

}  // namespace wordlink
