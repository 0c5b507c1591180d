#include "Code/CiteForge/Style/StyleCodec.h"

#include <string_view>
#include <vector>

#include "Code/CiteForge/Style/StyleFile.h"
#include "Code/CiteForge/Style/literalstyle.pb.h"

namespace citeforge {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Values of the ASCII characters: the alphabet gives 0..63, every other character 0.
struct DigitTable {
    unsigned char value[128] = {};
    DigitTable() {
        for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
    }
};
const DigitTable kDigits;

inline unsigned DigitValue(wchar_t c) {
    const auto u = static_cast<unsigned long>(c);
    return u < 128 ? kDigits.value[u] : 0u;
}

}  // namespace

void Base64Encode(const unsigned char* bytes, int count, _bstr_t& text) {
    if (count <= 0 || !bytes) return;
    const size_t n = static_cast<size_t>(count);
    const size_t length = (n + 2) / 3 * 4;
    BSTR b = SysAllocStringLen(nullptr, static_cast<UINT>(length));
    if (!b) return;
    OLECHAR* out = b;
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const unsigned v = (unsigned{bytes[i]} << 16) | (unsigned{bytes[i + 1]} << 8) | bytes[i + 2];
        *out++ = static_cast<OLECHAR>(kAlphabet[v >> 18]);
        *out++ = static_cast<OLECHAR>(kAlphabet[(v >> 12) & 63]);
        *out++ = static_cast<OLECHAR>(kAlphabet[(v >> 6) & 63]);
        *out++ = static_cast<OLECHAR>(kAlphabet[v & 63]);
    }
    if (i < n) {
        const bool two = i + 2 == n;
        const unsigned v = (unsigned{bytes[i]} << 16) | (two ? unsigned{bytes[i + 1]} << 8 : 0u);
        *out++ = static_cast<OLECHAR>(kAlphabet[v >> 18]);
        *out++ = static_cast<OLECHAR>(kAlphabet[(v >> 12) & 63]);
        *out++ = two ? static_cast<OLECHAR>(kAlphabet[(v >> 6) & 63]) : L'=';
        *out++ = L'=';
    }
    text.Attach(b);
}

int Base64Decode(_bstr_t& text, unsigned char* bytes) {
    const size_t length = text.length();
    int result = 0;
    if (length >= 3 && bytes) {
        const wchar_t* chars = text.GetBSTR();
        const size_t groups = (length + 1) / 4;
        // Every group but a last one of three characters lies within the text; that one is
        // completed by the terminating zero (value 0).
        const size_t whole = length / 4;
        for (size_t g = 0; g < whole; ++g) {
            const wchar_t* p = chars + 4 * g;
            const unsigned v = (DigitValue(p[0]) << 18) | (DigitValue(p[1]) << 12) | (DigitValue(p[2]) << 6) | DigitValue(p[3]);
            bytes[3 * g] = static_cast<unsigned char>(v >> 16);
            bytes[3 * g + 1] = static_cast<unsigned char>(v >> 8);
            bytes[3 * g + 2] = static_cast<unsigned char>(v);
        }
        if (groups > whole) {
            const wchar_t* p = chars + 4 * whole;
            const unsigned v = (DigitValue(p[0]) << 18) | (DigitValue(p[1]) << 12) | (DigitValue(p[2]) << 6);
            bytes[3 * whole] = static_cast<unsigned char>(v >> 16);
            bytes[3 * whole + 1] = static_cast<unsigned char>(v >> 8);
            bytes[3 * whole + 2] = static_cast<unsigned char>(v);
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
