// How the literature list view follows its list control (open, focus, in-place edits,
// selection, sorting) and the data server's notices about the literature of its unit.

#include <algorithm>
#include <cwctype>

#include "Code/VemoLumio/Views/ViewLiteratureList.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZyMoudle.h"
#include "Header/Switchboard/ZySysUser.h"

namespace View {

int CViewLiteratureList::OnListNotify(std::wstring key, EListCtrlNotify kind, unsigned int a, int b) {
    switch (kind) {
        case eListNotifyOpen:
            if (!key.empty()) OpenLiterature(key);
            return 1;
        case eListNotifyFocus: {
            CGlobalRes::Instance().SendFrameText(0, key);
            auto data = std::make_shared<SNotifyTreeLiteraData>();
            data->sVunGuid = m_sVunGuid;
            data->sUserId = ZySysUser::Instance().GetUser();
            data->sObjGuid = m_sObjGuid;
            data->sLiterGuid = key;
            GridKeyMap keys;
            if (m_spGridView) m_spGridView->GetSelectedKeys(keys);
            if (auto it = keys.find(m_sVunGuid); it != keys.end()) data->setGuids = it->second;
            IZyMoudle::Instance().Notify(ENotify_LiteratureUpdated, data);
            return 1;
        }
        case eListNotifyEdited:
            return StoreEditedRecord(key);
        case eListNotifySelect:
            return UpdateCommandStates();
        case eListNotifySorted: {
            auto& entry = CGlobalRes::Instance().m_mapItemSort[m_sVunGuid][m_sObjGuid];
            if (!entry) {
                entry = std::make_shared<SItemSortData>();
                entry->sVunGuid = m_sVunGuid;
                entry->sObjGuid = m_sObjGuid;
                entry->nType = m_nItemType;
            }
            entry->nSortColumn = static_cast<int>(a);
            entry->nSortOrder = b;
            return 1;
        }
        default:
            return 1;
    }
}

int CViewLiteratureList::StoreEditedRecord(const std::wstring& key) {
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = ZySysUser::Instance().GetUser();
    std::shared_ptr<SLiteratureInfo> record;
    if (sb.GetLiteratureInfo(record, m_sVunGuid, user, key, -1, -1) != 0 || !record) return 0;
    std::shared_ptr<SLiteratureRelate> state;
    if (sb.GetLiteratureAppendix(state, m_sVunGuid, user, key, -1) != 0 || !state) return 0;
    record->nMask = 0;
    record->nMask2 = 0;
    state->nMask = 0;
    if (!m_spGridView || !m_spGridView->GetItemRecord(record, state, key)) return 1;
    if (record->nMask != 0 || record->nMask2 != 0) {
        if (std::all_of(record->sTitle.begin(), record->sTitle.end(), [](wchar_t c) { return std::iswspace(c); })) {
            MessageBoxW(m_hWnd, L"标题不能为空", L"更新题录", MB_ICONINFORMATION);
            // The row shows what the data server keeps.
            m_spGridView->UpdateItem(key);
            return 0;
        }
    }
    // A change the data server did not take is said, and the row shows again what it keeps.
    bool failed = false;
    if ((record->nMask != 0 || record->nMask2 != 0) && sb.UpdateLiteratureInfo(record, m_sVunGuid, user, FolderArgument()) != 0)
        failed = true;
    if (!failed && state->nMask != 0 && sb.UpdateLiteratureAppendix(state, m_sVunGuid, user, FolderArgument(), 1) != 0)
        failed = true;
    if (failed) {
        const std::wstring why = sb.GetLastErrorText();
        MessageBoxW(m_hWnd, (L"修改未能保存。" + (why.empty() ? std::wstring() : L"\r\n错误原因：" + why)).c_str(),
                    L"更新题录", MB_ICONINFORMATION);
        m_spGridView->UpdateItem(key);
    }
    return 1;
}

bool CViewLiteratureList::TakesNoticeOf(const std::wstring& vunGuid) const {
    return m_hWnd && IsWindow(m_hWnd) && vunGuid == m_sVunGuid && IsWindowVisible(m_hWnd);
}

void CViewLiteratureList::OnAddLiteratureNotice(std::shared_ptr<SLiteratureInfo> liter, const std::wstring& folderGuid,
                                                const std::wstring& vunGuid) {
    if (!liter || !TakesNoticeOf(vunGuid)) return;
    if (m_nItemType == eItemFolder && folderGuid != m_sObjGuid) return;
    if (!m_spGridView) return;
    m_spGridView->SelectItems(vunGuid, {liter->sLiterGuid});
    InvalidateRowCache();
}

void CViewLiteratureList::OnDeleteCategoryNotice(const std::wstring&, const std::wstring&, const std::wstring& vunGuid,
                                                 const std::wstring&) {
    if (!TakesNoticeOf(vunGuid) || m_nItemType != eItemVunOpened || !m_spItem) return;
    ShowItem(m_spItem, 0);
}

void CViewLiteratureList::OnDeleteLiteratureNotice(const std::wstring& literGuid, const std::wstring& vunGuid,
                                                   const std::wstring& user, const std::wstring& folderGuid) {
    if (!TakesNoticeOf(vunGuid)) return;
    if (m_nItemType == eItemFolder && folderGuid != m_sObjGuid) return;
    if (m_nItemType == eItemVunOpened) {
        std::vector<std::wstring> folders;
        // The row stays while a folder of the unit holds the literature, and also when the
        // data server cannot say: a row is never removed on a failed question.
        const int rc = ISwitchboard::Instance().GetVunAllContainedCategory(folders, vunGuid, user, literGuid, 0);
        if (rc != 0 || !folders.empty()) return;
    }
    if (!m_spGridView) return;
    m_spGridView->RemoveItem(literGuid, vunGuid, FALSE);
    InvalidateRowCache();
}

}  // namespace View
