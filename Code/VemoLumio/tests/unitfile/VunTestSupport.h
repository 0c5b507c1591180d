#pragma once
// Shared by the unit-file tests: the sqlcipher command line run on a file.

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

namespace vun_test {

inline std::string ShellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs the sqlcipher command line on `file` with `script` on its standard input (written to
// `scratch`); what it printed, errors included.
inline std::string Sqlcipher(const std::filesystem::path& file, const std::string& script,
                             const std::filesystem::path& scratch) {
    const std::filesystem::path scriptFile = scratch / "script.sql";
    vemo::test::WriteFile(scriptFile, script);
    const std::string cmd =
        "sqlcipher -batch " + ShellQuote(file.string()) + " < " + ShellQuote(scriptFile.string()) + " 2>&1";
    FILE* f = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (f && fgets(buf, sizeof buf, f)) out += buf;
    if (f) pclose(f);
    return out;
}

}  // namespace vun_test
