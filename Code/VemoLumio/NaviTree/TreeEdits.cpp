// Changes of units and folders made from the navigation tree: the name rules, in-place
// renaming, new and deleted folders, opening and closing units and their web-sync flag. Each
// change is written through the data middle layer; the tree then follows the data server's
// notices (TreeNotices.cpp), except where a step below changes a node itself.
//
// A unit rename keeps the unit's folder of the sync tree ("<name>_<GUID>") in step: after the
// new name is stored the workspace is told (bus type 10) to move the folder; when the folder
// is still under its old name afterwards the pane moves it itself, and when it cannot be moved
// the old name is stored again and the user is told, so that the unit's full texts are never
// left under a name that no longer matches.

#include <cwctype>

#include "Code/VemoLumio/NaviTree/VunFolder.h"
#include "Code/VemoLumio/NaviTree/WndNaviTreePan.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Log/CxLog.h"
#include "Header/Switchboard/ZyMoudle.h"
#include "Platform/Windows.h"

namespace {

constexpr wchar_t kLogSource[] = L"WndNaviTreePan.cpp";
constexpr int kMaxNameLength = 50;
constexpr wchar_t kForbidden[] = L"/?*:\"\\&|#<>\u201C\u201D";
constexpr int kFolderMissing = 0x20001F41;

bool CheckName(const std::wstring& name, const wchar_t* empty, const wchar_t* tooLong) {
    std::wstring squeezed;
    for (wchar_t c : name)
        if (c != L' ') squeezed += c;
    CGlobalRes& g = CGlobalRes::Instance();
    if (squeezed.empty()) {
        g.MessageBox(nullptr, empty, L"提示", MB_OK | MB_TASKMODAL);
        return false;
    }
    if (name.size() > static_cast<size_t>(kMaxNameLength)) {
        g.MessageBox(nullptr, tooLong, L"提示", MB_OK | MB_TASKMODAL);
        return false;
    }
    if (name.find_first_of(kForbidden) != std::wstring::npos) {
        g.MessageBox(nullptr, L"名称不能包含: / ? * \"\" : \\ | # < > 等字符也不能为空。\r请输入合乎要求的名称。", L"提示",
                     MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
        return false;
    }
    return true;
}

bool EndsWithNoCase(const std::wstring& text, const std::wstring& end) {
    if (end.size() > text.size()) return false;
    for (size_t i = 0; i < end.size(); ++i)
        if (std::towupper(text[text.size() - end.size() + i]) != std::towupper(end[i])) return false;
    return true;
}

void Info(const std::wstring& text) {
    CGlobalRes::Instance().MessageBox(nullptr, text.c_str(), L"提示", MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
}

void Tell(HWND owner, const std::wstring& text, const wchar_t* caption) {
    CGlobalRes::Instance().MessageBox(owner, text.c_str(), caption, MB_OK);
}

}  // namespace

bool CWndNaviTreePan::CheckVunName(const std::wstring& name) {
    return CheckName(name, L"学习单元名称不能为空", L"学习单元名称不能超过50个字符");
}

bool CWndNaviTreePan::CheckFolderName(const std::wstring& name) {
    return CheckName(name, L"文献夹名称不能为空", L"文献夹名称不能超过50个字符");
}

void CWndNaviTreePan::DeleteNodeSelectingNext(HTREEITEM item) {
    if (item) m_tree.DeleteItem(item, true);
}

void CWndNaviTreePan::OnEndLabelEdit(HTREEITEM item, const std::wstring& caption) {
    SItemData* d = m_tree.GetItemData(item);
    if (!d) return;
    if (d->nType == eItemFolder) RenameFolder(item, *d, caption);
    else if (d->nType == eItemVunOpened) RenameVun(item, *d, caption);
}

void CWndNaviTreePan::RenameFolder(HTREEITEM item, SItemData& data, const std::wstring& caption) {
    if (!CheckFolderName(caption)) {
        if (data.sObjGuid.empty()) DeleteNodeSelectingNext(item);  // a folder never saved goes
        return;
    }
    HTREEITEM parentItem = m_tree.GetParentItem(item);
    SItemData* parent = m_tree.GetItemData(parentItem);
    auto folder = std::make_shared<SLiteratureFolder>();
    folder->sCategoryName = caption;
    folder->sVunGuid = data.sVunGuid;
    folder->nMask = -1;
    if (!data.sObjGuid.empty()) {
        if (!parent) {
            Tell(nullptr, L"获取文献夹父节点失败", L"提示");
            return;
        }
        folder->sCategoryGuid = data.sObjGuid;
        folder->sParentGuid = parent->sObjGuid;
        if (!m_sb) return;
        if (const int rc = m_sb->UpdateCategory(folder, data.sVunGuid, User()); rc != 0) {
            Tell(nullptr, m_sb->GetErrorText(static_cast<uint32_t>(rc)), L"提示");
            // Editing opens again on the same node, so that the name can be put right.
            PostMessageW(m_hWnd, TreeMessages().editLabel, reinterpret_cast<WPARAM>(item), 0);
        }
        return;
    }
    if (!parent || !m_sb) {
        DeleteNodeSelectingNext(item);
        return;
    }
    folder->sParentGuid = parent->sObjGuid;
    if (const int rc = m_sb->AddCategory(folder, data.sVunGuid, User(), 1); rc != 0) {
        Tell(nullptr, m_sb->GetErrorText(static_cast<uint32_t>(rc)), L"提示");
        DeleteNodeSelectingNext(item);
        return;
    }
    data.sObjGuid = NormGuid(folder->sCategoryGuid);
    m_tree.SetItemCaption(item, caption);
}

void CWndNaviTreePan::RenameVun(HTREEITEM, SItemData& data, const std::wstring& caption) {
    if (!CheckVunName(caption) || !m_sb) return;
    const std::wstring user = User(), guid = data.sVunGuid;
    std::shared_ptr<SVunInfo> vun;
    if (m_sb->GetVun(vun, guid, user, -1, 0) != 0 || !vun || vun->sVunName == caption) return;
    std::wstring oldPath;
    if (m_sb->GetLiteratureFileFolder(oldPath, guid, user) != 0) {
        Info(L"学习单元重命名失败：未找到学习单元文献路径");
        return;
    }
    auto renamed = std::make_shared<SVunInfo>(*vun);
    renamed->sVunName = caption;
    renamed->nMask = 6;
    if (m_sb->UpdateVun(renamed, user) != 0) {
        Info(L"学习单元重命名失败：" + m_sb->GetLastErrorText());
        return;
    }
    // The workspace closes the unit's tabs and moves its folder to the new name's path.
    auto moved = std::make_shared<SNotifyTreeLiteraData>();
    moved->sVunGuid = guid;
    moved->sUserId = user;
    moved->sObjGuid = oldPath;
    std::shared_ptr<SNotifyData> payload = moved;
    IZyMoudle::Instance().Notify(ENotify_VunRenamed, payload);

    // What the workspace left undone is done here; a folder that cannot follow the new name
    // takes the old name back.
    if (MoveVunFolderToName(*m_sb, guid, user, oldPath)) return;
    VEMO_LOG_AS(kLogSource, L"CWndNaviTreePan::RenameVun", CXLOG_LEVEL_ERROR,
                                  L"学习单元文件夹重命名失败（%s）", oldPath.c_str());
    auto back = std::make_shared<SVunInfo>(*vun);
    back->nMask = 6;
    m_sb->UpdateVun(back, user);
    Info(L"学习单元重命名失败：学习单元文件夹无法重命名");
}

void CWndNaviTreePan::OnNewFolder() {
    HTREEITEM item = nullptr;
    SItemData* d = GetItemData(item);
    if (!d || !m_sb || (d->nType != eItemVunOpened && d->nType != eItemFolder)) return;
    const std::wstring user = User();
    std::wstring name;
    if (m_sb->GetNewCategoryName(name, d->sVunGuid, user, d->sObjGuid) != 0 || name.empty()) name = L"新建文献夹1";
    auto folder = std::make_shared<SLiteratureFolder>();
    folder->sCategoryName = name;
    folder->sParentGuid = d->sObjGuid;
    folder->sVunGuid = d->sVunGuid;
    folder->nMask = -1;
    // The folder-added notice brings the node, with its caption open for editing.
    m_bNewFolderPending = 1;
    if (const int rc = m_sb->AddCategory(folder, d->sVunGuid, user, 1); rc != 0) {
        m_bNewFolderPending = 0;
        Tell(nullptr, m_sb->GetErrorText(static_cast<uint32_t>(rc)), L"提示");
    }
}

void CWndNaviTreePan::OnDelete() {
    HTREEITEM item = nullptr;
    SItemData* d = GetItemData(item);
    if (!d || d->nType != eItemFolder) return;
    const std::wstring question = L"确实要删除文献夹\u201C" + d->sText + L"\u201D及其下面所有内容吗？";
    if (CGlobalRes::Instance().MessageBox(m_hWnd, question.c_str(), L"删除文献夹", MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    // The question pumped messages: the node may have gone meanwhile.
    d = m_tree.GetItemData(item);
    if (!d) return;
    SItemData* parent = m_tree.GetItemData(m_tree.GetParentItem(item));
    if (!parent) {
        DeleteNodeSelectingNext(item);
        return;
    }
    if (!m_sb) return;
    const int rc = m_sb->DeleteCategory(d->sObjGuid, parent->sObjGuid, d->sVunGuid, User(), 1);
    if (rc == kFolderMissing) DeleteNodeSelectingNext(item);
    else if (rc != 0) Tell(nullptr, m_sb->GetErrorText(static_cast<uint32_t>(rc)), L"提示");
    // On success the folder-deleted notice removes the node.
}

void CWndNaviTreePan::OpenVun(const std::wstring& vunGuid, int value) {
    if (!m_sb) return;
    HTREEITEM node = nullptr;
    std::wstring guid;
    bool own = false;  // the node is the unit's own
    if (!vunGuid.empty()) {
        guid = NormGuid(vunGuid);
        node = m_tree.FindVunItem(guid, TVI_ROOT);
        own = node != nullptr;
        if (!node) node = GetCurrentItem();
    } else {
        node = GetCurrentItem();
        SItemData* d = m_tree.GetItemData(node);
        if (!d) return;
        guid = d->sVunGuid;
        own = true;
    }
    std::wstring before = L"Unit";
    for (HTREEITEM p = m_tree.GetPrevSiblingItem(node); p; p = m_tree.GetPrevSiblingItem(p)) {
        SItemData* d = m_tree.GetItemData(p);
        if (d && d->nType == eItemVunOpened) {
            before = d->sVunGuid;
            break;
        }
    }
    SItemData* d = m_tree.GetItemData(node);
    if (vunGuid.empty() && d && d->nType == eItemVunClosed) {
        const std::wstring question = L"是否加载<<" + d->sText + L">>的内容？";
        if (CGlobalRes::Instance().MessageBox(m_hWnd, question.c_str(), L"加载学习单元", MB_OKCANCEL | MB_ICONQUESTION) !=
            IDOK)
            return;
    }
    const std::wstring user = User();
    std::shared_ptr<SVunInfo> vun;
    if (m_sb->GetVun(vun, guid, user, -1, 0) != 0 || !vun) {
        Tell(m_hWnd, L"获取学习单元内容失败", L"失败");
        return;
    }
    auto open = std::make_shared<SVunInfo>(*vun);
    open->nIsClosed = 0;
    open->nMask = 512;
    if (m_sb->UpdateVun(open, user) != 0) {
        Tell(m_hWnd, L"加载学习单元失败", L"失败");
        return;
    }
    if (own)
        if (SItemData* unit = m_tree.GetItemData(node)) unit->nType = eItemVunOpened;
    if (NormGuid(vun->sParentId) == NormGuid(before)) before = guid;
    // The unit-order notice places the node and fills it.
    m_sb->UpdateVunPos(guid, before, user, value, 1);
}

int CWndNaviTreePan::CloseVun() {
    HTREEITEM current = GetCurrentItem();
    SItemData* d = m_tree.GetItemData(current);
    if (!d) return 0;
    const std::wstring guid = NormGuid(d->sVunGuid), user = User();
    HTREEITEM unit = m_tree.FindVunItem(guid, TVI_ROOT);
    HTREEITEM show = nullptr;
    if (unit) {
        show = m_tree.GetNextSiblingItem(unit);
        if (!show) show = m_tree.GetPrevSiblingItem(unit);
        if (!show) show = m_tree.GetParentItem(unit);
    }
    if (!m_sb) return 1;
    std::shared_ptr<SVunInfo> vun;
    if (m_sb->GetVun(vun, guid, user, -1, 0) != 0 || !vun) return 1;
    std::wstring last = guid;
    if (unit)
        for (HTREEITEM s = m_tree.GetNextSiblingItem(unit); s; s = m_tree.GetNextSiblingItem(s))
            if (SItemData* sd = m_tree.GetItemData(s)) last = sd->sVunGuid;
    auto closed = std::make_shared<SVunInfo>(*vun);
    closed->nIsClosed = 1;
    closed->nMask = 512;
    if (m_sb->UpdateVun(closed, user) != 0) return 1;
    if (m_sb->UpdateVunPos(guid, last, user, 1, 1) != 0) return 1;
    if (SItemData* s = m_tree.GetItemData(show)) CGlobalRes::Instance().SendNotifyToFrame(s->shared_from_this(), 0, true);
    return 1;
}

int CWndNaviTreePan::SetVunSynced(int flag) {
    HTREEITEM current = GetCurrentItem();
    SItemData* d = m_tree.GetItemData(current);
    if (!d) return 1;
    if (d->nType != eItemVunOpened) return 0;
    auto vun = std::make_shared<SVunInfo>();
    vun->sVunGuid = d->sVunGuid;
    vun->nIsSync = flag;
    vun->nMask = 2048;
    if (!m_sb || m_sb->UpdateVun(vun, User()) != 0) {
        Tell(nullptr, L"更新失败", L"提示");
        return 1;
    }
    if (SItemData* again = m_tree.GetItemData(current)) again->nState = flag == 1 ? 3 : 2;
    InvalidateRect(m_hWnd, nullptr, FALSE);
    if (m_tree.GetHWND()) InvalidateRect(m_tree.GetHWND(), nullptr, FALSE);
    return 0;
}

std::wstring CWndNaviTreePan::FindVunLiteratureFolder(const std::wstring& vunGuid, const std::wstring& user) {
    if (!m_sb || vunGuid.empty()) return {};
    std::wstring root;
    if (m_sb->GetSyncRootPath(root, L"", user) != 0) return {};
    const std::wstring literature = root + L"Literature\\";
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((literature + L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return {};
    std::wstring result;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L".." || !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        if (EndsWithNoCase(name, L"_" + vunGuid)) {
            result = literature + name + L"\\";
            break;
        }
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return result;
}
