/*
 * Copies an HTML fragment to a new string in one pass from left to right, leaving out what a
 * reader would execute. Text runs are copied as they stand, while each tag is rebuilt attribute by
 * attribute and added only once its ">" has been found. Searches for names and end tags run on a
 * lowered copy whose positions match the original, so output is always cut from the original.
 * Attribute values go through a separate test that decodes them just far enough to recognise a
 * script URL.
 */
#include "Common/Markup/ActiveHtml.h"

#include <string_view>
#include <utility>

namespace {

// Changes A to Z only, whatever the locale, and never the length. Callers rely on that to use an
// index found in the lowered copy on the original string.
template <class String>
String AsciiLower(String s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<typename String::value_type>(c + ('a' - 'A'));
    return s;
}


bool IsAsciiAlpha(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool IsHtmlSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\f'; }

// The value as a URL scheme test sees it: character references decoded, blanks and control
// characters dropped, ASCII letters lowered.
bool IsScriptUrl(std::wstring_view value) {
    static constexpr std::wstring_view kScheme = L"javascript:";
    static const std::pair<std::wstring_view, wchar_t> kNamed[] = {
        {L"&colon;", L':'}, {L"&tab;", L'\t'}, {L"&newline;", L'\n'}, {L"&nbsp;", L' '}};
    std::wstring seen;
    // Stops once 11 characters are kept, the length of the scheme, so the equality test at the end
    // works as a prefix test: "javascript:f()" is read only up to its colon.
    for (size_t i = 0; i < value.size() && seen.size() < kScheme.size();) {
        wchar_t c = value[i++];
        if (c == L'&') {
            size_t j = i;
            unsigned long code = 0;
            bool number = false;
            if (j < value.size() && value[j] == L'#') {
                ++j;
                const bool hex = j < value.size() && (value[j] == L'x' || value[j] == L'X');
                if (hex) ++j;
                const size_t digits = j;
                // Eight digits at most keep the code within 32 bits. "&#x6A;" gives 6 * 16 + 10 =
                // 106, the letter "j".
                for (; j < value.size() && j - digits < 8; ++j) {
                    const wchar_t d = value[j];
                    int v = -1;
                    if (d >= L'0' && d <= L'9') v = d - L'0';
                    else if (hex && d >= L'a' && d <= L'f') v = d - L'a' + 10;
                    else if (hex && d >= L'A' && d <= L'F') v = d - L'A' + 10;
                    if (v < 0) break;
                    code = code * (hex ? 16 : 10) + static_cast<unsigned long>(v);
                }
                // At least one digit makes it a reference, and the semicolon is optional:
                // "&#106avascript:" is read as "javascript:".
                number = j > digits;
                if (number && j < value.size() && value[j] == L';') ++j;
            }
            if (number) {
                c = static_cast<wchar_t>(code);
                i = j;
            } else {
                // Steps back one character so that the text starts with "&", as the names in the
                // table do.
                const std::wstring rest = AsciiLower(std::wstring(value.substr(i - 1, 10)));
                for (const auto& [name, ch] : kNamed) {
                    if (std::wstring_view(rest).substr(0, name.size()) == name) {
                        c = ch;
                        // i already stands behind the "&", hence one less than the name's length.
                        i += name.size() - 1;
                        break;
                    }
                }
            }
        }
        // Runs after decoding, so a line break written as "&#10;" inside the scheme is dropped
        // just like a literal one.
        if (c <= L' ' || c == 0x7F) continue;
        seen += (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
    }
    return seen == kScheme;
}

}  // namespace

std::wstring StripActiveHtml(const std::wstring& html, bool embedded) {
    const std::wstring lower = AsciiLower(html);
    std::wstring out;
    out.reserve(html.size());
    size_t i = 0;
    const size_t n = html.size();
    while (i < n) {
        const size_t lt = html.find(L'<', i);
        if (lt == std::wstring::npos) {
            out.append(html, i, std::wstring::npos);
            break;
        }
        out.append(html, i, lt - i);
        i = lt;
        if (lower.compare(lt, 4, L"<!--") == 0) {
            const size_t end = lower.find(L"-->", lt + 4);
            i = end == std::wstring::npos ? n : end + 3;
            continue;
        }
        const bool closing = lt + 1 < n && html[lt + 1] == L'/';
        const size_t nameAt = lt + (closing ? 2 : 1);
        // "a < b" and "</>" come through here. So does "<!DOCTYPE html>", whose remainder is then
        // copied as text.
        if (nameAt >= n || !IsAsciiAlpha(html[nameAt])) {  // text, not a tag
            out += L'<';
            i = lt + 1;
            continue;
        }
        size_t p = nameAt;
        while (p < n && !IsHtmlSpace(html[p]) && html[p] != L'>' && html[p] != L'/') ++p;
        const std::wstring_view name(lower.data() + nameAt, p - nameAt);
        // The tag's attributes: each kept one copied with the blanks before it.
        std::wstring tag(html, lt, p - lt);
        bool ended = false;
        while (p < n) {
            // The gap belongs to the attribute after it and goes when that one is dropped: <a
            // href="x" onclick="y"> becomes <a href="x">.
            const size_t gap = p;
            while (p < n && (IsHtmlSpace(html[p]) || html[p] == L'/')) ++p;
            if (p >= n) break;
            if (html[p] == L'>') {
                tag.append(html, gap, p + 1 - gap);
                ++p;
                ended = true;
                break;
            }
            const size_t attrAt = p;
            while (p < n && !IsHtmlSpace(html[p]) && html[p] != L'>' && html[p] != L'=' &&
                   !(html[p] == L'/' && p > attrAt))
                ++p;
            // Without this step p would not move on a lone "=", and the loop would never end.
            if (p == attrAt) ++p;  // a lone "=" is a name of its own
            const std::wstring_view attrName(lower.data() + attrAt, p - attrAt);
            // Looks ahead with q so that p stays at the end of the name when no "=" follows; those
            // blanks then become the next attribute's gap.
            size_t q = p;
            while (q < n && IsHtmlSpace(html[q])) ++q;
            std::wstring_view value;
            if (q < n && html[q] == L'=') {
                ++q;
                while (q < n && IsHtmlSpace(html[q])) ++q;
                if (q < n && (html[q] == L'"' || html[q] == L'\'')) {
                    // A ">" between quotes does not end the tag. Without the closing quote the
                    // rest of the text counts as a tag cut off.
                    const size_t close = html.find(html[q], q + 1);
                    if (close == std::wstring::npos) {
                        p = n;
                        break;
                    }
                    value = std::wstring_view(html.data() + q + 1, close - q - 1);
                    q = close + 1;
                } else {
                    // A slash does not end an unquoted value, so URLs stay whole.
                    const size_t from = q;
                    while (q < n && !IsHtmlSpace(html[q]) && html[q] != L'>') ++q;
                    value = std::wstring_view(html.data() + from, q - from);
                }
                p = q;
            }
            const bool active = attrName.substr(0, 2) == L"on" || IsScriptUrl(value);
            if (!active) tag.append(html, gap, p - gap);
        }
        if (!ended) break;  // a tag cut off by the end: nothing of it is kept
        i = p;
        const bool container = name == L"script" || (embedded && (name == L"iframe" || name == L"object"));
        if (container) {
            // An opening tag takes its content along, up to the ">" of the end tag. A stray end
            // tag is dropped alone, and the text after it is kept.
            if (!closing) {
                const std::wstring endTag = L"</" + std::wstring(name);
                const size_t end = lower.find(endTag, i);
                const size_t gt = end == std::wstring::npos ? std::wstring::npos : lower.find(L'>', end);
                i = gt == std::wstring::npos ? n : gt + 1;
            }
            continue;
        }
        if (embedded && name == L"embed") continue;
        out += tag;
    }
    return out;
}
