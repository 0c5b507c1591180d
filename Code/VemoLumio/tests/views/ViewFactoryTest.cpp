// The view factory's table over every view type, as the test host prints it.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/TestSupport.h"

TEST(ViewFactory, CreateViewMakesTheBuiltViewsForTheirTypesAndNothingElse) {
    // Types outside the table and the views of later work give an empty pointer.
    const std::map<int, std::string> made = {
        {0, "View::CViewSplitLiterature"}, {1, "View::CViewLiteratureList"},     {2, "View::CViewRecycleLiterature"}, {3, "View::CViewNoteList"},
        {4, "View::CViewThesisProposalList"}, {5, "View::CViewRecycleNotes"}, {6, "View::CViewRecycleVun"},
        {7, "View::CViewVunRoot"}, {8, "View::CViewCitationSearch"}, {9, "View::CViewRecycleRoot"},
        {13, "View::CViewNoteList"}, {14, "View::CViewVunClosed"}, {15, "View::CViewGlobalSearch"}, {16, "View::CViewGlobalSearch"}};
    for (int type = -1; type <= 17; ++type) {
        int status = -1;
        const std::string out = vemo::test::ProgramOutput("host-vemolumio-views", {"--view-type", std::to_string(type)}, &status);
        ASSERT_EQ(status, 0) << type;
        const std::string last = out.substr(out.rfind('\n', out.size() - 2) + 1);
        EXPECT_EQ(last, (made.count(type) ? made.at(type) : "empty") + "\n") << type;
    }
}
