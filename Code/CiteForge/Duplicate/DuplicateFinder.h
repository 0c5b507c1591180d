#pragma once
// The duplicate search: literature records that agree on the fields the user ticks, within
// the records of one or several learning units, in groups.
//
// Contract:
// - Units are searched in the order of their GUID text, the records of a unit in the order
//   given. Each group is a record followed by the records found to agree with it, in scan
//   order; groups come in the order of their first record. A record found as a duplicate
//   leaves the search: it is listed once and never starts a group of its own (so with A~C
//   and B~C but not A~B, the group is A, C and B is not listed).
// - Conditions (mask bits of the record's field order; other bits are ignored): title,
//   authors, source, type (`sStyle` as text), full-text path, year. Values compare equal
//   ignoring letter case, character by character; blanks and punctuation count. Authors agree
//   when one name of SplitAuthorNames is shared. An empty value (or an author field that
//   yields no names) agrees with nothing for its condition, so records lacking a field are
//   never duplicates by that field.
// - A record is never compared with itself: within one unit, a record with the same GUID is
//   skipped; the same GUID in another unit is a record of its own.
// - Folder mode: a record held by more than one folder of its unit starts a group (alone,
//   when nothing agrees with it). With no condition, the results are exactly those records.
// - Stop: the flag is polled before every record and during the scans; at 1 the search ends
//   and returns the groups found so far (the last one possibly incomplete).
// - FindDuplicates returns exactly what FindDuplicatesPlain (the pairwise scan) returns, in
//   time near-linear in the number of records; FindDuplicatesPlain is kept as the reference.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Header/Records/LiteratureInfo.h"

namespace citeforge {

// Condition bits (first mask word).
constexpr int32_t kDupTitle = 0x2;
constexpr int32_t kDupAuthors = 0x4;
constexpr int32_t kDupSource = 0x8;
constexpr int32_t kDupType = 0x10;
constexpr int32_t kDupFile = 0x200;
constexpr int32_t kDupYear = 0x800;
constexpr int32_t kDupConditions = kDupTitle | kDupAuthors | kDupSource | kDupType | kDupFile | kDupYear;

using LiteratureList = std::vector<std::shared_ptr<SLiteratureInfo>>;
// Learning-unit GUID -> that unit's records.
using UnitRecords = std::map<std::wstring, LiteratureList>;
using DuplicateGroups = std::vector<LiteratureList>;
// Folder mode: the number of folders (outside the recycle bin) of the unit that hold the record.
using FolderCounter = std::function<size_t(const std::wstring& vunGuid, const SLiteratureInfo& record)>;

struct SDuplicateQuery {
    int32_t mask1 = 0;
    int32_t mask2 = 0;  // no condition lives in the second word
    bool folders = false;
    FolderCounter folderCount;  // needed in folder mode only
};

// The process-wide stop flag of the search (1 asks a running search to stop).
std::atomic<int32_t>& DuplicateStopFlag();

DuplicateGroups FindDuplicates(const UnitRecords& units, const SDuplicateQuery& query,
                               const std::atomic<int32_t>& stop = DuplicateStopFlag());
DuplicateGroups FindDuplicatesPlain(const UnitRecords& units, const SDuplicateQuery& query,
                                    const std::atomic<int32_t>& stop = DuplicateStopFlag());

// Whether S agrees with R under the conditions of mask1 (false when no condition is set).
bool RecordsAgree(const SLiteratureInfo& r, const SLiteratureInfo& s, int32_t mask1);

// Condition names "title", "authors", "year", "source", "type", "file" -> bits; a comma list
// of them -> the mask (false for an unknown or empty name); an empty list is mask 0.
bool ParseDuplicateConditions(const std::wstring& list, int32_t& mask);

}  // namespace citeforge
