#pragma once
// Removes a folder with everything in it. A stand-in that a stopping server starts while the
// folder goes may make its record folder again inside it, so the removal is repeated until the
// folder is gone; once it is, such a stand-in sees its root gone and ends.

#include <filesystem>

namespace vemo::test {

inline void RemoveTree(const std::filesystem::path& path) {
    if (path.empty()) return;
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
        if (!std::filesystem::exists(path, ec) && !ec) return;
    }
}

}  // namespace vemo::test
