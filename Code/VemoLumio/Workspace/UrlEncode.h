#pragma once
// Percent-encoding of narrow text (the companions' command lines, search addresses).

#include <string>

// Every byte but an ASCII letter or digit becomes "%" and two upper-case hexadecimal digits
// ("-_.~" included, so "a b/" gives "a%20b%2F"); bytes from 0x80 up each on their own.
std::string UrlEncodeA(const std::string& text);
