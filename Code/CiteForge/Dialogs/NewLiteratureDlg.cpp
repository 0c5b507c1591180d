// The new-record dialog.

#include "Code/CiteForge/Dialogs/NewLiteratureDlg.h"

#include <algorithm>
#include <cwchar>

#include "Code/CiteForge/Compare/FieldLabels.h"
#include "Code/CiteForge/Dialogs/DialogHelpers.h"
#include "Code/CiteForge/Dialogs/DialogModule.h"
#include "Code/CiteForge/Dialogs/SelectFolderDlg.h"
#include "Code/CiteForge/Exchange/Md5Helper.h"
#include "Common/Log/CxLog.h"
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
constexpr wchar_t kTypeCaption[] = L"文献类型";
// The bit of nMask that marks sStyle as set; OnListNotify sets it itself because it writes that
// field directly, without ApplyFieldLabel.
constexpr int32_t kStyleBit = 1 << 4;
constexpr UINT kRelayout = WM_APP + 1;  // wParam: the record type whose rows the sheet shows

// Does not own the sheet. OnInitDialog sets it and WM_DESTROY clears it while m_sheet still holds
// the object, so it does not outlast the window.
IMultiLineListViewer* g_shownSheet = nullptr;

}  // namespace

// Both masks start at zero, so a new record has no field marked as set until an edit writes one.
CNewLiteratureDlg::CNewLiteratureDlg(ISwitchboard& sb, std::wstring user)
    : m_sb(sb), m_user(std::move(user)), m_record(std::make_shared<SLiteratureInfo>()) {
    m_record->nMask = m_record->nMask2 = 0;
}

INT_PTR CNewLiteratureDlg::DoModal(HWND owner) {
    return DialogBoxParamW(DialogModule(), MAKEINTRESOURCEW(IDD), owner, &CNewLiteratureDlg::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

IMultiLineListViewer* CNewLiteratureDlg::ShownSheet() { return g_shownSheet; }

// The template's placeholder control only lends its place and id: its rectangle is taken, it is
// destroyed, and the sheet is created there under the same id. Destroying it first keeps two
// children from sharing kViewer.
void CNewLiteratureDlg::OnInitDialog() {
    HWND holder = GetDlgItem(m_hWnd, kViewer);
    RECT placed{}, client{};
    GetWindowRect(holder, &placed);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
    DestroyWindow(holder);
    GetClientRect(m_hWnd, &client);
    // With a client width of 600 and the placeholder's right edge at 590, the margin is 10; OnSize
    // keeps that distance at every later size.
    m_margin = {client.right - placed.right, client.bottom - placed.bottom};
    m_sheet = IMultiLineListViewer::NewObj();
    m_sheetWnd = m_sheet->Create(m_hWnd, &placed, kViewer);
    m_sheet->SetNotifyCallback([this](unsigned int row, EMulLineListCtrlNotify kind, std::wstring text) {
        return OnListNotify(row, kind, text);
    });
    m_sheet->InsertColumn(0, L"字段", HDF_LEFT, 100);
    m_sheet->InsertColumn(1, L"内容", HDF_LEFT, 380);
    m_sheet->AddLinkToolTip();
    m_sheet->SetEditable(1);
    // The last argument is the record type whose rows are laid out, the same value kRelayout
    // passes later. The sheet gets the addresses of the members, so m_vunGuid and m_record must
    // live as long as it does.
    m_sheet->ShowRecord(&m_vunGuid, &m_record, 5);
    if (m_sheetWnd)
        SetWindowPos(m_sheetWnd, nullptr, placed.left, placed.top, placed.right - placed.left,
                     placed.bottom - placed.top, SWP_NOZORDER | SWP_NOACTIVATE);
    g_shownSheet = m_sheet.get();
    CentreOnDesktop(m_hWnd);
}

// The row is identified by the caption in column 0, not by its number, because the rows differ
// from one record type to another.
int CNewLiteratureDlg::OnListNotify(unsigned int row, EMulLineListCtrlNotify kind, const std::wstring& text) {
    if (kind != MLN_VALUECHANGED) return 1;
    const std::wstring caption = m_sheet->GetCellText(static_cast<int>(row), 0);
    if (caption == kTypeCaption) {
        // The type row's drop list reports the chosen type's number while it is still open:
        // its rows are laid out again once the notification has returned, the list closed.
        m_record->sStyle = text;
        m_record->nMask |= kStyleBit;
        // A text such as "5" becomes 5; a text without a leading number becomes 0.
        PostMessageW(m_hWnd, kRelayout, static_cast<WPARAM>(std::wcstol(text.c_str(), nullptr, 10)), 0);
    } else if (!ApplyFieldLabel(*m_record, caption, text)) {
        ::CxLog::WriteNoThrow(L"NewLiteratureDlg", L"CNewLiteratureDlg::OnListNotify", 0, CXLOG_LEVEL_WARNING,
                                      L"no field for the row caption \"%s\"", caption.c_str());
    }
    return 1;
}

// WM_SIZE can arrive before the sheet exists, hence the first check. The sheet's top left corner
// stays: for a width of 600, a left edge of 10 and a margin of 10, it gets 580. A window smaller
// than the margins gives 0, not a negative size.
void CNewLiteratureDlg::OnSize(int width, int height) {
    if (!m_sheetWnd || !IsWindow(m_sheetWnd)) return;
    RECT r;
    GetWindowRect(m_sheetWnd, &r);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    const int w = std::max(0, width - static_cast<int>(m_margin.cx + r.left));
    const int h = std::max(0, height - static_cast<int>(m_margin.cy + r.top));
    SetWindowPos(m_sheetWnd, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CNewLiteratureDlg::TitleGiven() {
    // Has to come before the title is tested, since typed text reaches m_record only through
    // OnListNotify.
    if (m_sheet) m_sheet->EndEdit(1, 1);  // a running edit ends with its text kept
    if (m_record->sTitle.find_first_not_of(L' ') != std::wstring::npos) return true;
    MessageBoxW(m_hWnd, L"标题不能为空", kCaption, MB_OK | MB_ICONINFORMATION);
    return false;
}

void CNewLiteratureDlg::OnSave() {
    if (!TitleGiven()) return;
    // The key is written into the record, so when adding fails and the user saves again, the same
    // key is used and not a new one.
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
    if (!m_sheetWnd || !TitleGiven()) return;
    CSelectFolderDlg chooser(m_sb, m_user);
    chooser.SetCaption(kCaption);
    chooser.EnableNewFolder(1);
    chooser.SetChosen(m_vunGuid, m_folderGuid);
    HWND owner = GetActiveWindow();
    if (chooser.DoModal(owner ? owner : m_hWnd) != IDOK) return;
    // The choice replaces the dialog's target for good: if the save below fails, a later plain
    // save goes to this folder too. OnSave checks the title a second time, which changes nothing.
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
        case kRelayout:
            if (self->m_sheet) {
                // The running edit is ended before ShowRecord replaces the rows it belongs to.
                self->m_sheet->EndEdit(0, 1);
                self->m_sheet->ShowRecord(&self->m_vunGuid, &self->m_record, static_cast<int>(w));
            }
            return TRUE;
        case WM_DESTROY:
            // Cleared only if it still points to this dialog's sheet, so closing one dialog does
            // not hide the sheet of another.
            if (g_shownSheet == self->m_sheet.get()) g_shownSheet = nullptr;
            return FALSE;
        case WM_SIZE:
            self->OnSize(LOWORD(l), HIWORD(l));
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(w)) {
                case kSave: self->OnSave(); return TRUE;
                case kSaveAs: self->OnSaveAs(); return TRUE;
                // There is no case for IDOK, so an Enter key that arrives as IDOK neither saves
                // nor closes.
                case IDCANCEL: EndDialog(h, IDCANCEL); return TRUE;
                default: return FALSE;
            }
        default:
            return FALSE;
    }
}

}  // namespace citeforge
