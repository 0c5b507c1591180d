#pragma once
// The report data of the thesis-proposal commands: written by the bridge from the user's
// labelled notes of one learning unit, read back by the worker.
//
// The XML: "WordOperations" / "ProposalSmiths" / one section element per label that has notes
// ("国内发展现状" DomesticDevelopStatus, "国外发展现状" ForeignDevelopStatus, "背景及意义"
// BackGroundsAndSignificance, attribute "ShowLabel" the label) / "VunUuid" (attribute "id"
// the unit's GUID) / "NoteId" (text: a note's GUID). Labels and unit ids are ordered by their
// UTF-16 code units; note ids keep the order they are given in.
//
// Readers: a text that is not well-formed XML, or that declares a document type or entities,
// reads as nothing (false). A section or item position holding a node that is no element
// fails the whole read; a section without "ShowLabel" or an item without "id" is read under
// the empty key.

#include <map>
#include <string>
#include <vector>

namespace docbridge {

// Plain comparison of UTF-16 code units (a shorter prefix first).
struct Utf16Less {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};

using ItemTexts = std::map<std::wstring, std::vector<std::wstring>, Utf16Less>;
// Label -> unit GUID -> note ids: the writer's input and the reader's output.
using ReportSections = std::map<std::wstring, ItemTexts, Utf16Less>;
using ReportData = ReportSections;

// The three labels of the report, in the order of the skin's strings 40092 to 40094.
inline constexpr const wchar_t* kReportLabels[] = {L"国内发展现状", L"国外发展现状", L"背景及意义"};

// The report-data XML; sections of other labels are left out. Empty when it cannot be built.
std::wstring BuildReportDataXml(const ReportSections& sections);

// Whether an element of that name stands at any depth.
bool HasWordOperations(const std::wstring& dataText);
bool HasNoteId(const std::wstring& dataText);
// Whether the text is one well-formed XML document.
bool IsWellFormedXml(const std::wstring& dataText);
// The sections of the first "ProposalSmiths" element (a later section of the same label
// replaces an earlier one).
bool ReadReportData(ReportData& data, const std::wstring& dataText);

// The notes of "InsertNotes": an optional root "VunUuids" holding "VunUuid" elements (attribute
// "id": the unit's GUID), each holding "NoteId" elements (text: a note's GUID); a root that is
// itself a "VunUuid" reads the same. Units and notes in document order; false when the text is
// not well-formed XML (or declares a document type).
using NoteList = std::vector<std::pair<std::wstring, std::vector<std::wstring>>>;
bool ReadNoteList(NoteList& notes, const std::wstring& dataText);

// The add-in's request to cite one record: <VunUuid id="UNIT"><DOI>DOI</DOI></VunUuid>, without
// declaration, the values escaped as XML requires. Empty when it cannot be built.
std::wstring BuildCitationRequest(const std::wstring& unit, const std::wstring& doi);

// The paths of "SaveAsWord": the texts of "SaveAsDocs"/"SaveSrcPath" and "SaveDstPath", each
// empty when missing; false when the text is not well-formed XML.
bool ReadSaveAsPaths(const std::wstring& dataText, std::wstring* source, std::wstring* target);

}  // namespace docbridge
