// Checked filling of URL templates.
#include "Code/CloudGate/Resources/UrlTemplate.h"

#include "Common/Log/CxLog.h"
#include "Platform/Text/Unicode.h"

namespace {

bool IsHex(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

bool IsDecimalText(const std::wstring& s) {
    size_t i = (!s.empty() && (s[0] == L'-' || s[0] == L'+')) ? 1 : 0;
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i) {
        if (s[i] < L'0' || s[i] > L'9') return false;
    }
    return true;
}

// The length of the number placeholder at `p` (after the '%'), or 0.
size_t NumberPlaceholder(const std::wstring& t, size_t p) {
    static const wchar_t* const kForms[] = {L"I64d", L"I64u", L"lld", L"llu", L"ld", L"lu", L"d", L"i", L"u"};
    for (const wchar_t* form : kForms) {
        std::wstring_view f(form);
        if (t.compare(p, f.size(), f) == 0) return f.size();
    }
    return 0;
}

}  // namespace

std::wstring EncodeEveryByte(const std::wstring& value) {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring out;
    for (unsigned char b : vemo::text::WideToUtf8(value)) {
        out.push_back(L'%');
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0x0F]);
    }
    return out;
}

std::wstring PercentEncode(const std::wstring& value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string utf8 = vemo::text::WideToUtf8(value);
    std::wstring out;
    out.reserve(utf8.size() * 3);
    for (unsigned char c : utf8) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~';
        if (plain) {
            out.push_back(static_cast<wchar_t>(c));
        } else {
            out.push_back(L'%');
            out.push_back(static_cast<wchar_t>(kHex[c >> 4]));
            out.push_back(static_cast<wchar_t>(kHex[c & 15]));
        }
    }
    return out;
}

std::optional<std::wstring> TryFillUrlTemplate(const std::wstring& tmpl, const std::vector<UrlArg>& args) {
    std::wstring out;
    out.reserve(tmpl.size() + 64);
    size_t next = 0;
    for (size_t i = 0; i < tmpl.size(); ++i) {
        wchar_t c = tmpl[i];
        if (c != L'%') {
            out.push_back(c);
            continue;
        }
        size_t p = i + 1;
        if (p >= tmpl.size()) return std::nullopt;
        if (tmpl[p] == L'%') {
            out.push_back(L'%');
            i = p;
            continue;
        }
        if (tmpl[p] == L's') {
            if (next >= args.size()) return std::nullopt;
            const UrlArg& a = args[next++];
            out += a.IsRaw() ? a.Text() : PercentEncode(a.Text());
            i = p;
            continue;
        }
        if (size_t n = NumberPlaceholder(tmpl, p)) {
            if (next >= args.size()) return std::nullopt;
            const UrlArg& a = args[next++];
            if (!a.IsNumber() && !IsDecimalText(a.Text())) return std::nullopt;
            out += a.Text();
            i = p + n - 1;
            continue;
        }
        if (p + 1 < tmpl.size() && IsHex(tmpl[p]) && IsHex(tmpl[p + 1])) {
            out.append(tmpl, i, 3);  // an escape already in the template
            i = p + 1;
            continue;
        }
        return std::nullopt;
    }
    if (next != args.size()) return std::nullopt;
    return out;
}

std::wstring FillUrlTemplate(const std::wstring& tmpl, const std::vector<UrlArg>& args) {
    if (tmpl.empty()) return std::wstring();  // a template the configuration does not know
    auto filled = TryFillUrlTemplate(tmpl, args);
    if (!filled) {
        CXLOG_WARN(L"URL模板与参数不符：%s (%d个参数)", tmpl.c_str(), static_cast<int>(args.size()));
        return std::wstring();
    }
    return *filled;
}
