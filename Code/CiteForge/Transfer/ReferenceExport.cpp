// The export of literature records into one file.

#include "Code/CiteForge/Transfer/ReferenceExport.h"

#include <algorithm>
#include <cwchar>

#include "Code/CiteForge/Exchange/EndNoteParser.h"
#include "Code/CiteForge/Exchange/NoteExpressParser.h"
#include "Code/CiteForge/Exchange/ReferenceParser.h"
#include "Code/CiteForge/Exchange/VemoParser.h"
#include "Code/CiteForge/Style/EntryList.h"
#include "Code/CiteForge/Style/StyleFile.h"
#include "Code/CiteForge/Style/literalstyle.pb.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Error.h"
#include "Platform/System/Files.h"
#include "Platform/System/Path.h"
#include "Platform/System/Shell.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Xml/XmlDom.h"

namespace citeforge {

// Gathers literature records from a folder, a folder tree or a selection, turns them into text and
// writes that to one file. SetExportSource fixes the source and counts what each scope holds,
// BuildExportText builds the text through ExportFolder or ExportSelected, and WriteExportFile puts
// it on disk. Both gathering paths end in AppendRecords, which handles the format and adds to
// m_written. Citation text differs: its records collect in m_citationRecords and are formatted
// together at the end with the style last loaded.
const wchar_t kExportCaption[] = L"导出题录";

namespace {

const wchar_t kDefaultStyleName[] = L"国标7714-2005.els";
const wchar_t kWriteFailed[] = L"导出题录信息失败，写文件失败。";

// Writes every byte; false on the first failed or empty write.
bool WriteAll(HANDLE h, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // WriteFile takes a 32-bit length, so large texts go out in pieces of at most 1 GiB: 2.5
        // GiB takes at least three calls.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD wrote = 0;
        // A call that succeeds but writes nothing would repeat for ever, so it counts as a
        // failure.
        if (!WriteFile(h, bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0) return false;
        done += wrote;
    }
    return true;
}

}  // namespace

// The path ends in a backslash, which GetDefaultStyleFile relies on when it appends to it. Asking
// for the path also creates the folder.
std::wstring GetProductDocumentsFolder(const std::wstring& product) {
    std::wstring folder = vemo::platform::KnownFolder(CSIDL_COMMON_DOCUMENTS);
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    folder += L"Ostar\\" + product + L"\\";
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    return folder;
}

std::wstring GetDefaultStyleFile() {
    return GetProductDocumentsFolder(L"Vemo Lumio") + L"DefaultStyle\\" + kDefaultStyleName;
}

CReferenceExport::CReferenceExport(ISwitchboard& sb, std::wstring user)
    : m_sb(sb), m_user(std::move(user)), m_style(std::make_unique<literalstyle::Style>()) {}

// Defined here because the unique_ptr needs the complete Style type to delete it, and
// literalstyle.pb.h is included in this file.
CReferenceExport::~CReferenceExport() = default;

void CReferenceExport::Message(const std::wstring& text) const {
    // Without a message callback the text is dropped, and the return values alone tell of a
    // failure.
    if (m_message) m_message(text);
}

// Queries the data layer at once, walking the whole folder tree, so its cost grows with the number
// of subfolders. The counts are a snapshot; the export runs its own queries later and counts what
// it writes in m_written.
void CReferenceExport::SetExportSource(const std::wstring& vunGuid, const std::wstring& folderGuid,
                                       const std::set<std::wstring>& selected, int32_t selectedCount, int scope) {
    m_vunGuid = vunGuid;
    m_folderGuid = folderGuid;
    m_selectedCount = selectedCount;
    // A set iterates in ascending order, so selected records are exported by GUID and not in the
    // order they were picked.
    m_selected.assign(selected.begin(), selected.end());
    RecordList<SLiteratureInfo> records;
    if (m_sb.GetLiteratureOfCategory(records, vunGuid, m_user, L"", 0, 0x10000) == 0) {
        m_unitCount = static_cast<int32_t>(records.size());
    }
    records.clear();
    if (m_sb.GetLiteratureOfCategory(records, vunGuid, m_user, folderGuid, 0, 0x10000) == 0) {
        m_folderCount = static_cast<int32_t>(records.size());
    }
    m_scope = scope;
    m_treeCount = CountFolderTree(0, vunGuid, folderGuid);
}

// The running count is passed down and returned. A folder with 3 records and subfolders with 2 and
// 4 goes from 0 to 3, 5 and 9. A folder whose query fails adds nothing, and the rest is still
// counted.
int32_t CReferenceExport::CountFolderTree(int32_t count, const std::wstring& vunGuid, const std::wstring& folderGuid) {
    RecordList<SLiteratureInfo> records;
    if (m_sb.GetLiteratureOfCategory(records, vunGuid, m_user, folderGuid, 0, 0x10000) == 0) {
        count += static_cast<int32_t>(records.size());
    }
    RecordList<SLiteratureFolder> folders;
    if (m_sb.GetLiteratureFolder(folders, vunGuid, m_user, folderGuid, 2) == 0) {
        for (const auto& f : folders) {
            if (f) count = CountFolderTree(count, vunGuid, f->sCategoryGuid);
        }
    }
    return count;
}

int32_t CReferenceExport::ScopeCount(int scope) const {
    switch (scope) {
    case 1: return m_unitCount;
    case 2: return m_selectedCount;
    case 3: return m_folderCount;
    case 4: return m_treeCount;
    default: return 0;
    }
}

void CReferenceExport::LoadDefaultStyle() {
    // Emptied first so that nothing of a style loaded earlier mixes with the new one.
    m_style->Clear();
    // The product folder's copy, else the one shipped beside the programs.
    std::wstring path = DefaultStylePath(kDefaultStyleName);
    if (path.empty()) path = GetDefaultStyleFile();
    ReadStyleFile(path, *m_style);
}

bool CReferenceExport::LoadStyle(const std::wstring& path) {
    // The former style is gone before the file is read, so a false result does not leave it in
    // place.
    m_style->Clear();
    return ReadStyleFile(path, *m_style);
}

std::wstring CReferenceExport::BuildExportText(int scope, int format) {
    // One record count over the whole export; citation text is formatted as one list at the
    // end (numbered over the whole export, or sorted when the style is author-year).
    m_citationRecords.clear();
    // Restarted for each export, as the recursive calls below keep adding to it.
    m_written = 0;
    std::wstring text;
    switch (scope) {
    case 1: text = ExportFolder(m_vunGuid, L"", L"", format, true); break;
    case 2: text = ExportSelected(format); break;
    case 3: text = ExportFolder(m_vunGuid, m_folderGuid, L"", format, false); break;
    case 4: text = ExportFolder(m_vunGuid, m_folderGuid, L"", format, true); break;
    default: return L"";
    }
    // For the other formats the text is already complete. For citation text it is still empty
    // here, since AppendRecords has only collected the fields.
    if (format != eRefFormatCitationText) return text;
    for (const auto& entry : FormatEntryList(m_style.get(), m_citationRecords)) {
        text += entry.text;
        text += L"\r\n";
    }
    m_citationRecords.clear();
    return text;
}

// Subfolders come before the folder's own records: a folder F with subfolders A and B yields A, B,
// F. The text so far is handed through each call, and the returned text replaces it.
std::wstring CReferenceExport::ExportFolder(const std::wstring& vunGuid, const std::wstring& folderGuid,
                                            const std::wstring& text, int format, bool withSubFolders) {
    std::wstring out = text;
    if (withSubFolders) {
        RecordList<SLiteratureFolder> folders;
        if (m_sb.GetLiteratureFolder(folders, vunGuid, m_user, folderGuid, 2) == 0) {
            for (const auto& f : folders) {
                if (f) out = ExportFolder(vunGuid, f->sCategoryGuid, out, format, true);
            }
        }
    }
    RecordList<SLiteratureInfo> records;
    // A failed query drops only this folder's own records; the text from its subfolders is kept.
    if (m_sb.GetLiteratureOfCategory(records, vunGuid, m_user, folderGuid, -1, -1) != 0) return out;
    return AppendRecords(records, out, format);
}

std::wstring CReferenceExport::ExportSelected(int format) {
    Records records;
    for (const auto& guid : m_selected) {
        auto r = std::make_shared<SLiteratureInfo>();
        // A GUID whose record cannot be fetched is left out, so m_written can be lower than the
        // number selected.
        if (m_sb.GetLiteratureInfo(r, m_vunGuid, m_user, guid, -1, -1) == 0 && r) records.push_back(std::move(r));
    }
    return AppendRecords(records, L"", format);
}

std::wstring CReferenceExport::AppendRecords(const Records& records, const std::wstring& text, int format) {
    switch (format) {
    case eRefFormatXml:
        m_written += records.size();
        // The exporter receives the text so far and returns the new whole, so the caller must use
        // the result in place of the old text.
        return VemoParser::ExportText(records, text);
    case eRefFormatEndNote:
        m_written += records.size();
        return EndNoteParser::ExportText(records, text);
    case eRefFormatNoteExpress:
        m_written += records.size();
        return NoteExpressParser::ExportText(records, text);
    case eRefFormatCitationText:
        // Formatted by BuildExportText once every record is gathered.
        for (const auto& r : records) {
            if (!r) continue;
            LiteralFieldMap fields;
            LiteratureToStyleFields(*r, fields);
            // Only the style fields are kept, as formatting needs the full list for its numbering
            // or sorting.
            m_citationRecords.emplace_back(std::move(fields));
            ++m_written;
        }
        return text;
    default:
        return text;
    }
}

std::wstring CReferenceExport::TargetPath(int format) const {
    // Citation text has ".txt" added to the chosen path, so "list" is written as "list.txt"; the
    // other formats use the path as it is.
    return format == eRefFormatCitationText ? m_path + L".txt" : m_path;
}

// Returns 1 when the file is written and 0 after a message has been shown through Message.
int CReferenceExport::WriteExportFile(const std::wstring& text, int format) {
    const std::wstring path = TargetPath(format);
    if (format == eRefFormatXml) {
        auto doc = CreateDOMDocument();
        // If no DOM document can be created or the text does not parse, control falls through to
        // the plain write below. A failed save ends the export instead.
        if (doc && doc->loadXML(text) == VARIANT_TRUE) {
            if (FAILED(doc->save(path))) {
                Message(kWriteFailed);
                return 0;
            }
            return 1;
        }
    }
    // CREATE_ALWAYS empties an existing file of that name before the first byte is written.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE || h == nullptr) {
        wchar_t buffer[128];
        // The error code is read before Message runs, since the callback could make system calls
        // that change it.
        std::swprintf(buffer, 128, L"导出题录信息失败！\r\n错误码：%d", static_cast<int>(GetLastError()));
        Message(buffer);
        return 0;
    }
    // EndNote text is written as UTF-8, everything else that gets here in the system's ANSI code
    // page.
    const std::string bytes = vemo::text::ConvertToCodePage(text, format == eRefFormatEndNote ? CP_UTF8 : GetACP());
    const bool ok = WriteAll(h, bytes);
    // Closed before the results are checked, so the handle is released after a failed write too. A
    // failed close counts as a failed write.
    const bool closed = CloseHandle(h);
    if (!ok || !closed) {
        Message(kWriteFailed);
        return 0;
    }
    return 1;
}

// Builds the wording only; the question at its end is for the caller to ask and act on.
std::wstring CReferenceExport::SuccessText(int scope, size_t written, const std::wstring& path) {
    const std::wstring n = std::to_wstring(written);
    if (scope == 1) return L"成功导出 " + n + L" 条题录信息到\r\n" + path + L"\r\n是否打开该导出目录？";
    return L"成功导出 " + n + L" 条题录信息到\r\n" + path + L"是否打开该导出目录？";
}

}  // namespace citeforge
