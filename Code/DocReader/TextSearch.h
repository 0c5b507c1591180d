#pragma once
// The reader's search for a word in a document: every place of the word in the pages' text
// (case ignored for Latin letters), page by page, each with its surroundings on the page and
// the word itself between "<H>" and "</H>".
//
// Contract:
//   - The search opens the file again as a document of its own, so it may run on any thread
//     while the control's window keeps drawing its own instance (Poppler serialises the calls
//     of the two).
//   - `running`, when given, is read before every page: once it reads 0 the search stops and
//     answers what it found so far.
//   - A file that does not open, a document without text and an empty keyword give no hits;
//     the keyword is searched as it stands, whatever its length.
//   - Line breaks of the page text count as spaces; surroundings are at most kContext
//     characters either side, cut at the page's ends.

#include <string>
#include <vector>

#include "Platform/Base/WinTypes.h"

namespace docreader {

struct TextHit {
    int page = 0;
    std::wstring text;  // surroundings, the word marked with <H> and </H>
};

inline constexpr size_t kContext = 20;

std::vector<TextHit> SearchText(const std::wstring& path, const std::wstring& keyword,
                                const volatile LONG* running = nullptr);

}  // namespace docreader
