#pragma once
// Character sets of saved web pages: what the bytes are in, the page as wide text, and the
// bytes it is written back in.
//
// Contract:
// - CCharDetector::DetectEncode: uchardet's name for the bytes ("UTF-8", "GB18030", ...);
//   "UTF-8" when it names nothing or "ASCII". The text stays valid until the next call or the
//   object's end. One object per thread.
// - BytesToPageText: a byte-order mark decides the encoding (and is dropped), else the
//   detector does; the page's own meta declaration is kept, and a page without one gets
//   <meta charset="NAME"> (the detected name) right after its "<head ...>". Bytes the
//   encoding cannot hold become U+FFFD. An encoding the system cannot convert gives "".
//   The text ends at its first NUL.
// - GetDeclaredCharset: the charset a meta tag declares, as one of "utf-8", "gb2312",
//   "gb18030", "gbk" ("utf-8" for any other); a page with "<head>" and no declaration gets
//   <meta charset="utf-8"> inserted.
// - Change2OwnEncode: the page's bytes in the encoding it declares (empty charset: read with
//   GetDeclaredCharset): utf-8 in UTF-8, gbk and gb18030 in code page 54936, gb2312 in 936.
//   A declaration naming any other charset is rewritten to "utf-8" and the page written in
//   UTF-8, so that declaration and bytes agree; so is the page's declaration when the charset
//   asked for is none of the four (the page goes out in UTF-8). Characters a code page lacks
//   become "?". *written, when given, gets the charset the bytes are in.
// - WideToChinese / ChineseToWide: the Chinese ANSI code page (936), whatever the system's;
//   safe on any thread.

#include <string>
#include <string_view>

#define CITEFORGE_CAPTURE_API __attribute__((visibility("default")))

class CITEFORGE_CAPTURE_API CCharDetector {
public:
    CCharDetector() = default;
    CCharDetector(const CCharDetector&) = default;
    CCharDetector& operator=(const CCharDetector&) = default;
    ~CCharDetector() = default;

    const char* DetectEncode(const char* bytes, int count);

private:
    std::string m_charset;
};

namespace citeforge {

// The encoding a byte-order mark at the start names ("utf-8", "utf-16le", "utf-16be") and
// its length; "" and 0 without one.
std::string_view ByteOrderMark(std::string_view bytes, size_t* length = nullptr);

std::wstring BytesToPageText(std::string bytes);
// Bytes in a named charset to wide text (UTF-8 decoded by Utf8Decode); false when the
// charset is unknown.
bool DecodeNamedCharset(std::string_view bytes, std::string_view charset, std::wstring& out);
// UTF-8 to wide text up to the first NUL; invalid sequences become U+FFFD.
std::wstring Utf8Decode(std::string_view bytes);

std::wstring GetDeclaredCharset(std::wstring& text);
std::string Change2OwnEncode(std::wstring& text, std::wstring charset, std::wstring* written = nullptr);

std::string WideToChinese(std::wstring_view text);
std::wstring ChineseToWide(std::string_view text);

}  // namespace citeforge
