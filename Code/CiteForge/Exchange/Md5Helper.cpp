#include "Code/CiteForge/Exchange/Md5Helper.h"

#include <string_view>

#include "Platform/System/Digest.h"
#include "Platform/Text/Unicode.h"

std::wstring CMd5Helper::Md5Hex(const void* bytes, size_t length) const {
    return vemo::platform::Md5HexW(std::string_view(static_cast<const char*>(bytes), length));
}

int CMd5Helper::TextMd5(const std::wstring& text, std::wstring& out) const {
    if (text.empty()) return 0;
    const std::string utf8 = vemo::text::WideToUtf8(text);
    if (utf8.empty()) return 0;
    out = Md5Hex(utf8.data(), utf8.size());
    return 1;
}
