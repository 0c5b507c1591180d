#pragma once
// Character sets named in XML declarations and HTTP Content-Type headers, decoded through
// the code pages of Platform/Text.

#include <string>
#include <string_view>

#include "Platform/Base/WinTypes.h"

namespace vemo::xml {

// The code page of a charset name (letter case ignored): 65001 for "utf-8", 936 for "gbk"
// and "gb2312", 54936 for "gb18030", 1200/1201 for UTF-16, and those of the other names the
// universal charset detector gives (Big5, the Japanese, Korean, Cyrillic, Greek, Hebrew and
// Thai ones, windows-125x, iso-8859-x); 0 when unknown.
UINT CodePageOfCharset(std::string_view charset);

bool IsUtf8Charset(std::string_view charset);

// Decodes bytes in the named charset; false (and out untouched) when the charset is unknown.
bool DecodeCharset(std::string_view bytes, std::string_view charset, std::wstring& out);

// The encoding named by an XML declaration at the start of the text, lower-cased; "" when
// there is none.
std::string DeclaredEncoding(std::string_view head);

}  // namespace vemo::xml
