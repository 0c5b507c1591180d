// A database left at each older schema version is brought to the newest by the data server's
// start through a new data folder (the old one moved aside), with the columns and indexes of
// a fresh one (as information_schema tells them) and every row it had.

#include <signal.h>

#include <filesystem>
#include <sstream>

#include "Code/RecordVault/Server/tests/support/ServerFixture.h"

using namespace recordvault_test;

namespace {

std::vector<std::string> LinesOf(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

// The one difference the schema documents: a file_size column added by step 2 has the default
// 0, a created one NULL (the default is the seventh field of a column line).
std::string Documented(const std::string& line, int fromVersion) {
    if (fromVersion >= 2 || line.rfind("column|adjunct_info|file_size|", 0) != 0) return line;
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, '|');) fields.push_back(f);
    EXPECT_EQ(fields.size() > 6 ? fields[6] : "", "0") << line;
    if (fields.size() > 6) fields[6] = "NULL";
    std::string out;
    for (size_t k = 0; k < fields.size(); ++k) out += (k ? "|" : "") + fields[k];
    return out;
}

}  // namespace

class Upgrade : public QuickServerTest, public ::testing::WithParamInterface<int> {
protected:
    bool StartsOnEmptyRoot() const override { return true; }
};

TEST_P(Upgrade, BringsTheDatabaseToTheFreshSchema) {
    const int version = GetParam();
    const std::string fresh = Root() + "/fresh-schema.txt";
    const std::string upgraded = Root() + "/upgraded-schema.txt";
    const std::string tool = Program("host-recordvault-schema");
    ASSERT_EQ(vemo::test::RunProgram(tool, {"prepare", std::to_string(version), fresh, "40"}), 0);
    const std::string rowsBefore = Root() + "/rows-before.txt", rowsAfter = Root() + "/rows-after.txt";
    ASSERT_EQ(vemo::test::RunProgram(tool, {"checksum", rowsBefore}), 0);

    ChildProcess server;
    ASSERT_TRUE(StartReady(server));
    FrameClient c;
    ASSERT_TRUE(Connect(c));
    EXPECT_TRUE(c.Ping(1));
    server.Signal(SIGTERM);
    ASSERT_NE(server.Wait(kDeadline), -1);
    ASSERT_EQ(vemo::test::RunProgram(tool, {"describe", upgraded}), 0);
    const std::string data = Root() + "/User/Documents/Vemo Lumio/vunlibrary/data";
    EXPECT_TRUE(std::filesystem::exists(data + "_upgrade/zy/litera_info.ibd"));

    // Every row of the old tables, over their old columns.
    ASSERT_EQ(vemo::test::RunProgram(tool, {"checksum", rowsAfter, rowsBefore}), 0);
    std::vector<std::string> rows = LinesOf(vemo::test::ReadFile(rowsBefore), "sum|");
    std::erase_if(rows, [](const std::string& l) { return l.rfind("sum|db_version|", 0) == 0; });
    ASSERT_FALSE(rows.empty());
    std::vector<std::string> kept = LinesOf(vemo::test::ReadFile(rowsAfter), "sum|");
    std::erase_if(kept, [](const std::string& l) { return l.rfind("sum|db_version|", 0) == 0; });
    EXPECT_EQ(kept, rows);

    const std::string before = vemo::test::ReadFile(fresh), after = vemo::test::ReadFile(upgraded);
    for (const char* kind : {"column|", "index|", "version|"}) {
        std::vector<std::string> want = LinesOf(before, kind), got = LinesOf(after, kind);
        for (std::string& line : got) line = Documented(line, version);
        ASSERT_FALSE(want.empty()) << kind;
        EXPECT_EQ(got, want) << kind;
    }
    EXPECT_EQ(LinesOf(after, "version|"), std::vector<std::string>{"version|1|9"});

    if (version < 7) {
        // Step 7 chained each user's units: outside the recycle bin newest first, then the
        // recycled ones, the first after "Unit".
        EXPECT_EQ(LinesOf(after, "unit|"), (std::vector<std::string>{"unit|u1|A|Unit", "unit|u1|B|TempRead",
                                                                        "unit|u1|C|A", "unit|u1|TempRead|C",
                                                                        "unit|u2|D|Unit"}));
    }
}

INSTANTIATE_TEST_SUITE_P(FromVersion, Upgrade, ::testing::Range(0, 9),
                         [](const ::testing::TestParamInfo<int>& i) { return "V" + std::to_string(i.param); });
