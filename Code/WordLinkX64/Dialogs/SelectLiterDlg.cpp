// The candidate dialog: the measured row height, the two columns and the choice.

#include "Code/WordLinkX64/Dialogs/SelectLiterDlg.h"

#include <algorithm>

#include "Code/WordLinkX64/Dialogs/AddinDialogs.h"
#include "Code/WordLinkX64/Dialogs/ListViewItems.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/GdiText.h"

namespace wordlink {

namespace {

int ListWidth(HWND list) {
    RECT r{};
    ::GetWindowRect(list, &r);
    return r.right - r.left;
}

}  // namespace

int CSelectLiterDlg::MeasureRowHeight() {
    const int width = ListWidth(::GetDlgItem(m_hWnd, kListId));
    int height = kMinRowHeight;
    if (m_vecCandidates.empty()) return height;
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)));
    for (const SCandidateLiterature& c : m_vecCandidates) {
        RECT path{0, 0, width / 3 - 16, 0}, preview{0, 0, width - width / 3 - 4, 0};
        ::DrawTextW(dc, c.strPath.c_str(), static_cast<int>(c.strPath.size()), &path, DT_CALCRECT | DT_WORDBREAK);
        ::DrawTextW(dc, c.strPreview.c_str(), static_cast<int>(c.strPreview.size()), &preview, DT_CALCRECT | DT_WORDBREAK);
        height = std::max({height, static_cast<int>(path.bottom - path.top) + 16, static_cast<int>(preview.bottom - preview.top) + 16});
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    return height;
}

LRESULT CSelectLiterDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    HWND list = ::GetDlgItem(m_hWnd, kListId);
    const int rowHeight = MeasureRowHeight();
    m_list.SetItemHeight(rowHeight);
    m_list.SetIconModule(ModuleInstance());
    if (list) m_list.SubclassWindow(list);
    ::EnableWindow(reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0)), FALSE);
    RECT r{};
    ::GetWindowRect(list, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    InsertListColumn(list, 0, L"路径", width / 3);
    InsertListColumn(list, 1, L"引文预览", width - width / 3 - 4);
    // A vertical scroll bar will take its width from the preview.
    if (height < rowHeight * static_cast<int>(m_vecCandidates.size()))
        ::SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(width - width / 3 - 22, 0));
    for (size_t i = 0; i < m_vecCandidates.size(); ++i) {
        const int item = InsertListItem(list, static_cast<int>(i), L"", 0);
        if (item < 0) continue;
        SetListItemText(list, item, 0, m_vecCandidates[i].strPath);
        SetListItemText(list, item, 1, m_vecCandidates[i].strPreview);
    }
    CenterOverOwner(m_hWnd);
    WINDOWPOS pos{};
    pos.hwnd = list;
    pos.flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    ::SendMessageW(list, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return TRUE;
}

LRESULT CSelectLiterDlg::OnOK(WORD, WORD, HWND, BOOL&) {
    m_nSelected = NextSelectedItem(::GetDlgItem(m_hWnd, kListId));
    EndDialog(IDOK);
    return 0;
}

LRESULT CSelectLiterDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
    EndDialog(IDCANCEL);
    return 0;
}

}  // namespace wordlink
