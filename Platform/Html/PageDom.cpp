#include "Platform/Html/PageDom.h"

#include <gumbo.h>

#include <algorithm>
#include <cwctype>

#include "Platform/Html/TextBits.h"
#include "Platform/Text/Unicode.h"

namespace vemo::platform::html {

namespace {

using detail::Lower;
using detail::Trim;

std::wstring TagName(const GumboNode* n) {
    const GumboElement& e = n->v.element;
    if (e.tag != GUMBO_TAG_UNKNOWN) return vemo::text::Utf8ToWide(gumbo_normalized_tagname(e.tag));
    GumboStringPiece name = e.original_tag;
    gumbo_tag_from_original_text(&name);
    return Lower(vemo::text::Utf8ToWide(std::string(name.data, name.length)));
}

std::unique_ptr<PageNode> Convert(const GumboNode* n) {
    switch (n->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            return PageNode::Text(vemo::text::Utf8ToWide(n->v.text.text));
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            auto e = PageNode::Element(TagName(n));
            const GumboVector& attrs = n->v.element.attributes;
            for (unsigned i = 0; i < attrs.length; ++i) {
                const auto* a = static_cast<const GumboAttribute*>(attrs.data[i]);
                e->SetAttr(Lower(vemo::text::Utf8ToWide(a->name)), vemo::text::Utf8ToWide(a->value));
            }
            const GumboVector& kids = n->v.element.children;
            for (unsigned i = 0; i < kids.length; ++i)
                if (auto k = Convert(static_cast<const GumboNode*>(kids.data[i]))) e->AppendChild(std::move(k));
            return e;
        }
        default:
            return nullptr;  // comments, the document
    }
}

const GumboNode* FindTag(const GumboNode* n, GumboTag tag) {
    if (n->type != GUMBO_NODE_ELEMENT && n->type != GUMBO_NODE_DOCUMENT) return nullptr;
    if (n->type == GUMBO_NODE_ELEMENT && n->v.element.tag == tag) return n;
    const GumboVector& kids = n->type == GUMBO_NODE_DOCUMENT ? n->v.document.children : n->v.element.children;
    for (unsigned i = 0; i < kids.length; ++i)
        if (const GumboNode* f = FindTag(static_cast<const GumboNode*>(kids.data[i]), tag)) return f;
    return nullptr;
}

void CollectTexts(const GumboNode* n, GumboTag tag, std::string& out) {
    if (n->type != GUMBO_NODE_ELEMENT && n->type != GUMBO_NODE_DOCUMENT) return;
    const GumboVector& kids = n->type == GUMBO_NODE_DOCUMENT ? n->v.document.children : n->v.element.children;
    for (unsigned i = 0; i < kids.length; ++i) {
        const auto* k = static_cast<const GumboNode*>(kids.data[i]);
        if (k->type == GUMBO_NODE_ELEMENT && k->v.element.tag == tag) {
            const GumboVector& t = k->v.element.children;
            for (unsigned j = 0; j < t.length; ++j) {
                const auto* x = static_cast<const GumboNode*>(t.data[j]);
                if (x->type == GUMBO_NODE_TEXT || x->type == GUMBO_NODE_WHITESPACE || x->type == GUMBO_NODE_CDATA)
                    out += x->v.text.text;
            }
            out += "\n";
        } else {
            CollectTexts(k, tag, out);
        }
    }
}

void Escape(const std::wstring& s, bool attribute, std::wstring& out) {
    for (wchar_t c : s) {
        if (c == L'&') out += L"&amp;";
        else if (c == L'<') out += L"&lt;";
        else if (c == L'>' && !attribute) out += L"&gt;";
        else if (c == L'"' && attribute) out += L"&quot;";
        else if (c == 0xA0) out += L"&nbsp;";
        else out += c;
    }
}

bool RawTextTag(const std::wstring& tag) { return tag == L"script" || tag == L"style"; }

void Serialise(const PageNode& n, std::wstring& out) {
    if (n.IsText()) {
        const PageNode* p = n.Parent();
        if (p && RawTextTag(p->Tag())) out += n.TextValue();
        else Escape(n.TextValue(), false, out);
        return;
    }
    out += L'<';
    out += n.Tag();
    for (const auto& [name, value] : n.Attrs()) {
        out += L' ';
        out += name;
        out += L"=\"";
        Escape(value, true, out);
        out += L'"';
    }
    out += L'>';
    if (IsVoidTag(n.Tag())) return;
    for (const auto& k : n.Children()) Serialise(*k, out);
    out += L"</";
    out += n.Tag();
    out += L'>';
}

bool BlockTag(const std::wstring& t) {
    static const wchar_t* const kBlocks[] = {L"p",  L"div", L"h1", L"h2", L"h3", L"h4", L"h5",
                                             L"h6", L"li",  L"ul", L"ol", L"blockquote", L"tr", L"pre", L"hr"};
    for (const wchar_t* b : kBlocks)
        if (t == b) return true;
    return false;
}

void CollectText(const PageNode& n, std::wstring& out) {
    if (n.IsText()) {
        out += n.TextValue();
        return;
    }
    if (RawTextTag(n.Tag())) return;
    if (n.Tag() == L"br") {
        out += L"\r\n";
        return;
    }
    const bool block = BlockTag(n.Tag());
    if (block && !out.empty() && out.back() != L'\n') out += L"\r\n";
    for (const auto& k : n.Children()) CollectText(*k, out);
}

}  // namespace

bool IsVoidTag(const std::wstring& tag) {
    static const wchar_t* const kVoid[] = {L"area", L"base",  L"br",   L"col",   L"embed",  L"hr",  L"img",
                                           L"input", L"link", L"meta", L"param", L"source", L"track", L"wbr"};
    for (const wchar_t* v : kVoid)
        if (tag == v) return true;
    return false;
}

std::unique_ptr<PageNode> PageNode::Element(const std::wstring& tag) {
    auto n = std::make_unique<PageNode>();
    n->m_tag = tag.empty() ? L"span" : Lower(tag);
    return n;
}

std::unique_ptr<PageNode> PageNode::Text(const std::wstring& text) {
    auto n = std::make_unique<PageNode>();
    n->m_text = text;
    return n;
}

bool PageNode::HasAttr(const std::wstring& name) const {
    for (const auto& a : m_attrs)
        if (a.first == name) return true;
    return false;
}

std::wstring PageNode::Attr(const std::wstring& name) const {
    for (const auto& a : m_attrs)
        if (a.first == name) return a.second;
    return {};
}

void PageNode::SetAttr(const std::wstring& name, const std::wstring& value) {
    const std::wstring key = Lower(name);
    for (auto& a : m_attrs)
        if (a.first == key) {
            a.second = value;
            return;
        }
    m_attrs.emplace_back(key, value);
}

void PageNode::RemoveAttr(const std::wstring& name) {
    const std::wstring key = Lower(name);
    m_attrs.erase(std::remove_if(m_attrs.begin(), m_attrs.end(), [&](const auto& a) { return a.first == key; }),
                  m_attrs.end());
}

std::wstring PageNode::StyleProp(const std::wstring& prop) const {
    const std::wstring style = Attr(L"style");
    size_t start = 0;
    while (start < style.size()) {
        size_t end = style.find(L';', start);
        if (end == std::wstring::npos) end = style.size();
        const std::wstring decl = style.substr(start, end - start);
        const size_t colon = decl.find(L':');
        if (colon != std::wstring::npos && Lower(Trim(decl.substr(0, colon))) == prop)
            return Trim(decl.substr(colon + 1));
        start = end + 1;
    }
    return {};
}

void PageNode::SetStyleProp(const std::wstring& prop, const std::wstring& value) {
    const std::wstring style = Attr(L"style");
    std::wstring out;
    size_t start = 0;
    bool set = false;
    while (start < style.size()) {
        size_t end = style.find(L';', start);
        if (end == std::wstring::npos) end = style.size();
        const std::wstring decl = Trim(style.substr(start, end - start));
        start = end + 1;
        if (decl.empty()) continue;
        const size_t colon = decl.find(L':');
        if (colon != std::wstring::npos && Lower(Trim(decl.substr(0, colon))) == prop) {
            if (value.empty() || set) continue;
            out += prop + L": " + value + L"; ";
            set = true;
            continue;
        }
        out += decl + L"; ";
    }
    if (!set && !value.empty()) out += prop + L": " + value + L"; ";
    while (!out.empty() && out.back() == L' ') out.pop_back();
    if (out.empty()) RemoveAttr(L"style");
    else SetAttr(L"style", out);
}

std::wstring PageNode::InnerHTML() const {
    std::wstring out;
    for (const auto& k : m_kids) Serialise(*k, out);
    return out;
}

std::wstring PageNode::OuterHTML() const {
    std::wstring out;
    Serialise(*this, out);
    return out;
}

void PageNode::SetInnerHTML(const std::wstring& html) {
    RemoveChildren();
    for (auto& n : ParseFragment(html)) AppendChild(std::move(n));
}

std::wstring PageNode::InnerText() const {
    std::wstring out;
    for (const auto& k : m_kids) CollectText(*k, out);
    return out;
}

void PageNode::SetInnerText(const std::wstring& text) {
    RemoveChildren();
    if (!text.empty()) AppendChild(Text(text));
}

PageNode* PageNode::AppendChild(std::unique_ptr<PageNode> node) { return InsertBefore(std::move(node), nullptr); }

PageNode* PageNode::InsertBefore(std::unique_ptr<PageNode> node, const PageNode* before) {
    if (!node) return nullptr;
    node->m_parent = this;
    PageNode* raw = node.get();
    auto at = std::find_if(m_kids.begin(), m_kids.end(), [&](const auto& k) { return k.get() == before; });
    m_kids.insert(before ? at : m_kids.end(), std::move(node));
    return raw;
}

std::unique_ptr<PageNode> PageNode::RemoveChild(const PageNode* child) {
    auto at = std::find_if(m_kids.begin(), m_kids.end(), [&](const auto& k) { return k.get() == child; });
    if (at == m_kids.end()) return nullptr;
    std::unique_ptr<PageNode> out = std::move(*at);
    m_kids.erase(at);
    out->m_parent = nullptr;
    return out;
}

void PageNode::RemoveChildren() { m_kids.clear(); }

PageNode* PageNode::FindById(const std::wstring& id) {
    if (!IsText() && !id.empty() && Attr(L"id") == id) return this;
    for (const auto& k : m_kids)
        if (PageNode* f = k->FindById(id)) return f;
    return nullptr;
}

std::vector<PageNode*> PageNode::All() {
    std::vector<PageNode*> out;
    std::vector<PageNode*> stack;
    for (auto it = m_kids.rbegin(); it != m_kids.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        PageNode* n = stack.back();
        stack.pop_back();
        if (n->IsText()) continue;
        out.push_back(n);
        for (auto it = n->m_kids.rbegin(); it != n->m_kids.rend(); ++it) stack.push_back(it->get());
    }
    return out;
}

bool PageNode::Contains(const PageNode* node) const {
    for (; node; node = node->m_parent)
        if (node == this) return true;
    return false;
}

std::vector<std::unique_ptr<PageNode>> ParseFragment(const std::wstring& html) {
    std::vector<std::unique_ptr<PageNode>> out;
    if (html.empty()) return out;
    const std::string utf8 = vemo::text::WideToUtf8(html);
    GumboOptions options = kGumboDefaultOptions;
    options.fragment_context = GUMBO_TAG_DIV;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    GumboOutput* parsed = gumbo_parse_with_options(&options, utf8.data(), utf8.size());
    if (!parsed) return out;
    // A fragment's nodes are the children of the <html> element gumbo makes as its root.
    const GumboNode* root = parsed->root;
    if (root && root->type == GUMBO_NODE_ELEMENT) {
        const GumboVector& kids = root->v.element.children;
        for (unsigned i = 0; i < kids.length; ++i)
            if (auto n = Convert(static_cast<const GumboNode*>(kids.data[i]))) out.push_back(std::move(n));
    }
    gumbo_destroy_output(&options, parsed);
    return out;
}

ParsedPage ParsePage(const std::string& text) {
    ParsedPage page;
    // A byte-order mark is no text of the page.
    const size_t skip = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    const std::string_view utf8(text.data() + skip, text.size() - skip);
    GumboOutput* parsed = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.data(), utf8.size());
    if (!parsed) {
        page.body = PageNode::Element(L"body");
        return page;
    }
    if (const GumboNode* body = FindTag(parsed->document, GUMBO_TAG_BODY)) page.body = Convert(body);
    if (!page.body) page.body = PageNode::Element(L"body");
    std::string css, title;
    CollectTexts(parsed->document, GUMBO_TAG_STYLE, css);
    CollectTexts(parsed->document, GUMBO_TAG_TITLE, title);
    // The body's own style elements are no content to show.
    for (PageNode* n : page.body->All())
        if (n->Tag() == L"style" || n->Tag() == L"script") n->RemoveChildren();
    page.styleSheet = vemo::text::Utf8ToWide(css);
    page.title = Trim(vemo::text::Utf8ToWide(title));
    gumbo_destroy_output(&kGumboDefaultOptions, parsed);
    return page;
}

}  // namespace vemo::platform::html
