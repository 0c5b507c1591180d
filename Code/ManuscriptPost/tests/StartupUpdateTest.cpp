// The start-up file update over file trees in the product folder, run by the probe program:
// each case is the tree before, the tree after and the log lines that must (not) appear.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Code/ManuscriptPost/Data/StartupUpdate.h"
#include "Code/ManuscriptPost/Data/UpdateIniFile.h"
#include "Code/ManuscriptPost/tests/ProductFolder.h"

namespace vemo::test {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// Builds the text of a version description whose count line agrees with its entries. Keys are
// numbered from 1 and padded to two digits, so {"j_9.zip"} gives "--JES", "DB_CNT|1" and
// "DB_DATA_01|j_9.zip", one per line.
std::string Ini(const std::vector<std::string>& names) {
    std::string s = "--JES\nDB_CNT|" + std::to_string(names.size()) + "\n";
    for (size_t i = 0; i < names.size(); ++i) {
        char key[32];
        std::snprintf(key, sizeof(key), "DB_DATA_%02zu", i + 1);
        s += std::string(key) + "|" + names[i] + "\n";
    }
    return s;
}

// Empties the product folder. The tests compare the whole tree or write their files straight into
// it, so anything left by an earlier case would show up in the next one's result.
void Reset() {
    fs::remove_all(ProductDir());
    fs::create_directories(ProductDir());
}

// One run of the update. "after" is the complete set of files expected, not just the changed ones:
// a file left over fails the case as much as a missing one.
struct Case {
    const char* name;
    Files before;
    Files after;
    std::vector<std::string> logged;
    std::vector<std::string> notLogged;
};

// The cases pin the order of the decisions. A leftover backup is restored first and ends the run,
// even with an installer of 10 waiting over data of 9. Otherwise the installer's description is
// weighed against the user's, and the staged update is applied only when the installer is not
// newer.
TEST(StartupUpdate, FileTrees) {
    // The numbers cross from one digit to two on purpose: compared as text, "10" would sort before
    // "9" and the first case would take the newer installer for the older one.
    const std::string user9 = Ini({"j_9.zip"}), user10 = Ini({"j_10.zip"}), user11 = Ini({"j_11.zip"});
    const Case cases[] = {
        {"installer newer replaces targets, backups go",
         {{"JConfig.ini", user9}, {"a.db", "old a"}, {"install/JConfig.ini", user10}, {"install/sub/b.html", "new b"},
          {"install/a.db", "new a"}, {"Temp/updateFile/JConfig.ini", user11}, {"Temp/updateFile/c.db", "staged"}},
         {{"JConfig.ini", user10}, {"a.db", "new a"}, {"sub/b.html", "new b"},
          {"Temp/updateFile/JConfig.ini", user11}, {"Temp/updateFile/c.db", "staged"}},
         {"更新完成!", "更新或者恢复文件完毕!"},
         {"安装包内文件旧，保留用户本地文件!"}},
        {"installer older: install emptied, staged update applied",
         {{"JConfig.ini", user10}, {"a.db", "old a"}, {"install/JConfig.ini", user9}, {"install/d/a.db", "older"},
          {"Temp/updateFile/JConfig.ini", user11}, {"Temp/updateFile/a.db", "staged a"}},
         {{"JConfig.ini", user11}, {"a.db", "staged a"}},
         {"安装包内文件旧，保留用户本地文件!", "更新文件!", "更新完成!", "更新或者恢复文件完毕!"},
         {}},
        {"leftover backup: restore only",
         {{"JConfig.ini", user9}, {"backup/a.db", "saved a"}, {"backup/sub/b.db", "saved b"}, {"a.db", "half new"},
          {"install/JConfig.ini", user10}, {"install/a.db", "new a"}},
         {{"JConfig.ini", user9}, {"a.db", "saved a"}, {"sub/b.db", "saved b"}, {"install/JConfig.ini", user10},
          {"install/a.db", "new a"}},
         {"上次更新失败，恢复更新前文件状态!", "更新或者恢复文件完毕!"},
         {"更新完成!"}},
        {"nothing staged: nothing moves",
         {{"JConfig.ini", user10}, {"a.db", "a"}},
         {{"JConfig.ini", user10}, {"a.db", "a"}},
         {"安装包内文件旧，保留用户本地文件!", "更新或者恢复文件完毕!"},
         {"更新完成!", "更新文件!"}},
        {"user description missing: installer counts as newer, the update folder is not looked at",
         {{"Temp/updateFile/JConfig.ini", user11}, {"Temp/updateFile/a.db", "staged"}},
         {{"Temp/updateFile/JConfig.ini", user11}, {"Temp/updateFile/a.db", "staged"}},
         {"更新完成!"},
         {"更新文件!"}},
        {"a journal folder named backup or install deeper in the path keeps its place",
         {{"JConfig.ini", user9}, {"install/JConfig.ini", user10}, {"install/j/backup/x.db", "x"},
          {"install/j/install/y.db", "y"}},
         {{"JConfig.ini", user10}, {"j/backup/x.db", "x"}, {"j/install/y.db", "y"}},
         {"更新完成!"},
         {}},
        {"versions compare as numbers: an installer of 9 is older than data of 10",
         {{"JConfig.ini", user10}, {"install/JConfig.ini", user9}, {"install/a.db", "older"}, {"a.db", "user"}},
         {{"JConfig.ini", user10}, {"a.db", "user"}},
         {"安装包内文件旧，保留用户本地文件!"},
         {"更新完成!"}},
    };
    for (const Case& c : cases) {
        // The cases share the same checks, so the name is what tells which one failed.
        SCOPED_TRACE(c.name);
        Reset();
        Put(ProductDir(), c.before);
        int status = -1;
        // The update runs in a process of its own, once per case, and what it prints is searched
        // for the log lines below.
        std::string out = ProgramOutput("host-manuscriptpost-probe", {"update"}, &status);
        EXPECT_EQ(status, 0);
        // Empty folders do not appear in this comparison, which is why "backup" is checked
        // separately below.
        EXPECT_EQ(Tree(ProductDir()), c.after);
        // A wanted text must end its line, hence the added line break. An unwanted one is searched
        // for without it, so it fails the case wherever it appears in the output.
        for (const auto& line : c.logged) EXPECT_NE(out.find(line + "\n"), std::string::npos) << line << "\n" << out;
        for (const auto& line : c.notLogged) EXPECT_EQ(out.find(line), std::string::npos) << line << "\n" << out;
        // The staging and backup folders themselves stay.
        EXPECT_TRUE(fs::is_directory(ProductDir() / "backup"));
    }
}

// A move that fails half way (the staged file cannot leave its folder): what was replaced is
// back in place, the target moved to "backup\" just before the failure included.
TEST(StartupUpdate, FailedMoveRestoresEveryReplacedFile) {
    Reset();
    const std::string user10 = Ini({"j_10.zip"}), user11 = Ini({"j_11.zip"});
    Put(ProductDir(), {{"JConfig.ini", user10}, {"a.db", "old a"}, {"sub/b.db", "old b"},
                       {"Temp/updateFile/JConfig.ini", user11}, {"Temp/updateFile/a.db", "new a"},
                       {"Temp/updateFile/sub/b.db", "new b"}});
    // The staged file cannot leave its folder, as a locked file cannot (the file layer's fault
    // hook: no file system needs to support locked folders, and root is held too).
    setenv("VEMO_TEST_MOVE_FAILS", "Temp/updateFile/sub/b.db", 1);
    std::string out = ProgramOutput("host-manuscriptpost-probe", {"update"});
    // Taken back before the second run below, which must not meet the fault again.
    unsetenv("VEMO_TEST_MOVE_FAILS");
    // Fatal if absent: without this line the staged update was never begun, and an unchanged tree
    // would prove nothing about restoring.
    ASSERT_NE(out.find("更新文件!"), std::string::npos) << out;
    EXPECT_EQ(out.find("更新完成!"), std::string::npos) << out;
    // Listed in name order: JConfig.ini and a.db replaced, then sub/b.db fails after its
    // target went to "backup\": all three targets are back.
    EXPECT_EQ(Tree(ProductDir()), (Files{{"JConfig.ini", user10}, {"a.db", "old a"}, {"sub/b.db", "old b"},
                                         {"Temp/updateFile/sub/b.db", "new b"}}));
    // The next start finds no backup and no staged description: nothing moves.
    out = ProgramOutput("host-manuscriptpost-probe", {"update"});
    // The first run used up the staged JConfig.ini and a.db, so sub/b.db alone is still staged. No
    // restore message here shows that the first run put the targets back itself instead of leaving
    // that to the next start.
    EXPECT_EQ(out.find("上次更新失败"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(ProductDir() / "sub/b.db"), "old b");
}

// The expected order is compared exactly, so the function must return -1, 0 or 1 and not just a
// value of the right sign. Numeric parts ignore leading zeros ("2020.1" equals "2020.01"), letters
// compare as text, and a version that goes on after an equal start is the greater ("1" before
// "1a").
TEST(StartupUpdate, VersionsCompareNumericPartsAsNumbers) {
    struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"9", "10", -1}, {"10", "9", 1}, {"2020.1", "2020.01", 0}, {"2020a", "2020b", -1},
        {"1.2", "1.10", -1}, {"", "1", -1}, {"abc", "abc", 0}, {"1", "1a", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(vemo::manuscript::CompareVersions(c.a, c.b), c.order) << c.a << " " << c.b;
    // The version runs from the first underscore to the last dot, so a later underscore and an
    // inner extension stay part of it.
    EXPECT_EQ(vemo::manuscript::DataFileVersion("jes_2020_10.db.zip"), "2020_10.db");
    EXPECT_EQ(vemo::manuscript::DataFileVersion("nounderscore.zip"), "");
}

// A bad count must neither crash nor stall the comparison. With -5 on the user's side the
// installer wins although both name j_9.zip; with a huge count the same pair is not newer. An
// installer whose count is "abc" is not newer even with j_10.zip, while one listing two files is,
// although its j_8.zip is older than the user's.
TEST(StartupUpdate, DescriptionCountsThatAreNoNumbersOrTooLarge) {
    Reset();
    struct {
        const char* user;
        const char* installer;
        bool newer;
    } cases[] = {
        {"--JES\nDB_CNT|-5\nDB_DATA_01|j_9.zip\n", "--JES\nDB_CNT|1\nDB_DATA_01|j_9.zip\n", true},
        {"--JES\nDB_CNT|99999999999\nDB_DATA_01|j_9.zip\n", "--JES\nDB_CNT|1\nDB_DATA_01|j_9.zip\n", false},
        {"--JES\nDB_CNT|1\nDB_DATA_01|j_9.zip\n", "--JES\nDB_CNT|abc\nDB_DATA_01|j_10.zip\n", false},
        {"--JES\nDB_CNT|1\nDB_DATA_01|j_9.zip\n", "--JES\nDB_CNT|2\nDB_DATA_01|j_8.zip\nDB_DATA_02|k_1.zip\n", true},
    };
    for (const auto& c : cases) {
        WriteFile(ProductDir() / "u.ini", c.user);
        WriteFile(ProductDir() / "i.ini", c.installer);
        std::wstring dir = ProductDir().wstring() + L"/";
        // The installer's description is the first argument and the user's the second; swapping
        // them would turn the answer round.
        EXPECT_EQ(vemo::manuscript::IsInstallPackageNewer(dir + L"i.ini", dir + L"u.ini"), c.newer) << c.user;
    }
}

TEST(UpdateIniFile, SectionsEntriesAndRepeatedKeys) {
    Reset();
    // One input holds the awkward forms together: an entry before any section, a Windows line end,
    // a repeated key, a line without a separator, a section with no entries and a value containing
    // the separator.
    WriteFile(ProductDir() / "x.ini", "a|before\r\n--JES\nDB_CNT|2\nDB_CNT|3\nnoise\n--Empty\n--Other\nk|v|w\n");
    CUpdateIniFile ini;
    ASSERT_EQ(ini.Load(ProductDir().wstring() + L"/x.ini"), 1);
    // The carriage return is not part of the value.
    EXPECT_EQ(ini.GetValue("", "a"), "before");
    // The first of the repeated keys wins: 2, not 3.
    EXPECT_EQ(ini.GetValue("JES", "DB_CNT"), "2");
    // Only the first "|" separates key from value; later ones belong to the value.
    EXPECT_EQ(ini.GetValue("Other", "k"), "v|w");
    // The entries ahead of the first header count as a section of their own, beside "JES" and
    // "Other".
    ASSERT_EQ(ini.Sections().size(), 3u);  // "Empty" got no entries
    // The same object is loaded again on purpose: a failed load returns 0 and also drops the
    // sections read before, so no stale values remain.
    EXPECT_EQ(ini.Load(ProductDir().wstring() + L"/missing.ini"), 0);
    EXPECT_TRUE(ini.Sections().empty());
}

}  // namespace
}  // namespace vemo::test
