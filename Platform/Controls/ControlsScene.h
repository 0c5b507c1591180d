#pragma once
// The controls scene of host-uiprobe (--scene controls, 640x480): the standard controls with
// their ids, for the tests that drive them headless and on a display. Not for the programs'
// code.
//
//   1 default push button "确定" (its tooltip "确定" after the initial delay, below the cursor)
//   2 auto check box "自动保存"
//   3, 4 auto radio buttons "列表" / "卡片" (one group, 3 checked)
//   5 drop-down-list combo box of "题录", "全文", "笔记" (the first chosen)
//   6 report list view (check boxes, full-row selection, grid lines) of 3 columns and 5 rows;
//     its third row drawn on RGB(255, 236, 200) through custom draw
//   7 tree view with buttons and label editing: "我的文献" (expanded) with "专题一" (holding
//     "子专题") and "专题二", then "回收站"; edited labels are taken
//   8 progress bar at 50 %             9 trackbar 25..500 at 100
//   10 SysLink "见 在线手册" (the link's id "help", URL https://example.org/help);
//   11 static text "就绪"
//   12 flat list-style toolbar: "新建" (200), "导入" (201, a split drop-down), a separator,
//      "同步" (202, a check button); its clicks are "WM_COMMAND id 0", a drop-down
//      "WM_NOTIFY 12 -710 id"
// Control rectangles are kControlsSceneRects' (client coordinates of the window).

#include <string>

#include "Platform/Window/Window.h"

namespace vemo::platform::controls {

struct SceneControl {
    int id;
    RECT rect;
};
extern const SceneControl kControlsSceneRects[];
extern const int kControlsSceneCount;

// Creates the controls in the parent's client area. False when one cannot be made.
bool CreateControlsScene(HWND parent);
// Paints the ground around the controls.
void DrawControlsSceneGround(HDC dc, const RECT& client);
// The --events line of a message the scene's window receives from its controls
// ("WM_COMMAND id code", "WM_NOTIFY id code [item]", "WM_HSCROLL id code pos",
// "WM_INITMENUPOPUP index", "tooltip TEXT X,Y" with the tip's screen position), else empty.
std::string ControlsSceneEvent(HWND parent, UINT message, WPARAM wParam, LPARAM lParam);
// The scene's answers to its controls (custom draw, taking edited tree labels) and the popup
// menu a right click anywhere opens (ids 100..103, 102 grey, 103 checked, and a submenu
// "导出" of 110 and 111); true when the message was one of them. *line is set to the event
// line to write ("menu ID", 0 when dismissed); choosing 100 ("打开") asks in a message box
// (caption "文献", MB_YESNOCANCEL | MB_ICONQUESTION) and adds its answer ("menu 100 box 7").
bool ControlsSceneAnswer(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result, std::string* line);
// The dump, one line per control: "id<TAB>state" (check state, position...).
std::string ControlsSceneDump(HWND parent);

}  // namespace vemo::platform::controls
