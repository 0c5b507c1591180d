#include "tests/webservice/CloudGateWebDouble.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/webservice/CloudGateConfig.h"

namespace vemo::test {

namespace {

std::string EscapeXml(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

// The text between the first <tag> and the following </tag>, entities of &lt; &gt; &quot;
// &amp; decoded.
std::string Unescape(std::string s) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities) {
        for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
            s.replace(at, strlen(from), to);
    }
    return s;
}

// The file name of a query request: the filename="..." of its escaped condition.
std::string QueriedName(const std::string& body) {
    std::string text = Unescape(Unescape(body));
    const std::string key = "filename=\"";
    size_t start = text.find(key);
    if (start == std::string::npos) return "";
    start += key.size();
    size_t end = text.find('"', start);
    return end == std::string::npos ? "" : text.substr(start, end - start);
}

}  // namespace

const char* CloudGateWebDouble::ScholarConfig() {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><ScholarSearch><TITLE>t_title</TITLE>"
           "<TIME>t_time</TIME></ScholarSearch>";
}

std::string CloudGateWebDouble::QueryReply(const std::string& title, const std::string& type) {
    std::string inner =
        "<superlink><request/><response><success>true</success><data><token/>"
        "<maxcount>1</maxcount><pagesize>1</pagesize><articleSet><article type=\"" +
        EscapeXml(type) + "\"><field name=\"title\">" + EscapeXml(title) +
        "</field><field name=\"author\">Li,Wang</field></article></articleSet></data>"
        "</response></superlink>";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><s:Envelope "
           "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><ExecuteResponse "
           "xmlns=\"http://tempuri.org/\"><ExecuteResult>" +
           EscapeXml(inner) + "</ExecuteResult></ExecuteResponse></s:Body></s:Envelope>";
}

CloudGateWebDouble::CloudGateWebDouble() {
    m_server.Route("/odata/", AnswerWithHeaders({{"Date", kServerDate}}));
    m_server.Route("/webapi/", AnswerWithHeaders({{"Date", kServerDate}}));
    SetFeedbackAnswer("<result v=\"1\" msg=\"ok\"/>");
    ServeScholarConfig(true);
    m_server.Route("/QueryService", [](const HttpRequest& r) {
        return HttpResponse::Answer(200, QueryReply(QueriedName(r.body)));
    });
    m_server.Route("/PelagoAction", HttpResponse::Answer(200, "ok", "text/plain"));
}

void CloudGateWebDouble::SetFeedbackAnswer(const std::string& body) {
    m_server.Route("/FeedBack", HttpResponse::Answer(200, body, "text/xml; charset=utf-8"));
}

void CloudGateWebDouble::ServeScholarConfig(bool serve) {
    m_server.Route("/ScholarSearch.xml", serve ? HttpResponse::Answer(200, ScholarConfig())
                                               : HttpResponse::Answer(404, "not here", "text/plain"));
}

void CloudGateWebDouble::Install(const std::map<std::string, std::string>& extra) {
    std::map<std::string, std::string> values = {
        {"OdataUrlWeb", m_server.Url("/odata/")},
        {"WebApiIp", m_server.Url("/webapi/")},
        {"FeedBack", m_server.Url("/FeedBack")},
        {"PelagoQueryService", m_server.Url("/QueryService")},
        {"PelagoAction", m_server.Url("/PelagoAction")},
    };
    for (const auto& [key, value] : extra) values[key] = value;
    UseConfiguration(m_server, values);
    std::filesystem::path ini = std::filesystem::path(ProductFolder()) / "ConfigUrl.ini";
    std::ofstream f(ini, std::ios::binary | std::ios::app);
    f << "[XueShuSearchIni]\r\nBaiduXueIni=" << m_server.Url("/ScholarSearch.xml") << "\r\n";
}

std::vector<HttpRequest> CloudGateWebDouble::RequestsTo(const std::string& path) const {
    std::vector<HttpRequest> out;
    for (auto& r : m_server.Requests()) {
        if (r.path == path) out.push_back(r);
    }
    return out;
}

}  // namespace vemo::test
