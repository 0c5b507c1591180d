/*
 * Orders Chinese texts with an ICU collator that the constructor creates once and both methods
 * share. Each call first converts its wide text to UTF-16, the form ICU reads. Where ICU gives no
 * result, both methods fall back to UTF-16 code-unit order.
 */
#include "Platform/Text/Collation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include "Platform/Text/Unicode.h"

namespace vemo::text {

struct ChineseCollator::Impl {
    std::unique_ptr<icu::Collator> collator;
};

ChineseCollator::ChineseCollator() : m_impl(std::make_unique<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    m_impl->collator.reset(icu::Collator::createInstance(icu::Locale("zh", "CN"), status));
    // A warning status, such as a fallback to another locale's data, is not a failure, so that
    // collator is kept.
    if (U_FAILURE(status)) m_impl->collator.reset();
}

// Defined here because unique_ptr can delete Impl only where its type is complete.
ChineseCollator::~ChineseCollator() = default;

int ChineseCollator::Compare(const std::wstring& a, const std::wstring& b) const {
    std::u16string ua = WideToUtf16(a), ub = WideToUtf16(b);
    auto units = [&] { return ua < ub ? -1 : (ub < ua ? 1 : 0); };
    if (!m_impl->collator) return units();
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r =
        m_impl->collator->compare(reinterpret_cast<const UChar*>(ua.data()), static_cast<int32_t>(ua.size()),
                                  reinterpret_cast<const UChar*>(ub.data()), static_cast<int32_t>(ub.size()), status);
    if (U_FAILURE(status)) return units();
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

std::string ChineseCollator::SortKey(const std::wstring& s) const {
    const std::u16string u = WideToUtf16(s);
    std::string key;
    if (m_impl->collator) {
        const UChar* text = reinterpret_cast<const UChar*>(u.data());
        const int32_t length = static_cast<int32_t>(u.size());
        key.resize(64 + u.size() * 4);
        int32_t need = m_impl->collator->getSortKey(text, length, reinterpret_cast<uint8_t*>(key.data()),
                                                    static_cast<int32_t>(key.size()));
        // getSortKey returns the full length needed even when the buffer was too small, so one
        // retry with that size is enough.
        if (need > static_cast<int32_t>(key.size())) {
            key.resize(need);
            need = m_impl->collator->getSortKey(text, length, reinterpret_cast<uint8_t*>(key.data()), need);
        }
        if (need > 0) {
            key.resize(need - 1);  // without the closing zero byte
            return key;
        }
        key.clear();
    }
    // Code-unit order: each unit as two bytes, high byte first.
    for (char16_t c : u) {
        // std::string compares bytes as unsigned, so 0x4E2D stored as 4E 2D sorts as the unit
        // does.
        key += static_cast<char>(c >> 8);
        key += static_cast<char>(c & 0xFF);
    }
    return key;
}

}  // namespace vemo::text
