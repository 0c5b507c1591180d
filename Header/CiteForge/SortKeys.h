#pragma once
// Sort keys of the items of a style's sort list, shared by the bibliography tool's author-year
// lists and the word-processor add-in's reference lists, so that both order a list alike.
//
// Contract: the plain byte order of the keys is the Chinese collation order (Chinese before
// Latin letters, Chinese in pinyin order, Latin letters alphabetically with case and accents
// deciding last). Names (`key` "Authors" or "作者") sort by their surname readings: a Chinese
// name whose surname has a reading of its own (曾 zēng, 单 shàn, 仇 qiú, 解 xiè, 区 ōu, 查 zhā,
// 朴 piáo, 盖 gě, 尉迟 yùchí ...) sorts by that reading; any other text sorts as it stands.

#include <string>

#include "Platform/Text/Collation.h"

namespace citeforge {

std::string SortKeyOf(const vemo::text::ChineseCollator& collator, const std::wstring& key, const std::wstring& text);

}  // namespace citeforge
