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
    if (U_FAILURE(status)) m_impl->collator.reset();
}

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

}  // namespace vemo::text
