#include "Common/UnitLayout/VunCheck.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "Common/UnitLayout/UnitLayout.h"
#include "Platform/Text/Utf8.h"

namespace {

std::string Utf8(const std::wstring& w) {
    std::string s;
    vemo::text::AppendUtf8(w, s);
    return s;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// The declaration text begins "create virtual table" (any case and spacing).
bool IsVirtual(const std::string& sql) {
    std::string words;
    for (char c : Lower(sql)) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!words.empty() && words.back() != ' ') words += ' ';
        } else {
            words += c;
        }
        if (words.size() > 24) break;
    }
    return words.rfind("create virtual table", 0) == 0;
}

// "" when the table is fine, else why not. `present` tells whether it exists at all.
std::string CheckTable(vemo::db::CipherDb& db, const std::string& table, bool current, bool& present) {
    present = false;
    auto entry = db.Prepare("select type, sql from sqlite_master where name = ?1 collate nocase;");
    entry.Bind(1, Wide(table));
    if (!entry.Step()) {
        if (!entry.Done()) return "its layout cannot be read: " + db.Error();
        return current ? "the table " + table + " is missing" : "";
    }
    present = true;
    const std::string type = Utf8(entry.Text(0));
    if (type != "table") return table + " is a " + type + ", not a table";
    if (IsVirtual(Utf8(entry.Text(1)))) return table + " is a virtual table, not a table";
    if (entry.Step()) return "the name " + table + " is used twice";
    // Hidden and generated columns are told by table_xinfo (newer libraries; older ones
    // have neither and ignore the pragma).
    std::set<std::string> columns;
    auto xinfo = db.Prepare("PRAGMA table_xinfo(\"" + table + "\");");
    while (xinfo.Valid() && xinfo.Step()) {
        if (xinfo.Int(6) != 0) return "the table " + table + " has a hidden or generated column";
        columns.insert(Lower(Utf8(xinfo.Text(1))));
    }
    if (columns.empty()) {
        auto info = db.Prepare("PRAGMA table_info(\"" + table + "\");");
        while (info.Valid() && info.Step()) columns.insert(Lower(Utf8(info.Text(1))));
        if (!info.Done()) return "the columns of " + table + " cannot be read: " + db.Error();
    }
    if (current)
        for (const std::string& c : VunTableColumns(table))
            if (!columns.count(Lower(c))) return "the table " + table + " has no column " + c;
    return "";
}

// `older`: the file may still be one the unit updater completes: its identity row one an older
// release wrote (without ID or FileType; its version is its first row's, 1 when it has none),
// tables and columns missing whatever version it claims.
std::string CheckLayout(vemo::db::CipherDb& db, UnitFileLayout& layout, bool older) {
    if (!db.QuickCheck()) return "the file is damaged: " + db.Error();
    auto trigger = db.Prepare("select name from sqlite_master where type = 'trigger' limit 1;");
    if (!trigger.Valid()) return "its layout cannot be read: " + db.Error();
    if (trigger.Step()) return "it holds a trigger (" + Utf8(trigger.Text(0)) + ")";
    if (!trigger.Done()) return "its layout cannot be read: " + db.Error();

    bool present = false;
    if (std::string why = CheckTable(db, "VersionInfo", false, present); !why.empty()) return why;
    if (!present) return "no identity row (no table VersionInfo)";
    if (older) {
        auto row = db.Prepare("select VersionNum, typeof(VersionNum) from VersionInfo limit 1;");
        if (!row.Valid()) return "no identity row: " + db.Error();
        layout.version = row.Step() && row.Text(1) == L"integer" && row.Int(0) >= 1 && row.Int(0) <= 1000000
                             ? static_cast<int>(row.Int(0))
                             : 1;
    }
    auto id = older ? vemo::db::Statement() : db.Prepare("select VersionNum, FileType, typeof(VersionNum) from VersionInfo where ID = 1;");
    if (!older) {
        if (!id.Valid() || !id.Step()) return "no identity row" + (db.Error().empty() ? "" : ": " + db.Error());
        if (id.Text(1) != L"vun") return "no identity row (the file type is not vun)";
        if (id.Text(2) != L"integer" || id.Int(0) < 1 || id.Int(0) > 1000000)
            return "the layout version " + Utf8(id.Text(0)) + " is not a layout version";
        layout.version = static_cast<int>(id.Int(0));
    }
    id = vemo::db::Statement();
    // The updater completes what a file lacks, whatever version it claims.
    const bool current = !older && layout.version >= VUN_LAYOUT_VERSION;
    for (const std::string& table : VunTableNames()) {
        if (std::string why = CheckTable(db, table, current, present); !why.empty()) return why;
        if (present) layout.tables.push_back(table);
    }
    return "";
}

}  // namespace

vemo::db::UntrustedLimits UnitFileLimits() { return vemo::db::UntrustedLimits{}; }

namespace {

bool OpenChecked(const std::wstring& path, std::string_view key, vemo::db::CipherDb& db, std::string& reason,
                 UnitFileLayout* layout, bool older) {
    reason.clear();
    if (!db.OpenUntrusted(path, key, UnitFileLimits())) {
        reason = db.Error() == "no such file" ? "no such file" : db.Error();
        return false;
    }
    UnitFileLayout found;
    reason = CheckLayout(db, found, older);
    if (!reason.empty()) {
        db.Close();
        return false;
    }
    if (layout) *layout = std::move(found);
    return true;
}

}  // namespace

bool OpenUnitFileForReading(const std::wstring& path, std::string_view key, vemo::db::CipherDb& db,
                            std::string& reason, UnitFileLayout* layout) {
    return OpenChecked(path, key, db, reason, layout, false);
}

bool OpenUnitFileForUpgrade(const std::wstring& path, std::string_view key, vemo::db::CipherDb& db,
                            std::string& reason, UnitFileLayout* layout) {
    return OpenChecked(path, key, db, reason, layout, true);
}
