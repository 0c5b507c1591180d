#include "tests/harness/OwnRoot.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vemo::test {

void ExecUnderOwnRoot(const char* program, char** argv, const std::string& prefix) {
    std::error_code ec;
    std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) temp = "/tmp";
    const std::string templ = (temp / (prefix + "-XXXXXX")).string();
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        std::perror("mkdtemp");
        return;
    }
    setenv("VEMO_ROOT", buf.data(), 1);
    setenv("VEMO_TEST_OWN_ROOT", buf.data(), 1);
    // The desktop's data folder is the root too: what a test moves to the trash lands in the
    // root's Trash, never in the trash of the account running the tests.
    setenv("XDG_DATA_HOME", buf.data(), 1);
    // So is its configuration folder: the desktop's choices of default applications
    // (mimeapps.list) that a test makes stay in the root.
    setenv("XDG_CONFIG_HOME", (std::string(buf.data()) + "/.config").c_str(), 1);
    execv(program, argv);
    std::perror(program);
    std::filesystem::remove_all(buf.data(), ec);
}

}  // namespace vemo::test
