/*
 * Paints vertical colour blends one pixel row at a time and gives windows a buffered WM_PAINT.
 * DrawGlassBar lays an opaque or translucent body, a translucent gloss and two frames over each
 * other, in that order, since each covers part of the one before. Its blends come from
 * FillVertical, which asks Blend for the colour of each row.
 */
#include "Code/GridView/ListDrawing.h"

#include <algorithm>
#include <cmath>

namespace GridView {

namespace {

using Gdiplus::ARGB;

ARGB Mix(ARGB a, ARGB b, double t) {
    const auto channel = [&](int shift) {
        const double x = ((a >> shift) & 0xFF) * (1 - t) + ((b >> shift) & 0xFF) * t;
        return static_cast<ARGB>(std::lround(std::clamp(x, 0.0, 255.0))) << shift;
    };
    return channel(24) | channel(16) | channel(8) | channel(0);
}

// The colour of a vertical blend at position t (0 top, 1 bottom) through its stops.
ARGB Blend(const ARGB* colours, const float* positions, int n, double t) {
    // Positions must ascend. The early return and the loop order ensure that t lies above
    // positions[i - 1] when stop i is taken, so the divisor is never zero. With stops 0, 0.5, 0.8
    // and 1, t 0.65 falls to i = 2 and gives (0.65 - 0.5) / 0.3, an even mix of the second and
    // third colours.
    if (t <= positions[0]) return colours[0];
    for (int i = 1; i < n; ++i)
        if (t <= positions[i]) return Mix(colours[i - 1], colours[i], (t - positions[i - 1]) / (positions[i] - positions[i - 1]));
    return colours[n - 1];
}

// Fills the rectangle row by row with the blend of the gradient rectangle (top, height).
void FillVertical(Gdiplus::Graphics& g, const Gdiplus::RectF& fill, float top, float height, const ARGB* colours,
                  const float* positions, int n) {
    if (fill.Width <= 0 || fill.Height <= 0 || height <= 0) return;
    const int y0 = static_cast<int>(std::floor(fill.Y)), y1 = static_cast<int>(std::ceil(fill.Y + fill.Height));
    for (int y = y0; y < y1; ++y) {
        // The colour is taken at the middle of the row. With top 10 and height 20, row 11 gets
        // (11.5 - 10) / 20 = 0.075. Rows outside the gradient rectangle get an end colour.
        const double t = (y + 0.5 - top) / height;
        Gdiplus::SolidBrush brush{Gdiplus::Color(Blend(colours, positions, n, t))};
        g.FillRectangle(&brush, fill.X, static_cast<float>(y), fill.Width, 1.0f);
    }
}

}  // namespace

void DrawGlassBar(Gdiplus::Graphics& graphics, ARGB c0, ARGB c1, ARGB c2, ARGB border, const Gdiplus::RectF& rect) {
    const Gdiplus::SmoothingMode saved = graphics.GetSmoothingMode();
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    const float x = rect.X, y = rect.Y, w = rect.Width, h = rect.Height;
    const Gdiplus::RectF inset(x + 1, y + 1, w - 2, h - 2), top(x + 1, y + 1, w - 2, (h - 2) / 2);
    // The body: four stops over the whole rectangle.
    const ARGB body[] = {c0, c1, c2, 0xFFFFFFFF};
    const float stops[] = {0.0f, 0.5f, 0.8f, 1.0f};
    // The blend is measured over the full height while only the inset is filled, so the outermost
    // rows of the blend lie under the frames.
    FillVertical(graphics, inset, y, h, body, stops, 4);
    // The gloss over the upper half.
    const ARGB gloss[] = {0x99FFFFFF, 0x33FFFFFF};
    const float ends[] = {0.0f, 1.0f};
    FillVertical(graphics, top, top.Y, top.Height, gloss, ends, 2);
    // The frames, on the pixel grid.
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeNone);
    Gdiplus::Pen outer{Gdiplus::Color(border), 1.0f}, inner{Gdiplus::Color(0xFFFFFFFF), 1.0f};
    // A border with alpha 0 means no outer frame. The sizes are one less because DrawRectangle
    // also draws the line at x + width: at x 10 and width 20 the frame covers columns 10 to 29,
    // and the white one inside it 11 to 28.
    if ((border >> 24) != 0)
        graphics.DrawRectangle(&outer, static_cast<int>(x), static_cast<int>(y), static_cast<int>(w) - 1,
                               static_cast<int>(h) - 1);
    graphics.DrawRectangle(&inner, static_cast<int>(x) + 1, static_cast<int>(y) + 1, static_cast<int>(w) - 3,
                           static_cast<int>(h) - 3);
    graphics.SetSmoothingMode(saved);
}

void PaintBuffered(HWND hwnd, const std::function<void(HDC)>& draw) {
    PAINTSTRUCT ps{};
    // BeginPaint and EndPaint run for an empty client area too; otherwise the update region would
    // stay invalid and WM_PAINT would keep coming.
    HDC target = ::BeginPaint(hwnd, &ps);
    RECT client{};
    ::GetClientRect(hwnd, &client);
    if (client.right > 0 && client.bottom > 0) {
        HDC dc = CreateCompatibleDC(target);
        // The bitmap is made from the window's context, because a new memory context holds a
        // monochrome bitmap and would yield one without colours.
        HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
        HGDIOBJ old = SelectObject(dc, bitmap);
        // draw has to cover the whole client area, background included, since all of the bitmap is
        // copied afterwards.
        draw(dc);
        BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
        // The bitmap must be out of the context before it is deleted.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    ::EndPaint(hwnd, &ps);
}

}  // namespace GridView
