#include "Platform/Html/HtmlDocument.h"

#include <gumbo.h>

#include <cctype>
#include <cstring>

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

bool CHtmlDocument::writeUtf8(const std::string& page) {
    m_impl = std::make_unique<Impl>();
    m_impl->source = page;
    m_impl->output = gumbo_parse_with_options(&kGumboDefaultOptions, m_impl->source.data(), m_impl->source.size());
    return m_impl->output != nullptr;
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
