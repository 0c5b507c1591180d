#pragma once
// The record field tables of the lists and the record sheet, built once per process on first
// use and only read afterwards (first used on the user-interface thread):
//  - the field key table: each field label of the record sheet (Chinese, several per field as
//    the record types name it) to its field key and key number (41 keys);
//  - the record types 1 to 15 and their names; an unknown type reads as 5 "期刊";
//  - the language list: 2052 and 1033 first, then every other locale the system supports in
//    ascending id order, with its display name.
// And the splitting of a multi-value field (authors, keywords) into normalised values.

#include <map>
#include <string>
#include <vector>

#include "Platform/Windows.h"

namespace GridView {

struct SFieldKey {
    std::wstring key;  // "Title", "Author", ...: the field of SLiteratureInfo it stands for
    int number = 0;
};

// Label -> field key; a label that is not in the table has no field.
const std::map<std::wstring, SFieldKey>& GetFieldKeyTable();

// Record type code -> name.
const std::map<int, std::wstring>& GetRecordTypeTable();
// The name of the code; an unknown code is first changed to 5 (in the caller's variable).
std::wstring GetRecordTypeName(int& code);
// The name of a record's type field (its leading decimal digits, 0 when none); an unknown
// type rewrites the field as "5".
std::wstring NormalizeRecordType(std::wstring& typeField);
// The code of a name, compared without regard to case; 0 when the name is no type's.
int GetRecordTypeCode(const std::wstring& name);

// The language list.
const std::vector<int>& GetLanguageIds();
const std::map<int, std::wstring>& GetLanguageNames();
// The display name of the language at a position of the list; empty outside the list.
std::wstring GetLanguageNameAt(int position);
// The callback of the locale enumeration that fills the languages: the identifier as
// hexadecimal text (another character counts as 0); 0x0C00, 0x1400, 0x1000, 0x007F, 0x0800,
// 0 and every identifier up to 0x0400 are skipped; the first name of an identifier stays.
// Always TRUE.
BOOL CollectSystemLanguage(LPWSTR localeText);

// The text without trailing line feeds, carriage returns and spaces.
std::wstring TrimLineEnds(const std::wstring& text);

// Splits a multi-value field at the separator into values (appended to `values`) and returns
// them joined by the separator. Full-width commas and semicolons count as their ASCII forms
// and double spaces as one. A part holding Chinese characters (U+4E00 to U+9FA5) keeps runs of
// Chinese words together and splits them from Western words and comma groups; a Western name
// is written "Last, First" ("John Smith" and "Smith,John" give "Smith, John"). Empty parts
// are dropped.
std::wstring SplitMultiValue(const std::wstring& text, const std::wstring& separator,
                             std::vector<std::wstring>& values);

}  // namespace GridView
