#pragma once
// Test scenes of the drawing layer: fixed pictures drawn through the public calls, shown by
// vemo-uiprobe (--scene shapes, --scene text) so that the headless and the displayed pixels
// can be compared. Not for the programs' code.

#include "Platform/Gdi/Gdi.h"

namespace vemo::platform::gdi {

// Every pen style, PS_INSIDEFRAME rectangles, lines in eight directions, round rectangles,
// polygons, regions under a shifted viewport, themed parts with and without themes.
void DrawShapesScene(HDC dc, const RECT& client);
// DrawTextW in its flag combinations with "微软雅黑", "宋体", "Arial" and "Tahoma" at -12 and
// 16: Chinese and mixed lines, prefixes, ellipses, breaking, alignment.
void DrawTextScene(HDC dc, const RECT& client);

}  // namespace vemo::platform::gdi
