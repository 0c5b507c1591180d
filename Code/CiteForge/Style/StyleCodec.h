#pragma once
// The word-processor add-in's text codec of the style field ("ADDIN VemoSM.UserStyle") and the
// one pair of calls through which the add-in stores and reads a document's style.
//
// Contract:
//   - Base64Encode writes standard base64 (RFC 4648 alphabet, "=" padding, no line breaks):
//     4 * ceil(count / 3) characters. A count of 0 (or less) leaves the holder as it was.
//   - Base64Decode is tolerant, as documents written earlier rely on: a text of L characters
//     (L >= 3) is read in (L + 1) / 4 groups of four characters, the fourth character of the
//     last group of a text of 4k + 3 characters being the text's terminating zero, and every
//     character outside the alphabet ("=", blanks, the terminator, anything beyond ASCII)
//     reading as the value 0; one or two characters left after the last group are ignored.
//     Each group writes three bytes into `bytes`, which must hold L bytes (3 * groups <= L).
//     The result is 3 * groups, less 2 when the second-last character of the text is "=",
//     else less 1 when the last is; 0 for an empty holder or fewer than three characters.
//     The holder is released and left empty in every case.
//   - EncodeStyleField / DecodeStyleField are the add-in's store and read: serialise, zlib
//     (sized by compressBound) and Base64Encode; Base64Decode, inflate (no fixed buffer,
//     refused beyond kMaxDecodedStyleBytes) and parse. Their texts are those of
//     EncodeStyleForDocument / DecodeStyleFromDocument (StyleFile.h), so either side reads
//     what the other wrote. On failure the output is untouched and `error` says why.

#include <string>

#include "Platform/Com/ComSupport.h"

namespace literalstyle {
class Style;
}

namespace citeforge {

void Base64Encode(const unsigned char* bytes, int count, _bstr_t& text);
int Base64Decode(_bstr_t& text, unsigned char* bytes);

bool EncodeStyleField(const literalstyle::Style& style, _bstr_t& text, std::string* error = nullptr);
bool DecodeStyleField(const _bstr_t& text, literalstyle::Style& style, std::string* error = nullptr);

}  // namespace citeforge
