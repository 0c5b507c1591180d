#include "Code/RecordVault/Storage/Md5Helper.h"

#include <string_view>

#include "Platform/System/Digest.h"
#include "Platform/Text/Unicode.h"

std::wstring CMd5Helper::GetMd5(const void* bytes, size_t count) const {
    return vemo::platform::Md5HexW(std::string_view(static_cast<const char*>(bytes), count));
}

int CMd5Helper::GetStringMd5(const std::wstring& text, std::wstring& out) const {
    if (text.empty()) return 0;
    std::string utf8 = vemo::text::WideToUtf8(text);
    if (utf8.empty()) return 0;
    out = vemo::platform::Md5HexW(utf8);
    return 1;
}
