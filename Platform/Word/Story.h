#pragma once
// The main story of a document: one flat sequence of atoms in document order, each keeping the
// XML it came from, so that what the model does not know is written back as it was read.
//
// Positions are UTF-16 code units. A text atom is as long as its text; a field mark, a
// paragraph mark, a row end and an object (tab, break, symbol, hyphen, drawing, footnote
// reference) count 1; bookmark marks and other kept elements count 0. Structure lives in
// wrappers: each atom names its run (the `w:r` with its `w:rPr`) and its chain of inline
// wrappers (hyperlink, insertion, smart tag, content control, custom XML, simple field) inside
// the paragraph; a paragraph mark names its paragraph (`w:p` with `w:pPr`) and the chain of
// block wrappers (table, row, cell, block content control) it lies in. The writer groups
// consecutive atoms by these wrappers again.
//
// Live ranges register with the story and follow every edit: an insertion before them shifts
// them, a deletion over them collapses them at the deletion point.
//
// The atoms are held in chunks (AtomList.h): an edit costs what its chunk holds, not what
// follows it in the story, and fields and bookmarks are found from the marks alone.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "Platform/Word/AtomList.h"

namespace vemo::platform::word {

// One element kept in the process's XML store (its name, attributes and the children the
// model does not take apart). It leaves the store with its last owner.
class XmlPiece {
public:
    explicit XmlPiece(pugi::xml_node node) : m_node(node) {}
    ~XmlPiece();
    XmlPiece(const XmlPiece&) = delete;
    XmlPiece& operator=(const XmlPiece&) = delete;
    pugi::xml_node node() const { return m_node; }
    // Blank text after the element's content, written before it closes (a pretty-printed
    // content control's layout after its w:sdtContent).
    std::string tail;

private:
    pugi::xml_node m_node;
};
using Piece = std::shared_ptr<XmlPiece>;
using Chain = std::vector<Piece>;  // outermost first

// Removes an element with everything below it, however deep, without recursion; all the
// children of an element.
void RemoveTree(pugi::xml_node node);
void RemoveChildren(pugi::xml_node node);

// The store's document (all stories of the process share it; the UI thread owns it).
pugi::xml_node XmlStore();
// A new empty element in the store.
Piece NewPiece(const char* name);
// A deep copy of a node (from anywhere) into the store.
Piece CopyPiece(pugi::xml_node node);
// The element's name, attributes and only the children named in keep (property children),
// with the blank text that lies between them (a pretty-printed part keeps its layout).
Piece ShallowPiece(pugi::xml_node node, std::initializer_list<const char*> keep);
// Text of white space only (the layout of a pretty-printed part).
bool IsBlankText(pugi::xml_node node);
// The last child named in keep (null without one).
pugi::xml_node LastProperty(pugi::xml_node node, std::initializer_list<const char*> keep);
// Whether the node is an element of one of the names.
bool Named(pugi::xml_node node, std::initializer_list<const char*> keep);
// Calls f with each child of node that ShallowPiece(node, keep) does not keep: its content.
template <class F>
void ForContent(pugi::xml_node node, std::initializer_list<const char*> keep, F&& f) {
    const pugi::xml_node last = LastProperty(node, keep);
    bool before = static_cast<bool>(last);
    for (pugi::xml_node c = node.first_child(); c;) {
        const pugi::xml_node next = c.next_sibling();
        const bool own = c.type() == pugi::node_element ? Named(c, keep) : before && IsBlankText(c);
        if (c == last) before = false;
        if (!own) f(c);
        c = next;
    }
}

enum class AtomKind : std::uint8_t {
    Text,           // w:t
    Instr,          // w:instrText (a piece of a field code)
    FieldBegin,     // w:fldChar begin
    FieldSep,       // w:fldChar separate
    FieldEnd,       // w:fldChar end
    ParaMark,       // the end of a paragraph (a w:p)
    RowEnd,         // the end of a table row (virtual)
    BookmarkStart,  // w:bookmarkStart
    BookmarkEnd,    // w:bookmarkEnd
    Object,         // run content counting 1: tab, break, symbol, hyphen, drawing, footnote reference
    Kept,           // run or paragraph content counting 0, kept as it stands
    BlockKept,      // body-level content counting 0, kept as it stands
};

struct Atom {
    AtomKind kind = AtomKind::Text;
    // Made from a simple field (w:fldSimple): its marks and code are not elements of their own.
    bool fromSimple = false;
    // A bookmark mark between paragraphs rather than inside one.
    bool blockLevel = false;
    // ParaMark: added by the reader to a story that had none (all its content kept whole); it
    // is written only once something is put into its paragraph.
    bool synthetic = false;
    std::u16string text;  // Text and Instr
    Piece xml;            // the element itself (w:t attributes, fldChar, bookmark, kept element)
    Piece run;            // the run the atom lies in (run content)
    std::shared_ptr<const Chain> chain;  // inline wrappers; for a ParaMark, RowEnd or BlockKept the block wrappers
    Piece para;           // ParaMark: the paragraph element with its pPr
    std::uint64_t id = 0; // FieldBegin: the field; bookmark marks: the bookmark
    std::u16string name;  // BookmarkStart: its name
    // FieldBegin: the field's data (w:fldData) and view state.
    std::u16string data;
    bool dataChanged = false;
    bool showCodes = false;

    int Length() const {
        switch (kind) {
            case AtomKind::Text:
            case AtomKind::Instr: return static_cast<int>(text.size());
            case AtomKind::FieldBegin:
            case AtomKind::FieldSep:
            case AtomKind::FieldEnd:
            case AtomKind::ParaMark:
            case AtomKind::RowEnd:
            case AtomKind::Object: return 1;
            default: return 0;
        }
    }
};

// Defined here rather than beside its declaration in AtomList.h: it reads the atoms, so it
// needs the whole of Atom.
template <class F>
void AtomList::ForEachMark(F&& f) const {
    Refresh();
    for (std::size_t c = 0; c < m_chunks.size(); ++c) {
        const Chunk& ch = m_chunks[c];
        for (std::uint32_t o : ch.marks) f(m_first[c] + o, m_start[c] + ch.starts[o], ch.atoms[o]);
    }
}

struct LiveRange {
    int start = 0;
    int end = 0;
};

// A field's marks as positions (sep = -1 when it has none).
struct FieldSpan {
    std::uint64_t id = 0;
    int begin = 0, sep = -1, end = 0;
    int beginIndex = 0, sepIndex = -1, endIndex = 0;
    int depth = 0;  // 0 for a field in no other field
};

struct BookmarkSpan {
    std::uint64_t id = 0;
    std::u16string name;
    int start = 0, end = 0;
    std::size_t startIndex = 0, endIndex = 0;  // of its marks
};

class Story {
public:
    Story();
    ~Story();
    Story(const Story&) = delete;
    Story& operator=(const Story&) = delete;

    AtomList& atoms() { return m_atoms; }
    const AtomList& atoms() const { return m_atoms; }
    // To be called after the atoms were changed directly (the reader).
    void Changed();

    int Length() const;
    int StartOf(std::size_t index) const;
    // The index of the first atom that starts at or after pos, past the zero-length atoms at
    // pos that close something (bookmark ends) or lie between paragraphs (kept blocks,
    // bookmark marks between paragraphs): where text typed at pos goes.
    std::size_t InsertionIndex(int pos) const;
    // Where content put at pos goes: the content before it in its paragraph (null at the
    // paragraph's start) and the inline wrappers the new content takes, those of that content
    // except a simple field that ends at pos and a hyperlink that ends at pos (a word processor
    // puts what is typed right after a link behind it, outside the link).
    struct Place {
        const Atom* before = nullptr;
        std::shared_ptr<const Chain> chain;
        bool leavesLink = false;
    };
    Place PlaceAt(int pos) const;
    // Makes an atom boundary at pos (splitting a text atom) and answers the index of the first
    // atom at pos (before the zero-length atoms there).
    std::size_t SplitAt(int pos);
    // The text of [a, b): paragraph marks "\r", row ends "\a", field marks U+0013/14/15,
    // objects their character (tab, break) or "/".
    std::u16string Text(int a, int b) const;

    // Edits. Every edit updates the live ranges and marks the story modified.
    // Removes [a, b): field marks go only with their whole field, table marks and the last
    // paragraph mark stay, kept elements move to a; a bookmark whose whole non-empty text is
    // removed goes too.
    void Delete(int a, int b);
    // Inserts atoms at pos (InsertionIndex), answering their length.
    int InsertAtoms(int pos, std::vector<Atom> atoms);
    // Text at pos; "\r" (and "\n", see TextToAtoms) become paragraph breaks. runFormat is the
    // w:rPr the new text takes (empty: the format of the text before pos).
    int InsertText(int pos, const std::u16string& text, pugi::xml_node runFormat = {});
    // The atoms [a, b) copied (wrappers cloned), as the clipboard and FormattedText keep them.
    std::vector<Atom> Copy(int a, int b) const;
    // Atoms ready to go into this story at pos: wrappers cloned, new field and bookmark ids,
    // paragraph marks in the block chain of the paragraph at pos, row ends dropped.
    std::vector<Atom> Adopt(const std::vector<Atom>& atoms, int pos);

    // Fields in begin-mark order (outer before inner); unbalanced marks are not fields.
    std::vector<FieldSpan> Fields() const;
    // The same list without a copy, valid until the next edit.
    const std::vector<FieldSpan>& FieldList() const;
    bool FindField(std::uint64_t id, FieldSpan* out) const;
    std::vector<BookmarkSpan> Bookmarks() const;
    // The same list without a copy, valid until the next edit.
    const std::vector<BookmarkSpan>& BookmarkList() const;
    bool FindBookmark(std::uint64_t id, BookmarkSpan* out) const;
    // The index of the paragraph mark ending the paragraph that holds pos.
    std::size_t ParaMarkIndexAt(int pos) const;
    // The run format in force at pos (of the text before it in its paragraph, else after it;
    // at the end of a hyperlink that of the text outside the link).
    pugi::xml_node RunFormatAt(int pos) const;

    // While a journal is set, every edit appends (position, change of length) to it: an
    // insertion of n at p as (p, n), a deletion of [a, b) as (a, a - b).
    void SetJournal(std::vector<std::pair<int, int>>* journal) { m_journal = journal; }

    std::uint64_t NewId() { return ++m_lastId; }
    void Register(LiveRange* range) { m_live.insert(range); }
    void Unregister(LiveRange* range) { m_live.erase(range); }
    bool modified() const { return m_modified; }
    void SetModified(bool m) { m_modified = m; }
    // Turns unbalanced field marks and code pieces outside codes into kept elements.
    void BalanceFields();
    // Removes the atoms marked (one flag per atom), shifting the live ranges over each
    // stretch of removed positions.
    void RemoveMarked(const std::vector<char>& remove);
    // The same for the atoms at those indices (ascending, each once).
    void RemoveAtoms(const std::vector<std::size_t>& indices);

private:
    // Forgets the field and bookmark lists worked out from the atoms.
    void Invalidate();
    void ShiftForInsert(int pos, int len);
    void ShiftForDelete(int a, int b);

    AtomList m_atoms;
    // Fields() and Bookmarks() as last worked out; every change of positions or atoms drops them.
    mutable std::vector<FieldSpan> m_fields;
    mutable bool m_fieldsValid = false;
    mutable std::vector<BookmarkSpan> m_bookmarks;
    mutable bool m_bookmarksValid = false;
    std::set<LiveRange*> m_live;
    std::vector<std::pair<int, int>>* m_journal = nullptr;
    std::uint64_t m_lastId = 0;
    bool m_modified = false;
};

// Text for a story: "\r" and "\n" are paragraph breaks, "\r\n" one break. (The word
// processor's TypeText takes "\n" as a paragraph break, as the add-in's list expects; change
// it here if a real document shows otherwise.)
bool IsParagraphBreak(const std::u16string& text, std::size_t i, std::size_t* width);

std::u16string ToU16(const std::string& utf8);
std::string ToUtf8(const std::u16string& text);
std::u16string ToU16(const std::wstring& text);
std::wstring ToWide(const std::u16string& text);

}  // namespace vemo::platform::word
