// The plain text of a note body (Header/Marginalia/NoteText.h).
//
// Tag stripping is one pass over the text: what the earlier erase-in-place form kept is
// copied to the result as the scan passes it, so the result is the same and the cost linear.

#include "Header/Marginalia/NoteText.h"

#include <string_view>

#include "Header/Marginalia/NoteHtml.h"
#include "Platform/Text/Locale.h"

namespace {

bool IsTrimmed(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\v' || c == L'\f' || c == L'\n' || c == L'\r';
}

// The next position of `what` in `lower` at or after `from`, remembering the last answer so
// that repeated searches of one closing tag never scan the same text twice.
class ClosingFinder {
public:
    ClosingFinder(const std::wstring& lower, std::wstring_view what) : m_lower(lower), m_what(what) {}
    size_t Find(size_t from) {
        if (m_none && from >= m_noneFrom) return std::wstring::npos;
        if (m_found != std::wstring::npos && from <= m_found && from >= m_foundFrom) return m_found;
        const size_t at = m_lower.find(m_what.data(), from, m_what.size());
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
    const std::wstring& m_lower;
    std::wstring_view m_what;
    size_t m_found = std::wstring::npos, m_foundFrom = 0;
    bool m_none = false;
    size_t m_noneFrom = 0;
};

bool TagContains(const std::wstring& lower, size_t begin, size_t end, std::wstring_view what) {
    if (end - begin < what.size()) return false;
    return std::wstring_view(lower.data() + begin, end - begin).find(what) != std::wstring_view::npos;
}

}  // namespace

std::wstring StripHtmlTags(const std::wstring& text) {
    std::wstring lower(text);
    for (wchar_t& c : lower) c = vemo::text::ToLowerChar(c);
    ClosingFinder script(lower, L"</script>"), noscript(lower, L"</noscript>"), style(lower, L"</style>");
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
        if (TagContains(lower, lt, gt + 1, L"<script"))
            closing = &script;
        else if (TagContains(lower, lt, gt + 1, L"<noscript"))
            closing = &noscript;
        else if (TagContains(lower, lt, gt + 1, L"<style"))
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
    std::wstring text = StripHtmlTags(html);
    if (text.find(L'&') != std::wstring::npos)
        for (const NoteEntityPair& pair : kNoteEntityReplacements) text = ReplaceAllText(text, pair.search, pair.replacement);
    return JoinTextLines(text);
}
