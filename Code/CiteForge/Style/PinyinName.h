#pragma once
// Whether a name in Latin letters is a Chinese name written in pinyin ("Zhang, Xiaoming",
// "Ouyang, Xiu", "Li, Xiao-ming") or a Western name ("Garcia, James", "van der Berg, Lukas R.").
//
// A name counts as pinyin when its family name and its given name each split wholly into
// pinyin syllables (toneless, "v" or "ü" for ü), a syllable that begins with a, o or e standing
// only at the start of a word or after an apostrophe (pinyin writes "Xi'an", so "Lee" is not
// "le" + "e"); the family name has one or two syllables and the given name one to three. A given
// name of initials only ("X. M.", "J") tells nothing, and such a name counts as Western; so
// does a name without a given name.

#include <string>

namespace citeforge {

bool IsPinyinName(const std::wstring& family, const std::wstring& given);

}  // namespace citeforge
