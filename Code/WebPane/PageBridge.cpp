/*
 * Answers queries from the archive's pages. HandlePageQuery checks where a query comes from,
 * splits it into module and command, and lets the factory pick a responder that lives for this
 * call alone; AnswerPageQuery turns the result into the engine's success or failure. The origin
 * check comes first, so a refused query neither builds a responder nor starts the data layer.
 */
#include "Code/WebPane/PageBridge.h"

#include <cctype>

#include "Code/WebPane/RespondLocalDbSearch.h"
#include "Code/WebPane/RespondWebSearch.h"
#include "Common/Log/CxLog.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Text/Unicode.h"

namespace webpane {
namespace {

constexpr char kCanceled[] = "The query has been canceled";

bool FromArchive(const std::string& url) {
    static const char kScheme[] = "lumio:";
    if (url.size() < sizeof kScheme - 1) return false;
    // sizeof counts the closing zero, so the loop compares the 6 characters of "lumio:". Only the
    // URL's side is lowered, so kScheme must stay lower case.
    for (size_t i = 0; i + 1 < sizeof kScheme; ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
    return true;
}

}  // namespace

std::unique_ptr<IMessageRespond> CMessageRespondFactory::CreateRespond(std::string, std::string module) {
    if (module == "Wq_WebSearch" || module == "Wq_WebLiterature") return std::make_unique<CRespondWebSearch>();
    if (module == "Wq_LocalDbSearch") return std::make_unique<CRespondLocalDbSearch>();
    return nullptr;
}

BridgeAnswer HandlePageQuery(const std::string& frameUrl, bool mainFrame, const std::string& request) {
    BridgeAnswer answer;
    if (!mainFrame || !FromArchive(frameUrl)) {
        const std::wstring origin = vemo::text::Utf8ToWide(frameUrl.substr(0, frameUrl.find_first_of("?#")));
        CXLOG_MSG(L"a query from %s%s is refused", origin.c_str(),
                  mainFrame ? L"" : L" (a sub-frame)");
        return answer;
    }
    // Splitting at the first colon leaves the JSON whole: Wq_WebSearch:{"a":1} gives the command
    // {"a":1}.
    const size_t colon = request.find(':');
    const std::string module = colon == std::string::npos ? request : request.substr(0, colon);
    const std::string command = colon == std::string::npos ? request : request.substr(colon + 1);
    // The responders need the data middle layer even before a page window built its handlers.
    static const bool ready = (InitializeDataLayerForQueries(), true);
    (void)ready;
    CMessageRespondFactory factory;
    std::unique_ptr<IMessageRespond> respond = factory.CreateRespond(frameUrl, module);
    if (!respond) return answer;
    answer.handled = true;
    answer.code = respond->Respond(command, answer.reply);
    return answer;
}

void AnswerPageQuery(vemo::platform::browser::Query& query) {
    BridgeAnswer a = HandlePageQuery(query.FrameUrl(), query.MainFrame(), query.Request());
    if (!a.handled) return query.Failure(-1, kCanceled);
    // Only 0 is success; a responder's failure still passes on its reply.
    if (a.code == 0) return query.Success(a.reply);
    query.Failure(a.code, a.reply);
}

void InitializeDataLayerForQueries() { ISwitchboard::Initialize(-1); }

}  // namespace webpane
