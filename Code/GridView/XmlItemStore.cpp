#include "Code/GridView/XmlItemStore.h"

#include <cwchar>

#include "Platform/Xml/XmlDom.h"

namespace GridView {

namespace {

int Decimal(const std::wstring& s) { return static_cast<int>(std::wcstol(s.c_str(), nullptr, 10)); }

// The elements of that name in document order (names compared exactly, any depth).
void Collect(const IXMLDOMNodePtr& node, const std::wstring& name, std::vector<IXMLDOMNodePtr>& out) {
    IXMLDOMNodeListPtr children = node ? node->childNodes() : nullptr;
    for (long i = 0; children && i < children->length(); ++i) {
        IXMLDOMNodePtr c = children->item(i);
        if (!c || c->nodeType() != NODE_ELEMENT) continue;
        if (c->nodeName() == name) out.push_back(c);
        Collect(c, name, out);
    }
}

}  // namespace

int LoadXmlDataItems(const std::wstring& prefix, const std::wstring& xml, XmlDataItems& items, int& lastId) {
    IXMLDOMDocumentPtr doc = IXMLDOMDocument::Create();
    if (!doc || doc->loadXML(xml.c_str()) != VARIANT_TRUE) return 0;
    std::vector<IXMLDOMNodePtr> found;
    Collect(doc, prefix + L"Info", found);
    if (!found.empty()) lastId = Decimal(found.front()->getAttribute(L"LastID"));
    found.clear();
    Collect(doc, prefix + L"Data", found);
    for (const auto& e : found)
        items[Decimal(e->getAttribute(L"ID"))] =
            std::make_tuple(e->getAttribute(L"Title"), e->text(), Decimal(e->getAttribute(L"Type")));
    return 1;
}

}  // namespace GridView
