// The conversion dialog (TransmuteDlg.h).

#include "Code/Transmute/TransmuteDlg.h"

#include <atomic>
#include <cwctype>

#include "Code/Transmute/FilePathParts.h"
#include "Common/Log/CxLog.h"
#include "Platform/Com/ClassTable.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/Controls/DialogObject.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/Controls/FileDialog.h"
#include "Platform/System/Drives.h"
#include "Platform/System/Files.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Format.h"
#include "Platform/Window/UiScript.h"

namespace vemo::transmute {

namespace {

constexpr int kIdText = 1001, kIdConvertTo = 1002, kIdSelect = 1003, kIdCancel = 1004, kIdReasons = 1005;
constexpr wchar_t kCreateFailed[] = L"转换文件组件创建失败，请修复后重试。";
constexpr wchar_t kUnknown[] = L"未知错误，具体原因请查看“工具>>环境检测报告”。";
constexpr wchar_t kFailed[] = L"文件转换失败";

std::atomic<ULONG> g_fileId{0};

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The converter: ConverterHelper with every context, run, asked for IConverterHelper.
IConverterHelper* CreateConverter(HRESULT* why) {
    IUnknown* unknown = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_ConverterHelper, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown));
    if (SUCCEEDED(hr)) hr = OleRun(unknown);
    IConverterHelper* helper = nullptr;
    if (SUCCEEDED(hr)) hr = unknown->QueryInterface(IID_IConverterHelper, reinterpret_cast<void**>(&helper));
    if (unknown) unknown->Release();
    *why = hr;
    return SUCCEEDED(hr) ? helper : nullptr;
}

struct Reason {
    ULONG bit;
    const wchar_t* text;
};
const Reason kReasons[] = {
    {0x20, L"%d、Excel版本低于2007"},   {0x40, L"%d、PowerPoint版本低于2007"}, {0x10, L"%d、Word版本低于2007"},
    {0x08, L"%d、没有安装转换插件"},     {0x04, L"%d、没有安装PowerPoint"},     {0x02, L"%d、没有安装Excel"},
    {0x01, L"%d、没有安装Word"},         {0x80, L"%d、安装了NoteExpress的插件"},
};

}  // namespace

bool IsSupportedDocument(const std::wstring& path) {
    static const wchar_t* const kTypes[] = {L".doc", L".docx", L".dot", L".docm", L".rtf", L".dotx", L".txt", L".ppt",
                                            L".pptx", L".xls", L".xlsx", L".htm", L".html", L".mht", L".mhtml"};
    CFilePathParts parts(path);
    std::wstring ext = parts.Extension();
    for (wchar_t& c : ext) c = static_cast<wchar_t>(std::towlower(c));
    for (const wchar_t* t : kTypes)
        if (ext == t) return true;
    return false;
}

std::wstring TargetFor(const std::wstring& folder, const std::wstring& name) {
    std::wstring base = vemo::text::FormatW(L"%s.pdf", name.c_str());
    std::wstring target = vemo::text::FormatW(L"%s\\%s.pdf", folder.c_str(), name.c_str());
    while (Exists(target)) {
        base = vemo::text::FormatW(L"%s-转换", base.c_str());
        target = vemo::text::FormatW(L"%s\\%s.pdf", folder.c_str(), base.c_str());
    }
    return target;
}

std::wstring ReasonsOf(const ULONG* flags) {
    std::wstring text;
    int n = 0;
    if (flags)
        for (const Reason& r : kReasons)
            if (*flags & r.bit) text += vemo::text::FormatW(r.text, ++n);
    return n == 0 ? std::wstring(kUnknown) : text;
}

CTransmuteDlg::~CTransmuteDlg() {
    if (m_converter) m_converter->Release();
}

INT_PTR CTransmuteDlg::DoModal() {
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD), nullptr, &DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CTransmuteDlg::DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = vemo::platform::DialogObject<CTransmuteDlg>(h, m, l);
    if (!self) return FALSE;
    switch (m) {
        case WM_INITDIALOG:
            self->m_hWnd = h;
            self->OnInitDialog();
            return TRUE;
        case WM_CONVERT_RESULT:
            self->OnConvertResult(reinterpret_cast<ConvertResultInfo*>(w));
            return TRUE;
        case WM_CLOSE:
            self->Holding(false);
            EndDialog(h, IDCANCEL);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(w)) {
                case kIdSelect: self->OnSelectDocument(); return TRUE;
                case kIdConvertTo: self->OnConvertTo(); return TRUE;
                case kIdCancel:
                case IDCANCEL:
                    if (!IsWindowEnabled(GetDlgItem(h, kIdCancel))) return TRUE;  // converting
                    self->Holding(false);
                    EndDialog(h, IDCANCEL);
                    return TRUE;
                case IDOK: return TRUE;
                default: return FALSE;
            }
        default: return FALSE;
    }
}

void CTransmuteDlg::OnInitDialog() {
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128));
    SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(GetDlgItem(m_hWnd, kIdReasons), SW_HIDE);
    m_source.clear();
    m_folder.clear();
    HRESULT why = S_OK;
    m_converter = CreateConverter(&why);
    if (!m_converter) {
        CXLOG_ERR(L"the converter cannot be created: 0x%08X", static_cast<unsigned>(why));
        MessageBoxW(m_hWnd, kCreateFailed, L"提示", MB_OK | MB_ICONERROR);
    }
}

void CTransmuteDlg::OnSelectDocument() {
    static const wchar_t kFilter[] =
        L"所有支持文件(*.doc;*.docx;*.dot;*.docm;*.rtf;*.dotx;*.txt;*.ppt;*.pptx;*.xls;*.xlsx;*.htm;*.html;*.mht;*.mhtml)\0"
        L"*.doc;*.docx;*.dot;*.docm;*.rtf;*.dotx;*.txt;*.ppt;*.pptx;*.xls;*.xlsx;*.htm;*.html;*.mht;*.mhtml\0"
        L"文档类文件(*.doc;*.docx;*.dot;*.docm;*.rtf;*.dotx;*.txt)\0*.doc;*.docx;*.dot;*.docm;*.rtf;*.dotx;*.txt\0"
        L"PPT文件(*.ppt;*.pptx)\0*.ppt;*.pptx\0"
        L"表格类文件(*.xls;*.xlsx)\0*.xls;*.xlsx\0"
        L"网页类文件(*.htm;*.html;*.mht;*.mhtml)\0*.htm;*.html;*.mht;*.mhtml\0";
    wchar_t file[MAX_PATH * 4] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = m_hWnd;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = static_cast<DWORD>(std::size(file));
    ofn.lpstrTitle = L"选择要转换格式的文档";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    if (!GetOpenFileNameW(&ofn)) return;
    m_source = file;
    SetDlgItemTextW(m_hWnd, kIdText, m_source.c_str());
}

void CTransmuteDlg::OnConvertTo() {
    wchar_t name[MAX_PATH] = {};
    BROWSEINFOW bi{};
    bi.hwndOwner = m_hWnd;
    bi.pszDisplayName = name;
    bi.lpszTitle = L"请选择输出目录：";
    bi.ulFlags = BIF_RETURNONLYFSDIRS;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&bi);
    if (!chosen) return;
    wchar_t folder[MAX_PATH] = {};
    const BOOL isPath = SHGetPathFromIDListW(chosen, folder);
    ILFree(chosen);
    if (!isPath || !folder[0]) return;
    if (GetDriveTypeW(folder) != DRIVE_NO_ROOT_DIR) {
        MessageBoxW(m_hWnd, L"选中的是磁盘根目录。", L"提示", MB_OK);
        return;
    }
    m_folder = folder;
    CFilePathParts parts(m_source);
    if (m_source.empty() || !Exists(m_source)) {
        MessageBoxW(m_hWnd, L"源文件不存在。", L"格式转换", MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (!IsSupportedDocument(m_source)) {
        MessageBoxW(m_hWnd, L"文件格式无法转换，仅支持word、ppt、excel、txt和html类型的文件转换。", L"格式转换",
                    MB_OK | MB_ICONINFORMATION);
        return;
    }
    StartConvert(parts.NameWithExtension());
}

void CTransmuteDlg::StartConvert(const std::wstring& name) {
    if (!m_converter) {
        // The component was not made when the dialog opened: nothing can be queued.
        MessageBoxW(m_hWnd, kCreateFailed, L"提示", MB_OK | MB_ICONERROR);
        return;
    }
    const std::wstring target = TargetFor(m_folder, name);
    const ULONG id = g_fileId++;
    std::string source = vemo::text::WideToAnsi(m_source);
    std::string targetText = vemo::text::WideToAnsi(target);
    const HRESULT hr = m_converter->AsynAddFileReq(source.data(), targetText.data(), 2, id, WindowArgument(m_hWnd));
    if (hr != S_OK) {
        // No result will come: the dialog stays usable.
        CXLOG_ERR(L"the request for %s was refused: 0x%08X", m_source.c_str(), static_cast<unsigned>(hr));
        EnableButtons(true);
        SetDlgItemTextW(m_hWnd, kIdText, kFailed);
        ShowFailure(kUnknown);
        return;
    }
    EnableButtons(false);
    SetDlgItemTextW(m_hWnd, kIdText, L"文件转换中...");
    Holding(true);
}

void CTransmuteDlg::OnConvertResult(ConvertResultInfo* info) {
    if (!info) return;
    const int code = info->result;
    switch (code) {
        case 0:
            SetDlgItemTextW(m_hWnd, kIdText, kFailed);
            ShowFailure(ReasonsOf(info->flags));
            break;
        case 1:
        case 2:
        case 3: SetDlgItemTextW(m_hWnd, kIdText, L"文件转换成功,请选择下一个文件进行转换"); break;
        case 6: SetDlgItemTextW(m_hWnd, kIdText, kFailed); ShowFailure(L"错误原因：Vemo参数错误"); break;
        case 7: SetDlgItemTextW(m_hWnd, kIdText, kFailed); ShowFailure(L"错误原因：参数错误"); break;
        case 8: SetDlgItemTextW(m_hWnd, kIdText, kFailed); ShowFailure(L"错误原因：office 版本过低"); break;
        case 9: SetDlgItemTextW(m_hWnd, kIdText, kFailed); ShowFailure(L"错误原因：缺少OFFICE转换插件"); break;
        default: break;  // the converting state stays
    }
    if ((code >= 0 && code <= 3) || (code >= 6 && code <= 9)) {
        EnableButtons(true);
        Holding(false);
    }
    FreeConvertResultInfo(info);
}

void CTransmuteDlg::EnableButtons(bool enable) {
    for (int id : {kIdSelect, kIdConvertTo, kIdCancel}) EnableWindow(GetDlgItem(m_hWnd, id), enable ? TRUE : FALSE);
}

void CTransmuteDlg::ShowFailure(const std::wstring& reasons) {
    HWND item = GetDlgItem(m_hWnd, kIdReasons);
    SetWindowTextW(item, reasons.c_str());
    ShowWindow(item, SW_SHOW);
}

void CTransmuteDlg::Holding(bool hold) {
    if (hold == m_held) return;
    m_held = hold;
    if (hold) vemo::platform::window::HoldUiScript();
    else vemo::platform::window::ReleaseUiScript();
}

}  // namespace vemo::transmute
