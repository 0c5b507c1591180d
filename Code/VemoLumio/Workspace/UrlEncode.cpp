#include "Code/VemoLumio/Workspace/UrlEncode.h"

#include "Common/WordJob/CommandProtocol.h"
#include "Platform/Text/Unicode.h"

namespace {
constexpr char kHex[] = "0123456789ABCDEF";
}  // namespace

std::string UrlEncodeA(const std::string& text) { return docbridge::UrlEncodeA(text); }

std::wstring UrlEncodeEveryByte(const std::wstring& text) {
    std::wstring out;
    for (unsigned char c : vemo::text::WideToUtf8(text)) {
        out.push_back(L'%');
        out.push_back(static_cast<wchar_t>(kHex[c >> 4]));
        out.push_back(static_cast<wchar_t>(kHex[c & 15]));
    }
    return out;
}
