// The duplicate search on fixtures with known groups: each condition alone and combined,
// letter case, the authors rule, empty values, group order across units, folder mode, the
// stop flag, and the bucketed search against the pairwise one on random records.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Code/CiteForge/Duplicate/DuplicateFinder.h"
#include "Platform/Text/Unicode.h"

using namespace citeforge;

namespace {

struct SFields {
    std::wstring title{}, authors{}, year{}, source{}, style{}, path{};
};

std::shared_ptr<SLiteratureInfo> Rec(const std::wstring& guid, const SFields& f, const std::wstring& vun = L"U1") {
    auto r = std::make_shared<SLiteratureInfo>();
    r->sLiterGuid = guid;
    r->sVunGuid = vun;
    r->sTitle = f.title;
    r->sAuthors = f.authors;
    r->sYear = f.year;
    r->sSource = f.source;
    r->sStyle = f.style;
    r->sPath = f.path;
    return r;
}

using Names = std::vector<std::vector<std::string>>;

// Groups as GUIDs (with "@unit" when the search spans several units).
Names Guids(const DuplicateGroups& groups, bool withUnit = false) {
    Names out;
    for (const auto& g : groups) {
        std::vector<std::string> line;
        for (const auto& r : g) {
            std::string s = vemo::text::WideToUtf8(r->sLiterGuid);
            if (withUnit) s += "@" + vemo::text::WideToUtf8(r->sVunGuid);
            line.push_back(s);
        }
        out.push_back(line);
    }
    return out;
}

// Both searches, which must agree.
DuplicateGroups Search(const UnitRecords& units, const SDuplicateQuery& q) {
    std::atomic<int32_t> stop{0};
    DuplicateGroups fast = FindDuplicates(units, q, stop);
    EXPECT_EQ(Guids(fast, true), Guids(FindDuplicatesPlain(units, q, stop), true));
    return fast;
}

UnitRecords Fixture() {
    return {{L"U1",
             {
                 Rec(L"a", {L"Graph Theory", L"Smith, John", L"2001", L"J. Math", L"5", L"/p/a.pdf"}),
                 Rec(L"b", {L"graph theory", L"Doe, Jane", L"2002", L"J. Phys", L"1", L"/p/b.pdf"}),
                 Rec(L"c", {L"Other", L"John Smith; Roe, R", L"2001", L"j. math", L"5", L"/P/A.PDF"}),
                 Rec(L"d", {L"Another", L"李四", L"", L"", L"05", L""}),
                 Rec(L"e", {L"", L"张三;李四", L"2002", L"J. Phys", L"1", L"/p/b.pdf"}),
             }}};
}

TEST(DuplicateFinder, EachConditionAloneAndCombined) {
    const struct {
        int32_t mask;
        Names groups;
    } cases[] = {
        {kDupTitle, {{"a", "b"}}},
        {kDupAuthors, {{"a", "c"}, {"d", "e"}}},
        {kDupYear, {{"a", "c"}, {"b", "e"}}},
        {kDupSource, {{"a", "c"}, {"b", "e"}}},
        {kDupType, {{"a", "c"}, {"b", "e"}}},  // "05" is not "5"
        {kDupFile, {{"a", "c"}, {"b", "e"}}},
        {kDupTitle | kDupAuthors, {}},
        {kDupYear | kDupSource | kDupType | kDupFile, {{"a", "c"}, {"b", "e"}}},
        {kDupAuthors | kDupYear, {{"a", "c"}}},  // d has no year
        {kDupAuthors | kDupType, {{"a", "c"}}},
        {kDupConditions, {}},
    };
    for (const auto& c : cases) {
        SDuplicateQuery q;
        q.mask1 = c.mask;
        EXPECT_EQ(Guids(Search(Fixture(), q)), c.groups) << std::hex << c.mask;
    }
}

TEST(DuplicateFinder, TitlesIgnoreCaseOnlyAndEmptyValuesAgreeWithNothing) {
    UnitRecords units{{L"U1",
                       {
                           Rec(L"1", {L"Deep Learning"}), Rec(L"2", {L"Deep  Learning"}),
                           Rec(L"3", {L"Deep Learning."}), Rec(L"4", {L"Ｄｅｅｐ Ｌｅａｒｎｉｎｇ"}),
                           Rec(L"5", {L""}), Rec(L"6", {L"DEEP LEARNING"}), Rec(L"7", {L""}),
                           Rec(L"8", {L"Élan"}), Rec(L"9", {L"éLAN"}),
                       }}};
    SDuplicateQuery q;
    q.mask1 = kDupTitle;
    EXPECT_EQ(Guids(Search(units, q)), (Names{{"1", "6"}, {"8", "9"}}));
    // Records without year, source, type or file are no group of their own either.
    for (int32_t mask : {kDupYear, kDupSource, kDupType, kDupFile, kDupAuthors}) {
        q.mask1 = mask;
        EXPECT_TRUE(Search(units, q).empty()) << std::hex << mask;
    }
}

TEST(DuplicateFinder, OneSharedAuthorSufficesAndDuplicatesLeaveTheSearch) {
    UnitRecords units{{L"U1",
                       {
                           Rec(L"A", {L"", L"Smith, John; Doe, Jane"}),
                           Rec(L"B", {L"", L"张三 李四"}),
                           Rec(L"C", {L"", L"John Smith"}),
                           Rec(L"D", {L"", L"李四"}),
                           Rec(L"E", {L"", L"张三 John Smith"}),
                           Rec(L"F", {L"", L"张三"}),
                           Rec(L"G", {L"", L"JANE DOE"}),
                       }}};
    SDuplicateQuery q;
    q.mask1 = kDupAuthors;
    // E and G share names with A and are taken by it; F then shares "张三" with nobody left.
    EXPECT_EQ(Guids(Search(units, q)), (Names{{"A", "C", "E", "G"}}));

    // A~C and B~C but not A~B: the group is A, C, and B is not listed.
    UnitRecords chain{{L"U1",
                       {Rec(L"A", {L"", L"Alpha"}), Rec(L"B", {L"", L"Beta"}), Rec(L"C", {L"", L"Alpha; Beta"})}}};
    EXPECT_EQ(Guids(Search(chain, q)), (Names{{"A", "C"}}));
}

TEST(DuplicateFinder, UnitsInGuidOrderRecordsInTheirOrder) {
    UnitRecords units;
    units[L"U2"] = {Rec(L"r1", {L"T"}, L"U2"), Rec(L"r4", {L"S"}, L"U2"), Rec(L"g", {L"Same"}, L"U2")};
    units[L"U1"] = {Rec(L"r2", {L"t"}, L"U1"), Rec(L"r3", {L"s"}, L"U1"), Rec(L"g", {L"Same"}, L"U1"),
                    Rec(L"g", {L"Same"}, L"U1"), Rec(L"r5", {L"T"}, L"U1")};
    SDuplicateQuery q;
    q.mask1 = kDupTitle;
    // The same GUID twice in one unit is the record itself; in another unit it is compared.
    EXPECT_EQ(Guids(Search(units, q), true),
              (Names{{"r2@U1", "r5@U1", "r1@U2"}, {"r3@U1", "r4@U2"}, {"g@U1", "g@U2"}}));
}

TEST(DuplicateFinder, FolderModeListsRecordsFiledInSeveralFolders) {
    UnitRecords units{{L"U1",
                       {Rec(L"a", {L"X"}), Rec(L"b", {L"Y"}), Rec(L"c", {L"x"}), Rec(L"d", {L"Z"}),
                        Rec(L"e", {L"z"})}}};
    std::map<std::wstring, size_t> folders{{L"a", 1}, {L"b", 2}, {L"c", 3}, {L"d", 0}, {L"e", 2}};
    std::vector<std::wstring> asked;
    SDuplicateQuery q;
    q.folders = true;
    q.folderCount = [&](const std::wstring& vun, const SLiteratureInfo& r) {
        EXPECT_EQ(vun, L"U1");
        asked.push_back(r.sLiterGuid);
        return folders.at(r.sLiterGuid);
    };
    // No condition: exactly the records in more than one folder, no comparison.
    EXPECT_EQ(Guids(Search(units, q)), (Names{{"b"}, {"c"}, {"e"}}));
    // With a condition a duplicate leaves the search before its folders are asked for.
    q.mask1 = kDupTitle;
    asked.clear();
    std::atomic<int32_t> stop{0};
    EXPECT_EQ(Guids(FindDuplicates(units, q, stop)), (Names{{"a", "c"}, {"b"}, {"d", "e"}}));
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"a", L"b", L"d"}));
}

TEST(DuplicateFinder, TheStopFlagEndsTheSearchWithWhatItFound) {
    UnitRecords units{{L"U1",
                       {Rec(L"a", {L"X"}), Rec(L"b", {L"x"}), Rec(L"c", {L"Y"}), Rec(L"d", {L"y"}),
                        Rec(L"e", {L"Z"}), Rec(L"f", {L"z"})}}};
    for (auto* find : {&FindDuplicates, &FindDuplicatesPlain}) {
        std::atomic<int32_t> stop{0};
        int calls = 0;
        SDuplicateQuery q;
        q.mask1 = kDupTitle;
        q.folders = true;
        // The second record asked for stops the search, as closing the dialog does.
        q.folderCount = [&](const std::wstring&, const SLiteratureInfo&) -> size_t {
            if (++calls == 2) stop = 1;
            return 0;
        };
        EXPECT_EQ(Guids((*find)(units, q, stop)), (Names{{"a", "b"}}));
        EXPECT_EQ(calls, 2);
        // A search asked to stop before it starts finds nothing.
        EXPECT_TRUE((*find)(units, q, stop).empty());
    }
}

TEST(DuplicateFinder, AbsurdFieldsAreCompared) {
    std::wstring longTitle(100000, L'題');
    std::wstring many;
    for (int i = 0; i < 5000; ++i) many += L"Author" + std::to_wstring(i) + L", A;";
    UnitRecords units{{L"U1",
                       {Rec(L"a", {longTitle, many}), Rec(L"b", {longTitle, L"Author4999, A"}),
                        Rec(L"c", {longTitle + L"x", L"Author1, A"})}}};
    SDuplicateQuery q;
    q.mask1 = kDupTitle | kDupAuthors;
    EXPECT_EQ(Guids(Search(units, q)), (Names{{"a", "b"}}));
}

// Random records from small vocabularies, so that every condition finds agreements: the
// bucketed search gives exactly the pairwise search's groups for every mask, with and without
// folder mode, also with copies of one record in a unit and across units.
TEST(DuplicateFinder, BucketedSearchEqualsThePairwiseScan) {
    std::mt19937 rng(44);
    const std::vector<std::wstring> titles{L"", L"Alpha", L"alpha", L"ALPHA ", L"Beta", L"beta"};
    const std::vector<std::wstring> authors{L"",         L"Smith, John", L"John Smith;Doe, Jane", L"Doe, Jane",
                                            L"张三;李四", L"李四",         L"张三 李四",             L";"};
    const std::vector<std::wstring> small{L"", L"1", L"5", L"05", L"x"};
    auto pick = [&](const std::vector<std::wstring>& v) { return v[rng() % v.size()]; };
    for (int round = 0; round < 30; ++round) {
        UnitRecords units;
        std::map<std::wstring, size_t> folders;
        for (int u = 0; u < 3; ++u) {
            const std::wstring vun = L"U" + std::to_wstring(rng() % 3);
            auto& list = units[vun];
            for (int i = 0; i < 12; ++i) {
                const std::wstring guid = L"g" + std::to_wstring(rng() % 25);
                list.push_back(Rec(guid, {pick(titles), pick(authors), pick(small), pick(small), pick(small), pick(small)},
                                   vun));
                folders[guid] = rng() % 3;
            }
        }
        for (int32_t mask = 0; mask < 64; ++mask) {
            const int32_t bits[] = {kDupTitle, kDupAuthors, kDupYear, kDupSource, kDupType, kDupFile};
            SDuplicateQuery q;
            for (int k = 0; k < 6; ++k) {
                if (mask & (1 << k)) q.mask1 |= bits[k];
            }
            q.folders = (round % 2) == 1;
            q.folderCount = [&](const std::wstring&, const SLiteratureInfo& r) { return folders[r.sLiterGuid]; };
            Search(units, q);
            if (HasFailure()) return;
        }
    }
}

}  // namespace
