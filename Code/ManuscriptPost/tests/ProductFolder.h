#pragma once
// The product folder of the test process's root, and file-tree helpers for fixtures.
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace vemo::test {

inline std::filesystem::path ProductDir() {
    auto p = Root() / "Documents" / "Ostar" / "Vemo Lumio";
    std::filesystem::create_directories(p);
    return p;
}

// Every file below a folder: relative path -> content.
inline std::map<std::string, std::string> Tree(const std::filesystem::path& dir) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    if (!std::filesystem::exists(dir, ec)) return out;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        if (e.is_regular_file()) out[std::filesystem::relative(e.path(), dir).generic_string()] = ReadFile(e.path());
    }
    return out;
}

inline void Put(const std::filesystem::path& dir, const std::map<std::string, std::string>& files) {
    for (const auto& [rel, content] : files) {
        std::filesystem::create_directories((dir / rel).parent_path());
        WriteFile(dir / rel, content);
    }
}

// What the shell opened since the last call: "VERB FILE" per line of VEMO_ROOT/shell.log (its
// third and fourth fields), which is removed.
inline std::vector<std::string> ShellLogOpens() {
    std::vector<std::string> out;
    std::istringstream lines(ReadFile(Root() / "shell.log"));
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> f;
        std::istringstream in(line);
        for (std::string x; std::getline(in, x, '\t');) f.push_back(x);
        if (f.size() > 3) out.push_back(f[2] + " " + f[3]);
    }
    std::filesystem::remove(Root() / "shell.log");
    return out;
}

}  // namespace vemo::test
