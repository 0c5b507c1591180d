#include "Code/CiteForge/Style/StyleCodec.h"

#include <string_view>
#include <vector>

#include "Code/CiteForge/Style/StyleFile.h"
#include "Code/CiteForge/Style/literalstyle.pb.h"

namespace citeforge {

namespace {

// The value of a character in the alphabet; every other character reads as 0.
unsigned char DigitValue(wchar_t c) {
    if (c >= L'A' && c <= L'Z') return static_cast<unsigned char>(c - L'A');
    if (c >= L'a' && c <= L'z') return static_cast<unsigned char>(c - L'a' + 26);
    if (c >= L'0' && c <= L'9') return static_cast<unsigned char>(c - L'0' + 52);
    if (c == L'+') return 62;
    if (c == L'/') return 63;
    return 0;
}

}  // namespace

void Base64Encode(const unsigned char* bytes, int count, _bstr_t& text) {
    if (count <= 0 || !bytes) return;
    const std::string encoded =
        EncodeBase64(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count)));
    // Every character is ASCII: one wide character each.
    BSTR b = SysAllocStringLen(nullptr, static_cast<UINT>(encoded.size()));
    if (!b) return;
    for (size_t i = 0; i < encoded.size(); ++i) b[i] = static_cast<OLECHAR>(encoded[i]);
    text.Attach(b);
}

int Base64Decode(_bstr_t& text, unsigned char* bytes) {
    const size_t length = text.length();
    int result = 0;
    if (length >= 3 && bytes) {
        const wchar_t* chars = text.GetBSTR();
        // Characters beyond the text read as its terminating zero.
        auto value = [&](size_t i) { return i < length ? DigitValue(chars[i]) : static_cast<unsigned char>(0); };
        const size_t groups = (length + 1) / 4;
        for (size_t g = 0; g < groups; ++g) {
            const unsigned char a = value(4 * g), b = value(4 * g + 1), c = value(4 * g + 2), d = value(4 * g + 3);
            bytes[3 * g] = static_cast<unsigned char>((a << 2) | (b >> 4));
            bytes[3 * g + 1] = static_cast<unsigned char>((b << 4) | (c >> 2));
            bytes[3 * g + 2] = static_cast<unsigned char>((c << 6) | d);
        }
        result = static_cast<int>(3 * groups);
        if (chars[length - 2] == L'=')
            result -= 2;
        else if (chars[length - 1] == L'=')
            result -= 1;
    }
    text = _bstr_t();
    return result;
}

bool EncodeStyleField(const literalstyle::Style& style, _bstr_t& text, std::string* error) {
    std::string compressed;
    if (!CompressStyle(style, compressed, error)) return false;
    _bstr_t encoded;
    Base64Encode(reinterpret_cast<const unsigned char*>(compressed.data()), static_cast<int>(compressed.size()),
                 encoded);
    text = encoded;
    return true;
}

bool DecodeStyleField(const _bstr_t& text, literalstyle::Style& style, std::string* error) {
    _bstr_t holder = text;
    std::vector<unsigned char> bytes(holder.length());
    const int count = Base64Decode(holder, bytes.data());
    if (count <= 0) {
        if (error) *error = "the field holds no style";
        return false;
    }
    return InflateStyle(std::string_view(reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(count)),
                        style, nullptr, error);
}

}  // namespace citeforge
