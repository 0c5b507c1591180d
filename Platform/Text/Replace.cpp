/*
 * Builds the result in a second string and swaps it in at the end, so searches see only the
 * original text.
 */
#include "Platform/Text/Replace.h"

namespace vemo::text {

void ReplaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to) {
    // An empty pattern would match without advancing, and the loop below would never end.
    if (from.empty()) return;
    size_t hit = text.find(from);
    if (hit == std::wstring::npos) return;
    std::wstring out;
    out.reserve(text.size());
    size_t copied = 0;
    for (; hit != std::wstring::npos; hit = text.find(from, copied)) {
        out.append(text, copied, hit - copied);
        out.append(to);
        copied = hit + from.size();
    }
    out.append(text, copied, std::wstring::npos);
    text.swap(out);
}

}  // namespace vemo::text
