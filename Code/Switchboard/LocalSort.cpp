// The local sort helpers: flag and sort-kind conversions, and the sorts of units and reading
// records by simplified-Chinese collation. The process locale and the records' presence masks
// are left as they are.
#include <algorithm>
#include <memory>

#include "Code/Switchboard/CDataRecvMiddle.h"
#include "Code/Switchboard/LocalSort.h"
#include "Platform/Text/Unicode.h"

namespace switchboard {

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
