/*
 * Moves literature and folders into the recycle bin, restores them, and deletes bin items or whole
 * units for good, one server request after another. An operation builds a CBatch, which checks for
 * a stop, records the server's answers and reports progress; a failed item does not end the batch.
 * Deletions for good add CFileCleanUp: file paths are collected before the delete request, and
 * after its success the files that no filed record names go to the trash. Its list of filed paths
 * is read once and serves the whole batch.
 */
#include "Code/VemoLumio/Views/RecycleOperations.h"

#include <algorithm>
#include <cwctype>

#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Code/VemoLumio/Panes/DelFileTip.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Log/CxLog.h"
#include "Header/Switchboard/ZySysUser.h"

namespace {

// A batch of `total` items: reports, records and stops as the header says.
class CBatch {
public:
    // The context is kept by reference and must outlive the batch. The total serves the percentage
    // alone; it does not limit how many items are recorded.
    CBatch(const SBatchContext& ctx, int total) : m_ctx(ctx), m_total(total) {}

    // False (and the outcome marked stopped) once the running flag is 0.
    bool GoOn() {
        if (m_ctx.Running()) return true;
        out.stopped = true;
        return false;
    }
    void Succeeded(const std::wstring& item) {
        ++out.done;
        out.succeeded.push_back(item);
        Report();
    }
    // A failure without a name is listed under its GUID, so the list of failures has no blank
    // entry.
    void Failed(const std::wstring& item, const std::wstring& name, int code) {
        SBatchFailure f;
        f.item = item;
        f.name = name.empty() ? item : name;
        f.code = code;
        f.text = m_ctx.sb.GetErrorText(static_cast<uint32_t>(code));
        CXLOG_MSG(L"batch item %s failed %d(%x)", item.c_str(), code, code);
        out.failures.push_back(std::move(f));
        Report();
    }
    // The outcome of one request for the item.
    void Record(const std::wstring& item, int code, const std::function<std::wstring()>& name) {
        // The name comes as a function because finding it can cost another server request; it is
        // called for a failure, not for a success.
        if (code == 0) Succeeded(item);
        else Failed(item, name ? name() : L"", code);
    }

    SBatchOutcome out;

private:
    void Report() {
        if (!m_ctx.progress) return;
        // A batch of one reports 99 directly. The percentage follows the processed items, the
        // second argument the successes.
        m_ctx.progress(m_total == 1 ? 99 : BatchPercent(out.Processed(), m_total), out.done);
    }
    const SBatchContext& m_ctx;
    int m_total;
};

std::wstring Normalised(std::wstring path) {
    std::replace(path.begin(), path.end(), L'\\', L'/');
    std::wstring out;
    for (size_t i = 0; i < path.size(); ++i)
        if (!(path[i] == L'/' && !out.empty() && out.back() == L'/')) out += path[i];
    while (out.size() > 1 && out.back() == L'/') out.pop_back();
    return out;
}

// Compares whole path parts, so a/../b is found and a..b is not. The last part ends at
// path.size(); start then lies beyond the size and the loop ends.
bool HasDotDot(const std::wstring& path) {
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find(L'/', start), path.size());
        if (path.compare(start, end - start, L"..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

// A folder that cannot be read gives an empty name, which CBatch::Failed replaces with the GUID.
std::wstring FolderNameOf(const SBatchContext& ctx, const std::wstring& vun, const std::wstring& folder) {
    std::shared_ptr<SLiteratureFolder> f;
    if (ctx.sb.GetCategoryInfo(f, vun, ctx.user, folder, -1) == 0 && f) return f->sCategoryName;
    return L"";
}

std::wstring UnitNameOf(const SBatchContext& ctx, const std::wstring& vun) {
    std::shared_ptr<SVunInfo> v;
    if (ctx.sb.GetVun(v, vun, ctx.user, -1, 1) == 0 && v) return v->sVunName;
    return L"";
}

// The name of a bin item: the title of a literature link, the name of a folder.
std::wstring BinItemName(const SBatchContext& ctx, const std::wstring& vun, const STrash& item) {
    return item.nType == 1 ? LiteratureTitle(ctx, vun, item.sLiterGuid) : FolderNameOf(ctx, vun, item.sCategoryGuid);
}

// The bin requests take a literature by the GUID of its link in a folder, not by the GUID of the
// literature; a folder goes by its own GUID.
std::wstring BinItemKey(const STrash& item) { return item.nType == 1 ? item.sCategoryLiteraGuid : item.sCategoryGuid; }

// The full-text files a deletion for good concerns, and their clean-up afterwards.
class CFileCleanUp {
public:
    explicit CFileCleanUp(const SBatchContext& ctx) : m_ctx(ctx) {}

    // Read again for every item, so a change of the setting during a batch counts.
    bool Wanted() const { return GetDeleteFileSetting(0) == 1; }

    // Goes by the GUIDs the item carries, not by nType: a folder GUID alone stands for the
    // literature of that folder, a literature GUID for that one record, and neither gives no
    // files. It has to run before the delete request, while the records can still be asked for
    // their paths.
    std::vector<SFileRef> OfBinItem(const std::wstring& vun, const STrash& item) {
        std::vector<SFileRef> refs;
        if (item.sLiterGuid.empty() && !item.sCategoryGuid.empty()) {
            AddFolder(refs, vun, item.sCategoryGuid, -1, -1);
        } else if (!item.sLiterGuid.empty()) {
            AddLiterature(refs, vun, item.sLiterGuid, -1, -1);
        }
        return refs;
    }
    std::vector<SFileRef> OfUnit(const std::wstring& vun) {
        std::vector<SFileRef> refs;
        AddFolder(refs, vun, L"", 0x200, 0);
        return refs;
    }
    // The unit's folder of the sync tree, asked before the unit is gone.
    std::wstring UnitFolder(const std::wstring& vun) {
        std::wstring folder;
        // A failed request gives an empty folder, for which Run does nothing: without the folder
        // no file can be shown to belong to the unit.
        if (m_ctx.sb.GetLiteratureFileFolder(folder, vun, m_ctx.user) != 0) folder.clear();
        return Normalised(folder);
    }

    // After the delete succeeded: every file inside the unit's folder that no record filed
    // anywhere still names goes to the trash; `wholeFolder` (a unit deleted for good) trashes
    // the unit's folder itself when all its collected files are free.
    void Run(const std::wstring& vun, const std::wstring& unitFolder, const std::vector<SFileRef>& refs,
             bool wholeFolder) {
        // References are also missing when the setting is off or no paths were found. The unit's
        // folder then stays, even with `wholeFolder`.
        if (unitFolder.empty() || refs.empty()) return;
        ReadFiledPaths();
        // A unit deleted for good files nothing any more.
        if (wholeFolder) m_filed.erase(vun);
        std::vector<std::wstring> free;
        // One file that has to stay clears this, and the folder stays with it. Of three collected
        // files with one still filed elsewhere, the other two are trashed singly.
        bool allFree = true;
        for (const SFileRef& r : refs) {
            const std::wstring path = Normalised(r.path);
            if (path.empty()) continue;
            // A record can name a file outside the unit's folder, and such a file is kept. The
            // comparison is exact in letter case, so a folder spelled differently also counts as
            // outside.
            if (!IsPathInside(path, unitFolder)) {
                CXLOG_MSG(L"file %s is outside the unit's folder %s: kept", path.c_str(), unitFolder.c_str());
                allFree = false;
                continue;
            }
            if (StillFiled(path)) {
                allFree = false;
                continue;
            }
            free.push_back(path);
        }
        if (wholeFolder && allFree) {
            // A folder already gone from the disk is passed over.
            if (GetFileAttributesW(unitFolder.c_str()) != INVALID_FILE_ATTRIBUTES) CGlobalRes::Instance().Recycle(unitFolder, 0);
            return;
        }
        // Several records can name one file. Sorting brings equal paths together, so that unique
        // leaves one of them and the file is trashed once.
        std::sort(free.begin(), free.end());
        free.erase(std::unique(free.begin(), free.end()), free.end());
        for (const std::wstring& path : free)
            if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) CGlobalRes::Instance().Recycle(path, 0);
    }

private:
    void AddLiterature(std::vector<SFileRef>& refs, const std::wstring& vun, const std::wstring& liter, int m1, int m2) {
        std::shared_ptr<SLiteratureInfo> r;
        if (m_ctx.sb.GetLiteratureInfo(r, vun, m_ctx.user, liter, m1, m2) == 0 && r && !r->sPath.empty())
            refs.push_back({liter, r->sPath});
    }
    void AddFolder(std::vector<SFileRef>& refs, const std::wstring& vun, const std::wstring& folder, int m1, int m2) {
        std::vector<std::wstring> guids;
        // If the list cannot be read, no references are added and the files of this folder stay on
        // the disk.
        if (m_ctx.sb.GetLiteratureOfCategoryContainRecycle(guids, vun, m_ctx.user, folder, 1) != 0) return;
        for (const auto& g : guids) AddLiterature(refs, vun, g, m1, m2);
    }
    // The file paths of the records filed in a folder of each of the user's units: the open
    // and closed ones, the built-in ones and those in the unit bin (which may come back).
    // Read once per batch: deleting bin items or units for good files nothing anew.
    void ReadFiledPaths() {
        if (m_read) return;
        // Set before the requests, so a failed read is not tried again: m_unknown then holds for
        // the rest of the batch.
        m_read = true;
        RecordList<SVunInfo> open, recycled;
        // Both lists are needed. With one missing, a file could still be filed in a unit that was
        // not looked at.
        if (m_ctx.sb.GetAllVun(open, m_ctx.user, -1) != 0 || m_ctx.sb.GetAllRecycleVun(recycled, m_ctx.user, -1) != 0) {
            CXLOG_MSG(L"the units of %s cannot be read: no file is trashed", m_ctx.user.c_str());
            m_unknown = true;
            return;
        }
        std::vector<std::wstring> units;
        for (const auto* list : {&open, &recycled})
            for (const auto& v : *list)
                if (v && !v->sVunGuid.empty()) units.push_back(v->sVunGuid);
        // Added whatever the two lists hold. A unit named twice does no harm, as its paths go into
        // the same set again.
        units.push_back(kTempReadGuid);
        units.push_back(kBrowserImportGuid);
        for (const auto& u : units) {
            RecordList<SLiteratureInfo> records;
            // A single unreadable unit is enough to keep the files of the whole batch, because a
            // file filed there could not be recognised.
            if (m_ctx.sb.GetLiteratureOfCategory(records, u, m_ctx.user, L"", 512, 0) != 0) {
                CXLOG_MSG(L"the records of unit %s cannot be read: no file is trashed", u.c_str());
                m_unknown = true;
                continue;
            }
            std::set<std::wstring>& paths = m_filed[u];
            for (const auto& r : records)
                if (r && !r->sPath.empty()) paths.insert(PathKey(r->sPath));
        }
    }
    // Some filed record names the file (letter case aside), or the records could not be read.
    bool StillFiled(const std::wstring& path) const {
        // Not knowing counts as filed, so in doubt the file is kept.
        if (m_unknown) return true;
        const std::wstring key = PathKey(path);
        for (const auto& [unit, paths] : m_filed)
            if (paths.count(key)) return true;
        return false;
    }
    // Windows file names ignore letter case, so stored and tested paths are both lowered:
    // D:\Lib\A.pdf and d:/lib/a.PDF give the same key.
    static std::wstring PathKey(const std::wstring& path) {
        std::wstring key = Normalised(path);
        std::transform(key.begin(), key.end(), key.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
        return key;
    }

    const SBatchContext& m_ctx;
    bool m_read = false, m_unknown = false;
    std::map<std::wstring, std::set<std::wstring>> m_filed;
};

// Adds up the keys of the units: one with 2 and one with 3 give a batch total of 5.
int CountSelection(const GridKeyMap& selection) {
    int n = 0;
    for (const auto& [unit, keys] : selection) n += static_cast<int>(keys.size());
    return n;
}

}  // namespace

// Empty when the request fails or brings no record; a failure is then listed under its GUID.
std::wstring LiteratureTitle(const SBatchContext& ctx, const std::wstring& vun, const std::wstring& liter) {
    std::shared_ptr<SLiteratureInfo> r;
    if (ctx.sb.GetLiteratureInfo(r, vun, ctx.user, liter, 2, 0) == 0 && r) return r->sTitle;
    return L"";
}

// The running flag is handed on as a pointer, so that a stop set during the batch is seen. The
// variable must stay alive as long as the context is used.
SBatchContext SBatchContext::Current(ProgressFn progress, const volatile LONG* running) {
    return SBatchContext{ISwitchboard::Instance(), ZySysUser::Instance().GetUser(), std::move(progress), running};
}

// 1 of 3 gives 33; 3 of 3 would give 100 and is cut to 99. A total of 0 returns 99 without
// dividing, and the double keeps the multiplication by 100 from overflowing an int.
int BatchPercent(int processed, int total) {
    if (total <= 0) return 99;
    const int percent = static_cast<int>(static_cast<double>(processed) * 100.0 / total);
    return std::min(percent, 99);
}

bool IsPathInside(const std::wstring& path, const std::wstring& folder) {
    const std::wstring p = Normalised(path), f = Normalised(folder);
    // The length test excludes the folder itself. A .. part in either path is refused, because it
    // could lead out of the folder although the beginning still matches.
    if (f.empty() || p.size() <= f.size() + 1 || HasDotDot(p) || HasDotDot(f)) return false;
    // The slash tells neighbours with a common beginning apart: C:/lib/u12/a.pdf agrees with the
    // folder C:/lib/u1 over 9 characters, but position 9 holds a 2.
    return p.compare(0, f.size(), f) == 0 && p[f.size()] == L'/';
}

// A batch of one: the outcome holds one success or one failure, or is marked stopped and holds
// neither.
SBatchOutcome DeleteOneLiterature(const SBatchContext& ctx, const std::wstring& vunGuid, const std::wstring& literGuid,
                                  const std::wstring& folderGuid) {
    CBatch batch(ctx, 1);
    if (!batch.GoOn()) return batch.out;
    batch.Record(literGuid, ctx.sb.DeleteLiterature(literGuid, vunGuid, ctx.user, folderGuid, 1),
                 [&] { return LiteratureTitle(ctx, vunGuid, literGuid); });
    return batch.out;
}

SBatchOutcome DeleteLiteratureFromUnit(const SBatchContext& ctx, const std::wstring& vunGuid,
                                       const std::wstring& literGuid) {
    CBatch batch(ctx, 1);
    if (!batch.GoOn()) return batch.out;
    std::vector<std::wstring> folders;
    // A delete request concerns one folder, so the folders that hold the literature are listed
    // first. An empty list is made an error; otherwise the loop would do nothing and the item
    // would count as deleted.
    int rc = ctx.sb.GetVunAllContainedCategory(folders, vunGuid, ctx.user, literGuid, 0);
    if (rc == 0 && folders.empty()) rc = SWB_ERR_FOLDER_NOT_EXIST;
    // Keeps the first error while the loop goes on: if the second of three folders fails, the
    // third is still tried, and the single recorded item carries the second one's code.
    int first = rc;
    if (rc == 0)
        for (const std::wstring& folder : folders)
            if (const int one = ctx.sb.DeleteLiterature(literGuid, vunGuid, ctx.user, folder, 1); one != 0 && first == 0)
                first = one;
    batch.Record(literGuid, first, [&] { return LiteratureTitle(ctx, vunGuid, literGuid); });
    return batch.out;
}

SBatchOutcome DeleteFolderToRecycle(const SBatchContext& ctx, const std::wstring& vunGuid,
                                    const std::wstring& folderGuid) {
    CBatch batch(ctx, 1);
    if (!batch.GoOn()) return batch.out;
    // Read before the request, so that the name in a failure does not depend on what the request
    // did to the folder.
    const std::wstring name = FolderNameOf(ctx, vunGuid, folderGuid);
    batch.Record(folderGuid, ctx.sb.DeleteCategoryByGuid(folderGuid, vunGuid, ctx.user, 1), [&] { return name; });
    return batch.out;
}

SBatchOutcome DeleteSelectLiterature(const SBatchContext& ctx, const GridKeyMap& selection) {
    CBatch batch(ctx, CountSelection(selection));
    CFileCleanUp files(ctx);
    for (const auto& [vun, keys] : selection) {
        // Asked once for a unit, before its items are deleted, and then used for the clean-up
        // after them.
        const std::wstring unitFolder = files.UnitFolder(vun);
        for (const std::wstring& key : keys) {
            if (!batch.GoOn()) return batch.out;
            std::vector<SFileRef> refs;
            // The references are collected while the item is still in the bin. With the setting
            // off they stay empty, and Run returns at once.
            if (files.Wanted()) {
                std::shared_ptr<STrash> item;
                if (ctx.sb.GetRecycleInfo(item, vun, ctx.user, key, -1) == 0 && item) refs = files.OfBinItem(vun, *item);
            }
            const int rc = ctx.sb.DeleteRecycleItem(key, vun, ctx.user);
            batch.Record(key, rc, [&] {
                std::shared_ptr<STrash> item;
                return ctx.sb.GetRecycleInfo(item, vun, ctx.user, key, -1) == 0 && item ? BinItemName(ctx, vun, *item)
                                                                                        : L"";
            });
            if (rc == 0) files.Run(vun, unitFolder, refs, false);
        }
    }
    return batch.out;
}

SBatchOutcome DeleteAllLiteratureFromRecycle(const SBatchContext& ctx, const std::vector<std::wstring>& units) {
    // The bins are read before the first delete because the batch needs its total. A bin that is
    // empty or cannot be read is passed over without being recorded as a failure. The map puts the
    // units in GUID order, whatever the order of `units`.
    std::map<std::wstring, RecordList<STrash>> bins;
    int total = 0;
    for (const auto& vun : units) {
        RecordList<STrash> items;
        if (ctx.sb.GetMultiRecycleInfo(items, vun, ctx.user, -1) != 0 || items.empty()) continue;
        total += static_cast<int>(items.size());
        bins[vun] = std::move(items);
    }
    CBatch batch(ctx, total);
    CFileCleanUp files(ctx);
    for (const auto& [vun, items] : bins) {
        const std::wstring unitFolder = files.UnitFolder(vun);
        for (const auto& item : items) {
            if (!item) continue;
            if (!batch.GoOn()) return batch.out;
            // Folders (0) and literature links (1) are deleted; an item of another type stays in
            // the bin and is recorded neither as a success nor as a failure.
            if (item->nType != 0 && item->nType != 1) continue;
            std::vector<SFileRef> refs;
            if (files.Wanted()) refs = files.OfBinItem(vun, *item);
            const std::wstring key = BinItemKey(*item);
            const int rc = ctx.sb.DeleteRecycleItem(key, vun, ctx.user);
            batch.Record(key, rc, [&] { return BinItemName(ctx, vun, *item); });
            if (rc == 0) files.Run(vun, unitFolder, refs, false);
        }
    }
    return batch.out;
}

namespace {

// References, folder and name are read before DeleteRecycleVun, because the server may not know
// the unit afterwards. Run gets true here, so the unit's folder can go as a whole when its
// collected files are free.
SBatchOutcome DeleteUnitsForGood(const SBatchContext& ctx, const std::vector<std::wstring>& units) {
    CBatch batch(ctx, static_cast<int>(units.size()));
    CFileCleanUp files(ctx);
    for (const auto& vun : units) {
        if (!batch.GoOn()) return batch.out;
        std::vector<SFileRef> refs;
        std::wstring unitFolder;
        if (files.Wanted()) {
            refs = files.OfUnit(vun);
            unitFolder = files.UnitFolder(vun);
        }
        const std::wstring name = UnitNameOf(ctx, vun);
        const int rc = ctx.sb.DeleteRecycleVun(vun, ctx.user);
        batch.Record(vun, rc, [&] { return name; });
        if (rc == 0) files.Run(vun, unitFolder, refs, true);
    }
    return batch.out;
}

// In a selection of units the sets hold the unit GUIDs themselves, so the key they are grouped
// under is dropped.
std::vector<std::wstring> Flatten(const GridKeyMap& selection) {
    std::vector<std::wstring> out;
    for (const auto& [key, set] : selection) out.insert(out.end(), set.begin(), set.end());
    return out;
}

}  // namespace

SBatchOutcome DeleteSelectVun(const SBatchContext& ctx, const GridKeyMap& selection) {
    return DeleteUnitsForGood(ctx, Flatten(selection));
}

SBatchOutcome DeleteAllVunFromRecycle(const SBatchContext& ctx, const std::vector<std::wstring>& units) {
    return DeleteUnitsForGood(ctx, units);
}

SBatchOutcome RestoreSelected(const SBatchContext& ctx, const GridKeyMap& selection) {
    CBatch batch(ctx, CountSelection(selection));
    for (const auto& [vun, keys] : selection)
        for (const std::wstring& key : keys) {
            if (!batch.GoOn()) return batch.out;
            // The name is read only for an item that failed (it is still in the bin then).
            batch.Record(key, ctx.sb.RestoreRecycleItem(key, vun, ctx.user), [&] {
                std::shared_ptr<STrash> item;
                return ctx.sb.GetRecycleInfo(item, vun, ctx.user, key, -1) == 0 && item ? BinItemName(ctx, vun, *item)
                                                                                        : L"";
            });
        }
    return batch.out;
}

SBatchOutcome RestoreAllLiterature(const SBatchContext& ctx, const std::vector<std::wstring>& units, const AskFn& ask,
                                   const RestoringUnitFn& restoring) {
    // Collect first, asking once for each closed unit, before anything is restored.
    std::map<std::wstring, RecordList<STrash>> bins;
    // The closed units whose activation was agreed to. They enter the outcome later, when their
    // turn comes.
    std::set<std::wstring> toLoad;
    int total = 0;
    for (const auto& vun : units) {
        RecordList<STrash> items;
        // A null first item also passes the unit over, because the question for a closed unit is
        // built from that item.
        if (ctx.sb.GetMultiRecycleInfo(items, vun, ctx.user, -1) != 0 || items.empty() || !items.front()) continue;
        std::shared_ptr<SVunInfo> info;
        const bool read = ctx.sb.GetVun(info, vun, ctx.user, -1, 0) == 0 && info;
        if (!read) continue;
        // A refusal, or a missing `ask`, leaves a closed unit out: its items are neither counted
        // in the total nor restored. The question names the first item of the bin, or speaks of
        // some materials when that item has no readable name.
        if (info->nIsClosed == 1) {
            const STrash& first = *items.front();
            const std::wstring name = BinItemName(ctx, vun, first);
            wchar_t question[1024];
            if (!name.empty())
                swprintf(question, 1024, L"%ls所属学习单元<%ls>为关闭状态，是否激活并还原？",
                         ((first.nType == 1 ? L"文献<" : L"文献夹<") + name + L">").c_str(), info->sVunName.c_str());
            else
                swprintf(question, 1024, L"部分资料所在学习单元<%ls>为关闭状态，是否激活并还原？",
                         info->sVunName.c_str());
            if (!ask || !ask(question)) continue;
            toLoad.insert(vun);
        }
        total += static_cast<int>(items.size());
        bins[vun] = std::move(items);
    }
    CBatch batch(ctx, total);
    for (const auto& [vun, items] : bins) {
        // Checked here as well as for the items, so that a unit is not marked or announced when
        // the run was stopped before it.
        if (!batch.GoOn()) return batch.out;
        // Marked before the first item is restored, so the unit is listed even when its items fail
        // afterwards.
        if (toLoad.count(vun)) batch.out.reactivated.insert(vun);
        if (restoring) restoring(vun);
        for (const auto& item : items) {
            if (!item) continue;
            if (!batch.GoOn()) return batch.out;
            const std::wstring key = BinItemKey(*item);
            const int rc = ctx.sb.RestoreRecycleItem(key, vun, ctx.user);
            batch.Record(key, rc, [&] { return BinItemName(ctx, vun, *item); });
        }
    }
    return batch.out;
}

// The items of this batch are whole units, so progress moves by unit, however much a unit holds.
SBatchOutcome RestoreAllVun(const SBatchContext& ctx, const std::vector<std::wstring>& units) {
    CBatch batch(ctx, static_cast<int>(units.size()));
    for (const auto& vun : units) {
        if (!batch.GoOn()) return batch.out;
        batch.Record(vun, ctx.sb.RestoreRecycleVun(vun, ctx.user), [&] { return UnitNameOf(ctx, vun); });
    }
    return batch.out;
}

namespace {

// Shared by the two functions below, which differ in the request they pass. A failed request gives
// an empty list, so a caller cannot tell it from having no units; null records and empty GUIDs are
// left out.
template <typename Request>
std::vector<std::wstring> UnitGuids(const Request& request) {
    std::vector<std::wstring> out;
    RecordList<SVunInfo> vuns;
    if (request(vuns) != 0) return out;
    for (const auto& v : vuns)
        if (v && !v->sVunGuid.empty()) out.push_back(v->sVunGuid);
    return out;
}

}  // namespace

std::vector<std::wstring> AllUnitGuids(ISwitchboard& sb, const std::wstring& user) {
    return UnitGuids([&](RecordList<SVunInfo>& vuns) { return sb.GetAllVun(vuns, user, -1); });
}

std::vector<std::wstring> RecycledUnitGuids(ISwitchboard& sb, const std::wstring& user) {
    return UnitGuids([&](RecordList<SVunInfo>& vuns) { return sb.GetAllRecycleVun(vuns, user, -1); });
}
