#pragma once
// The reader's annotations: marks on the pages of the open document, kept in note lists.
//
// A mark is one item of a note package: an `Item` element whose attributes are
//   id         the mark's id (a braced GUID for marks made here; any text from a package)
//   Type       "Highlight", "Underline", "Line", "Rectangle", "Curve" or "Ellipse" (letter case
//              ignored when read; "NotationText" is read as a commented highlight)
//   Color      "00" and two hexadecimal digits each of blue, green and red (0x00BBGGRR, a
//              COLORREF); a missing or unreadable value gives the type's default colour
//   IsComment  "1" when the mark carries a comment text
//   Page       the page, from 1
//   Rects      highlight, underline, rectangle, ellipse: boxes "left,top,right,bottom" joined
//              by ";", in points from the page's top-left corner as shown
//   Points     line (its two ends), curve (two or more): "x,y" joined by ";", in points
//   Text       the marked text (highlight, underline)
//   Time       when the mark was made ("%Y-%m-%d %H:%M:%S", local time), when known
//   Kind       the kind its object reports, for a commented mark that is no note piece:
//              the kind of its type (4 a comment rectangle, 1 a highlight with its note),
//              9 a knowledge point (see EMarkKind)
// and whose child `Content` holds the comment text. MarkToItemXml also writes the geometry as
// children in 1/7200 inch: `RC` (l, t, r, b) per box or `PT` (x, y) per point; an item read
// without Rects (Points) takes its boxes (points) from those children. Other attributes and children of an item
// read from a package are kept and written back unchanged, in their order.
//
// A note package is a file whose root `Note-Package` (its attributes, `FileID` among them)
// holds `NoteItems` elements, each a note list (its attributes, `Guid` among them, and its
// items). Loading merges a list into the one of the same Guid (letter case ignored) or adds it,
// and keeps the root's attributes (a later package adds the names not yet kept); an item whose
// id the document already has is left out, and so is one that does not describe a mark on a
// page of the document (missing id or geometry, a page outside the document, coordinates
// beyond kMaxCoordinate, more than kMaxParts boxes or points). Marks the user makes go into
// the current list, which is made (author "Default", a new Guid, unit "PointsM") when there is
// none. Marks and lists are found through an index: loading is linear in the package.
//
// PackageXml writes the store back as a package: the root's attributes, each list with its
// attributes and its marks, every attribute and identity as read. What it writes is well-formed
// XML whatever was read: an attribute given twice is kept once (its first value), and
// characters XML cannot carry (control characters, bytes that are no UTF-8) become U+FFFD.
//
// The annotation objects of the control give a mark's integer (its page), its kind and its id.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/Reader/Document.h"
#include "Platform/Windows.h"

namespace docreader {

using vemo::platform::reader::PageBox;

enum class MarkType { Highlight, Underline, Line, Rectangle, Curve, Ellipse };

// The kinds the annotation objects give: one per type; a commented mark is a note piece (19: one
// piece of a selection made for a note, on one page), unless it says otherwise: a comment
// rectangle drawn with the pen gives the rectangle's kind, a knowledge point 9, a highlight
// made with its note (the highlight command while highlights add notes) the highlight's 1.
enum EMarkKind : int {
    kKindHighlight = 1,
    kKindUnderline = 2,
    kKindLine = 3,
    kKindRectangle = 4,
    kKindCurve = 5,
    kKindEllipse = 6,
    kKindKnowledgePoint = 9,
    kKindNote = 19,
};

constexpr double kMaxCoordinate = 100000;  // points
constexpr size_t kMaxParts = 10000;

struct PagePoint {
    double x = 0, y = 0;
};

struct Mark {
    std::wstring id;
    MarkType type = MarkType::Highlight;
    COLORREF color = 0;
    int page = 1;
    std::vector<PageBox> boxes;
    std::vector<PagePoint> points;
    std::wstring text;
    std::wstring comment;
    bool isComment = false;
    // The kind of a commented mark when it is not a note piece (0: it is one, or uncommented).
    int commentKind = 0;
    std::wstring time;
    // The item as read from a package (UTF-8 XML), empty for a mark made here.
    std::string source;

    int Kind() const;
    // The box around every part of the mark, in points.
    PageBox Bounds() const;
};

const wchar_t* MarkTypeName(MarkType type);
COLORREF DefaultMarkColor(MarkType type);
// Whether two ids name one mark: letter case ignored, and an empty id names none.
bool SameMarkId(std::wstring_view a, std::wstring_view b);

// A new id: a braced upper-case GUID.
std::wstring NewMarkId();

// The mark as one `Item` element (no declaration).
std::wstring MarkToItemXml(const Mark& mark);
// One `Item` element as a mark of a document of `pages` pages;
// false when it does not describe one.
bool MarkFromItemXml(const std::wstring& xml, int pages, Mark* out);

class AnnotationStore {
public:
    struct NoteList {
        std::vector<std::pair<std::wstring, std::wstring>> attributes;  // of its NoteItems, in order
        std::vector<std::wstring> ids;                                   // its marks, in order
        std::wstring Guid() const;
    };

    void Clear();
    // Merges the package file into the document of `pages` pages; false (and nothing changed)
    // when the file cannot be read or is not a package.
    bool LoadPackage(const std::wstring& path, int pages);

    // The mark of the id (letter case ignored), or null.
    const Mark* Find(const std::wstring& id) const;
    // Adds a mark into the current list and answers it as kept.
    const Mark& Add(Mark mark);
    bool Remove(const std::wstring& id, int integer);
    // The mark's colour (a COLORREF); false for an unknown id.
    bool SetColor(const std::wstring& id, COLORREF color);
    // Every mark by page, then in the order they came.
    std::vector<const Mark*> All() const;
    std::vector<const Mark*> OnPage(int page) const;
    size_t Count() const { return m_marks.size(); }

    const std::vector<NoteList>& Lists() const { return m_lists; }
    // The root attributes of the packages read, in their order.
    const std::vector<std::pair<std::wstring, std::wstring>>& PackageAttributes() const { return m_package; }
    // The whole store as a note package (UTF-8, with its declaration).
    std::string PackageXml() const;
    // Makes the list of the Guid (letter case ignored) current; false when there is none.
    bool SetCurrentList(const std::wstring& guid);
    int CurrentList() const { return m_current; }

private:
    size_t IndexOf(const std::wstring& id) const;
    size_t ListOf(const std::wstring& guid) const;
    void Reindex();
    std::vector<Mark> m_marks;
    std::vector<NoteList> m_lists;
    std::vector<std::pair<std::wstring, std::wstring>> m_package;
    std::unordered_map<std::wstring, size_t> m_markIndex;  // id in lower case -> its mark
    std::unordered_map<std::wstring, size_t> m_listIndex;  // Guid in lower case -> its list
    int m_current = -1;
};

}  // namespace docreader
