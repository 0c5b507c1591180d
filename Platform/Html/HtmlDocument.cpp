#include "Platform/Html/HtmlDocument.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <strings.h>

#include "Platform/Text/Unicode.h"

struct CHtmlDocument::Impl {
    std::string source;
    GumboOutput* output = nullptr;
    ~Impl() {
        if (output) gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
};

namespace {

const GumboNode* Node(const void* p) { return static_cast<const GumboNode*>(p); }

bool IsElement(const GumboNode* n) { return n && (n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE); }

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }

const GumboAttribute* FindAttribute(const GumboNode* n, const std::wstring& name) {
    if (!IsElement(n)) return nullptr;
    std::string key = vemo::text::WideToUtf8(name);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return gumbo_get_attribute(&n->v.element.attributes, key.c_str());
}

void CollectText(const GumboNode* n, std::string& out) {
    if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE || n->type == GUMBO_NODE_CDATA) {
        out += n->v.text.text;
        return;
    }
    if (!IsElement(n)) return;
    GumboTag tag = n->v.element.tag;
    if (tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE) return;
    if (tag == GUMBO_TAG_BR) {
        out += "\n";
        return;
    }
    const GumboVector& kids = n->v.element.children;
    for (unsigned i = 0; i < kids.length; ++i) CollectText(static_cast<const GumboNode*>(kids.data[i]), out);
}

// How an element breaks the shown text: 0 inline, 1 a line of its own, 2 also an empty line after.
int BlockBreak(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_P:
        case GUMBO_TAG_H1:
        case GUMBO_TAG_H2:
        case GUMBO_TAG_H3:
        case GUMBO_TAG_H4:
        case GUMBO_TAG_H5:
        case GUMBO_TAG_H6:
        case GUMBO_TAG_BLOCKQUOTE:
        case GUMBO_TAG_PRE:
        case GUMBO_TAG_TABLE:
        case GUMBO_TAG_UL:
        case GUMBO_TAG_OL:
        case GUMBO_TAG_DL:
            return 2;
        case GUMBO_TAG_DIV:
        case GUMBO_TAG_LI:
        case GUMBO_TAG_TR:
        case GUMBO_TAG_DT:
        case GUMBO_TAG_DD:
        case GUMBO_TAG_SECTION:
        case GUMBO_TAG_ARTICLE:
        case GUMBO_TAG_HEADER:
        case GUMBO_TAG_FOOTER:
        case GUMBO_TAG_NAV:
        case GUMBO_TAG_ASIDE:
        case GUMBO_TAG_FORM:
        case GUMBO_TAG_HR:
        case GUMBO_TAG_CAPTION:
        case GUMBO_TAG_FIGURE:
        case GUMBO_TAG_FIGCAPTION:
        case GUMBO_TAG_ADDRESS:
        case GUMBO_TAG_MAIN:
        case GUMBO_TAG_CENTER:
            return 1;
        default:
            return 0;
    }
}

// Shown text being gathered: `owed` line feeds are written before the next visible character.
struct Shown {
    const std::set<const void*>* hidden = nullptr;
    std::string out;
    int owed = 0;
    bool space = false;
    void Break(int lines) { owed = std::max(owed, out.empty() ? 0 : lines); }
    void Add(const char* text, bool pre) {
        for (const char* p = text; *p; ++p) {
            const char c = *p;
            const bool white = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
            if (white && !pre) {
                space = !out.empty();
                continue;
            }
            if (owed) {
                out.append(static_cast<size_t>(owed), '\n');
                owed = 0;
                space = false;
            } else if (space) {
                out += ' ';
            }
            space = false;
            out += c;
        }
    }
};

void CollectShown(const GumboNode* n, Shown& s, bool pre) {
    if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE || n->type == GUMBO_NODE_CDATA) {
        s.Add(n->v.text.text, pre);
        return;
    }
    if (!IsElement(n)) return;
    if (s.hidden && s.hidden->count(n)) return;
    const GumboTag tag = n->v.element.tag;
    if (tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_HEAD || tag == GUMBO_TAG_TEMPLATE ||
        tag == GUMBO_TAG_NOSCRIPT)
        return;
    if (tag == GUMBO_TAG_BR) {
        s.owed += 1;
        s.space = false;
        return;
    }
    const int lines = BlockBreak(tag);
    if (lines) s.Break(lines == 2 ? 2 : 1);
    if (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) s.space = !s.out.empty() && !s.owed;
    const GumboVector& kids = n->v.element.children;
    for (unsigned i = 0; i < kids.length; ++i)
        CollectShown(static_cast<const GumboNode*>(kids.data[i]), s, pre || tag == GUMBO_TAG_PRE);
    if (lines) s.Break(lines);
}

// The source text of a node: from its start tag to the end of its end tag.
std::string OuterSource(const GumboNode* n, const std::string& src);

std::string InnerSource(const GumboNode* n, const std::string& src) {
    const GumboElement& e = n->v.element;
    if (e.original_tag.length > 0 && e.original_end_tag.length > 0) {
        size_t begin = e.start_pos.offset + e.original_tag.length;
        size_t end = e.end_pos.offset;
        if (begin <= end && end <= src.size()) return src.substr(begin, end - begin);
    }
    std::string out;
    for (unsigned i = 0; i < e.children.length; ++i)
        out += OuterSource(static_cast<const GumboNode*>(e.children.data[i]), src);
    return out;
}

std::string OuterSource(const GumboNode* n, const std::string& src) {
    if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE || n->type == GUMBO_NODE_CDATA ||
        n->type == GUMBO_NODE_COMMENT) {
        const GumboStringPiece& t = n->v.text.original_text;
        return std::string(t.data ? t.data : "", t.length);
    }
    if (!IsElement(n)) return std::string();
    const GumboElement& e = n->v.element;
    std::string start(e.original_tag.data ? e.original_tag.data : "", e.original_tag.length);
    std::string end(e.original_end_tag.data ? e.original_end_tag.data : "", e.original_end_tag.length);
    return start + InnerSource(n, src) + end;
}

void CollectElements(const GumboNode* n, std::vector<const GumboNode*>& out) {
    if (!IsElement(n)) return;
    const GumboVector& kids = n->v.element.children;
    for (unsigned i = 0; i < kids.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(kids.data[i]);
        if (!IsElement(child)) continue;
        out.push_back(child);
        CollectElements(child, out);
    }
}

}  // namespace

std::wstring CHtmlElement::tagName() const {
    const GumboNode* n = Node(m_node);
    if (!IsElement(n)) return std::wstring();
    std::string name;
    if (n->v.element.tag != GUMBO_TAG_UNKNOWN) {
        name = gumbo_normalized_tagname(n->v.element.tag);
    } else {
        GumboStringPiece piece = n->v.element.original_tag;
        gumbo_tag_from_original_text(&piece);
        name.assign(piece.data ? piece.data : "", piece.length);
    }
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return W(name);
}

std::wstring CHtmlElement::getAttribute(const std::wstring& name) const {
    const GumboAttribute* a = FindAttribute(Node(m_node), name);
    return a ? W(a->value) : std::wstring();
}

bool CHtmlElement::hasAttribute(const std::wstring& name) const { return FindAttribute(Node(m_node), name) != nullptr; }

std::wstring CHtmlElement::innerText() const {
    const GumboNode* n = Node(m_node);
    if (!IsElement(n)) return std::wstring();
    std::string out;
    const GumboVector& kids = n->v.element.children;
    for (unsigned i = 0; i < kids.length; ++i) CollectText(static_cast<const GumboNode*>(kids.data[i]), out);
    return W(out);
}

std::wstring CHtmlElement::shownText() const { return shownText(std::set<const void*>()); }

std::wstring CHtmlElement::shownText(const std::set<const void*>& hidden) const {
    const GumboNode* n = Node(m_node);
    if (!IsElement(n)) return std::wstring();
    Shown s;
    s.hidden = &hidden;
    const GumboVector& kids = n->v.element.children;
    for (unsigned i = 0; i < kids.length; ++i) CollectShown(static_cast<const GumboNode*>(kids.data[i]), s, false);
    return W(s.out);
}

std::wstring CHtmlElement::innerHTML() const {
    const GumboNode* n = Node(m_node);
    if (!IsElement(n) || !m_doc) return std::wstring();
    return W(InnerSource(n, m_doc->m_impl->source));
}

std::wstring CHtmlElement::outerHTML() const {
    const GumboNode* n = Node(m_node);
    if (!IsElement(n) || !m_doc) return std::wstring();
    return W(OuterSource(n, m_doc->m_impl->source));
}

std::vector<CHtmlElement> CHtmlElement::children() const {
    std::vector<CHtmlElement> out;
    const GumboNode* n = Node(m_node);
    if (!IsElement(n)) return out;
    const GumboVector& kids = n->v.element.children;
    for (unsigned i = 0; i < kids.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(kids.data[i]);
        if (IsElement(child)) out.push_back(CHtmlElement(child, m_doc));
    }
    return out;
}

std::vector<CHtmlChild> CHtmlElement::childNodes() const {
    std::vector<CHtmlChild> out;
    const GumboNode* n = Node(m_node);
    if (!IsElement(n)) return out;
    const GumboVector& kids = n->v.element.children;
    for (unsigned i = 0; i < kids.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(kids.data[i]);
        if (IsElement(child)) {
            out.push_back(CHtmlChild{CHtmlElement(child, m_doc), {}});
        } else if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE ||
                   child->type == GUMBO_NODE_CDATA) {
            out.push_back(CHtmlChild{CHtmlElement(), W(child->v.text.text ? child->v.text.text : "")});
        }
    }
    return out;
}

std::vector<CHtmlElement> CHtmlElement::all() const {
    std::vector<const GumboNode*> nodes;
    CollectElements(Node(m_node), nodes);
    std::vector<CHtmlElement> out;
    out.reserve(nodes.size());
    for (const GumboNode* n : nodes) out.push_back(CHtmlElement(n, m_doc));
    return out;
}

CHtmlDocument::CHtmlDocument() : m_impl(std::make_unique<Impl>()) {}
CHtmlDocument::~CHtmlDocument() = default;

bool CHtmlDocument::write(const std::wstring& page) { return writeUtf8(vemo::text::WideToUtf8(page)); }

namespace {

// What the parser makes of an element, by its name (lower case).
enum ElementKind : unsigned {
    kVoid = 1,           // no content
    kClosedBySibling = 2,  // the next of their kind or their parent's end closes them: they never
                           // nest without an element counted between them
    kTablePart = 4,      // a cell, a row or a row group ends what was opened since its table
    kFormatting = 8,     // reopened by the parser when something closed them implicitly
    kSpecial = 16,       // an end tag of another name does not reach past them (it is ignored)
    kRawText = 32,       // their content is text up to their own end tag (outside svg and math)
    kParagraphScope = 64,  // a <p> or </p> does not reach past them
    kMerged = 128,       // html, head, body: a second one is merged into the first
};

unsigned KindOf(std::string_view name) {
    static const std::unordered_map<std::string_view, unsigned> kinds = [] {
        std::unordered_map<std::string_view, unsigned> k;
        auto add = [&](unsigned kind, std::initializer_list<const char*> names) {
            for (const char* n : names) k[n] |= kind;
        };
        add(kVoid, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track",
                    "wbr", "keygen", "frame", "basefont", "bgsound", "image"});
        add(kClosedBySibling, {"li", "dt", "dd", "option", "optgroup", "colgroup", "rb", "rt", "rp", "rtc"});
        add(kTablePart, {"td", "th", "tr", "thead", "tbody", "tfoot"});
        add(kFormatting, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
        add(kSpecial, {"address", "applet", "article", "aside", "blockquote", "button", "caption", "center", "details",
                       "dir", "div", "dl", "fieldset", "figcaption", "figure", "footer", "form", "frameset", "h1", "h2",
                       "h3", "h4", "h5", "h6", "header", "hgroup", "iframe", "listing", "main", "marquee", "menu", "nav",
                       "noembed", "noframes", "noscript", "object", "ol", "p", "plaintext", "pre", "script", "section",
                       "select", "style", "summary", "table", "template", "textarea", "title", "ul", "xmp",
                       "foreignobject", "desc", "mi", "mo", "mn", "ms", "mtext", "annotation-xml"});
        add(kRawText, {"script", "style", "xmp", "iframe", "noembed", "noframes", "textarea", "title"});
        add(kParagraphScope, {"applet", "caption", "table", "marquee", "object", "template", "button"});
        add(kMerged, {"html", "head", "body"});
        return k;
    }();
    const auto it = kinds.find(name);
    return it == kinds.end() ? 0u : it->second;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Reads a tag from the character after its name to its ">" as the parser's tokenizer does
// (quoted values may hold ">"): counts its attributes and tells whether it ends in "/>".
// Answers the position after the ">", or npos when the text ends inside the tag.
size_t EndOfTag(const std::string& s, size_t at, size_t* attributes, bool* selfClosing) {
    *attributes = 0;
    *selfClosing = false;
    const size_t n = s.size();
    while (at < n) {
        const char c = s[at];
        if (IsBlank(c)) {
            ++at;
        } else if (c == '>') {
            return at + 1;
        } else if (c == '/') {
            ++at;
            if (at < n && s[at] == '>') {
                *selfClosing = true;
                return at + 1;
            }
        } else {
            // An attribute: its name, then "=" and a value.
            ++*attributes;
            ++at;
            while (at < n && !IsBlank(s[at]) && s[at] != '/' && s[at] != '>' && s[at] != '=') ++at;
            while (at < n && IsBlank(s[at])) ++at;
            if (at < n && s[at] == '=') {
                ++at;
                while (at < n && IsBlank(s[at])) ++at;
                if (at < n && (s[at] == '"' || s[at] == '\'')) {
                    const size_t close = s.find(s[at], at + 1);
                    if (close == std::string::npos) return std::string::npos;
                    at = close + 1;
                } else {
                    while (at < n && !IsBlank(s[at]) && s[at] != '>') ++at;
                }
            }
        }
    }
    return std::string::npos;
}

// The page's nesting as the parser will build it, counted from the text without building it:
// never less deep than the tree (an end tag closes only what it would close; elements the
// parser reopens stay counted), so that a page the parser would take time or memory out of
// proportion for is found before it is parsed. Each tag costs about the same however deep the
// nesting: the open elements are also kept by name and by kind.
class NestingCount {
public:
    explicit NestingCount(int most) : m_most(most) {}

    // false once the nesting passes the bound.
    bool Start(const std::string& name, std::string_view tag) {
        const unsigned kind = KindOf(name);
        if (kind & (kMerged | kVoid | kClosedBySibling)) return true;
        if (m_foreign == 0 && name == "p") CloseParagraph();
        if (kind & kTablePart) {
            EndCell();
            return true;
        }
        if (name == "a") {
            // A link opened inside another ends the other.
            auto it = m_byName.find(name);
            if (it != m_byName.end() && !it->second.empty()) {
                m_open[it->second.back()].gone = true;
                it->second.pop_back();
                --m_live;
            }
        }
        // "/>" does not close an HTML element that has content: it is counted as open.
        m_byName[name].push_back(m_open.size());
        if (kind & kSpecial) m_specials.push_back(m_open.size());
        if (kind & kParagraphScope) m_scopes.push_back(m_open.size());
        m_open.push_back(Open{name, (kind & kFormatting) ? std::string(tag) : std::string(), kind, false});
        ++m_live;
        if (name == "svg" || name == "math") ++m_foreign;
        return Depth() <= m_most;
    }

    void End(const std::string& name) {
        const unsigned kind = KindOf(name);
        if ((kind & (kMerged | kVoid | kClosedBySibling)) || name == "br") return;
        if (name == "p") {
            CloseParagraph();
            return;
        }
        if (kind & kTablePart) {
            EndCell();
            return;
        }
        const size_t last = Last(name);
        if (last == kNone) return;
        if (name == "table") {
            PopTo(last, false);
            return;
        }
        // Reached only when no element an end tag does not pass lies above it.
        if (m_specials.empty() || m_specials.back() <= last) PopTo(last, true);
    }

    bool InForeign() const { return m_foreign > 0; }
    int Depth() const { return static_cast<int>(m_live) + m_reopened; }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    struct Open {
        std::string name, tag;
        unsigned kind;
        bool gone;  // a link another link ended
    };

    size_t Last(const std::string& name) const {
        const auto it = m_byName.find(name);
        return it == m_byName.end() || it->second.empty() ? kNone : it->second.back();
    }

    // Removes the open elements from index i on; formatting elements closed on the way are
    // reopened by the parser later (at most three alike), so they stay counted.
    void PopTo(size_t i, bool reopen) {
        for (size_t k = m_open.size(); k-- > i;) {
            Open& o = m_open[k];
            if (o.gone) continue;
            if (reopen && k > i && (o.kind & kFormatting)) {
                int& alike = m_alike[o.tag];
                if (alike < 3) {
                    ++alike;
                    ++m_reopened;
                }
            }
            m_byName[o.name].pop_back();
            if (o.kind & kSpecial) m_specials.pop_back();
            if (o.kind & kParagraphScope) m_scopes.pop_back();
            if (o.name == "svg" || o.name == "math") --m_foreign;
            --m_live;
        }
        m_open.resize(i);
    }

    // A paragraph open within the scope a <p> or </p> reaches is closed.
    void CloseParagraph() {
        const size_t p = Last("p");
        if (p != kNone && (m_scopes.empty() || m_scopes.back() < p)) PopTo(p, true);
    }

    // A cell, row or row group begins or ends: what was opened since the nearest table ends.
    void EndCell() {
        const size_t table = Last("table");
        if (table != kNone && table + 1 < m_open.size()) PopTo(table + 1, false);
    }

    const int m_most;
    std::vector<Open> m_open;
    std::unordered_map<std::string, std::vector<size_t>> m_byName;  // the open elements' indexes
    std::vector<size_t> m_specials, m_scopes;                        // by kind
    std::map<std::string, int> m_alike;
    size_t m_live = 0;
    int m_reopened = 0;
    int m_foreign = 0;
};

}  // namespace

bool CHtmlDocument::WithinBounds(const std::string& s, const Bounds& bounds) {
    if (s.size() > bounds.mostBytes) return false;
    NestingCount nesting(bounds.mostDepth);
    const size_t n = s.size();
    auto lower = [&](size_t from, size_t to) {
        std::string name = s.substr(from, to - from);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return name;
    };
    for (size_t i = 0; i < n;) {
        const size_t lt = s.find('<', i);
        if (lt == std::string::npos || lt + 1 >= n) break;
        i = lt + 1;
        const char c = s[i];
        if (s.compare(lt, 4, "<!--") == 0) {
            const size_t end = s.find("-->", lt + 4);
            if (end == std::string::npos) break;
            i = end + 3;
            continue;
        }
        if (c == '!' || c == '?') {
            const size_t end = s.find('>', i);
            if (end == std::string::npos) break;
            i = end + 1;
            continue;
        }
        const bool closing = c == '/';
        size_t at = closing ? i + 1 : i;
        if (at >= n || !std::isalpha(static_cast<unsigned char>(s[at]))) continue;
        const size_t name = at;
        while (at < n && !IsBlank(s[at]) && s[at] != '/' && s[at] != '>') ++at;
        const std::string tagName = lower(name, at);
        size_t attributes = 0;
        bool selfClosing = false;
        const size_t after = EndOfTag(s, at, &attributes, &selfClosing);
        if (attributes > bounds.mostAttributes) return false;
        if (after == std::string::npos) break;  // the rest of the page is inside the tag
        i = after;
        if (closing) {
            nesting.End(tagName);
            continue;
        }
        (void)selfClosing;
        if (!nesting.Start(tagName, std::string_view(s).substr(lt, after - lt))) return false;
        if (!nesting.InForeign() && (KindOf(tagName) & kRawText)) {
            // Text up to the element's own end tag.
            size_t end = i;
            for (;;) {
                end = s.find("</", end);
                if (end == std::string::npos) return true;
                size_t k = end + 2;
                size_t m = 0;
                while (m < tagName.size() && k + m < n &&
                       std::tolower(static_cast<unsigned char>(s[k + m])) == tagName[m])
                    ++m;
                if (m == tagName.size() && (k + m >= n || IsBlank(s[k + m]) || s[k + m] == '/' || s[k + m] == '>')) break;
                end += 2;
            }
            i = end;  // the end tag is read as one
        }
    }
    return true;
}

bool CHtmlDocument::write(const std::wstring& page, const Bounds& bounds) {
    std::string utf8 = vemo::text::WideToUtf8(page);
    if (!WithinBounds(utf8, bounds)) {
        m_impl = std::make_unique<Impl>();
        return false;
    }
    return writeUtf8(utf8);
}

bool CHtmlDocument::writeUtf8(const std::string& page) {
    m_impl = std::make_unique<Impl>();
    m_impl->source = page;
    m_impl->output = gumbo_parse_with_options(&kGumboDefaultOptions, m_impl->source.data(), m_impl->source.size());
    return m_impl->output != nullptr;
}

CHtmlElement CHtmlDocument::documentElement() const {
    if (!m_impl->output || !IsElement(m_impl->output->root)) return CHtmlElement();
    return CHtmlElement(m_impl->output->root, this);
}

CHtmlElement CHtmlDocument::body() const {
    if (!m_impl->output) return CHtmlElement();
    const GumboNode* root = m_impl->output->root;
    if (!IsElement(root)) return CHtmlElement();
    const GumboVector& kids = root->v.element.children;
    for (unsigned i = 0; i < kids.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(kids.data[i]);
        if (IsElement(child) && child->v.element.tag == GUMBO_TAG_BODY) return CHtmlElement(child, this);
    }
    return CHtmlElement();
}
