#pragma once
// Where a caret may stand in a text and where its words begin and end, by the Unicode rules of
// the text layout (Pango's): a combining mark stays with its base, a run of CJK characters is
// one word.

#include <string>
#include <vector>

namespace vemo::platform::gdi {

// One entry for each position 0..size of the text: kCaretStop | kWordStart | kWordEnd. A
// UTF-16 surrogate pair kept in wchar_t is one character (no stop between its halves).
enum TextStop : unsigned char { kCaretStop = 1, kWordStart = 2, kWordEnd = 4 };
std::vector<unsigned char> TextStops(const std::wstring& text);

}  // namespace vemo::platform::gdi
