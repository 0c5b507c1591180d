// ReplaceFileAtomically across real boundaries: a reader in another process, a writer killed
// half way, a write that the system refuses part way through.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/System/ReplaceFile.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace {

namespace sfs = std::filesystem;
using vemo::platform::ReplaceFileAtomically;
using vemo::platform::ReplaceFileAtomicallyWith;

std::string Slurp(const sfs::path& p) { return vemo::test::ReadFile(p); }

// Every name in the folder but the ones given: what a replacement left behind.
std::vector<std::string> Others(const sfs::path& folder, std::vector<std::string> expected) {
    // An expected name that is missing from the folder is not reported, so callers check
    // separately that the target is there. Directory order is unspecified; the tests compare the
    // result with an empty list or look at the names one by one.
    std::vector<std::string> left;
    for (const auto& e : sfs::directory_iterator(folder)) {
        const std::string n = e.path().filename().string();
        if (std::find(expected.begin(), expected.end(), n) == expected.end()) left.push_back(n);
    }
    return left;
}

// Contents that say whether they are whole: a size line, then that many copies of one letter.
std::string Version(int k) {
    // Neighbouring versions differ in both length and letter, so bytes mixed from two of them fail
    // IsWhole by size or by content. For k = 60: 60 % 7 = 4 gives 400004 letters, and 60 % 26 = 8
    // makes them 'i'.
    const size_t n = 40000 + static_cast<size_t>(k % 7) * 90001;
    return std::to_string(n) + "\n" + std::string(n, static_cast<char>('a' + k % 26));
}
// Takes the size from the first line, then compares it with what follows. An empty file or one cut
// inside the size line has no newline and counts as not whole.
bool IsWhole(const std::string& bytes) {
    const size_t eol = bytes.find('\n');
    if (eol == std::string::npos) return false;
    const size_t n = std::stoul(bytes.substr(0, eol));
    // Refusing n == 0 here also guarantees that bytes[eol + 1] exists for the next line.
    if (bytes.size() != eol + 1 + n || n == 0) return false;
    return bytes.find_first_not_of(bytes[eol + 1], eol + 1) == std::string::npos;
}

int WaitFor(pid_t pid) {
    int status = 0;
    // The -1 of a failed wait reads as neither a normal exit nor a death by signal in glibc's
    // macros, so the callers' asserts on the status fail.
    if (waitpid(pid, &status, 0) != pid) return -1;
    return status;
}

TEST(ReplaceFile, AReaderInAnotherProcessSeesOnlyWholeVersions) {
    vemo::test::TempDir dir("replace");
    const sfs::path target = dir.path() / "list.dat";
    // An error_code converts to true when it holds an error, so ASSERT_FALSE means success. The
    // first version must exist before the fork because the reader treats a failed open as a broken
    // file.
    ASSERT_FALSE(ReplaceFileAtomically(target.string(), Version(0)));
    const sfs::path stop = dir.path() / "stop";
    const pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        // Reads until told to stop; exit 1 on a part or a mixture, 2 when it never read.
        int reads = 0;
        // The target is opened by name again on every pass, so later passes meet later versions. A
        // moment without any file under that name also ends in exit 1.
        while (!sfs::exists(stop)) {
            std::ifstream in(target, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!in.is_open() || !IsWhole(bytes)) _exit(1);
            ++reads;
        }
        // _exit skips destructors and exit handlers, so the child does not tear down the test
        // state it copied from its parent.
        _exit(reads > 0 ? 0 : 2);
    }
    for (int k = 1; k <= 60; ++k) {
        // Odd versions go through the form that takes bytes, even ones through the form that takes
        // a writer; the reader must not be able to tell them apart.
        if (k % 2) ASSERT_FALSE(ReplaceFileAtomically(target.string(), Version(k))) << k;
        else
            ASSERT_FALSE(ReplaceFileAtomicallyWith(target.string(), [&](const std::string& temp) {
                std::ofstream out(temp, std::ios::binary);  // written in two parts
                const std::string v = Version(k);
                out << v.substr(0, v.size() / 2);
                // Pushes the first half out to the file, so a half-written state really exists on
                // disk while the reader is running.
                out.flush();
                out << v.substr(v.size() / 2);
                return static_cast<bool>(out);
            })) << k;
    }
    // Written after the last replacement, so the reader keeps reading through all sixty of them.
    vemo::test::WriteFile(stop, "");
    const int status = WaitFor(reader);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the reader saw a part of a file";
    EXPECT_EQ(Slurp(target), Version(60));
    EXPECT_EQ(Others(dir.path(), {"list.dat", "stop"}), std::vector<std::string>{});
}

TEST(ReplaceFile, AWriterKilledHalfWayLeavesTheOldFileWhole) {
    vemo::test::TempDir dir("replace");
    const sfs::path target = dir.path() / "notes.xml";
    vemo::test::WriteFile(target, "<old/>");
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        (void)ReplaceFileAtomicallyWith(target.string(), [](const std::string& temp) {
            std::ofstream out(temp, std::ios::binary);
            out << "<new>";
            // Without the flush "<new>" would still sit in the stream's buffer and the kill would
            // leave nothing half written.
            out.flush();
            // SIGKILL cannot be caught: no destructor and no clean-up inside
            // ReplaceFileAtomicallyWith runs after this line.
            raise(SIGKILL);
            return true;
        });
        // Reached only if the kill did not happen; the parent then sees a normal exit and fails at
        // WIFSIGNALED.
        _exit(0);
    }
    const int status = WaitFor(writer);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(Slurp(target), "<old/>");
    // What the killed writer left is hidden beside the target, never under its name.
    for (const std::string& n : Others(dir.path(), {"notes.xml"})) {
        // rfind with position 0 is a prefix test. The loop also passes when nothing was left
        // behind.
        EXPECT_EQ(n.rfind(".notes.xml.", 0), 0u) << n;
        EXPECT_EQ(n.substr(n.size() - 4), ".tmp") << n;
    }
}

TEST(ReplaceFile, AWriteTheSystemRefusesPartWayFailsAndLeavesNoTemporary) {
    vemo::test::TempDir dir("replace");
    const sfs::path target = dir.path() / "big.bin";
    vemo::test::WriteFile(target, "old contents");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Files of this process may not pass 4 KB: the write stops part way with EFBIG.
        signal(SIGXFSZ, SIG_IGN);
        // SIGXFSZ kills the process by default; with it ignored, the write returns the error
        // instead. The limit is set in a child because it holds for the whole process, and a
        // lowered hard limit cannot normally be raised again.
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::error_code e = ReplaceFileAtomically(target.string(), std::string(100000, 'x'));
        _exit(e.value() == EFBIG ? 0 : 1);
    }
    const int status = WaitFor(child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failure was not reported as EFBIG";
    EXPECT_EQ(Slurp(target), "old contents");
    // Unlike the killed writer above, a write that fails returns control to the function, so here
    // no temporary may remain.
    EXPECT_EQ(Others(dir.path(), {"big.bin"}), std::vector<std::string>{});
}

TEST(ReplaceFile, FailuresLeaveTheTargetAsItWasAndNoTemporary) {
    vemo::test::TempDir dir("replace");
    const sfs::path file = dir.path() / "kept.txt";
    const sfs::path folder = dir.path() / "folder";
    sfs::create_directory(folder);
    vemo::test::WriteFile(file, "kept");
    // bytesForm picks the function to call; writer is used only when it is false. A null writer in
    // that form must come back as EIO, not as an exception from an empty std::function.
    struct Case {
        const char* what;
        sfs::path target;
        bool bytesForm;
        std::function<bool(const std::string&)> writer;
        int error;
    } cases[] = {
        {"the writer says it failed", file, false, [](const std::string& t) {
             // Creates the temporary before reporting failure, so the check on leftovers has
             // something to catch.
             vemo::test::WriteFile(t, "half");
             return false;
         }, EIO},
        {"no writer", file, false, nullptr, EIO},
        {"a missing folder", dir.path() / "missing" / "x.txt", true, nullptr, ENOENT},
        {"a folder as target", folder, true, nullptr, EISDIR},
        {"a folder as the writer's target", folder, false, [](const std::string&) { return true; }, EISDIR},
        {"an empty path", sfs::path(), true, nullptr, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::error_code e = c.bytesForm ? ReplaceFileAtomically(c.target.string(), std::string("new"))
                                              : ReplaceFileAtomicallyWith(c.target.string(), c.writer);
        EXPECT_EQ(e.value(), c.error);
        // The values are errno numbers, which have their meaning only together with the generic
        // category.
        EXPECT_EQ(e.category(), std::generic_category());
        EXPECT_FALSE(e.message().empty());
        EXPECT_EQ(Slurp(file), "kept");
        EXPECT_TRUE(sfs::is_directory(folder));
        // The cases share one folder, so a leftover of one case would show up in the following
        // ones too.
        EXPECT_EQ(Others(dir.path(), {"kept.txt", "folder"}), std::vector<std::string>{});
    }
    // A writer that throws: the exception goes on to the caller, the temporary does not stay.
    EXPECT_THROW((void)ReplaceFileAtomicallyWith(file.string(), [](const std::string&) -> bool {
                     throw std::runtime_error("no");
                 }),
                 std::runtime_error);
    EXPECT_EQ(Slurp(file), "kept");
    EXPECT_EQ(Others(dir.path(), {"kept.txt", "folder"}), std::vector<std::string>{});
}

TEST(ReplaceFile, PermissionsLinksAndPlatformPaths) {
    vemo::test::TempDir dir("replace");
    // Fixed so that the expected mode does not depend on who runs the test: 0666 without 022 is
    // 0644. The umask belongs to the process and is put back below.
    const mode_t oldMask = umask(022);
    // A new file: 0666 less the umask.
    const sfs::path fresh = dir.path() / "fresh.txt";
    ASSERT_FALSE(ReplaceFileAtomically(fresh.string(), std::string("1")));
    struct stat st;
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    // An existing file keeps its bits.
    const sfs::path secret = dir.path() / "secret.txt";
    vemo::test::WriteFile(secret, "old");
    // 0600 differs from the 0644 a new file would get here, so kept bits can be told from fresh
    // ones.
    chmod(secret.c_str(), 0600);
    ASSERT_FALSE(ReplaceFileAtomically(secret.string(), std::string("new")));
    ASSERT_EQ(stat(secret.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(Slurp(secret), "new");
    umask(oldMask);
    // A symbolic link stays a link; the file it points to has the contents.
    const sfs::path link = dir.path() / "link.txt";
    sfs::create_symlink(secret, link);
    ASSERT_FALSE(ReplaceFileAtomically(link.string(), std::string("through the link")));
    // is_symlink looks at the link itself, while reading through it would succeed even if a plain
    // file had replaced it.
    EXPECT_TRUE(sfs::is_symlink(link));
    EXPECT_EQ(Slurp(secret), "through the link");
    // A platform path with backslashes; the writer is given the temporary in wide form and may
    // put another file in its place.
    std::wstring wide = vemo::text::Utf8ToWide((dir.path() / "wide.txt").string());
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    ASSERT_FALSE(ReplaceFileAtomicallyWith(wide, [&](const std::wstring& temp) {
        const std::string native = vemo::text::WideToUtf8(temp);
        // The rename puts a different file under the temporary's name. What ends up at the target
        // must be whatever stands there when the writer returns, and ".other" is gone by then.
        vemo::test::WriteFile(native + ".other", "replaced by the writer");
        return std::rename((native + ".other").c_str(), native.c_str()) == 0;
    }));
    EXPECT_EQ(Slurp(dir.path() / "wide.txt"), "replaced by the writer");
    ASSERT_FALSE(ReplaceFileAtomically(wide, std::string("bytes")));
    EXPECT_EQ(Slurp(dir.path() / "wide.txt"), "bytes");
    EXPECT_EQ(Others(dir.path(), {"fresh.txt", "secret.txt", "link.txt", "wide.txt"}), std::vector<std::string>{});
}

}  // namespace

TEST(CreatePrivateFile, ANewFileOfTheUsersOwnOrNothing) {
    vemo::test::TempDir dir("private");
    const sfs::path made = dir.path() / "made.bin";
    const char* step = nullptr;
    // The length 3 keeps the zero byte; without it the string would end after "a". step receives
    // the name of the step that failed.
    ASSERT_FALSE(vemo::platform::CreatePrivateFile(made.string(), std::string("a\0b", 3), &step));
    EXPECT_EQ(Slurp(made), std::string("a\0b", 3));
    struct stat st {};
    ASSERT_EQ(stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Whatever stands at the path stays as it is: a file, or a link and what it points to.
    const sfs::path aimed = dir.path() / "aimed.txt";
    vemo::test::WriteFile(aimed, "kept");
    // The link leads to an existing file, so following it would overwrite "kept"; creation must
    // fail with EEXIST on the link itself.
    sfs::create_symlink(aimed, dir.path() / "link");
    for (const sfs::path& taken : {made, dir.path() / "link"}) {
        const std::error_code e = vemo::platform::CreatePrivateFile(taken.string(), "new", &step);
        EXPECT_EQ(e.value(), EEXIST) << taken;
        EXPECT_STREQ(step, "create");
    }
    EXPECT_EQ(Slurp(made), std::string("a\0b", 3));
    EXPECT_EQ(Slurp(aimed), "kept");
    // The folder "no" does not exist. The step argument may be left out.
    EXPECT_TRUE(vemo::platform::CreatePrivateFile((dir.path() / "no" / "folder").string(), "x"));

    // A write the system refuses part way removes the file that was made.
    const sfs::path big = dir.path() / "big.bin";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        const char* failed = nullptr;
        const std::error_code e = vemo::platform::CreatePrivateFile(big.string(), std::string(100000, 'x'), &failed);
        // failed is still null if the call succeeded; testing for EFBIG first keeps std::string
        // from being built from a null pointer. "write" shows that the file had already been
        // created when the error came.
        _exit(e.value() == EFBIG && std::string(failed) == "write" ? 0 : 1);
    }
    const int status = WaitFor(child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failure was not reported as EFBIG in the write";
    EXPECT_FALSE(sfs::exists(big));
}
