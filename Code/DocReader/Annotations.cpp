/*
 * Reads the marks of a note package from XML, keeps them in memory and writes them back as XML.
 * ReadItem turns an `Item` element into a Mark and keeps the element's cleaned text in `source`;
 * WriteItem later lays the mark's current fields over that text, so attributes this code does not
 * know survive a round trip. AnnotationStore holds the marks in one sequence and the note lists
 * beside it, a list naming its marks by id. Two indexes with case-folded keys map ids and list
 * guids to positions, so whatever adds or removes a mark or list must update them too. Loading
 * adds to what is held; Clear is what empties the store.
 */
#include "Code/DocReader/Annotations.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <utility>

#include <pugixml.hpp>

#include "Platform/Com/Dispatch.h"
#include "Platform/Text/NoCase.h"
#include "Platform/Text/Unicode.h"

namespace docreader {

namespace {

using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

// A package larger than this is not read.
constexpr std::uintmax_t kMaxPackageBytes = 64ull * 1024 * 1024;

// One row per mark type: the name written to XML, the colour used when an item gives none that can
// be read, and the kind reported for a mark that is no comment.
struct TypeName {
    MarkType type;
    const wchar_t* name;
    COLORREF color;
    int kind;
};
constexpr TypeName kTypes[] = {
    {MarkType::Highlight, L"Highlight", RGB(255, 230, 0), kKindHighlight},
    {MarkType::Underline, L"Underline", RGB(0, 102, 204), kKindUnderline},
    {MarkType::Line, L"Line", RGB(220, 0, 0), kKindLine},
    {MarkType::Rectangle, L"Rectangle", RGB(220, 0, 0), kKindRectangle},
    {MarkType::Curve, L"Curve", RGB(220, 0, 0), kKindCurve},
    {MarkType::Ellipse, L"Ellipse", RGB(220, 0, 0), kKindEllipse},
};

// The row of a type. A value outside the table gets the first row, so Highlight has to stay first
// for that fallback to hold.
const TypeName& Of(MarkType t) {
    for (const TypeName& n : kTypes)
        if (n.type == t) return n;
    return kTypes[0];
}

// The key of the indexes: letter case ignored as SameNoCase ignores it.
std::wstring Folded(std::wstring_view s) {
    // Both indexes are filled and searched with this form; a key stored unfolded would not be
    // found again.
    std::wstring out(s);
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(c));
    return out;
}

// Text as XML 1.0 can carry it: well-formed UTF-8 without the control characters and
// non-characters it forbids (each becomes U+FFFD).
std::string XmlText(std::string_view utf8) {
    std::wstring wide = Utf8ToWide(utf8);
    for (wchar_t& c : wide) {
        // The ranges test whole code points, so one wchar_t is taken to hold a full character.
        // Surrogate values (0xD800 to 0xDFFF) lie between two of the ranges and are replaced.
        const auto u = static_cast<uint32_t>(c);
        const bool allowed = u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) ||
                             (u >= 0xE000 && u <= 0xFFFD) || (u >= 0x10000 && u <= 0x10FFFF);
        if (!allowed) c = 0xFFFD;
    }
    return WideToUtf8(wide);
}

// A name as XML 1.0 (fifth edition) allows it: well-formed UTF-8, a name start character,
// then name characters; and no longer than a name of any package is (XML readers limit them).
constexpr size_t kMaxNameBytes = 1000;
bool IsXmlName(const char* name) {
    const std::string utf8 = name ? name : "";
    // Tested on the bytes before any conversion, so an overlong name costs no more than its
    // length.
    if (utf8.size() > kMaxNameBytes) return false;
    const std::wstring wide = Utf8ToWide(utf8);
    if (wide.empty() || WideToUtf8(wide) != utf8) return false;  // (bytes that are no UTF-8)
    auto start = [](uint32_t c) {
        return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
               (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
               (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D || (c >= 0x2070 && c <= 0x218F) ||
               (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
               (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
    };
    // The first character must be a start character, later ones may also be digits, '-', '.' and
    // the like: "a-1" passes, "-a" fails at index 0.
    for (size_t i = 0; i < wide.size(); ++i) {
        const auto c = static_cast<uint32_t>(wide[i]);
        const bool ok = start(c) || (i > 0 && (c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
                                               (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040));
        if (!ok) return false;
    }
    return true;
}

// The subtree as well-formed XML can hold it: each attribute name once (its first value), texts
// and values in characters XML allows; an attribute or element whose name XML cannot carry is
// left out (it cannot be written at all).
void MakeWellFormed(pugi::xml_node node) {
    // A stack of its own instead of recursion, so deeply nested input cannot exhaust the call
    // stack. Names are tested before a child is pushed; the name of the node passed in is not
    // tested here.
    std::vector<pugi::xml_node> pending{node};
    while (!pending.empty()) {
        pugi::xml_node n = pending.back();
        pending.pop_back();
        if (n.type() == pugi::node_element) {
            // Linear in the attributes however many there are: names looked up in a set, and
            // an element that loses some gets its kept ones again in one pass (removing one
            // attribute walks the list before it).
            std::unordered_set<std::string_view> seen;
            // Copies, because the names and values have to outlive remove_attributes below.
            std::vector<std::pair<std::string, std::string>> kept;
            bool dropped = false;
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
                if (!IsXmlName(a.name()) || !seen.insert(a.name()).second) {
                    dropped = true;
                    continue;
                }
                kept.emplace_back(a.name(), XmlText(a.value()));
            }
            // The set holds views into the names stored in the document; they must be gone before
            // remove_attributes frees that text.
            seen.clear();
            if (dropped) {
                n.remove_attributes();
                for (const auto& [name, value] : kept) n.append_attribute(name.c_str()).set_value(value.c_str());
            } else {
                // Nothing was dropped, so `kept` has one entry per attribute in the same order and
                // the two can be walked in step.
                size_t i = 0;
                for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
                    a.set_value(kept[i++].second.c_str());
            }
            for (pugi::xml_node child = n.first_child(); child;) {
                // Fetched first, since a removed child can no longer lead to its sibling.
                pugi::xml_node next = child.next_sibling();
                if (child.type() == pugi::node_element && !IsXmlName(child.name()))
                    n.remove_child(child);
                else
                    pending.push_back(child);
                child = next;
            }
        } else if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
            n.set_value(XmlText(n.value()).c_str());
        }
    }
}

// Decides which geometry of a mark counts: `boxes` when true, `points` when false. Reading and
// both writers ask here, so a new type needs its answer in one place.
bool UsesBoxes(MarkType t) { return t != MarkType::Line && t != MarkType::Curve; }

// strtod accepts "inf" and "nan", so a number that parsed still has to pass this before it becomes
// a coordinate.
bool Sane(double v) { return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate; }

// "a,b,c;d,e,f" as groups of `width` numbers; false for anything else.
bool ReadGroups(const char* text, size_t width, std::vector<double>* out) {
    out->clear();
    std::string s = text ? text : "";
    size_t pos = 0;
    while (pos < s.size()) {
        size_t end = s.find(';', pos);
        if (end == std::string::npos) end = s.size();
        const std::string group = s.substr(pos, end - pos);
        size_t at = 0;
        for (size_t i = 0; i < width; ++i) {
            // The last number takes the rest of the group, which is how surplus values are caught:
            // with width 4, "1,2,3,4,5" leaves "4,5" for the last one, strtod stops at the comma
            // and the text is refused.
            const size_t comma = i + 1 < width ? group.find(',', at) : group.size();
            if (comma == std::string::npos) return false;
            const std::string num = group.substr(at, comma - at);
            char* stop = nullptr;
            const double v = std::strtod(num.c_str(), &stop);
            if (num.empty() || !stop || *stop != '\0' || !Sane(v)) return false;
            out->push_back(v);
            at = comma + 1;
        }
        // Counted after each group, so overlong input is given up as soon as it passes the limit
        // rather than after it has been read in full.
        if (out->size() / width > kMaxParts) return false;
        pos = end + 1;
    }
    // Empty text gives no group and is refused. A single ';' at the end is accepted, as the loop
    // ends there: "1,2;" with width 2 is one group.
    return !out->empty();
}

// At most two decimals and no needless zeros: 12.5 gives "12.50" and then "12.5", 100 gives
// "100.00" and then "100". The format always prints a point, so the zeros of a whole number are
// not cut. -0.001 prints as "-0.00", shrinks to "-0" and is returned as "0".
std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// A COLORREF has red in its lowest byte, so the digits read blue, green, red after a leading "00":
// RGB(255, 230, 0) becomes "0000E6FF".
std::string ColorText(COLORREF c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(c & 0xFFFFFF));
    return buf;
}

// Takes exactly eight hex digits and drops the top byte: "FF0000DC" is RGB(220, 0, 0). The digits
// are tested one by one because strtoul alone would also accept a sign, blanks or "0x". On false
// `*out` is left as it was.
bool ReadColor(const char* text, COLORREF* out) {
    if (!text || std::strlen(text) != 8) return false;
    for (const char* p = text; *p; ++p)
        if (!std::isxdigit(static_cast<unsigned char>(*p))) return false;
    *out = static_cast<COLORREF>(std::strtoul(text, nullptr, 16) & 0xFFFFFF);
    return true;
}

// Sets an attribute in place if the item has it, so its position among the others is kept;
// otherwise it goes to the end.
void SetAttr(pugi::xml_node item, const char* name, const std::string& value) {
    pugi::xml_attribute a = item.attribute(name);
    if (!a) a = item.append_attribute(name);
    a.set_value(value.c_str());
}

// Points (1/72 inch) to 1/7200 inch, rounded to the nearest: 12.5 becomes 1250. ChildGroups
// divides by the same 100.
long Hundredths(double points) { return std::lround(points * 100); }

// The geometry of RC (l, t, r, b) or PT (x, y) children in 1/7200 inch, as "a,b,c,d;..." in
// points; "" without such children or with a value that is no number.
std::string ChildGroups(pugi::xml_node item, const char* name, std::initializer_list<const char*> keys) {
    // Takes one group per child: l=7200 t=3600 r=14400 b=7200 becomes "72,36,144,72". One missing
    // or malformed value empties the whole result, so a mark is not built from part of its
    // geometry. Ranges are left to ReadGroups, which gets this text next.
    std::string out;
    for (pugi::xml_node c = item.child(name); c; c = c.next_sibling(name)) {
        if (!out.empty()) out += ';';
        bool first = true;
        for (const char* k : keys) {
            const char* text = c.attribute(k).as_string(nullptr);
            char* stop = nullptr;
            const double v = text ? std::strtod(text, &stop) : 0;
            if (!text || !*text || !stop || *stop) return "";
            if (!first) out += ',';
            out += Number(v / 100);
            first = false;
        }
    }
    return out;
}

// The geometry again as RC (boxes) or PT (points) children in 1/7200 inch, for readers of an
// item that take it from there; earlier ones are replaced.
void WriteGeometryChildren(const Mark& m, pugi::xml_node item) {
    // Both kinds go, whatever the mark's type, so that no child of the other form is left beside
    // the new ones.
    for (pugi::xml_node c = item.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        if (std::strcmp(c.name(), "RC") == 0 || std::strcmp(c.name(), "PT") == 0) item.remove_child(c);
        c = next;
    }
    if (UsesBoxes(m.type)) {
        for (const PageBox& b : m.boxes) {
            pugi::xml_node rc = item.append_child("RC");
            rc.append_attribute("l").set_value(std::to_string(Hundredths(b.left)).c_str());
            rc.append_attribute("t").set_value(std::to_string(Hundredths(b.top)).c_str());
            rc.append_attribute("r").set_value(std::to_string(Hundredths(b.right)).c_str());
            rc.append_attribute("b").set_value(std::to_string(Hundredths(b.bottom)).c_str());
        }
    } else {
        for (const PagePoint& q : m.points) {
            pugi::xml_node pt = item.append_child("PT");
            pt.append_attribute("x").set_value(std::to_string(Hundredths(q.x)).c_str());
            pt.append_attribute("y").set_value(std::to_string(Hundredths(q.y)).c_str());
        }
    }
}

// Brings an `Item` up to date with the mark. It may already hold attributes from the source, so a
// field that no longer applies has to be removed, not just left unwritten.
void WriteItem(const Mark& m, pugi::xml_node item) {
    SetAttr(item, "id", WideToUtf8(m.id));
    SetAttr(item, "Type", WideToUtf8(MarkTypeName(m.type)));
    SetAttr(item, "Color", ColorText(m.color));
    SetAttr(item, "IsComment", m.isComment ? "1" : "0");
    SetAttr(item, "Page", std::to_string(m.page));
    std::string parts;
    if (UsesBoxes(m.type)) {
        for (const PageBox& b : m.boxes) {
            if (!parts.empty()) parts += ';';
            parts += Number(b.left) + "," + Number(b.top) + "," + Number(b.right) + "," + Number(b.bottom);
        }
        item.remove_attribute("Points");
        SetAttr(item, "Rects", parts);
    } else {
        for (const PagePoint& p : m.points) {
            if (!parts.empty()) parts += ';';
            parts += Number(p.x) + "," + Number(p.y);
        }
        // One form of geometry per item: the attribute of the other form would otherwise stay from
        // the source.
        item.remove_attribute("Rects");
        SetAttr(item, "Points", parts);
    }
    if (!m.text.empty()) SetAttr(item, "Text", WideToUtf8(m.text));
    else item.remove_attribute("Text");
    // An empty time leaves the item's own Time attribute alone, unlike an empty text, which
    // removes Text.
    if (!m.time.empty()) SetAttr(item, "Time", WideToUtf8(m.time));
    // Kind belongs to comments that have one; zero stands for none, as in Mark::Kind.
    if (m.isComment && m.commentKind) SetAttr(item, "Kind", std::to_string(m.commentKind));
    else item.remove_attribute("Kind");
    pugi::xml_node content = item.child("Content");
    if (m.comment.empty()) {
        if (content) item.remove_child(content);
    } else {
        if (!content) content = item.append_child("Content");
        content.text().set(WideToUtf8(m.comment).c_str());
    }
}

// Needs an id of 1 to 256 characters, a known type, a page from 1 to `pages` and valid geometry;
// without these it returns false and leaves `*out` untouched, since the mark is built in a local.
// Other fields fall back to defaults. The element itself is changed: it is cleaned before its text
// is kept.
bool ReadItem(pugi::xml_node item, int pages, Mark* out) {
    Mark m;
    m.id = Utf8ToWide(item.attribute("id").as_string());
    if (m.id.empty() || m.id.size() > 256) return false;
    const std::wstring type = Utf8ToWide(item.attribute("Type").as_string());
    bool known = false;
    for (const TypeName& n : kTypes)
        if (vemo::text::EqualsNoCaseInLocale(type, n.name)) {
            m.type = n.type;
            known = true;
        }
    // An older-looking type name is not kept: the mark becomes a Highlight with a comment, and
    // WriteItem saves it as Type "Highlight" with IsComment "1".
    if (vemo::text::EqualsNoCaseInLocale(type, L"NotationText")) {
        m.type = MarkType::Highlight;
        m.isComment = true;
        known = true;
    }
    if (!known) return false;
    if (!ReadColor(item.attribute("Color").as_string(nullptr), &m.color)) m.color = DefaultMarkColor(m.type);
    m.isComment = m.isComment || item.attribute("IsComment").as_int(0) == 1;
    m.page = item.attribute("Page").as_int(0);
    if (m.page < 1 || m.page > pages) return false;
    std::vector<double> v;
    if (UsesBoxes(m.type)) {
        // The attribute wins over RC children. If it is present but malformed or empty, the mark
        // is refused; the children are consulted when the attribute is absent.
        const char* rects = item.attribute("Rects").as_string(nullptr);
        const std::string fromChildren = rects ? "" : ChildGroups(item, "RC", {"l", "t", "r", "b"});
        if (!ReadGroups(rects ? rects : fromChildren.c_str(), 4, &v)) return false;
        // Corners may come in any order and are sorted here: "30,40,10,20" becomes left 10, top
        // 20, right 30, bottom 40.
        for (size_t i = 0; i + 3 < v.size(); i += 4)
            m.boxes.push_back(PageBox{std::min(v[i], v[i + 2]), std::min(v[i + 1], v[i + 3]), std::max(v[i], v[i + 2]),
                                      std::max(v[i + 1], v[i + 3])});
    } else {
        const char* points = item.attribute("Points").as_string(nullptr);
        const std::string fromChildren = points ? "" : ChildGroups(item, "PT", {"x", "y"});
        // Four numbers are two points, the least a line or curve can have.
        if (!ReadGroups(points ? points : fromChildren.c_str(), 2, &v) || v.size() < 4) return false;
        for (size_t i = 0; i + 1 < v.size(); i += 2) m.points.push_back(PagePoint{v[i], v[i + 1]});
    }
    m.text = Utf8ToWide(item.attribute("Text").as_string());
    m.time = Utf8ToWide(item.attribute("Time").as_string());
    if (m.isComment) {
        // A stored kind counts if it is the knowledge point kind or the one belonging to the
        // mark's type; other values are ignored without refusing the mark.
        const int kind = item.attribute("Kind").as_int(0);
        if (kind == kKindKnowledgePoint || kind == Of(m.type).kind) m.commentKind = kind;
    }
    m.comment = Utf8ToWide(item.child("Content").text().as_string());
    // Cleaned before printing, so that ItemNode can parse `source` again later. The first of any
    // repeated attribute is kept, the same one the lookups above have read.
    MakeWellFormed(item);
    std::ostringstream xml;
    item.print(xml, "", pugi::format_raw);
    m.source = xml.str();
    *out = std::move(m);
    return true;
}

}  // namespace

// A comment without a kind of its own counts as a note, whatever its type; a plain mark has the
// kind of its type.
int Mark::Kind() const {
    if (!isComment) return Of(type).kind;
    return commentKind ? commentKind : kKindNote;
}

PageBox Mark::Bounds() const {
    // Starts inside out so that the first box or point replaces every side. Points (10, 50) and
    // (30, 20) give 10, 20, 30, 50. With no geometry left stays greater than right, and an empty
    // box is returned.
    PageBox b{1e9, 1e9, -1e9, -1e9};
    auto take = [&](double l, double t, double r, double bt) {
        b = PageBox{std::min(b.left, l), std::min(b.top, t), std::max(b.right, r), std::max(b.bottom, bt)};
    };
    for (const PageBox& x : boxes) take(x.left, x.top, x.right, x.bottom);
    for (const PagePoint& p : points) take(p.x, p.y, p.x, p.y);
    return b.left > b.right ? PageBox{} : b;
}

const wchar_t* MarkTypeName(MarkType type) { return Of(type).name; }
COLORREF DefaultMarkColor(MarkType type) { return Of(type).color; }

// An empty id matches nothing, not even another empty one.
bool SameMarkId(std::wstring_view a, std::wstring_view b) { return !a.empty() && vemo::text::EqualsNoCaseInLocale(a, b); }

std::wstring NewMarkId() {
    GUID g{};
    CoCreateGuid(&g);
    // A GUID in braces takes 38 characters and the terminator, so 40 is enough.
    wchar_t text[40] = {};
    StringFromGUID2(g, text, 40);
    return text;
}

namespace {

// The mark's `Item` element in `doc` (its source as read, brought up to date).
pugi::xml_node ItemNode(const Mark& m, pugi::xml_document& doc) {
    // Starts from the kept source, or from a bare `Item` if there is none or it does not parse.
    // The returned node lives in `doc`, which the caller has to keep for as long as the node is
    // used.
    if (m.source.empty() || !doc.load_string(m.source.c_str()) || !doc.child("Item")) {
        doc.reset();
        doc.append_child("Item");
    }
    pugi::xml_node item = doc.child("Item");
    WriteItem(m, item);
    // Fields set since reading may hold characters XML forbids, so cleaning comes after WriteItem.
    MakeWellFormed(item);
    return item;
}

}  // namespace

std::wstring MarkToItemXml(const Mark& m) {
    pugi::xml_document doc;
    std::ostringstream out;
    pugi::xml_node item = ItemNode(m, doc);
    // Done for single items alone; PackageXml writes what ItemNode gives, without renewing these
    // children.
    WriteGeometryChildren(m, item);
    item.print(out, "", pugi::format_raw);
    return Utf8ToWide(out.str());
}

bool MarkFromItemXml(const std::wstring& xml, int pages, Mark* out) {
    pugi::xml_document doc;
    // The root name must be "Item" in exactly this case.
    if (!doc.load_string(WideToUtf8(xml).c_str()) || std::string(doc.document_element().name()) != "Item") return false;
    return ReadItem(doc.document_element(), pages, out);
}

std::wstring AnnotationStore::NoteList::Guid() const {
    for (const auto& [name, value] : attributes)
        if (name == L"Guid") return value;
    return L"";
}

// Also forgets the current list, so the next Add starts a new one.
void AnnotationStore::Clear() {
    m_marks.clear();
    m_lists.clear();
    m_package.clear();
    m_markIndex.clear();
    m_listIndex.clear();
    m_current = -1;
}

// The count of marks means "not found"; callers compare with it before using the position. ListOf
// does the same with the count of lists.
size_t AnnotationStore::IndexOf(const std::wstring& id) const {
    const auto it = m_markIndex.find(Folded(id));
    return it == m_markIndex.end() ? m_marks.size() : it->second;
}

size_t AnnotationStore::ListOf(const std::wstring& guid) const {
    const auto it = m_listIndex.find(Folded(guid));
    return it == m_listIndex.end() ? m_lists.size() : it->second;
}

// Positions after an erased mark move down by one, which makes the stored ones stale.
void AnnotationStore::Reindex() {
    m_markIndex.clear();
    for (size_t i = 0; i < m_marks.size(); ++i) m_markIndex.emplace(Folded(m_marks[i].id), i);
}

// The pointer goes into m_marks, so adding or removing marks can invalidate it.
const Mark* AnnotationStore::Find(const std::wstring& id) const {
    const size_t i = IndexOf(id);
    return i < m_marks.size() ? &m_marks[i] : nullptr;
}

bool AnnotationStore::LoadPackage(const std::wstring& path, int pages) {
    std::error_code ec;
    const std::filesystem::path file(WideToUtf8(path));
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // Size and file type are checked before parsing, so an oversized file is never loaded into
    // memory.
    if (ec || size > kMaxPackageBytes || !std::filesystem::is_regular_file(file, ec)) return false;
    pugi::xml_document doc;
    if (!doc.load_file(file.c_str())) return false;
    pugi::xml_node root = doc.child("Note-Package");
    if (!root) return false;
    // Each name once, its first value (a name given twice makes the text no XML; keep what a
    // reader of the first one sees); the names already held looked up in a set, so that an
    // element of any number of attributes is read in one pass.
    auto attributesOf = [](pugi::xml_node node, std::vector<std::pair<std::wstring, std::wstring>>& into) {
        std::unordered_set<std::wstring> known;
        for (const auto& kept : into) known.insert(kept.first);
        for (pugi::xml_attribute a : node.attributes()) {
            if (!IsXmlName(a.name())) continue;
            std::wstring name = Utf8ToWide(a.name());
            if (known.insert(name).second) into.emplace_back(std::move(name), Utf8ToWide(XmlText(a.value())));
        }
    };
    // Values from a package loaded earlier win; a later one contributes just the names not yet
    // held.
    attributesOf(root, m_package);
    for (pugi::xml_node items : root.children("NoteItems")) {
        NoteList incoming;
        attributesOf(items, incoming.attributes);
        // Lists with the same guid are merged: the items join the list already held, whose
        // attributes stay as they are. Lists without a Guid share the empty key and so become one.
        size_t at = ListOf(incoming.Guid());
        if (at == m_lists.size()) {
            // The key is taken before `incoming` is moved from. `at` equals the old count, so it
            // is the new list's position after the push.
            m_listIndex.emplace(Folded(incoming.Guid()), at);
            m_lists.push_back(std::move(incoming));
        }
        for (pugi::xml_node item : items.children("Item")) {
            Mark m;
            // An unreadable item or an id already held is skipped and loading goes on; the first
            // mark with an id wins, across packages too.
            if (!ReadItem(item, pages, &m) || Find(m.id)) continue;
            m_lists[at].ids.push_back(m.id);
            // Must come before the push: the count is then the position the mark will get, and its
            // id has not been moved away.
            m_markIndex.emplace(Folded(m.id), m_marks.size());
            m_marks.push_back(std::move(m));
        }
    }
    return true;
}

std::string AnnotationStore::PackageXml() const {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("Note-Package");
    for (const auto& [name, value] : m_package) root.append_attribute(WideToUtf8(name).c_str()) = WideToUtf8(value).c_str();
    for (const NoteList& list : m_lists) {
        pugi::xml_node items = root.append_child("NoteItems");
        for (const auto& [name, value] : list.attributes)
            items.append_attribute(WideToUtf8(name).c_str()) = WideToUtf8(value).c_str();
        // Marks are written in the order of their list, not by page.
        for (const std::wstring& id : list.ids) {
            const Mark* m = Find(id);
            if (!m) continue;
            pugi::xml_document scratch;
            // The copy is deep, so `scratch` may end with each turn of the loop.
            items.append_copy(ItemNode(*m, scratch));
        }
    }
    MakeWellFormed(root);
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

// Adds to the current list and gives the mark an id if it has none. The returned reference holds
// until the marks next change.
const Mark& AnnotationStore::Add(Mark mark) {
    if (m_current < 0 || m_current >= static_cast<int>(m_lists.size())) {
        NoteList own;
        std::wstring guid = NewMarkId();
        // List guids are stored without the braces NewMarkId puts round them; mark ids keep
        // theirs.
        guid = guid.size() > 2 ? guid.substr(1, guid.size() - 2) : guid;
        own.attributes = {{L"Author", L"Default"}, {L"Guid", guid}, {L"Unit", L"PointsM"}};
        m_listIndex.emplace(Folded(guid), m_lists.size());
        m_lists.push_back(std::move(own));
        // Kept as a position, so later calls go on filling the same list.
        m_current = static_cast<int>(m_lists.size()) - 1;
    }
    if (mark.id.empty()) mark.id = NewMarkId();
    m_lists[static_cast<size_t>(m_current)].ids.push_back(mark.id);
    m_markIndex.emplace(Folded(mark.id), m_marks.size());
    m_marks.push_back(std::move(mark));
    return m_marks.back();
}

bool AnnotationStore::SetColor(const std::wstring& id, COLORREF color) {
    const size_t i = IndexOf(id);
    if (i == m_marks.size()) return false;
    // The kept source still has the old colour; WriteItem replaces it when the mark is written.
    m_marks[i].color = color & 0xFFFFFF;
    return true;
}

// `integer` is compared with the mark's page: the right id with another page removes nothing and
// returns false.
bool AnnotationStore::Remove(const std::wstring& id, int integer) {
    const size_t i = IndexOf(id);
    if (i == m_marks.size() || m_marks[i].page != integer) return false;
    // The ids leave the lists first because the comparison reads the id from the mark itself,
    // which the erase below destroys.
    for (NoteList& list : m_lists)
        list.ids.erase(std::remove_if(list.ids.begin(), list.ids.end(),
                                      [&](const std::wstring& x) { return vemo::text::EqualsNoCaseInLocale(x, m_marks[i].id); }),
                       list.ids.end());
    m_marks.erase(m_marks.begin() + static_cast<std::ptrdiff_t>(i));
    Reindex();
    return true;
}

std::vector<const Mark*> AnnotationStore::All() const {
    std::vector<const Mark*> out;
    for (const Mark& m : m_marks) out.push_back(&m);
    // Stable, so marks on one page keep the order in which they were loaded or added, the same
    // order OnPage gives.
    std::stable_sort(out.begin(), out.end(), [](const Mark* a, const Mark* b) { return a->page < b->page; });
    return out;
}

std::vector<const Mark*> AnnotationStore::OnPage(int page) const {
    std::vector<const Mark*> out;
    for (const Mark& m : m_marks)
        if (m.page == page) out.push_back(&m);
    return out;
}

// Chooses the list that Add fills. An unknown guid returns false and leaves the earlier choice in
// force.
bool AnnotationStore::SetCurrentList(const std::wstring& guid) {
    const size_t i = ListOf(guid);
    if (i == m_lists.size()) return false;
    m_current = static_cast<int>(i);
    return true;
}

}  // namespace docreader
