/*
 * Turns an HTML fragment into plain text by trimming it, cutting out everything between angle
 * brackets and then replacing a fixed set of entities. Whether entities are decoded is decided on
 * the trimmed text before the tags go.
 */
#include "Common/Markup/HtmlText.h"
#include "Platform/Text/Replace.h"

#include <string_view>
#include <utility>

namespace {

bool IsTrimmed(wchar_t c) { return c == L' ' || c == L'\n' || c == L'\r' || c == L'\t'; }

std::wstring Trim(const std::wstring& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsTrimmed(s[b])) ++b;
    while (e > b && IsTrimmed(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Replaced in this order, each over the whole text. "&lt;" comes before "&amp;", so "&amp;lt;"
// ends as "&lt;" and not as "<".
const std::pair<std::wstring_view, std::wstring_view> kEntities[] = {
    {L"&nbsp;", L" "},       {L"&lt;", L"<"},         {L"&gt;", L">"},         {L"&amp;", L"&"},
    {L"&quot;", L""},        {L"&cent;", L"\uFFE0"},  {L"&pound;", L"\u00A3"}, {L"&yen;", L"\u00A5"},
    {L"&euro;", L"\u20AC"},  {L"&sect;", L"\u00A7"},  {L"&copy;", L"\u00A9"},  {L"&reg;", L"\u00AE"},
    {L"&trade;", L"\u2122"}, {L"&times;", L"\u00D7"}, {L"&divide;", L"\u00F7"},
};

}  // namespace


std::wstring HtmlToPlainText(std::wstring html) {
    std::wstring text = Trim(html);
    const bool isHtml = text.empty() || text.front() == L'<' || text.back() == L'>';
    // Tags: each "<" with the first ">" after it goes, with what lies between. Text before the
    // first "<" holds no "<", so one scan from left to right removes what repeated searches from
    // the start would.
    std::wstring out;
    out.reserve(text.size());
    size_t pos = 0;
    while (true) {
        size_t lt = text.find(L'<', pos);
        if (lt == std::wstring::npos) {
            out.append(text, pos, std::wstring::npos);
            break;
        }
        size_t gt = text.find(L'>', lt);
        // A "<" that is never closed is text: "a < b" stays whole.
        if (gt == std::wstring::npos) {
            out.append(text, pos, std::wstring::npos);
            break;
        }
        out.append(text, pos, lt - pos);
        pos = gt + 1;
    }
    if (isHtml && out.find(L'&') != std::wstring::npos) {
        for (const auto& [entity, replacement] : kEntities) vemo::text::ReplaceAll(out, entity, replacement);
    }
    return out;
}

