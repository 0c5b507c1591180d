#pragma once
// What the tests of the unit updater share: the sqlcipher command line on a unit file, the
// probe, and the lines of their output.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace unitfiles {

inline const std::string kKey = "PRAGMA key='C07F2B64E1DA';";

// What the sqlcipher command line prints for `sql` (keyed when `keyed`).
inline std::string Sql(const std::filesystem::path& file, const std::string& sql, bool keyed = true,
                       int* status = nullptr) {
    return vemo::test::ProgramOutput("/usr/bin/sqlcipher",
                                     {"-batch", file.string(), (keyed ? kKey : std::string()) + sql}, status);
}

// What the command line prints for each of `queries`, in order, from one session on the file:
// the key is derived once (a derivation is most of what a query on a small unit costs). A
// query that fails ends the session, so the outputs of the queries after it are missing.
inline std::vector<std::string> SqlEach(const std::filesystem::path& file, const std::vector<std::string>& queries) {
    static const std::string kNext = "--next query--";
    std::string script = kKey;
    for (const std::string& q : queries) script += q + "\nselect '" + kNext + "';\n";
    const std::string text =
        vemo::test::ProgramOutput("/usr/bin/sqlcipher", {"-batch", file.string(), script});
    std::vector<std::string> outputs(1);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line == kNext) outputs.emplace_back();
        else outputs.back() += line + "\n";
    }
    outputs.pop_back();  // what followed the last query's mark (nothing)
    return outputs;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The table's column names, comma-separated, with a line end, from what "PRAGMA table_info"
// prints (the command line's SQLite has no table-valued pragmas).
inline std::string ColumnNames(const std::string& tableInfo) {
    std::string names;
    for (const std::string& line : Lines(tableInfo)) {
        const size_t a = line.find('|'), b = line.find('|', a + 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        names += (names.empty() ? "" : ",") + line.substr(a + 1, b - a - 1);
    }
    return names + "\n";
}

inline std::string Columns(const std::filesystem::path& file, const std::string& table) {
    return ColumnNames(Sql(file, "PRAGMA table_info(" + table + ");"));
}

inline std::string Probe(const std::vector<std::string>& args, int* status = nullptr) {
    return vemo::test::ProgramOutput("host-unitrefresh-probe", args, status);
}

inline std::string LastLine(const std::string& text) {
    auto lines = Lines(text);
    return lines.empty() ? "" : lines.back();
}

}  // namespace unitfiles
