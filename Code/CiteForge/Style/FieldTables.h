#pragma once
// Constant tables of the citation formatter, built before any caller can reach them and never
// changed: the eleven reference types (record code, key, string-table entry, display name) with
// the document-type codes of their keys, the 37 field slots (key and string-table entry), the
// labels of the slots per reference type (from which missing-field texts are made), the stop
// words of word capitalisation (the minor words), the font-size table of the word-processor
// add-in and the HTML character entities of page text. Every lookup checks its index: no
// caller can read past a table.

#include <string>
#include <string_view>

#include "Header/CiteForge/FontSizes.h"
#include "Header/CiteForge/ReferenceTypes.h"
#include "Platform/Text/NoCase.h"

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

// The label of a slot in a reference type's table (empty: the type has no such field); empty
// for a type without a table or a slot outside 0..36.
std::wstring FieldLabel(std::wstring_view typeKey, int position);


// The 37 field slots: the key a record's field is read under and the string-table entry holding
// it ("DOI" = slot 0, entry 130).
struct FieldSlot {
    const wchar_t* key;
    int stringEntry;
};
extern const FieldSlot g_FieldSlots[kFieldPositions];
// The slot of a key (compared exactly), -1 for no slot.
int FieldSlotOfKey(std::wstring_view key);

// The font-size table: 16 Chinese size names, then plain point numbers.
struct FontSize {
    float points;
    const wchar_t* name;
};
constexpr int kFontSizeCount = 31;
extern const FontSize g_FontSizes[kFontSizeCount];
// FontSizeName, FontSizeFromName and FontNameFromSize: Header/CiteForge/FontSizes.h.

// One of the 16 stop words, ignoring case (false for an empty word).
bool IsStopWord(std::wstring_view word);
// The same test under the add-in's name.
inline bool IsMinorWord(std::wstring_view word) { return IsStopWord(word); }

// The 16 stop words and the 11 HTML entities with their replacements, in table order.
extern const wchar_t* const g_StopWords[16];
extern const wchar_t* const g_HtmlEntities[11];
extern const wchar_t* const g_HtmlEntityTexts[11];

// Replaces every occurrence of each entity, in table order, by its text.
std::wstring ReplaceHtmlEntities(std::wstring text);

// True when the text holds a character from U+4E00 to U+9FA5.
bool ContainsChinese(std::wstring_view text);

// Comparison ignoring case, character by character (simple Unicode case mapping).
using vemo::text::EqualsNoCase;

}  // namespace citeforge
