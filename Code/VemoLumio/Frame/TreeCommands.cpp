#include "Code/VemoLumio/Frame/TreeCommands.h"

#include <vector>

#include "Code/VemoLumio/NaviTree/ImportFolder.h"
#include "Code/VemoLumio/NaviTree/WndNaviTreePan.h"
#include "Code/VemoLumio/Views/TreeClipboard.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/Workspace/UsageRecords.h"
#include "Common/Log/CxLog.h"
#include "Header/CiteForge/IBibliography.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Controls/FileDialog.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Platform/Text/Format.h"
#include "Common/Log/DetailLog.h"

namespace {

constexpr wchar_t kRelayClass[] = L"CTreeCommandsRelay";
constexpr UINT kExportEnded = WM_APP + 1;
constexpr wchar_t kSource[] = L"WndNaviTreePan.cpp";

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring FileNameOf(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// The directory chosen last in this process ("" before the first choice).
std::wstring& LastDirectory() {
    static std::wstring directory;
    return directory;
}

int CALLBACK BrowseCallback(HWND hwnd, UINT msg, LPARAM, LPARAM data) {
    const auto* start = reinterpret_cast<const std::wstring*>(data);
    if (msg == BFFM_INITIALIZED && start && !start->empty())
        SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(start->c_str()));
    return 0;
}

}  // namespace

// What the export thread works on: its argument record (directory, unit, folder) and its result.
struct CTreeCommands::SExportJob {
    std::wstring directory, vunGuid, folderGuid, user;
    HWND relay = nullptr;
    int exported = 0;
};

CTreeCommands::CTreeCommands(CWndNaviTreePan& pane, std::function<HWND()> mainWindow, BibliographyFactory bibliography)
    : m_pane(pane), m_mainWindow(std::move(mainWindow)), m_bibliography(std::move(bibliography)) {}

CTreeCommands::~CTreeCommands() {
    if (m_exportThread) {
        WaitForSingleObject(m_exportThread, INFINITE);
        CloseHandle(m_exportThread);
        m_exportThread = nullptr;
    }
    if (m_relay) DestroyWindow(m_relay);
}

std::wstring CTreeCommands::ExportDirectory(const std::wstring& chosen) {
    std::wstring directory = chosen;
    while (!directory.empty() && IsSeparator(directory.back())) directory.pop_back();
    return directory + L"\\";
}

bool CTreeCommands::Enabled(UINT id) const { return id != kCmdExportFolderFiles || !ExportRunning(); }

LRESULT CTreeCommands::Run(UINT id, const SItemData& node) {
    switch (id) {
        case kTreeCmdCopy:
        case kTreeCmdCut:
        case kTreeCmdPaste:
            RunTreeClipboardCommand(id, node, m_pane.GetHWND());
            break;
        case kCmdImportFolder:
            if (node.nType == eItemFolder || node.nType == eItemVunOpened) {
                ImportFolder import;
                import.Import(node.sVunGuid, node.sObjGuid, m_pane.GetHWND());
            }
            break;
        case kCmdImportReferences: OnImportLiterature(node); break;
        case kCmdExportFolderNotes: OnExportFolderNotes(node); break;
        case kCmdExportLabelNotes: OnExportLabelNotes(node); break;
        case kCmdExportFolderFiles: OnExportFolderFiles(node); break;
        default: break;
    }
    return 0;
}

void CTreeCommands::OnImportLiterature(const SItemData& node) {
    if (node.nType != eItemFolder) return;
    const wchar_t* method = L"CWndNaviTreePan::OnImportLiterature";
    VEMO_DETAIL_AT(kSource, method, 0, L"Lumio ImportLiterature(开始)");
    const std::wstring unit = node.sVunGuid, folder = node.sObjGuid;
    if (auto bibliography = m_bibliography ? m_bibliography() : IBibliography::NewObj()) {
        bibliography->ImportReferences(m_pane.GetHWND(), unit, folder, L"");
        CollectOperation(25, L"");
    }
    VEMO_DETAIL_AT(kSource, method, 0, L"Lumio ImportLiterature(完毕)");
}

void CTreeCommands::OnExportFolderNotes(const SItemData& node) {
    if (node.nType != eItemFolder) return;
    const std::wstring unit = node.sVunGuid, folder = node.sObjGuid, user = ZySysUser::Instance().GetUser();
    ISwitchboard& sb = ISwitchboard::Instance();
    RecordList<SLiteratureInfo> records;
    if (sb.GetLiteratureOfCategory(records, unit, user, folder, -1, -1) != 0) return;
    std::vector<std::wstring> notes;
    for (const auto& record : records) {
        if (!record) continue;
        RecordList<SNoteInfo> found;
        if (sb.GetNoteInfoByLiterGuid(found, unit, user, record->sLiterGuid, -1) != 0) continue;
        for (const auto& note : found)
            if (note) notes.push_back(note->sNoteGuid);
    }
    if (auto bibliography = m_bibliography ? m_bibliography() : IBibliography::NewObj())
        bibliography->ExportNotes(m_mainWindow ? m_mainWindow() : nullptr, unit, notes);
}

void CTreeCommands::OnExportLabelNotes(const SItemData& node) {
    if (node.nType != eItemNoteLabel || !node.hItem) return;
    std::wstring label;
    m_pane.Tree().GetItemText(node.hItem, label);
    const std::wstring unit = node.sVunGuid;
    RecordList<SNoteInfo> found;
    if (ISwitchboard::Instance().GetNoteInfoByLabel(found, unit, ZySysUser::Instance().GetUser(), label, -1) != 0) return;
    std::vector<std::wstring> notes;
    for (const auto& note : found)
        if (note) notes.push_back(note->sNoteGuid);
    if (auto bibliography = m_bibliography ? m_bibliography() : IBibliography::NewObj())
        bibliography->ExportNotes(m_mainWindow ? m_mainWindow() : nullptr, unit, notes);
}

void CTreeCommands::OnExportFolderFiles(const SItemData& node) {
    if (node.nType != eItemFolder || ExportRunning()) return;
    const std::wstring start = LastDirectory();
    BROWSEINFOW info{};
    info.hwndOwner = GetActiveWindow();
    info.lpszTitle = L"请选择保存路径";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = &BrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(&start);
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (!chosen) return;
    wchar_t path[MAX_PATH] = {};
    const BOOL hasPath = SHGetPathFromIDListW(chosen, path);
    ILFree(chosen);
    if (!hasPath || !path[0]) return;
    LastDirectory() = path;

    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &CTreeCommands::RelayProc;
        wc.lpszClassName = kRelayClass;
        return RegisterClassExW(&wc) != 0;
    }();
    if (!m_relay && registered) {
        m_relay = CreateWindowExW(0, kRelayClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        if (m_relay) SetWindowLongPtrW(m_relay, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    if (!m_relay) return;
    m_job = std::make_unique<SExportJob>();
    m_job->directory = ExportDirectory(path);
    m_job->vunGuid = node.sVunGuid;
    m_job->folderGuid = node.sObjGuid;
    m_job->user = ZySysUser::Instance().GetUser();
    m_job->relay = m_relay;
    m_exportThread = CreateThread(nullptr, 0, &CTreeCommands::ExportCateLitera, m_job.get(), 0, nullptr);
    if (!m_exportThread) m_job.reset();
}

DWORD WINAPI CTreeCommands::ExportCateLitera(LPVOID argument) {
    auto* job = static_cast<SExportJob*>(argument);
    RecordList<SLiteratureInfo> records;
    int failed = 0;
    if (ISwitchboard::Instance().GetLiteratureOfCategory(records, job->vunGuid, job->user, job->folderGuid, -1, -1) != 0)
        records.clear();
    for (const auto& record : records) {
        const std::wstring source = record ? record->sPath : L"";
        const std::wstring target = job->directory + FileNameOf(source);
        // An existing file of that name is kept; the record counts as failed.
        if (source.empty() || !CopyFileW(source.c_str(), target.c_str(), TRUE)) {
            ++failed;
            VEMO_DETAIL_AT(kSource, L"CWndNaviTreePan::ExportCateLitera", 0,
                           L"将文献从默认路径:%s拷贝到自定义保存路径：%s过程失败", source.c_str(), target.c_str());
        }
    }
    job->exported = static_cast<int>(records.size()) - failed;
    PostMessageW(job->relay, kExportEnded, 0, 0);
    return 0;
}

LRESULT CALLBACK CTreeCommands::RelayProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kExportEnded) {
        if (auto* self = reinterpret_cast<CTreeCommands*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) self->OnExportEnded();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void CTreeCommands::OnExportEnded() {
    if (m_exportThread) {
        WaitForSingleObject(m_exportThread, INFINITE);  // it has posted its end as its last step
        CloseHandle(m_exportThread);
        m_exportThread = nullptr;
    }
    if (!m_job) return;
    const std::unique_ptr<SExportJob> job = std::move(m_job);
    const std::wstring text = vemo::text::FormatW(L"共计：%d 篇文献导出完成，导出目录为：%s，点击确定打开目录",
                                                  job->exported, job->directory.c_str());
    if (CGlobalRes::Instance().MessageBox(nullptr, text.c_str(), L"导出完毕", MB_OKCANCEL | MB_TASKMODAL) == IDOK)
        ShellExecuteW(nullptr, L"open", L"explorer.exe", job->directory.c_str(), nullptr, SW_SHOWNORMAL);
}
