// The local sort helpers: flag and sort-kind conversions, and the sorts of units and reading
// records by simplified-Chinese collation. The process locale and the records' presence masks
// are left as they are.
#include <algorithm>
#include <memory>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "Code/Switchboard/CDataRecvMiddle.h"
#include "Code/Switchboard/LocalSort.h"
#include "Platform/Text/Unicode.h"

namespace switchboard {

ChineseCollator::ChineseCollator() {
    UErrorCode status = U_ZERO_ERROR;
    m_collator.reset(icu::Collator::createInstance(icu::Locale("zh", "CN"), status));
    if (U_FAILURE(status)) m_collator.reset();
}

ChineseCollator::~ChineseCollator() = default;

int ChineseCollator::Compare(const std::wstring& a, const std::wstring& b) const {
    if (!m_collator) return a < b ? -1 : (b < a ? 1 : 0);
    std::u16string ua = vemo::text::WideToUtf16(a), ub = vemo::text::WideToUtf16(b);
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r = m_collator->compare(reinterpret_cast<const UChar*>(ua.data()), static_cast<int32_t>(ua.size()),
                                             reinterpret_cast<const UChar*>(ub.data()), static_cast<int32_t>(ub.size()),
                                             status);
    if (U_FAILURE(status)) return a < b ? -1 : (b < a ? 1 : 0);
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

namespace {

// Code-unit order of UTF-16, as the time texts are compared.
bool Utf16Less(const std::wstring& a, const std::wstring& b) {
    return vemo::text::WideToUtf16(a) < vemo::text::WideToUtf16(b);
}

template <class T, class KeyOf>
void SortBy(std::vector<std::shared_ptr<T>>& items, bool descending, bool codeUnits, KeyOf key) {
    static const std::wstring kEmpty;
    ChineseCollator collator;
    auto keyOf = [&](const std::shared_ptr<T>& p) -> const std::wstring& { return p ? key(*p) : kEmpty; };
    std::stable_sort(items.begin(), items.end(), [&](const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
        const std::wstring& ka = keyOf(a);
        const std::wstring& kb = keyOf(b);
        if (codeUnits) return descending ? Utf16Less(kb, ka) : Utf16Less(ka, kb);
        int c = collator.Compare(ka, kb);
        return descending ? c > 0 : c < 0;
    });
}

}  // namespace

}  // namespace switchboard

using namespace switchboard;

unsigned CDataRecvMiddle::FlagToSortKind(unsigned flag, unsigned base) {
    if (flag == 0) return 0;
    unsigned n = 0;
    while (flag > 1) {
        flag >>= 1;
        ++n;
    }
    return base + 1 + n;
}

unsigned CDataRecvMiddle::SortKindToFlag(unsigned kind) { return 1u << ((kind - 1u) % 32u); }

int CDataRecvMiddle::SortVun(RecordList<SVunInfo>& items, int sort) {
    const unsigned kind = static_cast<unsigned>(sort) & 0xFFFFu;
    const bool descending = ((static_cast<unsigned>(sort) >> 16) & 0xFFFFu) != 0;
    const unsigned bit = SortKindToFlag(kind);
    if (bit == 0x2) {
        SortBy(items, descending, true, [](const SVunInfo& v) -> const std::wstring& { return v.sCreateTime; });
    } else if (bit == 0x10) {
        SortBy(items, descending, false, [](const SVunInfo& v) -> const std::wstring& { return v.sCreateTime; });
    } else if (bit == 0x20) {
        SortBy(items, descending, false, [](const SVunInfo& v) -> const std::wstring& { return v.sLocalModifyTime; });
    }
    // Any other kind has no key: every pair compares equal and the order stays.
    return 0;
}

int CDataRecvMiddle::SortLiteratureRelate(RecordList<SLiteratureRelate>& items, int sort) {
    const unsigned kind = static_cast<unsigned>(sort) & 0xFFFFu;
    const bool descending = ((static_cast<unsigned>(sort) >> 16) & 0xFFFFu) != 0;
    const unsigned bit = SortKindToFlag(kind);
    using R = SLiteratureRelate;
    if (bit == 0x1 || bit == 0x400) {
        SortBy(items, descending, true, [](const R& r) -> const std::wstring& { return r.sCreateTime; });
    } else if (bit == 0x4) {
        SortBy(items, descending, false, [](const R& r) -> const std::wstring& { return r.sLastReadTime; });
    } else if (bit == 0x2) {
        SortBy(items, descending, false, [](const R& r) -> const std::wstring& { return r.sCreateTime; });
    }
    return 0;
}
