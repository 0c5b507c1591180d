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
