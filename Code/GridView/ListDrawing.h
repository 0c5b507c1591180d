#pragma once
// Drawing helpers of the library's lists, over GDI+. Failures stay in the GDI+ objects (their
// last status); nothing is reported.

#include <functional>

#include "Header/GridView/RoundRectPath.h"
#include "Platform/Gdi/GdiPlus.h"
#include "Platform/Windows.h"

namespace GridView {

// A glossy bar in the rectangle: its inside (one pixel in) filled top to bottom with c0 at
// the top, c1 halfway, c2 at 80 % and white at the bottom, the upper half of the inside
// lightened from 60 % to 20 % white, framed by the border colour and, inside it, white.
void DrawGlassBar(Gdiplus::Graphics& graphics, Gdiplus::ARGB c0, Gdiplus::ARGB c1, Gdiplus::ARGB c2,
                  Gdiplus::ARGB border, const Gdiplus::RectF& rect);

// WM_PAINT through a memory context of the client size: `draw` paints into it, then it is
// copied to the window at once (nothing is drawn for an empty client area).
void PaintBuffered(HWND hwnd, const std::function<void(HDC)>& draw);

}  // namespace GridView
