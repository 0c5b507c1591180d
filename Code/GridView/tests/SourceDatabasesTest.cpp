// The source database names, through host-gridview-fields dbname (the table as the library's file
// carries it) and in process.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Code/GridView/SourceDatabases.h"
#include "Code/GridView/tests/ListFixture.h"
#include "tests/support/TestSupport.h"

using gridview_test::Fields;
using gridview_test::Lines;

// Checks the table of source databases by running a console host that prints tab-separated rows of
// five fields, and by two direct lookups. The first test asks for the whole table and tallies its
// columns, so a lost, added or changed row shows up in a count. The second asks for single codes
// and compares the whole printed line.
TEST(SourceDatabases, TheTableHoldsNinetyRowsOfTheirKinds) {
    int status = -1;
    const auto rows = Lines(vemo::test::ProgramOutput("host-gridview-fields", {"dbname", "--all"}, &status));
    ASSERT_EQ(status, 0);
    ASSERT_EQ(rows.size(), 90u);
    std::map<std::string, int> lcids, types;
    int noEnglish = 0, fourLetters = 0;
    for (const auto& line : rows) {
        const auto f = Fields(line);
        ASSERT_EQ(f.size(), 5u) << line;
        // This row has a one-character key and no names, so it is compared whole and skipped. The
        // tallies below therefore add up to 89, not 90.
        if (f[0] == "3") {
            EXPECT_EQ(f, (std::vector<std::string>{"3", "", "", "4", "2052"}));
            continue;
        }
        ASSERT_EQ(f[0].size(), 4u) << line;
        bool upper = true;
        for (char c : f[0]) upper = upper && c >= 'A' && c <= 'Z';
        EXPECT_TRUE(upper) << line;
        fourLetters += upper;
        EXPECT_FALSE(f[2].empty()) << line;
        ++lcids[f[4]];
        ++types[f[3]];
        noEnglish += f[1].empty();
    }
    EXPECT_EQ(fourLetters, 89);
    EXPECT_EQ(lcids, (std::map<std::string, int>{{"2052", 17}, {"1033", 72}}));
    EXPECT_EQ(types, (std::map<std::string, int>{
                         {"5", 59}, {"1", 10}, {"4", 4}, {"3", 4}, {"8", 4}, {"9", 3}, {"7", 3}, {"11", 2}}));
    EXPECT_EQ(noEnglish, 9);
}

TEST(SourceDatabases, CodesAreFoundByTheirFirstFourLettersInUpperCase) {
    struct Case {
        std::string code;
        std::string row;  // the printed line
    };
    // A lookup cuts the code to four letters and raises their case, so "cmfdTEMP" finds CMFD. A
    // code without a row, such as "xyzw1" or the too short "CJF", comes back uncut and in its own
    // case as code and both names, with type 7 and 2052.
    const Case cases[] = {
        {"CJFD", "CJFD\tChina Academic Journals Full-text Database\t中国学术期刊网络出版总库\t5\t2052"},
        {"cjfd", "CJFD\tChina Academic Journals Full-text Database\t中国学术期刊网络出版总库\t5\t2052"},
        {"CDFD2019", "CDFD\tChina Doctoral Dissertations Full-text Database\t中国博士学位论文全文数据库\t3\t2052"},
        {"cmfdTEMP", "CMFD\tChina Master's Theses Full-text Database\t中国优秀硕士学位论文全文数据库\t3\t2052"},
        {"3", "3\t\t\t4\t2052"},
        {"3X", "3X\t3X\t3X\t7\t2052"},
        {"xyzw1", "xyzw1\txyzw1\txyzw1\t7\t2052"},
        {"CJF", "CJF\tCJF\tCJF\t7\t2052"},
        {"", "\t\t\t7\t2052"},
    };
    for (const Case& c : cases) {
        int status = -1;
        const std::string out = vemo::test::ProgramOutput("host-gridview-fields", {"dbname", c.code}, &status);
        EXPECT_EQ(status, 0) << c.code;
        EXPECT_EQ(out, c.row + "\n") << c.code;
    }
    // In process the same, from any thread's first call.
    EXPECT_EQ(GridView::LookupSourceDatabase(L"ccnd2020").chineseName, L"中国重要报纸全文数据库");
    EXPECT_EQ(GridView::LookupSourceDatabase(L"Cpfd").literatureType, L"4");
}
