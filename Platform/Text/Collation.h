#pragma once
// Simplified-Chinese collation (pinyin order) without touching the process locale.

#include <memory>
#include <string>

namespace vemo::text {

class ChineseCollator {
public:
    ChineseCollator();
    ~ChineseCollator();
    ChineseCollator(const ChineseCollator&) = delete;
    ChineseCollator& operator=(const ChineseCollator&) = delete;

    // <0, 0 or >0; UTF-16 code-unit order when no collator could be made.
    int Compare(const std::wstring& a, const std::wstring& b) const;
    // Bytes whose plain order is the order of Compare (for sorting many texts: each text is
    // converted once).
    std::string SortKey(const std::wstring& s) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace vemo::text
