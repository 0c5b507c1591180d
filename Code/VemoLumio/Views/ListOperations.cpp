#include "Code/VemoLumio/Views/ListOperations.h"

#include <algorithm>

#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"

namespace {

int Percent(int done, int total) { return std::min(99, total > 0 ? done * 100 / total : 99); }

}  // namespace

int DeleteAllLiterature(const GridKeyMap& selection, int count, int itemKind, const std::wstring& objGuid,
                        const ProgressFn& progress, const volatile LONG* running) {
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = ZySysUser::Instance().GetUser();
    const bool forGood = itemKind == eItemTempRead || itemKind == eItemBrowserImport;
    int done = 0;
    for (const auto& [vun, guids] : selection) {
        for (const std::wstring& guid : guids) {
            if (running && *running == 0) return done;
            std::vector<std::wstring> folders;
            if (itemKind == eItemVunOpened) {
                if (sb.GetVunAllContainedCategory(folders, vun, user, guid, 0) != 0) folders.clear();
            } else {
                folders.push_back(objGuid);
            }
            bool removed = false;
            for (const std::wstring& folder : folders)
                removed |= sb.DeleteLiterature(guid, vun, user, folder, forGood ? 0 : 1) == 0;
            if (removed) ++done;
            if (progress) progress(Percent(done, count), done);
        }
    }
    return done;
}

SPasteResult PasteLiterature(const ClipBrdItems& items, HWND owner, const std::wstring& vunGuid,
                             const std::wstring& folderGuid, const ProgressFn& progress, const volatile LONG* running) {
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = ZySysUser::Instance().GetUser();
    SPasteResult result;
    const int total = static_cast<int>(std::count_if(items.begin(), items.end(),
                                                     [](const auto& i) { return i && i->nType == eItemLiterature; }));
    int seen = 0;
    for (const auto& item : items) {
        if (!item || item->nType != eItemLiterature) continue;
        if (running && *running == 0) break;
        ++seen;
        std::shared_ptr<SLiteratureInfo> source;
        if (sb.GetLiteratureInfo(source, item->sVunGuid, user, item->sLiterGuid, 1, 0) != 0) {
            MessageBoxW(owner, L"源文献已被删除", L"文献粘贴", MB_OK | MB_ICONINFORMATION);
            if (progress) progress(Percent(seen, total), result.done);
            continue;
        }
        const int rc = item->bCut == 1
                           ? sb.MoveLiterature(user, item->sLiterGuid, item->sFolderGuid, folderGuid, item->sVunGuid,
                                               vunGuid, 1, 1)
                           : sb.CopyLiterature(user, item->sLiterGuid, item->sFolderGuid, folderGuid, item->sVunGuid,
                                               vunGuid, 1, 1);
        if (rc == 0) {
            ++result.done;
            if (item->bCut == 1) result.moved.insert(item->sLiterGuid);
        } else if (rc == SWB_ERR_LITERATURE_EXISTS) {
            result.existing.insert(item->sLiterGuid);
        }
        if (progress) progress(Percent(seen, total), result.done);
    }
    return result;
}
