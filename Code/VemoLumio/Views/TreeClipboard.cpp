#include "Code/VemoLumio/Views/TreeClipboard.h"

#include <algorithm>

#include "Code/VemoLumio/Panes/ProgressDlg.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"

bool RunTreeClipboardCommand(UINT id, const SItemData& node, HWND owner) {
    if (id == kTreeCmdCopy || id == kTreeCmdCut) {
        if (node.nType != eItemFolder || node.sObjGuid.empty()) return false;
        std::shared_ptr<SLiteratureFolder> folder;
        if (ISwitchboard::Instance().GetCategoryInfo(folder, node.sVunGuid, ZySysUser::Instance().GetUser(),
                                                     node.sObjGuid, -1) != 0 ||
            !folder)
            return false;
        auto item = std::make_shared<SClipBrdData>();
        item->sLiterGuid = node.sObjGuid;
        item->sFolderGuid = folder->sParentGuid;
        item->nType = eItemFolder;
        item->sVunGuid = node.sVunGuid;
        item->bCut = id == kTreeCmdCut ? 1 : 0;
        return CopyLiteratureToClipboard(owner, {item}) == TRUE;
    }
    if (id != kTreeCmdPaste || (node.nType != eItemFolder && node.nType != eItemVunOpened)) return false;
    ClipBrdItems items;
    if (!ReadClipboardItems(owner, items) || items.empty()) return false;
    // Literature goes into folders only.
    if (node.nType == eItemVunOpened &&
        std::any_of(items.begin(), items.end(), [](const auto& i) { return i && i->nType == eItemLiterature; }))
        return false;
    const std::wstring target = node.nType == eItemVunOpened ? node.sVunGuid : node.sObjGuid;
    CProgressDlg progress;
    progress.PasteToTree(eProgressPasteToTree, items, target, node.sVunGuid, owner);
    return true;
}
