/*
 * Keeps an XML document as a pugixml tree and lets callers walk and edit it through a movable
 * position. The position is three node handles: the parent, the current element in it and the
 * current child of that element. Finding moves forward among siblings, going into or out of an
 * element shifts the three handles by one level, and adding makes the new element current. Reads
 * and changes of data and attributes act on the current element or child. Text is wide at the
 * interface and UTF-8 in the tree. Replacing or removing nodes kills handles into them, so those
 * operations also set the position anew.
 */
#include "Platform/Xml/Markup.h"

#include <cwchar>
#include <vector>

#include "Platform/Text/Unicode.h"
#include "Platform/Xml/XmlText.h"

using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;
namespace xml = vemo::xml;

namespace {

std::string U8(const MCD_CSTR& s) { return s.ptr() ? WideToUtf8(s.ptr()) : std::string(); }

// An empty name matches any element; text, comments and declarations do not match.
bool Matches(const pugi::xml_node& n, const std::string& name) {
    return n.type() == pugi::node_element && (name.empty() || name == n.name());
}

// The next element sibling after `after` (or the first child of `parent` when after is null).
pugi::xml_node NextElement(const pugi::xml_node& parent, const pugi::xml_node& after,
                           const std::string& name) {
    // The search runs forward and does not wrap round, so repeated calls with the last hit as
    // `after` visit the matching siblings one by one and then give null.
    for (pugi::xml_node n = after ? after.next_sibling() : parent.first_child(); n;
         n = n.next_sibling())
        if (Matches(n, name)) return n;
    return {};
}

pugi::xml_node PreviousElement(const pugi::xml_node& n) {
    for (pugi::xml_node p = n.previous_sibling(); p; p = p.previous_sibling())
        if (p.type() == pugi::node_element) return p;
    return {};
}

// Document order: the first child, else the next sibling of the nearest ancestor with one.
pugi::xml_node NextInDocument(pugi::xml_node n) {
    // In <r><a><b/></a><c/></r> the node after b is c, found by climbing to a. From c the climb
    // passes the document node, whose parent is null, and that null ends the caller's loop.
    if (n.first_child()) return n.first_child();
    while (n && !n.next_sibling()) n = n.parent();
    return n ? n.next_sibling() : pugi::xml_node();
}

// Empty parts are kept: "a//b" gives "a", "" and "b", which lets the caller refuse the path. At
// least one part comes back, even for an empty string.
std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t p = path.find('/', start);
        parts.push_back(path.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return parts;
}

// Joins text and CDATA pieces and passes over comments. An element that holds other elements has
// no data, whatever text stands between them.
std::wstring DataOf(const pugi::xml_node& n) {
    if (!n || n.type() != pugi::node_element) return {};
    std::string text;
    for (pugi::xml_node c : n.children()) {
        if (c.type() == pugi::node_element) return {};
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) text += c.value();
    }
    return Utf8ToWide(text);
}

// Looks for child elements before removing anything, so a refused call leaves the element as it
// was. Empty data succeeds and leaves the element without children.
bool SetDataOf(pugi::xml_node n, const MCD_CSTR& data, int flags) {
    if (!n || n.type() != pugi::node_element) return false;
    for (pugi::xml_node c : n.children())
        if (c.type() == pugi::node_element) return false;
    while (n.first_child()) n.remove_child(n.first_child());
    std::string v = U8(data);
    if (v.empty()) return true;
    bool cdata = (flags & CMarkup::MNF_WITHCDATA) != 0;
    n.append_child(cdata ? pugi::node_cdata : pugi::node_pcdata).set_value(v.c_str());
    return true;
}

// A missing attribute and an empty one both read as an empty string.
std::wstring AttribOf(const pugi::xml_node& n, const MCD_CSTR& name) {
    if (!n || name.empty()) return {};
    return Utf8ToWide(n.attribute(U8(name).c_str()).value());
}

// Replaces the value in place or appends a new attribute. The name is checked first, since a bad
// one would make the written document unreadable as XML.
bool SetAttribOf(pugi::xml_node n, const MCD_CSTR& name, const std::string& value) {
    std::string key = U8(name);
    if (!n || n.type() != pugi::node_element || !xml::IsXmlName(key)) return false;
    pugi::xml_attribute a = n.attribute(key.c_str());
    if (!a) a = n.append_attribute(key.c_str());
    return a.set_value(value.c_str());
}

// Child index path from the document node, to map positions between copies.
std::vector<int> PathOf(pugi::xml_node n) {
    // Siblings of every node type are counted, not elements alone. The second child of a root that
    // stands first in the document has the path 0, 1; the document node itself has an empty path.
    std::vector<int> path;
    for (; n && n.parent(); n = n.parent()) {
        int i = 0;
        for (pugi::xml_node s = n.previous_sibling(); s; s = s.previous_sibling()) ++i;
        path.insert(path.begin(), i);
    }
    return path;
}

// The reverse of `PathOf`: an empty path gives `doc`, and a path that leads nowhere gives null.
pugi::xml_node NodeAt(pugi::xml_node doc, const std::vector<int>& path) {
    pugi::xml_node n = doc;
    for (int i : path) {
        n = n.first_child();
        for (int k = 0; k < i && n; ++k) n = n.next_sibling();
        if (!n) return {};
    }
    return n;
}

}  // namespace

// `main` is null or an element directly in `parent`, and `child` is null or an element directly in
// `main`. A null `main` or `child` means the position before the first one. Each method that moves
// or removes nodes has to keep this.
struct CMarkup::Impl {
    pugi::xml_document doc;
    pugi::xml_node parent;
    pugi::xml_node main;
    pugi::xml_node child;
    bool wellFormed = false;

    Impl() { parent = doc; }

    void CopyFrom(const Impl& o) {
        // Copies the whole tree, after which the old handles are dead. The handles of `o` belong
        // to its own tree, so the positions are found again by index path.
        doc.reset(o.doc);
        wellFormed = o.wellFormed;
        parent = NodeAt(doc, PathOf(o.parent));
        // The null test matters: a null node has an empty path, which would turn into the document
        // node.
        main = o.main ? NodeAt(doc, PathOf(o.main)) : pugi::xml_node();
        child = o.child ? NodeAt(doc, PathOf(o.child)) : pugi::xml_node();
        if (!parent) parent = doc;
    }

    // Shared by all adding methods: `asChild` works one level down, on `main` and `child` in place
    // of `parent` and `main`. Fails without changing anything on a bad name or when there is no
    // element to add into.
    bool Add(const MCD_CSTR& name, const MCD_CSTR& data, int flags, bool insert, bool asChild) {
        std::string tag = U8(name);
        if (!xml::IsXmlName(tag)) return false;
        pugi::xml_node into = asChild ? main : parent;
        pugi::xml_node at = asChild ? child : main;
        if (!into) return false;
        pugi::xml_node n;
        if (into.type() == pugi::node_document) {
            if (doc.document_element()) return false;  // one root element only
            n = into.append_child(pugi::node_element);   // after any declaration
        } else if (insert) {
            // With a, b, c and the position on b, inserting gives a, new, b, c and adding gives a,
            // b, new, c. Without a position, inserting goes to the front and adding to the end.
            n = at ? into.insert_child_before(pugi::node_element, at)
                   : into.prepend_child(pugi::node_element);
        } else {
            n = at ? into.insert_child_after(pugi::node_element, at)
                   : into.append_child(pugi::node_element);
        }
        if (!n) return false;
        n.set_name(tag.c_str());
        SetDataOf(n, data, flags);
        // A document built up from nothing counts as well formed once it has its root.
        if (into.type() == pugi::node_document) wellFormed = true;
        if (asChild) {
            child = n;
        } else {
            main = n;
            // The former child belongs to the element that was current before.
            child = pugi::xml_node();
        }
        return true;
    }
};

CMarkup::CMarkup() : m(new Impl()) {}

CMarkup::CMarkup(MCD_CSTR doc) : m(new Impl()) { SetDoc(doc); }

CMarkup::CMarkup(const CMarkup& other) : m(new Impl()), m_error(other.m_error) {
    m->CopyFrom(*other.m);
}

CMarkup& CMarkup::operator=(const CMarkup& other) {
    // Copying a tree onto itself would empty it before it was read.
    if (this != &other) {
        m->CopyFrom(*other.m);
        m_error = other.m_error;
    }
    return *this;
}

CMarkup::~CMarkup() = default;

bool CMarkup::SetDoc(MCD_CSTR doc) {
    // Drops the handles into the old tree before the parser replaces it; the second reset starts
    // the position at the new document.
    ResetPos();
    m->wellFormed = xml::ParseDocument(m->doc, U8(doc), xml::ParseMode::Markup, &m_error);
    ResetPos();
    return m->wellFormed;
}

std::wstring CMarkup::GetDoc() const {
    std::string out;
    xml::WriteDocument(out, m->doc, xml::Layout::Markup);
    return Utf8ToWide(out);
}

bool CMarkup::IsWellFormed() const { return m->wellFormed; }

bool CMarkup::Load(MCD_CSTR path) {
    std::string text;
    if (!xml::ReadXmlFile(path.str(), text)) {
        ResetPos();
        // An unreadable file leaves an empty document, not the one held before.
        m->doc.reset();
        m->wellFormed = false;
        m_error = L"cannot read the file";
        return false;
    }
    ResetPos();
    m->wellFormed = xml::ParseDocument(m->doc, text, xml::ParseMode::Markup, &m_error);
    ResetPos();
    return m->wellFormed;
}

bool CMarkup::Save(MCD_CSTR path) const {
    std::string out;
    xml::WriteDocument(out, m->doc, xml::Layout::Markup);
    return xml::WriteFileBytes(path.str(), xml::EncodeForSave(out));
}

// Takes a plain name, a path with slashes or "//name". The position moves on success and stays
// where it was on failure.
bool CMarkup::FindElem(MCD_CSTR name) {
    std::string path = U8(name);
    pugi::xml_node found;
    if (path.rfind("//", 0) == 0) {
        std::string tag = path.substr(2);
        if (!tag.empty() && !xml::IsXmlName(tag)) return false;
        // Starts after the current element in document order, its own descendants first, and runs
        // to the end of the whole document, past the end of `parent`. Repeating the call thus
        // visits each match in turn.
        pugi::xml_node n = m->main ? NextInDocument(m->main) : m->parent.first_child();
        // The parent has no children, so the search goes on from the parent itself.
        if (!m->main && !n) n = NextInDocument(m->parent);
        for (; n; n = NextInDocument(n))
            if (Matches(n, tag)) {
                found = n;
                break;
            }
    } else if (path.find('/') != std::string::npos) {
        bool absolute = path[0] == '/';
        std::vector<std::string> parts = Split(absolute ? path.substr(1) : path);
        // Refuses paths such as "a/" or "a//b".
        for (const std::string& p : parts)
            if (p.empty()) return false;
        pugi::xml_node n = absolute ? NextElement(m->doc, {}, parts[0])
                                    : NextElement(m->parent, m->main, parts[0]);
        // Each level takes its first match and does not go back: in <r><a/><a><b/></a></r> the
        // path "/r/a/b" finds nothing, because the first a has no b.
        for (size_t i = 1; n && i < parts.size(); ++i) n = NextElement(n, {}, parts[i]);
        found = n;
    } else {
        found = NextElement(m->parent, m->main, path);
    }
    if (!found) return false;
    // Read from the hit, which may lie at another depth than the old position.
    m->parent = found.parent();
    m->main = found;
    m->child = pugi::xml_node();
    return true;
}

bool CMarkup::FindChildElem(MCD_CSTR name) {
    // Without a current element the search first steps to one, and that step stays even if no
    // child is found after it.
    if (!m->main && !FindElem()) return false;
    pugi::xml_node n = NextElement(m->main, m->child, U8(name));
    if (!n) return false;
    m->child = n;
    return true;
}

bool CMarkup::IntoElem() {
    if (!m->main) return false;
    m->parent = m->main;
    // The current child becomes the current element, so a following search goes on after it; with
    // no child set it begins at the first one.
    m->main = m->child;
    m->child = pugi::xml_node();
    return true;
}

// Undoes `IntoElem`: the element that was left becomes current and the former current one its
// child. Fails at the top level, where `parent` is the document.
bool CMarkup::OutOfElem() {
    if (!m->parent || m->parent.type() == pugi::node_document) return false;
    m->child = m->main;
    m->main = m->parent;
    m->parent = m->parent.parent();
    return true;
}

void CMarkup::ResetPos() {
    m->parent = m->doc;
    m->main = pugi::xml_node();
    m->child = pugi::xml_node();
}

// Unlike `ResetPos`, stays within the same parent, so the next search begins at its first element.
void CMarkup::ResetMainPos() {
    m->main = pugi::xml_node();
    m->child = pugi::xml_node();
}

void CMarkup::ResetChildPos() { m->child = pugi::xml_node(); }

std::wstring CMarkup::GetTagName() const {
    return m->main ? Utf8ToWide(m->main.name()) : std::wstring();
}

std::wstring CMarkup::GetChildTagName() const {
    return m->child ? Utf8ToWide(m->child.name()) : std::wstring();
}

std::wstring CMarkup::GetData() const { return DataOf(m->main); }
std::wstring CMarkup::GetChildData() const { return DataOf(m->child); }
std::wstring CMarkup::GetAttrib(MCD_CSTR name) const { return AttribOf(m->main, name); }
std::wstring CMarkup::GetChildAttrib(MCD_CSTR name) const { return AttribOf(m->child, name); }

std::wstring CMarkup::GetElemContent() const {
    if (!m->main) return {};
    std::string out;
    // Line breaks go between the children when there is no text among them, since in mixed content
    // they would become part of the text. Two child elements give break, first, break, second,
    // break; an element without children gives an empty string.
    bool lines = true;
    for (pugi::xml_node c : m->main.children())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) lines = false;
    for (pugi::xml_node c : m->main.children()) {
        if (lines && out.empty()) out += "\r\n";
        xml::WriteNode(out, c, xml::Layout::Markup);
        if (lines) out += "\r\n";
    }
    return Utf8ToWide(out);
}

// Cannot leave `child` dangling: when it is set, the current element holds an element and
// `SetDataOf` refuses.
bool CMarkup::SetData(MCD_CSTR data, int flags) { return SetDataOf(m->main, data, flags); }
bool CMarkup::SetData(int value) { return SetData(std::to_wstring(value)); }
bool CMarkup::SetChildData(MCD_CSTR data, int flags) { return SetDataOf(m->child, data, flags); }
bool CMarkup::SetChildData(int value) { return SetChildData(std::to_wstring(value)); }

bool CMarkup::SetAttrib(MCD_CSTR name, MCD_CSTR value) {
    return SetAttribOf(m->main, name, U8(value));
}
bool CMarkup::SetAttrib(MCD_CSTR name, int value) {
    return SetAttribOf(m->main, name, std::to_string(value));
}
bool CMarkup::SetChildAttrib(MCD_CSTR name, MCD_CSTR value) {
    return SetAttribOf(m->child, name, U8(value));
}
bool CMarkup::SetChildAttrib(MCD_CSTR name, int value) {
    return SetAttribOf(m->child, name, std::to_string(value));
}

// False when there is no current element or it has no such attribute.
bool CMarkup::RemoveAttrib(MCD_CSTR name) {
    return m->main && m->main.remove_attribute(U8(name).c_str());
}
bool CMarkup::RemoveChildAttrib(MCD_CSTR name) {
    return m->child && m->child.remove_attribute(U8(name).c_str());
}

bool CMarkup::AddElem(MCD_CSTR name, MCD_CSTR data, int flags) {
    return m->Add(name, data, flags, false, false);
}
bool CMarkup::AddElem(MCD_CSTR name, int value, int flags) {
    return AddElem(name, std::to_wstring(value), flags);
}
bool CMarkup::InsertElem(MCD_CSTR name, MCD_CSTR data, int flags) {
    return m->Add(name, data, flags, true, false);
}
bool CMarkup::AddChildElem(MCD_CSTR name, MCD_CSTR data, int flags) {
    return m->Add(name, data, flags, false, true);
}
bool CMarkup::AddChildElem(MCD_CSTR name, int value, int flags) {
    return AddChildElem(name, std::to_wstring(value), flags);
}
bool CMarkup::InsertChildElem(MCD_CSTR name, MCD_CSTR data, int flags) {
    return m->Add(name, data, flags, true, true);
}

// Steps back to the previous element so that a find-and-remove loop misses nothing: with a, b, c
// and b removed, a is current and the next search finds c. After removing the first element the
// position is null and the search starts at the front.
bool CMarkup::RemoveElem() {
    if (!m->main) return false;
    // Has to be read before the removal, which ends the node's life.
    pugi::xml_node prev = PreviousElement(m->main);
    m->parent.remove_child(m->main);
    m->main = prev;
    m->child = pugi::xml_node();
    // Without its root element the document is no longer well formed.
    if (m->parent.type() == pugi::node_document) m->wellFormed = bool(m->doc.document_element());
    return true;
}

bool CMarkup::RemoveChildElem() {
    if (!m->child) return false;
    // The same step back as in `RemoveElem`, one level down.
    pugi::xml_node prev = PreviousElement(m->child);
    m->main.remove_child(m->child);
    m->child = prev;
    return true;
}

bool CMarkup::SetElemContent(MCD_CSTR content) {
    if (!m->main) return false;
    // The wrapper gives the fragment a single root, so content may be several elements or bare
    // text.
    std::string wrapped = "<x>" + U8(content) + "</x>";
    pugi::xml_document frag;
    // Parsed before the old content is cleared, so malformed content changes nothing.
    if (!xml::ParseDocument(frag, wrapped, xml::ParseMode::Markup, nullptr)) return false;
    while (m->main.first_child()) m->main.remove_child(m->main.first_child());
    // Copies are needed because `frag` and its nodes end with this call.
    for (pugi::xml_node c : frag.document_element().children()) m->main.append_copy(c);
    m->child = pugi::xml_node();
    return true;
}

std::wstring CMarkup::EscapeText(MCD_CSTR text, int flags) {
    std::string out;
    xml::AppendEscaped(out, U8(text), (flags & MNF_ESCAPEQUOTES) != 0);
    return Utf8ToWide(out);
}

std::wstring CMarkup::UnescapeText(MCD_CSTR text) {
    std::wstring_view in = text.view();
    std::wstring out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        size_t semi = in[i] == L'&' ? in.find(L';', i) : std::wstring_view::npos;
        // An ampersand with no semicolon within ten places is ordinary text. The longest form
        // needed, "&#x10FFFF;", has its semicolon nine places on.
        if (semi == std::wstring_view::npos || semi - i > 10) {
            out += in[i];
            continue;
        }
        std::wstring_view ent = in.substr(i + 1, semi - i - 1);
        wchar_t c = 0;
        if (ent == L"amp") c = L'&';
        else if (ent == L"lt") c = L'<';
        else if (ent == L"gt") c = L'>';
        else if (ent == L"quot") c = L'"';
        else if (ent == L"apos") c = L'\'';
        else if (ent.size() > 1 && ent[0] == L'#') {
            bool hex = ent[1] == L'x' || ent[1] == L'X';
            std::wstring digits(ent.substr(hex ? 2 : 1));
            wchar_t* end = nullptr;
            unsigned long v = digits.empty() ? 0 : std::wcstoul(digits.c_str(), &end, hex ? 16 : 10);
            // The whole reference must be digits of its base, so "&#65;" and "&#x41;" both give A
            // while "&#6z;" does not count. `end` stays null when there are no digits.
            if (end && *end == 0 && v > 0 && v <= 0x10FFFF) c = static_cast<wchar_t>(v);
        }
        // Zero means not recognised: the ampersand is copied and the scan goes on behind it, so
        // "&foo;" comes through unchanged.
        if (!c) {
            out += in[i];
            continue;
        }
        out += c;
        // Jumps past the semicolon; the character produced is not read again, so "&amp;lt;" gives
        // "&lt;" and not "<".
        i = semi;
    }
    return out;
}
