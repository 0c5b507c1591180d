#pragma once
// The MFC scene of host-uiprobe (--scene mfc, 720x480): an MFC dialog made from the probe's
// dialog template 3000 (a WS_CHILD dialog filling the probe's window) with the bases and
// controls of the MFC and WTL layers, for the tests that drive them headless and on a display.
// Not for the programs' code.
//
//   1001 tab control "著录格式" / "文后参考文献" / "文中引文", each tab's page a child dialog
//        (templates 3001 to 3003) over the tab's display area, the first shown
//   1002 edit with 1003, an up-down control (UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_ARROWKEYS |
//        UDS_WRAP | UDS_SETBUDDYINT, range 0 to 10, at 5) at its right edge
//   1010 edit of a float member (DDX_Text, DDV_MinMaxFloat 0 to 100, 12.5 at first) and 1011
//        "应用", which runs UpdateData(TRUE)
//   1012 drop-down list whose items come from the dialog's initialisation data
//   1004 list box (LBS_NOTIFY, WS_HSCROLL) of items from the initialisation data, with a
//        horizontal extent of 400 pixels
//   0xE800 flat toolbar from TOOLBAR resource 142 (six buttons, 32768 to 32773, 32771 checked)
//   1005 owner-drawn fixed report list view of 8 rows measured 30 pixels high (the second row
//        selected), a header of one column
//   1006 a CScrollWindowImpl window of a 2000 x 2000 grid (lines every 50 pixels, a red
//        square at each 200-pixel crossing); a click gives it the focus (and so the wheel)
//   1007 the ActiveX test control "Vemo.UiProbeControl" (a blue box; a click fires its event 1
//        with the text "点击"), whose event the dialog's sink map takes
//   1008 a still picture (the JPEG resource 2, 40 x 30) and 1009 an animated one (the GIF
//        resource 5, 32 x 32, its first frame), both loaded by OleLoadPicture and drawn at
//        their size in pixels
//   1013 a status text showing the last event
// The --events lines: "TCN_SELCHANGE 1001 SEL", "UDN_DELTAPOS 1003 POS DELTA",
// "WM_VSCROLL 1003 POS", "LBN_DBLCLK 1004 SEL", "toolbar ID CHECKED", "event 1007 1 TEXT",
// "update 1|0 focus ID" (the focused control after the exchange). The dump, one line per control: "ID<TAB>CLASS<TAB>L,T,R,B<TAB>STATE" with the
// rectangle in the probe's client coordinates and the control's state.

#include <functional>
#include <string>

#include "Platform/Window/Window.h"

namespace vemo::platform::controls {

// Makes the scene's dialog in the parent's client area; false when it cannot be made.
bool CreateMfcScene(HWND parent);
void DrawMfcSceneGround(HDC dc, const RECT& client);
// Where the scene writes its event lines.
void SetMfcSceneEventWriter(std::function<void(const std::string&)> writer);
std::string MfcSceneDump(HWND parent);

}  // namespace vemo::platform::controls
