/*
 * Turns a page's element tree and its style rules into a flat list of positioned paint items, and
 * writes into the nodes the boxes that hit testing reads. Run clears the results of the layout
 * before and hands the body to Block, which calls itself for block children and hands table rows
 * to Row. Inline content is first gathered as atoms and then broken into lines, which emit the
 * items. Items stand in drawing order, so backgrounds are inserted before the content they lie
 * behind. Styles are computed once per layout, while fonts and measurements are kept from one
 * layout to the next.
 */
#include "Platform/Html/PageLayout.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "Platform/Html/TextBits.h"

namespace vemo::platform::html::detail {

namespace {

// A length in pixels ("9pt", "12px", "22 pt", "2"); `percentOf` for "%" values. False when
// it is no length.
bool Length(const std::wstring& text, double percentOf, double* px) {
    // Blanks are dropped first, so "22 pt" reads as "22pt". A bare number counts as pixels, and
    // points are taken at 96 to the inch: "9pt" gives 9 * 96 / 72 = 12. `px` is written only on
    // success, so a caller's value survives text that is no length.
    std::wstring t;
    for (wchar_t c : text)
        if (c != L' ') t += c;
    t = Lower(t);
    if (t.empty()) return false;
    wchar_t* end = nullptr;
    const double v = std::wcstod(t.c_str(), &end);
    if (end == t.c_str()) return false;
    const std::wstring unit(end);
    if (unit.empty() || unit == L"px") *px = v;
    else if (unit == L"pt") *px = v * 96.0 / 72.0;
    else if (unit == L"%") *px = v * percentOf / 100.0;
    else if (unit == L"em") *px = v * percentOf;
    else return false;
    return true;
}

// Reads a colour name from the short table, "#rrggbb" or "#rgb". `out` stays as it was when the
// text is none of these, so a declaration with an unknown colour leaves the inherited one in
// place.
bool Colour(const std::wstring& text, COLORREF* out) {
    const std::wstring t = Lower(Trim(text));
    static const std::pair<const wchar_t*, COLORREF> kNames[] = {
        {L"black", RGB(0, 0, 0)},       {L"white", RGB(255, 255, 255)}, {L"red", RGB(255, 0, 0)},
        {L"blue", RGB(0, 0, 255)},      {L"green", RGB(0, 128, 0)},     {L"gray", RGB(128, 128, 128)},
        {L"grey", RGB(128, 128, 128)},  {L"yellow", RGB(255, 255, 0)},  {L"silver", RGB(192, 192, 192)}};
    for (const auto& [name, c] : kNames)
        if (t == name) {
            *out = c;
            return true;
        }
    // The hex digits run red, green, blue from the high byte down, while a COLORREF has red in its
    // low byte, so the parts go through RGB: "#ff8000" gives RGB(255, 128, 0).
    if (t.size() == 7 && t[0] == L'#') {
        const unsigned long v = std::wcstoul(t.c_str() + 1, nullptr, 16);
        *out = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
        return true;
    }
    if (t.size() == 4 && t[0] == L'#') {
        const unsigned long v = std::wcstoul(t.c_str() + 1, nullptr, 16);
        // A short form's digit stands for itself doubled, and times 17 does that (0xF * 17 =
        // 0xFF): "#0f8" gives 0, 255, 136.
        const unsigned r = (v >> 8) & 0xF, g = (v >> 4) & 0xF, b = v & 0xF;
        *out = RGB(r * 17, g * 17, b * 17);
        return true;
    }
    return false;
}

// Characters at which a line may break on either side without a space; TextAtoms makes an atom of
// each. The halves of a surrogate pair lie in none of these ranges, so such a character does not
// count here.
bool IsCjk(wchar_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x3000 && c <= 0x303F);
}

// The tags that start as blocks before any rule is applied; a "display" declaration may change
// that later. Names are compared exactly, in lower case.
bool BlockByTag(const std::wstring& t) {
    static const wchar_t* const kBlocks[] = {L"body", L"div", L"p",  L"h1", L"h2", L"h3", L"h4", L"h5", L"h6",
                                             L"ul",   L"ol",  L"li", L"blockquote", L"pre", L"hr", L"table", L"tr",
                                             L"form", L"center", L"tbody", L"thead", L"tfoot", L"td", L"th"};
    for (const wchar_t* b : kBlocks)
        if (t == b) return true;
    return false;
}

// Applies one declaration to `s`. The parent's style is the base for relative values, and a
// property or value not understood here mostly leaves the style as it is. Declarations are applied
// from weakest to strongest, so a later call overwrites what an earlier one set.
void Apply(BoxStyle& s, const BoxStyle& parent, const std::wstring& prop, const std::wstring& value) {
    const std::wstring v = Lower(Trim(value));
    double px = 0;
    if (prop == L"display") {
        // Assigned rather than only set, so a stronger "display: block" brings back an element
        // that a weaker rule had hidden. Other values, such as "table-cell", keep the block or
        // inline nature given by the tag.
        s.none = v == L"none";
        if (v == L"block" || v == L"list-item") s.block = true;
        else if (v == L"inline" || v == L"inline-block") s.block = false;
    } else if (prop == L"visibility") {
        s.hidden = v == L"hidden";
    } else if (prop == L"font-family") {
        std::wstring f = Trim(value);
        // Only the first family of a list is used, without its quotes: "'Segoe UI', Arial" becomes
        // Segoe UI. It is taken from `value`, not from the lowered `v`, so the name keeps its
        // case.
        const size_t comma = f.find(L',');
        if (comma != std::wstring::npos) f = Trim(f.substr(0, comma));
        if (f.size() >= 2 && (f[0] == L'"' || f[0] == L'\'')) f = f.substr(1, f.size() - 2);
        if (!f.empty()) s.family = f;
    } else if (prop == L"font-size") {
        // The parent's size is already zoomed, so the zoom is divided out here, and Compute
        // multiplies by the element's own zoom at the end. With a parent of 24 px at zoom 2, "50%"
        // gives 24 / 2 * 0.5 = 6, which becomes 12 again after the zoom.
        if (Length(v, parent.sizePx / parent.zoom, &px) && px > 0) {
            s.sizePx = px;
            s.sizeSet = true;
        }
    } else if (prop == L"font-weight") {
        // A word such as "normal" reads as the number 0 and so is not bold; numeric weights are
        // bold from 600 up.
        s.bold = v == L"bold" || v == L"bolder" || std::wcstol(v.c_str(), nullptr, 10) >= 600;
    } else if (prop == L"font") {
        // "9pt 宋体" and the like: a size and a family.
        const size_t sp = v.find(L' ');
        if (sp != std::wstring::npos && Length(v.substr(0, sp), parent.sizePx, &px)) {
            s.sizePx = px;
            Apply(s, parent, L"font-family", Trim(value).substr(sp + 1));
        }
    } else if (prop == L"color") {
        Colour(v, &s.color);
    } else if (prop == L"background" || prop == L"background-color") {
        COLORREF c = 0;
        if (Colour(v, &c)) {
            s.hasBackground = true;
            s.background = c;
        } else if (v == L"transparent" || v == L"none" || v.empty()) {
            s.hasBackground = false;
        }
    } else if (prop == L"margin") {
        std::vector<int> parts;
        size_t i = 0;
        while (i < v.size()) {
            size_t j = v.find(L' ', i);
            if (j == std::wstring::npos) j = v.size();
            // A part that is no length, such as "auto", is left out of the count, so "0 auto"
            // leaves one part and sets all four sides to 0.
            if (j > i && Length(v.substr(i, j - i), 0, &px)) parts.push_back(static_cast<int>(std::lround(px)));
            i = j + 1;
        }
        // Sides are stored as top, right, bottom, left, and missing ones are filled from their
        // opposites: "4px 10px" gives 4, 10, 4, 10. With no part or more than four, the margins
        // stay as they were.
        if (parts.size() == 1) parts = {parts[0], parts[0], parts[0], parts[0]};
        else if (parts.size() == 2) parts = {parts[0], parts[1], parts[0], parts[1]};
        else if (parts.size() == 3) parts = {parts[0], parts[1], parts[2], parts[1]};
        if (parts.size() == 4) std::copy(parts.begin(), parts.end(), s.margin);
    } else if (prop == L"margin-top" || prop == L"margin-right" || prop == L"margin-bottom" ||
               prop == L"margin-left") {
        const int side = prop == L"margin-top" ? 0 : prop == L"margin-right" ? 1 : prop == L"margin-bottom" ? 2 : 3;
        if (Length(v, 0, &px)) s.margin[side] = static_cast<int>(std::lround(px));
    } else if (prop == L"line-height") {
        // The line height is kept as a factor of the font size, and 0 means the font's own height.
        // "1.5" and "150%" both give 1.5, and "18px" at a size of 12 gives 18 / 12 = 1.5.
        if (v == L"normal") s.lineFactor = 0;
        else if (v.find_first_not_of(L"0123456789.") == std::wstring::npos) s.lineFactor = std::wcstod(v.c_str(), nullptr);
        else if (!v.empty() && v.back() == L'%') s.lineFactor = std::wcstod(v.c_str(), nullptr) / 100.0;
        else if (Length(v, s.sizePx, &px) && s.sizePx > 0) s.lineFactor = px / s.sizePx;
    } else if (prop == L"height") {
        // A negative height stands for "as tall as the content"; Block and Row take a height of 0
        // or more as fixed.
        if (v == L"auto") s.heightPx = -1;
        else if (Length(v, 0, &px)) s.heightPx = static_cast<int>(std::lround(px));
    } else if (prop == L"overflow" || prop == L"overflow-y") {
        // Block cuts content off only when the element has a fixed height as well. On the body the
        // same flag keeps the page from scrolling (see Run).
        if (v == L"hidden") s.clip = true;
        if (v == L"scroll" || v == L"auto") s.scrollY = true;
        if (v == L"visible") s.clip = false;
    } else if (prop == L"position") {
        s.absolute = v == L"absolute";
    } else if (prop == L"left" || prop == L"top" || prop == L"right" || prop == L"bottom") {
        int& side = prop == L"left" ? s.left : prop == L"top" ? s.top : prop == L"right" ? s.right : s.bottom;
        if (Length(v, 0, &px)) side = static_cast<int>(std::lround(px));
    } else if (prop == L"width") {
        // Only a percentage is kept; Block turns it into pixels once the width of the containing
        // block is known.
        if (!v.empty() && v.back() == L'%') s.widthPercent = static_cast<int>(std::wcstol(v.c_str(), nullptr, 10));
    } else if (prop == L"white-space") {
        s.nowrap = v == L"nowrap";
    } else if (prop == L"word-break") {
        s.breakAll = v == L"break-all";
    } else if (prop == L"zoom") {
        double z = 1;
        if (!v.empty() && v.back() == L'%') z = std::wcstod(v.c_str(), nullptr) / 100.0;
        else if (!v.empty()) z = std::wcstod(v.c_str(), nullptr);
        // A zoom that is zero, negative, unreadable or above 20 counts as 1, which keeps the later
        // division by the zoom valid.
        if (z <= 0 || z > 20) z = 1;
        // Multiplied from the parent's zoom, not from the element's own so far: when two rules
        // both give a zoom, the later replaces the earlier instead of adding to it.
        s.zoom = parent.zoom * z;
    }
}

// Applies the text of a style attribute in its written order, so the last of two declarations of a
// property wins. A piece without a colon is skipped.
void ApplyDeclarations(BoxStyle& s, const BoxStyle& parent, const std::wstring& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L';', start);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring decl = text.substr(start, end - start);
        start = end + 1;
        const size_t colon = decl.find(L':');
        if (colon == std::wstring::npos) continue;
        Apply(s, parent, Lower(Trim(decl.substr(0, colon))), decl.substr(colon + 1));
    }
}

// Compares whole names between spaces, with their case: "note" is found in "big note" but not in
// "notes".
bool HasClass(const PageNode& node, const std::wstring& cls) {
    const std::wstring all = node.Attr(L"class");
    size_t i = 0;
    while (i < all.size()) {
        size_t j = all.find(L' ', i);
        if (j == std::wstring::npos) j = all.size();
        if (all.compare(i, j - i, cls) == 0 && j - i == cls.size()) return true;
        i = j + 1;
    }
    return false;
}

}  // namespace

void StyleSheet::Parse(const std::wstring& cssIn) {
    // Comments are taken out before anything else, since a brace, comma or semicolon inside one
    // would otherwise cut a rule in the wrong place. A comment that is never closed swallows the
    // rest of the sheet.
    std::wstring css;
    for (size_t i = 0; i < cssIn.size(); ++i) {
        if (cssIn.compare(i, 2, L"/*") == 0) {
            const size_t e = cssIn.find(L"*/", i + 2);
            if (e == std::wstring::npos) break;
            // This is the closing slash; the loop's own increment then steps past it.
            i = e + 1;
            continue;
        }
        css += cssIn[i];
    }
    size_t pos = 0;
    while (pos < css.size()) {
        const size_t open = css.find(L'{', pos);
        // A rule whose opening or closing brace is missing ends the parsing; the rules read before
        // it stay.
        if (open == std::wstring::npos) break;
        const size_t close = css.find(L'}', open);
        if (close == std::wstring::npos) break;
        const std::wstring selectors = css.substr(pos, open - pos);
        const std::wstring body = css.substr(open + 1, close - open - 1);
        pos = close + 1;
        std::vector<std::pair<std::wstring, std::wstring>> decls;
        size_t d = 0;
        while (d < body.size()) {
            size_t e = body.find(L';', d);
            if (e == std::wstring::npos) e = body.size();
            const std::wstring decl = body.substr(d, e - d);
            d = e + 1;
            const size_t colon = decl.find(L':');
            if (colon != std::wstring::npos) decls.emplace_back(Lower(Trim(decl.substr(0, colon))), decl.substr(colon + 1));
        }
        size_t s = 0;
        // A selector list makes one rule for each selector, with its own copy of the declarations,
        // because their specificities can differ: "p, #x" gives rules of 1 and 100.
        while (s <= selectors.size()) {
            size_t e = selectors.find(L',', s);
            if (e == std::wstring::npos) e = selectors.size();
            std::wstring sel = Trim(selectors.substr(s, e - s));
            s = e + 1;
            // Only the last compound of a descendant selector is matched.
            const size_t space = sel.find_last_of(L" >");
            // "div.note p.big" is thus kept as "p.big" and also matches such a paragraph outside
            // the div.
            if (space != std::wstring::npos) sel = sel.substr(space + 1);
            if (sel.empty()) continue;
            Rule r;
            size_t i = 0;
            // Finds where a name ends, at the next '.' or '#' or the end. "p.note#x" is cut into
            // the tag "p", the class "note" and the id "x". Any other character stays in the name,
            // so "a:hover" becomes a tag no ordinary element has.
            auto word = [&](size_t from) {
                size_t j = from;
                while (j < sel.size() && sel[j] != L'.' && sel[j] != L'#') ++j;
                return j;
            };
            size_t j = word(0);
            r.tag = Lower(sel.substr(0, j));
            // An empty tag, class or id is one that Compute does not test, which is just what "*"
            // means.
            if (r.tag == L"*") r.tag.clear();
            i = j;
            while (i < sel.size()) {
                const wchar_t kind = sel[i];
                j = word(i + 1);
                if (kind == L'#') r.id = sel.substr(i + 1, j - i - 1);
                else r.cls = sel.substr(i + 1, j - i - 1);
                i = j;
            }
            r.specificity = (r.id.empty() ? 0 : 100) + (r.cls.empty() ? 0 : 10) + (r.tag.empty() ? 0 : 1);
            // Numbering goes on from the rules already held, so a sheet parsed later ranks after
            // the earlier ones at equal specificity, although the list has been sorted in between.
            r.order = static_cast<int>(m_rules.size());
            r.decls = decls;
            m_rules.push_back(std::move(r));
        }
    }
    // Weakest first: Compute applies the matching rules from front to back, so the last one to set
    // a property wins.
    std::stable_sort(m_rules.begin(), m_rules.end(), [](const Rule& a, const Rule& b) {
        return a.specificity != b.specificity ? a.specificity < b.specificity : a.order < b.order;
    });
}

// Builds an element's style in layers: inherited values, then what the tag implies, then the
// matching rules, the style attribute and the runtime style. A later layer overwrites an earlier
// one, so their order is the cascade itself. What is not copied from the parent, such as margins,
// heights and the background, starts from the defaults.
BoxStyle StyleSheet::Compute(const PageNode& node, const BoxStyle& parent) const {
    BoxStyle s;
    // Inherited.
    s.family = parent.family;
    s.sizePx = parent.sizePx;
    s.bold = parent.bold;
    s.color = parent.color;
    s.lineFactor = parent.lineFactor;
    s.nowrap = parent.nowrap;
    s.breakAll = parent.breakAll;
    s.zoom = parent.zoom;
    const std::wstring& tag = node.Tag();
    s.block = BlockByTag(tag);
    if (tag == L"b" || tag == L"strong" || (tag.size() == 2 && tag[0] == L'h' && tag[1] >= L'1' && tag[1] <= L'6'))
        s.bold = true;
    if (tag == L"script" || tag == L"style" || tag == L"head" || tag == L"title") s.none = true;
    // A paragraph keeps one line of the inherited size above and below it, 16 px each at a size of
    // 16. It is set before the rules so that a margin given there replaces it.
    if (tag == L"p") s.margin[0] = s.margin[2] = static_cast<int>(std::lround(s.sizePx));
    const std::wstring id = node.Id();
    for (const Rule& r : m_rules) {
        if (!r.tag.empty() && r.tag != tag) continue;
        if (!r.id.empty() && r.id != id) continue;
        if (!r.cls.empty() && !HasClass(node, r.cls)) continue;
        for (const auto& [prop, value] : r.decls) Apply(s, parent, prop, value);
    }
    if (node.HasAttr(L"style")) ApplyDeclarations(s, parent, node.Attr(L"style"));
    if (!node.runtimeStyle.empty()) ApplyDeclarations(s, parent, node.runtimeStyle);
    // Comes last, so the attribute holds even against a "white-space" given in a style.
    if (node.HasAttr(L"nowrap")) s.nowrap = true;
    // Sizes given here are in unzoomed units; an inherited size is zoomed already.
    if (s.sizeSet) s.sizePx *= s.zoom;
    else if (s.zoom != parent.zoom && parent.zoom > 0) s.sizePx = s.sizePx * s.zoom / parent.zoom;
    return s;
}

// In pixels, whatever the font and the zoom.
constexpr int kCheckBoxSide = 13;

// One piece of inline content that moves to the next line as a whole: a word with the space after
// it, a single CJK character, a field, an image or a forced break. InlineNode and TextAtoms gather
// them in document order and Lines places them. A colour of CLR_INVALID marks a hidden piece,
// which takes its room but is not drawn. The font and the nodes are borrowed.
struct PageLayout::Atom {
    std::wstring text;  // empty for a line break or an image
    bool lineBreak = false;
    bool space = false;  // the text ends in a space that may be dropped at a line's end
    int width = 0, height = 0, lineHeight = 0;
    HFONT font = nullptr;
    COLORREF color = 0;
    PageNode* owner = nullptr;  // the element whose text this is
    std::wstring image;
    bool checkBox = false;
    bool textInput = false;
    const PageNode* source = nullptr;  // a text's text node, and where in it the text starts
    size_t sourceAt = 0;
};

// A memory device context that is used here only for measuring text.
PageLayout::PageLayout() { m_dc = CreateCompatibleDC(nullptr); }

PageLayout::~PageLayout() {
    for (auto& [key, font] : m_fonts) DeleteObject(font);
    if (m_dc) DeleteDC(m_dc);
}

// Keyed by the font handle, which works because Font keeps its fonts until the layout is
// destroyed, so a handle cannot come to mean another font.
TEXTMETRICW PageLayout::Metrics(HFONT font) {
    auto it = m_metrics.find(font);
    if (it != m_metrics.end()) return it->second;
    SelectObject(m_dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(m_dc, &tm);
    m_metrics[font] = tm;
    return tm;
}

int PageLayout::Width(HFONT font, const std::wstring& text) {
    // Pieces repeat (single CJK characters, common words): measured once per font.
    auto& widths = m_widths[font];
    auto it = widths.find(text);
    if (it != widths.end()) return it->second;
    // All fonts share one device context, so the font has to be selected before each measurement.
    SelectObject(m_dc, font);
    SIZE sz{};
    GetTextExtentPoint32W(m_dc, text.c_str(), static_cast<int>(text.size()), &sz);
    // Once a font has 100000 pieces stored, new ones are still measured but no longer remembered,
    // which bounds the memory.
    if (widths.size() < 100000) widths[text] = sz.cx;
    return sz.cx;
}

// Element i is the distance from the start of the text to the end of character i, not that
// character's own width: three characters of 7 px give 7, 14, 21.
std::vector<int> PageLayout::Extents(HFONT font, const std::wstring& text) {
    std::vector<int> dx(text.size(), 0);
    if (text.empty()) return dx;
    SelectObject(m_dc, font);
    SIZE sz{};
    // With no pointer for a fitting count, the call ignores the maximum width of 0 and fills in
    // all the positions.
    GetTextExtentExPointW(m_dc, text.c_str(), static_cast<int>(text.size()), 0, nullptr, dx.data(), &sz);
    return dx;
}

// Fonts are shared by family, whole pixel size and weight, so sizes of 12.1 and 11.9 give the same
// handle. The layout owns them and deletes them in its destructor; atoms and paint items only
// carry the handle.
HFONT PageLayout::Font(const BoxStyle& style) {
    const int px = std::max(1, static_cast<int>(std::lround(style.sizePx)));
    const std::wstring key = style.family + L"|" + std::to_wstring(px) + (style.bold ? L"|b" : L"|n");
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) return it->second;
    // A negative height asks for the size of the characters themselves, without the font's
    // internal leading, as a CSS font size is meant.
    HFONT f = CreateFontW(-px, 0, 0, 0, style.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, style.family.c_str());
    m_fonts[key] = f;
    return f;
}

BoxStyle PageLayout::StyleOf(const PageNode& node, const BoxStyle& parent) {
    // Within one layout an element's style is asked for more than once (as a block's child,
    // then as inline content): computed once.
    auto it = m_styles.find(&node);
    // The key is the node alone, so whoever asks first must pass the style of the node's real
    // parent; later calls get that result whatever parent they name.
    if (it != m_styles.end()) return it->second;
    BoxStyle s = m_sheet->Compute(node, parent);
    m_styles.emplace(&node, s);
    return s;
}

// Lays the page out afresh for a width. The sheet is kept by pointer, and the results from before
// are dropped first, because styles and column counts are stored by node address and the nodes may
// have changed since.
void PageLayout::Run(PageNode& body, const StyleSheet& sheet, int width) {
    m_tableColumns.clear();
    m_inlineAbsolutes.clear();
    m_sheet = &sheet;
    m_items.clear();
    m_styles.clear();
    BoxStyle root;
    const BoxStyle style = sheet.Compute(body, root);
    std::wstring scroll = body.Attr(L"scroll");
    for (wchar_t& c : scroll) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    // The page does not scroll when the body's overflow is hidden or its "scroll" attribute says
    // "no" in any case.
    m_bodyScrolls = !style.clip && scroll != L"no";
    // A clip far larger than a page, standing for "not clipped", so that code further down can
    // intersect with it without a special case.
    const RECT all{-100000, -100000, 100000, 100000};
    if (style.hasBackground) {
        PaintItem bg;
        bg.kind = PaintItem::kFill;
        // The body's colour reaches far below its content, so a short page does not leave the rest
        // of the window unpainted.
        bg.rc = {0, 0, width, 100000};
        bg.clip = all;
        bg.color = style.background;
        bg.node = &body;
        m_items.push_back(bg);
    }
    m_height = Block(body, style, 0, 0, width, all);
}

// Cuts a text node into atoms. The text of an atom matches an unbroken stretch of the source
// starting at sourceAt, because collapsed white space is skipped only between atoms. That is what
// lets a position in a drawn piece be turned into one in the node.
void PageLayout::TextAtoms(const PageNode& source, const BoxStyle& style, PageNode* owner, std::vector<Atom>& atoms) {
    const std::wstring& t = source.TextValue();
    HFONT font = Font(style);
    const TEXTMETRICW tm = Metrics(font);
    const int lineHeight = style.lineFactor > 0 ? static_cast<int>(std::lround(style.sizePx * style.lineFactor))
                                                 : static_cast<int>(tm.tmHeight);
    size_t wordAt = 0;  // where in the node the word being gathered starts
    auto push = [&](const std::wstring& piece, bool space) {
        if (piece.empty()) return;
        Atom a;
        a.source = &source;
        a.sourceAt = wordAt;
        a.text = piece;
        a.space = space;
        a.width = Width(font, piece);
        a.height = tm.tmHeight;
        a.lineHeight = std::max<int>(lineHeight, 1);
        a.font = font;
        a.color = style.color;
        a.owner = owner;
        atoms.push_back(std::move(a));
    };
    // White space collapses; CJK characters (any character with break-all) break alone.
    std::wstring word;
    // White space also collapses across nodes: when the atom before ended in a space, a space at
    // the start of this text is dropped, as in "a <b> b</b>".
    bool lastSpace = !atoms.empty() && atoms.back().space;
    for (size_t i = 0; i < t.size(); ++i) {
        // A no-break space is drawn as a plain space but joins the word, so it neither collapses
        // nor lets the line break there.
        const bool nbsp = t[i] == 0xA0;
        const wchar_t c = nbsp ? L' ' : t[i];
        if (word.empty()) wordAt = i;
        if (!nbsp && std::iswspace(static_cast<wint_t>(c))) {
            if (!lastSpace) {
                // The space goes into the word before it, so "one  two" gives "one " and "two".
                // With no word before it, it becomes an atom of its own, which Lines drops at the
                // start of a line.
                word += L' ';
                push(word, true);
                word.clear();
                lastSpace = true;
            }
            continue;
        }
        lastSpace = false;
        if (IsCjk(c) || style.breakAll) {
            // The word so far is pushed before wordAt moves to this character; the other way round
            // it would get the wrong source position.
            push(word, false);
            word.assign(1, c);
            wordAt = i;
            push(word, false);
            word.clear();
            continue;
        }
        word += c;
    }
    push(word, false);
}

// Appends the atoms of one inline node and, by recursion, of its descendants. Nothing has a
// position yet; Lines fills in the boxes later.
void PageLayout::InlineNode(PageNode& k, const BoxStyle& style, PageNode* owner, std::vector<Atom>& atoms) {
    if (k.IsText()) {
        TextAtoms(k, style, owner, atoms);
        return;
    }
    const BoxStyle ks = StyleOf(k, style);
    // Cleared even for an element that is not shown: Lines only widens a box, so one left from the
    // layout before would otherwise stay part of it.
    k.box = {0, 0, 0, 0};
    if (ks.none) return;
    if (ks.absolute) {
        // Placed by the block holding this content, as that block's own absolute elements.
        m_inlineAbsolutes.push_back(&k);
        return;
    }
    if (k.Tag() == L"br") {
        Atom a;
        a.lineBreak = true;
        a.owner = &k;
        HFONT font = Font(style);
        const TEXTMETRICW tm = Metrics(font);
        // A break has the height of a line of text, so two <br> in a row leave an empty line
        // between the texts.
        a.lineHeight = style.lineFactor > 0 ? static_cast<int>(std::lround(style.sizePx * style.lineFactor))
                                            : static_cast<int>(tm.tmHeight);
        atoms.push_back(a);
        return;
    }
    if (k.Tag() == L"input" && k.Attr(L"type") == L"checkbox") {
        Atom a;
        a.owner = &k;
        a.checkBox = true;
        a.width = a.height = a.lineHeight = kCheckBoxSide;
        if (ks.hidden) a.color = CLR_INVALID;
        atoms.push_back(a);
        return;
    }
    // A framed one-line field (a text box or a closed drop-down list) in the element's font.
    auto field = [&] {
        Atom a;
        a.owner = &k;
        a.textInput = true;
        a.font = Font(style);
        a.color = style.color;
        return a;
    };
    auto placeField = [&](Atom& a) {
        a.height = a.lineHeight = static_cast<int>(Metrics(a.font).tmHeight) + 6;
        if (ks.hidden) a.color = CLR_INVALID;
        atoms.push_back(a);
    };
    if (k.Tag() == L"input" && (k.Attr(L"type").empty() || k.Attr(L"type") == L"text" || k.Attr(L"type") == L"password")) {
        // A one-line text box: its value (a password as dots).
        Atom a = field();
        a.text = k.Attr(L"value");
        // One dot for each character, so the paint item never holds the password itself.
        if (k.Attr(L"type") == L"password") a.text.assign(a.text.size(), L'\x25CF');
        const long chars = std::wcstol(k.Attr(L"size").c_str(), nullptr, 10);
        // 8 px for a character and 8 for the frame: a size of 20 gives 168. Without a size, or
        // with one of 200 or more, the width is 160.
        a.width = chars > 0 && chars < 200 ? static_cast<int>(chars) * 8 + 8 : 160;
        placeField(a);
        return;
    }
    if (k.Tag() == L"select") {
        // A closed drop-down list: its chosen option (the first "selected" one, else the first)
        // in a frame wide enough for every option, with the arrow at its right.
        Atom a = field();
        int widest = 0;
        bool chosen = false;
        for (PageNode* n : k.All()) {
            if (n->IsText() || n->Tag() != L"option") continue;
            const std::wstring text = n->InnerText();
            widest = std::max(widest, Width(a.font, text));
            // The first option stands in until one marked "selected" is met, and after that the
            // text no longer changes.
            if (!chosen && (a.text.empty() || n->HasAttr(L"selected"))) a.text = text;
            chosen = chosen || n->HasAttr(L"selected");
        }
        const std::wstring arrow = L" \x25BE";
        a.width = widest + Width(a.font, arrow) + 12;
        // A tab parts the chosen text from the arrow, so both travel in the one text of the paint
        // item.
        a.text += std::wstring(1, L'\t') + arrow;
        placeField(a);
        return;
    }
    if (k.Tag() == L"img") {
        Atom a;
        a.owner = &k;
        a.image = k.Attr(L"src");
        const long w = std::wcstol(k.Attr(L"width").c_str(), nullptr, 10);
        const long h = std::wcstol(k.Attr(L"height").c_str(), nullptr, 10);
        a.width = w > 0 ? static_cast<int>(w) : 16;
        a.height = h > 0 ? static_cast<int>(h) : 16;
        if (m_imageSize) {
            SIZE sz{};
            // The image's own size is asked for only when neither attribute gives one. With one of
            // them given, the other side stays at 16.
            if (w <= 0 && h <= 0 && m_imageSize(a.image, &sz)) {
                a.width = sz.cx;
                a.height = sz.cy;
            }
        }
        a.lineHeight = a.height;
        if (ks.hidden) a.color = CLR_INVALID;
        atoms.push_back(a);
        return;
    }
    const size_t from = atoms.size();
    // A block inside inline content stands on lines of its own.
    auto lineBreak = [&] {
        Atom a;
        a.lineBreak = true;
        a.owner = &k;
        atoms.push_back(a);
    };
    if (ks.block) lineBreak();
    for (const auto& kid : k.Children()) InlineNode(*kid, ks, &k, atoms);
    if (ks.block) lineBreak();
    // Runs after the children, so everything gathered beneath a hidden element is marked, however
    // deep it is.
    if (ks.hidden)
        for (size_t i = from; i < atoms.size(); ++i) atoms[i].color = CLR_INVALID;
}

// Breaks the atoms into lines from (x, y) down, emits their paint items and grows the boxes of the
// inline elements around them. Returns the height used, 0 without atoms.
int PageLayout::Lines(std::vector<Atom>& atoms, int x, int y, int width, bool nowrap, RECT clip, PageNode& block) {
    if (atoms.empty()) return 0;
    // A word wider than a whole line breaks by character.
    std::vector<Atom> split;
    for (Atom& a : atoms) {
        if (a.text.size() > 1 && a.width > width && !nowrap) {
            SelectObject(m_dc, a.font);
            for (size_t k = 0; k < a.text.size(); ++k) {
                const wchar_t c = a.text[k];
                Atom one = a;
                one.text.assign(1, c);
                one.width = Width(a.font, one.text);
                one.space = c == L' ';
                // The character's own place in the text node, so the pieces of a broken word still
                // map back to their source.
                one.sourceAt = a.sourceAt + k;
                split.push_back(one);
            }
        } else {
            split.push_back(std::move(a));
        }
    }
    int cy = y;
    size_t i = 0;
    while (i < split.size()) {
        // One line: atoms from i up to what fits.
        size_t end = i;
        int cx = 0, lineHeight = 0;
        while (end < split.size()) {
            const Atom& a = split[end];
            if (a.lineBreak) {
                lineHeight = std::max(lineHeight, a.lineHeight);
                ++end;
                break;
            }
            const bool blank = a.space && a.text == L" ";
            // A lone space at the start of a line counts as zero wide, and the placing loop below
            // skips the same atom; the two tests have to agree, or the measured and the drawn line
            // would differ.
            const int w = blank && cx == 0 ? 0 : a.width;
            // The first atom of a line is accepted even when it is too wide, otherwise the loop
            // would never move on. In a width of 100, atoms of 60, 30 and 20 make a line of 90 and
            // leave the third for the next.
            if (cx + w > width && end > i && !nowrap) break;
            cx += w;
            // A line of collapsed white space alone takes no room.
            if (!blank) lineHeight = std::max(lineHeight, a.lineHeight);
            ++end;
        }
        int ax = x;
        for (size_t j = i; j < end; ++j) {
            Atom& a = split[j];
            if (a.lineBreak) {
                // A <br> keeps where a caret before it stands: the end of its line.
                if (a.owner && a.owner->Tag() == L"br" && a.color != CLR_INVALID) {
                    PaintItem mark;
                    mark.kind = PaintItem::kMark;
                    // Without width, but at least 1 px high.
                    mark.rc = {ax, cy, ax, cy + std::max(lineHeight, 1)};
                    mark.clip = clip;
                    mark.node = a.owner;
                    m_items.push_back(mark);
                }
                continue;
            }
            if (a.space && a.text == L" " && ax == x) continue;
            // Centred in the line: a piece 16 px high in a line of 30 starts 7 px down. Images are
            // instead put at the top of the line, below.
            RECT rc{ax, cy + (lineHeight - a.height) / 2, ax + a.width, cy + (lineHeight - a.height) / 2 + a.height};
            PaintItem item;
            item.rc = rc;
            item.clip = clip;
            item.node = a.owner;
            if (a.checkBox) {
                item.kind = PaintItem::kCheckBox;
            } else if (a.textInput) {
                item.kind = PaintItem::kTextInput;
                item.text = a.text;
                item.font = a.font;
                item.color = a.color;
            } else if (!a.image.empty()) {
                item.kind = PaintItem::kImage;
                item.text = a.image;
                rc = {ax, cy, ax + a.width, cy + a.height};
                item.rc = rc;
            } else {
                item.kind = PaintItem::kText;
                item.text = a.text;
                item.font = a.font;
                item.color = a.color;
                item.source = a.source;
                item.sourceAt = a.sourceAt;
            }
            // A hidden atom is not drawn, yet its box and its width still count, so what follows
            // keeps its place.
            if (a.color != CLR_INVALID) m_items.push_back(item);
            // The boxes of the inline elements up to the block.
            for (PageNode* n = a.owner; n && n != &block; n = n->Parent()) {
                RECT& b = n->box;
                const RECT line{rc.left, cy, rc.right, cy + lineHeight};
                // The first piece replaces the empty box, and later ones widen it: an element that
                // runs over several lines ends with one rectangle around them all. Its height is
                // that of the lines, not of the text.
                if (b.right <= b.left && b.bottom <= b.top) b = line;
                else UnionRect(&b, &b, &line);
            }
            ax += a.width;
        }
        cy += lineHeight;
        i = end;
    }
    // A block inside inline content (a <div> in a <span>) stands on lines of its own as wide
    // as the block holding it, as a browser boxes it: clicks beside its text are its own.
    for (const Atom& a : split)
        if (a.lineBreak && a.owner && a.owner->Tag() != L"br" && a.owner->box.bottom > a.owner->box.top) {
            a.owner->box.left = std::min<LONG>(a.owner->box.left, x);
            a.owner->box.right = std::max<LONG>(a.owner->box.right, x + width);
        }
    // Emptied for the caller, which gathers the next stretch of inline content in the same list.
    // The atoms were moved from above, so nothing in them can be used any more.
    atoms.clear();
    return cy - y;
}

// Lays the cells of a table row side by side in columns of equal width and returns the height used
// with the margins. The row is as tall as its tallest cell unless it has a fixed height.
int PageLayout::Row(PageNode& row, const BoxStyle& style, int x, int y, int width, RECT clip) {
    const int top = y + style.margin[0];
    const int left = x + style.margin[3];
    const int contentWidth = std::max(width - style.margin[3] - style.margin[1], 1);
    std::vector<std::pair<PageNode*, int>> cells;  // with their column spans
    int columns = 0;
    for (const auto& kid : row.Children()) {
        if (kid->IsText()) continue;
        if (StyleOf(*kid, style).none) {
            kid->box = {0, 0, 0, 0};
            for (PageNode* d : kid->All()) d->box = {0, 0, 0, 0};
            continue;
        }
        const long span = std::wcstol(kid->Attr(L"colspan").c_str(), nullptr, 10);
        // A missing or unreadable span counts as 1, and the limit of 1000 keeps the sums and
        // products below small.
        cells.emplace_back(kid.get(), span > 1 ? static_cast<int>(std::min(span, 1000L)) : 1);
        columns += cells.back().second;
    }
    // As many columns as the widest row of its table has, so that short rows keep the grid.
    if (PageNode* table = row.Parent()) {
        // Counted at the first row of a table and reused for the others; Run empties the store, so
        // a changed table is counted again. In a table whose widest row has 4 cells, a row of 2
        // fills the left half.
        auto known = m_tableColumns.find(table);
        if (known == m_tableColumns.end()) {
            int widest = 0;
            for (const auto& other : table->Children()) {
                if (other->Tag() != L"tr") continue;
                int n = 0;
                for (const auto& k : other->Children()) {
                    if (k->IsText()) continue;
                    const long span = std::wcstol(k->Attr(L"colspan").c_str(), nullptr, 10);
                    n += span > 1 ? static_cast<int>(std::min(span, 1000L)) : 1;
                }
                widest = std::max(widest, n);
            }
            known = m_tableColumns.emplace(table, widest).first;
        }
        columns = std::max(columns, known->second);
    }
    int height = 0, column = 0;
    const size_t backgroundAt = m_items.size();
    for (const auto& [cell, span] : cells) {
        // A width is the difference between two rounded edges, so rounding leaves no gaps: 100 px
        // in 3 columns has its edges at 0, 33, 66 and 100, giving widths of 33, 33 and 34.
        // `columns` is at least 1 here, since any cell adds to it.
        const int cx = left + contentWidth * column / columns;
        const int cw = contentWidth * (column + span) / columns - contentWidth * column / columns;
        BoxStyle cs = StyleOf(*cell, style);
        cs.block = true;
        height = std::max(height, Block(*cell, cs, cx, top, std::max(cw, 1), clip));
        column += span;
    }
    if (style.heightPx >= 0) height = style.heightPx;
    row.box = {left, top, left + contentWidth, top + height};
    if (style.hasBackground) {
        // The row's background behind its cells.
        PaintItem bg;
        bg.kind = PaintItem::kFill;
        bg.rc = row.box;
        bg.clip = clip;
        bg.color = style.background;
        bg.node = &row;
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(backgroundAt), bg);
    }
    return style.margin[0] + height + style.margin[2];
}

// Lays out one block at (x, y) and returns the height it uses, its margins included, while
// node.box leaves the margins out. In a width of 400 with margins of 20 left and 10 right, the
// content starts at x + 20 and is 370 wide.
int PageLayout::Block(PageNode& node, const BoxStyle& style, int x, int y, int width, RECT clip) {
    if (node.Tag() == L"tr") return Row(node, style, x, y, width, clip);
    const int top = y + style.margin[0];
    const int left = x + style.margin[3];
    int contentWidth = width - style.margin[3] - style.margin[1];
    // A percentage is taken of the whole width given, before the margins are subtracted.
    if (style.widthPercent >= 0) contentWidth = width * style.widthPercent / 100;
    contentWidth = std::max(contentWidth, 1);
    const size_t backgroundAt = m_items.size();
    RECT inner = clip;
    if (style.clip && style.heightPx >= 0) {
        const RECT own{left, top, left + contentWidth, top + style.heightPx};
        // Intersected with the clip passed in, so a nested block can narrow the visible part but
        // never widen it.
        IntersectRect(&inner, &clip, &own);
    }
    int cy = top;
    std::vector<Atom> atoms;
    std::vector<PageNode*> absolutes;
    // The list is shared by the whole recursion. Remembering its length lets this block take just
    // the entries added by its own inline content and leave those of the blocks around it.
    const size_t inlineAbsolutesFrom = m_inlineAbsolutes.size();
    for (const auto& kid : node.Children()) {
        PageNode& k = *kid;
        if (!k.IsText()) {
            const BoxStyle ks = StyleOf(k, style);
            if (ks.none) {
                k.box = {0, 0, 0, 0};
                for (PageNode* d : k.All()) d->box = {0, 0, 0, 0};
                continue;
            }
            if (ks.absolute) {
                absolutes.push_back(&k);
                continue;
            }
            if (ks.block) {
                // The inline content gathered so far is placed first, so that it stands above this
                // block and cy is right for it.
                cy += Lines(atoms, left, cy, contentWidth, style.nowrap, inner, node);
                if (ks.hidden) {
                    // Takes its room, draws nothing.
                    const size_t at = m_items.size();
                    cy += Block(k, ks, left, cy, contentWidth, inner);
                    // Cutting the list back removes what the hidden block and its descendants
                    // emitted, while the height already added to cy keeps its room.
                    m_items.resize(at);
                } else {
                    cy += Block(k, ks, left, cy, contentWidth, inner);
                }
                continue;
            }
        }
        InlineNode(k, style, &node, atoms);
    }
    cy += Lines(atoms, left, cy, contentWidth, style.nowrap, inner, node);
    absolutes.insert(absolutes.end(), m_inlineAbsolutes.begin() + static_cast<std::ptrdiff_t>(inlineAbsolutesFrom),
                     m_inlineAbsolutes.end());
    m_inlineAbsolutes.resize(inlineAbsolutesFrom);
    int height = cy - top;
    // A fixed height replaces the content's height both ways: taller content runs over what
    // follows, and shorter content leaves space below.
    if (style.heightPx >= 0) height = style.heightPx;
    node.box = {left, top, left + contentWidth, top + height};
    // Done after the block's height is known, which placing from the bottom needs. These elements
    // add nothing to that height.
    for (PageNode* a : absolutes) {
        const BoxStyle as = StyleOf(*a, style);
        const int ax = left + std::max(as.left, 0);
        const int ay = top + std::max(as.top, 0);
        int aw = as.widthPercent >= 0 ? contentWidth * as.widthPercent / 100 : contentWidth - std::max(as.left, 0);
        const size_t at = m_items.size();
        Block(*a, as, ax, ay, std::max(aw, 1), clip);
        if (as.hidden) m_items.resize(at);
        if (as.right >= 0 || as.bottom >= 0) {
            // Placed from the right and bottom: shrink to its content and move it there.
            RECT b = a->box;
            int w = 0;
            for (size_t i = at; i < m_items.size(); ++i) w = std::max<int>(w, m_items[i].rc.right - ax);
            const int h = b.bottom - b.top;
            // With a content width of 400, "right: 10px" and content 80 wide, the new left edge is
            // 400 - 10 - 80 = 310 from the block's. For the bottom, a height of 200, an offset of
            // 5 and a box 20 high give 175 from its top.
            const int nx = as.right >= 0 ? left + contentWidth - as.right - w : ax;
            const int ny = as.bottom >= 0 ? top + height - as.bottom - h : ay;
            const int dx = nx - ax, dy = ny - ay;
            for (size_t i = at; i < m_items.size(); ++i) OffsetRect(&m_items[i].rc, dx, dy);
            OffsetRect(&a->box, dx, dy);
            a->box.right = a->box.left + w;
            // The boxes move together with the paint items, otherwise clicks would be matched to
            // the old place.
            for (PageNode* d : a->All()) OffsetRect(&d->box, dx, dy);
        }
    }
    bool content = false;
    // Fills do not count as content. A mark left by an empty child does, so of nested empty blocks
    // the innermost gets the caret place. The mark adds no height to the block.
    for (size_t i = backgroundAt; i < m_items.size() && !content; ++i) content = m_items[i].kind != PaintItem::kFill;
    if (!content) {
        // An empty block: where a caret in it stands, one line of its font.
        const int line = style.lineFactor > 0 ? static_cast<int>(std::lround(style.sizePx * style.lineFactor))
                                              : static_cast<int>(Metrics(Font(style)).tmHeight);
        PaintItem mark;
        mark.kind = PaintItem::kMark;
        mark.rc = {left, top, left, top + std::max(line, 1)};
        mark.clip = inner;
        mark.node = &node;
        m_items.push_back(mark);
    }
    if (style.hasBackground) {
        PaintItem bg;
        bg.kind = PaintItem::kFill;
        bg.rc = node.box;
        bg.clip = clip;
        bg.color = style.background;
        bg.node = &node;
        // Inserted after the children are laid out, because the height is not known before. It
        // goes in front of the block's own items, so the index a surrounding block holds still
        // points at the start of that block's items.
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(backgroundAt), bg);
    }
    return style.margin[0] + height + style.margin[2];
}

// Returns the node whose box, as the last layout left it, holds the point, or the body when none
// does. Elements that are not shown have empty boxes and so cannot be hit.
PageNode* PageLayout::HitTest(PageNode& body, POINT pt) const {
    PageNode* best = &body;
    for (PageNode* n : body.All()) {
        const RECT& b = n->box;
        if (b.right > b.left && b.bottom > b.top && PtInRect(&b, pt)) best = n;  // later = deeper
    }
    return best;
}

}  // namespace vemo::platform::html::detail
