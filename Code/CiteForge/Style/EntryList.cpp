#include "Code/CiteForge/Style/EntryList.h"

#include <algorithm>
#include <climits>

#include "Code/CiteForge/Style/StyleText.h"
#include "Header/CiteForge/SortKeys.h"
#include "Platform/Text/Collation.h"
#include "Code/CiteForge/Style/literalstyle.pb.h"

namespace citeforge {

namespace {

// Surnames whose reading differs from the common reading of their characters, each with a
// character of that reading (which the pinyin collation orders by it).
const struct {
    const wchar_t* surname;
    const wchar_t* asRead;
} kSurnameReadings[] = {
    {L"尉迟", L"玉迟"}, {L"万俟", L"莫其"}, {L"长孙", L"掌孙"}, {L"曾", L"增"}, {L"单", L"善"}, {L"仇", L"求"},
    {L"解", L"谢"},     {L"区", L"欧"},     {L"查", L"渣"},     {L"朴", L"瓢"}, {L"盖", L"葛"}, {L"乐", L"岳"},
    {L"覃", L"秦"},     {L"缪", L"妙"},     {L"翟", L"宅"},     {L"折", L"舌"}, {L"召", L"绍"}, {L"繁", L"婆"},
};

bool IsHan(wchar_t c) { return c >= 0x4E00 && c <= 0x9FFF; }

// Names as read: each Chinese name (one that starts a name of the list and is followed by
// more Han characters) with its surname written in a character of its surname reading.
std::wstring NamesAsRead(const std::wstring& names) {
    std::wstring out;
    out.reserve(names.size());
    bool nameStart = true;
    for (size_t i = 0; i < names.size();) {
        if (nameStart && IsHan(names[i])) {
            bool replaced = false;
            for (const auto& r : kSurnameReadings) {
                const size_t n = std::char_traits<wchar_t>::length(r.surname);
                if (names.compare(i, n, r.surname) == 0 && i + n < names.size() && IsHan(names[i + n])) {
                    out += r.asRead;
                    i += n;
                    replaced = true;
                    break;
                }
            }
            nameStart = false;
            if (replaced) continue;
        }
        const wchar_t c = names[i++];
        out += c;
        nameStart = c == L',' || c == L';' || c == L' ' || c == 0xFF0C || c == 0xFF1B || c == 0x3001;
    }
    return out;
}

}  // namespace

std::string SortKeyOf(const vemo::text::ChineseCollator& collator, const std::wstring& key, const std::wstring& text) {
    if (key == L"Authors" || key == L"作者") return collator.SortKey(NamesAsRead(text));
    return collator.SortKey(text);
}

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
    // Every record gets a formatter of its own; each starts as a copy of one that has read the
    // style's name settings (reading them checks the whole style, once is enough).
    CLiteralDataHanding prototype(style);
    prototype.SetLegacyAssembly(legacy);
    prototype.LoadNameSettings();
    for (size_t i = 0; i < records.size(); ++i) {
        entries[i].record = i;
        if (!records[i]) continue;
        CLiteralDataHanding formatter(prototype);
        const long long number = static_cast<long long>(start) + static_cast<long long>(i);
        const int index = static_cast<int>(std::min<long long>(number, INT_MAX));
        entries[i].ok = formatter.FormatReference(*records[i], entries[i].text, index) != 0;
        if (!sorted || !entries[i].ok) continue;
        for (const std::wstring& key : sortList) {
            auto it = formatter.Formatted().find(key);
            if (it != formatter.Formatted().end()) {
                keys[i].push_back(SortKeyOf(collator, key, it->second));
            } else {
                auto field = records[i]->find(key);
                keys[i].push_back(SortKeyOf(collator, key, field == records[i]->end() ? std::wstring() : field->second));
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
