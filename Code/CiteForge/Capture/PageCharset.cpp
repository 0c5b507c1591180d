#include "Code/CiteForge/Capture/PageCharset.h"

#include <uchardet/uchardet.h>

#include <algorithm>
#include <cctype>
#include <cwctype>
#include <memory>

#include "Common/Log/CxLog.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Utf8.h"
#include "Platform/Xml/Charset.h"

const char* CCharDetector::DetectEncode(const char* bytes, int count) {
    std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(uchardet_new(),
                                                                                       uchardet_delete);
    m_charset.clear();
    if (detector && bytes && count > 0) {
        uchardet_handle_data(detector.get(), bytes, static_cast<size_t>(count));
        uchardet_data_end(detector.get());
        if (const char* name = uchardet_get_charset(detector.get())) m_charset = name;
    }
    // Pure ASCII reads the same in UTF-8.
    if (m_charset.empty() || m_charset == "ASCII") m_charset = "UTF-8";
    return m_charset.c_str();
}

namespace citeforge {
namespace {

// A page's declaration is looked for in its first megabyte only, among its first 64 mentions
// of "charset", in tags of at most 4 KB: a page of a hundred thousand long declarations is
// neither copied whole again nor searched whole again for each of them.
constexpr size_t kDeclarationWindow = 1u << 20;
constexpr int kMostMentions = 64;
constexpr size_t kMostTagLength = 4096;

std::string LowerBytes(std::string_view s) {
    std::string out(s.substr(0, std::min(s.size(), kDeclarationWindow)));
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::wstring LowerWide(std::wstring_view s) {
    std::wstring out(s.substr(0, std::min(s.size(), kDeclarationWindow)));
    for (wchar_t& c : out)
        if (c < 128) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

// Where "charset" stands inside a meta tag: the position of the hit and the end of the tag
// (the first ">" after it, npos when there is none); npos when no meta tag declares one.
template <class S>
size_t FindMetaCharset(const S& lower, size_t* tagEnd) {
    using C = typename S::value_type;
    const S charset = {C('c'), C('h'), C('a'), C('r'), C('s'), C('e'), C('t')};
    const S meta = {C('m'), C('e'), C('t'), C('a')};
    int mentions = 0;
    for (size_t hit = lower.find(charset); hit != S::npos && mentions++ < kMostMentions;
         hit = lower.find(charset, hit + 7)) {
        const size_t from = hit > kMostTagLength ? hit - kMostTagLength : 0;
        const size_t open = lower.rfind(C('<'), hit);
        if (open == S::npos || open < from) continue;
        // Another tag closed between "<" and the hit: the hit is not inside a tag.
        const size_t between = lower.find(C('>'), open);
        if (between < hit) continue;
        const size_t close = between;
        const size_t end = close == S::npos ? lower.size() : close;
        if (end - open > kMostTagLength) continue;
        if (std::search(lower.begin() + static_cast<std::ptrdiff_t>(open), lower.begin() + static_cast<std::ptrdiff_t>(end),
                        meta.begin(), meta.end()) != lower.begin() + static_cast<std::ptrdiff_t>(end)) {
            if (tagEnd) *tagEnd = close;
            return hit;
        }
    }
    return S::npos;
}

constexpr size_t kNone = std::string::npos;

}  // namespace

std::string_view ByteOrderMark(std::string_view b, size_t* length) {
    auto at = [&](size_t i) { return static_cast<unsigned char>(b[i]); };
    size_t n = 0;
    std::string_view name;
    if (b.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) n = 3, name = "utf-8";
    else if (b.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) n = 2, name = "utf-16le";
    else if (b.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) n = 2, name = "utf-16be";
    if (length) *length = n;
    return name;
}

std::wstring Utf8Decode(std::string_view bytes) {
    const size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos) bytes = bytes.substr(0, nul);
    std::wstring out;
    out.reserve(bytes.size());
    vemo::text::AppendWideFromUtf8(bytes, out, vemo::text::Utf8Surrogates::Replace);
    return out;
}

bool DecodeNamedCharset(std::string_view bytes, std::string_view charset, std::wstring& out) {
    if (vemo::xml::IsUtf8Charset(charset)) {
        out = Utf8Decode(bytes);
        return true;
    }
    if (!vemo::xml::DecodeCharset(bytes, charset, out)) return false;
    const size_t nul = out.find(L'\0');
    if (nul != std::wstring::npos) out.resize(nul);
    return true;
}

std::wstring BytesToPageText(std::string bytes) {
    size_t markLength = 0;
    std::string name(ByteOrderMark(bytes, &markLength));
    if (markLength) {
        bytes.erase(0, markLength);
    } else {
        CCharDetector detector;
        name = LowerBytes(detector.DetectEncode(bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), 0x7FFFFFFF))));
    }
    // A UTF-16 page is searched once decoded; byte pages before.
    const bool wide = name.rfind("utf-16", 0) == 0;
    if (!wide) {
        const std::string lower = LowerBytes(bytes);
        if (FindMetaCharset(lower, nullptr) == kNone) {
            const size_t head = lower.find("<head");
            const size_t close = head == kNone ? kNone : lower.find('>', head);
            if (close != kNone) bytes.insert(close + 1, "<meta charset=\"" + name + "\">");
        }
    }
    std::wstring text;
    if (!DecodeNamedCharset(bytes, name, text)) return L"";
    std::string().swap(bytes);  // the page is held once from here
    if (wide) {
        const std::wstring lower = LowerWide(text);
        if (FindMetaCharset(lower, nullptr) == std::wstring::npos) {
            const size_t head = lower.find(L"<head");
            const size_t close = head == std::wstring::npos ? head : lower.find(L'>', head);
            if (close != std::wstring::npos) text.insert(close + 1, L"<meta charset=\"utf-8\">");
        }
    }
    return text;
}

namespace {

// The declared value of the page's meta tag: the four known names, "" for another one, and
// where the value's name stands in the text (npos when there is no declaration).
std::wstring DeclaredName(const std::wstring& text, size_t* nameAt, size_t* nameLength) {
    *nameAt = std::wstring::npos;
    *nameLength = 0;
    const std::wstring lower = LowerWide(text);
    size_t close = 0;
    const size_t hit = FindMetaCharset(lower, &close);
    if (hit == std::wstring::npos) return L"-";
    const size_t eq = lower.find(L'=', hit);
    if (eq == std::wstring::npos || close == std::wstring::npos || eq > close) return L"utf-8";
    const std::wstring value = lower.substr(eq + 1, close - eq - 1);
    // The name itself: after blanks and quotes, up to the next blank, quote, ";" or "/".
    size_t b = eq + 1;
    while (b < close && (std::iswspace(static_cast<wint_t>(lower[b])) || lower[b] == L'"' || lower[b] == L'\''))
        ++b;
    size_t e = b;
    while (e < close && !std::iswspace(static_cast<wint_t>(lower[e])) && lower[e] != L'"' && lower[e] != L'\'' &&
           lower[e] != L';' && lower[e] != L'/')
        ++e;
    *nameAt = b;
    *nameLength = e - b;
    for (const wchar_t* known : {L"utf-8", L"gb2312", L"gb18030", L"gbk"})
        if (value.find(known) != std::wstring::npos) return known;
    const std::wstring name = lower.substr(b, e - b);
    if (vemo::xml::IsUtf8Charset(std::string(name.begin(), name.end()))) return L"utf-8";
    return L"";
}

}  // namespace

std::wstring GetDeclaredCharset(std::wstring& text) {
    size_t at = 0, length = 0;
    const std::wstring name = DeclaredName(text, &at, &length);
    if (name == L"-") {
        const std::wstring lower = LowerWide(text);
        const size_t head = lower.find(L"<head>");
        if (head != std::wstring::npos) text.insert(head + 6, L"<meta charset=\"utf-8\">");
        return L"utf-8";
    }
    return name.empty() ? L"utf-8" : name;
}

std::string Change2OwnEncode(std::wstring& text, std::wstring charset, std::wstring* written) {
    if (charset.empty()) {
        size_t at = 0, length = 0;
        const std::wstring declared = DeclaredName(text, &at, &length);
        if (declared.empty()) {
            // Another charset than those written: the page goes out in UTF-8 and says so.
            text.replace(at, length, L"utf-8");
            charset = L"utf-8";
        } else {
            charset = GetDeclaredCharset(text);
        }
    }
    charset = LowerWide(charset);
    UINT codePage = CP_UTF8;
    if (charset == L"gbk" || charset == L"gb18030") codePage = 54936;
    else if (charset == L"gb2312") codePage = 936;
    if (codePage == CP_UTF8 && charset != L"utf-8") {
        // A charset none of the four: the page goes out in UTF-8, and its declaration says so.
        size_t at = 0, length = 0;
        DeclaredName(text, &at, &length);
        if (at != std::wstring::npos) text.replace(at, length, L"utf-8");
        charset = L"utf-8";
    }
    if (written) *written = charset;
    const size_t nul = text.find(L'\0');
    const std::wstring_view page = nul == std::wstring::npos ? std::wstring_view(text) : std::wstring_view(text).substr(0, nul);
    if (codePage == CP_UTF8) {
        std::string out;
        out.reserve(page.size());
        vemo::text::AppendUtf8(page, out, vemo::text::Utf8Surrogates::Replace);
        return out;
    }
    std::string out = vemo::text::ConvertToCodePage(page, codePage);
    if (out.empty() && !page.empty()) {
        ::CxLog::WriteNoThrow(L"HTMLDownloader", L"Change2OwnEncode", 0, CXLOG_LEVEL_ERROR,
                                      L"转换编码失败(%s)- %s", charset.c_str(), std::wstring(page.substr(0, 100)).c_str());
    }
    return out;
}

std::string WideToChinese(std::wstring_view text) { return vemo::text::ConvertToCodePage(text, 936); }

std::wstring ChineseToWide(std::string_view text) { return vemo::text::ConvertCodePage(text, 936); }

}  // namespace citeforge
