#pragma once
// The product folder of the test process's root, and file-tree helpers for fixtures.
#include <filesystem>
#include <map>
#include <string>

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

}  // namespace vemo::test
