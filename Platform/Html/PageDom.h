#pragma once
// The live document of an editable page (Html/PageView.h): a tree of element and text nodes
// that the page's own code and its host change in place, read back as markup or text.
//
// Markup is parsed by gumbo as a browser parses it (a fragment as the content of a <div>);
// tag and attribute names are lower case, attribute values and texts as written (character
// references decoded). InnerHTML writes the tree back: tags lower case, every attribute value
// in double quotes with &, < and " escaped, text with &, < and > escaped, no end tag for void
// elements. Nothing of a document runs: script and style elements stay text.
//
// A node belongs to its parent; removing it hands it to the caller. Nodes are changed on the
// page's thread only.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Base/Geometry.h"

namespace vemo::platform::html {

class PageNode {
public:
    // An element of `tag` (lower case), or a text node when `tag` is empty.
    static std::unique_ptr<PageNode> Element(const std::wstring& tag);
    static std::unique_ptr<PageNode> Text(const std::wstring& text);

    bool IsText() const { return m_tag.empty(); }
    const std::wstring& Tag() const { return m_tag; }
    // A text node's text.
    const std::wstring& TextValue() const { return m_text; }
    void SetTextValue(std::wstring text) { m_text = std::move(text); }

    // Attributes by name (lower case), in the order first set.
    bool HasAttr(const std::wstring& name) const;
    std::wstring Attr(const std::wstring& name) const;
    void SetAttr(const std::wstring& name, const std::wstring& value);
    void RemoveAttr(const std::wstring& name);
    const std::vector<std::pair<std::wstring, std::wstring>>& Attrs() const { return m_attrs; }
    std::wstring Id() const { return Attr(L"id"); }

    // One property of the inline style attribute ("" when not set); setting "" removes it.
    std::wstring StyleProp(const std::wstring& prop) const;
    void SetStyleProp(const std::wstring& prop, const std::wstring& value);

    std::wstring InnerHTML() const;
    std::wstring OuterHTML() const;
    void SetInnerHTML(const std::wstring& html);
    // The text of every text node below, a <br> or the start of a block after text giving a
    // line feed ("\r\n" as the engine reports it).
    std::wstring InnerText() const;
    // The children replaced by one text node (none for an empty text).
    void SetInnerText(const std::wstring& text);

    PageNode* Parent() const { return m_parent; }
    const std::vector<std::unique_ptr<PageNode>>& Children() const { return m_kids; }
    PageNode* AppendChild(std::unique_ptr<PageNode> node);
    // Before `before` (one of the children; null appends).
    PageNode* InsertBefore(std::unique_ptr<PageNode> node, const PageNode* before);
    // Takes the child out of this node.
    std::unique_ptr<PageNode> RemoveChild(const PageNode* child);
    void RemoveChildren();

    // This node and every element below it in document order, the first with the id.
    PageNode* FindById(const std::wstring& id);
    // Every element below this one in document order (the "all" collection).
    std::vector<PageNode*> All();
    // Whether `node` is this node or lies below it.
    bool Contains(const PageNode* node) const;

    // Where the last layout put the element (client coordinates of the page, not scrolled).
    RECT box{0, 0, 0, 0};
    // The run-time style: declarations over the style attribute that are never written back
    // as markup ("font-size: 9pt; line-height: 1.4").
    std::wstring runtimeStyle;

private:
    std::wstring m_tag;
    std::wstring m_text;
    std::vector<std::pair<std::wstring, std::wstring>> m_attrs;
    std::vector<std::unique_ptr<PageNode>> m_kids;
    PageNode* m_parent = nullptr;
};

// The nodes of a fragment of markup, as the children of a <div> would be.
std::vector<std::unique_ptr<PageNode>> ParseFragment(const std::wstring& html);

// A whole page (UTF-8): its <body> element (with the children the page gives it), the text
// of its <style> elements joined, and its <title>.
struct ParsedPage {
    std::unique_ptr<PageNode> body;
    std::wstring styleSheet;
    std::wstring title;
};
ParsedPage ParsePage(const std::string& utf8);

// Whether the tag is one of the void elements (br, img, hr, input, meta, link...).
bool IsVoidTag(const std::wstring& tag);

}  // namespace vemo::platform::html
