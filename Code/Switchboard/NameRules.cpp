#include "Code/Switchboard/NameRules.h"

#include "Common/Paths/SafeComponent.h"

#include <climits>

namespace switchboard {

namespace {

// A whole decimal integer: optional sign, at least one digit, nothing else. Out-of-range
// values saturate, so a huge number still counts as in use.
bool ParseWholeInt(const std::wstring& s, long long& value) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) negative = s[i++] == L'-';
    if (i == s.size()) return false;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < L'0' || s[i] > L'9') return false;
        if (v < INT_MAX) v = v * 10 + (s[i] - L'0');
    }
    if (v > INT_MAX) v = INT_MAX;
    value = negative ? -v : v;
    return true;
}

}  // namespace

std::wstring NextFreeName(const std::wstring& base, const std::vector<std::wstring>& names) {
    long long highest = 0;
    for (const auto& n : names) {
        if (n.size() < base.size() || n.compare(0, base.size(), base) != 0) continue;
        long long v = 0;
        if (ParseWholeInt(n.substr(base.size()), v) && v > highest) highest = v;
    }
    return base + std::to_wstring(highest + 1);
}

std::wstring SafePathComponent(const std::wstring& text) { return SafeComponent(text); }

}  // namespace switchboard
