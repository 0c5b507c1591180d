#pragma once
// Percent-encoding of narrow text (the companions' command lines, search addresses).

#include <string>

// Every byte but an ASCII letter or digit becomes "%" and two upper-case hexadecimal digits
// ("-_.~" included, so "a b/" gives "a%20b%2F"); bytes from 0x80 up each on their own.
std::string UrlEncodeA(const std::string& text);

// The UTF-8 bytes of the text, every one of them (letters and digits too) as "%" and two
// upper-case hexadecimal digits: "a b" gives "%61%20%62".
std::wstring UrlEncodeEveryByte(const std::wstring& text);
