#pragma once
// The XML item store of a record field (attachments "Adjunct", remarks "Remark"): a root
// element named by the prefix and "Info" with the attribute LastID, holding one element per
// item named by the prefix and "Data" with the attributes ID, Title and Type and the item's
// text as its content. Reading only.

#include <map>
#include <string>
#include <tuple>

namespace GridView {

// (title, text content, type) by item ID.
using XmlDataItems = std::map<int, std::tuple<std::wstring, std::wstring, int>>;

// Adds every "<prefix>Data" element of the text to `items` (ordered by ID; the map is not
// emptied first) and sets `lastId` from the "<prefix>Info" element when there is one. 1 when
// the text parsed, else 0.
int LoadXmlDataItems(const std::wstring& prefix, const std::wstring& xml, XmlDataItems& items, int& lastId);

}  // namespace GridView
