#include "Code/WebPane/RespondWebSearch.h"

#include "Code/WebPane/DownloadManager.h"
#include "Code/WebPane/HostCallback.h"
#include "Code/WebPane/PageJson.h"
#include "Code/WebPane/RetrieveImpl.h"
#include "Common/Log/CxLog.h"
#include "Header/Switchboard/ZySysUser.h"

namespace webpane {
namespace {

std::wstring& CachedUser() {
    static std::wstring user;
    return user;
}

using Field = std::wstring SLiteratureInfo::*;
// The page's members of an imported record and the fields they fill.
const std::pair<const char*, Field> kImportFields[] = {
    {"sTitle", &SLiteratureInfo::sTitle},
    {"sAuthors", &SLiteratureInfo::sAuthors},
    {"sSource", &SLiteratureInfo::sSource},
    {"sPubTime", &SLiteratureInfo::sPubTime},
    {"sYear", &SLiteratureInfo::sYear},
    {"sDOI", &SLiteratureInfo::sDOI},
    {"sISSN", &SLiteratureInfo::sISSN},
    {"sPage", &SLiteratureInfo::sPage},
    {"sPageCount", &SLiteratureInfo::sPageCount},
    {"sPeriod", &SLiteratureInfo::sPeriod},
    {"sKeyWord", &SLiteratureInfo::sKeyWord},
    {"sSummary", &SLiteratureInfo::sSummary},
    {"sPublisher", &SLiteratureInfo::sPublisher},
    {"sPubLocate", &SLiteratureInfo::sPubLocate},
    {"sSchool", &SLiteratureInfo::sSchool},
    {"sPublicationDate", &SLiteratureInfo::sPublicationDate},
    {"sFileName", &SLiteratureInfo::sFileName},
    {"sReferenceNum", &SLiteratureInfo::sReferenceNum},
    {"sLink", &SLiteratureInfo::sLink},
    {"sStyle", &SLiteratureInfo::sStyle},
    {"sType", &SLiteratureInfo::sType},
};

std::shared_ptr<SLiteratureInfo> RecordOf(const rapidjson::Value& item) {
    auto r = std::make_shared<SLiteratureInfo>();
    for (const auto& [name, field] : kImportFields) (*r).*field = GetJsonString(item, name);
    r->sMedia = r->sSource;
    return r;
}

int Import(const rapidjson::Document& doc, std::string& reply) {
    std::vector<std::shared_ptr<SLiteratureInfo>> records;
    if (const rapidjson::Value* list = GetJsonMember(doc, "literatures")) {
        if (!list->IsArray()) return 1;
        if (list->Size() > kMaxPageRecords) {
            CXLOG_MSG(L"an import of %u records is refused", list->Size());
            return 1;
        }
        for (const rapidjson::Value& item : list->GetArray()) records.push_back(RecordOf(item));
    }
    const int download = GetJsonString(doc, "bCefDownload") == L"1" ? 1 : 0;
    int result = 0;
    if (!UseHostCallback([&](webpane_dll::ICallback& c) { c.OnLiteratureImport(records, download, result); }))
        return 0;
    if (result != 0 && download == 1) reply = BuildLiteratureJson(records);
    return 0;
}

void StartDownload(const rapidjson::Document& doc) {
    const std::wstring url = GetJsonString(doc, "url");
    std::wstring guid, title;
    if (const rapidjson::Value* info = GetJsonMember(doc, "literatureInfo")) {
        guid = GetJsonString(*info, "sLiterGuid");
        title = GetJsonString(*info, "sTitle");
    }
    if (!url.empty() && !guid.empty()) CDownloadManager::Instance().AddTask(guid, title, url);
}

}  // namespace

void CRespondWebSearch::ResetCachedUserForTests() { CachedUser().clear(); }

int CRespondWebSearch::Respond(const std::string& command, std::string& reply) {
    reply.clear();
    rapidjson::Document doc;
    ParseCommand(command, doc);
    const std::wstring cmd = GetJsonString(doc, "cmd");
    if (cmd == L"getUser") {
        CachedUser() = ZySysUser::Instance().GetUser();
        reply = JsonObject({{"user_id", CachedUser()}});
        return 0;
    }
    // No command runs without a user name; an empty cache is refreshed and the command goes on.
    if (CachedUser().empty()) CachedUser() = ZySysUser::Instance().GetUser();
    if (cmd == L"import") return Import(doc, reply);
    if (cmd == L"startDownloadFile") StartDownload(doc);
    return 0;
}

}  // namespace webpane
