// The view factory's table over every view type, as the test host prints it.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestSupport.h"

TEST(ViewFactory, CreateViewMakesTheListAndReadingViewsForTheirTypesAndNothingElseYet) {
    // Types outside the table and the views of later work give an empty pointer.
    for (int type = -1; type <= 17; ++type) {
        int status = -1;
        const std::string out = vemo::test::ProgramOutput("vemolumio-views", {"--view-type", std::to_string(type)}, &status);
        ASSERT_EQ(status, 0) << type;
        const std::string last = out.substr(out.rfind('\n', out.size() - 2) + 1);
        const char* made = type == 0    ? "View::CViewSplitLiterature\n"
                           : type == 1  ? "View::CViewLiteratureList\n"
                           : type == 7  ? "View::CViewVunRoot\n"
                           : type == 14 ? "View::CViewVunClosed\n"
                                        : "empty\n";
        EXPECT_EQ(last, made) << type;
    }
}
