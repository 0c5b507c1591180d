#pragma once
// The texts of the push panes: the keys of a detail link, the citation line of a pushed record
// in the skin's rich text, and the literature record an imported push record becomes.
//
// Contract:
// - Every field value that comes from the web service is cut to kMaxPushField characters and
//   escaped for the skin's rich text ("&" "[" "]" as "&amp;" "&lsb;" "&rsb;") before it is put
//   into a line, so a title holding "[b]" shows as typed. The type marks are written escaped.
// - ParseDetailLink never opens a link; a link it cannot read leaves both keys empty.
// - Database codes are compared by prefix, without regard to case (kDb* below).

#include <memory>
#include <string>

#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"

namespace paperkit {

constexpr size_t kMaxPushField = 1024;

// Prefixes of the maker's database codes by literature type.
inline constexpr wchar_t kDbConference[] = L"cpfd";
inline constexpr wchar_t kDbDoctoral[] = L"cdfd";
inline constexpr wchar_t kDbMaster[] = L"cmfd";
inline constexpr wchar_t kDbNewspaper[] = L"ccnd";
inline constexpr wchar_t kDbJournal[] = L"cjf";
inline constexpr wchar_t kDbYearbook[] = L"cyfd";
inline constexpr wchar_t kDbPatent[] = L"scpd";

struct SDetailKeys {
    std::wstring dbCode;
    std::wstring fileName;
    bool Identified() const { return !dbCode.empty() && !fileName.empty(); }
};

// The database code and file name of a platform detail link ("dbname=" and "filename="; the
// code cut to 4 characters with `truncate`, mapped to its family's code unless `keepCode`) or
// of a scholar-site link (its two path segments), lower case.
SDetailKeys ParseDetailLink(const std::wstring& link, bool truncate, bool keepCode);
// The same with the scholar site's "host/detail" given (lower case, no scheme).
SDetailKeys ParseDetailLink(const std::wstring& link, bool truncate, bool keepCode,
                            const std::wstring& scholarDetailAddress);

// A field value as rich text: cut and escaped.
std::wstring EscapeSkinText(const std::wstring& value);
// Rich text as drawn: "&lsb;" "&rsb;" "&amp;" resolved.
std::wstring ResolveSkinEscapes(const std::wstring& text);

// The search-platform pane's line of a record at list position `index` (from 0): its format
// chosen by the database code; kind 1 unnumbered, other kinds "[index+1]" first. Empty for a
// database of no known family.
std::wstring FormatPushLine(const SPushLiterature& record, int pushKind, int index);

// The pushed-literature pane's citation line, its format chosen by the record type (derived
// from the database code when the type is empty).
std::wstring FormatPushCitation(const SPushLiterature& record);
// The record type the citation line uses.
int PushRecordType(const SPushLiterature& record);

// The platform detail page of a database code and file name.
std::wstring PlatformDetailLink(const std::wstring& dbCode, const std::wstring& fileName);

// A new literature record (version 1, every field present) holding a pushed record.
std::shared_ptr<SLiteratureInfo> PushToLiteratureInfo(const SPushLiterature& record);

}  // namespace paperkit
