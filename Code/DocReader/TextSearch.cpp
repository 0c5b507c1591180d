#include "Code/DocReader/TextSearch.h"

#include <algorithm>
#include <map>
#include <vector>

#include "Common/ReaderPages/PageJob.h"
#include "Platform/Reader/Document.h"

namespace docreader {

namespace {

wchar_t Fold(wchar_t c) {
    if (c >= L'A' && c <= L'Z') return static_cast<wchar_t>(c - L'A' + L'a');
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<wchar_t>(c + 0x20);
    return c;
}

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == 0xA0 || c == 0x3000; }

bool IsHyphen(wchar_t c) { return c == L'-' || c == 0x00AD || c == 0x2010; }

// Scripts written without spaces between words (Han, kana, Hangul, full-width forms): a line
// break between two of their characters breaks no word.
bool Unspaced(wchar_t c) { return c >= 0x2E80 && !(c >= 0xD800 && c <= 0xDFFF); }

// A page's text as it is searched: each run of white space one space, and what each character
// allows at a line's end.
struct Searched {
    std::wstring text, folded;
    // The space of a line break between unspaced characters, which a keyword need not hold;
    // a hyphen at a line's end, which a keyword holds or leaves out (the word runs on).
    std::vector<bool> skippable;
    std::vector<bool> lineEnd;  // the space or hyphen where a line ends
};

Searched Normalise(const std::wstring& page) {
    Searched s;
    for (size_t i = 0; i < page.size();) {
        if (!IsSpace(page[i])) {
            s.text += page[i];
            s.skippable.push_back(false);
            s.lineEnd.push_back(false);
            ++i;
            continue;
        }
        bool lineBreak = false;
        size_t j = i;
        for (; j < page.size() && IsSpace(page[j]); ++j) lineBreak = lineBreak || page[j] == L'\n' || page[j] == L'\r';
        if (s.text.empty() || j == page.size()) {  // the page's leading and trailing space
            i = j;
            continue;
        }
        const wchar_t before = s.text.back(), after = page[j];
        if (lineBreak && IsHyphen(before) && s.text.size() >= 2 && !IsSpace(s.text[s.text.size() - 2])) {
            s.skippable.back() = true;  // "net-" + line break + "work": the word goes on
            s.lineEnd.back() = true;
        } else {
            s.text += L' ';
            s.skippable.push_back(lineBreak && Unspaced(before) && Unspaced(after));
            s.lineEnd.push_back(lineBreak);
        }
        i = j;
    }
    s.folded = s.text;
    for (wchar_t& c : s.folded) c = Fold(c);
    return s;
}

// The end of the keyword's match starting at `at`, or npos.
size_t MatchAt(const Searched& s, size_t at, const std::wstring& word) {
    size_t i = at, k = 0;
    while (k < word.size()) {
        if (i >= s.folded.size()) return std::wstring::npos;
        if (s.folded[i] == word[k]) {
            ++i, ++k;
        } else if (s.skippable[i] && i > at) {
            ++i;
        } else {
            return std::wstring::npos;
        }
    }
    return i;
}

bool StillRunning(const volatile LONG* running) {
    return !running || __atomic_load_n(running, __ATOMIC_ACQUIRE) != 0;
}

}  // namespace

std::vector<TextHit> SearchText(const std::wstring& path, const std::wstring& keyword, const volatile LONG* running,
                                const PageDrawer::Limits& limits) {
    std::vector<TextHit> hits;
    // The keyword folded as the text is, its white space one space.
    std::wstring word;
    for (wchar_t c : keyword) {
        if (!IsSpace(c)) word += Fold(c);
        else if (!word.empty() && word.back() != L' ') word += L' ';
    }
    while (!word.empty() && word.back() == L' ') word.pop_back();
    if (word.empty()) return hits;
    // The document is opened and its pages' text read by a worker of the search's own.
    PageJob reader(path, limits);
    const int pages = reader.Open().PageCount();
    if (pages <= 0) return hits;
    for (int page = 1; page <= pages && StillRunning(running); ++page) {
        const Searched s = Normalise(reader.PageText(page));
        std::map<std::wstring, int> oneLine;  // the page's hits within a line, by folded text
        for (size_t at = s.folded.find(word[0]); at != std::wstring::npos; at = s.folded.find(word[0], at + 1)) {
            const size_t end = MatchAt(s, at, word);
            if (end == std::wstring::npos) continue;
            const size_t from = at > kContext ? at - kContext : 0;
            const size_t to = std::min(s.text.size(), end + kContext);
            TextHit hit;
            hit.page = page;
            hit.text = s.text.substr(from, at - from) + L"<H>" + s.text.substr(at, end - at) + L"</H>" +
                       s.text.substr(end, to - end);
            hit.match = s.text.substr(at, end - at);
            if (std::find(s.lineEnd.begin() + static_cast<long>(at), s.lineEnd.begin() + static_cast<long>(end - 1), true) ==
                s.lineEnd.begin() + static_cast<long>(end - 1))
                hit.ordinal = oneLine[s.folded.substr(at, end - at)]++;
            hits.push_back(std::move(hit));
            at = end - 1;
        }
    }
    return hits;
}

}  // namespace docreader
