#pragma once
// Inside the HTML facility: the text of an editable region of a page as a caret walks it, its
// edits, and where its positions stand on the laid-out page (Html/PageView.h). Not a public
// header.
//
// A region is an editable element (contenteditable) or a text input. Its text is flat: the
// characters of its text nodes in document order, "\n" for a <br> and for the break between
// paragraphs (a block element after other content, or text after a block), U+FFFC for a
// picture or another void element; an input's text is its value. Positions 0..Size() lie
// between characters. Edits change the tree (or the value) in place and leave it tidy: no
// empty text node, no two text nodes side by side, no inline element a deletion left empty,
// and a region whose whole text was deleted holds nothing.
//
// RegionText is made again after every change of the tree; positions stay meaningful across
// changes (a changed tree's positions are clamped to its size).

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Gdi/Gdi.h"
#include "Platform/Html/PageDom.h"

namespace vemo::platform::html::detail {

class PageLayout;

// Whether the tag lays out as a block of its own (p, div, li, h1...).
bool IsBlockTag(const std::wstring& tag);

class RegionText {
public:
    // `input`: the region is a text input, its text its value.
    RegionText(PageNode& root, bool input);

    PageNode& Root() const { return *m_root; }
    bool IsInput() const { return m_input; }
    const std::wstring& Text() const { return m_text; }
    size_t Size() const { return m_text.size(); }

    // The position of a character of one of the region's text nodes (npos when it is none).
    size_t PositionOf(const PageNode* text, size_t offset) const;
    // The position of a <br> or a picture of the region (npos when it is none).
    size_t UnitOf(const PageNode* element) const;
    // Where the content of a block of the region (or of the region itself) starts.
    size_t ContentStartOf(const PageNode* block) const;

    // Replaces [from, to) with the text ("\r" left out; "\n" a <br>, none in an input); the
    // position after what went in.
    size_t Replace(size_t from, size_t to, const std::wstring& text);
    // Inserts the nodes (a pasted fragment) at the position; the position after them.
    size_t InsertNodes(size_t at, std::vector<std::unique_ptr<PageNode>> nodes);
    // Splits the paragraph at the position (Enter; content that is no paragraph yet becomes
    // one first); the position at the start of the new paragraph.
    size_t SplitParagraph(size_t at);
    // The markup of [from, to): the elements it lies in, cut to it (but not a block that holds
    // all of it).
    std::wstring Html(size_t from, size_t to) const;
    // The text of [from, to), line breaks as "\r\n".
    std::wstring Plain(size_t from, size_t to) const;

private:
    struct Unit {
        enum Kind { kText, kBreak, kObject, kBlockStart, kBlockEnd } kind;
        PageNode* node;
        size_t start, length;
    };
    void Build();
    void Delete(size_t from, size_t to);
    // The text node and the offset in it where text at the position goes (an empty text node
    // is made where the position has none).
    std::pair<PageNode*, size_t> InsertionPoint(size_t at);
    // Splits the block at the position (content that is no paragraph yet becomes one first);
    // the new block after it, the tree not yet tidied.
    PageNode* SplitBlock(size_t at);
    void Normalize();

    PageNode* m_root;
    bool m_input;
    std::wstring m_text;
    std::vector<Unit> m_units;
    std::unordered_map<const PageNode*, size_t> m_unitOf;     // text, br, picture, block start
    std::unordered_map<const PageNode*, size_t> m_contentAt;  // blocks
};

// Where the positions of a region stand on the page as `layout` last laid it out (page
// coordinates, not scrolled; an input's text moved left by `inputScroll` pixels, so that a
// caret past its end stays in sight). Made again after every layout.
class RegionGeometry {
public:
    RegionGeometry(PageLayout& layout, const RegionText& text, int inputScroll = 0);
    // A caret at the position: one pixel wide, as tall as the text there.
    RECT CaretBox(size_t at);
    // The position nearest to the page point; `direction` -1 looks only at lines above the
    // point's y, 1 only below it, 0 at all (npos when there is no line there).
    size_t PositionAt(POINT pt, int direction = 0);
    // The part of each text item of the layout (by its index) that shows [from, to) selected.
    std::unordered_map<size_t, RECT> SelectedParts(size_t from, size_t to);
    // The first and last positions of the line the position is on.
    size_t LineStart(size_t at);
    size_t LineEnd(size_t at);
    // An input's box inside its frame and the width of its whole text (false: no input).
    bool InputBand(RECT* inner, int* textWidth);

private:
    struct Piece {
        size_t item;
        size_t start, end;  // the positions of what the item draws (a mark: start == end)
        int left;           // where its first character is drawn
    };
    int XOf(const Piece& piece, size_t at);
    const std::vector<int>& ExtentsOf(const Piece& piece);

    PageLayout& m_layout;
    const RegionText& m_text;
    std::vector<Piece> m_pieces;  // in position order
    std::unordered_map<size_t, std::vector<int>> m_extents;
    RECT m_box{0, 0, 0, 0};
};

}  // namespace vemo::platform::html::detail
