/*
 * Maps charset names to code page numbers and uses them to turn bytes into wide text. A name is
 * first normalised, then looked up among fixed spellings, then tried as a known prefix with a
 * number; 0 means unknown and makes decoding fail. UTF-16 is put together here, while the other
 * code pages go through the converter of Platform/Text. The encoding named in an XML declaration
 * is read separately, as a name that the lookup can take.
 */
#include "Platform/Xml/Charset.h"

#include <cctype>
#include <cstdlib>

#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

namespace vemo::xml {

namespace {

// Blanks and quotes are dropped wherever they stand, so a quoted "UTF-8" still matches. The cast
// to unsigned char is needed because `tolower` is undefined for negative values.
std::string Lower(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == ' ' || c == '"' || c == '\'') continue;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

UINT CodePageOfCharset(std::string_view charset) {
    std::string n = Lower(charset);
    if (n.empty()) return 0;
    if (n == "utf-8" || n == "utf8") return CP_UTF8;
    if (n == "gbk" || n == "gb2312" || n == "cp936" || n == "x-gbk" || n == "windows-936" ||
        n == "euc-cn" || n == "gb_2312-80")
        return 936;
    if (n == "gb18030") return 54936;
    if (n == "big5" || n == "cp950" || n == "big5-hkscs") return 950;
    if (n == "shift_jis" || n == "shift-jis" || n == "sjis" || n == "x-sjis" || n == "windows-31j" ||
        n == "cp932")
        return 932;
    if (n == "euc-kr" || n == "ks_c_5601-1987" || n == "cp949") return 949;
    if (n == "euc-jp") return 20932;
    // The other names the universal charset detector gives.
    if (n == "koi8-r") return 20866;
    if (n == "koi8-u") return 21866;
    if (n == "mac-cyrillic" || n == "x-mac-cyrillic") return 10007;
    if (n == "iso-2022-jp") return 50220;
    if (n == "ibm855") return 855;
    if (n == "ibm866") return 866;
    if (n == "tis-620") return 874;
    if (n == "us-ascii" || n == "ascii") return 20127;
    if (n == "latin1" || n == "iso-latin-1") return 28591;
    if (n == "utf-16" || n == "utf-16le" || n == "unicode") return 1200;
    if (n == "utf-16be" || n == "unicodefffe") return 1201;
    // Gives the number after the prefix, or 0 unless digits alone follow: "iso-8859-8-i" is not
    // taken for 8.
    auto number = [&](std::string_view prefix) -> UINT {
        if (n.compare(0, prefix.size(), prefix) != 0) return 0;
        std::string rest = n.substr(prefix.size());
        if (rest.empty() || rest.find_first_not_of("0123456789") != std::string::npos) return 0;
        return static_cast<UINT>(std::strtoul(rest.c_str(), nullptr, 10));
    };
    // "iso-8859-15" becomes 28590 + 15 = 28605.
    if (UINT v = number("iso-8859-"); v >= 1 && v <= 16) return 28590 + v;
    if (UINT v = number("iso8859-"); v >= 1 && v <= 16) return 28590 + v;
    if (UINT v = number("windows-"); v >= 874 && v <= 1258) return v;
    if (UINT v = number("cp"); v >= 437 && v <= 1258) return v;
    return 0;
}

bool IsUtf8Charset(std::string_view charset) { return CodePageOfCharset(charset) == CP_UTF8; }

bool DecodeCharset(std::string_view bytes, std::string_view charset, std::wstring& out) {
    UINT cp = CodePageOfCharset(charset);
    if (cp == 0) return false;
    if (cp == 1200 || cp == 1201) {
        if (bytes.size() >= 2) {
            auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
            // A byte order mark outranks the name and is removed: FF FE 41 00 under "utf-16be" is
            // read as little-endian and gives "A".
            if (b0 == 0xFF && b1 == 0xFE) cp = 1200, bytes.remove_prefix(2);
            else if (b0 == 0xFE && b1 == 0xFF) cp = 1201, bytes.remove_prefix(2);
        }
        std::u16string units;
        // An odd last byte is dropped, so five bytes give two units.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            auto lo = static_cast<unsigned char>(bytes[i]), hi = static_cast<unsigned char>(bytes[i + 1]);
            units.push_back(static_cast<char16_t>(cp == 1200 ? lo | (hi << 8) : (lo << 8) | hi));
        }
        out = text::Utf16ToWide(units);
        return true;
    }
    // A name can be known and its code page still not be available; this returns before `out` is
    // written.
    if (cp != CP_UTF8 && !IsValidCodePage(cp)) return false;
    out = text::ConvertCodePage(bytes, cp);
    return true;
}

std::string DeclaredEncoding(std::string_view head) {
    // The declaration must begin at the first byte and close within 512 bytes, else the answer is
    // empty.
    head = head.substr(0, 512);
    if (head.substr(0, 5) != "<?xml") return {};
    size_t end = head.find("?>");
    if (end == std::string_view::npos) return {};
    std::string_view decl = head.substr(0, end);
    size_t p = decl.find("encoding");
    if (p == std::string_view::npos) return {};
    // Either kind of quote may open the value, and the same kind must close it.
    p = decl.find_first_of("\"'", p);
    if (p == std::string_view::npos) return {};
    char q = decl[p];
    size_t e = decl.find(q, p + 1);
    if (e == std::string_view::npos) return {};
    std::string enc(decl.substr(p + 1, e - p - 1));
    for (char& c : enc) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return enc;
}

}  // namespace vemo::xml
