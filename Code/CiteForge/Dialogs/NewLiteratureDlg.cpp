// The new-record dialog.

#include "Code/CiteForge/Dialogs/NewLiteratureDlg.h"

#include <algorithm>

#include "Code/CiteForge/Dialogs/DialogHelpers.h"
#include "Code/CiteForge/Dialogs/DialogModule.h"
#include "Code/CiteForge/Dialogs/SelectFolderDlg.h"
#include "Code/CiteForge/Exchange/Md5Helper.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/System/Time.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"

namespace citeforge {
namespace {

constexpr int kViewer = 239, kSave = 228, kSaveAs = 243;
constexpr wchar_t kCaption[] = L"新建题录";

}  // namespace

CNewLiteratureDlg::CNewLiteratureDlg(ISwitchboard& sb, std::wstring user)
    : m_sb(sb), m_user(std::move(user)), m_record(std::make_shared<SLiteratureInfo>()) {
    m_record->nMask = m_record->nMask2 = 0;
}

INT_PTR CNewLiteratureDlg::DoModal(HWND owner) {
    return DialogBoxParamW(DialogModule(), MAKEINTRESOURCEW(IDD), owner, &CNewLiteratureDlg::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

void CNewLiteratureDlg::OnInitDialog() {
    HWND holder = GetDlgItem(m_hWnd, kViewer);
    RECT placed{}, client{};
    GetWindowRect(holder, &placed);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
    DestroyWindow(holder);
    GetClientRect(m_hWnd, &client);
    m_margin = {client.right - placed.right, client.bottom - placed.bottom};
    m_viewer.Create(m_hWnd, placed, kViewer);
    m_viewer.SetNotifyCallback([this](int row, int kind, const std::wstring& text) {
        return ApplyViewerNotify(m_viewer, m_vunGuid, m_record, row, kind, text);
    });
    m_viewer.InsertColumn(0, L"字段", LVCFMT_LEFT, 100);
    m_viewer.InsertColumn(1, L"内容", LVCFMT_LEFT, 380);
    m_viewer.SetEditable(1);
    m_viewer.SetRecords(m_vunGuid, m_record, 5);
    SetWindowPos(m_viewer.Window(), nullptr, placed.left, placed.top, placed.right - placed.left,
                 placed.bottom - placed.top, SWP_NOZORDER | SWP_NOACTIVATE);
    CentreOnDesktop(m_hWnd);
}

void CNewLiteratureDlg::OnSize(int width, int height) {
    HWND viewer = m_viewer.Window();
    if (!viewer) return;
    RECT r;
    GetWindowRect(viewer, &r);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    const int w = std::max(0, width - static_cast<int>(m_margin.cx + r.left));
    const int h = std::max(0, height - static_cast<int>(m_margin.cy + r.top));
    SetWindowPos(viewer, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CNewLiteratureDlg::TitleGiven() {
    m_viewer.SendMessage(1, 1);  // a running edit ends with its text kept
    if (m_record->sTitle.find_first_not_of(L' ') != std::wstring::npos) return true;
    MessageBoxW(m_hWnd, L"标题不能为空", kCaption, MB_OK | MB_ICONINFORMATION);
    return false;
}

void CNewLiteratureDlg::OnSave() {
    if (!TitleGiven()) return;
    if (m_record->sDOI.empty()) {
        // The key: the MD5 of "title_ticks" in the ANSI code page with its terminating zero.
        const std::string key =
            vemo::text::WideToAnsi(vemo::text::FormatW(L"%s_%d", m_record->sTitle.c_str(), static_cast<int>(timeGetTime())));
        m_record->sDOI = CMd5Helper().Md5Hex(key.c_str(), key.size() + 1);
    }
    if (m_sb.AddLiterature(m_record, m_vunGuid, m_user, m_folderGuid, 0, 1) != 0) {
        const std::wstring why = vemo::text::FormatW(L"新建题录失败。\r\n%s", m_sb.GetLastErrorText().c_str());
        MessageBoxW(m_hWnd, why.c_str(), kCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    EndDialog(m_hWnd, IDOK);
}

void CNewLiteratureDlg::OnSaveAs() {
    if (!m_viewer.Window() || !TitleGiven()) return;
    CSelectFolderDlg chooser(m_sb, m_user);
    chooser.SetCaption(kCaption);
    chooser.EnableNewFolder(1);
    chooser.SetChosen(m_vunGuid, m_folderGuid);
    HWND owner = GetActiveWindow();
    if (chooser.DoModal(owner ? owner : m_hWnd) != IDOK) return;
    m_vunGuid = chooser.VunGuid();
    m_folderGuid = chooser.FolderGuid();
    OnSave();
}

INT_PTR CALLBACK CNewLiteratureDlg::DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = DialogObject<CNewLiteratureDlg>(h, m, l);
    if (!self) return FALSE;
    switch (m) {
        case WM_INITDIALOG:
            self->m_hWnd = h;
            self->OnInitDialog();
            return TRUE;
        case WM_SIZE:
            self->OnSize(LOWORD(l), HIWORD(l));
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(w)) {
                case kSave: self->OnSave(); return TRUE;
                case kSaveAs: self->OnSaveAs(); return TRUE;
                case IDCANCEL: EndDialog(h, IDCANCEL); return TRUE;
                default: return FALSE;
            }
        default:
            return FALSE;
    }
}

}  // namespace citeforge
