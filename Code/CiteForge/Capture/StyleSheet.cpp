#include "Code/CiteForge/Capture/StyleSheet.h"

#include <cctype>

#include "Code/CiteForge/Capture/PageCharset.h"
#include "Code/CiteForge/Capture/PageRewrite.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Text/Utf8.h"
#include "Platform/Xml/Charset.h"

namespace citeforge {
namespace {

constexpr size_t npos = std::wstring::npos;

bool IsCssBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\f'; }

// The name of a leading @charset "NAME"; "" without one.
std::string CharsetRule(const std::string& bytes) {
    static const std::string kRule = "@charset \"";
    if (bytes.compare(0, kRule.size(), kRule) != 0) return "";
    const size_t end = bytes.find('"', kRule.size());
    if (end == std::string::npos || end - kRule.size() > 40) return "";
    std::string name = bytes.substr(kRule.size(), end - kRule.size());
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

std::wstring DecodeStyleSheet(const std::string& bytes, SSheetEncoding& encoding) {
    size_t mark = 0;
    std::string charset(ByteOrderMark(bytes, &mark));
    if (charset.empty()) charset = CharsetRule(bytes);
    if (charset.empty()) {
        CCharDetector detector;
        charset = detector.DetectEncode(bytes.data(), static_cast<int>(bytes.size()));
        for (char& c : charset) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::wstring text;
    const std::string body = bytes.substr(mark);
    if (!DecodeNamedCharset(body, charset, text)) {
        charset = "utf-8";
        text = Utf8Decode(body);
    }
    encoding.charset = charset;
    encoding.markLength = mark;
    return text;
}

std::string EncodeStyleSheet(const std::wstring& text, const SSheetEncoding& encoding) {
    const std::string& cs = encoding.charset;
    if (cs == "utf-16le" || cs == "utf-16be") {
        const std::u16string units = vemo::text::WideToUtf16(text);
        std::string out;
        if (encoding.markLength) out = cs == "utf-16le" ? "\xFF\xFE" : "\xFE\xFF";
        for (char16_t u : units) {
            const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
            if (cs == "utf-16le") out += lo, out += hi;
            else out += hi, out += lo;
        }
        return out;
    }
    std::string out = encoding.markLength ? "\xEF\xBB\xBF" : "";
    const UINT cp = vemo::xml::CodePageOfCharset(cs);
    if (cp == 0 || cp == CP_UTF8) {
        vemo::text::AppendUtf8(text, out, vemo::text::Utf8Surrogates::Replace);
        return out;
    }
    return out + vemo::text::ConvertToCodePage(text, cp);
}

std::vector<SCssReference> ScanCssReferences(const std::wstring& text) {
    std::vector<SCssReference> refs;
    const std::wstring lower = LowerAscii(text);
    auto add = [&](size_t b, size_t e) {
        while (b < e && IsCssBlank(text[b])) ++b;
        while (e > b && IsCssBlank(text[e - 1])) --e;
        bool quoted = false;
        if (e > b && (text[b] == L'"' || text[b] == L'\'')) {
            quoted = true;
            const wchar_t q = text[b];
            ++b;
            if (e > b && text[e - 1] == q) --e;
        }
        if (e <= b) return;
        const std::wstring value = text.substr(b, e - b);
        if (value[0] == L'#' || LowerAscii(value.substr(0, 5)) == L"data:") return;
        refs.push_back({b, e - b, value, quoted});
    };
    size_t i = 0;
    while (i < text.size()) {
        if (lower.compare(i, 2, L"/*") == 0) {
            const size_t end = lower.find(L"*/", i + 2);
            if (end == npos) break;
            i = end + 2;
        } else if (lower.compare(i, 4, L"url(") == 0) {
            size_t p = i + 4;
            while (p < text.size() && IsCssBlank(text[p])) ++p;
            size_t from = p;
            if (p < text.size() && (text[p] == L'"' || text[p] == L'\'')) {
                // A quoted value may hold ")".
                const size_t q = text.find(text[p], p + 1);
                if (q == npos) break;
                from = q + 1;
            }
            const size_t close = lower.find(L')', from);
            if (close == npos) break;
            add(i + 4, close);
            i = close + 1;
        } else if (lower.compare(i, 7, L"@import") == 0) {
            size_t p = i + 7;
            while (p < text.size() && IsCssBlank(text[p])) ++p;
            if (p < text.size() && (text[p] == L'"' || text[p] == L'\'')) {
                const size_t close = text.find(text[p], p + 1);
                if (close == npos) break;
                add(p, close + 1);
                i = close + 1;
            } else {
                i = p;  // url(...) follows, found on its own
            }
        } else {
            ++i;
        }
    }
    return refs;
}

std::wstring ReplaceReferences(const std::wstring& text, const std::vector<SCssReference>& refs,
                               const std::vector<std::wstring>& values) {
    std::wstring out;
    out.reserve(text.size());
    size_t from = 0;
    for (size_t k = 0; k < refs.size() && k < values.size(); ++k) {
        if (refs[k].at < from) continue;
        out.append(text, from, refs[k].at - from);
        // An unquoted url() cannot hold blanks, quotes or parentheses ("x(1).png").
        if (!refs[k].quoted && values[k] != refs[k].value &&
            values[k].find_first_of(L" \t()\"'") != std::wstring::npos)
            out += L"\"" + values[k] + L"\"";
        else
            out += values[k];
        from = refs[k].at + refs[k].length;
    }
    out.append(text, from, npos);
    return out;
}

}  // namespace citeforge
