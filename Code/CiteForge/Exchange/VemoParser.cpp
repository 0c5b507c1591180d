/*
 * Reads and writes literature records as child elements of a VEMONOTE element in XML. One table,
 * kFields, drives both directions: SetField looks an element's name up in it to fill a record, and
 * ExportText walks it in order to write one. ReadRecords takes a whole text and ReadRecordElements
 * a part of one; both hand each record element to ReadRecord, which copies the fields, converts
 * type and degree in AfterRead, then accepts or rejects the record. ExportText appends to the
 * VEMONOTE element of an existing text or builds a new document, and returns the resulting XML.
 */
#include "Code/CiteForge/Exchange/VemoParser.h"

#include "Code/CiteForge/Exchange/ExchangeText.h"
#include "Platform/Xml/XmlDom.h"

using namespace citeforge::exchange;

namespace {

// What SetField does with a non-empty value: Replace overwrites, so the last of several equal
// elements wins; IfEmpty fills the field only while it is still empty; Not marks an element that
// is written but ignored on reading.
enum class ERead { Replace, IfEmpty, Not };

// Two rows may share a field, as Keyword and EKeyword do: export writes the value under both
// names, and on reading Keyword wins whichever of the two comes first.
struct SField {
    const wchar_t* element;
    std::wstring SLiteratureInfo::*field;
    // False for elements that are accepted on reading but not exported.
    bool written;
    ERead read;
};

// In the order written.
const SField kFields[] = {
    {L"Title", &SLiteratureInfo::sTitle, true, ERead::Replace},
    {L"ETitle", &SLiteratureInfo::sETitle, true, ERead::Replace},
    {L"Author", &SLiteratureInfo::sAuthors, true, ERead::Replace},
    {L"EAuthor", &SLiteratureInfo::sEAuthor, true, ERead::Replace},
    {L"DOI", &SLiteratureInfo::sDOI, true, ERead::Replace},
    {L"PubTime", &SLiteratureInfo::sPubTime, true, ERead::Replace},
    {L"Source", &SLiteratureInfo::sSource, true, ERead::Replace},
    {L"ESource", &SLiteratureInfo::sMediaEn, true, ERead::Replace},
    {L"Keyword", &SLiteratureInfo::sKeyWord, true, ERead::Replace},
    {L"EKeyword", &SLiteratureInfo::sKeyWord, true, ERead::IfEmpty},
    {L"Summary", &SLiteratureInfo::sSummary, true, ERead::Replace},
    {L"ESummary", &SLiteratureInfo::sSummary, true, ERead::IfEmpty},
    {L"Link", &SLiteratureInfo::sLink, true, ERead::Replace},
    {L"Year", &SLiteratureInfo::sYear, true, ERead::Replace},
    {L"Period", &SLiteratureInfo::sPeriod, true, ERead::Replace},
    {L"Roll", &SLiteratureInfo::sVolume, true, ERead::Replace},
    {L"PageCount", &SLiteratureInfo::sPageCount, true, ERead::Replace},
    {L"Page", &SLiteratureInfo::sPage, true, ERead::Replace},
    {L"SrcDatabase", &SLiteratureInfo::sType, true, ERead::Replace},
    {L"DataType", &SLiteratureInfo::sStyle, true, ERead::Replace},
    {L"City", &SLiteratureInfo::sCity, true, ERead::Replace},
    {L"Teacher", &SLiteratureInfo::sTeacher, true, ERead::Replace},
    {L"Degree", &SLiteratureInfo::sDegree, true, ERead::Replace},
    {L"Organ", &SLiteratureInfo::sSchool, true, ERead::Replace},
    {L"ISSN", &SLiteratureInfo::sISSN, true, ERead::Replace},
    // Fields of the record the file carries beyond the first table, so that a record goes out
    // and comes back whole; readers that do not know them pass them over.
    {L"Publisher", &SLiteratureInfo::sPublisher, true, ERead::Replace},
    {L"PubLocate", &SLiteratureInfo::sPubLocate, true, ERead::Replace},
    {L"Language", &SLiteratureInfo::sLCID, true, ERead::Replace},
    {L"FilePath", &SLiteratureInfo::sPath, true, ERead::Not},
    {L"Notes", &SLiteratureInfo::sMedia, false, ERead::Replace},
    {L"LiteraGuid", &SLiteratureInfo::sLiterGuid, false, ERead::Replace},
};

// (type code, DataType), first match wins both ways. Collections and reports have
// DataTypes of their own ("13", "10"), so they are not read back as books and articles.
const struct {
    // Both columns hold small numbers that overlap, so the direction matters: code "5" is DataType
    // "1", while DataType "5" is code "1".
    const wchar_t* code;
    const wchar_t* dataType;
} kDataTypes[] = {
    {L"1", L"5"}, {L"2", L"13"}, {L"3", L"2"},  {L"4", L"3"},   {L"5", L"1"},   {L"6", L"8"},
    {L"7", L"7"}, {L"8", L"62"}, {L"9", L"4"},  {L"10", L"10"}, {L"11", L"60"}, {L"12", L"6"},
};

// The text without the byte-order mark that loaded text keeps.
const wchar_t* WithoutMark(const std::wstring& text) {
    // The pointer points into the argument, so the string must outlive its use.
    return !text.empty() && text[0] == 0xFEFF ? text.c_str() + 1 : text.c_str();
}

// What every text holding a "VEMONOTE" element has: markup first, and the name somewhere.
// Saves parsing texts of other formats as XML.
bool MayHoldVemonote(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == 0xFEFF || text[i] == L' ' || text[i] == L'\t' || text[i] == L'\r' ||
                               text[i] == L'\n')) {
        ++i;
    }
    return i < text.size() && text[i] == L'<' && text.find(L"VEMONOTE", i) != std::wstring::npos;
}

// The file name of a path of either separator.
std::wstring FileNameOf(const std::wstring& path) {
    size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// Loading turned the CR LF of the layout between elements into LF; give it back, so that
// the records already there and the ones appended share one layout.
void RestoreLineEnds(const IXMLDOMNodePtr& node) {
    for (auto c = node->firstChild(); c; c = c->nextSibling()) {
        if (c->nodeType() == NODE_ELEMENT) {
            RestoreLineEnds(c);
        } else if (c->nodeType() == NODE_TEXT) {
            std::wstring v = c->nodeValue();
            // Text with visible characters is a field's value and stays as it is; only white space
            // holding a line feed is layout.
            if (!Trim(v).empty() || v.find(L'\n') == std::wstring::npos) continue;
            std::wstring crlf;
            for (wchar_t ch : v) {
                // A line feed that already follows a carriage return gets no second one: "\n\t"
                // becomes "\r\n\t", and "\r\n\t" stays.
                if (ch == L'\n' && (crlf.empty() || crlf.back() != L'\r')) crlf += L'\r';
                crlf += ch;
            }
            c->put_nodeValue(crlf);
        }
    }
}

// A null name accepts any element. Names are compared exactly, case included, unlike the field
// names in SetField.
IXMLDOMNodePtr FirstChildElement(const IXMLDOMNodePtr& parent, const wchar_t* name) {
    for (auto c = parent->firstChild(); c; c = c->nextSibling()) {
        if (c->nodeType() == NODE_ELEMENT && (!name || c->nodeName() == name)) return c;
    }
    return nullptr;
}

IXMLDOMNodePtr NextSiblingElement(const IXMLDOMNodePtr& node) {
    for (auto c = node->nextSibling(); c; c = c->nextSibling()) {
        if (c->nodeType() == NODE_ELEMENT) return c;
    }
    return nullptr;
}

}  // namespace

bool VemoParser::IsMyFormat(const std::wstring& text) {
    // This test also passes markup that merely mentions the name, say in a comment, so the parse
    // below decides.
    if (!MayHoldVemonote(text)) return false;
    auto doc = CreateDOMDocument();
    if (!doc || doc->loadXML(WithoutMark(text)) != VARIANT_TRUE) return false;
    return doc->selectSingleNode(L".//VEMONOTE") != nullptr;
}

void VemoParser::ReadRecords(const std::wstring& text, SReferenceReadResult& result) {
    IXMLDOMNodePtr record;
    auto doc = CreateDOMDocument();
    if (doc && doc->loadXML(WithoutMark(text)) == VARIANT_TRUE) {
        if (auto root = doc->documentElement()) {
            // VEMONOTE may lie below the root, or be the root itself as ExportText writes it. In
            // the second case the root's first child element is taken as a record whatever its
            // name.
            if (auto records = FirstChildElement(root, L"VEMONOTE")) {
                record = FirstChildElement(records, L"DATA");
            } else {
                record = FirstChildElement(root, nullptr);
            }
        }
    }
    int32_t found = 0;
    // The body runs once even without a record: a text that fails to parse, or has no record
    // element, reaches ReadRecord as null with the refusal Unreadable, so the failure can be
    // reported instead of passing as an empty result.
    do {
        ReadRecord(record.get(), ++found, record ? EReferenceRejection::NoTitle : EReferenceRejection::Unreadable,
                   result);
        record = record ? NextSiblingElement(record) : nullptr;
    } while (record);
}

// The part must be a well-formed document of its own, with one root around the record elements.
// False means it did not load and nothing was added to the result; a part without records still
// gives true.
bool VemoParser::ReadRecordElements(const std::wstring& part, bool* beforeFirst, SReferenceReadResult& result) {
    auto doc = CreateDOMDocument();
    if (!doc || doc->loadXML(part.c_str()) != VARIANT_TRUE) return false;
    auto root = doc->documentElement();
    if (!root) return false;
    int32_t found = 0;
    for (auto record = FirstChildElement(root, nullptr); record; record = NextSiblingElement(record)) {
        // The caller's flag carries over from part to part: while it is true, elements ahead of
        // the first DATA are skipped and not counted. From then on, or with a null pointer, an
        // element of any name is a record, which matches how ReadRecords steps through siblings.
        if (beforeFirst && *beforeFirst) {
            if (record->nodeName() != L"DATA") continue;
            *beforeFirst = false;
        }
        ReadRecord(record.get(), ++found, EReferenceRejection::NoTitle, result);
    }
    return true;
}

void VemoParser::ReadRecord(const IXMLDOMNode* data, int32_t number, EReferenceRejection refusal,
                            SReferenceReadResult& result) {
    auto rec = std::make_shared<SLiteratureInfo>();
    rec->sLCID.clear();
    rec->nMask = -1;
    rec->nMask2 = -1;
    // The length is that of the element's markup, tags included, and is checked before any field
    // is copied; the rejection therefore carries an empty record.
    if (data && data->xml().size() > kMaxReferenceRecordChars) {
        RejectRecord(result, number, 0, EReferenceRejection::RecordTooLong, SLiteratureInfo());
        return;
    }
    ReadDataElement(data, *rec);
    // Runs before the checks, so that they see the converted type and degree.
    AfterRead(*rec);
    if (HasTooLongField(*rec)) {
        RejectRecord(result, number, 0, EReferenceRejection::FieldTooLong, *rec);
    } else if (FinishRecord(*rec)) {
        result.vecLiterature.push_back(std::move(rec));
    } else {
        RejectRecord(result, number, 0, refusal, *rec);
    }
}

void VemoParser::ReadDataElement(const IXMLDOMNode* data, SLiteratureInfo& rec) {
    if (!data) return;
    for (auto c = data->firstChild(); c; c = c->nextSibling()) {
        if (c->nodeType() == NODE_ELEMENT) SetField(c->nodeName(), c->text(), rec);
    }
}

void VemoParser::AfterRead(SLiteratureInfo& rec) {
    // Input and output are the same string, which works because the search returns right after
    // assigning. If it went on, DataType "5" would become code "1" and then match the row of
    // DataType "1" and end as "5". A DataType not in the table stays unchanged.
    CodeFromDataType(rec.sStyle, rec.sStyle);
    if (EqualsNoCase(rec.sDegree, L"M")) {
        rec.sDegree = L"硕士";
    } else if (EqualsNoCase(rec.sDegree, L"D")) {
        rec.sDegree = L"博士";
    }
}

void VemoParser::SetField(const std::wstring& tag, const std::wstring& value, SLiteratureInfo& rec) {
    // An empty element never clears a value read earlier.
    if (tag.empty() || value.empty()) return;
    for (const auto& f : kFields) {
        if (!EqualsNoCase(tag, f.element)) continue;
        if (f.read == ERead::Replace || (f.read == ERead::IfEmpty && (rec.*f.field).empty())) rec.*f.field = value;
        return;
    }
}

// When the code is not listed, dataType keeps what it held; ExportText passes an empty string and
// so writes no DataType element.
bool VemoParser::DataTypeFromCode(const std::wstring& code, std::wstring& dataType) {
    for (const auto& t : kDataTypes) {
        if (EqualsNoCase(code, t.code)) {
            dataType = t.dataType;
            return true;
        }
    }
    return false;
}

bool VemoParser::CodeFromDataType(const std::wstring& dataType, std::wstring& code) {
    for (const auto& t : kDataTypes) {
        if (EqualsNoCase(dataType, t.dataType)) {
            code = t.code;
            return true;
        }
    }
    return false;
}

std::wstring VemoParser::ExportText(const std::vector<std::shared_ptr<SLiteratureInfo>>& records,
                                    const std::wstring& existing) {
    auto doc = CreateDOMDocument();
    if (!doc) return existing;
    IXMLDOMNodePtr root;
    if (!existing.empty()) {
        // Must be set before loading, or the white space between the earlier records would be lost
        // and their layout with it.
        doc->put_preserveWhiteSpace(true);
        if (doc->loadXML(WithoutMark(existing)) == VARIANT_TRUE) root = doc->selectSingleNode(L".//VEMONOTE");
    }
    if (root) {
        // The closing line break of the earlier records: the new ones follow them directly.
        auto last = root->lastChild();
        if (last && last->nodeType() == NODE_TEXT && Trim(last->nodeValue()).empty()) root->removeChild(last);
        RestoreLineEnds(root);
    } else {
        // Starts afresh because the first document may already hold a root element of another
        // format, and XML allows just one.
        doc = CreateDOMDocument();
        if (!doc) return existing;
        doc->appendChild(doc->createProcessingInstruction(L"xml", L"version='1.0' encoding='utf-8'"));
        root = doc->appendChild(doc->createElement(L"VEMONOTE"));
        if (!root) return existing;
    }
    for (const auto& p : records) {
        if (!p) continue;
        const SLiteratureInfo& r = *p;
        std::wstring dataType;
        DataTypeFromCode(r.sStyle, dataType);
        auto data = doc->createElement(L"DATA");
        if (!data) continue;
        root->appendChild(doc->createTextNode(L"\r\n\t"));
        root->appendChild(data);
        for (const auto& f : kFields) {
            if (!f.written) continue;
            std::wstring value = r.*f.field;
            if (f.field == &SLiteratureInfo::sStyle) value = dataType;
            // The directory is dropped: "C:\refs\a.pdf" goes out as "a.pdf". A path ending in a
            // separator gives an empty name, which is why the test for empty values comes after
            // this.
            if (f.field == &SLiteratureInfo::sPath) value = FileNameOf(value);
            if (value.empty()) continue;
            auto element = doc->createElement(f.element);
            if (!element) continue;
            data->appendChild(doc->createTextNode(L"\r\n\t\t"));
            // As a text node the value needs no escaping here; "&" and "<" are escaped when the
            // document is turned into text.
            element->appendChild(doc->createTextNode(value));
            data->appendChild(element);
        }
        data->appendChild(doc->createTextNode(L"\r\n\t"));
    }
    root->appendChild(doc->createTextNode(L"\r\n"));
    return doc->xml();
}
