#pragma once
// Display names of the reference types (the decimal text a record holds in `sStyle`).
//
//   1 "图书"  2 "论文集"  3 "学位论文"  4 "会议论文"  5 "期刊"  6 "电子文献"  7 "通用"
//   8 "标准"  9 "报纸"  10 "研究报告"  11 "专利"  12 "年鉴"  13 "引文库"  14 "专注"  15 "图片"
//
// A number outside the table counts as type 5.

#include <cstdint>
#include <string>

namespace citeforge {

// The name of a type number; "期刊" for a number outside the table.
std::wstring GetReferenceTypeName(int32_t type);

// The name of the type a record's `sStyle` text gives, read as `_wtoi` reads it (leading
// white space, an optional sign, digits up to the first non-digit; no digits give 0). A
// number outside the table gives "期刊" and rewrites the text to "5"; a known number leaves
// the text as it is.
std::wstring NormalizeReferenceType(std::wstring& style);

}  // namespace citeforge
