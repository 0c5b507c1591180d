// The add-in's modal dialogs: change-style, citation, record, location and candidate.

#include "Code/WordLinkX64/Dialogs/AddinDialogs.h"

#include <algorithm>
#include <cwchar>
#include <filesystem>

#include "Code/WordLinkX64/ToolBridge.h"
#include "Common/Settings/CommonSettings.h"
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

// Runs two modal dialogs, one that picks a citation style file and one that picks a location from
// a list, with the window helpers they use. In the style dialog a mode number decides which
// controls are enabled and which source OK reads: the built-in list, a file path or a journal's
// style fetched through a bridge dialog. OK checks the pick of modes 2 and 3, stores the path in
// m_strResult and ends the dialog. The location dialog ties list positions to keys when it opens
// and turns the selected position back into a key when it closes.
bool FileExists(const std::wstring& path) {
    std::error_code ec;
    // is_regular_file reports trouble through ec instead of throwing, so an unreachable path
    // yields false. A folder yields false too.
    return !path.empty() && std::filesystem::is_regular_file(vemo::platform::NativePath(path), ec);
}

std::wstring WindowText(HWND h) {
    // The buffer has room for the terminator, and the resize below cuts it to the count
    // GetWindowTextW returns: for three characters, four are allocated and three kept.
    std::wstring s(static_cast<size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
    s.resize(static_cast<size_t>(GetWindowTextW(h, s.data(), static_cast<int>(s.size()))));
    return s;
}

}  // namespace

void FrameGroupBoxes(HWND dialog) {
    for (HWND c = ::GetWindow(dialog, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        wchar_t cls[16] = {};
        ::GetClassNameW(c, cls, 15);
        // The low four style bits hold the button kind as a number, so they are masked and
        // compared, not tested as a flag. The class is checked first because those bits mean other
        // things in other window classes.
        if (std::wcscmp(cls, L"Button") == 0 && (::GetWindowLongW(c, GWL_STYLE) & 0x0F) == BS_GROUPBOX)
            ::SetWindowLongW(c, GWL_EXSTYLE, ::GetWindowLongW(c, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
    }
}

void CenterOverOwner(HWND window) {
    RECT self{}, area{};
    ::GetWindowRect(window, &self);
    HWND owner = GetWindow(window, GW_OWNER);
    // Without an owner, or when its rectangle cannot be read, the primary monitor's work area
    // takes its place.
    if (!owner || !::GetWindowRect(owner, &area)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    const int w = self.right - self.left, h = self.bottom - self.top;
    // Half the spare room goes on each side: an owner from 100 to 900 and a window 300 wide give x
    // = 100 + (800 - 300) / 2 = 350. A window larger than its owner makes the margin negative, and
    // the move below holds the corner at 0 or more.
    const int x = area.left + ((area.right - area.left) - w) / 2, y = area.top + ((area.bottom - area.top) - h) / 2;
    ::SetWindowPos(window, nullptr, std::max(x, 0), std::max(y, 0), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- The change-style dialog ----------------------------------------------------------------

std::wstring CChangeStyleDlg::BuiltInStyleFile(const std::wstring& entry) {
    // The default for an empty or unknown entry, so a path comes back in every case. Whether the
    // file exists is not checked here.
    const wchar_t* name = L"国标7714-2005.els";
    if (entry.find(L"Vemo标准样式") != std::wstring::npos) name = L"Vemo标准样式.els";
    else if (entry.find(L"国标7714-2005") != std::wstring::npos) name = L"国标7714-2005.els";
    else if (entry.find(L"APA") != std::wstring::npos) name = L"APA.els";
    // No separator is added after the folder, so GetProductFolder has to return it with a trailing
    // backslash.
    return GetProductFolder() + L"DefaultStyle\\" + name;
}

void CChangeStyleDlg::EnableModeControls(int mode) {
    // All the mode controls go off before those of the new mode come on, so none of the previous
    // mode stays usable. The mode must be 1 to 3, since mode - 1 indexes the three lists.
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
    // These indexes repeat the order in which the names were added above, so a new or moved name
    // has to change both places. Any other current style selects entry 0.
    const int at = m_strCurrentStyle == L"Vemo标准样式" ? 1 : m_strCurrentStyle == L"APA" ? 2 : 0;
    SendMessageW(m_cbStyle, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    m_nMode = 1;
    return TRUE;
}

LRESULT CChangeStyleDlg::OnMouse(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    if (m_wndToolTip) {
        // The tool is registered without TTF_SUBCLASS, so the tooltip learns of mouse moves
        // through this relay alone.
        MSG msg{m_hWnd, message, wParam, lParam, 0, {}};
        SendMessageW(m_wndToolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    }
    // Left unhandled so the dialog's normal mouse processing still runs.
    handled = FALSE;
    return 0;
}

LRESULT CChangeStyleDlg::OnMode(WORD, WORD id, HWND, BOOL&) {
    // Command ids 256, 257 and 258 become modes 1, 2 and 3.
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
        // OK reads this control's text again, so what stands there at that moment counts, not the
        // path stored above.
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
        // Copied out because the bridge is destroyed at the end of this block.
        reply = bridge.m_bstrReply;
    }
    // A failed check here or on the parse below returns before m_strJournalStyle is assigned, so
    // an earlier choice stays in force.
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
    // GetWindowRect gives screen coordinates, but a tool's rectangle is in client coordinates of
    // its hwnd. The two points are the rectangle's corners.
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&tool.rect), 2);
    tool.lpszText = const_cast<wchar_t*>(name.c_str());
    // The tool is added once; later picks replace the text of the tool found by the same hwnd and
    // uId.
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
        // With no selection the entry stays empty and BuiltInStyleFile falls back to its default.
        if (at >= 0) SendMessageW(m_cbStyle, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(entry));
        result = BuiltInStyleFile(entry);
    } else if (m_nMode == 2) {
        m_strStyleFile = WindowText(GetDlgItem(m_hWnd, 259));
        // A failed check returns without EndDialog, so the dialog stays open for another try.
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
        // The file existed when it was chosen but may have gone since.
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

// ---- The location dialog --------------------------------------------------------------------

LRESULT CLocationDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    m_list = GetDlgItem(m_hWnd, 233);
    m_mapKeys.clear();
    if (m_pEntries) {
        for (const auto& [key, text] : *m_pEntries) {
            const int at = static_cast<int>(SendMessageW(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
            // Negative results are LB_ERR or LB_ERRSPACE and get no key. The stored positions hold
            // as long as later strings are added behind the earlier ones.
            if (at >= 0) m_mapKeys[at] = key;
        }
    }
    if (!m_mapKeys.empty()) SendMessageW(m_list, LB_SETCURSEL, 0, 0);
    UpdateHorizontalExtent();
    CenterOverOwner(m_hWnd);
    return TRUE;
}

void CLocationDlg::UpdateHorizontalExtent() {
    HDC dc = GetDC(m_list);
    // A fresh DC has the system font selected, so the list's own font must go in before anything
    // is measured.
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
    // Without a selection LB_GETCURSEL returns -1, which is never a key of the map, and
    // m_strResult keeps its value.
    if (it != m_mapKeys.end()) m_strResult = it->second;
}

LRESULT CLocationDlg::OnListDblClk(WORD, WORD, HWND, BOOL&) {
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
    // Drops any value set before the dialog ran, so a cancelled run cannot pass for a pick.
    m_strResult.clear();
    EndDialog(IDCANCEL);
    return 0;
}

}  // namespace wordlink
