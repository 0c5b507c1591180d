// The note export.

#include "Code/CiteForge/Dialogs/WndExportNote.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "Code/CiteForge/Capture/HtmlText.h"
#include "Code/CiteForge/Dialogs/DialogHelpers.h"
#include "Code/CiteForge/Dialogs/DialogModule.h"
#include "Common/Log/CxLog.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/Controls/FileDialog.h"
#include "Platform/System/Files.h"
#include "Platform/System/Path.h"
#include "Platform/System/Shell.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"

namespace citeforge {
namespace {

constexpr int kCount = 403, kSelected = 401, kWholeUnit = 402, kWord = 411, kMht = 412, kNoWord = 413, kNoMht = 414,
              kPath = 421, kBrowse = 422, kFirstField = 431, kFirstSort = 441;
// The sort radios 441 to 444 and their kinds.
constexpr int kSortKinds[4] = {2, 4, 1, 0};
constexpr wchar_t kCaption[] = L"导出笔记";
constexpr size_t kTemplateLimit = 10240;

void Log(const wchar_t* function, const std::wstring& text) {
    CxLog::Instance().WriteFormat(L"WndExportNote", function, 0, CXLOG_LEVEL_ERROR, L"%s", text.c_str());
}

std::wstring Lower(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

// A path as folder (with its last separator), base name and extension (with its dot).
struct SPathParts {
    std::wstring folder, base, ext;
};

SPathParts Split(const std::wstring& path) {
    SPathParts p;
    const size_t slash = path.find_last_of(L"\\/");
    p.folder = slash == std::wstring::npos ? L"" : path.substr(0, slash + 1);
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind(L'.');
    p.base = dot == std::wstring::npos ? name : name.substr(0, dot);
    p.ext = dot == std::wstring::npos ? L"" : name.substr(dot);
    return p;
}

std::wstring Absolute(const std::wstring& path) {
    wchar_t buf[MAX_PATH * 2] = {};
    return GetFullPathNameW(path.c_str(), MAX_PATH * 2, buf, nullptr) ? std::wstring(buf) : path;
}

std::wstring Escape(std::wstring s) {
    static const std::pair<const wchar_t*, const wchar_t*> kEscapes[] = {
        {L"&", L"&#38;"}, {L"<", L"&#60;"}, {L">", L"&#62;"}, {L"\"", L"&#34;"}};
    for (const auto& [from, to] : kEscapes) {
        const std::wstring f = from, t = to;
        for (size_t at = s.find(f); at != std::wstring::npos; at = s.find(f, at + t.size())) s.replace(at, f.size(), t);
    }
    return s;
}

void ReplaceAll(std::wstring& s, const std::wstring& from, const std::wstring& to) {
    for (size_t at = s.find(from); at != std::wstring::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}

std::wstring TempFolder() {
    wchar_t buf[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, buf);
    return buf;
}

// The whole file's bytes; false when it cannot be read.
bool WriteBytes(const std::wstring& path, const void* bytes, size_t size) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(f, bytes, static_cast<DWORD>(size), &written, nullptr) && written == size;
    CloseHandle(f);
    if (!ok) DeleteFileW(path.c_str());
    return ok;
}

}  // namespace

void CWndExportNote::ExportNotes(HWND parent, const std::wstring& vunGuid, const std::vector<std::wstring>& noteIds,
                                 BOOL wordAvailable, BOOL mhtAvailable) {
    m_parent = parent;
    m_vunGuid = vunGuid;
    m_noteIds = noteIds;
    m_wordAvailable = wordAvailable ? 1 : 0;
    m_mhtAvailable = mhtAvailable ? 1 : 0;
    wchar_t documents[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documents);
    std::shared_ptr<SVunInfo> vun;
    if (m_sb.GetVun(vun, vunGuid, m_user, -1, 0) == 0 && vun && !vun->sVunName.empty())
        m_exportPath = std::wstring(documents) + L"\\Lumio\\" + vun->sVunName;
    else
        m_exportPath = std::wstring(documents) + L"\\Lumio\\导出笔记";
    DialogBoxParamW(DialogModule(), MAKEINTRESOURCEW(IDD), parent, &CWndExportNote::DialogProc,
                    reinterpret_cast<LPARAM>(this));
    if (m_confirmed != 1) return;
    INetCourier::Initialize();
    INetCourier::Instance().OperationCollect(615, L"");
    INetCourier::Uninitialize();
    const bool saved = SaveNotesToFile(Gather());
    MessageBoxW(m_parent, saved ? L"导出笔记成功。" : L"导出笔记失败。", kCaption,
                MB_OK | MB_TASKMODAL | (saved ? MB_ICONINFORMATION : MB_ICONWARNING));
}

void CWndExportNote::OnInitDialog() {
    SetDlgItemTextW(m_hWnd, kCount,
                    m_noteIds.empty() ? L"（未含笔记）"
                                      : vemo::text::FormatW(L"（共%d篇）", static_cast<int>(m_noteIds.size())).c_str());
    CheckRadioButton(m_hWnd, kSelected, kWholeUnit, m_scope ? kWholeUnit : kSelected);
    CheckRadioButton(m_hWnd, kWord, kMht, kWord);
    for (int i = 0; i < 4; ++i)
        if (kSortKinds[i] == m_sortKind) CheckRadioButton(m_hWnd, kFirstSort, kFirstSort + 3, kFirstSort + i);
    for (int i = 0; i < 6; ++i) CheckDlgButton(m_hWnd, kFirstField + i, BST_CHECKED);
    if (!m_mhtAvailable) {
        ShowWindow(GetDlgItem(m_hWnd, kNoMht), SW_SHOW);
        CheckRadioButton(m_hWnd, kWord, kMht, kWord);
        m_isWordFormat = 1;
        EnableWindow(GetDlgItem(m_hWnd, kMht), FALSE);
    }
    if (!m_wordAvailable) {
        ShowWindow(GetDlgItem(m_hWnd, kNoWord), SW_SHOW);
        CheckRadioButton(m_hWnd, kWord, kMht, kMht);
        m_isWordFormat = 0;
        EnableWindow(GetDlgItem(m_hWnd, kWord), FALSE);
    }
    if (!m_exportPath.empty()) {
        m_exportPath += m_isWordFormat ? L".doc" : L".mht";
        SetDlgItemTextW(m_hWnd, kPath, m_exportPath.c_str());
    }
    CentreOnDesktop(m_hWnd);
}

void CWndExportNote::OnFormat(bool word) {
    m_isWordFormat = word ? 1 : 0;
    std::wstring path = DlgItemText(m_hWnd, kPath);
    if (path.empty()) return;
    const std::wstring ext = word ? L".doc" : L".mht";
    const SPathParts p = Split(Absolute(path));
    if (p.ext.empty()) path += ext;
    else if (std::wstring(word ? L"*.doc;*.docx" : L"*.mht").find(Lower(p.ext)) == std::wstring::npos)
        path = p.folder + p.base + ext;
    SetDlgItemTextW(m_hWnd, kPath, path.c_str());
}

void CWndExportNote::OnBrowse() {
    const SPathParts p = Split(Absolute(DlgItemText(m_hWnd, kPath)));
    const std::wstring ext = Lower(p.ext);
    std::wstring name = p.base + p.ext;
    if (m_isWordFormat && ext != L".doc" && ext != L".docx") name += L".doc";
    if (!m_isWordFormat && ext != L".mht") name += L".mht";
    wchar_t file[MAX_PATH] = {};
    wcsncpy(file, name.c_str(), MAX_PATH - 1);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrFilter = m_isWordFormat ? L"Word文件(*.doc;*.docx)\0*.doc;*.docx\0" : L"网页文件(*.mht)\0*.mht\0";
    ofn.lpstrDefExt = m_isWordFormat ? L"doc" : L"mht";
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER;
    if (!GetSaveFileNameW(&ofn)) return;
    m_exportPath = file;
    SetDlgItemTextW(m_hWnd, kPath, m_exportPath.c_str());
}

bool CWndExportNote::CheckExportPath() {
    auto refuse = [&](const std::wstring& text) {
        MessageBoxW(m_parent, text.c_str(), kCaption, MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
        return false;
    };
    std::wstring path = DlgItemText(m_hWnd, kPath);
    if (path.empty()) return refuse(L"笔记导出位置不能为空。");
    SPathParts p = Split(path);
    if (p.base.empty()) return refuse(L"笔记导出位置不正确。");
    const std::wstring ext = m_isWordFormat ? L".doc" : L".mht";
    if (Lower(p.ext) != ext) {
        path += ext;
        p = Split(path);
    }
    const std::wstring folder = p.folder.empty() ? Split(Absolute(path)).folder : p.folder;
    if (!PathIsDirectoryW(folder.c_str()) && SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr) != ERROR_SUCCESS &&
        !PathIsDirectoryW(folder.c_str()))
        return refuse(L"笔记导出位置不正确。");
    m_exportPath = Absolute(path);
    if (p.base.find_first_not_of(L' ') == std::wstring::npos ||
        p.base.find_first_of(L"/?*:\"\\&|#<>\u201C\u201D") != std::wstring::npos)
        return refuse(L"文件名不能包含: / ? * \"\" : \\ | # < > 等字符也不能为空。\r请输入合乎要求的文件名。");
    if (PathFileExistsW(m_exportPath.c_str())) {
        const std::wstring ask = vemo::text::FormatW(L"%s已存在,要替换它吗?", m_exportPath.c_str());
        if (MessageBoxW(m_parent, ask.c_str(), kCaption, MB_YESNO | MB_ICONINFORMATION) != IDYES) return false;
        HANDLE f = CreateFileW(m_exportPath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f == INVALID_HANDLE_VALUE)
            return refuse(vemo::text::FormatW(L"%s 已被其它程序占用,导出笔记前请先关闭该文件。", m_exportPath.c_str()));
        CloseHandle(f);
    }
    SetDlgItemTextW(m_hWnd, kPath, m_exportPath.c_str());
    return true;
}

std::vector<std::shared_ptr<SNoteInfo>> CWndExportNote::Gather() {
    std::vector<std::shared_ptr<SNoteInfo>> notes;
    if (m_scope == 1) {
        RecordList<SLiteratureNotes> groups;
        NoteLabelMap labels;
        LiteratureTitleMap titles;
        if (m_sb.GetSortNoteInfoByLiterGuid(groups, labels, titles, m_vunGuid, m_user, L"", m_sortKind, 0, -1) == 0) {
            for (const auto& g : groups) {
                if (!g) continue;
                for (const auto& n : g->vecNotes)
                    if (n) notes.push_back(n);
            }
        }
        return notes;
    }
    for (const auto& id : m_noteIds) {
        std::shared_ptr<SNoteInfo> note;
        if (m_sb.GetNoteInfo(note, m_vunGuid, m_user, id, 0, -1) == 0 && note) notes.push_back(note);
    }
    const int kind = m_sortKind == 4 ? 2 : m_sortKind;
    std::stable_sort(notes.begin(), notes.end(), [kind](const auto& a, const auto& b) {
        if (kind == 0) return std::wcscoll(a->sTitle.c_str(), b->sTitle.c_str()) < 0;
        if (kind == 1) return a->sModifyTime < b->sModifyTime;
        return a->sCreateTime < b->sCreateTime;
    });
    return notes;
}

std::wstring CWndExportNote::CreateNoteHTML(int number, const SNoteInfo& note, unsigned fields) {
    std::wstring html = vemo::text::FormatW(L"<!--笔记开始--><h2>%d.%s</h2><div class='lists'>", number,
                                            (fields & eTitle) ? Escape(note.sTitle).c_str() : L"");
    auto line = [&](const wchar_t* label, const std::wstring& value) {
        html += vemo::text::FormatW(L"<div><span class='bold'>%s</span>%s</div>", label, value.c_str());
    };
    if (fields & eCreated) line(L"创建时间：", note.sCreateTime);
    if (fields & eStudied) line(L"上次学习时间：", note.sModifyTime);
    if (fields & eCount) {
        const size_t count = note.sHtmlContent.empty() ? vemo::text::Utf16Units(note.sTxtContent)
                                                       : vemo::text::Utf16Units(HtmlToText(note.sHtmlContent));
        line(L"字数：", std::to_wstring(count));
    }
    if (fields & eLabels) {
        std::wstring text;
        RecordList<SLabelInfo> labels;
        if (m_sb.GetLabelInfoByNote(labels, note.sVunGuid.empty() ? m_vunGuid : note.sVunGuid, m_user, note.sNoteGuid,
                                    0) == 0)
            for (const auto& l : labels)
                if (l) text += L" " + Escape(l->sLabelText);
        line(L"标签：", text);
    }
    if (fields & eSource) {
        std::wstring source;
        auto literature = std::make_shared<SLiteratureInfo>();
        if (!note.sLiterGuid.empty() &&
            m_sb.GetLiteratureInfo(literature, m_vunGuid, m_user, note.sLiterGuid, -1, -1) == 0 && literature) {
            std::wstring authors = literature->sAuthors;
            std::replace(authors.begin(), authors.end(), L';', L',');
            while (!authors.empty() && authors.back() == L',') authors.pop_back();
            source = Escape(vemo::text::FormatW(L"%s(%s, %s)", literature->sTitle.c_str(), authors.c_str(),
                                                literature->sYear.c_str()));
        }
        line(L"来源：", source);
    }
    html += L"</div>";
    std::wstring content = L"<div class='content'>Vemo</div><!--笔记结束-->";
    // The captured HTML goes into a document other programs open: nothing in it may run there.
    ReplaceAll(content, L"Vemo",
               note.sHtmlContent.empty() ? Escape(note.sTxtContent) : StripActiveHtml(note.sHtmlContent));
    html += content;
    ReplaceAll(html, L"<IMG src=\"./Note", L"<IMG src=\"" + TempFolder() + L"/Note");
    return html;
}

bool CWndExportNote::CreateHTML(const std::vector<std::shared_ptr<SNoteInfo>>& notes, std::wstring& html,
                                unsigned fields, int grouping) {
    constexpr wchar_t kFunction[] = L"CWndExportNote::CreateHTML";
    wchar_t common[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, 0, common);
    const std::wstring folder = vemo::text::FormatW(L"%s\\Ostar\\%s\\", common, L"Vemo Lumio");
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    const std::wstring path = folder + L"exportnote.html";
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        Log(kFunction, error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                           ? vemo::text::FormatW(L"文件《%s》不存在", path.c_str())
                           : vemo::text::FormatW(L"CreateFile err %d", static_cast<int>(error)));
        return false;
    }
    const DWORD size = GetFileSize(f, nullptr);
    if (size > kTemplateLimit) {
        CloseHandle(f);
        Log(kFunction, vemo::text::FormatW(L"文件《%s》长度（%d）大于10240", path.c_str(), static_cast<int>(size)));
        return false;
    }
    std::string bytes(size, '\0');
    DWORD read = 0;
    const bool ok = ReadFile(f, bytes.data(), size, &read, nullptr) && read == size;
    CloseHandle(f);
    if (!ok) {
        Log(kFunction, vemo::text::FormatW(L"CreateFile err %d", static_cast<int>(GetLastError())));
        return false;
    }
    // The template is in the ANSI code page.
    const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring page(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), page.data(), n);
    const size_t body = page.find(L"<body></body>");
    if (body == std::wstring::npos) {
        Log(kFunction, vemo::text::FormatW(L"文件《%s》没有<body></body>", path.c_str()));
        return false;
    }
    std::wstring notesHtml;
    std::wstring literature;
    int number = 0;
    for (size_t i = 0; i < notes.size(); ++i) {
        const SNoteInfo& note = *notes[i];
        if (grouping == 2 && (i == 0 || Lower(note.sLiterGuid) != Lower(literature))) {
            literature = note.sLiterGuid;
            number = 0;
            auto record = std::make_shared<SLiteratureInfo>();
            if (!note.sLiterGuid.empty() && m_sb.GetLiteratureInfo(record, m_vunGuid, m_user, note.sLiterGuid, -1, -1) == 0 && record)
                notesHtml += L"<h1>《" + Escape(record->sTitle) + L"》</h1>";
            else
                notesHtml += L"<h1>非文献来源笔记</h1>";
        }
        CopyNoteImages(note);
        notesHtml += CreateNoteHTML(++number, note, fields);
    }
    html = page.substr(0, body) + L"<body>" + notesHtml + L"</body>" + page.substr(body + 13);
    return true;
}

void CWndExportNote::CopyNoteImages(const SNoteInfo& note) {
    std::wstring root;
    if (note.sPosID.empty() || m_sb.GetSyncRootPath(root, m_vunGuid, m_user) != 0) return;
    const std::wstring from = root + L"Notes\\" + note.sPosID + L"\\Note";
    if (!PathIsDirectoryW(from.c_str())) return;
    std::wstring source = from + L'\0', target = TempFolder() + L'\0';
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_COPY;
    op.pFrom = source.c_str();
    op.pTo = target.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_SILENT | FOF_NOERRORUI;
    SHFileOperationW(&op);
}

bool CWndExportNote::SaveNotesToFile(const std::vector<std::shared_ptr<SNoteInfo>>& notes) {
    std::wstring html;
    if (!CreateHTML(notes, html, m_fieldFlags, m_sortKind == 4 ? 2 : 1)) {
        Log(L"CWndExportNote::SaveNotesToFile", L"CreateHTML False");
        return false;
    }
    if (m_isWordFormat) {
        // The Word document is the page itself in UTF-16 with its byte-order mark.
        std::vector<uint8_t> bytes{0xFF, 0xFE};
        bytes.resize(2 + vemo::text::Utf16Units(html) * 2);
        vemo::text::EncodeUtf16LE(html, bytes.data() + 2);
        wchar_t temp[MAX_PATH] = {};
        if (!GetTempFileNameW(TempFolder().c_str(), L"NEW", 0, temp)) return false;
        DeleteFileW(temp);
        std::wstring htm = temp;
        const size_t dot = htm.rfind(L'.');
        htm = (dot == std::wstring::npos ? htm : htm.substr(0, dot)) + L".htm";
        if (!WriteBytes(htm, bytes.data(), bytes.size())) {
            Log(L"CWndExportNote::SaveNotesToFile", L"CreateTempHtmlFile False");
            return false;
        }
        const bool copied = CopyFileW(htm.c_str(), m_exportPath.c_str(), FALSE) != FALSE;
        DeleteFileW(htm.c_str());
        return copied;
    }
    // The web archive: one MIME part holding the page.
    const std::string archive = "MIME-Version: 1.0\r\nContent-Type: multipart/related; type=\"text/html\"; "
                                "boundary=\"----=_VemoLumioNotes\"\r\n\r\n------=_VemoLumioNotes\r\n"
                                "Content-Type: text/html; charset=\"utf-8\"\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" +
                                vemo::text::WideToUtf8(html) + "\r\n------=_VemoLumioNotes--\r\n";
    return WriteBytes(m_exportPath, archive.data(), archive.size());
}

INT_PTR CALLBACK CWndExportNote::DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = DialogObject<CWndExportNote>(h, m, l);
    if (!self) return FALSE;
    if (m == WM_INITDIALOG) {
        self->m_hWnd = h;
        self->OnInitDialog();
        return TRUE;
    }
    if (m != WM_COMMAND) return FALSE;
    const int id = LOWORD(w);
    if (id == kSelected || id == kWholeUnit) self->m_scope = id == kWholeUnit ? 1 : 0;
    else if (id >= kFirstSort && id < kFirstSort + 4) self->m_sortKind = kSortKinds[id - kFirstSort];
    else if (id == kWord || id == kMht) self->OnFormat(id == kWord);
    else if (id == kBrowse) self->OnBrowse();
    else if (id == IDOK) {
        if (self->CheckExportPath()) {
            self->m_confirmed = 1;
            self->m_fieldFlags = 0;
            for (int i = 0; i < 6; ++i)
                if (IsDlgButtonChecked(h, kFirstField + i) == BST_CHECKED) self->m_fieldFlags |= 1u << i;
            EndDialog(h, IDOK);
        }
    } else if (id == IDCANCEL) EndDialog(h, IDCANCEL);
    else return FALSE;
    return TRUE;
}

}  // namespace citeforge
