// The text objects of the model: Range, Selection, Fields and Field, Bookmarks and Bookmark,
// Font, ParagraphFormat, Paragraphs and ListFormat.

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <set>

#include "Platform/Word/Editing.h"
#include "Platform/Word/Objects.h"

namespace vemo::platform::word {

namespace {

// The set is built at the first call and then lives for the whole process, so a refusal holds
// across documents until ClearRefusedProperties empties it. Entries are full names such as
// "Font.Bold", the form FormatObj::Call builds before it looks one up.
std::set<std::string>& Refused() {
    static std::set<std::string> names;
    return names;
}

// The values just have to agree between a class's Names table and the cases of its Call. Font
// properties take 3000 plus their place in kFontNames, paragraph properties 3100 plus their place
// in kParagraphNames, so the plain members must stay below 3000.
enum Member : DISPID {
    kStart = 2001, kEnd, kText, kDuplicate, kCollapse, kSelect, kFields, kBookmarks, kListFormat, kPaste, kGoToNext,
    kPrevious, kNext, kFont, kInRange, kFormattedText, kParagraphFormat, kDelete, kDocument, kCut, kCopy, kType,
    kRange, kSetRange, kTypeParagraph, kMoveRight, kCount, kItem, kAdd, kCode, kResult, kData, kShowCodes, kUpdate,
    kUnlink, kExists, kShowHidden, kDefaultSorting, kName, kRemoveNumbers, kLast, kFirst, kInsertAfter, kIndex,
    kMoveLeft, kCollapsedEnd,
    // Font and paragraph properties (by name below).
    kFormatBase = 3000,
};

// A name's place here is its id offset: "Size" is at 2, so Names gives it 3002 and FormatObj::Call
// turns 3002 back into "Size". The name itself is then handed to the read and apply functions, so
// its spelling matters beyond the lookup.
const char* const kFontNames[] = {"Name", "NameFarEast", "Size", "Bold", "Italic", "Underline", "Color",
                                  "UnderlineColor", "Superscript"};
// Numbered like the font names but 100 higher: "Alignment" is 3100, "LeftIndent" 3101.
const char* const kParagraphNames[] = {"Alignment", "LeftIndent", "RightIndent", "FirstLineIndent",
                                       "CharacterUnitLeftIndent", "CharacterUnitRightIndent",
                                       "CharacterUnitFirstLineIndent", "SpaceBefore", "SpaceAfter", "LineUnitBefore",
                                       "LineUnitAfter", "LineSpacingRule", "LineSpacing"};

// The table cell (its w:tc) the paragraph holding pos lies in, null outside tables.
const XmlPiece* CellAt(const Story& story, int pos) {
    // A paragraph's block wrappers hang on its closing mark, so the mark is looked up first and
    // its chain examined. An index past the atoms, or a mark without a chain, counts as outside
    // any table.
    const std::size_t mark = story.ParaMarkIndexAt(pos);
    if (mark >= story.atoms().size() || !story.atoms()[mark].chain) return nullptr;
    const Chain& chain = *story.atoms()[mark].chain;
    // Chains run from outermost to innermost, so searching from the back finds the innermost cell
    // when tables are nested.
    for (std::size_t k = chain.size(); k > 0; --k)
        if (std::strcmp(chain[k - 1]->node().name(), "w:tc") == 0) return chain[k - 1].get();
    return nullptr;
}

// Decides whether a one-position object is a picture. The element counts when it is itself a
// drawing, pict or object; for mc:AlternateContent the search goes through everything below it,
// since the drawing sits inside one of the alternatives.
bool IsPicture(const Atom& a) {
    if (a.kind != AtomKind::Object || !a.xml) return false;
    const pugi::xml_node n = a.xml->node();
    if (!std::strcmp(n.name(), "w:drawing") || !std::strcmp(n.name(), "w:pict") || !std::strcmp(n.name(), "w:object"))
        return true;
    return !std::strcmp(n.name(), "mc:AlternateContent") &&
           (n.find_node([](pugi::xml_node c) { return !std::strcmp(c.name(), "w:drawing"); }));
}

// Selection.Type from what is selected: wdSelectionIP 1 (a cursor), wdSelectionNormal 2,
// wdSelectionColumn 4 (cells of a table, no whole row), wdSelectionRow 5 (a stretch holding a
// row's end), wdSelectionInlineShape 7 (one picture alone).
long SelectionType(const Story& story, const LiveRange& r) {
    // The tests run from the most specific to the general: a single picture before row ends, row
    // ends before cells. A stretch with a row end usually spans several cells too, so testing the
    // cells first would answer 4 where 5 is meant.
    if (r.start == r.end) return 1;
    if (r.end == r.start + 1) {
        // Marks of no length may stand at the same position as the picture, so they are stepped
        // over to reach the atom that really fills the one selected position.
        std::size_t i = story.InsertionIndex(r.start);
        while (i < story.atoms().size() && story.atoms()[i].Length() == 0) ++i;
        if (i < story.atoms().size() && IsPicture(story.atoms()[i])) return 7;
    }
    bool rowEnd = false;
    for (std::size_t i = story.InsertionIndex(r.start); i < story.atoms().size() && story.StartOf(i) < r.end; ++i)
        rowEnd |= story.atoms()[i].kind == AtomKind::RowEnd;
    if (rowEnd) return 5;
    const XmlPiece* first = CellAt(story, r.start);
    // The end is exclusive, so the last selected position is r.end - 1. For a selection [10, 15)
    // that ends with a cell, position 15 may already belong to the next cell and would make one
    // cell look like two.
    const XmlPiece* last = CellAt(story, r.end - 1);
    // Different cells, or one end in a cell and the other outside tables, both give 4. Two ends in
    // the same cell, or both outside, fall through to a normal selection.
    if ((first || last) && first != last) return 4;
    return 2;
}

// Setting bit 0x20 folds upper case onto lower case: 'A' (0x41) becomes 'a' (0x61). The neighbours
// stay out, as '@' becomes 0x60 and '[' becomes 0x7B, and a character above ASCII stays above 'z'.
bool IsAsciiLetter(char16_t c) { return (c | 0x20) >= u'a' && (c | 0x20) <= u'z'; }

// Compares unit by unit with simple case mapping, so names of different length are unequal at
// once. "Ref_1" and "ref_2" pass the letters through the mapping and part at the digits without
// it.
bool EqualNoCase(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char16_t x = a[i], y = b[i];
        if (x == y) continue;
        // Two ASCII characters other than letters differ whatever the case (names of the same
        // length mostly part at a digit: no case mapping asked).
        if (x < 0x80 && y < 0x80 && !IsAsciiLetter(x) && !IsAsciiLetter(y)) return false;
        if (std::towlower(x) != std::towlower(y)) return false;
    }
    return true;
}

// The shared answer for a call that lacks an argument it cannot do without.
HRESULT NeedArg() { return Fail(DISP_E_PARAMNOTFOUND, "A required argument is missing."); }

// Holds a document and one live range in its story.
class LiveObject : public DispatchObject {
public:
    // Both ends are brought into the story, and an end before the start becomes the start: with a
    // length of 10, (7, 3) gives the empty range [7, 7) and (4, 50) gives [4, 10). From the
    // registration on, the story moves m_range with its edits.
    LiveObject(DocumentObj* doc, int a, int b) : m_spDoc(doc) {
        int len = doc->story().Length();
        m_range.start = std::clamp(a, 0, len);
        m_range.end = std::clamp(b, m_range.start, len);
        m_spDoc->story().Register(&m_range);
    }
    // The story holds a bare pointer to m_range, so it has to be withdrawn before the object goes.
    // m_spDoc is released after this body has run, which keeps the story alive for the call.
    ~LiveObject() override {
        m_spDoc->story().Unregister(&m_range);
    }

protected:
    CComPtr<DocumentObj> m_spDoc;
    LiveRange m_range;
};

// Font and ParagraphFormat of a range, or of the selection (then a collapsed selection sets
// the next typed text's format and its paragraph).
class FormatObj : public DispatchObject {
public:
    // For the selection, the passed span is not followed: Call reads the document's selection
    // anew, so a Font object kept by the caller acts on wherever the selection is by then.
    // Otherwise the span is registered and moves with edits. The destructor mirrors this
    // condition.
    FormatObj(DocumentObj* doc, bool paragraph, bool selection, int a, int b)
        : m_spDoc(doc), m_paragraph(paragraph), m_selection(selection) {
        m_range.start = a;
        m_range.end = b;
        if (!selection) m_spDoc->story().Register(&m_range);
    }
    ~FormatObj() override {
        if (!m_selection) m_spDoc->story().Unregister(&m_range);
    }

protected:
    // Both tables are built once from the name arrays and shared by all objects of the class. The
    // offset 100 keeps the two id blocks apart and must match the subtraction in Call.
    const std::vector<MemberName>& Names() const override {
        static const std::vector<MemberName> font = [] {
            std::vector<MemberName> v;
            for (std::size_t i = 0; i < std::size(kFontNames); ++i)
                v.push_back({kFontNames[i], static_cast<DISPID>(kFormatBase + i)});
            return v;
        }();
        static const std::vector<MemberName> para = [] {
            std::vector<MemberName> v;
            for (std::size_t i = 0; i < std::size(kParagraphNames); ++i)
                v.push_back({kParagraphNames[i], static_cast<DISPID>(kFormatBase + 100 + i)});
            return v;
        }();
        return m_paragraph ? para : font;
    }

    HRESULT Call(DISPID id, WORD flags, const Args& args, VARIANT* result) override {
        std::string name = m_paragraph ? kParagraphNames[id - kFormatBase - 100] : kFontNames[id - kFormatBase];
        // A copy, so nothing done to r here moves the selection or the live range.
        LiveRange r = m_selection ? m_spDoc->selection : m_range;
        Story& story = m_spDoc->story();
        bool text = name == "Name" || name == "NameFarEast";
        if (!args.IsPut()) {
            FormatValue v;
            // For a collapsed selection with a pending format the answer comes from that format,
            // so a caller that sets Bold and reads it back sees what the next typed text will get,
            // though the story does not hold it yet.
            if (m_paragraph) v = ReadParagraph(story, r.start, r.end, name);
            else if (m_selection && r.start == r.end && m_spDoc->pending) v = GetFontProperty(m_spDoc->pending->node(), name);
            else v = ReadFont(story, r.start, r.end, name);
            // A text property whose value is kUndefined is answered as an empty string. Alignment,
            // LineSpacingRule and the numeric font properties except Size go out as integers; Size
            // and the paragraph measures go out as floating point.
            if (text) SetText(result, v.number == kUndefined ? u"" : v.text);
            else if (name == "Alignment" || name == "LineSpacingRule" || (!m_paragraph && name != "Size"))
                SetInt(result, static_cast<long>(v.number));
            else SetFloat(result, v.number);
            return S_OK;
        }
        std::string full = (m_paragraph ? "ParagraphFormat." : "Font.") + name;
        // The refusal is tested before the value is read, so a refused property fails in the same
        // way whatever is passed. Reading it is not affected.
        if (IsRefused(full)) return Fail(E_FAIL, ToU16("The property " + full + " was refused."));
        FormatValue v;
        v.isText = text;
        if (text ? !args.PutText(&v.text) : !args.PutDouble(&v.number))
            return Fail(DISP_E_TYPEMISMATCH, "The value is of the wrong type.");
        if (m_paragraph) {
            // Paragraph properties apply even to an empty span, since a position always lies in a
            // paragraph. Font properties need text: on an empty span that is not the selection
            // nothing is changed and the call still succeeds.
            ApplyParagraph(story, r.start, r.end, name, v);
        } else if (r.start < r.end) {
            ApplyFont(story, r.start, r.end, name, v);
        } else if (m_selection) {
            // The pending format starts as a copy of the format in force at the cursor, so setting
            // Bold alone keeps the font and size of the surrounding text. Further properties then
            // add to the same piece until the cursor moves or text is typed.
            if (!m_spDoc->pending) {
                pugi::xml_node now = story.RunFormatAt(r.start);
                m_spDoc->pending = now ? CopyPiece(now) : NewPiece("w:rPr");
                m_spDoc->pending->node().set_name("w:rPr");
            }
            SetFontProperty(m_spDoc->pending->node(), name, v);
            // The empty paragraph's mark takes the format as well.
            Atom& mark = story.atoms()[story.ParaMarkIndexAt(r.start)];
            if (mark.para) {
                pugi::xml_node pPr = EnsureFirstChild(mark.para->node(), "w:pPr");
                pugi::xml_node rPr = ParagraphChild(pPr, "w:rPr");
                SetFontProperty(rPr, name, v);
            }
            // The paragraph's XML was changed directly and not through an edit of the story, so
            // the story has to be marked by hand.
            story.SetModified(true);
        }
        (void)flags;
        return S_OK;
    }

private:
    CComPtr<DocumentObj> m_spDoc;
    bool m_paragraph;
    bool m_selection;
    LiveRange m_range;
};

// Has a single member, so Call does not look at the id. The range is live: numbering is removed
// from the paragraphs it covers at the time of the call, not when the object was made.
class ListFormatObj : public LiveObject {
public:
    using LiveObject::LiveObject;

protected:
    const std::vector<MemberName>& Names() const override {
        static const std::vector<MemberName> n = {{"RemoveNumbers", kRemoveNumbers}};
        return n;
    }
    HRESULT Call(DISPID, WORD, const Args&, VARIANT*) override {
        RemoveNumbers(m_spDoc->story(), m_range.start, m_range.end);
        return S_OK;
    }
};

// Members that a Range and the Selection share, over the span [a, b) of r.
HRESULT SpanCall(DocumentObj* doc, LiveRange& r, DISPID id, const Args& args, VARIANT* result, bool selection) {
    // r is the caller's own span, changed in place: m_range for a Range, the document's selection
    // for the Selection. The flag selection adds what belongs to a cursor: dropping the pending
    // format on a move and landing behind pasted content.
    Story& story = doc->story();
    // Taken before any edit, so a case that changes the text has to ask the story again if it
    // needs the length afterwards.
    int len = story.Length();
    switch (id) {
        case kStart:
        case kEnd: {
            if (!args.IsPut()) {
                SetInt(result, id == kStart ? r.start : r.end);
                return S_OK;
            }
            long v;
            if (!args.PutInt(&v)) return Fail(DISP_E_TYPEMISMATCH, "The value is of the wrong type.");
            v = std::clamp<long>(v, 0, len);
            // The end that was not set gives way so that start <= end holds: on [2, 5), Start = 8
            // gives [8, 8), and End = 1 gives [1, 1).
            if (id == kStart) {
                r.start = v;
                if (r.end < r.start) r.end = r.start;
            } else {
                r.end = v;
                if (r.start > r.end) r.start = r.end;
            }
            // A pending format belongs to the place where it was set; once the selection moves it
            // must not colour what is typed elsewhere.
            if (selection) doc->pending.reset();
            return S_OK;
        }
        case kSetRange: {
            long a, b;
            if (!args.Int(0, &a) || !args.Int(1, &b)) return NeedArg();
            a = std::clamp<long>(a, 0, len);
            b = std::clamp<long>(b, 0, len);
            // The arguments may come in either order: SetRange(9, 4) gives [4, 9).
            if (a > b) std::swap(a, b);
            r.start = a;
            r.end = b;
            if (selection) doc->pending.reset();
            return S_OK;
        }
        case kText: {
            if (!args.IsPut()) {
                SetText(result, story.Text(r.start, r.end));
                return S_OK;
            }
            std::u16string t;
            if (!args.PutText(&t)) return Fail(DISP_E_TYPEMISMATCH, "The text is of the wrong type.");
            // The start is saved because the replacement edits the story, and the story moves live
            // ranges while it does so. Afterwards the span is set to exactly the new text: putting
            // 3 units over [4, 10) gives [4, 7).
            int a = r.start;
            int n = PutText(story, r.start, r.end, t);
            r.start = a;
            r.end = a + n;
            return S_OK;
        }
        case kDuplicate:
        case kRange: TakeObject(result, NewRange(doc, r.start, r.end)); return S_OK;
        case kFormattedText: {
            if (!args.IsPut()) {
                TakeObject(result, NewRange(doc, r.start, r.end));
                return S_OK;
            }
            DocumentObj* src = nullptr;
            int a = 0, b = 0;
            if (!RangeOf(com::ArgObject(*args.Put()), &src, &a, &b)) return Fail(DISP_E_TYPEMISMATCH, "A range is expected.");
            // The source atoms are copied out before the target is touched, so the source may lie
            // in the same story, or even overlap the span being replaced.
            std::vector<Atom> copy = src->story().Copy(a, b);
            int at = r.start;
            int n = PasteAtoms(story, r.start, r.end, copy);
            r.start = at;
            r.end = at + n;
            return S_OK;
        }
        case kCollapse: {
            // 1, the default, collapses to the start and 0 to the end. In a story of length 10,
            // collapsing [4, 10) to its end gives 9, while [4, 8) gives 8.
            long dir = 1;
            args.Int(0, &dir);
            if (dir == 0) {
                // Collapsing to the end of a range that ends with the story's last paragraph
                // mark stays before that mark (the word processor's rule).
                int end = r.end >= len ? std::max(0, len - 1) : r.end;
                r.start = r.end = end;
            } else {
                r.end = r.start;
            }
            return S_OK;
        }
        case kSelect:
            // The selection receives a copy of the span; the Range object keeps its own and the
            // two move apart afterwards. A document without an application just gets the
            // selection, with no activation.
            doc->selection = r;
            doc->pending.reset();
            if (doc->app()) doc->app()->Activate(doc);
            return S_OK;
        case kFields: TakeObject(result, NewFields(doc, false, r.start, r.end)); return S_OK;
        case kBookmarks: TakeObject(result, NewBookmarks(doc, false, r.start, r.end)); return S_OK;
        case kListFormat: TakeObject(result, new ListFormatObj(doc, r.start, r.end)); return S_OK;
        // Passing selection on makes the format object of a Selection follow the selection, and
        // that of a Range keep a live span of its own.
        case kFont: TakeObject(result, new FormatObj(doc, false, selection, r.start, r.end)); return S_OK;
        case kParagraphFormat: TakeObject(result, new FormatObj(doc, true, selection, r.start, r.end)); return S_OK;
        case kPaste: {
            int a = r.start;
            int n = PasteAtoms(story, r.start, r.end, WordClipboard());
            // After a paste of 5 positions over [4, 6), a Selection is a cursor at 9, ready for
            // typing, while a Range covers the pasted content [4, 9).
            if (selection) r.start = r.end = a + n;
            else {
                r.start = a;
                r.end = a + n;
            }
            return S_OK;
        }
        case kCut:
            CutToClipboard(story, r.start, r.end);
            return S_OK;
        case kCopy:
            CopyToClipboard(story, r.start, r.end);
            return S_OK;
        case kDelete: {
            int a = r.start;
            // An empty span deletes the one position after it: [5, 5) asks for [5, 6). The story
            // may keep part of what is asked for, such as the last paragraph mark or half of a
            // field, and the call answers 1 all the same.
            if (r.start == r.end) story.Delete(r.start, r.start + 1);
            else story.Delete(r.start, r.end);
            r.start = r.end = a;
            SetInt(result, 1);
            return S_OK;
        }
        case kGoToNext: {
            // The start of the next paragraph is where a line further down begins here.
            std::size_t mark = story.ParaMarkIndexAt(r.start);
            // One past the closing mark is the start of the next paragraph: a mark at 12 gives 13.
            // In the last paragraph that would be the end of the story, so the position is held at
            // the one just before the final mark. r itself does not move.
            int pos = std::min(story.StartOf(mark) + 1, std::max(0, len - 1));
            TakeObject(result, NewRange(doc, pos, pos));
            return S_OK;
        }
        case kPrevious:
            // At the start of the story there is no previous unit, and the caller gets a null
            // object rather than an error. Next does the same at the end.
            if (r.start <= 0) SetObject(result, nullptr);
            else TakeObject(result, NewRange(doc, r.start - 1, r.start));
            return S_OK;
        case kNext:
            if (r.end >= len) SetObject(result, nullptr);
            else TakeObject(result, NewRange(doc, r.end, r.end + 1));
            return S_OK;
        case kInRange: {
            DocumentObj* other = nullptr;
            int a = 0, b = 0;
            if (!RangeOf(args.Object(0), &other, &a, &b)) return Fail(DISP_E_TYPEMISMATCH, "A range is expected.");
            // Containment includes both borders, so the cursor [5, 5) is in [2, 5). Equal
            // positions in different documents do not count.
            SetBool(result, other == doc && r.start >= a && r.end <= b);
            return S_OK;
        }
        case kInsertAfter: {
            std::u16string t;
            if (!args.Text(0, &t)) return NeedArg();
            int n = PutText(story, r.end, r.end, t);
            r.end += 0;  // the insertion at the end does not grow the range by itself
            // The length is asked again because len dates from before the insertion. Adding 3
            // units to [2, 5) gives [2, 8), so a repeated InsertAfter appends behind the earlier
            // text.
            r.end = std::min(story.Length(), r.end + n);
            return S_OK;
        }
        case kDocument: SetObject(result, doc); return S_OK;
        default: return DISP_E_MEMBERNOTFOUND;
    }
}

// Range uses this table as it stands, and Selection starts from a copy and adds its own members. A
// member added here needs a case in SpanCall, which serves both.
const std::vector<MemberName>& SpanNames() {
    static const std::vector<MemberName> n = {
        {"Start", kStart}, {"End", kEnd}, {"Text", kText}, {"Duplicate", kDuplicate}, {"Collapse", kCollapse},
        {"Select", kSelect}, {"Fields", kFields}, {"Bookmarks", kBookmarks}, {"ListFormat", kListFormat},
        {"Paste", kPaste}, {"GoToNext", kGoToNext}, {"Previous", kPrevious}, {"Next", kNext}, {"Font", kFont},
        {"InRange", kInRange}, {"FormattedText", kFormattedText}, {"ParagraphFormat", kParagraphFormat},
        {"Delete", kDelete}, {"Document", kDocument}, {"Cut", kCut}, {"Copy", kCopy}, {"SetRange", kSetRange},
        {"InsertAfter", kInsertAfter}};
    return n;
}

// Answered by a Range of this process's model only.
const IID kRangeIdentity = {0x6b1f1c52, 0x3e0a, 0x4d7e, {0x9a, 0x43, 0x51, 0x2c, 0x7e, 0x10, 0x88, 0x21}};

// Adds no state to the live range: m_range goes to SpanCall by reference, so changes made there
// are changes to the range the story keeps up to date.
class RangeObj : public LiveObject {
public:
    using LiveObject::LiveObject;
    DocumentObj* doc() const { return m_spDoc; }
    const LiveRange& range() const { return m_range; }

protected:
    // Hands out the object itself, not an interface, under a private id; RangeOf casts the pointer
    // back to RangeObj. The AddRef follows the QueryInterface rule that the caller owns a
    // reference and must give it up.
    HRESULT QueryMore(REFIID riid, void** ppv) override {
        if (!IsEqualIID(riid, kRangeIdentity)) return E_NOINTERFACE;
        AddRef();
        *ppv = this;
        return S_OK;
    }

    const std::vector<MemberName>& Names() const override { return SpanNames(); }
    HRESULT Call(DISPID id, WORD, const Args& args, VARIANT* result) override {
        return SpanCall(m_spDoc, m_range, id, args, result, false);
    }
};

// Keeps no span of its own. It works on the document's selection, so several Selection objects of
// one document show and move the same cursor.
class SelectionObj : public DispatchObject {
public:
    explicit SelectionObj(DocumentObj* doc) : m_spDoc(doc) {}

protected:
    const std::vector<MemberName>& Names() const override {
        // The ids in this table, written as names or as numbers, must match the cases in Call.
        // What Call does not handle there goes on to SpanCall.
        static const std::vector<MemberName> n = [] {
            std::vector<MemberName> v = SpanNames();
            v.push_back({"Type", kType});
            v.push_back({"Range", kRange});
            v.push_back({"TypeText", 507});
            v.push_back({"TypeParagraph", kTypeParagraph});
            v.push_back({"MoveRight", kMoveRight});
            v.push_back({"MoveLeft", kMoveLeft});
            return v;
        }();
        return n;
    }

    HRESULT Call(DISPID id, WORD, const Args& args, VARIANT* result) override {
        LiveRange& r = m_spDoc->selection;
        Story& story = m_spDoc->story();
        switch (id) {
            case kType: SetInt(result, SelectionType(story, r)); return S_OK;
            case 507:
            case kTypeParagraph: {
                std::u16string t = u"\r";
                // TypeParagraph takes no argument and types the "\r" set above, a paragraph break;
                // for TypeText the argument replaces it.
                if (id == 507 && !args.Text(0, &t)) return NeedArg();
                int a = r.start;
                // Typing replaces whatever is selected. The pending format, or an empty node
                // without one, is passed along and dropped only after the insertion, because the
                // node belongs to that piece and must live through the call.
                int n = PutText(story, r.start, r.end, t, m_spDoc->pending ? m_spDoc->pending->node() : pugi::xml_node());
                r.start = r.end = a + n;
                m_spDoc->pending.reset();
                return S_OK;
            }
            case kMoveRight:
            case kMoveLeft: {
                long count = 1;
                args.Int(1, &count);
                // Leaving a non-empty selection uses up one step, which takes the cursor to its
                // edge: from [3, 7), MoveRight by 1 stops at 7 and by 2 at 8, while MoveLeft by 1
                // stops at 3.
                if (r.start != r.end) {
                    if (id == kMoveRight) r.start = r.end;
                    else r.end = r.start;
                    count -= 1;
                }
                int len = story.Length();
                int pos = std::clamp<int>(r.start + (id == kMoveRight ? count : -count), 0, len);
                r.start = r.end = pos;
                m_spDoc->pending.reset();
                SetInt(result, count);
                return S_OK;
            }
            default: return SpanCall(m_spDoc, r, id, args, result, true);
        }
    }

private:
    CComPtr<DocumentObj> m_spDoc;
};

// Holds the field's id instead of positions, so it stays attached to its field while edits move
// the marks.
class FieldObj : public DispatchObject {
public:
    FieldObj(DocumentObj* doc, std::uint64_t id) : m_spDoc(doc), m_id(id) {}

protected:
    const std::vector<MemberName>& Names() const override {
        static const std::vector<MemberName> n = {
            {"Type", kType}, {"Code", kCode}, {"Result", kResult}, {"Data", kData}, {"ShowCodes", kShowCodes},
            {"Update", kUpdate}, {"Delete", kDelete}, {"Select", kSelect}, {"Unlink", kUnlink}, {"Index", kIndex}};
        return n;
    }

    HRESULT Call(DISPID id, WORD, const Args& args, VARIANT* result) override {
        Story& story = m_spDoc->story();
        FieldSpan f;
        // The field is looked up anew at each call. Once it has been deleted or unlinked, through
        // this object or otherwise, every member answers with the same error.
        if (!story.FindField(m_id, &f)) return Fail(kObjectDeleted, "The object has been deleted.");
        // Points into the story's atoms and is meant for direct reads and writes within this call;
        // it must not be used after an edit that adds or removes atoms.
        Atom* begin = &story.atoms()[static_cast<std::size_t>(f.beginIndex)];
        // Worked out from the code text at each call, so the type follows when a caller rewrites
        // the field's code.
        long type = FieldTypeOfCode(FieldCode(story, f));
        switch (id) {
            case kType: SetInt(result, type); return S_OK;
            // With marks at 10, 20 and 25 the code is [11, 20) and the result [21, 25). Without a
            // separator the code runs up to the end mark and the result is the empty range just
            // before it.
            case kCode: TakeObject(result, NewRange(m_spDoc, f.begin + 1, f.sep >= 0 ? f.sep : f.end)); return S_OK;
            case kResult:
                TakeObject(result, NewRange(m_spDoc, f.sep >= 0 ? f.sep + 1 : f.end, f.end));
                return S_OK;
            case kData: {
                // Only ADDIN fields carry data.
                if (type != 81) return Fail(kNotAvailable, "This property is available for ADDIN fields only.");
                if (!args.IsPut()) {
                    SetText(result, begin->data);
                    return S_OK;
                }
                std::u16string t;
                if (!args.PutText(&t)) return Fail(DISP_E_TYPEMISMATCH, "The data is of the wrong type.");
                // The data sits on the begin mark and is written there directly, past the story's
                // edit functions, so both the atom and the story have to be marked as changed
                // here.
                begin->data = t;
                begin->dataChanged = true;
                story.SetModified(true);
                return S_OK;
            }
            case kShowCodes: {
                if (!args.IsPut()) {
                    SetBool(result, begin->showCodes);
                    return S_OK;
                }
                long v = 0;
                args.PutInt(&v);
                // This is view state and not content, so the story is not marked modified. A value
                // that cannot be read as a number leaves v at 0 and hides the codes.
                begin->showCodes = v != 0;
                return S_OK;
            }
            case kUpdate: SetBool(result, true); return S_OK;  // results are the callers' (ADDIN keeps its own)
            case kDelete: DeleteField(story, m_id); return S_OK;
            case kUnlink: UnlinkField(story, m_id); return S_OK;
            case kSelect:
                m_spDoc->selection.start = f.begin;
                // The end mark takes up one position and belongs to the field, hence the + 1:
                // marks at 10 and 25 select [10, 26).
                m_spDoc->selection.end = f.end + 1;
                m_spDoc->pending.reset();
                return S_OK;
            case kIndex: {
                // Counts from 1 over all fields of the story in the order of their begin marks, so
                // a nested field comes after the one around it. This may differ from its number in
                // a collection limited to a range.
                auto all = story.Fields();
                for (std::size_t i = 0; i < all.size(); ++i)
                    if (all[i].id == m_id) SetInt(result, static_cast<long>(i + 1));
                return S_OK;
            }
            default: return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    CComPtr<DocumentObj> m_spDoc;
    std::uint64_t m_id;
};

// The fields of the whole story or those that meet a live range. Nothing is cached here: the list
// is rebuilt for each call, so after a deletion the later fields move down one number.
class FieldsObj : public LiveObject {
public:
    FieldsObj(DocumentObj* doc, bool whole, int a, int b) : LiveObject(doc, a, b), m_whole(whole) {}

protected:
    std::vector<FieldSpan> List() const {
        std::vector<FieldSpan> out;
        for (const FieldSpan& f : m_spDoc->story().Fields()) {
            if (!m_whole) {
                int a = m_range.start, b = m_range.end;
                // A field meets a range when its span [begin, end] does; a collapsed range
                // meets the fields around it.
                bool meets = a < b ? (f.begin < b && f.end + 1 > a) : (f.begin < a && a <= f.end);
                // A field with marks at 10 and 25 fills [10, 26). The range [25, 30) meets it and
                // [26, 30) does not; a cursor meets it from 11 to 25, but not at 10, where it
                // stands before the begin mark.
                if (!meets) continue;
            }
            out.push_back(f);
        }
        return out;
    }

    const std::vector<MemberName>& Names() const override {
        static const std::vector<MemberName> n = {{"Count", kCount}, {"Item", kItem}, {"Add", kAdd}};
        return n;
    }

    HRESULT Call(DISPID id, WORD, const Args& args, VARIANT* result) override {
        switch (id) {
            case kCount: SetInt(result, static_cast<long>(List().size())); return S_OK;
            case kItem: {
                long i;
                if (!args.Int(0, &i)) return NeedArg();
                auto list = List();
                if (i < 1 || i > static_cast<long>(list.size())) return Fail(kBadValue, "The requested member of the collection does not exist.");
                // The index only picks the field; the object then holds the id and is not affected
                // when numbers shift.
                TakeObject(result, NewField(m_spDoc, list[i - 1].id));
                return S_OK;
            }
            case kAdd: {
                DocumentObj* doc = nullptr;
                int a = 0, b = 0;
                if (!RangeOf(args.Object(0), &doc, &a, &b) || doc != m_spDoc) return Fail(DISP_E_TYPEMISMATCH, "A range of this document is expected.");
                // The type and the text may be left out. Without a type the -1 leads to the
                // default case below.
                long type = -1;
                args.Int(1, &type);
                std::u16string text;
                args.Text(2, &text);
                std::u16string code;
                // The listed types get their keyword in front of the text: type 33 with "x" gives
                // " PAGE x". For the others the text is taken as the whole code, and an empty one
                // becomes a single space so that the code is not empty.
                switch (type) {
                    case 93: code = u" ADDRESSBLOCK " + text; break;
                    case 81: code = u" ADDIN " + text; break;
                    case 33: code = u" PAGE " + text; break;
                    case 13: code = u" TOC " + text; break;
                    default: code = text.empty() ? u" " : text; break;
                }
                std::uint64_t fid = 0;
                std::string why;
                // AddField may turn the place down; its reason is passed to the caller as the
                // error text.
                if (!AddField(m_spDoc->story(), a, b, code, &fid, &why)) return Fail(kNotAvailable, ToU16(why));
                TakeObject(result, NewField(m_spDoc, fid));
                return S_OK;
            }
            default: return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    bool m_whole;
};

// Like FieldObj it keeps an id and looks its bookmark up at each call, so moved text is followed
// and a removed bookmark gives an error.
class BookmarkObj : public DispatchObject {
public:
    BookmarkObj(DocumentObj* doc, std::uint64_t id) : m_spDoc(doc), m_id(id) {}

protected:
    const std::vector<MemberName>& Names() const override {
        // The ids written as numbers are local to this class and must equal the case labels in
        // Call.
        static const std::vector<MemberName> n = {{"Name", 0},         {"Range", kRange}, {"Select", 65535},
                                                  {"Delete", kDelete}, {"Start", kStart}, {"End", kEnd}};
        return n;
    }
    HRESULT Call(DISPID id, WORD, const Args&, VARIANT* result) override {
        BookmarkSpan b;
        if (!m_spDoc->story().FindBookmark(m_id, &b)) return Fail(kObjectDeleted, "The object has been deleted.");
        switch (id) {
            case 0: SetText(result, b.name); return S_OK;
            case kRange: TakeObject(result, NewRange(m_spDoc, b.start, b.end)); return S_OK;
            case kStart: SetInt(result, b.start); return S_OK;
            case kEnd: SetInt(result, b.end); return S_OK;
            case 65535:
                m_spDoc->selection.start = b.start;
                // No + 1 as for a field: bookmark marks count 0, so start and end already enclose
                // just the text.
                m_spDoc->selection.end = b.end;
                m_spDoc->pending.reset();
                return S_OK;
            case kDelete: DeleteBookmark(m_spDoc->story(), m_id); return S_OK;
            default: return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    CComPtr<DocumentObj> m_spDoc;
    std::uint64_t m_id;
};

class BookmarksObj : public LiveObject {
public:
    BookmarksObj(DocumentObj* doc, bool whole, int a, int b) : LiveObject(doc, a, b), m_whole(whole) {}

protected:
    // Whether a bookmark is of the collection: names starting with "_" are hidden unless
    // ShowHidden.
    bool IsMember(const BookmarkSpan& b, bool withHidden) const {
        // withHidden lets a lookup by name reach a hidden bookmark, while Count and access by
        // number pass false. A name such as "_Toc1" can therefore be fetched by name without being
        // counted.
        if (!withHidden && !m_spDoc->showHidden && !b.name.empty() && b.name[0] == u'_') return false;
        // A bookmark has to lie wholly in the range, whereas a field needs only to touch it: [3,
        // 8) is not a member for [5, 9), but [5, 8) is.
        return m_whole || (b.start >= m_range.start && b.end <= m_range.end);
    }

    // The bookmarks of the collection in document order.
    std::vector<BookmarkSpan> Members(bool withHidden) const {
        std::vector<BookmarkSpan> out;
        for (const BookmarkSpan& b : m_spDoc->story().BookmarkList())
            if (IsMember(b, withHidden)) out.push_back(b);
        return out;
    }

    // The member of that name (without regard to case), null without one.
    const BookmarkSpan* ByName(const std::u16string& name) const {
        // The pointer leads into the story's own list, which is valid until the next edit. Callers
        // take the id or test for null at once and do not keep it.
        for (const BookmarkSpan& b : m_spDoc->story().BookmarkList())
            if (IsMember(b, true) && EqualNoCase(b.name, name)) return &b;
        return nullptr;
    }

    // In name order (each name lowered once, not at every comparison).
    std::vector<BookmarkSpan> List(bool withHidden) const {
        std::vector<BookmarkSpan> members = Members(withHidden);
        std::vector<std::pair<std::u16string, std::size_t>> keys;
        keys.reserve(members.size());
        for (std::size_t i = 0; i < members.size(); ++i) {
            std::u16string key = members[i].name;
            // Lowered one unit at a time, so a key has the length of its name, and the sort below
            // compares plain code units: "b10", "B2" and "a" come out as "a", "b10", "B2".
            for (auto& c : key) c = static_cast<char16_t>(std::towlower(c));
            keys.emplace_back(std::move(key), i);
        }
        // The keys carry the index of their bookmark, so the sort moves no spans. Being stable, it
        // leaves bookmarks with equal keys in document order.
        std::stable_sort(keys.begin(), keys.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        std::vector<BookmarkSpan> out;
        out.reserve(members.size());
        // Moving out is possible because each index occurs once in keys.
        for (const auto& k : keys) out.push_back(std::move(members[k.second]));
        return out;
    }

    const std::vector<MemberName>& Names() const override {
        static const std::vector<MemberName> n = {{"Count", 2},          {"Item", 0},
                                                  {"Exists", kExists},   {"Add", kAdd},
                                                  {"ShowHidden", kShowHidden}, {"DefaultSorting", kDefaultSorting}};
        return n;
    }

    HRESULT Call(DISPID id, WORD, const Args& args, VARIANT* result) override {
        Story& story = m_spDoc->story();
        switch (id) {
            case 2: {
                long n = 0;
                // Counting needs no order, so the sorted list is not built.
                for (const BookmarkSpan& b : story.BookmarkList()) n += IsMember(b, false) ? 1 : 0;
                SetInt(result, n);
                return S_OK;
            }
            case 0: {
                std::u16string name;
                long index;
                // An argument that can be read as an integer is taken as a number, even if it can
                // be read as text as well; what is text alone is a name.
                if (args.Text(0, &name) && !args.Int(0, &index)) {
                    // Names are unique without regard to case: looked up in document order.
                    if (const BookmarkSpan* b = ByName(name)) {
                        TakeObject(result, NewBookmark(m_spDoc, b->id));
                        return S_OK;
                    }
                    return Fail(kBadValue, "The requested member of the collection does not exist.");
                }
                if (!args.Int(0, &index)) return NeedArg();
                auto list = List(false);
                // Numbers start at 1 and follow name order, not document order. Adding or removing
                // a bookmark can change the numbers of others.
                if (index < 1 || index > static_cast<long>(list.size()))
                    return Fail(kBadValue, "The requested member of the collection does not exist.");
                TakeObject(result, NewBookmark(m_spDoc, list[index - 1].id));
                return S_OK;
            }
            case kExists: {
                std::u16string name;
                if (!args.Text(0, &name)) return NeedArg();
                SetBool(result, ByName(name) != nullptr);
                return S_OK;
            }
            case kAdd: {
                std::u16string name;
                if (!args.Text(0, &name)) return NeedArg();
                if (!ValidBookmarkName(name)) return Fail(kBadValue, "The bookmark name is not valid.");
                // Without a second argument the bookmark goes around the current selection.
                int a = m_spDoc->selection.start, b = m_spDoc->selection.end;
                if (!args.Missing(1)) {
                    DocumentObj* doc = nullptr;
                    if (!RangeOf(args.Object(1), &doc, &a, &b) || doc != m_spDoc)
                        return Fail(DISP_E_TYPEMISMATCH, "A range of this document is expected.");
                }
                // A bookmark of that name anywhere in the story is replaced, also outside this
                // collection's range. The ids are gathered first because a deletion is an edit and
                // ends the validity of the list being walked. Bookmark marks have no length, so a
                // and b still point to the same text afterwards.
                std::vector<std::uint64_t> same;
                for (const BookmarkSpan& old : story.BookmarkList())
                    if (EqualNoCase(old.name, name)) same.push_back(old.id);
                for (std::uint64_t old : same) DeleteBookmark(story, old);
                TakeObject(result, NewBookmark(m_spDoc, AddBookmark(story, name, a, b)));
                return S_OK;
            }
            case kShowHidden: {
                if (!args.IsPut()) {
                    SetBool(result, m_spDoc->showHidden);
                    return S_OK;
                }
                long v = 0;
                args.PutInt(&v);
                // Kept on the document, so the setting applies to all its bookmark collections,
                // including ones already handed out.
                m_spDoc->showHidden = v != 0;
                return S_OK;
            }
            case kDefaultSorting: {
                if (!args.IsPut()) SetInt(result, m_sorting);
                else args.PutInt(&m_sorting);
                return S_OK;
            }
            default: return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    bool m_whole;
    long m_sorting = 0;
};

// Counts the paragraphs of the main story and adds one at its end. Call treats whatever is not
// Count as Add, which fits as long as Names lists just these two.
class ParagraphsObj : public DispatchObject {
public:
    explicit ParagraphsObj(DocumentObj* doc) : m_spDoc(doc) {}

protected:
    const std::vector<MemberName>& Names() const override {
        static const std::vector<MemberName> n = {{"Add", kAdd}, {"Count", kCount}};
        return n;
    }
    HRESULT Call(DISPID id, WORD, const Args&, VARIANT* result) override {
        Story& story = m_spDoc->story();
        if (id == kCount) {
            long n = 0;
            // Each paragraph has exactly one mark, so counting the marks counts the paragraphs,
            // those in table cells included.
            for (const Atom& a : story.atoms())
                if (a.kind == AtomKind::ParaMark) ++n;
            SetInt(result, n);
            return S_OK;
        }
        // An empty paragraph at the end of the document, after whatever the last paragraph
        // lay in (a content control, custom XML) and what the body holds after it (content
        // kept as it stands), before the section properties: the document's own last
        // paragraph, where readers look for what was added at the end.
        int len = story.Length();
        // The break goes in before the final mark, so the existing text ends at the new mark and
        // the old final mark closes an empty paragraph: "abc" and its mark, length 4, become
        // length 5 with the empty paragraph at [4, 5).
        story.InsertText(len - 1, u"\r");
        len = story.Length();
        auto& atoms = story.atoms();
        const std::size_t last = story.ParaMarkIndexAt(len - 1);
        if (last < atoms.size() && atoms[last].kind == AtomKind::ParaMark && atoms[last].chain) {
            bool inTable = false;
            for (const Piece& p : *atoms[last].chain) inTable |= std::strcmp(p->node().name(), "w:tc") == 0;
            // A missing chain and an empty one both mean that the atom lies directly in the body.
            auto bodyLevel = [&](std::size_t i) { return !atoms[i].chain || atoms[i].chain->empty(); };
            auto sectPr = [&](std::size_t i) {
                return atoms[i].kind == AtomKind::BlockKept && bodyLevel(i) && std::strcmp(atoms[i].xml->node().name(), "w:sectPr") == 0;
            };
            // One past the last atom to be jumped over. The walk passes atoms of no length and
            // stops at the body's section properties, which have to stay behind the last
            // paragraph.
            std::size_t to = last + 1;
            while (to < atoms.size() && atoms[to].Length() == 0 && !sectPr(to)) ++to;
            // Blank text just before the stopping point is given back, so the layout in front of
            // the section properties stays there and does not end up before the new paragraph.
            while (to > last + 1 && bodyLevel(to - 1) && atoms[to - 1].kind == AtomKind::BlockKept && IsBlankText(atoms[to - 1].xml->node()))
                --to;
            // A paragraph in a table cell stays where it is. Otherwise the move is worth doing if
            // there is something to pass or a wrapper to leave; with neither, the paragraph is
            // already last in the body.
            if (!inTable && (to > last + 1 || !atoms[last].chain->empty())) {
                // The new paragraph (its mark and what of no length it holds) moves past
                // atoms of no length: no position changes.
                atoms[last].chain = std::make_shared<Chain>();
                // Atoms of no length before the mark, such as bookmark marks, belong to the new
                // paragraph and go with it. The walk ends at the previous paragraph mark or at the
                // first atom that has a length.
                std::size_t first = last;
                while (first > 0 && atoms[first - 1].kind != AtomKind::ParaMark && atoms[first - 1].Length() == 0) --first;
                // Swaps two neighbouring blocks, the paragraph [first, last] and the passed atoms
                // [last + 1, to), and keeps the order within each. With nothing to pass it changes
                // nothing, and only the emptied chain takes effect.
                std::rotate(atoms.begin() + static_cast<long>(first), atoms.begin() + static_cast<long>(last) + 1,
                            atoms.begin() + static_cast<long>(to));
                // Positions are the same but atom indices are not, and the story's field and
                // bookmark lists store indices; this call is required after atoms were changed
                // directly.
                story.Changed();
            }
        }
        TakeObject(result, NewRange(m_spDoc, len - 1, len));
        return S_OK;
    }

private:
    CComPtr<DocumentObj> m_spDoc;
};

}  // namespace

// The match is exact, case included, against the full name with its "Font." or "ParagraphFormat."
// prefix.
bool IsRefused(const std::string& property) { return Refused().count(property) > 0; }

// Expects names in ASCII, as each character is cut down to one byte. Naming a property twice has
// no further effect, the names being a set.
void RefuseProperty(const std::wstring& name) {
    std::string n;
    for (wchar_t c : name) n += static_cast<char>(c);
    Refused().insert(n);
}

void ClearRefusedProperties() { Refused().clear(); }

// A fresh object per call, with the span brought into the story by LiveObject. The callers here
// pass the pointer to TakeObject.
DispatchObject* NewRange(DocumentObj* doc, int a, int b) { return new RangeObj(doc, a, b); }
DispatchObject* NewSelection(DocumentObj* doc) { return new SelectionObj(doc); }
DispatchObject* NewFields(DocumentObj* doc, bool whole, int a, int b) { return new FieldsObj(doc, whole, a, b); }
DispatchObject* NewField(DocumentObj* doc, std::uint64_t id) { return new FieldObj(doc, id); }
DispatchObject* NewBookmarks(DocumentObj* doc, bool whole, int a, int b) { return new BookmarksObj(doc, whole, a, b); }
DispatchObject* NewBookmark(DocumentObj* doc, std::uint64_t id) { return new BookmarkObj(doc, id); }
DispatchObject* NewParagraphs(DocumentObj* doc) { return new ParagraphsObj(doc); }

// Turns an argument from a caller into a document and positions, and tells a Range of this model
// from other objects by asking for the private id. On failure the outputs are left untouched, so
// defaults set by the caller survive.
bool RangeOf(IDispatch* object, DocumentObj** doc, int* a, int* b) {
    if (!object) return false;
    void* p = nullptr;
    if (FAILED(object->QueryInterface(kRangeIdentity, &p)) || !p) return false;
    // Takes over the reference that QueryMore added, which is released on return. The document
    // comes back as a plain pointer without a reference of its own, and the positions are those of
    // this moment and do not follow later edits.
    const CComPtr<RangeObj> r = Adopt(static_cast<RangeObj*>(p));
    *doc = r->doc();
    *a = r->range().start;
    *b = r->range().end;
    return true;
}

}  // namespace vemo::platform::word
