#include "Code/DocReader/TextSearch.h"

#include "Platform/Reader/Document.h"

namespace docreader {

namespace {

wchar_t Fold(wchar_t c) {
    if (c >= L'A' && c <= L'Z') return static_cast<wchar_t>(c - L'A' + L'a');
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<wchar_t>(c + 0x20);
    return c;
}

std::wstring Folded(std::wstring s) {
    for (wchar_t& c : s) c = Fold(c);
    return s;
}

bool StillRunning(const volatile LONG* running) {
    return !running || __atomic_load_n(running, __ATOMIC_ACQUIRE) != 0;
}

}  // namespace

std::vector<TextHit> SearchText(const std::wstring& path, const std::wstring& keyword, const volatile LONG* running) {
    std::vector<TextHit> hits;
    if (keyword.empty()) return hits;
    auto doc = vemo::platform::reader::PdfDocument::Open(path);
    if (!doc) return hits;
    const std::wstring word = Folded(keyword);
    const int pages = doc->PageCount();
    for (int page = 1; page <= pages && StillRunning(running); ++page) {
        std::wstring text = doc->PageText(page);
        if (text.size() < word.size()) continue;
        for (wchar_t& c : text)
            if (c == L'\n' || c == L'\r' || c == L'\t') c = L' ';
        const std::wstring folded = Folded(text);
        for (size_t at = folded.find(word); at != std::wstring::npos; at = folded.find(word, at + word.size())) {
            const size_t from = at > kContext ? at - kContext : 0;
            const size_t end = std::min(text.size(), at + word.size() + kContext);
            TextHit hit;
            hit.page = page;
            hit.text = text.substr(from, at - from) + L"<H>" + text.substr(at, word.size()) + L"</H>" +
                       text.substr(at + word.size(), end - at - word.size());
            hits.push_back(std::move(hit));
        }
    }
    return hits;
}

}  // namespace docreader
