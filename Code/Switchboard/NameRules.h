#pragma once
// Default names of new units and folders, and the neutralising of names and ids that become
// path components in the sync folder.

#include <string>
#include <vector>

namespace switchboard {

// `base` followed by one more than the highest whole decimal number (optional sign, digits
// only) that follows `base` in one of `names`; the first proposal is base + "1".
std::wstring NextFreeName(const std::wstring& base, const std::vector<std::wstring>& names);

// A name or id made safe as one path component, as the data server makes its own: separators
// and ":" become "_", and "." or ".." becomes "_", so that the result always names an entry
// inside its parent folder. Other text stays as it is.
std::wstring SafePathComponent(const std::wstring& text);

}  // namespace switchboard
