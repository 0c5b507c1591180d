#include "Code/Restyler/CommandLine.h"

#include <limits>

namespace restyler {

CommandLine SplitCommandLine(const std::wstring& text) {
    CommandLine c;
    const size_t at = text.find(L'@');
    if (at == std::wstring::npos) return c;
    c.operation = text.substr(0, at);
    std::wstring rest = text.substr(at + 1);
    if (const size_t hash = rest.find(L'#'); hash != std::wstring::npos) {
        c.window = rest.substr(0, hash);
        rest = rest.substr(hash + 1);
    }
    if (const size_t bar = rest.find(L'|'); bar != std::wstring::npos) {
        c.first = rest.substr(0, bar);
        c.second = rest.substr(bar + 1);
    }
    return c;
}

Job JobOf(const std::wstring& operation) {
    if (operation.find(L"编辑样式") != std::wstring::npos) return Job::EditStyle;
    if (operation.find(L"插入引文") != std::wstring::npos) return Job::InsertCitation;
    if (operation.find(L"SubmitOperation") != std::wstring::npos) return Job::SubmitOperation;
    return Job::None;
}

uintptr_t WindowNumber(const std::wstring& text) {
    if (text.empty() || text.size() > 20) return 0;
    uintptr_t n = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return 0;
        const uintptr_t d = static_cast<uintptr_t>(c - L'0');
        if (n > (std::numeric_limits<uintptr_t>::max() - d) / 10) return 0;
        n = n * 10 + d;
    }
    return n;
}

int32_t SecondNumber(const std::wstring& text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    if (i == text.size() || text.size() - i > 10) return 0;
    int64_t n = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9') return 0;
        n = n * 10 + (text[i] - L'0');
    }
    if (negative) n = -n;
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) return 0;
    return static_cast<int32_t>(n);
}

}  // namespace restyler
