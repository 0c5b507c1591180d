/*
 * Writes and reads the XML that carries notes, citations and save paths between the bridge, the
 * worker and the add-in. The readers pass their text through Load, which turns down document types
 * and malformed XML, and then walk the resulting tree. ReadReportData mirrors BuildReportDataXml:
 * sections hold units, units hold note ids, and the maps on both sides are ordered by Utf16Less.
 * ReadReportData and ReadNoteList fill a local result and move it out only on success, so a failed
 * read leaves the caller's object as it was.
 */
#include "Common/WordJob/ReportData.h"

#include "Common/WordJob/CommandProtocol.h"

#include <cstdint>

#include "Platform/Text/Unicode.h"
#include "Platform/Xml/XmlDom.h"

namespace docbridge {

namespace {

struct SectionName {
    const wchar_t* label;
    const wchar_t* element;
};
// Ties each label to its element name. BuildReportDataXml skips a label that is not listed here,
// so a new label needs a row in this table as well as in kReportLabels.
constexpr SectionName kSections[] = {
    {L"国内发展现状", L"DomesticDevelopStatus"},
    {L"国外发展现状", L"ForeignDevelopStatus"},
    {L"背景及意义", L"BackGroundsAndSignificance"},
};

// The declaration test runs before the parser sees the text. Null covers every kind of failure, so
// callers cannot tell a refused text from a malformed one.
IXMLDOMDocumentPtr Load(const std::wstring& text) {
    if (DeclaresDocumentType(text)) return nullptr;
    IXMLDOMDocumentPtr doc = IXMLDOMDocument::Create();
    if (!doc || doc->loadXML(text) != VARIANT_TRUE) return nullptr;
    return doc;
}

bool HasElement(const std::wstring& text, const wchar_t* name) {
    IXMLDOMDocumentPtr doc = Load(text);
    return doc && doc->selectSingleNode(std::wstring(L".//") + name) != nullptr;
}

// Takes the text of every child whatever its node type; the rule that only elements may appear is
// applied one level up, in ReadReportItems. The texts are added behind those already in the
// vector.
bool ReadChildTexts(std::vector<std::wstring>& texts, const IXMLDOMNodePtr& node) {
    IXMLDOMNodeListPtr children = node->childNodes();
    if (!children) return false;
    for (long i = 0; i < children->length(); ++i)
        if (IXMLDOMNodePtr child = children->item(i)) texts.push_back(child->text());
    return true;
}

// Items read before a failure stay in the map, which is why ReadReportData passes a local one.
// When two items have the same id, the later one replaces the earlier.
bool ReadReportItems(ItemTexts& items, const IXMLDOMNodePtr& section) {
    IXMLDOMNodeListPtr children = section->childNodes();
    if (!children) return false;
    for (long i = 0; i < children->length(); ++i) {
        IXMLDOMNodePtr item = children->item(i);
        if (!item || item->nodeType() != NODE_ELEMENT) return false;
        std::vector<std::wstring> texts;
        if (!ReadChildTexts(texts, item)) return false;
        items[item->getAttribute(L"id")] = std::move(texts);
    }
    return true;
}

}  // namespace

// Decides the order of the sections and units in the written XML, so a change here changes the
// output. U+20000 splits into D840 DC00 and therefore sorts before U+FF08, although its code point
// is higher.
bool Utf16Less::operator()(const std::wstring& a, const std::wstring& b) const {
    // Characters beyond the basic plane are surrogate pairs in UTF-16, which sort below
    // U+E000 to U+FFFF: compare their units one by one.
    auto units = [](wchar_t c, char16_t* out) -> int {
        const auto v = static_cast<std::uint32_t>(c);
        if (v < 0x10000) {
            out[0] = static_cast<char16_t>(v);
            return 1;
        }
        out[0] = static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10));
        out[1] = static_cast<char16_t>(0xDC00 + ((v - 0x10000) & 0x3FF));
        return 2;
    };
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Equal characters have equal units, so only the first difference needs splitting.
        if (a[i] == b[i]) continue;
        char16_t ua[2], ub[2];
        const int na = units(a[i], ua), nb = units(b[i], ub);
        for (int k = 0; k < na && k < nb; ++k)
            if (ua[k] != ub[k]) return ua[k] < ub[k];
        // Reached only when a lone surrogate equals the first unit of the other side's pair; the
        // shorter one then sorts first.
        return na < nb;
    }
    return a.size() < b.size();
}

// Goes through the maps in their own order, so the same input gives the same order of elements. An
// empty string means that the document or one of its nodes could not be made; no partial XML is
// returned.
std::wstring BuildReportDataXml(const ReportSections& sections) {
    IXMLDOMDocumentPtr doc = IXMLDOMDocument::Create();
    if (!doc) return {};
    IXMLDOMElementPtr operations = doc->createElement(L"WordOperations");
    if (!operations || !doc->appendChild(operations)) return {};
    IXMLDOMElementPtr reports = doc->createElement(L"ProposalSmiths");
    if (!reports || !operations->appendChild(reports)) return {};
    for (const auto& [label, units] : sections) {
        const wchar_t* element = nullptr;
        for (const auto& s : kSections)
            if (label == s.label) element = s.element;
        // An unknown label drops its whole section, units and notes included, without failing the
        // build.
        if (!element) continue;
        IXMLDOMElementPtr section = doc->createElement(element);
        if (!section) return {};
        section->setAttribute(L"ShowLabel", label);
        reports->appendChild(section);
        for (const auto& [unit, notes] : units) {
            IXMLDOMElementPtr vun = doc->createElement(L"VunUuid");
            if (!vun) return {};
            vun->setAttribute(L"id", unit);
            section->appendChild(vun);
            for (const std::wstring& note : notes) {
                IXMLDOMElementPtr id = doc->createElement(L"NoteId");
                if (!id) return {};
                id->put_text(note);
                vun->appendChild(id);
            }
        }
    }
    return doc->xml();
}

bool HasWordOperations(const std::wstring& dataText) { return HasElement(dataText, L"WordOperations"); }
bool HasNoteId(const std::wstring& dataText) { return HasElement(dataText, L"NoteId"); }
bool IsWellFormedXml(const std::wstring& dataText) { return Load(dataText) != nullptr; }

bool ReadReportData(ReportData& data, const std::wstring& dataText) {
    IXMLDOMDocumentPtr doc = Load(dataText);
    if (!doc) return false;
    // The element is searched at any depth, so its parent's name is not checked here;
    // HasWordOperations tests for that one.
    IXMLDOMNodePtr reports = doc->selectSingleNode(L".//ProposalSmiths");
    if (!reports) return false;
    IXMLDOMNodeListPtr sections = reports->childNodes();
    if (!sections) return false;
    ReportData read;
    for (long i = 0; i < sections->length(); ++i) {
        IXMLDOMNodePtr section = sections->item(i);
        // Comments or text between the sections fail the read too, because only element nodes are
        // accepted.
        if (!section || section->nodeType() != NODE_ELEMENT) return false;
        ItemTexts items;
        if (!ReadReportItems(items, section)) return false;
        // The assignment replaces a section of the same label as a whole; the units of the two are
        // not merged.
        read[section->getAttribute(L"ShowLabel")] = std::move(items);
    }
    data = std::move(read);
    return true;
}

bool ReadNoteList(NoteList& notes, const std::wstring& dataText) {
    IXMLDOMDocumentPtr doc = Load(dataText);
    if (!doc) return false;
    IXMLDOMElementPtr root = doc->documentElement();
    if (!root) return false;
    NoteList read;
    // Adds one entry per unit to a vector, so repeated ids stay separate entries, unlike in the
    // maps of ReadReportData. A unit without notes gets an empty list.
    const auto readUnit = [&read](const IXMLDOMNodePtr& unit) {
        std::vector<std::wstring> ids;
        if (IXMLDOMNodeListPtr list = unit->selectNodes(L"NoteId"))
            for (long i = 0; i < list->length(); ++i) ids.push_back(list->item(i)->text());
        read.emplace_back(unit->getAttribute(L"id"), std::move(ids));
    };
    if (root->nodeName() == L"VunUuid") {
        readUnit(root);
    } else if (IXMLDOMNodeListPtr units = root->selectNodes(L"VunUuid")) {
        for (long i = 0; i < units->length(); ++i) readUnit(units->item(i));
    }
    notes = std::move(read);
    return true;
}

std::wstring BuildCitationRequest(const std::wstring& unit, const std::wstring& doi) {
    IXMLDOMDocumentPtr doc = IXMLDOMDocument::Create();
    if (!doc) return {};
    IXMLDOMElementPtr vun = doc->createElement(L"VunUuid");
    IXMLDOMElementPtr id = doc->createElement(L"DOI");
    // The steps run left to right and stop at the first failure, so a half-built request is never
    // returned.
    if (!vun || !id || !doc->appendChild(vun) || !vun->setAttribute(L"id", unit) || !id->put_text(doi) ||
        !vun->appendChild(id))
        return {};
    // Serialises the element rather than the document, so the text starts with the element itself.
    return vun->xml();
}

bool ReadSaveAsPaths(const std::wstring& dataText, std::wstring* source, std::wstring* target) {
    // Both paths are cleared first, so after a failed read neither keeps an old value.
    source->clear();
    target->clear();
    IXMLDOMDocumentPtr doc = Load(dataText);
    if (!doc) return false;
    // The query starts at the document, so "SaveAsDocs" has to be the root element.
    if (IXMLDOMNodePtr node = doc->selectSingleNode(L"SaveAsDocs/SaveSrcPath")) *source = node->text();
    if (IXMLDOMNodePtr node = doc->selectSingleNode(L"SaveAsDocs/SaveDstPath")) *target = node->text();
    return true;
}

}  // namespace docbridge
