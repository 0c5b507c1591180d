#pragma once
// The author-name splitter of the duplicate check and the import preview: an author field
// cut into single names, Western names brought into the form "Last, First".
//
// Rules of SplitAuthorNames, in order:
// - "，" and "；" count as "," and ";"; runs of blanks count as one blank;
// - the text is cut at ";" into segments (trailing line ends and blanks removed, empty
//   segments skipped);
// - a segment without Chinese ideographs (U+4E00 to U+9FA5) is one Western name;
// - a segment with ideographs is cut at "," into parts: two Western parts in a row are one
//   name "Last, First"; a part with ideographs is cut at blanks into words, consecutive
//   ideograph words making one name, consecutive Western words another;
// - parts and words that are blank are skipped.
// So "Smith, John" and "John Smith" both give "Smith, John"; "张三;李四" gives two names,
// "张三 李四" one; "张三,Smith,John" gives "张三" and "Smith, John".

#include <string>
#include <vector>

namespace citeforge {

// Appends the names of `authors` to `names` and returns them joined, each followed by
// `separator`, with trailing separator characters removed.
std::wstring SplitAuthorNames(const std::wstring& authors, const std::wstring& separator,
                              std::vector<std::wstring>& names);

// A name with a comma: one ", " after the last name, other commas dropped, trimmed, no comma
// at either end. A name without a comma: InvertWesternName of it.
std::wstring NormalizeWesternName(const std::wstring& name);

// "John A. Smith" -> "Smith, John A.": the last blank-separated word first, then ", " and the
// other words. A name of one word (or none) comes back unchanged.
std::wstring InvertWesternName(const std::wstring& name);

}  // namespace citeforge
