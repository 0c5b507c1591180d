// The add-in's modal dialogs: change-style, citation, record, location and candidate.

#include "Code/WordLinkX64/Dialogs/AddinDialogs.h"

#include <algorithm>
#include <cwchar>
#include <filesystem>

#include "Code/WordLinkX64/ToolBridge.h"
#include "Header/CiteForge/StyleFile.h"
#include "Header/CiteForge/StyleText.h"
#include "Platform/Controls/AtlCtrls.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/FileDialog.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/GdiText.h"
#include "Platform/System/Path.h"
#include "Platform/System/SysInfo.h"
#include "Header/CiteForge/LiteralStyle.h"
#include "Platform/Text/Format.h"
#include "Platform/Window/WindowFunctions.h"

namespace wordlink {

namespace {

bool FileExists(const std::wstring& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(vemo::platform::NativePath(path), ec);
}

std::wstring WindowText(HWND h) {
    std::wstring s(static_cast<size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
    s.resize(static_cast<size_t>(GetWindowTextW(h, s.data(), static_cast<int>(s.size()))));
    return s;
}

void InsertColumn(HWND list, int index, const wchar_t* text, int width) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = LVCFMT_LEFT;
    column.cx = width;
    column.pszText = const_cast<wchar_t*>(text);
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

int InsertItem(HWND list, int index, const std::wstring& text, LPARAM data) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = index;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    item.lParam = data;
    return static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

void SetItemText(HWND list, int index, int column, const std::wstring& text) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

LPARAM ItemData(HWND list, int index) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return item.lParam;
}

int NextSelected(HWND list, int after = -1) {
    return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(after), LVNI_SELECTED));
}

int Box(HWND owner, UINT textId, const std::wstring& text, UINT captionId, UINT flags) {
    const std::wstring shown = textId ? LoadText(textId) : text;
    return MessageBoxW(owner, shown.c_str(), LoadText(captionId).c_str(), flags);
}

}  // namespace

void FrameGroupBoxes(HWND dialog) {
    for (HWND c = ::GetWindow(dialog, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        wchar_t cls[16] = {};
        ::GetClassNameW(c, cls, 15);
        if (std::wcscmp(cls, L"Button") == 0 && (::GetWindowLongW(c, GWL_STYLE) & 0x0F) == BS_GROUPBOX)
            ::SetWindowLongW(c, GWL_EXSTYLE, ::GetWindowLongW(c, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
    }
}

void CenterOverOwner(HWND window) {
    RECT self{}, area{};
    ::GetWindowRect(window, &self);
    HWND owner = GetWindow(window, GW_OWNER);
    if (!owner || !::GetWindowRect(owner, &area)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    const int w = self.right - self.left, h = self.bottom - self.top;
    const int x = area.left + ((area.right - area.left) - w) / 2, y = area.top + ((area.bottom - area.top) - h) / 2;
    ::SetWindowPos(window, nullptr, std::max(x, 0), std::max(y, 0), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- The change-style dialog ----------------------------------------------------------------

std::wstring CChangeStyleDlg::BuiltInStyleFile(const std::wstring& entry) {
    const wchar_t* name = L"国标7714-2005.els";
    if (entry.find(L"Vemo标准样式") != std::wstring::npos) name = L"Vemo标准样式.els";
    else if (entry.find(L"国标7714-2005") != std::wstring::npos) name = L"国标7714-2005.els";
    else if (entry.find(L"APA") != std::wstring::npos) name = L"APA.els";
    wchar_t docs[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS | CSIDL_FLAG_CREATE, nullptr, 0, docs);
    return std::wstring(docs) + L"\\Ostar\\Vemo Lumio\\DefaultStyle\\" + name;
}

void CChangeStyleDlg::EnableModeControls(int mode) {
    for (int id : {240, 259, 260, 246, 261}) ::EnableWindow(GetDlgItem(m_hWnd, id), FALSE);
    static const std::vector<int> enabled[] = {{240}, {260, 259}, {246, 261}};
    for (int id : enabled[mode - 1]) ::EnableWindow(GetDlgItem(m_hWnd, id), TRUE);
    m_nMode = mode;
}

LRESULT CChangeStyleDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    m_wndToolTip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_BALLOON | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, nullptr, nullptr);
    CenterOverOwner(m_hWnd);
    FrameGroupBoxes(m_hWnd);
    m_cbStyle = GetDlgItem(m_hWnd, 240);
    CheckDlgButton(m_hWnd, 256, BST_CHECKED);
    EnableModeControls(1);
    for (const wchar_t* name : {L"国标7714-2005", L"Vemo标准样式", L"APA"})
        SendMessageW(m_cbStyle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    const int at = m_strCurrentStyle == L"Vemo标准样式" ? 1 : m_strCurrentStyle == L"APA" ? 2 : 0;
    SendMessageW(m_cbStyle, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    m_nMode = 1;
    return TRUE;
}

LRESULT CChangeStyleDlg::OnMouse(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    if (m_wndToolTip) {
        MSG msg{m_hWnd, message, wParam, lParam, 0, {}};
        SendMessageW(m_wndToolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    }
    handled = FALSE;
    return 0;
}

LRESULT CChangeStyleDlg::OnMode(WORD, WORD id, HWND, BOOL&) {
    EnableModeControls(id - 255);
    return 0;
}

LRESULT CChangeStyleDlg::OnBrowse(WORD, WORD, HWND, BOOL&) {
    wchar_t path[MAX_PATH] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = m_hWnd;
    ofn.lpstrFilter = L"样式文件 (*.els)\0*.els\0All Files (*.*)\0*.*\0\0";
    ofn.lpstrDefExt = L".els";
    ofn.lpstrFile = path;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = OFN_HIDEREADONLY;
    if (GetOpenFileNameW(&ofn)) {
        m_strStyleFile = path;
        SetDlgItemTextW(m_hWnd, 259, path);
    }
    return 0;
}

LRESULT CChangeStyleDlg::OnChooseJournal(WORD, WORD, HWND, BOOL&) {
    std::wstring reply;
    {
        CHideDialog bridge;
        bridge.SetCommand(LoadText(111), L"", 0);
        bridge.DoModal(m_hWnd);
        reply = bridge.m_bstrReply;
    }
    if (reply.empty() || !FileExists(reply)) return 0;
    literalstyle::Style style;
    if (!citeforge::ReadStyleFile(reply, style)) return 0;
    m_strJournalStyle = reply;
    const std::wstring name = style.has_common_info() ? citeforge::StyleText(style.common_info().name()) : L"";
    HWND label = GetDlgItem(m_hWnd, 261);
    SetWindowTextW(label, name.c_str());
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = 0;
    tool.hwnd = m_hWnd;
    tool.uId = 261;
    ::GetWindowRect(label, &tool.rect);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&tool.rect), 2);
    tool.lpszText = const_cast<wchar_t*>(name.c_str());
    if (!m_toolRegistered) {
        SendMessageW(m_wndToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        m_toolRegistered = true;
    }
    SendMessageW(m_wndToolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(m_wndToolTip, TTM_ACTIVATE, TRUE, 0);
    return 0;
}

LRESULT CChangeStyleDlg::OnOK(WORD, WORD, HWND, BOOL&) {
    std::wstring result;
    if (m_nMode == 1) {
        const int at = static_cast<int>(SendMessageW(m_cbStyle, CB_GETCURSEL, 0, 0));
        wchar_t entry[256] = {};
        if (at >= 0) SendMessageW(m_cbStyle, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(entry));
        result = BuiltInStyleFile(entry);
    } else if (m_nMode == 2) {
        m_strStyleFile = WindowText(GetDlgItem(m_hWnd, 259));
        if (!FileExists(m_strStyleFile)) {
            MessageBoxW(m_hWnd, L"样式文件不存在!", L"提示", MB_OK | MB_ICONWARNING);
            return 0;
        }
        result = m_strStyleFile;
    } else {
        if (m_strJournalStyle.empty()) {
            MessageBoxW(m_hWnd, L"请选择期刊!", L"提示", MB_OK | MB_ICONWARNING);
            return 0;
        }
        if (!FileExists(m_strJournalStyle)) {
            MessageBoxW(m_hWnd, L"样式文件不存在!", L"提示", MB_OK | MB_ICONWARNING);
            return 0;
        }
        result = m_strJournalStyle;
    }
    m_strResult = result;
    EndDialog(IDOK);
    return 0;
}

LRESULT CChangeStyleDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
    EndDialog(IDCANCEL);
    return 0;
}

// ---- The record dialog ----------------------------------------------------------------------

// ---- The citation dialog --------------------------------------------------------------------

void CSelectCitationDlg::ShowRow(int item, const SLiteratureInfo& record) {
    HWND list = GetDlgItem(m_hWnd, 249);
    SetItemText(list, item, 0, record.sAuthors);
    SetItemText(list, item, 1, record.sYear);
    SetItemText(list, item, 2, record.sTitle);
}

LRESULT CSelectCitationDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    HWND list = GetDlgItem(m_hWnd, 249);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    InsertColumn(list, 0, L"作者", 150);
    InsertColumn(list, 1, L"出版年", 80);
    InsertColumn(list, 2, L"标题", 250);
    m_mapRows.clear();
    if (m_pRecords && m_pCitationIds) {
        int n = 0;
        for (const std::wstring& id : *m_pCitationIds) {
            const auto it = m_pRecords->find(id);
            if (it == m_pRecords->end() || !it->second.record) continue;
            const int item = InsertItem(list, n, it->second.record->sAuthors, n + 1);
            m_mapRows[n + 1] = id;
            if (item >= 0) ShowRow(item, *it->second.record);
            ++n;
        }
    }
    if (m_pChangeCount) *m_pChangeCount = 0;
    CenterOverOwner(m_hWnd);
    return TRUE;
}

LRESULT CSelectCitationDlg::OnEdit(WORD, WORD, HWND, BOOL&) {
    HWND list = GetDlgItem(m_hWnd, 249);
    if (SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0) != 1) {
        Box(nullptr, 115, L"", 113, MB_OK | MB_TASKMODAL | MB_ICONINFORMATION);
        return 0;
    }
    const int item = NextSelected(list);
    const auto row = m_mapRows.find(static_cast<int>(ItemData(list, item)));
    if (row != m_mapRows.end() && m_pRecords) {
        const auto it = m_pRecords->find(row->second);
        if (it != m_pRecords->end() && it->second.record) {
            CEditCitation editor;
            editor.SetLiterature(*it->second.record);
            if (editor.DoModal(::GetActiveWindow()) == IDOK) {
                auto edited = std::make_shared<SLiteratureInfo>();
                editor.GetLiterature(*edited);
                it->second.record = edited;
                it->second.nLocked = 1;
                it->second.nModified = 1;
                ShowRow(item, *edited);
            }
        }
    }
    if (m_pChangeCount) *m_pChangeCount += 1;
    return 0;
}

LRESULT CSelectCitationDlg::OnDelete(WORD, WORD, HWND, BOOL&) {
    HWND list = GetDlgItem(m_hWnd, 249);
    const int selected = static_cast<int>(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0));
    if (selected <= 0) {
        Box(nullptr, 0, L"请选中一条或多条题录信息，再进行删除操作。", 112, MB_OK | MB_TASKMODAL | MB_ICONINFORMATION);
        return 0;
    }
    const std::wstring question = vemo::text::FormatW(LoadText(114).c_str(), selected);
    if (Box(nullptr, 0, question, 112, MB_OKCANCEL | MB_TASKMODAL | MB_ICONQUESTION) == IDOK) {
        for (int item = NextSelected(list); item >= 0; item = NextSelected(list)) {
            const auto row = m_mapRows.find(static_cast<int>(ItemData(list, item)));
            if (row != m_mapRows.end()) {
                if (m_pRecords) m_pRecords->erase(row->second);
                if (m_pCitationIds) {
                    auto at = std::find(m_pCitationIds->begin(), m_pCitationIds->end(), row->second);
                    if (at != m_pCitationIds->end()) m_pCitationIds->erase(at);
                }
            }
            SendMessageW(list, LVM_DELETEITEM, static_cast<WPARAM>(item), 0);
        }
    }
    if (m_pChangeCount) *m_pChangeCount += 2;
    return 0;
}

LRESULT CSelectCitationDlg::OnEnd(WORD, WORD id, HWND, BOOL&) {
    EndDialog(id);
    return 0;
}

// ---- The location dialog --------------------------------------------------------------------

LRESULT CLocationDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    m_list = GetDlgItem(m_hWnd, 233);
    m_mapKeys.clear();
    if (m_pEntries) {
        for (const auto& [key, text] : *m_pEntries) {
            const int at = static_cast<int>(SendMessageW(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
            if (at >= 0) m_mapKeys[at] = key;
        }
    }
    if (!m_mapKeys.empty()) SendMessageW(m_list, LB_SETCURSEL, 0, 0);
    SetHorizontalExtent();
    CenterOverOwner(m_hWnd);
    return TRUE;
}

void CLocationDlg::SetHorizontalExtent() {
    HDC dc = GetDC(m_list);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(m_list, WM_GETFONT, 0, 0)));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    int widest = 0;
    const int count = static_cast<int>(SendMessageW(m_list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        std::wstring text(static_cast<size_t>(SendMessageW(m_list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0)) + 1, L'\0');
        text.resize(static_cast<size_t>(
            SendMessageW(m_list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()))));
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        widest = std::max<int>(widest, size.cx + tm.tmAveCharWidth);
    }
    SelectObject(dc, old);
    ReleaseDC(m_list, dc);
    SendMessageW(m_list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest), 0);
}

void CLocationDlg::TakeSelection() {
    if (SendMessageW(m_list, LB_GETCOUNT, 0, 0) <= 0) return;
    const auto it = m_mapKeys.find(static_cast<int>(SendMessageW(m_list, LB_GETCURSEL, 0, 0)));
    if (it != m_mapKeys.end()) m_strResult = it->second;
}

LRESULT CLocationDlg::OnDblClk(WORD, WORD, HWND, BOOL&) {
    TakeSelection();
    EndDialog(IDOK);
    return 0;
}

LRESULT CLocationDlg::OnOK(WORD, WORD, HWND, BOOL&) {
    TakeSelection();
    EndDialog(IDOK);
    return 0;
}

LRESULT CLocationDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
    m_strResult.clear();
    EndDialog(IDCANCEL);
    return 0;
}

// ---- The candidate dialog -------------------------------------------------------------------

int CSelectLiterDlg::MeasureRowHeight() {
    HWND list = GetDlgItem(m_hWnd, 255);
    RECT r{};
    ::GetWindowRect(list, &r);
    const int width = r.right - r.left;
    int height = 50;
    HDC dc = GetDC(m_hWnd);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0)));
    for (const CandidateRow& row : m_rows) {
        RECT path{0, 0, width / 3 - 16, 0}, preview{0, 0, width - width / 3 - 4, 0};
        DrawTextW(dc, row.path.c_str(), -1, &path, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        DrawTextW(dc, row.preview.c_str(), -1, &preview, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        height = std::max<int>({height, static_cast<int>(path.bottom) + 16, static_cast<int>(preview.bottom) + 16});
    }
    SelectObject(dc, old);
    ReleaseDC(m_hWnd, dc);
    return height;
}

LRESULT CSelectLiterDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    HWND list = GetDlgItem(m_hWnd, 255);
    m_rowHeight = MeasureRowHeight();
    ::EnableWindow(reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)), FALSE);
    RECT r{};
    ::GetWindowRect(list, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    InsertColumn(list, 0, L"路径", width / 3);
    InsertColumn(list, 1, L"引文预览", width - width / 3 - 4);
    if (height < m_rowHeight * static_cast<int>(m_rows.size()))
        SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(width - width / 3 - 22, 0));
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const int item = InsertItem(list, static_cast<int>(i), L"", static_cast<LPARAM>(i));
        SetItemText(list, item, 0, m_rows[i].path);
        SetItemText(list, item, 1, m_rows[i].preview);
    }
    CenterOverOwner(m_hWnd);
    WINDOWPOS pos{};
    pos.hwnd = list;
    pos.flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    SendMessageW(list, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return TRUE;
}

LRESULT CSelectLiterDlg::OnMeasureItem(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (!measure || measure->CtlID != 255) {
        handled = FALSE;
        return 0;
    }
    measure->itemHeight = static_cast<UINT>(m_rowHeight);
    return TRUE;
}

// Rows alternate two greys from the first; the selected row is light blue with a dark frame
// when it has the focus.
LRESULT CSelectLiterDlg::OnDrawItem(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    if (!draw || draw->CtlID != 255) {
        handled = FALSE;
        return 0;
    }
    const int item = static_cast<int>(draw->itemID);
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    const COLORREF back = selected ? RGB(207, 240, 245) : item % 2 == 0 ? RGB(245, 245, 245) : RGB(235, 235, 235);
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(draw->hDC, &draw->rcItem, brush);
    DeleteObject(brush);
    if (item >= 0 && static_cast<size_t>(item) < m_rows.size()) {
        HWND list = draw->hwndItem;
        const int first = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
        SetBkMode(draw->hDC, TRANSPARENT);
        SetTextColor(draw->hDC, RGB(0, 0, 0));
        RECT path{draw->rcItem.left + 8, draw->rcItem.top + 8, draw->rcItem.left + first - 8, draw->rcItem.bottom - 8};
        RECT preview{draw->rcItem.left + first + 2, draw->rcItem.top + 8, draw->rcItem.right - 2, draw->rcItem.bottom - 8};
        DrawTextW(draw->hDC, m_rows[static_cast<size_t>(item)].path.c_str(), -1, &path, DT_WORDBREAK | DT_NOPREFIX);
        DrawTextW(draw->hDC, m_rows[static_cast<size_t>(item)].preview.c_str(), -1, &preview, DT_WORDBREAK | DT_NOPREFIX);
    }
    if (selected && (draw->itemState & ODS_FOCUS)) {
        HBRUSH frame = CreateSolidBrush(RGB(0, 0, 128));
        FrameRect(draw->hDC, &draw->rcItem, frame);
        DeleteObject(frame);
    }
    return TRUE;
}

LRESULT CSelectLiterDlg::OnOK(WORD, WORD, HWND, BOOL&) {
    m_nSelected = NextSelected(GetDlgItem(m_hWnd, 255));
    EndDialog(IDOK);
    return 0;
}

LRESULT CSelectLiterDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
    EndDialog(IDCANCEL);
    return 0;
}

}  // namespace wordlink
