/*
 * Changes a PageNode tree at a selection: styles, alignment, lists, margins, deletion and
 * insertion. The free functions move, wrap, split and clone nodes, and TreeEditor combines them on
 * the range it was given by pointer and rewrites as it goes. Style work splits the texts at the
 * ends, gathers the selected leaves, restructures the elements around them and selects the same
 * leaves again; this holds together because wrapping and splitting elements moves the leaves and
 * clones just the elements. Paragraph work goes through Paragraphs, which turns the selection into
 * blocks or loose inline runs. Functions that unwrap, retag or merge destroy elements, so pointers
 * to those are dead afterwards.
 */
#include "Platform/Html/EditingTree.h"

#include <algorithm>
#include <cwchar>
#include <map>

#include "Platform/Html/TextBits.h"

namespace vemo::platform::html::detail::tree {



// Set on the <blockquote> that Indent makes. Outdent goes by the tag and does not look for this
// style.
const wchar_t kIndentStyle[] = L"margin: 0 0 0 40px; border: none; padding: 0px;";

// Tags that bound a paragraph: climbs for inline styles stop at them and runs of inline siblings
// end at them. "hr" is here for the second reason. The names are lower case, and so must the
// argument be.
bool IsBlockTag(const std::wstring& t) {
    static const std::set<std::wstring> blocks = {
        L"p",   L"div",  L"h1",     L"h2",      L"h3",     L"h4",    L"h5",      L"h6",     L"ul",   L"ol",
        L"li",  L"pre",  L"table",  L"tbody",   L"thead",  L"tfoot", L"tr",      L"td",     L"th",   L"blockquote",
        L"dl",  L"dt",   L"dd",     L"center",  L"address", L"section", L"article", L"header", L"footer",
        L"nav", L"aside", L"figure", L"form",   L"body",   L"hr",    L"caption", L"fieldset", L"main"};
    return blocks.count(t) != 0;
}

// Null and text nodes are no blocks, so the tag is read only from elements.
bool IsBlock(const PageNode* n) { return n && !n->IsText() && IsBlockTag(n->Tag()); }
// A leaf: text, or an element that holds nothing (a picture, a line break, a rule).
bool IsLeaf(const PageNode* n) { return n->IsText() || IsVoidTag(n->Tag()); }
bool IsList(const PageNode* n) { return n && !n->IsText() && (n->Tag() == L"ol" || n->Tag() == L"ul"); }

// A linear search; the node must have a parent.
size_t IndexOf(const PageNode* n) {
    const auto& kids = n->Parent()->Children();
    for (size_t i = 0; i < kids.size(); ++i)
        if (kids[i].get() == n) return i;
    return kids.size();
}

// Null past the end, which InsertBefore takes as a place after the last child. That lets "the
// sibling after X" serve directly as an insertion point.
PageNode* ChildAt(const PageNode* parent, size_t i) {
    return i < parent->Children().size() ? parent->Children()[i].get() : nullptr;
}

// Detaches the node and hands over its ownership; a result that is not put back somewhere is
// destroyed with its subtree.
std::unique_ptr<PageNode> Take(PageNode* n) { return n->Parent()->RemoveChild(n); }

// Copies the tag and attributes, or the text, without children. The splits use it, so both halves
// of an element keep its attributes.
std::unique_ptr<PageNode> ShallowClone(const PageNode& n) {
    auto c = n.IsText() ? PageNode::Text(n.TextValue()) : PageNode::Element(n.Tag());
    for (const auto& [name, value] : n.Attrs()) c->SetAttr(name, value);
    return c;
}

// The copies are new objects. To find the counterpart of a node in the clone, take PathOf in the
// original and AtPath in the clone.
std::unique_ptr<PageNode> DeepClone(const PageNode& n) {
    auto c = ShallowClone(n);
    for (const auto& k : n.Children()) c->AppendChild(DeepClone(*k));
    return c;
}

// Moves the node before `before` in `parent` (null: at the end).
PageNode* MoveBefore(PageNode* node, PageNode* parent, const PageNode* before) {
    return parent->InsertBefore(Take(node), before);
}

// Replaces the element with its children.
void Unwrap(PageNode* e) {
    // The children go in front of the element one at a time from the first, which keeps their
    // order. The element is destroyed at the end.
    PageNode* parent = e->Parent();
    while (!e->Children().empty()) MoveBefore(e->Children().front().get(), parent, e);
    parent->RemoveChild(e);
}

// The element made of another tag, its attributes and children kept.
PageNode* Retag(PageNode* e, const std::wstring& tag) {
    auto r = PageNode::Element(tag);
    for (const auto& [name, value] : e->Attrs()) r->SetAttr(name, value);
    // The new element takes the old one's place before the children move across. Pointers to the
    // old element die here, so callers must go on with the returned one; pointers to the children
    // stay good.
    PageNode* made = e->Parent()->InsertBefore(std::move(r), e);
    while (!e->Children().empty()) MoveBefore(e->Children().front().get(), made, nullptr);
    e->Parent()->RemoveChild(e);
    return made;
}

// Wraps the consecutive siblings in a new element of the tag.
PageNode* Wrap(const std::vector<PageNode*>& run, std::unique_ptr<PageNode> wrapper) {
    // The run must be non-empty, in document order and under one parent, because the wrapper goes
    // in at the first node and the others are appended to it.
    PageNode* parent = run.front()->Parent();
    PageNode* w = parent->InsertBefore(std::move(wrapper), run.front());
    for (PageNode* n : run) MoveBefore(n, w, nullptr);
    return w;
}

// Moves everything of `a` before its descendant `node` into a copy of `a` (and of the
// elements between) put before `a`.
void SplitBefore(PageNode* a, PageNode* node) {
    // Works from the node outwards: inner elements are split first, until the cut lies between two
    // children of `a`. For <b>1<i>2 3</i></b> cut before 3, the <i> splits into <i>2</i><i>3</i>,
    // then the <b>, giving <b>1<i>2</i></b><b><i>3</i></b>. `a` itself keeps the node and what
    // follows.
    PageNode* child = node;
    while (child->Parent() != a) {
        PageNode* p = child->Parent();
        SplitBefore(p, child);
        child = p;
    }
    const size_t at = IndexOf(child);
    // Nothing stands in front, so no empty copy is made.
    if (at == 0) return;
    auto clone = ShallowClone(*a);
    PageNode* c = a->Parent()->InsertBefore(std::move(clone), a);
    for (size_t i = 0; i < at; ++i) MoveBefore(a->Children().front().get(), c, nullptr);
}

// The same for everything after `node`, into a copy put after `a`.
void SplitAfter(PageNode* a, PageNode* node) {
    // Mirrors SplitBefore: `a` keeps everything up to the node. Calling both therefore leaves `a`
    // itself around just the part between, with its pointer still valid.
    PageNode* child = node;
    while (child->Parent() != a) {
        PageNode* p = child->Parent();
        SplitAfter(p, child);
        child = p;
    }
    const size_t at = IndexOf(child);
    if (at + 1 >= a->Children().size()) return;
    auto clone = ShallowClone(*a);
    PageNode* c = a->Parent()->InsertBefore(std::move(clone), ChildAt(a->Parent(), IndexOf(a) + 1));
    while (a->Children().size() > at + 1) MoveBefore(a->Children()[at + 1].get(), c, nullptr);
}

// Gathers leaves in document order. An element that could hold content but is empty adds nothing,
// so it cannot be selected through its leaves.
void Leaves(PageNode* n, std::vector<PageNode*>& out) {
    if (IsLeaf(n)) {
        out.push_back(n);
        return;
    }
    for (const auto& k : n->Children()) Leaves(k.get(), out);
}

// The search begins at the parent, so a block passed in gets the block around it. It stops at the
// body, which counts as a block whatever its tag.
PageNode* BlockOf(PageNode* n, PageNode* body) {
    for (PageNode* p = n->Parent(); p; p = p->Parent())
        if (p == body || IsBlock(p)) return p;
    return body;
}

// The no-break space is not included; the callers that want it test for it separately.
bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

// The web view's rule for white space next to an edit: a run of spaces is made of spaces and
// no-break spaces so that none collapses; a space that starts or ends a paragraph is a
// no-break space.
std::wstring Rebalanced(const std::wstring& run, bool startOfParagraph, bool endOfParagraph) {
    // One character comes out for each that went in, so offsets into the text stay right. Three
    // spaces in mid-paragraph become space, no-break, space; at a paragraph's start they become
    // no-break, space, no-break.
    std::wstring out;
    bool previousWasSpace = false;
    for (size_t i = 0; i < run.size(); ++i) {
        if (previousWasSpace || (i == 0 && startOfParagraph) || (i + 1 == run.size() && endOfParagraph)) {
            out += kNbsp;
            previousWasSpace = false;
        } else {
            out += L' ';
            previousWasSpace = true;
        }
    }
    return out;
}

// Rewrites the white space at the text's end as if the paragraph ended there, so its last
// character becomes a no-break space: "ab" and two spaces turn into "ab", a space and a no-break
// space. startOfParagraph matters only when the text is nothing but white space.
void RebalanceTail(PageNode* text, bool startOfParagraph) {
    std::wstring s = text->TextValue();
    size_t b = s.size();
    while (b > 0 && (IsSpace(s[b - 1]) || s[b - 1] == kNbsp)) --b;
    if (b == s.size()) return;
    s.replace(b, std::wstring::npos, Rebalanced(s.substr(b), b == 0 && startOfParagraph, true));
    text->SetTextValue(s);
}

// The counterpart for the text's beginning: the first character of the run becomes a no-break
// space, and endOfParagraph matters only when the white space fills the text.
void RebalanceHead(PageNode* text, bool endOfParagraph) {
    std::wstring s = text->TextValue();
    size_t e = 0;
    while (e < s.size() && (IsSpace(s[e]) || s[e] == kNbsp)) ++e;
    if (e == 0) return;
    s.replace(0, e, Rebalanced(s.substr(0, e), true, e == s.size() && endOfParagraph));
    text->SetTextValue(s);
}

// The colour as "#rrggbb"; false when it is not one.
bool ParseColour(const std::wstring& value, int* r, int* g, int* b) {
    // Takes a name from the table, "rgb(r,g,b)" or hex digits with or without "#", after trimming
    // and lowering. The outputs are written only on success.
    std::wstring v = Lower(detail::Trim(value));
    static const std::map<std::wstring, unsigned> names = {
        {L"black", 0x000000},  {L"white", 0xFFFFFF}, {L"red", 0xFF0000},   {L"green", 0x008000}, {L"blue", 0x0000FF},
        {L"yellow", 0xFFFF00}, {L"gray", 0x808080},  {L"grey", 0x808080},  {L"silver", 0xC0C0C0}, {L"maroon", 0x800000},
        {L"purple", 0x800080}, {L"fuchsia", 0xFF00FF}, {L"lime", 0x00FF00}, {L"olive", 0x808000}, {L"navy", 0x000080},
        {L"teal", 0x008080},   {L"aqua", 0x00FFFF},  {L"orange", 0xFFA500}};
    unsigned rgb = 0;
    if (auto it = names.find(v); it != names.end()) {
        rgb = it->second;
    } else if (v.rfind(L"rgb(", 0) == 0) {
        int x = 0, y = 0, z = 0;
        if (std::swscanf(v.c_str(), L"rgb(%d,%d,%d)", &x, &y, &z) != 3) return false;
        // Components out of range are clamped: rgb(300,0,0) reads as pure red.
        rgb = (std::clamp(x, 0, 255) << 16) | (std::clamp(y, 0, 255) << 8) | std::clamp(z, 0, 255);
    } else {
        if (!v.empty() && v[0] == L'#') v.erase(0, 1);
        if ((v.size() != 3 && v.size() != 6) || v.find_first_not_of(L"0123456789abcdef") != std::wstring::npos) return false;
        // Short hex doubles each digit: "f0a" becomes "ff00aa".
        if (v.size() == 3) v = {v[0], v[0], v[1], v[1], v[2], v[2]};
        rgb = static_cast<unsigned>(std::wcstoul(v.c_str(), nullptr, 16));
    }
    *r = static_cast<int>((rgb >> 16) & 0xFF);
    *g = static_cast<int>((rgb >> 8) & 0xFF);
    *b = static_cast<int>(rgb & 0xFF);
    return true;
}


// Tells whether this one element gives the style, counting tags of the same effect such as
// <strong> for <b>. The value is not compared, so a <font> with another colour still carries the
// colour style; RemoveStyle relies on that to clear differing values. A block's own background
// does not count.
bool Carries(const PageNode* e, const Style& s) {
    if (e->IsText()) return false;
    const std::wstring& t = e->Tag();
    switch (s.kind) {
        case Style::kTag:
            if (s.tag == L"b") return t == L"b" || t == L"strong";
            if (s.tag == L"i") return t == L"i" || t == L"em";
            if (s.tag == L"strike") return t == L"strike" || t == L"s" || t == L"del";
            return t == s.tag;
        case Style::kFontAttr:
            return t == L"font" && e->HasAttr(s.attr);
        case Style::kBackground:
            return !e->StyleProp(L"background-color").empty() && !IsBlock(e);
    }
    return false;
}

// Takes the style off the element: the element goes when nothing else of it is left.
void Strip(PageNode* e, const Style& s) {
    // A tag style is the element itself, so it goes along with its attributes. The caller must not
    // use the element after this, as it may have been destroyed.
    if (s.kind == Style::kTag) {
        Unwrap(e);
        return;
    }
    if (s.kind == Style::kFontAttr) e->RemoveAttr(s.attr);
    else e->SetStyleProp(L"background-color", L"");
    // A <font color size> that loses its colour stays for its size; it is unwrapped once no
    // attribute remains.
    if ((e->Tag() == L"font" || e->Tag() == L"span") && e->Attrs().empty()) Unwrap(e);
}

void StripBelow(PageNode* top, const Style& s) {
    // The carriers are listed before any is stripped, because stripping unwraps elements and
    // changes the tree being walked. Unwrapping one only moves the others, so the listed pointers
    // stay good.
    std::vector<PageNode*> found;
    for (PageNode* e : top->All())
        if (Carries(e, s)) found.push_back(e);
    for (PageNode* e : found) Strip(e, s);
}



// The child indices from the body down to the node.
std::vector<size_t> PathOf(const PageNode* body, const PageNode* n) {
    // Collected from the node upwards and reversed. The body itself gives an empty path.
    std::vector<size_t> path;
    for (; n && n != body; n = n->Parent()) path.push_back(IndexOf(n));
    std::reverse(path.begin(), path.end());
    return path;
}

PageNode* AtPath(PageNode* body, const std::vector<size_t>& path) {
    PageNode* n = body;
    for (size_t i : path) {
        PageNode* c = ChildAt(n, i);
        // A path that no longer fits ends at the deepest node it still reaches.
        if (!c) return n;
        n = c;
    }
    return n;
}

// The largest offset a point in the node can have: characters for a text, children for an element.
size_t Length(const PageNode* n) { return n->IsText() ? n->TextValue().size() : n->Children().size(); }


// A point beside a text lies inside it, at its first or last character; a point beside another
// node is an index in its parent. Points are thus not placed inside pictures or line breaks.
EditPoint Before(PageNode* n) { return n->IsText() ? EditPoint{n, 0} : EditPoint{n->Parent(), IndexOf(n)}; }
EditPoint After(PageNode* n) {
    return n->IsText() ? EditPoint{n, n->TextValue().size()} : EditPoint{n->Parent(), IndexOf(n) + 1};
}



// Splits the texts at the selection's ends: the selection then covers whole leaves.
void TreeEditor::SplitEnds() {
    EditPoint& s = m_sel->start;
    EditPoint& e = m_sel->end;
    // Cuts are made strictly inside a text, so no empty text node results. "Hello" selected from 1
    // to 3 splits into "H" and "ello" with the end moved to offset 2 of the tail, then into "el"
    // and "lo"; the selection is exactly "el".
    if (s.node->IsText() && s.offset > 0 && s.offset < s.node->TextValue().size()) {
        PageNode* tail = SplitText(s.node, s.offset);
        // The end was measured from the start of the uncut text, so it moves to the tail and loses
        // the characters left in the head.
        if (e.node == s.node) e = {tail, e.offset - s.offset};
        s = {tail, 0};
    }
    if (e.node->IsText() && e.offset > 0 && e.offset < e.node->TextValue().size()) SplitText(e.node, e.offset);
}

// The leaves of the selection (whole ones once the ends are split); none for a caret.
std::vector<PageNode*> TreeEditor::Selected() const {
    // Without a SplitEnds before it, a text selected in part comes back as a whole leaf.
    std::vector<PageNode*> out;
    if (m_sel->Collapsed()) return out;
    LeafIndex index(m_body);
    const size_t from = index.At(m_sel->start), to = index.At(m_sel->end, true);
    for (size_t i = from; i < to && i < index.All().size(); ++i) out.push_back(index.All()[i]);
    return out;
}

// The leaf whose style a caret or the selection's start shows.
PageNode* TreeEditor::StartLeaf() const {
    // For a caret between nodes, the leaf before it answers, as the text just passed. The result
    // is null when no leaf precedes the caret, so callers must check.
    auto sel = Selected();
    if (!sel.empty()) return sel.front();
    if (m_sel->start.node->IsText()) return m_sel->start.node;
    LeafIndex index(m_body);
    const size_t at = index.At(m_sel->start);
    return at > 0 ? index.All()[at - 1] : nullptr;
}

// Sets the range again after restructuring has made offsets in elements stale. Both leaves must
// still be in the tree.
void TreeEditor::SelectLeaves(PageNode* first, PageNode* last) {
    m_sel->start = Before(first);
    m_sel->end = After(last);
}

// The given node keeps the head and the returned new one holds the tail, so points in the head
// remain valid.
PageNode* TreeEditor::SplitText(PageNode* t, size_t at) {
    const std::wstring s = t->TextValue();
    t->SetTextValue(s.substr(0, at));
    return t->Parent()->InsertBefore(PageNode::Text(s.substr(at)), ChildAt(t->Parent(), IndexOf(t) + 1));
}

// Whether every selected text carries the style.
bool TreeEditor::HasStyle(const Style& st) const {
    // Pictures and line breaks are passed over. When the selection holds no text, or is a caret,
    // the start leaf decides.
    bool any = false;
    for (PageNode* l : Selected()) {
        if (!l->IsText()) continue;
        any = true;
        if (!StyledAncestor(l, st)) return false;
    }
    if (any) return true;
    PageNode* l = StartLeaf();
    return l && StyledAncestor(l, st);
}

// The climb stops at the paragraph, so a style element placed around whole blocks is not counted
// here.
PageNode* TreeEditor::StyledAncestor(PageNode* leaf, const Style& st) const {
    PageNode* block = BlockOf(leaf, m_body);
    for (PageNode* p = leaf->Parent(); p && p != block; p = p->Parent())
        if (Carries(p, st)) return p;
    return nullptr;
}

void TreeEditor::ApplyStyle(const Style& st) {
    // The split has to come before the leaves are gathered, since it adds text nodes. A caret
    // yields no leaves and nothing changes.
    SplitEnds();
    const auto leaves = Selected();
    if (leaves.empty()) return;
    const std::set<PageNode*> chosen(leaves.begin(), leaves.end());
    // One paragraph at a time: runs of leaves of the same block.
    size_t i = 0;
    while (i < leaves.size()) {
        PageNode* block = BlockOf(leaves[i], m_body);
        size_t j = i;
        while (j + 1 < leaves.size() && BlockOf(leaves[j + 1], m_body) == block) ++j;
        // Each stretch of leaves in one block is wrapped on its own, so an inline element is not
        // put around several paragraphs.
        WrapWithin(CommonAncestor(leaves[i], leaves[j]), chosen, st);
        i = j + 1;
    }
    SelectLeaves(leaves.front(), leaves.back());
}

void TreeEditor::RemoveStyle(const Style& st) {
    SplitEnds();
    const auto leaves = Selected();
    if (leaves.empty()) return;
    // Each styled ancestor is listed once, even when it holds several selected leaves.
    std::vector<PageNode*> carriers;
    for (PageNode* l : leaves) {
        PageNode* block = BlockOf(l, m_body);
        for (PageNode* p = l->Parent(); p && p != block; p = p->Parent())
            if (Carries(p, st) && std::find(carriers.begin(), carriers.end(), p) == carriers.end()) carriers.push_back(p);
    }
    // Cuts the carrier down to the selected leaves and strips that part; the copies on either side
    // keep the style. In <b>one two three</b> with "two" selected, the result is <b>one </b>two<b>
    // three</b>. A listed carrier holds at least the leaf it was found from, so first is set.
    for (PageNode* a : carriers) {
        PageNode *first = nullptr, *last = nullptr;
        for (PageNode* l : leaves)
            if (a->Contains(l)) {
                if (!first) first = l;
                last = l;
            }
        SplitBefore(a, first);
        SplitAfter(a, last);
        Strip(a, st);
    }
    SelectLeaves(leaves.front(), leaves.back());
}

// Deletes the selection; the caret where it was. False for a caret.
bool TreeEditor::DeleteSelection(bool fixWhitespace) {
    if (m_sel->Collapsed()) return false;
    SplitEnds();
    const auto leaves = Selected();
    // A range can hold no leaf, for example around an empty element; it then collapses to its
    // start.
    if (leaves.empty()) {
        m_sel->end = m_sel->start;
        return false;
    }
    // Both paragraphs are noted before the removals and spared by the clean-up loop, because the
    // join below still needs them. <p>a[b</p><p>c]d</p> loses "b" and "c", then "d" moves over,
    // leaving <p>ad</p> with the caret between the letters.
    PageNode* startBlock = BlockOf(leaves.front(), m_body);
    PageNode* endBlock = BlockOf(leaves.back(), m_body);
    // A mark where the caret goes, kept through the removals.
    PageNode* mark = leaves.front()->Parent()->InsertBefore(PageNode::Element(L"#caret"), leaves.front());
    std::set<PageNode*> emptied;
    for (PageNode* l : leaves) {
        PageNode* p = l->Parent();
        p->RemoveChild(l);
        // Elements left empty go (a block other than the first and last one too).
        while (p != m_body && p->Children().empty() && p != startBlock && p != endBlock) {
            PageNode* up = p->Parent();
            up->RemoveChild(p);
            p = up;
        }
    }
    // The join needs two separate paragraphs below the body with neither inside the other; moving
    // the children of a block into its own descendant, or the reverse, would tangle the tree.
    if (startBlock != endBlock && startBlock != m_body && endBlock != m_body && m_body->Contains(endBlock) &&
        !endBlock->Contains(startBlock) && !startBlock->Contains(endBlock)) {
        // The last paragraph's rest joins the first one.
        while (!endBlock->Children().empty()) MoveBefore(endBlock->Children().front().get(), startBlock, nullptr);
        // The emptied last paragraph goes, along with ancestors that held nothing else, such as a
        // list whose one item it was.
        PageNode* p = endBlock;
        while (p != m_body && p->Children().empty()) {
            PageNode* up = p->Parent();
            up->RemoveChild(p);
            p = up;
        }
    }
    PlaceCaretAt(mark);
    if (fixWhitespace) FixWhitespaceAtCaret();
    return true;
}

// The caret at the mark, the mark gone, empty inline elements around it with it.
void TreeEditor::PlaceCaretAt(PageNode* mark) {
    // Climbs out of inline elements that the mark alone kept non-empty, taking each one's index
    // before removing it. For <p><b>mark</b></p> the <b> goes, the empty <p> gets a <br>, and the
    // caret is offset 0 of the <p>.
    PageNode* parent = mark->Parent();
    size_t at = IndexOf(mark);
    parent->RemoveChild(mark);
    while (parent != m_body && !IsBlock(parent) && parent->Children().empty()) {
        PageNode* up = parent->Parent();
        at = IndexOf(parent);
        up->RemoveChild(parent);
        parent = up;
    }
    if (parent != m_body && IsBlock(parent) && parent->Children().empty()) {
        // An emptied paragraph keeps its line.
        parent->AppendChild(PageNode::Element(L"br"));
        at = 0;
    }
    m_sel->start = m_sel->end = {parent, at};
}

// The text leaves just before and after the caret within its paragraph.
std::pair<PageNode*, PageNode*> TreeEditor::TextsAround() const {
    // A neighbour that is a picture or line break gives null, as there is no text whose spaces
    // could be changed.
    PageNode* before = PreviousLeafInBlock();
    PageNode* after = NextLeafInBlock();
    return {before && before->IsText() ? before : nullptr, after && after->IsText() ? after : nullptr};
}

// Reads the caret, so it must run after PlaceCaretAt. Deleting "two" from "one two three" leaves
// "one " and " three"; the first text's last space becomes a no-break space and the two do not
// collapse into one.
void TreeEditor::FixWhitespaceAtCaret() {
    auto [before, after] = TextsAround();
    const bool endOfParagraph = !NextLeafInBlock();
    const bool startOfParagraph = !PreviousLeafInBlock();
    if (before && (endOfParagraph || (after && !after->TextValue().empty() && IsSpace(after->TextValue()[0]))))
        RebalanceTail(before, false);
    if (after && startOfParagraph) RebalanceHead(after, false);
}

// Null when the next leaf belongs to another block or there is none; InsertRule and the
// white-space code take that as the paragraph's end.
PageNode* TreeEditor::NextLeafInBlock() const {
    LeafIndex index(m_body);
    const size_t at = index.At(m_sel->start);
    if (at >= index.All().size()) return nullptr;
    PageNode* n = index.All()[at];
    return BlockOf(n, m_body) == CaretBlock() ? n : nullptr;
}

// Null likewise means that the caret stands at the paragraph's start.
PageNode* TreeEditor::PreviousLeafInBlock() const {
    LeafIndex index(m_body);
    const size_t at = index.At(m_sel->start);
    if (at == 0) return nullptr;
    PageNode* n = index.All()[at - 1];
    return BlockOf(n, m_body) == CaretBlock() ? n : nullptr;
}

// A caret between the children of a block belongs to that block, while BlockOf would begin at its
// parent and give the block around it.
PageNode* TreeEditor::CaretBlock() const {
    PageNode* n = m_sel->start.node;
    if (n->IsText() || IsLeaf(n)) return BlockOf(n, m_body);
    return IsBlock(n) || n == m_body ? n : BlockOf(n, m_body);
}

// The caret as a place between two children (a text at the caret is split); the white
// space on either side that will meet an element made so that it stays (text put in joins the
// text beside it, whose spaces stay as they are).
std::pair<PageNode*, size_t> TreeEditor::Spot(bool fixBefore, bool fixAfter) {
    // Turns the caret into a parent and a child index, which is what insertion needs. Offset 2 of
    // "abcd", the first child of a <p>, splits it into "ab" and "cd" and gives index 1 of the <p>.
    // At a text's edge nothing is split.
    EditPoint p = m_sel->start;
    if (p.node->IsText()) {
        const size_t len = p.node->TextValue().size();
        if (p.offset > 0 && p.offset < len) {
            PageNode* tail = SplitText(p.node, p.offset);
            p = {tail->Parent(), IndexOf(tail)};
        } else {
            p = {p.node->Parent(), IndexOf(p.node) + (p.offset == 0 ? 0 : 1)};
        }
    }
    // Stored before TextsAround is called, which looks for neighbours from the selection.
    m_sel->start = m_sel->end = p;
    auto [before, after] = TextsAround();
    if (before && fixBefore) RebalanceTail(before, false);
    if (after && fixAfter) RebalanceHead(after, false);
    return {p.node, p.offset};
}

// Puts the nodes in at the caret; the caret after them.
void TreeEditor::InsertNodes(std::vector<std::unique_ptr<PageNode>> nodes) {
    if (nodes.empty()) return;
    // White space is adjusted only on a side where an element will stand, judged by the first and
    // the last node put in.
    auto [parent, at] = Spot(!nodes.front()->IsText(), !nodes.back()->IsText());
    // The sibling after the caret stays fixed while the nodes go in front of it one by one, so
    // they keep their order.
    const PageNode* before = ChildAt(parent, at);
    PageNode* last = nullptr;
    for (auto& n : nodes) last = parent->InsertBefore(std::move(n), before);
    m_sel->start = m_sel->end = After(last);
    if (last->IsText()) m_sel->start = m_sel->end = {last, last->TextValue().size()};
}

// A rule at the caret: before or after its paragraph at the paragraph's start or end,
// else between the paragraph's two halves.
void TreeEditor::InsertRule() {
    PageNode* block = CaretBlock();
    // In these places a rule beside the block would land among list items or table cells, or
    // outside the body, so it goes in at the caret as ordinary content.
    if (block == m_body || block->Tag() == L"li" || IsList(block) || block->Tag() == L"td" || block->Tag() == L"th") {
        std::vector<std::unique_ptr<PageNode>> hr;
        hr.push_back(PageNode::Element(L"hr"));
        InsertNodes(std::move(hr));
        return;
    }
    const EditPoint caret = m_sel->start;
    // A caret within a text has characters on both sides, so it is at neither the start nor the
    // end, whatever the neighbouring leaves say.
    const bool inText = caret.node->IsText() && caret.offset > 0 && caret.offset < caret.node->TextValue().size();
    const bool atStart = !inText && !PreviousLeafInBlock(), atEnd = !inText && !NextLeafInBlock();
    // An empty paragraph is at its start and its end at once; the start wins, and the caret stays
    // in the paragraph below the rule.
    if (atStart) {
        block->Parent()->InsertBefore(PageNode::Element(L"hr"), block);
        return;
    }
    if (atEnd) {
        PageNode* hr = block->Parent()->InsertBefore(PageNode::Element(L"hr"), ChildAt(block->Parent(), IndexOf(block) + 1));
        m_sel->start = m_sel->end = After(hr);
        return;
    }
    auto [parent, at] = Spot();
    // The first leaf of the second half: everything before it goes to the first half.
    LeafIndex index(m_body);
    PageNode* c = ChildAt(parent, at);
    // The caret may be at the end of an inline element with no child after it; the second half
    // then begins at the next leaf of the block. One exists, because the paragraph's end was dealt
    // with above.
    PageNode* next = c ? index.All()[index.Before(c)] : NextLeafInBlock();
    // The block keeps the second half and a copy with its attributes takes the first, so the rule
    // goes in front of the block. <p>ab|cd</p> becomes <p>ab</p><hr><p>cd</p> with the caret
    // before "cd".
    SplitBefore(block, next);
    block->Parent()->InsertBefore(PageNode::Element(L"hr"), block);
    m_sel->start = m_sel->end = Before(next);
}

// Gives the selected paragraphs in document order. An entry is either a block with an empty run,
// or a null block with the loose inline siblings that make up one line of the body or of a block
// holding other blocks. A caret counts through its start leaf.
std::vector<TreeEditor::Paragraph> TreeEditor::Paragraphs() const {
    std::vector<PageNode*> leaves = Selected();
    if (leaves.empty())
        if (PageNode* l = StartLeaf()) leaves.push_back(l);
    std::vector<Paragraph> out;
    std::set<PageNode*> seen;
    for (PageNode* l : leaves) {
        PageNode* block = BlockOf(l, m_body);
        if (block != m_body && !HoldsBlocks(block)) {
            // Several selected leaves share a block, so `seen` lets it in once; for loose runs it
            // holds the run's nodes.
            if (seen.insert(block).second) out.push_back({block, {}});
            continue;
        }
        // The child of the block that holds the leaf, and its inline neighbours.
        PageNode* top = l;
        while (top->Parent() != block) top = top->Parent();
        if (seen.count(top)) continue;
        const auto& kids = block->Children();
        // The run widens back to just after a block or <br> and forward up to a block or through
        // the closing <br>. With the children "a", <br>, "b", <i>c</i>, <p>, the leaf "c" gives
        // the run "b", <i>c</i>.
        size_t from = IndexOf(top), to = from;
        auto ends = [](const PageNode* n) { return !n->IsText() && n->Tag() == L"br"; };
        while (from > 0 && !IsBlock(kids[from - 1].get()) && !ends(kids[from - 1].get())) --from;
        while (!ends(kids[to].get()) && to + 1 < kids.size() && !IsBlock(kids[to + 1].get())) ++to;
        Paragraph p;
        for (size_t k = from; k <= to; ++k) {
            p.run.push_back(kids[k].get());
            seen.insert(kids[k].get());
        }
        out.push_back(p);
    }
    return out;
}

// Looks at direct children only.
bool TreeEditor::HoldsBlocks(const PageNode* n) {
    for (const auto& k : n->Children())
        if (IsBlock(k.get())) return true;
    return false;
}

// The run's nodes in a new element put where they were; the <br> that ended it goes.
PageNode* TreeEditor::WrapRun(std::vector<PageNode*> run, std::unique_ptr<PageNode> wrapper) {
    PageNode* parent = run.front()->Parent();
    // The node after the run is found before the <br> is removed and serves as the insertion
    // point. "a"<br>"b" with the first line put in a <div> becomes <div>a</div>b: the new block
    // breaks the line, so the <br> would add an empty one.
    const PageNode* next = ChildAt(parent, IndexOf(run.back()) + 1);
    if (!run.back()->IsText() && run.back()->Tag() == L"br") {
        parent->RemoveChild(run.back());
        run.pop_back();
    }
    PageNode* w = parent->InsertBefore(std::move(wrapper), next);
    for (PageNode* n : run) MoveBefore(n, w, nullptr);
    return w;
}

void TreeEditor::Justify(const std::wstring& align) {
    auto leaves = Selected();
    for (Paragraph& p : Paragraphs()) {
        // A block takes the alignment in place; a loose run needs a <div> to carry it.
        if (p.block) {
            p.block->SetStyleProp(L"text-align", align);
            continue;
        }
        auto div = PageNode::Element(L"div");
        div->SetStyleProp(L"text-align", align);
        WrapRun(p.run, std::move(div));
    }
    if (!leaves.empty()) SelectLeaves(leaves.front(), leaves.back());
}

void TreeEditor::List(const std::wstring& kind) {
    auto leaves = Selected();
    PageNode *lastList = nullptr, *lastBlock = nullptr;
    for (Paragraph& p : Paragraphs()) {
        if (p.block && p.block->Tag() == L"li" && IsList(p.block->Parent())) {
            PageNode* list = p.block->Parent();
            // The tag belongs to the list, so changing the kind for one item changes it for its
            // neighbours too.
            if (list->Tag() != kind) {
                Retag(list, kind);
                continue;
            }
            LeaveList(p.block);
            continue;
        }
        auto ol = PageNode::Element(kind);
        ol->AppendChild(PageNode::Element(L"li"));
        if (p.block) {
            // The paragraph right after the one of the last list made joins that list.
            if (lastList && lastBlock && lastBlock->Parent() == p.block->Parent() &&
                ChildAt(p.block->Parent(), IndexOf(lastBlock) + 1) == p.block && p.block->Tag() != L"li") {
                // The joined paragraph is removed, which brings the one after it next to
                // lastBlock, so a whole series can join. <p>a</p><p>b</p> becomes
                // <p><ol><li>a</li><li>b</li></ol></p>.
                PageNode* li = lastList->AppendChild(PageNode::Element(L"li"));
                while (!p.block->Children().empty()) MoveBefore(p.block->Children().front().get(), li, nullptr);
                p.block->Parent()->RemoveChild(p.block);
                continue;
            }
            // The list is made inside the paragraph, so the paragraph's own attributes stay around
            // it. It goes in as the first child, and whatever follows it moves into the item until
            // the list is the only child.
            PageNode* made = p.block->InsertBefore(std::move(ol), ChildAt(p.block, 0));
            PageNode* li = made->Children().front().get();
            while (p.block->Children().size() > 1) MoveBefore(p.block->Children()[1].get(), li, nullptr);
            lastList = made;
            lastBlock = p.block;
            continue;
        }
        PageNode* li = WrapRun(p.run, PageNode::Element(L"li"));
        PageNode* list = Wrap({li}, PageNode::Element(kind));
        // The list may be merged into the one before it and destroyed, so the pointer is not used
        // after this.
        MergeLists(list);
    }
    if (!leaves.empty()) SelectLeaves(leaves.front(), leaves.back());
}

// A list beside one of its kind becomes one list with it.
void TreeEditor::MergeLists(PageNode* list) {
    // The following list is drawn in first and the merge into the previous one comes last, because
    // that one destroys `list`. Only direct neighbours count: a text between two lists keeps them
    // apart.
    PageNode* parent = list->Parent();
    PageNode* next = ChildAt(parent, IndexOf(list) + 1);
    if (next && !next->IsText() && next->Tag() == list->Tag()) {
        while (!next->Children().empty()) MoveBefore(next->Children().front().get(), list, nullptr);
        parent->RemoveChild(next);
    }
    const size_t at = IndexOf(list);
    PageNode* prev = at > 0 ? ChildAt(parent, at - 1) : nullptr;
    if (prev && !prev->IsText() && prev->Tag() == list->Tag()) {
        while (!list->Children().empty()) MoveBefore(list->Children().front().get(), prev, nullptr);
        parent->RemoveChild(list);
    }
}

// The item's content out of its list, where the item was (the list split around it).
void TreeEditor::LeaveList(PageNode* li) {
    PageNode* list = li->Parent();
    // After both splits the list holds this one item, and its neighbours sit in copies before and
    // after. Taking "b" out of a <ul> of a, b, c gives <ul>a</ul>, b, <br>, <ul>c</ul>.
    SplitBefore(list, li);
    SplitAfter(list, li);
    PageNode* parent = list->Parent();
    // Asked after the splits, so the rest of the list counts as something that follows. The
    // content loses its item's line, and the <br> keeps it apart from what comes next.
    const bool more = ChildAt(parent, IndexOf(list) + 1) != nullptr;
    const bool nested = IsList(parent);
    if (nested) {
        // Out of an inner list: an item of the outer one.
        MoveBefore(li, parent, list);
        parent->RemoveChild(list);
        return;
    }
    while (!li->Children().empty()) MoveBefore(li->Children().front().get(), parent, list);
    if (more) parent->InsertBefore(PageNode::Element(L"br"), list);
    parent->RemoveChild(list);
}

void TreeEditor::Indent() {
    auto leaves = Selected();
    PageNode* lastQuote = nullptr;
    for (Paragraph& p : Paragraphs()) {
        if (p.block && p.block->Tag() == L"li" && IsList(p.block->Parent())) {
            PageNode* list = p.block->Parent();
            PageNode* prev = IndexOf(p.block) > 0 ? ChildAt(list, IndexOf(p.block) - 1) : nullptr;
            // An inner list is a direct child of the outer one here, which is the shape LeaveList
            // recognises. An item just after such a list of the same kind joins it, so indenting
            // successive items builds one inner list.
            if (prev && IsList(prev) && prev->Tag() == list->Tag()) MoveBefore(p.block, prev, nullptr);
            else Wrap({p.block}, PageNode::Element(list->Tag()));
            continue;
        }
        // A paragraph right after the one last indented goes into the same margin.
        PageNode* before = p.block && IndexOf(p.block) > 0 ? ChildAt(p.block->Parent(), IndexOf(p.block) - 1) : nullptr;
        // Compared with the margin made in this call, so a <blockquote> that was there before is
        // not joined.
        if (before && before == lastQuote) {
            MoveBefore(p.block, lastQuote, nullptr);
            continue;
        }
        auto quote = PageNode::Element(L"blockquote");
        quote->SetAttr(L"style", kIndentStyle);
        lastQuote = p.block ? Wrap({p.block}, std::move(quote)) : WrapRun(p.run, std::move(quote));
    }
    if (!leaves.empty()) SelectLeaves(leaves.front(), leaves.back());
}

void TreeEditor::Outdent() {
    auto leaves = Selected();
    for (Paragraph& p : Paragraphs()) {
        if (p.block && p.block->Tag() == L"li" && IsList(p.block->Parent())) {
            LeaveList(p.block);
            continue;
        }
        // A block stands for itself; a loose run is handled from its first to its last node.
        PageNode* first = p.block ? p.block : p.run.front();
        PageNode* last = p.block ? p.block : p.run.back();
        PageNode* quote = first->Parent();
        while (quote && quote != m_body && quote->Tag() != L"blockquote") quote = quote->Parent();
        // Text without a margin around it is left as it is.
        if (!quote || quote == m_body) continue;
        // The margin is cut down to this paragraph and then unwrapped, so its other paragraphs
        // stay indented: a quote of p1, p2, p3 with p2 outdented becomes quote(p1), p2, quote(p3).
        SplitBefore(quote, first);
        SplitAfter(quote, last);
        Unwrap(quote);
    }
    if (!leaves.empty()) SelectLeaves(leaves.front(), leaves.back());
}

void TreeEditor::WrapWithin(PageNode* c, const std::set<PageNode*>& chosen, const Style& st) {
    // A single selected leaf is its own common ancestor and has no children to walk.
    if (IsLeaf(c)) {
        WrapGroup({c}, st);
        return;
    }
    std::vector<PageNode*> run;
    auto flush = [&] {
        if (!run.empty()) WrapGroup(run, st);
        run.clear();
    };
    // The children are copied first because wrapping changes the parent's list while it is being
    // walked.
    std::vector<PageNode*> kids;
    for (const auto& k : c->Children()) kids.push_back(k.get());
    for (PageNode* k : kids) {
        std::vector<PageNode*> under;
        Leaves(k, under);
        // Comparing the count of selected leaves with the total sorts the child: wholly selected
        // ones join the run, partly selected ones are entered, and unselected ones end the run.
        // With "a" and "b" chosen in a<i>bc</i>, split into "b" and "c", bold gives
        // <b>a</b><i><b>b</b>c</i>.
        size_t in = 0;
        for (PageNode* l : under) in += chosen.count(l);
        // A block ends the run and is entered even when wholly selected, so the inline wrapper
        // goes inside it.
        if (IsBlock(k)) {
            flush();
            if (in) WrapWithin(k, chosen, st);
        } else if (!under.empty() && in == under.size()) {
            run.push_back(k);
        } else if (in) {
            flush();
            WrapWithin(k, chosen, st);
        } else {
            flush();
        }
    }
    flush();
}

void TreeEditor::WrapGroup(const std::vector<PageNode*>& run, const Style& st) {
    PageNode* parent = run.front()->Parent();
    if (st.kind == Style::kTag) {
        for (PageNode* p = parent; p && p != m_body && !IsBlock(p); p = p->Parent())
            if (Carries(p, st)) return;  // already so
        PageNode* w = Wrap(run, PageNode::Element(st.tag));
        // The same tag further in is now redundant and goes before the merge, so the style does
        // not nest in itself.
        StripBelow(w, st);
        MergeWithNeighbours(w);
        return;
    }
    // An element that holds exactly the run takes the style.
    const bool exact = parent != m_body && run.size() == parent->Children().size() &&
                       (parent->Tag() == L"font" || (st.kind == Style::kBackground && parent->Tag() == L"span"));
    // Reusing an element that holds just this run lets face, size and colour gather on one <font>
    // instead of nesting three.
    PageNode* target = exact ? parent : Wrap(run, PageNode::Element(st.kind == Style::kBackground ? L"span" : L"font"));
    // An inner element with its own value would win over the new one, so it loses that value
    // before the target gets it.
    for (PageNode* k : std::vector<PageNode*>(run)) StripBelow(k, st);
    if (st.kind == Style::kBackground) target->SetStyleProp(L"background-color", st.value);
    else target->SetAttr(st.attr, st.value);
}

// An inline style element joins a neighbour of the same tag without attributes.
void TreeEditor::MergeWithNeighbours(PageNode* w) {
    PageNode* parent = w->Parent();
    // Only a neighbour without attributes can be absorbed without loss; a link with an address
    // therefore stays separate.
    auto same = [w](const PageNode* n) { return n && !n->IsText() && n->Tag() == w->Tag() && n->Attrs().empty(); };
    PageNode* next = ChildAt(parent, IndexOf(w) + 1);
    if (same(next)) {
        while (!next->Children().empty()) MoveBefore(next->Children().front().get(), w, nullptr);
        parent->RemoveChild(next);
    }
    const size_t at = IndexOf(w);
    PageNode* prev = at > 0 ? ChildAt(parent, at - 1) : nullptr;
    // Comes second because it may destroy `w`: its children move into the previous element, as
    // when a new <b>b</b> after <b>a</b> becomes <b>ab</b>. The caller must not use `w` after
    // this.
    if (same(prev)) {
        while (!w->Children().empty()) MoveBefore(w->Children().front().get(), prev, nullptr);
        parent->RemoveChild(w);
    }
}

// Returns `a` itself when both are the same node, so the result can be a leaf; null when the two
// share no ancestor.
PageNode* TreeEditor::CommonAncestor(PageNode* a, PageNode* b) {
    for (PageNode* p = a; p; p = p->Parent())
        if (p == b || p->Contains(b)) return p;
    return nullptr;
}

}  // namespace vemo::platform::html::detail::tree
