/*
 * Creates the keyed unit file with its tables, and the folder beside it. NewVun opens the
 * database, keeps the guid and path that the VersionInfo row needs, then runs CreateTable for each
 * layout entry and SetUnitFolder. Fail logs an error and counts it, so a caller can learn from
 * Failures() about tables that were not made.
 */
#include "Code/VemoLumio/UnitFile/VunDB.h"

#include <cstring>
#include <filesystem>

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Common/Log/CxLog.h"
#include "Platform/System/Error.h"

namespace {

// Characters from 0x80 on become '?', so the key text is plain ASCII with one byte for each
// wchar_t.
std::string Narrow(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w) s.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return s;
}

}  // namespace

std::string VunFileKey() {
    std::wstring key = RegReadAppString(L"VunFile", L"UnitFileKey", L"C07F2B64E1DA");
    return key.empty() ? std::string(kDefaultVunKey) : Narrow(key);
}

bool GetContentsFolderPath(const std::wstring& path, std::wstring& folder) {
    folder.clear();
    // The last dot counts: "a.b.vun" gives "a.b_contents".
    size_t dot = path.rfind(L'.');
    if (path.empty() || dot == std::wstring::npos) return false;
    folder = path.substr(0, dot) + L"_contents";
    return true;
}

std::wstring SqlQuote(const std::wstring& text) { return SqlTextLiteral(text); }

int CVunDB::Fail(const char* where) {
    ++m_nFailures;
    std::wstring text(m_db.Error().begin(), m_db.Error().end());
    std::wstring function = L"CVunDB::" + std::wstring(where, where + strlen(where));
    ::CxLog::WriteTextNoThrow(L"VunDB.cpp", function.c_str(), __LINE__, 3, text.c_str());
    SetLastError(VUN_ERROR_SQL);  // after the log entry, which may touch it
    return 0;
}

int CVunDB::CreateTable(const std::string& table) {
    const VunTableLayout* layout = nullptr;
    for (const VunTableLayout& t : VunLayout())
        if (table == t.name) layout = &t;
    // An unknown table name and a closed database both end here, before the layout is used.
    if (!layout || !m_db.IsOpen()) return Fail("CreateTable");
    if (layout->skipWhenPresent) {
        auto q = m_db.Prepare("select count(*) from sqlite_master where type='table' and name=?1;");
        q.Bind(1, std::wstring(table.begin(), table.end()));
        if (q.Step() && q.Int(0) > 0) return 1;
    }
    if (!m_db.Begin()) return Fail(layout->creator);
    for (const char* sql : layout->statements) {
        if (!m_db.Exec(sql)) {
            m_db.Exec("commit transaction;");  // what ran before the failing statement stays
            return Fail(layout->creator);
        }
    }
    if (table == "VersionInfo") {
        // NewVun must have set the guid and path before this runs, or the row would hold empty
        // texts.
        auto ins = m_db.Prepare(
            "insert into VersionInfo (ID, VersionNum, VunId, VunPath, FileType) values (1, 16, ?1, ?2, 'vun');");
        ins.Bind(1, m_sVunGuid).Bind(2, m_sVunPath);
        if (!ins.Run()) {
            m_db.Exec("commit transaction;");
            return Fail(layout->creator);
        }
    }
    if (!m_db.Commit()) return Fail(layout->creator);
    return 1;
}

int CVunDB::SetUnitFolder(const std::wstring& path) {
    std::wstring folder;
    GetContentsFolderPath(path, folder);
    std::error_code ec;
    if (folder.empty()) {
        SetLastError(3);  // ERROR_PATH_NOT_FOUND
        return 0;
    }
    // create_directories answers false for a folder that already exists, so that case is tested
    // first.
    if (!std::filesystem::is_directory(vemo::db::Utf8Path(folder), ec) &&
        !std::filesystem::create_directories(vemo::db::Utf8Path(folder), ec)) {
        SetLastError(ec ? static_cast<uint32_t>(ec.value()) : 5u);
        return 0;
    }
    m_sVunFolder = folder;
    return 1;
}

int CVunDB::NewVun(const std::wstring& path, const std::wstring& vunGuid, const VunProgress& progress) {
    // Only a failed open makes NewVun answer 0. Failed tables show in Failures() and a failed
    // folder in an empty UnitFolder(); callers must check both.
    if (!m_db.Open(path, VunFileKey(), false, 60000)) return Fail("NewVun");
    m_sVunGuid = vunGuid;
    m_sVunPath = path;
    for (const VunTableLayout& t : VunLayout()) CreateTable(t.name);  // a failure is logged, the rest still made
    SetUnitFolder(path);
    m_sProgressText = L"文献夹导出中...";
    // The callback's answer is dropped here, so a caller that allows cancelling has to remember it
    // itself.
    if (progress) progress(25, 8, m_sProgressText);
    return 1;
}
