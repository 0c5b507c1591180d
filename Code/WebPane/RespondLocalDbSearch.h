#pragma once
// CRespondLocalDbSearch: the module "Wq_LocalDbSearch" of the page bridge, the pages' view of
// the local library through the data middle layer (the user is the signed-in one at each
// request).
//
// Commands ("cmd"); failures are code 1 with an empty reply:
// - "getUserSyncroPath": {"UserSyncroPath": the sync folder followed by the user name}.
// - "getAllVun": [{"sVunGuid", "sVunName"}...] of the user's units ("[]" when unreachable).
// - "unitSearchTotal"/"noteSearchTotal": the decimal count; "unitSearch"/"noteSearch": the
//   page ("start", "count" as texts or numbers) of literature objects (24 members) or note
//   objects (13). All four need "conditionArr" as an array (else failure) of {"column",
//   "value" (a text, or [from, to] joined by a line feed), "relation"}; blank values are
//   dropped, and so are columns the data server's search does not know.
// - "onLiteratureQueryCategoryFullpath": {"sCategoryFullpath"} or {"sError": "Get Category
//   FullPath Failed!"}.
// - "onLinkJumpDefaultExplorer": opens an http or https link with the desktop's opener (no
//   parameters); any other link is refused and logged.
// - "onLiteratureJumpCategory", "onLiteratureJumpFulltext" ("literatureInfo"),
//   "onNoteJumpFulltext" ("noteInfo"): the host's callback with the four texts; failure
//   without the member.
// - anything else: success, empty reply.

#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "Code/WebPane/PageBridge.h"

namespace webpane {

class CRespondLocalDbSearch final : public IMessageRespond {
public:
    int Respond(const std::string& command, std::string& reply) override;
};

// The flat conditions (column, value, relation...) of a "conditionArr"; false when the
// member is missing or no array. `notes` picks the note search's columns.
bool ReadConditions(const rapidjson::Value& doc, bool notes, std::vector<std::wstring>& flat);

}  // namespace webpane
