#include "Code/VemoLumio/Workspace/UrlEncode.h"

#include "Platform/Text/Unicode.h"

namespace {
constexpr char kHex[] = "0123456789ABCDEF";
}  // namespace

std::string UrlEncodeA(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

std::wstring UrlEncodeEveryByte(const std::wstring& text) {
    std::wstring out;
    for (unsigned char c : vemo::text::WideToUtf8(text)) {
        out.push_back(L'%');
        out.push_back(static_cast<wchar_t>(kHex[c >> 4]));
        out.push_back(static_cast<wchar_t>(kHex[c & 15]));
    }
    return out;
}
