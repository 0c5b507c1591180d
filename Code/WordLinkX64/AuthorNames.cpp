// Author-list normalisation and the record language.

#include <cwctype>

#include "Code/WordLinkX64/CitationData.h"
#include "Platform/Text/Locale.h"
#include "Platform/Text/Replace.h"

namespace wordlink {

namespace {

// Narrower than iswspace: a tab doesn't count, so TrimTrailingBlanks leaves one in place while
// TrimWhite removes it.
bool IsBlank(wchar_t c) { return c == L'\n' || c == L'\r' || c == L' '; }

std::wstring TrimWhite(const std::wstring& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::iswspace(s[b])) ++b;
    while (e > b && std::iswspace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// The pieces of a text between separator characters, empty pieces skipped.
std::vector<std::wstring> SplitSkippingEmpty(const std::wstring& s, wchar_t sep) {
    std::vector<std::wstring> out;
    size_t start = 0;
    // The last pass takes the text after the final separator. It sets start to size + 1, which
    // ends the loop, and an empty text yields no piece.
    while (start <= s.size()) {
        size_t at = s.find(sep, start);
        if (at == std::wstring::npos) at = s.size();
        if (at > start) out.push_back(s.substr(start, at - start));
        start = at + 1;
    }
    return out;
}

// Writes the separator after every name, the last included; NormalizeAuthorList cuts the surplus
// one from the finished text.
void Emit(const std::wstring& name, const std::wstring& separator, std::vector<std::wstring>& names,
          std::wstring& result) {
    names.push_back(name);
    result += name;
    result += separator;
}

}  // namespace

std::wstring TrimTrailingBlanks(const std::wstring& text) {
    size_t e = text.size();
    while (e > 0 && IsBlank(text[e - 1])) --e;
    return text.substr(0, e);
}

// One character from U+4E00 to U+9FA5 is enough, so a text mixing Hanzi and Latin letters counts
// as Hanzi.
bool ContainsHanzi(const std::wstring& text) {
    for (wchar_t c : text)
        if (c >= 0x4E00 && c <= 0x9FA5) return true;
    return false;
}

// `set` is a set of single characters, not a suffix: with "; " any trailing run of semicolons and
// spaces goes, in whatever order.
std::wstring TrimTrailingChars(const std::wstring& text, const std::wstring& set) {
    if (set.empty()) return text;
    size_t e = text.size();
    while (e > 0 && set.find(text[e - 1]) != std::wstring::npos) --e;
    return text.substr(0, e);
}

// "John Ronald Smith" becomes "Smith, John Ronald"; a name of fewer than two words comes back
// unchanged, blanks included.
std::wstring MoveLastWordFirst(const std::wstring& name) {
    const auto words = SplitSkippingEmpty(name, L' ');
    if (words.size() < 2) return name;
    std::wstring out = words.back() + L", ";
    for (size_t i = 0; i + 1 < words.size(); ++i) out += words[i] + L" ";
    while (!out.empty() && out.back() == L' ') out.pop_back();
    return out;
}

// A comma means the family name already stands first. Only the first comma is kept: "Smith,J,K" is
// spaced to "Smith, J, K" and ends as "Smith, J K".
std::wstring NormalizeAuthorName(const std::wstring& name) {
    if (name.find(L',') == std::wstring::npos) return MoveLastWordFirst(name);
    std::wstring s = name;
    if (s.find(L", ") == std::wstring::npos) vemo::text::ReplaceAll(s, L",", L", ");
    const size_t first = s.find(L',');
    std::wstring head = s.substr(0, first + 1);
    std::wstring tail;
    for (size_t i = first + 1; i < s.size(); ++i)
        if (s[i] != L',') tail += s[i];
    // Trimming comes before the comma loop because a blank would hide a trailing comma: "Smith,"
    // was widened to "Smith, " and must end as "Smith".
    s = TrimWhite(head + tail);
    while (!s.empty() && s.back() == L',') s.pop_back();
    size_t lead = 0;
    while (lead < s.size() && s[lead] == L',') ++lead;
    return s.substr(lead);
}

// Groups neighbouring words of the same kind into one name, so "John Smith 张三" gives "Smith, John"
// and then "张三". A change of kind emits the run before it, so at most one of the two buffers is
// filled after each word.
void SplitHanziAuthorWords(const std::wstring& piece, const std::wstring& separator, std::vector<std::wstring>& names,
                           std::wstring& result) {
    std::wstring hanzi, other;
    for (const auto& raw : SplitSkippingEmpty(piece, L' ')) {
        const std::wstring word = TrimWhite(raw);
        if (word.empty()) break;  // a word of white space only ends the piece
        if (ContainsHanzi(word)) {
            hanzi += L" " + word;
            if (!other.empty()) {
                Emit(NormalizeAuthorName(other), separator, names, result);
                other.clear();
            }
        } else {
            other += L" " + word;
            if (!hanzi.empty()) {
                Emit(hanzi, separator, names, result);
                hanzi.clear();
            }
        }
    }
    if (!other.empty()) Emit(NormalizeAuthorName(other), separator, names, result);
    if (!hanzi.empty()) Emit(TrimWhite(hanzi), separator, names, result);
}

// A comma here may divide two names or a family name from a given name. Non-Hanzi pieces are
// therefore joined in pairs: "Smith, John, 张三" gives "Smith, John" and "张三".
void SplitHanziAuthorToken(const std::wstring& part, const std::wstring& separator, std::vector<std::wstring>& names,
                           std::wstring& result) {
    std::wstring pending;
    auto complete = [&] {
        Emit(NormalizeAuthorName(pending), separator, names, result);
        pending.clear();
    };
    for (const auto& raw : SplitSkippingEmpty(part, L',')) {
        const std::wstring piece = TrimWhite(raw);
        if (piece.empty()) break;  // a piece of white space only ends the part
        if (ContainsHanzi(piece)) {
            // An unpaired piece is emitted before the Hanzi names to keep the authors in their
            // order.
            if (!pending.empty()) complete();
            SplitHanziAuthorWords(piece, separator, names, result);
        } else if (pending.empty()) {
            pending = piece;
        } else {
            pending += L", " + piece;
            complete();
        }
    }
    if (!pending.empty()) complete();
}

std::wstring NormalizeAuthorList(const std::wstring& authors, const std::wstring& separator,
                                 std::vector<std::wstring>* names) {
    std::vector<std::wstring> local;
    std::vector<std::wstring>& found = names ? *names : local;
    std::wstring s = authors;
    // Full-width commas and semicolons become ASCII ones first, since the splitting below looks
    // for only those.
    vemo::text::ReplaceAll(s, L"\xFF0C", L",");
    vemo::text::ReplaceAll(s, L"\xFF1B", L";");
    // Repeats until the length stops changing, so longer runs of spaces also shrink to one;
    // starting at size + 1 guarantees a first pass.
    for (size_t before = s.size() + 1; before != s.size();) {
        before = s.size();
        vemo::text::ReplaceAll(s, L"  ", L" ");
    }
    std::wstring result;
    for (const auto& raw : SplitSkippingEmpty(s, L';')) {
        const std::wstring part = TrimTrailingBlanks(raw);
        if (part.empty()) continue;
        // Without Hanzi a part is one name, whatever commas it holds: "John Smith; Doe,Jane" with
        // separator ";" gives "Smith, John;Doe, Jane".
        if (ContainsHanzi(part))
            SplitHanziAuthorToken(part, separator, found, result);
        else
            Emit(NormalizeAuthorName(part), separator, found, result);
    }
    if (!result.empty()) result = TrimTrailingChars(result, separator);
    return result;
}

std::wstring LanguageCodeOfRecord(const std::wstring& language) {
    if (language.empty()) return L"";
    // Only a decimal number names a locale; anything else would read as 0, the user's own
    // locale, and make the record's language depend on the machine.
    size_t i = 0;
    while (i < language.size() && std::iswspace(language[i])) ++i;
    // A sign is let through to the digit check because wcstol reads it too; a negative number is
    // then rejected below.
    if (i < language.size() && (language[i] == L'+' || language[i] == L'-')) ++i;
    if (i >= language.size() || !std::iswdigit(language[i])) return L"";
    const long lcid = std::wcstol(language.c_str(), nullptr, 10);
    if (lcid <= 0) return L"";
    wchar_t page[10] = {};
    // A positive number the system doesn't know as a locale still gives "en", whereas text that
    // isn't a number gives "".
    if (GetLocaleInfoW(static_cast<LCID>(lcid), LOCALE_IDEFAULTANSICODEPAGE, page, 10) == 0) return L"en";
    const std::wstring cp = page;
    // For example, 2052 has code page 936 and gives "zh-CHS", while 1033 has 1252 and gives "en".
    return cp == L"936" || cp == L"950" ? L"zh-CHS" : L"en";
}

}  // namespace wordlink
