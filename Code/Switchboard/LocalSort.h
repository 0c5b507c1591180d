#pragma once
// Simplified-Chinese collation (pinyin order) without touching the process locale.

#include <memory>
#include <string>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

namespace switchboard {

class ChineseCollator {
public:
    ChineseCollator();
    ~ChineseCollator();
    // <0, 0 or >0; code-unit order when no collator could be made.
    int Compare(const std::wstring& a, const std::wstring& b) const;

private:
    std::unique_ptr<icu::Collator> m_collator;
};

}  // namespace switchboard
