// The personal list's export file (".zyp"): a zip archive whose first member is the binary
// description "Temp\_dbinfo.dec" of the journals (version 1, count, keys, the two table names,
// then per key its catalogue row and its personal row), followed by their template files under
// their paths relative to the product folder.
#include <cstdint>
#include <filesystem>

#include "Code/ManuscriptPost/Data/DBTableData.h"
#include "Code/ManuscriptPost/Data/DataManager.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Code/ManuscriptPost/Data/ZipFile.h"
#include "Code/ManuscriptPost/Dialogs/DlgHtmlOper.h"
#include "Code/ManuscriptPost/Dialogs/HtmlTableDataTool.h"
#include "Code/ManuscriptPost/Dialogs/ImportQuestion.h"
#include "Code/ManuscriptPost/Dialogs/SharedRoutines.h"
#include "Common/Log/CxLog.h"
#include "Platform/Controls/FileDialog.h"
#include "Platform/System/Error.h"
#include "Platform/System/Files.h"
#include "Platform/System/Path.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Window/WindowFunctions.h"

using vemo::text::AnsiToWide;
using vemo::text::WideToAnsi;

#define FILE_LOG(level, function, ...) \
    CxLog::Instance().WriteFormat(L"DlgHtmlOper.cpp", function, __LINE__, (level), __VA_ARGS__)

namespace {

// The description file at most: far beyond any list, small enough to read whole.
constexpr uint64_t kMaxDescription = 256ull << 20;

std::string DescriptionPath() {
    std::string path = GetProductDocumentsPathA() + "Temp\\_dbinfo.dec";
    NormalizePathSeparators(path);
    return path;
}

bool Exists(const std::string& ansiPath) {
    std::error_code ec;
    return std::filesystem::is_regular_file(vemo::platform::NativePath(AnsiToWide(ansiPath)), ec);
}

bool WriteU32(HANDLE file, uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    DWORD written = 0;
    return WriteFile(file, b, 4, &written, nullptr) && written == 4;
}

bool WriteText(HANDLE file, const std::string& text) {
    if (!WriteU32(file, static_cast<uint32_t>(text.size()))) return false;
    DWORD written = 0;
    return text.empty() || (WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                            written == text.size());
}

// The description read from memory: every length is checked against the bytes that remain
// before anything is taken.
class Reader {
public:
    explicit Reader(std::string bytes) : m_bytes(std::move(bytes)) {}
    bool U32(uint32_t* v) {
        if (m_bytes.size() - m_at < 4) return false;
        const auto* p = reinterpret_cast<const unsigned char*>(m_bytes.data() + m_at);
        *v = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
        m_at += 4;
        return true;
    }
    bool Text(std::string* out) {
        uint32_t len = 0;
        if (!U32(&len) || len > m_bytes.size() - m_at) return false;
        out->assign(m_bytes, m_at, len);
        m_at += len;
        return true;
    }
    // One row record: a count of columns, then name and value texts.
    bool Row(std::map<std::string, DBCell>* row) {
        uint32_t count = 0;
        if (!U32(&count) || count > (m_bytes.size() - m_at) / 8) return false;
        for (uint32_t i = 0; i < count; ++i) {
            std::string name, value;
            if (!Text(&name) || !Text(&value)) return false;
            (*row)[name] = value.empty() ? CDBTableData::EmptyValue() : std::make_shared<std::string>(value);
        }
        return true;
    }
    size_t Remaining() const { return m_bytes.size() - m_at; }

private:
    std::string m_bytes;
    size_t m_at = 0;
};

bool ReadWhole(const std::string& ansiPath, std::string* out, DWORD* error) {
    HANDLE file = CreateFileW(AnsiToWide(ansiPath).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        return false;
    }
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(file, &size) && static_cast<uint64_t>(size.QuadPart) <= kMaxDescription;
    if (ok) {
        out->resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        ok = out->empty() || (ReadFile(file, out->data(), static_cast<DWORD>(out->size()), &read, nullptr) &&
                              read == out->size());
    }
    *error = ok ? 0 : GetLastError();
    CloseHandle(file);
    return ok;
}

DBRowPtr RowFrom(const std::shared_ptr<CDBTableData>& table, const std::map<std::string, DBCell>& values) {
    DBRowPtr row = table->NewRow();
    for (const auto& [name, value] : values) {
        const int at = table->GetColumnIndex(name);
        if (at >= 0 && at < static_cast<int>(row->size())) (*row)[at] = value;
    }
    return row;
}

std::string Cell(const std::map<std::string, DBCell>& row, const char* name) {
    auto it = row.find(name);
    return it != row.end() && it->second ? *it->second : std::string();
}

}  // namespace

// ---- export ----

bool CDlgHtmlOper::ExportItem(const std::vector<std::string>& keys, const std::string& archive) {
    const std::string description = DescriptionPath();
    {
        std::lock_guard<std::recursive_mutex> g(GetSharedCriticalSection());
        CreateDirectoryTree(description);
    }
    HANDLE file = CreateFileW(AnsiToWide(description).c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        FILE_LOG(CXLOG_LEVEL_MESSAGE, L"CDlgHtmlOper::ExportItem", L"创建本地文件失败：%s，错误码：%d",
                 AnsiToWide(description).c_str(), static_cast<int>(GetLastError()));
        return false;
    }
    bool ok = WriteU32(file, 1) && WriteU32(file, static_cast<uint32_t>(keys.size()));
    for (size_t i = 0; ok && i < keys.size(); ++i) ok = WriteText(file, keys[i]);
    std::shared_ptr<CDBTableData> catalogue = m_tool ? m_tool->GetTable(0) : nullptr;
    std::shared_ptr<CDBTableData> personal = m_tool ? m_tool->GetTable(1) : nullptr;
    ok = ok && catalogue && personal && WriteText(file, catalogue->TableId()) && WriteText(file, personal->TableId());
    for (size_t i = 0; ok && i < keys.size(); ++i)
        ok = catalogue->WriteRow(file, keys[i]) && personal->WriteRow(file, keys[i]);
    CloseHandle(file);
    if (!ok) return false;
    CZipFile zip;
    zip.SetPaths(archive, GetProductDocumentsPathA());
    zip.AddFile(description);
    for (const std::string& key : keys) {
        std::vector<std::string> files;
        CollectTemplateFiles(catalogue, key, files);
        for (const std::string& f : files) zip.AddFile(f);
    }
    // An archive that could not be written is a failed export, not a success.
    ok = zip.Zip() == 1;
    DeleteFileW(AnsiToWide(description).c_str());
    return ok;
}

// ---- import ----

bool CDlgHtmlOper::ImportItem(const std::string& archive) {
    if (!Exists(archive)) {
        Info(L"文件路径不合法！");
        return false;
    }
    const std::string base = GetProductDocumentsPathA();
    const std::string description = DescriptionPath();
    // A description left by an earlier run must not pass for this archive's.
    DeleteFileW(AnsiToWide(description).c_str());
    CZipFile zip;
    zip.SetPaths(archive, base);
    if (!zip.UnZip(0)) {
        Info(L"文件已经损坏！");
        return false;
    }
    if (!Exists(description)) {
        Info(L"文件格式错误，请选择正确的文件！");
        return false;
    }
    std::string bytes;
    DWORD error = 0;
    if (!ReadWhole(description, &bytes, &error)) {
        FILE_LOG(CXLOG_LEVEL_MESSAGE, L"CDlgHtmlOper::ImportItem", L"打开本地文件失败：%s，错误码：%d",
                 AnsiToWide(description).c_str(), static_cast<int>(error));
        Info(L"文件已经损坏！");
        return false;
    }
    Reader in(std::move(bytes));
    uint32_t version = 0, n = 0;
    std::vector<std::string> keys;
    std::string catalogueName, personalName;
    // Every key takes at least its length and two row counts: a count beyond that is damage.
    bool ok = in.U32(&version) && in.U32(&n) && n <= in.Remaining() / 12;
    for (uint32_t i = 0; ok && i < n; ++i) {
        keys.emplace_back();
        ok = in.Text(&keys.back());
    }
    ok = ok && in.Text(&catalogueName) && in.Text(&personalName);
    std::shared_ptr<CDBTableData> catalogue = ok && m_manager ? m_manager->GetNamedObject(catalogueName) : nullptr;
    std::shared_ptr<CDBTableData> personal = ok && m_manager ? m_manager->GetNamedObject(personalName) : nullptr;
    std::vector<std::pair<std::map<std::string, DBCell>, std::map<std::string, DBCell>>> rows(ok ? n : 0);
    for (uint32_t i = 0; ok && i < n; ++i) ok = in.Row(&rows[i].first) && in.Row(&rows[i].second);
    if (!ok || !catalogue || !personal) {
        DeleteFileW(AnsiToWide(description).c_str());
        Info(L"文件已经损坏！");
        return false;
    }

    std::set<std::string> kept;
    bool extracted;
    if (catalogueName.find(":SDJ") != std::string::npos) {
        // Self-defined journals: merged by name.
        std::set<std::string> names;
        std::map<std::string, std::string> folderOf, keyOf;
        for (int r = 0; r < personal->GetRowCount(); ++r) {
            const std::string name = *personal->DataByColumnName(r, "p_cname");
            names.insert(name);
            folderOf[name] = "\\" + *personal->DataByColumnName(r, "p_ename") + "\\";
            keyOf[name] = *personal->DataByColumnName(r, "p_id");
        }
        int always = 0;  // 1 replace all, 2 keep all
        const bool offerAll = n > 1 && names.size() != 1;
        for (uint32_t i = 0; i < n; ++i) {
            auto& [catalogueRow, personalRow] = rows[i];
            const std::string name = Cell(catalogueRow, "p_cname");
            if (!names.count(name)) {
                const auto key = std::make_shared<std::string>(std::to_string(static_cast<long long>(catalogue->m_nMaxKey) + 1));
                catalogueRow["p_id"] = personalRow["p_id"] = key;
                // Both rows or neither (the two tables may share one file: no level is held
                // open across them).
                const bool first = catalogue->Insert(RowFrom(catalogue, catalogueRow)) >= 0;
                if (first && personal->Insert(RowFrom(personal, personalRow)) < 0) catalogue->DeleteByKey(*key);
                continue;
            }
            int answer = always == 1 ? kImportReplace : always == 2 ? kImportKeep : 0;
            if (!answer) {
                answer = AskImportReplace(m_hWnd, AnsiToWide(name), offerAll);
                if (answer == kImportReplaceAll) always = 1;
                if (answer == kImportKeepAll) always = 2;
            }
            if (answer == kImportReplace || answer == kImportReplaceAll) {
                const auto key = std::make_shared<std::string>(keyOf[name]);
                catalogueRow["p_id"] = personalRow["p_id"] = key;
                catalogue->Update(catalogueRow, *key);
                personal->Update(personalRow, *key);
            } else {
                kept.insert(folderOf[name]);
            }
        }
        extracted = zip.UnZip(kept) == 1;
    } else {
        // Other lists: updated by key; a key the catalogue lacks stops the import there.
        for (uint32_t i = 0; i < n; ++i) {
            auto& [catalogueRow, personalRow] = rows[i];
            if (catalogue->GetRowIndex(keys[i]) < 0) {
                DeleteFileW(AnsiToWide(description).c_str());
                Info(L"数据库不是最新数据，请先更新！");
                return false;
            }
            catalogue->Update(catalogueRow, keys[i]);
            if (personal->GetRowIndex(keys[i]) >= 0) personal->Update(personalRow, keys[i]);
            else personal->Insert(RowFrom(personal, personalRow));
        }
        extracted = zip.UnZip() == 1;
    }
    DeleteFileW(AnsiToWide(description).c_str());
    if (!extracted) {
        Info(L"文件已经损坏！");
        return false;
    }
    PostMessageText(L"\r\n成功导入 " + std::to_wstring(static_cast<long long>(n) - static_cast<long long>(kept.size())) +
                    L" 条记录！\r\n");
    return true;
}

// ---- the page's commands ----

namespace {

bool ChooseFile(HWND owner, bool save, std::string* path) {
    wchar_t file[MAX_PATH] = {0};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = L"Pelago 文件 (*.zyp)\0*.zyp\0";
    ofn.lpstrDefExt = L"zyp";
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST;
    if (!(save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn))) return false;
    *path = WideToAnsi(file);
    return true;
}

}  // namespace

void CDlgHtmlOper::OnExportCommand() {
    if (!m_tool) return;
    std::string path;
    if (!ChooseFile(GetActiveWindow(), true, &path)) return;
    const std::vector<std::string> keys(m_checked.begin(), m_checked.end());
    if (!ExportItem(keys, path)) PostMessageText(L"导出记录失败！");
    else PostMessageText(L"\r\n成功导出 " + std::to_wstring(keys.size()) + L" 条记录！");
}

void CDlgHtmlOper::OnImportCommand() {
    if (!m_tool) return;
    std::string path;
    if (!ChooseFile(GetActiveWindow(), false, &path)) return;
    if (!ImportItem(path)) PostMessageText(L"导入记录失败!");
}
