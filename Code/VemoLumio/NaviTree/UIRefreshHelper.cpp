/*
 * Turns the navigation pane's queued requests into data reads and window messages that build or
 * correct its tree. Execute takes over a request, dispatches on its number and finishes by posting
 * requestDone. Building runs top down, because SendInsert returns the item under which the next
 * nodes go: a unit first, then its fixed note nodes, then folders, labels and counts. The threads
 * of the initial load share m_ctx and the switchboard, while each reads the node map of its own
 * unit. Records travel as heap objects whose ownership passes with the message.
 */
#include "Code/VemoLumio/NaviTree/UIRefreshHelper.h"

#include <ctime>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Code/VemoLumio/NaviTree/WndNaviTreePan.h"
#include "Common/Log/CxLog.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Common/Log/DetailLog.h"

// The ids are registered on the first call and kept in a function static, whose initialization C++
// makes safe between threads. Windows returns the same id for the same string, so sender and
// receiver agree as long as the texts match. The values are given by position and must stay in the
// order of the STreeMessages fields.
const STreeMessages& TreeMessages() {
    static const STreeMessages m{
        RegisterWindowMessageW(L"WM_TREEINSERT"),       RegisterWindowMessageW(L"WM_TREEUPDATE"),
        RegisterWindowMessageW(L"WM_GETTREEITEM"),      RegisterWindowMessageW(L"WM_TREEEXPEND"),
        RegisterWindowMessageW(L"WM_TREEOPENLASTREAD"), RegisterWindowMessageW(L"WM_ONEDITLABEL"),
        RegisterWindowMessageW(L"WM_ONDELETEVUN"),      RegisterWindowMessageW(L"VemoNaviTreeRequestDone"),
    };
    return m;
}

namespace {

constexpr wchar_t kSource[] = L"UIRefreshHelper";

// The arguments go on by value to a printf-style wide format, so strings are passed as c_str() and
// sizes are cast to int to match %d.
template <class... Args>
void Log(const wchar_t* method, const wchar_t* format, Args... args) {
    VEMO_LOG_AS(kSource, method, CXLOG_LEVEL_MESSAGE, format, args...);
}

int ThreadNumber() { return static_cast<int>(GetCurrentThreadId()); }

// These three labels are left out of the general label list and its counts; their counts are
// requested by name in UpdateNoteCounts. The comparison is exact, including case.
bool IsThesisLabel(const std::wstring& label) {
    return label == kThesisDomesticLabel || label == kThesisForeignLabel || label == kThesisBackgroundLabel;
}

// "%Y-%m-%d 00:00:00" of the day `daysBack` whole days before now, and 23:59:59 of today.
std::wstring DayStart(int daysBack) {
    std::time_t now = std::time(nullptr) - static_cast<std::time_t>(daysBack) * 86400;
    std::tm t{};
    localtime_r(&now, &t);
    // The formatted text has 19 characters plus the terminator, so 32 is enough.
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

// Uses find because operator[] is not available on a const map. A missing key and a node whose
// insertion failed both give nullptr, so callers need a single test.
HTREEITEM Node(const CRefreshWorker::NodeMap& nodes, int key) {
    auto it = nodes.find(key);
    return it == nodes.end() ? nullptr : it->second;
}

}  // namespace

// The context is borrowed, not owned, and must outlive the worker's use of it. Until it is set,
// and again after Terminate, Cancelled() returns true and the message helpers do nothing but free
// their records.
BOOL CRefreshWorker::Initialize(void* param) {
    m_ctx = static_cast<SRefreshContext*>(param);
    return TRUE;
}

void CRefreshWorker::Terminate(void*) { m_ctx = nullptr; }

// An id without a caption gives an empty text, so the node is still inserted and can act as a
// parent.
std::wstring CRefreshWorker::Caption(int id) const {
    auto it = m_ctx->captions.find(id);
    return it == m_ctx->captions.end() ? std::wstring() : it->second;
}

// ---- Messages ----------------------------------------------------------------------------------

HTREEITEM CRefreshWorker::SendInsert(HWND wnd, STreeInsertData* data, LPARAM lParam) {
    // The record is already owned here, so even the cancelled path has to free it.
    if (Cancelled()) {
        delete data;
        return nullptr;
    }
    // The result is nullptr after a cancel, a failed send or a timeout alike. After a timeout the
    // node may still appear later, but its handle is lost to this request, so callers leave out
    // everything below it.
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(wnd, TreeMessages().insert, reinterpret_cast<WPARAM>(data), lParam, SMTO_NORMAL,
                             kSendTimeoutMs, &result)) {
        // Timed out: the message is still queued and the pane frees the record when it comes to it.
        if (GetLastError() != ERROR_TIMEOUT) delete data;
        return nullptr;
    }
    return reinterpret_cast<HTREEITEM>(result);
}

// Only for messages that carry plain values such as item handles. The outcome of the post is
// ignored, so a heap record sent this way would leak on failure.
void CRefreshWorker::Post(HWND wnd, UINT msg, WPARAM w, LPARAM l) {
    if (!Cancelled()) PostMessageW(wnd, msg, w, l);
}

void CRefreshWorker::PostInsert(HWND wnd, STreeInsertData* data) {
    // The order of the test matters: when cancelled, nothing is posted and the record is freed.
    // After a successful post the record belongs to the pane and must not be touched again.
    if (Cancelled() || !PostMessageW(wnd, TreeMessages().insert, reinterpret_cast<WPARAM>(data), 0)) delete data;
}

void CRefreshWorker::PostUpdate(HWND wnd, const std::wstring& vun, const std::wstring& obj, int type, int op,
                                int value) {
    if (Cancelled()) return;
    // The record copies the strings, since the message is handled after this call has returned and
    // the caller's strings may be gone.
    auto* u = new STreeUpdateData{vun, obj, type, L"", value, op};
    if (!PostMessageW(wnd, TreeMessages().update, reinterpret_cast<WPARAM>(u), 0)) delete u;
}

HTREEITEM CRefreshWorker::GetTreeItem(HWND wnd, int kind, const std::wstring& vun, const std::wstring& obj) {
    if (Cancelled()) return nullptr;
    // The key lives on the heap rather than the stack because the pane may read it after the wait
    // here has timed out. Nullptr therefore means not found, not answered in time or cancelled,
    // and callers can't tell these apart.
    auto* key = new STreeItemKey{vun, obj};
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(wnd, TreeMessages().getItem, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(key),
                             SMTO_NORMAL, kSendTimeoutMs, &result)) {
        if (GetLastError() != ERROR_TIMEOUT) delete key;
        return nullptr;
    }
    return reinterpret_cast<HTREEITEM>(result);
}

// ---- Requests ----------------------------------------------------------------------------------

void CRefreshWorker::Execute(SRefreshRequest* request, void*, OVERLAPPED*) {
    if (!request) return;
    // Owns the request from here on, so it is freed on every way out, after the final post has
    // read hWnd.
    std::unique_ptr<SRefreshRequest> r(request);
    if (!Cancelled()) {
        switch (r->nRequest) {
            case eRefreshInitTree:
                ExecuteInitTree(r->hWnd, r->user, r->root, r->openLastRead);
                break;
            case eRefreshAddVun:
                ExecuteAddVun(*r);
                break;
            case eRefreshNoteConflict:
                ExecuteNoteConflict(r->hWnd, r->vunGuid);
                break;
            case eRefreshAddLiterature:
                ExecuteAddLiterature(r->hWnd, r->vunGuid, r->folderGuid);
                break;
            // The label nodes themselves are neither added nor removed here; just the numbers on
            // them and on the fixed note nodes are read again.
            case eRefreshNoteNodes:
                UpdateNoteCounts(r->vunGuid, r->user, r->hWnd);
                UpdateLabelCounts(r->vunGuid, r->user, r->hWnd);
                break;
            case eRefreshRecycleCounts:
                UpdateRecycleCounts(r->hWnd, r->user, r->binKind);
                break;
            case eRefreshRestoreItems:
                ExecuteRestoreFolder(*r);
                break;
            case eRefreshAddFolder:
                ExecuteAddFolder(*r);
                break;
            case eRefreshReloadVun:
                RemoveVunNode(r->hWnd, r->vunGuid);
                UpdateRecycleCounts(r->hWnd, r->user, -1);
                break;
            // An unknown number does no work but still reports requestDone below.
            default:
                break;
        }
    }
    // Always, so that the pane's count of running requests comes back to 0.
    PostMessageW(r->hWnd, TreeMessages().requestDone, 0, 0);
}

void CRefreshWorker::ExecuteInitTree(HWND wnd, const std::wstring& user, HTREEITEM root, int openLastRead) {
    constexpr wchar_t kMethod[] = L"CRefreshWorker::ExecuteInitTree";
    ISwitchboard* sb = m_ctx->sb;
    RecordList<SVunInfo> units;
    // A missing switchboard is treated like a failed request, so both end in the log line below.
    const int got = sb ? sb->GetAllVun(units, user, -1) : -1;
    if (got != 0) {
        Log(kMethod, L"GetAllVun: %d", got);
        return;
    }
    struct SOpen {
        std::shared_ptr<SVunInfo> vun;
        NodeMap nodes;
    };
    // Open units keep their node maps for the threads below. Closed units are held back so that
    // they follow the open ones: A open, B closed, C open gives A, C, B.
    std::vector<SOpen> open;
    std::vector<std::shared_ptr<SVunInfo>> closed;
    for (const auto& u : units) {
        if (!u || Cancelled()) continue;
        if (u->nIsClosed == 1) {
            closed.push_back(u);
            continue;
        }
        // Sent rather than posted, because the returned item is the parent of everything else in
        // the unit.
        HTREEITEM item =
            SendInsert(wnd, new STreeInsertData{u->sVunName, root, eItemVunOpened, u->sVunGuid, -1, u->sVunGuid, TVI_LAST});
        // Without a unit node there is nothing to attach to, so the unit gets no thread either.
        if (!item) continue;
        SOpen o{u, {{1, item}}};
        BuildNoteNodes(wnd, u->sVunGuid, o.nodes, item);
        if (u->nIsSync == 0) PostUpdate(wnd, u->sVunGuid, L"", eItemVunOpened, 5, 2);
        open.push_back(std::move(o));
    }
    for (const auto& u : closed)
        PostInsert(wnd, new STreeInsertData{u->sVunName, root, eItemVunClosed, u->sVunGuid, -1, u->sVunGuid, TVI_LAST});
    // Posted after the closed units, so the root is expanded when its children are already in
    // place.
    Post(wnd, TreeMessages().expand, reinterpret_cast<WPARAM>(root), 0);

    std::vector<std::thread> threads;
    threads.reserve(open.size());
    for (const SOpen& o : open) {
        // The thread keeps references to an element of `open` and to `user`. The vector must not
        // change from here on, and every thread must be joined before this method returns.
        threads.emplace_back([this, wnd, &o, &user] { LoadVunContent(wnd, o.vun->sVunGuid, user, o.nodes, false); });
        VEMO_DETAIL(kSource, kMethod, L"更新学习单元：%s 线程id:%d", o.vun->sVunName.c_str(),
                    static_cast<int>(threads.size()));
    }
    for (size_t i = 0; i < threads.size(); ++i) {
        VEMO_DETAIL(kSource, kMethod, L"等待线程：%d 结束", static_cast<int>(i + 1));
        threads[i].join();
        VEMO_DETAIL(kSource, kMethod, L"线程：%d 结束", static_cast<int>(i + 1));
    }
    VEMO_DETAIL(kSource, kMethod, L"更新完成");
    // Comes after the joins, when the threads have finished inserting folders, so that a node to
    // be opened can be found.
    if (openLastRead) Post(wnd, TreeMessages().openLastRead, 0, 0);
    UpdateRecycleCounts(wnd, user, -1);
}

void CRefreshWorker::BuildNoteNodes(HWND wnd, const std::wstring& vun, NodeMap& nodes, HTREEITEM unit) {
    struct SStep {
        int caption, kind, parentKey, key;
    };
    // Each row is caption id, item kind, key of the parent and key to store the new item under. A
    // parent's row must precede its children's: 5 comes before 6, 10, 12 and 18, and 12 before 13,
    // 14, 15 and 17.
    static constexpr SStep kSteps[] = {
        {40095, eItemNoteRoot, 1, 5},      {40096, eItemNoteThesis, 5, 6},     {40094, eItemNoteLabel, 6, 9},
        {40092, eItemNoteLabel, 6, 7},     {40093, eItemNoteLabel, 6, 8},      {40097, eItemNoteLabels, 5, 10},
        {40076, eItemNoteByTime, 5, 12},   {40085, eItemNoteImportant, 5, 18}, {40098, eItemNoteToday, 12, 13},
        {40099, eItemNoteWeek, 12, 14},    {40081, eItemNoteMonth, 12, 15},    {40077, eItemNoteByDate, 12, 17},
    };
    nodes[1] = unit;
    for (const SStep& s : kSteps) {
        HTREEITEM parent = Node(nodes, s.parentKey);
        // A failed insertion stores nullptr and so drops its whole branch. If node 12 fails, 13,
        // 14, 15 and 17 are skipped, while 18, whose parent is 5, is still inserted.
        if (!parent) continue;
        nodes[s.key] = SendInsert(wnd, new STreeInsertData{Caption(s.caption), parent, s.kind, vun,
                                                           s.kind == eItemNoteByDate ? -1 : 0, L"", TVI_LAST});
    }
}

// Fills a unit whose fixed nodes already stand in `nodes`. ExecuteInitTree passes check as false
// because it has just listed the units; ExecuteAddVun passes true, and the unit is read again and
// skipped if it can't be read or is closed.
void CRefreshWorker::LoadVunContent(HWND wnd, const std::wstring& vun, const std::wstring& user,
                                    const NodeMap& nodes, bool check) {
    ISwitchboard* sb = m_ctx->sb;
    if (!sb || Cancelled()) return;
    if (check) {
        std::shared_ptr<SVunInfo> unit;
        std::wstring current = ZySysUser::Instance().GetUser();
        if (current.empty()) current = user;
        if (sb->GetVun(unit, vun, current, -1, 0) != 0 || !unit || unit->nIsClosed == 1) return;
    }
    // The walk level by level starts with the unit's own guid as the folder, which marks the top
    // level. TVI_FIRST puts the folders ahead of the note root that BuildNoteNodes has already
    // added to the unit.
    if (!LoadFolderTree(wnd, Node(nodes, 1), vun, user)) InitLiteratureFolder(wnd, Node(nodes, 1), vun, vun, user, TVI_FIRST);
    int conflicts = 0;
    if (sb->GetNoteConflictCount(conflicts, vun) == 0 && conflicts > 0)
        PostInsert(wnd, new STreeInsertData{L"冲突的笔记", Node(nodes, 1), eItemNoteConflict, vun, conflicts, L"", TVI_LAST});
    BuildLabelNodes(wnd, Node(nodes, 10), vun, user);
    UpdateNoteCounts(vun, user, wnd);
}

// Inserts the sub-folders of `folder` below `parent` and calls itself for each. `first` places the
// first sub-folder, and each later one goes after its predecessor. Callers have checked the
// switchboard; a null parent ends the call before any request.
void CRefreshWorker::InitLiteratureFolder(HWND wnd, HTREEITEM parent, const std::wstring& folder,
                                          const std::wstring& vun, const std::wstring& user, HTREEITEM first) {
    constexpr wchar_t kMethod[] = L"CRefreshWorker::InitLiteratureFolder";
    ISwitchboard* sb = m_ctx->sb;
    if (!parent || Cancelled()) return;
    RecordList<SLiteratureFolder> folders;
    const int got = sb->GetLiteratureFolder(folders, vun, user, folder, -1);
    if (got != 0) {
        Log(kMethod, L"线程%d, vun:%s ,size:%d, %d \n", ThreadNumber(), vun.c_str(), static_cast<int>(folders.size()),
            got);
        return;
    }
    VEMO_DETAIL(kSource, kMethod, L"子文献夹数量：%d 线程：%d", static_cast<int>(folders.size()), ThreadNumber());
    HTREEITEM position = first;
    for (const auto& f : folders) {
        if (!f || Cancelled()) continue;
        VEMO_DETAIL(kSource, kMethod, L"添加文献夹：%s 线程：%d", f->sCategoryName.c_str(), ThreadNumber());
        HTREEITEM item =
            SendInsert(wnd, new STreeInsertData{f->sCategoryName, parent, eItemFolder, vun, 0, f->sCategoryGuid, position});
        // After a failed insertion the folder's own sub-folders are skipped, and `position` stays
        // at the last sibling that was inserted.
        if (!item) continue;
        position = item;
        InitLiteratureFolder(wnd, item, f->sCategoryGuid, vun, user, TVI_FIRST);
    }
    // The unit's own top level has no folder node to show a count.
    if (folder == vun) return;
    int count = 0;
    if (sb->GetLiteraNumFromCategory(count, user, folder) == 0) {
        VEMO_DETAIL(kSource, kMethod, L"文献夹文献数量：%d 线程：%d", count, ThreadNumber());
        PostUpdate(wnd, vun, folder, eItemFolder, 1, count);
    }
}

bool CRefreshWorker::LoadFolderTree(HWND wnd, HTREEITEM unit, const std::wstring& vun, const std::wstring& user) {
    constexpr wchar_t kMethod[] = L"CRefreshWorker::LoadFolderTree";
    ISwitchboard* sb = m_ctx->sb;
    // True here keeps the caller from falling back to the level-by-level walk, which would have
    // nothing to attach to or would be cancelled too.
    if (!unit || Cancelled()) return true;
    RecordList<SLiteratureFolder> folders;
    std::vector<int> counts;
    // folders and counts are parallel lists, read below with the same index. Lists of different
    // length can't be paired, so they count as no answer.
    if (sb->GetVunCategoryTree(folders, counts, vun, user) != 0 || counts.size() != folders.size()) return false;
    // Sub-folders by their parent, in the order received; keys compare without case, as the
    // data server compares them.
    std::unordered_map<std::wstring, std::vector<size_t>> children;
    // Stores indexes, not records, so that counts[i] stays reachable. The same NormGuid has to be
    // applied here and in the lookup below, or children would not be found.
    for (size_t i = 0; i < folders.size(); ++i)
        if (folders[i]) children[CWndNaviTreePan::NormGuid(folders[i]->sParentGuid)].push_back(i);
    struct SLevel {
        HTREEITEM parent;
        // Points into `children`, which is complete before the walk starts and isn't changed
        // during it, so the pointer stays valid.
        const std::vector<size_t>* folders;
        size_t next;
        HTREEITEM position;
    };
    std::vector<SLevel> levels;
    auto open = [&](const std::wstring& guid, HTREEITEM parent) {
        auto found = children.find(CWndNaviTreePan::NormGuid(guid));
        VEMO_DETAIL(kSource, kMethod, L"子文献夹数量：%d 线程：%d",
                    found == children.end() ? 0 : static_cast<int>(found->second.size()), ThreadNumber());
        if (found != children.end()) levels.push_back(SLevel{parent, &found->second, 0, TVI_FIRST});
    };
    // Depth first, as the level-by-level walk inserts; a folder is placed once even when the
    // parents of some folders form a loop.
    std::vector<bool> placed(folders.size(), false);
    open(vun, unit);
    while (!levels.empty() && !Cancelled()) {
        SLevel& level = levels.back();
        if (level.next == level.folders->size()) {
            levels.pop_back();
            continue;
        }
        const size_t i = (*level.folders)[level.next++];
        if (placed[i]) continue;
        placed[i] = true;
        const auto& f = folders[i];
        VEMO_DETAIL(kSource, kMethod, L"添加文献夹：%s 线程：%d", f->sCategoryName.c_str(), ThreadNumber());
        HTREEITEM item = SendInsert(
            wnd, new STreeInsertData{f->sCategoryName, level.parent, eItemFolder, vun, counts[i], f->sCategoryGuid,
                                     level.position});
        // The children are opened further down, so a folder that could not be inserted leaves out
        // its sub-folders as well.
        if (!item) continue;
        level.position = item;
        VEMO_DETAIL(kSource, kMethod, L"文献夹文献数量：%d 线程：%d", counts[i], ThreadNumber());
        open(f->sCategoryGuid, item);  // after the last use of `level`, which this may move
    }
    return true;
}

void CRefreshWorker::BuildLabelNodes(HWND wnd, HTREEITEM labels, const std::wstring& vun, const std::wstring& user) {
    ISwitchboard* sb = m_ctx->sb;
    if (!labels || Cancelled()) return;
    RecordList<SLabelInfo> all;
    if (sb->GetAllLabelInfo(all, vun, user, -1) != 0) return;
    for (const auto& label : all) {
        if (!label || IsThesisLabel(label->sLabelText) || Cancelled()) continue;
        int count = 0;
        // A label whose count can't be read still gets its node, with -1 in place of a number.
        if (sb->GetNoteNumByLabel(count, vun, user, label->sLabelText) != 0) count = -1;
        PostInsert(wnd, new STreeInsertData{label->sLabelText, labels, eItemNoteLabel, vun, count, L"", TVI_LAST});
    }
}

void CRefreshWorker::UpdateNoteCounts(const std::wstring& vun, const std::wstring& user, HWND wnd) {
    ISwitchboard* sb = m_ctx->sb;
    if (!sb || Cancelled()) return;
    // A count is posted only when its request answered; the value starts at 0.
    auto post = [&](int kind, int result, int count) {
        if (result == 0) PostUpdate(wnd, vun, L"", kind, 1, count);
    };
    int all = 0;
    // One request serves two nodes, since the root and the by-time node show the same total.
    const int r = sb->GetNoteNumByLiterGuid(all, vun, user, L"");
    post(eItemNoteRoot, r, all);
    post(eItemNoteByTime, r, all);
    int n = 0;
    post(eItemNoteThesis, sb->GetNoteNumBySysLabel(n, vun, user, 1), n);
    const std::pair<int, const wchar_t*> thesis[] = {
        {eItemNoteBackground, kThesisBackgroundLabel}, {eItemNoteDomestic, kThesisDomesticLabel},
        {eItemNoteForeign, kThesisForeignLabel}};
    for (const auto& [kind, label] : thesis) {
        n = 0;
        post(kind, sb->GetNoteNumByLabel(n, vun, user, label), n);
    }
    n = 0;
    post(eItemNoteLabels, sb->GetNoteNumBySysLabel(n, vun, user, 0), n);
    n = 0;
    post(eItemNoteImportant, sb->GetNoteNumByImportance(n, vun, user, 1), n);
    // The second number is how many days before today the range starts. With 6, on a Sunday, it
    // runs from Monday 00:00:00 to Sunday 23:59:59, which is seven calendar days; 29 gives thirty
    // and 0 just today.
    const std::pair<int, int> days[] = {{eItemNoteToday, 0}, {eItemNoteWeek, 6}, {eItemNoteMonth, 29}};
    for (const auto& [kind, back] : days) {
        n = 0;
        post(kind, sb->GetNoteNumByTime(n, vun, user, DayStart(back), TodayEnd()), n);
    }
}

// Corrects existing label nodes, addressed by their text, and adds none. A label whose request
// fails keeps the number it shows.
void CRefreshWorker::UpdateLabelCounts(const std::wstring& vun, const std::wstring& user, HWND wnd) {
    ISwitchboard* sb = m_ctx->sb;
    if (!sb || Cancelled()) return;
    RecordList<SLabelInfo> all;
    if (sb->GetAllLabelInfo(all, vun, user, -1) != 0) return;
    for (const auto& label : all) {
        if (!label || IsThesisLabel(label->sLabelText)) continue;
        int count = 0;
        if (sb->GetNoteNumByLabel(count, vun, user, label->sLabelText) == 0)
            PostUpdate(wnd, vun, label->sLabelText, eItemNoteLabel, 1, count);
    }
}

void CRefreshWorker::UpdateRecycleCounts(HWND wnd, const std::wstring& user, int kind) {
    ISwitchboard* sb = m_ctx->sb;
    if (!sb) return;
    auto one = [&](int bin) {
        int count = 0;
        // Starts as a failure, so a bin that matches no branch posts nothing.
        int r = -1;
        if (bin == eItemRecycleVun) r = sb->GetRecycleVunNum(count, user);
        else if (bin == eItemRecycleNote) r = sb->GetRecycleNoteNum(count, L"", user);
        else if (bin == eItemRecycleLiterature) r = sb->GetTrashNum(count, L"", user);
        if (r == 0) PostUpdate(wnd, L"", L"", bin, 1, count);
    };
    if (kind == -1) {
        for (int bin : {eItemRecycleVun, eItemRecycleNote, eItemRecycleLiterature}) one(bin);
    } else if (kind == eItemRecycleVun || kind == eItemRecycleNote || kind == eItemRecycleLiterature) {
        one(kind);
    }
}

// Returns the item after which the unit belongs, following the order of the data layer's list. For
// the list A, B, N, D and new unit N, it is B's item, or A's if B has no node, or TVI_LAST if
// neither has one. The caller has checked the switchboard.
HTREEITEM CRefreshWorker::GetVunInsertPos(HWND wnd, const std::wstring& vun, const std::wstring& user) {
    RecordList<SVunInfo> units;
    if (m_ctx->sb->GetAllVun(units, user, -1) != 0 || units.empty()) return TVI_LAST;
    // The list size stands for "not found".
    size_t at = units.size();
    for (size_t i = 0; i < units.size(); ++i)
        if (units[i] && units[i]->sVunGuid == vun) at = i;
    if (at == units.size()) return TVI_LAST;
    if (at == 0) return TVI_FIRST;
    if (at + 1 == units.size()) return TVI_LAST;
    // Counts from at - 1 down to 0; testing before the decrement keeps the unsigned index from
    // wrapping.
    for (size_t i = at; i-- > 0;) {
        if (!units[i]) continue;
        const int kind = units[i]->nIsClosed == 1 ? eItemVunClosed : eItemVunOpened;
        if (HTREEITEM item = GetTreeItem(wnd, kind, units[i]->sVunGuid, L"")) return item;
    }
    return TVI_LAST;
}

void CRefreshWorker::ExecuteAddVun(const SRefreshRequest& r) {
    if (!m_ctx->sb) return;
    HTREEITEM position = GetVunInsertPos(r.hWnd, r.vunGuid, r.user);
    HTREEITEM item = SendInsert(r.hWnd, new STreeInsertData{r.vunName, r.root, r.closed ? eItemVunClosed : eItemVunOpened,
                                                            r.vunGuid, -1, r.vunGuid, position});
    Post(r.hWnd, TreeMessages().expand, reinterpret_cast<WPARAM>(r.root), 0);
    // A closed unit is a single node without note nodes or folders, and without an item there is
    // no parent for them.
    if (r.closed || !item) return;
    NodeMap nodes;
    BuildNoteNodes(r.hWnd, r.vunGuid, nodes, item);
    if (r.sync == 0) PostUpdate(r.hWnd, r.vunGuid, L"", eItemVunOpened, 5, 2);
    // Mode 1 loads existing content. Mode 3 first asks the data layer to add a starting folder and
    // then goes on as mode 0, which expands the unit and opens its name for editing. Mode 0 reads
    // no counts, so the fixed nodes keep the values they were inserted with.
    switch (r.mode) {
        case 1:
            LoadVunContent(r.hWnd, r.vunGuid, r.user, nodes, true);
            UpdateRecycleCounts(r.hWnd, r.user, -1);
            break;
        case 3: {
            auto folder = std::make_shared<SLiteratureFolder>();
            folder->sCategoryName = L"要学习的文献";
            folder->sParentGuid = r.vunGuid;
            folder->sVunGuid = r.vunGuid;
            m_ctx->sb->AddCategory(folder, r.vunGuid, r.user, 1);
            [[fallthrough]];
        }
        case 0:
            Post(r.hWnd, TreeMessages().expand, reinterpret_cast<WPARAM>(item), 0);
            Post(r.hWnd, TreeMessages().editLabel, reinterpret_cast<WPARAM>(item), 0);
            break;
        default:
            break;
    }
}

void CRefreshWorker::ExecuteNoteConflict(HWND wnd, const std::wstring& vun) {
    int count = 0;
    if (!m_ctx->sb || m_ctx->sb->GetNoteConflictCount(count, vun) != 0 || count <= 0) return;
    // An existing conflict node just gets the new number, which avoids a second one. Otherwise a
    // node is added below the open unit; a unit without an open node gets nothing.
    if (GetTreeItem(wnd, eItemNoteConflict, vun, L"")) {
        PostUpdate(wnd, vun, L"", eItemNoteConflict, 1, count);
    } else if (HTREEITEM unit = GetTreeItem(wnd, eItemVunOpened, vun, L"")) {
        PostInsert(wnd, new STreeInsertData{L"冲突的笔记", unit, eItemNoteConflict, vun, count, L"", TVI_LAST});
    }
}

void CRefreshWorker::ExecuteAddLiterature(HWND wnd, const std::wstring& vun, const std::wstring& folder) {
    // Uses operation 3 with the value 1 instead of operation 1 with a total, so no count has to be
    // requested.
    if (GetTreeItem(wnd, eItemFolder, vun, folder)) PostUpdate(wnd, vun, folder, eItemFolder, 3, 1);
}

void CRefreshWorker::ExecuteRestoreFolder(const SRefreshRequest& r) {
    std::shared_ptr<SLiteratureFolder> f;
    if (!m_ctx->sb || m_ctx->sb->GetCategoryInfo(f, r.vunGuid, r.user, r.folderGuid, -1) != 0 || !f) return;
    HTREEITEM parent = GetTreeItem(r.hWnd, eItemFolder, f->sVunGuid, f->sParentGuid);
    if (!parent) return;
    HTREEITEM item = SendInsert(
        r.hWnd, new STreeInsertData{f->sCategoryName, parent, eItemFolder, r.vunGuid, 0, r.folderGuid, TVI_LAST}, 1);
    // Brings back the sub-folders too. Since the folder isn't the unit itself, the call ends by
    // posting its count, which replaces the 0 it was inserted with.
    if (item) InitLiteratureFolder(r.hWnd, item, r.folderGuid, r.vunGuid, r.user, TVI_LAST);
}

void CRefreshWorker::ExecuteAddFolder(const SRefreshRequest& r) {
    constexpr wchar_t kMethod[] = L"CRefreshWorker::ExecuteAddFolder";
    const auto& f = r.folder;
    if (!f) {
        Log(kMethod, L"ERROR Add Foleder");
        return;
    }
    // A top-level folder has the unit's guid as its parent: unit U with parent U looks for the
    // open unit node, unit U with parent F for a folder node. The test for an empty guid keeps two
    // empty values from passing as a match.
    const int kind = !f->sVunGuid.empty() && f->sVunGuid == f->sParentGuid ? eItemVunOpened : eItemFolder;
    HTREEITEM parent = GetTreeItem(r.hWnd, kind, f->sVunGuid, f->sParentGuid);
    if (!parent) {
        Log(kMethod, L"ERROR Add Foleder");
        return;
    }
    HTREEITEM item = SendInsert(
        r.hWnd, new STreeInsertData{f->sCategoryName, parent, eItemFolder, f->sVunGuid, 0, f->sCategoryGuid, TVI_LAST}, 1);
    if (r.startEditing && item) Post(r.hWnd, TreeMessages().editLabel, reinterpret_cast<WPARAM>(item), 0);
    // The user comes from the folder record, because this kind of request fills in just
    // startEditing and folder.
    UpdateRecycleCounts(r.hWnd, f->sUserId, eItemRecycleLiterature);
}

void CRefreshWorker::RemoveVunNode(HWND wnd, const std::wstring& vun) {
    if (Cancelled()) return;
    // A heap copy, since the pane may read the guid after a timed-out wait; it is freed here only
    // if the message was not delivered at all.
    auto* guid = new std::wstring(vun);
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(wnd, TreeMessages().deleteVun, 1, reinterpret_cast<LPARAM>(guid), SMTO_NORMAL,
                             kSendTimeoutMs, &result) &&
        GetLastError() != ERROR_TIMEOUT)
        delete guid;
}
