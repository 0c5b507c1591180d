#include "Code/VemoLumio/Views/PasteOperations.h"

#include <algorithm>
#include <map>

#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Common/Log/CxLog.h"

namespace {

bool BuiltInUnit(const std::wstring& vun) { return vun == kTempReadGuid || vun == kBrowserImportGuid; }

bool LinkGone(const SBatchContext& ctx, const std::wstring& folder, const std::wstring& liter) {
    std::shared_ptr<SCategoryLiteraInfo> link;
    if (ctx.sb.GetCategoryLitera(link, folder, liter, ctx.user) != 0 || !link || link->sCategoryLiteraGuid.empty())
        return true;
    return link->nIsRecycled != 0 || link->nIsRemoved != 0;
}

bool UnitGone(const SBatchContext& ctx, const std::wstring& vun) {
    std::shared_ptr<SVunInfo> v;
    return ctx.sb.GetVun(v, vun, ctx.user, -1, 0) != 0 || !v || v->sVunGuid.empty();
}

// From the folder up to the unit's top: a folder on the way that is in the bin, removed or
// cannot be read makes the place gone; so does a walk that does not reach the top.
bool PathGone(const SBatchContext& ctx, const std::wstring& vun, std::wstring folder) {
    for (int step = 0; step < kMaxFolderDepth; ++step) {
        if (folder == vun || folder.empty()) return folder.empty();
        std::shared_ptr<SLiteratureFolder> f;
        if (ctx.sb.GetCategoryInfo(f, vun, ctx.user, folder, -1) != 0 || !f) return true;
        if (f->nIsRecycled != 0 || f->nIsRemoved != 0) return true;
        folder = f->sParentGuid;
    }
    CXLOG_MSG(L"folder walk of %s ends after %d steps", vun.c_str(), kMaxFolderDepth);
    return true;
}

int Percent(int done, int total) { return BatchPercent(done, total); }

void Report(const SBatchContext& ctx, const SFolderProgress& p) {
    if (!ctx.progress) return;
    if (p.literatureTotal != 0) ctx.progress(Percent(p.literatureDone, p.literatureTotal), p.literatureDone);
    else ctx.progress(Percent(p.foldersDone, p.foldersTotal), p.foldersDone);
}

int CopyFolderTree(const SBatchContext& ctx, SFolderProgress& p, const std::wstring& folderGuid,
                   const std::wstring& parentGuid, const std::wstring& targetGuid, const std::wstring& srcVun,
                   std::wstring dstVun, int choice, int depth, bool* nothingToDo) {
    if (!ctx.Running()) return 0;
    if (srcVun.empty()) return SWB_ERR_CLIENT_UNKNOWN;
    if (dstVun.empty()) dstVun = srcVun;
    if (depth > kMaxFolderDepth) return SWB_ERR_TARGET_INSIDE_SOURCE;
    if (srcVun == dstVun) {
        if (targetGuid == folderGuid || IsInsideFolder(ctx, folderGuid, targetGuid, srcVun)) {
            SetLastError(SWB_ERR_TARGET_INSIDE_SOURCE);
            return SWB_ERR_TARGET_INSIDE_SOURCE;
        }
        if (targetGuid == parentGuid && choice != 0) {
            if (nothingToDo) *nothingToDo = true;
            return 0;
        }
    }
    std::shared_ptr<SLiteratureFolder> folder;
    if (const int rc = ctx.sb.GetCategoryInfo(folder, srcVun, ctx.user, folderGuid, -1); rc != 0 || !folder)
        return rc != 0 ? rc : SWB_ERR_FOLDER_NOT_EXIST;
    RecordList<SLiteratureFolder> siblings;
    if (const int rc = ctx.sb.GetLiteratureFolder(siblings, dstVun, ctx.user, targetGuid, -1); rc != 0) return rc;
    std::shared_ptr<SLiteratureFolder> same;
    for (const auto& s : siblings)
        if (s && s->sCategoryName == folder->sCategoryName && s->nIsRecycled == 0) {
            same = s;
            break;
        }
    std::wstring destination;
    if (same && choice != 0) {
        destination = same->sCategoryGuid;
    } else {
        std::wstring name = folder->sCategoryName;
        if (same && ctx.sb.GetNewCategoryName(name, dstVun, ctx.user, targetGuid) != 0) return SWB_ERR_CLIENT_UNKNOWN;
        auto made = std::make_shared<SLiteratureFolder>();
        made->sCategoryName = name;
        made->sParentGuid = targetGuid;
        made->sVunGuid = dstVun;
        made->nMask = -1;
        if (const int rc = ctx.sb.AddCategory(made, dstVun, ctx.user, 1); rc != 0) return rc;
        destination = made->sCategoryGuid;
    }
    RecordList<SLiteratureInfo> records;
    if (ctx.sb.GetLiteratureOfCategory(records, srcVun, ctx.user, folderGuid, -1, -1) == 0) {
        for (const auto& r : records) {
            if (!r) continue;
            if (!ctx.Running()) return 0;
            const int rc = ctx.sb.CopyLiterature(ctx.user, r->sLiterGuid, folderGuid, destination, srcVun, dstVun, 1, 1);
            if (rc != 0 && rc != SWB_ERR_LITERATURE_EXISTS) {
                ++p.failed;
                CXLOG_MSG(L"copy of %s into %s failed %d(%x)", r->sLiterGuid.c_str(), destination.c_str(), rc, rc);
            }
            ++p.literatureDone;
            if (ctx.progress) ctx.progress(Percent(p.literatureDone, p.literatureTotal), p.literatureDone);
        }
    } else {
        ++p.failed;
    }
    ++p.foldersDone;
    Report(ctx, p);
    RecordList<SLiteratureFolder> children;
    if (ctx.sb.GetLiteratureFolder(children, srcVun, ctx.user, folderGuid, -1) != 0) {
        ++p.failed;
        return 0;
    }
    for (const auto& c : children) {
        if (!c || c->nIsRecycled != 0) continue;
        if (!ctx.Running()) return 0;
        // The destination was made just now: a merge never meets the own parent here.
        if (CopyFolderTree(ctx, p, c->sCategoryGuid, folderGuid, destination, srcVun, dstVun, choice, depth + 1,
                           nullptr) != 0)
            ++p.failed;
    }
    return 0;
}

// The paste of one batch: frames every entry with the running flag and the progress.
class CPaste {
public:
    CPaste(const SBatchContext& ctx, const ClipBrdItems& items) : m_ctx(ctx), m_items(items) {
        m_total = static_cast<int>(std::count_if(items.begin(), items.end(), [](const auto& i) { return !!i; }));
    }
    template <typename Body>
    SPasteResult Run(Body body) {
        int seen = 0;
        for (const auto& item : m_items) {
            if (!item) continue;
            if (!m_ctx.Running()) {
                out.outcome.stopped = true;
                // What was not reached, and what was not moved, stays on the clipboard.
                for (auto it = std::find(m_items.begin(), m_items.end(), item); it != m_items.end(); ++it)
                    if (*it) out.left.push_back(*it);
                return out;
            }
            ++seen;
            if (m_total > 1 && m_ctx.progress) m_ctx.progress(Percent(seen, m_total), out.done);
            const bool leaves = body(*item);
            if (!leaves) out.left.push_back(item);
        }
        if (m_ctx.progress) m_ctx.progress(99, out.done);
        return out;
    }
    void Done(const std::wstring& key) {
        ++out.done;
        out.outcome.done = out.done;
        out.outcome.succeeded.push_back(key);
    }
    void Failed(const std::wstring& key, const std::wstring& name, int code, const std::wstring& text) {
        SBatchFailure f;
        f.item = key;
        f.name = name.empty() ? key : name;
        f.code = code;
        f.text = text.empty() ? m_ctx.sb.GetErrorText(static_cast<uint32_t>(code)) : text;
        out.outcome.failures.push_back(std::move(f));
    }
    // Whether the source folder (with its unit and the folders above it) is gone, asked once
    // per folder in a paste; the link of each record is still checked on its own.
    bool PlaceGone(const std::wstring& vun, const std::wstring& folder) {
        const auto key = std::make_pair(vun, folder);
        auto found = m_placeGone.find(key);
        if (found == m_placeGone.end())
            found = m_placeGone.emplace(key, UnitGone(m_ctx, vun) || PathGone(m_ctx, vun, folder)).first;
        return found->second;
    }
    SPasteResult out;

private:
    const SBatchContext& m_ctx;
    const ClipBrdItems& m_items;
    int m_total = 0;
    std::map<std::pair<std::wstring, std::wstring>, bool> m_placeGone;
};

// One literature entry; true when it leaves the clipboard.
bool PasteOneLiterature(const SBatchContext& ctx, CPaste& paste, const SClipBrdData& item, const std::wstring& vun,
                        const std::wstring& folder) {
    const std::wstring key = item.sLiterGuid;
    const bool gone = BuiltInUnit(item.sVunGuid) ? LinkGone(ctx, item.sFolderGuid, key)
                                                 : paste.PlaceGone(item.sVunGuid, item.sFolderGuid) ||
                                                       LinkGone(ctx, item.sFolderGuid, key);
    if (gone) {
        paste.Failed(key, LiteratureTitle(ctx, item.sVunGuid, key), SWB_ERR_FOLDER_NOT_EXIST, L"源文献已被删除");
        return false;
    }
    const bool cut = item.bCut == 1;
    const int rc = cut ? ctx.sb.MoveLiterature(ctx.user, key, item.sFolderGuid, folder, item.sVunGuid, vun, 1, 1)
                       : ctx.sb.CopyLiterature(ctx.user, key, item.sFolderGuid, folder, item.sVunGuid, vun, 1, 1);
    if (rc == 0 || rc == SWB_ERR_LITERATURE_EXISTS) {
        paste.Done(key);
        if (rc == SWB_ERR_LITERATURE_EXISTS) paste.out.existing.insert(key);
        if (cut) paste.out.moved.insert(key);
        return cut;
    }
    paste.Failed(key, LiteratureTitle(ctx, item.sVunGuid, key), rc, ctx.sb.GetErrorText(static_cast<uint32_t>(rc)));
    return false;
}

}  // namespace

bool IsSourceDeleted(const SBatchContext& ctx, const std::wstring& vunGuid, const std::wstring& folderGuid,
                     const std::wstring& literGuid) {
    if (BuiltInUnit(vunGuid)) return LinkGone(ctx, folderGuid, literGuid);
    if (UnitGone(ctx, vunGuid)) return true;
    if (LinkGone(ctx, folderGuid, literGuid)) return true;
    return PathGone(ctx, vunGuid, folderGuid);
}

bool IsFolderDeleted(const SBatchContext& ctx, const std::wstring& vunGuid, const std::wstring& folderGuid) {
    if (UnitGone(ctx, vunGuid)) return true;
    return folderGuid == vunGuid || PathGone(ctx, vunGuid, folderGuid);
}

bool HasChildFolderNamed(const SBatchContext& ctx, const std::wstring& name, const std::wstring& folderGuid,
                         const std::wstring& vunGuid) {
    RecordList<SLiteratureFolder> children;
    if (ctx.sb.GetLiteratureFolder(children, vunGuid, ctx.user, folderGuid, -1) != 0) return false;
    for (const auto& c : children)
        if (c && c->nIsRecycled == 0 && c->sCategoryName == name) return true;
    return false;
}

bool IsInsideFolder(const SBatchContext& ctx, const std::wstring& folderGuid, const std::wstring& targetGuid,
                    const std::wstring& vunGuid) {
    std::wstring current = targetGuid;
    for (int step = 0; step < kMaxFolderDepth; ++step) {
        std::shared_ptr<SLiteratureFolder> f;
        if (current.empty() || current == vunGuid) return false;
        if (ctx.sb.GetCategoryInfo(f, vunGuid, ctx.user, current, -1) != 0 || !f) return false;
        if (f->sParentGuid.empty()) return false;
        if (f->sParentGuid == folderGuid) return true;
        current = f->sParentGuid;
    }
    // A walk that does not end is a loop in the data: treat the target as inside, so nothing
    // is pasted into it.
    return true;
}

void CountFolderContent(const SBatchContext& ctx, int* folders, int* literature, const std::wstring& folderGuid,
                        const std::wstring& vunGuid) {
    std::vector<std::pair<std::wstring, int>> stack{{folderGuid, 0}};
    std::set<std::wstring> seen{folderGuid};
    while (!stack.empty()) {
        const auto [folder, depth] = stack.back();
        stack.pop_back();
        RecordList<SLiteratureInfo> records;
        if (literature && ctx.sb.GetLiteratureOfCategory(records, vunGuid, ctx.user, folder, 1, 0) == 0)
            *literature += static_cast<int>(records.size());
        RecordList<SLiteratureFolder> children;
        if (depth >= kMaxFolderDepth || ctx.sb.GetLiteratureFolder(children, vunGuid, ctx.user, folder, -1) != 0)
            continue;
        for (const auto& c : children) {
            if (!c || c->nIsRecycled != 0 || !seen.insert(c->sCategoryGuid).second) continue;
            if (folders) ++*folders;
            stack.push_back({c->sCategoryGuid, depth + 1});
        }
    }
}

int CopyFolder(const SBatchContext& ctx, SFolderProgress& progress, const std::wstring& folderGuid,
               const std::wstring& parentGuid, const std::wstring& targetGuid, const std::wstring& srcVun,
               const std::wstring& dstVun, int choice) {
    return CopyFolderTree(ctx, progress, folderGuid, parentGuid, targetGuid, srcVun, dstVun, choice, 0, nullptr);
}

int MoveFolder(const SBatchContext& ctx, SFolderProgress& progress, const std::wstring& folderGuid,
               const std::wstring& parentGuid, const std::wstring& targetGuid, const std::wstring& srcVun,
               const std::wstring& dstVun, int choice) {
    bool nothingToDo = false;
    const int failedBefore = progress.failed;
    const int rc = CopyFolderTree(ctx, progress, folderGuid, parentGuid, targetGuid, srcVun, dstVun, choice, 0,
                                  &nothingToDo);
    if (rc != 0 || nothingToDo) return rc;
    if (!ctx.Running()) return 0;  // stopped: the copy so far stays, so does the source
    if (progress.failed != failedBefore) {
        CXLOG_MSG(L"move of folder %s kept: %d items were not copied", folderGuid.c_str(), progress.failed - failedBefore);
        return SWB_ERR_COPY_FILE;
    }
    // Complete: the source goes to the recycle bin (never for good), where it can be restored.
    return ctx.sb.DeleteCategoryByGuid(folderGuid, srcVun, ctx.user, 1);
}

SPasteResult PasteLiterature(const SBatchContext& ctx, const ClipBrdItems& items, const std::wstring& vunGuid,
                             const std::wstring& folderGuid) {
    CPaste paste(ctx, items);
    return paste.Run([&](const SClipBrdData& item) {
        if (item.nType != eItemLiterature) return false;
        return PasteOneLiterature(ctx, paste, item, vunGuid, folderGuid);
    });
}

SPasteResult PasteItems(const SBatchContext& ctx, const ClipBrdItems& items, const std::wstring& vunGuid,
                        const std::wstring& folderGuid, const ClashFn& clash) {
    CPaste paste(ctx, items);
    int choice = 0;
    bool first = true;
    return paste.Run([&](const SClipBrdData& item) {
        const bool isFirst = first;
        first = false;
        if (item.nType == eItemLiterature) return PasteOneLiterature(ctx, paste, item, vunGuid, folderGuid);
        if (item.nType != eItemFolder) return false;
        if (isFirst) paste.out.firstIsFolder = true;
        const std::wstring key = item.sLiterGuid;
        std::shared_ptr<SLiteratureFolder> folder;
        if (ctx.sb.GetCategoryInfo(folder, item.sVunGuid, ctx.user, key, -1) != 0 || !folder) {
            paste.Failed(key, L"", SWB_ERR_FOLDER_NOT_EXIST, L"源文献夹已被删除");
            return false;
        }
        const std::wstring name = folder->sCategoryName;
        if (IsFolderDeleted(ctx, item.sVunGuid, key)) {
            paste.Failed(key, name, SWB_ERR_FOLDER_NOT_EXIST, L"《" + name + L"》源文献夹已被删除");
            return false;
        }
        if (HasChildFolderNamed(ctx, name, folderGuid, vunGuid)) {
            const int answer = clash ? clash(name) : 0;
            if (answer == kClashRename) choice = 0;
            else if (answer == kClashMerge) choice = 1;
            else return false;  // skipped: it stays on the clipboard
        }
        SFolderProgress progress;
        CountFolderContent(ctx, &progress.foldersTotal, &progress.literatureTotal, key, item.sVunGuid);
        const bool cut = item.bCut == 1;
        const int rc = cut ? MoveFolder(ctx, progress, key, item.sFolderGuid, folderGuid, item.sVunGuid, vunGuid, choice)
                           : CopyFolder(ctx, progress, key, item.sFolderGuid, folderGuid, item.sVunGuid, vunGuid, choice);
        if (rc == 0 && progress.failed == 0) {
            paste.Done(key);
            if (cut) paste.out.moved.insert(key);
            return cut;
        }
        paste.Failed(key, name, rc != 0 ? rc : SWB_ERR_COPY_FILE,
                     rc != 0 ? ctx.sb.GetErrorText(static_cast<uint32_t>(rc))
                             : std::to_wstring(progress.failed) + L"项未能复制");
        return false;
    });
}
