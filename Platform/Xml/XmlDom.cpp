#include "Platform/Xml/XmlDom.h"

#include <exception>
#include <unordered_map>

#include "Platform/Text/Unicode.h"
#include "Platform/Xml/Charset.h"
#include "Platform/Xml/XmlText.h"

using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

namespace vemo::xml {

// The trees behind one document: the document itself and a holder of detached nodes, plus
// every live node object by the pugixml structure it stands for, so that node objects follow
// their nodes when those are copied between trees.
struct DomState {
    pugi::xml_document tree;
    pugi::xml_document limbo;
    std::unordered_multimap<const void*, IXMLDOMNode*> live;
    std::weak_ptr<IXMLDOMDocument> owner;
    bool preserve = false;

    static const void* Key(const IXMLDOMNode* n) {
        return n->m_attr ? static_cast<const void*>(n->m_attr) : static_cast<const void*>(n->m_node);
    }
    void Register(IXMLDOMNode* n) { live.emplace(Key(n), n); }
    void Unregister(IXMLDOMNode* n) {
        auto range = live.equal_range(Key(n));
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == n) {
                live.erase(it);
                return;
            }
    }

    bool HasLiveNodes(pugi::xml_node n) const {
        if (live.count(n.internal_object())) return true;
        for (pugi::xml_attribute a : n.attributes())
            if (live.count(a.internal_object())) return true;
        for (pugi::xml_node c : n.children())
            if (HasLiveNodes(c)) return true;
        return false;
    }

    // Moves the node objects of src (in `from`) to the same places in dst (a copy of src in
    // `to`).
    static void Relocate(const std::shared_ptr<DomState>& from, pugi::xml_node src,
                         const std::shared_ptr<DomState>& to, pugi::xml_node dst) {
        std::shared_ptr<DomState> keepFrom = from;  // node objects may hold its last reference
        auto move = [&](const void* key, pugi::xml_node_struct* node, pugi::xml_attribute_struct* attr) {
            auto range = keepFrom->live.equal_range(key);
            std::vector<IXMLDOMNode*> moving;
            for (auto it = range.first; it != range.second; ++it) moving.push_back(it->second);
            keepFrom->live.erase(range.first, range.second);
            for (IXMLDOMNode* w : moving) {
                w->m_node = node;
                w->m_attr = attr;
                if (w->m_state != to) w->m_state = to;
                to->Register(w);
            }
        };
        move(src.internal_object(), dst.internal_object(), nullptr);
        pugi::xml_attribute da = dst.first_attribute();
        for (pugi::xml_attribute sa = src.first_attribute(); sa && da;
             sa = sa.next_attribute(), da = da.next_attribute())
            move(sa.internal_object(), dst.internal_object(), da.internal_object());
        pugi::xml_node dc = dst.first_child();
        for (pugi::xml_node sc = src.first_child(); sc && dc;
             sc = sc.next_sibling(), dc = dc.next_sibling())
            Relocate(keepFrom, sc, to, dc);
    }

    // Takes n out of its tree; its node objects live on in the detached holder.
    static void Detach(const std::shared_ptr<DomState>& state, pugi::xml_node n) {
        pugi::xml_node parent = n.parent();
        if (state->HasLiveNodes(n)) {
            pugi::xml_node copy = state->limbo.append_copy(n);
            Relocate(state, n, state, copy);
        }
        parent.remove_child(n);
    }

    // Frees a detached subtree once no node object names any part of it.
    void Collect(pugi::xml_node n) {
        if (!n) return;
        pugi::xml_node top = n;
        while (top.parent() && top.parent() != limbo) top = top.parent();
        if (top.parent() == limbo && !HasLiveNodes(top)) limbo.remove_child(top);
    }

    bool InSameTree(pugi::xml_node a, pugi::xml_node b) const { return a.root() == b.root(); }
};

namespace {

std::string U8(const vemo::xml::TextArg& s) { return s.ptr() ? WideToUtf8(s.ptr()) : std::string(); }

void CollectText(pugi::xml_node n, std::string& out) {
    for (pugi::xml_node c : n.children()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            out += c.value();
        else if (c.type() == pugi::node_element)
            CollectText(c, out);
    }
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::string DeclarationValue(pugi::xml_node n) {
    std::string out;
    for (pugi::xml_attribute a : n.attributes()) {
        if (!out.empty()) out += ' ';
        out += a.name();
        out += "=\"";
        out += a.value();
        out += '"';
    }
    return out;
}

void ElementsByName(pugi::xml_node n, const std::string& name, std::vector<pugi::xml_node>& out) {
    for (pugi::xml_node c : n.children()) {
        if (c.type() != pugi::node_element) continue;
        if (name == "*" || name == c.name()) out.push_back(c);
        ElementsByName(c, name, out);
    }
}

}  // namespace
}  // namespace vemo::xml

using vemo::xml::DomState;
namespace xml = vemo::xml;

// ---- IXMLDOMNode ----

IXMLDOMNode::IXMLDOMNode(std::shared_ptr<DomState> state, pugi::xml_node_struct* node,
                         pugi::xml_attribute_struct* attr)
    : m_state(std::move(state)), m_node(node), m_attr(attr) {
    m_state->Register(this);
}

IXMLDOMNode::~IXMLDOMNode() {
    if (!m_state) return;
    if (m_detached) return;  // not registered any more
    m_state->Unregister(this);
    m_state->Collect(pugi::xml_node(m_node));
}

IXMLDOMNodePtr IXMLDOMNode::Wrap(const std::shared_ptr<DomState>& state,
                                 pugi::xml_node_struct* node, pugi::xml_attribute_struct* attr) {
    if (!node) return {};
    pugi::xml_node n(node);
    if (!attr && n.type() == pugi::node_document) {
        if (n != state->tree) return {};  // the holder of detached nodes
        IXMLDOMDocumentPtr doc = state->owner.lock();
        if (!doc || doc->m_state != state) return {};
        return doc;
    }
    return IXMLDOMNodePtr(new IXMLDOMNode(state, node, attr));
}

DOMNodeType IXMLDOMNode::nodeType() const {
    if (m_attr || m_detached) return NODE_ATTRIBUTE;
    switch (pugi::xml_node(m_node).type()) {
        case pugi::node_element: return NODE_ELEMENT;
        case pugi::node_pcdata: return NODE_TEXT;
        case pugi::node_cdata: return NODE_CDATA_SECTION;
        case pugi::node_comment: return NODE_COMMENT;
        case pugi::node_pi:
        case pugi::node_declaration: return NODE_PROCESSING_INSTRUCTION;
        case pugi::node_doctype: return NODE_DOCUMENT_TYPE;
        case pugi::node_document: return NODE_DOCUMENT;
        default: return NODE_INVALID;
    }
}

std::wstring IXMLDOMNode::nodeName() const {
    if (m_detached) return m_detachedName;
    if (m_attr) return Utf8ToWide(pugi::xml_attribute(m_attr).name());
    pugi::xml_node n(m_node);
    switch (n.type()) {
        case pugi::node_pcdata: return L"#text";
        case pugi::node_cdata: return L"#cdata-section";
        case pugi::node_comment: return L"#comment";
        case pugi::node_document: return L"#document";
        default: return Utf8ToWide(n.name());
    }
}

std::wstring IXMLDOMNode::baseName() const {
    std::wstring name = nodeName();
    if (!name.empty() && name[0] == L'#') return {};
    size_t colon = name.find(L':');
    return colon == std::wstring::npos ? name : name.substr(colon + 1);
}

std::wstring IXMLDOMNode::nodeValue() const {
    if (m_detached) return m_detachedValue;
    if (m_attr) return Utf8ToWide(pugi::xml_attribute(m_attr).value());
    pugi::xml_node n(m_node);
    switch (n.type()) {
        case pugi::node_pcdata:
        case pugi::node_cdata:
        case pugi::node_comment:
        case pugi::node_pi: return Utf8ToWide(n.value());
        case pugi::node_declaration: return Utf8ToWide(xml::DeclarationValue(n));
        default: return {};
    }
}

bool IXMLDOMNode::put_nodeValue(Text value) {
    if (m_detached) {
        m_detachedValue = value.str();
        return true;
    }
    if (m_attr) return pugi::xml_attribute(m_attr).set_value(xml::U8(value).c_str());
    pugi::xml_node n(m_node);
    switch (n.type()) {
        case pugi::node_pcdata:
        case pugi::node_cdata:
        case pugi::node_comment:
        case pugi::node_pi: return n.set_value(xml::U8(value).c_str());
        default: return false;
    }
}

std::wstring IXMLDOMNode::text() const {
    if (m_detached || m_attr) return nodeValue();
    pugi::xml_node n(m_node);
    std::string out;
    switch (n.type()) {
        case pugi::node_cdata: return Utf8ToWide(n.value());
        case pugi::node_pcdata:
        case pugi::node_comment:
        case pugi::node_pi: out = n.value(); break;
        case pugi::node_declaration: return nodeValue();
        default: xml::CollectText(n, out); break;
    }
    return Utf8ToWide(m_state->preserve ? out : xml::Trim(out));
}

bool IXMLDOMNode::put_text(Text value) {
    if (m_detached || m_attr) return put_nodeValue(value);
    pugi::xml_node n(m_node);
    if (n.type() != pugi::node_element) return put_nodeValue(value);
    while (pugi::xml_node c = n.first_child()) DomState::Detach(m_state, c);
    std::string v = xml::U8(value);
    if (!v.empty()) n.append_child(pugi::node_pcdata).set_value(v.c_str());
    return true;
}

std::wstring IXMLDOMNode::xml() const {
    std::string out;
    if (m_detached || m_attr) {
        out = WideToUtf8(nodeName()) + "=\"";
        xml::AppendEscaped(out, WideToUtf8(nodeValue()), true);
        out += '"';
    } else {
        xml::WriteNode(out, pugi::xml_node(m_node), xml::Layout::Dom);
    }
    return Utf8ToWide(out);
}

IXMLDOMNodePtr IXMLDOMNode::parentNode() const {
    if (m_attr || m_detached) return {};
    return Wrap(m_state, pugi::xml_node(m_node).parent().internal_object());
}

IXMLDOMNodePtr IXMLDOMNode::firstChild() const {
    if (m_attr || m_detached) return {};
    return Wrap(m_state, pugi::xml_node(m_node).first_child().internal_object());
}

IXMLDOMNodePtr IXMLDOMNode::lastChild() const {
    if (m_attr || m_detached) return {};
    return Wrap(m_state, pugi::xml_node(m_node).last_child().internal_object());
}

IXMLDOMNodePtr IXMLDOMNode::previousSibling() const {
    if (m_attr || m_detached) return {};
    pugi::xml_node n(m_node);
    if (n.parent() == m_state->limbo) return {};
    return Wrap(m_state, n.previous_sibling().internal_object());
}

IXMLDOMNodePtr IXMLDOMNode::nextSibling() const {
    if (m_attr || m_detached) return {};
    pugi::xml_node n(m_node);
    if (n.parent() == m_state->limbo) return {};
    return Wrap(m_state, n.next_sibling().internal_object());
}

IXMLDOMNodeListPtr IXMLDOMNode::childNodes() const {
    std::vector<IXMLDOMNodePtr> nodes;
    if (!m_attr && !m_detached)
        for (pugi::xml_node c : pugi::xml_node(m_node).children())
            nodes.push_back(Wrap(m_state, c.internal_object()));
    return std::make_shared<IXMLDOMNodeList>(std::move(nodes));
}

IXMLDOMNamedNodeMapPtr IXMLDOMNode::attributes() const {
    if (m_attr || m_detached) return {};
    pugi::xml_node n(m_node);
    if (n.type() != pugi::node_element) return {};
    std::vector<IXMLDOMNodePtr> attrs;
    for (pugi::xml_attribute a : n.attributes())
        attrs.push_back(Wrap(m_state, m_node, a.internal_object()));
    return std::make_shared<IXMLDOMNamedNodeMap>(Wrap(m_state, m_node), std::move(attrs));
}

IXMLDOMDocumentPtr IXMLDOMNode::ownerDocument() const {
    IXMLDOMDocumentPtr doc = m_state->owner.lock();
    return doc && doc->m_state == m_state ? doc : IXMLDOMDocumentPtr();
}

bool IXMLDOMNode::hasChildNodes() const {
    return !m_attr && !m_detached && pugi::xml_node(m_node).first_child();
}

IXMLDOMNodePtr IXMLDOMNode::appendChild(const IXMLDOMNodePtr& newChild) {
    return Insert(newChild, nullptr);
}

IXMLDOMNodePtr IXMLDOMNode::insertBefore(const IXMLDOMNodePtr& newChild,
                                         const IXMLDOMNodePtr& refChild) {
    return Insert(newChild, refChild);
}

IXMLDOMNodePtr IXMLDOMNode::Insert(const IXMLDOMNodePtr& newChild, const IXMLDOMNodePtr& refChild) {
    if (!newChild || m_attr || m_detached || newChild->m_attr || newChild->m_detached) return {};
    pugi::xml_node parent(m_node);
    pugi::xml_node child(newChild->m_node);
    if (parent.type() != pugi::node_element && parent.type() != pugi::node_document) return {};
    switch (child.type()) {
        case pugi::node_element:
        case pugi::node_pcdata:
        case pugi::node_cdata:
        case pugi::node_comment:
        case pugi::node_pi: break;
        default: return {};  // documents, declarations, document types
    }
    bool sameTree = newChild->m_state == m_state && m_state->InSameTree(parent, child);
    if (sameTree)
        for (pugi::xml_node p = parent; p; p = p.parent())
            if (p == child) return {};  // into itself or one of its descendants
    if (parent.type() == pugi::node_document) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) return {};
        if (child.type() == pugi::node_element) {
            pugi::xml_node root = m_state->tree.document_element();
            if (root && root != child) return {};  // one root element only
        }
    }
    pugi::xml_node ref;
    if (refChild) {
        if (refChild->m_attr || refChild->m_detached || refChild->m_state != m_state) return {};
        ref = pugi::xml_node(refChild->m_node);
        if (ref.parent() != parent) return {};
        if (ref == child) return newChild;
    }
    if (sameTree) {
        bool ok = ref ? bool(parent.insert_move_before(child, ref)) : bool(parent.append_move(child));
        return ok ? newChild : IXMLDOMNodePtr();
    }
    pugi::xml_node copy = ref ? parent.insert_copy_before(child, ref) : parent.append_copy(child);
    if (!copy) return {};
    pugi::xml_node oldParent = child.parent();
    std::shared_ptr<DomState> from = newChild->m_state;
    DomState::Relocate(from, child, m_state, copy);
    oldParent.remove_child(child);
    from->Collect(oldParent);
    return newChild;
}

IXMLDOMNodePtr IXMLDOMNode::removeChild(const IXMLDOMNodePtr& child) {
    if (!child || m_attr || m_detached || child->m_attr || child->m_detached ||
        child->m_state != m_state)
        return {};
    pugi::xml_node c(child->m_node);
    if (c.parent() != pugi::xml_node(m_node)) return {};
    pugi::xml_node copy = m_state->limbo.append_copy(c);
    DomState::Relocate(m_state, c, m_state, copy);
    pugi::xml_node(m_node).remove_child(c);
    return child;
}

IXMLDOMNodePtr IXMLDOMNode::cloneNode(bool deep) const {
    if (m_attr || m_detached) return {};
    pugi::xml_node n(m_node);
    if (n.type() == pugi::node_document) {
        IXMLDOMDocumentPtr doc = IXMLDOMDocument::Create();
        doc->put_preserveWhiteSpace(m_state->preserve);
        if (deep)
            for (pugi::xml_node c : n.children()) doc->m_state->tree.append_copy(c);
        return doc;
    }
    pugi::xml_node copy;
    if (deep) {
        copy = m_state->limbo.append_copy(n);
    } else {
        copy = m_state->limbo.append_child(n.type());
        copy.set_name(n.name());
        copy.set_value(n.value());
        for (pugi::xml_attribute a : n.attributes()) copy.append_copy(a);
    }
    return Wrap(m_state, copy.internal_object());
}

IXMLDOMNodePtr IXMLDOMNode::selectSingleNode(Text xpath) const {
    IXMLDOMNodeListPtr all = selectNodes(xpath);
    return all->item(0);
}

IXMLDOMNodeListPtr IXMLDOMNode::selectNodes(Text xpath) const {
    std::vector<IXMLDOMNodePtr> nodes;
    if (!m_detached && !xpath.empty()) {
        try {
            pugi::xpath_query query(xml::U8(xpath).c_str());
            pugi::xpath_node context = m_attr ? pugi::xpath_node(pugi::xml_attribute(m_attr),
                                                                 pugi::xml_node(m_node))
                                              : pugi::xpath_node(pugi::xml_node(m_node));
            pugi::xpath_node_set set = query.evaluate_node_set(context);
            set.sort();
            for (const pugi::xpath_node& x : set) {
                if (x.attribute())
                    nodes.push_back(Wrap(m_state, x.parent().internal_object(),
                                         x.attribute().internal_object()));
                else if (IXMLDOMNodePtr w = Wrap(m_state, x.node().internal_object()))
                    nodes.push_back(w);
            }
        } catch (const std::exception&) {
            nodes.clear();  // not an expression, or not a node set
        }
    }
    return std::make_shared<IXMLDOMNodeList>(std::move(nodes));
}

std::wstring IXMLDOMNode::tagName() const {
    if (m_attr || m_detached || pugi::xml_node(m_node).type() != pugi::node_element) return {};
    return Utf8ToWide(pugi::xml_node(m_node).name());
}

std::wstring IXMLDOMNode::getAttribute(Text name) const {
    if (m_attr || m_detached || name.empty()) return {};
    return Utf8ToWide(pugi::xml_node(m_node).attribute(xml::U8(name).c_str()).value());
}

IXMLDOMAttributePtr IXMLDOMNode::getAttributeNode(Text name) const {
    if (m_attr || m_detached || name.empty()) return {};
    pugi::xml_attribute a = pugi::xml_node(m_node).attribute(xml::U8(name).c_str());
    return a ? Wrap(m_state, m_node, a.internal_object()) : IXMLDOMAttributePtr();
}

bool IXMLDOMNode::setAttribute(Text name, Text value) {
    if (m_attr || m_detached) return false;
    pugi::xml_node n(m_node);
    std::string key = xml::U8(name);
    if (n.type() != pugi::node_element || !xml::IsXmlName(key)) return false;
    pugi::xml_attribute a = n.attribute(key.c_str());
    if (!a) a = n.append_attribute(key.c_str());
    return a.set_value(xml::U8(value).c_str());
}

bool IXMLDOMNode::removeAttribute(Text name) {
    if (m_attr || m_detached) return false;
    pugi::xml_node n(m_node);
    pugi::xml_attribute a = n.attribute(xml::U8(name).c_str());
    if (!a) return true;
    auto range = m_state->live.equal_range(a.internal_object());
    for (auto it = range.first; it != range.second; ++it) {
        IXMLDOMNode* w = it->second;
        w->m_detachedName = Utf8ToWide(a.name());
        w->m_detachedValue = Utf8ToWide(a.value());
        w->m_detached = true;
        w->m_attr = nullptr;
    }
    m_state->live.erase(range.first, range.second);
    return n.remove_attribute(a);
}

IXMLDOMNodeListPtr IXMLDOMNode::getElementsByTagName(Text name) const {
    std::vector<pugi::xml_node> found;
    if (!m_attr && !m_detached) xml::ElementsByName(pugi::xml_node(m_node), xml::U8(name), found);
    std::vector<IXMLDOMNodePtr> nodes;
    for (pugi::xml_node n : found) nodes.push_back(Wrap(m_state, n.internal_object()));
    return std::make_shared<IXMLDOMNodeList>(std::move(nodes));
}

// ---- IXMLDOMDocument ----

IXMLDOMDocument::IXMLDOMDocument(std::shared_ptr<DomState> state)
    : IXMLDOMNode(state, state->tree.internal_object(), nullptr) {}

IXMLDOMDocument::~IXMLDOMDocument() = default;

IXMLDOMDocumentPtr IXMLDOMDocument::Create() {
    auto state = std::make_shared<DomState>();
    IXMLDOMDocumentPtr doc(new IXMLDOMDocument(state));
    state->owner = doc;
    return doc;
}

bool IXMLDOMDocument::preserveWhiteSpace() const { return m_state->preserve; }
void IXMLDOMDocument::put_preserveWhiteSpace(bool preserve) { m_state->preserve = preserve; }

VARIANT_BOOL IXMLDOMDocument::Parse(const std::string& utf8, bool readable) {
    // Nodes of the previous content keep that content alive; the document starts afresh.
    auto fresh = std::make_shared<DomState>();
    fresh->preserve = m_state->preserve;
    fresh->owner = m_state->owner;
    bool ok = readable && xml::ParseDocument(fresh->tree, utf8,
                                             fresh->preserve ? xml::ParseMode::DomPreserve : xml::ParseMode::Dom,
                                             &m_parseError);
    if (!readable) m_parseError = L"the file cannot be read";
    m_state->Unregister(this);
    m_state = fresh;
    m_node = fresh->tree.internal_object();
    m_state->Register(this);
    return ok ? VARIANT_TRUE : VARIANT_FALSE;
}

VARIANT_BOOL IXMLDOMDocument::loadXML(Text xml) { return Parse(xml::U8(xml), true); }

VARIANT_BOOL IXMLDOMDocument::load(Text path) {
    std::string text;
    bool readable = xml::ReadXmlFile(path.view(), text);
    return Parse(text, readable);
}

HRESULT IXMLDOMDocument::save(Text path) const {
    std::string out;
    xml::WriteDocument(out, m_state->tree, xml::Layout::Dom);
    bool ok = xml::WriteFileBytes(path.view(), xml::EncodeForSave(out));
    return ok ? S_OK : E_FAIL;
}

IXMLDOMElementPtr IXMLDOMDocument::documentElement() const {
    return Wrap(m_state, m_state->tree.document_element().internal_object());
}

IXMLDOMElementPtr IXMLDOMDocument::createElement(Text tagName) {
    std::string name = xml::U8(tagName);
    if (!xml::IsXmlName(name)) return {};
    pugi::xml_node n = m_state->limbo.append_child(pugi::node_element);
    n.set_name(name.c_str());
    return Wrap(m_state, n.internal_object());
}


IXMLDOMTextPtr IXMLDOMDocument::createTextNode(Text data) {
    pugi::xml_node n = m_state->limbo.append_child(pugi::node_pcdata);
    n.set_value(xml::U8(data).c_str());
    return Wrap(m_state, n.internal_object());
}

IXMLDOMCDATASectionPtr IXMLDOMDocument::createCDATASection(Text data) {
    pugi::xml_node n = m_state->limbo.append_child(pugi::node_cdata);
    n.set_value(xml::U8(data).c_str());
    return Wrap(m_state, n.internal_object());
}

IXMLDOMCommentPtr IXMLDOMDocument::createComment(Text data) {
    pugi::xml_node n = m_state->limbo.append_child(pugi::node_comment);
    n.set_value(xml::U8(data).c_str());
    return Wrap(m_state, n.internal_object());
}

IXMLDOMProcessingInstructionPtr IXMLDOMDocument::createProcessingInstruction(Text target, Text data) {
    std::string name = xml::U8(target);
    if (!xml::IsXmlName(name)) return {};
    pugi::xml_node n = m_state->limbo.append_child(pugi::node_pi);
    n.set_name(name.c_str());
    n.set_value(xml::U8(data).c_str());
    return Wrap(m_state, n.internal_object());
}
