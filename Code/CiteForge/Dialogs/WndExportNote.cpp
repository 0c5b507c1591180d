// The note export.

#include "Code/CiteForge/Dialogs/WndExportNote.h"

#include <algorithm>
#include <cwchar>
#include <cstring>
#include <cwctype>

#include "Code/CiteForge/Capture/HtmlText.h"
#include "Code/CiteForge/Dialogs/DialogHelpers.h"
#include "Code/CiteForge/Dialogs/DialogModule.h"
#include "Code/CiteForge/Dialogs/WndMessageBox.h"
#include "Common/Log/CxLog.h"
#include "Common/Settings/CommonSettings.h"
#include "Platform/System/Base64.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/Controls/FileDialog.h"
#include "Platform/System/Files.h"
#include "Platform/System/Path.h"
#include "Platform/System/ReplaceFile.h"
#include "Platform/System/Shell.h"
#include "Platform/System/SysInfo.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Replace.h"
#include "Platform/Text/Unicode.h"

namespace citeforge {
namespace {

// The radio groups must keep consecutive ids, because CheckRadioButton clears a whole range. The
// six detail boxes are 431 to 436, and box 431 + i stands for bit i of the field flags.
constexpr int kCount = 403, kSelected = 401, kWholeUnit = 402, kWord = 411, kMht = 412, kNoWord = 413, kNoMht = 414,
              kPath = 421, kBrowse = 422, kFirstField = 431, kFirstSort = 441;
// The sort radios 441 to 444 and their kinds.
constexpr int kSortKinds[4] = {2, 4, 1, 0};
constexpr wchar_t kCaption[] = L"导出笔记";
constexpr size_t kTemplateLimit = 10240;

// The text goes in as an argument of "%s", so a percent sign in a path or picture name is not read
// as a format.
void Log(const wchar_t* function, const std::wstring& text) {
    ::CxLog::WriteNoThrow(L"WndExportNote", function, 0, CXLOG_LEVEL_ERROR, L"%s", text.c_str());
}

// Works unit by unit and keeps the length, so a position found in the lowered copy is valid in the
// original; RewriteImageSources depends on that.
std::wstring Lower(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

// A path as folder (with its last separator), base name and extension (with its dot).
struct SPathParts {
    // The three parts joined give the path again: "C:\a\note.v2.doc" splits into "C:\a\",
    // "note.v2" and ".doc".
    std::wstring folder, base, ext;
};

SPathParts Split(const std::wstring& path) {
    SPathParts p;
    const size_t slash = path.find_last_of(L"\\/");
    p.folder = slash == std::wstring::npos ? L"" : path.substr(0, slash + 1);
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    // The dot is sought in the name alone, so one in a folder name does not count. A name such as
    // ".doc" has an empty base, which CheckExportPath refuses.
    const size_t dot = name.rfind(L'.');
    p.base = dot == std::wstring::npos ? name : name.substr(0, dot);
    p.ext = dot == std::wstring::npos ? L"" : name.substr(dot);
    return p;
}

std::wstring Absolute(const std::wstring& path) {
    wchar_t buf[MAX_PATH * 2] = {};
    return GetFullPathNameW(path.c_str(), MAX_PATH * 2, buf, nullptr) ? std::wstring(buf) : path;
}

// The ampersand must come first, or those of the entities inserted for the other characters would
// be escaped again. The search goes on behind each replacement, so "a<b&c" ends as
// "a&#60;b&#38;c".
std::wstring Escape(std::wstring s) {
    static const std::pair<const wchar_t*, const wchar_t*> kEscapes[] = {
        {L"&", L"&#38;"}, {L"<", L"&#60;"}, {L">", L"&#62;"}, {L"\"", L"&#34;"}};
    for (const auto& [from, to] : kEscapes) {
        const std::wstring f = from, t = to;
        for (size_t at = s.find(f); at != std::wstring::npos; at = s.find(f, at + t.size())) s.replace(at, f.size(), t);
    }
    return s;
}

// Windows returns this path with its trailing backslash, so a name can be appended directly.
std::wstring TempFolder() {
    wchar_t buf[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, buf);
    return buf;
}

// The bytes as the whole file; a file not written whole is removed again.
bool WriteBytes(const std::wstring& path, const void* bytes, size_t size) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // A short write counts as a failure even when the call itself succeeds, for instance on a full
    // disk.
    const bool ok = WriteFile(f, bytes, static_cast<DWORD>(size), &written, nullptr) && written == size;
    // Closed before the deletion: the file was opened without sharing, so it could not be deleted
    // while this handle is open.
    CloseHandle(f);
    if (!ok) DeleteFileW(path.c_str());
    return ok;
}


// A name that stays where it is put: not empty, no separator, no "..", no drive.
bool SafeComponent(const std::wstring& name) {
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"\\/:") == std::wstring::npos;
}

// A picture's name below the note's folder: relative, each part a plain name.
bool SafeRelativeName(const std::wstring& name) {
    if (name.empty() || name.size() > MAX_PATH) return false;
    // The bound includes the length itself, so a trailing separator yields one more, empty part.
    // "a/b.png" passes as two parts, while "a/" and "a//b" fail on the empty one.
    for (size_t at = 0; at <= name.size();) {
        size_t end = name.find_first_of(L"\\/", at);
        if (end == std::wstring::npos) end = name.size();
        if (!SafeComponent(name.substr(at, end - at))) return false;
        at = end + 1;
    }
    return true;
}

// Each src="..." of the HTML (as notes store them, in double quotes): a reference into the
// note's folder ("./Note/NAME" or "Note/NAME") becomes what `link` gives for NAME, an
// absolute local path (a file: URL, a drive, a leading separator) becomes empty, anything
// else (a web address) stays.
template <class Link>
std::wstring RewriteImageSources(const std::wstring& html, Link link) {
    // Alternating between two strings: positions are found in the lowered copy, text is taken from
    // the original. For <img src="Note/a.png"> the value runs from 10 to 20; the first 10
    // characters are copied, then the link's answer for "a.png", and the closing quote follows
    // with the next piece.
    static const std::wstring kInside[] = {L"./Note/", L"./note/", L"Note/", L".\\Note\\", L"Note\\"};
    const std::wstring lower = Lower(html);
    std::wstring out;
    out.reserve(html.size());
    size_t copied = 0;
    for (size_t at = lower.find(L"src=\""); at != std::wstring::npos; at = lower.find(L"src=\"", at)) {
        const size_t value = at + 5;
        const size_t end = html.find(L'"', value);
        // A value without a closing quote ends the search; the rest of the page is then appended
        // unchanged after the loop.
        if (end == std::wstring::npos) break;
        const std::wstring src = html.substr(value, end - value);
        const std::wstring lowerSrc = lower.substr(value, end - value);
        std::wstring replaced = src;
        bool inside = false;
        for (const auto& prefix : kInside) {
            if (lowerSrc.compare(0, prefix.size(), Lower(prefix)) == 0) {
                // The prefix is cut from the source in its own case, so the link function receives
                // the picture's name as the note wrote it.
                replaced = link(src.substr(prefix.size()));
                inside = true;
                break;
            }
        }
        if (!inside && (lowerSrc.compare(0, 5, L"file:") == 0 || (src.size() > 1 && src[1] == L':') ||
                        (!src.empty() && (src[0] == L'/' || src[0] == L'\\')) || lowerSrc.find(L"..") == 0))
            replaced.clear();
        out.append(html, copied, value - copied);
        out += replaced;
        // Both positions move to the closing quote, so a replacement is not searched again,
        // whatever text it contains.
        copied = at = end;
    }
    out.append(html, copied, std::wstring::npos);
    return out;
}

// Succeeds only when the whole file was read in one call; the result is passed on as a complete
// picture.
bool ReadBytes(const std::wstring& path, std::string& bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    const DWORD size = GetFileSize(f, nullptr);
    bytes.assign(size, '\0');
    DWORD read = 0;
    const bool ok = size != INVALID_FILE_SIZE && ReadFile(f, bytes.data(), size, &read, nullptr) && read == size;
    CloseHandle(f);
    return ok;
}

// A URL with every byte of its UTF-8 form outside the unreserved and path characters escaped.
std::string UrlEncode(const std::wstring& url) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: those above 127 would otherwise turn negative and give wrong
    // indexes into the hex digits.
    for (unsigned char c : vemo::text::WideToUtf8(url)) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("-._~/:", c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high half of the byte comes first: a blank, 0x20, gives digits 2 and 0 and so
            // "%20".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Judged by the extension without regard to case, not by the bytes; an unlisted extension gets the
// general binary type.
std::string ImageType(const std::wstring& name) {
    static const std::pair<const wchar_t*, const char*> kTypes[] = {
        {L".png", "image/png"}, {L".jpg", "image/jpeg"}, {L".jpeg", "image/jpeg"}, {L".gif", "image/gif"}, {L".bmp", "image/bmp"}};
    const std::wstring ext = Lower(Split(name).ext);
    for (const auto& [e, type] : kTypes)
        if (ext == e) return type;
    return "application/octet-stream";
}

// A MIME web archive: the page first, then each picture, every part in base64.
template <class Parts>
std::string WebArchive(const std::string& page, const Parts& images) {
    // Every part's body is base64, whose alphabet has neither "-" nor "_", so the boundary cannot
    // turn up inside a part.
    constexpr char kBoundary[] = "----=_VemoLumioNotes";
    std::string out = std::string("MIME-Version: 1.0\r\nContent-Type: multipart/related; type=\"text/html\"; boundary=\"") +
                      kBoundary + "\"\r\n\r\nThis is a multi-part message in MIME format.\r\n";
    auto part = [&](const std::string& type, const std::string& location, const std::string& bytes) {
        out += std::string("\r\n--") + kBoundary + "\r\nContent-Type: " + type +
               "\r\nContent-Transfer-Encoding: base64\r\nContent-Location: " + location + "\r\n\r\n";
        out += vemo::platform::Base64Encode(bytes, vemo::platform::Base64Lines::Mime);
        out += "\r\n";
    };
    part("text/html; charset=\"utf-8\"", "file:///vemo-notes/notes.htm", page);
    // Each picture's location has to equal the src written into the page, since a reader matches
    // the two; LinkNoteImages makes both from the same encoded URL.
    for (const auto& image : images) part(image.type, image.location, image.bytes);
    out += std::string("\r\n--") + kBoundary + "--\r\n";
    return out;
}

// The shell expects a list of names ended by two zeros: one is appended here, the other is the
// string's own terminator. Trailing separators must go first, while they are still the last
// characters.
void RemoveTree(const std::wstring& folder) {
    std::wstring from = folder;
    while (!from.empty() && (from.back() == L'\\' || from.back() == L'/')) from.pop_back();
    from += L'\0';
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    SHFileOperationW(&op);
}

}  // namespace

namespace {

// One set for the whole process, which ApplyPresets reads each time the dialog opens.
CWndExportNote::SPresets& Presets() {
    static CWndExportNote::SPresets presets;
    return presets;
}
// 2 until an export was started, -1 when the dialog was left without confirming, 0 when saving
// failed and 1 when the document was written.
int g_lastResult = 2;
std::wstring g_lastPath;

}  // namespace

void CWndExportNote::SetPresetsForTests(const SPresets& presets) { Presets() = presets; }
int CWndExportNote::LastResult() { return g_lastResult; }
std::wstring CWndExportNote::LastPath() { return g_lastPath; }

// Collects the settings in a modal dialog and does the work after it has closed: the notes are
// gathered, written, and the result reported. The dialog procedure leaves its choices in the
// members, which Gather and SaveNotesToFile then read.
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
    // The proposed path has no extension yet; OnInitDialog appends it once it knows which formats
    // are available. A unit that cannot be read, or has no name, gets the general file name
    // instead.
    if (m_sb.GetVun(vun, vunGuid, m_user, -1, 0) == 0 && vun && !vun->sVunName.empty())
        m_exportPath = std::wstring(documents) + L"\\Lumio\\" + vun->sVunName;
    else
        m_exportPath = std::wstring(documents) + L"\\Lumio\\导出笔记";
    DialogBoxParamW(DialogModule(), MAKEINTRESOURCEW(IDD), parent, &CWndExportNote::DialogProc,
                    reinterpret_cast<LPARAM>(this));
    // Set before the confirmation is tested, so that a cancelled dialog leaves -1 and no path from
    // an earlier export.
    g_lastResult = -1;
    g_lastPath.clear();
    if (m_confirmed != 1) return;
    CollectOperation(615, L"");
    const bool saved = SaveNotesToFile(Gather());
    g_lastResult = saved ? 1 : 0;
    if (saved) g_lastPath = m_exportPath;
    CWndMessageBox box;
    if (!saved) {
        box.Show(m_parent, kCaption, L"导出笔记失败。", L"", L"确定", L"");
        return;
    }
    // Only what the user asks for, and only the document just written, is opened.
    const int answer = box.Show(m_parent, kCaption, L"导出笔记成功。", L"打开", L"打开所在文件夹", L"关闭");
    // Answer 6 opens the document and 1 its folder; after anything else nothing is opened.
    if (answer == 6) {
        // ShellExecuteW returns a number rather than a real handle: above 32 means success, and
        // small values are error codes, which are compared below.
        const INT_PTR rc = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, L"Open", m_exportPath.c_str(), nullptr, nullptr, SW_SHOWDEFAULT));
        if (!m_isWordFormat && (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND || rc == ERROR_ACCESS_DENIED)) {
            // The path is quoted because it may contain blanks and is passed as a command line
            // argument.
            const std::wstring quoted = L"\"" + m_exportPath + L"\"";
            ShellExecuteW(nullptr, L"Open", L"iexplore.exe", quoted.c_str(), nullptr, SW_SHOW);
        }
    } else if (answer == 1) {
        const std::wstring folder = Split(m_exportPath).folder;
        ShellExecuteW(nullptr, L"open", L"explorer.exe", folder.c_str(), nullptr, SW_SHOWNORMAL);
    }
}

// The order matters: the general defaults first, then the limits set by the available formats,
// then the path's extension, which needs the final format, and last the presets, which may
// override them all.
void CWndExportNote::OnInitDialog() {
    SetDlgItemTextW(m_hWnd, kCount,
                    m_noteIds.empty() ? L"（未含笔记）"
                                      : vemo::text::FormatW(L"（共%d篇）", static_cast<int>(m_noteIds.size())).c_str());
    CheckRadioButton(m_hWnd, kSelected, kWholeUnit, m_scope ? kWholeUnit : kSelected);
    CheckRadioButton(m_hWnd, kWord, kMht, kWord);
    for (int i = 0; i < 4; ++i)
        if (kSortKinds[i] == m_sortKind) CheckRadioButton(m_hWnd, kFirstSort, kFirstSort + 3, kFirstSort + i);
    for (int i = 0; i < 6; ++i) CheckDlgButton(m_hWnd, kFirstField + i, BST_CHECKED);
    // An unavailable format shows its hint, hands the choice to the other one and is disabled, so
    // it cannot be picked again.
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
    ApplyPresets();
    CentreOnDesktop(m_hWnd);
}

// Values outside the tested ranges leave the dialog's defaults as they are, and a format that is
// not available is ignored.
void CWndExportNote::ApplyPresets() {
    const SPresets& p = Presets();
    if (p.format == 1 && m_wordAvailable) {
        CheckRadioButton(m_hWnd, kWord, kMht, kWord);
        // Checking a radio button from code sends no click to the dialog, so the format change has
        // to be carried out explicitly.
        OnFormat(true);
    } else if (p.format == 0 && m_mhtAvailable) {
        CheckRadioButton(m_hWnd, kWord, kMht, kMht);
        OnFormat(false);
    }
    // Comes after the format, since OnFormat would rewrite the extension of a path that was
    // already in the box.
    if (!p.path.empty()) SetDlgItemTextW(m_hWnd, kPath, p.path.c_str());
    if (p.scope == 0 || p.scope == 1) {
        m_scope = p.scope;
        CheckRadioButton(m_hWnd, kSelected, kWholeUnit, m_scope ? kWholeUnit : kSelected);
    }
    for (int i = 0; i < 4; ++i) {
        if (kSortKinds[i] != p.sort) continue;
        m_sortKind = p.sort;
        CheckRadioButton(m_hWnd, kFirstSort, kFirstSort + 3, kFirstSort + i);
    }
    // A negative value keeps all boxes checked. Otherwise the bits decide: 5 is binary 101, which
    // checks 431 and 433 and clears the other four.
    if (p.details >= 0)
        for (int i = 0; i < 6; ++i) CheckDlgButton(m_hWnd, kFirstField + i, (p.details >> i) & 1 ? BST_CHECKED : BST_UNCHECKED);
}

// Adapts the path in the box to the format: a missing extension is appended and a foreign one
// replaced, so "C:\a\n.doc" becomes "C:\a\n.mht" on the change to the web archive. Word keeps
// ".docx" as well. An empty box stays empty.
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
    // A foreign extension is kept here and the right one added behind it: "n.txt" is proposed as
    // "n.txt.doc".
    if (m_isWordFormat && ext != L".doc" && ext != L".docx") name += L".doc";
    if (!m_isWordFormat && ext != L".mht") name += L".mht";
    wchar_t file[MAX_PATH] = {};
    // One element less than the buffer, which was zeroed, so that even a cut name stays
    // terminated.
    wcsncpy(file, name.c_str(), MAX_PATH - 1);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = GetActiveWindow();
    // Each filter is a list of pairs ended by an additional zero, which the literal's own
    // terminator supplies.
    ofn.lpstrFilter = m_isWordFormat ? L"Word文件(*.doc;*.docx)\0*.doc;*.docx\0" : L"网页文件(*.mht)\0*.mht\0";
    ofn.lpstrDefExt = m_isWordFormat ? L"doc" : L"mht";
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER;
    // Cancelling leaves both the box and m_exportPath as they were.
    if (!GetSaveFileNameW(&ofn)) return;
    m_exportPath = file;
    SetDlgItemTextW(m_hWnd, kPath, m_exportPath.c_str());
}

// Run on OK, before the dialog may close: it completes the extension, creates the folder, checks
// the name and asks about an existing file. On success m_exportPath is absolute and ends in the
// format's extension; after a refusal the dialog stays open.
bool CWndExportNote::CheckExportPath() {
    auto refuse = [&](const std::wstring& text) {
        MessageBoxW(m_parent, text.c_str(), kCaption, MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
        return false;
    };
    std::wstring path = DlgItemText(m_hWnd, kPath);
    if (path.empty()) return refuse(L"笔记导出位置不能为空。");
    SPathParts p = Split(path);
    // Catches a path that ends in a separator and a name that consists of an extension alone.
    if (p.base.empty()) return refuse(L"笔记导出位置不正确。");
    const std::wstring ext = m_isWordFormat ? L".doc" : L".mht";
    if (Lower(p.ext) != ext) {
        // Appended rather than exchanged, so "report.txt" becomes "report.txt.doc"; the parts are
        // then split again to match.
        path += ext;
        p = Split(path);
    }
    const std::wstring folder = p.folder.empty() ? Split(Absolute(path)).folder : p.folder;
    // Creates missing parent folders too. The directory is tested again after a failed creation,
    // so one that has come into being in the meantime is accepted.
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
        // A trial opening with write access, closed at once: it finds out before the export
        // whether another program keeps the file from being written.
        HANDLE f = CreateFileW(m_exportPath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f == INVALID_HANDLE_VALUE)
            return refuse(vemo::text::FormatW(L"%s 已被其它程序占用,导出笔记前请先关闭该文件。", m_exportPath.c_str()));
        CloseHandle(f);
    }
    SetDlgItemTextW(m_hWnd, kPath, m_exportPath.c_str());
    return true;
}

// For the whole unit the data layer delivers the notes already sorted, group by group, and a
// failed request gives an empty list. Selected notes are read one at a time, those that cannot be
// read are left out, and the sorting is done here.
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
    // Kind 4, the one exported with literature headings, has no comparison of its own here and is
    // sorted like kind 2, by creation time.
    const int kind = m_sortKind == 4 ? 2 : m_sortKind;
    // A stable sort, so notes with equal keys stay in the order of the selection. Titles compare
    // by the locale's rules, times as plain strings.
    std::stable_sort(notes.begin(), notes.end(), [kind](const auto& a, const auto& b) {
        if (kind == 0) return std::wcscoll(a->sTitle.c_str(), b->sTitle.c_str()) < 0;
        if (kind == 1) return a->sModifyTime < b->sModifyTime;
        return a->sCreateTime < b->sCreateTime;
    });
    return notes;
}

// Builds one note's block: numbered heading, the details whose bits are set, then the content.
// Without the title bit the heading still shows the number, such as "3.". Values are escaped where
// they come from a record's free text, because the line helper inserts them as they are.
std::wstring CWndExportNote::CreateNoteHTML(int number, const SNoteInfo& note, unsigned fields) {
    std::wstring html = vemo::text::FormatW(L"<!--笔记开始--><h2>%d.%s</h2><div class='lists'>", number,
                                            (fields & eTitle) ? Escape(note.sTitle).c_str() : L"");
    auto line = [&](const wchar_t* label, const std::wstring& value) {
        html += vemo::text::FormatW(L"<div><span class='bold'>%s</span>%s</div>", label, value.c_str());
    };
    if (fields & eCreated) line(L"创建时间：", note.sCreateTime);
    if (fields & eStudied) line(L"上次学习时间：", note.sModifyTime);
    if (fields & eCount) {
        // HTML is reduced to its text first, so that tags are not counted. The unit is UTF-16, so
        // a character outside the basic plane counts as 2.
        const size_t count = note.sHtmlContent.empty() ? vemo::text::Utf16Units(note.sTxtContent)
                                                       : vemo::text::Utf16Units(HtmlToText(note.sHtmlContent));
        line(L"字数：", std::to_wstring(count));
    }
    if (fields & eLabels) {
        std::wstring text;
        RecordList<SLabelInfo> labels;
        // The note's own unit is asked for the labels, and the exported unit when the note names
        // none.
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
            // The authors "Li;Wang;" become "Li,Wang," and, after the trailing comma is dropped,
            // "Li,Wang"; with the title T and the year 2020 the source reads "T(Li,Wang, 2020)".
            std::replace(authors.begin(), authors.end(), L';', L',');
            while (!authors.empty() && authors.back() == L',') authors.pop_back();
            source = Escape(vemo::text::FormatW(L"%s(%s, %s)", literature->sTitle.c_str(), authors.c_str(),
                                                literature->sYear.c_str()));
        }
        line(L"来源：", source);
    }
    html += L"</div>";
    // The wrapper is kept apart from the rest until it is filled, so a title or label containing
    // the placeholder word is not replaced.
    std::wstring content = L"<div class='content'>Vemo</div><!--笔记结束-->";
    // The captured HTML goes into a document other programs open: nothing in it may run there.
    vemo::text::ReplaceAll(content, L"Vemo",
               note.sHtmlContent.empty() ? Escape(note.sTxtContent) : StripActiveHtml(note.sHtmlContent));
    // Comes last and covers the content alone. It also has a side effect: the pictures are copied
    // or collected while their references are rewritten.
    html += LinkNoteImages(content, note);
    return html;
}

// Reads the page template, builds the notes' blocks and puts them in place of its empty body.
// Every failure is logged and returns false, with the output string left untouched.
bool CWndExportNote::CreateHTML(const std::vector<std::shared_ptr<SNoteInfo>>& notes, std::wstring& html,
                                unsigned fields, int grouping) {
    constexpr wchar_t kFunction[] = L"CWndExportNote::CreateHTML";
    const std::wstring folder = GetProductFolder();
    // Creates the product folder but not the template; without that file the export fails below.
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
    // A failed size query returns the largest DWORD value, which is above the limit and so ends
    // here as well.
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
    // The template must contain this text exactly, in lower case and with nothing in between; its
    // 13 characters are what is skipped when the page is joined again.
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
        // A new heading starts when the literature differs from the previous note's, ignoring
        // case, and the numbering restarts: notes of A, A, B are numbered 1, 2, 1. The test for
        // the first note is needed because an empty literature id equals the initial value.
        if (grouping == 2 && (i == 0 || Lower(note.sLiterGuid) != Lower(literature))) {
            literature = note.sLiterGuid;
            number = 0;
            auto record = std::make_shared<SLiteratureInfo>();
            if (!note.sLiterGuid.empty() && m_sb.GetLiteratureInfo(record, m_vunGuid, m_user, note.sLiterGuid, -1, -1) == 0 && record)
                notesHtml += L"<h1>《" + Escape(record->sTitle) + L"》</h1>";
            else
                notesHtml += L"<h1>非文献来源笔记</h1>";
        }
        notesHtml += CreateNoteHTML(++number, note, fields);
    }
    html = page.substr(0, body) + L"<body>" + notesHtml + L"</body>" + page.substr(body + 13);
    return true;
}

// An empty result means the note has no usable folder, and LinkNoteImages then empties its picture
// references. The root is joined directly, so it has to end with a separator.
std::wstring CWndExportNote::NoteImageFolder(const SNoteInfo& note) {
    std::wstring root;
    if (!SafeComponent(note.sPosID) || m_sb.GetSyncRootPath(root, m_vunGuid, m_user) != 0) return L"";
    return root + L"Notes\\" + note.sPosID + L"\\Note\\";
}

// For Word the pictures are copied to a temporary folder and linked by path; for the web archive
// their bytes are collected in m_images and linked by URL. A picture that cannot be fetched leaves
// an empty src, and the export goes on.
std::wstring CWndExportNote::LinkNoteImages(const std::wstring& html, const SNoteInfo& note) {
    if (html.find(L"src") == std::wstring::npos && html.find(L"SRC") == std::wstring::npos) return html;
    const std::wstring from = NoteImageFolder(note);
    // The note's own folder in this export: its id where that is a plain name, else its place.
    ++m_notesLinked;
    const std::wstring key = SafeComponent(note.sNoteGuid) ? note.sNoteGuid : L"note" + std::to_wstring(m_notesLinked);
    std::vector<std::wstring> linked;  // the names of this note already copied or carried
    return RewriteImageSources(html, [&](const std::wstring& name) -> std::wstring {
        if (from.empty() || !SafeRelativeName(name)) {
            Log(L"CWndExportNote::LinkNoteImages", L"图片引用超出笔记文件夹：" + name);
            return L"";
        }
        // The file system path gets backslashes, while the URL below keeps the name as the note
        // has it.
        std::wstring windowsName = name;
        std::replace(windowsName.begin(), windowsName.end(), L'/', L'\\');
        const std::wstring source = from + windowsName;
        const std::wstring url = L"file:///vemo-notes/" + key + L"/Note/" + name;
        // A picture used twice in a note is copied or carried once, but each reference is still
        // rewritten. A failed one is not recorded, so its next reference tries again.
        const bool again = std::find(linked.begin(), linked.end(), name) != linked.end();
        if (m_isWordFormat) {
            const std::wstring target = m_imageRoot + key + L"\\Note\\" + windowsName;
            if (!again) {
                SHCreateDirectoryExW(nullptr, Split(target).folder.c_str(), nullptr);
                if (!CopyFileW(source.c_str(), target.c_str(), FALSE)) return L"";
                linked.push_back(name);
            }
            return target;
        }
        if (!again) {
            std::string bytes;
            if (!ReadBytes(source, bytes)) return L"";
            m_images.push_back({UrlEncode(url), ImageType(name), std::move(bytes)});
            linked.push_back(name);
        }
        // The same encoded form as the part's location above; it is plain ASCII, so the conversion
        // changes nothing in it.
        return vemo::text::Utf8ToWide(UrlEncode(url));
    });
}

// Clears what the last export left, builds the page, encodes it for the chosen format and replaces
// the target file. The picture folder's name must be set before CreateHTML runs, because the
// pictures are copied during that call.
bool CWndExportNote::SaveNotesToFile(const std::vector<std::shared_ptr<SNoteInfo>>& notes) {
    constexpr wchar_t kFunction[] = L"CWndExportNote::SaveNotesToFile";
    m_images.clear();
    m_notesLinked = 0;
    m_imageRoot.clear();
    if (m_isWordFormat)
        m_imageRoot = TempFolder() + vemo::text::FormatW(L"VemoNoteExport_%u_%llu\\", static_cast<unsigned>(GetCurrentProcessId()),
                                                         static_cast<unsigned long long>(GetTickCount64()));
    // The common way out after an error: it logs the step, removes the temporary picture folder,
    // if one was named, and drops the collected pictures.
    auto fail = [&](const wchar_t* what) {
        Log(kFunction, what);
        if (!m_imageRoot.empty()) RemoveTree(m_imageRoot);
        m_images.clear();
        return false;
    };
    std::wstring html;
    // Sort kind 4 asks for grouping by literature; the other kinds number the notes straight
    // through.
    if (!CreateHTML(notes, html, m_fieldFlags, m_sortKind == 4 ? 2 : 1)) return fail(L"CreateHTML False");
    std::string bytes;
    if (m_isWordFormat) {
        // The Word document is the page itself in UTF-16 with its byte-order mark.
        bytes.assign("\xFF\xFE", 2);
        // Room for the 2 bytes of the mark and 2 for each UTF-16 unit: a page of 3 units takes 8
        // bytes.
        bytes.resize(2 + vemo::text::Utf16Units(html) * 2);
        vemo::text::EncodeUtf16LE(html, reinterpret_cast<uint8_t*>(bytes.data()) + 2);
    } else {
        // Possible only after CreateHTML, which has filled m_images along the way.
        bytes = WebArchive(vemo::text::WideToUtf8(html), m_images);
        m_images.clear();
    }
    // Written beside the target and moved onto it whole.
    bool written = false;
    const std::error_code replaced = vemo::platform::ReplaceFileAtomicallyWith(
        m_exportPath, [&](const std::wstring& part) { return written = WriteBytes(part, bytes.data(), bytes.size()); });
    // The flag set inside the callback tells the two failures apart: the new file could not be
    // written, or it was written but could not take the target's place.
    if (replaced) return fail(written ? L"MoveFile False" : L"CreateTempHtmlFile False");
    // The Word document's pictures are paths into the temporary folder, so that folder is left in
    // place after a success.
    return true;
}

INT_PTR CALLBACK CWndExportNote::DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = DialogObject<CWndExportNote>(h, m, l);
    // Messages that arrive before the object is attached to the window get the default handling.
    if (!self) return FALSE;
    if (m == WM_INITDIALOG) {
        self->m_hWnd = h;
        self->OnInitDialog();
        return TRUE;
    }
    if (m != WM_COMMAND) return FALSE;
    const int id = LOWORD(w);
    // Scope, sorting and format are taken over at each click, so the members are up to date when
    // OK is pressed.
    if (id == kSelected || id == kWholeUnit) self->m_scope = id == kWholeUnit ? 1 : 0;
    else if (id >= kFirstSort && id < kFirstSort + 4) self->m_sortKind = kSortKinds[id - kFirstSort];
    else if (id == kWord || id == kMht) self->OnFormat(id == kWord);
    else if (id == kBrowse) self->OnBrowse();
    else if (id == IDOK) {
        // A refused path leaves the dialog open for a correction, with m_confirmed not set here.
        if (self->CheckExportPath()) {
            self->m_confirmed = 1;
            // The boxes must be read now: the notes are written after the dialog is gone. Bit i
            // belongs to box 431 + i, so 431 and 434 alone give 1 + 8 = 9.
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
