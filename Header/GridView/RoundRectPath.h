#pragma once
// The rounded rectangle of the list controls' glyphs and bars, as a GDI+ path figure; shared by
// the list library and the literature chooser's tree list.

#include "Platform/Gdi/GdiPlus.h"

namespace GridView {

// Adds one closed figure to the path: the rectangle (x, y, w, h) with corners of radius r, four
// 90-degree arcs joined by straight edges (r = 0: a plain rectangle). With `bottomCorners`
// false only the top corners are rounded (the gloss over the upper half of a box).
inline void AddRoundRectPath(Gdiplus::GraphicsPath& path, int r, float x, float y, float w, float h,
                             bool bottomCorners = true) {
    const float d = 2.0f * static_cast<float>(r), rf = static_cast<float>(r);
    const float rb = bottomCorners ? rf : 0.0f;
    path.StartFigure();
    if (r > 0) path.AddArc(x, y, d, d, 180, 90);
    path.AddLine(x + rf, y, x + w - rf, y);
    if (r > 0) path.AddArc(x + w - d, y, d, d, 270, 90);
    path.AddLine(x + w, y + rf, x + w, y + h - rb);
    if (r > 0 && bottomCorners) path.AddArc(x + w - d, y + h - d, d, d, 0, 90);
    path.AddLine(x + w - rb, y + h, x + rb, y + h);
    if (r > 0 && bottomCorners) path.AddArc(x, y + h - d, d, d, 90, 90);
    path.AddLine(x, y + h - rb, x, y + rf);
    path.CloseFigure();
}

}  // namespace GridView
