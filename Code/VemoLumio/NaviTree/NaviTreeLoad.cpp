/*
 * Fills the navigation tree synchronously from data server requests, one open unit at a time. The
 * fixed nodes must be inserted first, because LoadUnits hangs the units on the handles it is
 * given. Within a unit the note groupings are built before the folders, and their handles are kept
 * in a map that the label and count steps look up afterwards. A missing handle or a failed request
 * is skipped locally, so only a failed unit list ends the load early.
 */
#include "Code/VemoLumio/NaviTree/NaviTreeLoad.h"

#include <ctime>
#include <map>
#include <vector>

#include "Common/Log/CxLog.h"

namespace NaviTree {

using OwerDrawControl::CCtrlNaviTree;

namespace {

// An empty lookup function and a null answer both give an empty caption, so the node is still
// inserted, only without text.
std::wstring Text(const StringOf& stringOf, int id) {
    const wchar_t* s = stringOf ? stringOf(id) : nullptr;
    return s ? s : L"";
}

// These labels have fixed nodes of their own, so BuildLabelNodes uses this test to avoid placing
// them a second time among the user's labels.
bool IsThesisLabel(const std::wstring& label) {
    return label == kThesisDomesticLabel || label == kThesisForeignLabel || label == kThesisBackgroundLabel;
}

// "%Y-%m-%d %H:%M:%S" of 00:00:00 `daysBack` days before today, and of 23:59:59 today.
std::wstring DayStart(int daysBack) {
    // Only the local date of this moment is kept; the format string supplies the midnight time.
    // With daysBack 6 on the 20th the result is the 14th at 00:00:00.
    std::time_t now = std::time(nullptr) - static_cast<std::time_t>(daysBack) * 86400;
    std::tm t{};
    localtime_r(&now, &t);
    wchar_t buf[32];
    std::wcsftime(buf, 32, L"%Y-%m-%d 00:00:00", &t);
    return buf;
}
std::wstring TodayEnd() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    wchar_t buf[32];
    std::wcsftime(buf, 32, L"%Y-%m-%d 23:59:59", &t);
    return buf;
}

// The note nodes of one unit by the key of their kind (7, 8, 9 for the thesis labels).
using NoteNodes = std::map<int, HTREEITEM>;

// Returns the handles by key so that later steps reach a node without searching the tree. Key 1 is
// the unit's own node, the starting parent.
NoteNodes BuildNoteNodes(CCtrlNaviTree& tree, HTREEITEM unit, const std::wstring& vun, const StringOf& stringOf) {
    struct Step {
        int caption, kind, parentKey, key;
    };
    // Row order matters twice: a parent must stand before its children, because its handle is
    // looked up in the map filled so far, and siblings appear in row order, because each is
    // inserted last. The three thesis nodes share one kind, so only their keys 9, 7 and 8 tell
    // them apart.
    static constexpr Step kSteps[] = {
        {40095, eItemNoteRoot, 1, 5},      {40096, eItemNoteThesis, 5, 6},     {40094, eItemNoteLabel, 6, 9},
        {40092, eItemNoteLabel, 6, 7},     {40093, eItemNoteLabel, 6, 8},      {40097, eItemNoteLabels, 5, 10},
        {40076, eItemNoteByTime, 5, 12},   {40085, eItemNoteImportant, 5, 18}, {40098, eItemNoteToday, 12, 13},
        {40099, eItemNoteWeek, 12, 14},    {40081, eItemNoteMonth, 12, 15},    {40077, eItemNoteByDate, 12, 17},
    };
    NoteNodes nodes{{1, unit}};
    for (const Step& s : kSteps) {
        auto parent = nodes.find(s.parentKey);
        // A failed insertion leaves a null handle under its key, and this test then skips that
        // node's children. If key 12 fails, 13, 14, 15 and 17 are left out, while 18 still hangs
        // on 5.
        if (parent == nodes.end() || !parent->second) continue;
        // The by-date node starts at -1, which shows no number, because UpdateNoteCounts makes no
        // request for it. The others start at 0.
        nodes[s.key] = tree.InsertItem(Text(stringOf, s.caption), parent->second, s.kind, vun,
                                       s.kind == eItemNoteByDate ? -1 : 0, L"", TVI_LAST);
    }
    return nodes;
}

// Accepts a null item, so callers can pass the handle of a node that was never inserted. Only the
// record changes; nothing is redrawn here.
void SetCount(CCtrlNaviTree& tree, HTREEITEM item, int result, int count) {
    if (result != 0 || !item) return;  // a failed request leaves the node as it is
    if (SItemData* d = tree.GetItemData(item)) d->nCount = count;
}

void UpdateNoteCounts(CCtrlNaviTree& tree, const NoteNodes& nodes, ISwitchboard& sb, const std::wstring& vun,
                      const std::wstring& user) {
    auto node = [&](int key) {
        auto it = nodes.find(key);
        return it == nodes.end() ? nullptr : it->second;
    };
    int n = 0;
    // One request serves two nodes: the note root and the by-time grouping carry the same total.
    int r = sb.GetNoteNumByLiterGuid(n, vun, user, L"");
    SetCount(tree, node(5), r, n);
    SetCount(tree, node(12), r, n);
    n = 0;
    SetCount(tree, node(6), sb.GetNoteNumBySysLabel(n, vun, user, 1), n);
    // Pairs each node's map key with the label text used in its request, since the kind is the
    // same for all three.
    const std::pair<int, const wchar_t*> thesis[] = {
        {9, kThesisBackgroundLabel}, {7, kThesisDomesticLabel}, {8, kThesisForeignLabel}};
    for (const auto& [key, label] : thesis) {
        n = 0;
        SetCount(tree, node(key), sb.GetNoteNumByLabel(n, vun, user, label), n);
    }
    n = 0;
    SetCount(tree, node(10), sb.GetNoteNumBySysLabel(n, vun, user, 0), n);
    n = 0;
    SetCount(tree, node(18), sb.GetNoteNumByImportance(n, vun, user, 1), n);
    // The second number is how many days before today the range starts, and today is included: 0
    // is one day, 6 is seven days and 29 is thirty. These are rolling ranges, not calendar weeks
    // or months.
    const std::pair<int, int> days[] = {{13, 0}, {14, 6}, {15, 29}};
    for (const auto& [key, back] : days) {
        n = 0;
        SetCount(tree, node(key), sb.GetNoteNumByTime(n, vun, user, DayStart(back), TodayEnd()), n);
    }
}

void BuildLabelNodes(CCtrlNaviTree& tree, HTREEITEM labels, ISwitchboard& sb, const std::wstring& vun,
                     const std::wstring& user) {
    // The grouping node may have failed to insert; without it there is no parent for the labels,
    // so no request is made.
    if (!labels) return;
    RecordList<SLabelInfo> all;
    if (sb.GetAllLabelInfo(all, vun, user, -1) != 0) return;
    for (const auto& label : all) {
        if (!label || IsThesisLabel(label->sLabelText)) continue;
        int count = 0;
        // A failed count does not drop the label: it is reset to -1, whatever the request left in
        // it, and the node appears without a number.
        if (sb.GetNoteNumByLabel(count, vun, user, label->sLabelText) != 0) count = -1;
        tree.InsertItem(label->sLabelText, labels, eItemNoteLabel, vun, count, L"", TVI_LAST);
    }
}

// The folders below `parent` (the unit's GUID at its top), one level at a time: all folders of
// a level are placed (first at `after`, each following the one before) with their counts,
// then the next level below each of them.
void LoadFolders(CCtrlNaviTree& tree, HTREEITEM parentItem, const std::wstring& parent, const std::wstring& vun,
                 ISwitchboard& sb, const std::wstring& user, HTREEITEM after) {
    // Pairs the node to insert under with the GUID to ask for, so the next level needs no lookup
    // in the tree.
    struct Pending {
        HTREEITEM item;
        std::wstring guid;
    };
    std::vector<Pending> level{{parentItem, parent}};
    bool top = true;
    while (!level.empty()) {
        std::vector<Pending> next;
        for (const Pending& p : level) {
            RecordList<SLiteratureFolder> folders;
            const int r = sb.GetLiteratureFolder(folders, vun, user, p.guid, -1);
            if (r != 0) {
                CxLog::Instance().WriteFormat(L"UIRefreshHelper", L"CRefreshWorker::InitLiteratureFolder", __LINE__,
                                              CXLOG_LEVEL_MESSAGE, L"vun:%s ,size:%d, %d", vun.c_str(),
                                              static_cast<int>(folders.size()), r);
                // Only the branch below this folder is lost; its siblings on the same level are
                // still read.
                continue;
            }
            // On the top level the caller's position puts folders ahead of nodes already under the
            // unit. Deeper folders have just been created and have no children, so appending is
            // enough.
            HTREEITEM position = top ? after : TVI_LAST;
            for (const auto& f : folders) {
                if (!f) continue;
                int count = -1;
                if (sb.GetLiteraNumFromCategory(count, user, f->sCategoryGuid) != 0) count = -1;
                HTREEITEM item = tree.InsertItem(f->sCategoryName, p.item, eItemFolder, vun, count, f->sCategoryGuid,
                                                 position);
                if (!item) continue;
                // Each folder goes after the one before it. Keeping TVI_FIRST for all of them
                // would turn A, B, C into C, B, A.
                position = item;
                next.push_back({item, f->sCategoryGuid});
            }
        }
        // The loop ends once a whole level has produced no folder nodes.
        level = std::move(next);
        top = false;
    }
}

}  // namespace

SFixedNodes InsertFixedNodes(CCtrlNaviTree& tree, const StringOf& stringOf) {
    SFixedNodes n;
    n.vunRoot = tree.InsertItem(L"学习单元", TVI_ROOT, eItemVunRoot, L"", -1, L"", TVI_LAST);
    n.tempRead = tree.InsertItem(Text(stringOf, 40084), TVI_ROOT, eItemTempRead, kTempReadGuid, -1, kTempReadGuid,
                                 TVI_LAST);
    n.browserImport = tree.InsertItem(Text(stringOf, 40087), TVI_ROOT, eItemBrowserImport, kBrowserImportGuid, -1,
                                      kBrowserImportGuid, TVI_LAST);
    n.recycleRoot = tree.InsertItem(L"回收站", TVI_ROOT, eItemRecycleRoot, L"", -1, L"", TVI_LAST);
    // The three bins need this parent; if it failed, their handles stay null and SetCount later
    // ignores them.
    if (n.recycleRoot) {
        n.recycleVun = tree.InsertItem(Text(stringOf, 40108), n.recycleRoot, eItemRecycleVun, L"", 0, L"", TVI_LAST);
        n.recycleLiterature =
            tree.InsertItem(Text(stringOf, 40082), n.recycleRoot, eItemRecycleLiterature, L"", 0, L"", TVI_LAST);
        n.recycleNote = tree.InsertItem(Text(stringOf, 40079), n.recycleRoot, eItemRecycleNote, L"", 0, L"", TVI_LAST);
    }
    if (n.vunRoot) tree.Expand(n.vunRoot);
    return n;
}

// Nothing is cleared first, so a second call on the same tree would append the units again.
int LoadUnits(CCtrlNaviTree& tree, const SFixedNodes& fixed, ISwitchboard& sb, const std::wstring& user,
              const StringOf& stringOf) {
    RecordList<SVunInfo> units;
    const int r = sb.GetAllVun(units, user, -1);
    if (r != 0) {
        CxLog::Instance().WriteFormat(L"UIRefreshHelper", L"CRefreshWorker::ExecuteInitTree", __LINE__,
                                      CXLOG_LEVEL_MESSAGE, L"GetAllVun: %d", r);
        return r;
    }
    // Closed units are held back because every unit is appended at the end; a second pass is what
    // puts them after all open ones.
    std::vector<std::shared_ptr<SVunInfo>> closed;
    for (const auto& u : units) {
        if (!u) continue;
        if (u->nIsClosed) {
            closed.push_back(u);
            continue;
        }
        HTREEITEM item = tree.InsertItem(u->sVunName, fixed.vunRoot, eItemVunOpened, u->sVunGuid, -1, u->sVunGuid,
                                         TVI_LAST);
        if (!item) continue;
        // The groupings must exist before LoadFolders runs, whose TVI_FIRST then places the
        // folders above them.
        const NoteNodes notes = BuildNoteNodes(tree, item, u->sVunGuid, stringOf);
        if (!u->nIsSync)
            if (SItemData* d = tree.GetItemData(item)) d->nState = 2;
        // The unit's GUID is passed twice: as the parent of the top-level folders and as the unit
        // that owns them all.
        LoadFolders(tree, item, u->sVunGuid, u->sVunGuid, sb, user, TVI_FIRST);
        int conflicts = 0;
        // The conflict node exists only for a count above zero, and being appended it follows both
        // the folders and the note root.
        if (sb.GetNoteConflictCount(conflicts, u->sVunGuid) == 0 && conflicts > 0)
            tree.InsertItem(L"冲突的笔记", item, eItemNoteConflict, u->sVunGuid, conflicts, L"", TVI_LAST);
        // Key 10 is absent when the note root could not be inserted; the null passed then makes
        // BuildLabelNodes return at once.
        auto labels = notes.find(10);
        BuildLabelNodes(tree, labels == notes.end() ? nullptr : labels->second, sb, u->sVunGuid, user);
        UpdateNoteCounts(tree, notes, sb, u->sVunGuid, user);
    }
    for (const auto& u : closed)
        tree.InsertItem(u->sVunName, fixed.vunRoot, eItemVunClosed, u->sVunGuid, -1, u->sVunGuid, TVI_LAST);
    int n = 0;
    SetCount(tree, fixed.recycleVun, sb.GetRecycleVunNum(n, user), n);
    n = 0;
    SetCount(tree, fixed.recycleNote, sb.GetRecycleNoteNum(n, L"", user), n);
    n = 0;
    SetCount(tree, fixed.recycleLiterature, sb.GetTrashNum(n, L"", user), n);
    // InsertFixedNodes expanded this node while it was still empty; it is expanded again now that
    // the units are under it.
    if (fixed.vunRoot) tree.Expand(fixed.vunRoot);
    return 0;
}

}  // namespace NaviTree
