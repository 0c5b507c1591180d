// The literature list's full-text commands: export the files of the selection into a folder,
// attach a file to one record, and hand missing full texts to the download service or the
// retrieval browser.
#include <cwctype>

#include "Code/VemoLumio/Reading/ReaderEngine.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Views/ViewLiteratureList.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/Workspace/UsageRecords.h"
#include "Common/Log/CxLog.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Header/WebPane/IWebPane.h"
#include "Platform/Controls/FileDialog.h"
#include "Platform/System/Drives.h"
#include "Platform/Text/Format.h"

namespace View {

namespace {

constexpr wchar_t kExportCaption[] = L"导出全文";
constexpr wchar_t kLogSource[] = L"ViewLiteratureList";
constexpr UINT kInfoFlags = MB_TASKMODAL | MB_ICONINFORMATION;

std::wstring User() { return ZySysUser::Instance().GetUser(); }

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The file-name part (name and extension) of a path.
std::wstring FileNameOf(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// The root whose drive type decides: "X:\" for a drive path, else the path itself (a path on
// no drive, type 1).
std::wstring DriveRootOf(const std::wstring& path) {
    if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2) + L"\\";
    return path;
}

void Show(const std::wstring& text, const wchar_t* caption = kExportCaption) {
    CGlobalRes::Instance().MessageBox(nullptr, text.c_str(), caption, kInfoFlags);
}

void LogText(const wchar_t* function, const std::wstring& text) {
    ::CxLog::WriteTextNoThrow(kLogSource, function, 0, CXLOG_LEVEL_MESSAGE, text.c_str());
}

std::wstring ExportedText(int count, const std::wstring& folder) {
    return vemo::text::FormatW(L"成功导出 %d 篇文献全文到\r\n %s ", count, folder.c_str());
}

}  // namespace

bool CViewLiteratureList::IsExportDriveType(UINT type) {
    return type == DRIVE_NO_ROOT_DIR || type == DRIVE_REMOVABLE || type == DRIVE_FIXED;
}

int CALLBACK CViewLiteratureList::BrowseFolderCallback(HWND hwnd, UINT msg, LPARAM lParam, LPARAM) {
    if (msg != BFFM_SELCHANGED) return 0;
    wchar_t path[MAX_PATH] = {};
    const bool hasPath = lParam && SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path) && path[0];
    const bool ok = hasPath && IsExportDriveType(GetDriveTypeW(DriveRootOf(path).c_str()));
    SendMessageW(hwnd, BFFM_ENABLEOK, 0, ok ? 1 : 0);
    return 0;
}

std::wstring CViewLiteratureList::ChooseExportFolder() {
    BROWSEINFOW info{};
    info.hwndOwner = m_hWnd;
    info.lpszTitle = L"请选择保存路径：";
    info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_RETURNONLYFSDIRS;
    info.lpfn = &CViewLiteratureList::BrowseFolderCallback;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (!chosen) return L"";
    wchar_t path[MAX_PATH] = {};
    const BOOL hasPath = SHGetPathFromIDListW(chosen, path);
    ILFree(chosen);
    if (!hasPath || !path[0]) return L"";
    std::wstring folder = path;
    while (folder.size() > 1 && IsSeparator(folder.back())) folder.pop_back();
    return folder + L"\\";
}

void CViewLiteratureList::ExportContent() {
    if (!m_spGridView) return;
    const std::wstring folder = ChooseExportFolder();
    if (folder.empty()) return;
    GridKeyMap keys;
    const int n = SelectedCount(&keys);
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = User();
    if (n == 1) {
        const auto& [vun, set] = *keys.begin();
        std::shared_ptr<SLiteratureInfo> record;
        if (sb.GetLiteratureInfo(record, vun, user, *set.begin(), 512, 0) != 0 || !record) {
            Show(L"导出全文失败");
            return;
        }
        if (record->sPath.empty()) {
            Show(L"导出全文失败：该题录不存在全文");
            return;
        }
        // An existing file of that name is never overwritten.
        if (CopyFileW(record->sPath.c_str(), (folder + FileNameOf(record->sPath)).c_str(), TRUE)) {
            const std::wstring text = ExportedText(1, folder);
            CollectOperation(87, L"");
            Show(text);
            return;
        }
        const DWORD code = GetLastError();
        std::wstring text;
        if (code == ERROR_FILE_EXISTS) {
            text = vemo::text::FormatW(L"导出全文失败：“%s”该路径下已经存在同名文件。\r\n错误码：0x%04X", folder.c_str(), code);
        } else {
            const std::wstring why = sb.GetLastErrorText();
            text = why.empty() ? vemo::text::FormatW(L"导出全文失败\r\n错误码：0x%04X", code)
                               : vemo::text::FormatW(L"导出全文失败：%s\r\n错误码：0x%04X", why.c_str(), code);
        }
        LogText(L"View::CViewLiteratureList::ExportContent", text);
        Show(text);
        return;
    }
    int copied = 0;
    for (const auto& [vun, set] : keys)
        for (const auto& guid : set) {
            std::shared_ptr<SLiteratureInfo> record;
            if (sb.GetLiteratureInfo(record, vun, user, guid, 512, 0) != 0 || !record || record->sPath.empty()) continue;
            if (CopyFileW(record->sPath.c_str(), (folder + FileNameOf(record->sPath)).c_str(), TRUE)) ++copied;
        }
    const std::wstring text = ExportedText(copied, folder);
    CollectOperation(87, L"");
    Show(text);
}

std::wstring CViewLiteratureList::AttachFilter() {
    // The reader's further formats around PDF and its own format, as the dialog lists them.
    const wchar_t* const order[] = {kReaderDocumentTypes[2], kReaderDocumentTypes[0], kReaderDocumentTypes[3],
                                    kReaderDocumentTypes[1], kReaderDocumentTypes[4]};
    std::wstring all;
    for (const wchar_t* ext : order) all += (all.empty() ? L"*" : L";*") + std::wstring(ext);
    std::wstring filter = L"所有支持文件 (" + all + L")";
    filter.push_back(L'\0');
    filter += all;
    filter.push_back(L'\0');
    for (const wchar_t* ext : order) {
        std::wstring upper = ext + 1;
        for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
        filter += upper + L" 文件(*" + ext + L")";
        filter.push_back(L'\0');
        filter += std::wstring(L"*") + ext;
        filter.push_back(L'\0');
    }
    filter.push_back(L'\0');
    return filter;
}

std::wstring CViewLiteratureList::ChooseFullTextFile(const std::wstring& recordTitle) {
    const std::wstring filter = AttachFilter();
    const std::wstring title = vemo::text::FormatW(L"选择 “%s” 的全文", recordTitle.c_str());
    std::vector<wchar_t> file(MAX_PATH * 4, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST;
    return GetOpenFileNameW(&ofn) ? std::wstring(file.data()) : std::wstring();
}

void CViewLiteratureList::ImportLitera() {
    GridKeyMap keys;
    if (SelectedCount(&keys) != 1) return;
    const auto& [vun, set] = *keys.begin();
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = User();
    std::shared_ptr<SLiteratureInfo> record;
    if (sb.GetLiteratureInfo(record, vun, user, *set.begin(), -1, -1) != 0 || !record) return;

    if (const std::wstring chosen = ChooseFullTextFile(record->sTitle); !chosen.empty()) {
        // The copy may be a file of the same content already in the unit's folder: only a file
        // this command made is taken back when the record cannot be linked to it.
        std::set<std::wstring> before;
        std::wstring unitFolder;
        if (sb.GetLiteratureFileFolder(unitFolder, vun, user) == 0 && !unitFolder.empty()) {
            const std::wstring name = FileNameOf(chosen);
            const size_t dot = name.find_last_of(L'.');
            const std::wstring base = dot == std::wstring::npos ? name : name.substr(0, dot);
            const std::wstring ext = dot == std::wstring::npos ? L"" : name.substr(dot);
            for (int i = 0;; ++i) {
                const std::wstring candidate =
                    unitFolder + (i == 0 ? base : base + L"_" + std::to_wstring(i)) + ext;
                if (!PathFileExistsW(candidate.c_str())) break;
                before.insert(candidate);
            }
        }
        std::wstring copied;
        if (const int rc = sb.CopyFileToSycPath(copied, chosen, user, vun); rc != 0) {
            ::CxLog::WriteNoThrow(kLogSource, L"View::CViewLiteratureList::ImportLitera", 0, CXLOG_LEVEL_MESSAGE,
                                          L"复制文件失败：%d", rc);
            return;
        }
        record->sPath = copied;
        record->nMask = 512;
        record->nMask2 = 0;
        if (const int rc = sb.UpdateLiteratureInfo(record, vun, user, FolderArgument()); rc != 0) {
            // The record would not point at the copy: say so and take the copy back.
            const std::wstring text = L"添加全文失败：" + sb.GetErrorText(static_cast<uint32_t>(rc));
            LogText(L"View::CViewLiteratureList::ImportLitera", text);
            if (copied != chosen && !before.count(copied)) DeleteFileW(copied.c_str());
            Show(text, L"添加全文");
        }
        InvalidateRowCache();
    }
    CollectOperation(76, L"");
}

std::vector<std::wstring> CViewLiteratureList::LiteratureSiteHosts() {
    return {RegReadAppString(L"Download", L"LiteratureSite1", L"search.vemolumio.example"),
            RegReadAppString(L"Download", L"LiteratureSite2", L"elib.vemolumio.example")};
}

bool CViewLiteratureList::GoesToDownloadService(const std::wstring& link, const std::vector<std::wstring>& hosts) {
    if (link.empty()) return true;
    std::wstring lower = link;
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
    for (std::wstring host : hosts) {
        if (host.empty()) continue;
        for (wchar_t& c : host) c = static_cast<wchar_t>(std::towlower(c));
        if (lower.find(host + L"/") != std::wstring::npos) return true;
    }
    return false;
}

void CViewLiteratureList::DownloadFullText() {
    if (!m_spGridView) return;
    std::vector<std::shared_ptr<SLiteratureListInfo>> rows;
    m_spGridView->GetSelectedRecords(rows);
    const std::vector<std::wstring> hosts = LiteratureSiteHosts();
    std::set<std::wstring> downloads;
    std::vector<std::shared_ptr<SLiteratureListInfo>> browser;
    for (const auto& row : rows) {
        if (!row) continue;
        if (GoesToDownloadService(row->sLink, hosts)) downloads.insert(row->sLiterGuid);
        else browser.push_back(row);
    }
    const std::wstring user = User();
    if (!downloads.empty()) DownloadLiterature::AddDownloadTask(m_sVunGuid, user, downloads);
    if (browser.empty()) return;
    std::vector<std::shared_ptr<SLiteratureInfo>> records;
    for (const auto& row : browser) {
        std::shared_ptr<SLiteratureInfo> read;
        if (ISwitchboard::Instance().GetLiteratureInfo(read, m_sVunGuid, user, row->sLiterGuid, -1, -1) != 0 || !read)
            read = std::make_shared<SLiteratureInfo>();
        read->sVunGuid = row->sVunGuid;
        read->sLiterGuid = row->sLiterGuid;
        records.push_back(read);
    }
    webpane_dll::IWebPane::Instance()->AddDownloadTask(records);
}

}  // namespace View
