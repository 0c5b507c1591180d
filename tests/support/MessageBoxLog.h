#pragma once
// The message boxes the programs of a test's root showed, from the window layer's log
// VEMO_ROOT/messagebox.log (one line a box: time, pid, caption, text, type, answer; tab
// separated, escaped as the log escapes them).

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace vemo::test {

// "caption|text" of every box logged since the last call, in order; the log is emptied.
inline std::vector<std::string> TakeMessageBoxes() {
    const std::filesystem::path log = Root() / "messagebox.log";
    std::vector<std::string> out;
    std::istringstream lines(ReadFile(log));
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> f;
        std::istringstream in(line);
        for (std::string x; std::getline(in, x, '\t');) f.push_back(x);
        if (f.size() >= 4) out.push_back(f[2] + "|" + f[3]);
    }
    std::error_code ec;
    std::filesystem::remove(log, ec);
    return out;
}

}  // namespace vemo::test
