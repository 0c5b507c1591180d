#pragma once
// The XML DOM document and nodes (the MSXML object model as the programs use it).
//
// Objects are held through shared pointers (IXMLDOMDocumentPtr, IXMLDOMNodePtr...), which
// are empty where the platform's interface pointer would be null (a node not found, a
// created node that could not be made). A node object stays valid as long as it is held:
// nodes removed from the tree, or created and not yet inserted, live on detached from it.
// Nodes may be moved or inserted between documents. A document and its nodes are used by
// one thread at a time (as apartment objects are).
//
// Parsing: white space between elements is not kept unless preserveWhiteSpace is set; a text
// is well-formed with exactly one root element; malformed text makes loadXML/load return
// VARIANT_FALSE and leaves the document empty. selectSingleNode/selectNodes take XPath 1.0;
// an expression that does not compile selects nothing. text is the concatenated text and
// CDATA of a node and its descendants, with white space trimmed at both ends unless
// preserveWhiteSpace is set. xml is the node's markup; for the document every top-level node
// is followed by CR LF. save writes the encoding the XML declaration names (UTF-16 with a
// byte-order mark), UTF-8 when it names none; see EncodeForSave in XmlText.h.

#include <memory>
#include <string>
#include <vector>

#include "Platform/Base/WinTypes.h"
#include "Platform/Xml/TextArg.h"

#ifndef VARIANT_TRUE
typedef short VARIANT_BOOL;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)
#endif

namespace pugi {
struct xml_node_struct;
struct xml_attribute_struct;
}  // namespace pugi

typedef enum tagDOMNodeType {
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_ENTITY_REFERENCE = 5,
    NODE_ENTITY = 6,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
    NODE_DOCUMENT_TYPE = 10,
    NODE_DOCUMENT_FRAGMENT = 11,
    NODE_NOTATION = 12
} DOMNodeType;

class IXMLDOMNode;
class IXMLDOMNodeList;
class IXMLDOMNamedNodeMap;
class IXMLDOMDocument;
typedef IXMLDOMNode IXMLDOMElement;
typedef IXMLDOMNode IXMLDOMAttribute;
typedef IXMLDOMNode IXMLDOMText;
typedef IXMLDOMNode IXMLDOMCDATASection;
typedef IXMLDOMNode IXMLDOMComment;
typedef IXMLDOMNode IXMLDOMProcessingInstruction;
typedef std::shared_ptr<IXMLDOMNode> IXMLDOMNodePtr;
typedef IXMLDOMNodePtr IXMLDOMElementPtr;
typedef IXMLDOMNodePtr IXMLDOMAttributePtr;
typedef IXMLDOMNodePtr IXMLDOMTextPtr;
typedef IXMLDOMNodePtr IXMLDOMCDATASectionPtr;
typedef IXMLDOMNodePtr IXMLDOMCommentPtr;
typedef IXMLDOMNodePtr IXMLDOMProcessingInstructionPtr;
typedef std::shared_ptr<IXMLDOMNodeList> IXMLDOMNodeListPtr;
typedef std::shared_ptr<IXMLDOMNamedNodeMap> IXMLDOMNamedNodeMapPtr;
typedef std::shared_ptr<IXMLDOMDocument> IXMLDOMDocumentPtr;
typedef IXMLDOMDocument IXMLDOMDocument2;
typedef IXMLDOMDocumentPtr IXMLDOMDocument2Ptr;

namespace vemo::xml {
struct DomState;
}

class IXMLDOMNode {
public:
    typedef vemo::xml::TextArg Text;

    virtual ~IXMLDOMNode();
    IXMLDOMNode(const IXMLDOMNode&) = delete;
    IXMLDOMNode& operator=(const IXMLDOMNode&) = delete;

    DOMNodeType nodeType() const;
    // "#text", "#cdata-section", "#comment", "#document"; else the element, attribute or
    // processing-instruction name.
    std::wstring nodeName() const;
    std::wstring baseName() const;  // the name without its prefix
    std::wstring nodeValue() const;  // text, CDATA, comment, PI data, attribute value
    bool put_nodeValue(Text value);
    std::wstring text() const;
    bool put_text(Text value);
    std::wstring xml() const;

    IXMLDOMNodePtr parentNode() const;
    IXMLDOMNodePtr firstChild() const;
    IXMLDOMNodePtr lastChild() const;
    IXMLDOMNodePtr previousSibling() const;
    IXMLDOMNodePtr nextSibling() const;
    IXMLDOMNodeListPtr childNodes() const;
    IXMLDOMNamedNodeMapPtr attributes() const;  // empty pointer for non-elements
    IXMLDOMDocumentPtr ownerDocument() const;
    bool hasChildNodes() const;

    // Return the node inserted/removed, or an empty pointer when the operation is not allowed
    // (a node into itself or its descendants, a second root element, text at the top...).
    IXMLDOMNodePtr appendChild(const IXMLDOMNodePtr& newChild);
    IXMLDOMNodePtr insertBefore(const IXMLDOMNodePtr& newChild, const IXMLDOMNodePtr& refChild);
    IXMLDOMNodePtr removeChild(const IXMLDOMNodePtr& child);
    IXMLDOMNodePtr cloneNode(bool deep) const;

    IXMLDOMNodePtr selectSingleNode(Text xpath) const;
    IXMLDOMNodeListPtr selectNodes(Text xpath) const;

    // Elements.
    std::wstring tagName() const;
    // "" when missing (see getAttributeNode to tell a missing attribute from an empty one).
    std::wstring getAttribute(Text name) const;
    IXMLDOMAttributePtr getAttributeNode(Text name) const;
    bool setAttribute(Text name, Text value);
    bool removeAttribute(Text name);
    IXMLDOMNodeListPtr getElementsByTagName(Text name) const;  // "*" for all

protected:
    friend struct vemo::xml::DomState;
    IXMLDOMNode(std::shared_ptr<vemo::xml::DomState> state, pugi::xml_node_struct* node,
                pugi::xml_attribute_struct* attr);
    static IXMLDOMNodePtr Wrap(const std::shared_ptr<vemo::xml::DomState>& state,
                               pugi::xml_node_struct* node, pugi::xml_attribute_struct* attr = nullptr);
    IXMLDOMNodePtr Insert(const IXMLDOMNodePtr& newChild, const IXMLDOMNodePtr& refChild);

    std::shared_ptr<vemo::xml::DomState> m_state;
    pugi::xml_node_struct* m_node;       // the node, or the element of an attribute
    pugi::xml_attribute_struct* m_attr;  // an attribute node
    // An attribute removed from its element keeps its name and value here.
    std::wstring m_detachedName, m_detachedValue;
    bool m_detached = false;
};

class IXMLDOMNodeList {
public:
    explicit IXMLDOMNodeList(std::vector<IXMLDOMNodePtr> nodes) : m_nodes(std::move(nodes)) {}
    long length() const { return static_cast<long>(m_nodes.size()); }
    IXMLDOMNodePtr item(long index) const {
        return index >= 0 && index < length() ? m_nodes[index] : IXMLDOMNodePtr();
    }
    IXMLDOMNodePtr nextNode() { return item(m_next++); }
    void reset() { m_next = 0; }

private:
    std::vector<IXMLDOMNodePtr> m_nodes;
    long m_next = 0;
};

class IXMLDOMNamedNodeMap {
public:
    IXMLDOMNamedNodeMap(IXMLDOMNodePtr element, std::vector<IXMLDOMNodePtr> attributes)
        : m_element(std::move(element)), m_list(std::move(attributes)) {}
    long length() const { return m_list.length(); }
    IXMLDOMNodePtr item(long index) const { return m_list.item(index); }
    IXMLDOMNodePtr getNamedItem(IXMLDOMNode::Text name) const {
        return m_element->getAttributeNode(name);
    }
    IXMLDOMNodePtr nextNode() { return m_list.nextNode(); }
    void reset() { m_list.reset(); }

private:
    IXMLDOMNodePtr m_element;
    IXMLDOMNodeList m_list;
};

class IXMLDOMDocument : public IXMLDOMNode {
public:
    static IXMLDOMDocumentPtr Create();
    ~IXMLDOMDocument() override;

    VARIANT_BOOL loadXML(Text xml);
    VARIANT_BOOL load(Text path);
    HRESULT save(Text path) const;
    // Why the last loadXML/load failed ("" after success).
    std::wstring parseErrorReason() const { return m_parseError; }

    IXMLDOMElementPtr documentElement() const;
    IXMLDOMElementPtr createElement(Text tagName);
    IXMLDOMTextPtr createTextNode(Text data);
    IXMLDOMCDATASectionPtr createCDATASection(Text data);
    IXMLDOMCommentPtr createComment(Text data);
    IXMLDOMProcessingInstructionPtr createProcessingInstruction(Text target, Text data);

    bool preserveWhiteSpace() const;
    void put_preserveWhiteSpace(bool preserve);
    // Loading is always synchronous; the switches are accepted.
    void put_async(bool) {}
    void put_validateOnParse(bool) {}
    void put_resolveExternals(bool) {}

private:
    explicit IXMLDOMDocument(std::shared_ptr<vemo::xml::DomState> state);
    VARIANT_BOOL Parse(const std::string& utf8, bool readable);

    std::wstring m_parseError;
};

// The platform's document class: a new empty document.
inline IXMLDOMDocumentPtr CreateDOMDocument() { return IXMLDOMDocument::Create(); }
