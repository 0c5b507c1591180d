// The plain text of a note body (Header/Marginalia/NoteText.h).
//
// Each pass is one scan: tag stripping copies what the erase-in-place form keeps as the scan
// passes it, and the eleven entity pairs are decided at each "&" at once; the results are
// those of the step-by-step forms, at a cost linear in the text.

#include "Header/Marginalia/NoteText.h"

#include <string_view>

#include "Code/Marginalia/NoteHtml.h"

namespace {

bool IsTrimmed(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\v' || c == L'\f' || c == L'\n' || c == L'\r';
}

// The lower case of a character as far as the ASCII tag names are concerned: it equals the
// platform's lower-casing wherever that gives an ASCII character (A-Z, and the two letters
// outside ASCII whose lower case is one: U+0130 and U+212A).
wchar_t FoldForAscii(wchar_t c) {
    if (c >= L'A' && c <= L'Z') return static_cast<wchar_t>(c + 32);
    if (c == 0x0130) return L'i';
    if (c == 0x212A) return L'k';
    return c;
}

// Whether the lower-cased text at `at` begins with `what` (lower-case ASCII).
bool FoldedAt(const std::wstring& text, size_t at, std::wstring_view what) {
    if (text.size() - at < what.size()) return false;
    for (size_t i = 0; i < what.size(); ++i)
        if (FoldForAscii(text[at + i]) != what[i]) return false;
    return true;
}

// Whether text[begin, end) holds `what` (which starts with "<"), letter case ignored.
bool TagContains(const std::wstring& text, size_t begin, size_t end, std::wstring_view what) {
    for (size_t at = text.find(L'<', begin); at != std::wstring::npos && at + what.size() <= end;
         at = text.find(L'<', at + 1))
        if (FoldedAt(text, at, what)) return true;
    return false;
}

// The next closing tag `what` at or after `from`, letter case ignored; the last answer is
// remembered so that repeated searches never scan the same text twice.
class ClosingFinder {
public:
    ClosingFinder(const std::wstring& text, std::wstring_view what) : m_text(text), m_what(what) {}
    size_t Find(size_t from) {
        if (m_none && from >= m_noneFrom) return std::wstring::npos;
        if (m_found != std::wstring::npos && from <= m_found && from >= m_foundFrom) return m_found;
        size_t at = m_text.find(L'<', from);
        while (at != std::wstring::npos && !FoldedAt(m_text, at, m_what)) at = m_text.find(L'<', at + 1);
        if (at == std::wstring::npos) {
            if (!m_none || from < m_noneFrom) m_noneFrom = from;
            m_none = true;
        } else {
            m_found = at;
            m_foundFrom = from;
        }
        return at;
    }
    size_t Length() const { return m_what.size(); }

private:
    const std::wstring& m_text;
    std::wstring_view m_what;
    size_t m_found = std::wstring::npos, m_foundFrom = 0;
    bool m_none = false;
    size_t m_noneFrom = 0;
};

// The entity table applied pair after pair, in one pass. Every search text begins with "&"
// and holds no other "&", so occurrences never overlap and each "&" is decided alone: the
// first pair (in table order) that matches there replaces it; when that gives "&" again
// ("&amp;", "&#38;"), only the later pairs may still match at the new "&" with the text that
// follows, as a later pass would see it.
std::wstring ReplaceEntities(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    size_t from = 0;
    for (size_t amp = text.find(L'&'); amp != std::wstring::npos; amp = text.find(L'&', from)) {
        out.append(text, from, amp - from);
        size_t rest = amp + 1;  // the text after the (original or produced) "&"
        int next = 0;
        const wchar_t* replaced = nullptr;
        while (next < kNoteEntityCount) {
            int match = -1;
            for (int k = next; k < kNoteEntityCount && match < 0; ++k) {
                const std::wstring_view tail = std::wstring_view(kNoteEntityReplacements[k].search).substr(1);
                if (text.compare(rest, tail.size(), tail.data(), tail.size()) == 0) match = k;
            }
            if (match < 0) break;
            rest += std::wstring_view(kNoteEntityReplacements[match].search).size() - 1;
            replaced = kNoteEntityReplacements[match].replacement;
            if (std::wstring_view(replaced) != L"&") break;
            next = match + 1;
        }
        out += replaced ? replaced : L"&";
        from = rest;
    }
    out.append(text, from, std::wstring::npos);
    return out;
}

}  // namespace

std::wstring StripHtmlTags(const std::wstring& text) {
    ClosingFinder script(text, L"</script>"), noscript(text, L"</noscript>"), style(text, L"</style>");
    std::wstring out;
    out.reserve(text.size());
    size_t p = 0;
    for (;;) {
        const size_t lt = text.find(L'<', p);
        if (lt == std::wstring::npos) break;
        const size_t gt = text.find(L'>', lt);
        if (gt == std::wstring::npos) break;
        out.append(text, p, lt - p);
        if (gt == lt + 1) {
            out.append(L"<>");
            p = lt + 2;
            continue;
        }
        ClosingFinder* closing = nullptr;
        if (TagContains(text, lt, gt + 1, L"<script"))
            closing = &script;
        else if (TagContains(text, lt, gt + 1, L"<noscript"))
            closing = &noscript;
        else if (TagContains(text, lt, gt + 1, L"<style"))
            closing = &style;
        size_t resume = gt + 1;
        if (closing) {
            const size_t at = closing->Find(gt);
            if (at != std::wstring::npos) resume = at + closing->Length();
        }
        p = resume;
    }
    out.append(text, p, std::wstring::npos);
    return out;
}

std::wstring ReplaceAllText(const std::wstring& text, const std::wstring& search, const std::wstring& replacement) {
    if (search.empty()) return text;
    size_t at = text.find(search);
    if (at == std::wstring::npos) return text;
    std::wstring out;
    out.reserve(text.size());
    size_t from = 0;
    for (; at != std::wstring::npos; at = text.find(search, from)) {
        out.append(text, from, at - from);
        out.append(replacement);
        from = at + search.size();
    }
    out.append(text, from, std::wstring::npos);
    return out;
}

std::wstring JoinTextLines(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find(L'\n', from);
        if (end == std::wstring::npos) end = text.size();
        // A piece trims to exactly one carriage return only when it is one.
        if (!(end - from == 1 && text[from] == L'\r')) out.append(text, from, end - from);
        from = end + 1;
    }
    return out;
}

std::wstring TrimWhitespace(const std::wstring& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsTrimmed(text[begin])) ++begin;
    if (begin == end) return text;
    while (end > begin && IsTrimmed(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::wstring NoteHtmlToText(const std::wstring& html) {
    return JoinTextLines(ReplaceEntities(StripHtmlTags(html)));
}
