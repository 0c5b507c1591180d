#pragma once
// Shared by the unit-file tests: the sqlcipher command line run on a file, units seeded into the
// data server, and the fixture that starts one.

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness/VaultWithSwitchboard.h"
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

// Seeds the data server with host-vemolumio-seed `args`; the first unit's GUID (UTF-8).
inline std::string SeedUnit(const std::vector<std::string>& args) {
    int status = -1;
    const std::string out = vemo::test::ProgramOutput("host-vemolumio-seed", args, &status);
    EXPECT_EQ(status, 0) << out;
    Json::Value seed;
    std::istringstream in(out.substr(0, out.find('\n')));
    std::string errors;
    EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &seed, &errors)) << errors;
    return seed["units"][0]["guid"].asString();
}

// A test over the data server of its own root, the middle layer attached.
class VaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
    }
    recordvault_test::VaultWithSwitchboard vault;
};

}  // namespace vun_test
