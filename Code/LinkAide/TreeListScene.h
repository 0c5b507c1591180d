#pragma once
// host-linkaide-select --scene treelist [--rows N]: a window "TreeList" (client area 700 x 300 at
// 100,100) filled by a CTreeListView with the chooser's five columns ("分类/题名" 240, "作者"
// 100, "来源" 170, "类型" 60, "出版年" 80) and generated rows: two units, each with a folder
// holding a sub-folder; the N records (default 12) dealt out to the four folders in turn
// ("题名 K" with authors, source, type and year; every third title long), the units expanded.
// Run until the window closes or its UI script ends; --snap FILE.png writes the client area
// last. Exit 0; 1 when the window cannot be made.

#include <string>

struct TreeListSceneOptions {
    std::string snap;
    long rows = 12;
};

int RunTreeListScene(const TreeListSceneOptions& options);
