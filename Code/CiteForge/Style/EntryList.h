#pragma once
// A reference list: records formatted into entries (one formatter each, as the citation export
// does) in the order the style's citation system asks for.
//
// Contract:
//   - Numeric styles: the entries in the records' order, numbered from `start` (every record
//     takes its number, also one without an entry; numbers stop at the largest int).
//   - Author-year styles: the entries carry no number and are ordered by the style's sort list
//     (sort_list of common_rule): each key names a template member, whose formatted text is
//     compared (the record's own field when the entry's group has no such member) in the
//     Chinese collation order: Chinese before Latin letters, Chinese in pinyin order, Latin
//     letters alphabetically with case and accents deciding last; names by their surname
//     readings (Header/CiteForge/SortKeys.h).
//     Entries equal in every key keep the records' order; records without an entry follow
//     the others in their order.
//   - `legacy` is the formatter's legacy output (CLiteralDataHanding::SetLegacyAssembly): the
//     records' order and numbers for every style.
//   - A record given as nullopt (one that could not be read) gives no entry.

#include <optional>
#include <string>
#include <vector>

#include "Code/CiteForge/Style/LiteralDataHanding.h"

namespace citeforge {

struct ListEntry {
    std::wstring text;  // empty without an entry
    size_t record = 0;  // position of the record in the input
    bool ok = false;    // the style gave an entry
};

std::vector<ListEntry> FormatEntryList(const literalstyle::Style* style,
                                       std::vector<std::optional<LiteralFieldMap>>& records, int start = 1,
                                       bool legacy = false);

}  // namespace citeforge
