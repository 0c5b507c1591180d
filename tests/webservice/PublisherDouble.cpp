// The download service's web services on one loopback server (see PublisherDouble.h).
#include "tests/webservice/PublisherDouble.h"

#include <filesystem>
#include <fstream>

#include "tests/webservice/CloudGateConfig.h"

namespace vemo::test {

namespace {

const char kSmallPdf[] = "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[]/Count 0>>"
                         "endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";

}  // namespace

PublisherDouble::PublisherDouble(Options options) : m_options(std::move(options)) {
    const auto platform = m_options.hostBook.count("DownloadPlatform") ? m_options.hostBook.at("DownloadPlatform")
                                                                       : std::string("vlp");
    m_server.Route("/" + platform + "/logindigital.aspx", [this](const HttpRequest& r) {
        return Logged(r, HttpResponse::Answer(200, kSmallPdf, "application/pdf"));
    });
    if (!m_options.accounts.empty() || m_options.ipAccount >= 0) {
        m_accounts = std::make_unique<AccountDouble>();
        long long id = 100;
        for (const auto& [name, password] : m_options.accounts) m_accounts->AddAccount(name, password, ++id);
        for (const auto& name : m_options.fee) m_accounts->SetFee(name, false);
        if (m_options.ipAccount == 1) {
            m_accounts->AddAccount("ip-site", "ip-site-secret", ++id);
            m_accounts->SetIpAccount("ip-site");
        }
    }
    m_server.Route("/DownloadIni.xml", [this](const HttpRequest& r) {
        if (m_options.configStatus != 200) return Logged(r, HttpResponse::Answer(m_options.configStatus, ""));
        return Logged(r, HttpResponse::Answer(200, m_options.config));
    });
    m_server.Route("/", [this](const HttpRequest& r) {
        if (m_options.hangRoot) {
            Logged(r, HttpResponse::Answer(0, ""));
            return HttpResponse::Hang();
        }
        HttpResponse answer = HttpResponse::Answer(200, "{}", "application/json");
        if (!m_options.date.empty()) answer.headers.emplace_back("Date", m_options.date);
        return Logged(r, answer);
    });
}

HttpResponse PublisherDouble::Logged(const HttpRequest& request, HttpResponse response) {
    if (m_options.logFile.empty()) return response;
    std::string line = request.method + " " + request.target + " " + std::to_string(response.status);
    for (const auto& [name, value] : request.headers) line += "\t" + name + ": " + value;
    std::lock_guard<std::mutex> hold(m_logLock);
    std::ofstream(m_options.logFile, std::ios::app | std::ios::binary) << line << "\n" << std::flush;
    return response;
}

void PublisherDouble::Install() {
    std::map<std::string, std::string> values = m_options.hostBook;
    values.emplace("EpubServerUrl", m_server.Url("/"));
    values.emplace("DownloadIniUrl", m_server.Url("/DownloadIni.xml"));
    values.emplace("DownloadServer", m_server.Url(""));
    if (m_accounts) {
        for (const auto& [key, value] : m_accounts->Configuration()) values.emplace(key, value);
        m_web = std::make_unique<CloudGateWebDouble>();
        m_web->Install(values);
    } else {
        UseConfiguration(m_server, values);
    }
    // ConfigUrl.ini holds HostBook's section now; the download service's own goes beside it.
    const std::filesystem::path ini = std::filesystem::path(ProductFolder()) / "ConfigUrl.ini";
    std::ofstream(ini, std::ios::app | std::ios::binary)
        << "[DownloadIni]\r\nDownloadIniUrl=" << m_server.Url("/DownloadIni.xml") << "\r\n";
}

}  // namespace vemo::test
