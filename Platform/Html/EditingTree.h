#pragma once
// Inside the HTML facility: the tree edits behind the editing commands (Html/EditingCommands.h):
// leaves (texts and void elements) in document order, points among them, elements split,
// wrapped and unwrapped, the white space beside an edit, and TreeEditor, which makes the edits
// of one command over a body and its selection. Not a public header.

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/Html/EditingCommands.h"
#include "Platform/Html/PageDom.h"

namespace vemo::platform::html::detail::tree {

constexpr wchar_t kNbsp = 0xA0;

// One inline style: the elements that carry it, and how it is set.
struct Style {
    enum Kind { kTag, kFontAttr, kBackground } kind;
    std::wstring tag;       // kTag: the element made
    std::wstring attr;      // kFontAttr: the <font> attribute
    std::wstring value;     // the attribute's (the background's) value
};

bool IsBlockTag(const std::wstring& t);
bool IsBlock(const PageNode* n);
bool IsLeaf(const PageNode* n);
bool IsList(const PageNode* n);
size_t IndexOf(const PageNode* n);
PageNode* ChildAt(const PageNode* parent, size_t i);
std::unique_ptr<PageNode> Take(PageNode* n);
std::unique_ptr<PageNode> ShallowClone(const PageNode& n);
std::unique_ptr<PageNode> DeepClone(const PageNode& n);
PageNode* MoveBefore(PageNode* node, PageNode* parent, const PageNode* before);
void Unwrap(PageNode* e);
PageNode* Retag(PageNode* e, const std::wstring& tag);
PageNode* Wrap(const std::vector<PageNode*>& run, std::unique_ptr<PageNode> wrapper);
void SplitBefore(PageNode* a, PageNode* node);
void SplitAfter(PageNode* a, PageNode* node);
void Leaves(PageNode* n, std::vector<PageNode*>& out);
PageNode* BlockOf(PageNode* n, PageNode* body);
bool IsSpace(wchar_t c);
std::wstring Rebalanced(const std::wstring& run, bool startOfParagraph, bool endOfParagraph);
void RebalanceTail(PageNode* text, bool startOfParagraph);
void RebalanceHead(PageNode* text, bool endOfParagraph);
bool ParseColour(const std::wstring& value, int* r, int* g, int* b);
bool Carries(const PageNode* e, const Style& s);
void Strip(PageNode* e, const Style& s);
void StripBelow(PageNode* top, const Style& s);
std::vector<size_t> PathOf(const PageNode* body, const PageNode* n);
PageNode* AtPath(PageNode* body, const std::vector<size_t>& path);
size_t Length(const PageNode* n);
EditPoint Before(PageNode* n);
EditPoint After(PageNode* n);


// Leaves before each node and inside it, counted once over the body: a point's place among
// the leaves.
class LeafIndex {
public:
    explicit LeafIndex(PageNode* body) { Walk(body); }
    const std::vector<PageNode*>& All() const { return m_leaves; }
    size_t Before(const PageNode* n) const { return m_before.at(n); }
    size_t After(const PageNode* n) const { return m_after.at(n); }
    // The leaves before the point. A point inside a text has the text after it as a start and
    // before it as an end (the text is in the range either way).
    size_t At(const EditPoint& p, bool isEnd = false) const {
        if (!m_before.count(p.node)) return m_leaves.size();
        if (IsLeaf(p.node)) {
            const size_t len = Length(p.node);
            const bool after = p.node->IsText() ? (p.offset >= len && len > 0) || (isEnd && p.offset > 0) : p.offset > 0;
            return after ? After(p.node) : Before(p.node);
        }
        PageNode* c = ChildAt(p.node, p.offset);
        return c ? Before(c) : After(p.node);
    }

private:
    void Walk(PageNode* n) {
        m_before[n] = m_leaves.size();
        if (IsLeaf(n)) m_leaves.push_back(n);
        else
            for (const auto& k : n->Children()) Walk(k.get());
        m_after[n] = m_leaves.size();
    }
    std::vector<PageNode*> m_leaves;
    std::unordered_map<const PageNode*, size_t> m_before, m_after;
};

class TreeEditor {
public:
    TreeEditor(PageNode* body, EditRange* selection) : m_body(body), m_sel(selection) {}

    // Splits the texts at the selection's ends: the selection then covers whole leaves.
    void SplitEnds();

    // The leaves of the selection (whole ones once the ends are split); none for a caret.
    std::vector<PageNode*> Selected() const;

    // The leaf whose style a caret or the selection's start shows.
    PageNode* StartLeaf() const;

    void SelectLeaves(PageNode* first, PageNode* last);

    PageNode* SplitText(PageNode* t, size_t at);

    // Whether every selected text carries the style.
    bool HasStyle(const Style& st) const;

    PageNode* StyledAncestor(PageNode* leaf, const Style& st) const;

    void ApplyStyle(const Style& st);

    void RemoveStyle(const Style& st);

    // Deletes the selection; the caret where it was. False for a caret.
    // (fixWhitespace: the spaces beside the caret made so that they stay; an insertion that
    // follows sees to them itself.)
    bool DeleteSelection(bool fixWhitespace = true);

    // The caret at the mark, the mark gone, empty inline elements around it with it.
    void PlaceCaretAt(PageNode* mark);

    // The text leaves just before and after the caret within its paragraph.
    std::pair<PageNode*, PageNode*> TextsAround() const;

    void FixWhitespaceAtCaret();

    PageNode* NextLeafInBlock() const;
    PageNode* PreviousLeafInBlock() const;
    PageNode* CaretBlock() const;

    // The caret as a place between two children (a text at the caret is split); the white
    // space on either side that will meet an element made so that it stays.
    std::pair<PageNode*, size_t> Spot(bool fixBefore = true, bool fixAfter = true);

    // Puts the nodes in at the caret; the caret after them.
    void InsertNodes(std::vector<std::unique_ptr<PageNode>> nodes);

    // A rule at the caret: before or after its paragraph at the paragraph's start or end,
    // else between the paragraph's two halves.
    void InsertRule();

    // The paragraphs of the selection: blocks, or runs of inline nodes in a block that also
    // holds blocks (the body's own text), each run with the <br> that ends it.
    struct Paragraph {
        PageNode* block = nullptr;       // a paragraph element
        std::vector<PageNode*> run;      // or the run (block null)
    };
    std::vector<Paragraph> Paragraphs() const;

    static bool HoldsBlocks(const PageNode* n);

    // The run's nodes in a new element put where they were; the <br> that ended it goes.
    static PageNode* WrapRun(std::vector<PageNode*> run, std::unique_ptr<PageNode> wrapper);

    void Justify(const std::wstring& align);

    void List(const std::wstring& kind);

    // A list beside one of its kind becomes one list with it.
    static void MergeLists(PageNode* list);

    // The item's content out of its list, where the item was (the list split around it).
    void LeaveList(PageNode* li);

    void Indent();

    void Outdent();

    void WrapWithin(PageNode* c, const std::set<PageNode*>& chosen, const Style& st);

    void WrapGroup(const std::vector<PageNode*>& run, const Style& st);

    // An inline style element joins a neighbour of the same tag without attributes.
    static void MergeWithNeighbours(PageNode* w);

    static PageNode* CommonAncestor(PageNode* a, PageNode* b);

private:
    PageNode* m_body;
    EditRange* m_sel;
};

}  // namespace vemo::platform::html::detail::tree
