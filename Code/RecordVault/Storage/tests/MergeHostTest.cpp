// The merge host as a program of its own: each run starts the database below the root, merges
// a file of downloaded records and ends, so what one run wrote is what the next finds.
// (These tests never start the storage in their own process: the host must get the folder.)

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Code/RecordVault/Storage/tests/support/StorageHarness.h"
#include "Code/RecordVault/Storage/tests/support/StorageTestConfig.h"
#include "Platform/System/Sync.h"
#include "tests/support/TestSupport.h"

namespace {

struct HostRun {
    int status = -1;
    std::map<std::string, std::string> codes;  // key -> code, of the record lines
    std::vector<std::string> order;            // keys in the printed order
    std::string conflicts, result;
};

class MergeHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (storage_test::IsRemote()) GTEST_SKIP() << "the host runs the embedded server only";
        storage_test::WriteTestMyIni();
    }
    HostRun Run(const std::string& kind, const std::string& lines, const std::string& user = "u1") {
        std::string file = (vemo::test::Root() / ("in-" + std::to_string(++files) + ".jsonl")).string();
        vemo::test::WriteFile(file, lines);
        return Parse(vemo::test::ProgramOutput("recordvault-merge", {"--user", user, "--kind", kind, "--note-pause", "0", file},
                                               &last));
    }
    HostRun Parse(const std::string& out) {
        HostRun r;
        r.status = last;
        std::istringstream in(out);
        std::string a, b;
        while (in >> a >> b) {
            if (a == "conflicts")
                r.conflicts = b;
            else if (a == "result")
                r.result = b;
            else {
                r.codes[a] = b;
                r.order.push_back(a);
            }
        }
        return r;
    }
    std::vector<std::string> Units(const std::string& user = "u1") {
        std::string out = vemo::test::ProgramOutput("recordvault-merge", {"--user", user, "--units"}, &last);
        EXPECT_EQ(last, 0) << out;
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    int files = 0;
    int last = -1;
};

}  // namespace

TEST_F(MergeHostTest, RunsMergeIntoTheSameDatabase) {
    HostRun r = Run("literature",
                    "{\"literature_id\":\"L1\",\"title\":\"it's \\\\ \\\"q\\\" 文献 \xF0\x9F\x93\x9A\","
                    "\"server_modify_time\":\"2026-01-01 10:00:00\",\"download_num\":3}\n"
                    "{\"literature_id\":\"L2\",\"title\":\"two\"}\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.order, (std::vector<std::string>{"L1", "L2"}));
    EXPECT_EQ(r.codes["L1"], "0");
    EXPECT_EQ(r.conflicts, "0");
    EXPECT_EQ(r.result, "0");
    // The next run finds them: the same time is kept, a copy without a time is written.
    r = Run("literature",
            "{\"literature_id\":\"L1\",\"title\":\"again\",\"server_modify_time\":\"2026-01-01T10:00:00\"}\n"
            "{\"literature_id\":\"L2\",\"title\":\"two\"}\n");
    EXPECT_EQ(r.codes["L1"], "7");
    EXPECT_EQ(r.codes["L2"], "2");

    // Units across runs keep one chain.
    r = Run("unit", "{\"vun_id\":\"A\",\"vun_name\":\"a\"}\n{\"vun_id\":\"B\",\"vun_name\":\"b\"}\n"
                    "{\"vun_id\":\"R\",\"vun_name\":\"r\",\"is_recycled\":1}\n");
    EXPECT_EQ(r.result, "0");
    EXPECT_EQ(r.codes["R"], "1");
    EXPECT_EQ(Units(), (std::vector<std::string>{"A Unit", "B A", "R B"}));
    r = Run("unit", "{\"vun_id\":\"A\",\"vun_name\":\"a\",\"is_removed\":1}\n{\"vun_id\":\"C\",\"vun_name\":\"c\"}\n");
    EXPECT_EQ(r.codes["A"], "5");
    EXPECT_EQ(Units(), (std::vector<std::string>{"B Unit", "C B", "R C"}));
    // Another user sees none of them.
    EXPECT_TRUE(Units("u2").empty());

    // Notes: a conflict is counted.
    r = Run("note", "{\"note_id\":\"N1\",\"title\":\"t\",\"server_modify_time\":\"2026-01-01 10:00:00\"}\n");
    EXPECT_EQ(r.codes["N1"], "0");
}

TEST_F(MergeHostTest, BadInputIsRefusedWholeAndUnknownKindsToo) {
    const std::string good = "{\"literature_id\":\"G\",\"title\":\"good\"}\n";
    struct Case {
        const char* kind;
        std::string lines;
    } cases[] = {
        {"literature", good + "{\"title\":\"no key\"}\n"},
        {"literature", good + "{\"literature_id\":\"T\",\"server_modify_time\":\"soon\"}\n"},
        {"literature", good + "{\"literature_id\":\"X\",\"no_such_column\":\"1\"}\n"},
        {"literature", good + "not json\n"},
        {"literature", ""},
        {"unit", "{\"vun_name\":\"no key\"}\n"},
        {"label", ""},
        {"shelves", good},
    };
    for (const Case& c : cases) {
        HostRun r = Run(c.kind, c.lines);
        EXPECT_EQ(r.result, "20001f77") << c.kind << ": " << c.lines;
        EXPECT_NE(r.status, 0);
    }
    // Nothing of the good record was written.
    EXPECT_EQ(Run("literature", good).codes["G"], "0");
}

TEST_F(MergeHostTest, RefusesWhileTheDataServerRuns) {
    HANDLE running = CreateMutexW(nullptr, TRUE, L"Global\\RecordVault.exe");
    ASSERT_NE(running, nullptr);
    HostRun r = Run("literature", "{\"literature_id\":\"L1\"}\n");
    EXPECT_EQ(r.result, "20001f7c");
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(r.codes.empty());
    CloseHandle(running);
}
