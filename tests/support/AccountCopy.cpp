/*
 * Builds the copy in three steps, each of which needs the one before: ask ldd which build-folder
 * libraries the program loads, copy them and the program into one flat folder, then probe that
 * copy from a forked child. m_failure is the signal between the steps: once it is set the
 * constructor returns early, with m_path still empty.
 */
#include "tests/support/AccountCopy.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace vemo::test {

namespace {

namespace fs = std::filesystem;

// The libraries of the build folder that ldd resolves for the program (every one it loads,
// those of its libraries included).
std::vector<fs::path> SuiteLibraries(const fs::path& program, std::string* failure) {
    int status = -1;
    const std::string listing = ProgramOutput("/usr/bin/ldd", {program.string()}, &status);
    if (status != 0) {
        *failure = "ldd " + program.string() + " ended with " + std::to_string(status);
        return {};
    }
    std::error_code ec;
    // The trailing slash keeps a sibling out: "/b/build/" is no prefix of "/b/build2/libx.so".
    // Both sides are made canonical, so symbolic links do not hide a match.
    const std::string build = fs::weakly_canonical(BinDir().parent_path(), ec).string() + "/";
    std::vector<fs::path> found;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        // "libx.so => /b/lib/libx.so (0x7f00)" gives "/b/lib/libx.so"; lines without an arrow name
        // no resolved file and are skipped.
        const size_t arrow = line.find(" => ");
        if (arrow == std::string::npos) continue;
        std::string target = line.substr(arrow + 4);
        target = target.substr(0, target.find(" ("));
        if (target == "not found") {
            *failure = program.string() + " needs a library ldd does not find:" + line;
            return {};
        }
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec && resolved.string().rfind(build, 0) == 0) found.push_back(resolved);
    }
    return found;
}

// Whether the account can run the file: checked by a child that has become the account.
bool RunnableAs(const fs::path& file, uid_t uid, gid_t gid) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // Groups go first and the user last, since after setuid to an ordinary account the process
        // may no longer change its groups. _exit keeps the child from running the parent's exit
        // handlers or flushing its copied buffers.
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(2);
        // access judges by the real user and group, which setuid and setgid also change when
        // called by root.
        _exit(access(file.c_str(), X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

AccountCopy::AccountCopy(const std::string& program, uid_t uid, gid_t gid) {
    const fs::path source = program.find('/') == std::string::npos ? ProgramPath(program) : fs::path(program);
    std::vector<fs::path> libraries = SuiteLibraries(source, &m_failure);
    if (!m_failure.empty()) return;
    m_dir = std::make_unique<TempDir>("vemo-account");
    const fs::path& dir = m_dir->path();
    const auto all = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                     fs::perms::others_exec;
    std::error_code ec;
    fs::permissions(dir, all, ec);
    libraries.push_back(source);
    for (const fs::path& file : libraries) {
        const fs::path copy = dir / file.filename();
        fs::copy_file(file, copy, fs::copy_options::overwrite_existing, ec);
        // Runs only after a good copy, so ec keeps the first error for the message below.
        if (!ec) fs::permissions(copy, all, ec);
        if (ec) {
            m_failure = "cannot copy " + file.string() + " to " + copy.string() + ": " + ec.message();
            return;
        }
    }
    const fs::path copied = dir / source.filename();
    if (!RunnableAs(copied, uid, gid)) {
        m_failure = "the account " + std::to_string(uid) + " cannot run " + copied.string() +
                    " (a temporary folder it cannot reach: set TMPDIR to one it can)";
        return;
    }
    // Set last, so a non-empty path has passed the check.
    m_path = copied.string();
}

}  // namespace vemo::test
