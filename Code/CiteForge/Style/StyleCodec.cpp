/*
 * Stores a style in the text of a document field and takes it out again, by joining the
 * compression of StyleFile to the base64 pair defined here. The base64 calls overwrite the _bstr_t
 * they are given. The two field calls therefore hand them a holder of their own, and the caller's
 * text is assigned only once encoding has succeeded.
 */
#include "Code/CiteForge/Style/StyleCodec.h"

#include <string_view>
#include <vector>

#include "Code/CiteForge/Style/StyleFile.h"
#include "Code/CiteForge/Style/literalstyle.pb.h"
#include "Platform/System/Base64.h"

namespace citeforge {

void Base64Encode(const unsigned char* bytes, int count, _bstr_t& text) {
    if (count <= 0 || !bytes) return;
    const std::string ascii = vemo::platform::Base64Encode(bytes, static_cast<size_t>(count));
    text = _bstr_t(std::wstring(ascii.begin(), ascii.end()).c_str());
}

int Base64Decode(_bstr_t& text, unsigned char* bytes) {
    const size_t count = text.length() ? vemo::platform::Base64DecodeFixed(
                                             std::wstring_view(text.GetBSTR(), text.length()), bytes)
                                       : 0;
    text = _bstr_t();
    return static_cast<int>(count);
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
    // One byte per character is more than enough: 8 characters make (8 + 1) / 4 = 2 groups, which
    // write 6 bytes.
    std::vector<unsigned char> bytes(holder.length());
    const int count = Base64Decode(holder, bytes.data());
    // Stray characters do not end up here, since they decode as 0; damage of that kind is left for
    // InflateStyle to detect.
    if (count <= 0) {
        if (error) *error = "the field holds no style";
        return false;
    }
    return InflateStyle(std::string_view(reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(count)),
                        style, nullptr, error);
}

}  // namespace citeforge
