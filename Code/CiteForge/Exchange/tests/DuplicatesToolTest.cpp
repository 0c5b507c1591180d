// citeforge-exchange duplicates on reference files: a file holding its records twice gives
// every record in exactly one group of two; conditions and arguments that are wrong are
// refused.

#include <gtest/gtest.h>

#include <sstream>

#include "Code/CiteForge/Exchange/tests/ExchangeTestSupport.h"

using namespace exchange_test;

namespace {

// Turns the tool's output into number lists, one for each group line, in printed order. The line
// starting with "groups " goes to *summary instead, so "1 2\ngroups 1 records 2\n" gives {{1, 2}}
// and the summary "groups 1 records 2". Without such a line *summary keeps what the caller put in
// it.
std::vector<std::vector<int>> Groups(const std::string& out, std::string* summary) {
    std::vector<std::vector<int>> groups;
    for (const auto& line : Lines(out)) {
        if (line.rfind("groups ", 0) == 0) {
            *summary = line;
            continue;
        }
        std::istringstream in(line);
        std::vector<int> g;
        // Stops at the first thing that is no number. A line that starts with other text still
        // adds a group, an empty one, so stray output shows up in the group count.
        for (int n; in >> n;) g.push_back(n);
        groups.push_back(g);
    }
    return groups;
}

TEST(DuplicatesTool, AFileImportedTwiceGivesEveryRecordInOneGroupOfTwo) {
    for (const char* name : {"sciencedirect.ris", "dblp.bib", "jabref.bib"}) {
        const std::string text = vemo::test::ReadFile(Data(name));
        const std::wstring wide = W(text);
        // The record count comes from the reader called in this process, so what is expected does
        // not depend on the tool under test.
        const size_t n = ReadText(wide, DetectTextFormat(wide)).vecLiterature.size();
        ASSERT_GE(n, 2u) << name;
        vemo::test::TempDir tmp("dupes");
        const auto twice = tmp.path() / name;
        // The line end between the copies keeps the last line of the first from running into the
        // first line of the second.
        vemo::test::WriteFile(twice, text + "\n" + text);
        for (const char* conditions : {"title", "title,authors,year", "title,authors,year,type"}) {
            SRun run = RunTool({"duplicates", "--conditions", conditions, twice.string()});
            ASSERT_EQ(run.status, 0) << run.err;
            std::string summary;
            auto groups = Groups(run.out, &summary);
            // Fatal, because the loop below indexes groups up to n.
            ASSERT_EQ(groups.size(), n) << name << " " << conditions << "\n" << run.out;
            for (size_t i = 0; i < n; ++i) {
                // Records are numbered from 1 in file order and the copy of a record stands n
                // places later: with n = 3 the groups are 1 4, 2 5 and 3 6. This also needs
                // fixtures in which no two different records share a title.
                EXPECT_EQ(groups[i], (std::vector<int>{int(i + 1), int(i + 1 + n)})) << name << " " << conditions;
            }
            EXPECT_EQ(summary, "groups " + std::to_string(n) + " records " + std::to_string(2 * n));
        }
    }
}

TEST(DuplicatesTool, RecordsWithoutTheComparedFieldAreNoGroup) {
    vemo::test::TempDir tmp("dupes");
    const auto file = tmp.path() / "three.ris";
    // Two records without a year and one with: by year nothing agrees; by title the two
    // "Deep Learning" records do, whatever their letter case.
    vemo::test::WriteFile(file,
                          "TY  - JOUR\nTI  - Deep Learning\nAU  - Smith, John\nER  - \n"
                          "TY  - JOUR\nTI  - deep learning\nAU  - John Smith\nER  - \n"
                          "TY  - JOUR\nTI  - Other\nAU  - Doe, Jane\nPY  - 2020\nER  - \n");
    SRun run = RunTool({"duplicates", "--conditions", "year", file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // A value absent on both sides does not count as agreement. Finding nothing is still a
    // success, with the summary line printed.
    EXPECT_EQ(run.out, "groups 0 records 0\n");
    // "Smith, John" and "John Smith" have to compare as the same author for this group to form.
    run = RunTool({"duplicates", "--conditions", "title,authors", file.string()});
    EXPECT_EQ(run.out, "1 2\ngroups 1 records 2\n");
}

TEST(DuplicatesTool, WrongArgumentsAreRefused) {
    // A real, readable file, so that a refusal comes from the arguments and not from the source.
    const std::string file = Data("sciencedirect.ris").string();
    struct SCase {
        std::vector<std::string> args;
        int status;
    };
    // Status 1 stands for a command line of the wrong shape, status 2 for a well-formed one whose
    // conditions or file cannot be used.
    const SCase cases[] = {
        {{"duplicates", file}, 1},                                                 // no conditions
        {{"duplicates", "--conditions", "title"}, 1},                              // no source
        {{"duplicates", "--conditions", "title", "--folders", file}, 1},           // folders need the server
        {{"duplicates", "--conditions", "title", "--unit", "G", file}, 1},         // a unit needs a user
        {{"duplicates", "--conditions", "title", "--user", "u", file}, 1},         // both sources
        {{"duplicates", "--conditions", "title", "--colour", "red", file}, 1},     // unknown option
        {{"duplicates", "--conditions", "title,colour", file}, 2},                 // unknown condition
        {{"duplicates", "--conditions", "", file}, 2},
        {{"duplicates", "--conditions", "title", "/no/such/file.ris"}, 2},
    };
    for (const auto& c : cases) {
        SRun run = RunTool(c.args);
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(run.status, c.status) << joined << run.err;
        // A refused call leaves standard output empty, so a caller cannot take a partial listing
        // for a result.
        EXPECT_TRUE(run.out.empty()) << joined;
    }
}

}  // namespace
