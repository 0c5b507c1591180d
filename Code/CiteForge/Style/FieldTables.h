#pragma once
// Constant tables of the citation formatter, built before any caller can reach them and never
// changed: reference-type keys with their document-type codes, the labels of the 37 field
// positions per reference type (from which missing-field texts are made), the stop words of
// word capitalisation and the HTML character entities of page text.

#include <string>
#include <string_view>

namespace citeforge {

// Number of field positions of the label tables (keys "DOI" = 0 ... "AccessedDate" = 36).
constexpr int kFieldPositions = 37;

// The document-type code printed for a reference-type key ("journal" -> "J"), compared
// ignoring case; "general" and any other text give "Z".
std::wstring ReferenceTypeCode(std::wstring_view typeKey);

// The missing-field text of a position for a reference type: its label followed by "缺失";
// empty for an empty type key, a position outside 0..36, a type without a label table or a
// position without a label.
std::wstring MissingFieldLabel(std::wstring_view typeKey, int position);

// One of the 16 stop words, ignoring case (false for an empty word).
bool IsStopWord(std::wstring_view word);

// The 16 stop words and the 11 HTML entities with their replacements, in table order.
extern const wchar_t* const g_StopWords[16];
extern const wchar_t* const g_HtmlEntities[11];
extern const wchar_t* const g_HtmlEntityTexts[11];

// Replaces every occurrence of each entity, in table order, by its text.
std::wstring ReplaceHtmlEntities(std::wstring text);

// True when the text holds a character from U+4E00 to U+9FA5.
bool ContainsChinese(std::wstring_view text);

// Comparison ignoring case, character by character.
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);

}  // namespace citeforge
