#pragma once
// Style sheets of saved pages: their encoding, their references, and their text written back.
//
// Contract:
// - DecodeStyleSheet: the encoding is the byte-order mark's (UTF-8, UTF-16LE, UTF-16BE),
//   else the sheet's leading @charset "NAME", else the detector's; the text comes without
//   the mark. EncodeStyleSheet writes the text back in that encoding, with the same mark.
// - ScanCssReferences: every url(...) and every @import "..." / '...' outside comments, as
//   the place of its value (quotes and blanks outside it) and the value; an unterminated
//   url( or comment ends the scan. Empty values, fragments ("#id") and data: URIs are not
//   references.

#include <string>
#include <vector>

namespace citeforge {

struct SSheetEncoding {
    std::string charset = "utf-8";  // lower case
    size_t markLength = 0;          // the byte-order mark's length (0: none)
};

std::wstring DecodeStyleSheet(const std::string& bytes, SSheetEncoding& encoding);
std::string EncodeStyleSheet(const std::wstring& text, const SSheetEncoding& encoding);

struct SCssReference {
    size_t at = 0, length = 0;
    std::wstring value;
    bool quoted = false;  // the value stood between quotes
};
std::vector<SCssReference> ScanCssReferences(const std::wstring& text);

// The text with each reference's place replaced by its new value (references in order,
// none overlapping); a new value that an unquoted url() cannot hold is put between quotes.
std::wstring ReplaceReferences(const std::wstring& text, const std::vector<SCssReference>& refs,
                               const std::vector<std::wstring>& values);

}  // namespace citeforge
