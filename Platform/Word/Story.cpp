/*
 * Keeps a word-processing text as a row of atoms (text pieces, field and bookmark marks, paragraph
 * marks, kept XML) addressed by character position, and reads, edits and copies it there. The XML
 * behind the atoms lives in one shared store document, where reference-counted pieces each own an
 * element under the root. An edit first splits text atoms at its positions and only then looks up
 * indices; with the change it drops the cached field and bookmark lists and moves the live ranges.
 * The lists are worked out again when next asked for. Copy and Adopt return atoms with cloned XML,
 * and InsertAtoms puts such atoms into a story.
 */
#include "Platform/Word/Story.h"

#include "Platform/Text/Unicode.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

namespace vemo::platform::word {

namespace {

// The document is allocated once and not freed, so a piece destroyed while the program shuts down
// still finds the tree its node belongs to.
pugi::xml_document& StoreDocument() {
    static pugi::xml_document* doc = [] {
        auto* d = new pugi::xml_document;
        d->append_child("store");
        return d;
    }();
    return *doc;
}

}  // namespace

// Does nothing for a null node or one without a parent. The walk uses a loop instead of the call
// stack: for a node with children x (holding y) and z it removes z, then y, then x, and last the
// node itself.
void RemoveTree(pugi::xml_node node) {
    if (!node || !node.parent()) return;
    // Leaves first, walking down and up again: the parser's own removal recurses into the
    // children, and a part may nest elements as deep as its size allows.
    for (pugi::xml_node at = node;;) {
        while (at.last_child()) at = at.last_child();
        // The walk is back at the top with no children left, so the node can go in one step that
        // has nothing to recurse into.
        if (at == node) break;
        pugi::xml_node up = at.parent();
        up.remove_child(at);
        at = up;
    }
    pugi::xml_node parent = node.parent();
    parent.remove_child(node);
}

void RemoveChildren(pugi::xml_node node) {
    while (node.last_child()) RemoveTree(node.last_child());
}

// A piece owns its element: when the last atom or chain sharing it lets go, the element leaves the
// store. Node handles taken from a piece must not be used after that.
XmlPiece::~XmlPiece() { RemoveTree(m_node); }

pugi::xml_node XmlStore() { return StoreDocument().first_child(); }

Piece NewPiece(const char* name) { return std::make_shared<XmlPiece>(XmlStore().append_child(name)); }

// A deep copy with its own place in the store, so later changes to the source node do not show in
// it.
Piece CopyPiece(pugi::xml_node node) { return std::make_shared<XmlPiece>(XmlStore().append_copy(node)); }

// Empty text counts as blank too; a node of another type, CDATA included, does not.
bool IsBlankText(pugi::xml_node node) {
    if (node.type() != pugi::node_pcdata) return false;
    for (const char* c = node.value(); *c; ++c)
        if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n') return false;
    return true;
}

bool Named(pugi::xml_node node, std::initializer_list<const char*> keep) {
    for (const char* k : keep)
        if (std::strcmp(node.name(), k) == 0) return true;
    return false;
}

// The last child element whose name is in the list. The result is a null node when the list is
// empty or nothing matches.
pugi::xml_node LastProperty(pugi::xml_node node, std::initializer_list<const char*> keep) {
    pugi::xml_node last;
    if (keep.size() == 0) return last;
    for (pugi::xml_node c : node.children())
        if (c.type() == pugi::node_element && Named(c, keep)) last = c;
    return last;
}

// Copies an element with its attributes and only the named child elements. Blank text is kept up
// to the last of these: with keep = {w:rPr} and the children blank, w:rPr, blank, w:t, the copy
// holds the first blank and w:rPr.
Piece ShallowPiece(pugi::xml_node node, std::initializer_list<const char*> keep) {
    pugi::xml_node copy = XmlStore().append_child(node.name());
    for (pugi::xml_attribute a : node.attributes()) copy.append_copy(a);
    const pugi::xml_node last = LastProperty(node, keep);
    // False from the start when nothing is kept, so that the copy gets no blank text at all.
    bool before = static_cast<bool>(last);
    for (pugi::xml_node c : node.children()) {
        if (c.type() == pugi::node_element ? Named(c, keep) : before && IsBlankText(c)) copy.append_copy(c);
        if (c == last) before = false;
    }
    return std::make_shared<XmlPiece>(copy);
}

Story::Story() = default;
Story::~Story() = default;

// For atoms edited in place throughout the story: m_atoms is told as well as the lists being
// dropped. Where a single atom changed, the code calls Touch and Invalidate instead.
void Story::Changed() {
    m_atoms.Changed();
    Invalidate();
}

// Field and bookmark lists hold atom indices as well as positions, so even a split that leaves all
// positions alone makes them stale.
void Story::Invalidate() {
    m_fieldsValid = false;
    m_bookmarksValid = false;
}

int Story::Length() const { return m_atoms.Length(); }

int Story::StartOf(std::size_t index) const { return m_atoms.StartOf(index); }

// Several atoms can start at the same position, because marks have no length; this picks the one
// to insert before. Text inserted where a bookmark ends therefore comes after its end mark,
// outside the bookmark.
std::size_t Story::InsertionIndex(int pos) const {
    std::size_t i = m_atoms.LowerBound(pos);
    // Past what closes before pos and what lies between paragraphs there (kept blocks, the
    // blank text of a pretty-printed part, bookmark marks between paragraphs): text typed at
    // the start of a paragraph goes into it.
    while (i < m_atoms.size() && m_atoms.StartOf(i) == pos &&
           (m_atoms[i].kind == AtomKind::BookmarkEnd || m_atoms[i].kind == AtomKind::BlockKept ||
            ((m_atoms[i].kind == AtomKind::BookmarkStart) && m_atoms[i].blockLevel)))
        ++i;
    return i;
}

// Makes pos a boundary between atoms and returns the index of the first atom starting at or after
// it. With "hello" starting at 10, SplitAt(12) leaves "he" and inserts "llo" at 12. Atom indices,
// pointers and references taken earlier may no longer hold after the call.
std::size_t Story::SplitAt(int pos) {
    // i: the first atom starting after pos; the one before it starts at or before pos.
    std::size_t i = m_atoms.UpperBound(pos);
    if (i == 0) return 0;
    Atom& a = m_atoms[i - 1];
    int s = m_atoms.StartOf(i - 1);
    if ((a.kind == AtomKind::Text || a.kind == AtomKind::Instr) && s < pos && pos < s + a.Length()) {
        // The tail is a full copy, so both halves share run, element and chain. It has to be taken
        // before the text of the first half is cut.
        Atom tail = a;
        tail.text = a.text.substr(pos - s);
        a.text.resize(pos - s);
        m_atoms.Touch(i - 1);
        m_atoms.insert(i, std::move(tail));
        Invalidate();
        return i;  // the tail, the first atom starting at pos
    }
    // The first atom starting at or after pos, found from i without another search (the
    // atoms starting at pos come right before it).
    if (s < pos) return i;
    std::size_t k = i - 1;
    while (k > 0 && m_atoms.StartOf(k - 1) == pos) --k;
    return k;
}

// The text of [a, b), field instructions included. Atoms other than Text and Instr add one
// character each, and atoms of no length add nothing.
std::u16string Story::Text(int a, int b) const {
    std::u16string out;
    if (a >= b) return out;
    // The last atom starting at or before a may reach past it, so reading begins there and not at
    // the next atom.
    std::size_t i = m_atoms.UpperBound(a);
    if (i > 0) --i;
    for (; i < m_atoms.size() && m_atoms.StartOf(i) < b; ++i) {
        const Atom& at = m_atoms[i];
        int s = m_atoms.StartOf(i), len = at.Length();
        if (len == 0 || s + len <= a) continue;
        switch (at.kind) {
            case AtomKind::Text:
            case AtomKind::Instr: {
                // Clips to the part of the atom inside the range: for "hello" at 10, Text(12, 14)
                // takes offsets 2 to 4, "ll".
                int from = std::max(a, s) - s, to = std::min(b, s + len) - s;
                out.append(at.text, from, to - from);
                break;
            }
            case AtomKind::FieldBegin: out += u'\x13'; break;
            case AtomKind::FieldSep: out += u'\x14'; break;
            case AtomKind::FieldEnd: out += u'\x15'; break;
            case AtomKind::ParaMark: out += u'\r'; break;
            case AtomKind::RowEnd: out += u'\a'; break;
            // The element name decides the character; an element without one of its own, or an
            // atom without XML, shows as a slash.
            default: {
                std::string n = at.xml ? at.xml->node().name() : "";
                if (n == "w:tab") out += u'\t';
                else if (n == "w:br" || n == "w:cr") out += u'\v';
                else if (n == "w:noBreakHyphen") out += u'\x1e';
                else if (n == "w:softHyphen") out += u'\x1f';
                else out += u'/';
            }
        }
    }
    return out;
}

// Text inserted at the start of a range pushes the range along, inside it the range grows, and at
// its end the range stays as it is. For 5..8 and three characters: at 5 it becomes 8..11, at 6 it
// becomes 5..11, at 8 it stays 5..8. An empty range at pos moves as a whole.
void Story::ShiftForInsert(int pos, int len) {
    if (len <= 0) return;
    if (m_journal) m_journal->push_back({pos, len});
    for (LiveRange* r : m_live) {
        if (pos <= r->start) {
            r->start += len;
            r->end += len;
        } else if (pos < r->end) {
            r->end += len;
        }
    }
}

// The journal takes a deletion as a negative length at a, so that one list holds both kinds of
// change in the order they were made.
void Story::ShiftForDelete(int a, int b) {
    if (m_journal && b > a) m_journal->push_back({a, a - b});
    // Positions up to a stay, those from b on move left, and those between fall on a. For a = 4
    // and b = 7: 3 stays 3, 5 becomes 4, 9 becomes 6. A range wholly inside ends up empty at 4.
    auto f = [a, b](int x) { return x <= a ? x : x >= b ? x - (b - a) : a; };
    for (LiveRange* r : m_live) {
        r->start = f(r->start);
        r->end = f(r->end);
    }
}

std::vector<FieldSpan> Story::Fields() const { return FieldList(); }

// Pairs field marks with a stack, which depends on the marks arriving in story order. An end
// closes the innermost open field, and only the first separator of a field counts. Fields that are
// never closed stay on the stack and are left out. The reference is to the cached list, whose
// contents are replaced when it is worked out again after a change.
const std::vector<FieldSpan>& Story::FieldList() const {
    if (m_fieldsValid) return m_fields;
    std::vector<FieldSpan> done;
    std::vector<FieldSpan> open;
    m_atoms.ForEachMark([&](std::size_t i, int start, const Atom& a) {
        if (a.kind == AtomKind::FieldBegin) {
            FieldSpan f;
            f.id = a.id;
            f.begin = start;
            f.beginIndex = static_cast<int>(i);
            f.depth = static_cast<int>(open.size());
            open.push_back(f);
        } else if (a.kind == AtomKind::FieldSep && !open.empty() && open.back().sep < 0) {
            open.back().sep = start;
            open.back().sepIndex = static_cast<int>(i);
        } else if (a.kind == AtomKind::FieldEnd && !open.empty()) {
            FieldSpan f = open.back();
            open.pop_back();
            f.end = start;
            f.endIndex = static_cast<int>(i);
            done.push_back(f);
        }
    });
    // Inner fields close first and so were added first; sorting by begin index puts an outer field
    // before the ones nested in it.
    std::sort(done.begin(), done.end(), [](const FieldSpan& x, const FieldSpan& y) { return x.beginIndex < y.beginIndex; });
    m_fields = std::move(done);
    m_fieldsValid = true;
    return m_fields;
}

// Leaves *out untouched when no complete field has this id.
bool Story::FindField(std::uint64_t id, FieldSpan* out) const {
    for (const FieldSpan& f : FieldList())
        if (f.id == id) {
            *out = f;
            return true;
        }
    return false;
}

std::vector<BookmarkSpan> Story::Bookmarks() const { return BookmarkList(); }

const std::vector<BookmarkSpan>& Story::BookmarkList() const {
    if (m_bookmarksValid) return m_bookmarks;
    // Written over the list as last worked out: its names keep their storage (a list of
    // thousands is worked out again after every bookmark added).
    std::vector<BookmarkSpan>& out = m_bookmarks;
    // Maps an id to a slot number and not to a pointer, since the list may move its storage while
    // it grows.
    std::unordered_map<std::uint64_t, std::size_t> startOf;
    startOf.reserve(out.size() + 16);
    std::size_t n = 0;
    m_atoms.ForEachMark([&](std::size_t i, int start, const Atom& a) {
        if (a.kind == AtomKind::BookmarkStart) {
            // A second start with the same id takes over the entry, so an end that follows belongs
            // to the later start.
            startOf[a.id] = n;
            if (n == out.size()) out.emplace_back();
            BookmarkSpan& b = out[n++];
            b.id = a.id;
            b.name.assign(a.name);
            b.start = start;
            // -1 means still open. The slot may hold an old bookmark, so each field is written
            // anew; an end is accepted only while this is negative, which makes the first end
            // count.
            b.end = -1;
            b.startIndex = i;
            b.endIndex = 0;
        } else if (a.kind == AtomKind::BookmarkEnd) {
            auto it = startOf.find(a.id);
            if (it != startOf.end() && out[it->second].end < 0) {
                out[it->second].end = start;
                out[it->second].endIndex = i;
            }
        }
    });
    // Cuts off slots left over from a longer earlier list; after that, bookmarks that never met
    // their end are dropped.
    out.resize(n);
    out.erase(std::remove_if(out.begin(), out.end(), [](const BookmarkSpan& b) { return b.end < 0; }), out.end());
    m_bookmarksValid = true;
    return m_bookmarks;
}

bool Story::FindBookmark(std::uint64_t id, BookmarkSpan* out) const {
    for (const BookmarkSpan& b : BookmarkList())
        if (b.id == id) {
            *out = b;
            return true;
        }
    return false;
}

// The paragraph mark that closes the paragraph at pos, since a paragraph's mark comes after its
// content. With no mark ahead it gives the last one before. In a story without any mark the result
// is 0, so a caller cannot take for granted that the atom there is a paragraph mark.
std::size_t Story::ParaMarkIndexAt(int pos) const {
    std::size_t i = m_atoms.LowerBound(pos);
    if (i > 0 && m_atoms.StartOf(i) > pos) --i;  // inside a text atom
    while (i < m_atoms.size() && m_atoms[i].kind != AtomKind::ParaMark) ++i;
    if (i == m_atoms.size()) {
        while (i > 0 && m_atoms[i - 1].kind != AtomKind::ParaMark) --i;
        return i > 0 ? i - 1 : 0;
    }
    return i;
}

namespace {

bool EndsParagraphContent(const Atom& a) {
    return a.kind == AtomKind::ParaMark || a.kind == AtomKind::RowEnd || a.kind == AtomKind::BlockKept;
}

// Compares pieces by identity: two hyperlinks with equal contents are still different links.
bool InChain(const Atom& a, const XmlPiece* piece) {
    if (!a.chain) return false;
    for (const Piece& p : *a.chain)
        if (p.get() == piece) return true;
    return false;
}

// The outermost hyperlink of a chain (null without one).
const XmlPiece* LinkOf(const Chain& chain, std::size_t* at) {
    for (std::size_t i = 0; i < chain.size(); ++i)
        if (std::strcmp(chain[i]->node().name(), "w:hyperlink") == 0) {
            *at = i;
            return chain[i].get();
        }
    return nullptr;
}

}  // namespace

// Finds what new text at pos would follow and which elements it would lie in. The place holds a
// pointer into m_atoms, so it is good only until the atoms change; callers split first and ask
// afterwards.
Story::Place Story::PlaceAt(int pos) const {
    Place place;
    const std::size_t idx = InsertionIndex(pos);
    for (std::size_t k = idx; k > 0; --k) {
        const Atom& a = m_atoms[k - 1];
        if (EndsParagraphContent(a)) break;
        // Marks and kept elements say nothing about the surrounding text, so the search looks
        // through them to the real neighbour.
        if (a.kind == AtomKind::BookmarkStart || a.kind == AtomKind::BookmarkEnd || a.kind == AtomKind::Kept) continue;
        place.before = &a;
        break;
    }
    // A copy, because the chain is shortened below while other atoms may share the original.
    auto chain = std::make_shared<Chain>(place.before && place.before->chain ? *place.before->chain : Chain());
    if (place.before && place.before->kind == AtomKind::FieldEnd && place.before->fromSimple && !chain->empty())
        chain->pop_back();
    // Text typed at the very end of a link should not extend it. The link is kept only if the next
    // content of the paragraph lies in the same link element.
    std::size_t at = 0;
    if (const XmlPiece* link = LinkOf(*chain, &at)) {
        // The link goes on when the content after pos (past marks of no length) lies in it.
        bool goesOn = false;
        for (std::size_t k = idx; k < m_atoms.size() && !EndsParagraphContent(m_atoms[k]); ++k) {
            if (m_atoms[k].Length() == 0) continue;
            goesOn = InChain(m_atoms[k], link);
            break;
        }
        if (!goesOn) {
            // Drops the link and everything inside it from the chain: with the link at index 1 of
            // three elements, only the first is left.
            chain->resize(at);
            place.leavesLink = true;
        }
    }
    place.chain = std::move(chain);
    return place;
}

// The run properties that text typed at pos would take: from the nearest text before it in the
// paragraph, else from the text after it, else from the paragraph mark. The result is a handle
// into an existing piece and not a copy. It is a null node when nothing is found, or when the run
// found has no w:rPr; the search does not go on past such a run.
pugi::xml_node Story::RunFormatAt(int pos) const {
    std::size_t i = m_atoms.LowerBound(pos);
    const Place place = PlaceAt(pos);
    if (place.leavesLink) {
        // The format of the text around the link: before it in its paragraph, else after it.
        std::size_t at = 0;
        // leavesLink is set only when a link was found in the chain of place.before, so neither
        // that pointer nor its chain is null here.
        const XmlPiece* link = LinkOf(*place.before->chain, &at);
        for (std::size_t k = i; k > 0 && !EndsParagraphContent(m_atoms[k - 1]); --k) {
            const Atom& a = m_atoms[k - 1];
            if (a.kind == AtomKind::Text && a.run && !InChain(a, link)) return a.run->node().child("w:rPr");
        }
        for (std::size_t k = i; k < m_atoms.size(); ++k) {
            const Atom& a = m_atoms[k];
            if (a.kind == AtomKind::ParaMark) return a.para ? a.para->node().child("w:pPr").child("w:rPr") : pugi::xml_node();
            if (a.kind == AtomKind::RowEnd || a.kind == AtomKind::BlockKept) break;
            if (a.kind == AtomKind::Text && a.run && !InChain(a, link)) return a.run->node().child("w:rPr");
        }
        return {};
    }
    for (std::size_t k = i; k > 0; --k) {
        const Atom& a = m_atoms[k - 1];
        if (a.kind == AtomKind::ParaMark || a.kind == AtomKind::RowEnd) break;
        if (a.kind == AtomKind::Text && a.run) return a.run->node().child("w:rPr");
    }
    for (std::size_t k = i; k < m_atoms.size(); ++k) {
        const Atom& a = m_atoms[k];
        if (a.kind == AtomKind::ParaMark) return a.para ? a.para->node().child("w:pPr").child("w:rPr") : pugi::xml_node();
        if (a.kind == AtomKind::Text && a.run) return a.run->node().child("w:rPr");
    }
    return {};
}

// Deletes [a, b) clamped to the story, but structure can outlive its text: a field only partly
// covered keeps its marks, row ends and kept elements stay, and so does the story's last paragraph
// mark. Indices are collected first and removed together, so they all refer to the same state of
// the atoms.
void Story::Delete(int a, int b) {
    int length = Length();
    a = std::clamp(a, 0, length);
    b = std::clamp(b, 0, length);
    if (a >= b) return;
    SplitAt(b);
    SplitAt(a);
    // Looked up only after both splits, since each split may shift indices. Marks starting at a
    // fall inside [i, j), those starting at b outside.
    std::size_t i = m_atoms.LowerBound(a);
    std::size_t j = m_atoms.LowerBound(b);
    std::vector<std::size_t> remove;
    // A field goes only as a whole.
    for (const FieldSpan& f : FieldList())
        if (f.beginIndex >= static_cast<int>(i) && f.endIndex < static_cast<int>(j)) {
            remove.push_back(static_cast<std::size_t>(f.beginIndex));
            remove.push_back(static_cast<std::size_t>(f.endIndex));
            if (f.sepIndex >= 0) remove.push_back(static_cast<std::size_t>(f.sepIndex));
        }
    // Replacing or deleting the whole text of a bookmark deletes the bookmark (the word
    // processor's rule as the add-in relies on it); marks of other bookmarks stay, at a.
    std::set<std::uint64_t> goneBookmarks;
    // For a bookmark at 5..9, deleting 5..9 or 3..12 takes it away, while deleting 5..8 leaves it
    // as 5..6. An empty bookmark is never removed here.
    for (const BookmarkSpan& bm : BookmarkList())
        if (a <= bm.start && bm.end <= b && bm.start < bm.end) goneBookmarks.insert(bm.id);
    std::size_t lastPara = m_atoms.size();
    for (std::size_t k = m_atoms.size(); k > 0; --k)
        if (m_atoms[k - 1].kind == AtomKind::ParaMark) {
            lastPara = k - 1;
            break;
        }
    for (std::size_t k = i; k < j; ++k) {
        const Atom& at = m_atoms[k];
        switch (at.kind) {
            case AtomKind::Text:
            case AtomKind::Instr:
            case AtomKind::Object: remove.push_back(k); break;
            case AtomKind::ParaMark: {
                // The last mark stays so that the text left at the end of the story still has a
                // paragraph to belong to.
                if (k == lastPara) break;
                std::size_t next = k + 1;
                while (next < m_atoms.size() && m_atoms[next].kind != AtomKind::ParaMark) ++next;
                // Removing a mark joins its paragraph to the next one. That is done only when both
                // lie in the very same enclosing elements with no row end between them; otherwise
                // text would move from one container into another.
                bool sameBlock = next < m_atoms.size() && at.chain && m_atoms[next].chain && *at.chain == *m_atoms[next].chain;
                bool rowEndBetween = false;
                for (std::size_t q = k + 1; q < next; ++q)
                    if (m_atoms[q].kind == AtomKind::RowEnd) rowEndBetween = true;
                if (sameBlock && !rowEndBetween) remove.push_back(k);
                break;
            }
            default: break;
        }
    }
    // Goes over all marks and not just i to j: the end mark of a bookmark ending exactly at b lies
    // at or after j.
    if (!goneBookmarks.empty())
        m_atoms.ForEachMark([&](std::size_t k, int, const Atom& at) {
            if ((at.kind == AtomKind::BookmarkStart || at.kind == AtomKind::BookmarkEnd) && goneBookmarks.count(at.id))
                remove.push_back(k);
        });
    // RemoveAtoms steps back through the indices by comparing neighbours, so they must be
    // ascending and without duplicates.
    std::sort(remove.begin(), remove.end());
    remove.erase(std::unique(remove.begin(), remove.end()), remove.end());
    RemoveAtoms(remove);
}

// Takes one flag per atom index; flags past the last atom are ignored, and atoms past the last
// flag stay.
void Story::RemoveMarked(const std::vector<char>& remove) {
    std::vector<std::size_t> indices;
    for (std::size_t k = 0; k < remove.size() && k < m_atoms.size(); ++k)
        if (remove[k]) indices.push_back(k);
    RemoveAtoms(indices);
}

// Expects ascending, distinct indices. Ranges are moved while the atoms are still in place,
// because the positions are read from them. Going right to left keeps the positions still to come
// valid: with 2..4 and 7..9 removed, a range start at 10 goes to 8 and then to 6.
void Story::RemoveAtoms(const std::vector<std::size_t>& indices) {
    // Positions leave right to left, one stretch of removed atoms at a time (atoms of no
    // length between removed ones belong to the stretch).
    for (std::size_t r = indices.size(); r > 0;) {
        std::size_t k = indices[--r];
        const int len = m_atoms[k].Length();
        if (len == 0) continue;
        int segStart = m_atoms.StartOf(k);
        const int segEnd = segStart + len;
        // Extends the stretch to the left over removed atoms and over atoms without length. Text
        // at 5..8, a bookmark mark and text at 8..10 thus become one shift of 5..10 and one
        // journal entry.
        while (k > 0 && ((r > 0 && indices[r - 1] == k - 1) || m_atoms[k - 1].Length() == 0)) {
            if (r > 0 && indices[r - 1] == k - 1) --r;
            --k;
            segStart = m_atoms.StartOf(k);
        }
        ShiftForDelete(segStart, segEnd);
    }
    m_atoms.EraseAt(indices);
    Invalidate();
    m_modified = true;
}

// Takes over the atoms and returns the length added, so that a caller can go on behind them. The
// position is held below the story's length, which keeps its last character, normally the closing
// paragraph mark, behind whatever is inserted.
int Story::InsertAtoms(int pos, std::vector<Atom> atoms) {
    int length = Length();
    pos = std::clamp(pos, 0, std::max(0, length - 1));
    SplitAt(pos);
    std::size_t i = InsertionIndex(pos);
    int len = 0;
    for (const Atom& a : atoms) len += a.Length();
    // Text typed on at the end of a piece of the same run and element joins that piece, so that
    // typing does not grow the story by an atom per call.
    if (atoms.size() == 1 && i > 0 && atoms[0].kind == AtomKind::Text && m_atoms[i - 1].kind == AtomKind::Text) {
        Atom& prev = m_atoms[i - 1];
        // Run, element and chain are compared as pointers, so only atoms that really share their
        // pieces are joined. A mark between the two also prevents it, as the atom before i is then
        // not text.
        if (prev.run == atoms[0].run && prev.xml == atoms[0].xml && prev.chain == atoms[0].chain &&
            prev.fromSimple == atoms[0].fromSimple && m_atoms.StartOf(i - 1) + prev.Length() == pos) {
            prev.text += atoms[0].text;
            m_atoms.Touch(i - 1);
            Invalidate();
            ShiftForInsert(pos, len);
            m_modified = true;
            return len;
        }
    }
    m_atoms.insert(i, std::move(atoms));
    Invalidate();
    ShiftForInsert(pos, len);
    m_modified = true;
    return len;
}

// Needs i below text.size(). A carriage return with a line feed after it is one break of width 2,
// so "a\r\nb" has one break and "a\n\rb" has two. *width is left alone when there is no break.
bool IsParagraphBreak(const std::u16string& text, std::size_t i, std::size_t* width) {
    if (text[i] == u'\r') {
        *width = (i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
        return true;
    }
    if (text[i] == u'\n') {
        *width = 1;
        return true;
    }
    return false;
}

// Inserts text, turning line ends into paragraph marks, and returns the length added. Without a
// format of its own, the text continues the text atom before it; otherwise it gets a new run with
// the given format or the one found around pos.
int Story::InsertText(int pos, const std::u16string& text, pugi::xml_node runFormat) {
    if (text.empty()) return 0;
    int length = Length();
    pos = std::clamp(pos, 0, std::max(0, length - 1));
    // Must come before PlaceAt and ParaMarkIndexAt: a split moves atoms, and the pointers taken
    // below have to last until InsertAtoms.
    SplitAt(pos);
    // The neighbour before the insertion point inside its paragraph.
    const Place place = PlaceAt(pos);
    const Atom* prev = place.before;
    Atom model;
    model.kind = AtomKind::Text;
    if (!runFormat && prev && prev->kind == AtomKind::Text && !place.leavesLink) {
        model.run = prev->run;
        // The neighbour's own chain and not the equal copy in place.chain: InsertAtoms joins text
        // only when the chain pointers are the same.
        model.chain = prev->chain;
        model.xml = prev->xml;
    } else {
        pugi::xml_node rPr = runFormat ? runFormat : RunFormatAt(pos);
        model.run = NewPiece("w:r");
        if (rPr && rPr.first_child()) {
            pugi::xml_node copy = model.run->node().append_copy(rPr);
            // The format passed in may come from an element of another name, but inside a run it
            // has to be w:rPr.
            copy.set_name("w:rPr");
        }
        model.xml = NewPiece("w:t");
        model.chain = place.chain;
    }
    if (!model.chain) model.chain = std::make_shared<Chain>();
    std::size_t paraIndex = ParaMarkIndexAt(pos);
    const Atom* para = paraIndex < m_atoms.size() ? &m_atoms[paraIndex] : nullptr;
    std::vector<Atom> atoms;
    std::u16string piece;
    auto flush = [&] {
        if (piece.empty()) return;
        Atom t = model;
        t.text = piece;
        atoms.push_back(std::move(t));
        piece.clear();
    };
    for (std::size_t c = 0; c < text.size();) {
        std::size_t w = 1;
        if (IsParagraphBreak(text, c, &w)) {
            // Text gathered so far has to go out before the model changes, or it would end up in
            // the run made for the next paragraph.
            flush();
            Atom mark;
            mark.kind = AtomKind::ParaMark;
            if (para && para->para) {
                // The new mark closes the part before the break and copies the paragraph's
                // properties; the part after it keeps the original mark. The two ids identify a
                // single paragraph, so the copy must not carry them.
                mark.para = CopyPiece(para->para->node());
                mark.para->node().remove_attribute("w14:paraId");
                mark.para->node().remove_attribute("w14:textId");
                mark.chain = para->chain;
            } else {
                mark.para = NewPiece("w:p");
                mark.chain = std::make_shared<Chain>();
            }
            atoms.push_back(std::move(mark));
            // Text after the break starts a run of its own in the new paragraph.
            model.run = CopyPiece(model.run->node());
            model.xml = NewPiece("w:t");
        } else {
            piece += text[c];
        }
        c += w;
    }
    flush();
    return InsertAtoms(pos, std::move(atoms));
}

namespace {

// Clones the pieces of copied atoms, keeping which atoms shared a piece.
struct Cloner {
    // Keyed by the address of the source, which holds as long as the source atoms live. Atoms that
    // shared a run or chain share its one clone afterwards, so pieces of one run stay one run.
    std::map<const XmlPiece*, Piece> pieces;
    std::map<const Chain*, std::shared_ptr<const Chain>> chains;

    Piece Clone(const Piece& p) {
        if (!p) return p;
        auto it = pieces.find(p.get());
        if (it != pieces.end()) return it->second;
        Piece c = CopyPiece(p->node());
        pieces[p.get()] = c;
        return c;
    }
    std::shared_ptr<const Chain> CloneChain(const std::shared_ptr<const Chain>& ch) {
        // A missing chain becomes an empty one, so copied atoms always have a chain to look at.
        if (!ch) return std::make_shared<Chain>();
        auto it = chains.find(ch.get());
        if (it != chains.end()) return it->second;
        auto c = std::make_shared<Chain>();
        for (const Piece& p : *ch) c->push_back(Clone(p));
        chains[ch.get()] = c;
        return c;
    }
};

}  // namespace

// Returns the atoms of [a, b) with XML of their own, text cut to the range and ids unchanged;
// Adopt gives new ids. The loop runs up to and including b to reach bookmark ends lying there.
std::vector<Atom> Story::Copy(int a, int b) const {
    std::vector<Atom> out;
    if (a >= b) return out;
    Cloner cl;
    std::size_t i = m_atoms.UpperBound(a);
    if (i > 0) --i;
    while (i > 0 && m_atoms.StartOf(i - 1) == a) --i;
    for (; i < m_atoms.size() && m_atoms.StartOf(i) <= b; ++i) {
        const Atom& at = m_atoms[i];
        int s = m_atoms.StartOf(i), len = at.Length();
        if (len == 0) {
            if (s < a || s > b) continue;
            // At the borders, a bookmark end counts only at b and other marks only at a. Copying
            // 3..6 thus takes both marks of a bookmark at 3..6, but not the end of one that stops
            // at 3.
            if (s == b && at.kind != AtomKind::BookmarkEnd) continue;
            if (s == a && at.kind == AtomKind::BookmarkEnd) continue;
        } else if (s + len <= a || s >= b) {
            continue;
        }
        Atom c = at;
        if (len > 0 && (at.kind == AtomKind::Text || at.kind == AtomKind::Instr)) {
            int from = std::max(a, s) - s, to = std::min(b, s + len) - s;
            c.text = at.text.substr(from, to - from);
        }
        c.xml = cl.Clone(at.xml);
        c.run = cl.Clone(at.run);
        c.para = cl.Clone(at.para);
        c.chain = cl.CloneChain(at.chain);
        out.push_back(std::move(c));
    }
    // Bookmark marks whose partner was left outside are not copied.
    std::map<std::uint64_t, int> marks;
    for (const Atom& c : out)
        if (c.kind == AtomKind::BookmarkStart || c.kind == AtomKind::BookmarkEnd) marks[c.id]++;
    out.erase(std::remove_if(out.begin(), out.end(),
                             [&](const Atom& c) {
                                 // For a bookmark at 3..6, copying 4..6 picks up only the end
                                 // mark; its count is 1 and it goes.
                                 return (c.kind == AtomKind::BookmarkStart || c.kind == AtomKind::BookmarkEnd) &&
                                        marks[c.id] != 2;
                             }),
              out.end());
    return out;
}

// Prepares atoms, for instance from another story, for insertion at pos, without inserting them.
// Row ends and kept blocks are left out, because they belong to the structure they came from.
std::vector<Atom> Story::Adopt(const std::vector<Atom>& atoms, int pos) {
    Cloner cl;
    std::map<std::uint64_t, std::uint64_t> ids;
    std::set<std::u16string> names;
    for (const BookmarkSpan& b : BookmarkList()) names.insert(b.name);
    std::set<std::uint64_t> dropped;
    std::size_t paraIndex = ParaMarkIndexAt(pos);
    std::shared_ptr<const Chain> block =
        paraIndex < m_atoms.size() && m_atoms[paraIndex].chain ? m_atoms[paraIndex].chain : std::make_shared<Chain>();
    std::vector<Atom> out;
    for (const Atom& at : atoms) {
        if (at.kind == AtomKind::RowEnd || at.kind == AtomKind::BlockKept) continue;
        // A bookmark whose name this story already has is left out. Its id is remembered, since
        // the end mark has to go too and is recognised by id.
        if (at.kind == AtomKind::BookmarkStart && names.count(at.name)) dropped.insert(at.id);
        if ((at.kind == AtomKind::BookmarkStart || at.kind == AtomKind::BookmarkEnd) && dropped.count(at.id)) continue;
        Atom c = at;
        c.xml = cl.Clone(at.xml);
        c.run = cl.Clone(at.run);
        c.para = cl.Clone(at.para);
        c.blockLevel = false;
        if (at.kind == AtomKind::ParaMark) {
            // New paragraphs go into the block that holds pos, not into the one they came from.
            c.chain = block;
        } else {
            c.chain = cl.CloneChain(at.chain);
        }
        if (at.kind == AtomKind::FieldBegin || at.kind == AtomKind::BookmarkStart || at.kind == AtomKind::BookmarkEnd) {
            auto it = ids.find(at.id);
            // The first atom with an old id draws a new one and later atoms reuse it, so a
            // bookmark's start and end still match.
            if (it == ids.end()) it = ids.emplace(at.id, NewId()).first;
            c.id = it->second;
        }
        out.push_back(std::move(c));
    }
    return out;
}

// Turns field marks without a partner into kept atoms, so that the marks left form complete
// fields. The first pass only decides, the second converts, and a third deals with separators. The
// number of atoms does not change, so the flag vectors stay aligned with the indices.
void Story::BalanceFields() {
    Changed();
    std::vector<char> inField(m_atoms.size(), 0);
    std::vector<std::pair<std::size_t, bool>> open;  // begin index, separator seen
    std::vector<std::size_t> stray;
    std::vector<char> matched(m_atoms.size(), 0);
    for (std::size_t i = 0; i < m_atoms.size(); ++i) {
        AtomKind k = m_atoms[i].kind;
        if (k == AtomKind::FieldBegin) {
            open.push_back({i, false});
        } else if (k == AtomKind::FieldSep) {
            if (!open.empty() && !open.back().second) {
                open.back().second = true;
                matched[i] = 1;
            } else {
                stray.push_back(i);
            }
        } else if (k == AtomKind::FieldEnd) {
            if (!open.empty()) {
                matched[open.back().first] = 1;
                matched[i] = 1;
                open.pop_back();
            } else {
                stray.push_back(i);
            }
        } else if (k == AtomKind::Instr) {
            // An instruction belongs to a field only between its begin and its separator; one
            // after the separator is converted below.
            if (!open.empty() && !open.back().second) inField[i] = 1;
        }
    }
    for (std::size_t i = 0; i < m_atoms.size(); ++i) {
        Atom& a = m_atoms[i];
        bool bad = ((a.kind == AtomKind::FieldBegin || a.kind == AtomKind::FieldSep || a.kind == AtomKind::FieldEnd) &&
                    !matched[i]) ||
                   (a.kind == AtomKind::Instr && !inField[i]);
        if (!bad) continue;
        if (a.kind == AtomKind::Instr) {
            // Several atoms may share the element, for instance after a split, so the text is
            // written into a copy. It moves into the XML because a kept atom is represented by its
            // element and not by its text.
            Piece full = CopyPiece(a.xml->node());
            full->node().text().set(ToUtf8(a.text).c_str());
            a.xml = full;
            a.text.clear();
        }
        a.kind = AtomKind::Kept;
    }
    // An Instr inside a matched field whose begin was unmatched cannot happen; a separator
    // of a begin without end was matched above and falls back here.
    Changed();
    std::vector<char> separator(m_atoms.size(), 0);
    // A begin and a separator without an end: the first pass accepted the separator, but the begin
    // has become a kept atom. No listed field names the separator now, so it is kept as plain XML
    // too.
    for (const FieldSpan& f : Fields())
        if (f.sepIndex >= 0) separator[static_cast<std::size_t>(f.sepIndex)] = 1;
    for (std::size_t i = 0; i < m_atoms.size(); ++i)
        if (m_atoms[i].kind == AtomKind::FieldSep && !separator[i]) m_atoms[i].kind = AtomKind::Kept;
    Changed();
}

// UTF-8 and UTF-32 texts through the text layer's conversions (invalid input becomes U+FFFD).
std::u16string ToU16(const std::string& s) { return vemo::text::WideToUtf16(vemo::text::Utf8ToWide(s)); }
std::string ToUtf8(const std::u16string& s) { return vemo::text::WideToUtf8(vemo::text::Utf16ToWide(s)); }
std::u16string ToU16(const std::wstring& s) { return vemo::text::WideToUtf16(s); }
std::wstring ToWide(const std::u16string& s) { return vemo::text::Utf16ToWide(s); }

}  // namespace vemo::platform::word
