// The duplicate search, pairwise and bucketed.

#include "Code/CiteForge/Duplicate/DuplicateFinder.h"

#include <algorithm>
#include <unordered_map>

#include "Code/CiteForge/Duplicate/AuthorNames.h"
#include "Code/CiteForge/Style/FieldTables.h"
#include "Platform/Text/Locale.h"

namespace citeforge {
namespace {

// The compared text fields other than the authors, in the order they are tested.
struct SField {
    // Pairs a condition bit with the record member it compares, so RecordsAgree and the bucket
    // keys of FindDuplicates work from one list.
    int32_t bit;
    std::wstring SLiteratureInfo::*member;
};
const SField kFields[] = {
    {kDupTitle, &SLiteratureInfo::sTitle}, {kDupSource, &SLiteratureInfo::sSource},
    {kDupType, &SLiteratureInfo::sStyle},  {kDupFile, &SLiteratureInfo::sPath},
    {kDupYear, &SLiteratureInfo::sYear},
};

// FindDuplicates compares these lowered copies where RecordsAgree calls EqualsNoCase. Both must
// fold case alike, or the two searches would group differently.
std::wstring Lower(const std::wstring& s) {
    std::wstring out(s);
    for (auto& c : out) c = vemo::text::ToLowerChar(c);
    return out;
}

// The author names of a record, lower-cased, each once.
std::vector<std::wstring> LowerNames(const SLiteratureInfo& rec) {
    std::vector<std::wstring> names;
    // Only the vector is used here; the joined string is dropped. Lowering comes before sorting,
    // so names that differ only in case fall together, and ShareName depends on the sorted order.
    SplitAuthorNames(rec.sAuthors, L";", names);
    for (auto& n : names) n = Lower(n);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// Walks both sorted lists together, always advancing past the smaller name: {"a","c"} and
// {"b","c"} skip "a", then "b", and meet at "c". An empty list shares nothing, so a record without
// authors never agrees on them.
bool ShareName(const std::vector<std::wstring>& a, const std::vector<std::wstring>& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i] == b[j]) return true;
        if (a[i] < b[j]) {
            ++i;
        } else {
            ++j;
        }
    }
    return false;
}

// Only the value 1 stops a search. Relaxed order is enough because the flag announces no other
// data.
bool Stopped(const std::atomic<int32_t>& stop) { return stop.load(std::memory_order_relaxed) == 1; }

// One record of the search in scan order.
struct SEntry {
    // Both pointers lead into the caller's units, which must therefore stay unchanged while a
    // search runs.
    const std::wstring* vun;
    const std::shared_ptr<SLiteratureInfo>* rec;
};

// The position in this list identifies a record throughout a search and also sets the order of the
// groups. Null records get no position.
std::vector<SEntry> Flatten(const UnitRecords& units) {
    std::vector<SEntry> all;
    for (const auto& [vun, list] : units) {
        for (const auto& r : list) {
            if (r) all.push_back({&vun, &r});
        }
    }
    return all;
}

// The same record listed twice in one unit is not its own duplicate. An equal sLiterGuid in
// another unit does not count as self, so such records can still be grouped.
bool IsSelf(const SEntry& a, const SEntry& b) {
    return *a.vun == *b.vun && (*a.rec)->sLiterGuid == (*b.rec)->sLiterGuid;
}

// A record for which folderCount answers more than 1 opens a group even if no duplicate is found.
// The callback is tested for presence before it is called.
bool IsFolderHead(const SDuplicateQuery& q, const SEntry& e) {
    return q.folders && q.folderCount && q.folderCount(*e.vun, **e.rec) > 1;
}

}  // namespace

// One flag for the whole process, created as 0 on first use. The searches only read the flag they
// are given, so a 1 left in it also stops the next search that gets it.
std::atomic<int32_t>& DuplicateStopFlag() {
    static std::atomic<int32_t> flag{0};
    return flag;
}

bool RecordsAgree(const SLiteratureInfo& r, const SLiteratureInfo& s, int32_t mask1) {
    const int32_t mask = mask1 & kDupConditions;
    // Without a known condition nothing agrees; otherwise every pair would pass all the tests
    // below.
    if (mask == 0) return false;
    auto same = [&](int32_t bit, std::wstring SLiteratureInfo::*m) {
        // A condition that is not selected passes. A selected one needs a value on both sides: two
        // records without a year do not agree on the year.
        return !(mask & bit) || (!(r.*m).empty() && !(s.*m).empty() && EqualsNoCase(r.*m, s.*m));
    };
    if (!same(kDupTitle, &SLiteratureInfo::sTitle)) return false;
    // This splits the authors of both records on every call, so the cheaper title test goes first.
    if ((mask & kDupAuthors) && !ShareName(LowerNames(r), LowerNames(s))) return false;
    for (const auto& f : kFields) {
        if (f.bit != kDupTitle && !same(f.bit, f.member)) return false;
    }
    return true;
}

DuplicateGroups FindDuplicatesPlain(const UnitRecords& units, const SDuplicateQuery& query,
                                    const std::atomic<int32_t>& stop) {
    const int32_t mask = query.mask1 & kDupConditions;
    // Each unit's list of records still in the search (indexes into the flat order).
    std::vector<SEntry> all = Flatten(units);
    std::vector<std::vector<size_t>> lists;
    {
        // Counts the same non-null records in the same order as Flatten, so each number is an
        // index into `all`.
        size_t at = 0;
        for (const auto& [vun, list] : units) {
            std::vector<size_t> l;
            for (const auto& r : list) {
                if (r) l.push_back(at++);
            }
            lists.push_back(std::move(l));
        }
    }
    // Splitting a field always gives the same names: split once per record.
    std::vector<std::vector<std::wstring>> names(all.size());
    if (mask & kDupAuthors) {
        for (size_t i = 0; i < all.size(); ++i) names[i] = LowerNames(**all[i].rec);
    }
    auto agree = [&](size_t a, size_t b) {
        // The author bit is taken out because the names are already split. If no other bit
        // remains, RecordsAgree must not be asked: it answers false for an empty mask.
        const int32_t others = mask & ~kDupAuthors;
        if (others && !RecordsAgree(**all[a].rec, **all[b].rec, others)) return false;
        return !(mask & kDupAuthors) || ShareName(names[a], names[b]);
    };

    DuplicateGroups groups;
    for (size_t u = 0; u < lists.size(); ++u) {
        for (size_t ri = 0; ri < lists[u].size(); ++ri) {
            // A stop returns the groups found so far; the last one may be incomplete.
            if (Stopped(stop)) return groups;
            const size_t r = lists[u][ri];
            bool head = false;
            if (IsFolderHead(query, all[r])) {
                groups.push_back({*all[r].rec});
                head = true;
            }
            for (size_t v = 0; v < lists.size(); ++v) {
                if (Stopped(stop)) return groups;
                auto& list = lists[v];
                // There is no step in the loop header: after an erase, `si` already stands on the
                // next record.
                for (size_t si = 0; si < list.size();) {
                    if (Stopped(stop)) return groups;
                    const size_t s = list[si];
                    // With no conditions nothing is taken, and only records in several folders
                    // form groups.
                    if (s == r || IsSelf(all[r], all[s]) || mask == 0 || !agree(r, s)) {
                        ++si;
                        continue;
                    }
                    if (!head) {
                        groups.push_back({*all[r].rec});
                        head = true;
                    }
                    groups.back().push_back(*all[s].rec);
                    // A taken record leaves its list, so it can neither join another group nor
                    // head one.
                    list.erase(list.begin() + static_cast<long>(si));
                    // Erasing before the current record moves it down by one: with ri 3 and si 1
                    // it now stands at 2. Without the correction the outer loop would skip the
                    // next record.
                    if (v == u && si < ri) --ri;
                }
            }
        }
    }
    return groups;
}

// Reaches its groups without testing all pairs: records are first put into buckets by their
// compared fields, then each record not yet taken collects the later members of its bucket,
// narrowed by shared names if authors are compared.
DuplicateGroups FindDuplicates(const UnitRecords& units, const SDuplicateQuery& query,
                               const std::atomic<int32_t>& stop) {
    const int32_t mask = query.mask1 & kDupConditions;
    const bool byAuthors = (mask & kDupAuthors) != 0;
    const std::vector<SEntry> all = Flatten(units);
    const size_t n = all.size();

    // Records agree only inside one bucket: equal lower-cased compared fields. A record with
    // an empty compared field (or no author names) is in no bucket.
    std::vector<long> bucketOf(n, -1);
    std::vector<std::vector<size_t>> buckets;  // members in scan order
    std::vector<std::vector<std::wstring>> names(byAuthors ? n : 0);
    if (mask != 0) {
        std::unordered_map<std::wstring, size_t> index;
        for (size_t i = 0; i < n; ++i) {
            // No group exists yet at this stage, so a stop returns an empty result.
            if (Stopped(stop)) return {};
            const SLiteratureInfo& rec = **all[i].rec;
            std::wstring key;
            bool usable = true;
            for (const auto& f : kFields) {
                if (!(mask & f.bit)) continue;
                const std::wstring& value = rec.*f.member;
                if (value.empty()) {
                    usable = false;
                    break;
                }
                // The length keeps neighbouring fields apart: "ab" and "c" give "2:ab1:c", "a" and
                // "bc" give "1:a2:bc". Without it both would be "abc".
                key += std::to_wstring(value.size());
                key += L':';
                key += Lower(value);
            }
            // If authors are the only condition, the key is empty and all records with names share
            // one bucket; the name lists then do the separating.
            if (usable && byAuthors) {
                names[i] = LowerNames(rec);
                usable = !names[i].empty();
            }
            if (!usable) continue;
            // The size before insertion is the index of a new bucket. For a known key emplace
            // keeps the old index, so the map and the vector stay in step.
            auto [it, added] = index.emplace(std::move(key), buckets.size());
            if (added) buckets.emplace_back();
            buckets[it->second].push_back(i);
            bucketOf[i] = static_cast<long>(it->second);
        }
    }
    // Per bucket with authors: lower-cased name -> members carrying it, in scan order.
    std::vector<std::unordered_map<std::wstring, std::vector<size_t>>> byName(byAuthors ? buckets.size() : 0);
    for (size_t b = 0; b < byName.size(); ++b) {
        for (size_t i : buckets[b]) {
            // Members arrive in rising order, which the upper_bound below needs, and only once per
            // name because each record's names are unique.
            for (const auto& name : names[i]) byName[b][name].push_back(i);
        }
    }

    // A record that stays in the search never agrees with an earlier one that stays (the
    // earlier one's scan would have taken it), so only later members are candidates.
    std::vector<char> taken(n, 0);
    std::vector<size_t> done(buckets.size(), 0);  // without authors: members before this are settled
    std::vector<size_t> candidates;
    DuplicateGroups groups;
    for (size_t r = 0; r < n; ++r) {
        if (Stopped(stop)) return groups;
        if (taken[r]) continue;
        bool head = false;
        if (IsFolderHead(query, all[r])) {
            groups.push_back({*all[r].rec});
            head = true;
        }
        // This comes after the folder test, so a record with an empty compared field can still
        // form a group of its own.
        if (bucketOf[r] < 0) continue;
        const size_t b = static_cast<size_t>(bucketOf[r]);
        candidates.clear();
        if (byAuthors) {
            for (const auto& name : names[r]) {
                const auto& members = byName[b].at(name);
                for (auto it = std::upper_bound(members.begin(), members.end(), r); it != members.end(); ++it) {
                    if (!taken[*it]) candidates.push_back(*it);
                }
            }
            // A record sharing two names is found twice, and the lists follow the names, not the
            // scan. If record 3 carries "a" and "b" and record 2 only "b", record 0 with both
            // finds 3, 2, 3, which becomes 2, 3.
            std::sort(candidates.begin(), candidates.end());
            candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        } else {
            const auto& members = buckets[b];
            for (size_t k = done[b]; k < members.size(); ++k) {
                if (members[k] > r && !taken[members[k]]) candidates.push_back(members[k]);
            }
        }
        size_t kept = 0;  // candidates skipped as the record itself stay in the search
        for (size_t s : candidates) {
            if (Stopped(stop)) return groups;
            if (IsSelf(all[r], all[s])) {
                ++kept;
                continue;
            }
            if (!head) {
                groups.push_back({*all[r].rec});
                head = true;
            }
            groups.back().push_back(*all[s].rec);
            taken[s] = 1;
        }
        // Without authors every later member was taken, except copies of this record.
        if (!byAuthors && kept == 0) done[b] = buckets[b].size();
    }
    return groups;
}

// Names must match exactly, including case and blanks, and an empty name as in "title,,year" or
// "title," is refused. An empty list is accepted and gives mask 0. After false, `mask` may hold
// the bits read before the unknown name, so it counts only when the answer is true.
bool ParseDuplicateConditions(const std::wstring& list, int32_t& mask) {
    static const std::pair<const wchar_t*, int32_t> kNames[] = {
        {L"title", kDupTitle}, {L"authors", kDupAuthors}, {L"year", kDupYear},
        {L"source", kDupSource}, {L"type", kDupType}, {L"file", kDupFile},
    };
    mask = 0;
    if (list.empty()) return true;
    size_t at = 0;
    while (true) {
        size_t end = list.find(L',', at);
        const std::wstring name = list.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
        bool known = false;
        for (const auto& [n, bit] : kNames) {
            if (name == n) {
                mask |= bit;
                known = true;
            }
        }
        if (!known) return false;
        if (end == std::wstring::npos) return true;
        at = end + 1;
    }
}

}  // namespace citeforge
