#pragma once
// Whether a text is well-formed XML to a strict parser (libxml2: an attribute given twice, a
// control character or a byte that is no UTF-8 fails it). For the fuzz targets and tests of
// writers of XML; link VemoWellFormedXml.

#include <libxml/parser.h>

#include <string>

namespace vemo::fuzz {

inline bool WellFormedXml(const std::string& xml) {
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "text.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    const bool ok = doc != nullptr;
    xmlFreeDoc(doc);
    return ok;
}

}  // namespace vemo::fuzz
