#pragma once
// The XML item store of a record field (attachments "Adjunct", remarks "Remark").
//
// The document for prefix P: a root element "<P>Info" with the attribute LastID (the highest
// ID handed out so far) holding one element "<P>Data" per entry with the attributes ID (a
// positive integer), Title and Type (an unsigned number) and the entry's content as its text.
// Both elements are looked for at any depth. An empty document is
// <PInfo LastID="0"></PInfo>.
//
// Every operation works on a copy of the text and returns the new text; the caller stores it.
// Documents are built through the DOM, so titles and contents are escaped and read back as
// they were given. A text that is no XML, lacks the Info element, or cannot be edited comes
// back unchanged (Append on an empty input then gives empty text); nothing throws. IDs and
// LastID read outside the 32-bit range are clamped to it; missing ones count as 0.

#include <map>
#include <string>

namespace GridView {

struct SXmlDataItem {
    std::wstring Title;
    std::wstring Text;  // the element's content
    int Type = 0;
    bool operator==(const SXmlDataItem&) const = default;
};

// Entries by ID, ascending.
using XmlDataItems = std::map<int, SXmlDataItem>;

// Adds every "<prefix>Data" element of the text to `items` (the map is not emptied first; an
// ID already present keeps its first entry) and sets `lastId` from the Info element when
// there is one. 1 when the text was read, 0 when it is no XML.
int ParseXmlDataItems(const std::wstring& prefix, const std::wstring& xml, XmlDataItems& items, int& lastId);

// A new entry with ID LastID + 1 appended to the Info element (an empty input starts from the
// empty document); its ID is given through `newId` (left alone when nothing was added).
std::wstring AppendXmlDataItem(const std::wstring& prefix, const std::wstring& xml, const std::wstring& title,
                               const std::wstring& content, int type, int& newId);

// The entry with that ID replaced, or appended when there is none; LastID is raised to the ID
// when it was lower (and given through `lastId`, which is otherwise not written). An empty
// input gives empty text.
std::wstring UpdateXmlDataItem(const std::wstring& prefix, const std::wstring& xml, const std::wstring& title,
                               const std::wstring& content, int type, int id, int& lastId);

// The first entry with that ID removed. When it was LastID, LastID falls to the highest ID
// below it that still has an entry, or 0, and is given through `lastId`. An ID without an
// entry, or an empty input, gives the input back.
std::wstring DeleteXmlDataItem(const std::wstring& prefix, const std::wstring& xml, int id, int& lastId);

// <ContentInfo Title="title">content</ContentInfo>.
std::wstring MakeContentInfoXml(const std::wstring& content, const std::wstring& title);

}  // namespace GridView
