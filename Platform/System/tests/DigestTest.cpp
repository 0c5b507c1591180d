// MD5 digests in hexadecimal: the RFC's vectors in both cases, files around the read buffer's
// size, and files that cannot be read.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Platform/System/Digest.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

using vemo::platform::FileMd5HexW;
using vemo::platform::HexCase;
using vemo::platform::kFileDigestBuffer;
using vemo::platform::Md5Hex;
using vemo::platform::Md5HexW;

namespace {

// The fixed seed gives the same bytes on every run. Taking bits 16 to 23 avoids the low bits of
// this kind of generator, which repeat after short periods, so a block read twice or left out
// shows in the digest.
std::string Bytes(size_t n) {
    std::string s(n, '\0');
    unsigned x = 12345;
    for (char& c : s) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
    return s;
}

std::wstring Path(const std::filesystem::path& p) {
    return vemo::text::Utf8ToWide(p.string());
}

}  // namespace

TEST(Md5Hex, TheRfcVectorsInBothCases) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Md5Hex(c.in), c.out) << c.in;
        std::string lower = c.out;
        // Through unsigned char, because tolower is undefined for negative values other than EOF.
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(Md5Hex(c.in, HexCase::Lower), lower) << c.in;
        // An MD5 digest is 16 bytes, hence 32 hexadecimal digits; being ASCII, they widen one by
        // one.
        EXPECT_EQ(Md5HexW(c.in), std::wstring(c.out, c.out + 32)) << c.in;
    }
    // Bytes past a zero count.
    EXPECT_NE(Md5Hex(std::string("a\0b", 3)), Md5Hex("a"));
}

// The sizes sit where a read loop goes wrong: no bytes at all, one short of a full buffer, exactly
// one buffer, and two buffers with a single byte left for a third read.
TEST(Md5Hex, FilesOfEverySize) {
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"abc", "abc"},
        {"one-less", Bytes(kFileDigestBuffer - 1)},
        {"buffer", Bytes(kFileDigestBuffer)},
        {"two-and-one", Bytes(2 * kFileDigestBuffer + 1)},
    };
    for (const Case& c : cases) {
        auto path = vemo::test::Root() / c.name;
        vemo::test::WriteFile(path, c.bytes);
        // The in-memory digest is the reference here; the vectors of the test above pin it down.
        EXPECT_EQ(FileMd5HexW(Path(path)), Md5HexW(c.bytes)) << c.name;
    }
    // The loop wrote this file with the content "abc", so the published digest applies to it
    // directly.
    EXPECT_EQ(FileMd5HexW(Path(vemo::test::Root() / "abc")), L"900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(FileMd5HexW(Path(vemo::test::Root() / "abc"), HexCase::Lower), L"900150983cd24fb0d6963f7d28e17f72");
    // Separators as the callers write them.
    std::filesystem::create_directories(vemo::test::Root() / "Notes" / "p1");
    vemo::test::WriteFile(vemo::test::Root() / "Notes" / "p1" / "a.png", "abc");
    EXPECT_EQ(FileMd5HexW(Path(vemo::test::Root()) + L"\\Notes\\p1\\a.png"), L"900150983CD24FB0D6963F7D28E17F72");
}

// Failure is an empty string, which cannot be confused with an empty file: that one has the digest
// starting D41D8CD9.
TEST(Md5Hex, FilesThatCannotBeReadHaveNoDigest) {
    EXPECT_EQ(FileMd5HexW(Path(vemo::test::Root() / "missing")), L"");
    EXPECT_EQ(FileMd5HexW(Path(vemo::test::Root())), L"");  // a folder
    EXPECT_EQ(FileMd5HexW(L""), L"");
}
