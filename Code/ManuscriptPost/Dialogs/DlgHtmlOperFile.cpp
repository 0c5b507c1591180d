// The personal list's export file (".zyp"): a zip archive whose first member is the binary
// description "Temp\_dbinfo.dec" of the journals (version 1, count, keys, the two table names,
// then per key its catalogue row and its personal row), followed by their template files under
// their paths relative to the product folder. An archive comes from other users: its import
// judges the whole description in memory first, takes only the files the description names,
// each into its own journal's folder, and changes the tables and the files all or not at all.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>


#include "Code/ManuscriptPost/Data/DBTableData.h"
#include "Code/ManuscriptPost/Data/DataManager.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Code/ManuscriptPost/Data/ZipFile.h"
#include "Code/ManuscriptPost/Dialogs/DlgHtmlOper.h"
#include "Code/ManuscriptPost/Dialogs/HtmlTableDataTool.h"
#include "Code/ManuscriptPost/Dialogs/ImportQuestion.h"
#include "Code/ManuscriptPost/Dialogs/JournalArchive.h"
#include "Code/ManuscriptPost/Dialogs/SharedRoutines.h"
#include "Common/Log/CxLog.h"
#include "Platform/Controls/FileDialog.h"
#include "Platform/System/Error.h"
#include "Platform/System/SysInfo.h"
#include "Platform/System/Files.h"
#include "Platform/System/Path.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Window/WindowFunctions.h"

using vemo::text::AnsiToWide;
using vemo::text::WideToAnsi;

namespace {

std::string DescriptionPath() {
    std::string path = GetProductDocumentsPathA() + "Temp\\_dbinfo.dec";
    NormalizePathSeparators(path);
    return path;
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

DBRowPtr RowFrom(const std::shared_ptr<CDBTableData>& table, const std::map<std::string, DBCell>& values) {
    DBRowPtr row = table->NewRow();
    for (const auto& [name, value] : values) {
        const int at = table->GetColumnIndex(name);
        if (at >= 0 && at < static_cast<int>(row->size())) (*row)[at] = value;
    }
    return row;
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
        VEMO_LOG_AS(L"DlgHtmlOper.cpp", L"CDlgHtmlOper::ExportItem", CXLOG_LEVEL_MESSAGE,
                    L"创建本地文件失败：%s，错误码：%d", AnsiToWide(description).c_str(),
                    static_cast<int>(GetLastError()));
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

namespace {

namespace fs = std::filesystem;
using vemo::manuscript::JournalArchive;
using vemo::manuscript::JournalDescription;

// One journal of the file and what the import does with it.
struct Planned {
    enum Kind { kInsert, kUpdate, kKeep } kind = kKeep;
    std::string key;  // the journal's key in the tables
    JournalRow* catalogueRow = nullptr;
    JournalRow* personalRow = nullptr;
    std::vector<std::string> members;  // its files, relative to the product folder
};

// The files of one import: extracted below a folder of the product's Temp folder first, moved
// into place once everything was extracted, put back as they were when the tables refuse the
// rows. Whatever was not placed is removed with the stage (and Temp when the stage made it).
class StagedFiles {
public:
    explicit StagedFiles(fs::path product) : m_product(std::move(product)) {}
    ~StagedFiles() {
        std::error_code ec;
        if (!m_stage.empty()) fs::remove_all(m_stage, ec);
        if (m_madeTemp) fs::remove(m_product / "Temp", ec);  // only when empty
    }
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    bool Extract(const JournalArchive& archive, const std::map<std::string, std::string>& chosen, std::string* why) {
        std::error_code ec;
        m_madeTemp = !fs::exists(m_product / "Temp", ec);
        static std::atomic<unsigned> counter{0};
        m_stage = m_product / "Temp" /
                  ("import-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++));
        fs::remove_all(m_stage, ec);
        if (!fs::create_directories(m_stage / "new", ec)) {
            *why = "cannot make " + m_stage.string() + ": " + ec.message();
            return false;
        }
        for (const auto& [member, relative] : chosen) m_files.push_back(relative);
        return archive.ExtractTo(chosen, m_stage / "new", why);
    }

    // Every extracted file to its place; an existing file is moved aside first.
    bool Place(std::string* why) {
        std::error_code ec;
        for (const std::string& relative : m_files) {
            const fs::path from = m_stage / "new" / relative, to = m_product / relative;
            if (!fs::exists(from, ec)) continue;  // not in the archive
            MakeFolders(to.parent_path());
            fs::path aside;
            if (fs::exists(fs::symlink_status(to, ec))) {
                aside = m_stage / "old" / relative;
                fs::create_directories(aside.parent_path(), ec);
                fs::rename(to, aside, ec);
                if (ec) {
                    *why = "cannot move " + to.string() + " aside: " + ec.message();
                    return false;
                }
            }
            m_placed.emplace_back(to, aside);
            fs::rename(from, to, ec);
            if (ec) {
                *why = "cannot place " + to.string() + ": " + ec.message();
                return false;
            }
        }
        return true;
    }

    void Restore() {
        std::error_code ec;
        for (auto it = m_placed.rbegin(); it != m_placed.rend(); ++it) {
            fs::remove(it->first, ec);
            if (!it->second.empty()) fs::rename(it->second, it->first, ec);
        }
        m_placed.clear();
        for (auto it = m_madeFolders.rbegin(); it != m_madeFolders.rend(); ++it) fs::remove(*it, ec);
        m_madeFolders.clear();
    }

private:
    void MakeFolders(const fs::path& folder) {
        std::error_code ec;
        std::vector<fs::path> missing;
        for (fs::path f = folder; !f.empty() && f != m_product && !fs::exists(f, ec); f = f.parent_path())
            missing.push_back(f);
        for (auto it = missing.rbegin(); it != missing.rend(); ++it)
            if (fs::create_directory(*it, ec)) m_madeFolders.push_back(*it);
    }

    fs::path m_product, m_stage;
    bool m_madeTemp = false;
    std::vector<std::string> m_files;
    std::vector<std::pair<fs::path, fs::path>> m_placed;  // (place, the former file moved aside or empty)
    std::vector<fs::path> m_madeFolders;
};

void LogImport(const std::string& archive, const std::string& why) {
    VEMO_LOG_AS(L"DlgHtmlOper.cpp", L"CDlgHtmlOper::ImportItem", CXLOG_LEVEL_ERROR, L"导入被拒绝：%s：%s",
                AnsiToWide(archive).c_str(), AnsiToWide(why).c_str());
}

// The journals' rows into one of the two tables (inside the level the caller holds open).
bool ApplyRows(const std::vector<Planned>& plan, const std::shared_ptr<CDBTableData>& table, bool isCatalogue,
               std::string* why, const std::function<void(size_t)>& progress) {
    size_t done = 0;
    for (const Planned& p : plan) {
        progress(done++);
        if (p.kind == Planned::kKeep) continue;
        JournalRow& values = isCatalogue ? *p.catalogueRow : *p.personalRow;
        values["p_id"] = std::make_shared<std::string>(p.key);
        const bool insert = p.kind == Planned::kInsert || (!isCatalogue && table->GetRowIndex(p.key) < 0);
        const bool ok = insert ? table->Insert(RowFrom(table, values)) >= 0 : table->Update(values, p.key) == 1;
        if (!ok) {
            *why = "journal " + p.key + " refused by " + table->TableId() + ": " + table->LastError();
            return false;
        }
    }
    return true;
}

}  // namespace

bool CDlgHtmlOper::ImportItem(const std::string& archive) {
    JournalArchive file;
    switch (file.Open(archive)) {
    case JournalArchive::Status::Ok: break;
    case JournalArchive::Status::Missing: Info(L"文件路径不合法！"); return false;
    case JournalArchive::Status::NoDescription:
        LogImport(archive, file.Why());
        Info(L"文件格式错误，请选择正确的文件！");
        return false;
    default:
        LogImport(archive, file.Why());
        Info(L"文件已经损坏！");
        return false;
    }
    JournalDescription d;
    const bool parsed = vemo::manuscript::ParseDescription(file.Description(), &d);
    std::shared_ptr<CDBTableData> catalogue = parsed && m_manager ? m_manager->GetNamedObject(d.catalogueName) : nullptr;
    std::shared_ptr<CDBTableData> personal = parsed && m_manager ? m_manager->GetNamedObject(d.personalName) : nullptr;
    if (!parsed || !catalogue || !personal) {
        LogImport(archive, parsed ? "unknown tables " + d.catalogueName + ", " + d.personalName : "damaged description");
        Info(L"文件已经损坏！");
        return false;
    }
    const uint32_t n = static_cast<uint32_t>(d.keys.size());

    // What happens to each journal is settled before anything changes.
    std::vector<Planned> plan(n);
    std::set<std::string> kept;
    if (d.catalogueName.find(":SDJ") != std::string::npos) {
        // Self-defined journals: merged by name.
        std::set<std::string> names;
        std::map<std::string, std::string> folderOf, keyOf;
        for (int r = 0; r < personal->GetRowCount(); ++r) {
            const std::string name = *personal->DataByColumnName(r, "p_cname");
            names.insert(name);
            folderOf[name] = "\\" + *personal->DataByColumnName(r, "p_ename") + "\\";
            keyOf[name] = *personal->DataByColumnName(r, "p_id");
        }
        long long nextKey = static_cast<long long>(catalogue->m_nMaxKey) + 1;
        int always = 0;  // 1 replace all, 2 keep all
        const bool offerAll = n > 1 && names.size() != 1;
        for (uint32_t i = 0; i < n; ++i) {
            Planned& p = plan[i];
            p.catalogueRow = &d.rows[i].first;
            p.personalRow = &d.rows[i].second;
            const std::string name = vemo::manuscript::CellText(*p.catalogueRow, "p_cname");
            if (!names.count(name)) {
                p.kind = Planned::kInsert;
                p.key = std::to_string(nextKey++);
                continue;
            }
            int answer = always == 1 ? kImportReplace : always == 2 ? kImportKeep : 0;
            if (!answer) {
                answer = AskImportReplace(m_hWnd, AnsiToWide(name), offerAll);
                if (answer == kImportReplaceAll) always = 1;
                if (answer == kImportKeepAll) always = 2;
            }
            if (answer == kImportReplace || answer == kImportReplaceAll) {
                p.kind = Planned::kUpdate;
                p.key = keyOf[name];
            } else {
                kept.insert(folderOf[name]);
            }
        }
    } else {
        // Other lists: updated by key; a key the catalogue lacks refuses the whole file.
        for (uint32_t i = 0; i < n; ++i) {
            if (catalogue->GetRowIndex(d.keys[i]) < 0) {
                LogImport(archive, "key " + d.keys[i] + " unknown to the catalogue");
                Info(L"数据库不是最新数据，请先更新！");
                return false;
            }
            plan[i] = Planned{Planned::kUpdate, d.keys[i], &d.rows[i].first, &d.rows[i].second, {}};
        }
    }

    // Each journal's files go to its own folder only: a folder of another journal of the list,
    // or one the file gives two journals, refuses the file.
    std::map<std::string, std::set<std::string>> localOwners;  // folder -> keys
    for (int r = 0; r < catalogue->GetRowCount(); ++r) {
        const std::string abbr = *catalogue->DataByColumnName(r, "p_ename");
        if (!abbr.empty()) localOwners[abbr].insert(*catalogue->DataByColumnName(r, "p_id"));
    }
    std::map<std::string, std::string> claimed;  // folder -> key
    std::map<std::string, std::string> chosen;   // member -> relative path
    std::string why;
    bool unsafe = false, taken = false;
    for (Planned& p : plan) {
        if (p.kind == Planned::kKeep) continue;
        std::string abbr;
        if (!vemo::manuscript::TemplateMembers(*p.catalogueRow, &p.members, &abbr, &why)) {
            unsafe = true;
            break;
        }
        if (p.members.empty()) continue;
        auto owners = localOwners.find(abbr);
        const bool foreign = owners != localOwners.end() && !owners->second.count(p.key);
        auto claim = claimed.emplace(abbr, p.key);
        if (foreign || claim.first->second != p.key) {
            why = "journal folder " + abbr + " belongs to another journal";
            taken = true;
            break;
        }
        for (const std::string& m : p.members) chosen[m] = m;
    }
    if (unsafe || taken) {
        LogImport(archive, why);
        Info(unsafe ? L"文件中含有不安全的文件名，未导入任何记录！" : L"文件中的期刊文件夹属于别的期刊，未导入任何记录！");
        return false;
    }
    for (size_t i = 1; i < file.Members().size(); ++i)
        if (!chosen.count(file.Members()[i]))
            VEMO_LOG_AS(L"DlgHtmlOper.cpp", L"CDlgHtmlOper::ImportItem", CXLOG_LEVEL_MESSAGE,
                        L"文件未列出的条目未解压：%s", AnsiToWide(file.Members()[i]).c_str());

    StagedFiles files(vemo::platform::NativePath(AnsiToWide(GetProductDocumentsPathA())));
    if (!files.Extract(file, chosen, &why)) {
        LogImport(archive, why);
        Info(L"文件已经损坏！");
        return false;
    }

    // One transaction of each table for the whole file, the files placed before the commits
    // and put back when one fails. Two tables in one file take their changes one after the
    // other (each table has a connection of its own): when the second refuses them, the
    // catalogue's committed rows are taken back (new ones deleted, changed ones as they were).
    const bool oneFile = catalogue->DbPath() == personal->DbPath();
    std::vector<std::pair<std::string, JournalRow>> before;  // (key, the catalogue row as it was)
    if (oneFile)
        for (const Planned& p : plan) {
            if (p.kind != Planned::kUpdate) continue;
            JournalRow row;
            for (int c = 0; c < catalogue->GetColumnCount(); ++c)
                row[*catalogue->GetColumnName(c)] = catalogue->DataByKeyAndIndex(p.key, c);
            before.emplace_back(p.key, std::move(row));
        }
    auto takeBack = [&] {
        bool undone = catalogue->BeginTransaction();
        for (const Planned& p : plan)
            if (p.kind == Planned::kInsert && catalogue->GetRowIndex(p.key) >= 0)
                undone = catalogue->DeleteByKey(p.key) && undone;
        for (const auto& [key, row] : before) undone = catalogue->Update(row, key) == 1 && undone;
        undone = catalogue->EndTransaction() && undone;
        if (!undone) why += " (the catalogue rows could not all be taken back)";
    };
    // A long import shows how far it got in the dialog's caption (the title bar is drawn
    // without the dialog's own messages, which wait for the import).
    wchar_t caption[256] = {0};
    if (m_hWnd) GetWindowTextW(m_hWnd, caption, 256);
    auto show = [&](size_t done) {
        if (!m_hWnd || n < 100 || done % 50 != 0) return;
        SetWindowTextW(m_hWnd, (std::wstring(caption) + L" — 正在导入 " + std::to_wstring(done) + L"/" +
                                std::to_wstring(2 * static_cast<size_t>(n)))
                                   .c_str());
    };
    const std::function<void(size_t)> catalogueProgress = [&](size_t done) { show(done); };
    const std::function<void(size_t)> personalProgress = [&](size_t done) { show(n + done); };
    bool ok;
    {
        std::lock_guard<std::recursive_mutex> g(GetSharedCriticalSection());
        ok = catalogue->BeginTransaction() && (oneFile || personal->BeginTransaction()) &&
             ApplyRows(plan, catalogue, true, &why, catalogueProgress) &&
             (oneFile || ApplyRows(plan, personal, false, &why, personalProgress)) &&
             files.Place(&why);
        if (ok && !oneFile && !personal->EndTransaction()) {
            why = "commit: " + personal->LastError();
            ok = false;
        }
        if (ok && !catalogue->EndTransaction()) {
            why = "commit: " + catalogue->LastError();
            ok = false;
        }
        if (ok && oneFile) {
            ok = personal->BeginTransaction() && ApplyRows(plan, personal, false, &why, personalProgress) &&
                 personal->EndTransaction();
            if (!ok) {
                personal->AbandonTransaction();
                takeBack();
            }
        }
        if (!ok) {
            files.Restore();
            catalogue->AbandonTransaction();
            personal->AbandonTransaction();
        }
    }
    if (m_hWnd && n >= 100) SetWindowTextW(m_hWnd, caption);
    if (!ok) {
        LogImport(archive, why);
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
