#include "Code/CiteForge/Style/EntryList.h"

#include <algorithm>
#include <climits>

#include "Code/CiteForge/Style/StyleText.h"
#include "Code/CiteForge/Style/literalstyle.pb.h"
#include "Platform/Text/Collation.h"

namespace citeforge {

std::vector<ListEntry> FormatEntryList(const literalstyle::Style* style,
                                       std::vector<std::optional<LiteralFieldMap>>& records, int start, bool legacy) {
    std::vector<ListEntry> entries(records.size());
    std::vector<std::vector<std::string>> keys(records.size());
    const vemo::text::ChineseCollator collator;
    const bool sorted = !legacy && style && style->has_common_info() && style->common_info().has_reference_type() &&
                        style->common_info().reference_type() == literalstyle::RS_AUTHORS_PUBLISHING_YEAR;
    std::vector<std::wstring> sortList;
    if (sorted) {
        for (const std::string& key : style->common_rule().sort_list()) sortList.push_back(StyleText(key));
    }
    for (size_t i = 0; i < records.size(); ++i) {
        entries[i].record = i;
        if (!records[i]) continue;
        CLiteralDataHanding formatter(style);
        formatter.SetLegacyAssembly(legacy);
        formatter.LoadNameSettings();
        const long long number = static_cast<long long>(start) + static_cast<long long>(i);
        const int index = static_cast<int>(std::min<long long>(number, INT_MAX));
        entries[i].ok = formatter.FormatReference(*records[i], entries[i].text, index) != 0;
        if (!sorted || !entries[i].ok) continue;
        for (const std::wstring& key : sortList) {
            auto it = formatter.Formatted().find(key);
            if (it != formatter.Formatted().end()) {
                keys[i].push_back(collator.SortKey(it->second));
            } else {
                auto field = records[i]->find(key);
                keys[i].push_back(collator.SortKey(field == records[i]->end() ? std::wstring() : field->second));
            }
        }
    }
    if (!sorted) return entries;
    std::stable_sort(entries.begin(), entries.end(), [&](const ListEntry& a, const ListEntry& b) {
        if (a.ok != b.ok) return a.ok;
        const auto& ka = keys[a.record];
        const auto& kb = keys[b.record];
        for (size_t k = 0; k < ka.size() && k < kb.size(); ++k) {
            if (ka[k] != kb[k]) return ka[k] < kb[k];
        }
        return false;
    });
    return entries;
}

}  // namespace citeforge
