#pragma once
// The HTML document object: a page's text parsed into elements the way a browser's document
// holds them, to be walked and read. Nothing of the page runs and nothing it names is
// fetched: scripts, styles and images stay text.
//
// Texts are UTF-16. tagName is upper case; className and id are the attributes as written;
// innerHTML and outerHTML are the page's own text of the element (its source), innerText the
// concatenated text of its descendants (a <br> gives a line feed; script and style give none).

#include <memory>
#include <set>
#include <string>
#include <vector>

class CHtmlDocument;

class CHtmlElement {
public:
    CHtmlElement() = default;
    bool IsValid() const { return m_node != nullptr; }

    std::wstring tagName() const;
    std::wstring className() const { return getAttribute(L"class"); }
    std::wstring id() const { return getAttribute(L"id"); }
    // The attribute's value; empty when absent (hasAttribute tells the two apart).
    std::wstring getAttribute(const std::wstring& name) const;
    bool hasAttribute(const std::wstring& name) const;
    std::wstring innerText() const;
    // The text as the page shows it: each run of white space one space (inside <pre> kept as
    // written), every block element (paragraphs, headings, lists and their items, table
    // rows, divisions...) on lines of its own, paragraphs and headings followed by an empty
    // line; no leading or trailing white space.
    std::wstring shownText() const;
    // The same without the elements of `hidden` (by key) and what lies inside them.
    std::wstring shownText(const std::set<const void*>& hidden) const;
    // The element's identity within its document (equal for the same element).
    const void* key() const { return m_node; }
    std::wstring innerHTML() const;
    std::wstring outerHTML() const;
    // The element children in order.
    std::vector<CHtmlElement> children() const;
    // All children in order: elements, and the text between them (CHtmlChild).
    std::vector<struct CHtmlChild> childNodes() const;
    // Every element below this one in document order (the "all" collection).
    std::vector<CHtmlElement> all() const;

private:
    friend class CHtmlDocument;
    CHtmlElement(const void* node, const CHtmlDocument* doc) : m_node(node), m_doc(doc) {}
    const void* m_node = nullptr;  // GumboNode
    const CHtmlDocument* m_doc = nullptr;
};

// A child of an element: an element, or text (element invalid, text set; comments are left out).
struct CHtmlChild {
    CHtmlElement element;
    std::wstring text;
};

class CHtmlDocument {
public:
    CHtmlDocument();
    ~CHtmlDocument();
    CHtmlDocument(const CHtmlDocument&) = delete;
    CHtmlDocument& operator=(const CHtmlDocument&) = delete;

    // Replaces the document with the page's text; false when nothing could be parsed.
    bool write(const std::wstring& page);
    // The same from UTF-8 bytes.
    bool writeUtf8(const std::string& page);

    // Bounds for a page from elsewhere: the parser's time and memory grow faster than the
    // page where elements are left open or misnested, or a tag holds very many attributes, so
    // a page longer than `mostBytes` (UTF-8), one that would nest deeper than `mostDepth` (as
    // its text counts it: never less deep than the parser's tree; end tags the parser ignores
    // close nothing, "/>" does not close an element with content, elements the parser reopens
    // stay counted; void elements, those a sibling closes such as <li> and the parts of a
    // table not counted) or one with a tag of more than `mostAttributes` attributes is not
    // parsed: the document is left empty and write answers false.
    struct Bounds {
        size_t mostBytes = 8u << 20;
        int mostDepth = 512;
        size_t mostAttributes = 1024;
    };
    bool write(const std::wstring& page, const Bounds& bounds);
    // Whether a page lies within the bounds.
    static bool WithinBounds(const std::string& utf8, const Bounds& bounds);
    // The body element (invalid before write).
    CHtmlElement body() const;
    // The root element, <html> (invalid before write).
    CHtmlElement documentElement() const;

private:
    friend class CHtmlElement;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
