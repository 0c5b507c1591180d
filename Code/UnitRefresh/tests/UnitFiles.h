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

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The table's column names, comma-separated, with a line end (the command line's SQLite has no
// table-valued pragmas).
inline std::string Columns(const std::filesystem::path& file, const std::string& table) {
    std::string names;
    for (const std::string& line : Lines(Sql(file, "PRAGMA table_info(" + table + ");"))) {
        const size_t a = line.find('|'), b = line.find('|', a + 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        names += (names.empty() ? "" : ",") + line.substr(a + 1, b - a - 1);
    }
    return names + "\n";
}

inline std::string Probe(const std::vector<std::string>& args, int* status = nullptr) {
    return vemo::test::ProgramOutput("unitrefresh-probe", args, status);
}

inline std::string LastLine(const std::string& text) {
    auto lines = Lines(text);
    return lines.empty() ? "" : lines.back();
}

}  // namespace unitfiles
