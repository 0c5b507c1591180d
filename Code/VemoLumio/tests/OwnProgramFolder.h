#pragma once
// A program folder of the test's own below its root ("bin", with "sleepers" beside it): hard
// links to built programs (ProgramPath) under the names given ({program, name}), so that a program
// started from it finds its companions there (sleepers playing them) and ending companions by
// program path reaches only those started from it.

#include <filesystem>
#include <initializer_list>
#include <utility>

#include "tests/support/TestSupport.h"

inline std::filesystem::path OwnProgramFolder(std::initializer_list<std::pair<const char*, const char*>> links) {
    namespace fs = std::filesystem;
    const fs::path dir = vemo::test::Root() / "bin";
    fs::create_directories(dir);
    fs::create_directories(vemo::test::Root() / "sleepers");
    for (const auto& [from, to] : links)
        if (!fs::exists(dir / to)) fs::create_hard_link(vemo::test::ProgramPath(from), dir / to);
    return dir;
}
