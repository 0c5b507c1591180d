// New folders named in the tree's editor from the main window on a display, as a user names
// them: a name with "/" is refused with one message and the folder keeps its name; a name
// typed and then given up with Escape leaves the folder's name as it was.
#include <gtest/gtest.h>

#include <set>

#include "Code/VemoLumio/tests/frame/SeededFrame.h"

using namespace frame_test;
namespace fs = std::filesystem;

TEST_F(SeededFrame, OnADisplayTheTreesEditorRefusesOnceAndEscapeKeepsTheName) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path dir = vemo::test::Root() / "shown";
    fs::create_directories(dir);
    // 新建文献夹 of the toolbar (at (138, 55) while a folder is chosen) opens the new folder's
    // name in the editor, all of it selected.
    WalkShown(dir, "wait 1000\nclick 138 55\nwait 1000\ntype a/b\nkey return\nwait 800\n"
                   "click 138 55\nwait 1000\ntype 别的名字\nkey escape\nwait 800\n");
    const std::string trace = vemo::test::ReadFile(dir / "trace.txt");
    size_t boxes = 0;
    for (size_t at = trace.find("messagebox\t"); at != std::string::npos; at = trace.find("messagebox\t", at + 1)) ++boxes;
    EXPECT_EQ(boxes, 1u) << trace;
    EXPECT_NE(trace.find("名称不能包含"), std::string::npos) << trace;
    std::set<std::wstring> guids;
    ASSERT_EQ(sb().GetAllSubCategorys(guids, unit, unit, kUser, 0, 1), 0);
    std::multiset<std::string> names;
    for (const std::wstring& g : guids) {
        std::shared_ptr<SLiteratureFolder> f;
        if (g != unit && sb().GetCategoryInfo(f, unit, kUser, g, -1) == 0 && f) names.insert(U(f->sCategoryName));
    }
    // The seeded folder and the two new ones, each with the name it was made with (the second
    // made in the first, which the tree chose, and so numbered in it from 1 again).
    EXPECT_EQ(names, (std::multiset<std::string>{"文献夹", "新建文献夹1", "新建文献夹1"}));
}
