#pragma once
// The JSON forms of the web API as written into request bodies: one writer per record kind,
// the list wrappers of the batch bodies and the literature-with-context body. Writers fill a
// wide property tree whose every value is text (numbers as their decimal text); the tree is
// rendered by PtreeToJsonText in the property tree's pretty layout.

#include <memory>
#include <string>
#include <vector>

#include <boost/property_tree/ptree.hpp>

#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"

using WTree = boost::property_tree::wptree;

// 32 upper-case hexadecimal digits of a new random GUID; empty when none can be made.
std::wstring NewGuidText();
// The local time as "%Y-%m-%d %H:%M:%S".
std::wstring LocalTimeText();

// The tree as JSON: four-space indents, every leaf a string, "/" as "\/", the short escapes,
// other characters below 32 or above 255 as "\uXXXX" (upper-case digits), characters above
// U+FFFF as their two surrogate escapes. A node with both a value and children, or a root with
// a value, throws json_parser_error("ptree contains data that cannot be represented in JSON
// format").
std::wstring PtreeToJsonText(const WTree& tree);
// The same, as the UTF-8 bytes that are sent.
std::string PtreeToJsonUtf8(const WTree& tree);
// The body of a batch write: the text from the first "[" through the last "]" (the list under
// the root's one key); the whole text when it holds no "[".
std::string BatchArrayText(const std::string& json);

// Single records; each puts the keys of its form into `node` and returns 0.
int VunToJson(const std::shared_ptr<SVunInfo>& vun, WTree& node);
int LiterFolderToJson(const std::shared_ptr<SLiteratureFolder>& folder, WTree& node);
// Gives an empty link id a new GUID, in the caller's record.
int CategoryLiteraToJson(const std::shared_ptr<SCategoryLiteraInfo>& link, WTree& node);
int NoteLableToJson(const std::shared_ptr<SLabelInfo>& label, WTree& node);
int AdjunctInfoToJson(const std::shared_ptr<SAdjunctInfo>& adjunct, WTree& node);
// Gives an empty literature GUID a new GUID, in the caller's record.
int LiteratureToJson(const std::shared_ptr<SLiteratureInfo>& literature, WTree& node);
int LiteraReadToJson(const std::shared_ptr<SLiteratureRelate>& relate, WTree& node);
int NoteToJson(const std::shared_ptr<SNoteInfo>& note, WTree& node);
// Fills an empty reply id (new GUID), creation and local modification time (local time).
int NoteReplyToJson(const std::shared_ptr<SNoteReply>& reply, WTree& node);

// Batch bodies: the element forms in vector order as an array under the root key; an empty
// vector gives the key an empty node (rendered as an empty string).
int VunListToJson(const std::vector<std::shared_ptr<SVunInfo>>& vuns, WTree& root);                    // "VunList"
int LiterFolderListToJson(const std::vector<std::shared_ptr<SLiteratureFolder>>& folders, WTree& root);  // "FolderInfo"
int CategoryLiteraListToJson(const std::vector<std::shared_ptr<SCategoryLiteraInfo>>& links,
                             WTree& root);                                                     // "categoryLiteraList"
int NoteLableListToJson(const std::vector<std::shared_ptr<SLabelInfo>>& labels, WTree& root);  // "LableNoteInfo"
int LiteratureListToJson(const std::vector<std::shared_ptr<SLiteratureInfo>>& list, WTree& root);  // "LiteratureList"
int LiteraReadListToJson(const std::vector<std::shared_ptr<SLiteratureRelate>>& list,
                         WTree& root);                                                   // "Literis_readInfo"
int NoteListToJson(const std::vector<std::shared_ptr<SNoteInfo>>& notes, WTree& root);  // "NoteInfo"
// "LiteraInfo", "LiteraReadInfo", "CategoryLitera".
int LiteratureContextToJson(const std::shared_ptr<SLiteratureInfo>& literature,
                            const std::shared_ptr<SLiteratureRelate>& relate,
                            const std::shared_ptr<SCategoryLiteraInfo>& link, WTree& root);
