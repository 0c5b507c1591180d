#include "Code/GridView/XmlItemStore.h"

#include <climits>
#include <cwchar>
#include <vector>

#include "Platform/Xml/XmlDom.h"

namespace GridView {

namespace {

// Decimal text as a 32-bit number: saturated at the ends of the range, 0 when missing.
long long Decimal(const std::wstring& s) { return std::wcstoll(s.c_str(), nullptr, 10); }
int Int32(const std::wstring& s) {
    const long long v = Decimal(s);
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}
std::wstring Text(long long v) { return std::to_wstring(v); }

// The document's Info element (the first in document order) and its Data elements, gathered
// in one walk.
struct SDocument {
    IXMLDOMDocumentPtr doc;
    IXMLDOMNodePtr info;
    std::vector<IXMLDOMNodePtr> data;
};

void Walk(const IXMLDOMNodePtr& node, const std::wstring& infoName, const std::wstring& dataName, SDocument& d) {
    IXMLDOMNodeListPtr children = node->childNodes();
    for (long i = 0; children && i < children->length(); ++i) {
        IXMLDOMNodePtr c = children->item(i);
        if (!c || c->nodeType() != NODE_ELEMENT) continue;
        const std::wstring name = c->nodeName();
        if (name == dataName) d.data.push_back(c);
        else if (name == infoName && !d.info) d.info = c;
        Walk(c, infoName, dataName, d);
    }
}

bool Load(const std::wstring& prefix, const std::wstring& xml, SDocument& d) {
    d.doc = IXMLDOMDocument::Create();
    if (!d.doc || d.doc->loadXML(xml.c_str()) != VARIANT_TRUE) return false;
    Walk(d.doc, prefix + L"Info", prefix + L"Data", d);
    return true;
}

std::wstring EmptyDocument(const std::wstring& prefix) {
    return L"<" + prefix + L"Info LastID=\"0\"></" + prefix + L"Info>";
}

bool Fill(const IXMLDOMNodePtr& e, int id, const std::wstring& title, const std::wstring& content, int type) {
    return e->setAttribute(L"ID", Text(id).c_str()) && e->setAttribute(L"Title", title.c_str()) &&
           e->setAttribute(L"Type", Text(static_cast<unsigned>(type)).c_str()) && e->put_text(content.c_str());
}

IXMLDOMNodePtr Find(const SDocument& d, int id) {
    for (const auto& e : d.data)
        if (Int32(e->getAttribute(L"ID")) == id) return e;
    return nullptr;
}

// A new Data element appended to the Info element, or an empty pointer.
IXMLDOMNodePtr AppendEntry(SDocument& d, const std::wstring& prefix, int id, const std::wstring& title,
                           const std::wstring& content, int type) {
    IXMLDOMNodePtr e = d.doc->createElement((prefix + L"Data").c_str());
    if (!e || !Fill(e, id, title, content, type)) return nullptr;
    return d.info->appendChild(e);
}

}  // namespace

int ParseXmlDataItems(const std::wstring& prefix, const std::wstring& xml, XmlDataItems& items, int& lastId) {
    SDocument d;
    if (!Load(prefix, xml, d)) return 0;
    if (d.info) lastId = Int32(d.info->getAttribute(L"LastID"));
    for (const auto& e : d.data)
        items.try_emplace(Int32(e->getAttribute(L"ID")),
                          SXmlDataItem{e->getAttribute(L"Title"), e->text(),
                                       static_cast<int>(static_cast<unsigned>(Decimal(e->getAttribute(L"Type"))))});
    return 1;
}

std::wstring AppendXmlDataItem(const std::wstring& prefix, const std::wstring& xml, const std::wstring& title,
                               const std::wstring& content, int type, int& newId) {
    SDocument d;
    if (!Load(prefix, xml.empty() ? EmptyDocument(prefix) : xml, d) || !d.info) return xml;
    const int last = Int32(d.info->getAttribute(L"LastID"));
    if (last == INT_MAX) return xml;  // no ID left to hand out
    const int id = last + 1;
    if (!d.info->setAttribute(L"LastID", Text(id).c_str()) || !AppendEntry(d, prefix, id, title, content, type))
        return xml;
    newId = id;
    return d.doc->xml();
}

std::wstring UpdateXmlDataItem(const std::wstring& prefix, const std::wstring& xml, const std::wstring& title,
                               const std::wstring& content, int type, int id, int& lastId) {
    SDocument d;
    if (xml.empty()) return {};
    if (!Load(prefix, xml, d) || !d.info) return xml;
    if (IXMLDOMNodePtr e = Find(d, id)) {
        if (!Fill(e, id, title, content, type)) return xml;
        return d.doc->xml();
    }
    if (!AppendEntry(d, prefix, id, title, content, type)) return xml;
    const int last = Int32(d.info->getAttribute(L"LastID"));
    if (last < id) {
        if (!d.info->setAttribute(L"LastID", Text(id).c_str())) return xml;
        lastId = id;
    }
    return d.doc->xml();
}

std::wstring DeleteXmlDataItem(const std::wstring& prefix, const std::wstring& xml, int id, int& lastId) {
    SDocument d;
    if (xml.empty()) return {};
    if (!Load(prefix, xml, d)) return xml;
    IXMLDOMNodePtr e = Find(d, id);
    IXMLDOMNodePtr parent = e ? e->parentNode() : nullptr;
    if (!parent || !parent->removeChild(e)) return xml;
    if (d.info && Int32(d.info->getAttribute(L"LastID")) == id) {
        // The highest remaining ID below the removed one, found in one pass over the entries
        // (rather than one look-up per lower number, which a huge LastID makes endless).
        int lower = 0;
        for (const auto& other : d.data) {
            if (other == e) continue;
            const int v = Int32(other->getAttribute(L"ID"));
            if (v < id && v > lower) lower = v;
        }
        if (!d.info->setAttribute(L"LastID", Text(lower).c_str())) return xml;
        lastId = lower;
    }
    return d.doc->xml();
}

std::wstring MakeContentInfoXml(const std::wstring& content, const std::wstring& title) {
    IXMLDOMDocumentPtr doc = IXMLDOMDocument::Create();
    if (!doc) return {};
    IXMLDOMNodePtr e = doc->createElement(L"ContentInfo");
    if (!e || !e->setAttribute(L"Title", title.c_str()) || !e->put_text(content.c_str()) || !doc->appendChild(e))
        return {};
    return doc->xml();
}

}  // namespace GridView
