// The plain text of captured HTML and the clipboard's "HTML Format" reader.

#include "Code/CiteForge/Capture/HtmlText.h"

#include <cstring>

#include "Code/CiteForge/Capture/TextFunctions.h"
#include "Platform/Controls/Clipboard.h"
#include "Platform/System/GlobalMemory.h"
#include "Platform/Window/Window.h"

namespace citeforge {

const std::pair<const wchar_t*, const wchar_t*> HtmlEntityTable[11] = {
    {L"&nbsp;", L" "}, {L"&#160;", L" "}, {L"&quot;", L"\""}, {L"&#34;", L"\""}, {L"&amp;", L"&"},    {L"&#38;", L"&"},
    {L"&lt;", L"<"},   {L"&#60;", L"<"},  {L"&gt;", L">"},    {L"&#62;", L">"}, {L"&#12288;", L"  "}};

namespace {

template <class String>
String AsciiLower(String s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<typename String::value_type>(c + ('a' - 'A'));
    return s;
}

// Every occurrence of `from` replaced in one pass over the text.
void ReplaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to) {
    size_t at = text.find(from);
    if (at == std::wstring::npos) return;
    std::wstring out;
    out.reserve(text.size());
    size_t copied = 0;
    for (; at != std::wstring::npos; at = text.find(from, copied)) {
        out.append(text, copied, at - copied);
        out.append(to);
        copied = at + from.size();
    }
    out.append(text, copied, std::wstring::npos);
    text.swap(out);
}

// Removing a tag from both copies and searching on where it was is the same as copying the
// text between tags: each search starts where the last removal ended, in the original.
std::wstring StripTags(const std::wstring& html) {
    struct SBlock {
        std::wstring_view open, close;
        size_t next = 0;  // where `close` was last found (npos: nowhere after `from`)
        size_t from = std::wstring::npos;
    };
    SBlock blocks[] = {{L"<script", L"</script>"}, {L"<noscript", L"</noscript>"}, {L"<style", L"</style>"}};
    const std::wstring lower = AsciiLower(html);
    std::wstring text;
    text.reserve(html.size());
    size_t copied = 0;
    for (size_t at = 0;;) {
        const size_t open = lower.find(L'<', at);
        if (open == std::wstring::npos) break;
        const size_t close = lower.find(L'>', open);
        if (close == std::wstring::npos) break;
        if (close == open + 1) {  // "<>" is kept
            at = open + 2;
            continue;
        }
        size_t end = close + 1;
        const std::wstring_view tag(lower.data() + open, close - open + 1);
        for (auto& b : blocks) {
            if (tag.find(b.open) == std::wstring_view::npos) continue;
            // Tags only move forward: an end tag found earlier still answers unless it lies
            // before this tag.
            if (b.from == std::wstring::npos || (b.next != std::wstring::npos && b.next < close)) {
                b.next = lower.find(b.close, close);
                b.from = close;
            }
            if (b.next != std::wstring::npos) end = b.next + b.close.size();
            break;
        }
        text.append(html, copied, open - copied);
        copied = at = end;
    }
    text.append(html, copied, std::wstring::npos);
    return text;
}

// A header value: a decimal count, or -1; false for anything else.
bool ParseOffset(std::string_view value, long long& out) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    if (value == "-1") {
        out = -1;
        return true;
    }
    if (value.empty() || value.size() > 12) return false;
    long long n = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    out = n;
    return true;
}

struct SHeader {
    size_t end = 0;  // where the lines of the header end
    bool any = false;
    long long startHtml = -1, endHtml = -1, startFragment = -1, endFragment = -1;
    bool valid = true;
    std::string_view sourceUrl;
    bool hasSourceUrl = false;
};

// The lines "Key:value" at the start of the data whose key is one of the format's.
SHeader ReadHeader(std::string_view data) {
    static const char* const kKeys[] = {"Version:",     "StartHTML:",      "EndHTML:",     "StartFragment:",
                                        "EndFragment:", "StartSelection:", "EndSelection:", "SourceURL:"};
    SHeader h;
    size_t at = 0;
    while (at < data.size()) {
        size_t eol = data.find_first_of("\r\n", at);
        if (eol == std::string_view::npos) eol = data.size();
        const std::string_view line = data.substr(at, eol - at);
        const char* key = nullptr;
        for (const char* k : kKeys) {
            if (line.substr(0, std::strlen(k)) == k) key = k;
        }
        if (!key) break;
        h.any = true;
        const std::string_view value = line.substr(std::strlen(key));
        long long* target = nullptr;
        if (std::strcmp(key, "StartHTML:") == 0) target = &h.startHtml;
        else if (std::strcmp(key, "EndHTML:") == 0) target = &h.endHtml;
        else if (std::strcmp(key, "StartFragment:") == 0) target = &h.startFragment;
        else if (std::strcmp(key, "EndFragment:") == 0) target = &h.endFragment;
        else if (std::strcmp(key, "SourceURL:") == 0 && !h.hasSourceUrl) {
            h.sourceUrl = value;
            h.hasSourceUrl = true;
        }
        if (target && !ParseOffset(value, *target)) h.valid = false;
        at = eol;
        if (at < data.size() && data[at] == '\r') ++at;
        if (at < data.size() && data[at] == '\n') ++at;
        h.end = at;
    }
    return h;
}

std::wstring DecodeUrl(std::string_view raw) { return AnsiToWide(UrlDecode(raw)); }

}  // namespace

std::wstring HtmlToText(const std::wstring& html) {
    std::wstring text = StripTags(html);
    if (text.find(L'&') != std::wstring::npos) {
        for (const auto& [from, to] : HtmlEntityTable) ReplaceAll(text, from, to);
    }
    // Lines cut at their line feeds; a line whose trimmed form is a lone carriage return (a
    // line of blanks trims to itself, so only the line "\r") is dropped.
    std::wstring out;
    out.reserve(text.size());
    for (size_t start = 0; start <= text.size();) {
        size_t lf = text.find(L'\n', start);
        if (lf == std::wstring::npos) lf = text.size();
        if (!(lf - start == 1 && text[start] == L'\r')) out.append(text, start, lf - start);
        start = lf + 1;
    }
    return out;
}

namespace {

bool ParseClipboardData(std::string_view data, std::wstring& body, std::wstring* sourceUrl) {
    if (const size_t nul = data.find('\0'); nul != std::string_view::npos) data = data.substr(0, nul);
    const SHeader h = ReadHeader(data);
    if (!h.valid) return false;
    const long long size = static_cast<long long>(data.size());
    size_t from = h.end, to = data.size();
    if (h.startHtml != -1 || h.endHtml != -1) {
        const long long s = h.startHtml == -1 ? static_cast<long long>(h.end) : h.startHtml;
        const long long e = h.endHtml == -1 ? size : h.endHtml;
        if (s > e || e > size) return false;
        from = static_cast<size_t>(s);
        to = static_cast<size_t>(e);
    }
    if (h.startFragment != -1 || h.endFragment != -1) {
        if (h.startFragment == -1 || h.endFragment == -1 || h.startFragment > h.endFragment ||
            h.startFragment < static_cast<long long>(from) || h.endFragment > static_cast<long long>(to))
            return false;
    }
    if (sourceUrl) {
        if (h.hasSourceUrl) {
            *sourceUrl = DecodeUrl(h.sourceUrl);
        } else if (!h.any) {
            const size_t at = data.find("SourceURL:");
            if (at != std::string_view::npos) {
                const size_t start = at + 10;
                const size_t eol = data.find_first_of("\r\n", start);
                *sourceUrl = DecodeUrl(data.substr(start, eol == std::string_view::npos ? std::string_view::npos : eol - start));
            }
        }
    }
    const std::string_view html = data.substr(from, to - from);
    const std::string lower = AsciiLower(std::string(html));
    const size_t tag = lower.find("<body");
    if (tag == std::string::npos) return false;
    const size_t gt = lower.find('>', tag);
    if (gt == std::string::npos) return false;
    const size_t endBody = lower.find("</body>", gt + 1);
    const size_t length = (endBody == std::string::npos ? html.size() : endBody) - (gt + 1);
    if (length > kMaxClipboardBody) return false;
    body = Utf8ToWide(html.substr(gt + 1, length));
    return true;
}

}  // namespace

bool ParseClipboardHtml(std::string_view data, std::wstring& body, std::wstring* sourceUrl) {
    body.clear();
    if (sourceUrl) sourceUrl->clear();
    if (ParseClipboardData(data, body, sourceUrl)) return true;
    body.clear();
    if (sourceUrl) sourceUrl->clear();
    return false;
}

bool ReadClipboardHtml(std::wstring& body, std::wstring* sourceUrl) {
    static const UINT format = RegisterClipboardFormatW(L"HTML Format");
    body.clear();
    if (sourceUrl) sourceUrl->clear();
    if (!format || !OpenClipboard(GetActiveWindow())) return false;
    std::string bytes;
    bool have = false;
    if (HANDLE data = GetClipboardData(format)) {
        if (const void* p = GlobalLock(data)) {
            const size_t size = GlobalSize(data);
            const char* chars = static_cast<const char*>(p);
            bytes.assign(chars, strnlen(chars, size));
            have = true;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return have && ParseClipboardHtml(bytes, body, sourceUrl);
}

}  // namespace citeforge

namespace citeforge {
namespace {

bool IsAsciiAlpha(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool IsHtmlSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\f'; }

// The value as a URL scheme test sees it: character references decoded, blanks and control
// characters dropped, ASCII letters lowered.
bool IsScriptUrl(std::wstring_view value) {
    static constexpr std::wstring_view kScheme = L"javascript:";
    static const std::pair<std::wstring_view, wchar_t> kNamed[] = {
        {L"&colon;", L':'}, {L"&tab;", L'\t'}, {L"&newline;", L'\n'}, {L"&nbsp;", L' '}};
    std::wstring seen;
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
                for (; j < value.size() && j - digits < 8; ++j) {
                    const wchar_t d = value[j];
                    int v = -1;
                    if (d >= L'0' && d <= L'9') v = d - L'0';
                    else if (hex && d >= L'a' && d <= L'f') v = d - L'a' + 10;
                    else if (hex && d >= L'A' && d <= L'F') v = d - L'A' + 10;
                    if (v < 0) break;
                    code = code * (hex ? 16 : 10) + static_cast<unsigned long>(v);
                }
                number = j > digits;
                if (number && j < value.size() && value[j] == L';') ++j;
            }
            if (number) {
                c = static_cast<wchar_t>(code);
                i = j;
            } else {
                const std::wstring rest = AsciiLower(std::wstring(value.substr(i - 1, 10)));
                for (const auto& [name, ch] : kNamed) {
                    if (std::wstring_view(rest).substr(0, name.size()) == name) {
                        c = ch;
                        i += name.size() - 1;
                        break;
                    }
                }
            }
        }
        if (c <= L' ' || c == 0x7F) continue;
        seen += (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
    }
    return seen == kScheme;
}

}  // namespace

std::wstring StripActiveHtml(const std::wstring& html) {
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
            if (p == attrAt) ++p;  // a lone "=" is a name of its own
            const std::wstring_view attrName(lower.data() + attrAt, p - attrAt);
            size_t q = p;
            while (q < n && IsHtmlSpace(html[q])) ++q;
            std::wstring_view value;
            if (q < n && html[q] == L'=') {
                ++q;
                while (q < n && IsHtmlSpace(html[q])) ++q;
                if (q < n && (html[q] == L'"' || html[q] == L'\'')) {
                    const size_t close = html.find(html[q], q + 1);
                    if (close == std::wstring::npos) {
                        p = n;
                        break;
                    }
                    value = std::wstring_view(html.data() + q + 1, close - q - 1);
                    q = close + 1;
                } else {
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
        if (name == L"script") {
            if (!closing) {
                const size_t end = lower.find(L"</script", i);
                const size_t gt = end == std::wstring::npos ? std::wstring::npos : lower.find(L'>', end);
                i = gt == std::wstring::npos ? n : gt + 1;
            }
            continue;
        }
        out += tag;
    }
    return out;
}

}  // namespace citeforge
