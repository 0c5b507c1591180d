// The plain text of captured HTML and the clipboard's "HTML Format" reader.

#include "Code/CiteForge/Capture/HtmlText.h"

#include <cstring>

#include "Code/CiteForge/Capture/TextFunctions.h"
#include "Common/Markup/ClipboardHtml.h"
#include "Platform/Text/Replace.h"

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

std::wstring DecodeUrl(std::string_view raw) { return AnsiToWide(UrlDecode(raw)); }

}  // namespace

std::wstring HtmlToText(const std::wstring& html) {
    std::wstring text = StripTags(html);
    if (text.find(L'&') != std::wstring::npos) {
        for (const auto& [from, to] : HtmlEntityTable) vemo::text::ReplaceAll(text, from, to);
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
    std::string raw;
    if (!SplitClipboardHtml(data, body, sourceUrl ? &raw : nullptr)) return false;
    if (sourceUrl) *sourceUrl = raw.empty() ? std::wstring() : DecodeUrl(raw);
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
    std::string raw;
    if (sourceUrl) sourceUrl->clear();
    if (!::ReadClipboardHtml(body, sourceUrl ? &raw : nullptr)) return false;
    if (sourceUrl && !raw.empty()) *sourceUrl = DecodeUrl(raw);
    return true;
}

}  // namespace citeforge

