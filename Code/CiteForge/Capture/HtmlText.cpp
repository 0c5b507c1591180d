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
