#include "Code/VemoLumio/Frame/FileTransferDlg.h"

#include <cwctype>

#include "Code/VemoLumio/Startup/DialogObject.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Log/CxLog.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/System/Files.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Format.h"

namespace file_transfer {

namespace {

constexpr wchar_t kSyncing[] = L"正在同步...";
constexpr wchar_t kUploadFailed[] = L"上传失败，请重试";
constexpr wchar_t kDownloadFailed[] = L"下载失败，请重试";

// The name of the folder that holds the file, and the file's own name.
void SplitPath(const std::wstring& path, std::wstring& folderName, std::wstring& fileName) {
    const size_t slash = path.find_last_of(L"\\/");
    fileName = slash == std::wstring::npos ? path : path.substr(slash + 1);
    folderName.clear();
    if (slash == std::wstring::npos || slash == 0) return;
    const std::wstring folder = path.substr(0, slash);
    const size_t up = folder.find_last_of(L"\\/");
    folderName = up == std::wstring::npos ? folder : folder.substr(up + 1);
}

// The unit an upload of the record goes to (empty: none).
std::wstring OwnerUnit(const SFileTransferInfo& r, const std::wstring& user, ISwitchboard& sb, std::wstring& kind) {
    switch (r.nAdjunctType) {
        case 1: {
            std::shared_ptr<SNoteInfo> note;
            kind = L"note";
            if (sb.GetNoteInfo(note, L"", user, r.sNoteGuid, 0, -1) != 0 || !note) return std::wstring();
            return note->sVunGuid;
        }
        case 3: {
            RecordList<SVunInfo> units;
            kind = L"webpage";
            if (sb.GetAllVunByLiterature(units, user, r.sLiteratureGuid) != 0 || units.empty() || !units[0])
                return std::wstring();
            return units[0]->sVunGuid;
        }
        case 0: {
            RecordList<SVunInfo> units;
            kind = L"literature";
            if (sb.GetAllVunByLiterature(units, user, r.sLiteratureGuid) != 0) return std::wstring();
            std::wstring folderName, fileName;
            SplitPath(r.sFilePath, folderName, fileName);
            std::vector<std::pair<std::wstring, std::wstring>> folders;  // unit, its folder
            for (const auto& unit : units) {
                if (!unit) continue;
                std::wstring folder;
                if (sb.GetLiteratureFileFolder(folder, unit->sVunGuid, user) == 0) folders.emplace_back(unit->sVunGuid, folder);
            }
            for (const auto& [unit, folder] : folders)
                if (!folderName.empty() && folder.find(folderName) != std::wstring::npos) return unit;
            for (const auto& [unit, folder] : folders) {
                std::wstring inFolder = folder;
                if (!inFolder.empty() && inFolder.back() != L'\\' && inFolder.back() != L'/') inFolder += L'\\';
                if (!fileName.empty() && GetFileAttributesW((inFolder + fileName).c_str()) != INVALID_FILE_ATTRIBUTES)
                    return unit;
            }
            return std::wstring();
        }
        default:
            return std::wstring();
    }
}

}  // namespace

int UploadErrorOf(int code) {
    switch (code) {
        case 1000: return 4;
        case 1001: return 1;
        case 1002: return 0;
        case 1003: return 10;
        case 1004: return 9;
        default: return 3;
    }
}

int DownloadErrorOf(int code) {
    switch (code) {
        case 1000: return 8;
        case 1002: return 5;
        case 1004: return 9;
        default: return 7;
    }
}

std::wstring FormatTransferSize(int64_t bytes) {
    double size = static_cast<double>(bytes) / 1024.0;
    if (size < 1024.0) return vemo::text::FormatW(L"%.2fKB", size);
    if (size < 1048576.0) return vemo::text::FormatW(L"%.2fMB", size / 1024.0);
    return vemo::text::FormatW(L"%.2fGB", size / 1024.0 / 1024.0);
}

int64_t FileSizeOnDisk(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.empty() || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::wstring RetryTransfer(const SFileTransferInfo& r, const std::wstring& user, ISwitchboard& sb) {
    if (r.nAdjunctType >= 0 && r.nAdjunctType <= 4) {
        if (r.nAdjunctType != 3 && GetFileAttributesW(r.sFilePath.c_str()) == INVALID_FILE_ATTRIBUTES)
            return L"本地文件不存在无法上传...";
        std::wstring kind;
        const std::wstring unit = OwnerUnit(r, user, sb, kind);
        if (unit.empty()) return kUploadFailed;
        const std::wstring key = r.nAdjunctType == 1 ? r.sNoteGuid : r.sLiteratureGuid;
        const int rc = sb.AddWebSyncTask(user, L"adjunct_info", key, 0, kind, unit);
        if (rc == 0) return kSyncing;
        return rc == kOffLine ? L"处于离线状态无法上传" : kUploadFailed;
    }
    if (r.nAdjunctType >= 5 && r.nAdjunctType <= 8) {
        const int rc = sb.MsgDownloadFileTask(r.sUserId, r.sFilePath, r.sAdjunctGuid, r.sLiteratureGuid, r.sNoteGuid,
                                              r.nAdjunctType);
        if (rc == 0) return kSyncing;
        return rc == kOffLine ? L"处于离线状态无法下载" : kDownloadFailed;
    }
    return kUploadFailed;
}

}  // namespace file_transfer

// ---- the window ------------------------------------------------------------------------------

namespace {

const struct {
    const wchar_t* title;
    int width;
} kColumns[] = {{L"序号", 50}, {L"文件名", 200}, {L"同步状态", 300}, {L"时间", 130}, {L"文件大小", 100}, {L"文件路径", 300}};

std::wstring FileNameOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    return true;
}

std::wstring Now() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return vemo::text::FormatW(L"%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                               t.wSecond);
}

}  // namespace

CFileTransferDlg::CFileTransferDlg(ISwitchboard& sb) : m_sb(sb) {
    INetCourier::Instance().AttachNotify(this);
    INetCourier::Instance().ConnectToWebServer();
    m_sb.AttachDataNotice(this);
}

CFileTransferDlg::~CFileTransferDlg() {
    INetCourier::Instance().DetachNotify(this);
    m_sb.DetachDataNotice(this);
    m_records.clear();
}

INT_PTR CFileTransferDlg::DoModal(HWND owner) {
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD), owner, &CFileTransferDlg::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

HWND CFileTransferDlg::Create(HWND owner) {
    return CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD), owner, &CFileTransferDlg::DialogProc,
                              reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CFileTransferDlg::DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = vemolumio::DialogObject<CFileTransferDlg>(h, m, l);
    if (!self) return FALSE;
    switch (m) {
        case WM_INITDIALOG:
            self->m_hWnd = h;
            self->OnInitDialog();
            return TRUE;
        case WM_SIZE:
            self->Layout();
            return TRUE;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(l);
            info->ptMinTrackSize = POINT{300, 300};
            return TRUE;
        }
        case WM_NOTIFY: {
            const auto* hdr = reinterpret_cast<const NMHDR*>(l);
            if (hdr->idFrom == kIdList && hdr->code == NM_CLICK) {
                const auto* item = reinterpret_cast<const NMITEMACTIVATE*>(l);
                LVHITTESTINFO hit{};
                hit.pt = item->ptAction;
                SendMessageW(self->m_list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
                if (hit.iItem >= 0 && (hit.flags & LVHT_ONITEMSTATEICON)) PostMessageW(h, kRefreshAll, 0, 0);
            }
            return FALSE;
        }
        case kRefreshAll:
            self->RefreshAll();
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(w)) {
                case IDOK:
                case IDCANCEL:
                    EndDialog(h, LOWORD(w));
                    return TRUE;
                case kIdRetry:
                    if (HIWORD(w) == 0) self->OnRetry();
                    return TRUE;
                case kIdClear:
                    if (HIWORD(w) == 0) self->OnClear();
                    return TRUE;
                case kIdAll:
                    if (HIWORD(w) == 0) self->OnAll();
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

void CFileTransferDlg::OnInitDialog() {
    m_list = GetDlgItem(m_hWnd, kIdList);
    // Over the owner, shown in front.
    if (HWND owner = GetWindow(m_hWnd, GW_OWNER)) {
        RECT o{}, me{};
        GetWindowRect(owner, &o);
        GetWindowRect(m_hWnd, &me);
        SetWindowPos(m_hWnd, nullptr, o.left + (o.right - o.left - (me.right - me.left)) / 2,
                     o.top + (o.bottom - o.top - (me.bottom - me.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    ShowWindow(m_hWnd, SW_SHOW);
    SetForegroundWindow(m_hWnd);
    if (auto factory = CGlobalRes::Instance().GetUIFactory()) {
        if (HICON icon = factory->GetImageIcon(20004, 0)) {
            SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
            SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
        }
    }
    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_DOUBLEBUFFER | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
    for (int i = 0; i < 6; ++i) {
        LVCOLUMNW c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        c.pszText = const_cast<wchar_t*>(kColumns[i].title);
        c.cx = kColumns[i].width;
        c.iSubItem = i;
        SendMessageW(m_list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&c));
    }
    LoadList();
    Layout();
}

void CFileTransferDlg::LoadList() {
    RecordList<SFileTransferInfo> records;
    const std::wstring user = ZySysUser::Instance().GetUser();
    if (m_sb.GetFileTransferInfo(records, user, 1) != 0) {
        CXLOG_WARN(L"the file transfer records of %s cannot be read: %s", user.c_str(), m_sb.GetLastErrorText().c_str());
        records.clear();
    }
    ShowRecords(records);
}

void CFileTransferDlg::ShowRecords(const RecordList<SFileTransferInfo>& records) {
    SendMessageW(m_list, LVM_DELETEALLITEMS, 0, 0);
    m_records.clear();
    SendMessageW(m_list, WM_SETREDRAW, FALSE, 0);
    int row = 0;
    for (const auto& r : records) {
        if (!r) continue;
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = row;
        const std::wstring number = std::to_wstring(row + 1);
        item.pszText = const_cast<wchar_t*>(number.c_str());
        item.lParam = r->nId;
        const int at = static_cast<int>(SendMessageW(m_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        if (at < 0) continue;
        SetCell(at, 1, FileNameOf(r->sFilePath));
        SetCell(at, 2, m_sb.GetFileSyncErrorText(r->nErrorId) + r->sErrorMsg);
        SetCell(at, 3, r->sTransferTime);
        SetCell(at, 4, file_transfer::FormatTransferSize(file_transfer::FileSizeOnDisk(r->sFilePath)));
        SetCell(at, 5, r->sFilePath);
        m_records[r->nId] = r;
        ++row;
    }
    SendMessageW(m_list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(m_list, nullptr, TRUE);
}

void CFileTransferDlg::Layout() {
    if (!m_hWnd || !m_list) return;
    RECT c{};
    GetClientRect(m_hWnd, &c);
    const int w = c.right, h = c.bottom;
    MoveWindow(m_list, 12, 12, w - 24, h - 60, TRUE);
    MoveWindow(GetDlgItem(m_hWnd, kIdAll), 12, h - 30, 40, 20, TRUE);
    MoveWindow(GetDlgItem(m_hWnd, IDCANCEL), w - 87, h - 30, 75, 22, TRUE);
    MoveWindow(GetDlgItem(m_hWnd, kIdRetry), w - 174, h - 30, 75, 22, TRUE);
    MoveWindow(GetDlgItem(m_hWnd, kIdClear), w - 261, h - 30, 75, 22, TRUE);
    RECT strip{0, h - 30, w, h};
    InvalidateRect(m_hWnd, &strip, TRUE);
}

int CFileTransferDlg::RowCount() const {
    return m_list ? static_cast<int>(SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0)) : 0;
}

std::wstring CFileTransferDlg::CellText(int row, int column) const {
    wchar_t buffer[1024] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 1024;
    SendMessageW(m_list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return buffer;
}

void CFileTransferDlg::SetCell(int row, int column, const std::wstring& text) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(m_list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

bool CFileTransferDlg::Checked(int row) const {
    const auto state = static_cast<UINT>(SendMessageW(m_list, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK));
    return (state & LVIS_STATEIMAGEMASK) != INDEXTOSTATEIMAGEMASK(1) && (state & LVIS_STATEIMAGEMASK) != 0;
}

void CFileTransferDlg::RefreshAll() {
    const int rows = RowCount();
    bool all = rows > 0;
    for (int i = 0; i < rows && all; ++i) all = Checked(i);
    CheckDlgButton(m_hWnd, kIdAll, all ? BST_CHECKED : BST_UNCHECKED);
}

void CFileTransferDlg::OnAll() {
    const bool on = IsDlgButtonChecked(m_hWnd, kIdAll) == BST_CHECKED;
    LVITEMW item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(on ? 2 : 1);
    for (int i = 0, rows = RowCount(); i < rows; ++i) SendMessageW(m_list, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&item));
}

void CFileTransferDlg::OnRetry() {
    const std::wstring user = ZySysUser::Instance().GetUser();
    for (int i = 0, rows = RowCount(); i < rows; ++i) {
        if (!Checked(i)) continue;
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = i;
        SendMessageW(m_list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        auto it = m_records.find(static_cast<int>(item.lParam));
        if (it == m_records.end() || !it->second) {
            SetCell(i, 2, L"错误，数据不存在...");
            continue;
        }
        SetCell(i, 2, file_transfer::RetryTransfer(*it->second, user, m_sb));
    }
}

void CFileTransferDlg::OnClear() {
    const std::wstring user = ZySysUser::Instance().GetUser();
    if (m_sb.DeleteFileTransferInfo(user, L"", 1) != 0) {
        CGlobalRes::Instance().MessageBox(m_hWnd, L"删除失败!", L"错误", MB_OK);
        return;
    }
    SendMessageW(m_list, LVM_DELETEALLITEMS, 0, 0);
    m_records.clear();
    RefreshAll();
}

int CFileTransferDlg::RowOfPath(const std::wstring& path) const {
    for (int i = 0, rows = RowCount(); i < rows; ++i)
        if (SamePath(CellText(i, 5), path)) return i;
    return -1;
}

void CFileTransferDlg::Finished(const std::wstring& path, bool success, int errorType, const std::wstring& message,
                                bool keepMessage) {
    if (!m_list) return;
    const int row = RowOfPath(path);
    if (row < 0) return;
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    SendMessageW(m_list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    auto it = m_records.find(static_cast<int>(item.lParam));
    if (it == m_records.end() || !it->second) return;
    SFileTransferInfo& r = *it->second;
    r.sTransferTime = Now();
    SetCell(row, 3, r.sTransferTime);
    if (success) {
        r.nErrorId = 9;
        r.sErrorMsg.clear();
    } else {
        r.nErrorId = errorType;
        if (!keepMessage) r.sErrorMsg = message;
    }
    SetCell(row, 2, success && !keepMessage ? std::wstring(L"同步成功") : m_sb.GetFileSyncErrorText(r.nErrorId) + r.sErrorMsg);
}

void CFileTransferDlg::OnUploadFileNotify(const std::wstring& path, std::shared_ptr<SAdjunctInfo>&,
                                          std::shared_ptr<SWebApiResult>& result) {
    const bool ok = result && result->nIsSuccess;
    Finished(path, ok, ok ? 9 : file_transfer::UploadErrorOf(result ? result->nErrorCode : 0),
             result ? result->sErrorMessage : std::wstring(), false);
}

void CFileTransferDlg::OnDownloadFileNotify(const std::wstring& path, std::shared_ptr<SAdjunctInfo>&,
                                            std::shared_ptr<SWebApiResult>& result) {
    const bool ok = result && result->nIsSuccess;
    if (ok) {
        Finished(path, true, 9, std::wstring(), false);
        // A finished download shows the error type's text, as every download answer does.
        if (const int row = RowOfPath(path); row >= 0) SetCell(row, 2, m_sb.GetFileSyncErrorText(9));
        return;
    }
    Finished(path, false, file_transfer::DownloadErrorOf(result ? result->nErrorCode : 0),
             result ? result->sErrorMessage : std::wstring(), false);
}

void CFileTransferDlg::OnUploadFailedNotice(int code, const std::wstring& path) {
    Finished(path, false, file_transfer::UploadErrorOf(code), std::wstring(), true);
}
