/*
 * Turns state bytes read from the converter component into rows of reason and remedy, and shows
 * them in a modal report. While the dialog initialises, it creates the component, wraps it in a
 * query callback and runs the checks one by one. Each check appends to the row vector of
 * CEnvironmentCheck, and the dialog then copies just the new rows into its list control. A failed
 * call sets m_failed, which ends the loop but leaves the rows already listed.
 */
#include "Code/VemoLumio/Frame/TestResultDlg.h"

#include "Code/VemoLumio/Settings/Browser.h"
#include "Code/VemoLumio/Startup/DialogObject.h"
#include "Code/VemoLumio/Workspace/ConverterHelper.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/Text/Format.h"

namespace {

// The message texts of one application, one member per finding; remedy serves both the missing and
// the too old case.
struct SApplicationTexts {
    const wchar_t* notInstalled;
    const wchar_t* older;
    const wchar_t* remedy;
    const wchar_t* withoutAddIn;
    const wchar_t* spooler2007;  // null: no spooler check
    const wchar_t* spoolerNewer;
};

// Indexed directly by the check's kind, so the order of the entries must stay 0 Word, 1 Excel, 2
// PowerPoint.
const SApplicationTexts kApplications[] = {
    {L"没有安装Word", L"Word版本低于2007", L"推荐安装\"Microsoft Office Word 2007\"以上版本",
     L"Word版本为2007，但是没有安装转换插件", nullptr, nullptr},
    {L"没有安装Excel", L"Excel版本低于2007", L"推荐安装\"Microsoft Office Excel 2007\"以上版本",
     L"Excel版本为2007，但是没有安装转换插件", L"Excel版本为2007，但是没有启动打印服务",
     L"Excel版本为2007以上版本，但是没有启动打印服务"},
    {L"没有安装PowerPoint", L"PowerPoint版本低于2007", L"推荐安装\"Microsoft Office PowerPoint 2007\"以上版本",
     L"PowerPoint版本为2007，但是没有安装转换插件", L"PowerPoint版本为2007，但是没有启动打印服务",
     L"PowerPoint版本为2007以上版本，但是没有启动打印服务"},
};

constexpr wchar_t kSpoolerRemedy[] = L"推荐到“服务”中启动“Print Spooler”";
// Office 2007 carries the major version 12; lower values count as older, higher ones as newer.
constexpr BYTE kOffice2007 = 12;

}  // namespace

// ---- CEnvironmentCheck -----------------------------------------------------------------------

bool CEnvironmentCheck::Ask(int kind, BYTE& state) {
    // Cleared first so that no earlier value survives a failed call. An empty m_query, as in the
    // default member of the dialog, also counts as failure instead of being invoked.
    state = 0;
    return m_query && SUCCEEDED(m_query(kind, &state));
}

// Adds at most one row per call, because the first finding ends the check. For Excel, state 11
// gives the "older" row; 12 asks for the add-in and, if that is present, for the spooler; 14 skips
// the add-in question and goes straight to the spooler.
bool CEnvironmentCheck::CheckApplication(int kind) {
    BYTE state = 0;
    if (kind == 5) {
        if (!Ask(5, state)) return false;
        if (state) m_rows.push_back({L"安装了NoteExpress的插件，可能会导致转换失败", L"推荐到Word的选项中去禁用该加载项"});
        return true;
    }
    // Keeps the table index in range. Other kinds succeed without a query or a row; 3 and 4 are
    // questions asked below, not checks of their own.
    if (kind < 0 || kind > 2) return true;
    const SApplicationTexts& app = kApplications[kind];
    if (!Ask(kind, state)) return false;
    if (state == 0) {
        m_rows.push_back({app.notInstalled, app.remedy});
        return true;
    }
    if (state < kOffice2007) {
        m_rows.push_back({app.older, app.remedy});
        return true;
    }
    if (state == kOffice2007) {
        BYTE addIn = 0;
        // Only version 12 needs this question. A failed call returns before any row is added, so a
        // failure is not reported as a missing add-in.
        if (!Ask(3, addIn)) return false;
        if (!addIn) {
            m_rows.push_back(
                {app.withoutAddIn, vemo::text::FormatW(L"推荐安装转换插件，插件下载地址：%s", kPdfAddInDownloadUrl), true});
            return true;
        }
    }
    if (!app.spooler2007) return true;  // Word gets no spooler check
    BYTE spooler = 0;
    if (!Ask(4, spooler)) return false;
    if (!spooler) m_rows.push_back({state == kOffice2007 ? app.spooler2007 : app.spoolerNewer, kSpoolerRemedy});
    return true;
}

// The dialog runs its own loop over the same order instead, so that each check's rows reach the
// list before the next check starts.
bool CEnvironmentCheck::CheckAll() {
    for (int kind : kCheckOrder)
        if (!CheckApplication(kind)) return false;
    return true;
}

// ---- CTestResultDlg --------------------------------------------------------------------------

CTestResultDlg::~CTestResultDlg() {
    if (m_helper) m_helper->Release();
}

INT_PTR CTestResultDlg::DoModal(HWND owner) {
    // The object travels as the init parameter and is used by the procedure until the modal loop
    // ends, so it must outlive this call.
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD), owner, &CTestResultDlg::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CTestResultDlg::DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = vemolumio::DialogObject<CTestResultDlg>(h, m, l);
    // Messages such as WM_SETFONT arrive before WM_INITDIALOG, when no object is known yet; they
    // get default handling.
    if (!self) return FALSE;
    switch (m) {
        case WM_INITDIALOG:
            self->m_hWnd = h;
            self->OnInitDialog();
            return TRUE;
        case WM_NOTIFY: {
            const auto* hdr = reinterpret_cast<const NMHDR*>(l);
            if (hdr && hdr->idFrom == kIdList && hdr->code == NM_CLICK) self->OnListClick(hdr);
            return FALSE;
        }
        case WM_COMMAND:
            if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) {
                EndDialog(h, IDOK);
                return TRUE;
            }
            return FALSE;
        case WM_DESTROY:
            // The component is released with the window; clearing the pointer keeps the destructor
            // from releasing it a second time.
            if (self->m_helper) {
                self->m_helper->Release();
                self->m_helper = nullptr;
            }
            self->m_hWnd = nullptr;
            return FALSE;
        default:
            return FALSE;
    }
}

void CTestResultDlg::Center() {
    RECT mine{}, area{};
    GetWindowRect(m_hWnd, &mine);
    HWND owner = GetWindow(m_hWnd, GW_OWNER);
    // Without a visible owner, the work area of the nearest monitor takes the place of the owner's
    // rectangle.
    if (!owner || !IsWindowVisible(owner) || !GetWindowRect(owner, &area)) {
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &info);
        area = info.rcWork;
    }
    const int w = mine.right - mine.left, h = mine.bottom - mine.top;
    // Half of the spare space goes on each side: an area from 100 to 1100 and a width of 400 give
    // a left edge of 400.
    SetWindowPos(m_hWnd, nullptr, area.left + (area.right - area.left - w) / 2, area.top + (area.bottom - area.top - h) / 2,
                 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CTestResultDlg::OnInitDialog() {
    Center();
    m_list = GetDlgItem(m_hWnd, kIdList);
    // A reason or remedy wider than its column unfolds in a tip under the mouse.
    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_DOUBLEBUFFER | LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP);
    const struct {
        const wchar_t* text;
        int width;
        int format;
    } columns[] = {{L"序号", 40, LVCFMT_CENTER}, {L"错误原因", 140, LVCFMT_LEFT}, {L"解决办法", 260, LVCFMT_LEFT}};
    for (int i = 0; i < 3; ++i) {
        LVCOLUMNW c{};
        c.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        c.fmt = columns[i].format;
        c.cx = columns[i].width;
        c.pszText = const_cast<wchar_t*>(columns[i].text);
        c.iSubItem = i;
        SendMessageW(m_list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
    }

    IConverterHelper* helper = nullptr;
    m_failed = FAILED(CreateConverterHelper(&helper));
    m_helper = helper;
    // The callback reads m_helper at each call, so a null component yields E_POINTER, which the
    // check treats as a failed call.
    m_check = CEnvironmentCheck([this](int kind, BYTE* state) {
        return m_helper ? m_helper->GetApplicationInfo(kind, state) : E_POINTER;
    });
    for (int kind : CEnvironmentCheck::kCheckOrder) {
        if (m_failed) break;
        CheckApplication(kind);
    }
    const bool found = m_nRow > 0;
    ShowWindow(GetDlgItem(m_hWnd, kIdProblemsText), found ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(m_hWnd, kIdAllClearText), found ? SW_HIDE : SW_SHOW);
    if (m_failed) CGlobalRes::Instance().MessageBox(m_hWnd, kComponentFailed, L"提示", MB_OK | MB_ICONERROR);
}

void CTestResultDlg::CheckApplication(int kind) {
    // The row vector keeps growing across checks, so the old size marks where this check's rows
    // begin. They are added even after a failure.
    const size_t before = m_check.Rows().size();
    if (!m_check.CheckApplication(kind)) m_failed = true;
    AddRows(before);
}

void CTestResultDlg::AddRows(size_t from) {
    const auto& rows = m_check.Rows();
    for (size_t i = from; i < rows.size(); ++i) {
        const SEnvironmentRow& row = rows[i];
        // The local string must live until the insert message returns; the control then holds its
        // own copy.
        std::wstring number = vemo::text::FormatW(L"%d", m_nRow + 1);
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = m_nRow;
        item.pszText = number.data();
        item.lParam = row.downloadHint ? 1 : 0;
        const int at = static_cast<int>(SendMessageW(m_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        // A row that could not be inserted uses up no number, so the numbering stays without gaps.
        if (at < 0) continue;
        // The insert message sets only column 0, so the reason and remedy cells are filled
        // separately.
        for (int sub = 1; sub <= 2; ++sub) {
            LVITEMW cell{};
            cell.iSubItem = sub;
            cell.pszText = const_cast<wchar_t*>(sub == 1 ? row.reason.c_str() : row.remedy.c_str());
            SendMessageW(m_list, LVM_SETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&cell));
        }
        ++m_nRow;
    }
}

void CTestResultDlg::OnListClick(const NMHDR* hdr) {
    const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(hdr);
    // A click outside the items reports index -1; only column 2, the remedy, reacts.
    if (click->iItem < 0 || click->iSubItem != 2) return;
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = click->iItem;
    if (!SendMessageW(m_list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) || item.lParam != 1) return;
    OpenUrlInBrowser(kPdfAddInDownloadUrl);
}
