// The main frame's workspace commands: a new learning unit, the import of a unit file (which
// stops on a name clash), the recycle-bin commands, the duplicate check, temporary reading,
// Back and Forward, the load of a unit named by a text, and files dropped on the frame.
#include <filesystem>

#include "Code/VemoLumio/Frame/CommandLog.h"
#include "Code/VemoLumio/Frame/SimpleFrame.h"
#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Code/VemoLumio/Panes/ProgressDlg.h"
#include "Common/UnitLayout/VunCheck.h"
#include "Code/VemoLumio/UnitFile/VunDB.h"
#include "Code/VemoLumio/Workspace/UsageRecords.h"
#include "Common/Log/CxLog.h"
#include "Header/CiteForge/IBibliography.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Com/Bstr.h"
#include "Platform/Controls/DragDrop.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Platform/System/GlobalMemory.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"

namespace {

using frame_log::CLogged;

// The file name without folder and extension.
std::wstring UnitNameOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos) name.erase(dot);
    return name;
}

// Whether the path names a unit file that may be handed to the importer: a keyed database of
// the unit layout that passes the checks of a file from someone else (VunCheck.h); `why` says
// why not.
bool IsUnitFile(const std::wstring& path, std::string& why) {
    vemo::db::CipherDb db;
    return OpenUnitFileForReading(path, VunFileKey(), db, why);
}

}  // namespace

// ---- new learning unit -----------------------------------------------------------------------

int CSimpleFrame::OnNewProject() {
    VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::OnNewProject", 0, L"Lumio 新建学习单元(开始)");
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = ZySysUser::Instance().GetUser();
    auto vun = std::make_shared<SVunInfo>();
    vun->nMask = -1;
    VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::OnNewProject", 0, L"Lumio 获取全新的学习单元名称(开始)");
    int rc = sb.GetNewVunName(vun->sVunName, user);
    VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::OnNewProject", 0, L"Lumio 获取全新的学习单元名称(完毕),返回值：%d",
                   rc);
    if (rc == 0) {
        VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::OnNewProject", 0, L"Lumio 添加学习单元-数据库(开始)");
        rc = sb.AddVun(vun, user, 1, 1);
        VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::OnNewProject", 0, L"Lumio 添加学习单元-数据库(完毕),返回值：%d",
                       rc);
    }
    if (rc == 0) {
        CollectOperation(1, vun->sVunName);
        return 0;
    }
    CGlobalRes::Instance().MessageBox(m_hWnd, sb.GetErrorText(static_cast<uint32_t>(rc)).c_str(), L"提示", MB_OK);
    return 1;
}

LRESULT CSimpleFrame::OnCommandNewProject(WORD, WORD, HWND, BOOL&) {
    OnNewProject();
    return 0;
}

LRESULT CSimpleFrame::OnNewProjectMessage(UINT, WPARAM, LPARAM, BOOL&) { return OnNewProject(); }

// ---- unit files --------------------------------------------------------------------------------

void CSimpleFrame::OnOpenVun(const std::wstring& path) {
    CLogged log(L"CSimpleFrame::OnOpenVun", L"导入学习单元");
    const std::wstring name = UnitNameOf(path);
    VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::OnOpenVun", 0, L"Lumio 获取用户名下学习单元(开始)");
    RecordList<SVunInfo> vuns;
    const int rc = ISwitchboard::Instance().GetAllVun(vuns, ZySysUser::Instance().GetUser(), -1);
    VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::OnOpenVun", 0, L"Lumio 获取用户名下学习单元(完毕), 返回值：%d", rc);
    for (const auto& v : vuns)
        if (v && v->sVunName == name) {
            CGlobalRes::Instance().MessageBox(
                m_hWnd, L"已经存在相同名称的学习单元，请将该vun文件和相应的contents文件夹重命名后重新导入。", L"提示",
                MB_TASKMODAL);
            log.Quiet();
            VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::OnOpenVun", 0,
                           L"Lumio 导入学习单元(完毕),已经存在同名学习单元");
            return;
        }
    // The importer is a separate program that reports its own failures; a file that is no unit
    // file at all, and a start the system refuses, are told here (it would stay silent).
    if (std::string why; !IsUnitFile(path, why)) {
        CXLOG_WARN(L"%s is not imported: %s", path.c_str(), vemo::text::Utf8ToWide(why).c_str());
        CGlobalRes::Instance().MessageBox(
            m_hWnd, vemo::text::FormatW(L"该文件不是学习单元文件，无法导入。\n%s\n%s", path.c_str(),
                                        vemo::text::Utf8ToWide(why).c_str()).c_str(),
            L"提示", MB_TASKMODAL);
        return;
    }
    VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::OnOpenVun", 0, L"Lumio vun学习单元转换(开始)");
    if (!CGlobalRes::Instance().StartUnitImport(path))
        CGlobalRes::Instance().MessageBox(m_hWnd, L"学习单元导入程序启动失败，请稍后重试。", L"提示", MB_TASKMODAL);
    VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::OnOpenVun", 0, L"Lumio vun学习单元转换(完毕)");
}

LRESULT CSimpleFrame::OnOpenVunMessage(UINT, WPARAM wParam, LPARAM, BOOL&) {
    BSTR text = reinterpret_cast<BSTR>(wParam);
    if (!text) return 0;
    const std::wstring path = static_cast<const wchar_t*>(text);
    SysFreeString(text);
    OnOpenVun(path);
    return 0;
}

LRESULT CSimpleFrame::OnImportVun(WORD, WORD, HWND, BOOL&) {
    if (!CGlobalRes::Instance().StartUnitImport(L""))
        CGlobalRes::Instance().MessageBox(m_hWnd, L"学习单元导入程序启动失败，请稍后重试。", L"提示", MB_TASKMODAL);
    return 0;
}

// ---- recycle bins, duplicates, temporary reading ---------------------------------------------

LRESULT CSimpleFrame::OnRecycleBinCommand(WORD, WORD id, HWND, BOOL&) {
    const wchar_t* action = id == kCmdDeleteAllVun        ? L"清空回收站内所有学习单元"
                            : id == kCmdRevertAllVun      ? L"还原所有回收站内学习单元"
                            : id == kCmdDeleteAllLiterature ? L"清空资料回收站"
                                                            : L"全部还原资料回收站";
    CLogged log(id == kCmdDeleteAllVun         ? L"CSimpleFrame::OnDeleteAllVun"
                : id == kCmdRevertAllVun       ? L"CSimpleFrame::OnRevertAllVun"
                : id == kCmdDeleteAllLiterature ? L"CSimpleFrame::OnDeleteAllLiterature"
                                                : L"CSimpleFrame::OnRevertAllLiterature",
                action);
    // The progress window runs the bin's operation over the user's units (11 and 0 ask first).
    CProgressDlg progress;
    const int rc = id == kCmdDeleteAllVun    ? progress.EmptyVunRecycleBin(eProgressEmptyVunBin, m_hWnd)
                   : id == kCmdRevertAllVun  ? progress.RestoreAllVuns(eProgressRestoreAllVuns, m_hWnd)
                   : id == kCmdDeleteAllLiterature
                       ? progress.EmptyLiteratureRecycleBin(eProgressEmptyLiteratureBin, m_hWnd)
                       : progress.RestoreAllLiterature(eProgressRestoreAllLiterature, m_hWnd);
    CXLOG_MSG(L"%s: %d", action, rc);
    return 0;
}

LRESULT CSimpleFrame::OnFindDuplicates(WORD, WORD, HWND, BOOL&) {
    CLogged log(L"CSimpleFrame::OnFindDuplicates", L"查找同名");
    if (auto bibliography = IBibliography::NewObj()) bibliography->CheckDuplicates(nullptr, L"");
    return 0;
}

LRESULT CSimpleFrame::OnDatumOpenLeterature(WORD, WORD, HWND, BOOL&) {
    CLogged log(L"CSimpleFrame::OnDatumOpenLeterature", L"临时阅读打开文献");
    CGlobalRes::Instance().OpenSupportLiteratureFromSelectFile(L"TempRead", L"TempRead", 1);
    return 0;
}

// ---- history -----------------------------------------------------------------------------------

LRESULT CSimpleFrame::OnBack(WORD, WORD, HWND, BOOL&) {
    CLogged log(L"CSimpleFrame::OnBack", L"后退操作");
    CGlobalRes::Instance().GoBack();
    UpdateHistoryButtons();
    return 0;
}

LRESULT CSimpleFrame::OnForward(WORD, WORD, HWND, BOOL&) {
    CLogged log(L"CSimpleFrame::OnForward", L"前进操作");
    CGlobalRes::Instance().GoForward();
    UpdateHistoryButtons();
    return 0;
}

// ---- a unit named by a text, dropped files -----------------------------------------------------

LRESULT CSimpleFrame::OnLoadVunText(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    BSTR text = reinterpret_cast<BSTR>(wParam);
    const std::wstring guid = text ? static_cast<const wchar_t*>(text) : L"";
    SysFreeString(text);
    m_tab.View().TreePane().OpenVun(guid, lParam != 0 ? 1 : 0);
    return 0;
}

void CSimpleFrame::OpenDroppedFiles(HGLOBAL drop) {
    if (!drop) return;
    HDROP files = static_cast<HDROP>(drop);
    const UINT count = DragQueryFileW(files, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        wchar_t name[260] = {};
        if (!DragQueryFileW(files, i, name, 260)) continue;
        // Names are only read from: a folder is never opened as a document (copied by its name);
        // folders come in through the tree's folder import.
        std::error_code ec;
        if (std::filesystem::is_directory(vemo::db::Utf8Path(name), ec)) {
            CXLOG_MSG(L"dropped folder %s: not a document, left alone", name);
            continue;
        }
        CGlobalRes::Instance().OpenFile(name);
    }
}

bool CSimpleFrame::OnDrop(POINTL, FORMATETC* format, STGMEDIUM& medium, DWORD*) {
    if (!format || format->cfFormat != CF_HDROP || medium.tymed != TYMED_HGLOBAL || !medium.hGlobal) return false;
    // A damaged block or one without names is refused (no effect for the source).
    if (vemo::platform::controls::ReadDropFiles(static_cast<HDROP>(medium.hGlobal)).empty()) return false;
    OpenDroppedFiles(medium.hGlobal);
    return true;
}
