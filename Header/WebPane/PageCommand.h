#pragma once
// A test entry of library WebPane: one retrieval-page request handed to the host's callback
// (webpane_dll::ICallback) on the caller's thread, as the page's request would be.
//
// The request is a JSON object with "command" ("import", "onLiteratureJumpCategory",
// "onLiteratureJumpFulltext", "onNoteJumpFulltext") and its fields: "literatures" (an array of
// records keyed by their field names, sTitle, sAuthors, ...) and "bCefDownload" for the
// import, "literatureInfo" or "noteInfo" (sVunGuid, sCategoryGuid or sNoteGuid, sLiterGuid,
// sTitle) for the jumps. Missing texts are empty; a text longer than kMaxPageText, more than
// kMaxPageRecords records or a request over kMaxPageRequest bytes is refused. Answers 0 when
// the callback was called (the import's result in *importResult), -1 for a request that
// cannot be read, -2 for an unknown command, -3 without a callback.

#include <cstddef>
#include <string>

#include "Header/WebPane/IWebPane.h"

namespace webpane_dll {

constexpr size_t kMaxPageRequest = 4 << 20, kMaxPageRecords = 1000, kMaxPageText = 65536;

WEBPANE_API int RunPageCommand(const std::string& json, int* importResult = nullptr);

}  // namespace webpane_dll
