// The citation dialog: its rows, 修改 through the record editor, and 删除.

#include "Code/WordLinkX64/Dialogs/SelectCitationDlg.h"

#include <algorithm>

#include "Code/WordLinkX64/Dialogs/AddinDialogs.h"
#include "Code/WordLinkX64/Dialogs/EditCitation.h"
#include "Code/WordLinkX64/Dialogs/ListViewItems.h"
#include "Platform/Text/Format.h"

namespace wordlink {

void CSelectCitationDlg::ShowRow(int item, const SLiteratureInfo& record) {
    HWND list = ::GetDlgItem(m_hWnd, kListId);
    SetListItemText(list, item, 0, record.sAuthors);
    SetListItemText(list, item, 1, record.sYear);
    SetListItemText(list, item, 2, record.sTitle);
}

LRESULT CSelectCitationDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    HWND list = ::GetDlgItem(m_hWnd, kListId);
    ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    InsertListColumn(list, 0, L"作者", 150);
    InsertListColumn(list, 1, L"出版年", 80);
    InsertListColumn(list, 2, L"标题", 250);
    m_mapRows.clear();
    if (m_pRecords && m_pCitationIds) {
        int n = 0;
        for (const std::wstring& id : *m_pCitationIds) {
            const auto it = m_pRecords->find(id);
            if (it == m_pRecords->end() || !it->second.record) continue;
            const int item = InsertListItem(list, n, it->second.record->sAuthors, n + 1);
            m_mapRows[n + 1] = id;
            if (item >= 0) ShowRow(item, *it->second.record);
            ++n;
        }
    }
    if (m_pChangeCount) *m_pChangeCount = 0;
    CenterOverOwner(m_hWnd);
    return TRUE;
}

LRESULT CSelectCitationDlg::OnModify(WORD, WORD, HWND, BOOL&) {
    HWND list = ::GetDlgItem(m_hWnd, kListId);
    if (::SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0) != 1) {
        ModuleMessageBox(nullptr, 115, L"", 113, MB_OK | MB_TASKMODAL | MB_ICONINFORMATION);
        return 0;
    }
    const int item = NextSelectedItem(list);
    const auto row = m_mapRows.find(static_cast<int>(ListItemData(list, item)));
    if (row != m_mapRows.end() && m_pRecords) {
        const auto it = m_pRecords->find(row->second);
        if (it != m_pRecords->end() && it->second.record) {
            CEditCitation editor;
            editor.SetLiterature(it->second.record);
            if (editor.DoModal(::GetActiveWindow()) == IDOK) {
                editor.GetLiterature(it->second.record);
                it->second.nLocked = 1;
                ShowRow(item, *it->second.record);
                it->second.nModified = 1;
            }
        }
    }
    CountChange(1);
    return 0;
}

LRESULT CSelectCitationDlg::OnDelete(WORD, WORD, HWND, BOOL&) {
    HWND list = ::GetDlgItem(m_hWnd, kListId);
    const int selected = static_cast<int>(::SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0));
    if (selected <= 0) {
        ModuleMessageBox(nullptr, 0, L"请选中一条或多条题录信息，再进行删除操作。", 112,
                         MB_OK | MB_TASKMODAL | MB_ICONINFORMATION);
        return 0;
    }
    const std::wstring question = vemo::text::FormatW(LoadText(114).c_str(), selected);
    if (ModuleMessageBox(nullptr, 0, question, 112, MB_OKCANCEL | MB_TASKMODAL | MB_ICONQUESTION) == IDOK) {
        for (int item = NextSelectedItem(list); item >= 0; item = NextSelectedItem(list)) {
            const auto row = m_mapRows.find(static_cast<int>(ListItemData(list, item)));
            if (row != m_mapRows.end()) {
                if (m_pRecords) m_pRecords->erase(row->second);
                if (m_pCitationIds) {
                    const auto at = std::find(m_pCitationIds->begin(), m_pCitationIds->end(), row->second);
                    if (at != m_pCitationIds->end()) m_pCitationIds->erase(at);
                }
            }
            ::SendMessageW(list, LVM_DELETEITEM, static_cast<WPARAM>(item), 0);
        }
    }
    CountChange(2);
    return 0;
}

LRESULT CSelectCitationDlg::OnEnd(WORD, WORD id, HWND, BOOL&) {
    EndDialog(id);
    return 0;
}

}  // namespace wordlink
