// The subject display page.
#include "Code/SystemOptions/Options/KnowledgeSetDlg.h"

#include "Common/Settings/SettingsStore.h"

namespace {

constexpr int kList = 1014;
constexpr int kTop = 1016, kUp = 1017, kDown = 1018, kBottom = 1019;

int StateImage(UINT state) { return static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12); }

}  // namespace

int CKnowledgeSetDlg::Count() const { return static_cast<int>(::SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0)); }

int CKnowledgeSetDlg::Selected() const {
    return static_cast<int>(::SendMessageW(m_list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

std::wstring CKnowledgeSetDlg::RowText(int row) const {
    wchar_t buf[512] = {};
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = buf;
    item.cchTextMax = 512;
    ::SendMessageW(m_list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buf;
}

bool CKnowledgeSetDlg::RowChecked(int row) const {
    const auto state = static_cast<UINT>(::SendMessageW(m_list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK));
    return StateImage(state) == 2;
}

void CKnowledgeSetDlg::InsertRow(int at, const std::wstring& text, bool checked) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = at;
    item.pszText = const_cast<LPWSTR>(text.c_str());
    const int row = static_cast<int>(::SendMessageW(m_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (row < 0) return;
    LVITEMW state{};
    state.stateMask = LVIS_STATEIMAGEMASK;
    state.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    ::SendMessageW(m_list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
}

void CKnowledgeSetDlg::LoadValues() {
    m_list = GetDlgItem(m_hWnd, kList);
    const auto ex = static_cast<DWORD>(::SendMessageW(m_list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    ::SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                   ex | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    std::map<std::wstring, std::wstring> table = CUIFactoryHolder::Instance().GetKnowledgeTable();
    // This page's default names only the first column.
    auto first = std::make_shared<SKnowledgeInfo>();
    first->key = SkinText(40300);
    first->IsShow = 1;
    ParseKnowledgeXml(GetKnowledgeSet(BuildKnowledgeXml({first})), m_items);
    for (const auto& k : m_items) {
        const auto known = table.find(k->key);
        if (known == table.end()) continue;  // unknown, or named twice
        InsertRow(Count(), known->second, k->IsShow != 0);
        table.erase(known);
    }
    for (const auto& [key, text] : table) InsertRow(Count(), text, false);
    for (int id = kTop; id <= kBottom; ++id) EnableWindow(GetDlgItem(m_hWnd, id), FALSE);
}

LRESULT CKnowledgeSetDlg::OnItemChanged(int, NMHDR* header, BOOL& handled) {
    if (!header || header->idFrom != kList) {
        handled = FALSE;
        return 0;
    }
    const bool movable = Selected() >= 0 && Count() > 1;
    for (int id = kTop; id <= kBottom; ++id) EnableWindow(GetDlgItem(m_hWnd, id), movable);
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
    if (!m_dirty && (change->uChanged & LVIF_STATE)) {
        const int before = StateImage(change->uOldState), after = StateImage(change->uNewState);
        if ((before == 1 && after == 2) || (before == 2 && after == 1)) MarkChanged();
    }
    return 0;
}

LRESULT CKnowledgeSetDlg::OnMove(WORD code, WORD id, HWND, BOOL& handled) {
    if (code != BN_CLICKED) {
        handled = FALSE;
        return 0;
    }
    const int s = Selected(), n = Count();
    if (s < 0) return 0;
    if ((id == kTop || id == kUp) && s == 0) return 0;
    if ((id == kDown || id == kBottom) && s == n - 1) return 0;
    const std::wstring text = RowText(s);
    const bool checked = RowChecked(s);
    ::SendMessageW(m_list, LVM_DELETEITEM, static_cast<WPARAM>(s), 0);
    const int at = id == kTop ? 0 : id == kUp ? s - 1 : id == kDown ? s + 1 : Count();
    InsertRow(at, text, checked);
    LVITEMW select{};
    select.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    select.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(m_list, LVM_SETITEMSTATE, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&select));
    ::SendMessageW(m_list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(at), FALSE);
    if (!m_dirty) MarkChanged();
    return 0;
}

std::wstring CKnowledgeSetDlg::FindKnowledgeKey(const std::wstring& text) const {
    for (const auto& [key, shown] : CUIFactoryHolder::Instance().GetKnowledgeTable())
        if (shown == text) return key;
    return {};
}

void CKnowledgeSetDlg::CollectItems() {
    m_items.clear();
    for (int row = 0; row < Count(); ++row) {
        auto info = std::make_shared<SKnowledgeInfo>();
        info->key = FindKnowledgeKey(RowText(row));
        info->IsShow = RowChecked(row) ? 1 : 0;
        m_items.push_back(std::move(info));
    }
}

BOOL CKnowledgeSetDlg::Apply() {
    if (!m_dirty) return TRUE;
    CollectItems();
    SetKnowledgeSet(BuildKnowledgeXml(m_items));
    m_dirty = 0;
    Notify(SYSOPT_KNOWLEDGE);
    return TRUE;
}
