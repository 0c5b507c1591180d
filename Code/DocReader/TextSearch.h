#pragma once
// The reader's search for a word in a document: every place of the word in the pages' text
// (case ignored for Latin letters), page by page, each with its surroundings on the page and
// the word itself between "<H>" and "</H>".
//
// Contract:
//   - The search opens the file again as a document of its own, so it may run on any thread
//     while the control's window keeps drawing its own instance; the pages' text is read by a
//     page worker of the search's own within `limits` (a page that cannot be read within them
//     has no hits), never in this process.
//   - `running`, when given, is read before every page: once it reads 0 the search stops and
//     answers what it found so far.
//   - A file that does not open, a document without text and an empty keyword (or one of
//     white space only) give no hits; the keyword is searched as it stands, whatever its length.
//   - The page's text is searched with each run of white space (line breaks and the spaces
//     that pad a laid-out line among them) as one space, so a phrase matches across a line
//     break; a hyphen that ends a line may be left out of the keyword (the word runs on to
//     the next line), and a line break between two characters of scripts written without
//     spaces (Han, kana, Hangul) need not be in it. The keyword's white space counts as one
//     space. Surroundings, taken from the text so searched, are at most kContext characters
//     either side, cut at the page's ends.

#include <string>
#include <vector>

#include "Common/ReaderPages/PageDrawer.h"
#include "Platform/Base/WinTypes.h"

namespace docreader {

struct TextHit {
    int page = 0;
    std::wstring text;  // surroundings, the word marked with <H> and </H>
    std::wstring match;  // the hit's own text, as searched
    // Of the hits on its page within one line whose text is the same (letter case ignored as
    // the search ignores it), which this is, from 0; -1 for a hit across a line's end.
    int ordinal = -1;
};

inline constexpr size_t kContext = 20;

std::vector<TextHit> SearchText(const std::wstring& path, const std::wstring& keyword,
                                const volatile LONG* running = nullptr, const PageDrawer::Limits& limits = {});

}  // namespace docreader
