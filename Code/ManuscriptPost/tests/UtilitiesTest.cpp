// Text and path helpers of the service.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Code/ManuscriptPost/Data/DBTableData.h"
#include "Code/ManuscriptPost/Data/StartupUpdate.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Code/ManuscriptPost/Dialogs/SharedRoutines.h"
#include "Code/ManuscriptPost/tests/ProductFolder.h"

namespace vemo::test {
namespace {

// Each character of the delimiter text separates on its own, so "a;b|c" with ";|" gives three
// pieces. Empty pieces are dropped, and an empty delimiter text leaves the input as one piece.
TEST(Utilities, SplitString) {
    struct {
        const char* text;
        const char* delimiters;
        std::vector<std::string> pieces;
    } cases[] = {
        {",a,,b,", ",", {"a", "b"}}, {"a;b|c", ";|", {"a", "b", "c"}}, {"", ",", {}},
        {",,,", ",", {}},            {"abc", ",", {"abc"}},             {"a b", "", {"a b"}},
    };
    for (const auto& c : cases) {
        // Starting with an entry proves that the call replaces the vector's contents, even when
        // the text yields no pieces.
        std::vector<std::string> out = {"left over"};
        SplitString(out, c.text, c.delimiters);
        EXPECT_EQ(out, c.pieces) << c.text;
    }
}

// Each match is replaced once and the scan resumes behind the insertion: three "a" become six.
// Rescanning the inserted text would find "a" again without end. An empty search text changes
// nothing.
TEST(Utilities, ReplaceGoesOnAfterTheInsertedText) {
    EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(ReplaceAll("x'y'", "'", "''"), "x''y''");
    EXPECT_EQ(ReplaceAll("abc", "", "z"), "abc");
    EXPECT_EQ(vemo::manuscript::ReplaceAllW(L"a\\\\b", L"\\\\", L"\\"), L"a\\b");
    EXPECT_EQ(vemo::manuscript::NormalizePathSeparatorsW(L"a//b\\\\\\c"), L"a\\b\\c");
}

TEST(Utilities, PackageNamesAndPaths) {
    // The base is put in front as it stands, so it has to bring its own trailing separator, as
    // "B\\" does.
    EXPECT_EQ(MakeUnzipPath("j1", "2020", ""), "unzip\\j1\\2020\\");
    EXPECT_EQ(MakeDownloadZipPath("j1", "2020", "B\\"), "B\\download\\j1\\2020.zip");
    EXPECT_EQ(MakeZipUrl("j1", "2020", "http://h/d/"), "http://h/d/j1/2020.zip");
    EXPECT_EQ(GetProductDocumentsPathA(), (Root() / "Documents").string() + "\\Ostar\\Vemo Lumio\\");
    std::string p = "a//b\\\\\\c/d";
    NormalizePathSeparators(p);
    EXPECT_EQ(p, "a\\b\\c\\d");
    EXPECT_EQ(*TextAfterLast("a/b/c.zip", "/"), "c.zip");
    // Without the separator the result is an empty string, not the whole text.
    EXPECT_EQ(*TextAfterLast("abc", "/"), "");
    // The part after the last separator counts as a file name and is not created; a path with no
    // separator therefore needs no folder and still returns 1.
    std::string deep = (Root() / "x").string() + "\\y\\z\\file.txt";
    EXPECT_EQ(CreateDirectoryTree(deep), 1);
    EXPECT_TRUE(std::filesystem::is_directory(Root() / "x" / "y" / "z"));
    EXPECT_FALSE(std::filesystem::exists(Root() / "x" / "y" / "z" / "file.txt"));
    EXPECT_EQ(CreateDirectoryTree("nofolder"), 1);
}

// UTF-8 as the ANSI code page: the text stays; characters beyond the basic plane stay four
// bytes (no surrogate halves).
TEST(Utilities, AnsiToUtf8WritesRealUtf8) {
    EXPECT_EQ(AnsiToUtf8("期刊 \xF0\x9F\x93\x9A"), "期刊 \xF0\x9F\x93\x9A");
}

TEST(Utilities, AnsiToUtf8FromChineseCodePage) {
    // The variable holds for the whole process; left set, it would change the conversions of later
    // tests.
    setenv("VEMO_ANSI_CODEPAGE", "936", 1);
    EXPECT_EQ(AnsiToUtf8("\xC6\xDA\xBF\xAF"), "期刊");  // 期刊 in CP936
    EXPECT_EQ(AnsiToUtf8("plain"), "plain");
    unsetenv("VEMO_ANSI_CODEPAGE");
}

TEST(Utilities, RunningWindowsByEntry) {
    // The handle is only a value to compare, no real window. Lookup needs the full entry text: the
    // prefix "lib" finds nothing.
    HWND a = reinterpret_cast<HWND>(0x10);
    RunningWindows::Add(L"lib@123#4", a);
    EXPECT_EQ(RunningWindows::Find(L"lib@123#4"), a);
    EXPECT_EQ(RunningWindows::Find(L"lib"), nullptr);
    RunningWindows::Remove(L"lib@123#4");
    EXPECT_EQ(RunningWindows::Find(L"lib@123#4"), nullptr);
}

}  // namespace
}  // namespace vemo::test
