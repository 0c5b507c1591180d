#include "Code/SystemOptions/Property/VunProperty.h"

#include <cstdint>
#include <cwchar>
#include <iterator>
#include <memory>

#include "Common/Files/FileInfo.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/System/Files.h"
#include "Platform/System/Path.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Format.h"

std::shared_ptr<IProperty> IProperty::NewObj() { return std::make_shared<CVunProperty>(); }

std::wstring PropertyTimeText(const FILETIME& utc) {
    // The zone's offset at that instant (summer time included), carried into the date.
    FILETIME local{};
    SYSTEMTIME t{};
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &t)) return L"";
    return vemo::text::FormatW(L"%d年%d月%d日, %d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

std::wstring PropertyStoredTimeText(const std::wstring& stored) {
    // The data server keeps local times as "YYYY-MM-DD hh:mm:ss".
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, used = 0;
    if (std::swscanf(stored.c_str(), L"%4d-%2d-%2d %2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &sec, &used) != 6 ||
        static_cast<size_t>(used) != stored.size() || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 ||
        sec > 60 || y < 1 || h < 0 || mi < 0 || sec < 0)
        return stored;
    return vemo::text::FormatW(L"%d年%d月%d日, %d:%02d:%02d", y, mo, d, h, mi, sec);
}

std::wstring CompletedWebPagePath(const std::wstring& folder, const std::wstring& stored) {
    if (folder.empty()) return L"";
    const std::wstring base = vemo::platform::FullPath(folder);
    const std::wstring full = vemo::platform::FullPath(folder + stored);
    // Below the folder: the folder's own text and a separator, then more.
    std::wstring prefix = base;
    if (prefix.empty() || !vemo::platform::IsPathSeparator(prefix.back())) prefix.push_back(vemo::platform::PreferredSeparator(base));
    if (full.size() <= prefix.size() || full.compare(0, prefix.size() - 1, prefix, 0, prefix.size() - 1) != 0 ||
        !vemo::platform::IsPathSeparator(full[prefix.size() - 1]))
        return L"";
    return folder + stored;
}

namespace {

// The type description with " (.ext)" when there is one.
std::wstring TypeWithExtension(CFileInfo& info) {
    std::wstring type = info.GetTypeText();
    if (!type.empty()) type += vemo::text::FormatW(L" (%s)", info.GetExtension().c_str());
    return type;
}

bool IsFile(const std::wstring& path) {
    return !path.empty() && PathFileExistsW(path.c_str()) && !PathIsDirectoryW(path.c_str());
}

const wchar_t kNoFullText[] = L"没有全文文件";
const wchar_t kFullTextMissing[] = L"全文文件不存在";
const wchar_t kFileMissing[] = L"文件不存在";

// The control's style has the bit.
bool HasStyle(HWND h, LONG_PTR bit) { return (::GetWindowLongPtrW(h, GWL_STYLE) & bit) != 0; }

}  // namespace

void CVunProperty::ReadFileTimes(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.empty() || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return;
    // A copy keeps its original's last change but is made when it is copied (a full text
    // copied into the data folder): what it holds was made no later than it was last changed.
    const auto ticks = [](const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    if (ticks(data.ftCreationTime) > ticks(data.ftLastWriteTime)) data.ftCreationTime = data.ftLastWriteTime;
    m_created = PropertyTimeText(data.ftCreationTime);
    m_modified = PropertyTimeText(data.ftLastWriteTime);
    m_third = PropertyTimeText(data.ftLastAccessTime);
}

void CVunProperty::ShowVunProperty(HWND owner, const std::wstring& vunGuid, int kind, const std::wstring& literGuid,
                                   int folderPath) {
    if (kind != KIND_VUN && kind != KIND_LITERATURE) return;
    m_kind = kind;
    m_folderPathFlag = folderPath;
    const std::wstring user = ZySysUser::Instance().GetUser();
    ISwitchboard::Initialize(-1);
    struct SRelease {
        ~SRelease() { ISwitchboard::Uninitialize(); }
    } release;
    ISwitchboard& sb = ISwitchboard::Instance();
    if (kind == KIND_VUN) {
        std::shared_ptr<SVunInfo> vun;
        if (sb.GetVun(vun, vunGuid, user, -1, 0) != 0 || !vun) return;
        m_name = vun->sVunName;
        m_type = vun->sVunGuid.empty() ? vunGuid : vun->sVunGuid;
        m_created = PropertyStoredTimeText(vun->sCreateTime);
        m_modified = PropertyStoredTimeText(vun->sLocalModifyTime);
        Run(owner);
        return;
    }

    std::shared_ptr<SLiteratureInfo> record;
    std::shared_ptr<SLiteratureRelate> relate;
    if (sb.GetLiteratureInfo(record, vunGuid, user, literGuid, -1, -1) != 0 || !record) return;
    if (sb.GetLiteratureAppendix(relate, vunGuid, user, literGuid, -1) != 0 || !relate) return;
    CFileInfo info(record->sPath);
    m_path = record->sPath;
    // A saved web page's path is stored relative to the user's data folder ("webpage..."): the
    // full path, when it stays below that folder.
    if (relate->nFileType > 0 && info.IsWebPage() && m_path.rfind(L"webpage", 0) == 0) {
        std::wstring folder;
        if (sb.GetSyncRootPath(folder, vunGuid, user) == 0) {
            const std::wstring completed = CompletedWebPagePath(folder, m_path);
            if (!completed.empty()) {
                m_path = completed;
                info.SetPath(m_path);
            }
        }
    }
    m_name = record->sPath.empty() ? record->sTitle : info.GetFileTitle();
    m_type = record->sPath.empty() ? std::wstring() : TypeWithExtension(info);
    // Without its file the record says so where the file's size would be.
    if (record->sPath.empty()) {
        m_size = kNoFullText;
    } else if (IsFile(m_path)) {
        m_size = info.GetSizeText();
        ReadFileTimes(m_path);
    } else {
        m_size = kFullTextMissing;
    }
    if (relate->nFileType <= 1) m_third = PropertyStoredTimeText(relate->sLastReadTime);
    if (m_folderPathFlag) {
        std::vector<std::wstring> folders;
        if (sb.GetVunAllContainedCategory(folders, vunGuid, user, literGuid, 0) != 0) return;
        if (!folders.empty()) sb.GetCategoryFullPath(m_folderPath, vunGuid, user, folders.front(), 1, 1, 1);
    }
    Run(owner);
}

void CVunProperty::ShowFileProperty(HWND owner, const std::wstring& path) {
    m_kind = KIND_FILE;
    if (path.empty()) return;
    CFileInfo info(path);
    m_name = info.GetFileName();
    m_path = path;
    m_type = TypeWithExtension(info);
    if (IsFile(path)) {
        m_size = info.GetSizeText();
        ReadFileTimes(path);
    } else {
        m_size = kFileMissing;
    }
    Run(owner);
}

void CVunProperty::Run(HWND owner) { DoModal(owner); }

void CVunProperty::InitLabels() {
    m_pathLabel = L"保存路径：";
    m_folderLabel = L"所在文献夹路径：";
    m_createdLabel = L"创建时间：";
    m_modifiedLabel = L"修改时间：";
    ::ShowWindow(GetDlgItem(m_hWnd, 207), SW_HIDE);
    for (int id : {208, 217, 209, 218, 205, 206}) ::ShowWindow(GetDlgItem(m_hWnd, id), SW_SHOW);
}

void CVunProperty::DoDataExchange(bool toControls) {
    struct SBinding {
        int id;
        std::wstring* field;
    };
    const SBinding bindings[] = {
        {211, &m_name},         {217, &m_type},          {218, &m_size},        {212, &m_created},     {213, &m_modified},
        {214, &m_path},         {202, &m_createdLabel},  {203, &m_modifiedLabel}, {207, &m_thirdLabel}, {215, &m_folderPath},
        {205, &m_pathLabel},    {206, &m_folderLabel},   {216, &m_third},
    };
    for (const SBinding& b : bindings) {
        HWND control = GetDlgItem(m_hWnd, b.id);
        if (!control) continue;
        if (toControls) {
            // The full text's path as the user reads it (stored paths join their parts with "\").
            ::SetWindowTextW(control, (b.id == 214 ? vemo::platform::ShownPath(*b.field) : *b.field).c_str());
        } else {
            std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
            text.resize(static_cast<size_t>(::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
            *b.field = text;
        }
    }
}

LRESULT CVunProperty::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    InitLabels();
    std::wstring caption;
    switch (m_kind) {
        case KIND_VUN: caption = L"学习单元属性"; break;
        case KIND_LITERATURE:
            caption = L"文献属性";
            m_thirdLabel = L"上次学习时间：";
            ::ShowWindow(GetDlgItem(m_hWnd, 207), SW_SHOW);
            break;
        case KIND_FILE:
            caption = L"文档属性";
            m_pathLabel = L"位置：";
            m_thirdLabel = L"访问时间：";
            ::ShowWindow(GetDlgItem(m_hWnd, 207), SW_SHOW);
            break;
        default: break;
    }
    SetWindowTextW(m_hWnd, caption.c_str());
    DoDataExchange(true);
    if (m_kind == KIND_LITERATURE) {
        // The record's name reads as a label: no edge, border or tab stop.
        HWND name = GetDlgItem(m_hWnd, 211);
        ::SendMessageW(name, EM_SETREADONLY, TRUE, 0);
        ::SetWindowLongPtrW(name, GWL_EXSTYLE, ::GetWindowLongPtrW(name, GWL_EXSTYLE) & ~WS_EX_CLIENTEDGE);
        ::SetWindowLongPtrW(name, GWL_STYLE, ::GetWindowLongPtrW(name, GWL_STYLE) & ~(WS_BORDER | WS_TABSTOP));
    }
    HWND path = GetDlgItem(m_hWnd, 214);
    ::EnableWindow(path, TRUE);
    for (HWND h : {path, GetDlgItem(m_hWnd, 204), GetDlgItem(m_hWnd, 205)}) ::ShowWindow(h, SW_SHOW);
    HWND folder = GetDlgItem(m_hWnd, 215);
    if (m_folderPathFlag) {
        ::EnableWindow(folder, TRUE);
        ::ShowWindow(folder, SW_SHOW);
        ::ShowWindow(GetDlgItem(m_hWnd, 206), SW_SHOW);
    } else {
        ::EnableWindow(folder, FALSE);
        ::ShowWindow(GetDlgItem(m_hWnd, 206), SW_HIDE);
    }
    if (m_kind == KIND_VUN) {
        SetDlgItemTextW(m_hWnd, 208, L"学习单元ID：");
        for (int id : {209, 218, 205, 206}) ::ShowWindow(GetDlgItem(m_hWnd, id), SW_HIDE);
    }
    CloseUpRows();
    // Centred on the screen.
    RECT own{}, work{};
    ::GetWindowRect(m_hWnd, &own);
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int w = own.right - own.left, h = own.bottom - own.top;
    ::SetWindowPos(m_hWnd, nullptr, work.left + (work.right - work.left - w) / 2, work.top + (work.bottom - work.top - h) / 2, 0,
                   0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The fields are read-only: the focus starts on "关闭", with no caret in a field.
    ::SetFocus(GetDlgItem(m_hWnd, IDOK));
    return FALSE;
}

void CVunProperty::CloseUpRows() {
    // The rows from top to bottom: label and field, or a rule (field 0), the button last.
    struct SRow {
        int label, field;
    };
    static constexpr SRow kRows[] = {{201, 211}, {208, 217}, {209, 218}, {200, 0},   {205, 214}, {206, 215},
                                     {204, 0},   {202, 212}, {203, 213}, {207, 216}, {IDOK, 0}};
    constexpr size_t n = std::size(kRows);
    const auto at = [&](int id) {
        RECT r{};
        HWND h = GetDlgItem(m_hWnd, id);
        if (h) {
            ::GetWindowRect(h, &r);
            ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        }
        return r;
    };
    const auto shown = [&](int id) {
        HWND h = GetDlgItem(m_hWnd, id);
        return h && HasStyle(h, WS_VISIBLE);
    };
    // A row whose label is hidden is left out with its field; a rule shows only between rows
    // that show.
    bool rowShown[n] = {};
    for (size_t i = 0; i < n; ++i) {
        const SRow& r = kRows[i];
        if (r.label == IDOK) rowShown[i] = true;
        else if (r.field != 0) rowShown[i] = shown(r.label) && shown(r.field);
        if (r.field != 0 && !rowShown[i]) ::ShowWindow(GetDlgItem(m_hWnd, r.field), SW_HIDE);
    }
    bool afterRow = false;
    for (size_t i = 0; i < n; ++i) {
        if (kRows[i].field != 0 || kRows[i].label == IDOK) {
            afterRow = afterRow || (rowShown[i] && kRows[i].label != IDOK);
            continue;
        }
        bool rowBelow = false;
        for (size_t j = i + 1; j < n && kRows[j].label != IDOK; ++j) rowBelow = rowBelow || (kRows[j].field != 0 && rowShown[j]);
        rowShown[i] = afterRow && rowBelow;
        if (rowShown[i]) afterRow = false;  // the next rule needs a row between
        ::ShowWindow(GetDlgItem(m_hWnd, kRows[i].label), rowShown[i] ? SW_SHOW : SW_HIDE);
    }
    // Each row moves up by the rows left out above it and down by the lines the paths above it
    // took; a path takes the lines its text needs at its width.
    int shift = 0;
    for (size_t i = 0; i < n; ++i) {
        const RECT label = at(kRows[i].label);
        const int pitch = i + 1 < n ? at(kRows[i + 1].label).top - label.top : 0;
        if (!rowShown[i]) {
            shift -= pitch;
            continue;
        }
        for (int id : {kRows[i].label, kRows[i].field}) {
            if (id == 0) continue;
            const RECT r = at(id);
            ::SetWindowPos(GetDlgItem(m_hWnd, id), nullptr, r.left, r.top + shift, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        HWND field = kRows[i].field ? GetDlgItem(m_hWnd, kRows[i].field) : nullptr;
        if (field && HasStyle(field, ES_MULTILINE)) {
            const int lines = static_cast<int>(::SendMessageW(field, EM_GETLINECOUNT, 0, 0));
            if (lines > 1) {
                const RECT r = at(kRows[i].field);
                HDC dc = ::GetDC(field);
                HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(field, WM_GETFONT, 0, 0)));
                TEXTMETRICW tm{};
                ::GetTextMetricsW(dc, &tm);
                ::SelectObject(dc, old);
                ::ReleaseDC(field, dc);
                const int grow = (lines - 1) * tm.tmHeight;
                ::SetWindowPos(field, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + grow,
                               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                shift += grow;
            }
        }
    }
    if (shift != 0) {
        RECT own{};
        ::GetWindowRect(m_hWnd, &own);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, own.right - own.left, own.bottom - own.top + shift,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

LRESULT CVunProperty::OnClose(WORD, WORD, HWND, BOOL&) {
    DoDataExchange(false);
    EndDialog(1);
    return 0;
}

LRESULT CVunProperty::OnCancel(WORD, WORD, HWND, BOOL&) {
    EndDialog(2);
    return 0;
}
