/*
 * Looks up an item kind's caption, icon and view by direct indexing instead of a search. Each row
 * of the kinds table names its kind in nType, and a compile-time pass over the rows fills a second
 * table of pointers with one slot per kind number. ItemKindOf checks the range and reads that
 * slot, so the order of the rows has no effect on the result.
 */
#include "Code/VemoLumio/NaviTree/ItemData.h"

#include <array>

namespace {

// One row per kind: caption (skin string or fixed text), icon, view, whether it is a tree node.
constexpr SItemKind kKinds[] = {
    {eItemVunRoot, 0, L"学习单元", L"@50089", 7, true},
    {eItemVunOpened, 0, nullptr, L"@52102", 1, true},
    {eItemVunClosed, 0, nullptr, L"@52103", 14, true},
    {eItemFolder, 0, nullptr, L"@50023", 1, true},
    {eItemLiterature, 0, nullptr, L"@50030", 0, false},
    {eItemNoteRoot, 40095, nullptr, L"@50025", 3, true},
    {eItemNoteThesis, 40096, nullptr, L"@50026", 3, true},
    {eItemNoteDomestic, 40092, nullptr, nullptr, -1, false},
    {eItemNoteForeign, 40093, nullptr, nullptr, -1, false},
    {eItemNoteBackground, 40094, nullptr, nullptr, -1, false},
    {eItemNoteLabels, 40097, nullptr, L"@50026", 3, true},
    {eItemNoteLabel, 0, nullptr, L"@50072", 3, true},
    {eItemNoteByTime, 40076, nullptr, L"@50027", 3, true},
    {eItemNoteToday, 40098, nullptr, L"@50072", 3, true},
    {eItemNoteWeek, 40099, nullptr, L"@50072", 3, true},
    {eItemNoteMonth, 40081, nullptr, L"@50072", 3, true},
    {eItemNoteByDate, 40077, nullptr, L"@50072", 3, true},
    {eItemNoteImportant, 40085, nullptr, L"@50094", 3, true},
    {eItemRecycleRoot, 0, L"回收站", L"@50028", 9, true},
    {eItemRecycleNote, 40079, nullptr, L"@50072", 3, true},
    {eItemRecycleVun, 40108, nullptr, L"@50072", 6, true},
    {eItemRecycleLiterature, 40082, nullptr, L"@50072", 2, true},
    {eItemTempRead, 40084, nullptr, L"@50088", 1, true},
    {eItemThesisReport, 0, nullptr, L"@50084", 4, false},
    {eItemScholarSearch, 0, nullptr, L"@50099", 8, false},
    {eItemCompareRead, 0, L"对比阅读", nullptr, -1, false},
    {eItemNoteConflict, 0, L"冲突的笔记", L"@50604", 3, true},
    {eItemNaviTab, 0, L"功能导航", nullptr, -1, false},
    {eItemBrowserImport, 40087, nullptr, L"@52100", 1, true},
    {eItemGlobalSearch, 0, L"检索", nullptr, 15, false},
    {eItemMindMap, 0, L"思维导图", nullptr, 16, false},
};

// The size is the highest kind number plus one (32 + 1), not the number of rows. A kind numbered
// 33 would need a larger array; until then, evaluating kIndex at compile time rejects the
// out-of-range slot.
constexpr std::array<const SItemKind*, 33> Index() {
    std::array<const SItemKind*, 33> rows{};
    // Two rows with the same nType would compile, and the later one would win.
    for (const SItemKind& k : kKinds) rows[static_cast<size_t>(k.nType)] = &k;
    return rows;
}
constexpr auto kIndex = Index();

}  // namespace

const SItemKind* ItemKindOf(int type) {
    // The sign is tested before the cast, because -1 as size_t would become a huge index.
    if (type < 0 || type >= static_cast<int>(kIndex.size())) return nullptr;
    return kIndex[static_cast<size_t>(type)];
}
