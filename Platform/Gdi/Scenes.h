#pragma once
// Test scenes of the drawing layer: fixed pictures drawn through the public calls, shown by
// host-uiprobe (--scene shapes, --scene text, --scene images) so that the headless and the displayed pixels
// can be compared. Not for the programs' code.

#include "Platform/Gdi/Gdi.h"

namespace vemo::platform::gdi {

// Every pen style, PS_INSIDEFRAME rectangles, lines in eight directions, round rectangles,
// polygons, regions under a shifted viewport, themed parts with and without themes.
void DrawShapesScene(HDC dc, const RECT& client);
// DrawTextW in its flag combinations with "微软雅黑", "宋体", "Arial" and "Tahoma" at -12 and
// 16: Chinese and mixed lines, prefixes, ellipses, breaking, alignment.
void DrawTextScene(HDC dc, const RECT& client);

// Pictures of the program's own resources (png 1, a 30x30 nine-grid; jpeg 2; png 3 with
// alpha; bmp 4 with a magenta key) drawn nine-gridded, stretched, alpha-blended over a pattern
// and colour-keyed, then the system icons and a row of an image list.
void DrawImagesScene(HDC dc, const RECT& client);

}  // namespace vemo::platform::gdi
