#pragma once
// CRespondWebSearch: the modules "Wq_WebSearch" and "Wq_WebLiterature" of the page bridge.
//
// Commands ("cmd"):
// - "getUser": {"user_id": the signed-in user} (the process's cached name, refreshed here).
// - "import": the records of "literatures" (at most kMaxPageRecords; not an array: failure 1)
//   go to the host's OnLiteratureImport with the flag "bCefDownload" == "1"; when the host
//   sets a non-zero result and the flag is 1 the reply is the records as the host left them
//   (the literature array of BuildLiteratureJson). Without a host callback they are dropped.
// - "startDownloadFile": "url" and "literatureInfo" {"sLiterGuid", "sTitle"} go to the
//   download manager when URL and GUID are given.
// - anything else: success, empty reply.
// The cached user name is refreshed whenever it is empty, and the command goes on with it.

#include <string>

#include "Code/WebPane/PageBridge.h"

namespace webpane {

class CRespondWebSearch final : public IMessageRespond {
public:
    int Respond(const std::string& command, std::string& reply) override;
    // Tests: forgets the cached user name, as at the start of the process.
    static void ResetCachedUserForTests();
};

}  // namespace webpane
