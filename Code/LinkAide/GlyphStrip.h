#pragma once
// The glyphs of the tree list: square frames side by side in one 32-bit ARGB bitmap.
//
// Contract:
// - The frame size is the strip's height; the number of frames is its width over its height.
// - AddFrame draws the image, scaled to one frame, as the new right-most frame (the strip is
//   made one frame wider with the old frames kept in its left part).
// - Draw copies frame n to the destination rectangle (pixels); an index outside the frames
//   draws nothing.
// - TreeGlyphs makes the four frames of 18 x 18 the list draws: 0 the collapsed arrow, 1 the
//   expanded arrow (the same turned by 45 degrees), 2 the empty check box, 3 the checked one.
// GDI+ must be started (GdiplusStartup) while strips are made and drawn.

#include <memory>

#include "Header/LinkAide/LinkAideExport.h"
#include "Platform/Gdi/GdiPlus.h"

namespace linkaide {

class LINKAIDE_API GlyphStrip {
public:
    explicit GlyphStrip(int side = 18) : m_side(side) {}
    ~GlyphStrip();
    GlyphStrip(const GlyphStrip&) = delete;
    GlyphStrip& operator=(const GlyphStrip&) = delete;

    bool AddFrame(Gdiplus::Image* image);
    int Count() const;
    int Side() const { return m_side; }
    void Draw(Gdiplus::Graphics& graphics, int n, const Gdiplus::Rect& dest) const;

    static std::unique_ptr<GlyphStrip> TreeGlyphs();

private:
    int m_side;
    Gdiplus::Bitmap* m_strip = nullptr;
};

enum TreeGlyph { kGlyphCollapsed = 0, kGlyphExpanded = 1, kGlyphUnchecked = 2, kGlyphChecked = 3 };

}  // namespace linkaide
