#include "Code/HostBook/ConfigDocument.h"

#include "Platform/System/Files.h"
#include "Platform/System/ReplaceFile.h"
#include "Platform/Xml/XmlDom.h"

namespace vemo::hostbook {

namespace {

// An element name that can stand in ".//name" as it is: a name start character, then name
// characters; no prefix, nothing that XPath would read as an operator.
bool IsElementName(const std::wstring& name) {
    if (name.empty()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        wchar_t c = name[i];
        bool start = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_' || c >= 0x80;
        bool inner = start || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.';
        if (!(i == 0 ? start : inner)) return false;
    }
    return true;
}

}  // namespace

struct CConfigXml::SImpl {
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
};

CConfigXml::CConfigXml() : m_impl(std::make_unique<SImpl>()) {}
CConfigXml::~CConfigXml() = default;

bool CConfigXml::LoadText(const std::wstring& text) {
    return m_impl->doc && m_impl->doc->loadXML(text) == VARIANT_TRUE;
}

bool CConfigXml::LoadFile(const std::wstring& path) {
    return m_impl->doc && m_impl->doc->load(path) == VARIANT_TRUE;
}

bool CConfigXml::SaveFile(const std::wstring& path) const {
    if (!m_impl->doc) return false;
    // Other processes may be saving their download at the same time: each save has a temporary
    // file of its own.
    return !vemo::platform::ReplaceFileAtomicallyWith(
        path, [&](const std::wstring& temp) { return SUCCEEDED(m_impl->doc->save(temp)); });
}

std::wstring CConfigXml::Xml() const {
    return m_impl->doc ? m_impl->doc->xml() : std::wstring();
}

std::wstring CConfigXml::FirstText(const std::wstring& name) const {
    if (!m_impl->doc || !IsElementName(name)) return std::wstring();
    IXMLDOMNodePtr node = m_impl->doc->selectSingleNode(L".//" + name);
    return node ? node->text() : std::wstring();
}

std::vector<std::wstring> CConfigXml::AllTexts(const std::wstring& name) const {
    std::vector<std::wstring> texts;
    if (!m_impl->doc || !IsElementName(name)) return texts;
    IXMLDOMNodeListPtr nodes = m_impl->doc->selectNodes(L".//" + name);
    for (long i = 0; nodes && i < nodes->length(); ++i) texts.push_back(nodes->item(i)->text());
    return texts;
}

}  // namespace vemo::hostbook
