#pragma once
// The two keys of a literature link: its file name (the literature's key inside a database)
// and its database code, reduced to the canonical code of the literature type. Shared by the
// web-access program (which adds the overload that reads the scholar detail address from
// HostBook, Code/CloudGate/Services/LinkParse.h) and the download service.

#include <string>

enum class ELiteratureDbType { Journal, Newspaper, Yearbook, Conference, Master, Doctoral };

// Reads the keys of `text`. Form 1: "filename=...&" and "dbname=...&" (either order; the
// whole text lower-cased), the code cut to 4 characters when `truncate` is set, then mapped
// to its type's canonical code unless `keepUnmapped` is set. Form 2: the scholar detail
// address ("<host>/detail/<code>/<file>", `detailAddress` being "host/detail" without
// "http://", lower case), taken as it appears (lower case). An output the text does not yield
// keeps its value.
void ParseFileNameAndDbCode(std::wstring text, std::wstring& dbCode, std::wstring& fileName, int truncate,
                            int keepUnmapped, const std::wstring& detailAddress);

// The database-code table: the type of a code (any case); false when the code is unknown.
bool LookupDbCodeType(const std::wstring& code, ELiteratureDbType& type);
// The canonical (upper-case) code of a type.
const wchar_t* CanonicalDbCode(ELiteratureDbType type);
// The number of codes of a type in the table.
size_t DbCodeCount(ELiteratureDbType type);
