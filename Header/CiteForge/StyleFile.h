#pragma once
// The two containers of a citation style outside memory:
//   - a style file ".els": exactly one serialised literalstyle::Style, nothing else;
//   - the data of the Word field "ADDIN VemoSM.UserStyle": base64 (RFC 4648, standard
//     alphabet, "=" padding, no line breaks) of a zlib stream (RFC 1950) of the serialised
//     style.
// Every operation reports failure with a message for people in `error` (when given).

#include <string>
#include <string_view>
#include <vector>

namespace literalstyle {
class Style;
}

namespace citeforge {

// Code text of the field that carries a document's style.
extern const wchar_t kStyleFieldCode[];

// Reads a style file. Fails when the file is missing or unreadable (the style is then empty),
// or when its bytes are not one complete Style (the style then holds what was read).
bool ReadStyleFile(const std::wstring& path, literalstyle::Style& style, std::string* error = nullptr);

// Writes the style into the file (truncated first). The style need not be complete.
bool WriteStyleFile(const std::wstring& path, const literalstyle::Style& style, std::string* error = nullptr);

// The field data of a complete style; false (and `text` untouched) for an incomplete one.
bool EncodeStyleForDocument(const literalstyle::Style& style, std::string& text, std::string* error = nullptr);

// The style carried by field data. On failure (empty text, not base64, not a zlib stream, not
// a complete Style) the style is left unchanged. `name` (when given) receives the style's
// name.
bool DecodeStyleFromDocument(std::string_view text, literalstyle::Style& style, std::wstring* name = nullptr,
                             std::string* error = nullptr);

// The two steps around the base64 of the field data: the zlib stream of a complete style
// (sized by compressBound, so small styles fit), and the style such a stream carries (inflated
// without a fixed buffer, refused beyond kMaxDecodedStyleBytes); failures as above.
bool CompressStyle(const literalstyle::Style& style, std::string& compressed, std::string* error = nullptr);
bool InflateStyle(std::string_view compressed, literalstyle::Style& style, std::wstring* name = nullptr,
                  std::string* error = nullptr);

// Largest serialised style a decode accepts: a field that inflates to more is refused rather
// than cut, once that much was inflated (the largest shipped style serialises to well under
// 1 MB; a field from elsewhere may be a zlib bomb).
constexpr size_t kMaxDecodedStyleBytes = 16u * 1024 * 1024;

// Index of a document's carrier among its fields' code texts in field order: the first that
// equals kStyleFieldCode ignoring case (blanks are not trimmed); -1 when none does.
int FindStyleCarrier(const std::vector<std::wstring>& fieldCodes);

// The folder "DefaultStyle" of the product folder in the common documents folder
// (<common documents>/Ostar/Vemo Lumio/DefaultStyle).
std::wstring ProductStyleFolder();

// A shipped style file by name ("国标7714-2005.els"): the product folder's copy when it
// exists, else the copy the build made (share/DefaultStyle beside the programs' folder);
// empty when neither exists.
std::wstring DefaultStylePath(const std::wstring& fileName);

}  // namespace citeforge
