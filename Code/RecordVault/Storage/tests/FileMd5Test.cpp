// The MD5 of files read through one fixed buffer: known digests, contents around the buffer's
// size, and files that cannot be read.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Code/RecordVault/Storage/Md5Helper.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace {

// Compares GetFileMd5, which reads a file piece by piece, with a digest computed in memory over
// the same bytes. Bytes supplies repeatable content: a linear congruential generator with a fixed
// start, of which bits 16 to 23 become the next byte, so a failing size fails again on the next
// run.
std::string Bytes(size_t n) {
    std::string s(n, '\0');
    unsigned x = 12345;
    for (char& c : s) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
    return s;
}

}  // namespace

// The sizes sit on the edges of the read loop: nothing to read, a buffer not quite full, one
// exactly full, and two full ones followed by a single byte.
TEST(FileMd5Test, DigestsOfFilesOfEverySize) {
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"abc", "abc"},
        {"one-less", Bytes(kFileMd5Buffer - 1)},
        {"buffer", Bytes(kFileMd5Buffer)},
        {"two-and-one", Bytes(2 * kFileMd5Buffer + 1)},
    };
    CMd5Helper md5;
    for (const Case& c : cases) {
        auto path = vemo::test::Root() / c.name;
        vemo::test::WriteFile(path, c.bytes);
        EXPECT_EQ(GetFileMd5(vemo::text::Utf8ToWide(path.string())), md5.GetMd5(c.bytes.data(), c.bytes.size()))
            << c.name;
    }
    // Fixed digests guard against a fault that the file and memory paths share, which the
    // comparison above could not show.
    EXPECT_EQ(GetFileMd5(vemo::text::Utf8ToWide((vemo::test::Root() / "empty").string())),
              L"D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(GetFileMd5(vemo::text::Utf8ToWide((vemo::test::Root() / "abc").string())),
              L"900150983CD24FB0D6963F7D28E17F72");
    // Separators as the callers write them.
    std::filesystem::create_directories(vemo::test::Root() / "Notes" / "p1");
    vemo::test::WriteFile(vemo::test::Root() / "Notes" / "p1" / "a.png", "abc");
    EXPECT_EQ(GetFileMd5(vemo::text::Utf8ToWide(vemo::test::Root().string()) + L"\\Notes\\p1\\a.png"),
              L"900150983CD24FB0D6963F7D28E17F72");
}

// An unreadable path gives an empty string, which stays distinct from an empty file, whose digest
// has 32 characters.
TEST(FileMd5Test, FilesThatCannotBeReadHaveNoDigest) {
    EXPECT_EQ(GetFileMd5(vemo::text::Utf8ToWide((vemo::test::Root() / "missing").string())), L"");
    EXPECT_EQ(GetFileMd5(vemo::text::Utf8ToWide(vemo::test::Root().string())), L"");  // a folder
    EXPECT_EQ(GetFileMd5(L""), L"");
}
