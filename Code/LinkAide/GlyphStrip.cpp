/*
 * Keeps small square pictures side by side in one bitmap and draws them by index. TreeGlyphs
 * paints its glyphs with GDI+ on transparent canvases, which AddDrawn appends through AddFrame.
 * GDI+ must be started before any of this runs and stay up until the strip is destroyed.
 */
#include "Code/LinkAide/GlyphStrip.h"

#include "Header/GridView/RoundRectPath.h"

using namespace Gdiplus;

namespace linkaide {
namespace {

constexpr int kSide = 18;

// Each new transform applies before the earlier ones, so the points are moved by -9, turned, then
// moved back: the turn is about 9, 9. At angle 0 the tip points right; 45 turns it clockwise to
// the lower right.
void DrawArrow(Graphics& g, ARGB colour, REAL angle) {
    const PointF corners[] = {PointF(7, 5), PointF(12, 9.5f), PointF(7, 14)};
    g.TranslateTransform(9, 9);
    g.RotateTransform(angle);
    g.TranslateTransform(-9, -9);
    SolidBrush brush{Color(colour)};
    g.FillPolygon(&brush, corners, 3);
    g.ResetTransform();
}

void DrawCheckBox(Graphics& g) {
    const RectF r(1, 0, 14, 14), inner(2, 1, 12, 12), gloss(2, 1, 12, 6);
    GraphicsPath outerPath, innerPath, glossPath;
    GridView::AddRoundRectPath(outerPath, 2, r.X, r.Y, r.Width, r.Height);
    GridView::AddRoundRectPath(innerPath, 2, inner.X, inner.Y, inner.Width, inner.Height);
    GridView::AddRoundRectPath(glossPath, 2, gloss.X, gloss.Y, gloss.Width, gloss.Height, false);
    SolidBrush white{Color(0xFFFFFFFF)};
    g.FillPath(&white, &outerPath);
    Pen border(Color(0xFF808080), 0.5f);
    g.DrawPath(&border, &innerPath);
    const ARGB base = 0xF4F4F4;
    // The integer divisions give alphas of 42 and 127 for the first and third stops.
    const Color stops[] = {Color(static_cast<ARGB>((255 / 6) << 24) | base), Color(0xFF000000 | base),
                           Color(static_cast<ARGB>((255 / 2) << 24) | base), Color(0xFFFFFFFF)};
    const REAL positions[] = {0, 0.5f, 0.8f, 1};
    LinearGradientBrush body(r, Color(0xFF000000 | base), Color(0xFFFFFFFF), LinearGradientModeVertical);
    body.SetInterpolationColors(stops, positions, 4);
    g.FillPath(&body, &innerPath);
    LinearGradientBrush shine(gloss, Color(0x99FFFFFF), Color(0x33FFFFFF), LinearGradientModeVertical);
    g.FillPath(&shine, &glossPath);
}

// One 18 x 18 transparent canvas drawn by `paint`, added to the strip.
template <typename Paint>
void AddDrawn(GlyphStrip& strip, Paint paint) {
    Bitmap canvas(kSide, kSide, PixelFormat32bppARGB);
    {
        // The inner scope ends the Graphics before the canvas is read as an image.
        Graphics g(&canvas);
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        g.Clear(Color(0, 0, 0, 0));
        paint(g);
    }
    strip.AddFrame(&canvas);
}

}  // namespace

GlyphStrip::~GlyphStrip() { delete m_strip; }

int GlyphStrip::Count() const {
    return m_strip ? static_cast<int>(m_strip->GetWidth() / m_strip->GetHeight()) : 0;
}

// Copies the old frames into a bitmap one frame wider and scales the image into the last square.
// The old strip is deleted only after that, so a failed allocation leaves it as it was.
bool GlyphStrip::AddFrame(Image* image) {
    if (!image) return false;
    const int frames = Count();
    auto* wider = new Bitmap((frames + 1) * m_side, m_side, PixelFormat32bppARGB);
    if (wider->GetLastStatus() != Ok) {
        delete wider;
        return false;
    }
    {
        Graphics g(wider);
        g.Clear(Color(0, 0, 0, 0));
        if (m_strip) g.DrawImage(m_strip, Rect(0, 0, frames * m_side, m_side), 0, 0, frames * m_side, m_side, UnitPixel);
        g.DrawImage(image, Rect(frames * m_side, 0, m_side, m_side), 0, 0, static_cast<INT>(image->GetWidth()),
                    static_cast<INT>(image->GetHeight()), UnitPixel);
    }
    delete m_strip;
    m_strip = wider;
    return true;
}

void GlyphStrip::Draw(Graphics& graphics, int n, const Rect& dest) const {
    // An empty strip counts 0 frames, so this also keeps a null m_strip from being drawn.
    if (n < 0 || n >= Count()) return;
    graphics.DrawImage(m_strip, dest, n * m_side, 0, m_side, m_side, UnitPixel);
}

// The order of the calls fixes the indices: 0 light arrow, 1 darker turned arrow, 2 empty box, 3
// ticked box.
std::unique_ptr<GlyphStrip> GlyphStrip::TreeGlyphs() {
    auto strip = std::make_unique<GlyphStrip>(kSide);
    AddDrawn(*strip, [](Graphics& g) { DrawArrow(g, 0xFFC8C8C8, 0); });
    AddDrawn(*strip, [](Graphics& g) { DrawArrow(g, 0xFF808080, 45); });
    AddDrawn(*strip, [](Graphics& g) { DrawCheckBox(g); });
    AddDrawn(*strip, [](Graphics& g) {
        DrawCheckBox(g);
        Pen mark(Color(0xFFFFA500), 1.6f);
        g.DrawLine(&mark, 4.0f, 6.0f, 8.0f, 11.0f);
        g.DrawLine(&mark, 8.0f, 11.0f, 13.0f, 2.0f);
    });
    return strip;
}

}  // namespace linkaide
