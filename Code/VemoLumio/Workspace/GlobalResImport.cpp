// CGlobalRes: opening a file handed in from outside, and importing one file on the calling
// thread (the batch and folder imports are in LiteratureImport).
#include "Code/VemoLumio/Workspace/GlobalRes.h"

#include <cwchar>
#include <list>
#include <vector>

#include "Code/VemoLumio/Workspace/LiteratureImport.h"
#include "Code/VemoLumio/Workspace/UsageRecords.h"
#include "Common/Log/CxLog.h"
#include "Common/Settings/CommonSettings.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Com/Bstr.h"
#include "Platform/Controls/FileDialog.h"
#include "Platform/System/Path.h"

namespace li = literature_import;

namespace {
// OpenFile passes this both as the unit GUID and as the folder GUID, so the copy and the add
// request receive it in place of a real unit and folder.
constexpr wchar_t kTempRead[] = L"TempRead";
}

// Runs the per-file step on the calling thread and returns 0 when the literature was added, or
// when it was already there and open is set. Otherwise a message box shows the reason and the code
// is returned, which includes an existing literature with open at 0. The caller's pointer may end
// up on another object, so record must be read again after the call.
int CGlobalRes::NewOneLiteratureFromFile(std::shared_ptr<SLiteratureInfo>& record, const std::wstring& path,
                                         const std::wstring& vunGuid, const std::wstring& folderGuid, int copy,
                                         int open) {
    ISwitchboard& sb = ISwitchboard::Instance();
    li::CLiteratureImport import(sb, ZySysUser::Instance().GetUser());
    // The last argument asks for a path refresh, so importing a known file again points the
    // existing literature at the new copy.
    const li::SFileOutcome out = import.ImportFile(path, vunGuid, folderGuid, copy != 0 ? li::CLiteratureImport::eCopyOrFail
                                                                                  : li::CLiteratureImport::eNoCopy,
                                                       true);
    // The caller may pass an empty pointer. An object it does pass is filled in place, on failure
    // too, and its path becomes empty when the import stopped before a copy path was settled.
    if (!record) record = std::make_shared<SLiteratureInfo>();
    record->sLiterGuid = out.literGuid;
    record->sPath = out.copyPath;
    // A new literature is opened by the navigation tree on the data server's notice.
    if (out.code == 0) return 0;
    // ImportFile also sets existed when its path update failed, so an existing literature is
    // opened in that case as well.
    if (out.existed && !out.literGuid.empty()) {
        std::shared_ptr<SLiteratureInfo> existing;
        // Success swaps the short record filled above for the full one. If the read fails, the
        // caller keeps the one holding just the GUID and path.
        if (sb.GetLiteratureInfo(existing, vunGuid, ZySysUser::Instance().GetUser(), out.literGuid, -1, -1) == 0 &&
            existing)
            record = existing;
        if (open) {
            if (m_showLiterature) m_showLiterature(vunGuid, out.literGuid);
            return 0;
        }
    }
    const std::wstring text = out.text.empty() ? sb.GetLastErrorText() : out.text;
    MessageBox(GetMainWnd(), text.c_str(), L"打开文献", MB_TASKMODAL);
    return out.code;
}

// Returns 1 for any path, so the result does not tell whether something was opened. The kind is
// taken from the extension alone.
int CGlobalRes::OpenFile(const std::wstring& path) {
    const std::wstring full = vemo::platform::FullPath(path);
    switch (li::OpenFileKind(full)) {
    case li::eOpenUnitFile:
    case li::eOpenReferenceFile:
        if (m_mainWnd && IsWindow(m_mainWnd)) {
            const UINT msg = li::OpenFileKind(full) == li::eOpenUnitFile ? WM_USER_OPEN_VUN : WM_USER_OPEN_ZYN;
            // PostMessageW returns before the window handles the message, when full may already be
            // gone, so the path travels as its own BSTR. Ownership passes to the receiver with a
            // successful post; only a failed post leaves the string to be freed here.
            BSTR copy = SysAllocString(full.c_str());
            if (!PostMessageW(m_mainWnd, msg, reinterpret_cast<WPARAM>(copy), 0)) SysFreeString(copy);
        }
        break;
    case li::eOpenDocument: {
        std::shared_ptr<SLiteratureInfo> record;
        NewOneLiteratureFromFile(record, full, kTempRead, kTempRead, 1, 1);
        break;
    }
    case li::eOpenNothing:
        CXLOG_MSG(L"open file %s: no handling for this kind of file", full.c_str());
        break;
    }
    return 1;
}

// Appends the chosen paths to files without clearing it, and returns false on cancel. filterLength
// counts characters including the embedded zeros, because the filter cannot be measured as an
// ordinary string. The item-based dialog needs COM initialised on the calling thread; if it cannot
// be created, the classic one below is used.
bool GetFileListFromUserSel(std::list<std::wstring>& files, const wchar_t* title, bool multiSelect,
                            const wchar_t* filter, size_t filterLength) {
    CXLOG_MSG(L"Lumio GetFileListFromUserSel(开始)");
    const auto pairs = li::FilterPairs(filter, filterLength);
    IFileOpenDialog* dialog = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                   reinterpret_cast<void**>(&dialog))) &&
        dialog) {
        std::vector<COMDLG_FILTERSPEC> specs;
        // Each spec holds bare pointers into the strings of pairs. The loop must therefore go by
        // reference, and pairs must stay unchanged until the dialog is done.
        for (const auto& p : pairs) specs.push_back({p.first.c_str(), p.second.c_str()});
        DWORD options = 0;
        // SetOptions replaces the whole set, so the defaults are read first and kept.
        dialog->GetOptions(&options);
        dialog->SetOptions(options | (multiSelect ? FOS_ALLOWMULTISELECT : 0));
        dialog->SetTitle(title);
        if (!specs.empty()) {
            dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
            dialog->SetFileTypeIndex(1);
        }
        bool chosen = false;
        IShellItemArray* items = nullptr;
        // Show gives S_OK only when the user confirms; a cancel comes back as a failure code and
        // leaves chosen false.
        if (dialog->Show(CGlobalRes::Instance().GetMainWnd()) == S_OK && SUCCEEDED(dialog->GetResults(&items)) &&
            items) {
            DWORD count = 0;
            items->GetCount(&count);
            for (DWORD i = 0; i < count; ++i) {
                IShellItem* item = nullptr;
                LPWSTR path = nullptr;
                if (SUCCEEDED(items->GetItemAt(i, &item)) && item &&
                    SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path) {
                    // The list takes its own copy of the text, after which the shell's string has
                    // to be released with CoTaskMemFree.
                    files.push_back(path);
                    CoTaskMemFree(path);
                }
                if (item) item->Release();
            }
            items->Release();
            chosen = count > 0;
        }
        dialog->Release();
        CXLOG_MSG(L"Lumio GetFileListFromUserSel(完毕)");
        return chosen;
    }
    // The classic dialog when the item-based one cannot be made.
    std::vector<wchar_t> buffer(64 * 1024, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    // The size is in characters: 65536, shared by the folder and all chosen names. A selection
    // that does not fit makes the call fail, which returns false below.
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrTitle = title;
    // OFN_EXPLORER makes a multiple selection come back separated by zeros, the layout parsed
    // below.
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER |
                (multiSelect ? OFN_ALLOWMULTISELECT : 0);
    if (!GetOpenFileNameW(&ofn)) return false;
    const std::wstring first(buffer.data());
    // One chosen file is a full path followed by a second zero. Several are the folder and then
    // the bare names: "/docs", "a.pdf", "b.pdf" become "/docs/a.pdf" and "/docs/b.pdf".
    const wchar_t* next = buffer.data() + first.size() + 1;
    if (*next == L'\0') {
        files.push_back(first);
    } else {
        for (; *next; next += std::wcslen(next) + 1) {
            std::wstring name(next);
            files.push_back(first + (first.empty() || first.back() == L'/' ? L"" : L"/") + name);
        }
    }
    return !files.empty();
}

// Returns the last file's code, or 0 for an empty list or a stopped batch, so an earlier failure
// shows up only in the message box.
int CGlobalRes::NewLiteratureFromFile(const std::list<std::wstring>& files, int /*count*/, const std::wstring& vunGuid,
                                      const std::wstring& folderGuid, int copy,
                                      const std::function<void(int&, int&)>& progress, const volatile int* keepGoing,
                                      int open) {
    CXLOG_MSG(L"Lumio 从选中文献遍历添加文献(开始)");
    li::CLiteratureImport import(ISwitchboard::Instance(), ZySysUser::Instance().GetUser());
    const auto outcomes = import.ImportFiles(files, vunGuid, folderGuid, copy != 0, progress, keepGoing);
    if (outcomes.size() < files.size()) return 0;  // stopped: what was added stays, nothing is shown
    if (open && m_showLiterature)
        for (const auto& o : outcomes)
            if (o.existed && !o.literGuid.empty()) m_showLiterature(vunGuid, o.literGuid);
    // Every failed file is named, not only the last one.
    const std::wstring report = li::FailureReport(outcomes);
    if (!report.empty()) MessageBox(nullptr, report.c_str(), nullptr, MB_TASKMODAL);
    CXLOG_MSG(L"Lumio 从选中文献遍历添加文献(完毕)");
    return outcomes.empty() ? 0 : outcomes.back().code;
}

int CGlobalRes::ImportLiteratureFromFolder(const std::wstring& vunGuid, const std::wstring& folderGuid,
                                           const std::wstring& diskFolder,
                                           const std::function<int(int, int)>& progress, volatile LONG* running,
                                           int /*flag*/) {
    if (diskFolder.empty()) return 0;
    CXLOG_MSG(L"Lumio 导入本地文件夹(开始)：%s", diskFolder.c_str());
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = ZySysUser::Instance().GetUser();
    li::CLiteratureImport import(sb, user);
    // The copies and the data server's files live in the sync folder: a disk folder that holds
    // it must not take it in.
    import.SetExcludedFolders({GetSyncPath()});
    import.SetFilePause(m_folderImportPauseMs);
    // The adapter is never empty, so ImportFolder always calls it and the test for a missing
    // callback sits inside. It holds progress by reference, which is valid because ImportFolder
    // finishes before this function returns.
    const li::ProgressFn report = [&progress](int& percent, int& count) {
        if (progress) progress(percent, count);
    };
    const int rc = import.ImportFolder(vunGuid, folderGuid, diskFolder, report, running);
    CXLOG_MSG(L"Lumio 导入本地文件夹(完毕)：%d", import.Imported());
    // A stop (-1) is not passed on as an error: stopping after 5 added files returns 5. Only the
    // code of a folder that could not be made replaces the count.
    return rc != 0 && rc != -1 ? rc : import.Imported();
}

namespace {

// Must stay an array, since its callers take the length with sizeof. The extensions in a label are
// only display text; the pattern after it does the filtering, so a new extension has to go into
// both.
constexpr wchar_t kAddFilter[] =
    L"常用文件 (*.pdf;*.dov;*.vpx;*.zq;*.qra;*.doc;*.docx;*.dot;*.docm;*.rtf;*.dotx;*.ppt;*.pptx;*.xls;*.xlsx;*.wps;"
    L"*.wri;*.wpd;*.wpt;*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.ico;*.txt)\0"
    L"*.pdf;*.dov;*.vpx;*.zq;*.qra;*.doc;*.docx;*.dot;*.docm;*.rtf;*.dotx;*.ppt;*.pptx;*.xls;*.xlsx;*.wps;*.wri;*.wpd;"
    L"*.wpt;*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.ico;*.txt\0"
    L"PDF文件和DOV文件(*.pdf; *.dov;*.vpx;*.zq;*.qra)\0*.pdf;*.dov;*.vpx;*.zq;*.qra\0"
    L"Word文件(*.doc;*.docx;*.dot;*.docm;*.rtf;*.dotx)\0*.doc;*.docx;*.dot;*.docm;*.rtf;*.dotx\0"
    L"Powerpoint文件(*.ppt;*.pptx)\0*.ppt;*.pptx\0"
    L"Excel文件(*.xls;*.xlsx)\0*.xls;*.xlsx\0"
    L"WPS文件(*.wps;*.wri;*.wpd;*.wpt)\0*.wps;*.wri;*.wpd;*.wpt\0"
    L"文本文件(*.txt)\0*.txt\0"
    L"图片文件(*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.ico)\0*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.ico\0"
    L"所有文件(*.*)\0*.*\0";

// The first entry lists the same five extensions that OpenFileKind treats as documents.
constexpr wchar_t kSupportedFilter[] =
    L"所有支持文件 (*.dov;*.vpx;*.zq;*.qra;*.pdf)\0*.dov;*.vpx;*.zq;*.qra;*.pdf\0"
    L"DOV文件(*.dov)\0*.dov\0PDF文件(*.pdf)\0*.pdf\0VPX文件(*.vpx)\0*.vpx\0ZQ文件(*.zq)\0*.zq\0QRA文件(*.qra)\0*.qra\0";

}  // namespace

// A runner, when set, takes over the whole import. Without one the files are imported here,
// blocking the caller, with no progress and a continue flag that stays at 1.
void CGlobalRes::RunFileImport(const std::list<std::wstring>& files, const std::wstring& vunGuid,
                               const std::wstring& folderGuid, int copy, int open) {
    if (m_fileImportRunner) return m_fileImportRunner(files, vunGuid, folderGuid, copy, open, GetMainWnd());
    const volatile int keepGoing = 1;
    NewLiteratureFromFile(files, static_cast<int>(files.size()), vunGuid, folderGuid, copy, {}, &keepGoing, open);
}

// Passes open as 0, so literatures already in the folder are not opened. The result is 0 after a
// cancel and after failed files alike, and the operation is recorded only once files were chosen.
int CGlobalRes::AddLiteratureFromSelectFile(const std::wstring& vunGuid, const std::wstring& folderGuid, int copy) {
    CXLOG_MSG(L"Lumio 从所选文献导入文献(开始)");
    std::list<std::wstring> files;
    if (!GetFileListFromUserSel(files, L"添加文献", true, kAddFilter, sizeof(kAddFilter) / sizeof(wchar_t))) return 0;
    RunFileImport(files, vunGuid, folderGuid, copy, 0);
    CollectOperation(22, L"");
    CXLOG_MSG(L"Lumio 从所选文献导入文献(完毕)");
    return 0;
}

// Unlike AddLiteratureFromSelectFile, it offers the narrower filter, opens literatures that
// already exist and records no operation.
int CGlobalRes::OpenSupportLiteratureFromSelectFile(const std::wstring& vunGuid, const std::wstring& folderGuid,
                                                    int copy) {
    CXLOG_MSG(L"Lumio 批量导入所选支持格式的文献(开始)");
    std::list<std::wstring> files;
    if (!GetFileListFromUserSel(files, L"添加文献", true, kSupportedFilter,
                                sizeof(kSupportedFilter) / sizeof(wchar_t)))
        return 0;
    RunFileImport(files, vunGuid, folderGuid, copy, 1);
    CXLOG_MSG(L"Lumio 批量导入所选支持格式的文献(完毕)");
    return 0;
}
