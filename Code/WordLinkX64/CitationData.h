#pragma once
// The citation data of the add-in's fields, independent of the word processor: author-list
// normalisation, the record language, the citation field code and key, and the citation XML
// (root "Literals", one "Literal" per cited record with its 44 elements) written and read.
//
// Contract:
// - Pure text functions; nothing here touches a document. CConnect reads a field's Data and
//   hands the text to ParseCitationXml, and writes what CreateXML gives back.
// - Citation XML is parsed by pugixml without DTDs or entity expansion beyond the five XML
//   ones; element texts are taken as text. A parse never fails on size or depth beyond
//   returning false.
// - The DOI element holds the record's DOI only when it is one (vemo::records::IsDoi): a key of
//   the system's own in `sDOI` stays out of it, the record keeping its identity by `id` and
//   LiterGuid (a Literal without LiterGuid is keyed by `id`, which reads back as its DOI).
// - Reading repairs cut data in memory only (ParseCitationXml reports that it repaired); the
//   caller writes the repaired form back only when it rewrites the field anyway.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Header/Records/LiteratureInfo.h"

namespace wordlink {

inline constexpr const wchar_t* kCitationCodeMark = L"ADDIN VemoSM.Ref.";
inline constexpr const wchar_t* kReferenceListCodeMark = L"ADDIN VemoSM.Bib";
inline constexpr const wchar_t* kAddInCodeMark = L"ADDIN VemoSM.";
// The longest citation data the insert commands write into one field.
inline constexpr size_t kMaxCitationData = 32000;

// --- Author names and record language ------------------------------------------------------

// The canonical author list: names joined by the separator, Western names family name first.
// Every name found is appended to *names when given.
std::wstring NormalizeAuthorList(const std::wstring& authors, const std::wstring& separator,
                                 std::vector<std::wstring>* names = nullptr);
// The same list as the field grid's list cells store it: `names` (empty on entry) gets every
// name found, in order.
inline std::wstring SplitNameList(const std::wstring& text, const std::wstring& separator,
                                  std::vector<std::wstring>& names) {
    return NormalizeAuthorList(text, separator, &names);
}
void SplitHanziAuthorToken(const std::wstring& part, const std::wstring& separator, std::vector<std::wstring>& names,
                           std::wstring& result);
void SplitHanziAuthorWords(const std::wstring& piece, const std::wstring& separator, std::vector<std::wstring>& names,
                           std::wstring& result);
std::wstring NormalizeAuthorName(const std::wstring& name);
std::wstring MoveLastWordFirst(const std::wstring& name);
std::wstring TrimTrailingBlanks(const std::wstring& text);
bool ContainsHanzi(const std::wstring& text);
std::wstring TrimTrailingChars(const std::wstring& text, const std::wstring& set);
// "zh-CHS" for locales of code page 936 or 950, "en" for other known numbers and unknown
// locales, "" for an empty text or one that is not a decimal number.
std::wstring LanguageCodeOfRecord(const std::wstring& language);

// --- Citation field and key ----------------------------------------------------------------

// A new GUID as "%08X%04X%04x%02X..." (third group lower case) and the field code around it.
std::wstring NewCitationFieldCode();
// A new GUID as 32 upper-case hexadecimal digits.
std::wstring NewHexGuid();
// The literature GUID, else the DOI, else "".
std::wstring CitationKeyOf(const SLiteratureInfo& record);
// Whether a key (or unit id) may be sent to the data server: GUID syntax (with or without
// braces and hyphens), or a DOI-like text of printable characters without controls.
bool IsSendableKey(const std::wstring& key);
bool IsGuidText(const std::wstring& text);

struct SCitationEntry {
    int32_t nLocked = 0;
    int32_t nModified = 0;
    std::shared_ptr<SLiteratureInfo> record = std::make_shared<SLiteratureInfo>();
};

// One place of the user's units that holds a citation's record, as the candidate dialog offers
// it: the record, the full path of the unit folder holding it and its formatted reference.
struct SCandidateLiterature {
    std::shared_ptr<SLiteratureInfo> pLiterature;
    std::wstring strPath;
    std::wstring strPreview;
};

// One citation map: the keys in order and their entries (exact key comparison).
using CitationKeys = std::vector<std::wstring>;
using CitationEntries = std::map<std::wstring, SCitationEntry>;

// Copies an entry: its flags and a copy of its record (so the two maps do not share it).
void CopyCitationEntry(const SCitationEntry& from, SCitationEntry& to);
// Copies every field of the citation record, as a full copy does.
void CopyLiteratureInfo(const SLiteratureInfo& from, SLiteratureInfo& to);

// --- Citation XML ---------------------------------------------------------------------------

// The XML of the map's keys in order (keys without entry skipped).
std::wstring CreateXML(const CitationEntries& entries, const CitationKeys& keys);
// Cut back to a closed "Literals" element.
std::wstring RepairCitationXml(const std::wstring& text);
// Counts the "Literal" elements of a citation XML; -1 when it does not parse.
int CountCitationLiterals(const std::wstring& text);

// Finds a key for a Literal without LiterGuid: (unit GUID, DOI) → literature GUID through the
// data server; DOI → (literature GUID, unit GUID) among the library records. Either may be
// empty (no look-up).
struct CitationLookups {
    std::function<bool(const std::wstring& unit, const std::wstring& doi, std::wstring* literGuid)> byServer;
    std::function<bool(const std::wstring& doi, std::wstring* literGuid, std::wstring* unit)> byLibrary;
};

// How a read went.
struct CitationReadResult {
    bool ok = false;        // parsed (after repair when needed) with root Literals
    bool repaired = false;  // the text was cut back before it parsed
    std::wstring repairedText;
};

// The full read: appends new keys and entries (the first citation of a key wins).
CitationReadResult ParseCitationXml(const std::wstring& text, CitationKeys& keys, CitationEntries& entries,
                                    const CitationLookups& lookups = {});
// The keys only, duplicates included; cut data without "</Literals>" gives none.
CitationReadResult ParseCitationKeys(const std::wstring& text, CitationKeys& keys,
                                     const CitationLookups& lookups = {});
// The ids of the Literal elements (no look-ups), for the literal search.
bool CitationDataHasId(const std::wstring& text, const std::wstring& id);

// The field map of a reference-list entry: every record element by its name but Type,
// KeyWord, PageCount and the three entry elements; "Type" the type name given, "Language" the
// record's language code.
std::map<std::wstring, std::wstring> ReferenceFieldMap(const SLiteratureInfo& record, const std::wstring& typeName);

// The type name of a record's decimal type number ("general" for unknown numbers).
std::wstring TypeNameFromNumber(const std::wstring& number);

// The entry bookmark's name: "_Vemo" + upper-case MD5 of the key's UTF-8 bytes and a NUL.
std::wstring BookmarkNameOf(const std::wstring& key);

}  // namespace wordlink
