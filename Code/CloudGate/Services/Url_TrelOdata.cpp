#include "Code/CloudGate/Services/Url_TrelOdata.h"

#include <curl/curl.h>
#include <json/json.h>

#include <algorithm>
#include <cwctype>

#include "Code/CloudGate/Resources/GlobalRes.h"
#include "Code/CloudGate/Services/LinkParse.h"
#include "Code/CloudGate/Services/LoginServer.h"
#include "Code/CloudGate/Services/ProxySet.h"
#include "Code/CloudGate/Services/ServiceRequest.h"
#include "Code/CloudGate/Services/SignDigest.h"
#include "Common/Log/CxLog.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/NoCase.h"
#include "Platform/Text/Unicode.h"
#include "Common/Log/DetailLog.h"

const char* const kPushAppId = "pelago";

namespace {

const wchar_t kSimilarFields[] = L"Creator,Title,Source,TableName,FileName,Year,Issue,DownloadedTimes,CitedTimes";

std::string A(const std::wstring& s) { return vemo::text::WideToAnsi(s); }

}  // namespace

bool SetPushCell(SPushLiterature& item, const std::wstring& name, const std::wstring& value) {
    if (vemo::text::EqualsNoCaseInLocale(name, L"Creator")) item.sAuthor = value;
    else if (vemo::text::EqualsNoCaseInLocale(name, L"Title")) item.sTitle = value;
    else if (vemo::text::EqualsNoCaseInLocale(name, L"Source")) item.sMedia = value;
    else if (vemo::text::EqualsNoCaseInLocale(name, L"TableName")) item.sSrcDatabase = value;
    else if (vemo::text::EqualsNoCaseInLocale(name, L"FileName")) item.sFileName = value;
    else if (vemo::text::EqualsNoCaseInLocale(name, L"Year")) item.sPubYear = value;
    else if (vemo::text::EqualsNoCaseInLocale(name, L"Issue")) item.sPeriod = value;
    else if (vemo::text::EqualsNoCaseInLocale(name, L"Volume")) item.sVolume = value;
    else if (vemo::text::EqualsNoCaseInLocale(name, L"DownloadedTimes")) item.nDownTimes = LeadingNumber(value);
    else if (vemo::text::EqualsNoCaseInLocale(name, L"CitedTimes")) item.nCiteTimes = LeadingNumber(value);
    else return false;
    return true;
}

// ---- signed requests ---------------------------------------------------------------------

CSignedPushRequest::~CSignedPushRequest() {
    if (m_headers) curl_slist_free_all(static_cast<curl_slist*>(m_headers));
}

size_t CSignedPushRequest::OnWriteData(char* data, size_t size, size_t count, void* self) {
    static_cast<CSignedPushRequest*>(self)->m_reply.append(data, size * count);
    return size * count;
}

std::string CSignedPushRequest::SignText(const std::string& timestamp, const std::string& signTail) {
    return "timestamp=" + timestamp + "&appid=" + kPushAppId + "&appkey=" + OdataAppKey() +
           "&ip=&location=&mobile=&did=" + signTail;
}

bool CSignedPushRequest::Perform(const std::wstring& url, const std::string& signTail, const STransferStop* stop) {
    m_reply.clear();
    if (url.empty()) return false;
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    if (m_headers) curl_slist_free_all(static_cast<curl_slist*>(m_headers));
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8");
    headers = curl_slist_append(headers, (std::string("app_id:") + kPushAppId).c_str());
    const std::string stamp = std::to_string(GetTokenTimeStamp());
    headers = curl_slist_append(headers, ("timestamp:" + stamp).c_str());
    headers = curl_slist_append(headers, ("sign:" + Sha1Hex(SignText(stamp, signTail))).c_str());
    headers = curl_slist_append(headers, "Connection: Keep-Alive");
    m_headers = headers;
    const std::string address = A(url);
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CSignedPushRequest::OnWriteData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 50L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    if (stop) ApplyTransferStop(curl, stop);
    // The header blocks, credentials masked, when the trace switch is on.
    InstallHeaderLogging(curl, this);
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return rc == CURLE_OK;
}

// ---- Url_TrelOdata -----------------------------------------------------------------------

bool Url_TrelOdata::Request(PushTask& task) {
    VEMO_DETAIL_AT(L"Url_TrelOdata", L"Url_TrelOdata::Request", 0, L"执行文献推送请求任务");
    std::shared_ptr<SLiteratureInfo> record = std::make_shared<SLiteratureInfo>();
    int rc = ISwitchboard::Instance().GetLiteratureInfo(record, task.sVunGuid, task.sUser, task.sLiterGuid, -1, -1);
    if (rc != 0 || !record) {
        VEMO_DETAIL_AT(L"Url_TrelOdata", L"Url_TrelOdata::Request", 0,
                       L"获取sUser:%s, sVunGuid:%s, sLiterGuid:%s的文献信息失败，返回值：%d", task.sUser.c_str(),
                       task.sVunGuid.c_str(), task.sLiterGuid.c_str(), rc);
        return false;
    }
    VEMO_DETAIL_AT(L"Url_TrelOdata", L"Url_TrelOdata::Request", 0, L"解析链接地址：%s", record->sLink.c_str());
    std::wstring dbCode, fileName;
    ParseFileNameAndDbCode(record->sLink, dbCode, fileName, 1, 0);
    if (fileName.empty()) {
        VEMO_DETAIL_AT(L"Url_TrelOdata", L"Url_TrelOdata::Request", 0, L"解析链接地址：%s,获取到filena为空",
                       record->sLink.c_str());
        return false;
    }
    VEMO_DETAIL_AT(L"Url_TrelOdata", L"Url_TrelOdata::Request", 0, L"获取推送文献");
    return GetArticle(fileName, dbCode, task.uType, task.mapPushLiterature, task.setAnswered);
}

bool Url_TrelOdata::GetArticle(const std::wstring& fileName, std::wstring& dbCode, int32_t type,
                               std::map<int32_t, PushList>& lists, std::set<int32_t>& answered) {
    std::transform(dbCode.begin(), dbCode.end(), dbCode.begin(), [](wchar_t c) { return std::towupper(c); });
    for (int32_t step : {1, 2, 4, 8}) {
        if (!(type & step)) continue;
        if (m_stop && m_stop->ShouldStop()) break;
        PushList list;
        std::wstring url;
        if (!GetRelationArtical(url, fileName, dbCode, step, 0, kPage)) continue;
        int count = kPage;
        if (!ParseJson(list, count)) {
            VEMO_DETAIL_AT(L"Url_TrelOdata", L"Url_TrelOdata::GetArticle", 0, L"未获得请求：%s推送的文献", url.c_str());
            continue;
        }
        answered.insert(step);
        if (step == 1 && count > kPage) {
            // The rest of the references, within a bound.
            const int more = std::min(count - kPage, kMostMoreReferences);
            if (GetRelationArtical(url, fileName, dbCode, step, kPage, more)) ParseJson(list, count);
        } else if ((step == 4 || step == 8) && count < kPage) {
            // Completed from every database; the code stays cleared for the later steps.
            dbCode.clear();
            int ignored = 0;
            if (GetRelationArtical(url, fileName, dbCode, step, 0, kPage - count)) ParseJson(list, ignored);
        }
        if (!list.empty()) lists.emplace(step, std::move(list));
    }
    return true;
}

bool Url_TrelOdata::GetRelationArtical(std::wstring& url, const std::wstring& fileName, const std::wstring& dbCode,
                                       int32_t type, int start, int length) {
    // References and citing literature name the file without its extension.
    std::wstring shortName = fileName;
    const size_t dot = fileName.find(L'.');
    if (dot != std::wstring::npos && dot != 0) shortName = fileName.substr(0, dot);
    CGlobalRes& res = CGlobalRes::Instance();
    std::string tail;
    switch (type) {
        case 1:
        case 2:
            url = FillUrlTemplate(res.GetHostBookValue(type == 1 ? L"ReferUrlWeb" : L"CitationUrlWeb"),
                                  {shortName, start, length});
            tail = "&op=relation&id=" + A(shortName) + "&type=" + (type == 1 ? "refer" : "citation") + "&db=";
            break;
        case 4:
            url = FillUrlTemplate(res.GetHostBookValue(L"SimilarUrlWeb"),
                                  {dbCode, fileName, UrlArg::Raw(kSimilarFields), start, length});
            tail = "&op=similar&type=" + A(dbCode) + "&id=" + A(fileName) + "&db=";
            break;
        case 8:
            url = FillUrlTemplate(res.GetHostBookValue(L"RecommendUrlWeb"), {fileName, dbCode, start, length});
            tail = "&op=recommend&id=" + A(fileName) + "&range=" + A(dbCode);
            break;
        default:
            return false;
    }
    VEMO_DETAIL_AT(L"Url_TrelOdata", L"Url_TrelOdata::GetRelationArtical", 0,
                   L"文献推送类型PushType:%d（1为参考文献，2为引证文献，4为相似文献，8为读者推荐）", type);
    const bool ok = m_request.Perform(url, tail, m_stop);
    VEMO_DETAIL_AT(L"Url_TrelOdata", L"Url_TrelOdata::GetRelationArtical", 0, ok ? L"请求成功" : L"请求失败");
    return ok;
}

bool Url_TrelOdata::ParseJson(PushList& items, int& count) { return ParseJsonText(m_request.Reply(), items, count); }

bool Url_TrelOdata::ParseJsonText(const std::string& reply, PushList& items, int& count) {
    if (reply.empty()) return false;
    Json::Value root;
    if (!ReadJsonAnswer(reply, root) || !root.isObject()) return false;
    try {
        std::wstring text;
        if (OptionalText(root, "Count", text)) count = LeadingNumber(text);
        if (OptionalText(root, "ErrorCode", text) && LeadingNumber(text) != 0) return false;
        if (OptionalText(root, "error", text) && LeadingNumber(text) != 0) return false;
        const Json::Value& rows = root["Rows"];
        if (!rows.isArray()) return true;
        for (const auto& row : rows) {
            auto item = std::make_shared<SPushLiterature>();
            OptionalText(row, "Id", item->sFileName);
            OptionalText(row, "Type", item->sOdataCode);
            item->sDataType = DbCodeToLiteratureType(item->sOdataCode);
            const Json::Value& cells = row["Cells"];
            if (cells.isArray()) {
                for (const auto& cell : cells) {
                    std::wstring name, value;
                    OptionalText(cell, "Name", name);
                    OptionalText(cell, "Value", value);
                    SetPushCell(*item, name, value);
                }
                item->sAuthor = CGlobalRes::NormalizeKeywords(item->sAuthor);
            }
            items.push_back(item);
        }
    } catch (const CAnswerError&) {
        return false;
    }
    return true;
}
