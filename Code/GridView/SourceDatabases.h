#pragma once
// The names of the web service's literature databases, by the code a record carries in its
// field sType: the table the library's resource "TSV" 3000 holds (code, English name, Chinese
// name, literature type, LCID; tab separated), read once per process on first use from any
// thread.

#include <map>
#include <string>

namespace GridView {

struct SDatabaseInfo {
    std::wstring code;
    std::wstring englishName;
    std::wstring chineseName;
    std::wstring literatureType;  // decimal type number
    std::wstring lcid;            // "2052" or "1033"
    bool operator==(const SDatabaseInfo&) const = default;
};

// Fills the table from the library's resource (rows already present are kept).
void BuildSourceDatabaseTable(std::map<std::wstring, SDatabaseInfo>& table);

// The row of the code's first four characters in upper case; for a code without a row, one
// made of the code itself (all three names the whole code) with type "7" and LCID "2052".
SDatabaseInfo LookupSourceDatabase(const std::wstring& code);

// Every row, ordered by code.
const std::map<std::wstring, SDatabaseInfo>& SourceDatabaseTable();

}  // namespace GridView
