#pragma once
// The rows scene of host-uiprobe (--scene rows, 640x480): a report list view of 100 rows
// (id 21, at 20,20 to 310,460, two columns) and a tree view of 100 items (id 22, at 330,20 to
// 620,460, the tenth with three children, expanded), each with its vertical scroll bar, for
// tests that scroll them by the mouse headless and on a display.

#include <string>

#include "Platform/Window/Window.h"

namespace vemo::platform::controls {

constexpr RECT kRowsSceneList{20, 20, 310, 460}, kRowsSceneTree{330, 20, 620, 460};

// Creates both controls in the parent's client area. False when one cannot be made.
bool CreateRowsScene(HWND parent);
// The dump: "21<TAB>top row<TAB>bar position<TAB>page" and "22<TAB>index of the first shown
// item<TAB>bar position<TAB>page".
std::string RowsSceneDump(HWND parent);

// The wide tree scene of host-uiprobe (--scene widetree, 640x480): a tree view (id 23, at
// 20,20 to 320,220 with a border) of five items whose widest label, the expanded second item's
// child, reaches past the tree, so that it shows its horizontal bar, for tests that scroll the
// labels across by the mouse headless and on a display; beside it a report list (id 24, at
// 340,20 to 620,220 with a border) of three rows whose three columns of 150 pixels are wider
// than the list, so that it shows its horizontal bar, for tests that scroll the columns across.
constexpr RECT kWideTreeScene{20, 20, 320, 220}, kWideListScene{340, 20, 620, 220};
bool CreateWideTreeScene(HWND parent);
// The dump: "23<TAB>left edge of the widest label<TAB>bar position<TAB>page<TAB>bar maximum",
// then "24<TAB>left edge of the first row's second column<TAB>bar position<TAB>page<TAB>bar
// maximum".
std::string WideTreeSceneDump(HWND parent);

}  // namespace vemo::platform::controls
