#pragma once
// Inside the HTML facility: the style sheet, the boxes and the drawing of an editable page
// (Html/PageView.h). Not a public header.
//
// Styles: rules of simple selectors (tag, #id, .class, tag.class, tag#id, comma lists) with
// the specificity order of CSS, then the element's style attribute. Properties: display
// (none, block, inline), visibility, font-family, font-size (pt, px, %), font-weight, color,
// background(-color), margin(-top/-right/-bottom/-left, px and pt), line-height (a factor, %,
// px), height (px, auto), overflow(-y), position absolute with left/top/right/bottom, width
// (%), white-space nowrap, word-break break-all, zoom (%, factor). Lengths written with a
// blank before the unit ("22 pt") are read too.
//
// Boxes: blocks stacked down the page, inline content in lines broken at spaces and between
// any two CJK characters (anywhere with break-all; a word wider than its line by character),
// runs of white space one space. A table row lays its cells side by side, each as wide as its
// share of the row's columns (colspan), the row as tall as its tallest cell. A check box
// (<input type="checkbox">) is a 13 x 13 inline box. Each element's box is kept on its node
// (PageNode::box).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Gdi/Gdi.h"
#include "Platform/Html/PageDom.h"

namespace vemo::platform::html::detail {

struct BoxStyle {
    bool none = false;
    bool block = false;
    bool hidden = false;
    std::wstring family = L"宋体";
    double sizePx = 12;
    bool bold = false;
    COLORREF color = RGB(0, 0, 0);
    bool hasBackground = false;
    COLORREF background = RGB(255, 255, 255);
    int margin[4] = {0, 0, 0, 0};  // top, right, bottom, left
    double lineFactor = 0;         // 0: the font's own height
    int heightPx = -1;             // -1: auto
    bool clip = false;             // overflow hidden with a height
    bool scrollY = false;
    bool absolute = false;
    int left = -1, top = -1, right = -1, bottom = -1;
    int widthPercent = -1;
    bool nowrap = false;
    bool breakAll = false;
    double zoom = 1;      // the product of the zoom of the element and its ancestors
    bool sizeSet = false;  // font-size given on this element
};

class StyleSheet {
public:
    void Parse(const std::wstring& css);
    // The element's style, `parent` being its parent's.
    BoxStyle Compute(const PageNode& node, const BoxStyle& parent) const;

private:
    struct Rule {
        std::wstring tag, id, cls;
        int specificity = 0;
        int order = 0;
        std::vector<std::pair<std::wstring, std::wstring>> decls;
    };
    std::vector<Rule> m_rules;
};

// One thing to draw, in page coordinates (not scrolled). A mark draws nothing: it is where a
// caret stands at a line break (<br>, at the end of its line) or in an empty block (its first
// line), as tall as that line.
struct PaintItem {
    enum Kind { kFill, kText, kImage, kCheckBox, kTextInput, kMark } kind = kFill;
    RECT rc{0, 0, 0, 0};
    RECT clip{0, 0, 0, 0};
    COLORREF color = 0;
    std::wstring text;  // the text, or the image's source
    HFONT font = nullptr;
    const PageNode* node = nullptr;  // the element (a text's: the element holding it)
    // A text's text node and the offset in it of the first character drawn: the characters
    // drawn are those of the node from there on, a run of white space drawn as its first.
    const PageNode* source = nullptr;
    size_t sourceAt = 0;
};

class PageLayout {
public:
    PageLayout();
    ~PageLayout();
    // Lays the body out in a page `width` wide; the items in drawing order.
    void Run(PageNode& body, const StyleSheet& sheet, int width);
    const std::vector<PaintItem>& Items() const { return m_items; }
    int ContentHeight() const { return m_height; }
    // Whether the page may show a scroll bar: its body neither says scroll="no" nor has its
    // overflow hidden.
    bool BodyScrolls() const { return m_bodyScrolls; }
    // The deepest element at the page point.
    PageNode* HitTest(PageNode& body, POINT pt) const;
    HFONT Font(const BoxStyle& style);
    // The extent after each character of the text in the font.
    std::vector<int> Extents(HFONT font, const std::wstring& text);
    // The natural size of a picture by its source (false: unknown, 16 x 16 is taken).
    std::function<bool(const std::wstring& src, SIZE* size)> m_imageSize;

private:
    struct Atom;
    int Block(PageNode& node, const BoxStyle& style, int x, int y, int width, RECT clip);
    int Row(PageNode& row, const BoxStyle& style, int x, int y, int width, RECT clip);
    void TextAtoms(const PageNode& source, const BoxStyle& style, PageNode* owner, std::vector<Atom>& atoms);
    void InlineNode(PageNode& node, const BoxStyle& style, PageNode* owner, std::vector<Atom>& atoms);
    int Lines(std::vector<Atom>& atoms, int x, int y, int width, bool nowrap, RECT clip, PageNode& block);

    int Width(HFONT font, const std::wstring& text);
    TEXTMETRICW Metrics(HFONT font);
    BoxStyle StyleOf(const PageNode& node, const BoxStyle& parent);

    const StyleSheet* m_sheet = nullptr;
    std::unordered_map<HFONT, std::unordered_map<std::wstring, int>> m_widths;
    std::map<HFONT, TEXTMETRICW> m_metrics;
    std::unordered_map<const PageNode*, BoxStyle> m_styles;
    std::vector<PaintItem> m_items;
    std::map<std::wstring, HFONT> m_fonts;
    std::unordered_map<const PageNode*, int> m_tableColumns;  // of the current run
    std::vector<PageNode*> m_inlineAbsolutes;  // absolute elements met in inline content, for their block
    HDC m_dc = nullptr;
    int m_height = 0;
    bool m_bodyScrolls = true;
};

}  // namespace vemo::platform::html::detail
