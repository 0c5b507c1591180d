// The copies of data folders that tests lay into their roots, written and read back on the
// test root's file system.

#include "tests/harness/DataFolderCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using recordvault_test::CopyDataTree;
using recordvault_test::CopyFileSparse;
using recordvault_test::SharedFilesChangedSince;
using recordvault_test::TreeCopy;
using vemo::test::ReadFile;
using vemo::test::Root;
using vemo::test::WriteFile;

namespace {

constexpr off_t kBlock = 64 * 1024;

// A file as a server leaves its tablespace: data, a hole, a block written as zeros, data at
// the end of a block that is not whole, and a hole up to the end.
void WriteTablespace(const fs::path& p) {
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0640);
    ASSERT_GE(fd, 0);
    const std::string data(kBlock, 'd'), zeros(kBlock, '\0');
    ASSERT_EQ(::pwrite(fd, data.data(), data.size(), 0), kBlock);
    ASSERT_EQ(::pwrite(fd, zeros.data(), zeros.size(), 4 * kBlock), kBlock);
    ASSERT_EQ(::pwrite(fd, "tail", 4, 6 * kBlock + 100), 4);
    ASSERT_EQ(::ftruncate(fd, 10 * kBlock), 0);
    ::close(fd);
}

off_t Allocated(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? static_cast<off_t>(st.st_blocks) * 512 : -1;
}

}  // namespace

TEST(DataFolderCopy, AFileComesBackWholeWithHolesWhereItHoldsOnlyZerosAndIsNeverReplaced) {
    const fs::path from = Root() / "ibdata1", to = Root() / "copy";
    WriteTablespace(from);
    ::chmod(from.c_str(), 0640);
    std::error_code ec;
    ASSERT_TRUE(CopyFileSparse(from, to, ec)) << ec.message();
    EXPECT_EQ(ReadFile(to), ReadFile(from));
    EXPECT_EQ(fs::status(to).permissions(), fs::status(from).permissions());
    // The block of data and the page that holds the tail: not the block of zeros, which the
    // original has on the disk, nor the holes.
    EXPECT_LE(Allocated(to), kBlock + 8192) << "allocated " << Allocated(to);
    EXPECT_LT(Allocated(to), Allocated(from));

    WriteFile(Root() / "other", "other");
    EXPECT_FALSE(CopyFileSparse(Root() / "other", to, ec));
    EXPECT_EQ(ec, std::errc::file_exists);
    EXPECT_EQ(ReadFile(to), ReadFile(from));
    EXPECT_FALSE(CopyFileSparse(Root() / "missing", Root() / "new", ec));
    EXPECT_FALSE(fs::exists(Root() / "new"));
}

TEST(DataFolderCopy, ATreeSharesDefinitionsLeavesOutWhatItIsToldAndReplacesOnlyWhenAsked) {
    const fs::path from = Root() / "made", to = Root() / "laid";
    fs::create_directories(from / "vun");
    WriteTablespace(from / "ibdata1");
    WriteFile(from / "vun" / "t.frm", "definition");
    WriteFile(from / "vun" / "t.ibd", std::string(100, 'r'));
    WriteFile(from / "session.pid", "1");
    TreeCopy how;
    how.shareDefinitions = true;
    how.leaveOut = [](const fs::path& p) { return p.extension() == ".pid"; };
    std::string why;
    ASSERT_TRUE(CopyDataTree(from, to, how, why)) << why;
    EXPECT_EQ(ReadFile(to / "ibdata1"), ReadFile(from / "ibdata1"));
    EXPECT_EQ(ReadFile(to / "vun" / "t.ibd"), std::string(100, 'r'));
    EXPECT_TRUE(fs::equivalent(to / "vun" / "t.frm", from / "vun" / "t.frm"));
    EXPECT_FALSE(fs::equivalent(to / "vun" / "t.ibd", from / "vun" / "t.ibd"));
    EXPECT_FALSE(fs::exists(to / "session.pid"));

    // A second copy over the first fails and names the file, unless it replaces.
    EXPECT_FALSE(CopyDataTree(from, to, how, why));
    EXPECT_NE(why.find("ibdata1"), std::string::npos) << why;
    WriteFile(to / "vun" / "t.ibd", "written by a test's server");
    how.replace = true;
    how.shareDefinitions = false;
    ASSERT_TRUE(CopyDataTree(from, to, how, why)) << why;
    EXPECT_EQ(ReadFile(to / "vun" / "t.ibd"), std::string(100, 'r'));
    EXPECT_FALSE(fs::equivalent(to / "vun" / "t.frm", from / "vun" / "t.frm"));
    EXPECT_EQ(ReadFile(to / "vun" / "t.frm"), "definition");

    EXPECT_FALSE(CopyDataTree(Root() / "missing", Root() / "elsewhere", how, why));
    EXPECT_NE(why.find("missing"), std::string::npos) << why;
}

TEST(DataFolderCopy, ADefinitionWrittenAfterTheStampIsSeen) {
    const fs::path dir = Root() / "made";
    fs::create_directories(dir / "vun");
    WriteFile(dir / "vun" / "t.frm", "definition");
    WriteFile(dir / "vun" / "t.ibd", "rows");
    EXPECT_TRUE(SharedFilesChangedSince(dir, dir / "stamp")) << "no stamp yet";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    WriteFile(dir / "stamp", "key");
    EXPECT_FALSE(SharedFilesChangedSince(dir, dir / "stamp"));
    // Rows are the copies' own; a definition is shared.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    WriteFile(dir / "vun" / "t.ibd", "more rows");
    EXPECT_FALSE(SharedFilesChangedSince(dir, dir / "stamp"));
    WriteFile(dir / "vun" / "u.frm", "a new definition");
    EXPECT_TRUE(SharedFilesChangedSince(dir, dir / "stamp"));
}
