/*
 * Lays out and paints the host window's client area: command bars or the ribbon at the top, the
 * active document's page below, and free room at the right for the task panes. Paint starts each
 * pass, and the layout steps store rectangles for tabs, items, bar buttons and characters. HitTest
 * reads those same rectangles, so its answers hold for the last painted state. TopHeight likewise
 * depends on the stored bar rows, which is why the bars are laid out before the page is placed.
 */
#include "Platform/Word/Host/View.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

#include "Platform/Com/Picture.h"
#include "Platform/Word/Editing.h"
#include "Platform/Word/Format.h"
#include "Platform/Word/Objects.h"

namespace vemo::platform::word::host {

namespace {

const COLORREF kStrip = RGB(243, 243, 243);
const COLORREF kBorder = RGB(198, 198, 198);
const COLORREF kText = RGB(32, 32, 32);
const COLORREF kAccent = RGB(43, 87, 154);
const COLORREF kPageGround = RGB(210, 210, 210);
const COLORREF kFieldShade = RGB(222, 222, 222);
const COLORREF kSelection = RGB(170, 200, 240);

void Fill(HDC dc, RECT r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// LineTo leaves out the end point itself. The old pen goes back into the DC before the new one is
// deleted, since a selected pen must not be.
void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF c) {
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// The negative height asks for a character height in pixels instead of a cell height. The caller
// owns the font and has to delete it after selecting it out of the DC.
HFONT UiFont(int px, bool bold = false) {
    return CreateFontW(-px, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, DEFAULT_QUALITY, 0,
                       L"微软雅黑");
}

// Measures with whatever font is selected in the DC, so callers select theirs first. Empty text
// measures 0 x 0.
SIZE Extent(HDC dc, const std::wstring& t) {
    SIZE s{0, 0};
    if (!t.empty()) GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &s);
    return s;
}

void Text(HDC dc, int x, int y, const std::wstring& t, COLORREF color) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    if (!t.empty()) TextOutW(dc, x, y, t.c_str(), static_cast<int>(t.size()));
}

void DrawBitmap(HDC dc, HBITMAP bitmap, int x, int y, int w, int h) {
    BITMAP bm{};
    if (!bitmap || !GetObjectW(bitmap, sizeof bm, &bm)) return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bitmap);
    // A 32-bit bitmap is blended by its own alpha channel, and AlphaBlend expects its colours
    // already multiplied by that alpha. Other depths are copied opaquely.
    if (bm.bmBitsPixel == 32) {
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(dc, x, y, w, h, mem, 0, 0, bm.bmWidth, std::abs(bm.bmHeight), blend);
    } else {
        StretchBlt(dc, x, y, w, h, mem, 0, 0, bm.bmWidth, std::abs(bm.bmHeight), SRCCOPY);
    }
    SelectObject(mem, old);
    DeleteDC(mem);
}

// The bitmap inside a picture object, null when it holds none.
HBITMAP PictureBitmapOf(IDispatch* picture) {
    if (!picture) return nullptr;
    UINT type = 0;
    void* handle = com::PictureHandle(picture, &type);
    // An icon or a metafile gives null here, and DrawMasked then draws nothing.
    return type == PICTYPE_BITMAP ? static_cast<HBITMAP>(handle) : nullptr;
}

// A 16 x 16 button picture at (x, y): where the mask is white the ground stays.
void DrawMasked(HDC dc, HBITMAP picture, HBITMAP mask, int x, int y) {
    BITMAP bm{};
    if (!picture || !GetObjectW(picture, sizeof bm, &bm)) return;
    // A larger picture is cropped to its top left 16 x 16 pixels, not scaled down.
    const int w = std::min<int>(bm.bmWidth, 16), h = std::min<int>(std::abs(bm.bmHeight), 16);
    HDC pic = CreateCompatibleDC(dc);
    HGDIOBJ oldPic = SelectObject(pic, picture);
    HDC msk = mask ? CreateCompatibleDC(dc) : nullptr;
    HGDIOBJ oldMask = msk ? SelectObject(msk, mask) : nullptr;
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            if (msk) {
                const COLORREF m = GetPixel(msk, px, py);
                // White here means a channel average of 128 or more: grey 127 sums to 381 and is
                // drawn, grey 128 sums to 384 and is skipped. Beyond the edge of a smaller mask
                // GetPixel returns CLR_INVALID, whose channels sum to 765, so those pixels are
                // skipped too.
                if (GetRValue(m) + GetGValue(m) + GetBValue(m) >= 3 * 128) continue;
            }
            SetPixel(dc, x + px, y + py, GetPixel(pic, px, py));
        }
    if (msk) {
        SelectObject(msk, oldMask);
        DeleteDC(msk);
    }
    SelectObject(pic, oldPic);
    DeleteDC(pic);
}

// Button styles as the bars' callers set them.
constexpr long kButtonCaption = 2, kButtonIconAndCaption = 3, kButtonIconAndCaptionBelow = 11;
constexpr int kBarRowHeight = 26, kBarRowHeightBelow = 44;

// A style other than the three named ones shows an icon without a caption, as these two tests
// together decide.
bool ShowsIcon(long style) { return style != kButtonCaption; }
bool ShowsCaption(long style) {
    return style == kButtonCaption || style == kButtonIconAndCaption || style == kButtonIconAndCaptionBelow;
}

}  // namespace

// A null result is what switches the window to the ribbon: Paint, TopHeight and LayoutBars all go
// by it.
CommandBarSet* View::ShownBars() const { return m_app ? m_app->commandBars() : nullptr; }

int View::TopHeight() const {
    CommandBarSet* set = ShownBars();
    if (!set) return kRibbonHeight;
    // Reads the rows of the last LayoutBars, so that must have run for the current bars. Two plain
    // rows give 52; a set with no visible bar gives 0, and the page starts at the top edge.
    return m_barRows.empty() ? 0 : static_cast<int>(m_barRows.back().bottom);
}

void View::LayoutBars(HDC dc, const RECT& client) {
    m_barButtons.clear();
    m_barRows.clear();
    CommandBarSet* set = ShownBars();
    if (!set) return;
    HFONT font = UiFont(12);
    HGDIOBJ old = SelectObject(dc, font);
    int top = 0;
    for (const auto& bar : set->bars) {
        if (!bar->visible) continue;
        // One visible button with its caption below makes the whole bar 44 high instead of 26.
        bool below = false;
        for (const auto& b : bar->buttons)
            if (b->visible && b->style == kButtonIconAndCaptionBelow) below = true;
        const int height = below ? kBarRowHeightBelow : kBarRowHeight;
        int x = 10;  // past the bar's grip
        bool first = true;
        for (const auto& b : bar->buttons) {
            if (!b->visible) continue;
            // The separator needs a visible button before it, so a group that opens the bar gets
            // none, even when hidden buttons come first.
            const bool groupLine = b->beginGroup && !first;
            if (groupLine) x += 7;
            first = false;
            const int caption = ShowsCaption(b->style) ? Extent(dc, ToWide(b->caption)).cx : 0;
            // With a caption 30 pixels wide, a caption button is 42 wide, icon and caption 60,
            // caption below 42; an icon alone keeps 24.
            int w = 24;
            if (b->style == kButtonCaption) w = caption + 12;
            else if (b->style == kButtonIconAndCaption) w = 22 + caption + 8;
            else if (b->style == kButtonIconAndCaptionBelow) w = std::max(24, caption + 12);
            m_barButtons.push_back({RECT{x, top + 2, x + w, top + height - 2}, b, groupLine});
            x += w + 2;
        }
        m_barRows.push_back(RECT{0, top, client.right, top + height});
        top += height;
    }
    SelectObject(dc, old);
    DeleteObject(font);
}

// Draws from the boxes LayoutBars stored, with the same 12 pixel font it measured with; a
// different font here would make captions miss their boxes.
void View::PaintBars(HDC dc, const RECT& client) {
    HFONT font = UiFont(12);
    HGDIOBJ old = SelectObject(dc, font);
    for (const RECT& row : m_barRows) {
        Fill(dc, row, kStrip);
        Line(dc, 0, row.bottom - 1, client.right, row.bottom - 1, kBorder);
        // In a 26 pixel row at the top the grip dots start at 5, 8, 11, 14, 17 and 20.
        for (int gy = row.top + 5; gy < row.bottom - 5; gy += 3) Fill(dc, RECT{4, gy, 6, gy + 2}, kBorder);  // grip
    }
    for (const BarButtonBox& box : m_barButtons) {
        const ButtonState& b = *box.button;
        const RECT& r = box.rect;
        // The layout left 9 pixels between the two buttons, 2 as the usual gap and 7 for the
        // group; the line falls 4 pixels after the first button and 5 before the second.
        if (box.groupLine) Line(dc, r.left - 5, r.top + 2, r.left - 5, r.bottom - 2, kBorder);
        const std::wstring caption = ToWide(b.caption);
        const SIZE s = Extent(dc, caption);
        const COLORREF color = b.enabled ? kText : RGB(150, 150, 150);
        HBITMAP picture = ShowsIcon(b.style) ? PictureBitmapOf(b.spPicture) : nullptr;
        HBITMAP mask = PictureBitmapOf(b.spMask);
        if (b.style == kButtonIconAndCaptionBelow) {
            // The icon takes 16 pixels from 3 below the box's top, ending at 19, which leaves 2
            // pixels before the caption at 21.
            DrawMasked(dc, picture, mask, r.left + (r.right - r.left - 16) / 2, r.top + 3);
            Text(dc, r.left + (r.right - r.left - s.cx) / 2, r.top + 21, caption, color);
        } else if (b.style == kButtonCaption) {
            Text(dc, r.left + 6, r.top + (r.bottom - r.top - s.cy) / 2, caption, color);
        } else {
            DrawMasked(dc, picture, mask, r.left + 4, r.top + (r.bottom - r.top - 16) / 2);
            if (b.style == kButtonIconAndCaption) Text(dc, r.left + 22, r.top + (r.bottom - r.top - s.cy) / 2, caption, color);
        }
    }
    SelectObject(dc, old);
    DeleteObject(font);
}

// Visible panes share one strip, so the widest decides and widths are not added: 240 and 300
// visible give 300, and none visible gives 0.
int View::PaneWidth() const {
    int w = 0;
    for (TaskPane* p : m_host->panes()) {
        int width = 0, visible = 0;
        VARIANT_BOOL v = VARIANT_FALSE;
        p->get_Visible(&v);
        visible = v != VARIANT_FALSE;
        p->get_Width(&width);
        if (visible) w = std::max(w, width);
    }
    return w;
}

void View::Layout(HDC dc, const RECT& client) {
    HFONT font = UiFont(12);
    HGDIOBJ old = SelectObject(dc, font);
    int x = 4;
    for (RibbonTab& t : m_ribbon->tabs) {
        int w = Extent(dc, ToWide(t.label)).cx + 24;
        t.rect = RECT{x, 2, x + w, kTabRowHeight};
        x += w + 2;
    }
    // Empty rectangles mark what is not on the active tab. PaintRibbon skips them and PtInRect
    // finds no point in them, so items of other tabs can be neither seen nor clicked.
    for (RibbonItem& item : m_ribbon->items) item.rect = RECT{0, 0, 0, 0};
    for (RibbonGroup& g : m_ribbon->groups) g.rect = RECT{0, 0, 0, 0};
    // Also covers a ribbon without tabs, where index 0 is already out of range and every group
    // stays empty.
    if (m_ribbon->activeTab < m_ribbon->tabs.size()) {
        const std::u16string& tab = m_ribbon->tabs[m_ribbon->activeTab].id;
        int gx = 6;
        const int top = kTabRowHeight + 4;
        for (RibbonGroup& g : m_ribbon->groups) {
            if (g.tab != tab) continue;
            // Small items fill columns of three from the top; cx is the left edge of the current
            // column, row the next free place in it and columnWidth its widest item so far.
            int cx = gx + 4, row = 0, columnWidth = 0;
            for (RibbonItem& item : m_ribbon->items) {
                if (item.tab != tab || item.group != g.id) continue;
                int labelWidth = Extent(dc, ToWide(item.label)).cx;
                if (item.size == u"large") {
                    // A large item takes the full height, so a partly filled column of small items
                    // is closed first and the large one starts to its right.
                    if (row > 0) {
                        cx += columnWidth + 4;
                        row = 0;
                        columnWidth = 0;
                    }
                    int w = std::max(48, labelWidth + 12);
                    item.rect = RECT{cx, top, cx + w, top + 68};
                    cx += w + 4;
                } else {
                    // A button reserves 22 pixels for its icon even when it has no bitmap, other
                    // kinds a 4 pixel margin. A label of 40 makes them 70 and 52 wide.
                    int w = (item.kind == u"button" ? 22 : 4) + labelWidth + 8;
                    item.rect = RECT{cx, top + row * 23, cx + w, top + row * 23 + 22};
                    columnWidth = std::max(columnWidth, w);
                    // Rows start at 0, 23 and 46 and are 22 high, so the third ends at 68, level
                    // with a large item.
                    if (++row == 3) {
                        cx += columnWidth + 4;
                        row = 0;
                        columnWidth = 0;
                    }
                }
            }
            // Counts a last column of one or two items, which the loop above has not yet added to
            // the width.
            if (row > 0) cx += columnWidth + 4;
            int labelWidth = Extent(dc, ToWide(g.label)).cx + 16;
            // A group is never narrower than its label plus 16 pixels, so few or narrow items
            // still leave the name room.
            int right = std::max(cx, gx + labelWidth);
            g.rect = RECT{gx, top, right, kRibbonHeight - 4};
            gx = right + 6;
        }
    }
    SelectObject(dc, old);
    DeleteObject(font);
    (void)client;
}

void View::PaintRibbon(HDC dc, const RECT& client) {
    Fill(dc, RECT{0, 0, client.right, kRibbonHeight}, kStrip);
    Line(dc, 0, kRibbonHeight - 1, client.right, kRibbonHeight - 1, kBorder);
    Line(dc, 0, kTabRowHeight, client.right, kTabRowHeight, kBorder);
    HFONT font = UiFont(12);
    HGDIOBJ old = SelectObject(dc, font);
    for (std::size_t i = 0; i < m_ribbon->tabs.size(); ++i) {
        const RibbonTab& t = m_ribbon->tabs[i];
        bool active = i == m_ribbon->activeTab;
        if (active) {
            // Reaches one pixel below the tab to wipe out the border line drawn earlier across the
            // tab row, which makes the active tab open into the ribbon. It therefore has to come
            // after that line.
            Fill(dc, RECT{t.rect.left, t.rect.top, t.rect.right, t.rect.bottom + 1}, RGB(255, 255, 255));
            Line(dc, t.rect.left, t.rect.top, t.rect.left, t.rect.bottom, kBorder);
            Line(dc, t.rect.right, t.rect.top, t.rect.right, t.rect.bottom, kBorder);
            Line(dc, t.rect.left, t.rect.top, t.rect.right, t.rect.top, kBorder);
        }
        std::wstring label = ToWide(t.label);
        SIZE s = Extent(dc, label);
        Text(dc, t.rect.left + (t.rect.right - t.rect.left - s.cx) / 2, t.rect.top + (kTabRowHeight - 2 - s.cy) / 2, label,
             active ? kAccent : kText);
    }
    for (const RibbonGroup& g : m_ribbon->groups) {
        if (g.rect.right <= g.rect.left) continue;
        std::wstring label = ToWide(g.label);
        SIZE s = Extent(dc, label);
        Text(dc, g.rect.left + (g.rect.right - g.rect.left - s.cx) / 2, g.rect.bottom - s.cy - 2, label, RGB(96, 96, 96));
        Line(dc, g.rect.right + 2, g.rect.top + 2, g.rect.right + 2, g.rect.bottom - 2, kBorder);
    }
    for (const RibbonItem& item : m_ribbon->items) {
        if (item.rect.right <= item.rect.left) continue;
        std::wstring label = ToWide(item.label);
        SIZE s = Extent(dc, label);
        if (item.size == u"large") {
            // Each side is capped at 32 on its own, and an unknown size counts as 32: a 48 x 20
            // image is drawn 32 x 20, a 24 x 24 one keeps its size and is centred.
            int w = item.imageWidth ? std::min(item.imageWidth, 32) : 32;
            int h = item.imageHeight ? std::min(item.imageHeight, 32) : 32;
            int ix = item.rect.left + (item.rect.right - item.rect.left - w) / 2;
            if (item.bitmap) DrawBitmap(dc, item.bitmap, ix, item.rect.top + 4, w, h);
            Text(dc, item.rect.left + (item.rect.right - item.rect.left - s.cx) / 2, item.rect.top + 42, label, kText);
        } else {
            int tx = item.rect.left + 4;
            if (item.kind == u"button") {
                if (item.bitmap) DrawBitmap(dc, item.bitmap, item.rect.left + 3, item.rect.top + 3, 16, 16);
                tx = item.rect.left + 22;
            }
            Text(dc, tx, item.rect.top + (22 - s.cy) / 2, label, kText);
        }
    }
    SelectObject(dc, old);
    DeleteObject(font);
}

namespace {

// A stretch of text with the same run properties, shading and link state. text and positions grow
// together, so index i means the same character in both.
struct Piece {
    std::wstring text;
    std::vector<int> positions;  // the document position of each character
    pugi::xml_node rPr;
    bool shaded = false;
    bool code = false;
    bool link = false;  // text of a hyperlink
};

// Hyperlinks are drawn as word processors draw them: underlined, in this colour unless their
// text has a colour of its own.
const COLORREF kLinkColour = RGB(5, 99, 193);

bool InLink(const Atom& a) {
    if (!a.chain) return false;
    for (const auto& p : *a.chain)
        if (std::strcmp(p->node().name(), "w:hyperlink") == 0) return true;
    return false;
}

// Converts points to pixels at 96 per inch, rounding positive values to the nearest: 10.5 points
// give 14 pixels, 12 give 16.
int Px(double points) { return static_cast<int>(points * 96 / 72 + 0.5); }

}  // namespace

void View::PaintDocument(HDC dc, const RECT& area) {
    Fill(dc, area, kPageGround);
    // Emptied before the check for a document, so that with none open a click finds no character
    // left from an earlier paint.
    m_boxes.clear();
    DocumentObj* doc = m_app->active();
    if (!doc) return;
    RECT page{area.left + 24, area.top + 16, area.right - 24, area.bottom};
    Fill(dc, page, RGB(255, 255, 255));
    const Story& story = doc->story();
    const std::vector<FieldSpan> fields = story.Fields();
    // What each position shows: a field's code only while its codes are shown, else its result.
    // Positions come in order: the fields around the position are kept as the sweep goes
    // (fields nest, so the one that ends first is the last opened). A field inside another lies
    // wholly in the other's code or wholly in its result, so what the fields around a field
    // make of the positions inside it is worked out once, when it is reached: a position asks
    // only the innermost field around it, however deep the nesting.
    struct Around {
        const FieldSpan* field;
        bool visible, isCode;  // what the fields outside this one make of its positions
    };
    // These two carry the sweep's state from one call of shown to the next. It moves forward only,
    // so shown must be asked about positions in ascending order.
    std::size_t nextField = 0;
    std::vector<Around> around;
    // What field `f` alone makes of position `pos` inside it.
    auto own = [&](const FieldSpan& f, int pos, bool* isCode) {
        // A field without a separator is code up to its end mark and has no result. With begin 10,
        // separator 15 and end 20, the code is 11 to 14 and the result 16 to 19; showing codes
        // displays 10 to 15 and 20, otherwise 16 to 19 appear.
        const int codeEnd = f.sep >= 0 ? f.sep : f.end;
        const bool inCode = pos > f.begin && pos < codeEnd;
        const bool mark = pos == f.begin || pos == f.sep || pos == f.end;
        const bool showCodes = story.atoms()[f.beginIndex].showCodes;
        *isCode = showCodes;
        return showCodes ? inCode || mark : !(inCode || mark);
    };
    auto shown = [&](int pos, bool* shaded, bool* isCode) {
        *shaded = false;
        *isCode = false;
        // Opens every field begun up to this position, including ones whose start was passed
        // without a call. Fields that ended before the new one begins are dropped first, so the
        // last entry left is its real parent.
        while (nextField < fields.size() && fields[nextField].begin <= pos) {
            const FieldSpan& next = fields[nextField++];
            while (!around.empty() && around.back().field->end < next.begin) around.pop_back();
            // An outermost field has nothing around it to hide it, hence visible and not code to
            // begin with.
            Around entry{&next, true, false};
            if (!around.empty()) {
                const Around& outer = around.back();
                bool code = false;
                // Asking the parent about the inner field's first position is enough, because that
                // answer holds for the inner field's whole length.
                entry.visible = outer.visible && own(*outer.field, next.begin, &code);
                entry.isCode = outer.isCode || code;
            }
            around.push_back(entry);
        }
        while (!around.empty() && around.back().field->end < pos) around.pop_back();
        if (around.empty()) return true;
        const Around& inner = around.back();
        bool code = false;
        // own comes first in the condition so that code is filled in even when an outer field
        // hides the position.
        const bool visible = own(*inner.field, pos, &code) && inner.visible;
        *isCode = inner.isCode || code;
        *shaded = true;
        return visible;
    };
    int sel0 = doc->selection.start, sel1 = doc->selection.end;
    const int left = page.left + 48, right = page.right - 48;
    int y = page.top + 40;
    const auto& atoms = story.atoms();
    std::vector<Piece> para;
    // Stays -1 when no caret position is met, as with a selected range or a caret below the
    // window; nothing is drawn then.
    int caretX = -1, caretY = 0, caretH = 0;
    // Breaks the pieces gathered since the last paragraph mark into lines, draws them and moves y
    // down. Formatting comes from the mark that ends the paragraph, so this can run only once the
    // mark is reached.
    auto flushParagraph = [&](const Atom& mark, int markPos) {
        pugi::xml_node pPr = mark.para ? mark.para->node().child("w:pPr") : pugi::xml_node();
        double indentL = GetParagraphProperty(pPr, "LeftIndent").number;
        double indentR = GetParagraphProperty(pPr, "RightIndent").number;
        double first = GetParagraphProperty(pPr, "FirstLineIndent").number;
        int align = static_cast<int>(GetParagraphProperty(pPr, "Alignment").number);
        int lineLeft = left + Px(indentL), lineRight = right - Px(indentR);
        // Characters laid out with their fonts into lines.
        struct Placed {
            wchar_t c;
            int width, height, position;
            HFONT font;
            bool shaded, superscript, selected;
            COLORREF color;
        };
        std::vector<Placed> chars;
        // One font (and one table of character widths) for each look of the paragraph's text.
        struct Look {
            HFONT font;
            std::map<wchar_t, int> widths;
        };
        // Runs that look alike share one font. The characters placed below keep its handle, so the
        // fonts must live until the last line of the paragraph is drawn.
        std::map<std::tuple<std::u16string, int, bool, bool, bool>, Look> looks;
        for (const Piece& p : para) {
            FormatValue name = GetFontProperty(p.rPr, "Name"), size = GetFontProperty(p.rPr, "Size");
            bool bold = GetFontProperty(p.rPr, "Bold").number != 0, italic = GetFontProperty(p.rPr, "Italic").number != 0;
            bool under = GetFontProperty(p.rPr, "Underline").number != 0 || p.link;
            bool sup = GetFontProperty(p.rPr, "Superscript").number != 0;
            long color = static_cast<long>(GetFontProperty(p.rPr, "Color").number);
            int px = Px(size.number > 0 ? size.number : 10.5);
            // Superscript shrinks to two thirds but not below 6 pixels: 14 becomes 9.
            if (sup) px = std::max(6, px * 2 / 3);
            auto [look, made] = looks.try_emplace(std::make_tuple(name.text, px, bold, italic, under), Look{nullptr, {}});
            if (made)
                look->second.font = CreateFontW(-px, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, under, 0, DEFAULT_CHARSET,
                                                0, 0, DEFAULT_QUALITY, 0, ToWide(name.text).c_str());
            HFONT f = look->second.font;
            std::map<wchar_t, int>& widths = look->second.widths;
            HGDIOBJ old = SelectObject(dc, f);
            for (std::size_t i = 0; i < p.text.size(); ++i) {
                // Characters are measured singly and each width is kept for the look, so a
                // repeated letter costs one measurement. Drawing is also one by one, which keeps
                // boxes, caret and text in step.
                auto [w, fresh] = widths.try_emplace(p.text[i], 0);
                if (fresh) w->second = Extent(dc, std::wstring(1, p.text[i])).cx;
                SIZE s{w->second, 0};
                int pos = p.positions[i];
                // The line height comes from the full size even for superscript, 14 pixels giving
                // 18. The selection excludes its end position, and a negative colour means none
                // was set, which leaves the link colour or black.
                chars.push_back(Placed{p.text[i], s.cx, Px(size.number > 0 ? size.number : 10.5) * 4 / 3, pos, f,
                                       p.shaded, sup, pos >= sel0 && pos < sel1,
                                       color >= 0 ? static_cast<COLORREF>(color) : p.link ? kLinkColour : RGB(0, 0, 0)});
            }
            SelectObject(dc, old);
        }
        std::size_t i = 0;
        bool firstLine = true;
        // The body runs at least once, so an empty paragraph still takes up a line, can be clicked
        // and can hold the caret.
        do {
            int x0 = lineLeft + (firstLine ? Px(first) : 0);
            int width = lineRight - x0;
            std::size_t j = i;
            int used = 0, height = Px(10.5) * 4 / 3;
            // A line takes at least one character even if that is too wide; otherwise i would not
            // advance and the loop would not end in a very narrow window. Breaks fall between any
            // two characters: at width 100, characters of 30 go three to a line.
            while (j < chars.size() && (used + chars[j].width <= width || j == i)) {
                used += chars[j].width;
                height = std::max(height, chars[j].height);
                ++j;
            }
            int x = x0;
            // Alignment 1 centres the line and 2 moves it to the right margin; any other value
            // leaves it at the left.
            if (align == 1) x = x0 + (width - used) / 2;
            else if (align == 2) x = x0 + width - used;
            for (std::size_t k = i; k < j; ++k) {
                const Placed& c = chars[k];
                RECT box{x, y, x + c.width, y + height};
                if (c.selected) Fill(dc, box, kSelection);
                else if (c.shaded) Fill(dc, box, kFieldShade);
                HGDIOBJ old = SelectObject(dc, c.font);
                // Normal text sits an eighth of the line height lower, while superscript stays at
                // the top edge and so appears raised.
                Text(dc, x, c.superscript ? y : y + height / 8, std::wstring(1, c.c), c.color);
                SelectObject(dc, old);
                m_boxes.push_back(CharBox{box, c.position});
                if (sel0 == sel1 && c.position == sel0) {
                    caretX = x;
                    caretY = y;
                    caretH = height;
                }
                x += c.width;
            }
            // A caret on the paragraph mark has no character box to match, so it goes after the
            // last character of the last line.
            if (j == chars.size() && sel0 == sel1 && sel0 == markPos) {
                caretX = x;
                caretY = y;
                caretH = height;
            }
            // Makes the space right of the text clickable: it leads to the first character of the
            // next line, or to the paragraph mark on the last one.
            m_boxes.push_back(CharBox{RECT{x, y, lineRight, y + height}, j < chars.size() ? chars[j].position : markPos});
            y += height + 4;
            i = j;
            firstLine = false;
        } while (i < chars.size() && y < area.bottom);  // lines below the window are not drawn
        y += 6;
        // The characters have been drawn and no longer need the handles; skipping this would leak
        // fonts on each paint.
        for (auto& [key, look] : looks) DeleteObject(look.font);
        para.clear();
    };
    // Stops once the page is filled, so atoms further down get no boxes and cannot be hit.
    for (std::size_t k = 0; k < atoms.size() && y < area.bottom; ++k) {
        const Atom& a = atoms[k];
        int pos = story.StartOf(k);
        if (a.kind == AtomKind::ParaMark) {
            flushParagraph(a, pos);
            continue;
        }
        // An atom of no length has no position of its own to draw or click.
        if (a.Length() == 0) continue;
        // Text and field code carry their own characters; any other atom is asked of the story as
        // the single character at its position.
        std::u16string text = a.kind == AtomKind::Text || a.kind == AtomKind::Instr ? a.text : story.Text(pos, pos + 1);
        pugi::xml_node rPr = a.run ? a.run->node().child("w:rPr") : pugi::xml_node();
        const bool link = InLink(a);
        for (std::size_t c = 0; c < text.size(); ++c) {
            bool shaded = false, isCode = false;
            int p = pos + static_cast<int>(c);
            // Asked before anything else is skipped, so the field sweep sees each character of
            // these atoms in order.
            if (!shown(p, &shaded, &isCode)) continue;
            char16_t ch = text[c];
            // Field marks appear as braces, which happens only where codes are shown. Separators
            // and row ends draw nothing, and a tab takes the width of a space.
            if (a.kind == AtomKind::FieldBegin) ch = u'{';
            else if (a.kind == AtomKind::FieldEnd) ch = u'}';
            else if (a.kind == AtomKind::FieldSep || a.kind == AtomKind::RowEnd) continue;
            else if (ch == u'\t') ch = u' ';
            // A change of run properties, shading or link starts a new piece, since font and
            // colours are chosen once for each piece.
            if (para.empty() || para.back().rPr != rPr || para.back().shaded != shaded || para.back().link != link)
                para.push_back(Piece{{}, {}, rPr, shaded, isCode, link});
            para.back().text += static_cast<wchar_t>(ch);
            para.back().positions.push_back(p);
        }
    }
    // Drawn last, so that no selection or field shading painted for a neighbouring character
    // covers it.
    if (caretX >= 0) Fill(dc, RECT{caretX, caretY, caretX + 1, caretY + caretH}, RGB(0, 0, 0));
}

// Layout is redone on each paint, before anything is drawn from it. PaintDocument comes last
// because TopHeight needs the bar rows just laid out, and the panes' width is taken off the page's
// right side.
void View::Paint(HDC dc, const RECT& client) {
    int pane = PaneWidth();
    if (ShownBars()) {
        LayoutBars(dc, client);
        PaintBars(dc, client);
    } else {
        Layout(dc, client);
        PaintRibbon(dc, client);
    }
    PaintDocument(dc, RECT{0, TopHeight(), client.right - pane, client.bottom});
}

// Each kind of target is looked up independently, and a later match replaces an earlier one of the
// same kind. Parts of the result with no match keep the defaults of ViewHit.
ViewHit View::HitTest(POINT p) const {
    ViewHit hit;
    for (std::size_t i = 0; i < m_ribbon->tabs.size(); ++i)
        if (PtInRect(&m_ribbon->tabs[i].rect, p)) hit.tab = static_cast<int>(i);
    for (std::size_t i = 0; i < m_ribbon->items.size(); ++i)
        if (PtInRect(&m_ribbon->items[i].rect, p)) hit.item = static_cast<int>(i);
    for (const BarButtonBox& b : m_barButtons)
        if (PtInRect(&b.rect, p)) hit.barButton = b.button;
    for (const CharBox& b : m_boxes)
        if (PtInRect(&b.rect, p)) {
            // A click on the right half of a character lands after it: for position 7 in a box
            // from 100 to 110, x 104 gives 7 and x 106 gives 8. Boxes of 40 pixels or more, such
            // as the space after a line, give their own position wherever they are hit.
            hit.position = p.x > (b.rect.left + b.rect.right) / 2 && b.rect.right - b.rect.left < 40 ? b.position + 1 : b.position;
        }
    return hit;
}

}  // namespace vemo::platform::word::host
