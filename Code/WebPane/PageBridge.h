#pragma once
// The page bridge: the retrieval pages' queries "module:json" answered by a responder.
//
// Contract:
// - A request splits at its first ":" into module name and command text (no colon: the whole
//   request is both). The module table, compared exactly: "Wq_WebSearch" and
//   "Wq_WebLiterature" go to CRespondWebSearch, "Wq_LocalDbSearch" to CRespondLocalDbSearch;
//   any other name is not handled (the query fails with -1 "The query has been canceled").
// - Only documents of the page archive's scheme ("lumio:") in the main frame of the page
//   window are answered; any other query fails with -1 "The query has been canceled" and
//   logs its origin without the query string.
// - A responder answers 0 with its reply (success) or a failure code with the reply as it
//   stood (failure). Responders and the factory live for one query.
// - Texts are UTF-8 (the engine's query channel carries UTF-8).
// Everything runs on the main thread, where the engine hands the queries over.

#include <memory>
#include <string>

#include "Platform/Browser/Browser.h"

namespace webpane {

class IMessageRespond {
public:
    virtual int Respond(const std::string& command, std::string& reply) = 0;
    virtual ~IMessageRespond() = default;
};

class IMessageRespondFactory {
public:
    virtual std::unique_ptr<IMessageRespond> CreateRespond(std::string url, std::string module) = 0;
    virtual ~IMessageRespondFactory() = default;
};

class CMessageRespondFactory final : public IMessageRespondFactory {
public:
    std::unique_ptr<IMessageRespond> CreateRespond(std::string url, std::string module) override;
};

// The outcome of one query: handled false means "not handled" (-1, canceled).
struct BridgeAnswer {
    bool handled = false;
    int code = 0;
    std::string reply;
};

// The query operation: origin check, split, responder, answer.
BridgeAnswer HandlePageQuery(const std::string& frameUrl, bool mainFrame, const std::string& request);

// Answers an engine query of the page window through HandlePageQuery.
void AnswerPageQuery(vemo::platform::browser::Query& query);

// Called whenever a page window's query handlers are built: counts one more use of the data
// middle layer (never released), as the handler set of every client does.
void InitializeDataLayerForQueries();

}  // namespace webpane
